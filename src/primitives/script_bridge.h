#pragma once

// The script bridge: the one object that connects the script interpreter to the model. It
// registers the script unit "dws2Unit2" (the classes TList and TVXMStr, the array types TVector
// and TMatrix, the functions VXM, VXMPAddFaceInd, VXMPAddTxCoord, VXMPAddPoint and Flt2Str),
// reads, compiles and runs primitive scripts, and receives what they build in the scratch mesh.
//
// Scripts reach files only through TVXMStr and "loadfile"/"findfiles", and only inside the
// scripts folder: a name that leaves it (".." parts, an absolute name, a link pointing out) is
// treated as a missing file, and a save there is refused with a run-time error. Objects a
// script creates are 32-bit handles; a freed or unknown handle is a run-time error. Every run
// is bounded by the interpreter's limits, with what the bridge holds for it (the scratch mesh,
// the controls, the log of VXM calls, the page's message, the lines of its lists) counted in
// its memory and checked before it is made, and the texts the host copies counted in its steps;
// by a time budget that covers its compilation and that its saves count in; and by the files
// and bytes it may save. A script's questions and dialogs do not repeat without end: an answer
// holds for the rest of the run. The window repaints during a long compilation or run and the
// user can stop it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "primitives/script_run.h"
#include "script/script_engine.h"

class TEditorHost;

// What a message memo shows of a script's text: all of a short one, the start of a long one
// with its length (a widget lays out a long text slowly, in many times its size).
std::string ShownScriptText(const std::string& Text);

// The primitive page's message memo, as the bridge sees it.
class TScriptMessageMemo {
 public:
  virtual ~TScriptMessageMemo() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& Text) = 0;
};

// The live values of the controls the primitive page made for a script's entries.
class TScriptControlValues {
 public:
  virtual ~TScriptControlValues() = default;
  // The value of Control's live control, as "getpcontrol" answers it.
  virtual std::string ControlText(const TPrimMenuIt& Control) const = 0;
};

// The script editor window, as the bridge sees it (null until the main window's first show).
class TScriptEditorLink {
 public:
  virtual ~TScriptEditorLink() = default;
  // The bridge's program is there for code proposals (false while a run is prepared).
  virtual void SetEngineAvailable(bool /*Available*/) {}
  virtual std::string FileName() const { return {}; }
  virtual void SetLastRun(const std::string& /*File*/, const std::string& /*Text*/) {}
  // The question panel: shown with Text, or hidden for an empty Text.
  virtual void ShowLoadQuestion(const std::string& /*Text*/) {}
  // The message list, one message per line.
  virtual void SetMessages(const std::string& /*Text*/) {}
  virtual void SetOutputText(const std::string& /*Text*/) {}
  virtual std::string OutputText() const { return {}; }
};

// The open and save dialogs of scripts: start in Folder with FileName suggested, Filter as
// "description|mask|..."; true with the chosen file's full name in Chosen. Without a window
// every dialog is cancelled.
class TScriptFileDialogs {
 public:
  virtual ~TScriptFileDialogs() = default;
  virtual bool ChooseOpenFile(const std::string& /*Folder*/, const std::string& /*FileName*/,
                              const std::string& /*Filter*/, std::string& /*Chosen*/) {
    return false;
  }
  virtual bool ChooseSaveFile(const std::string& /*Folder*/, const std::string& /*FileName*/,
                              const std::string& /*Filter*/, std::string& /*Chosen*/) {
    return false;
  }
};

// The log of VXM calls of a run, newest first as scripts read it. Entries are appended to one
// text and put in order only when the log is read, so a run of many calls costs time in
// proportion to their number.
class TScriptCommandLog {
 public:
  void Add(const std::string& Entry);
  // Newest entry first.
  std::string Text() const;
  void Clear();
  // The bytes it holds, charged to the run's memory.
  int64_t Bytes() const;
  // The bytes it would hold more at most while Entry is added.
  int64_t BytesToAdd(size_t Entry) const;

