#include "common/written_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include "common/core_routines.h"
#include "engine/ascii_text.h"
#include "engine/binary_stream.h"

namespace {

constexpr std::string_view RecordSignature = "VXMWrittenFiles2";
// The layout before entries kept the model file as it was when their file was left.
constexpr std::string_view RecordSignature1 = "VXMWrittenFiles1";
// A record's file larger than this is no record of this program's.
constexpr int64_t MaxRecordBytes = int64_t{64} << 20;
// The oldest completed entries of a folder go beyond this many.
constexpr size_t MaxEntries = 100000;
// How many entries of a folder one step looks at for files gone or changed since.
constexpr size_t SweepPerStep = 256;
// How long a save waits for another save of the same model file to end.
constexpr auto SaveWait = std::chrono::seconds(20);
// The file of the record's folder that saves lock a byte of, one byte per model file.
constexpr const char* SavingLockName = "saving.lock";

// A regular file, not followed through a link: a link at a name a save writes is not the save's.
bool StatFile(const std::string& File, struct stat& St) {
  return !File.empty() && ::lstat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

int64_t ModifiedNsOf(const struct stat& St) {
  return static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
}

QByteArray Sha256OfText(const std::string& Text) {
  return QCryptographicHash::hash(QByteArrayView(Text.data(), static_cast<qsizetype>(Text.size())),
                                  QCryptographicHash::Sha256);
}

// The SHA-256 of the open file's bytes; empty when it cannot be read.
std::string Sha256OfFd(int Fd) {
  QCryptographicHash Hash(QCryptographicHash::Sha256);
  std::vector<char> Block(size_t{1} << 16);
  for (off_t At = 0;;) {
    const ssize_t N = ::pread(Fd, Block.data(), Block.size(), At);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return {};
    if (N == 0) break;
    Hash.addData(QByteArrayView(Block.data(), N));
    At += N;
  }
  const QByteArray Sum = Hash.result();
  return std::string(Sum.constData(), static_cast<size_t>(Sum.size()));
}

std::string Sha256Of(const std::string& File) {
  // Not through a link, and never waiting on a pipe put at the name meanwhile.
  const int Fd = ::open(File.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return {};
  struct stat St {};
  const bool Regular = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  std::string Sum = Regular ? Sha256OfFd(Fd) : std::string();
  ::close(Fd);
  return Sum;
}

// Whether the open file (St: its fstat) holds one of the states.
bool HoldsStateOf(int Fd, const struct stat& St, const std::vector<TFileStamp>& States) {
  std::string Sum;
  for (const TFileStamp& S : States) {
    if (S.Size != static_cast<int64_t>(St.st_size) || S.ModifiedNs != ModifiedNsOf(St)) continue;
    if (Sum.empty()) Sum = Sha256OfFd(Fd);
    if (!Sum.empty() && Sum == S.Sha256) return true;
  }
  return false;
}

// Whether the file holds one of the states (size and time first, then the bytes).
bool HoldsState(const std::string& File, const std::vector<TFileStamp>& States) {
  const int Fd =
      File.empty() ? -1 : ::open(File.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  struct stat St {};
  const bool Holds = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && HoldsStateOf(Fd, St, States);
  ::close(Fd);
  return Holds;
}

// Whether the file may still be one of the states, by its size and time alone.
bool MayHoldState(const struct stat& St, const std::vector<TFileStamp>& States) {
  return std::any_of(States.begin(), States.end(), [&St](const TFileStamp& S) {
    return S.Size == static_cast<int64_t>(St.st_size) && S.ModifiedNs == ModifiedNsOf(St);
  });
}

// The model file's size and time (through a link: a save of the model writes through it).
TModelStamp ModelStampOf(const std::string& Model) {
  struct stat St {};
  if (::stat(Model.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return {};
  return {static_cast<int64_t>(St.st_size), ModifiedNsOf(St)};
}

// A file as it is on disk, to tell whether it changed since it was read.
std::vector<int64_t> FileIdOf(const struct stat& St) {
  return {static_cast<int64_t>(St.st_dev), static_cast<int64_t>(St.st_ino),
          static_cast<int64_t>(St.st_size), ModifiedNsOf(St),
          static_cast<int64_t>(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec};
}

void AddOnce(std::vector<std::string>& List, const std::string& Item) {
  if (std::find(List.begin(), List.end(), Item) == List.end()) List.push_back(Item);
}

bool Contains(const std::vector<std::string>& List, const std::string& Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

// The folder of a file's key.
std::string FolderOfKey(const std::string& Key) {
  return std::filesystem::path(Key).parent_path().string();
}

// The name of the record's file for a folder: from the SHA-256 of the folder's path.
std::string ShardName(const std::string& Folder) {
  return Sha256OfText(Folder).left(12).toHex().toStdString() + ".dat";
}

// Extensions of the names a save gives the files it writes beside a model file: the pictures it
// writes or copies (a copy keeps its source's extension) and the material file of an OBJ file.
bool SaveGivenExtension(const std::filesystem::path& Name) {
  const std::string Ext = LowerAsciiText(Name.extension().string());
  static constexpr std::string_view Known[] = {
      ".png", ".jpg",  ".jpeg", ".bmp", ".tga", ".pcx", ".dds", ".sgi",  ".rgb", ".rgba", ".bw",
      ".tif", ".tiff", ".gif",  ".psd", ".ppm", ".pgm", ".pbm", ".webp", ".ico", ".jp2",  ".mtl"};
  return std::find(std::begin(Known), std::end(Known), Ext) != std::end(Known);
}

// Whether a save of the model may remove the file it left behind: a regular file of this user,
// in the model file's own folder (an absolute name without "." or ".." in it), under a name a
// save gives. A record that names anything else (edited, damaged, from another machine) removes
// nothing of the user's.
bool RemovableLeftover(const std::string& File, const std::string& ModelKey) {
  const std::filesystem::path Path(File);
  if (!Path.is_absolute() || !SaveGivenExtension(Path.filename())) return false;
  for (const auto& Part : Path)
    if (Part == "." || Part == "..") return false;
  const std::filesystem::path Folder = std::filesystem::path(ModelKey).parent_path();
  std::error_code Error;
  if (Path.parent_path() != Folder ||
      std::filesystem::weakly_canonical(Path.parent_path(), Error) != Folder || Error)
    return false;
  struct stat St {};
  return StatFile(File, St) && St.st_uid == ::geteuid();
}

// Reads a file of the record's folder (a regular file only, bounded, never waiting on a pipe);
// false when there is none or it is no regular file.
bool ReadRecordFile(int RecordFd, const std::string& Name, std::vector<uint8_t>& Bytes,
                    struct stat& St) {
  const int Fd = ::openat(RecordFd, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_size <= MaxRecordBytes;
  if (Ok) {
    Bytes.resize(static_cast<size_t>(St.st_size));
    size_t Done = 0;
    while (Done < Bytes.size()) {
      const ssize_t N = ::read(Fd, Bytes.data() + Done, Bytes.size() - Done);
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) break;
      Done += static_cast<size_t>(N);
    }
    Bytes.resize(Done);
  }
  ::close(Fd);
  return Ok;
}

// Holds the record's folder, opened, and its lock while it lives; a folder that cannot be locked
// within a few seconds (held by a copy of the program that hangs) is used without it.
class TRecordLock {
 public:
  explicit TRecordLock(int Fd) : FFd(Fd) {
    if (FFd < 0) return;
    for (int Try = 0; Try < 300; ++Try) {
      if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~TRecordLock() {
    if (FFd >= 0) ::close(FFd);
  }
  TRecordLock(const TRecordLock&) = delete;
  TRecordLock& operator=(const TRecordLock&) = delete;

 private:
  int FFd;
};

// The model files this process saves without a lock file (no record folder), by key.
struct TSavingInProcess {
  std::mutex Mutex;
  std::condition_variable Ended;
  std::unordered_set<std::string> Models;
};
TSavingInProcess& SavingInProcess() {
  static TSavingInProcess Saving;
  return Saving;
}

// The byte of the lock file that stands for a model file.
off_t SavingLockByte(const std::string& ModelKey) {
  const QByteArray Sum = Sha256OfText(ModelKey);
  uint64_t Byte = 0;
  for (int i = 0; i < 8; ++i) Byte = (Byte << 8) | static_cast<uint8_t>(Sum[i]);
  return static_cast<off_t>(Byte & 0x3fffffffffffffffULL);
}

// Locks the model's byte of the lock file for the open file (not the process: two saves in one
// process exclude each other too). 1: locked; 0: held by another save; -1: no such locks here.
int LockModelByte(int Fd, off_t Byte) {
  struct flock Lock {};
  Lock.l_type = F_WRLCK;
  Lock.l_whence = SEEK_SET;
  Lock.l_start = Byte;
  Lock.l_len = 1;
  if (::fcntl(Fd, F_OFD_SETLK, &Lock) == 0) return 1;
  return errno == EAGAIN || errno == EACCES ? 0 : -1;
}

}  // namespace

TNameId NameIdOf(const std::string& File) {
  struct stat St {};
  if (File.empty() || ::lstat(File.c_str(), &St) != 0) return {};
  TNameId Id = FileIdOf(St);
  Id.push_back(static_cast<int64_t>(St.st_mode & S_IFMT));
  return Id;
}

std::vector<TWrittenFiles::TEntry> ReadWrittenFilesRecord(std::span<const uint8_t> Bytes) {
  TBinaryReader R(Bytes);
  const std::string Signature = R.ReadChars(static_cast<int64_t>(RecordSignature.size()));
  const bool Older = Signature == RecordSignature1;
  if (!Older && Signature != RecordSignature) throw EReadError("Not a record of written files", 0);
  const int32_t Count = R.ReadInt32();
  R.CheckCount(Count, 13);
  // Grown entry by entry: a count that the bytes cannot hold ends in a read error, not in a
  // large allocation.
  std::vector<TWrittenFiles::TEntry> Entries;
  for (int32_t k = 0; k < Count; ++k) {
    TWrittenFiles::TEntry E;
    E.File = R.ReadString();
    const uint8_t State = R.ReadByte();
    E.Unnamed = State == 2;
    E.Left = State != 0 && !E.Unnamed;
    const int32_t Models = R.ReadInt32();
    R.CheckCount(Models, 4);
    for (int32_t i = 0; i < Models; ++i) E.Models.push_back(R.ReadString());
    const int32_t States = R.ReadInt32();
    R.CheckCount(States, 20);
    for (int32_t i = 0; i < States; ++i) {
      TFileStamp S;
      S.Size = R.ReadInt64();
      S.ModifiedNs = R.ReadInt64();
      S.Sha256 = R.ReadString();
      E.States.push_back(std::move(S));
    }
    if (!Older) {
      E.ModelWas.Size = R.ReadInt64();
      E.ModelWas.ModifiedNs = R.ReadInt64();
    }
    Entries.push_back(std::move(E));
  }
  return Entries;
}

std::vector<uint8_t> WrittenFilesRecordBytes(const std::vector<TWrittenFiles::TEntry>& Entries) {
  TBinaryWriter W;
  W.WriteChars(RecordSignature);
  W.WriteInt32(static_cast<int32_t>(Entries.size()));
  for (const TWrittenFiles::TEntry& E : Entries) {
    W.WriteString(E.File);
    W.WriteByte(E.Left ? 1 : E.Unnamed ? 2 : 0);
    W.WriteInt32(static_cast<int32_t>(E.Models.size()));
    for (const std::string& M : E.Models) W.WriteString(M);
    W.WriteInt32(static_cast<int32_t>(E.States.size()));
    for (const TFileStamp& S : E.States) {
      W.WriteInt64(S.Size);
      W.WriteInt64(S.ModifiedNs);
      W.WriteString(S.Sha256);
    }
    W.WriteInt64(E.ModelWas.Size);
    W.WriteInt64(E.ModelWas.ModifiedNs);
  }
  return W.Take();
}

std::string WrittenFilesShardFile(const std::string& Record, const std::string& File) {
  return Record + "/" + ShardName(FolderOfKey(WrittenFileKey(File)));
}

TFileStamp FileStampOf(const std::string& File) {
  TFileStamp Stamp;
  struct stat St {};
  if (!StatFile(File, St)) return Stamp;
  Stamp.Sha256 = Sha256Of(File);
  if (Stamp.Sha256.empty()) return Stamp;
  Stamp.Size = static_cast<int64_t>(St.st_size);
  Stamp.ModifiedNs = ModifiedNsOf(St);
  return Stamp;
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

void TWrittenFiles::Load(const std::string& Folder, int RecordFd) const {
  TShard& S = ShardOf(Folder);
  // No record folder: what this run noted stands.
  if (RecordFd < 0) return;
  const std::string Name = ShardName(Folder);
  struct stat St {};
  if (::fstatat(RecordFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) {
    // No file (yet, or any more): what this run noted stands, and the next change writes it.
    S.Special = false;
    return;
  }
  // A link, a pipe, a device or a folder at the name is no record: never read (a pipe would
  // wait for a writer for good) nor replaced.
  S.Special = !S_ISREG(St.st_mode);
  if (S.Special || FileIdOf(St) == S.Id) return;
  std::vector<uint8_t> Bytes;
  if (!ReadRecordFile(RecordFd, Name, Bytes, St)) {
    S.Special = !S_ISREG(St.st_mode);
    return;
  }
  S.Id = FileIdOf(St);
  try {
    std::vector<TEntry> Entries = ReadWrittenFilesRecord(Bytes);
    // Only entries of the folder's own files are looked for here.
    std::erase_if(Entries, [&](const TEntry& E) { return FolderOfKey(E.File) != Folder; });
    S.Entries = std::move(Entries);
    S.Index.clear();
    for (size_t i = 0; i < S.Entries.size(); ++i) S.Index[S.Entries[i].File] = i;
  } catch (const EStreamError&) {
    // A damaged file: what this run noted stands, and the next change writes it anew. Files it
    // does not know are the user's.
  }
}

TWrittenFiles::TEntry* TWrittenFiles::Find(const std::string& Key) const {
  const auto Shard = FShards.find(FolderOfKey(Key));
  if (Shard == FShards.end()) return nullptr;
  const auto It = Shard->second.Index.find(Key);
  return It == Shard->second.Index.end() ? nullptr : &Shard->second.Entries[It->second];
}

TWrittenFiles::TEntry& TWrittenFiles::Note(const std::string& Key) const {
  if (TEntry* E = Find(Key)) return *E;
  TShard& S = ShardOf(FolderOfKey(Key));
  TEntry New;
  New.File = Key;
  S.Entries.push_back(std::move(New));
  S.Index[Key] = S.Entries.size() - 1;
  return S.Entries.back();
}

template <class F, class G>
void TWrittenFiles::Update(const std::vector<std::string>& Keys, F&& Change, G&& Then) {
  const int RecordFd = OpenRecord(true);
  const TRecordLock Lock(RecordFd);
  std::vector<std::string> Folders;
  for (const std::string& Key : Keys)
    if (!Key.empty()) AddOnce(Folders, FolderOfKey(Key));
  for (const std::string& Folder : Folders) Load(Folder, RecordFd);
  Change();
  for (const std::string& Folder : Folders) {
    TShard& S = ShardOf(Folder);
    // Files gone or changed since are no longer the program's; files a save that did not end
    // left behind wait for the next save of their model, and files this step noted are about to
    // take the bytes noted. A step looks at the entries looked at longest ago, a bounded number
    // of them, and those that stay go to the end.
    const auto Gone = [&Keys](const TEntry& E) {
      if (E.Models.empty()) return true;
      if (E.Left || Contains(Keys, E.File)) return false;
      struct stat St {};
      return !StatFile(E.File, St) || !MayHoldState(St, E.States);
    };
    std::vector<TEntry>& Entries = S.Entries;
    const size_t Looked = std::min(Entries.size(), SweepPerStep);
    const auto LookedEnd = Entries.begin() + static_cast<std::ptrdiff_t>(Looked);
    const auto Kept = std::remove_if(Entries.begin(), LookedEnd, Gone);
    const auto Rest = Entries.erase(Kept, LookedEnd);
    std::rotate(Entries.begin(), Rest, Entries.end());
    // Entries this step emptied further on (forgotten, or no longer as written).
    std::erase_if(Entries, [](const TEntry& E) { return E.Models.empty(); });
    if (Entries.size() > MaxEntries)
      Entries.erase(Entries.begin(),
                    Entries.begin() + static_cast<std::ptrdiff_t>(Entries.size() - MaxEntries));
    S.Index.clear();
    for (size_t i = 0; i < Entries.size(); ++i) S.Index[Entries[i].File] = i;
    if (RecordFd < 0 || S.Special) continue;
    const std::string Name = ShardName(Folder);
    try {
      if (Entries.empty()) {
        ::unlinkat(RecordFd, Name.c_str(), 0);
        S.Id.clear();
        continue;
      }
      const std::vector<uint8_t> Bytes = WrittenFilesRecordBytes(Entries);
      TSafeSaveFile File(FRecord + "/" + Name, {}, TSaveLink::Replace);
      File.Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
      File.Commit();
      // Written under the lock: the file as it is now is the one held here.
      struct stat St {};
      if (::fstatat(RecordFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0) S.Id = FileIdOf(St);
    } catch (const EStreamError&) {
      // A record that cannot be written (a full disk, a folder without write access) loses
      // only what the program may change: its files count as the user's.
    }
  }
  Then();
}

bool TWrittenFiles::Owned(const std::string& File, const std::string& Model) const {
  const std::string Key = WrittenFileKey(File);
  const int RecordFd = OpenRecord(false);
  Load(FolderOfKey(Key), RecordFd);
  if (RecordFd >= 0) ::close(RecordFd);
  const TEntry* E = Find(Key);
  return E != nullptr && E->Models == std::vector<std::string>{WrittenModelKey(Model)} &&
         HoldsState(Key, E->States);
}

void TWrittenFiles::Writing(const std::vector<TWriting>& Files, const std::string& Model) {
  if (Files.empty()) return;
  const std::string ModelKey = WrittenModelKey(Model);
  // The model file as it is before the save replaces it.
  const TModelStamp ModelNow = ModelStampOf(ModelKey);
  struct TNote {
    std::string Key;
    bool There;
    TFileStamp Next;
  };
  std::vector<TNote> Notes;
  std::vector<std::string> Keys;
  Notes.reserve(Files.size());
  for (const TWriting& W : Files) {
    const std::string Key = WrittenFileKey(W.File);
    struct stat St {};
    Notes.push_back({Key, StatFile(Key, St), FileStampOf(W.Temp)});
    Keys.push_back(Key);
  }
  Update(Keys, [&] {
    for (const TNote& N : Notes) {
      TEntry* Old = Find(N.Key);
      // A file that is not there (any more) is new: left behind should the save end here. An
      // entry of another save that is writing it too stays, with both models.
      if (!N.There && Old != nullptr && !Old->Left) {
        Old->Models.clear();
        Old->States.clear();
        Old->Left = true;
        Old->ModelWas = ModelNow;
      }
      TEntry& E = Note(N.Key);
      if (Old == nullptr && !N.There) {
        E.Left = true;
        E.ModelWas = ModelNow;
      }
      AddOnce(E.Models, ModelKey);
      if (E.Models.size() > 1) E.Unnamed = false;
      // Only bytes a save wrote: never what the file holds now.
      if (N.Next.Size >= 0 && std::find(E.States.begin(), E.States.end(), N.Next) == E.States.end())
        E.States.push_back(N.Next);
    }
  });
}

void TWrittenFiles::Naming(const std::vector<std::string>& Files, const std::string& Model) {
  const std::string ModelKey = WrittenModelKey(Model);
  std::vector<std::string> Keys;
  for (const std::string& File : Files)
    if (!File.empty()) AddOnce(Keys, WrittenFileKey(File));
  if (Keys.empty()) return;
  Update(Keys, [&] {
    for (const std::string& K : Keys) {
      TEntry* E = Find(K);
      if (E == nullptr || Contains(E->Models, ModelKey)) continue;
      // A file no longer as written is the user's: the entry goes.
      if (!HoldsState(K, E->States)) {
        E->Models.clear();
        continue;
      }
      E->Models.push_back(ModelKey);
      E->Unnamed = false;
    }
  });
}

void TWrittenFiles::Copied(const std::string& Model, const std::string& Backup) {
  const std::string Key = WrittenModelKey(Model);
  const std::string Copy = WrittenModelKey(Backup);
  const TModelStamp Now = ModelStampOf(Key);
  Update({Key}, [&] {
    for (TEntry& E : ShardOf(FolderOfKey(Key)).Entries) {
      if (!Contains(E.Models, Key)) continue;
      // Left by a save of Model that ended before it replaced the model file: the file kept as
      // the backup is the one from before, which does not name it.
      if (E.Left && E.ModelWas.Size != kModelUnknown && E.ModelWas == Now) continue;
      AddOnce(E.Models, Copy);
    }
  });
}

void TWrittenFiles::Dropped(const std::string& Copy) {
  const std::string Key = WrittenModelKey(Copy);
  Update({Key}, [&] {
    for (TEntry& E : ShardOf(FolderOfKey(Key)).Entries) std::erase(E.Models, Key);
  });
}

void TWrittenFiles::Saved(const std::string& Model, const std::vector<std::string>& Files) {
  const std::string Key = WrittenModelKey(Model);
  std::vector<std::string> Keys;
  for (const std::string& File : Files)
    if (!File.empty()) AddOnce(Keys, WrittenFileKey(File));
  std::vector<std::string> Touched = Keys;
  Touched.push_back(Key);
  Update(Touched, [&] {
    for (const std::string& K : Keys) {
      TEntry* E = Find(K);
      if (E == nullptr) continue;
      // Named by this save: the file as it is now, if it is still as a save wrote it.
      const TFileStamp Now = FileStampOf(K);
      if (Now.Size < 0 || std::find(E->States.begin(), E->States.end(), Now) == E->States.end()) {
        E->Models.clear();
        continue;
      }
      E->States = {Now};
      E->Left = false;
      E->Unnamed = false;
      E->ModelWas = {kModelUnknown, 0};
      AddOnce(E->Models, Key);
    }
    for (TEntry& E : ShardOf(FolderOfKey(Key)).Entries) {
      if (E.Models != std::vector<std::string>{Key} || Contains(Keys, E.File)) continue;
      // The model file names it no more.
      if (!E.Left) {
        E.Unnamed = true;
        continue;
      }
      // Left behind by an earlier save of this model that was ended half way (no save of it
      // runs but this one, which holds the model file).
      if (RemovableLeftover(E.File, Key) && HoldsState(E.File, E.States)) {
        std::error_code Error;
        std::filesystem::remove(E.File, Error);
      }
      E.Models.clear();
    }
  });
}

void TWrittenFiles::Forget(const std::vector<std::string>& Files, const std::string& Model) {
  if (Files.empty()) return;
  const std::string ModelKey = WrittenModelKey(Model);
  std::vector<std::string> Keys;
  for (const std::string& File : Files) Keys.push_back(WrittenFileKey(File));
  Update(Keys, [&] {
    for (const std::string& K : Keys)
      if (TEntry* E = Find(K)) std::erase(E->Models, ModelKey);
  });
}

std::vector<bool> TWrittenFiles::ReplaceOwned(const std::vector<TPut>& Files,
                                              const std::string& Model) {
  std::vector<bool> Done(Files.size(), false);
  if (Files.empty()) return Done;
  const std::string ModelKey = WrittenModelKey(Model);
  const std::vector<std::string> Only{ModelKey};
  std::vector<std::string> Keys;
  std::vector<TFileStamp> Next;
  for (const TPut& P : Files) {
    Keys.push_back(WrittenFileKey(P.File));
    Next.push_back(FileStampOf(P.Temp->TempName()));
  }
  // Each file as it is looked at, held open: it is replaced only while it is that file.
  struct THeld {
    int Fd = -1;
    struct stat St {};
    ~THeld() {
      if (Fd >= 0) ::close(Fd);
    }
  };
  std::vector<THeld> Held(Files.size());
  std::exception_ptr Failed;
  Update(
      Keys,
      [&] {
        for (size_t i = 0; i < Files.size(); ++i) {
          THeld& H = Held[i];
          H.Fd = ::open(Keys[i].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
          if (H.Fd >= 0 && (::fstat(H.Fd, &H.St) != 0 || !S_ISREG(H.St.st_mode))) {
            ::close(H.Fd);
            H.Fd = -1;
          }
          TEntry* E = Find(Keys[i]);
          // Decided now: the file holds bytes a save of this model wrote and no other saved
          // model file names it, or it is still what the save was told to replace (a link
          // included, which is replaced itself).
          const bool Own =
              H.Fd >= 0 && E != nullptr && E->Models == Only && HoldsStateOf(H.Fd, H.St, E->States);
          if (!Own && (Files[i].Was.empty() || NameIdOf(Keys[i]) != Files[i].Was)) continue;
          TEntry& Noted = Note(Keys[i]);
          AddOnce(Noted.Models, ModelKey);
          Noted.Unnamed = false;
          if (Next[i].Size >= 0 &&
              std::find(Noted.States.begin(), Noted.States.end(), Next[i]) == Noted.States.end())
            Noted.States.push_back(Next[i]);
          Done[i] = true;
        }
      },
      [&] {
        // Noted; now the files take their places, still under the lock, each only while its
        // name holds the file looked at.
        for (size_t i = 0; i < Files.size(); ++i) {
          if (!Done[i]) continue;
          try {
            if (Held[i].Fd >= 0) {
              Done[i] = Files[i].Temp->CommitOver(Held[i].Fd, Held[i].St);
            } else {
              Files[i].Temp->Commit();
            }
          } catch (...) {
            Done[i] = false;
            if (!Failed) Failed = std::current_exception();
          }
        }
      });
  if (Failed) std::rethrow_exception(Failed);
  return Done;
}

void TWrittenFiles::RemoveOwn(const std::vector<std::string>& Files, const std::string& Model) {
  if (Files.empty()) return;
  const std::string ModelKey = WrittenModelKey(Model);
  const std::vector<std::string> Only{ModelKey};
  std::vector<std::string> Keys;
  for (const std::string& File : Files) Keys.push_back(WrittenFileKey(File));
  Update(Keys, [&] {
    for (const std::string& K : Keys) {
      TEntry* E = Find(K);
      if (E == nullptr) continue;
      if (E->Models == Only && HoldsState(K, E->States)) {
        std::error_code Error;
        std::filesystem::remove(K, Error);
      }
      std::erase(E->Models, ModelKey);
    }
  });
}

bool TWrittenFiles::UnnamedBy(const std::string& File, const std::string& Model) const {
  const std::string Key = WrittenFileKey(File);
  const int RecordFd = OpenRecord(false);
  Load(FolderOfKey(Key), RecordFd);
  if (RecordFd >= 0) ::close(RecordFd);
  const TEntry* E = Find(Key);
  return E != nullptr && E->Unnamed &&
         E->Models == std::vector<std::string>{WrittenModelKey(Model)};
}

bool TWrittenFiles::LeftBy(const std::string& File, const std::string& Model) const {
  const std::string Key = WrittenFileKey(File);
  const int RecordFd = OpenRecord(false);
  Load(FolderOfKey(Key), RecordFd);
  if (RecordFd >= 0) ::close(RecordFd);
  const TEntry* E = Find(Key);
  return E != nullptr && E->Left && Contains(E->Models, WrittenModelKey(Model));
}

// ---------------------------------------------------------------------------------------------

TModelSave::TModelSave(TWrittenFiles* Record, const std::string& Model)
    : FRecord(Record), FModel(Model), FKey(WrittenModelKey(Model)) {
  const auto Deadline = std::chrono::steady_clock::now() + SaveWait;
  const auto Busy = [&] {
    throw EFileError("Another save of the file \"" + FModel + "\" is still running.");
  };
  // A byte of the lock file in the record's folder, so that every running copy of the program
  // that keeps this record sees it.
  const int RecordFd = FRecord ? FRecord->OpenRecord(true) : -1;
  if (RecordFd >= 0) {
    FLockFd = ::openat(RecordFd, SavingLockName,
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    ::close(RecordFd);
    struct stat St {};
    if (FLockFd >= 0 && (::fstat(FLockFd, &St) != 0 || !S_ISREG(St.st_mode))) {
      ::close(FLockFd);
      FLockFd = -1;
    }
  }
  if (FLockFd >= 0) {
    const off_t Byte = SavingLockByte(FKey);
    for (;;) {
      const int Got = LockModelByte(FLockFd, Byte);
      if (Got == 1) return;
      if (Got < 0) break;
      if (std::chrono::steady_clock::now() >= Deadline) {
        ::close(FLockFd);
        FLockFd = -1;
        Busy();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(FLockFd);
    FLockFd = -1;
  }
  // No lock file: the saves of this process exclude each other.
  TSavingInProcess& Saving = SavingInProcess();
  std::unique_lock Lock(Saving.Mutex);
  if (!Saving.Ended.wait_until(Lock, Deadline, [&] { return !Saving.Models.contains(FKey); }))
    Busy();
  Saving.Models.insert(FKey);
}

TModelSave::~TModelSave() {
  if (FLockFd >= 0) {
    ::close(FLockFd);
    return;
  }
  TSavingInProcess& Saving = SavingInProcess();
  {
    const std::lock_guard Lock(Saving.Mutex);
    Saving.Models.erase(FKey);
  }
  Saving.Ended.notify_all();
}

bool TModelSave::MayReplace(const std::string& File) const {
  return FRecord != nullptr && FRecord->Owned(File, FModel);
}

bool TModelSave::NamedByModel(const std::string& File) const {
  return FRecord == nullptr || !FRecord->UnnamedBy(File, FModel);
}

std::vector<bool> TModelSave::PlaceNew(const std::vector<TWrittenFiles::TPut>& Files) {
  if (FRecord) {
    std::vector<TWrittenFiles::TWriting> Notes;
    for (const TWrittenFiles::TPut& P : Files) Notes.push_back({P.File, P.Temp->TempName()});
    FRecord->Writing(Notes, FModel);
  }
  std::vector<bool> Placed;
  std::vector<std::string> Taken;
  for (const TWrittenFiles::TPut& P : Files) {
    Placed.push_back(P.Temp->CommitNew(P.File));
    if (!Placed.back()) Taken.push_back(P.File);
  }
  if (FRecord) FRecord->Forget(Taken, FModel);
  return Placed;
}

std::vector<bool> TModelSave::Replace(const std::vector<TWrittenFiles::TPut>& Files) {
  if (!FRecord) return std::vector<bool>(Files.size(), false);
  return FRecord->ReplaceOwned(Files, FModel);
}

void TModelSave::RemoveOwn(const std::vector<std::string>& Files) {
  if (FRecord) {
    FRecord->RemoveOwn(Files, FModel);
    return;
  }
  for (const std::string& File : Files) {
    std::error_code Error;
    std::filesystem::remove(File, Error);
  }
}

void TModelSave::Naming(const std::vector<std::string>& Files) {
  if (FRecord) FRecord->Naming(Files, FModel);
}

std::string KeepNumberedBackup(const std::string& Model, TWrittenFiles* Record) {
  for (int Try = 0; Try < 100; ++Try) {
    const std::string Backup = BracketNumberedFileName(Model, 3);
    // Noted first: a backup in place always names what the model file names.
    if (Record) Record->Copied(Model, Backup);
    TSafeSaveFile Copy(Backup, Model, TSaveLink::Replace);
    CopyFileInto(Model, Copy);
    if (Copy.CommitNew(Backup)) return Backup;
    if (Record) Record->Dropped(Backup);
  }
  throw EFileError("Cannot make the backup of the file \"" + Model + "\". No free name.");
}

std::string TModelSave::KeepBackup() {
  return KeepNumberedBackup(FModel, FRecord);
}

void TModelSave::DropBackup(const std::string& Backup) {
  if (Backup.empty()) return;
  struct stat St {};
  if (StatFile(Backup, St)) ::unlink(Backup.c_str());
  if (FRecord) FRecord->Dropped(Backup);
}

void TModelSave::Complete(const std::vector<std::string>& Named) {
  if (FRecord) FRecord->Saved(FModel, Named);
}
