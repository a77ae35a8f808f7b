#include "common/written_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "engine/binary_stream.h"

namespace {

constexpr std::string_view RecordSignature = "VXMWrittenFiles3";
// A record's file larger than this is no record of this program's.
constexpr int64_t MaxRecordBytes = int64_t{64} << 20;
// The most entries a folder's file keeps; beyond, entries of one model alone go first.
constexpr size_t MaxEntries = 100000;
// How many entries of a folder one write looks at for files gone or changed since: a save writes
// a few notes a picture, and an entry stale meanwhile only makes its file the user's.
constexpr size_t SweepPerWrite = 16;
// The most states an entry holds (before and after a replacement under way).
constexpr int32_t MaxStates = 8;
// A folder's file is written anew once it is this much larger than its entries written whole.
constexpr int64_t RewriteSlack = int64_t{64} << 10;

enum : uint8_t { FlagLeft = 1, FlagUnnamed = 2, FlagMany = 4, FlagHashed = 8, FlagTakenOut = 16 };

int64_t ModifiedNsOf(const struct stat& St) {
  return static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
}
int64_t ChangedNsOf(const struct stat& St) {
  return static_cast<int64_t>(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec;
}

// The 8 bytes at P as a little-endian number.
uint64_t LittleEndianWord(const uint8_t* P) {
  uint64_t Word;
  std::memcpy(&Word, P, 8);
  if constexpr (std::endian::native == std::endian::big) Word = __builtin_bswap64(Word);
  return Word;
}

// The checksum of a block: FNV-1a over its 8-byte words (little-endian), then over its last
// bytes one by one; enough to tell a block cut short or overwritten, and fast enough for the
// megabytes of a large folder's file that a save reads.
uint64_t BlockChecksum(std::span<const uint8_t> Bytes) {
  constexpr uint64_t Prime = 0x100000001b3ULL;
  uint64_t Hash = 0xcbf29ce484222325ULL;
  size_t At = 0;
  for (; At + 8 <= Bytes.size(); At += 8) {
    const uint64_t Word = LittleEndianWord(Bytes.data() + At);
    Hash ^= Word;
    Hash *= Prime;
    Hash ^= Hash >> 29;
  }
  for (; At < Bytes.size(); ++At) {
    Hash ^= Bytes[At];
    Hash *= Prime;
  }
  return Hash;
}

// A name of one folder's file: one part, no folder in it.
bool PlainName(std::string_view Name) {
  return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string::npos &&
         Name.find('\0') == std::string::npos;
}

// Whether a model file's full path is spelled as the record spells it: absolute, without ".",
// ".." or empty parts.
bool SpelledSo(std::string_view Model) {
  if (Model.size() < 2 || Model[0] != '/' || Model.back() == '/') return false;
  for (size_t At = 0; At < Model.size(); ++At) {
    if (Model[At] == '\0') return false;
    if (Model[At] != '/') continue;
    const std::string_view Part = Model.substr(At + 1, Model.find('/', At + 1) - (At + 1));
    if (Part.empty() || Part == "." || Part == "..") return false;
  }
  return true;
}

// One spelling of a model file's full path; empty for a path that is none.
std::string OneSpelling(std::string Model) {
  // Most paths are spelled so already (a record holds thousands): only the others are made so.
  if (SpelledSo(Model)) return Model;
  const std::filesystem::path Path(Model);
  if (Model.empty() || !Path.is_absolute() || Model.find('\0') != std::string::npos) return {};
  std::string Normal = Path.lexically_normal().string();
  while (Normal.size() > 1 && Normal.back() == '/') Normal.pop_back();
  return Normal;
}

std::string FolderOfKey(const std::string& Key) {
  return std::filesystem::path(Key).parent_path().string();
}
std::string NameOfKey(const std::string& Key) {
  return std::filesystem::path(Key).filename().string();
}

// The name of the record's file for a folder: from the SHA-256 of the folder's path.
std::string ShardName(const std::string& Folder) {
  const QByteArray Sum =
      QCryptographicHash::hash(QByteArrayView(Folder.data(), static_cast<qsizetype>(Folder.size())),
                               QCryptographicHash::Sha256);
  return Sum.left(12).toHex().toStdString() + ".dat";
}

void AddOnce(std::vector<std::string>& List, std::string Item) {
  if (std::find(List.begin(), List.end(), Item) == List.end()) List.push_back(std::move(Item));
}

void ReadStates(TBinaryReader& R, uint8_t Flags, std::vector<TFileStamp>& Out) {
  const int32_t States = R.ReadInt32();
  R.CheckCount(States, 40);
  if (States > MaxStates) throw EReadError("Too many states in a record of written files", 0);
  Out.reserve(static_cast<size_t>(States));
  for (int32_t i = 0; i < States; ++i) {
    TFileStamp S;
    S.Size = R.ReadInt64();
    S.ModifiedNs = R.ReadInt64();
    S.Device = R.ReadInt64();
    S.Inode = R.ReadInt64();
    S.ChangedNs = R.ReadInt64();
    if ((Flags & FlagHashed) != 0) S.Hash = static_cast<uint64_t>(R.ReadInt64());
    Out.push_back(S);
  }
}

void WriteStates(TBinaryWriter& W, const std::vector<TFileStamp>& States) {
  W.WriteInt32(static_cast<int32_t>(States.size()));
  for (const TFileStamp& S : States) {
    W.WriteInt64(S.Size);
    W.WriteInt64(S.ModifiedNs);
    W.WriteInt64(S.Device);
    W.WriteInt64(S.Inode);
    W.WriteInt64(S.ChangedNs);
    W.WriteInt64(static_cast<int64_t>(S.Hash));
  }
}

TWrittenFiles::TEntry ReadEntry(TBinaryReader& R) {
  TWrittenFiles::TEntry E;
  E.Name = R.ReadString();
  const uint8_t Flags = R.ReadByte();
  E.Left = (Flags & FlagLeft) != 0;
  E.Unnamed = (Flags & FlagUnnamed) != 0;
  E.Many = (Flags & FlagMany) != 0;
  const int32_t Models = R.ReadInt32();
  R.CheckCount(Models, 4);
  for (int32_t i = 0; i < Models; ++i) {
    // Beyond what an entry keeps, the names are passed over unread: the file counts as named
    // by others, whoever they are.
    if (E.Models.size() >= kWrittenFileMaxModels) {
      E.Many = true;
      const int32_t Length = R.ReadInt32();
      R.CheckCount(Length, 1);
      R.Skip(Length);
      continue;
    }
    std::string Model = OneSpelling(R.ReadString());
    // A path that is none stands for some other model file.
    if (Model.empty()) {
      E.Many = true;
      continue;
    }
    AddOnce(E.Models, std::move(Model));
  }
  ReadStates(R, Flags, E.States);
  E.ModelWas.Size = R.ReadInt64();
  E.ModelWas.ModifiedNs = R.ReadInt64();
  if ((Flags & FlagTakenOut) != 0) ReadStates(R, Flags, E.TakenOut);
  return E;
}

void WriteEntry(TBinaryWriter& W, const TWrittenFiles::TEntry& E) {
  W.WriteString(E.Name);
  W.WriteByte(static_cast<uint8_t>((E.Left ? FlagLeft : 0) | (E.Unnamed ? FlagUnnamed : 0) |
                                   (E.Many ? FlagMany : 0) | FlagHashed |
                                   (E.TakenOut.empty() ? 0 : FlagTakenOut)));
  W.WriteInt32(static_cast<int32_t>(E.Models.size()));
  for (const std::string& M : E.Models) W.WriteString(M);
  WriteStates(W, E.States);
  W.WriteInt64(E.ModelWas.Size);
  W.WriteInt64(E.ModelWas.ModifiedNs);
  if (!E.TakenOut.empty()) WriteStates(W, E.TakenOut);
}

// The hash by which the index of a folder's file finds names and model files: 8 bytes a step.
uint64_t TextHash(std::string_view Text) {
  constexpr uint64_t Prime = 0x100000001b3ULL;
  uint64_t Hash = 0xcbf29ce484222325ULL ^ Text.size();
  const auto* P = reinterpret_cast<const uint8_t*>(Text.data());
  size_t At = 0;
  for (; At + 8 <= Text.size(); At += 8) {
    Hash ^= LittleEndianWord(P + At);
    Hash *= Prime;
    Hash ^= Hash >> 29;
  }
  for (; At < Text.size(); ++At) {
    Hash ^= P[At];
    Hash *= Prime;
  }
  return Hash ^ (Hash >> 32);
}

// Whether an entry's model file Raw, as written, is Model (spelled as entries keep them) once
// spelled so. A path spelled otherwise only gets shorter spelled so, keeping its last part unless
// that is "." or ".." or it ends with a slash: most are told apart by their length and end.
bool NamesModel(std::string_view Raw, std::string_view Model, std::string_view ModelName) {
  if (Raw == Model) return true;
  if (Raw.size() <= Model.size()) return false;
  if (!Raw.ends_with(ModelName) && Raw.back() != '/' && Raw.back() != '.') return false;
  return OneSpelling(std::string(Raw)) == Model;
}

// Reads an entry's bytes as ReadEntry does, with its checks and failures, without making it.
class TSkimCursor {
 public:
  explicit TSkimCursor(std::span<const uint8_t> Bytes)
      : FAt(Bytes.data()), FEnd(Bytes.data() + Bytes.size()) {}
  size_t Remaining() const { return static_cast<size_t>(FEnd - FAt); }
  const uint8_t* At() const { return FAt; }
  uint8_t Byte() {
    Need(1);
    return *FAt++;
  }
  int32_t Int32() {
    Need(4);
    int32_t Value;
    std::memcpy(&Value, FAt, 4);
    FAt += 4;
    return Value;
  }
  int64_t Int64() {
    Need(8);
    int64_t Value;
    std::memcpy(&Value, FAt, 8);
    FAt += 8;
    return Value;
  }
  void Skip(size_t Bytes) {
    Need(Bytes);
    FAt += Bytes;
  }
  std::string_view String() {
    const int32_t Length = Int32();
    if (Length < 0) Fail();
    Need(static_cast<size_t>(Length));
    const std::string_view Out(reinterpret_cast<const char*>(FAt), static_cast<size_t>(Length));
    FAt += Length;
    return Out;
  }
  // A count of items of Size bytes each that the bytes left can hold.
  void Count(int32_t Items, size_t Size) const {
    if (Items < 0 || static_cast<size_t>(Items) > Remaining() / Size) Fail();
  }
  // The states' count, read past (their bytes).
  int32_t States(uint8_t Flags) {
    const int32_t Items = Int32();
    Count(Items, 40);
    if (Items > MaxStates) Fail();
    Skip(static_cast<size_t>(Items) * ((Flags & FlagHashed) != 0 ? 48 : 40));
    return Items;
  }
  [[noreturn]] static void Fail() {
    throw EReadError("Damaged entry in a record of written files", 0);
  }

 private:
  void Need(size_t Bytes) const {
    if (Bytes > Remaining()) Fail();
  }
  const uint8_t* FAt;
  const uint8_t* FEnd;
};

// What the index of a folder's file keeps of an entry, read past as ReadEntry reads it.
struct TSkimmed {
  std::string_view Name;
  bool Left = false;
  bool OneModel = false;
  // An entry that names no model file and keeps nothing removes its name's entry.
  bool Removes = false;
  // The bytes it takes written again as read (EntryBytes): fewer than it took when it named
  // more model files than an entry keeps.
  size_t Written = 0;
};

TSkimmed SkimEntry(TSkimCursor& R) {
  TSkimmed E;
  E.Name = R.String();
  const uint8_t Flags = R.Byte();
  E.Left = (Flags & FlagLeft) != 0;
  const bool Many = (Flags & FlagMany) != 0;
  const int32_t Models = R.Int32();
  R.Count(Models, 4);
  // About what ReadEntry keeps of them (the paths as written, their number capped).
  E.Written = 4 + E.Name.size() + 1 + 4 + 4 + 16;
  for (int32_t i = 0; i < Models; ++i) {
    const std::string_view Model = R.String();
    if (static_cast<size_t>(i) < kWrittenFileMaxModels) E.Written += 4 + Model.size();
  }
  E.Written += 48 * static_cast<size_t>(R.States(Flags));
  R.Skip(16);
  bool TakenOut = false;
  if ((Flags & FlagTakenOut) != 0) {
    const int32_t States = R.States(Flags);
    TakenOut = States > 0;
    if (TakenOut) E.Written += 4 + 48 * static_cast<size_t>(States);
  }
  // Whether a model file named is none (ReadEntry then counts the entry as named by many) does
  // not change whether it names any.
  E.OneModel = Models == 1 && !Many;
  E.Removes = Models == 0 && !Many && !E.Left && !TakenOut;
  return E;
}

// The name of an entry's bytes.
std::string_view SkimmedName(std::span<const uint8_t> Bytes) {
  TSkimCursor R(Bytes);
  return R.String();
}

// What a look at an entry's file needs of its bytes: its name, whether it was left, its states.
TWrittenFiles::TEntry LookedAtEntry(std::span<const uint8_t> Bytes) {
  TBinaryReader R(Bytes);
  TWrittenFiles::TEntry E;
  E.Name = R.ReadString();
  const uint8_t Flags = R.ReadByte();
  E.Left = (Flags & FlagLeft) != 0;
  const int32_t Models = R.ReadInt32();
  R.CheckCount(Models, 4);
  for (int32_t i = 0; i < Models; ++i) {
    const int32_t Length = R.ReadInt32();
    R.CheckCount(Length, 1);
    R.Skip(Length);
  }
  ReadStates(R, Flags, E.States);
  return E;
}

// The bytes an entry takes written.
int64_t EntryBytes(const TWrittenFiles::TEntry& E) {
  int64_t Size = 4 + static_cast<int64_t>(E.Name.size()) + 1 + 4 + 4 + 16;
  for (const std::string& M : E.Models) Size += 4 + static_cast<int64_t>(M.size());
  if (!E.TakenOut.empty()) Size += 4 + 48 * static_cast<int64_t>(E.TakenOut.size());
  return Size + 48 * static_cast<int64_t>(E.States.size());
}

// Passes the entries of the blocks in Bytes, in order, to OnEntry (each block's count first to
// OnCount); returns the bytes of whole blocks.
template <typename TOnCount, typename TOnEntry>
int64_t ReadBlocksInto(std::span<const uint8_t> Bytes, TOnCount&& OnCount, TOnEntry&& OnEntry) {
  int64_t Length = 0;
  TBinaryReader R(Bytes);
  while (R.Remaining() >= 12) {
    const uint32_t Size = R.ReadUInt32();
    const uint64_t Sum = static_cast<uint64_t>(R.ReadInt64());
    // A block cut short (the write was ended) or overwritten ends what the file holds.
    if (static_cast<int64_t>(Size) > R.Remaining()) break;
    const std::span<const uint8_t> Payload = R.ReadSpan(Size);
    if (BlockChecksum(Payload) != Sum) break;
    TBinaryReader P(Payload);
    const int32_t Count = P.ReadInt32();
    P.CheckCount(Count, 33);
    OnCount(static_cast<size_t>(Count));
    for (int32_t k = 0; k < Count; ++k) {
      TWrittenFiles::TEntry E = ReadEntry(P);
      // A name that is none is no entry of the folder's.
      if (PlainName(E.Name)) OnEntry(std::move(E));
    }
    Length = R.Position();
  }
  return Length;
}

// Passes each entry of the blocks in Bytes from From on, in order, skimmed, with its place and
// length in Bytes, to OnEntry (each block's count first to OnCount); returns the bytes of whole
// blocks. Reads as ReadBlocksInto does.
template <typename TOnCount, typename TOnEntry>
int64_t SkimBlocksInto(std::span<const uint8_t> Bytes, size_t From, TOnCount&& OnCount,
                       TOnEntry&& OnEntry) {
  int64_t Length = 0;
  TBinaryReader R(Bytes.subspan(From));
  while (R.Remaining() >= 12) {
    const uint32_t Size = R.ReadUInt32();
    const uint64_t Sum = static_cast<uint64_t>(R.ReadInt64());
    if (static_cast<int64_t>(Size) > R.Remaining()) break;
    const int64_t PayloadAt = R.Position();
    const std::span<const uint8_t> Payload = R.ReadSpan(Size);
    if (BlockChecksum(Payload) != Sum) break;
    TSkimCursor P(Payload);
    const int32_t Count = P.Int32();
    P.Count(Count, 33);
    OnCount(static_cast<size_t>(Count));
    for (int32_t k = 0; k < Count; ++k) {
      const uint8_t* At = P.At();
      const TSkimmed E = SkimEntry(P);
      if (PlainName(E.Name))
        OnEntry(E, From + static_cast<size_t>(PayloadAt + (At - Payload.data())),
                static_cast<size_t>(P.At() - At));
    }
    Length = R.Position();
  }
  return Length;
}

// The blocks of a record's file: what follows its signature; throws when it is none.
std::span<const uint8_t> RecordBlocks(std::span<const uint8_t> Bytes) {
  TBinaryReader R(Bytes);
  if (R.ReadChars(static_cast<int64_t>(RecordSignature.size())) != RecordSignature ||
      R.ReadInt32() != 0)
    throw EReadError("Not a record of written files", 0);
  return R.Rest();
}

// The entries of the blocks in Bytes, in order; Length: the bytes of whole blocks.
TWrittenFilesRecord ReadBlocks(std::span<const uint8_t> Bytes) {
  TWrittenFilesRecord Out;
  Out.Length = ReadBlocksInto(
      Bytes,
      [&Out](size_t Count) {
        const size_t Need = Out.Entries.size() + Count;
        if (Need > Out.Entries.capacity())
          Out.Entries.reserve(std::max(Need, 2 * Out.Entries.capacity()));
      },
      [&Out](TWrittenFiles::TEntry&& E) { Out.Entries.push_back(std::move(E)); });
  return Out;
}

// A regular file, not followed through a link.
bool StatFile(const std::string& File, struct stat& St) {
  return !File.empty() && ::lstat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// Reads a file of the record's folder (a regular file only, bounded, never waiting on a pipe)
// from Offset on; false when there is none or it is no regular file.
bool ReadRecordFile(int RecordFd, const std::string& Name, int64_t Offset,
                    TRecordBytes& Bytes, struct stat& St) {
  const int Fd = ::openat(RecordFd, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  const bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_size <= MaxRecordBytes &&
                  St.st_size >= Offset;
  if (Ok) {
    Bytes.resize(static_cast<size_t>(St.st_size - Offset));
    size_t Done = 0;
    while (Done < Bytes.size()) {
      const ssize_t N = ::pread(Fd, Bytes.data() + Done, Bytes.size() - Done,
                                static_cast<off_t>(Offset + static_cast<int64_t>(Done)));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) break;
      Done += static_cast<size_t>(N);
    }
    Bytes.resize(Done);
  }
  ::close(Fd);
  return Ok;
}

}  // namespace

TFileStamp StampOfStat(const struct stat& St) {
  TFileStamp S;
  S.Size = static_cast<int64_t>(St.st_size);
  S.ModifiedNs = ModifiedNsOf(St);
  S.Device = static_cast<int64_t>(St.st_dev);
  S.Inode = static_cast<int64_t>(St.st_ino);
  S.ChangedNs = ChangedNsOf(St);
  return S;
}

TFileStamp FileStampOf(const std::string& File) {
  struct stat St {};
  if (!StatFile(File, St)) return {};
  return StampOfStat(St);
}

void TBytesHash::Add(const void* Data, size_t Size) {
  // FNV-1a over 8-byte words (little-endian), as the record's block checksum: a word may span
  // two pieces.
  constexpr uint64_t Prime = 0x100000001b3ULL;
  const auto* P = static_cast<const uint8_t*>(Data);
  FLength += Size;
  size_t At = 0;
  const auto Mix = [this](uint64_t Word) {
    FHash ^= Word;
    FHash *= Prime;
    FHash ^= FHash >> 29;
  };
  for (; FPending != 0 && At < Size; ++At) {
    FWord |= static_cast<uint64_t>(P[At]) << (8 * FPending);
    if (++FPending < 8) continue;
    Mix(FWord);
    FWord = 0;
    FPending = 0;
  }
  for (; At + 8 <= Size; At += 8) Mix(LittleEndianWord(P + At));
  for (; At < Size; ++At) {
    FWord |= static_cast<uint64_t>(P[At]) << (8 * FPending);
    ++FPending;
  }
}

uint64_t TBytesHash::Value() const {
  uint64_t Hash = FHash ^ FWord ^ (FLength << 3);
  Hash *= 0x100000001b3ULL;
  Hash ^= Hash >> 31;
  return Hash == 0 ? 1 : Hash;
}

std::optional<TFileStamp> HashedStampOf(int Dir, const std::string& Name) {
  const int Fd = ::openat(Dir, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return std::nullopt;
  struct stat Before {};
  std::optional<TFileStamp> Out;
  if (::fstat(Fd, &Before) == 0 && S_ISREG(Before.st_mode)) {
    TBytesHash Hash;
    std::vector<uint8_t> Block(size_t{1} << 20);
    // At most the size the look gave: a file that grows while read changed.
    int64_t Left = static_cast<int64_t>(Before.st_size);
    while (Left > 0) {
      const ssize_t N =
          ::read(Fd, Block.data(), static_cast<size_t>(std::min<int64_t>(Left, Block.size())));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) break;
      Hash.Add(Block.data(), static_cast<size_t>(N));
      Left -= N;
    }
    struct stat After {};
    if (Left == 0 && ::fstat(Fd, &After) == 0 && StampOfStat(After) == StampOfStat(Before)) {
      Out = StampOfStat(Before);
      Out->Hash = Hash.Value();
    }
  }
  ::close(Fd);
  return Out;
}

std::optional<TFileStamp> StampHolds(int Dir, const std::string& Name,
                                     const std::vector<TFileStamp>& States) {
  struct stat St {};
  if (::fstatat(Dir, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(St.st_mode))
    return std::nullopt;
  TFileStamp Now = StampOfStat(St);
  const auto SameFile = [&Now](const TFileStamp& S) {
    return S.Inode != 0 && S.Device == Now.Device && S.Inode == Now.Inode && S.Size == Now.Size &&
           S.ModifiedNs == Now.ModifiedNs;
  };
  bool Hashed = false;
  for (const TFileStamp& S : States) {
    if (!SameFile(S)) continue;
    if (S.ChangedNs != 0 && S.ChangedNs == Now.ChangedNs) {
      Now.Hash = S.Hash;
      return Now;
    }
    Hashed = Hashed || S.Hash != 0;
  }
  if (!Hashed) return std::nullopt;
  // Only the change time moved, or it is not known: the bytes tell.
  const std::optional<TFileStamp> Read = HashedStampOf(Dir, Name);
  if (!Read || !SameFile(*Read)) return std::nullopt;
  for (const TFileStamp& S : States)
    if (SameFile(S) && S.Hash == Read->Hash) return Read;
  return std::nullopt;
}

TModelStamp ModelStampOf(const std::string& Model) {
  // Through a link: a save of the model writes through it.
  struct stat St {};
  if (::stat(Model.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return {};
  return {static_cast<int64_t>(St.st_size), ModifiedNsOf(St)};
}

TWrittenFilesRecord ReadWrittenFilesRecord(std::span<const uint8_t> Bytes) {
  const std::span<const uint8_t> Blocks = RecordBlocks(Bytes);
  TWrittenFilesRecord Out = ReadBlocks(Blocks);
  Out.Length += static_cast<int64_t>(Bytes.size() - Blocks.size());
  return Out;
}

int64_t ReadWrittenFilesBlocks(std::span<const uint8_t> Bytes,
                               std::vector<TWrittenFiles::TEntry>& Entries) {
  TWrittenFilesRecord Read = ReadBlocks(Bytes);
  for (TWrittenFiles::TEntry& E : Read.Entries) Entries.push_back(std::move(E));
  return Read.Length;
}

std::vector<uint8_t> WrittenFilesBlockBytes(const std::vector<TWrittenFiles::TEntry>& Entries) {
  TBinaryWriter Payload;
  Payload.WriteInt32(static_cast<int32_t>(Entries.size()));
  for (const TWrittenFiles::TEntry& E : Entries) WriteEntry(Payload, E);
  const std::vector<uint8_t> Bytes = Payload.Take();
  TBinaryWriter W;
  W.WriteUInt32(static_cast<uint32_t>(Bytes.size()));
  W.WriteInt64(static_cast<int64_t>(BlockChecksum(Bytes)));
  W.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  return W.Take();
}

std::vector<uint8_t> WrittenFilesRecordBytes(const std::vector<TWrittenFiles::TEntry>& Entries) {
  std::vector<uint8_t> Bytes(RecordSignature.begin(), RecordSignature.end());
  // No entries of the whole-file layouts before: a reader of those sees an empty record.
  Bytes.insert(Bytes.end(), 4, 0);
  const std::vector<uint8_t> Block = WrittenFilesBlockBytes(Entries);
  Bytes.insert(Bytes.end(), Block.begin(), Block.end());
  return Bytes;
}

std::string WrittenFilesShardFile(const std::string& Record, const std::string& File) {
  return Record + "/" + ShardName(FolderOfKey(WrittenFileKey(File)));
}

std::string WrittenModelKey(const std::string& File) {
  if (File.empty()) return {};
  std::error_code Error;
  std::filesystem::path Full = std::filesystem::absolute(File, Error);
  if (Error) return File;
  const std::filesystem::path Canonical = std::filesystem::weakly_canonical(Full, Error);
  return (Error ? Full.lexically_normal() : Canonical).string();
}

std::string WrittenFileKey(const std::string& File) {
  if (File.empty()) return {};
  std::error_code Error;
  const std::filesystem::path Full = std::filesystem::absolute(File, Error);
  if (Error) return File;
  const std::filesystem::path Name = Full.filename();
  if (Name.empty() || Name == "." || Name == "..") return WrittenModelKey(File);
  const std::filesystem::path Folder = std::filesystem::weakly_canonical(Full.parent_path(), Error);
  return ((Error ? Full.parent_path().lexically_normal() : Folder) / Name).string();
}

bool NameTakenOnDisk(const std::string& File) {
  struct stat St {};
  return !File.empty() && ::lstat(File.c_str(), &St) == 0;
}

// ---------------------------------------------------------------------------------------------

TWrittenFiles::TWrittenFiles(std::string Record) : FRecord(std::move(Record)) {}

void TWrittenFiles::SetRecordFolder(const std::string& Record) {
  FRecord = Record;
  FShards.clear();
}

int TWrittenFiles::OpenRecord(bool Make) const {
  if (FRecord.empty()) return -1;
  // Not through a link, and a pipe at the name is no folder (never waited on).
  constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int Fd = ::open(FRecord.c_str(), Flags);
  if (Fd < 0 && errno == ENOENT && Make) {
    std::error_code Error;
    std::filesystem::create_directories(std::filesystem::path(FRecord).parent_path(), Error);
    ::mkdir(FRecord.c_str(), 0700);
    Fd = ::open(FRecord.c_str(), Flags);
  }
  return Fd;
}

TWrittenFiles::TShard& TWrittenFiles::ShardOf(const std::string& Folder) const {
  return FShards[Folder];
}

TWrittenFiles::TShard& TWrittenFiles::Load(const std::string& Folder) const {
  TShard& S = ShardOf(Folder);
  const int RecordFd = OpenRecord(false);
  // No record folder: what this run noted stands.
  if (RecordFd < 0) return S;
  const std::string Name = ShardName(Folder);
  struct stat St {};
  const auto Fresh = [&S] {
    S.Entries.clear();
    S.Index.clear();
    S.Raw = {};
    S.Unread = {};
    S.UnreadTable = {};
    S.UnreadLive = 0;
    S.ModelsRead.clear();
    S.Device = S.Inode = -1;
    S.Length = S.LiveBytes = 0;
    S.Changed.clear();
  };
  if (::fstatat(RecordFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) {
    // No file (any more): nothing is known of the folder's files.
    if (S.Device >= 0) Fresh();
    S.Special = false;
    ::close(RecordFd);
    return S;
  }
  // A link, a pipe, a device or a folder at the name is no record: never read (a pipe would
  // wait for a writer for good) nor replaced.
  S.Special = !S_ISREG(St.st_mode);
  if (S.Special) {
    Fresh();
    ::close(RecordFd);
    return S;
  }
  const bool Same = S.Length >= 0 && S.Device == static_cast<int64_t>(St.st_dev) &&
                    S.Inode == static_cast<int64_t>(St.st_ino) &&
                    static_cast<int64_t>(St.st_size) >= S.Length;
  if (Same && static_cast<int64_t>(St.st_size) == S.Length) {
    ::close(RecordFd);
    return S;
  }
  // A file's blocks are applied in order: a later entry of a name replaces the earlier one, and
  // one that names no model removes it.
  const auto Apply = [&S](TEntry&& E) {
    const bool Removes = E.Models.empty() && !E.Many && !E.Left && E.TakenOut.empty();
    if (const std::optional<size_t> Unread = UnreadOf(S, E.Name)) DropUnread(S, *Unread);
    const auto [It, Added] = S.Index.try_emplace(E.Name, S.Entries.size());
    if (Added) {
      if (Removes)
        S.Index.erase(It);
      else
        S.Entries.push_back(std::move(E));
    } else if (Removes) {
      DropEntry(S, It);
    } else {
      S.Entries[It->second] = std::move(E);
    }
  };
  TRecordBytes Bytes;
  struct stat Read {};
  bool Whole = S.Entries.empty();
  if (Same && ReadRecordFile(RecordFd, Name, S.Length, Bytes, Read)) {
    // Only what was appended since, applied once all of it was read.
    std::vector<TEntry> Updates;
    try {
      S.Length += ReadWrittenFilesBlocks(Bytes, Updates);
    } catch (const EStreamError&) {
      Updates.clear();
    }
    for (TEntry& E : Updates) Apply(std::move(E));
  } else {
    Fresh();
    Whole = true;
    if (ReadRecordFile(RecordFd, Name, 0, Bytes, Read)) {
      S.Device = static_cast<int64_t>(Read.st_dev);
      S.Inode = static_cast<int64_t>(Read.st_ino);
      try {
        // Indexed, not read: a save asks for a few of a large folder's entries.
        S.Raw = std::move(Bytes);
        const std::span<const uint8_t> Blocks = RecordBlocks(S.Raw);
        const size_t From = S.Raw.size() - Blocks.size();
        const auto Reserve = [&S](size_t Count) { RoomForUnread(S, Count); };
        const auto Index = [&S](const TSkimmed& E, size_t At, size_t Length) {
          const std::optional<size_t> Was = UnreadOf(S, E.Name);
          if (E.Removes) {
            if (Was) DropUnread(S, *Was);
            return;
          }
          TUnread U;
          U.NameHash = TextHash(E.Name);
          U.Offset = static_cast<uint32_t>(At);
          U.Length = static_cast<uint32_t>(Length);
          U.Left = E.Left;
          U.OneModel = E.OneModel;
          U.Written = static_cast<uint32_t>(E.Written);
          if (Was)
            S.Unread[*Was] = U;
          else
            AddUnread(S, U);
        };
        S.Length = static_cast<int64_t>(From) + SkimBlocksInto(S.Raw, From, Reserve, Index);
        if (S.UnreadLive == 0) S.Raw = {};
        // Entries read later never move the ones read before (callers hold them).
        S.Entries.reserve(S.UnreadLive + 1024);
      } catch (const EStreamError&) {
        // A damaged file, or one of an older layout: its files are the user's, and the next
        // change writes it anew.
        Fresh();
        S.Device = static_cast<int64_t>(Read.st_dev);
        S.Inode = static_cast<int64_t>(Read.st_ino);
        S.Length = -1;
      }
    } else {
      // Larger than a record is, or gone meanwhile: written anew by the next change.
      S.Device = static_cast<int64_t>(Read.st_dev);
      S.Inode = static_cast<int64_t>(Read.st_ino);
      S.Length = -1;
    }
  }
  ::close(RecordFd);
  // What the entries take written whole, to tell when the file has grown well beyond them.
  if (Whole) {
    S.LiveBytes = 24;
    for (const TEntry& E : S.Entries) S.LiveBytes += EntryBytes(E);
    for (const TUnread& U : S.Unread)
      if (U.Live) S.LiveBytes += U.Written;
  }
  return S;
}

std::optional<size_t> TWrittenFiles::UnreadOf(const TShard& S, std::string_view Name) {
  if (S.UnreadLive == 0) return std::nullopt;
  const uint64_t Hash = TextHash(Name);
  const size_t Mask = S.UnreadTable.size() - 1;
  for (size_t At = Hash & Mask;; At = (At + 1) & Mask) {
    const uint32_t Place = S.UnreadTable[At];
    if (Place == 0) return std::nullopt;
    if (Place == kUnreadGone) continue;
    const TUnread& U = S.Unread[Place - 1];
    if (U.NameHash != Hash) continue;
    if (SkimmedName(std::span<const uint8_t>(S.Raw).subspan(U.Offset, U.Length)) == Name)
      return Place - 1;
  }
}

void TWrittenFiles::RoomForUnread(TShard& S, size_t More) {
  // At most half the places taken (those of entries gone counted), so that a look ends soon.
  if (2 * (S.Unread.size() + More) <= S.UnreadTable.size()) return;
  size_t Places = 64;
  while (Places < 4 * (S.UnreadLive + More)) Places *= 2;
  std::vector<uint32_t> Table(Places, 0);
  std::vector<TUnread> Kept;
  Kept.reserve(S.UnreadLive + More);
  for (const TUnread& Was : S.Unread) {
    if (!Was.Live) continue;
    size_t At = Was.NameHash & (Places - 1);
    while (Table[At] != 0) At = (At + 1) & (Places - 1);
    Kept.push_back(Was);
    Table[At] = static_cast<uint32_t>(Kept.size());
  }
  S.Unread = std::move(Kept);
  S.UnreadTable = std::move(Table);
}

void TWrittenFiles::AddUnread(TShard& S, const TUnread& U) {
  RoomForUnread(S, 1);
  const size_t Mask = S.UnreadTable.size() - 1;
  size_t At = U.NameHash & Mask;
  while (S.UnreadTable[At] != 0) At = (At + 1) & Mask;
  S.Unread.push_back(U);
  S.UnreadTable[At] = static_cast<uint32_t>(S.Unread.size());
  ++S.UnreadLive;
}

void TWrittenFiles::DropUnread(TShard& S, size_t At) {
  TUnread& U = S.Unread[At];
  if (!U.Live) return;
  const size_t Mask = S.UnreadTable.size() - 1;
  for (size_t Place = U.NameHash & Mask;; Place = (Place + 1) & Mask)
    if (S.UnreadTable[Place] == At + 1) {
      S.UnreadTable[Place] = kUnreadGone;
      break;
    }
  U.Live = false;
  if (--S.UnreadLive == 0) {
    S.Raw = {};
    S.Unread = {};
    S.UnreadTable = {};
  }
}

TWrittenFiles::TEntry* TWrittenFiles::ReadUnread(TShard& S, size_t At) {
  const TUnread U = S.Unread[At];
  std::optional<TEntry> E;
  try {
    TBinaryReader R(std::span<const uint8_t>(S.Raw).subspan(U.Offset, U.Length));
    E = ReadEntry(R);
  } catch (const EStreamError&) {
  }
  DropUnread(S, At);
  if (!E) return nullptr;
  const auto [It, Added] = S.Index.try_emplace(E->Name, S.Entries.size());
  if (!Added) return &S.Entries[It->second];
  S.Entries.push_back(std::move(*E));
  return &S.Entries.back();
}

void TWrittenFiles::ReadNaming(const std::string& Folder, const std::string& Model) const {
  TShard& S = ShardOf(Folder);
  // Once a model until the folder's file is read whole again: entries appended since are read.
  if (S.UnreadLive == 0 || !S.ModelsRead.insert(Model).second) return;
  const std::string_view ModelName =
      std::string_view(Model).substr(std::min(Model.size(), Model.rfind('/')));
  for (size_t At = 0; At < S.Unread.size() && S.UnreadLive > 0; ++At) {
    const TUnread& U = S.Unread[At];
    if (!U.Live) continue;
    bool Names = false;
    try {
      TSkimCursor R(std::span<const uint8_t>(S.Raw).subspan(U.Offset, U.Length));
      R.String();
      R.Byte();
      const int32_t Models = R.Int32();
      R.Count(Models, 4);
      for (int32_t i = 0; i < Models && !Names; ++i)
        Names = NamesModel(R.String(), Model, ModelName);
    } catch (const EStreamError&) {
      Names = true;
    }
    if (Names) ReadUnread(S, At);
  }
}

void TWrittenFiles::ReadAll(TShard& S) {
  for (size_t At = 0; At < S.Unread.size() && S.UnreadLive > 0; ++At)
    if (S.Unread[At].Live) ReadUnread(S, At);
}

TWrittenFiles::TEntry* TWrittenFiles::Find(const std::string& Key) const {
  const auto Shard = FShards.find(FolderOfKey(Key));
  if (Shard == FShards.end()) return nullptr;
  TShard& S = Shard->second;
  const std::string Name = NameOfKey(Key);
  const auto It = S.Index.find(Name);
  if (It != S.Index.end()) return &S.Entries[It->second];
  const std::optional<size_t> Unread = UnreadOf(S, Name);
  return Unread ? ReadUnread(S, *Unread) : nullptr;
}

TWrittenFiles::TEntry& TWrittenFiles::Note(const std::string& Key) {
  Changed(Key);
  if (TEntry* E = Find(Key)) return *E;
  TShard& S = ShardOf(FolderOfKey(Key));
  TEntry New;
  New.Name = NameOfKey(Key);
  S.Index[New.Name] = S.Entries.size();
  S.Entries.push_back(std::move(New));
  return S.Entries.back();
}

void TWrittenFiles::Changed(const std::string& Key) {
  // Read first: what a write writes of a name is its entry as read.
  Find(Key);
  ShardOf(FolderOfKey(Key)).Changed.insert(NameOfKey(Key));
}

void TWrittenFiles::Forget(TShard& S, const std::string& Name) {
  const auto It = S.Index.find(Name);
  if (It != S.Index.end()) {
    S.Changed.insert(Name);
    DropEntry(S, It);
  } else if (const std::optional<size_t> Unread = UnreadOf(S, Name)) {
    S.Changed.insert(Name);
    DropUnread(S, *Unread);
  }
}

void TWrittenFiles::DropEntry(TShard& S, std::unordered_map<std::string, size_t>::iterator It) {
  const size_t At = It->second;
  S.Index.erase(It);
  if (At + 1 != S.Entries.size()) {
    S.Entries[At] = std::move(S.Entries.back());
    S.Index[S.Entries[At].Name] = At;
  }
  S.Entries.pop_back();
}

void TWrittenFiles::Write(const std::string& Folder) {
  TShard& S = ShardOf(Folder);
  // Entries emptied by this change go; files gone or changed since are no longer the program's
  // (a file a save left waits for the next save of its model). A write looks at a bounded number
  // of entries, from a place chosen at random, so that its cost does not follow the folder's.
  for (const std::string& Name : std::vector<std::string>(S.Changed.begin(), S.Changed.end())) {
    const auto It = S.Index.find(Name);
    if (It == S.Index.end()) continue;
    const TEntry& E = S.Entries[It->second];
    if (E.Models.empty() && !E.Many && !E.Left && E.TakenOut.empty()) Forget(S, Name);
  }
  // The entries read, then those not read yet (each read for the look alone).
  const size_t Places = S.Entries.size() + S.Unread.size();
  if (Places > 0) {
    static thread_local std::minstd_rand Random(std::random_device{}());
    const size_t Looked = std::min(Places, SweepPerWrite);
    size_t At = Random() % Places;
    std::vector<std::string> Gone;
    for (size_t k = 0; k < Looked; ++k, At = (At + 1) % Places) {
      std::optional<TEntry> Unread;
      if (At >= S.Entries.size()) {
        const TUnread& U = S.Unread[At - S.Entries.size()];
        if (!U.Live || U.Left) continue;
        try {
          Unread = LookedAtEntry(std::span<const uint8_t>(S.Raw).subspan(U.Offset, U.Length));
        } catch (const EStreamError&) {
          continue;
        }
      }
      const TEntry& E = Unread ? *Unread : S.Entries[At];
      if (E.Left || S.Changed.contains(E.Name)) continue;
      struct stat St {};
      const std::string File = Folder + "/" + E.Name;
      // Without reading it: a file whose change time moved counts as changed here (its entry
      // goes, and the file is the user's).
      if (!StatFile(File, St) ||
          std::none_of(E.States.begin(), E.States.end(), [&St](const TFileStamp& State) {
            const TFileStamp Now = StampOfStat(St);
            return State.Inode != 0 && State.Device == Now.Device && State.Inode == Now.Inode &&
                   State.Size == Now.Size && State.ModifiedNs == Now.ModifiedNs &&
                   (State.ChangedNs == 0 || State.ChangedNs == Now.ChangedNs);
          }))
        Gone.push_back(E.Name);
    }
    for (const std::string& Name : Gone) Forget(S, Name);
  }
  if (S.Entries.size() + S.UnreadLive > MaxEntries) {
    // Entries of one model alone first, those not read before those read: what they forget only
    // makes files the user's.
    std::vector<std::string> Drop;
    const size_t Over = S.Entries.size() + S.UnreadLive - MaxEntries;
    for (const TUnread& U : S.Unread) {
      if (Drop.size() == Over) break;
      if (!U.Live || U.Left || !U.OneModel) continue;
      Drop.emplace_back(SkimmedName(std::span<const uint8_t>(S.Raw).subspan(U.Offset, U.Length)));
    }
    for (const TEntry& E : S.Entries) {
      if (Drop.size() == Over) break;
      if (!E.Left && E.Models.size() == 1) Drop.push_back(E.Name);
    }
    for (const std::string& Name : Drop) Forget(S, Name);
  }
  const int RecordFd = OpenRecord(true);
  if (S.Changed.empty() || (RecordFd < 0 && FRecord.empty())) {
    S.Changed.clear();
    if (RecordFd >= 0) ::close(RecordFd);
    return;
  }
  const std::string Name = ShardName(Folder);
  const std::string Path = FRecord + "/" + Name;
  const auto Failed = [&](const std::string& Why) {
    if (RecordFd >= 0) ::close(RecordFd);
    // What is on disk is read anew by the next step: this run's notes are not all there.
    S.Device = -1;
    throw EFileError("Cannot write the record of saved files \"" + Path + "\". " + Why);
  };
  if (RecordFd < 0) Failed(std::system_category().message(errno ? errno : ENOTDIR));
  // A link, a pipe or a device at the name is never written through.
  if (S.Special) Failed("It is no regular file.");
  std::vector<TEntry> Block;
  for (const std::string& Changed : S.Changed) {
    const auto It = S.Index.find(Changed);
    if (It != S.Index.end()) {
      Block.push_back(S.Entries[It->second]);
    } else {
      TEntry Removed;
      Removed.Name = Changed;
      Block.push_back(std::move(Removed));
    }
  }
  const std::vector<uint8_t> Bytes = WrittenFilesBlockBytes(Block);
  const bool Anew = S.Device < 0 || S.Length < 0 ||
                    S.Length + static_cast<int64_t>(Bytes.size()) > 2 * S.LiveBytes + RewriteSlack;
  if (Anew) {
    ReadAll(S);
    const std::vector<uint8_t> Whole = WrittenFilesRecordBytes(S.Entries);
    try {
      TSafeSaveFile File(Path, {}, TSaveLink::Replace);
      // Written under the folder's lock, which other saves wait for: a note a power cut loses
      // only makes a file the user's.
      File.SkipFlush();
      File.Write(Whole.data(), static_cast<int64_t>(Whole.size()));
      File.Commit();
    } catch (const EStreamError& E) {
      Failed(E.what());
    }
    struct stat St {};
    if (::fstatat(RecordFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0) {
      S.Device = static_cast<int64_t>(St.st_dev);
      S.Inode = static_cast<int64_t>(St.st_ino);
    }
    S.Length = S.LiveBytes = static_cast<int64_t>(Whole.size());
  } else {
    const int Fd = ::openat(RecordFd, Name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat St {};
    if (Fd < 0) Failed(std::system_category().message(errno));
    const auto Close = [Fd] { ::close(Fd); };
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) ||
        static_cast<int64_t>(St.st_dev) != S.Device || static_cast<int64_t>(St.st_ino) != S.Inode) {
      Close();
      // Replaced by another program since it was read: written anew next time.
      S.Length = -1;
      Failed("It was replaced while it was in use.");
    }
    // A block cut short by a save that was ended goes first.
    if (static_cast<int64_t>(St.st_size) != S.Length && ::ftruncate(Fd, S.Length) != 0) {
      const int Error = errno;
      Close();
      Failed(std::system_category().message(Error));
    }
    size_t Done = 0;
    while (Done < Bytes.size()) {
      const ssize_t N = ::pwrite(Fd, Bytes.data() + Done, Bytes.size() - Done,
                                 static_cast<off_t>(S.Length + static_cast<int64_t>(Done)));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) {
        const int Error = N == 0 ? EIO : errno;
        // What was written of the block is no block: the next write cuts it.
        Close();
        Failed(std::system_category().message(Error));
      }
      Done += static_cast<size_t>(N);
    }
    Close();
    S.Length += static_cast<int64_t>(Bytes.size());
  }
  ::close(RecordFd);
  S.Changed.clear();
}

const TWrittenFiles::TEntry* TWrittenFiles::Entry(const std::string& File) const {
  const std::string Key = WrittenFileKey(File);
  Load(FolderOfKey(Key));
  return Find(Key);
}

bool TWrittenFiles::Owned(const std::string& File, const std::string& Model) const {
  const TEntry* E = Entry(File);
  if (E == nullptr || E->Many || E->Models != std::vector<std::string>{WrittenModelKey(Model)})
    return false;
  return StampHolds(AT_FDCWD, WrittenFileKey(File), E->States).has_value();
}

bool TWrittenFiles::LeftBy(const std::string& File, const std::string& Model) const {
  const TEntry* E = Entry(File);
  const std::string Key = WrittenModelKey(Model);
  return E != nullptr && E->Left &&
         std::find(E->Models.begin(), E->Models.end(), Key) != E->Models.end();
}
