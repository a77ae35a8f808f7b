#pragma once

// What the program's saves wrote. A save puts files beside the model file it writes (pictures,
// the material file of an OBJ file and its side file); this record keeps each such file with the
// model files whose saves wrote or named it and with its bytes as they were written (size,
// modification time, SHA-256). A save may replace, reuse or remove a file only when the record
// shows it as written for the very model file that is saved, still as it was written, and named
// by no other model file the program saved. Any other file is the user's, whatever its name:
// also one that looks like a name a save would give, and every file the program only read.
//
// The record is kept in a file of the user data folder, so that it holds across runs and for the
// headless tool; without one it lives as long as the object. Each change is written at once
// (under a lock of the record's folder, so that two running copies of the program do not lose
// each other's changes), and a save notes a file before it puts it in place: a save ended at any
// point (killed, the system went down) leaves a record that knows what it left, and the next save
// of the same model file reuses or removes it. The record is read again only when its file
// changed, a step writes it once however many files it notes, and each step looks at a bounded
// number of old entries for files gone or changed since, so that a record used for years does
// not slow saves. A record that is no regular file (a pipe, a device, a folder) is no record: it
// is neither read nor written, and the run keeps what it notes in memory.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// The record's file in the user data folder.
inline constexpr const char* kWrittenFilesRecordName = "writtenfiles.dat";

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
  // Record: the file that keeps the record; empty keeps it in memory only.
  explicit TWrittenFiles(std::string Record = {});

  void SetRecordFile(const std::string& Record);

  // Whether File is a file that saves of Model wrote, unchanged since, and that no other model
  // file the program saved names (a numbered backup of Model's old file included).
  bool Owned(const std::string& File, const std::string& Model) const;

  // A save of Model is about to put the complete temporary file Temp in place as File: from now
  // on File counts as written for Model, as it is now and as Temp holds it (Temp may be File
  // itself: a file the save is going to replace). A file that was not there yet counts as left
  // behind by that save until a complete save of Model names it.
  struct TWriting {
    std::string File;
    std::string Temp;
  };
  void Writing(const std::vector<TWriting>& Files, const std::string& Model);
  void Writing(const std::string& File, const std::string& Temp, const std::string& Model) {
    Writing({{File, Temp}}, Model);
  }
  // Before a copy of Model is kept under the name Backup (a numbered backup): every file Model's
  // saves wrote or named is named by that copy too, and no later save of Model changes it. A file
  // a save of Model left behind when the model file was not yet replaced is not named by the
  // copy.
  void Copied(const std::string& Model, const std::string& Backup);
  // A save of Model is complete. Files are what it wrote, reused or names: those of them the
  // record holds are Model's as they are now. Files that earlier saves of Model wrote and left
  // behind when they were ended half way, and that this save does not name, are removed when
  // they are still as written, regular files beside the model under a name a save gives.
  void Saved(const std::string& Model, const std::vector<std::string>& Files);
  // Files, which a save of Model noted, were removed again by that save or never took their
  // names: they are no longer written for Model.
  void Forget(const std::vector<std::string>& Files, const std::string& Model);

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
  };

 private:
  // Reads the record file into FEntries when it changed since it was last read or written (kept
  // as they are when the file is missing or damaged).
  void Load() const;
  // Runs Change on the record under the lock and writes the record back.
  template <class F>
  void Update(F&& Change);
  TEntry* Find(const std::string& Key) const;
  void Reindex() const;

  std::string FRecord;
  mutable std::vector<TEntry> FEntries;
  // Each entry's place in FEntries by its file.
  mutable std::unordered_map<std::string, size_t> FIndex;
  // The record file as last read or written (device, inode, size, time), and whether it is no
  // regular file.
  mutable std::vector<int64_t> FId;
  mutable bool FSpecial = false;
};

// The record file's layout: "VXMWrittenFiles2", the entry count, and per entry the file, the
// left-behind byte, the model files (counted strings), the states (size, time, SHA-256) and the
// model file's size and time when the file was left. "VXMWrittenFiles1" records (without the
// last) are read as well. Reading throws EReadError for bytes that are no such record.
std::vector<TWrittenFiles::TEntry> ReadWrittenFilesRecord(std::span<const uint8_t> Bytes);
std::vector<uint8_t> WrittenFilesRecordBytes(const std::vector<TWrittenFiles::TEntry>& Entries);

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
