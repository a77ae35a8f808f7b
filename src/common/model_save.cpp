#include "common/model_save.h"

#include <dirent.h>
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
#include <set>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "common/core_routines.h"
#include "engine/ascii_text.h"

namespace {

// How long a save waits for a lock when nobody is asked.
constexpr double DefaultWaitSeconds = 20;
// The file of the record's folder that saves lock a byte of, one byte per model file.
constexpr const char* SavingLockName = "saving.lock";
// How far back a model file's change time still counts as "since a file took its name": coarse
// file times and clocks that differ a little.
constexpr int64_t SinceSlackNs = int64_t{2} * 1000000000;
// How often a step reads the folder's model files anew before it takes what it cannot read as
// naming every file.
constexpr int ReadRounds = 4;
// The hidden files and folders of saves: "." + a name + ".~save-" + six letters or digits.
constexpr std::string_view SaveMark = ".~save-";
constexpr size_t SaveMarkRandom = 6;

std::string SaveSystemText(int Error) {
  return std::system_category().message(Error);
}

int64_t SaveModifiedNs(const struct stat& St) {
  return static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
}
int64_t SaveChangedNs(const struct stat& St) {
  return static_cast<int64_t>(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec;
}

// The same file with the same bytes as far as a write tells (a rename changes the change time).
bool SaveSameFile(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino && A.st_size == B.st_size &&
         SaveModifiedNs(A) == SaveModifiedNs(B);
}

bool SaveMatchesStamp(const struct stat& St, const TFileStamp& S) {
  return S.Inode != 0 && S.Device == static_cast<int64_t>(St.st_dev) &&
         S.Inode == static_cast<int64_t>(St.st_ino) && S.Size == static_cast<int64_t>(St.st_size) &&
         S.ModifiedNs == SaveModifiedNs(St) &&
         (S.ChangedNs == 0 || S.ChangedNs == SaveChangedNs(St));
}

bool SaveHoldsAState(const struct stat& St, const std::vector<TFileStamp>& States) {
  return std::any_of(States.begin(), States.end(),
                     [&St](const TFileStamp& S) { return SaveMatchesStamp(St, S); });
}

bool SaveRegularAt(const std::string& File, struct stat& St) {
  return ::lstat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

std::string SaveFolderOf(const std::string& Key) {
  return std::filesystem::path(Key).parent_path().string();
}
std::string SaveNameOf(const std::string& Key) {
  return std::filesystem::path(Key).filename().string();
}

// The last part of a name as a model file writes it, in ASCII lower case: the readers find a
// picture by it beside the model whatever folder the name gives.
std::string SaveLastPartLower(std::string Name) {
  std::replace(Name.begin(), Name.end(), '\\', '/');
  while (!Name.empty() && Name.back() == '/') Name.pop_back();
  return LowerAsciiText(Name.substr(Name.find_last_of('/') + 1));
}

std::string SaveIdText(const struct stat& St) {
  return std::to_string(St.st_dev) + ":" + std::to_string(St.st_ino) + ":" +
         std::to_string(St.st_size) + ":" + std::to_string(SaveModifiedNs(St)) + ":" +
         std::to_string(SaveChangedNs(St));
}

mode_t SaveNewFileMode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

// Whether a name is one of a save's hidden files or folders.
bool SaveHiddenName(std::string_view Name) {
  if (Name.size() < 1 + SaveMark.size() + SaveMarkRandom || Name.front() != '.') return false;
  const size_t Mark = Name.size() - SaveMarkRandom - SaveMark.size();
  if (Name.substr(Mark, SaveMark.size()) != SaveMark) return false;
  for (const char C : Name.substr(Name.size() - SaveMarkRandom))
    if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))) return false;
  return true;
}

// Extensions of the names a save gives the files it writes beside a model file: the pictures it
// writes or copies (a copy keeps its source's extension) and the material file of an OBJ file.
bool SaveGivenExtension(const std::string& Name) {
  const std::string Ext = LowerAsciiText(std::filesystem::path(Name).extension().string());
  static constexpr std::string_view Known[] = {
      ".png", ".jpg",  ".jpeg", ".bmp", ".tga", ".pcx", ".dds", ".sgi",  ".rgb", ".rgba", ".bw",
      ".tif", ".tiff", ".gif",  ".psd", ".ppm", ".pgm", ".pbm", ".webp", ".ico", ".jp2",  ".mtl"};
  return std::find(std::begin(Known), std::end(Known), Ext) != std::end(Known);
}

// Waits, through Waiting, until Try succeeds (1) or cannot be done here (-1); throws Refused
// when Waiting gives up.
int SaveWaitFor(TSaveWaiting& Waiting, const std::string& What, const std::string& Refused,
                const std::function<int()>& Try) {
  const auto Start = std::chrono::steady_clock::now();
  bool Waited = false;
  for (;;) {
    const int Got = Try();
    if (Got != 0) {
      if (Waited) Waiting.WaitEnded();
      return Got;
    }
    Waited = true;
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    if (!Waiting.KeepWaiting(What, Seconds)) {
      Waiting.WaitEnded();
      throw EFileError(Refused);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The model files this process saves without a lock file (a record in memory), by key.
struct TSavingInProcess {
  std::mutex Mutex;
  std::unordered_set<std::string> Models;
};
TSavingInProcess& SavingInProcess() {
  static TSavingInProcess Saving;
  return Saving;
}

// The byte of the lock file that stands for a model file.
off_t SavingLockByte(const std::string& ModelKey) {
  const QByteArray Sum = QCryptographicHash::hash(
      QByteArrayView(ModelKey.data(), static_cast<qsizetype>(ModelKey.size())),
      QCryptographicHash::Sha256);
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

// Exchanges the complete file From with the file at To, which must be the file Checked (as a
// write tells it apart): true when To holds the new file and From the old one; false when To no
// longer held Checked (the two went back: To holds what it held, From the new file) or the name
// went. A file system that cannot exchange gets a rename after one more look at the name (From is
// then gone). Throws EFileError; what From then holds is never another's removed here.
bool ExchangeChecked(const std::string& From, const std::string& To, const struct stat& Checked,
                     const std::string& ForMessages) {
  const auto Fail = [&](int Error) {
    throw EFileError("Cannot replace file \"" + ForMessages + "\". " + SaveSystemText(Error));
  };
  if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_EXCHANGE) != 0) {
    const int Error = errno;
    if (Error == ENOENT) return false;
    if (Error != EINVAL && Error != ENOSYS && Error != ENOTSUP) Fail(Error);
    struct stat Now {};
    if (::lstat(To.c_str(), &Now) != 0 || !SaveSameFile(Now, Checked)) return false;
    if (::rename(From.c_str(), To.c_str()) != 0) Fail(errno);
    return true;
  }
  struct stat Out {};
  if (::lstat(From.c_str(), &Out) == 0 && SaveSameFile(Out, Checked)) return true;
  // Another file took the name since it was looked at, or the file was written to: it goes
  // back.
  if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_EXCHANGE) != 0) Fail(errno);
  return false;
}

