#pragma once

// The record of what the program's saves wrote beside their model files: for each such file, the
// model files whose saves wrote or named it and the file as a save left it (its identity: device,
// inode, size, modification and change times). It is what lets a save call a file its own; whether
// a save may replace or remove a file, and when, is decided by the save itself (TModelSave, in
// common/model_save.h, which states the rule), never here.
//
// The record is a folder in the user data folder (without one it lives as long as the object),
// holding one file for each folder of files it knows. A folder's file is a log: changes are
// appended to it, each block with its length and checksum, so that a save ended in the middle of a
// write leaves the blocks before it; now and then it is written anew whole. A folder's file is read
// once and indexed by name; an entry is made only when a save asks for it (by its file's name, by
// a model file it names, or all before the file is written anew). Only a save that holds
// the lock of the folder of files (TFolderLock) changes that folder's file, so no change is ever
// lost to another save's; a save whose change cannot be written keeps no record for the rest of
// its run (it replaces and removes nothing). Appended blocks are not flushed under the folder's
// lock: a note that a power cut loses only makes a file the user's. A record, or a file of it, that
// is no regular file or folder (a link, a pipe, a device) is never read or written through.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Bytes read from a file into memory that is not cleared first.
template <class T>
struct TUnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TUnclearedAllocator<U>;
  };
  template <class U>
  void construct(U* P) noexcept {
    ::new (static_cast<void*>(P)) U;
  }
  template <class U, class... TArgs>
  void construct(U* P, TArgs&&... Args) {
    ::new (static_cast<void*>(P)) U(std::forward<TArgs>(Args)...);
  }
};
using TRecordBytes = std::vector<uint8_t, TUnclearedAllocator<uint8_t>>;

// The record's folder in the user data folder.
inline constexpr const char* kWrittenFilesRecordName = "writtenfiles";

// A file as a save saw or left it: the one stamp every act of a save carries and checks.
struct TFileStamp {
  int64_t Size = -1;
  int64_t ModifiedNs = 0;
  int64_t Device = 0;
  int64_t Inode = 0;
  // The change time once the file had its name; 0 while it is not known (noted before the file
  // took its name, which changes it).
  int64_t ChangedNs = 0;
  // The hash of its bytes (TBytesHash); 0 while it is not known.
  uint64_t Hash = 0;
  bool operator==(const TFileStamp&) const = default;
};
// The stamp of the file a stat call looked at (its bytes' hash not known).
TFileStamp StampOfStat(const struct stat& St);
// The stamp of what is at the name now, not through a link (Size -1 when it is no regular file).
TFileStamp FileStampOf(const std::string& File);

// The hash of a file's bytes, given piece by piece in any pieces (never 0). Tells a file whose
// bytes changed with its size and modification time put back; no protection against anyone.
class TBytesHash {
 public:
  void Add(const void* Data, size_t Size);
  uint64_t Value() const;

 private:
  uint64_t FHash = 0xcbf29ce484222325ULL;
  uint64_t FWord = 0;
  int FPending = 0;
  uint64_t FLength = 0;
};

// The one check of a stamp. Whether the file Name of the open folder Dir (AT_FDCWD: Name is a
// path) is one of the files States tell of, with the bytes it tells of: a regular file (not
// through a link) of the same device, inode, size and modification time, and either the same
// change time or, when that moved (a chmod, a link, a rename) or is not known, the same hash of
// its bytes (read once, and only then). The file as it is (with its hash) when it is, nullopt
// otherwise.
std::optional<TFileStamp> StampHolds(int Dir, const std::string& Name,
                                     const std::vector<TFileStamp>& States);
// The file at the name as it is, with the hash of its bytes (read once); nullopt when it is no
// regular file or changed while it was read.
std::optional<TFileStamp> HashedStampOf(int Dir, const std::string& Name);

// A model file's size and modification time, as a record entry keeps them.
struct TModelStamp {
  // -1: no file; kModelUnknown: not kept.
  int64_t Size = -1;
  int64_t ModifiedNs = 0;
  bool operator==(const TModelStamp&) const = default;
};
inline constexpr int64_t kModelUnknown = -2;
TModelStamp ModelStampOf(const std::string& Model);

