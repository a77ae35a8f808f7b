// Feeds arbitrary bytes to the reader of a file of the record of written files
// ("writtenfiles/<folder>.dat"). What it reads, its blocks applied in order, is written whole and
// read again, which must give the same bytes; and the same bytes as a save reads them (the
// folder's file indexed, an entry made when asked for) must tell of each name what the whole read
// tells. Any crash, hang, sanitizer report or allocation
// beyond the limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <unistd.h>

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

// A record's folder and a folder of files of this run's own, made once.
struct TScratch {
  std::string Record;
  std::string Folder;
  TScratch() {
    std::string Root = (std::filesystem::temp_directory_path() / "vxmwrittenXXXXXX").string();
    if (::mkdtemp(Root.data()) == nullptr) std::abort();
    Record = Root + "/record";
    Folder = Root + "/files";
    std::filesystem::create_directories(Record);
    std::filesystem::create_directories(Folder);
  }
};

// The bytes read as a save reads them tell of every name what the whole read tells.
void ReadAsASave(const uint8_t* data, size_t size) {
  static const TScratch Scratch;
  std::map<std::string, TWrittenFiles::TEntry> Expected;
  try {
    for (TWrittenFiles::TEntry& E :
         ReadWrittenFilesRecord(std::span<const uint8_t>(data, size)).Entries) {
      if (E.Models.empty() && !E.Many && !E.Left && E.TakenOut.empty())
        Expected.erase(E.Name);
      else
        Expected[E.Name] = E;
    }
  } catch (const EReadError&) {
    Expected.clear();
  }
  std::ofstream(WrittenFilesShardFile(Scratch.Record, Scratch.Folder + "/x"),
                std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const TWrittenFiles Read(Scratch.Record);
  for (const auto& [Name, E] : Expected) {
    const TWrittenFiles::TEntry* Back = Read.Entry(Scratch.Folder + "/" + Name);
    if (Back == nullptr || !(*Back == E)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAsASave(data, size);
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