// The locks of several folders, taken in the order of their names (so that two saves never wait
// for each other) and held while it lives.
class TFolderLocks {
 public:
  TFolderLocks(std::vector<std::string> Folders, TSaveWaiting& Waiting) {
    std::sort(Folders.begin(), Folders.end());
    Folders.erase(std::unique(Folders.begin(), Folders.end()), Folders.end());
    for (const std::string& Folder : Folders) {
      FLocks.push_back(std::make_unique<TFolderLock>(Folder, Waiting));
      FExclusive[Folder] = FLocks.back()->Exclusive();
    }
  }
  bool Exclusive(const std::string& Folder) const {
    const auto It = FExclusive.find(Folder);
    return It != FExclusive.end() && It->second;
  }

 private:
  std::vector<std::unique_ptr<TFolderLock>> FLocks;
  std::unordered_map<std::string, bool> FExclusive;
};

std::vector<std::string> SaveFoldersOf(const std::vector<std::string>& Keys) {
  std::vector<std::string> Folders;
  for (const std::string& Key : Keys) Folders.push_back(SaveFolderOf(Key));
  return Folders;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TFolderLock::TFolderLock(const std::string& Folder, TSaveWaiting& Waiting) {
  FFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (FFd < 0)
    throw EFileError("Cannot open the folder \"" + Folder + "\". " + SaveSystemText(errno));
  try {
    const int Got =
        SaveWaitFor(Waiting, "another save in the folder \"" + Folder + "\"",
                    "Another save in the folder \"" + Folder + "\" is still running.", [this] {
                      if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) return 1;
                      if (errno == EWOULDBLOCK || errno == EINTR) return 0;
                      return -1;
                    });
    FExclusive = Got == 1;
  } catch (...) {
    ::close(FFd);
    throw;
  }
}

TFolderLock::~TFolderLock() {
  ::close(FFd);
}

// ---------------------------------------------------------------------------------------------

TStagedFile::TStagedFile(std::string Stage, std::string Name, int Fd, std::string ForMessages)
    : FStage(std::move(Stage)),
      FName(std::move(Name)),
      FFd(Fd),
      FForMessages(std::move(ForMessages)) {}

TStagedFile::~TStagedFile() {
  if (FFd >= 0) ::close(FFd);
  if (!FName.empty()) ::unlink((FStage + "/" + FName).c_str());
}

void TStagedFile::Write(const void* Data, int64_t Size) {
  const auto* P = static_cast<const uint8_t*>(Data);
  for (int64_t Done = 0; Done < Size;) {
    const auto Chunk = static_cast<size_t>(std::min<int64_t>(Size - Done, int64_t{1} << 30));
    const ssize_t N = ::write(FFd, P + Done, Chunk);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0)
      throw EFileError("Cannot write file \"" + FForMessages + "\". " +
                       SaveSystemText(N == 0 ? EIO : errno));
    Done += N;
  }
}

