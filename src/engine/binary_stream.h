#pragma once

// The one way the program reads and writes binary data. Files are read whole into memory (up to
// a size limit) and parsed through TBinaryReader, a view over a byte range whose every read is
// checked: running past the end throws EReadError with the offset, counts are checked against
// the bytes left before anything is allocated, and a chunk is read through a sub-reader that is
// bounded by the chunk. Writers append to TBinaryWriter's buffer and save it in one go through
// a temporary file that replaces the target only when everything was written.
//
// Numbers are little-endian, as most files store them (the ...BE reads take big-endian ones);
// strings are a signed 32-bit byte count followed by that many bytes.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/large_memory.h"

class QByteArray;
class QFile;
class QIODevice;

static_assert(std::endian::native == std::endian::little,
              "the binary reader and writer copy little-endian data as it is");

// Base of the errors of reading and writing binary data.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Malformed or truncated input: a read past the end, an impossible count or string length.
// Offset is the absolute offset in the data where the failing read began.
class EReadError : public EStreamError {
 public:
  EReadError(const std::string& what, int64_t offset)
      : EStreamError(what + " at offset " + std::to_string(offset)), FOffset(offset) {}
  int64_t Offset() const { return FOffset; }

 private:
  int64_t FOffset;
};

// A file that cannot be opened, read or written.
class EFileError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// Default upper bound of a file read whole into memory.
inline constexpr int64_t DefaultMaxFileBytes = int64_t{1} << 30;

// Reads the whole file; throws EFileError when it cannot be opened or read, or when it is larger
// than maxBytes. File names are the program's 8-bit strings in the local file-name encoding.
std::vector<uint8_t> ReadFileBytes(const std::string& fileName,
                                   int64_t maxBytes = DefaultMaxFileBytes);
// The same bytes, with the same checks, in a buffer that is not zero-filled first (a large one on
// huge pages): the way to read a big model file.
TLargeBuffer ReadFileBuffer(const std::string& fileName, int64_t maxBytes = DefaultMaxFileBytes);
// The bytes of a regular file (a link to one included), without waiting: a pipe, a device, a
// socket or a folder at the name throws EFileError as a missing file does ("It is a pipe, not a
// file."). For files a save looks at beside its target, which anybody may have put there.
std::vector<uint8_t> ReadRegularFileBytes(const std::string& fileName,
                                          int64_t maxBytes = DefaultMaxFileBytes);
// Reads the first size bytes of the open file fd into data, a large file in slices on several
// threads. Throws EFileError when a read fails, when the file ends before size bytes (it was cut
// shorter after its size was taken) or when its size is no longer size afterwards.
void ReadOpenFile(int fd, const std::string& fileName, uint8_t* data, std::size_t size);

class TBinaryReader {
 public:
  // A view: the bytes must outlive the reader (and its sub-readers).
  TBinaryReader() = default;
  TBinaryReader(const uint8_t* data, int64_t size, int64_t baseOffset = 0);
  explicit TBinaryReader(std::span<const uint8_t> bytes);
  explicit TBinaryReader(const std::vector<uint8_t>& bytes);
  explicit TBinaryReader(const std::string& bytes);
  explicit TBinaryReader(const QByteArray& bytes);
  explicit TBinaryReader(const TLargeBuffer& bytes);
  // A view of a temporary would dangle at once.
  explicit TBinaryReader(std::vector<uint8_t>&&) = delete;
  explicit TBinaryReader(std::string&&) = delete;
  explicit TBinaryReader(QByteArray&&) = delete;
  explicit TBinaryReader(TLargeBuffer&&) = delete;

  int64_t Position() const { return FPos; }
  int64_t Size() const { return FSize; }
  int64_t Remaining() const { return FSize - FPos; }
  bool Eof() const { return FPos >= FSize; }
  // Absolute offset of the current position in the outermost data (for messages).
  int64_t AbsolutePosition() const { return FBase + FPos; }
  // The whole range of this reader, and the part not yet read.
  std::span<const uint8_t> Bytes() const { return {FData, static_cast<std::size_t>(FSize)}; }
  std::span<const uint8_t> Rest() const {
    return {FData + FPos, static_cast<std::size_t>(FSize - FPos)};
  }
  std::string_view Text() const {
    return {reinterpret_cast<const char*>(FData), static_cast<std::size_t>(FSize)};
  }

  // Moves to pos (0..Size); throws EReadError outside.
  void Seek(int64_t pos);
  // Moves forward by n bytes (n >= 0, at most Remaining).
  void Skip(int64_t n);

