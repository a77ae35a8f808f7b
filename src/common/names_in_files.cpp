#include "common/names_in_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/ascii_text.h"

namespace {

// The formats the program reads (through the format registry and its own roads) and writes,
// their material files (".mtl", and ".mlb", which the OBJ export proposes), and the formats of
// common tools that name pictures.
constexpr std::string_view kModelExts[] = {
    ".vxm", ".obj", ".mtl",  ".mlb", ".3ds",  ".prj", ".objf", ".smd",  ".x",   ".md2",
    ".md3", ".lwo", ".ms3d", ".b3d", ".wrl",  ".4ds", ".dff",  ".cir",  ".ani", ".dcx",
    ".bsp", ".mdl", ".fbx",  ".dae", ".gltf", ".glb", ".ase",  ".blend"};

// The material files an OBJ file names ("mtllib"); the reader takes them from the OBJ's folder.
constexpr std::string_view kMaterialExts[] = {".mtl", ".mlb"};
// The files that name their material files by a path ("mtllib", also into a sub-folder).
constexpr std::string_view kObjExts[] = {".obj", ".objf"};
// Model files whose reader adds an extension to a picture's name (the DFF reader tries "tex.tga",
// "tex.jpg" and "tex.bmp" for "tex"), and the extensions it adds.
constexpr std::string_view kExtensionAddingModels[] = {".dff"};
constexpr std::string_view kAddedExts[] = {".tga", ".jpg", ".bmp"};

TScanAccess* ScanAccessInUse = nullptr;

int ScanOpen(const std::string& Path, int Flags) {
  return ScanAccessInUse ? ScanAccessInUse->Open(Path, Flags) : ::open(Path.c_str(), Flags);
}

template <std::size_t N>
bool HasExtension(std::string_view Name, const std::string_view (&Exts)[N]) {
  const std::size_t Dot = Name.rfind('.');
  if (Dot == std::string_view::npos) return false;
  const std::string_view Ext = Name.substr(Dot);
  return std::any_of(std::begin(Exts), std::end(Exts),
                     [&](std::string_view E) { return SameTextAscii(Ext, E); });
}

// The last component of a path ("sub/" gives "sub"); empty for "", "/" and the like.
std::string_view LastComponent(std::string_view Path) {
  while (!Path.empty() && Path.back() == '/') Path.remove_suffix(1);
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
}

// The folder a file's name is taken from: "" for a name without one (the current folder).
std::string FolderOf(const std::string& File) {
  const std::size_t Slash = File.rfind('/');
  if (Slash == std::string::npos) return std::string();
  return File.substr(0, Slash == 0 ? 1 : Slash);
}

std::string InFolder(const std::string& Folder, std::string_view Name) {
  if (Folder.empty()) return std::string(Name);
  std::string Path = Folder;
  if (Path.back() != '/') Path += '/';
  Path += Name;
  return Path;
}

class TFd {
 public:
  explicit TFd(int Fd) : FFd(Fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

// Opens Path without waiting (a pipe or a device named like a model file must not hold the
// caller up), refuses all but regular files, and hands its bytes to OnChunk one buffer at a time
// until OnChunk returns false or the file ends. At most the size the file had when opened is
// read. False when the file cannot be read whole: also when it is not as it was when opened
// (written, grown or shrunk meanwhile, or one of the system's files that tell no size and never
// end); Info is then undefined.
template <class F>
bool ReadRegularFile(const std::string& Path, std::vector<unsigned char>& Buffer, struct stat& Info,
                     F&& OnChunk) {
  const TFd Fd(ScanOpen(Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (Fd.Get() < 0) return false;
  if (::fstat(Fd.Get(), &Info) != 0 || !S_ISREG(Info.st_mode)) return false;
  const auto Unchanged = [&] {
    struct stat Now;
    return ::fstat(Fd.Get(), &Now) == 0 && Now.st_size == Info.st_size &&
           Now.st_mtim.tv_sec == Info.st_mtim.tv_sec && Now.st_mtim.tv_nsec == Info.st_mtim.tv_nsec;
  };
  for (off_t Left = Info.st_size;;) {
    // Past the size, one byte more: a file that has it is longer than it was.
    const std::size_t Want =
        Left > 0
            ? static_cast<std::size_t>(std::min<off_t>(Left, static_cast<off_t>(Buffer.size())))
            : 1;
    const ssize_t N = ::read(Fd.Get(), Buffer.data(), Want);
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (Left == 0) return N == 0 && Unchanged();
    // Shorter than it was, or written to while read.
    if (N == 0 || !Unchanged()) return false;
    Left -= N;
    if (!OnChunk(Buffer.data(), static_cast<std::size_t>(N))) return true;
  }
}

// Lists Folder, keeping the names Keep(folder's descriptor, entry) keeps; nullopt when it cannot
// be listed.
template <class F>
std::optional<std::vector<std::string>> ListFolder(const std::string& Folder, F&& Keep) {
  const int Fd = ScanOpen(Folder.empty() ? "." : Folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return std::nullopt;
  DIR* Dir = ::fdopendir(Fd);
  if (Dir == nullptr) {
    ::close(Fd);
    return std::nullopt;
  }
  std::vector<std::string> Names;
  for (;;) {
    errno = 0;
    const dirent* Entry = ::readdir(Dir);
    if (Entry == nullptr) break;
    if (Entry->d_type != DT_DIR && Keep(::dirfd(Dir), *Entry)) Names.emplace_back(Entry->d_name);
  }
  const bool Failed = errno != 0;
  ::closedir(Dir);
  if (Failed) return std::nullopt;
  return Names;
}

// The paths of the material files an OBJ file names: the rest of each line after "mtllib" (in
// any case, wherever it stands), fed piece by piece.
class TMaterialLines {
 public:
  void Feed(const unsigned char* Data, std::size_t Size);
  // The file ended.
  void End() {
    if (FInLine) EndLine();
  }
  std::vector<std::string> Lines;
  // A line too long, or too many: what they name cannot be told.
  bool TooMany = false;

 private:
  static constexpr std::string_view kKey = "mtllib";
  void EndLine() {
    FInLine = false;
    if (FLine.size() > kNamesInFilesMaterialLine || Lines.size() >= kNamesInFilesMaterialPaths)
      TooMany = true;
    else
      Lines.push_back(std::move(FLine));
    FLine.clear();
  }
  std::size_t FMatched = 0;  // bytes of the key matched at the end of the last piece
  bool FInLine = false;
  std::string FLine;
};

void TMaterialLines::Feed(const unsigned char* Data, std::size_t Size) {
  std::size_t I = 0;
  // The key begun in the piece before goes on here, or was none (its bytes after its "m" hold
  // no other "m": the search goes on from where it failed).
  if (FMatched > 0) {
    while (FMatched < kKey.size() && I < Size &&
           LowerAscii(static_cast<char>(Data[I])) == kKey[FMatched]) {
      ++FMatched;
      ++I;
    }
    if (FMatched < kKey.size() && I == Size) return;
    FInLine = FMatched == kKey.size();
    FMatched = 0;
  }
  // Where the next "m" and "M" are: each looked for again only once passed.
  constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  std::size_t LowerAt = kUnknown, UpperAt = kUnknown;
  const auto At = [&](std::size_t& Pos, int C) {
    if (Pos == kUnknown || Pos < I) {
      const void* P = std::memchr(Data + I, C, Size - I);
      Pos = P ? static_cast<std::size_t>(static_cast<const unsigned char*>(P) - Data) : Size;
    }
    return Pos;
  };
  while (I < Size) {
    if (FInLine) {
      const void* P = std::memchr(Data + I, '\n', Size - I);
      const std::size_t End =
          P ? static_cast<std::size_t>(static_cast<const unsigned char*>(P) - Data) : Size;
      // Up to one byte beyond the longest line, which tells a line too long.
      const std::size_t Room =
          kNamesInFilesMaterialLine + 1 - std::min(FLine.size(), kNamesInFilesMaterialLine + 1);
      FLine.append(reinterpret_cast<const char*>(Data + I), std::min(End - I, Room));
      I = End;
      if (P == nullptr) return;
      EndLine();
      ++I;
      continue;
    }
    I = std::min(At(LowerAt, 'm'), At(UpperAt, 'M'));
    std::size_t K = 0;
    while (K < kKey.size() && I + K < Size && LowerAscii(static_cast<char>(Data[I + K])) == kKey[K])
      ++K;
    if (K == kKey.size()) {
      I += K;
      FInLine = true;
    } else if (I + K == Size) {
      FMatched = K;
      return;
    } else {
      ++I;
    }
  }
}

// What a line after "mtllib" may name: each word (the reader takes the first; other tools take
// several), and the whole line (names with blanks), each as a path from the OBJ file's folder
// and, as the reader takes a path that would leave that folder, by its last part in that folder.
std::vector<std::string> MaterialPathsOf(const std::string& Folder, std::string_view Line) {
  const auto Blank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
  std::vector<std::string_view> Words;
  for (std::size_t I = 0; I < Line.size();) {
    while (I < Line.size() && Blank(Line[I])) ++I;
    const std::size_t From = I;
    while (I < Line.size() && !Blank(Line[I])) ++I;
    if (I > From) Words.push_back(Line.substr(From, I - From));
  }
  if (Words.size() > 1)
    Words.push_back(Line.substr(Words.front().data() - Line.data(),
                                Words.back().data() + Words.back().size() - Words.front().data()));
  std::vector<std::string> Paths;
  for (const std::string_view Word : Words) {
    std::string Name(Word);
    std::replace(Name.begin(), Name.end(), '\\', '/');
    Paths.push_back(Name.front() == '/' ? Name : InFolder(Folder, Name));
    const std::string_view Last = LastComponent(Name);
    if (!Last.empty() && Last.size() != Name.size()) Paths.push_back(InFolder(Folder, Last));
  }
  return Paths;
}

bool IsReadableRegularFile(const std::string& Path) {
  const TFd Fd(ScanOpen(Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat Info;
  return Fd.Get() >= 0 && ::fstat(Fd.Get(), &Info) == 0 && S_ISREG(Info.st_mode);
}

// Whether Path is Folder or lies below it (both full paths).
bool IsWithin(std::string_view Path, std::string_view Folder) {
  return Folder == "/" || Path == Folder ||
         (Path.size() > Folder.size() && Path.starts_with(Folder) && Path[Folder.size()] == '/');
}

// Path below Folder (IsWithin) as seen from Other, where Folder is found again.
std::string MovedTo(std::string_view Path, std::string_view Folder, std::string_view Other) {
  const std::string_view Rest = Folder == "/" ? Path : Path.substr(Folder.size());
  if (Rest.empty() || Rest == "/") return std::string(Other);
  std::string Moved(Other == "/" ? std::string_view() : Other);
  Moved += Rest.front() == '/' ? Rest : std::string("/") + std::string(Rest);
  return Moved;
}

// A path of the system's mount table, its blanks and the like written as "\ooo".
std::string MountPath(std::string_view Field) {
  std::string Path;
  for (std::size_t I = 0; I < Field.size(); ++I) {
    if (Field[I] == '\\' && I + 3 < Field.size()) {
      int Value = 0;
      bool Octal = true;
      for (std::size_t K = 1; K <= 3; ++K) {
        const char C = Field[I + K];
        Octal = Octal && C >= '0' && C <= '7';
        Value = Value * 8 + (C - '0');
      }
      if (Octal) {
        Path += static_cast<char>(Value);
        I += 3;
        continue;
      }
    }
    Path += Field[I];
  }
  return Path;
}

}  // namespace

TScanAccess* UseScanAccess(TScanAccess* Access) {
  return std::exchange(ScanAccessInUse, Access);
}

bool IsModelFileName(std::string_view Name) {
  return HasExtension(Name, kModelExts);
}

bool ScanCanOpen(const std::string& File) {
  const int Fd = ScanOpen(File, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  ::close(Fd);
  return true;
}

std::optional<std::vector<std::string>> ListModelFiles(const std::string& Folder) {
  return ListFolder(Folder, [](int, const dirent& Entry) { return IsModelFileName(Entry.d_name); });
}

std::vector<std::string> OtherPathsOfFolder(const std::string& Folder, const std::string& AsUsed) {
  // A few: each adds the folders above it to every scan.
  constexpr std::size_t kMost = 16;
  std::vector<std::string> Paths;
  struct stat Target;
  if (Folder.empty() || Folder.front() != '/' || ::stat(Folder.c_str(), &Target) != 0) return Paths;
  const auto Add = [&](const std::string& Path) {
    struct stat St;
    if (Path.empty() || Path == Folder || Paths.size() >= kMost ||
        std::find(Paths.begin(), Paths.end(), Path) != Paths.end())
      return;
    if (::stat(Path.c_str(), &St) == 0 && St.st_dev == Target.st_dev && St.st_ino == Target.st_ino)
      Paths.push_back(Path);
  };
  if (!AsUsed.empty() && AsUsed.front() == '/') Add(AsUsed);

  // The system's mount table: the folder's path within its file system, and every other place
  // a part of that file system holding it is mounted.
  struct TMount {
    std::string Device, Root, Point;
  };
  std::vector<TMount> Mounts;
  {
    std::vector<unsigned char> Buffer(std::size_t{1} << 16);
    std::string Text;
    struct stat Info;
    // Files of the system tell no size: read to their end, within a bound.
    const TFd Fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (Fd.Get() < 0 || ::fstat(Fd.Get(), &Info) != 0) return Paths;
    for (;;) {
      const ssize_t N = ::read(Fd.Get(), Buffer.data(), Buffer.size());
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0 || Text.size() > (std::size_t{16} << 20)) break;
      Text.append(reinterpret_cast<const char*>(Buffer.data()), static_cast<std::size_t>(N));
    }
    for (std::size_t From = 0; From < Text.size();) {
      std::size_t End = Text.find('\n', From);
      if (End == std::string::npos) End = Text.size();
      const std::string_view Line(Text.data() + From, End - From);
      From = End + 1;
      std::string_view Fields[5];
      std::size_t Count = 0;
      for (std::size_t I = 0; I < Line.size() && Count < 5;) {
        const std::size_t Blank = std::min(Line.find(' ', I), Line.size());
        Fields[Count++] = Line.substr(I, Blank - I);
        I = Blank + 1;
      }
      if (Count == 5)
        Mounts.push_back({std::string(Fields[2]), MountPath(Fields[3]), MountPath(Fields[4])});
    }
  }
  // The mount the folder lies in: the one with the longest mount point above it, the last of
  // those (it covers the ones before).
  const TMount* Own = nullptr;
  for (const TMount& M : Mounts)
    if (IsWithin(Folder, M.Point) && (Own == nullptr || M.Point.size() >= Own->Point.size()))
      Own = &M;
  if (Own == nullptr) return Paths;
  const std::string InFileSystem = MovedTo(Folder, Own->Point, Own->Root);
  for (const TMount& M : Mounts)
    if (&M != Own && M.Device == Own->Device && IsWithin(InFileSystem, M.Root))
      Add(MovedTo(InFileSystem, M.Root, M.Point));
  return Paths;
}

// Aho-Corasick automaton over the bytes folded to a small alphabet: one class for each byte
// that occurs in the names (A..Z in the class of a..z), and class 0 for every other byte.
// States are numbered breadth first, so the shallow states, where a scan spends its time, come
// first: those that fit the table budget get a full row of next states (a scan takes one look
// up a byte); the deeper rest keep their own edges and the failure link.
class TNamesInFiles::TAutomaton {
 public:
  struct TRun {
    std::uint32_t State = 0;
    std::vector<unsigned char> Found;  // by pattern
    std::size_t Count = 0;
  };

  TAutomaton(const std::vector<std::string_view>& Names, std::size_t TableBytes);

  // The pattern Names[I] became; -1 for an empty name.
  int PatternOf(std::size_t I) const { return FPatternOf[I]; }
  std::size_t PatternCount() const { return FPatternCount; }

  void Start(TRun& Run);
  // Goes on with the run over the next bytes; true when every pattern has been found.
  bool Scan(TRun& Run, const unsigned char* Data, std::size_t Size);
  // Scan of both automata over the same bytes; true when every pattern of the first has been
  // found. With full tables, the look-ups of the two are independent and overlap.
  static bool ScanBoth(TAutomaton& A, TRun& RunA, TAutomaton& B, TRun& RunB,
                       const unsigned char* Data, std::size_t Size);

 private:
  // A table entry: the next state (its row's offset in a full table, else its number) with
  // this bit set when a pattern ends there.
  static constexpr std::uint32_t kOut = 0x80000000u;

  std::uint32_t Next(std::uint32_t State, unsigned Class) const;
  bool Report(TRun& Run, std::uint32_t State);

  std::array<std::uint8_t, 256> FClass{};
  std::uint32_t FWidth = 1;  // classes, "other" included
  std::vector<int> FPatternOf;
  std::size_t FPatternCount = 0;
  // Per state. The children of state S are the states FFirst[S] .. FFirst[S + 1] - 1.
  std::vector<std::uint32_t> FFirst;
  std::vector<std::uint8_t> FLabel;  // the class of the edge into the state
  std::vector<std::uint32_t> FFail;
  std::vector<int> FTerm;  // the pattern that ends there, or -1
  std::vector<int> FDict;  // the nearest state on the failure chain where a pattern ends, or -1
  std::vector<std::uint8_t> FHasOut;
  std::vector<std::uint32_t> FReported;  // the run that reported the state's patterns
  std::uint32_t FRun = 0;
  // Full rows of the first FRows states.
  std::unique_ptr<std::uint32_t[]> FTable;
  std::uint32_t FRows = 1;
  bool FAllRows = false;
};

TNamesInFiles::TAutomaton::TAutomaton(const std::vector<std::string_view>& Names,
                                      std::size_t TableBytes) {
  std::array<bool, 256> Used{};
  std::size_t Total = 0;
  for (const std::string_view Name : Names) {
    Total += Name.size();
    for (const char C : Name) Used[static_cast<unsigned char>(LowerAscii(C))] = true;
  }
  // One state per byte of the names at most, and the entries keep one bit for kOut.
  if (Total >= kOut / 2) throw std::length_error("Too many names to look for.");
  // At most 230 classes, since A..Z share those of a..z: a class fits a byte.
  std::array<std::uint8_t, 256> ClassOfLower{};
  unsigned Classes = 0;
  for (unsigned B = 0; B < 256; ++B)
    if (Used[B]) ClassOfLower[B] = static_cast<std::uint8_t>(++Classes);
  for (unsigned B = 0; B < 256; ++B)
    FClass[B] = ClassOfLower[static_cast<unsigned char>(LowerAscii(static_cast<char>(B)))];
  FWidth = Classes + 1;

  // The trie, each state's children a list through their next sibling.
  std::vector<int> Child{-1}, Sibling{-1}, Term{-1};
  std::vector<std::uint8_t> Label{0};
  Child.reserve(Total + 1);
  Sibling.reserve(Total + 1);
  Term.reserve(Total + 1);
  Label.reserve(Total + 1);
  FPatternOf.assign(Names.size(), -1);
  for (std::size_t I = 0; I < Names.size(); ++I) {
    if (Names[I].empty()) continue;
    int State = 0;
    for (const char C : Names[I]) {
      const std::uint8_t Class = FClass[static_cast<unsigned char>(C)];
      int Found = Child[State];
      while (Found >= 0 && Label[Found] != Class) Found = Sibling[Found];
      if (Found < 0) {
        Found = static_cast<int>(Child.size());
        Child.push_back(-1);
        Sibling.push_back(Child[State]);
        Term.push_back(-1);
        Label.push_back(Class);
        Child[State] = Found;
      }
      State = Found;
    }
    if (Term[State] < 0) Term[State] = static_cast<int>(FPatternCount++);
    FPatternOf[I] = Term[State];
  }

  // Breadth-first numbers; a state's children get consecutive ones.
  const std::size_t States = Child.size();
  std::vector<int> Order;
  Order.reserve(States);
  Order.push_back(0);
  FFirst.resize(States + 1);
  FLabel.resize(States);
  FTerm.resize(States);
  for (std::size_t Q = 0; Q < Order.size(); ++Q) {
    const int Old = Order[Q];
    FFirst[Q] = static_cast<std::uint32_t>(Order.size());
    FTerm[Q] = Term[Old];
    for (int C = Child[Old]; C >= 0; C = Sibling[C]) {
      FLabel[Order.size()] = Label[C];
      Order.push_back(C);
    }
  }
  FFirst[States] = static_cast<std::uint32_t>(States);
  std::vector<int>().swap(Order);
  std::vector<int>().swap(Child);
  std::vector<int>().swap(Sibling);
  std::vector<int>().swap(Term);
  std::vector<std::uint8_t>().swap(Label);

  // Row offsets keep clear of kOut too.
  const std::size_t RowBytes = std::size_t{FWidth} * sizeof(std::uint32_t);
  const std::size_t MaxRows = std::min<std::size_t>(States, (kOut - 1) / FWidth);
  FRows = static_cast<std::uint32_t>(std::clamp<std::size_t>(TableBytes / RowBytes, 1, MaxRows));
  FAllRows = FRows == States;
  // Every row is written whole below.
  FTable.reset(new std::uint32_t[std::size_t{FRows} * FWidth]);
  FFail.assign(States, 0);
  FDict.assign(States, -1);
  FHasOut.assign(States, 0);
  FReported.assign(States, 0);
  for (std::uint32_t S = 0; S < States; ++S) {
    // The children's failure links lead to shallower states, whose links and rows are done.
    for (std::uint32_t V = FFirst[S]; V < FFirst[S + 1]; ++V) {
      const std::uint32_t F = S == 0 ? 0 : Next(FFail[S], FLabel[V]);
      FFail[V] = F;
      FDict[V] = FTerm[F] >= 0 ? static_cast<int>(F) : FDict[F];
      FHasOut[V] = FTerm[V] >= 0 || FDict[V] >= 0;
    }
    if (S >= FRows) continue;
    std::uint32_t* Row = FTable.get() + std::size_t{S} * FWidth;
    if (S == 0)
      std::fill_n(Row, FWidth, 0);
    else
      std::copy_n(FTable.get() + std::size_t{FFail[S]} * FWidth, FWidth, Row);
    for (std::uint32_t V = FFirst[S]; V < FFirst[S + 1]; ++V)
      Row[FLabel[V]] = V | (FHasOut[V] ? kOut : 0);
  }
  // With every row in the table, entries hold the next row's offset: no multiplication a byte.
  if (FAllRows) {
    for (std::size_t I = 0, N = std::size_t{FRows} * FWidth; I < N; ++I)
      FTable[I] = (FTable[I] & ~kOut) * FWidth | (FTable[I] & kOut);
  }
}

std::uint32_t TNamesInFiles::TAutomaton::Next(std::uint32_t State, unsigned Class) const {
  for (;;) {
    if (State < FRows) return FTable[std::size_t{State} * FWidth + Class] & ~kOut;
    for (std::uint32_t V = FFirst[State]; V < FFirst[State + 1]; ++V)
      if (FLabel[V] == Class) return V;
    State = FFail[State];
  }
}

void TNamesInFiles::TAutomaton::Start(TRun& Run) {
  Run.State = 0;
  Run.Found.assign(FPatternCount, 0);
  Run.Count = 0;
  if (++FRun == 0) {
    std::fill(FReported.begin(), FReported.end(), 0);
    FRun = 1;
  }
}

bool TNamesInFiles::TAutomaton::Report(TRun& Run, std::uint32_t State) {
  // A state reports its patterns once a run: a name written a million times costs no more.
  if (FReported[State] == FRun) return false;
  FReported[State] = FRun;
  for (int U = FTerm[State] >= 0 ? static_cast<int>(State) : FDict[State]; U >= 0; U = FDict[U]) {
    unsigned char& Found = Run.Found[static_cast<std::size_t>(FTerm[U])];
    if (!Found) {
      Found = 1;
      ++Run.Count;
    }
  }
  return Run.Count == FPatternCount;
}

bool TNamesInFiles::TAutomaton::Scan(TRun& Run, const unsigned char* Data, std::size_t Size) {
  if (Run.Count == FPatternCount) return true;
  std::uint32_t State = Run.State;
  if (FAllRows) {
    const std::uint32_t* Table = FTable.get();
    const std::uint8_t* Class = FClass.data();
    for (std::size_t I = 0; I < Size; ++I) {
      std::uint32_t E = Table[State + Class[Data[I]]];
      if (E & kOut) [[unlikely]] {
        E &= ~kOut;
        if (Report(Run, E / FWidth)) {
          Run.State = E;
          return true;
        }
      }
      State = E;
    }
  } else {
    for (std::size_t I = 0; I < Size; ++I) {
      State = Next(State, FClass[Data[I]]);
      if (FHasOut[State] && Report(Run, State)) {
        Run.State = State;
        return true;
      }
    }
  }
  Run.State = State;
  return false;
}

bool TNamesInFiles::TAutomaton::ScanBoth(TAutomaton& A, TRun& RunA, TAutomaton& B, TRun& RunB,
                                         const unsigned char* Data, std::size_t Size) {
  if (!A.FAllRows || !B.FAllRows || RunB.Count == B.FPatternCount) {
    if (A.Scan(RunA, Data, Size)) return true;
    B.Scan(RunB, Data, Size);
    return false;
  }
  if (RunA.Count == A.FPatternCount) return true;
  const std::uint32_t *TableA = A.FTable.get(), *TableB = B.FTable.get();
  const std::uint8_t *ClassA = A.FClass.data(), *ClassB = B.FClass.data();
  std::uint32_t StateA = RunA.State, StateB = RunB.State;
  for (std::size_t I = 0; I < Size; ++I) {
    std::uint32_t EA = TableA[StateA + ClassA[Data[I]]];
    std::uint32_t EB = TableB[StateB + ClassB[Data[I]]];
    if ((EA | EB) & kOut) [[unlikely]] {
      if (EB & kOut) {
        EB &= ~kOut;
        B.Report(RunB, EB / B.FWidth);
      }
      if (EA & kOut) {
        EA &= ~kOut;
        if (A.Report(RunA, EA / A.FWidth)) {
          RunA.State = EA;
          RunB.State = EB;
          return true;
        }
      }
    }
    StateA = EA;
    StateB = EB;
  }
  RunA.State = StateA;
  RunB.State = StateB;
  return false;
}

TNamesInFiles::TNamesInFiles(std::vector<std::string> Names, std::size_t ChunkBytes,
                             std::size_t TableBytes)
    : FTableBytes(TableBytes), FBuffer(std::max<std::size_t>(ChunkBytes, 1)) {
  std::vector<std::string_view> Patterns;
  Patterns.reserve(Names.size());
  for (const std::string& Name : Names) Patterns.push_back(LastComponent(Name));
  // Pictures found by their names without the extension a reader adds, after the names.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> StemOf(Names.size(), kNone);
  for (std::size_t I = 0; I < Names.size(); ++I) {
    const std::string_view Name = LastComponent(Names[I]);
    if (!HasExtension(Name, kAddedExts)) continue;
    StemOf[I] = Patterns.size();
    Patterns.push_back(Name.substr(0, Name.rfind('.')));
  }
  FNames = std::make_unique<TAutomaton>(Patterns, TableBytes);
  FPatternOfName.resize(Names.size());
  FPatternOfStem.assign(Names.size(), -1);
  for (std::size_t I = 0; I < Names.size(); ++I) {
    FPatternOfName[I] = FNames->PatternOf(I);
    if (StemOf[I] != kNone) FPatternOfStem[I] = FNames->PatternOf(StemOf[I]);
  }
}

TNamesInFiles::~TNamesInFiles() = default;

const TNamesInFiles::TFolderMaterials* TNamesInFiles::MaterialsOf(const std::string& Folder) {
  const auto Known = FFolders.find(Folder);
  if (Known != FFolders.end()) return Known->second ? &*Known->second : nullptr;

  std::optional<TFolderMaterials>& Entry = FFolders[Folder];
  const std::optional<std::vector<std::string>> Files =
      ListFolder(Folder, [](int Fd, const dirent& Entry) {
        if (!HasExtension(Entry.d_name, kMaterialExts)) return false;
        struct stat St;
        return ::fstatat(Fd, Entry.d_name, &St, 0) == 0 && S_ISREG(St.st_mode);
      });
  // A folder that cannot be listed may hold any material file.
  if (!Files) return nullptr;

  std::vector<std::string_view> Patterns(Files->begin(), Files->end());
  TFolderMaterials Materials;
  Materials.Names = std::make_unique<TAutomaton>(Patterns, FTableBytes);
  Materials.FilesOfPattern.resize(Materials.Names->PatternCount());
  for (std::size_t I = 0; I < Files->size(); ++I)
    Materials.FilesOfPattern[static_cast<std::size_t>(Materials.Names->PatternOf(I))].push_back(
        InFolder(Folder, (*Files)[I]));
  Entry = std::move(Materials);
  return &*Entry;
}

std::optional<std::vector<bool>> TNamesInFiles::MaterialFound(const std::string& Path) {
  const auto IdentityOf = [](const struct stat& Info) {
    return TIdentity{
        static_cast<unsigned long long>(Info.st_dev), static_cast<unsigned long long>(Info.st_ino),
        static_cast<long long>(Info.st_size), static_cast<long long>(Info.st_mtim.tv_sec),
        static_cast<long long>(Info.st_mtim.tv_nsec)};
  };
  struct stat Info;
  if (::stat(Path.c_str(), &Info) != 0) return std::nullopt;
  const auto Known = FMaterials.find(Path);
  if (Known != FMaterials.end() && S_ISREG(Info.st_mode) &&
      Known->second.Identity == IdentityOf(Info))
    return Known->second.Found;

  TAutomaton::TRun Run;
  FNames->Start(Run);
  if (!ReadRegularFile(Path, FBuffer, Info, [&](const unsigned char* Data, std::size_t Size) {
        return !FNames->Scan(Run, Data, Size);
      }))
    return std::nullopt;
  TMaterialResult& Result = FMaterials[Path];
  Result.Identity = IdentityOf(Info);
  Result.Found.assign(Run.Found.begin(), Run.Found.end());
  return Result.Found;
}

std::optional<std::vector<bool>> TNamesInFiles::In(const std::string& File) {
  const std::size_t Patterns = FNames->PatternCount();
  if (Patterns == 0) {
    if (!IsReadableRegularFile(File)) return std::nullopt;
    return std::vector<bool>(FPatternOfName.size(), false);
  }
  const std::string Folder = FolderOf(File);
  const TFolderMaterials* Materials = MaterialsOf(Folder);
  if (!Materials) return std::nullopt;
  TAutomaton* MaterialNames =
      Materials->Names->PatternCount() > 0 ? Materials->Names.get() : nullptr;
  const bool Obj = HasExtension(File, kObjExts);
  TMaterialLines MaterialLines;

  TAutomaton::TRun Run, MaterialRun;
  FNames->Start(Run);
  if (MaterialNames) MaterialNames->Start(MaterialRun);
  struct stat Info;
  // Once every name is found, the rest of the file and the material files it names cannot add
  // one.
  if (!ReadRegularFile(File, FBuffer, Info, [&](const unsigned char* Data, std::size_t Size) {
        if (Obj) MaterialLines.Feed(Data, Size);
        return MaterialNames
                   ? !TAutomaton::ScanBoth(*FNames, Run, *MaterialNames, MaterialRun, Data, Size)
                   : !FNames->Scan(Run, Data, Size);
      }))
    return std::nullopt;
  MaterialLines.End();

  std::vector<bool> Found(Run.Found.begin(), Run.Found.end());
  // Adds what the material file Path names; false when it cannot be told.
  const auto AddMaterial = [&](const std::string& Path) {
    const std::optional<std::vector<bool>> InMaterial = MaterialFound(Path);
    if (!InMaterial) return false;
    for (std::size_t P = 0; P < Patterns; ++P)
      if ((*InMaterial)[P]) Found[P] = true;
    return true;
  };
  const auto AddMaterials = [&] {
    for (std::size_t M = 0; M < MaterialRun.Found.size(); ++M) {
      if (!MaterialRun.Found[M]) continue;
      for (const std::string& Path : Materials->FilesOfPattern[M])
        // A material file that cannot be read may name anything.
        if (!AddMaterial(Path)) return false;
    }
    // The material files named by a path, also in other folders.
    if (MaterialLines.TooMany) return false;
    std::vector<std::string> Paths;
    for (const std::string& Line : MaterialLines.Lines)
      for (std::string& Path : MaterialPathsOf(Folder, Line))
        if (std::find(Paths.begin(), Paths.end(), Path) == Paths.end())
          Paths.push_back(std::move(Path));
    if (Paths.size() > kNamesInFilesMaterialPaths) return false;
    for (const std::string& Path : Paths) {
      struct stat St;
      // A name of no file names nothing; what cannot be looked at may name anything.
      if (::stat(Path.c_str(), &St) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) continue;
        return false;
      }
      if (S_ISREG(St.st_mode) && !AddMaterial(Path)) return false;
    }
    return true;
  };
  if (Run.Count < Patterns && !AddMaterials()) Found.assign(Patterns, true);

  const bool AddsExtension = HasExtension(File, kExtensionAddingModels);
  std::vector<bool> Result(FPatternOfName.size(), false);
  for (std::size_t I = 0; I < Result.size(); ++I) {
    if (FPatternOfName[I] >= 0) Result[I] = Found[static_cast<std::size_t>(FPatternOfName[I])];
    if (AddsExtension && FPatternOfStem[I] >= 0)
      Result[I] = Result[I] || Found[static_cast<std::size_t>(FPatternOfStem[I])];
  }
  return Result;
}
