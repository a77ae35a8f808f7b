/*
 * Finds, redirects, removes and copies points and triangles of a mesh within an inclusive index
 * range. Welding collects selected candidates in ascending order, lets MarkClusters write the
 * replacing index into a per-point mark array, then rewrites triangle corners from it. The
 * deleting functions gather what goes before touching the mesh, so indices stay valid during the
 * scan; the cloning ones fix their bounds beforehand, so appended copies are not visited. A
 * test-only or count-only run leaves the mesh unchanged.
 */
#include "model/welding.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/checked_index.h"
#include "model/mesh_helpers.h"

namespace {

// Both ends are inclusive. The default 0..-1 is empty, and loops over an empty range simply do not
// run.
struct TRange {
  int32_t First = 0;
  int32_t Last = -1;
  bool Empty() const { return Last < First; }
};

// First..Last cut to the existing indices; last below first gives an empty range.
TRange ClippedRange(int32_t First, int32_t Last, int32_t Count) {
  if (Last < First) return {};
  // With 10 elements, 3..100 becomes 3..9. A count of 0 makes the last index -1, so the result is
  // empty.
  return {std::max(First, 0), std::min(Last, Count - 1)};
}

// As ClippedRange, with a negative last standing for the last index.
TRange OpenEndedRange(int32_t First, int32_t Last, int32_t Count) {
  if (Last < 0) Last = Count - 1;
  // With 10 elements, 4..-1 becomes 4..9, while a first index of 12 gives 12..9, which is empty.
  return {std::max(First, 0), std::min(Last, Count - 1)};
}

// Stays squared, so callers compare it with a squared tolerance and need no root. Widening comes
// before the subtraction, so the difference is taken in double precision.
double Distance2(const TPointA& a, const TPointA& b) {
  const double dx = double{b.X} - a.X, dy = double{b.Y} - a.Y, dz = double{b.Z} - a.Z;
  return dx * dx + dy * dy + dz * dz;
}

// Marks every candidate j within the tolerance of an earlier surviving candidate i with i.
// Candidates are in ascending order and marked -1. A grid of cells a little wider than the
// tolerance finds the neighbours of large selections; it gives the same marks as comparing
// every pair, because any j within the tolerance lies in one of i's 27 neighbouring cells.
void MarkClusters(const std::vector<TPointA>& Points, const std::vector<int32_t>& Candidates,
                  double Tolerance, std::vector<int32_t>& Mark) {
  const double tol2 = Tolerance * Tolerance;
  const auto pairwise = [&] {
    for (size_t a = 0; a < Candidates.size(); ++a) {
      const int32_t i = Candidates[a];
      // A taken point takes no others, which prevents chaining. With tolerance 1 and points at 0,
      // 0.8 and 1.6, the second goes to the first and the third survives. A mark therefore names a
      // surviving point, and one lookup is enough.
      if (Mark[i] != -1) continue;
      for (size_t b = a + 1; b < Candidates.size(); ++b) {
        const int32_t j = Candidates[b];
        if (Mark[j] == -1 && Distance2(Points[i], Points[j]) <= tol2) Mark[j] = i;
      }
    }
  };
  // The extra 0.1% keeps rounding in the division from putting two points within the tolerance
  // more than one cell apart.
  const double cell = Tolerance * 1.001;
  constexpr double kMaxCell = 1e15;  // cell numbers stay exact in 64-bit integers
  // Below 64 candidates there are at most 1953 pairs. A zero tolerance has no usable cell size and
  // also goes pairwise, where it welds equal positions.
  if (Candidates.size() < 64 || !(cell > 0) || !std::isfinite(cell)) return pairwise();

  struct TCell {
    int64_t X, Y, Z;
    bool operator==(const TCell&) const = default;
  };
  struct THash {
    size_t operator()(const TCell& c) const {
      return static_cast<size_t>(c.X * 73856093LL ^ c.Y * 19349663LL ^ c.Z * 83492791LL);
    }
  };
  std::vector<TCell> cells(Points.size());
  std::unordered_map<TCell, std::vector<int32_t>, THash> grid;
  grid.reserve(Candidates.size());
  for (int32_t i : Candidates) {
    const TPointA& p = Points[i];
    const double x = std::floor(p.X / cell), y = std::floor(p.Y / cell), z = std::floor(p.Z / cell);
    // Points at an infinite or NaN position never weld; far-off ones make the grid unusable.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    // No mark has been written yet, so the pairwise pass can still take over from here.
    if (std::fabs(x) > kMaxCell || std::fabs(y) > kMaxCell || std::fabs(z) > kMaxCell)
      return pairwise();
    cells[i] = {static_cast<int64_t>(x), static_cast<int64_t>(y), static_cast<int64_t>(z)};
    grid[cells[i]].push_back(i);
  }
  // Ascending order matters: the lowest index of a cluster must claim its neighbours before they
  // get their own turn.
  for (int32_t i : Candidates) {
    if (Mark[i] != -1) continue;
    const TPointA& p = Points[i];
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) continue;
    const TCell c = cells[i];
    // Neighbours can lie across a cell border: with tolerance 1, points at 0.9 and 1.1 fall into
    // cells 0 and 1.
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto it = grid.find({c.X + dx, c.Y + dy, c.Z + dz});
          if (it == grid.end()) continue;
          for (int32_t j : it->second)
            if (j > i && Mark[j] == -1 && Distance2(p, Points[j]) <= tol2) Mark[j] = i;
        }
  }
}

}  // namespace