  uint8_t ReadByte() { return Read<uint8_t>(); }
  int8_t ReadInt8() { return Read<int8_t>(); }
  int16_t ReadInt16() { return Read<int16_t>(); }
  uint16_t ReadUInt16() { return Read<uint16_t>(); }
  int32_t ReadInt32() { return Read<int32_t>(); }
  uint32_t ReadUInt32() { return Read<uint32_t>(); }
  int64_t ReadInt64() { return Read<int64_t>(); }
  float ReadSingle() { return Read<float>(); }
  double ReadDouble() { return Read<double>(); }
  // Big-endian numbers, as IFF containers (LightWave objects) store them.
  uint16_t ReadUInt16BE() { return __builtin_bswap16(Read<uint16_t>()); }
  uint32_t ReadUInt32BE() { return __builtin_bswap32(Read<uint32_t>()); }
  float ReadSingleBE() { return std::bit_cast<float>(ReadUInt32BE()); }

  std::vector<uint8_t> ReadBytes(int64_t n);
  // n raw bytes as a string (fixed-width names, signatures).
  std::string ReadChars(int64_t n);
  // Copies n bytes to dest.
  void ReadBuffer(void* dest, int64_t n);
  // The 32-bit byte count and the bytes; a negative count or one beyond the data throws.
  std::string ReadString();

  // The next n bytes as a view into the data (valid as long as the data), read past at once;
  // throws like ReadBuffer. For bulk conversions of arrays without a copy in between.
  std::span<const uint8_t> ReadSpan(int64_t n);

  // count packed records of a trivially copyable type, in one copy.
  template <class T>
  std::vector<T> ReadArray(int64_t count) {
    static_assert(std::is_trivially_copyable_v<T>, "ReadArray copies raw bytes");
    CheckCount(count, static_cast<int64_t>(sizeof(T)));
    std::vector<T> out;
    ReserveLarge(out, static_cast<std::size_t>(count));
    out.resize(static_cast<std::size_t>(count));
    if (count > 0) ReadBuffer(out.data(), count * static_cast<int64_t>(sizeof(T)));
    return out;
  }

  // Throws EReadError unless 0 <= count and count * elementSize <= Remaining, so that a count
  // read from a file is refused before anything is allocated for it.
  void CheckCount(int64_t count, int64_t elementSize) const;

  // A reader bounded by the next size bytes; this reader moves past them at once, so it stands
  // at the chunk's end whatever happens inside the chunk. Throws when size is negative or
  // beyond the data.
  TBinaryReader SubReader(int64_t size);

 private:
  template <class T>
  T Read() {
    Need(static_cast<int64_t>(sizeof(T)));
    T v;
    std::memcpy(&v, FData + FPos, sizeof(T));
    FPos += static_cast<int64_t>(sizeof(T));
    return v;
  }
  void Need(int64_t n) const;

  const uint8_t* FData = nullptr;
  int64_t FSize = 0;
  int64_t FPos = 0;
  int64_t FBase = 0;
};

// Reads a chunk of size bytes through a sub-reader; this reader stands at the chunk's end
// afterwards, also when read throws.
template <class F>
void ReadChunk(TBinaryReader& reader, int64_t size, F&& read) {
  TBinaryReader sub = reader.SubReader(size);
  read(sub);
}

class TBinaryWriter {
 public:
  TBinaryWriter() = default;

  int64_t Position() const { return static_cast<int64_t>(FData.size()); }
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  const std::vector<uint8_t>& Data() const { return FData; }
  std::vector<uint8_t> Take() { return std::move(FData); }
  void Clear() { FData.clear(); }
  void Reserve(int64_t bytes);

  void WriteByte(uint8_t v) { Write(v); }
  void WriteInt8(int8_t v) { Write(v); }
  void WriteInt16(int16_t v) { Write(v); }
  void WriteUInt16(uint16_t v) { Write(v); }
  void WriteInt32(int32_t v) { Write(v); }
  void WriteUInt32(uint32_t v) { Write(v); }
  void WriteInt64(int64_t v) { Write(v); }
  void WriteSingle(float v) { Write(v); }
  void WriteDouble(double v) { Write(v); }

