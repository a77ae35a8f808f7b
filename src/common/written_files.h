#pragma once

// What the program's saves wrote, and the one rule by which a save names, replaces or removes a
// file beside the model file it writes (pictures, the material file of an OBJ file and its side
// file, numbered backups).
//
// The record keeps each file a save wrote with the model files whose saves wrote or named it and
// with its bytes as a save wrote them (size, modification time, SHA-256). Every file a model file
// names is noted by its place beside that model file (or below it), whatever way the save found
// it (written, copied, or named as it is), before the model file is written.
//
// A save of a model file holds that file for its whole run (TModelSave): another save of the same
// file, in this or another running copy of the program, waits for it, or is refused with a
// message naming the file. Within that run, each decision is made at the moment the save acts,
// under the record's lock:
// - a new file takes its name only while no file has it (never replacing what took the name
//   meanwhile: the file goes to the next free name and the model names that one);
// - a file is replaced only when, right then, it is a regular file that holds bytes a save of
//   this very model file wrote, and no other saved model file (a numbered backup included) names
//   it; otherwise the new file takes a free name instead and the model names that one. The file
//   checked is held open and exchanged with the new one in one step, which goes back should the
//   name hold another file by then. A file the model file as it is may name is replaced after the
//   model file, any other before it;
// - a file a save ended half way left is removed by the next complete save of the same model file
//   only when it is a regular file of this user beside the model, under a name a save gives,
//   holding the bytes the save wrote, and the model does not name it;
// - a numbered backup takes its name without replacing, and names every file the model names.
// Any other file is the user's, whatever its name: also one that looks like a name a save would
// give, and every file the program only read. The record notes only bytes a save wrote.
//
// The record is a folder in the user data folder (without one it lives as long as the object),
// holding one file for each folder of files it knows: a save reads and writes only what concerns
// the folders it touches, so that its cost does not follow the record's size. Each change is
// written at once under a lock of the record's folder, and a save notes a file before it puts it
// in place: a save ended at any point (killed, the system went down) leaves a record that knows
// what it left. Each step looks at a bounded number of old entries of the folders it touches for
// files gone or changed since. A record, or a file of it, that is no regular file or folder (a
// link, a pipe, a device) is no record: never read or written through, and the run keeps what it
// notes in memory.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class TSafeSaveFile;

// What is at a name as the file system tells it without following a link (the file, its kind,
// size and times); empty when the name is free.
using TNameId = std::vector<int64_t>;
TNameId NameIdOf(const std::string& File);

// The record's folder in the user data folder.
inline constexpr const char* kWrittenFilesRecordName = "writtenfiles";

// A file's bytes as far as the record tells them apart.
struct TFileStamp {
  int64_t Size = -1;
  int64_t ModifiedNs = 0;
  // The SHA-256 of the bytes (32 bytes).
  std::string Sha256;
  bool operator==(const TFileStamp&) const = default;
};

// A model file's size and modification time, as a record entry keeps them.
struct TModelStamp {
  // -1: no file; kModelUnknown: not kept (an entry of the older layout).
  int64_t Size = -1;
  int64_t ModifiedNs = 0;
  bool operator==(const TModelStamp&) const = default;
};
inline constexpr int64_t kModelUnknown = -2;

// The mark of the side file an OBJ export writes beside the material file it replaces:
// "<stem>-new<ext>", then "<stem>-new2<ext>", ...
inline constexpr const char* kSideFileMark = "-new";

class TWrittenFiles {
 public:
  // Record: the record's folder; empty keeps it in memory only.
  explicit TWrittenFiles(std::string Record = {});

  void SetRecordFolder(const std::string& Record);
  const std::string& RecordFolder() const { return FRecord; }

  // Whether File is a file that saves of Model wrote, unchanged since, and that no other model
  // file the program saved names (a numbered backup of Model's old file included). A save uses
  // it to choose names; whether it replaces the file is decided again when it does
  // (ReplaceOwned).
  bool Owned(const std::string& File, const std::string& Model) const;