int32_t CombineNearestPoints(TMeshA& Mesh, int32_t FaceGroup, int32_t Scope, float Tolerance,
                             bool TestOnly, int32_t First, int32_t Last) {
  const int32_t n = Count(Mesh.Points);
  if (Mesh.MeshType == mtProxy || n == 0 || !ValidFaceGroup(Mesh, FaceGroup) || Last < First)
    return 0;
  const TRange range = ClippedRange(First, Last, n);
  // Marks: -2 is no candidate, -1 a candidate that stays, and 0 or more the index of the point
  // that replaces this one.
  std::vector<int32_t> mark(static_cast<size_t>(n), -2);
  const auto markCorners = [&](const TFaceA& group) {
    for (const TTrigA& t : group.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t p = t.Corner(c);
        // The range lies within the existing points, so this test also keeps a bad corner index
        // from reaching the mark array.
        if (p >= range.First && p <= range.Last) mark[p] = -1;
      }
  };
  if (Scope == 0) {
    markCorners(Mesh.FaceG[static_cast<size_t>(FaceGroup)]);
  } else if (Scope == 1) {
    for (int32_t p = range.First; p <= range.Last; ++p) mark[p] = -1;
  } else if (Scope == 2) {
    for (const TFaceA& group : Mesh.FaceG)
      if (group.Visible) markCorners(group);
  }
  // Scanning upwards gives the order MarkClusters relies on. Unselected points keep their -1 and
  // are left alone by the redirection below.
  std::vector<int32_t> candidates;
  for (int32_t p = 0; p < n; ++p)
    if (mark[p] == -1 && Mesh.Points[p].IsSelected()) candidates.push_back(p);
  MarkClusters(Mesh.Points, candidates, Tolerance, mark);

  int32_t count = 0;
  // Goes through all face groups whatever the scope, so that a welded point is replaced wherever
  // it is used. The result counts corners: one taken point used by six triangles adds 6.
  for (TFaceA& group : Mesh.FaceG)
    for (TTrigA& t : group.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t p = t.Corner(c);
        if (p < 0 || p >= n || mark[p] < 0) continue;
        if (TestOnly) return 1;
        t.SetCorner(c, mark[p]);
        ++count;
      }
  return count;
}

int32_t DeleteUnusedPoints(TMeshA& Mesh, bool AlsoUnselected, bool TestOnly, int32_t First,
                           int32_t Last) {
  const int32_t n = Count(Mesh.Points);
  if (Mesh.MeshType == mtProxy || n == 0 || Last < First) return 0;
  const TRange range = ClippedRange(First, Last, n);
  std::vector<bool> used(static_cast<size_t>(n), false);
  // Use is gathered from all face groups, hidden ones included, since a point unused in one may
  // serve another.
  for (const TFaceA& group : Mesh.FaceG)
    for (const TTrigA& t : group.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t p = t.Corner(c);
        if (p >= range.First && p <= range.Last) used[p] = true;
      }
  std::vector<bool> remove(static_cast<size_t>(n), false);
  int32_t count = 0;
  for (int32_t p = range.First; p <= range.Last; ++p)
    if (!used[p] && (AlsoUnselected || Mesh.Points[p].IsSelected())) {
      remove[p] = true;
      ++count;
    }
  // No triangle names a marked point, so none has to go with them.
  if (!TestOnly && count > 0) DeleteMeshPoints(Mesh, remove, false);
  return count;
}

