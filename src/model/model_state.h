#pragma once

// The model: the meshes, the current selection, the skeleton, the collider lists, the morph
// collections and the scenarios, with the selections of their pages. The document (document.h)
// is one; snapshots and tests copy it as a whole.

#include <array>
#include <cstdint>

#include "model/model_records.h"
#include "model/model_records_ext.h"

// Saved selection of the morph page: collection, animation, frame and a fourth value.
using TMorphPanelSel = std::array<int32_t, 4>;
// Saved selection of the scenario page: scenario, scene, part.
using TScenarioPanelSel = std::array<int32_t, 3>;

struct TModelState {
  TMeshAs MeshA1;
  // Current mesh and face group of the current mesh; -1 when none.
  int32_t MeshCur = -1;
  int32_t FaceCur = -1;
  // The texture-coordinate layer being edited, 0 or 1.
  int32_t TextureCur = 0;

  // The skeleton (held for the skeleton's bone list object) and the collider lists.
  TSkelBones SkelBones;
  TSkelAnims SkelAnims;
  TSkelCollidersList CollidersList;

  TMorphCols MorphCols;
  TMorphSel MorphSel;
  TMorphPanelSel MorphPanelSel{};
  TSceneBs Scenarios;
  TScenarioPanelSel ScenarioPanelSel{};

  // Skeleton page: current bone (by ID, -1 none), animation and frame (counted over all
  // animations in turn).
  int32_t CurBoneID = -1;
  int32_t CurAnim = 0;
  int32_t CurFrame = 0;
};

// The texture layers that the per-layer operations loop over.
inline constexpr int32_t TextureLayersUsed = 2;

// Empties the model for a new document, before opening a file in place of the model, and in
// tests: no meshes, no bones or skeletal animations, no collider lists, no morph collections
// and no scenarios; every selection back to its start value. TextureCur stays: a layer number
// is valid for every model, and it is the editor's choice, not the model's.
void ResetModelState(TModelState& Model);
