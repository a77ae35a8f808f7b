#pragma once

// One save of one model file, and the one rule by which a save names, replaces or removes a file
// beside the model file it writes (pictures, the material file of an OBJ file and its side file,
// numbered backups). Every saver goes through TModelSave; nothing else acts on those files.
//
// Locks. A save holds, for its whole run, the record of its user data folder shared (whoever
// must have the record alone holds it exclusively, and saves wait for it) and its model file
// (another save of the same file that keeps the same record waits). Every step that decides
// and acts on a folder's files takes the lock of that folder itself (an exclusive flock of the
// folder, which every save of every data folder takes and which writes nothing there), and holds
// it only for looks at names and times, renames and the record's notes: nothing is read whole,
// written or hashed under it. A lock is never given up: a save waits (telling the user, who may
// cancel) and is refused, naming why, when it cannot have it, with nothing changed.
//
// What a save may do, each decided under the folder's lock at the moment it acts:
// - name a file as it is: only while it is still the very file the save compared with its bytes
//   (its identity unchanged since). Such a file is noted as named by the save's model file before
//   any other file of the save takes its place;
// - put a new file in place: only under a name no file has (never replacing what took the name
//   meanwhile: the file goes to the next free name and the model names that one);
// - replace or remove a file: only when it is, right then, a regular file a save of this very
//   model file wrote and left unchanged since (the record's identity), that the record knows no
//   other model file to name, and that no model file of its folder (other than this one, which
//   the save replaces, and the material files it names) names: the folder's model files changed
//   since that file took its name are read with the program's own readers, and one that cannot
//   be read names every file. A numbered backup is such a model file. Otherwise the new bytes take
//   a free name, and the model file names that one;
// - put its model file in place: only while every file it names is still what the save decided
//   (a file named as it is, a file it put in place, a file it replaces). Should one have changed,
//   the model file stays as it was, and the save writes those pictures anew under free names and
//   the model file again. A numbered backup takes the model file as it is right then (a second
//   link to it, under a name no file has), so every saved version is in some file.
// Files of the model's own that the model file as it is names take their new bytes right after
// the model file, in the same hold of the lock; those it does not name, right before. A file that
// is not the one checked when it is exchanged goes back at once. What a save ended half way put
// in place is removed by the next complete save of the same model file when nothing names it.
// Every other file is the user's, whatever its name, and every file the program only read.
//
// New files are written whole first into the save's own hidden folder beside the model file
// (".<model>.~save-XXXXXX", held locked while the save runs), so that a save holds no more than a
// few files open and keeps no picture in memory. Every save removes the hidden files and folders
// that ended saves left in its folder and that no running save holds.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/written_files.h"
#include "engine/binary_stream.h"

// The names a model file gives other files (its pictures, an OBJ file's material files and their
// pictures), for a save to tell whether another model file names a file.
class TNamedFilesReader {
 public:
  virtual ~TNamedFilesReader() = default;
  // Whether a file of this name is a model file (or a material file) whose names count.
  virtual bool IsModelFile(const std::string& Name) const = 0;
  // The names as the file writes them (folders may be part of them); a file is named by a name
  // that ends with its own name (without regard to ASCII case). nullopt when the file cannot be
  // read.
  virtual std::optional<std::vector<std::string>> NamesIn(const std::string& File) const = 0;
};

// How a save waits for a lock another holds.
class TSaveWaiting {
 public:
  virtual ~TSaveWaiting() = default;
  // Called while the save waits, about every 50 ms, with what it waits for and for how long so
  // far; false gives up (the save is refused).
  virtual bool KeepWaiting(const std::string& What, double Seconds) = 0;
  // The wait ended (the lock was had, or the save gave up).
  virtual void WaitEnded() {}
};

// Waits up to Seconds, quietly.
class TSaveWaitingFor : public TSaveWaiting {
 public:
  explicit TSaveWaitingFor(double Seconds) : FSeconds(Seconds) {}
  bool KeepWaiting(const std::string& /*What*/, double Seconds) override {
    return Seconds < FSeconds;
  }

 private:
  double FSeconds;
};

