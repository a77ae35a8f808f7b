#pragma once

// Whether model files name other files: before a save replaces or removes a picture or a
// material file beside a model, it asks whether any other model file names it. The answer is
// conservative and knows no format: a file names another when the other's name occurs in its
// bytes (or in those of a material file it names), without regard to the case of A..Z and
// however the bytes around it read. A name found too many only keeps a file.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Whether a name is that of a model file or a material file, by its extension (any case): the
// formats the program reads and writes, its material libraries and those of common tools.
bool IsModelFileName(std::string_view Name);

// A file is read in pieces of this many bytes, through one buffer.
inline constexpr std::size_t kNamesInFilesChunkBytes = std::size_t{1} << 20;
// The most memory the full transition table of the names may take; the states beyond it (the
// deepest, seldom reached) find their next state through their own edges and failure links.
inline constexpr std::size_t kNamesInFilesTableBytes = std::size_t{16} << 20;

// Looks for many file names at once in the bytes of files. The material files of a folder are
// listed once in an object's life, and what a material file names is kept while the file stays
// as it was: one object serves one batch of look-ups, from one thread.
class TNamesInFiles {
 public:
  // Names: file names or paths; the last path component of each is looked for, ASCII
  // case-insensitively. An empty name (or one of no component) is never found. ChunkBytes and
  // TableBytes bound the memory (the defaults above).
  explicit TNamesInFiles(std::vector<std::string> Names,
                         std::size_t ChunkBytes = kNamesInFilesChunkBytes,
                         std::size_t TableBytes = kNamesInFilesTableBytes);
  ~TNamesInFiles();
  TNamesInFiles(const TNamesInFiles&) = delete;
  TNamesInFiles& operator=(const TNamesInFiles&) = delete;

  // For each name, whether it occurs in File's bytes or in those of a material file that File
  // names; nullopt when File cannot be read (the caller then treats every name as named).
  std::optional<std::vector<bool>> In(const std::string& File);

 private:
  class TAutomaton;
  struct TIdentity {
    unsigned long long Device = 0, Inode = 0;
    long long Size = 0, ModifiedSeconds = 0, ModifiedNanoseconds = 0;
    bool operator==(const TIdentity&) const = default;
  };
  // The material files of one folder and an automaton of their names.
  struct TFolderMaterials {
    std::vector<std::vector<std::string>> FilesOfPattern;  // paths, by pattern of the automaton
    std::unique_ptr<TAutomaton> Names;
  };
  struct TMaterialResult {
    TIdentity Identity;
    std::vector<bool> Found;  // by pattern of the main automaton
  };

  const TFolderMaterials* MaterialsOf(const std::string& Folder);
  // The main names found in a material file; nullopt when it cannot be read.
  std::optional<std::vector<bool>> MaterialFound(const std::string& Path);

  std::vector<int> FPatternOfName;  // -1 for a name never found
  std::unique_ptr<TAutomaton> FNames;
  std::size_t FTableBytes;
  std::vector<unsigned char> FBuffer;
  std::unordered_map<std::string, std::optional<TFolderMaterials>> FFolders;
  std::unordered_map<std::string, TMaterialResult> FMaterials;
};
