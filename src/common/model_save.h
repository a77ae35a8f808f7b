#pragma once

// One save of one model file, and the one rule by which a save names, replaces or removes a file
// beside the model file it writes (pictures, the material file of an OBJ file and its side file,
// numbered backups). Every saver goes through TModelSave; nothing else acts on those files.
//
// Decisions and acts. What a save decides about a file it decides from one look at it, and the
// decision carries what that look saw (TFileStamp: device, inode, size, modification and change
// times, and the hash of its bytes for an act that moves the file). The act takes place under
// the lock of the file's folder and only while the file is still so (StampHolds: the same file,
// size and times, or, when only its change time moved, as a chmod or a rename moves it, the same
// bytes); otherwise the file stays as it is and the save falls back to a free name for its bytes.
// An act that moves a file away (a removal, the old side of an exchange) notes first what it
// moves, checks what it moved and puts back what is not the file decided on. No act looks at a
// file anew on its own: each checks the whole stamp its decision carries.
//
// Locks. A save holds, for its whole run, its model file (another save of the same file that
// keeps the same record waits). Every act takes the lock of the folder it acts in (an exclusive
// flock of the folder itself, which every save of every data folder takes and which writes
// nothing there), and holds it only for looks at names and times, renames and links, the
// record's notes and the hash of a file whose change time moved since it was seen (a file an act
// just moved): nothing is written under it but the record and the marks of a hidden folder (that
// it is a save's, and which record that save keeps), and nothing is flushed. A lock is never given up: a save waits (telling its host, who may cancel)
// and is refused, naming why, when it cannot have it, with nothing changed. The one act outside
// the folder's lock is the sweep of the hidden folders ended saves left (below): it holds each
// such folder, as its save did, and gives back only under names no file has.
//
// What a save may do, each checked under the folder's lock at the moment it acts:
// - name a file as it is: only while it is still the file the save compared (with the picture it
//   shows, or with the bytes it would write). Such a file, when the record knows it, is noted as
//   named by the save's model file before any other file of the save takes its place;
// - put a new file in place: only under a name no file has (never replacing what took the name
//   meanwhile: the file goes to the next free name and the model names that one);
// - replace or remove a file: only while it is what the save decided on, a regular file a save of
//   this very model file wrote and left unchanged (the record's note), that the record knows no
//   other model file to name, and that no model file names. The material file of an OBJ file is
//   replaced also when the OBJ file the save replaces names it and no other model file does, or
//   when the user allowed it, whatever names it;
// - a model file names a file when the file's name occurs in its bytes or in those of the material
//   files it names, in its folder or in a sub-folder or a folder above it (a model file that
//   cannot be read names every file). Every model file of the file's folder and of each folder
//   above it that changed since the file was written is read: the folders above the path the
//   user named the model file by, and those above its full path with links resolved and above
//   each other place it is mounted (a bind mount). A folder that cannot be listed counts as
//   holding a model file that names the file, and so does a file that cannot be read whole: it
//   is read up to the size it had when opened, and one that is not as it was when opened (one
//   that grows, or a file of the system that tells no size) names every file. Another name of
//   the model file (a hard link) counts as another model file. Only the model file being saved
//   (unless it is kept as the numbered backup) and the material files it names do not count, and
//   a file the model file in place names (with its material files) is never removed. A removal
//   moves the file into the save's hidden folder, checks it there, and puts back what is not so;
// - put its model file in place: only while every file it names is still what the save decided.
//   Should one have changed, the model file stays as it was, and the save writes those pictures
//   anew under free names and the model file again. A numbered backup takes the model file as it
//   is right then (a second link to it, under a name no file has), so every saved version is in
//   some file.
// Files of the model's own that the model file as it is names take their new bytes right after
// the model file, in the same hold of the lock; those it does not name, right before. A file that
// is not the one decided on when it is exchanged goes back at once. What a save ended half way
// put in place is removed by the next complete save of the same model file when nothing names it.
// Every file an act moves into the save's hidden folder is noted before the move, in the state
// decided on: as the save's own, or, when the save may replace it but it is not its own, as the
// user's (it stays the user's until the save is complete). What a save ended half way left in its
// hidden folder goes only when it is a model file it wrote (which nothing names), the record
// shows it as a save's own in a state noted, or it is a new file the save wrote and no act moved
// (a staged name the record does not know, in a hidden folder that names this very record: a
// hidden folder names the record only while the save keeps it, and every act of a save keeping
// it noted what it took out); anything else there, a link an exchange caught too, is put back
// beside it under a free name (the user's under its own name).
// Every other file is the user's, whatever its name, and every file the program only read.
//
// The record. A save that cannot note what it does in the record of its data folder (a full or
// read-only data folder) replaces no file but the material file that the OBJ file it replaces
// names, while no other model file names it, or one the user allowed (Replace, Named or
// Confirmed); removes only files it put in place itself (RemoveOwn); puts what else it writes
// under free names, and says so once, after it ended (RecordWarning).
//
// New files are written whole and flushed first in the save's own hidden folder beside the folder
// they take their names in (TSaveStage), so that a save holds no more than a few files open and
// keeps no picture in memory. A model file that is a symbolic link is written through it, and the
// save works beside the file it leads to.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/written_files.h"
#include "engine/binary_stream.h"

