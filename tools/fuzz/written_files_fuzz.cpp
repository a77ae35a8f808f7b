// Feeds arbitrary bytes to the reader of a file of the record of written files
// ("writtenfiles/<folder>.dat"). What it reads, its blocks applied in order, is written whole and
// read again, which must give the same bytes. Any crash, hang, sanitizer report or allocation
// beyond the limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>

#include "common/written_files.h"
#include "engine/binary_stream.h"

namespace {

// The entries as a folder's record holds them once every block is applied.
std::vector<TWrittenFiles::TEntry> Applied(const std::vector<TWrittenFiles::TEntry>& Updates) {
  std::map<std::string, TWrittenFiles::TEntry> ByName;
  for (const TWrittenFiles::TEntry& E : Updates) {
    if (E.Models.empty() && !E.Many && !E.Left) {
      ByName.erase(E.Name);
    } else {
      ByName[E.Name] = E;
    }
  }
  std::vector<TWrittenFiles::TEntry> Entries;
  for (auto& [Name, E] : ByName) Entries.push_back(E);
  return Entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TWrittenFiles::TEntry> entries;
  try {
    entries = Applied(ReadWrittenFilesRecord(std::span<const uint8_t>(data, size)).Entries);
  } catch (const EReadError&) {
    return 0;
  }
  const std::vector<uint8_t> bytes = WrittenFilesRecordBytes(entries);
  const TWrittenFilesRecord again = ReadWrittenFilesRecord(bytes);
  if (again.Length != static_cast<int64_t>(bytes.size())) std::abort();
  if (WrittenFilesRecordBytes(Applied(again.Entries)) != bytes) std::abort();
  return 0;
}