 private:
  std::string FEntries;  // oldest first
  std::vector<size_t> FStarts;
};

class TList32 final : public TScriptObject {
 public:
  std::vector<int32_t> Items;
};

class TVXMStr;

class TDWSPrim : public TScriptNatives, public TScriptIncludes {
 public:
  // MainForm: messages and dialogs go through it; may be null (no messages, dialogs cancelled).
  explicit TDWSPrim(TEditorHost* MainForm);
  ~TDWSPrim() override;
  TDWSPrim(const TDWSPrim&) = delete;
  TDWSPrim& operator=(const TDWSPrim&) = delete;

  TEditorHost* MainForm;
  // The registered unit "dws2Unit2"; null until the first compilation.
  std::unique_ptr<TScriptUnit> ScriptUnit;
  // The program of the last successful compilation, ready for calls.
  std::unique_ptr<TScriptProgram> Program;
  // Ends with "/".
  std::string ScriptsFolder;
  TScriptMessageMemo* MessageMemo = nullptr;
  TMeshA* ScratchMesh = nullptr;
  TPrimMenuIts Controls;
  TMatrix PreviewMatrix{};
  TScriptEditorLink* Editor = nullptr;
  // Null: every dialog is cancelled.
  std::unique_ptr<TScriptFileDialogs> FileDialogs;
  std::string LastScriptText;
  std::string LastScriptFile;
  TScriptCommandLog CommandLog;
  // The folders of the last confirmed open and save dialogs of TVXMStr.
  std::string ScriptOpenFolder;
  std::string ScriptSaveFolder;
  TScriptLimits Limits;
  // What one run may save (through TVXMStr): files and bytes.
  int32_t MaxSavedFiles = 256;
  int64_t MaxSavedBytes = int64_t{256} << 20;
  // The bytes of the page's message the running script set (its copies in the widgets count).
  int64_t MessageBytes = 0;
  // The placement flags "setpcubeignore" sets.
  bool PrimIgnorePosition = false;
  bool PrimIgnoreScale = false;
  bool PrimIgnoreRotation = false;
  // The live values of the controls the panel made for the entries of Controls; null, an entry
  // answers with its stored value.
  const TScriptControlValues* ControlValues = nullptr;
  // Counts what scripts add to the scratch mesh (and its clearing), so that the check of the
  // triangles' point indices runs once after the last addition.
  uint64_t ScratchAdditions = 0;
  uint64_t FaceCheckStamp = UINT64_MAX;
  bool FaceIndicesGood = true;
  // The window's side of a run: its clock, repaint and Cancel; null for none.
  TScriptRunHost* RunHost = nullptr;

  // A script is running: nothing may compile, run or clear the scratch mesh until it ends.
  bool Running() const { return FRunning; }
  // Asks the running script to stop at its next check.
  void RequestStop() { FStopRequested = true; }
  // The last run was stopped on the user's request (until the next run begins).
  bool StopRequested() const { return FStopRequested; }

  void EnsureScriptEngine();
  void RegisterScriptUnit();
  // Msg may be null. The compilation has the time budget of Kind.
  bool CompileScript(const std::string& Text, std::string* Msg,
                     TScriptRunKind Kind = TScriptRunKind::Full);
  // A run has the budget of Kind; RunScriptEntry's covers the compilation too. While a script
  // compiles or runs, each of these refuses with a message.
  bool CallScriptProcedure(const std::string& Name, std::string* Msg, bool ClearControls,
                           bool ClearMesh, TScriptRunKind Kind = TScriptRunKind::Full);
  bool RunScriptEntry(const std::string& FileName, const std::string& EntryName, std::string* Msg,
                      bool ClearControls, bool ClearMesh,
                      TScriptRunKind Kind = TScriptRunKind::Full);
  bool ReadScriptFile(const std::string& FileName, std::string& Text, bool ShowMessage,
                      const std::string& BaseFolder, const std::string& SubFolder,
                      std::string& Msg);
  void ClearScratchMesh();