// The steps of a save, told to its host as the save comes to them.
enum class TSaveStep {
  // The files to be named as they are were compared; right before they are named.
  AsIs,
  // They were named.
  Named,
  // New files were written whole; right before they take their names.
  Place,
  // They took their names.
  Placed,
  // Before the model file's commit takes its locks.
  Commit,
  // Right before a file is exchanged with its new bytes (under the folder's lock).
  Exchange,
  // It was exchanged; right before the save checks what it took out (under the lock).
  Exchanged,
  // Right before a file the save removes is moved into its hidden folder (under the lock).
  Remove,
  // Right before the model file takes its place (under the folder's lock).
  Model,
};

// What a save asks of whoever runs it.
class TSaveHost {
 public:
  virtual ~TSaveHost() = default;
  // Called while the save waits for a lock, about every 50 ms, with what it waits for and for how
  // long so far; false gives up (the save is refused).
  virtual bool KeepWaiting(const std::string& What, double Seconds) = 0;
  // The wait ended (the lock was had, or the save gave up).
  virtual void WaitEnded() {}
  // The save came to Step. A test's host holds the save there or changes a file right then; what
  // it throws ends the step as a failing system call would.
  virtual void SaveStep(TSaveStep /*Step*/) {}
};

// Waits up to Seconds, quietly.
class TSaveWaitingFor : public TSaveHost {
 public:
  explicit TSaveWaitingFor(double Seconds) : FSeconds(Seconds) {}
  bool KeepWaiting(const std::string& /*What*/, double Seconds) override {
    return Seconds < FSeconds;
  }

 private:
  double FSeconds;
};

// A folder's lock (an exclusive flock of the folder), held while it lives. Throws EFileError
// naming the folder when it cannot be had before the host gives up. A folder whose file system
// has no such locks is held in name only (Exclusive false): no save of it may then replace or
// remove a file there, since none can tell what another does.
class TFolderLock {
 public:
  TFolderLock(const std::string& Folder, TSaveHost& Host);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  bool Exclusive() const { return FExclusive; }

 private:
  int FFd = -1;
  bool FExclusive = false;
};

// A new file of a save, written whole into the save's hidden folder until it takes its name.
class TStagedFile {
 public:
  ~TStagedFile();
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;
  void Write(const void* Data, int64_t Size);
  // Flushes the file to the disk and closes it; its stamp is known from here on.
  void Finish();
  const TFileStamp& Stamp() const { return FStamp; }

 private:
  friend class TModelSave;
  TStagedFile(std::shared_ptr<TSaveStage> Stage, std::string Name, int Fd, std::string ForMessages);
  // The save's folder, which lives as long as a file staged in it.
  std::shared_ptr<TSaveStage> FStage;
  // Its name in the save's folder; empty once it has taken a name elsewhere.
  std::string FName;
  int FFd;
  std::string FForMessages;
  TBytesHash FHash;
  TFileStamp FStamp;
};

// Thrown by the commit of a model file that would name a file no longer what the save decided:
// the model file stays as it was (TModelSave::TakeChanged lists those files).
struct TNamesChanged {};

