#pragma once

// The open document: the model (meshes, the current mesh and face group, the skeleton, the
// collider lists, morph data and scenarios with their pages' selections), its material library,
// the work point and the undo history. Every editor, command, the open and save dispatch and the
// undo history get it by reference; nothing about the model is program-wide.
//
// Commands record what they changed with Mark; EmitChanges hands the collected mask to the
// views in one Changed signal at the end of the command. The document is modified when a save
// would write other bytes than the one last marked clean (opened, saved or made new): the model
// is in another state of the undo history than then (a step that changed only selections does
// not count), a material the file keeps is set otherwise or has another picture (painted,
// changed by an image command, pasted, baked anew; a texture undo that puts the picture back
// makes it clean again), or a change the history does not hold was made.
//
// The materials are not in the history's snapshots: a material command keeps the library as it
// was before and after it (BeforeMaterialChange, AfterMaterialChange), and its undo and redo put
// back what it changed.

#include <QObject>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/material_library.h"
#include "model/change_mask.h"
#include "model/material_states.h"
#include "model/model_state.h"
#include "model/physics_description.h"
#include "model/undo_history.h"
#include "model/work_point_state.h"

class TDocument : public QObject, public TModelState {
  Q_OBJECT
 public:
  explicit TDocument(QObject* Parent = nullptr);
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;
  ~TDocument() override;

  // The model part alone, to copy or compare as a whole.
  TModelState& Model() { return *this; }
  const TModelState& Model() const { return *this; }

  // The materials the face groups name, with their textures. The viewports draw with it; the
  // open and save dispatch reads into it and writes from it.
  TGLMaterialLibrary GLMaterialLibrary;
  TWorkPointState WorkPoint;
  TUndoA Undo{this};
  // Bodies, geoms and joints; outside the undo history, and kept by Reset.
  TPhysicsDescription Physics;

  // Records what the running command changed; emitted by EmitChanges.
  void Mark(TChanges Changes) { FPending |= Changes; }
  TChanges Pending() const { return FPending; }
  // Takes bits back that were served before the command ended (a build done at once).
  void Unmark(TChanges Changes) { FPending &= ~Changes; }
  // Emits Changed with the collected mask and empties it; nothing when the mask is empty.
  // Also emits ModifiedChanged when the modified state changed.
  void EmitChanges();

  // Empties the model for a new document or an open in place of the model (see
  // ResetModelState); the material library, the work point, the layer being edited and the
  // history stay (the New commands and the readers reuse the library's materials).
  void Reset();

  bool IsModified() const {
    return FModifiedOutsideHistory || ContentOf(Undo.StateId()) != FCleanContent ||
           MaterialsChanged();
  }
  // The model as it is now is the saved one (after an open, a save, a new document).
  void SetClean();
  // A change that the undo history does not hold: modified until the next SetClean.
  void MarkModified() { FModifiedOutsideHistory = true; }
  // How many times the document was marked clean: an editing gesture ends at a save.
  uint64_t CleanCount() const { return FCleanCount; }

  // The user let the model's unsaved changes go (a New, or an open in place of the model): the
  // library keeps its materials by name, but nothing of the discarded work comes back with a
  // model that names them. A material that was there when the document was last marked clean
  // gets its settings and picture of then back; one added since whose picture was changed gets
  // the pixels of its picture file again.
  void DiscardMaterialChanges();
  // The save option that keeps the materials no face group uses in the model file: edits of
  // those count as changes only while it is on.
  bool SavesUnusedMaterials = false;

  // A command that changes materials calls these around its change, after adding its undo
  // point (a gesture that goes on calls them again): its undo and redo then put back what it
  // changed in the library, pictures aside. Nothing is kept without such a point.
  void BeforeMaterialChange();
  void AfterMaterialChange();

 signals:
  void Changed(TChanges Changes);
  void ModifiedChanged(bool Modified);

 private:
  // Whether a material the model file keeps is set otherwise or has another picture than when
  // the document was marked clean, or is there now and was not then (or the other way round):
  // each picture is known by its image's cache key, which any change of its pixels changes.
  bool MaterialsChanged() const;
  // What the model holds in a state of the undo history, as a save would write it: states that
  // differ only in selections have the same number. Unknown states have their own.
  uint64_t ContentOf(uint64_t State) const;
  // A state the history made since the last EmitChanges takes the content of the state it
  // followed when the command changed nothing the model file keeps, else a new one.
  void NoteNewState();
  void MaterialStateRestored(uint64_t From, uint64_t To);

  TChanges FPending;
  std::unordered_map<uint64_t, uint64_t> FContent;
  uint64_t FNextContent = 0;
  uint64_t FCleanContent = 0;
  uint64_t FCleanCount = 0;
  TMaterialStates FCleanMaterials;
  // The document was marked clean once: FCleanMaterials holds a state to go back to.
  bool FCleanMaterialsKept = false;
  // The library before and after each material command, by the history's states.
  struct TMaterialStep {
    uint64_t Before = 0;
    uint64_t After = 0;
    TMaterialStates BeforeMaterials;
    TMaterialStates AfterMaterials;
    // AfterMaterials was taken: the command got through its change.
    bool Done = false;
  };
  std::vector<TMaterialStep> FMaterialSteps;
  bool FModifiedOutsideHistory = false;
  bool FLastModified = false;
};
