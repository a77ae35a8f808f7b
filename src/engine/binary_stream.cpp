#include "engine/binary_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string_view>
#include <system_error>

#include "engine/worker_threads.h"

namespace {

QString LocalFileName(const std::string& fileName) {
  return QFile::decodeName(QByteArray(fileName.data(), static_cast<qsizetype>(fileName.size())));
}

std::string ErrorText(const QFileDevice& f) {
  return f.errorString().toStdString();
}

}  // namespace

namespace {

std::string FileReadError(const std::string& fileName, const std::string& reason) {
  return "Cannot read file \"" + fileName + "\". " + reason;
}

// Reads [offset, offset + size) of fd into data; an empty text when all of it was read, else why
// not. Never throws: it runs on the reader's threads.
std::string ReadFileSlice(int fd, uint8_t* data, std::size_t offset, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, data + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::generic_category().message(errno);
    }
    if (n == 0) return "The file became shorter while it was read.";
    got += static_cast<std::size_t>(n);
  }
  return std::string();
}

// Slices of a large read, each read by a thread of its own: the fresh pages of the buffer are
// cleared and filled by the threads in parallel, which is most of the cost of reading a cached
// file. Slices are whole huge pages, so that no two threads fault the same page.
constexpr std::size_t FileSliceBytes = std::size_t{8} << 20;

// Opens the file, checks its size against maxBytes and reads it into the buffer that
// allocate(size) returns.
template <class F>
void ReadWholeFile(const std::string& fileName, int64_t maxBytes, F&& allocate) {
  QFile f(LocalFileName(fileName));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    throw EFileError("Cannot open file \"" + fileName + "\". " + ErrorText(f));
  }
  const int64_t size = f.size();
  // Sequential files (pipes) report 0; their length shows only while reading.
  if (size > maxBytes) {
    throw EFileError("File \"" + fileName + "\" is too large (" + std::to_string(size) +
                     " bytes, at most " + std::to_string(maxBytes) + ")");
  }
  ReadOpenFile(f.handle(), fileName, allocate(static_cast<std::size_t>(size)),
               static_cast<std::size_t>(size));
}

}  // namespace

void ReadOpenFile(int fd, const std::string& fileName, uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::size_t threads =
      std::max<std::size_t>(std::min(WorkerThreads(), size / FileSliceBytes), 1);
  // Slice boundaries on huge pages: the buffer of a large read starts on one.
  const std::size_t sliceBytes =
      ((size / threads + LargeBlockBytes - 1) / LargeBlockBytes) * LargeBlockBytes;
  std::vector<std::string> errors(threads);
  const auto readSlice = [&](std::size_t i) {
    const std::size_t offset = std::min(size, i * sliceBytes);
    const std::size_t count =
        i + 1 == threads ? size - offset : std::min(sliceBytes, size - offset);
    errors[i] = ReadFileSlice(fd, data + offset, offset, count);
  };
  RunOnThreads(threads, threads, readSlice);
  for (const std::string& error : errors)
    if (!error.empty()) throw EFileError(FileReadError(fileName, error));
  // A file that grew while it was read has bytes the buffer lacks.
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size != static_cast<off_t>(size)) {
    throw EFileError(FileReadError(fileName, "The file changed its size while it was read."));
  }
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName, int64_t maxBytes) {
  std::vector<uint8_t> bytes;
  ReadWholeFile(fileName, maxBytes, [&](std::size_t size) {
    ReserveLarge(bytes, size);
    bytes.resize(size);
    return bytes.data();
  });
  return bytes;
}

TLargeBuffer ReadFileBuffer(const std::string& fileName, int64_t maxBytes) {
  TLargeBuffer bytes;
  ReadWholeFile(fileName, maxBytes, [&](std::size_t size) {
    bytes = TLargeBuffer(size);
    return bytes.data();
  });
  return bytes;
}

// ---------------------------------------------------------------------------------------------

TBinaryReader::TBinaryReader(const uint8_t* data, int64_t size, int64_t baseOffset)
    : FData(data), FSize(size > 0 ? size : 0), FBase(baseOffset) {}

TBinaryReader::TBinaryReader(std::span<const uint8_t> bytes)
    : TBinaryReader(bytes.data(), static_cast<int64_t>(bytes.size())) {}

TBinaryReader::TBinaryReader(const std::vector<uint8_t>& bytes)
    : TBinaryReader(bytes.data(), static_cast<int64_t>(bytes.size())) {}