// The mark of the side file an OBJ export writes beside the material file it replaces:
// "<stem>-new<ext>", then "<stem>-new2<ext>", ...
inline constexpr const char* kSideFileMark = "-new";

// The most model files an entry keeps; an entry named by more counts as named by others for any
// one of them.
inline constexpr size_t kWrittenFileMaxModels = 64;

class TWrittenFiles {
 public:
  // Record: the record's folder; empty keeps it in memory only.
  explicit TWrittenFiles(std::string Record = {});

  void SetRecordFolder(const std::string& Record);
  const std::string& RecordFolder() const { return FRecord; }

  // Whether File is, as far as the record tells now, a file saves of Model wrote that no other
  // model file the program saved names (a numbered backup of Model's included), unchanged since.
  bool Owned(const std::string& File, const std::string& Model) const;
  // Whether File is a file a save of Model put in place and did not complete (it ended half way).
  bool LeftBy(const std::string& File, const std::string& Model) const;

  struct TEntry {
    // The file's name in its folder.
    std::string Name;
    // The model files (full paths) whose saves wrote or named the file.
    std::vector<std::string> Models;
    // Named by more model files than an entry keeps.
    bool Many = false;
    // What the file may hold as written: before and after a replacement under way, one once the
    // save is complete.
    std::vector<TFileStamp> States;
    // Put in place by a save that has not been completed yet.
    bool Left = false;
    // For a file left behind: the model file as it was when the save noted the file.
    TModelStamp ModelWas{kModelUnknown, 0};
    // A file of one model's saves that the model file, as its last complete save left it, does
    // not name.
    bool Unnamed = false;
    // The user's files that a save took out of this name into its hidden folder (an exchange of
    // a file that was not a save's own), each as it was taken: noted before the move, so that
    // the hidden folder of a save ended before it completed gives them back beside it.
    std::vector<TFileStamp> TakenOut = {};
    bool operator==(const TEntry&) const = default;
  };

  // The entry of File, as the record holds it now (null when none).
  const TEntry* Entry(const std::string& File) const;

 private:
  friend class TModelSave;

  // An entry of a folder's file that nothing asked for yet, kept as its bytes: a save of a
  // crowded folder reads the few entries it needs, not every one the folder's file holds.
  struct TUnread {
    uint64_t NameHash = 0;
    // Where its bytes are in the shard's Raw.
    uint32_t Offset = 0;
    uint32_t Length = 0;
    // The bytes it takes written again.
    uint32_t Written = 0;
    bool Left = false;
    // Names one model file and no others (what the bound on a folder's entries drops first).
    bool OneModel = false;
    // Not read and not replaced since.
    bool Live = true;
  };

  // The entries of the files of one folder, as the record's file for that folder holds them:
  // those read (asked for, changed, or appended by other saves since) in Entries, the others in
  // Unread until something asks for them.
  struct TShard {
    std::vector<TEntry> Entries;
    // Each entry's place in Entries by its name.
    std::unordered_map<std::string, size_t> Index;
    // The folder's file as read whole, while entries of it are unread.
    TRecordBytes Raw;
    std::vector<TUnread> Unread;
    // Places in Unread (plus one) by the hash of the name, open addressing: 0 free, kUnreadGone
    // a place whose entry went.
    std::vector<uint32_t> UnreadTable;
    size_t UnreadLive = 0;
    // The model files whose unread entries were read (ReadNaming) since the file was read whole.
    std::unordered_set<std::string> ModelsRead;
    // The folder's file as last read or written: its device and inode, and how many bytes of it
    // hold whole blocks.
    int64_t Device = -1;
    int64_t Inode = -1;
    int64_t Length = 0;
    // The bytes the entries take when written whole.
    int64_t LiveBytes = 0;
    // Its file is no regular file: never read nor written.
    bool Special = false;
    // Names whose entries changed since the file was last written.
    std::unordered_set<std::string> Changed;
  };

