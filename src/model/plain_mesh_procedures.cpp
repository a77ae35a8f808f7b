#include "model/plain_mesh_procedures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <queue>

#include "common/core_routines.h"
#include "common/flat_index_map.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/smooth_normals.h"
#include "model/triangle_subdivision.h"

void FlipTriangleWinding(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Last) {
  if (!ValidTriangle(Mesh, FaceGroup, First)) return;
  const int32_t last = std::min(Last, static_cast<int32_t>(Triangles(Mesh, FaceGroup).size()) - 1);
  for (int32_t i = First; i <= last; ++i) FlipTriangle(Mesh, FaceGroup, i);
}

void FindTrianglesSharingEdge(const TMeshA& Mesh, int32_t FaceGroup, int32_t A, int32_t B,
                              int32_t C, TIntegers& Found, bool SkipSelected) {
  Found.clear();
  if (!ValidFaceGroup(Mesh, FaceGroup)) return;
  const auto In = [&](int32_t x) { return x == A || x == B || x == C; };
  const auto& trigs = Triangles(Mesh, FaceGroup);
  for (size_t i = 0; i < trigs.size(); ++i) {
    const TTrigA& t = trigs[i];
    if (SkipSelected && t.IsSelected()) continue;
    const int32_t c0 = t.P0, c1 = t.P1, c2 = t.P2;
    // Distinct points only: a triangle with a repeated corner needs another shared point.
    const int shared = int{In(c0)} + int{In(c1) && c1 != c0} + int{In(c2) && c2 != c0 && c2 != c1};
    if (shared >= 2) Found.push_back(static_cast<int32_t>(i));
  }
}

void TriangleNormal(const TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle, TAffineVector& Normal,
                    bool Check) {
  Normal = {1, 0, 0};
  if (Check && Mesh.MeshType == mtProxy) return;
  if (!ValidIndex(Mesh.FaceG, FaceGroup) || !ValidIndex(Triangles(Mesh, FaceGroup), Triangle))
    return;
  const TTrigA& t = Triangles(Mesh, FaceGroup)[static_cast<size_t>(Triangle)];
  if (!CornersValid(Mesh, t)) return;
  const auto& p = Mesh.Points;
  Normal = TriangleFaceNormal(p[static_cast<size_t>(t.P0)].Position(),
                              p[static_cast<size_t>(t.P1)].Position(),
                              p[static_cast<size_t>(t.P2)].Position());
}

void SortUnfoldCandidates(TTrs& Candidates) {
  // Keys without a number are replaced, so that the order stays a strict weak one.
  const auto DistanceKey = [](float d) {
    return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
  };
  const auto AngleKey = [](float a) {
    return std::isnan(a) ? -std::numeric_limits<float>::infinity() : a;
  };
  std::stable_sort(Candidates.begin(), Candidates.end(),
                   [&](const TUnfoldCandidate& a, const TUnfoldCandidate& b) {
                     const float da = DistanceKey(a.Distance), db = DistanceKey(b.Distance);
                     if (da != db) return da < db;
                     return AngleKey(a.MinAngle) > AngleKey(b.MinAngle);
                   });
}