class TModelSave final : private TSaveRouteTarget, private TStageJudge {
 public:
  struct TOptions {
    // Waits for the locks and is told the steps; null: waits up to 20 s, quietly.
    TSaveHost* Host = nullptr;
    // Keeps the model file it replaces as a numbered backup ("model[001].vxm").
    bool MakeBackup = false;
    // The material files the model file as it is names (an OBJ file's): the save replaces them
    // with it, so what they name keeps no file from it.
    std::vector<std::string> OwnMaterialFiles;
    // The path the user named the model file by, when it is not Model (a link to a folder on
    // the way): model files above it name the model's files through it too.
    std::string AsNamed;
  };
  // Takes the model file: waits while another save of it runs, and throws EFileError naming the
  // file when it cannot have it.
  TModelSave(TWrittenFiles& Record, const std::string& Model, TOptions Options);
  TModelSave(TWrittenFiles& Record, const std::string& Model)
      : TModelSave(Record, Model, TOptions{}) {}
  ~TModelSave() override;
  TModelSave(const TModelSave&) = delete;
  TModelSave& operator=(const TModelSave&) = delete;

  // The model file written (a full path, links followed) and its folder.
  const std::string& Model() const { return FKey; }
  const std::string& Folder() const { return FFolder; }
  TSaveHost& Host() const { return *FHost; }

  // --- Deciding: what the save sees now, for an act to check ---
  // The file as it is now, when it is one of the model's own that the save may replace (a regular
  // file a save of this model file wrote and left unchanged, that the record knows no other model
  // file to name, and that the save does not know to be named already: KnownNamed); nullopt
  // otherwise.
  std::optional<TFileStamp> OwnFile(const std::string& File);

  // --- Writing ---
  // A new file of the save, for the file For (named by its messages; the model file when none),
  // with the permissions of PermissionsOf, when given.
  std::unique_ptr<TStagedFile> Stage(const std::string& For = {},
                                     const std::string& PermissionsOf = {});

  // --- Acting, each under the lock of the files' folders ---
  // Files found holding what the model file names them for (Seen: each as it was then): each is
  // named as it is while it is still so, noted as named by the model file. False for one that
  // changed since.
  struct TAsIs {
    std::string File;
    TFileStamp Seen;
  };
  std::vector<bool> NameAsIs(const std::vector<TAsIs>& Files);
  // New files take their names, each only while no file has it: noted together first as this
  // save's, so that a save ended from here on leaves a record that knows them. False for one
  // whose name another file took meanwhile (it stays, for another name).
  struct TNew {
    std::string File;
    TStagedFile* Bytes = nullptr;
  };
  std::vector<bool> PlaceNew(const std::vector<TNew>& Files);
  // A file of the model's own (Seen: OwnFile's answer) that is to take Bytes with the model file
  // (at its commit), while it is still Seen and the model's own.
  void ReplaceWithModel(const std::string& File, const TFileStamp& Seen,
                        std::unique_ptr<TStagedFile> Bytes);
  // Why a file may be replaced right now (an OBJ file's material file).
  enum class TMayReplace {
    // It is the model's own.
    Own,
    // The model file as it is names it (it is replaced with the model file), or the save's
    // question allowed it: unless another model file names it.
    Named,
    // The user allowed it, whatever names it.
    Confirmed,
  };
  // Bytes replace File right now, while it is still Seen and May holds. False when it was left as
  // it is (Bytes stay, for another name).
  bool Replace(const std::string& File, const TFileStamp& Seen, TStagedFile& Bytes,
               TMayReplace May);
  // Removes files this save put in place, each while it is what the save put there and nothing
  // names it.
  void RemoveOwn(const std::vector<std::string>& Files);
  // The files the model file names (full paths): the pictures, and the material files of an OBJ
  // file (Also, set anew before each write of the OBJ file).
  void Naming(const std::vector<std::string>& Files);
  void AlsoNaming(const std::vector<std::string>& Files);

  // The save is complete (its model file in place, written for the last time): what the model
  // file names is noted as the model's as it is now, and what ended saves of the model left and
  // nothing names goes.
  void Complete();

