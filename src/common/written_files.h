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
// of the same model file reuses or removes it.

#include <cstdint>
#include <span>
#include <string>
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
  void Writing(const std::string& File, const std::string& Temp, const std::string& Model);
  // Before a copy of Model is kept under the name Backup (a numbered backup): every file Model's
  // saves wrote or named is named by that copy too, and no later save of Model changes it.
  void Copied(const std::string& Model, const std::string& Backup);
  // A save of Model is complete. Files are what it wrote, reused or names: those of them the
  // record holds are Model's as they are now. Files that earlier saves of Model wrote and left
  // behind when they were ended half way, and that this save does not name, are removed when
  // they are still as written.
  void Saved(const std::string& Model, const std::vector<std::string>& Files);
  // File, which a save noted, was removed again by that save.
  void Forget(const std::string& File);

  struct TEntry {
    std::string File;
    // The model files whose saves wrote or named the file.
    std::vector<std::string> Models;
    // The bytes the file may hold as written: before and after a replacement under way, one
    // once the save is complete.
    std::vector<TFileStamp> States;
    // Written new by a save that has not been completed yet.
    bool Left = false;
  };

 private:
  // Reads the record file into FEntries (kept as they are when the file is missing or damaged).
  void Load() const;
  // Runs Change on the record under the lock and writes the record back.
  template <class F>
  void Update(F&& Change);

  std::string FRecord;
  mutable std::vector<TEntry> FEntries;
};

// The record file's layout: "VXMWrittenFiles1", the entry count, and per entry the file, the
// left-behind byte, the model files (counted strings) and the states (size, time, SHA-256).
// Reading throws EReadError for bytes that are no such record.
std::vector<TWrittenFiles::TEntry> ReadWrittenFilesRecord(std::span<const uint8_t> Bytes);
std::vector<uint8_t> WrittenFilesRecordBytes(const std::vector<TWrittenFiles::TEntry>& Entries);

// The file's size, modification time and SHA-256; Size -1 when it cannot be read.
TFileStamp FileStampOf(const std::string& File);
// The full path by which the record knows a file: absolute, without "." and "..", with symbolic
// links resolved as far as the path exists.
std::string WrittenFileKey(const std::string& File);
