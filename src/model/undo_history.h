#pragma once

// The model undo history: snapshots of the whole model, each taken under a caption before a
// command changes the model, restored by Edit > Undo and Edit > Redo.
//
// A snapshot holds every mesh (points, texture layers, face groups, bone weights, proxies,
// vertex animations), the skeleton's bones and animations, the morph collections and
// scenarios, and the selections that go with them; restoring it gives the model back exactly.
// The meshes' big arrays are immutable columns shared between snapshots (undo_snapshot.h): a
// snapshot shares every column that the last snapshot the history stored or restored holds
// with the same bytes, so it costs what the commands in between changed, not the model's size.
// Materials, texture images (see texture_undo.h), collider lists, the physics description,
// light schemes and the info text are not part of it: their editors add no undo points, so
// restoring them would throw away their edits.
//
// Snapshot i holds the model as it was before the i-th recorded command. UndoState:
//   0 cleared, 1 point added: the model is newer than every snapshot;
//   2 undone: the model equals snapshot UndoPos + 1;
//   3 redone: the model equals snapshot UndoPos;
//   4 redone to the before-undo snapshot: the model equals BeforeUndo.
// The first undo from the newest state keeps that state in BeforeUndo, so that a redo past the
// last snapshot returns to it.
//
// The history tells the user interface (messages, the log, the Edit menu's items) and reads the
// skeleton page's selections through its host. Commands add a point only when they will change
// something: see TUndoPointOnce.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/editor_host.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "model/model_state.h"
#include "model/point_markers.h"
#include "model/undo_snapshot.h"

struct TUndoItem {
  std::string Caption;
  // Which state of the model the snapshot holds (see TUndoA::StateId).
  uint64_t StateId = 0;
  TUndoMeshes Meshes;
  // Set when stored, cleared when emptied by ageing.
  bool Valid = false;
  int32_t FaceCur = -1;
  int32_t MeshCur = -1;
  TSkelBones Bones;
  // Shared with the neighbouring snapshots while the animations stay the same; null when none.
  std::shared_ptr<const TSkelAnims> Anims;
  // The bone ID of the bone tree's selected node (-2 the root node, -1 none).
  int32_t SelBone = -1;
  int32_t CurAnim = 0;
  int32_t CurFrame = 0;
  // Selected state of each row of the skeleton page's frame list.
  std::vector<bool> FrameSel;
  // Shared like Anims.
  std::shared_ptr<const TMorphCols> MorphCols;
  TMorphSel MorphSel;
  TMorphPanelSel MorphPanelSel{};
  TSceneBs Scenarios;
  TScenarioPanelSel ScenarioPanelSel{};
  // Bytes of the columns, animations and morph tracks this snapshot made new rather than
  // shared.
  size_t AddedBytes = 0;
};
using TUndoItems = std::vector<TUndoItem>;

// State of one Edit menu item (Undo1, Redo1).
struct TUndoMenuItem {
  bool Enabled = false;
  std::string Caption;

  friend bool operator==(const TUndoMenuItem&, const TUndoMenuItem&) = default;
};

// Adds an undo point before the first change of a command, so that a run that changes nothing
// adds none and leaves the redo list intact.
class TUndoA;
class TUndoPointOnce {
 public:
  TUndoPointOnce(TUndoA* Undo, std::string Caption) : FUndo(Undo), FCaption(std::move(Caption)) {}
  virtual ~TUndoPointOnce() = default;
  // Call right before each change; only the first call adds the point.
  void BeforeChange() { BeforeChange(FCaption); }
  // The same, for a change that decides its caption itself.
  void BeforeChange(const std::string& Caption);
  bool Added() const { return FAdded; }

 protected:
  // Adds the point to the history (a test's probe looks at the model instead).
  virtual void Take(const std::string& Caption);

 private:
  TUndoA* FUndo;
  std::string FCaption;
  bool FAdded = false;
};

class TUndoA {
 public:
  // Works on the document that owns it (or a bare model in benchmarks and tests).
  explicit TUndoA(TModelState* Model) : FModel(Model) {}

  // Messages, the log, the Edit menu's Undo and Redo items, the skeleton page's selections.
  TEditorHost* Host = &NullEditorHost();
  // The current mesh's point markers: a snapshot takes the current mesh's positions from them,
  // a restore refills them.
  TPointMarkers Markers;
  // The "UndoMaxLength" setting, kept within 2..10000.
  int32_t MaxLengthSetting = 20;
  // A snapshot is about to replace the model: whatever shows the old meshes lets them go (the
  // lists, point markers and displays are emptied; the model's meshes stay until replaced).
  std::function<void()> BeforeRestore;
  // The model was taken from state From to state To (an undo, a redo, a failed command's
  // revert): the document puts back what it keeps beside the snapshots.
  std::function<void(uint64_t From, uint64_t To)> StateRestored;