  // --- After a write of the model file ---
  // Whether the model file took its place.
  bool Placed() const { return FPlaced; }
  // The files whose decision no longer held (changed since they were decided on, replacements
  // that could not be made, a file that was not the one decided on when it was exchanged): their
  // bytes go to free names, and the model file is written again. Taken: the list is emptied.
  std::vector<std::string> TakeChanged();
  // The replacement of a file that could not be made, still waiting in the save's folder.
  std::unique_ptr<TStagedFile> TakeReplacement(const std::string& File);
  // The numbered backup the save made ("" when none).
  const std::string& Backup() const { return FBackup; }
  // What the record could not note, and why ("" when all was noted): said once the save ended.
  const std::string& RecordWarning() const { return FRecordWarning; }

 private:
  class TLocks;
  // A name the save asks whether other model files name: the file's key and the time it was
  // written (model files changed since count).
  struct TAsk {
    std::string Key;
    int64_t SinceNs = 0;
  };
  bool TakesTarget(const std::string& Target) const override;
  void CommitTarget(TSafeSaveFile& File) override;
  // A copy of the model file as it is, written whole and flushed (for a numbered backup where
  // links cannot be made), and the file copied (Copied); null when there is no model file.
  std::unique_ptr<TSafeSaveFile> CopyOfModel(TFileStamp& Copied) const;
  // The files Keys the model file names that are no longer what the save decided (under the
  // locks; Exclusive: the model's folder's lock is): a replacement also when it is no longer the
  // model's own or another model file names it (Unread, Last: as NamedByOthers).
  std::vector<std::string> ChangedSinceDecided(const std::vector<std::string>& Keys, bool Exclusive,
                                               std::vector<std::string>& Unread, bool Last);
  // The save's own folder beside the file Key (made at first use; its errors name ForMessages).
  std::shared_ptr<TSaveStage>& StageBeside(const std::string& Key, const std::string& ForMessages);
  // Runs Step under the locks of Folders, the record of each read anew. Step returns false,
  // having changed nothing, when model files must be read first (outside the lock), and runs
  // again; in the last round what could not be read names every file it is asked about.
  template <class F>
  void UnderLocks(const std::vector<std::string>& Folders, F&& Step);
  // Whether a model file names the file Ask (under the lock): false with Unread filled when
  // model files must be read first.
  bool NamedByOthers(const TAsk& Ask, std::vector<std::string>& Unread, bool Last);
  // Whether the model file Path, read as Id, names Name (nullopt: not read so).
  std::optional<bool> NamesIn(const std::string& Path, const TFileStamp& Id,
                              const std::string& Name) const;
  // Whether the model file as it is now (or a material file it names) names Key; false with
  // Unread filled when they must be read first.
  bool NamedByModel(const std::string& Key, std::vector<std::string>& Unread, bool Last);
  // Reads the model files (outside the lock) for every name the save may ask about.
  void ReadModelFiles(const std::vector<std::string>& Files);
  // A folder that may hold model files naming a file, looked at once a step (under the locks).
  struct TModelFileLook {
    std::string Path;
    TFileStamp Id;
  };
  struct TFolderLook {
    int Step = -1;
    bool Exists = false;
    // It could be listed (otherwise any model file may be there).
    bool Listed = false;
    int64_t Device = 0, Inode = 0;
    // The model files that count (not the one being saved), and the newest change time of them.
    std::vector<TModelFileLook> Files;
    int64_t NewestChangeNs = INT64_MIN;
  };
  // The look at Folder in this step; null when there is no such folder.
  const TFolderLook* LookAt(const std::string& Folder);
  // The model files of the folder Folder (Now: its stamp as it is now), listed again only when
  // it changed.
  struct TListing;
  const TListing& ListingOf(const std::string& Folder, const TFileStamp& Now);
  // Whether the save knows, without reading a model file, that a model file names the file Ask:
  // a folder that cannot be listed, a model file that cannot be opened, or one read before that
  // names it (outside the locks: a decision's look, which the act checks again).
  bool KnownNamed(const TAsk& Ask);
  // The folders whose model files may name a file of the folder Folder: it and each folder
  // above it, by its full path and by the other paths that lead to the model's folder.
  std::vector<std::string> NamerFoldersOf(const std::string& Folder);
  // The file Key as it is, when the record's entry of Key holds this model alone and the file is
  // in one of its states; nullopt otherwise.
  std::optional<TFileStamp> OwnState(const std::string& Key) const;
  // Tells what an ended save left in its hidden folder by the record (SweepEndedSaves).
  std::optional<std::string> Foreign(const std::string& Folder, int StageFd,
                                     const std::string& Name) const override;
  // Writes the notes of Folders; false (and the record is given up for the rest of the save)
  // when they cannot be written.
  bool Note(const std::vector<std::string>& Folders);
  void Noted(TWrittenFiles::TEntry& E, const std::string& Key);
  // Notes, before an act moves the file Key (as Decided, with its bytes' hash) into the save's
  // hidden folder, what it takes out: a state of the save's own, or (Own false) the user's file,
  // which the hidden folder of a save ended from here on gives back (Foreign). Written with the
  // act's next note.
  void NoteTakenOut(const std::string& Key, const TFileStamp& Decided, bool Own);
  // The removals decided under the locks of Folders (each file's key and the state decided on):
  // noted first as the save's own in that state, then each removed (RemoveChecked).
  void RemoveAll(std::vector<std::pair<std::string, TFileStamp>>& Remove,
                 const std::vector<std::string>& Folders);
  // The act of a removal: moves the file Key into the save's own folder (it goes for good with
  // it), checks what it moved against Decided and puts back what is not so. True when it went.
  bool RemoveChecked(const std::string& Key, const TFileStamp& Decided);
  std::vector<std::string> NamedKeys() const;