  // The full name of Name inside the scripts folder; false when the name is empty, absolute or
  // leaves the folder (".." parts, a link pointing out).
  bool ResolveScriptFile(const std::string& Name, std::string& FullName) const;

  // The command function behind VXM(do, a, ..., g).
  virtual std::string ScriptCommand(const std::array<std::string, 8>& Args);

  void CallNative(int32_t Id, TScriptCall& Call) override;
  bool ReadInclude(const std::string& Name, std::string& Text) override;

 private:
  class TRunWatch;
  friend class TRunWatch;
  // Keeps the run's clock still while a script's dialog waits for the user.
  class TDialogTime;
  // One compilation and run: the watch, the state a run starts with, the window told at its end.
  class TRunSession;
  friend class TRunSession;

  // What the bridge holds for a run, by the capacity of its containers.
  int64_t HostBytes() const;
  int64_t ScratchBytes() const;
  // Checks the memory a VXM command may take before it runs (ArgBytes: its arguments' copies),
  // counts the text it copies in the run's steps, and makes room for its growth.
  void PrepareCommand(TScriptCall& Call, const std::array<std::string, 8>& Args, int64_t ArgBytes);
  bool CompileUnder(const std::string& Text, std::string* Msg, TRunWatch& Watch);
  bool CallUnder(const std::string& Name, std::string* Msg, TRunWatch& Watch);
  // Empties the scratch mesh, giving its memory back.
  void EmptyScratchMesh();
  // Counts one save of Bytes against the run's allowance; stops the run past it.
  void CountSave(TScriptCall& Call, int64_t Bytes);
  // Refuses (with Msg) while a script runs.
  bool RefuseWhileRunning(std::string* Msg) const;
  void AddCommandLog(const std::array<std::string, 8>& Args, const std::string& Result);
  void ListCall(int32_t Id, TScriptCall& Call);
  void StringsCall(int32_t Id, TScriptCall& Call);
  // Reads a file of the scripts folder or a chosen one, its size checked against the cap and
  // counted as work first.
  bool ReadWholeFile(const std::string& FullName, std::string& Bytes, TScriptCall& Call);
  // Sets the lines of L from a file's bytes (as text, or one hex line per byte), charged first.
  void LoadLines(TScriptCall& Call, TVXMStr& L, const std::string& Bytes, bool Hex);
  // The save checks (folder exists: else a run-time error; overwrite confirmed once a run for
  // each file), then a safe write.
  void SaveChecked(TScriptCall& Call, const std::string& FullName, const std::string& Bytes);
  // A cancelled dialog cancels the run's later ones without showing them.
  bool ChooseFile(bool Save, const std::string& Suggested, const std::string& Filter,
                  std::string& Chosen);

  bool FRunning = false;
  // The controls whose texts HostBytes counted, and those texts' bytes.
  mutable size_t FControlsCounted = 0;
  mutable int64_t FControlTexts = 0;
  // This run's saves, the answers to its overwrite questions by file, and whether the user
  // cancelled one of its dialogs.
  int32_t FSavedFiles = 0;
  int64_t FSavedBytes = 0;
  std::vector<std::pair<std::string, bool>> FOverwriteAnswers;
  bool FDialogCancelled = false;
  bool FStopRequested = false;
  // The running script's name, for the window.
  std::string FRunName;
  TRunWatch* FRunWatch = nullptr;
};

// The full name of Name inside Folder; false when Name is empty, absolute or leaves the folder
// (".." parts, a link pointing out).
bool ResolveInFolder(const std::string& Folder, const std::string& Name, std::string& FullName);

// The unit as registered (declarations only), for tools that list it.
TScriptUnit MakeScriptUnitDws2Unit2();

// The scripts folder in the user data folder ("scripts/primitive/" under it, ending with "/"),
// created when missing and seeded with the shipped scripts of ShippedFolder that it lacks; a
// script of the user is never overwritten.
std::string PrepareScriptsFolder(const std::string& UserDataFolder,
                                 const std::string& ShippedFolder);
