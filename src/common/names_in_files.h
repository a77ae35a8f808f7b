#pragma once

// Whether model files name other files: before a save replaces or removes a picture or a
// material file beside a model, it asks whether any other model file names it. The answer is
// conservative and knows no format: a file names another when the other's name occurs in its
// bytes (or in those of a material file it names), without regard to the case of A..Z and
// however the bytes around it read. A name found too many only keeps a file; what the scan
// cannot tell (a folder it cannot list, a file it cannot read whole) names every file.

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

// How the scan opens files and folders: the system's open(2), unless another is set (a test
// meets a folder it may not list, or a file it may not read, as another user would).
class TScanAccess {
 public:
  virtual ~TScanAccess() = default;
  // A file descriptor of Path opened with Flags, or -1 with errno set.
  virtual int Open(const std::string& Path, int Flags) = 0;
};
// The access the scan uses from now on (null: the system's); returns the one used before.
TScanAccess* UseScanAccess(TScanAccess* Access);

// Whether the scan may open the file File for reading (one it cannot open names every file).
bool ScanCanOpen(const std::string& File);

// The names of the model files of Folder (IsModelFileName; folders left out); nullopt when it
// cannot be listed.
std::optional<std::vector<std::string>> ListModelFiles(const std::string& Folder);

// The other paths that lead to the folder Folder (a full path, links followed): AsUsed, the path
// it was reached by (a link to a folder on the way), and the places where the folder is mounted
// again (a bind mount), each while it leads to that very folder. Model files of the folders above
// those paths find files of Folder through them.
std::vector<std::string> OtherPathsOfFolder(const std::string& Folder, const std::string& AsUsed);

// The longest a model file may name a material file by ("mtllib" of an OBJ file), and how many
// it may name: beyond either, the scan cannot tell what it names.
inline constexpr std::size_t kNamesInFilesMaterialLine = 4096;
inline constexpr std::size_t kNamesInFilesMaterialPaths = 64;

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
  // names; nullopt when File cannot be read whole, as large as it was when opened (the caller
  // then treats every name as named). A name of a picture whose extension a reader of File's
  // format adds itself (a DFF file names "tex" for tex.jpg) is found by its name without it too.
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
  std::vector<int> FPatternOfStem;  // the name without the extension a reader adds, or -1
  std::unique_ptr<TAutomaton> FNames;
  std::size_t FTableBytes;
  std::vector<unsigned char> FBuffer;
  std::unordered_map<std::string, std::optional<TFolderMaterials>> FFolders;
  std::unordered_map<std::string, TMaterialResult> FMaterials;
};
