// Feeds arbitrary bytes to the reader of the record of written files ("writtenfiles.dat"). A
// record it reads is written and read again, which must give the same bytes. Any crash, hang,
// sanitizer report or allocation beyond the limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/written_files.h"
#include "engine/binary_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TWrittenFiles::TEntry> entries;
  try {
    entries = ReadWrittenFilesRecord(std::span<const uint8_t>(data, size));
  } catch (const EReadError&) {
    return 0;
  }
  const std::vector<uint8_t> bytes = WrittenFilesRecordBytes(entries);
  if (WrittenFilesRecordBytes(ReadWrittenFilesRecord(bytes)) != bytes) std::abort();
  return 0;
}