  static constexpr uint32_t kUnreadGone = 0xffffffffu;
  // The unread entry of Name (its place in Unread), if any.
  static std::optional<size_t> UnreadOf(const TShard& S, std::string_view Name);
  // Makes room for More unread entries.
  static void RoomForUnread(TShard& S, size_t More);
  // Adds an unread entry (none of its name is there).
  static void AddUnread(TShard& S, const TUnread& U);
  // Takes an unread entry out (it was read, replaced or removed).
  static void DropUnread(TShard& S, size_t At);
  // Reads an unread entry into Entries; null when its bytes hold none (never for bytes the
  // shard's read took).
  static TEntry* ReadUnread(TShard& S, size_t At);
  // Reads every unread entry that names Model (a model file's key), so that a look over Entries
  // sees each entry naming it; and every unread entry.
  void ReadNaming(const std::string& Folder, const std::string& Model) const;
  static void ReadAll(TShard& S);

  // The record's folder, opened (and made when missing) without following a link; -1 when there
  // is none or it is no folder.
  int OpenRecord(bool Make) const;
  TShard& ShardOf(const std::string& Folder) const;
  // Reads what the folder's file holds that was not read yet.
  TShard& Load(const std::string& Folder) const;
  // The entry of a file (by its key), null when none; Note makes one.
  TEntry* Find(const std::string& Key) const;
  TEntry& Note(const std::string& Key);
  void Changed(const std::string& Key);
  // Writes what changed in the folder's entries: a block appended, or the file anew when it has
  // grown well beyond its entries. Drops first the entries of files gone or changed since, a
  // bounded number of those looked at. Throws EFileError naming the record's file and the reason.
  void Write(const std::string& Folder);
  void Forget(TShard& S, const std::string& Name);
  // Takes the entry Index points at out of S (the last entry takes its place).
  static void DropEntry(TShard& S, std::unordered_map<std::string, size_t>::iterator At);

  std::string FRecord;
  // By folder.
  mutable std::unordered_map<std::string, TShard> FShards;
};

// The layout of a record's file: "VXMWrittenFiles3", a 32-bit 0 (no entries for a reader of the
// earlier layouts, which kept one list of entries there), then blocks, each its payload's length, a
// checksum of the payload, and the payload: the entry count and per entry its name, a byte of
// flags (1: left behind, 2: not named by its model file, 4: named by more model files than kept),
// the model files (counted strings), the states (size, modification time, device, inode, change
// time, and with the flag 8 the hash of the bytes), the model file's size and time when the file
// was left, and with the flag 16 the user's files taken out (counted states, as above). A later
// entry of a name replaces the earlier one; an entry with no model file, no flag and nothing taken
// out removes it. Reading stops at a
// block that is cut or whose checksum fails, and tells how many bytes held whole blocks; it
// throws EReadError for bytes that are no such record.
struct TWrittenFilesRecord {
  std::vector<TWrittenFiles::TEntry> Entries;
  int64_t Length = 0;
};
TWrittenFilesRecord ReadWrittenFilesRecord(std::span<const uint8_t> Bytes);
// The blocks after a record's first Length bytes, applied to Entries (in order, by name).
int64_t ReadWrittenFilesBlocks(std::span<const uint8_t> Bytes,
                               std::vector<TWrittenFiles::TEntry>& Entries);
std::vector<uint8_t> WrittenFilesRecordBytes(const std::vector<TWrittenFiles::TEntry>& Entries);
// One block of the layout, holding Entries.
std::vector<uint8_t> WrittenFilesBlockBytes(const std::vector<TWrittenFiles::TEntry>& Entries);
// The file of the record's folder Record that keeps the entries of the files in File's folder.
std::string WrittenFilesShardFile(const std::string& Record, const std::string& File);

// The full path by which the record knows a file: absolute, without "." and "..", its folder
// with symbolic links resolved as far as the path exists; a link at the name itself stays (the
// file a save writes there replaces the link).
std::string WrittenFileKey(const std::string& File);
// The full path by which the record knows a model file: its links resolved as well (a save of
// the model file writes through a link to it).
std::string WrittenModelKey(const std::string& File);
// Whether a name is taken in the file system: a file, a folder, a link (one that leads nowhere
// too).
bool NameTakenOnDisk(const std::string& File);