void TStagedFile::CopyFrom(const std::string& Source) {
  // Never waiting on a pipe put at the name.
  const int In = ::open(Source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (In < 0) throw EFileError("Cannot open file \"" + Source + "\". " + SaveSystemText(errno));
  struct stat St {};
  if (::fstat(In, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(In);
    throw EFileError("Cannot open file \"" + Source + "\". It is no regular file.");
  }
  std::vector<char> Block(size_t{1} << 20);
  try {
    for (;;) {
      const ssize_t N = ::read(In, Block.data(), Block.size());
      if (N < 0 && errno == EINTR) continue;
      if (N < 0) throw EFileError("Cannot read file \"" + Source + "\". " + SaveSystemText(errno));
      if (N == 0) break;
      Write(Block.data(), N);
    }
  } catch (...) {
    ::close(In);
    throw;
  }
  ::close(In);
}

void TStagedFile::Finish() {
  if (FFd < 0) return;
  struct stat St {};
  if (::fsync(FFd) != 0 || ::fstat(FFd, &St) != 0)
    throw EFileError("Cannot write file \"" + FForMessages + "\". " + SaveSystemText(errno));
  FStamp.Size = static_cast<int64_t>(St.st_size);
  FStamp.ModifiedNs = SaveModifiedNs(St);
  FStamp.Device = static_cast<int64_t>(St.st_dev);
  FStamp.Inode = static_cast<int64_t>(St.st_ino);
  // Its name changes the change time; known once it has one.
  FStamp.ChangedNs = 0;
  ::close(FFd);
  FFd = -1;
}

// ---------------------------------------------------------------------------------------------

TModelSave::TModelSave(TWrittenFiles& Record, const std::string& Model, TOptions Options)
    : FRecord(Record), FModel(Model), FKey(WrittenModelKey(Model)), FOptions(Options) {
  FFolder = SaveFolderOf(FKey);
  if (FOptions.Waiting) {
    FWaiting = FOptions.Waiting;
  } else {
    FOwnWaiting = std::make_unique<TSaveWaitingFor>(DefaultWaitSeconds);
    FWaiting = FOwnWaiting.get();
  }
  try {
    if (!FRecord.RecordFolder().empty()) {
      // The record, shared with the other saves that keep it.
      FRecordFd = FRecord.OpenRecord(true);
      if (FRecordFd < 0)
        throw EFileError("Cannot use the record of saved files \"" + FRecord.RecordFolder() +
                         "\". " + SaveSystemText(errno == ELOOP ? ENOTDIR : errno));
      SaveWaitFor(*FWaiting, "the record of saved files \"" + FRecord.RecordFolder() + "\"",
                  "The record of saved files \"" + FRecord.RecordFolder() +
                      "\" is held by another program.",
                  [this] {
                    if (::flock(FRecordFd, LOCK_SH | LOCK_NB) == 0) return 1;
                    if (errno == EWOULDBLOCK || errno == EINTR) return 0;
                    return -1;
                  });
      // A byte of the lock file in the record's folder, so that every running copy of the
      // program that keeps this record sees it.
      FLockFd = ::openat(FRecordFd, SavingLockName,
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
      struct stat St {};
      if (FLockFd >= 0 && (::fstat(FLockFd, &St) != 0 || !S_ISREG(St.st_mode))) {
        ::close(FLockFd);
        FLockFd = -1;
      }
    }
    const std::string Busy = "Another save of the file \"" + FModel + "\" is still running.";
    const std::string What = "another save of the file \"" + FModel + "\"";
    int Got = -1;
    if (FLockFd >= 0) {
      const off_t Byte = SavingLockByte(FKey);
      Got =
          SaveWaitFor(*FWaiting, What, Busy, [this, Byte] { return LockModelByte(FLockFd, Byte); });
    }
    if (Got != 1) {
      if (FLockFd >= 0) ::close(FLockFd);
      FLockFd = -1;
      // No lock file: the saves of this process exclude each other.
      TSavingInProcess& Saving = SavingInProcess();
      SaveWaitFor(*FWaiting, What, Busy, [&Saving, this] {
        const std::lock_guard Lock(Saving.Mutex);
        return Saving.Models.insert(FKey).second ? 1 : 0;
      });
      FInProcess = true;
    }
    SweepEndedSaves();
  } catch (...) {
    if (FInProcess) {
      const std::lock_guard Lock(SavingInProcess().Mutex);
      SavingInProcess().Models.erase(FKey);
    }
    if (FLockFd >= 0) ::close(FLockFd);
    if (FRecordFd >= 0) ::close(FRecordFd);
    throw;
  }
  FRoute.emplace(static_cast<TSaveRouteTarget&>(*this));
}

TModelSave::~TModelSave() {
  FRoute.reset();
  FReplacements.clear();
  FReplaced.clear();
  if (FStageFd >= 0) {
    // What is left of the save's own folder goes with it.
    if (DIR* Dir = ::fdopendir(::dup(FStageFd))) {
      std::vector<std::string> Names;
      while (const dirent* Entry = ::readdir(Dir))
        if (std::string_view(Entry->d_name) != "." && std::string_view(Entry->d_name) != "..")
          Names.emplace_back(Entry->d_name);
      ::closedir(Dir);
      for (const std::string& Name : Names) ::unlinkat(FStageFd, Name.c_str(), 0);
    }
    ::rmdir(FStage.c_str());
    ::close(FStageFd);
  }
  if (FInProcess) {
    const std::lock_guard Lock(SavingInProcess().Mutex);
    SavingInProcess().Models.erase(FKey);
  }
  if (FLockFd >= 0) ::close(FLockFd);
  if (FRecordFd >= 0) ::close(FRecordFd);
}

void TModelSave::SweepEndedSaves() {
  DIR* Dir = ::opendir(FFolder.c_str());
  if (Dir == nullptr) return;
  std::vector<std::string> Found;
  while (const dirent* Entry = ::readdir(Dir)) {
    const std::string_view Name(Entry->d_name);
    if (SaveHiddenName(Name)) Found.emplace_back(Name);
  }
  ::closedir(Dir);
  const time_t Now = ::time(nullptr);
  for (const std::string& Name : Found) {
    const std::string Path = FFolder + "/" + Name;
    struct stat St {};
    // Only what is this user's, a few seconds old (a save takes its lock right after it made
    // the file) and held by no save that still runs.
    if (::lstat(Path.c_str(), &St) != 0 || St.st_uid != ::geteuid() || Now - St.st_mtime < 3)
      continue;
    const bool Folder = S_ISDIR(St.st_mode);
    if (!Folder && !S_ISREG(St.st_mode)) continue;
    const int Fd = ::open(
        Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (Folder ? O_DIRECTORY : 0));
    if (Fd < 0) continue;
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) {
      if (Folder) {
        // The folder of an ended save: its files (regular ones only), then the folder.
        if (DIR* Inner = ::fdopendir(::dup(Fd))) {
          std::vector<std::string> Names;
          while (const dirent* Entry = ::readdir(Inner))
            if (std::string_view(Entry->d_name) != "." && std::string_view(Entry->d_name) != "..")
              Names.emplace_back(Entry->d_name);
          ::closedir(Inner);
          for (const std::string& Inside : Names) {
            struct stat In {};
            if (::fstatat(Fd, Inside.c_str(), &In, AT_SYMLINK_NOFOLLOW) == 0 &&
                (S_ISREG(In.st_mode) || S_ISLNK(In.st_mode)))
              ::unlinkat(Fd, Inside.c_str(), 0);
          }
        }
        ::rmdir(Path.c_str());
      } else {
        ::unlink(Path.c_str());
      }
    }
    ::close(Fd);
  }
}

bool TModelSave::MayReplace(const std::string& File) const {
  if (!FRecord.Owned(File, FModel)) return false;
  if (!FOptions.MakeBackup || FPlaced || ::access(FKey.c_str(), F_OK) != 0) return true;
  // The numbered backup the save keeps names what the model file names now: not a file a save
  // ended before it replaced the model file left.
  const TWrittenFiles::TEntry* E = FRecord.Entry(File);
  return E != nullptr && E->Left && E->ModelWas.Size != kModelUnknown &&
         E->ModelWas == ModelStampOf(FKey);
}

void TModelSave::MakeStage() {
  if (FStageFd >= 0) return;
  std::string Base = SaveNameOf(FKey);
  constexpr size_t MaxName = 255;
  const size_t Extra = 1 + SaveMark.size() + SaveMarkRandom;
  if (Base.size() + Extra > MaxName) Base.resize(MaxName - Extra);
  std::string Template = FFolder + "/." + Base + std::string(SaveMark) + "XXXXXX";
  if (::mkdtemp(Template.data()) == nullptr)
    throw EFileError("Cannot create file \"" + FFolder + "/" + Base + "\". " +
                     SaveSystemText(errno));
  FStage = Template;
  FStageFd = ::open(FStage.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (FStageFd < 0) {
    const int Error = errno;
    ::rmdir(FStage.c_str());
    throw EFileError("Cannot create file \"" + FStage + "\". " + SaveSystemText(Error));
  }
  // Held while the save runs: no other save takes it for what an ended save left.
  ::flock(FStageFd, LOCK_EX | LOCK_NB);
}

std::unique_ptr<TStagedFile> TModelSave::Stage(const std::string& PermissionsOf) {
  MakeStage();
  const std::string Name = "f" + std::to_string(++FStaged);
  const int Fd =
      ::openat(FStageFd, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (Fd < 0)
    throw EFileError("Cannot create file \"" + FStage + "/" + Name + "\". " +
                     SaveSystemText(errno));
  struct stat St {};
  const mode_t Mode =
      !PermissionsOf.empty() && ::stat(PermissionsOf.c_str(), &St) == 0 && S_ISREG(St.st_mode)
          ? (St.st_mode & 07777)
          : SaveNewFileMode();
  if (::fchmod(Fd, Mode) != 0) {
    const int Error = errno;
    ::close(Fd);
    ::unlinkat(FStageFd, Name.c_str(), 0);
    throw EFileError("Cannot create file \"" + FStage + "/" + Name + "\". " +
                     SaveSystemText(Error));
  }
  return std::unique_ptr<TStagedFile>(new TStagedFile(FStage, Name, Fd, FFolder));
}

void TModelSave::ListModelFiles(const std::string& Folder) {
  std::vector<TModelFile>& Files = FModelFiles[Folder];
  Files.clear();
  if (!FOptions.Names) return;
  DIR* Dir = ::opendir(Folder.c_str());
  if (Dir == nullptr) return;
  while (const dirent* Entry = ::readdir(Dir)) {
    const std::string Name = Entry->d_name;
    if (Name == "." || Name == ".." || SaveHiddenName(Name) || !FOptions.Names->IsModelFile(Name))
      continue;
    Files.push_back({Name, {}});
  }
  ::closedir(Dir);
  for (TModelFile& File : Files) File.Id = NameIdOf(Folder + "/" + File.Name);
}

void TModelSave::ReadNames(const std::vector<std::string>& Files) {
  for (const std::string& File : Files) {
    struct stat St {};
    if (::stat(File.c_str(), &St) != 0) continue;
    std::optional<std::vector<std::string>> Names;
    try {
      Names = FOptions.Names->NamesIn(File);
    } catch (const std::exception&) {
      Names.reset();
    }
    struct stat After {};
    // Changed while it was read: read again next round.
    if (::stat(File.c_str(), &After) != 0 || SaveIdText(After) != SaveIdText(St)) continue;
    if (Names)
      for (std::string& N : *Names) N = SaveLastPartLower(N);
    FNamesRead[SaveIdText(St)] = std::move(Names);
  }
}

bool TModelSave::NamedByOthers(const std::string& Folder, const std::string& Name, int64_t SinceNs,
                               std::vector<std::string>& Unread) {
  if (!FOptions.Names) return false;
  if (!FModelFiles.contains(Folder)) ListModelFiles(Folder);
  const std::string Lower = LowerAsciiText(Name);
  const std::string ModelName = SaveNameOf(FKey);
  for (const TModelFile& File : FModelFiles[Folder]) {
    const std::string Path = Folder + "/" + File.Name;
    if (File.Id.size() < 6) continue;
    // The model file this save replaces is no other (unless it is kept as the backup), nor are
    // the material files it names and what the save itself put in place.
    if (Folder == FFolder && File.Name == ModelName && !FOptions.MakeBackup) continue;
    const std::string Key = WrittenFileKey(Path);
    const auto Expected = FExpected.find(Key);
    if (Expected != FExpected.end() && Expected->second.Kind == TExpected::TKind::Placed) continue;
    if (std::find(FAlso.begin(), FAlso.end(), Key) != FAlso.end()) continue;
    if (FOwnMaterialFiles.contains(LowerAsciiText(File.Name)) && Folder == FFolder) continue;
    if (const TWrittenFiles::TEntry* E = FRecord.Find(Key);
        E != nullptr && !E->Many && E->Models == std::vector<std::string>{FKey})
      continue;
    if (File.Id[4] < SinceNs) continue;
    struct stat St {};
    if (::stat(Path.c_str(), &St) != 0) continue;
    const auto Read = FNamesRead.find(SaveIdText(St));
    if (Read == FNamesRead.end()) {
      Unread.push_back(Path);
      continue;
    }
    // A model file that cannot be read names every file.
    if (!Read->second) return true;
    // A word that ends with the name names it (what a binary chunk holds before a string may
    // read as part of the word).
    if (std::any_of(Read->second->begin(), Read->second->end(),
                    [&Lower](const std::string& Word) { return Word.ends_with(Lower); }))
      return true;
  }
  return false;
}

bool TModelSave::Named(const std::string& Key, int64_t SinceNs, std::vector<std::string>& Unread,
                       bool Last) {
  const size_t Before = Unread.size();
  if (NamedByOthers(SaveFolderOf(Key), SaveNameOf(Key), SinceNs, Unread)) return true;
  // In the last round what still could not be read names the file.
  return Last && Unread.size() > Before;
}

void TModelSave::LearnOwnMaterialFiles() {
  if (FOwnMaterialFilesKnown || !FOptions.Names) return;
  FOwnMaterialFilesKnown = true;
  if (!FOptions.Names->IsModelFile(SaveNameOf(FKey))) return;
  std::optional<std::vector<std::string>> Names;
  try {
    Names = FOptions.Names->NamesIn(FKey);
  } catch (const std::exception&) {
  }
  if (!Names) return;
  for (const std::string& Name : *Names) {
    const std::string Lower = SaveLastPartLower(Name);
    if (Lower.ends_with(".mtl")) FOwnMaterialFiles.insert(Lower);
  }
}

template <class F>
void TModelSave::UnderLocks(const std::vector<std::string>& Folders, F&& Step) {
  for (int Round = 1;; ++Round) {
    std::vector<std::string> Unread;
    {
      const TFolderLocks Locks(Folders, *FWaiting);
      // What the folders hold now: their model files are listed anew under this hold.
      FModelFiles.clear();
      for (const std::string& Folder : Folders) FRecord.Load(Folder);
      if (Step(Locks, Unread, Round >= ReadRounds)) return;
    }
    ReadNames(Unread);
  }
}

void TModelSave::Noted(TWrittenFiles::TEntry& E, const std::string& Key) {
  FRecord.Changed(Key);
  if (E.Many || std::find(E.Models.begin(), E.Models.end(), FKey) != E.Models.end()) return;
  if (E.Models.size() >= kWrittenFileMaxModels) {
    E.Many = true;
    return;
  }
  E.Models.push_back(FKey);
}

namespace {

TFileStamp SaveStampOfId(const TNameId& Id) {
  TFileStamp S;
  if (Id.size() < 5) return S;
  S.Device = Id[0];
  S.Inode = Id[1];
  S.Size = Id[2];
  S.ModifiedNs = Id[3];
  S.ChangedNs = Id[4];
  return S;
}

void SaveAddState(TWrittenFiles::TEntry& E, const TFileStamp& Stamp) {
  if (Stamp.Size < 0 || std::find(E.States.begin(), E.States.end(), Stamp) != E.States.end())
    return;
  // The oldest goes: a file holds at most the states of a replacement under way.
  if (E.States.size() >= 4) E.States.erase(E.States.begin());
  E.States.push_back(Stamp);
}

bool SaveOnlyModel(const TWrittenFiles::TEntry* E, const std::string& Key) {
  return E != nullptr && !E->Many && E->Models.size() == 1 && E->Models.front() == Key;
}

// Gives the complete file at From (of the folder From Dir, when given) the name To only while no
// file has it. False when the name is taken.
bool SaveRenameNew(int FromDir, const std::string& From, const std::string& To) {
  if (::renameat2(FromDir, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    throw EFileError("Cannot create file \"" + To + "\". " + SaveSystemText(errno));
  // A file system that cannot rename without replacing: a second link fails as well when the
  // name is taken.
  if (::linkat(FromDir, From.c_str(), AT_FDCWD, To.c_str(), 0) == 0) {
    ::unlinkat(FromDir, From.c_str(), 0);
    return true;
  }
  if (errno == EEXIST) return false;
  // Nor links (a FAT stick): the name is looked at right before the rename.
  if (NameTakenOnDisk(To)) return false;
  if (::renameat(FromDir, From.c_str(), AT_FDCWD, To.c_str()) != 0)
    throw EFileError("Cannot create file \"" + To + "\". " + SaveSystemText(errno));
  return true;
}

}  // namespace

void TModelSave::Discard(const std::string& Key) {
  // Into the save's own folder, which goes with the save: removing a large file takes time, and
  // a name leaves the folder at once.
  try {
    MakeStage();
    const std::string Name = "gone" + std::to_string(++FStaged);
    if (::renameat(AT_FDCWD, Key.c_str(), FStageFd, Name.c_str()) == 0) return;
  } catch (const EFileError&) {
  }
  ::unlink(Key.c_str());
}

std::vector<bool> TModelSave::NameAsIs(const std::vector<TAsIs>& Files) {
  std::vector<bool> Done(Files.size(), false);
  if (Files.empty()) return Done;
  std::vector<std::string> Keys;
  for (const TAsIs& F : Files) Keys.push_back(WrittenFileKey(F.File));
  const std::vector<std::string> Folders = SaveFoldersOf(Keys);
  UnderLocks(Folders, [&](const TFolderLocks&, std::vector<std::string>&, bool) {
    for (size_t i = 0; i < Files.size(); ++i) {
      const TNameId Now = NameIdOf(Keys[i]);
      Done[i] = !Now.empty() && Now == Files[i].Id;
      if (!Done[i]) continue;
      FExpected[Keys[i]] = {TExpected::TKind::AsIs, SaveStampOfId(Now)};
      // A file the record knows (another model's own) is named by this model from now on, so
      // that no save of its own model replaces it meanwhile.
      if (TWrittenFiles::TEntry* E = FRecord.Find(Keys[i])) {
        Noted(*E, Keys[i]);
        E->Unnamed = false;
      }
    }
    for (const std::string& Folder : Folders) FRecord.Write(Folder);
    return true;
  });
  if (FOptions.Step) FOptions.Step("named");
  return Done;
}

std::vector<bool> TModelSave::PlaceNew(const std::vector<TPut>& Files) {
  std::vector<bool> Placed(Files.size(), false);
  if (Files.empty()) return Placed;
  std::vector<std::string> Keys;
  std::vector<TFileStamp> Stamps;
  for (const TPut& P : Files) {
    Keys.push_back(WrittenFileKey(P.File));
    if (P.Staged) {
      Stamps.push_back(P.Staged->Stamp());
    } else {
      TFileStamp S = FileStampOf(P.Temp->TempName());
      S.ChangedNs = 0;
      Stamps.push_back(S);
    }
  }
  const std::vector<std::string> Folders = SaveFoldersOf(Keys);
  UnderLocks(Folders, [&](const TFolderLocks&, std::vector<std::string>&, bool) {
    const TModelStamp ModelNow = ModelStampOf(FKey);
    // Noted first: a save ended from here on leaves a record that knows what it put in place.
    for (size_t i = 0; i < Files.size(); ++i) {
      const bool There = NameTakenOnDisk(Keys[i]);
      TWrittenFiles::TEntry* Old = FRecord.Find(Keys[i]);
      // A file that is not there (any more) is new: left behind should the save end here. An
      // entry of another save that is writing it too stays, with both models.
      if (!There && Old != nullptr && !Old->Left) {
        Old->Models.clear();
        Old->States.clear();
        Old->Many = false;
        Old->Left = true;
        Old->ModelWas = ModelNow;
      }
      TWrittenFiles::TEntry& E = FRecord.Note(Keys[i]);
      if (Old == nullptr && !There) {
        E.Left = true;
        E.ModelWas = ModelNow;
      }
      Noted(E, Keys[i]);
      if (E.Models.size() > 1) E.Unnamed = false;
      SaveAddState(E, Stamps[i]);
    }
    for (const std::string& Folder : Folders) FRecord.Write(Folder);
    std::vector<std::string> Taken;
    for (size_t i = 0; i < Files.size(); ++i) {
      const TPut& P = Files[i];
      if (P.Staged) {
        Placed[i] = SaveRenameNew(FStageFd, P.Staged->FName, Keys[i]);
        if (Placed[i]) P.Staged->FName.clear();
      } else {
        Placed[i] = P.Temp->CommitNew(Keys[i]);
      }
      if (Placed[i]) {
        FExpected[Keys[i]] = {TExpected::TKind::Placed, Stamps[i]};
      } else {
        Taken.push_back(Keys[i]);
      }
    }
    if (!Taken.empty()) {
      for (const std::string& Key : Taken)
        if (TWrittenFiles::TEntry* E = FRecord.Find(Key)) {
          std::erase(E->Models, FKey);
          FRecord.Changed(Key);
        }
      try {
        for (const std::string& Folder : Folders) FRecord.Write(Folder);
      } catch (const EFileError&) {
        // The note stays of a file that does not hold what it notes: it never counts as the
        // save's own.
      }
    }
    return true;
  });
  if (FOptions.Step) FOptions.Step("placed");
  return Placed;
}

std::vector<bool> TModelSave::Replace(const std::vector<TPut>& Files) {
  std::vector<bool> Done(Files.size(), false);
  if (Files.empty()) return Done;
  LearnOwnMaterialFiles();
  std::vector<std::string> Keys;
  for (const TPut& P : Files) Keys.push_back(WrittenFileKey(P.File));
  const std::vector<std::string> Folders = SaveFoldersOf(Keys);
  UnderLocks(Folders, [&](const TFolderLocks& Locks, std::vector<std::string>& Unread, bool Last) {
    std::vector<struct stat> Held(Files.size());
    std::vector<bool> May(Files.size(), false);
    for (size_t i = 0; i < Files.size(); ++i) {
      if (!Locks.Exclusive(SaveFolderOf(Keys[i]))) continue;
      struct stat& St = Held[i];
      if (::lstat(Keys[i].c_str(), &St) != 0) continue;
      const TWrittenFiles::TEntry* E = FRecord.Find(Keys[i]);
      // Decided now: a file of this model's saves, unchanged, or still what the save was told
      // to replace (a link included, which is replaced itself).
      const bool Own =
          S_ISREG(St.st_mode) && SaveOnlyModel(E, FKey) && SaveHoldsAState(St, E->States);
      const bool Allowed = !Files[i].Was.empty() && NameIdOf(Keys[i]) == Files[i].Was;
      if (!Own && !Allowed) continue;
      // Unless the user allowed it, a file another model file names keeps its bytes.
      if (!(Allowed && Files[i].Confirmed) &&
          Named(Keys[i], SaveChangedNs(St) - SinceSlackNs, Unread, Last))
        continue;
      May[i] = true;
    }
    if (!Unread.empty() && !Last) return false;
    std::vector<TFileStamp> Next(Files.size());
    for (size_t i = 0; i < Files.size(); ++i) {
      if (!May[i]) continue;
      if (Files[i].Staged) {
        Next[i] = Files[i].Staged->Stamp();
      } else {
        Next[i] = FileStampOf(Files[i].Temp->TempName());
        Next[i].ChangedNs = 0;
      }
      TWrittenFiles::TEntry& E = FRecord.Note(Keys[i]);
      Noted(E, Keys[i]);
      E.Unnamed = false;
      SaveAddState(E, Next[i]);
    }
    for (const std::string& Folder : Folders) FRecord.Write(Folder);
    for (size_t i = 0; i < Files.size(); ++i) {
      if (!May[i]) continue;
      const std::string From =
          Files[i].Staged ? FStage + "/" + Files[i].Staged->FName : Files[i].Temp->TempName();
      if (FOptions.Step) FOptions.Step("exchange");
      Done[i] = ExchangeChecked(From, Keys[i], Held[i], Files[i].File);
      if (Done[i]) FExpected[Keys[i]] = {TExpected::TKind::Placed, Next[i]};
    }
    return true;
  });
  return Done;
}

void TModelSave::ReplaceWithModel(const std::string& File, std::unique_ptr<TStagedFile> Bytes) {
  const std::string Key = WrittenFileKey(File);
  FExpected[Key] = {TExpected::TKind::Replaced, {}};
  FReplacements[Key] = std::move(Bytes);
}

void TModelSave::RemoveOwn(const std::vector<std::string>& Files) {
  if (Files.empty()) return;
  std::vector<std::string> Keys;
  for (const std::string& File : Files) Keys.push_back(WrittenFileKey(File));
  const std::vector<std::string> Folders = SaveFoldersOf(Keys);
  try {
    UnderLocks(Folders, [&](const TFolderLocks& Locks, std::vector<std::string>& Unread,
                            bool Last) {
      std::vector<std::string> Remove;
      for (const std::string& Key : Keys) {
        const TWrittenFiles::TEntry* E = FRecord.Find(Key);
        const auto Put = FExpected.find(Key);
        struct stat St {};
        if (!Locks.Exclusive(SaveFolderOf(Key)) || !SaveRegularAt(Key, St)) continue;
        // The record's note, or this save's own knowledge that it put the file there
        // (should the record have lost the note).
        const bool Own =
            (SaveOnlyModel(E, FKey) && SaveHoldsAState(St, E->States)) ||
            (Put != FExpected.end() && Put->second.Kind == TExpected::TKind::Placed &&
             (E == nullptr || SaveOnlyModel(E, FKey)) && SaveMatchesStamp(St, Put->second.Stamp));
        if (Own && !Named(Key, SaveChangedNs(St) - SinceSlackNs, Unread, Last))
          Remove.push_back(Key);
      }
      if (!Unread.empty() && !Last) return false;
      for (const std::string& Key : Remove) Discard(Key);
      for (const std::string& Key : Keys) {
        if (TWrittenFiles::TEntry* E = FRecord.Find(Key)) {
          std::erase(E->Models, FKey);
          FRecord.Changed(Key);
        }
        FExpected.erase(Key);
      }
      for (const std::string& Folder : Folders) FRecord.Write(Folder);
      return true;
    });
  } catch (const EStreamError&) {
    // What stays is a file the user may remove; nothing of another's went.
  }
}

void TModelSave::Naming(const std::vector<std::string>& Files) {
  FNamed.clear();
  for (const std::string& File : Files)
    if (!File.empty()) FNamed.push_back(WrittenFileKey(File));
}

void TModelSave::AlsoNaming(const std::vector<std::string>& Files) {
  FAlso.clear();
  for (const std::string& File : Files)
    if (!File.empty()) FAlso.push_back(WrittenFileKey(File));
}

std::vector<std::string> TModelSave::TakeChanged() {
  return std::exchange(FChanged, {});
}

std::unique_ptr<TStagedFile> TModelSave::TakeReplacement(const std::string& File) {
  const auto It = FReplacements.find(WrittenFileKey(File));
  if (It == FReplacements.end()) return nullptr;
  std::unique_ptr<TStagedFile> Bytes = std::move(It->second);
  FReplacements.erase(It);
  FExpected.erase(WrittenFileKey(File));
  return Bytes;
}

bool TModelSave::TakesTarget(const std::string& Target) const {
  return WrittenModelKey(Target) == FKey;
}

void TModelSave::CommitTarget(TSafeSaveFile& File) {
  std::vector<std::string> NamedKeys = FNamed;
  for (const std::string& Key : FAlso)
    if (std::find(NamedKeys.begin(), NamedKeys.end(), Key) == NamedKeys.end())
      NamedKeys.push_back(Key);
  std::vector<std::string> Folders{FFolder};
  for (const std::string& Key : NamedKeys) {
    const auto It = FExpected.find(Key);
    if (It != FExpected.end() && It->second.Kind != TExpected::TKind::Replaced)
      Folders.push_back(SaveFolderOf(Key));
  }
  LearnOwnMaterialFiles();
  if (FOptions.Step) FOptions.Step("commit");
  UnderLocks(Folders, [&](const TFolderLocks& Locks, std::vector<std::string>& Unread, bool Last) {
    FChanged.clear();
    const bool Exclusive = Locks.Exclusive(FFolder);
    // Every file the model file names must still be what the save decided.
    for (const std::string& Key : NamedKeys) {
      const auto It = FExpected.find(Key);
      if (It == FExpected.end()) continue;
      struct stat St {};
      const bool Regular = SaveRegularAt(Key, St);
      if (It->second.Kind == TExpected::TKind::Replaced) {
        const TWrittenFiles::TEntry* E = FRecord.Find(Key);
        if (!Exclusive || !Regular || !SaveOnlyModel(E, FKey) || !SaveHoldsAState(St, E->States) ||
            Named(Key, SaveChangedNs(St) - SinceSlackNs, Unread, Last))
          FChanged.push_back(Key);
      } else if (!Regular || !SaveMatchesStamp(St, It->second.Stamp)) {
        FChanged.push_back(Key);
      }
    }
    if (!Unread.empty() && !Last) return false;
    // The model file stays as it was; the caller writes the changed ones anew.
    if (!FChanged.empty()) throw TNamesChanged{};

    // Noted before anything takes its place.
    const bool HadModel = ::access(FKey.c_str(), F_OK) == 0;
    const TModelStamp ModelBefore = ModelStampOf(FKey);
    for (const std::string& Key : NamedKeys) {
      TWrittenFiles::TEntry* E = FRecord.Find(Key);
      const auto It = FExpected.find(Key);
      if (E == nullptr && It != FExpected.end() && It->second.Kind == TExpected::TKind::Placed) {
        // The record lost the note of a file this save put in place (it was removed or damaged
        // meanwhile): noted again, as left by this save until it is complete.
        E = &FRecord.Note(Key);
        E->Left = true;
        E->ModelWas = ModelBefore;
        SaveAddState(*E, It->second.Stamp);
      }
      if (E == nullptr) continue;
      Noted(*E, Key);
      E->Unnamed = false;
    }
    std::vector<std::string> Before;
    std::vector<std::string> After;
    for (auto& [Key, Bytes] : FReplacements) {
      if (std::find(NamedKeys.begin(), NamedKeys.end(), Key) == NamedKeys.end()) continue;
      TWrittenFiles::TEntry& E = FRecord.Note(Key);
      // A file the model file as it is does not name takes its bytes before it, the others
      // after.
      (E.Unnamed ? Before : After).push_back(Key);
      SaveAddState(E, Bytes->Stamp());
    }
    std::string Backup;
    const auto NoteBackup = [&] {
      Backup = BracketNumberedFileName(FModel, 3);
      const std::string Copy = WrittenModelKey(Backup);
      // The copy names what the model file names; not a file a save ended before the model file
      // was replaced left (the copy is the model file from before it).
      for (TWrittenFiles::TEntry& E : FRecord.ShardOf(FFolder).Entries) {
        if (E.Many || std::find(E.Models.begin(), E.Models.end(), FKey) == E.Models.end()) continue;
        if (E.Left && E.ModelWas.Size != kModelUnknown && E.ModelWas == ModelBefore) continue;
        if (std::find(E.Models.begin(), E.Models.end(), Copy) != E.Models.end()) continue;
        FRecord.Changed(FFolder + "/" + E.Name);
        if (E.Models.size() >= kWrittenFileMaxModels) {
          E.Many = true;
        } else {
          E.Models.push_back(Copy);
        }
      }
    };
    if (FOptions.MakeBackup && HadModel) NoteBackup();
    for (const std::string& Folder : Folders) FRecord.Write(Folder);

    const auto Exchange = [&](const std::string& Key) {
      TStagedFile& Bytes = *FReplacements[Key];
      struct stat St {};
      if (!SaveRegularAt(Key, St)) return false;
      if (FOptions.Step) FOptions.Step("exchange");
      return ExchangeChecked(FStage + "/" + Bytes.FName, Key, St, Key);
    };
    for (const std::string& Key : Before) {
      if (!Exchange(Key)) FChanged.push_back(Key);
    }
    // A file that was not the one checked went back: the model file stays as it was.
    if (!FChanged.empty()) throw TNamesChanged{};
    const auto Dropped = [&] {
      if (Backup.empty()) return;
      const std::string Copy = WrittenModelKey(Backup);
      for (TWrittenFiles::TEntry& E : FRecord.ShardOf(FFolder).Entries)
        if (std::erase(E.Models, Copy) > 0) FRecord.Changed(FFolder + "/" + E.Name);
      try {
        FRecord.Write(FFolder);
      } catch (const EFileError&) {
      }
    };
    if (!Backup.empty()) {
      // The model file as it is right now, under a name no file has: a second link to it.
      for (int Try = 0;; ++Try) {
        if (::link(FKey.c_str(), Backup.c_str()) == 0) break;
        const int Error = errno;
        if (Error == EEXIST && Try < 100) {
          Dropped();
          NoteBackup();
          FRecord.Write(FFolder);
          continue;
        }
        if (Error == EPERM || Error == ENOTSUP || Error == EOPNOTSUPP || Error == EXDEV ||
            Error == EMLINK || Error == ENOSYS) {
          // A file system without links: a copy, taking its name only while it is free.
          try {
            TSafeSaveFile Copy(Backup, FKey, TSaveLink::Replace);
            CopyFileInto(FKey, Copy);
            if (Copy.CommitNew(Backup)) break;
          } catch (const EStreamError&) {
            Dropped();
            throw;
          }
          if (Try < 100) {
            Dropped();
            NoteBackup();
            FRecord.Write(FFolder);
            continue;
          }
        }
        Dropped();
        throw EFileError("Cannot make the backup \"" + Backup + "\". " + SaveSystemText(Error));
      }
    }
    try {
      if (FOptions.Step) FOptions.Step("model");
      File.PlaceOver();
    } catch (...) {
      if (!Backup.empty()) {
        ::unlink(Backup.c_str());
        Dropped();
      }
      throw;
    }
    FPlaced = true;
    FBackup = Backup;
    for (const std::string& Key : After) {
      bool Done = false;
      try {
        Done = Exchange(Key);
      } catch (const EFileError&) {
        Done = false;
      }
      // Not replaced: the picture takes a free name, and the model file is written again.
      if (!Done) FChanged.push_back(Key);
    }
    // The old bytes of the files replaced went with their staged files.
    for (auto It = FReplacements.begin(); It != FReplacements.end();) {
      if (std::find(FChanged.begin(), FChanged.end(), It->first) == FChanged.end() &&
          std::find(NamedKeys.begin(), NamedKeys.end(), It->first) != NamedKeys.end()) {
        FExpected[It->first] = {TExpected::TKind::Placed, It->second->Stamp()};
        // Its staged name holds the old bytes now: they go once the lock is let go.
        FReplaced.push_back(std::move(It->second));
        It = FReplacements.erase(It);
      } else {
        ++It;
      }
    }
    return true;
  });
}

void TModelSave::Complete() {
  if (!FPlaced) return;
  std::vector<std::string> NamedKeys = FNamed;
  for (const std::string& Key : FAlso)
    if (std::find(NamedKeys.begin(), NamedKeys.end(), Key) == NamedKeys.end())
      NamedKeys.push_back(Key);
  std::vector<std::string> Folders{FFolder};
  for (const std::string& Key : NamedKeys) Folders.push_back(SaveFolderOf(Key));
  try {
    UnderLocks(Folders, [&](const TFolderLocks& Locks, std::vector<std::string>& Unread,
                            bool Last) {
      // What ended saves of this model left and nothing names goes.
      std::vector<std::string> Remove;
      for (const TWrittenFiles::TEntry& E : FRecord.ShardOf(FFolder).Entries) {
        if (!E.Left || !SaveOnlyModel(&E, FKey)) continue;
        const std::string Key = FFolder + "/" + E.Name;
        if (!Locks.Exclusive(FFolder) || !SaveGivenExtension(E.Name) ||
            std::find(NamedKeys.begin(), NamedKeys.end(), Key) != NamedKeys.end())
          continue;
        struct stat St {};
        if (!SaveRegularAt(Key, St) || St.st_uid != ::geteuid() || !SaveHoldsAState(St, E.States))
          continue;
        if (!Named(Key, SaveChangedNs(St) - SinceSlackNs, Unread, Last)) Remove.push_back(Key);
      }
      if (!Unread.empty() && !Last) return false;
      // What the model file names is its own as it is now.
      for (const std::string& Key : NamedKeys) {
        TWrittenFiles::TEntry* E = FRecord.Find(Key);
        if (E == nullptr) continue;
        struct stat St {};
        FRecord.Changed(Key);
        if (!SaveRegularAt(Key, St) || !SaveHoldsAState(St, E->States)) {
          // Not as a save wrote it: the user's now.
          std::erase(E->Models, FKey);
          continue;
        }
        E->States = {StampOfStat(St)};
        E->Left = false;
        E->Unnamed = false;
        E->ModelWas = {kModelUnknown, 0};
      }
      for (TWrittenFiles::TEntry& E : FRecord.ShardOf(FFolder).Entries) {
        if (E.Left || E.Unnamed || !SaveOnlyModel(&E, FKey)) continue;
        const std::string Key = FFolder + "/" + E.Name;
        if (std::find(NamedKeys.begin(), NamedKeys.end(), Key) != NamedKeys.end()) continue;
        // The model file names it no more.
        E.Unnamed = true;
        FRecord.Changed(Key);
      }
      for (const std::string& Key : Remove) {
        Discard(Key);
        if (TWrittenFiles::TEntry* E = FRecord.Find(Key)) {
          E->Models.clear();
          E->Left = false;
          FRecord.Changed(Key);
        }
      }
      for (const std::string& Folder : Folders) FRecord.Write(Folder);
      return true;
    });
  } catch (const EStreamError& E) {
    // The model file is in place and names what it should; what could not be noted only keeps
    // files the next save would have taken back.
    FRecordWarning = E.what();
  }
}