  // A save of Model is about to put the complete temporary file Temp in place as File: from now
  // on File counts as written for Model as Temp holds it. A file that was not there yet counts as
  // left behind by that save until a complete save of Model names it.
  struct TWriting {
    std::string File;
    std::string Temp;
  };
  void Writing(const std::vector<TWriting>& Files, const std::string& Model);
  void Writing(const std::string& File, const std::string& Temp, const std::string& Model) {
    Writing({{File, Temp}}, Model);
  }
  // A save of Model is about to write the model file, which names Files: those of them the
  // record holds, still as written, are named by Model from now on, so that no other model's save
  // replaces them should this save end before it is complete.
  void Naming(const std::vector<std::string>& Files, const std::string& Model);
  // Before a copy of Model is kept under the name Backup (a numbered backup): every file Model's
  // saves wrote or named beside it is named by that copy too, and no later save of Model changes
  // it. A file a save of Model left behind when the model file was not yet replaced is not named
  // by the copy.
  void Copied(const std::string& Model, const std::string& Backup);
  // Copy, noted by Copied, is no copy of the program's (it never took its name, or it was
  // removed again): the files beside it are no longer named by it.
  void Dropped(const std::string& Copy);
  // A save of Model is complete. Files are what the saved model file names: those of them the
  // record holds are Model's as they are now. Files that earlier saves of Model wrote and left
  // behind when they were ended half way, and that this save does not name, are removed when
  // they are still as written, regular files beside the model under a name a save gives.
  void Saved(const std::string& Model, const std::vector<std::string>& Files);
  // Files, which a save of Model noted, were removed again by that save or never took their
  // names: they are no longer written for Model.
  void Forget(const std::vector<std::string>& Files, const std::string& Model);

  // A complete temporary file and the name it is to take.
  struct TPut {
    std::string File;
    TSafeSaveFile* Temp = nullptr;
    // What was at File when the save was told to replace it (the material file of the OBJ file
    // it replaces, or one the user chose to replace): replaced while it is still that. Empty: only
    // a file of Model's own is replaced.
    TNameId Was;
  };
  // Under the record's lock, for each file: when it is, right now, a file Owned by Model (or
  // still what it was when the save was told to replace it), the temporary file is noted as
  // Model's and renamed over it. False for a file left as it is (its temporary file stays).
  std::vector<bool> ReplaceOwned(const std::vector<TPut>& Files, const std::string& Model);
  // Under the record's lock, for each file that a save of Model wrote and that still holds what
  // it wrote and no other model names: removed. Every one is no longer written for Model.
  void RemoveOwn(const std::vector<std::string>& Files, const std::string& Model);
  // Whether File is a file of Model's saves that Model's file, as its last complete save left it,
  // does not name (false when the record does not know).
  bool UnnamedBy(const std::string& File, const std::string& Model) const;
  // Whether File is a file a save of Model put in place and did not complete (it ended half way).
  bool LeftBy(const std::string& File, const std::string& Model) const;

  struct TEntry {
    std::string File;
    // The model files whose saves wrote or named the file.
    std::vector<std::string> Models;
    // The bytes the file may hold as written: before and after a replacement under way, one
    // once the save is complete.
    std::vector<TFileStamp> States;
    // Written new by a save that has not been completed yet.
    bool Left = false;
    // For a file left behind: the model file as it was when the save noted the file.
    TModelStamp ModelWas{kModelUnknown, 0};
    // A file of one model's saves that the model file, as its last complete save left it, does
    // not name.
    bool Unnamed = false;
  };

 private:
  // The entries of the files of one folder, as the record's file for that folder holds them.
  struct TShard {
    std::vector<TEntry> Entries;
    // Each entry's place in Entries by its file.
    std::unordered_map<std::string, size_t> Index;
    // The shard's file as last read or written (device, inode, size, times).
    std::vector<int64_t> Id;
    // Its file is no regular file: never read nor written.
    bool Special = false;
  };

  // The record's folder, opened (and made when missing) without following a link; -1 when there
  // is none or it is no folder.
  int OpenRecord(bool Make) const;
  TShard& ShardOf(const std::string& Folder) const;
  // Reads the shard's file when it changed since it was last read or written.
  void Load(const std::string& Folder, int RecordFd) const;
  // Loads the shards of the files' folders, runs Change on them under the record's lock, looks
  // at old entries, writes the shards back, and runs Then, still under the lock.
  template <class F, class G>
  void Update(const std::vector<std::string>& Keys, F&& Change, G&& Then);
  template <class F>
  void Update(const std::vector<std::string>& Keys, F&& Change) {
    Update(Keys, static_cast<F&&>(Change), [] {});
  }
  TEntry* Find(const std::string& Key) const;
  TEntry& Note(const std::string& Key) const;