namespace {

// The three levels of the unfolding's choice: the normals' distance allowed and the smallest
// angle a neighbour must have there.
constexpr std::array<double, 3> kUnfoldDistanceLimits{0.1, 0.7081068, 1.4132136};
constexpr std::array<double, 3> kUnfoldAngleLimits{0.001, 0.000001, 0.000001};

// The first level whose distance limit holds, 3 for none (a distance without a number too).
int UnfoldLevelOf(float Distance) {
  for (int j = 0; j < 3; ++j)
    if (static_cast<double>(Distance) <= kUnfoldDistanceLimits[static_cast<size_t>(j)]) return j;
  return 3;
}

// The smallest angle of the triangle's layer-0 texture points; 0 when one of them is not among
// the first Count.
float TextureMinAngle(const TMeshA& Mesh, const TTrigA& t, size_t Count) {
  const TTexturPoints& layer = Mesh.Textr1[0];
  std::array<TAffineVector, 3> q;
  for (int c = 0; c < 3; ++c) {
    const int32_t i = t.TexInd[0][c];
    if (i < 0 || static_cast<size_t>(i) >= Count) return 0;
    q[static_cast<size_t>(c)] = {layer[static_cast<size_t>(i)].U, layer[static_cast<size_t>(i)].V,
                                 0};
  }
  return static_cast<float>(TriangleMinAngle(q[0], q[1], q[2]));
}

// Gives triangle Target the coordinates of its corners' places on the plane of Neighbour, whose
// corners and texture points serve as the frame. With TestOnly nothing is written and the result
// is true as soon as one coordinate could be computed; otherwise the result is false.
bool UnfoldFromNeighbour(TMeshA& Mesh, int32_t FaceGroup, int32_t Target, int32_t Neighbour,
                         bool TestOnly, TTexturePointFinder& Finder) {
  auto& trigs = Triangles(Mesh, FaceGroup);
  const TTrigA n = trigs[static_cast<size_t>(Neighbour)];
  const auto& pts = Mesh.Points;
  const TAffineVector n0 = pts[static_cast<size_t>(n.P0)].Position();
  const TAffineVector n1 = pts[static_cast<size_t>(n.P1)].Position();
  const TAffineVector n2 = pts[static_cast<size_t>(n.P2)].Position();
  for (int c = 0; c < 3; ++c) {
    const int32_t p = trigs[static_cast<size_t>(Target)].Corner(c);
    TAffineVector w;
    BarycentricCoordsSafe(n0, n1, n2, pts[static_cast<size_t>(p)].Position(), w);
    if (std::isnan(w[0]) || std::isnan(w[1]) || std::isnan(w[2])) {
      Beep();
      continue;
    }
    for (int32_t l = 0; l < 2; ++l) {
      const TTexturPoints& layer = Mesh.Textr1[static_cast<size_t>(l)];
      const int32_t i0 = n.TexInd[l][0], i1 = n.TexInd[l][1], i2 = n.TexInd[l][2];
      if (!ValidIndex(layer, i0) || !ValidIndex(layer, i1) || !ValidIndex(layer, i2)) continue;
      const TTexturPoint t0 = layer[static_cast<size_t>(i0)];
      const TTexturPoint t1 = layer[static_cast<size_t>(i1)];
      const TTexturPoint t2 = layer[static_cast<size_t>(i2)];
      const float u = w[0] * t0.U + w[1] * t1.U + w[2] * t2.U;
      const float v = w[0] * t0.V + w[1] * t1.V + w[2] * t2.V;
      if (TestOnly) return true;
      trigs[static_cast<size_t>(Target)].TexInd[l][c] = Finder.FindOrAdd(Mesh, l, u, v);
    }
  }
  return false;
}

// The triangles of a face group by their edges (unordered pairs of different points), each
// edge's triangles in group order, in one array.
class TUnfoldEdgeMap {
 public:
  TUnfoldEdgeMap(const std::vector<TTrigA>& Trigs, const std::vector<uint8_t>& Usable)
      : FIds(Trigs.size() * 2), FSlots(Trigs.size() * 3, -1) {
    std::vector<int32_t> sizes;
    for (size_t i = 0; i < Trigs.size(); ++i) {
      if (!Usable[i]) continue;
      const auto keys = Edges(Trigs[i]);
      for (size_t e = 0; e < 3; ++e) {
        if (keys[e] == kNone) continue;
        const auto [id, isNew] = FIds.TryEmplace(keys[e], static_cast<int32_t>(sizes.size()));
        if (isNew) sizes.push_back(0);
        ++sizes[static_cast<size_t>(*id)];
        FSlots[i * 3 + e] = *id;
      }
    }
    FStart.assign(sizes.size() + 1, 0);
    for (size_t k = 0; k < sizes.size(); ++k) FStart[k + 1] = FStart[k] + sizes[k];
    FEntries.resize(static_cast<size_t>(FStart.back()));
    std::vector<int32_t> fill(FStart.begin(), FStart.end() - 1);
    for (size_t i = 0; i < Trigs.size(); ++i)
      for (size_t e = 0; e < 3; ++e)
        if (const int32_t id = FSlots[i * 3 + e]; id >= 0)
          FEntries[static_cast<size_t>(fill[static_cast<size_t>(id)]++)] = static_cast<int32_t>(i);
  }