TBinaryReader::TBinaryReader(const std::string& bytes)
    : TBinaryReader(reinterpret_cast<const uint8_t*>(bytes.data()),
                    static_cast<int64_t>(bytes.size())) {}

TBinaryReader::TBinaryReader(const TLargeBuffer& bytes)
    : TBinaryReader(bytes.data(), static_cast<int64_t>(bytes.size())) {}

TBinaryReader::TBinaryReader(const QByteArray& bytes)
    : TBinaryReader(reinterpret_cast<const uint8_t*>(bytes.constData()),
                    static_cast<int64_t>(bytes.size())) {}

void TBinaryReader::Need(int64_t n) const {
  if (n < 0 || n > FSize - FPos) {
    throw EReadError("Unexpected end of data (" + std::to_string(n) + " bytes needed, " +
                         std::to_string(FSize - FPos) + " left)",
                     AbsolutePosition());
  }
}

void TBinaryReader::Seek(int64_t pos) {
  if (pos < 0 || pos > FSize) {
    throw EReadError(
        "Seek to " + std::to_string(pos) + " outside data of " + std::to_string(FSize) + " bytes",
        AbsolutePosition());
  }
  FPos = pos;
}

void TBinaryReader::Skip(int64_t n) {
  Need(n);
  FPos += n;
}

void TBinaryReader::ReadBuffer(void* dest, int64_t n) {
  Need(n);
  if (n > 0) std::memcpy(dest, FData + FPos, static_cast<std::size_t>(n));
  FPos += n;
}

std::span<const uint8_t> TBinaryReader::ReadSpan(int64_t n) {
  Need(n);
  const std::span<const uint8_t> out(FData + FPos, static_cast<std::size_t>(n));
  FPos += n;
  return out;
}

std::vector<uint8_t> TBinaryReader::ReadBytes(int64_t n) {
  Need(n);
  std::vector<uint8_t> out(FData + FPos, FData + FPos + n);
  FPos += n;
  return out;
}

std::string TBinaryReader::ReadChars(int64_t n) {
  Need(n);
  std::string out(reinterpret_cast<const char*>(FData + FPos), static_cast<std::size_t>(n));
  FPos += n;
  return out;
}

std::string TBinaryReader::ReadString() {
  const int64_t start = AbsolutePosition();
  const int32_t len = ReadInt32();
  if (len < 0 || len > Remaining()) {
    FPos -= 4;  // leave the reader at the string, so the caller sees where it failed
    throw EReadError("Invalid string length " + std::to_string(len) + " (" +
                         std::to_string(Remaining() - 4) + " bytes left)",
                     start);
  }
  return ReadChars(len);
}

void TBinaryReader::CheckCount(int64_t count, int64_t elementSize) const {
  const bool bad =
      count < 0 || elementSize < 0 || (elementSize > 0 && count > (FSize - FPos) / elementSize);
  if (bad) {
    throw EReadError("Invalid count " + std::to_string(count) + " of " +
                         std::to_string(elementSize) + "-byte items (" +
                         std::to_string(FSize - FPos) + " bytes left)",
                     AbsolutePosition());
  }
}

TBinaryReader TBinaryReader::SubReader(int64_t size) {
  if (size < 0 || size > Remaining()) {
    throw EReadError("Chunk of " + std::to_string(size) + " bytes runs past the end of data (" +
                         std::to_string(Remaining()) + " bytes left)",
                     AbsolutePosition());
  }
  TBinaryReader sub(FData + FPos, size, FBase + FPos);
  FPos += size;
  return sub;
}

// ---------------------------------------------------------------------------------------------

void TBinaryWriter::Reserve(int64_t bytes) {
  if (bytes > 0) ReserveLarge(FData, static_cast<std::size_t>(bytes));
}

uint8_t* TBinaryWriter::Extend(int64_t n) {
  const std::size_t at = FData.size();
  if (n > 0) {
    Grow(static_cast<std::size_t>(n));
    FData.resize(at + static_cast<std::size_t>(n));
  }
  return FData.data() + at;
}

void TBinaryWriter::WriteBuffer(const void* data, int64_t n) {
  if (n <= 0) return;
  Grow(static_cast<std::size_t>(n));
  const auto* p = static_cast<const uint8_t*>(data);
  FData.insert(FData.end(), p, p + n);
}