  void WriteBuffer(const void* data, int64_t n);
  void WriteBytes(std::span<const uint8_t> bytes) {
    WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  // The bytes of s without a count (text, signatures, fixed-width fields).
  void WriteChars(std::string_view s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }
  // The 32-bit byte count and the bytes.
  void WriteString(std::string_view s);

  template <class T>
  void WriteArray(const T* items, int64_t count) {
    static_assert(std::is_trivially_copyable_v<T>, "WriteArray copies raw bytes");
    if (count > 0) WriteBuffer(items, count * static_cast<int64_t>(sizeof(T)));
  }
  template <class T>
  void WriteArray(const std::vector<T>& items) {
    WriteArray(items.data(), static_cast<int64_t>(items.size()));
  }

  // Appends n zero bytes and returns where they start, for a caller that fills them in place
  // (on several threads, say). The pointer holds until the next write.
  uint8_t* Extend(int64_t n);

  // Writes a 32-bit placeholder and returns its position for Patch32.
  int64_t Reserve32();
  // Overwrites 4 bytes at pos (which must lie inside what was written).
  void Patch32(int64_t pos, int32_t value);
  void PatchBytes(int64_t pos, const void* data, int64_t n);

  // Saves the buffer through SaveBytesSafely.
  void SaveToFile(const std::string& fileName) const;

 private:
  template <class T>
  void Write(T v) {
    Grow(sizeof(T));
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    FData.insert(FData.end(), p, p + sizeof(T));
  }
  // Room for n more bytes: the buffer doubles, and a big one lies on huge pages.
  void Grow(std::size_t n) {
    if (FData.capacity() - FData.size() < n)
      ReserveLarge(FData, std::max(FData.size() + n, 2 * FData.capacity()));
  }

  std::vector<uint8_t> FData;
};

// How a save treats a symbolic link at the name it writes.
enum class TSaveLink {
  // The link is followed: the file it points at receives the bytes and the link stays (the
  // file the user chose to save).
  WriteThrough,
  // The link itself is replaced by the new file; the file it points at keeps its bytes (a file
  // a save writes beside the model, which may be a link to a file other models share).
  Replace,
};

// A save's own hidden folder beside the files it writes: "." + a name + ".~save-" + six letters
// or digits, holding a mark file that tells it is a folder of this program's saves. New files are
// written whole in it before they take their names (a rename within the folder's file system),
// and files a save removes leave their folder by a rename into it, so that nothing large is freed
// while a save holds a folder's lock. The folder is held (an exclusive flock) while its save runs
// and goes, with what is left in it, when the stage ends. What an ended save left (killed, the
// system went down) is removed by a later save of the folder (SweepEndedSaves); nothing else of
// that name's form is ever removed: a folder or file the user named so is the user's.
class TSaveStage {
 public:
  // Makes the folder beside Target (named after Target's name). Throws EFileError naming
  // ForMessages and the system's reason.
  TSaveStage(const std::string& Target, const std::string& ForMessages);
  TSaveStage(const TSaveStage&) = delete;
  TSaveStage& operator=(const TSaveStage&) = delete;
  ~TSaveStage();
  // The folder's full name and its open descriptor.
  const std::string& Path() const { return FPath; }
  int Fd() const { return FFd; }
  // Creates the file Name in the folder with Mode (nothing there before); throws EFileError
  // naming ForMessages.
  int Create(const std::string& Name, unsigned Mode, const std::string& ForMessages) const;

 private:
  std::string FPath;
  int FFd = -1;
};

// Tells, for a stage an ended save left, what a file there is: the save's own (it goes with the
// stage), or another's file an act of the save moved there (it goes back beside the stage).
class TStageJudge {
 public:
  virtual ~TStageJudge() = default;
  // nullopt: the save's own; otherwise the name it goes back under in Folder (a free one like it
  // when a file has that name).
  virtual std::optional<std::string> Foreign(const std::string& Folder, int StageFd,
                                             const std::string& Name) const = 0;
};

// Sweeps the stages that ended saves left in Folder: marked folders of this user, a few seconds
// old, that no running save holds. What Judge calls the save's own goes with the stage, and the
// rest goes back beside it under free names. Without a judge, only a stage holding nothing but
// what a TSafeSaveFile writes is removed; others wait for a save that can judge them. Nothing
// here fails a save.
void SweepEndedSaves(const std::string& Folder, const TStageJudge* Judge = nullptr);

// Gives the file From of the folder FromDir the name To only while no file has it (never
// replacing what took it meanwhile). False when the name is taken; throws EFileError naming To.
bool RenameIfFree(int FromDir, const std::string& From, const std::string& To);
// Gives the file From of the folder FromDir the name Wanted (a full path), or, when a file has it,
// the first free one of Wanted's stem + "_2", "_3", ... + its extension. The name given; empty when
// none could be (the file stays where it is). Never throws.
std::string PutUnderFreeName(int FromDir, const std::string& From, const std::string& Wanted);

// A file being saved: a temporary file in a stage of its own beside the target (TSaveStage),
// which Commit renames over the target once everything was written and flushed. Dropped without
// Commit, the temporary file goes and the target stays as it was. Making one first removes what
// ended saves left in the target's folder (SweepEndedSaves), unless a save routed on this thread
// takes the target (that save swept the folder when it began). Failures throw EFileError naming
// fileName and the system's reason ("No space left on device", "Permission denied", "Not a
// directory"). A file that exists keeps its permissions (or takes those of permissionsOf, when
// given); a symbolic link keeps pointing at the file that receives the bytes, unless link says to
// replace it. Nothing is renamed over a device, a pipe, a socket or a folder: the save refuses,
// naming the file ("Cannot replace file "x". It is a pipe, not a file.").
class TSafeSaveFile {
 public:
  explicit TSafeSaveFile(const std::string& fileName, const std::string& permissionsOf = {},
                         TSaveLink link = TSaveLink::WriteThrough);
  TSafeSaveFile(const TSafeSaveFile&) = delete;
  TSafeSaveFile& operator=(const TSafeSaveFile&) = delete;
  ~TSafeSaveFile();