// A folder's lock (an exclusive flock of the folder), held while it lives. Throws EFileError
// naming the folder when it cannot be had before Waiting gives up. A folder whose file system
// has no such locks is held in name only (Exclusive false): no save of it may then replace or
// remove a file there, since none can tell what another does.
class TFolderLock {
 public:
  TFolderLock(const std::string& Folder, TSaveWaiting& Waiting);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  bool Exclusive() const { return FExclusive; }
  int Fd() const { return FFd; }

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
  // Copies the bytes of the file Source.
  void CopyFrom(const std::string& Source);
  // Flushes the file to the disk and closes it; its stamp is known from here on.
  void Finish();
  const TFileStamp& Stamp() const { return FStamp; }
  // Its name in the save's folder; empty once it has taken a name elsewhere.
  const std::string& StageName() const { return FName; }

 private:
  friend class TModelSave;
  TStagedFile(std::string Stage, std::string Name, int Fd, std::string ForMessages);
  std::string FStage;
  std::string FName;
  int FFd;
  std::string FForMessages;
  TFileStamp FStamp;
};

// Thrown by the commit of a model file that would name a file no longer what the save decided:
// the model file stays as it was (TModelSave::Changed lists those files).
struct TNamesChanged {};

class TModelSave final : private TSaveRouteTarget {
 public:
  struct TOptions {
    // Reads the names of the folder's other model files; null: none is read, so that a model file
    // changed since a file took its name counts as naming it.
    const TNamedFilesReader* Names = nullptr;
    // Waits for the locks; null: up to 20 s.
    TSaveWaiting* Waiting = nullptr;
    // Keeps the model file it replaces as a numbered backup ("model[001].vxm").
    bool MakeBackup = false;
    // Told of each step as the save comes to it, for tests that hold a save there or change a
    // file right then (what it throws ends the step as a failing system call would): "named"
    // after the files named as they are were decided, "placed" after new files took their names,
    // "commit" before the model file's commit takes its locks, "exchange" right before a file is
    // exchanged with its new bytes and "model" right before the model file takes its place (both
    // under the folder's lock).
    std::function<void(std::string_view Step)> Step;
  };
  // Takes the record (shared) and the model file: waits while another save of it runs, and
  // throws EFileError naming the file when it cannot have them.
  TModelSave(TWrittenFiles& Record, const std::string& Model, TOptions Options);
  TModelSave(TWrittenFiles& Record, const std::string& Model)
      : TModelSave(Record, Model, TOptions{}) {}
  ~TModelSave() override;
  TModelSave(const TModelSave&) = delete;
  TModelSave& operator=(const TModelSave&) = delete;

  const std::string& Model() const { return FModel; }
  // The model file's folder (full path, links resolved).
  const std::string& Folder() const { return FFolder; }
  TWrittenFiles& Record() const { return FRecord; }
  TSaveWaiting& Waiting() const { return *FWaiting; }

  // --- Looking, as far as can be told now (decided again when the save acts) ---
  // Whether File is a file of the model's own that the save may replace.
  bool MayReplace(const std::string& File) const;

  // --- Writing ---
  // A new file of the save (with the permissions of PermissionsOf, when given).
  std::unique_ptr<TStagedFile> Stage(const std::string& PermissionsOf = {});

  // --- Acting, each step under the lock of the files' folders ---
  // Files the caller found holding the very bytes the save would write (Id: each as it was then,
  // NameIdOf): each is named as it is when it is still that file, noted as named by the model
  // file. False for one that changed since.
  struct TAsIs {
    std::string File;
    TNameId Id;
  };
  std::vector<bool> NameAsIs(const std::vector<TAsIs>& Files);
  // A complete file and the name it is to take.
  struct TPut {
    std::string File;
    TStagedFile* Staged = nullptr;
    TSafeSaveFile* Temp = nullptr;
    // What was at File when the save was told to replace it (the material file of the OBJ file it
    // replaces, or one the user chose to replace): replaced while it is still that. Empty: only a
    // file of the model's own is replaced.
    TNameId Was;
    // The user allowed Was to be replaced, whatever model files name it.
    bool Confirmed = false;
  };
  // New files take their names, each only while no file has it: noted together first as this
  // save's, so that a save ended from here on leaves a record that knows them. False for one
  // whose name another file took meanwhile (it stays, for another name).
  std::vector<bool> PlaceNew(const std::vector<TPut>& Files);
  // Files that replace theirs right now, each only when it is one the save may replace (or still
  // what Was says). False for a file left as it is (the new one stays, for another name).
  std::vector<bool> Replace(const std::vector<TPut>& Files);
  // A file of the model's own that is to take new bytes with the model file (at its commit).
  void ReplaceWithModel(const std::string& File, std::unique_ptr<TStagedFile> Bytes);
  // Removes files this save put in place, each while it is what the save put there and nothing
  // names it.
  void RemoveOwn(const std::vector<std::string>& Files);
  // The files the model file names (full paths): the pictures, and the material file of an OBJ
  // file (Also, set anew before each write of the OBJ file).
  void Naming(const std::vector<std::string>& Files);
  void AlsoNaming(const std::vector<std::string>& Files);