void TBinaryWriter::WriteString(std::string_view s) {
  if (s.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw EStreamError("String of " + std::to_string(s.size()) + " bytes is too long to write");
  }
  WriteInt32(static_cast<int32_t>(s.size()));
  WriteChars(s);
}

int64_t TBinaryWriter::Reserve32() {
  const int64_t pos = Position();
  WriteInt32(0);
  return pos;
}

void TBinaryWriter::Patch32(int64_t pos, int32_t value) {
  PatchBytes(pos, &value, 4);
}

void TBinaryWriter::PatchBytes(int64_t pos, const void* data, int64_t n) {
  if (pos < 0 || n < 0 || n > Size() - pos) {
    throw std::out_of_range("Patch of " + std::to_string(n) + " bytes at " + std::to_string(pos) +
                            " outside the written " + std::to_string(Size()) + " bytes");
  }
  if (n > 0) std::memcpy(FData.data() + pos, data, static_cast<std::size_t>(n));
}

void TBinaryWriter::SaveToFile(const std::string& fileName) const {
  SaveBytesSafely(fileName, FData.data(), Size());
}

void WriteAllBytes(QIODevice& out, const void* data, int64_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // A full disk first takes part of a block and names its reason only at the next try.
    const qint64 n = out.write(p, size);
    if (n <= 0) {
      // A file opened by its handle (a TSafeSaveFile's) knows its name by the object's name.
      const auto* file = qobject_cast<const QFileDevice*>(&out);
      QString name = file ? file->fileName() : QString();
      if (name.isEmpty()) name = out.objectName();
      throw EFileError("Cannot write file \"" + QFile::encodeName(name).toStdString() + "\". " +
                       out.errorString().toStdString());
    }
    p += n;
    size -= n;
  }
}

namespace {

std::string SystemErrorText(int error) {
  return std::system_category().message(error);
}

// The file a save replaces: a symbolic link is followed, so that the link stays.
std::string SaveTarget(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  char* real = ::realpath(fileName.c_str(), nullptr);
  if (real == nullptr) return fileName;
  std::string target(real);
  std::free(real);
  return target;
}

// What a file that is no regular file is, for the message that refuses to replace it; empty for
// a regular file, a symbolic link and a name that is free.
const char* SpecialFileKind(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0) return "";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "";
}

// A save replaces files, never a device, a pipe, a socket or a folder at that name.
void RefuseSpecialTarget(const std::string& target, const std::string& fileName) {
  const std::string kind = SpecialFileKind(target);
  if (!kind.empty())
    throw EFileError("Cannot replace file \"" + fileName + "\". It is " + kind + ", not a file.");
}

}  // namespace

void RefuseSpecialSaveTarget(const std::string& fileName) {
  RefuseSpecialTarget(SaveTarget(fileName), fileName);
}

