#pragma once

// Hollow: gives the selected triangles of a face group a thickness. A second skin (the "other
// side") is built from copies of their points offset against the surface normals, and/or side
// walls (the "countur") close the gap along the border of the selection. Everything new is
// appended; the source points and triangles stay as they were.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

// What the hollow builds, in the order of its dialog's list: the other side, the walls, both.
enum class THollowKind : int32_t { OtherSide = 0, Countur = 1, OtherSideAndCountur = 2 };

// One edge of the border list: its two points as first met, how many selected triangles use
// it and the first of them.
struct TBorderA {
  int32_t A = 0;
  int32_t B = 0;
  int32_t Count = 0;
  int32_t Triangle = 0;
};

// The edges in the order they were first met; an edge matches in either direction. Each edge
// is also chained to the edges with the same lower point, so that a look-up reads the few edges
// of one point instead of the whole list on a large selection.
struct TBorderAs {
  std::vector<TBorderA> Edges;
  // Per point: the last edge listed whose lower point it is (-1 for none); per edge: the edge
  // listed before it with the same lower point (-1 ends the chain).
  std::vector<int32_t> Head;
  std::vector<int32_t> Next;
};

// Counts one more use of the edge (A, B) when it is listed (either direction), else appends it
// with count 1 and the triangle. A and B are point indices (not negative).
void AddBorderEdge(int32_t A, int32_t B, int32_t Triangle, TBorderAs& Border);

// The angle at P between P->A and P->B, in radians; 0 when either side has no length.
float TriangleCornerAngle(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B);

// The selected triangles with index in First..Last (First raised to 0, Last lowered to the last
// triangle); 0 for a proxy mesh, a bad face group or an empty range.
int32_t CountSelectedTriangles(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last);

// What a hollow of the current selection will add, worked out without changing the mesh, so
// that a command can refuse before its undo point.
struct THollowPlan {
  int32_t FaceGroup = -1;
  THollowKind Kind = THollowKind::OtherSideAndCountur;
  // The selected triangles (with corners naming points), in index order.
  std::vector<int32_t> Selected;
  // The used points in index order, and for every point of the mesh its place in that list
  // (-1 when unused).
  std::vector<int32_t> Used;
  std::vector<int32_t> UsedSlot;
  // Per used point: the unit normal of the base positions, weighted by the corner angles.
  std::vector<TAffineVector> Normals;
  // The border edges (used by one selected triangle), in the order they were first met; only
  // for the kinds that build walls.
  std::vector<TBorderA> Walls;
  // A triangle's corner angles do not add up to half a turn (a degenerate triangle).
  bool BadAngles = false;
  // The counts after the hollow.
  int64_t PointsAfter = 0;
  int64_t TrianglesAfter = 0;
};

// Works out the hollow of the face group's selected triangles. False (the plan empty) for a
// proxy mesh, a bad face group or no usable selected triangle.
bool PlanHollow(const TMeshA& Mesh, int32_t FaceGroup, THollowKind Kind, THollowPlan& Plan);

// Why the plan cannot be carried out (more points or triangles than 32-bit indices hold), or an
// empty text.
std::string HollowLimitError(const THollowPlan& Plan);

// Makes room for everything the plan adds, without changing the mesh; throws std::bad_alloc
// when the memory is not there.
void ReserveHollow(TMeshA& Mesh, const THollowPlan& Plan);

// Carries the plan out on the mesh it was made for. In a mesh with vertex animations every copy
// is placed in each frame as in the base: the thickness away from its source point, against the
// normal the selection has in that frame, so the other side follows the animation.
void ApplyHollow(TMeshA& Mesh, const THollowPlan& Plan, float Thickness);

// Plan and apply in one: false (nothing changed) when there is nothing to hollow or the result
// would not fit 32-bit indices.
bool HollowFaceGroup(TMeshA& Mesh, int32_t FaceGroup, THollowKind Kind, float Thickness);
