/*
 * Computes mean positions, bounding boxes and selection counts by plain passes over the points of
 * the model. The means add up positions with AddTo and scale once with Mean; the boxes start
 * inside out with StartBox and grow point by point through Extend. Nothing in the model is
 * changed.
 */
#include "model/mesh_bounds.h"

#include <algorithm>

#include "engine/checked_index.h"

namespace {

// A coordinate beyond this start moves one side only: a lone point at x = 2000000 gives Max
// 2000000 but leaves Min at 1000000.
constexpr float kBoxStart = 1000000.f;

void AddTo(TAffineVector& Sum, const TAffineVector& P) {
  for (int a = 0; a < 3; ++a) Sum[a] = Sum[a] + P[a];
}

// Count must not be 0; the callers return before this when there is nothing to average. Dividing
// each sum instead could change the last bit of the result.
TAffineVector Mean(const TAffineVector& Sum, int64_t Count) {
  const float factor = 1.0f / static_cast<float>(Count);
  return {Sum[0] * factor, Sum[1] * factor, Sum[2] * factor};
}

void StartBox(TAffineVector& Min, TAffineVector& Max) {
  Min = {kBoxStart, kBoxStart, kBoxStart};
  Max = {-kBoxStart, -kBoxStart, -kBoxStart};
}

void Extend(const TPointA& P, TAffineVector& Min, TAffineVector& Max) {
  const TAffineVector p = P.Position();
  for (int a = 0; a < 3; ++a) {
    // Both tests are needed, not an else: the first point, say x = 5, has to replace both starting
    // values.
    if (p[a] < Min[a]) Min[a] = p[a];
    if (p[a] > Max[a]) Max[a] = p[a];
  }
}

}  // namespace

bool CenterOfSelectedPoints(const TMeshAs& Model, int32_t Mesh, TAffineVector& Centre) {
  Centre = {0, 0, 0};
  if (!ValidIndex(Model, Mesh)) return false;
  int64_t count = 0;
  for (const TPointA& p : Model[static_cast<size_t>(Mesh)].Points)
    if (p.IsSelected()) {
      AddTo(Centre, p.Position());
      ++count;
    }
  if (count == 0) return false;
  Centre = Mean(Centre, count);
  return true;
}

bool CenterOfAllPoints(const TMeshAs& Model, TAffineVector& Centre) {
  Centre = {0, 0, 0};
  int64_t count = 0;
  for (const TMeshA& m : Model)
    for (const TPointA& p : m.Points) {
      // Each point weighs the same, whatever its mesh: one point at x = 0 and a mesh of three at x
      // = 4 average to 3.
      AddTo(Centre, p.Position());
      ++count;
    }
  if (count == 0) return false;
  Centre = Mean(Centre, count);
  return true;
}

// The trailing underscore keeps the parameter from hiding the helper Mean called below.
bool AverageOfVectors(const std::vector<TAffineVector>& Vectors, TAffineVector& Mean_) {
  Mean_ = {0, 0, 0};
  if (Vectors.empty()) return false;
  TAffineVector sum{0, 0, 0};
  for (const TAffineVector& v : Vectors) AddTo(sum, v);
  Mean_ = Mean(sum, static_cast<int64_t>(Vectors.size()));
  return true;
}

bool MeshBoundingBox(const TMeshAs& Model, int32_t Mesh, TAffineVector& Min, TAffineVector& Max) {
  if (!ValidIndex(Model, Mesh)) return false;
  StartBox(Min, Max);
  const auto& points = Model[static_cast<size_t>(Mesh)].Points;
  for (const TPointA& p : points) Extend(p, Min, Max);
  return !points.empty();
}

bool FaceGroupBoundingBox(const TMeshAs& Model, int32_t Mesh, int32_t FaceGroup, TAffineVector& Min,
                          TAffineVector& Max) {
  if (!ValidIndex(Model, Mesh)) return false;
  const TMeshA& m = Model[static_cast<size_t>(Mesh)];
  if (FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= m.FaceG.size()) return false;
  StartBox(Min, Max);
  const auto& trigs = m.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  for (const TTrigA& t : trigs)
    for (int c = 0; c < 3; ++c) {
      const int32_t p = t.Corner(c);
      // A corner naming no point of the mesh has no position to add.
      if (p >= 0 && static_cast<size_t>(p) < m.Points.size())
        Extend(m.Points[static_cast<size_t>(p)], Min, Max);
    }
  return !trigs.empty();
}

int32_t CountSelectedMeshPoints(const TMeshA& Mesh, int32_t First, int32_t Last) {
  // The size is made signed before 1 is taken off, so a mesh without points gives -1 and the loop
  // does not run. With 10 points, -3..50 becomes 0..9.
  const int32_t last = std::min<int64_t>(Last, static_cast<int64_t>(Mesh.Points.size()) - 1);
  int32_t count = 0;
  for (int32_t i = std::max(First, 0); i <= last; ++i)
    if (Mesh.Points[static_cast<size_t>(i)].IsSelected()) ++count;
  return count;
}
