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

constexpr std::string_view RecordSignature = "VXMWrittenFiles1";
// A record larger than this is no record of this program's.
constexpr int64_t MaxRecordBytes = int64_t{64} << 20;
// The oldest completed entries go beyond this many.
constexpr size_t MaxEntries = 100000;

bool StatFile(const std::string& File, struct stat& St) {
  return !File.empty() && ::stat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

int64_t ModifiedNsOf(const struct stat& St) {
  return static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
}

std::string Sha256Of(const std::string& File) {
  const int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return {};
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

void AddOnce(std::vector<std::string>& List, const std::string& Item) {
  if (std::find(List.begin(), List.end(), Item) == List.end()) List.push_back(Item);
}

std::vector<TWrittenFiles::TEntry>::iterator Find(std::vector<TWrittenFiles::TEntry>& Entries,
                                                  const std::string& Key) {
  return std::find_if(Entries.begin(), Entries.end(),
                      [&Key](const TWrittenFiles::TEntry& E) { return E.File == Key; });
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
  if (R.ReadChars(static_cast<int64_t>(RecordSignature.size())) != RecordSignature)
    throw EReadError("Not a record of written files", 0);
  const int32_t Count = R.ReadInt32();
  R.CheckCount(Count, 13);
  std::vector<TWrittenFiles::TEntry> Entries(static_cast<size_t>(Count));
  for (TWrittenFiles::TEntry& E : Entries) {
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

std::string WrittenFileKey(const std::string& File) {
  if (File.empty()) return {};
  std::error_code Error;
  std::filesystem::path Full = std::filesystem::absolute(File, Error);
  if (Error) return File;
  const std::filesystem::path Canonical = std::filesystem::weakly_canonical(Full, Error);
  return (Error ? Full.lexically_normal() : Canonical).string();
}

TWrittenFiles::TWrittenFiles(std::string Record) : FRecord(std::move(Record)) {}

void TWrittenFiles::SetRecordFile(const std::string& Record) {
  FRecord = Record;
  FEntries.clear();
}

void TWrittenFiles::Load() const {
  if (FRecord.empty()) return;
  try {
    const std::vector<uint8_t> Bytes = ReadFileBytes(FRecord, MaxRecordBytes);
    FEntries = ReadWrittenFilesRecord(Bytes);
  } catch (const EStreamError&) {
    // No record yet, or a damaged one: what this run noted stands, and the next change writes
    // the record anew. Files it does not know are the user's.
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
  Change(FEntries);
  // Files gone or changed since are no longer the program's; files a save that did not end
  // left behind wait for the next save of their model.
  std::erase_if(FEntries, [](const TEntry& E) {
    if (E.Left) return false;
    struct stat St {};
    return !StatFile(E.File, St) || !MayHoldState(St, E.States) || E.Models.empty();
  });
  if (FEntries.size() > MaxEntries)
    FEntries.erase(FEntries.begin(),
                   FEntries.begin() + static_cast<std::ptrdiff_t>(FEntries.size() - MaxEntries));
  if (FRecord.empty()) return;
  try {
    const std::vector<uint8_t> Bytes = WrittenFilesRecordBytes(FEntries);
    SaveBytesSafely(FRecord, Bytes.data(), static_cast<int64_t>(Bytes.size()));
  } catch (const EStreamError&) {
    // A record that cannot be written (a full disk, a folder without write access) loses only
    // what the program may change: its files count as the user's.
  }
}

bool TWrittenFiles::Owned(const std::string& File, const std::string& Model) const {
  Load();
  const std::string Key = WrittenFileKey(File);
  const auto E = Find(FEntries, Key);
  return E != FEntries.end() && E->Models == std::vector<std::string>{WrittenFileKey(Model)} &&
         HoldsState(Key, E->States);
}

void TWrittenFiles::Writing(const std::string& File, const std::string& Temp,
                            const std::string& Model) {
  const std::string Key = WrittenFileKey(File);
  const TFileStamp Now = FileStampOf(Key);
  const TFileStamp Next = FileStampOf(Temp);
  Update([&](std::vector<TEntry>& Entries) {
    auto E = Find(Entries, Key);
    // A file that is not there (any more) is new: left behind should the save end here.
    if (Now.Size < 0 && E != Entries.end()) {
      Entries.erase(E);
      E = Entries.end();
    }
    if (E == Entries.end()) {
      Entries.push_back({Key, {}, {}, Now.Size < 0});
      E = Entries.end() - 1;
    }
    AddOnce(E->Models, WrittenFileKey(Model));
    for (const TFileStamp& S : {Now, Next})
      if (S.Size >= 0 && std::find(E->States.begin(), E->States.end(), S) == E->States.end())
        E->States.push_back(S);
  });
}

void TWrittenFiles::Copied(const std::string& Model, const std::string& Backup) {
  const std::string Key = WrittenFileKey(Model);
  const std::string Copy = WrittenFileKey(Backup);
  Update([&](std::vector<TEntry>& Entries) {
    for (TEntry& E : Entries)
      if (std::find(E.Models.begin(), E.Models.end(), Key) != E.Models.end())
        AddOnce(E.Models, Copy);
  });
}

void TWrittenFiles::Saved(const std::string& Model, const std::vector<std::string>& Files) {
  const std::string Key = WrittenFileKey(Model);
  std::vector<std::string> Keys;
  for (const std::string& File : Files)
    if (!File.empty()) AddOnce(Keys, WrittenFileKey(File));
  Update([&](std::vector<TEntry>& Entries) {
    std::erase_if(Entries, [&](TEntry& E) {
      if (std::find(Keys.begin(), Keys.end(), E.File) != Keys.end()) {
        // Named by this save: the file as it is now, if it is still as a save wrote it.
        const TFileStamp Now = FileStampOf(E.File);
        if (Now.Size < 0 || std::find(E.States.begin(), E.States.end(), Now) == E.States.end())
          return true;
        E.States = {Now};
        E.Left = false;
        AddOnce(E.Models, Key);
        return false;
      }
      if (!E.Left || E.Models != std::vector<std::string>{Key}) return false;
      // Left behind by an earlier save of this model that was ended half way.
      if (HoldsState(E.File, E.States)) {
        std::error_code Error;
        std::filesystem::remove(E.File, Error);
      }
      return true;
    });
  });
}

void TWrittenFiles::Forget(const std::string& File) {
  const std::string Key = WrittenFileKey(File);
  Update([&](std::vector<TEntry>& Entries) {
    std::erase_if(Entries, [&Key](const TEntry& E) { return E.File == Key; });
  });
}
