#pragma once

// The open document: the model (meshes, the current mesh and face group, the skeleton, the
// collider lists, morph data and scenarios with their pages' selections), its material library,
// the work point and the undo history. Every editor, command, the open and save dispatch and the
// undo history get it by reference; nothing about the model is program-wide.
//
// Commands record what they changed with Mark; EmitChanges hands the collected mask to the
// views in one Changed signal at the end of the command. The modified state follows the undo
// history: the document is modified when the model is in another state than the one last
// marked clean (opened, saved or made new), or when a material's picture is another than then
// (painted, changed by an image command, pasted, baked anew; a texture undo that puts the
// picture back makes it clean again).

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/material_library.h"
#include "model/change_mask.h"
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
    return FModifiedOutsideHistory || Undo.StateId() != FCleanState || PicturesChanged();
  }
  // The model as it is now is the saved one (after an open, a save, a new document).
  void SetClean();
  // A change that the undo history does not hold: modified until the next SetClean.
  void MarkModified() { FModifiedOutsideHistory = true; }

 signals:
  void Changed(TChanges Changes);
  void ModifiedChanged(bool Modified);

 private:
  // Whether a material's picture is another than when the document was marked clean: each
  // picture is known by its image's cache key, which any change of its pixels changes.
  bool PicturesChanged() const;

  TChanges FPending;
  uint64_t FCleanState = 0;
  struct TCleanPicture {
    std::string Material;
    qint64 Key = 0;
  };
  std::vector<TCleanPicture> FCleanPictures;
  bool FModifiedOutsideHistory = false;
  bool FLastModified = false;
};