  friend class TModelSave;

  std::string FRecord;
  // By folder.
  mutable std::unordered_map<std::string, TShard> FShards;
};

// One save of one model file. It holds the model file while it lives (another save of the same
// file waits, or is refused), and it is the one place that decides, at the moment the save acts,
// which files the save may name, replace or remove: every saver asks it.
class TModelSave {
 public:
  // Takes the model file: waits while another save of it runs, and throws EFileError naming the
  // file when that save does not end within a while. Record may be null (nothing is the
  // program's: no file is replaced or removed).
  TModelSave(TWrittenFiles* Record, const std::string& Model);
  ~TModelSave();
  TModelSave(const TModelSave&) = delete;
  TModelSave& operator=(const TModelSave&) = delete;

  const std::string& Model() const { return FModel; }
  TWrittenFiles* Record() const { return FRecord; }

  // Whether the save may give File other bytes, as far as can be told now: a file it will try
  // to replace (Replace decides when it does).
  bool MayReplace(const std::string& File) const;
  // Whether the model file as it is may name File, a file the save may replace: such a file
  // takes its new bytes only once the model file is replaced; any other file of the model's own
  // may take them at once.
  bool NamedByModel(const std::string& File) const;
  // Complete temporary files take their names, each only while no file has that name: noted as
  // this save's together first, so that a save ended from here on leaves a record that knows
  // them. False for one whose name another file took meanwhile (its temporary file stays, for
  // another name).
  std::vector<bool> PlaceNew(const std::vector<TWrittenFiles::TPut>& Files);
  // Complete temporary files replace their files, each only when that file is, right then, one
  // the save may replace. False for a file left as it is (its temporary file stays).
  std::vector<bool> Replace(const std::vector<TWrittenFiles::TPut>& Files);
  // Removes files this save put in place, each while it holds what the save wrote.
  void RemoveOwn(const std::vector<std::string>& Files);
  // The model file is about to be written naming Files (full paths).
  void Naming(const std::vector<std::string>& Files);
  // Keeps the model file as it is now as a numbered backup ("model[001].vxm"), which names the
  // files the model names, under a name no file had; returns that name. Throws EFileError.
  std::string KeepBackup();
  // The backup KeepBackup made goes again (the save failed and the model file is as it was).
  void DropBackup(const std::string& Backup);
  // The save is complete; Named: every file the saved model file names (full paths).
  void Complete(const std::vector<std::string>& Named);

 private:
  TWrittenFiles* FRecord;
  std::string FModel;
  std::string FKey;
  // The lock file holding the model file, or -1 when the lock is the process's own.
  int FLockFd = -1;
};

// Keeps the file Model as it is now as a numbered backup ("model[001].vxm") under a name no file
// had (a name another save or program takes meanwhile is never replaced: the copy goes to the
// next number), noted in Record (may be null) as naming the files Model names; returns that
// name. Throws EFileError.
std::string KeepNumberedBackup(const std::string& Model, TWrittenFiles* Record);

// The layout of a record's file: "VXMWrittenFiles2", the entry count, and per entry the file, a
// byte (1: left behind, 2: not named by its model file, 0: else), the model files (counted
// strings), the states (size, time, SHA-256) and the model file's size and time when the file was
// left. "VXMWrittenFiles1" files (without the last) are read as well. Reading throws EReadError for
// bytes that are no such record.
std::vector<TWrittenFiles::TEntry> ReadWrittenFilesRecord(std::span<const uint8_t> Bytes);
std::vector<uint8_t> WrittenFilesRecordBytes(const std::vector<TWrittenFiles::TEntry>& Entries);
// The file of the record's folder Record that keeps the entries of the files in File's folder.
std::string WrittenFilesShardFile(const std::string& Record, const std::string& File);

// The file's size, modification time and SHA-256; Size -1 when it cannot be read or is no
// regular file (a symbolic link included: its target is not the save's).
TFileStamp FileStampOf(const std::string& File);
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
