#pragma once

// The positions that a mouse drag or a step-panel step edits, by page and work object: the
// selected points of the current mesh (read from the points display), every point of the
// visible meshes or of all meshes, or the marked vertices of the morph page's frame.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "meshedit/mouse_drag.h"

class TMsEdit;

// One position: point Index of mesh Mesh, or (Mesh -1) entry Index of the morph target.
struct TTransformItem {
  int32_t Mesh = -1;
  int32_t Index = 0;
  TAffineVector P{0, 0, 0};
};

struct TTransformTargets {
  bool Morph = false;
  uint8_t Scope = 0;
  std::vector<TTransformItem> Items;
  TMorphDragTarget MorphTarget;

  std::vector<TAffineVector> Positions() const;
};

// Morph page (from the controller's service) and work object of the moment.
TTransformTargets TransformTargetsFor(const TMsEdit& E);
// Whether the points display holds one position per point of the current mesh (true when the
// controller has no points display).
bool PointsDisplayInStep(const TMsEdit& E);
// Fills T.Items. On the morph page only work object 0 acts, and only with a selected frame that
// the morph page resolves (with AllowBone, also a bone's keys); false when nothing may be done.
bool CollectTransformTargets(TMsEdit& E, bool AllowBone, TTransformTargets& T);
// The pivot of a rotation or scaling: the work point with AtWorkPoint; else, with "Rotate around
// center of mass", the mean of the positions; else the middle of their box.
TAffineVector TransformPivot(const TMsEdit& E, const std::vector<TAffineVector>& Positions,
                             bool AtWorkPoint);
// Writes a new position: into the mesh's point and, for the current mesh, the points display;
// or back into the morph target.
void StoreTransformTarget(TMsEdit& E, const TTransformTargets& T, const TTransformItem& Item,
                          const TAffineVector& P);