  // The other triangles with two of Triangle's points, ascending.
  void Neighbours(int32_t Triangle, std::vector<int32_t>& Out) const {
    Out.clear();
    for (size_t e = 0; e < 3; ++e) {
      const int32_t id = FSlots[static_cast<size_t>(Triangle) * 3 + e];
      if (id < 0) continue;
      for (int32_t k = FStart[static_cast<size_t>(id)]; k < FStart[static_cast<size_t>(id) + 1];
           ++k)
        if (FEntries[static_cast<size_t>(k)] != Triangle)
          Out.push_back(FEntries[static_cast<size_t>(k)]);
    }
    std::sort(Out.begin(), Out.end());
    Out.erase(std::unique(Out.begin(), Out.end()), Out.end());
  }

 private:
  static constexpr uint64_t kNone = ~uint64_t{0};
  // The triangle's edges as keys, a repeated edge or one of a single point as kNone.
  static std::array<uint64_t, 3> Edges(const TTrigA& t) {
    const std::array<int32_t, 3> c{t.P0, t.P1, t.P2};
    std::array<uint64_t, 3> keys{kNone, kNone, kNone};
    for (size_t e = 0; e < 3; ++e) {
      const int32_t a = std::min(c[e], c[(e + 1) % 3]), b = std::max(c[e], c[(e + 1) % 3]);
      if (a == b) continue;
      const uint64_t key = uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b);
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys[e] = key;
    }
    return keys;
  }

  TFlatIndexMap FIds;
  std::vector<int32_t> FSlots;  // per triangle and edge: its edge's number, -1 none
  std::vector<int32_t> FStart;
  std::vector<int32_t> FEntries;
};

struct TUnfoldChoice {
  float MinAngle;
  float Distance;
  int32_t Target;
  int32_t Neighbour;
};

// The order in which the choice scans a level's candidates: the largest MinAngle, the nearest
// normal among equal angles, then the order the candidates are met in (target, neighbour).
bool BetterUnfoldChoice(const TUnfoldChoice& a, const TUnfoldChoice& b) {
  if (a.MinAngle != b.MinAngle) return a.MinAngle > b.MinAngle;
  if (a.Distance != b.Distance) return a.Distance < b.Distance;
  if (a.Target != b.Target) return a.Target < b.Target;
  return a.Neighbour < b.Neighbour;
}

}  // namespace