std::vector<uint8_t> ReadRegularFileBytes(const std::string& fileName, int64_t maxBytes) {
  // Opened without waiting (a pipe would wait for a writer), then looked at.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw EFileError("Cannot open file \"" + fileName + "\". " +
                     std::generic_category().message(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    const std::string kind = SpecialFileKind(SaveTarget(fileName));
    throw EFileError("Cannot open file \"" + fileName + "\". It is " +
                     (kind.empty() ? std::string("no regular file") : kind + ", not a file") + ".");
  }
  if (info.st_size > maxBytes) {
    ::close(fd);
    throw EFileError("File \"" + fileName + "\" is too large (" + std::to_string(info.st_size) +
                     " bytes, at most " + std::to_string(maxBytes) + ")");
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  try {
    ReadOpenFile(fd, fileName, bytes.data(), bytes.size());
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return bytes;
}

namespace {

// The permissions a new file gets from the process's mask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A save's stage is named "." + a name + ".~save-" + six letters or digits (mkdtemp's) and holds
// the mark file: a name of that form alone is no mark, a user may give it to a file of their own.
constexpr std::string_view SaveStageMarker = ".~save-";
constexpr std::size_t SaveStageRandomChars = 6;
constexpr const char* SaveStageMarkName = "vexmo3d-save";
constexpr std::string_view SaveStageMark = "A folder of a Vexmo3D save, removed when the save ends.\n";

// The stage's name beside target: the folder, and the name up to the random characters.
struct TSaveStageName {
  std::string Folder;  // the target's folder, without a final "/" (but "/" itself)
  std::string Prefix;
};

TSaveStageName SaveStageNameOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  TSaveStageName name;
  name.Folder = slash == std::string::npos ? std::string(".")
                : slash == 0               ? std::string("/")
                                           : target.substr(0, slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // A name near the system's length limit is shortened, so that the folder can be made.
  constexpr std::size_t maxName = 255;
  const std::size_t extra = 1 + SaveStageMarker.size() + SaveStageRandomChars;
  if (base.size() + extra > maxName) base.resize(maxName - extra);
  name.Prefix = "." + base + std::string(SaveStageMarker);
  return name;
}

bool IsSaveStageName(std::string_view name) {
  if (name.size() < 1 + SaveStageMarker.size() + SaveStageRandomChars || name.front() != '.')
    return false;
  const std::size_t mark = name.size() - SaveStageRandomChars - SaveStageMarker.size();
  if (name.substr(mark, SaveStageMarker.size()) != SaveStageMarker) return false;
  for (char c : name.substr(name.size() - SaveStageRandomChars))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Whether the open folder holds the mark of a save's stage, byte for byte.
bool HoldsStageMark(int folderFd) {
  const int fd =
      ::openat(folderFd, SaveStageMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char bytes[128];
  struct stat st {};
  bool marked = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size == static_cast<off_t>(SaveStageMark.size())) {
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    marked = n == static_cast<ssize_t>(SaveStageMark.size()) &&
             std::string_view(bytes, static_cast<std::size_t>(n)) == SaveStageMark;
  }
  ::close(fd);
  return marked;
}

// The names the open folder holds.
std::vector<std::string> StageFiles(int folderFd) {
  std::vector<std::string> names;
  DIR* dir = ::fdopendir(::dup(folderFd));
  if (dir == nullptr) return names;
  // The copy shares the folder's place: from its start, also after an earlier listing.
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes what the open folder holds: files and links (a stage holds no folders).
void EmptyStage(int folderFd) {
  for (const std::string& name : StageFiles(folderFd)) {
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
      ::unlinkat(folderFd, name.c_str(), 0);
  }
}

}  // namespace

TSaveStage::TSaveStage(const std::string& Target, const std::string& ForMessages) {
  const TSaveStageName name = SaveStageNameOf(Target);
  std::string folder = name.Folder + "/" + name.Prefix + std::string(SaveStageRandomChars, 'X');
  if (::mkdtemp(folder.data()) == nullptr)
    throw EFileError("Cannot create file \"" + ForMessages + "\". " + SystemErrorText(errno));
  FFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (FFd < 0) {
    const int error = errno;
    ::rmdir(folder.c_str());
    throw EFileError("Cannot create file \"" + ForMessages + "\". " + SystemErrorText(error));
  }
  FPath = folder;
  // Held while the save runs: no other save takes it for what an ended save left.
  ::flock(FFd, LOCK_EX | LOCK_NB);
  // The mark; a folder left without it (the save was ended right here) stays the user's.
  const int mark = ::openat(FFd, SaveStageMarkName,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool written = mark >= 0 && ::write(mark, SaveStageMark.data(), SaveStageMark.size()) ==
                                        static_cast<ssize_t>(SaveStageMark.size());
  const int error = errno;
  if (mark >= 0) ::close(mark);
  if (!written) {
    ::unlinkat(FFd, SaveStageMarkName, 0);
    ::rmdir(FPath.c_str());
    ::close(FFd);
    throw EFileError("Cannot create file \"" + ForMessages + "\". " +
                     SystemErrorText(error ? error : ENOSPC));
  }
}

TSaveStage::~TSaveStage() {
  if (FFd < 0) return;
  EmptyStage(FFd);
  ::rmdir(FPath.c_str());
  ::close(FFd);
  FFd = -1;
}

int TSaveStage::Create(const std::string& Name, unsigned Mode,
                       const std::string& ForMessages) const {
  const int fd = ::openat(FFd, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(Mode));
  if (fd < 0)
    throw EFileError("Cannot create file \"" + ForMessages + "\". " + SystemErrorText(errno));
  return fd;
}

void SweepEndedSaves(const std::string& Folder, const TStageJudge* Judge) {
  DIR* dir = ::opendir(Folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir))
    if ((entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) && IsSaveStageName(entry->d_name))
      found.emplace_back(entry->d_name);
  ::closedir(dir);
  const time_t now = ::time(nullptr);
  for (const std::string& name : found) {
    const std::string path = Folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Only this user's, a few seconds old (a save takes its lock right after it made the folder)
    // and held by no save that still runs, and marked as a save's.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && now - st.st_mtime >= 3 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && HoldsStageMark(fd)) {
      // What a save writes itself: its mark and a TSafeSaveFile's file, never anything an act
      // moved there.
      bool judged = true;
      for (const std::string& file : StageFiles(fd)) {
        if (file == SaveStageMarkName || file == "file") continue;
        if (Judge == nullptr) {
          judged = false;
          break;
        }
        // One that cannot be put back keeps the stage.
        if (const std::optional<std::string> back = Judge->Foreign(Folder, fd, file))
          judged = judged && !PutUnderFreeName(fd, file, Folder + "/" + *back).empty();
      }
      if (judged) {
        EmptyStage(fd);
        ::rmdir(path.c_str());
      }
    }
    ::close(fd);
  }
}

bool RenameIfFree(int FromDir, const std::string& From, const std::string& To) {
  if (::renameat2(FromDir, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    throw EFileError("Cannot create file \"" + To + "\". " + SystemErrorText(errno));
  // A file system that cannot rename without replacing: a second link fails as well when the
  // name is taken.
  if (::linkat(FromDir, From.c_str(), AT_FDCWD, To.c_str(), 0) == 0) {
    ::unlinkat(FromDir, From.c_str(), 0);
    return true;
  }
  if (errno == EEXIST) return false;
  // Nor links (a FAT stick): the name is looked at right before the rename.
  struct stat st {};
  if (::lstat(To.c_str(), &st) == 0 || errno != ENOENT) return false;
  if (::renameat(FromDir, From.c_str(), AT_FDCWD, To.c_str()) != 0)
    throw EFileError("Cannot create file \"" + To + "\". " + SystemErrorText(errno));
  return true;
}

std::string PutUnderFreeName(int FromDir, const std::string& From, const std::string& Wanted) {
  const std::size_t slash = Wanted.rfind('/');
  const std::string folder = Wanted.substr(0, slash + 1);
  const std::string base = Wanted.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  const bool hasExt = dot != std::string::npos && dot > 0;
  const std::string stem = hasExt ? base.substr(0, dot) : base;
  const std::string ext = hasExt ? base.substr(dot) : std::string();
  try {
    for (int n = 1; n < 10000; ++n) {
      const std::string to = n == 1 ? Wanted : folder + stem + "_" + std::to_string(n) + ext;
      if (RenameIfFree(FromDir, From, to)) return to;
    }
  } catch (const EFileError&) {
  }
  return {};
}

namespace {

// The route of this thread's save, if any.
thread_local TSaveRouteTarget* SaveRouteOfThread = nullptr;

}  // namespace

// Written with the system's calls rather than QSaveFile, whose failed writes report "Unknown
// error": the user is told why, a full disk included.
TSafeSaveFile::TSafeSaveFile(const std::string& fileName, const std::string& permissionsOf,
                             TSaveLink link)
    : FFileName(fileName),
      FTarget(link == TSaveLink::WriteThrough ? SaveTarget(fileName) : fileName) {
  RefuseSpecialTarget(FTarget, FFileName);
  const TSaveStageName name = SaveStageNameOf(FTarget);
  // A save that routes this target swept its folder when it began, judging what it found: a
  // crowded folder is listed once a save.
  if (SaveRouteOfThread == nullptr || !SaveRouteOfThread->TakesTarget(FTarget))
    SweepEndedSaves(name.Folder);
  FStage = std::make_unique<TSaveStage>(FTarget, FFileName);
  FTemp = FStage->Path() + "/file";
  FFd = FStage->Create("file", 0600, FFileName);
  struct stat st {};
  const std::string& modeOf = permissionsOf.empty() ? FTarget : permissionsOf;
  // A link that is replaced gives no permissions: the new file takes the usual ones.
  const bool linkReplaced = permissionsOf.empty() && link == TSaveLink::Replace &&
                            ::lstat(FTarget.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  const mode_t mode = !linkReplaced && ::stat(modeOf.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                          ? (st.st_mode & 07777)
                          : NewFileMode();
  if (::fchmod(FFd, mode) != 0) {
    // The destructor does not run for an object that was never made.
    const int error = errno;
    ::close(FFd);
    FStage.reset();
    Fail("Cannot create file", error);
  }
}

TSafeSaveFile::~TSafeSaveFile() {
  FDevice.reset();
  if (FFd >= 0) ::close(FFd);
  // The stage goes with what is left in it.
  FStage.reset();
}

QIODevice& TSafeSaveFile::Device() {
  if (!FDevice) {
    FDevice = std::make_unique<QFile>();
    FDevice->setObjectName(LocalFileName(FFileName));
    // Unbuffered: the writers hand over large blocks, and a failing write reports its reason
    // at once (a buffered one reports it only when the buffer is flushed).
    if (!FDevice->open(FFd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                       QFileDevice::DontCloseHandle)) {
      throw EFileError("Cannot create file \"" + FFileName + "\". " + ErrorText(*FDevice));
    }
  }
  return *FDevice;
}

void TSafeSaveFile::Write(const void* data, int64_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (int64_t done = 0; done < size;) {
    const auto chunk = static_cast<std::size_t>(std::min<int64_t>(size - done, int64_t{1} << 30));
    const ssize_t n = ::write(FFd, p + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail("Cannot write file", n == 0 ? EIO : errno);
    }
    done += n;
  }
}

void TSafeSaveFile::Finish() {
  if (FFinished) return;
  FDevice.reset();
  // A full disk may show only when the data reaches it.
  if (FFlush && ::fsync(FFd) != 0) Fail("Cannot write file", errno);
  FFinished = true;
}

TSaveRoute::TSaveRoute(TSaveRouteTarget& target) : FBefore(SaveRouteOfThread) {
  SaveRouteOfThread = &target;
}

TSaveRoute::~TSaveRoute() {
  SaveRouteOfThread = FBefore;
}

void TSafeSaveFile::Commit() {
  Finish();
  if (SaveRouteOfThread != nullptr && SaveRouteOfThread->TakesTarget(FTarget)) {
    SaveRouteOfThread->CommitTarget(*this);
    if (!FCommitted) Fail("Cannot replace file", EAGAIN);
    return;
  }
  PlaceOver();
}

void TSafeSaveFile::PlaceOver() {
  Finish();
  // What took the name meanwhile is looked at again right before the rename.
  RefuseSpecialTarget(FTarget, FFileName);
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail("Cannot replace file", errno);
  Placed();
}

bool TSafeSaveFile::CommitNew(const std::string& fileName) {
  Finish();
  if (::renameat2(AT_FDCWD, FTemp.c_str(), AT_FDCWD, fileName.c_str(), RENAME_NOREPLACE) == 0) {
    Placed();
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    throw EFileError("Cannot create file \"" + fileName + "\". " + SystemErrorText(errno));
  // A file system that cannot rename without replacing: a second link to the file fails as well
  // when the name is taken.
  if (::link(FTemp.c_str(), fileName.c_str()) == 0) {
    ::unlink(FTemp.c_str());
    Placed();
    return true;
  }
  if (errno == EEXIST) return false;
  // Nor links (a FAT stick): the name is looked at right before the rename.
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) == 0) return false;
  if (::rename(FTemp.c_str(), fileName.c_str()) != 0)
    throw EFileError("Cannot create file \"" + fileName + "\". " + SystemErrorText(errno));
  Placed();
  return true;
}

void TSafeSaveFile::Placed() {
  FCommitted = true;
  // Flushed already (Finish): nothing of the file is left for the close to report.
  ::close(FFd);
  FFd = -1;
  FStage.reset();
}

void TSafeSaveFile::Fail(const char* what, int error) const {
  throw EFileError(std::string(what) + " \"" + FFileName + "\". " + SystemErrorText(error));
}

void SaveFileSafely(const std::string& fileName, const std::function<void(QIODevice&)>& write) {
  TSafeSaveFile file(fileName);
  // When write throws, the file is dropped without commit: the temporary file goes, the target
  // stays.
  write(file.Device());
  file.Commit();
}

void SaveBytesSafely(const std::string& fileName, const uint8_t* data, int64_t size) {
  TSafeSaveFile file(fileName);
  file.Write(data, size);
  file.Commit();
}

void CopyFileSafely(const std::string& source, const std::string& target) {
  TSafeSaveFile out(target, source);
  QFile in(LocalFileName(source));
  if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    throw EFileError("Cannot open file \"" + source + "\". " + ErrorText(in));
  }
  std::vector<uint8_t> block(std::size_t{1} << 20);
  for (;;) {
    const qint64 n =
        in.read(reinterpret_cast<char*>(block.data()), static_cast<qint64>(block.size()));
    if (n < 0) throw EFileError(FileReadError(source, ErrorText(in)));
    if (n == 0) break;
    out.Write(block.data(), n);
  }
  out.Commit();
}