int32_t DeleteSelectedPoints(TMeshA& Mesh, int32_t First, int32_t Last, bool CountOnly) {
  const int32_t n = Count(Mesh.Points);
  if (Mesh.MeshType == mtProxy || Last < First) return 0;
  const TRange range = OpenEndedRange(First, Last, n);
  std::vector<bool> remove(static_cast<size_t>(n), false);
  int32_t count = 0;
  for (int32_t p = range.Last; p >= range.First; --p)
    if (Mesh.Points[p].IsSelected()) {
      // A count-only run answers whether there is anything to delete, not how much.
      if (CountOnly) return 1;
      remove[p] = true;
      ++count;
    }
  if (count > 0) DeleteMeshPoints(Mesh, remove, true);
  return count;
}

int32_t DeleteSelectedTriangles(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last,
                                bool CountOnly) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return 0;
  auto& trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  const TRange range = OpenEndedRange(First, Last, Count(trigs));
  if (range.Empty()) return 0;
  int32_t count = 0;
  for (int32_t t = range.Last; t >= range.First; --t)
    if (trigs[t].IsSelected()) {
      if (CountOnly) return 1;
      ++count;
    }
  if (count == 0) return 0;
  // The end iterator is one past the inclusive last index: range 2..5 covers the iterators 2 to 6.
  const auto begin = trigs.begin() + range.First, end = trigs.begin() + range.Last + 1;
  // Kept triangles hold their relative order; those behind the range move down by the number
  // removed.
  trigs.erase(std::remove_if(begin, end, [](const TTrigA& t) { return t.IsSelected(); }), end);
  return count;
}

int32_t CloneSelectedMeshPoints(TMeshA& Mesh, int32_t First, int32_t Last, bool CountOnly) {
  const int32_t n = Count(Mesh.Points);
  if (Mesh.MeshType == mtProxy || Last < First) return 0;
  const TRange range = OpenEndedRange(First, Last, n);
  int32_t count = 0;
  // The last index was fixed before the first copy, so selected copies appended behind it are not
  // cloned again.
  for (int32_t p = range.First; p <= range.Last; ++p)
    if (Mesh.Points[p].IsSelected()) {
      if (CountOnly) return 1;
      DuplicateMeshPoint(Mesh, p);
      ++count;
    }
  return count;
}

int32_t CloneSelectedTriangles(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last,
                               bool CountOnly) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return 0;
  const auto& trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
  const TRange range = OpenEndedRange(First, Last, Count(trigs));
  int32_t count = 0;
  // Appending does not move the indices still to visit, because the walk goes down from a fixed
  // last index.
  for (int32_t t = range.Last; t >= range.First; --t)
    if (trigs[t].IsSelected()) {
      if (CountOnly) return 1;
      DuplicateTriangle(Mesh, FaceGroup, t);
      ++count;
    }
  return count;
}

int32_t CloneSelectedTrianglesWithPoints(TMeshA& Mesh, int32_t FaceGroup, int32_t First,
                                         int32_t Last, bool CountOnly) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return 0;
  const int32_t n = Count(Mesh.Points);
  const TRange range =
      ClippedRange(First, Last, Count(Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig));
  // After the point pass an entry of 0 or more is the index of the copy. One entry per source
  // point means shared corners share a copy: two triangles with a common edge get four new points,
  // not six.
  std::vector<int32_t> copyOf(static_cast<size_t>(n), -2);  // -1: to copy
  bool any = false;
  for (int32_t t = range.First; t <= range.Last; ++t) {
    const TTrigA& tr = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig[t];
    if (!tr.IsSelected()) continue;
    if (CountOnly) return 1;
    any = true;
    for (int c = 0; c < 3; ++c) {
      const int32_t p = tr.Corner(c);
      if (p >= 0 && p < n) copyOf[p] = -1;
    }
  }
  if (!any) return 0;
  for (int32_t p = 0; p < n; ++p)
    if (copyOf[p] == -1) {
      copyOf[p] = DuplicateMeshPoint(Mesh, p);
      // Deselected only after copying, so the copy keeps the selection its source had.
      Mesh.Points[p].Selected = 0;
    }
  int32_t count = 0;
  for (int32_t t = range.Last; t >= range.First; --t) {
    auto& trigs = Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig;
    if (!trigs[t].IsSelected()) continue;
    // The copy is handled by index and its reference taken afterwards, because growing the array
    // may move its elements.
    const int32_t copy = DuplicateTriangle(Mesh, FaceGroup, t);
    trigs[t].Selected = 0;
    TTrigA& tr = trigs[copy];
    tr.Selected = 1;
    for (int c = 0; c < 3; ++c) {
      const int32_t p = tr.Corner(c);
      // The first pass marked the valid corners of these same triangles, so copyOf holds a real
      // index here. Corners outside the old points stay as they are.
      if (p >= 0 && p < n) tr.SetCorner(c, copyOf[p]);
    }
    ++count;
  }
  return count;
}