bool UnfoldTexCoordsFromNeighbours(TMeshA& Mesh, int32_t FaceGroup, bool TestOnly) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return false;
  const auto& trigs = Triangles(Mesh, FaceGroup);
  const size_t count = trigs.size();
  // The selection is followed in a copy of its own: the triangles' flags never change, so the
  // selection is the same afterwards whatever happens.
  std::vector<uint8_t> usable(count), selected(count);
  std::vector<TAffineVector> normals(count);
  for (size_t i = 0; i < count; ++i) {
    usable[i] = CornersValid(Mesh, trigs[i]) ? 1 : 0;
    selected[i] = trigs[i].IsSelected() ? 1 : 0;
    if (usable[i]) TriangleNormal(Mesh, FaceGroup, static_cast<int32_t>(i), normals[i], false);
  }
  const TUnfoldEdgeMap edges(trigs, usable);

  // A neighbour's angle is taken once, when it is mapped: its texture points do not change
  // after, and an index that named no texture point then does not start naming one that a later
  // triangle appended. Those mapped from the start are read when first needed.
  const size_t startCount = Mesh.Textr1[0].size();
  std::vector<float> minAngle(count, 0);
  std::vector<uint8_t> angleKnown(count, 0);
  const auto MinAngleOf = [&](int32_t n) {
    const size_t i = static_cast<size_t>(n);
    if (!angleKnown[i]) minAngle[i] = TextureMinAngle(Mesh, trigs[i], startCount);
    angleKnown[i] = 1;
    return minAngle[i];
  };

  // The candidates of each distance level, best on top; those whose target was unfolded are
  // dropped when they come up. Candidates no level could accept are never stored.
  const auto Worse = [](const TUnfoldChoice& a, const TUnfoldChoice& b) {
    return BetterUnfoldChoice(b, a);
  };
  using THeap = std::priority_queue<TUnfoldChoice, std::vector<TUnfoldChoice>, decltype(Worse)>;
  std::array<THeap, 3> levels{THeap(Worse), THeap(Worse), THeap(Worse)};
  const auto Add = [&](int32_t t, int32_t n) {
    const float distance =
        VectorDistance(normals[static_cast<size_t>(t)], normals[static_cast<size_t>(n)]);
    const float angle = MinAngleOf(n);
    const int level = UnfoldLevelOf(distance);
    if (level < 3 && angle > 0) levels[static_cast<size_t>(level)].push({angle, distance, t, n});
  };

  std::vector<int32_t> around;
  for (size_t t = 0; t < count; ++t) {
    if (!selected[t] || !usable[t]) continue;
    edges.Neighbours(static_cast<int32_t>(t), around);
    for (const int32_t n : around)
      if (!selected[static_cast<size_t>(n)]) Add(static_cast<int32_t>(t), n);
  }

  TTexturePointFinder finder(0.0001f);
  bool result = false;
  for (;;) {
    std::optional<TUnfoldChoice> best;
    bool accepted = false;
    for (size_t j = 0; j < 3 && !accepted; ++j) {
      THeap& heap = levels[j];
      while (!heap.empty() && !selected[static_cast<size_t>(heap.top().Target)]) heap.pop();
      if (!heap.empty() && (!best || BetterUnfoldChoice(heap.top(), *best))) best = heap.top();
      accepted = best && static_cast<double>(best->MinAngle) > kUnfoldAngleLimits[j];
    }
    if (!accepted) break;
    const int32_t t = best->Target;
    if (UnfoldFromNeighbour(Mesh, FaceGroup, t, best->Neighbour, TestOnly, finder)) return true;
    selected[static_cast<size_t>(t)] = 0;
    minAngle[static_cast<size_t>(t)] =
        TextureMinAngle(Mesh, trigs[static_cast<size_t>(t)], Mesh.Textr1[0].size());
    angleKnown[static_cast<size_t>(t)] = 1;
    result = true;
    edges.Neighbours(t, around);
    for (const int32_t m : around)
      if (selected[static_cast<size_t>(m)]) Add(m, t);
  }
  return result;
}

bool GetFaceTrigsSelection(const TMeshA& Mesh, int32_t FaceGroup, TBooleans& Flags) {
  Flags.clear();
  if (!ValidFaceGroup(Mesh, FaceGroup)) return false;
  for (const TTrigA& t : Triangles(Mesh, FaceGroup)) Flags.push_back(t.IsSelected() ? 1 : 0);
  return true;
}

bool SetFaceTrigsSelection(TMeshA& Mesh, int32_t FaceGroup, const TBooleans& Flags) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return false;
  auto& trigs = Triangles(Mesh, FaceGroup);
  for (size_t i = 0; i < std::min(trigs.size(), Flags.size()); ++i)
    trigs[i].Selected = Flags[i] ? 1 : 0;
  return true;
}

bool GetPointsSelection(const TMeshA& Mesh, TBooleans& Flags) {
  Flags.clear();
  if (Mesh.MeshType == mtProxy) return false;
  for (const TPointA& p : Mesh.Points) Flags.push_back(p.IsSelected() ? 1 : 0);
  return true;
}

bool SetPointsSelection(TMeshA& Mesh, const TBooleans& Flags) {
  if (Mesh.MeshType == mtProxy) return false;
  for (size_t i = 0; i < std::min(Mesh.Points.size(), Flags.size()); ++i)
    Mesh.Points[i].Selected = Flags[i] ? 1 : 0;
  return true;
}