  // The save is complete (its model file in place, written for the last time): what the model
  // file names is noted as the model's as it is now, and what ended saves of the model left and
  // nothing names goes. What cannot be noted then is told by RecordWarning.
  void Complete();

  // --- After a write of the model file ---
  // Whether the model file took its place.
  bool Placed() const { return FPlaced; }
  // The files whose decision no longer held (changed since they were named, replacements that
  // could not be made, a file that was not the one checked when it was exchanged): their bytes
  // go to free names, and the model file is written again. Taken: the list is emptied.
  std::vector<std::string> TakeChanged();
  // The replacement of a file that could not be made, still waiting in the save's folder.
  std::unique_ptr<TStagedFile> TakeReplacement(const std::string& File);
  // The numbered backup the save made ("" when none).
  const std::string& Backup() const { return FBackup; }
  // What the record could not note once the model file was in place ("" when all was noted).
  const std::string& RecordWarning() const { return FRecordWarning; }

 private:
  struct TExpected {
    enum class TKind { AsIs, Placed, Replaced };
    TKind Kind;
    TFileStamp Stamp;
  };
  // The record's shard of the folder, read anew, for a step that holds the folder's lock.
  bool TakesTarget(const std::string& Target) const override;
  void CommitTarget(TSafeSaveFile& File) override;
  void MakeStage();
  // Whether a model file of Folder other than this save's names Name (a name of that folder);
  // Unread gets the model files that must be read first (outside the lock).
  bool NamedByOthers(const std::string& Folder, const std::string& Name, int64_t SinceNs,
                     std::vector<std::string>& Unread);
  // Whether the file is named by another (as NamedByOthers); in the last round a model file that
  // could not be read names it.
  bool Named(const std::string& Key, int64_t SinceNs, std::vector<std::string>& Unread, bool Last);
  void ReadNames(const std::vector<std::string>& Files);
  void ListModelFiles(const std::string& Folder);
  // The material files the model file as it is names (an OBJ file's), which are its own part.
  void LearnOwnMaterialFiles();
  // Runs Step under the locks of Folders with their record read anew: Step returns false, having
  // changed nothing, when model files must be read first (outside the lock), and is run again.
  template <class F>
  void UnderLocks(const std::vector<std::string>& Folders, F&& Step);
  void Noted(TWrittenFiles::TEntry& E, const std::string& Key);
  // Removes the file from its folder (it goes for good with the save's own folder).
  void Discard(const std::string& Key);
  // Removes the hidden files and folders of ended saves in the model's folder.
  void SweepEndedSaves();

  TWrittenFiles& FRecord;
  std::string FModel;
  std::string FKey;
  std::string FFolder;
  TOptions FOptions;
  std::unique_ptr<TSaveWaiting> FOwnWaiting;
  TSaveWaiting* FWaiting = nullptr;
  // The record's folder (held shared) and the lock file of model files, or -1.
  int FRecordFd = -1;
  int FLockFd = -1;
  bool FInProcess = false;
  // The save's hidden folder, made when the first file is staged.
  std::string FStage;
  int FStageFd = -1;
  int FStaged = 0;
  // What each file the model file names must be at its commit, by key.
  std::unordered_map<std::string, TExpected> FExpected;
  std::vector<std::string> FNamed;
  std::vector<std::string> FAlso;
  std::unordered_map<std::string, std::unique_ptr<TStagedFile>> FReplacements;
  // The staged files of replacements made: they hold the old bytes, which go with the save.
  std::vector<std::unique_ptr<TStagedFile>> FReplaced;
  std::vector<std::string> FChanged;
  // The model files of folders looked at under the lock, and the names read from each (by its
  // identity); nullopt: it could not be read.
  struct TModelFile {
    std::string Name;
    TNameId Id;
  };
  std::unordered_map<std::string, std::vector<TModelFile>> FModelFiles;
  std::unordered_map<std::string, std::optional<std::vector<std::string>>> FNamesRead;
  std::unordered_set<std::string> FOwnMaterialFiles;
  bool FOwnMaterialFilesKnown = false;
  // What could not be noted once the model file was in place.
  std::string FRecordWarning;
  bool FPlaced = false;
  std::string FBackup;
  std::optional<TSaveRoute> FRoute;
};