  TWrittenFiles& FRecord;
  std::string FModel;
  std::string FKey;
  std::string FFolder;
  TOptions FOptions;
  std::unique_ptr<TSaveHost> FOwnHost;
  TSaveHost* FHost = nullptr;
  // The lock file of model files in the record's folder, or -1.
  int FLockFd = -1;
  bool FInProcess = false;
  // The record is kept (false once a note could not be written).
  bool FRecordKept = true;
  // The save's own folders, one beside each folder it writes into.
  std::unordered_map<std::string, std::shared_ptr<TSaveStage>> FStages;
  int FStaged = 0;
  // What each file the model file names must be at its commit, by key.
  struct TExpected {
    enum class TKind { AsIs, Placed, Replaced };
    TKind Kind;
    TFileStamp Stamp;
  };
  std::unordered_map<std::string, TExpected> FExpected;
  std::vector<std::string> FNamed;
  std::vector<std::string> FAlso;
  // Replacements to make with the model file: what was decided on, and the new bytes.
  struct TReplacement {
    TFileStamp Seen;
    std::unique_ptr<TStagedFile> Bytes;
  };
  std::unordered_map<std::string, TReplacement> FReplacements;
  // The staged files of replacements made: they hold the old bytes, which go with the save.
  std::vector<std::unique_ptr<TStagedFile>> FReplaced;
  std::vector<std::string> FChanged;
  // The files whose user's bytes an exchange took out (noted until the save is complete).
  std::vector<std::string> FTakenOut;
  // The model files whose names do not count (the model file itself unless it is kept as the
  // backup, the material files it names), by key.
  std::unordered_set<std::string> FNotCounted;
  // The names (ASCII lower case) the save may ask about: each model file is read once for all.
  std::unordered_set<std::string> FAskNames;
  // Each model file read, as it was then, and the names found in it (nullopt: it could not be
  // read). A file changed since is read again.
  struct TRead {
    TFileStamp Id;
    std::unordered_set<std::string> Asked;
    std::optional<std::unordered_set<std::string>> Found;
  };
  std::unordered_map<std::string, TRead> FRead;
  // Each folder's model files, as the folder was when listed (nullopt: it could not be).
  struct TListing {
    TFileStamp Folder;
    std::optional<std::vector<std::string>> Files;
  };
  std::unordered_map<std::string, TListing> FListings;
  std::unordered_map<std::string, TFolderLook> FLooks;
  // The steps under the locks so far: each looks anew at the folders it asks about.
  int FSteps = 0;
  // The other paths of the model's folder (the path the model file was named by, mounts).
  std::optional<std::vector<std::string>> FOtherPaths;
  std::string FRecordWarning;
  bool FPlaced = false;
  std::string FBackup;
  std::optional<TSaveRoute> FRoute;
};
