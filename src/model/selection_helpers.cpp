/*
 * Marks points and triangles of one mesh by rewriting their Selected bytes in place. The
 * range-based functions first turn the caller's First and Last into a TRange that is sure to lie
 * within the list, then walk it and change what passes their test. The point versions share one
 * loop, SelectPoints, and differ only in the test they hand it; the triangle versions have loops
 * of their own. The last two functions carry a selection from triangles to points or back, over a
 * whole face group.
 */
#include "model/selection_helpers.h"

#include <algorithm>
#include <cmath>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"

namespace {

// An inclusive range. The defaults, 0 to -1, make the callers' loops run zero times, which is how
// a refused request ends without touching any list.
struct TRange {
  int32_t First = 0;
  int32_t Last = -1;
};

TRange PointRange(const TMeshA& Mesh, int32_t First, int32_t Last) {
  const int32_t n = static_cast<int32_t>(Mesh.Points.size());
  // Last < First is tested before a negative Last is widened, so First 0 with Last -1 selects
  // nothing here, while -1 with -1 covers the whole mesh.
  if (Mesh.MeshType == mtProxy || n == 0 || Last < First) return {};
  if (Last < 0 || Last > n - 1) Last = n - 1;
  // A First past the end becomes Last + 1, leaving an empty range: with 10 points, 20 to 30
  // becomes 10 to 9.
  return {std::max(ClampInt(First, -1, Last + 1), 0), Last};
}

TRange TriangleRange(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last) {
  // The callers index FaceG inside their loops without a check of their own, so an invalid group
  // has to give an empty range.
  if (!ValidFaceGroup(Mesh, FaceGroup)) return {};
  const int32_t n = static_cast<int32_t>(Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig.size());
  if (Last < 0 || Last > n - 1) Last = n - 1;
  return {std::max(ClampInt(First, -1, Last + 1), 0), Last};
}

// Widened to double before subtracting, so that float rounding does not blur the comparison with
// the radius.
double Distance2(const TAffineVector& a, const TAffineVector& b) {
  const double dx = double{a[0]} - b[0], dy = double{a[1]} - b[1], dz = double{a[2]} - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// Sets the points of the range that differ from the value and pass the test.
template <class Test>
int32_t SelectPoints(TMeshA& Mesh, uint8_t Value, int32_t First, int32_t Last, Test Passes) {
  const TRange r = PointRange(Mesh, First, Last);
  int32_t count = 0;
  for (int32_t i = r.First; i <= r.Last; ++i) {
    TPointA& p = Mesh.Points[static_cast<size_t>(i)];
    // The raw bytes are compared, so a nonzero Selected that differs from Value is rewritten and
    // counted too.
    if (p.Selected == Value || !Passes(p.Position())) continue;
    p.Selected = Value;
    ++count;
  }
  return count;
}

// Selected corners of the triangle (corners naming no point count as unselected).
int SelectedCorners(const TMeshA& Mesh, const TTrigA& t) {
  // Corners are counted, not distinct points: a triangle naming one selected point twice scores 2.
  int count = 0;
  for (int c = 0; c < 3; ++c)
    if (ValidPoint(Mesh, t.Corner(c)) && Mesh.Points[static_cast<size_t>(t.Corner(c))].IsSelected())
      ++count;
  return count;
}

}  // namespace

int32_t SelectPointsInRange(TMeshA& Mesh, uint8_t Value, int32_t First, int32_t Last) {
  return SelectPoints(Mesh, Value, First, Last, [](const TAffineVector&) { return true; });
}

int32_t SelectPointsInSphere(TMeshA& Mesh, const TAffineVector& Centre, uint8_t Value, float Radius,
                             bool Inside, int32_t First, int32_t Last) {
  // Squaring drops the sign, so a radius of -2 acts as 2 here, unlike in SelectTrianglesInSphere.
  const double r2 = double{Radius} * Radius;
  return SelectPoints(Mesh, Value, First, Last, [&](const TAffineVector& p) {
    const double d2 = Distance2(p, Centre);
    return Inside ? d2 < r2 : d2 > r2;
  });
}

int32_t SelectPointsInBox(TMeshA& Mesh, const TAffineVector& Min, const TAffineVector& Max,
                          uint8_t Value, bool Inside, int32_t First, int32_t Last,
                          const TMatrix* Matrix) {
  return SelectPoints(Mesh, Value, First, Last, [&](const TAffineVector& point) {
    // Only the tested copy is transformed; the stored position stays as it is.
    const TAffineVector p = Matrix ? VectorTransform(point, *Matrix) : point;
    bool in = true;
    // A NaN coordinate fails these comparisons, so such a point counts as outside.
    for (int a = 0; a < 3; ++a) in = in && Min[a] < p[a] && p[a] < Max[a];
    return in == Inside;
  });
}

int32_t SelectTrianglesInRange(TMeshA& Mesh, int32_t FaceGroup, uint8_t Value, int32_t First,
                               int32_t Last) {
  const TRange r = TriangleRange(Mesh, FaceGroup, First, Last);
  int32_t count = 0;
  for (int32_t i = r.First; i <= r.Last; ++i) {
    TTrigA& t = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig[static_cast<size_t>(i)];
    if (t.Selected == Value) continue;
    t.Selected = Value;
    ++count;
  }
  return count;
}

int32_t SelectTrianglesInSphere(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector& Centre,
                                float Radius, uint8_t Value, bool Inside, int32_t First,
                                int32_t Last) {
  const TRange r = TriangleRange(Mesh, FaceGroup, First, Last);
  int32_t count = 0;
  for (int32_t i = r.First; i <= r.Last; ++i) {
    TTrigA& t = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig[static_cast<size_t>(i)];
    if (t.Selected == Value) continue;
    // Reached only by triangles whose byte differs from Value; changes made before the stop are
    // kept.
    if (!ValidPoint(Mesh, t.P0) || !ValidPoint(Mesh, t.P1) || !ValidPoint(Mesh, t.P2)) {
      Beep();
      return count;
    }
    TAffineVector centroid;
    TriangleCentroid(Mesh.Points[static_cast<size_t>(t.P0)].Position(),
                     Mesh.Points[static_cast<size_t>(t.P1)].Position(),
                     Mesh.Points[static_cast<size_t>(t.P2)].Position(), centroid);
    const double d = std::sqrt(Distance2(centroid, Centre));
    // Written as negated comparisons so that a NaN distance is skipped both inside and outside.
    if (Inside ? !(d < Radius) : !(d > Radius)) continue;
    t.Selected = Value;
    ++count;
  }
  return count;
}

int32_t SelectPointsOfSelectedTriangles(TMeshA& Mesh, int32_t FaceGroup, bool Value,
                                        bool CountOnly) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return 0;
  int32_t count = 0;
  for (const TTrigA& t : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    if (!t.IsSelected()) continue;
    for (int c = 0; c < 3; ++c) {
      if (!ValidPoint(Mesh, t.Corner(c))) continue;
      TPointA& p = Mesh.Points[static_cast<size_t>(t.Corner(c))];
      // Also keeps a point shared by several selected triangles from being counted twice, as it
      // holds the value after its first change.
      if (p.IsSelected() == Value) continue;
      // CountOnly answers whether anything would change, 0 or 1, and writes nothing.
      if (CountOnly) return 1;
      p.Selected = Value ? 1 : 0;
      ++count;
    }
  }
  return count;
}

int32_t SelectTrianglesBySelectedPoints(TMeshA& Mesh, int32_t FaceGroup, int32_t Minimum,
                                        bool Select, bool CountOnly) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return 0;
  int32_t count = 0;
  for (TTrigA& t : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    // A Minimum of 0 or less lets every triangle through, and one above 3 none. With Minimum 2, a
    // triangle with two selected corners changes and one with a single selected corner stays.
    if (t.IsSelected() == Select || SelectedCorners(Mesh, t) < Minimum) continue;
    if (CountOnly) return 1;
    t.Selected = Select ? 1 : 0;
    ++count;
  }
  return count;
}