  // The temporary file as an unbuffered device, for writers that take one.
  QIODevice& Device();
  void Write(const void* data, int64_t size);
  // Flushes what was written to the disk (a full disk may show only here); the temporary file
  // stays, waiting for Commit or CommitNew.
  void Finish();
  // The file takes its name unflushed (a file that a power cut may lose, taking its name under a
  // lock that others wait for).
  void SkipFlush() { FFlush = false; }
  // Flushes the file to the disk and renames it over the target. While a save route of this
  // thread takes the target (TSaveRoute), the route puts the file in place instead.
  void Commit();
  // Renames the complete file over the target right now (for the route that decided so).
  void PlaceOver();
  // Flushes the file and gives it the name fileName (in the target's folder) only when no file
  // has that name: a file that took the name meanwhile (another save, another program) is never
  // replaced. False when the name is taken; the temporary file then stays, for another name.
  bool CommitNew(const std::string& fileName);
  // Whether the file has taken its name (Commit or CommitNew).
  bool Committed() const { return FCommitted; }

 private:
  [[noreturn]] void Fail(const char* what, int error) const;
  void Placed();

  std::string FFileName;  // as given, for the messages
  std::string FTarget;    // the file that gets replaced
  std::unique_ptr<TSaveStage> FStage;
  std::string FTemp;
  int FFd = -1;
  std::unique_ptr<QFile> FDevice;
  bool FFinished = false;
  bool FCommitted = false;
  bool FFlush = true;
};

// A save that decides itself when and how its target file takes its place: while one is routed
// on a thread (by a TSaveRoute), a TSafeSaveFile of that thread whose target it takes hands its
// complete file to it at Commit instead of renaming it.
class TSaveRouteTarget {
 public:
  virtual ~TSaveRouteTarget() = default;
  virtual bool TakesTarget(const std::string& target) const = 0;
  // Puts the complete file in place (PlaceOver) or throws, leaving the target as it was.
  virtual void CommitTarget(TSafeSaveFile& file) = 0;
};

// Routes the commits of one save's target on this thread while it lives.
class TSaveRoute {
 public:
  explicit TSaveRoute(TSaveRouteTarget& target);
  ~TSaveRoute();
  TSaveRoute(const TSaveRoute&) = delete;
  TSaveRoute& operator=(const TSaveRoute&) = delete;

 private:
  TSaveRouteTarget* FBefore;
};

// Throws the EFileError with which a save refuses to replace fileName (followed through a link):
// a device, a pipe, a socket or a folder ("Cannot replace file "x". It is a pipe, not a file.").
void RefuseSpecialSaveTarget(const std::string& fileName);

// Writes a file through a TSafeSaveFile: the target is replaced only after write returned and
// everything was flushed; when write throws or a write fails, the old file stays as it was.
void SaveFileSafely(const std::string& fileName, const std::function<void(QIODevice&)>& write);
// The same for bytes at hand.
void SaveBytesSafely(const std::string& fileName, const uint8_t* data, int64_t size);
// Copies the file source to target through a TSafeSaveFile; target takes source's permissions.
void CopyFileSafely(const std::string& source, const std::string& target);
// Writes size bytes to out (the device SaveFileSafely hands over) until all are taken; throws
// EFileError naming the file and the system's reason (a full disk, a size limit) otherwise.
void WriteAllBytes(QIODevice& out, const void* data, int64_t size);
