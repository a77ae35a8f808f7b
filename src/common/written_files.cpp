#include "common/written_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "engine/binary_stream.h"

namespace {

constexpr std::string_view RecordSignature = "VXMWrittenFiles2";
// The layout before entries kept the model file as it was when their file was left.
constexpr std::string_view RecordSignature1 = "VXMWrittenFiles1";
// A record larger than this is no record of this program's.
constexpr int64_t MaxRecordBytes = int64_t{64} << 20;
// The oldest completed entries go beyond this many.
constexpr size_t MaxEntries = 100000;
// How many entries one step looks at for files gone or changed since.
constexpr size_t SweepPerStep = 256;

// A regular file, not followed through a link: a link at a name a save writes is not the save's.
bool StatFile(const std::string& File, struct stat& St) {
  return !File.empty() && ::lstat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

int64_t ModifiedNsOf(const struct stat& St) {
  return static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
}

std::string Sha256Of(const std::string& File) {
  // Not through a link, and never waiting on a pipe put at the name meanwhile.
  const int Fd = ::open(File.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return {};
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(Fd);
    return {};
  }
  QCryptographicHash Hash(QCryptographicHash::Sha256);
  std::vector<char> Block(size_t{1} << 16);
  bool Ok = true;
  for (;;) {
    const ssize_t N = ::read(Fd, Block.data(), Block.size());
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) Ok = false;
    if (N <= 0) break;
    Hash.addData(QByteArrayView(Block.data(), N));
  }
  ::close(Fd);
  if (!Ok) return {};
  const QByteArray Sum = Hash.result();
  return std::string(Sum.constData(), static_cast<size_t>(Sum.size()));
}

// Whether the file holds one of the states (size and time first, then the bytes).
bool HoldsState(const std::string& File, const std::vector<TFileStamp>& States) {
  struct stat St {};
  if (!StatFile(File, St)) return false;
  std::string Sum;
  for (const TFileStamp& S : States) {
    if (S.Size != static_cast<int64_t>(St.st_size) || S.ModifiedNs != ModifiedNsOf(St)) continue;
    if (Sum.empty()) Sum = Sha256Of(File);
    if (!Sum.empty() && Sum == S.Sha256) return true;
  }
  return false;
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

// The record file as it is on disk, to tell whether it changed since it was read.
std::vector<int64_t> RecordIdOf(const struct stat& St) {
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

// Extensions of the names a save gives the files it writes beside a model file: the pictures it
// writes or copies (a copy keeps its source's extension) and the material file of an OBJ file.
bool SaveGivenExtension(const std::filesystem::path& Name) {
  std::string Ext = Name.extension().string();
  std::transform(Ext.begin(), Ext.end(), Ext.begin(),
                 [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; });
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

// Reads the record file (a regular file only, bounded, never waiting on a pipe); false when
// there is none or it is no regular file.
bool ReadRecordFile(const std::string& Record, std::vector<uint8_t>& Bytes, struct stat& St) {
  const int Fd = ::open(Record.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

// Holds the lock of the record's folder while it lives; a folder that cannot be locked within a
// few seconds (held by a copy of the program that hangs) is used without it.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& Folder)
      : FFd(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (FFd < 0) return;
    for (int Try = 0; Try < 300; ++Try) {
      if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~TFolderLock() {
    if (FFd >= 0) ::close(FFd);
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

 private:
  int FFd;
};

}  // namespace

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
    E.Left = R.ReadByte() != 0;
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
    W.WriteByte(E.Left ? 1 : 0);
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

TWrittenFiles::TWrittenFiles(std::string Record) : FRecord(std::move(Record)) {}

void TWrittenFiles::SetRecordFile(const std::string& Record) {
  FRecord = Record;
  FEntries.clear();
  FIndex.clear();
  FId.clear();
  FSpecial = false;
}

void TWrittenFiles::Reindex() const {
  FIndex.clear();
  FIndex.reserve(FEntries.size());
  for (size_t i = 0; i < FEntries.size(); ++i) FIndex[FEntries[i].File] = i;
}

TWrittenFiles::TEntry* TWrittenFiles::Find(const std::string& Key) const {
  const auto It = FIndex.find(Key);
  return It == FIndex.end() ? nullptr : &FEntries[It->second];
}

void TWrittenFiles::Load() const {
  if (FRecord.empty()) return;
  struct stat St {};
  if (::stat(FRecord.c_str(), &St) != 0) {
    // No record (yet, or any more): what this run noted stands, and the next change writes the
    // record anew.
    FSpecial = false;
    return;
  }
  // A pipe, a device or a folder at the record's name is no record: never read (a pipe would
  // wait for a writer for good) nor replaced.
  FSpecial = !S_ISREG(St.st_mode);
  if (FSpecial || RecordIdOf(St) == FId) return;
  std::vector<uint8_t> Bytes;
  if (!ReadRecordFile(FRecord, Bytes, St)) {
    FSpecial = !S_ISREG(St.st_mode);
    return;
  }
  FId = RecordIdOf(St);
  try {
    FEntries = ReadWrittenFilesRecord(Bytes);
    Reindex();
  } catch (const EStreamError&) {
    // A damaged record: what this run noted stands, and the next change writes the record
    // anew. Files it does not know are the user's.
  }
}

template <class F>
void TWrittenFiles::Update(F&& Change) {
  std::string Folder;
  if (!FRecord.empty()) {
    Folder = std::filesystem::path(FRecord).parent_path().string();
    if (Folder.empty()) Folder = ".";
    std::error_code Error;
    std::filesystem::create_directories(Folder, Error);
  }
  const TFolderLock Lock(Folder);
  Load();
  Change();
  // Files gone or changed since are no longer the program's; files a save that did not end
  // left behind wait for the next save of their model. A step looks at the entries looked at
  // longest ago, a bounded number of them, and those that stay go to the end.
  const auto Gone = [](const TEntry& E) {
    if (E.Models.empty()) return true;
    if (E.Left) return false;
    struct stat St {};
    return !StatFile(E.File, St) || !MayHoldState(St, E.States);
  };
  const size_t Looked = std::min(FEntries.size(), SweepPerStep);
  const auto LookedEnd = FEntries.begin() + static_cast<std::ptrdiff_t>(Looked);
  const auto Kept = std::remove_if(FEntries.begin(), LookedEnd, Gone);
  const auto Rest = FEntries.erase(Kept, LookedEnd);
  std::rotate(FEntries.begin(), Rest, FEntries.end());
  // Entries this step emptied further on (forgotten, or no longer as written).
  std::erase_if(FEntries, [](const TEntry& E) { return E.Models.empty(); });
  if (FEntries.size() > MaxEntries)
    FEntries.erase(FEntries.begin(),
                   FEntries.begin() + static_cast<std::ptrdiff_t>(FEntries.size() - MaxEntries));
  Reindex();
  if (FRecord.empty() || FSpecial) return;
  try {
    const std::vector<uint8_t> Bytes = WrittenFilesRecordBytes(FEntries);
    SaveBytesSafely(FRecord, Bytes.data(), static_cast<int64_t>(Bytes.size()));
    // Written under the lock: the record as it is now is the one held here.
    struct stat St {};
    if (::stat(FRecord.c_str(), &St) == 0) FId = RecordIdOf(St);
  } catch (const EStreamError&) {
    // A record that cannot be written (a full disk, a folder without write access) loses only
    // what the program may change: its files count as the user's.
  }
}

bool TWrittenFiles::Owned(const std::string& File, const std::string& Model) const {
  Load();
  const std::string Key = WrittenFileKey(File);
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
    TFileStamp Now, Next;
  };
  std::vector<TNote> Notes;
  Notes.reserve(Files.size());
  for (const TWriting& W : Files) {
    const std::string Key = WrittenFileKey(W.File);
    Notes.push_back({Key, FileStampOf(Key), FileStampOf(W.Temp)});
  }
  Update([&] {
    for (const TNote& N : Notes) {
      TEntry* E = Find(N.Key);
      // A file that is not there (any more) is new: left behind should the save end here. An
      // entry of another save that is writing it too stays, with both models.
      if (N.Now.Size < 0 && E != nullptr && !E->Left) {
        E->Models.clear();
        E->States.clear();
        E->Left = true;
        E->ModelWas = ModelNow;
      }
      if (E == nullptr) {
        TEntry New{N.Key, {}, {}, N.Now.Size < 0, {kModelUnknown, 0}};
        if (New.Left) New.ModelWas = ModelNow;
        FEntries.push_back(std::move(New));
        FIndex[N.Key] = FEntries.size() - 1;
        E = &FEntries.back();
      }
      AddOnce(E->Models, ModelKey);
      for (const TFileStamp& S : {N.Now, N.Next})
        if (S.Size >= 0 && std::find(E->States.begin(), E->States.end(), S) == E->States.end())
          E->States.push_back(S);
    }
  });
}

void TWrittenFiles::Copied(const std::string& Model, const std::string& Backup) {
  const std::string Key = WrittenModelKey(Model);
  const std::string Copy = WrittenModelKey(Backup);
  const TModelStamp Now = ModelStampOf(Key);
  Update([&] {
    for (TEntry& E : FEntries) {
      if (!Contains(E.Models, Key)) continue;
      // Left by a save of Model that ended before it replaced the model file: the file kept as
      // the backup is the one from before, which does not name it.
      if (E.Left && E.ModelWas.Size != kModelUnknown && E.ModelWas == Now) continue;
      AddOnce(E.Models, Copy);
    }
  });
}

void TWrittenFiles::Saved(const std::string& Model, const std::vector<std::string>& Files) {
  const std::string Key = WrittenModelKey(Model);
  std::vector<std::string> Keys;
  for (const std::string& File : Files)
    if (!File.empty()) AddOnce(Keys, WrittenFileKey(File));
  Update([&] {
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
      E->ModelWas = {kModelUnknown, 0};
      AddOnce(E->Models, Key);
    }
    for (TEntry& E : FEntries) {
      if (!E.Left || E.Models != std::vector<std::string>{Key} || Contains(Keys, E.File)) continue;
      // Left behind by an earlier save of this model that was ended half way.
      if (RemovableLeftover(E.File, Key) && HoldsState(E.File, E.States)) {
        std::error_code Error;
        std::filesystem::remove(E.File, Error);
      }
      E.Models.clear();
    }
  });
}

void TWrittenFiles::Forget(const std::vector<std::string>& Files, const std::string& Model) {
  const std::string ModelKey = WrittenModelKey(Model);
  std::vector<std::string> Keys;
  for (const std::string& File : Files) Keys.push_back(WrittenFileKey(File));
  Update([&] {
    for (const std::string& K : Keys)
      if (TEntry* E = Find(K)) std::erase(E->Models, ModelKey);
  });
}
