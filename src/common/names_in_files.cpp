#include "common/names_in_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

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
// caller up), refuses all but regular files, and hands its bytes to OnChunk one buffer at a
// time until OnChunk returns false or the file ends. False when the file cannot be read; Info
// is then undefined.
template <class F>
bool ReadRegularFile(const std::string& Path, std::vector<unsigned char>& Buffer, struct stat& Info,
                     F&& OnChunk) {
  const TFd Fd(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (Fd.Get() < 0) return false;
  if (::fstat(Fd.Get(), &Info) != 0 || !S_ISREG(Info.st_mode)) return false;
  for (;;) {
    const ssize_t N = ::read(Fd.Get(), Buffer.data(), Buffer.size());
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (N == 0) return true;
    if (!OnChunk(Buffer.data(), static_cast<std::size_t>(N))) return true;
  }
}

bool IsReadableRegularFile(const std::string& Path) {
  const TFd Fd(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat Info;
  return Fd.Get() >= 0 && ::fstat(Fd.Get(), &Info) == 0 && S_ISREG(Info.st_mode);
}

}  // namespace

bool IsModelFileName(std::string_view Name) {
  return HasExtension(Name, kModelExts);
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
  FNames = std::make_unique<TAutomaton>(Patterns, TableBytes);
  FPatternOfName.resize(Names.size());
  for (std::size_t I = 0; I < Names.size(); ++I) FPatternOfName[I] = FNames->PatternOf(I);
}

TNamesInFiles::~TNamesInFiles() = default;

const TNamesInFiles::TFolderMaterials* TNamesInFiles::MaterialsOf(const std::string& Folder) {
  const auto Known = FFolders.find(Folder);
  if (Known != FFolders.end()) return Known->second ? &*Known->second : nullptr;

  std::optional<TFolderMaterials>& Entry = FFolders[Folder];
  std::vector<std::string> Files;
  std::error_code Error;
  std::filesystem::directory_iterator It(Folder.empty() ? "." : Folder, Error);
  for (; !Error && It != std::filesystem::directory_iterator(); It.increment(Error)) {
    std::string Name = It->path().filename().string();
    if (!HasExtension(Name, kMaterialExts)) continue;
    std::error_code TypeError;
    if (It->is_regular_file(TypeError)) Files.push_back(std::move(Name));
  }
  // A folder that cannot be listed may hold any material file.
  if (Error) return nullptr;

  std::vector<std::string_view> Patterns(Files.begin(), Files.end());
  TFolderMaterials Materials;
  Materials.Names = std::make_unique<TAutomaton>(Patterns, FTableBytes);
  Materials.FilesOfPattern.resize(Materials.Names->PatternCount());
  for (std::size_t I = 0; I < Files.size(); ++I)
    Materials.FilesOfPattern[static_cast<std::size_t>(Materials.Names->PatternOf(I))].push_back(
        InFolder(Folder, Files[I]));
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
  const TFolderMaterials* Materials = MaterialsOf(FolderOf(File));
  if (!Materials) return std::nullopt;
  TAutomaton* MaterialNames =
      Materials->Names->PatternCount() > 0 ? Materials->Names.get() : nullptr;

  TAutomaton::TRun Run, MaterialRun;
  FNames->Start(Run);
  if (MaterialNames) MaterialNames->Start(MaterialRun);
  struct stat Info;
  // Once every name is found, the rest of the file and the material files it names cannot add
  // one.
  if (!ReadRegularFile(File, FBuffer, Info, [&](const unsigned char* Data, std::size_t Size) {
        return MaterialNames
                   ? !TAutomaton::ScanBoth(*FNames, Run, *MaterialNames, MaterialRun, Data, Size)
                   : !FNames->Scan(Run, Data, Size);
      }))
    return std::nullopt;

  std::vector<bool> Found(Run.Found.begin(), Run.Found.end());
  const auto AddMaterials = [&] {
    for (std::size_t M = 0; M < MaterialRun.Found.size(); ++M) {
      if (!MaterialRun.Found[M]) continue;
      for (const std::string& Path : Materials->FilesOfPattern[M]) {
        const std::optional<std::vector<bool>> InMaterial = MaterialFound(Path);
        // A material file that cannot be read may name anything.
        if (!InMaterial) {
          Found.assign(Patterns, true);
          return;
        }
        for (std::size_t P = 0; P < Patterns; ++P)
          if ((*InMaterial)[P]) Found[P] = true;
      }
    }
  };
  if (MaterialNames && Run.Count < Patterns) AddMaterials();

  std::vector<bool> Result(FPatternOfName.size(), false);
  for (std::size_t I = 0; I < Result.size(); ++I)
    if (FPatternOfName[I] >= 0) Result[I] = Found[static_cast<std::size_t>(FPatternOfName[I])];
  return Result;
}