  // Selections of the last restored snapshot, for the main window to apply.
  int32_t SelBone = -1;
  int32_t CurAnim = 0;
  int32_t CurFrame = 0;
  std::vector<bool> FrameSel;

  // Stores a snapshot of the current model under the caption. Inside a command (between
  // BeginCommand and EndCommand) only the first call stores one: it holds the model as it was
  // before the command, and undoing it undoes the whole command, however many of the
  // operations it ran would have added their own point when run alone.
  void AddUndoPoint(const std::string& Caption);
  // The command runner brackets each command with these; nested brackets count as one.
  void BeginCommand();
  void EndCommand();
  // One step back or forward; true when a snapshot was restored. Neither refreshes any view.
  bool UndoStep();
  bool RedoStep();
  // Puts the model back to the newest undo point and drops that point, as if the command that
  // followed it had never run (a command that failed half-way). False when the model is not
  // the one right after a point.
  bool RevertToLastPoint();
  // Empties the history (after a file is opened).
  void ClearUndoHistory();
  // Whether the model differs from the newest undo point's snapshot in nothing that the model
  // file keeps: only in the selections of points, texture points and triangles and in the
  // pages' choices. False when the model is not the one right after that point.
  bool ChangedOnlySelections() const;
  // Takes the model as it is as the state the next point shares its unchanged arrays with,
  // without adding a point. Called right after a file was opened, so that the first command's
  // point shares the opened arrays instead of copying them all while the user waits for it.
  // Does nothing to a mesh whose weight slots differ in length (the point repairs them, with
  // its message).
  void KnowCurrentModel();

  const TUndoItems& UndoItems() const { return FItems; }
  int32_t UndoPos() const { return FUndoPos; }
  uint8_t UndoState() const { return FUndoState; }
  const TUndoItem& BeforeUndo() const { return FBeforeUndo; }
  const TUndoMenuItem& Undo1() const { return FUndo1; }
  const TUndoMenuItem& Redo1() const { return FRedo1; }
  TModelState& Model() const { return *FModel; }
  // A number for the state the model is in: every undo point starts a new one (the command
  // that follows changes the model), an undo or a redo returns to the number of the state it
  // restores. The document compares it with the number of the saved state.
  uint64_t StateId() const { return FStateId; }

 private:
  friend bool StoreUndoSnapshot(TUndoA& History, TUndoItem& S, const std::string& Caption);
  friend bool RestoreUndoSnapshot(TUndoA& History, const TUndoItem& S);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool ValidAt(int32_t i) const { return i >= 0 && i < Count() && FItems[i].Valid; }
  int32_t MaxLength() const;
  void SetUndo1(bool Enabled, std::string Caption);
  void SetRedo1(bool Enabled, std::string Caption);
  void Log(const std::string& Text) const { Host->AddToLog(Text); }
  void Message(const std::string& Text) const { Host->ShowMessage(Text); }
  // Takes S's columns as the model state the history knows.
  void Know(const TUndoItem& S);

  TModelState* FModel;
  TUndoItems FItems;
  uint64_t FStateId = 0;
  uint64_t FNextStateId = 0;
  int32_t FUndoPos = -1;
  uint8_t FUndoState = 0;
  TUndoItem FBeforeUndo;
  TUndoMenuItem FUndo1{false, "Undo"};
  TUndoMenuItem FRedo1{false, "Redo"};
  // The length limit as of the previous point; 0 before the first.
  int32_t FCachedMaxLength = 0;
  int32_t FCommandDepth = 0;
  bool FCommandPointTaken = false;
  // The columns of the snapshot last stored or restored: the model state the history knows,
  // which the next snapshot shares its unchanged arrays with.
  TUndoMeshes FKnownMeshes;
  std::shared_ptr<const TSkelAnims> FKnownAnims;
  std::shared_ptr<const TMorphCols> FKnownMorphCols;
};

// Takes the history's model into S under the caption, sharing the columns that the state the
// history knows holds unchanged; S becomes the known state. Repairs weight slots whose length
// differs from slot 0's (with a message) before taking them. Always true.
bool StoreUndoSnapshot(TUndoA& History, TUndoItem& S, const std::string& Caption);
// Replaces the history's model by S and sets the history's restored selections; S becomes the
// known state. Always true.
bool RestoreUndoSnapshot(TUndoA& History, const TUndoItem& S);
// Empties one snapshot and gives back the columns no other snapshot shares.
void FreeUndoItem(TUndoItem& S);
