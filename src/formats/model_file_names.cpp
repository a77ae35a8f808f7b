#include "formats/model_file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <unordered_set>

#include "engine/ascii_text.h"

namespace {

// Extensions of model files: the program's formats, and the common ones of other tools.
constexpr std::array<std::string_view, 24> ModelFileExts = {
    ".vxm", ".obj",  ".mtl", ".3ds", ".smd",  ".x",   ".md2", ".md3",
    ".lwo", ".ms3d", ".b3d", ".wrl", ".4ds",  ".dff", ".cir", ".dcx",
    ".bsp", ".mdl",  ".fbx", ".dae", ".gltf", ".glb", ".ase", ".blend"};

// Bytes that end a word: control characters, blanks, quotes and the punctuation of text formats.
bool EndsWord(uint8_t C) {
  return C < 0x20 || C == 0x7f || C == ' ' || C == '"' || C == '\'' || C == ';' || C == ',' ||
         C == '{' || C == '}' || C == '=' || C == '(' || C == ')' || C == '<' || C == '>';
}

// A word that has the form of a file name: its last part has a dot followed by a letter.
bool NameLike(std::string_view Word) {
  const size_t Slash = Word.find_last_of("/\\");
  const std::string_view Last = Slash == std::string_view::npos ? Word : Word.substr(Slash + 1);
  const size_t Dot = Last.find_last_of('.');
  if (Dot == std::string_view::npos || Dot + 1 >= Last.size()) return false;
  const char C = Last[Dot + 1];
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// The name-like words of the file, streamed; false when it cannot be read.
bool ScanFile(const std::string& File, std::unordered_set<std::string>& Words) {
  // Never waiting on a pipe put at the name.
  const int Fd = ::open(File.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(Fd);
    return false;
  }
  // Longer words are no file names.
  constexpr size_t MaxWord = 4096;
  std::vector<uint8_t> Block(size_t{1} << 20);
  std::string Word;
  bool Long = false;
  const auto AsciiAlnum = [](char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
  };
  const auto End = [&] {
    if (!Long && !Word.empty()) {
      if (NameLike(Word)) Words.insert(Word);
      // In a binary chunk the bytes after a name may read as part of the word: it is taken
      // also as it ends after each extension in it.
      for (size_t Dot = Word.find('.'); Dot != std::string::npos; Dot = Word.find('.', Dot + 1)) {
        size_t End = Dot + 1;
        while (End < Word.size() && AsciiAlnum(Word[End])) ++End;
        if (End > Dot + 1 && End < Word.size()) {
          const std::string Part = Word.substr(0, End);
          if (NameLike(Part)) Words.insert(Part);
        }
      }
    }
    Word.clear();
    Long = false;
  };
  for (;;) {
    const ssize_t N = ::read(Fd, Block.data(), Block.size());
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      ::close(Fd);
      return false;
    }
    if (N == 0) break;
    for (ssize_t i = 0; i < N; ++i) {
      const uint8_t C = Block[static_cast<size_t>(i)];
      if (EndsWord(C)) {
        End();
      } else if (Word.size() < MaxWord) {
        Word.push_back(static_cast<char>(C));
      } else {
        Long = true;
      }
    }
  }
  End();
  ::close(Fd);
  return true;
}

}  // namespace

bool TModelFileNamesReader::IsModelFile(const std::string& Name) const {
  const std::string Ext = LowerAsciiText(std::filesystem::path(Name).extension().string());
  return std::find(ModelFileExts.begin(), ModelFileExts.end(), Ext) != ModelFileExts.end();
}

std::optional<std::vector<std::string>> TModelFileNamesReader::NamesIn(
    const std::string& File) const {
  std::unordered_set<std::string> Words;
  if (!ScanFile(File, Words)) return std::nullopt;
  // The material files an OBJ file names, as its reader finds them beside it: their names too.
  const std::filesystem::path Folder = std::filesystem::path(File).parent_path();
  std::vector<std::string> Materials;
  for (const std::string& W : Words)
    if (LowerAsciiText(W).ends_with(".mtl")) Materials.push_back(W);
  for (std::string Material : Materials) {
    std::replace(Material.begin(), Material.end(), '\\', '/');
    const std::string Bare = Material.substr(Material.find_last_of('/') + 1);
    bool Read = false;
    for (const std::string& Try : {Material, Bare}) {
      if (Try.empty() || Try.front() == '/') continue;
      const std::string Path = (Folder / Try).string();
      if (Path != File && ScanFile(Path, Words)) {
        Read = true;
        break;
      }
    }
    // Named in another case than the file has it (as the reader finds it then).
    std::error_code Error;
    std::filesystem::directory_iterator It(Folder.empty() ? "." : Folder, Error);
    for (; !Read && !Error && It != std::filesystem::directory_iterator(); It.increment(Error))
      if (SameTextAscii(It->path().filename().string(), Bare) && It->path().string() != File)
        Read = ScanFile(It->path().string(), Words);
  }
  return std::vector<std::string>(Words.begin(), Words.end());
}
