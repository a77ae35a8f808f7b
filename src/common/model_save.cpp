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
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "common/core_routines.h"
#include "common/names_in_files.h"
#include "engine/ascii_text.h"

namespace {

// How long a save waits for a lock when nobody is asked.
constexpr double DefaultWaitSeconds = 20;
// The file of the record's folder that saves lock a byte of, one byte per model file.
constexpr const char* SavingLockName = "saving.lock";
// How far back a model file's change time still counts as "since a file was written": coarse
// file times and clocks that differ a little.
constexpr int64_t SinceSlackNs = int64_t{2} * 1000000000;
// How often a step reads the model files anew before it takes what it cannot read as naming
// every file.
constexpr int ReadRounds = 4;

std::string SaveSystemText(int Error) {
  return std::system_category().message(Error);
}

std::string SaveFolderOf(const std::string& Key) {
  return std::filesystem::path(Key).parent_path().string();
}
std::string SaveNameOf(const std::string& Key) {
  return std::filesystem::path(Key).filename().string();
}

mode_t SaveNewFileMode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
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

void SaveAddState(std::vector<TFileStamp>& States, const TFileStamp& Stamp) {
  if (Stamp.Size < 0 || std::find(States.begin(), States.end(), Stamp) != States.end()) return;
  // The oldest goes: a file holds at most the states of a replacement under way.
  if (States.size() >= 4) States.erase(States.begin());
  States.push_back(Stamp);
}

bool SaveOnlyModel(const TWrittenFiles::TEntry* E, const std::string& Key) {
  return E != nullptr && !E->Many && E->Models.size() == 1 && E->Models.front() == Key;
}

// The file Key, which just took its name (the rename moved its change time), as one look tells it
// from Stamp on: with its change time from now on, when it is still the file of Stamp.
TFileStamp SaveNamedStamp(const std::string& Key, TFileStamp Stamp) {
  struct stat St {};
  if (::lstat(Key.c_str(), &St) != 0) return Stamp;
  TFileStamp Now = Stamp;
  Now.ChangedNs = StampOfStat(St).ChangedNs;
  return StampHolds(AT_FDCWD, Key, {Now}).value_or(Stamp);
}

// Seen with the hash of its bytes, which an act that moves the file checks it by (the move moves
// its change time): read now, while the file is still Seen; nullopt when it is not.
std::optional<TFileStamp> SaveHashed(const std::string& Key, const TFileStamp& Seen) {
  if (Seen.Hash != 0) return Seen;
  if (Seen.ChangedNs == 0) return std::nullopt;
  std::optional<TFileStamp> Now = HashedStampOf(AT_FDCWD, Key);
  if (!Now) return std::nullopt;
  TFileStamp Plain = *Now;
  Plain.Hash = 0;
  if (!(Plain == Seen)) return std::nullopt;
  return Now;
}

// Waits, through Host, until Try succeeds (1) or cannot be done here (-1); throws Refused when
// Host gives up.
template <class F>
int SaveWaitFor(TSaveHost& Host, const std::string& What, const std::string& Refused, F&& Try) {
  const auto Start = std::chrono::steady_clock::now();
  bool Waited = false;
  for (;;) {
    const int Got = Try();
    if (Got != 0) {
      if (Waited) Host.WaitEnded();
      return Got;
    }
    Waited = true;
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    if (!Host.KeepWaiting(What, Seconds)) {
      Host.WaitEnded();
      throw EFileError(Refused);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The model files this process saves without a lock file, by key.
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

// Exchanges the complete file From (in the folder FromDir) with the file at To, which must be the
// file Seen (with the hash of its bytes): true when To holds the new file and From the old one;
// false when To was not Seen (the two went back: To holds what it held, From the new file) or the
// name went. A file system that cannot exchange gets a rename after one more look at the name
// (the old file is then gone). Throws EFileError; what From then holds is never another's removed
// here.
bool ExchangeChecked(TSaveHost& Host, int FromDir, const std::string& From, const std::string& To,
                     const TFileStamp& Seen, const std::string& ForMessages) {
  const auto Fail = [&](int Error) {
    throw EFileError("Cannot replace file \"" + ForMessages + "\". " + SaveSystemText(Error));
  };
  if (::renameat2(FromDir, From.c_str(), AT_FDCWD, To.c_str(), RENAME_EXCHANGE) != 0) {
    const int Error = errno;
    if (Error == ENOENT) return false;
    if (Error != EINVAL && Error != ENOSYS && Error != ENOTSUP) Fail(Error);
    if (!StampHolds(AT_FDCWD, To, {Seen})) return false;
    if (::renameat(FromDir, From.c_str(), AT_FDCWD, To.c_str()) != 0) Fail(errno);
    return true;
  }
  Host.SaveStep(TSaveStep::Exchanged);
  // The exchange moved the old file's change time: its bytes tell whether it is what was decided
  // on.
  if (StampHolds(FromDir, From, {Seen})) return true;
  // Another file took the name since it was decided on, or the file was written to: it goes
  // back.
  if (::renameat2(FromDir, From.c_str(), AT_FDCWD, To.c_str(), RENAME_EXCHANGE) != 0) Fail(errno);
  return false;
}

// The file in a save's hidden folder that names the record the save's acts note what they take
// out in: only a save keeping that record can tell such a file from one the save wrote itself.
constexpr const char* kStageRecordName = "record";

// What the hidden folder's record file names ("" when there is none).
std::string StageRecordOf(int StageFd) {
  const int Fd = ::openat(StageFd, kStageRecordName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return {};
  std::string Text(4096, '\0');
  const ssize_t Read = ::read(Fd, Text.data(), Text.size());
  ::close(Fd);
  Text.resize(Read > 0 ? static_cast<size_t>(Read) : 0);
  return Text;
}

std::vector<std::string> SaveFoldersOf(const std::vector<std::string>& Keys) {
  std::vector<std::string> Folders;
  for (const std::string& Key : Keys) Folders.push_back(SaveFolderOf(Key));
  return Folders;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TFolderLock::TFolderLock(const std::string& Folder, TSaveHost& Host) {
  FFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (FFd < 0)
    throw EFileError("Cannot open the folder \"" + Folder + "\". " + SaveSystemText(errno));
  try {
    const int Got =
        SaveWaitFor(Host, "another save in the folder \"" + Folder + "\"",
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

// The locks of several folders, taken in the order of their names (so that two saves never wait
// for each other) and held while it lives.
class TModelSave::TLocks {
 public:
  TLocks(std::vector<std::string> Folders, TSaveHost& Host) {
    std::sort(Folders.begin(), Folders.end());
    Folders.erase(std::unique(Folders.begin(), Folders.end()), Folders.end());
    for (const std::string& Folder : Folders) {
      FLocks.push_back(std::make_unique<TFolderLock>(Folder, Host));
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

// ---------------------------------------------------------------------------------------------

TStagedFile::TStagedFile(std::shared_ptr<TSaveStage> Stage, std::string Name, int Fd,
                         std::string ForMessages)
    : FStage(std::move(Stage)),
      FName(std::move(Name)),
      FFd(Fd),
      FForMessages(std::move(ForMessages)) {}

TStagedFile::~TStagedFile() {
  if (FFd >= 0) ::close(FFd);
  if (!FName.empty()) ::unlinkat(FStage->Fd(), FName.c_str(), 0);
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
    FHash.Add(P + Done, static_cast<size_t>(N));
    Done += N;
  }
}

void TStagedFile::Finish() {
  if (FFd < 0) return;
  struct stat St {};
  if (::fsync(FFd) != 0 || ::fstat(FFd, &St) != 0)
    throw EFileError("Cannot write file \"" + FForMessages + "\". " + SaveSystemText(errno));
  FStamp = StampOfStat(St);
  // Its name changes the change time; known once it has one. Its bytes tell it until then.
  FStamp.ChangedNs = 0;
  FStamp.Hash = FHash.Value();
  ::close(FFd);
  FFd = -1;
}

// ---------------------------------------------------------------------------------------------

TModelSave::TModelSave(TWrittenFiles& Record, const std::string& Model, TOptions Options)
    : FRecord(Record), FModel(Model), FKey(WrittenModelKey(Model)), FOptions(std::move(Options)) {
  FFolder = SaveFolderOf(FKey);
  if (FOptions.Host) {
    FHost = FOptions.Host;
  } else {
    FOwnHost = std::make_unique<TSaveWaitingFor>(DefaultWaitSeconds);
    FHost = FOwnHost.get();
  }
  // The model file as it is names what the save replaces; kept as the backup, it names it still.
  if (!FOptions.MakeBackup) FNotCounted.insert(FKey);
  for (const std::string& File : FOptions.OwnMaterialFiles)
    if (!File.empty()) FNotCounted.insert(WrittenFileKey(File));
  try {
    if (!FRecord.RecordFolder().empty()) {
      const int RecordFd = FRecord.OpenRecord(true);
      if (RecordFd < 0) {
        FRecordKept = false;
        FRecordWarning = "Cannot use the record of saved files \"" + FRecord.RecordFolder() +
                         "\". " + SaveSystemText(errno == ELOOP ? ENOTDIR : errno);
      } else {
        // A byte of the lock file in the record's folder, so that every running copy of the
        // program that keeps this record sees it.
        FLockFd = ::openat(RecordFd, SavingLockName,
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        ::close(RecordFd);
        struct stat St {};
        if (FLockFd >= 0 && (::fstat(FLockFd, &St) != 0 || !S_ISREG(St.st_mode))) {
          ::close(FLockFd);
          FLockFd = -1;
        }
      }
    }
    const std::string Busy = "Another save of the file \"" + FModel + "\" is still running.";
    const std::string What = "another save of the file \"" + FModel + "\"";
    int Got = -1;
    if (FLockFd >= 0) {
      const off_t Byte = SavingLockByte(FKey);
      Got = SaveWaitFor(*FHost, What, Busy, [this, Byte] { return LockModelByte(FLockFd, Byte); });
    }
    if (Got != 1) {
      if (FLockFd >= 0) ::close(FLockFd);
      FLockFd = -1;
      // No lock file: the saves of this process exclude each other.
      TSavingInProcess& Saving = SavingInProcess();
      SaveWaitFor(*FHost, What, Busy, [&Saving, this] {
        const std::lock_guard Lock(Saving.Mutex);
        return Saving.Models.insert(FKey).second ? 1 : 0;
      });
      FInProcess = true;
    }
    SweepEndedSaves(FFolder, this);
  } catch (...) {
    if (FLockFd >= 0) ::close(FLockFd);
    throw;
  }
  FRoute.emplace(static_cast<TSaveRouteTarget&>(*this));
}

TModelSave::~TModelSave() {
  FRoute.reset();
  FReplacements.clear();
  FReplaced.clear();
  FStages.clear();
  if (FInProcess) {
    const std::lock_guard Lock(SavingInProcess().Mutex);
    SavingInProcess().Models.erase(FKey);
  }
  if (FLockFd >= 0) ::close(FLockFd);
}

std::shared_ptr<TSaveStage>& TModelSave::StageBeside(const std::string& Key,
                                                     const std::string& ForMessages) {
  // One a folder: a file takes its name by a rename within its own folder.
  const std::string Folder = std::filesystem::path(Key).parent_path().string();
  std::shared_ptr<TSaveStage>& Stage = FStages[Folder];
  if (Stage) return Stage;
  // What ended saves left there first (the model's folder was swept when the save began).
  if (Folder != FFolder) SweepEndedSaves(Folder, this);
  Stage = std::make_shared<TSaveStage>(Folder == FFolder ? FKey : Key, ForMessages);
  // A save that keeps no record notes nothing it moves: its hidden folder names no record.
  const std::string& Record = FRecord.RecordFolder();
  if (!FRecordKept || Record.empty()) return Stage;
  const int Fd = Stage->Create(kStageRecordName, 0600, ForMessages);
  const bool Written =
      ::write(Fd, Record.data(), Record.size()) == static_cast<ssize_t>(Record.size());
  const int Error = errno;
  ::close(Fd);
  if (!Written)
    throw EFileError("Cannot create file \"" + ForMessages + "\". " +
                     SaveSystemText(Error ? Error : ENOSPC));
  return Stage;
}

std::unique_ptr<TStagedFile> TModelSave::Stage(const std::string& For,
                                               const std::string& PermissionsOf) {
  const std::string& Named = For.empty() ? FModel : For;
  const std::shared_ptr<TSaveStage> Stage =
      StageBeside(For.empty() ? FKey : WrittenFileKey(For), Named);
  const std::string Name = "f" + std::to_string(++FStaged);
  const int Fd = Stage->Create(Name, 0600, Named);
  struct stat St {};
  const mode_t Mode =
      !PermissionsOf.empty() && ::stat(PermissionsOf.c_str(), &St) == 0 && S_ISREG(St.st_mode)
          ? (St.st_mode & 07777)
          : SaveNewFileMode();
  if (::fchmod(Fd, Mode) != 0) {
    const int Error = errno;
    ::close(Fd);
    ::unlinkat(Stage->Fd(), Name.c_str(), 0);
    throw EFileError("Cannot create file \"" + Named + "\". " + SaveSystemText(Error));
  }
  return std::unique_ptr<TStagedFile>(new TStagedFile(Stage, Name, Fd, Named));
}

std::optional<TFileStamp> TModelSave::OwnState(const std::string& Key) const {
  const TWrittenFiles::TEntry* E = FRecord.Find(Key);
  if (!FRecordKept || !SaveOnlyModel(E, FKey)) return std::nullopt;
  return StampHolds(AT_FDCWD, Key, E->States);
}

std::optional<TFileStamp> TModelSave::OwnFile(const std::string& File) {
  if (!FRecordKept) return std::nullopt;
  const std::string Key = WrittenFileKey(File);
  FRecord.Load(SaveFolderOf(Key));
  std::optional<TFileStamp> Own = OwnState(Key);
  // A file the save already knows to count as named (below a folder that cannot be listed, beside
  // a model file that cannot be read) no act would replace: the save decides on another name now
  // rather than find that out when it acts, each such find writing the model file again.
  if (Own && KnownNamed({Key, Own->ModifiedNs})) return std::nullopt;
  // With the hash of its bytes, by which the act checks what it takes out.
  if (Own) Own = SaveHashed(Key, *Own);
  if (!Own) return std::nullopt;
  // The numbered backup the save keeps names what the model file names now: not a file a save
  // ended before it replaced the model file left.
  if (FOptions.MakeBackup && !FPlaced && ::access(FKey.c_str(), F_OK) == 0) {
    const TWrittenFiles::TEntry* E = FRecord.Find(Key);
    if (!E->Left || E->ModelWas.Size == kModelUnknown || !(E->ModelWas == ModelStampOf(FKey)))
      return std::nullopt;
  }
  return Own;
}

bool TModelSave::Note(const std::vector<std::string>& Folders) {
  if (!FRecordKept) return false;
  try {
    for (const std::string& Folder : Folders) FRecord.Write(Folder);
    return true;
  } catch (const EFileError& E) {
    // From here on every file is the user's: nothing is replaced or removed, and what the save
    // writes takes free names.
    FRecordKept = false;
    FRecordWarning = E.what();
    // Nothing the save moves from now on is noted: its hidden folders stop naming the record, so
    // that what they hold goes back beside the model should the save end half way.
    for (const auto& [Folder, Stage] : FStages)
      if (Stage) ::unlinkat(Stage->Fd(), kStageRecordName, 0);
    return false;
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

std::optional<std::string> TModelSave::Foreign(const std::string& Folder, int StageFd,
                                               const std::string& Name) const {
  if (Name == kStageRecordName) return std::nullopt;
  struct stat St {};
  if (::fstatat(StageFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  // A link an exchange caught is the user's.
  if (S_ISLNK(St.st_mode)) return Name;
  if (!S_ISREG(St.st_mode)) return std::nullopt;
  // The states the record noted of the file by its identity (a rename keeps it): what a save
  // wrote or decided to remove (its own), and the user's files an exchange took out.
  std::vector<TFileStamp> Own, Users;
  std::string OwnName, UsersName;
  if (FRecordKept) {
    const TFileStamp Id = StampOfStat(St);
    const auto Collect = [&Id](const TWrittenFiles::TEntry& E, const std::vector<TFileStamp>& From,
                               std::vector<TFileStamp>& To, std::string& Noted) {
      for (const TFileStamp& S : From)
        if (S.Device == Id.Device && S.Inode == Id.Inode) {
          To.push_back(S);
          Noted = E.Name;
        }
    };
    try {
      TWrittenFiles::TShard& Shard = FRecord.Load(Folder);
      TWrittenFiles::ReadAll(Shard);
      for (const TWrittenFiles::TEntry& E : Shard.Entries) {
        Collect(E, E.States, Own, OwnName);
        Collect(E, E.TakenOut, Users, UsersName);
      }
    } catch (const EStreamError&) {
      // No record to tell by: it goes back.
      return Name;
    }
  }
  // Only the save's own, in a state noted, goes; the user's goes back under its name, and what
  // the record tells of otherwise under the name it noted.
  if (StampHolds(StageFd, Name, Users)) return UsersName;
  if (StampHolds(StageFd, Name, Own)) return std::nullopt;
  if (!UsersName.empty() || !OwnName.empty()) return !UsersName.empty() ? UsersName : OwnName;
  // A file the save wrote and never acted with (every act notes what it takes out before the
  // move), when the hidden folder names this record. Otherwise it may be one an act took out and
  // another record noted, or one whose note is gone: that one goes back under the name it has
  // here.
  if (Name.starts_with("f") && FRecordKept && !FRecord.RecordFolder().empty() &&
      StageRecordOf(StageFd) == FRecord.RecordFolder())
    return std::nullopt;
  return Name;
}

// ---------------------------------------------------------------------------------------------
// Whether other model files name a file.

const TModelSave::TListing& TModelSave::ListingOf(const std::string& Folder,
                                                  const TFileStamp& Now) {
  // A folder's names change its modification time: unchanged, it is not listed again.
  TListing& L = FListings[Folder];
  if (!(L.Folder == Now && L.Folder.Size >= 0)) {
    L.Folder = Now;
    L.Files = ListModelFiles(Folder);
  }
  return L;
}

bool TModelSave::KnownNamed(const TAsk& Ask) {
  std::vector<std::string> Unread;
  if (NamedByOthers(Ask, Unread, false)) return true;
  // A model file not read yet is read by the act; one the scan cannot even open names every file.
  return std::any_of(Unread.begin(), Unread.end(),
                     [](const std::string& File) { return !ScanCanOpen(File); });
}

const TModelSave::TFolderLook* TModelSave::LookAt(const std::string& Folder) {
  TFolderLook& Look = FLooks[Folder];
  if (Look.Step == FSteps) return Look.Exists ? &Look : nullptr;
  Look = {};
  Look.Step = FSteps;
  struct stat St {};
  if (::stat(Folder.c_str(), &St) != 0 || !S_ISDIR(St.st_mode)) return nullptr;
  Look.Exists = true;
  Look.Device = static_cast<int64_t>(St.st_dev);
  Look.Inode = static_cast<int64_t>(St.st_ino);
  const TListing& L = ListingOf(Folder, StampOfStat(St));
  Look.Listed = L.Files.has_value();
  if (!Look.Listed) return &Look;
  struct stat Model {};
  const bool Own = !FOptions.MakeBackup && ::stat(FKey.c_str(), &Model) == 0;
  for (const std::string& File : *L.Files) {
    std::string Path = Folder == "/" ? "/" + File : Folder + "/" + File;
    if (FNotCounted.contains(Path)) continue;
    // Through a link: the model file it leads to is read.
    struct stat F {};
    if (::stat(Path.c_str(), &F) != 0 || !S_ISREG(F.st_mode)) continue;
    // The model file being saved (unless it is kept as the backup), also by a link to it or by
    // another path to its folder; another name of its file (a hard link) keeps what it names.
    if (Own && F.st_dev == Model.st_dev && F.st_ino == Model.st_ino) {
      std::error_code Error;
      const std::filesystem::path Real = std::filesystem::canonical(Path, Error);
      if (!Error && Real.string() == FKey) continue;
    }
    Look.Files.push_back({std::move(Path), StampOfStat(F)});
    Look.NewestChangeNs = std::max(Look.NewestChangeNs, Look.Files.back().Id.ChangedNs);
  }
  return &Look;
}

std::vector<std::string> TModelSave::NamerFoldersOf(const std::string& Folder) {
  if (!FOtherPaths) {
    const std::filesystem::path AsUsed =
        std::filesystem::absolute(FOptions.AsNamed.empty() ? FModel : FOptions.AsNamed)
            .lexically_normal();
    FOtherPaths = OtherPathsOfFolder(FFolder, AsUsed.parent_path().string());
  }
  std::vector<std::string> Starts{Folder};
  if (Folder == FFolder || (Folder.starts_with(FFolder) && Folder[FFolder.size()] == '/'))
    for (const std::string& Other : *FOtherPaths)
      Starts.push_back(Other + Folder.substr(FFolder.size()));
  std::vector<std::string> Folders;
  for (std::string Dir : Starts) {
    for (;;) {
      if (std::find(Folders.begin(), Folders.end(), Dir) == Folders.end()) Folders.push_back(Dir);
      const std::size_t Slash = Dir.rfind('/');
      if (Slash == std::string::npos || Dir == "/") break;
      Dir.resize(Slash == 0 ? 1 : Slash);
    }
  }
  return Folders;
}

bool TModelSave::NamedByOthers(const TAsk& Ask, std::vector<std::string>& Unread, bool Last) {
  const std::string Name = LowerAsciiText(SaveNameOf(Ask.Key));
  FAskNames.insert(Name);
  const size_t Before = Unread.size();
  // The file's folder and every folder above it: a model file finds a picture below its folder.
  std::vector<std::pair<int64_t, int64_t>> Seen;
  for (const std::string& Dir : NamerFoldersOf(SaveFolderOf(Ask.Key))) {
    const TFolderLook* Look = LookAt(Dir);
    if (Look == nullptr) continue;
    // The same folder by another path.
    const std::pair<int64_t, int64_t> Id{Look->Device, Look->Inode};
    if (std::find(Seen.begin(), Seen.end(), Id) != Seen.end()) continue;
    Seen.push_back(Id);
    // A folder that cannot be listed may hold any model file.
    if (!Look->Listed) return true;
    // A model file not changed since the file was written gave no name to it.
    if (Look->NewestChangeNs < Ask.SinceNs - SinceSlackNs) continue;
    for (const TModelFileLook& File : Look->Files) {
      if (File.Id.ChangedNs < Ask.SinceNs - SinceSlackNs ||
          std::find(FAlso.begin(), FAlso.end(), File.Path) != FAlso.end())
        continue;
      const std::optional<bool> Names = NamesIn(File.Path, File.Id, Name);
      if (!Names) Unread.push_back(File.Path);
      if (Names.value_or(false)) return true;
    }
  }
  return Last && Unread.size() > Before;
}

std::optional<bool> TModelSave::NamesIn(const std::string& Path, const TFileStamp& Id,
                                        const std::string& Name) const {
  const auto Read = FRead.find(Path);
  if (Read == FRead.end() || !(Read->second.Id == Id) || !Read->second.Asked.contains(Name))
    return std::nullopt;
  // A model file that cannot be read names every file.
  return !Read->second.Found || Read->second.Found->contains(Name);
}

bool TModelSave::NamedByModel(const std::string& Key, std::vector<std::string>& Unread, bool Last) {
  const std::string Name = LowerAsciiText(SaveNameOf(Key));
  FAskNames.insert(Name);
  // The model file as it is (whoever wrote it last) and the material files it names.
  std::vector<std::string> Files{FKey};
  Files.insert(Files.end(), FNotCounted.begin(), FNotCounted.end());
  bool Named = false;
  for (const std::string& File : Files) {
    struct stat St {};
    if (::stat(File.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) continue;
    const std::optional<bool> Names = NamesIn(File, StampOfStat(St), Name);
    if (!Names) Unread.push_back(File);
    Named = Named || Names.value_or(Last);
  }
  return Named;
}

void TModelSave::ReadModelFiles(const std::vector<std::string>& Files) {
  if (Files.empty()) return;
  // Read once for every name the save may ask about: the files of this model the record knows
  // in the folders looked at, and the names asked so far.
  for (const auto& [Folder, Listing] : FListings) {
    (void)Listing;
    FRecord.ReadNaming(Folder, FKey);
    for (const TWrittenFiles::TEntry& E : FRecord.ShardOf(Folder).Entries)
      if (std::find(E.Models.begin(), E.Models.end(), FKey) != E.Models.end())
        FAskNames.insert(LowerAsciiText(E.Name));
  }
  for (const auto& [Key, Replacement] : FReplacements) {
    (void)Replacement;
    FAskNames.insert(LowerAsciiText(SaveNameOf(Key)));
  }
  std::vector<std::string> Names(FAskNames.begin(), FAskNames.end());
  TNamesInFiles Scan(Names);
  std::unordered_set<std::string> Done;
  for (const std::string& File : Files) {
    if (!Done.insert(File).second) continue;
    struct stat Before {};
    if (::stat(File.c_str(), &Before) != 0) continue;
    const std::optional<std::vector<bool>> Found = Scan.In(File);
    struct stat After {};
    // Changed while it was read: read again next round.
    if (::stat(File.c_str(), &After) != 0 || !(StampOfStat(After) == StampOfStat(Before))) continue;
    TRead& R = FRead[File];
    R.Id = StampOfStat(Before);
    R.Asked = FAskNames;
    if (!Found) {
      R.Found.reset();
      continue;
    }
    R.Found.emplace();
    for (size_t i = 0; i < Names.size(); ++i)
      if ((*Found)[i]) R.Found->insert(Names[i]);
  }
}

template <class F>
void TModelSave::UnderLocks(const std::vector<std::string>& Folders, F&& Step) {
  for (int Round = 1;; ++Round) {
    std::vector<std::string> Unread;
    {
      const TLocks Locks(Folders, *FHost);
      ++FSteps;
      if (FRecordKept)
        for (const std::string& Folder : Folders) FRecord.Load(Folder);
      if (Step(Locks, Unread, Round >= ReadRounds)) return;
    }
    ReadModelFiles(Unread);
  }
}

// ---------------------------------------------------------------------------------------------
// Acts.

void TModelSave::NoteTakenOut(const std::string& Key, const TFileStamp& Decided, bool Own) {
  if (!FRecordKept) return;
  TWrittenFiles::TEntry& E = FRecord.Note(Key);
  if (!Own) {
    SaveAddState(E.TakenOut, Decided);
    FTakenOut.push_back(Key);
    return;
  }
  // An entry the record lost meanwhile names this model again, so that the note stays.
  if (E.Models.empty() && !E.Many) Noted(E, Key);
  SaveAddState(E.States, Decided);
}

void TModelSave::RemoveAll(std::vector<std::pair<std::string, TFileStamp>>& Remove,
                           const std::vector<std::string>& Folders) {
  for (auto& [Key, Decided] : Remove) {
    // With the hash of its bytes, by which it is checked once moved.
    if (const std::optional<TFileStamp> Hashed = SaveHashed(Key, Decided)) {
      Decided = *Hashed;
      NoteTakenOut(Key, Decided, true);
    }
  }
  // Without the note only what this save put in place itself goes.
  if (!Remove.empty() && !Note(Folders))
    std::erase_if(Remove, [this](const std::pair<std::string, TFileStamp>& R) {
      const auto Put = FExpected.find(R.first);
      return Put == FExpected.end() || Put->second.Kind != TExpected::TKind::Placed;
    });
  for (const auto& [Key, Decided] : Remove) RemoveChecked(Key, Decided);
}

bool TModelSave::RemoveChecked(const std::string& Key, const TFileStamp& Seen) {
  // Checked once moved by its bytes (the move moves its change time): a state noted without
  // them (an older record) gets them now, while the file is still so.
  const std::optional<TFileStamp> Hashed = SaveHashed(Key, Seen);
  if (!Hashed) return false;
  const TFileStamp& Decided = *Hashed;
  // Into the save's own folder, which goes with the save: removing a large file takes time, and
  // a name leaves the folder at once. Without that folder nothing is removed.
  std::shared_ptr<TSaveStage> Stage;
  try {
    Stage = StageBeside(Key, Key);
  } catch (const EFileError&) {
    return false;
  }
  FHost->SaveStep(TSaveStep::Remove);
  const std::string Name = "gone" + std::to_string(++FStaged);
  if (::renameat(AT_FDCWD, Key.c_str(), Stage->Fd(), Name.c_str()) != 0) return false;
  // The move moved its change time: its bytes tell whether it is the file decided on.
  if (StampHolds(Stage->Fd(), Name, {Decided})) return true;
  // Not so: back under its name, or a free one like it when a file took the name meanwhile.
  PutUnderFreeName(Stage->Fd(), Name, Key);
  return false;
}

std::vector<bool> TModelSave::NameAsIs(const std::vector<TAsIs>& Files) {
  std::vector<bool> Done(Files.size(), false);
  if (Files.empty()) return Done;
  std::vector<std::string> Keys;
  for (const TAsIs& F : Files) Keys.push_back(WrittenFileKey(F.File));
  const std::vector<std::string> Folders = SaveFoldersOf(Keys);
  FHost->SaveStep(TSaveStep::AsIs);
  UnderLocks(Folders, [&](const TLocks&, std::vector<std::string>&, bool) {
    for (size_t i = 0; i < Files.size(); ++i) {
      const std::optional<TFileStamp> Now = StampHolds(AT_FDCWD, Keys[i], {Files[i].Seen});
      Done[i] = Now.has_value();
      if (!Done[i]) continue;
      FExpected[Keys[i]] = {TExpected::TKind::AsIs, *Now};
      // A file the record knows (another model's own) is named by this model from now on, so
      // that no save of its own model replaces it meanwhile.
      if (TWrittenFiles::TEntry* E = FRecordKept ? FRecord.Find(Keys[i]) : nullptr) {
        Noted(*E, Keys[i]);
        E->Unnamed = false;
      }
    }
    Note(Folders);
    return true;
  });
  FHost->SaveStep(TSaveStep::Named);
  return Done;
}

std::vector<bool> TModelSave::PlaceNew(const std::vector<TNew>& Files) {
  std::vector<bool> Placed(Files.size(), false);
  if (Files.empty()) return Placed;
  std::vector<std::string> Keys;
  for (const TNew& P : Files) Keys.push_back(WrittenFileKey(P.File));
  const std::vector<std::string> Folders = SaveFoldersOf(Keys);
  FHost->SaveStep(TSaveStep::Place);
  UnderLocks(Folders, [&](const TLocks&, std::vector<std::string>&, bool) {
    if (FRecordKept) {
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
        SaveAddState(E.States, Files[i].Bytes->Stamp());
      }
      Note(Folders);
    }
    std::vector<std::string> Taken;
    for (size_t i = 0; i < Files.size(); ++i) {
      TStagedFile& Bytes = *Files[i].Bytes;
      Placed[i] = RenameIfFree(Bytes.FStage->Fd(), Bytes.FName, Keys[i]);
      if (Placed[i]) {
        Bytes.FName.clear();
        FExpected[Keys[i]] = {TExpected::TKind::Placed, SaveNamedStamp(Keys[i], Bytes.Stamp())};
      } else {
        Taken.push_back(Keys[i]);
      }
    }
    if (!Taken.empty() && FRecordKept) {
      for (const std::string& Key : Taken)
        if (TWrittenFiles::TEntry* E = FRecord.Find(Key)) {
          std::erase(E->Models, FKey);
          FRecord.Changed(Key);
        }
      // Should the note stay, it notes a file that does not hold what it notes: never the
      // save's own.
      Note(Folders);
    }
    return true;
  });
  FHost->SaveStep(TSaveStep::Placed);
  return Placed;
}

void TModelSave::ReplaceWithModel(const std::string& File, const TFileStamp& Seen,
                                  std::unique_ptr<TStagedFile> Bytes) {
  const std::string Key = WrittenFileKey(File);
  FExpected[Key] = {TExpected::TKind::Replaced, Seen};
  FReplacements[Key] = {Seen, std::move(Bytes)};
  FAskNames.insert(LowerAsciiText(SaveNameOf(Key)));
}

bool TModelSave::Replace(const std::string& File, const TFileStamp& Decided, TStagedFile& Bytes,
                         TMayReplace May) {
  const std::string Key = WrittenFileKey(File);
  const std::vector<std::string> Folders{SaveFolderOf(Key)};
  // The exchange checks what it takes out by its bytes.
  const std::optional<TFileStamp> Seen = SaveHashed(Key, Decided);
  if (!Seen) return false;
  bool Done = false;
  UnderLocks(Folders, [&](const TLocks& Locks, std::vector<std::string>& Unread, bool Last) {
    Done = false;
    // Decided now: still the file decided on, and still one the save may replace.
    if (!Locks.Exclusive(Folders.front()) || !StampHolds(AT_FDCWD, Key, {*Seen})) return true;
    if (May == TMayReplace::Own && !OwnState(Key)) return true;
    // Unless the user allowed it, a file another model file names keeps its bytes.
    const bool Named =
        May != TMayReplace::Confirmed && NamedByOthers({Key, Seen->ModifiedNs}, Unread, Last);
    if (!Unread.empty() && !Last) return false;
    if (Named) return true;
    if (FRecordKept) {
      const bool Own = May == TMayReplace::Own || OwnState(Key).has_value();
      TWrittenFiles::TEntry& E = FRecord.Note(Key);
      Noted(E, Key);
      E.Unnamed = false;
      SaveAddState(E.States, Bytes.Stamp());
      NoteTakenOut(Key, *Seen, Own);
      // What the record cannot note is not the model's: only the user's word replaces it then.
      if (!Note(Folders) && May == TMayReplace::Own) return true;
    } else if (May == TMayReplace::Own) {
      return true;
    }
    FHost->SaveStep(TSaveStep::Exchange);
    Done = ExchangeChecked(*FHost, Bytes.FStage->Fd(), Bytes.FName, Key, *Seen, File);
    // The staged file holds the old bytes now: they go with it, once the lock is let go.
    if (Done) FExpected[Key] = {TExpected::TKind::Placed, SaveNamedStamp(Key, Bytes.Stamp())};
    return true;
  });
  return Done;
}

void TModelSave::RemoveOwn(const std::vector<std::string>& Files) {
  if (Files.empty()) return;
  std::vector<std::string> Keys;
  for (const std::string& File : Files) Keys.push_back(WrittenFileKey(File));
  const std::vector<std::string> Folders = SaveFoldersOf(Keys);
  try {
    UnderLocks(Folders, [&](const TLocks& Locks, std::vector<std::string>& Unread, bool Last) {
      std::vector<std::pair<std::string, TFileStamp>> Remove;
      for (const std::string& Key : Keys) {
        if (!Locks.Exclusive(SaveFolderOf(Key))) continue;
        // The record's note, or this save's own knowledge that it put the file there (should the
        // record have lost the note, or be kept no more).
        std::optional<TFileStamp> Own;
        const auto Put = FExpected.find(Key);
        const TWrittenFiles::TEntry* E = FRecordKept ? FRecord.Find(Key) : nullptr;
        if (Put != FExpected.end() && Put->second.Kind == TExpected::TKind::Placed &&
            (E == nullptr || SaveOnlyModel(E, FKey)))
          Own = StampHolds(AT_FDCWD, Key, {Put->second.Stamp});
        if (!Own) Own = OwnState(Key);
        if (Own && !NamedByModel(Key, Unread, Last) &&
            !NamedByOthers({Key, Own->ModifiedNs}, Unread, Last))
          Remove.emplace_back(Key, *Own);
      }
      if (!Unread.empty() && !Last) return false;
      RemoveAll(Remove, Folders);
      if (FRecordKept) {
        for (const std::string& Key : Keys)
          if (TWrittenFiles::TEntry* E = FRecord.Find(Key)) {
            std::erase(E->Models, FKey);
            FRecord.Changed(Key);
          }
        Note(Folders);
      }
      for (const std::string& Key : Keys) FExpected.erase(Key);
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

std::vector<std::string> TModelSave::NamedKeys() const {
  std::vector<std::string> Keys = FNamed;
  for (const std::string& Key : FAlso)
    if (std::find(Keys.begin(), Keys.end(), Key) == Keys.end()) Keys.push_back(Key);
  return Keys;
}

std::vector<std::string> TModelSave::TakeChanged() {
  return std::exchange(FChanged, {});
}

std::unique_ptr<TStagedFile> TModelSave::TakeReplacement(const std::string& File) {
  const std::string Key = WrittenFileKey(File);
  const auto It = FReplacements.find(Key);
  if (It == FReplacements.end()) return nullptr;
  std::unique_ptr<TStagedFile> Bytes = std::move(It->second.Bytes);
  FReplacements.erase(It);
  FExpected.erase(Key);
  return Bytes;
}

bool TModelSave::TakesTarget(const std::string& Target) const {
  return WrittenModelKey(Target) == FKey;
}

std::unique_ptr<TSafeSaveFile> TModelSave::CopyOfModel(TFileStamp& Copied) const {
  struct stat Before {};
  if (::stat(FKey.c_str(), &Before) != 0) return nullptr;
  auto Copy = std::make_unique<TSafeSaveFile>(FKey, FKey, TSaveLink::Replace);
  const int In = ::open(FKey.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (In < 0) throw EFileError("Cannot open file \"" + FModel + "\". " + SaveSystemText(errno));
  std::vector<char> Block(size_t{1} << 20);
  for (;;) {
    const ssize_t N = ::read(In, Block.data(), Block.size());
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      const int Error = errno;
      ::close(In);
      if (N < 0) throw EFileError("Cannot read file \"" + FModel + "\". " + SaveSystemText(Error));
      break;
    }
    Copy->Write(Block.data(), N);
  }
  Copy->Finish();
  Copied = StampOfStat(Before);
  return Copy;
}

std::vector<std::string> TModelSave::ChangedSinceDecided(const std::vector<std::string>& Keys,
                                                         bool Exclusive,
                                                         std::vector<std::string>& Unread,
                                                         bool Last) {
  std::vector<std::string> Changed;
  for (const std::string& Key : Keys) {
    const auto It = FExpected.find(Key);
    if (It == FExpected.end()) continue;
    const bool Still = StampHolds(AT_FDCWD, Key, {It->second.Stamp}).has_value();
    if (It->second.Kind != TExpected::TKind::Replaced) {
      if (!Still) Changed.push_back(Key);
      continue;
    }
    // A replacement also while it is the model's own still and no other model file names it.
    if (!FRecordKept || !Exclusive || !Still || !OwnState(Key) ||
        NamedByOthers({Key, It->second.Stamp.ModifiedNs}, Unread, Last))
      Changed.push_back(Key);
  }
  return Changed;
}

void TModelSave::CommitTarget(TSafeSaveFile& File) {
  const std::vector<std::string> Keys = NamedKeys();
  std::vector<std::string> Folders{FFolder};
  for (const std::string& Key : Keys)
    if (FExpected.contains(Key)) Folders.push_back(SaveFolderOf(Key));
  // A numbered backup is a second link to the model file; a file system without links gets a
  // copy, made before the lock is taken and put in place while the model file is still what was
  // copied.
  const bool Backup = FOptions.MakeBackup && ::access(FKey.c_str(), F_OK) == 0;
  std::unique_ptr<TSafeSaveFile> Copy;
  TFileStamp Copied;
  bool NeedCopy = false;
  FHost->SaveStep(TSaveStep::Commit);
  for (int Round = 1;; ++Round) {
    if (NeedCopy) {
      // Outside the locks: the copy is written and flushed, then takes its name under them.
      Copy = CopyOfModel(Copied);
      NeedCopy = false;
    }
    bool Again = false;
    UnderLocks(Folders, [&](const TLocks& Locks, std::vector<std::string>& Unread, bool Last) {
      FChanged = ChangedSinceDecided(Keys, Locks.Exclusive(FFolder), Unread, Last);
      // A file the model file as it is names takes its new bytes right after the model file,
      // the others right before: a save ended between leaves no model file naming new bytes.
      std::unordered_set<std::string> NamedNow;
      for (const auto& [Key, R] : FReplacements)
        if (NamedByModel(Key, Unread, Last)) NamedNow.insert(Key);
      if (!Unread.empty() && !Last) return false;
      // The model file stays as it was; the caller writes the changed ones anew.
      if (!FChanged.empty()) throw TNamesChanged{};

      // Noted before anything takes its place.
      const TModelStamp ModelBefore = ModelStampOf(FKey);
      std::vector<std::string> Before;
      std::vector<std::string> After;
      std::string BackupName;
      if (FRecordKept) {
        for (const std::string& Key : Keys) {
          TWrittenFiles::TEntry* E = FRecord.Find(Key);
          const auto It = FExpected.find(Key);
          if (E == nullptr && It != FExpected.end() &&
              It->second.Kind == TExpected::TKind::Placed) {
            // The record lost the note of a file this save put in place (it was removed or
            // damaged meanwhile): noted again, as left by this save until it is complete.
            E = &FRecord.Note(Key);
            E->Left = true;
            E->ModelWas = ModelBefore;
            SaveAddState(E->States, It->second.Stamp);
          }
          if (E == nullptr) continue;
          Noted(*E, Key);
          E->Unnamed = false;
        }
        for (auto& [Key, R] : FReplacements) {
          if (std::find(Keys.begin(), Keys.end(), Key) == Keys.end()) continue;
          TWrittenFiles::TEntry& E = FRecord.Note(Key);
          (NamedNow.contains(Key) ? After : Before).push_back(Key);
          SaveAddState(E.States, R.Bytes->Stamp());
          NoteTakenOut(Key, R.Seen, true);
        }
      }
      if (Backup) {
        BackupName = BracketNumberedFileName(FModel, 3);
        if (FRecordKept) {
          const std::string CopyKey = WrittenModelKey(BackupName);
          // The backup names what the model file names; not a file a save ended before the
          // model file was replaced left (the backup is the model file from before it).
          FRecord.ReadNaming(FFolder, FKey);
          for (TWrittenFiles::TEntry& E : FRecord.ShardOf(FFolder).Entries) {
            if (E.Many || std::find(E.Models.begin(), E.Models.end(), FKey) == E.Models.end())
              continue;
            if (E.Left && E.ModelWas.Size != kModelUnknown && E.ModelWas == ModelBefore) continue;
            FRecord.Changed(FFolder + "/" + E.Name);
            if (E.Models.size() >= kWrittenFileMaxModels) {
              E.Many = true;
            } else if (std::find(E.Models.begin(), E.Models.end(), CopyKey) == E.Models.end()) {
              E.Models.push_back(CopyKey);
            }
          }
        }
      }
      if (!Note(Folders) && !FReplacements.empty()) {
        // The new bytes of the model's own files cannot be noted: they take free names.
        for (const auto& [Key, R] : FReplacements) FChanged.push_back(Key);
        throw TNamesChanged{};
      }

      const auto DropBackupNotes = [&] {
        if (BackupName.empty() || !FRecordKept) return;
        const std::string CopyKey = WrittenModelKey(BackupName);
        FRecord.ReadNaming(FFolder, CopyKey);
        for (TWrittenFiles::TEntry& E : FRecord.ShardOf(FFolder).Entries)
          if (std::erase(E.Models, CopyKey) > 0) FRecord.Changed(FFolder + "/" + E.Name);
        Note({FFolder});
      };
      if (Backup) {
        // The model file as it is right now, under a name no file has: a second link to it.
        const int Linked = ::link(FKey.c_str(), BackupName.c_str()) == 0 ? 0 : errno;
        const bool NoLinks = Linked == EPERM || Linked == ENOTSUP || Linked == EOPNOTSUPP ||
                             Linked == EXDEV || Linked == EMLINK || Linked == ENOSYS;
        bool Made = Linked == 0;
        if (NoLinks && Copy) {
          // The copy, while the model file is still what was copied and the name is free.
          Made = StampHolds(AT_FDCWD, FKey, {Copied}) && Copy->CommitNew(BackupName);
          if (Made) Copy.reset();
        }
        if (!Made) {
          DropBackupNotes();
          // The name was taken meanwhile, or the file changed since it was copied (or there is
          // no copy yet): the next name, or another copy.
          if ((Linked == EEXIST || NoLinks) && Round < 100) {
            NeedCopy = NoLinks;
            Again = true;
            return true;
          }
          throw EFileError("Cannot make the backup \"" + BackupName + "\". " +
                           SaveSystemText(Linked));
        }
      }
      const auto DropBackup = [&] {
        if (BackupName.empty()) return;
        ::unlink(BackupName.c_str());
        DropBackupNotes();
      };
      const auto Exchange = [&](const std::string& Key) {
        TReplacement& R = FReplacements[Key];
        FHost->SaveStep(TSaveStep::Exchange);
        return ExchangeChecked(*FHost, R.Bytes->FStage->Fd(), R.Bytes->FName, Key, R.Seen, Key);
      };
      try {
        for (const std::string& Key : Before)
          if (!Exchange(Key)) FChanged.push_back(Key);
        // A file that was not the one decided on went back: the model file stays as it was.
        if (!FChanged.empty()) throw TNamesChanged{};
        FHost->SaveStep(TSaveStep::Model);
        File.PlaceOver();
      } catch (...) {
        DropBackup();
        throw;
      }
      FPlaced = true;
      FBackup = BackupName;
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
        const bool Made =
            std::find(FChanged.begin(), FChanged.end(), It->first) == FChanged.end() &&
            std::find(Keys.begin(), Keys.end(), It->first) != Keys.end();
        if (!Made) {
          ++It;
          continue;
        }
        FExpected[It->first] = {TExpected::TKind::Placed,
                                SaveNamedStamp(It->first, It->second.Bytes->Stamp())};
        // Its staged name holds the old bytes now: they go once the lock is let go.
        FReplaced.push_back(std::move(It->second.Bytes));
        It = FReplacements.erase(It);
      }
      return true;
    });
    if (!Again) return;
  }
}

void TModelSave::Complete() {
  if (!FPlaced || !FRecordKept) return;
  const std::vector<std::string> Keys = NamedKeys();
  std::vector<std::string> Folders{FFolder};
  for (const std::string& Key : Keys) Folders.push_back(SaveFolderOf(Key));
  for (const std::string& Key : FTakenOut) Folders.push_back(SaveFolderOf(Key));
  try {
    UnderLocks(Folders, [&](const TLocks& Locks, std::vector<std::string>& Unread, bool Last) {
      // What ended saves of this model left and no model file names goes: not the model file
      // in place either, whoever wrote it last (a save ended before its last rename).
      std::vector<std::pair<std::string, TFileStamp>> Remove;
      FRecord.ReadNaming(FFolder, FKey);
      for (const TWrittenFiles::TEntry& E : FRecord.ShardOf(FFolder).Entries) {
        if (!E.Left || !SaveOnlyModel(&E, FKey)) continue;
        const std::string Key = FFolder + "/" + E.Name;
        if (!Locks.Exclusive(FFolder) || !SaveGivenExtension(E.Name) ||
            std::find(Keys.begin(), Keys.end(), Key) != Keys.end())
          continue;
        struct stat St {};
        if (::lstat(Key.c_str(), &St) != 0 || St.st_uid != ::geteuid()) continue;
        const std::optional<TFileStamp> Left = StampHolds(AT_FDCWD, Key, E.States);
        if (Left && !NamedByModel(Key, Unread, Last) &&
            !NamedByOthers({Key, Left->ModifiedNs}, Unread, Last))
          Remove.emplace_back(Key, *Left);
      }
      if (!Unread.empty() && !Last) return false;
      // What the model file names is its own as it is now.
      for (const std::string& Key : Keys) {
        TWrittenFiles::TEntry* E = FRecord.Find(Key);
        if (E == nullptr) continue;
        FRecord.Changed(Key);
        // As this save put it there (its change time known), or as a save wrote it.
        std::vector<TFileStamp> States = E->States;
        if (const auto It = FExpected.find(Key);
            It != FExpected.end() && It->second.Kind == TExpected::TKind::Placed)
          States.insert(States.begin(), It->second.Stamp);
        const std::optional<TFileStamp> Now = StampHolds(AT_FDCWD, Key, States);
        if (!Now) {
          // Not as a save wrote it: the user's now.
          std::erase(E->Models, FKey);
          continue;
        }
        E->States = {*Now};
        E->Left = false;
        E->Unnamed = false;
        E->ModelWas = {kModelUnknown, 0};
      }
      FRecord.ReadNaming(FFolder, FKey);
      for (TWrittenFiles::TEntry& E : FRecord.ShardOf(FFolder).Entries) {
        if (E.Left || E.Unnamed || !SaveOnlyModel(&E, FKey)) continue;
        const std::string Key = FFolder + "/" + E.Name;
        if (std::find(Keys.begin(), Keys.end(), Key) != Keys.end()) continue;
        // The model file names it no more.
        E.Unnamed = true;
        FRecord.Changed(Key);
      }
      // The user's files the save's exchanges took out go with it.
      for (const std::string& Key : FTakenOut)
        if (TWrittenFiles::TEntry* E = FRecord.Find(Key)) {
          E->TakenOut.clear();
          FRecord.Changed(Key);
        }
      RemoveAll(Remove, Folders);
      for (const auto& [Key, Decided] : Remove) {
        // Gone, or put back as not what was decided on: the user's either way.
        if (TWrittenFiles::TEntry* E = FRecord.Find(Key)) {
          E->Models.clear();
          E->Left = false;
          FRecord.Changed(Key);
        }
      }
      Note(Folders);
      return true;
    });
  } catch (const EStreamError& E) {
    // The model file is in place and names what it should; what could not be noted only keeps
    // files the next save would have taken back.
    if (FRecordWarning.empty()) FRecordWarning = E.what();
  }
}
