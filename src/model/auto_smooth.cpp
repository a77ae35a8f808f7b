#include "model/auto_smooth.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>
#include <queue>
#include <stdexcept>
#include <unordered_map>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"

namespace {

// Runs Work; running out of memory (or past what a vector can hold) becomes the stage's report.
template <class TWork>
void Stage(int32_t Number, TWork&& Work) {
  try {
    Work();
  } catch (const std::bad_alloc&) {
    throw std::runtime_error(AutoSmoothErrorText(Number));
  } catch (const std::length_error&) {
    throw std::runtime_error(AutoSmoothErrorText(Number));
  }
}

// Smooth groups as sets of group numbers: each set is named by its smallest number, so merging
// chains of groups in any order ends with the same names, in linear time.
class TGroupSets {
 public:
  int32_t Add() {
    Parent.push_back(static_cast<int32_t>(Parent.size()));
    return static_cast<int32_t>(Parent.size()) - 1;
  }
  int32_t Find(int32_t G) {
    while (Parent[static_cast<size_t>(G)] != G) {
      int32_t& P = Parent[static_cast<size_t>(G)];
      P = Parent[static_cast<size_t>(P)];
      G = P;
    }
    return G;
  }
  void Join(int32_t A, int32_t B) {
    A = Find(A);
    B = Find(B);
    if (A == B) return;
    if (A < B) std::swap(A, B);
    Parent[static_cast<size_t>(A)] = B;
  }
  // Entry 0 stands for "no group yet".
  std::vector<int32_t> Parent{0};
};

// The grouping at one point: the triangles listed there (in triangle order) are compared with
// the ones listed before them. A triangle close enough to one before it joins that one's group;
// one close to none starts a new group.
class TPointGrouping {
 public:
  TPointGrouping(const std::vector<TAffineVector>& Normals, std::vector<int32_t>& Group,
                 TGroupSets& Sets, float Chord)
      : FNormals(Normals), FGroup(Group), FSets(Sets), FChord(Chord) {
    // Normals closer than the chord share a cell or lie within two cells of each other; two
    // normals in one cell are always closer than the chord, so they are in one group already.
    // Below this chord the float error of the distances would come near that margin.
    FUseCells = Chord >= 1e-3f;
    FCell = Chord * 0.5f;
  }

  void Run(const int32_t* Listed, size_t Count) {
    // Few triangles meet at most points: compare them pair by pair. A fan of many triangles
    // around one point would make that quadratic: there the earlier normals are looked up in
    // cells of the unit sphere.
    if (Count <= 64 || !FUseCells) {
      for (size_t j = 0; j < Count; ++j) {
        const int32_t t = Listed[j];
        for (size_t q = 0; q < j; ++q)
          if (Close(t, Listed[q])) Meet(t, Listed[q]);
        Settle(t);
      }
      return;
    }
    FCells.clear();
    for (size_t j = 0; j < Count; ++j) {
      const int32_t t = Listed[j];
      const TAffineVector& n = FNormals[static_cast<size_t>(t)];
      if (!Usable(n)) {
        Settle(t);
        continue;
      }
      int64_t c[3];
      for (int k = 0; k < 3; ++k) c[k] = static_cast<int64_t>(std::floor(n[k] / FCell));
      // The own cell first: any normal there is close, and once T has a group every cell of
      // that group is skipped.
      Visit(t, c, 0, 0, 0);
      for (int64_t dx = -2; dx <= 2; ++dx)
        for (int64_t dy = -2; dy <= 2; ++dy)
          for (int64_t dz = -2; dz <= 2; ++dz)
            if (dx != 0 || dy != 0 || dz != 0) Visit(t, c, dx, dy, dz);
      Settle(t);
      FCells[Key(c[0], c[1], c[2])].push_back(t);
    }
  }

 private:
  static uint64_t Key(int64_t X, int64_t Y, int64_t Z) {
    // Cells lie within +-2 / 0.0005 of the origin: 21 bits per axis hold them.
    const auto Part = [](int64_t V) { return static_cast<uint64_t>(V + (1 << 20)) & 0x1FFFFF; };
    return Part(X) | Part(Y) << 21 | Part(Z) << 42;
  }
  // The cell (c + d) for triangle T: the normals there are all in one group, so T meets it
  // through its first close normal; a cell of T's own group, or one wholly beyond the chord,
  // is not looked into.
  void Visit(int32_t T, const int64_t* c, int64_t dx, int64_t dy, int64_t dz) {
    const auto Found = FCells.find(Key(c[0] + dx, c[1] + dy, c[2] + dz));
    if (Found == FCells.end()) return;
    const std::vector<int32_t>& Members = Found->second;
    const int32_t g = FGroup[static_cast<size_t>(T)];
    if (g != 0 && FSets.Find(g) == FSets.Find(FGroup[static_cast<size_t>(Members[0])])) return;
    const TAffineVector& n = FNormals[static_cast<size_t>(T)];
    const int64_t d[3] = {dx, dy, dz};
    float Gap2 = 0;
    for (int k = 0; k < 3; ++k) {
      const float Low = static_cast<float>(c[k] + d[k]) * FCell;
      const float Gap = std::max({Low - n[k], n[k] - (Low + FCell), 0.0f});
      Gap2 += Gap * Gap;
    }
    // A margin for the rounding of the cells' bounds.
    if (std::sqrt(Gap2) >= FChord + 1e-5f) return;
    for (const int32_t q : Members)
      if (Close(T, q)) {
        Meet(T, q);
        return;
      }
  }
  // A zero-area triangle (or one with a corner beyond the points) has no normal, and a NaN
  // position gives none either: such a triangle is nobody's smooth neighbour.
  static bool Usable(const TAffineVector& n) {
    return std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]) && !VectorIsNull(n);
  }
  bool Close(int32_t A, int32_t B) const {
    const TAffineVector& a = FNormals[static_cast<size_t>(A)];
    const TAffineVector& b = FNormals[static_cast<size_t>(B)];
    return Usable(a) && Usable(b) && VectorDistance(a, b) < FChord;
  }
  // T meets Q, listed before it, as smooth neighbours.
  void Meet(int32_t T, int32_t Q) {
    int32_t& g = FGroup[static_cast<size_t>(T)];
    const int32_t h = FGroup[static_cast<size_t>(Q)];
    if (g == 0)
      g = h;
    else if (g != h)
      FSets.Join(g, h);
  }
  void Settle(int32_t T) {
    int32_t& g = FGroup[static_cast<size_t>(T)];
    if (g == 0) g = FSets.Add();
  }

  const std::vector<TAffineVector>& FNormals;
  std::vector<int32_t>& FGroup;
  TGroupSets& FSets;
  float FChord;
  bool FUseCells = false;
  float FCell = 0;
  std::unordered_map<uint64_t, std::vector<int32_t>> FCells;
};

}  // namespace

std::string AutoSmoothErrorText(int32_t Stage) {
  return "Autosmooth error " + std::to_string(Stage) + ".";
}

int32_t AutoSmoothTriangles(TMeshA& Mesh, int32_t FaceGroup, bool UseFlatValue, float Angle,
                            float FlatValue, bool TestOnly, bool SmoothFlat,
                            std::vector<std::string>* Messages) {
  if (!ValidFaceGroup(Mesh, FaceGroup)) return 0;
  std::vector<TTrigA>& Trigs = Triangles(Mesh, FaceGroup);
  const size_t nTrigs = Trigs.size();
  const size_t nPoints = Mesh.Points.size();
  // The working lists index the corners with 32 bits.
  if (nTrigs > UINT32_MAX / 3) throw std::runtime_error(AutoSmoothErrorText(4));
  constexpr float Pi = std::numbers::pi_v<float>;
  const float Flatness = UseFlatValue ? FlatValue * Pi / 180 : AutoSmoothFlatness;
  const float Degrees = Angle > 180 ? 180.0f : Angle >= 0 ? Angle : 0.0f;
  const float Chord = AngleChordLength(Degrees * Pi / 180);

  // The unit normal of every triangle; a triangle with a corner outside the points keeps
  // (0, 0, 0) and is listed only at its valid corners.
  std::vector<TAffineVector> Normals;
  std::vector<int32_t> Group;
  Stage(4, [&] {
    Normals.assign(nTrigs, TAffineVector{0, 0, 0});
    Group.assign(nTrigs, 0);
  });
  for (size_t t = 0; t < nTrigs; ++t)
    if (CornersValid(Mesh, Trigs[t]))
      Normals[t] = CalcPlaneNormal(Mesh.Points[static_cast<size_t>(Trigs[t].P0)].Position(),
                                   Mesh.Points[static_cast<size_t>(Trigs[t].P1)].Position(),
                                   Mesh.Points[static_cast<size_t>(Trigs[t].P2)].Position());

  // The triangles at each point, in triangle order (twice where a triangle has the point at two
  // corners).
  std::vector<uint32_t> Start;
  std::vector<int32_t> Listed;
  Stage(2, [&] { Start.assign(nPoints + 1, 0); });
  const auto EachCorner = [&](auto&& Visit) {
    for (size_t t = 0; t < nTrigs; ++t)
      for (int c = 0; c < 3; ++c) {
        const int32_t p = Trigs[t].Corner(c);
        if (ValidPoint(Mesh, p)) Visit(static_cast<size_t>(p), static_cast<int32_t>(t));
      }
  };
  EachCorner([&](size_t p, int32_t) { ++Start[p + 1]; });
  for (size_t p = 0; p < nPoints; ++p) Start[p + 1] += Start[p];
  Stage(6, [&] { Listed.resize(Start[nPoints]); });
  {
    std::vector<uint32_t> Next;
    Stage(6, [&] { Next.assign(Start.begin(), Start.end() - 1); });
    EachCorner([&](size_t p, int32_t t) { Listed[Next[p]++] = t; });
  }

  // Grouping point by point.
  TGroupSets Sets;
  Stage(7, [&] {
    TPointGrouping Grouping(Normals, Group, Sets, Chord);
    for (size_t p = 0; p < nPoints; ++p)
      Grouping.Run(Listed.data() + Start[p], Start[p + 1] - Start[p]);
  });
  for (int32_t& g : Group)
    if (g != 0) g = Sets.Find(g);
  const size_t nGroups = Sets.Parent.size();

  // The triangles of each group in index order, their count and flatness.
  std::vector<uint32_t> GroupStart;
  std::vector<int32_t> Members;
  std::vector<uint8_t> Bumpy;
  Stage(11, [&] {
    GroupStart.assign(nGroups + 1, 0);
    Bumpy.assign(nGroups, 0);
    Members.resize(nTrigs);
  });
  for (const int32_t g : Group) ++GroupStart[static_cast<size_t>(g) + 1];
  for (size_t g = 0; g < nGroups; ++g) GroupStart[g + 1] += GroupStart[g];
  {
    std::vector<uint32_t> Next;
    Stage(11, [&] { Next.assign(GroupStart.begin(), GroupStart.end() - 1); });
    for (size_t t = 0; t < nTrigs; ++t) Members[Next[static_cast<size_t>(Group[t])]++] = int32_t(t);
  }
  const auto Size = [&](size_t g) { return GroupStart[g + 1] - GroupStart[g]; };
  for (size_t g = 1; g < nGroups; ++g)
    for (uint32_t k = GroupStart[g] + 1; k < GroupStart[g + 1]; ++k) {
      const float Dot = VectorDotProduct(Normals[static_cast<size_t>(Members[k - 1])],
                                         Normals[static_cast<size_t>(Members[k])]);
      if (std::acos(std::clamp(Dot, -1.0f, 1.0f)) > Flatness) {
        Bumpy[g] = 1;
        break;
      }
    }

  // Lone triangles and flat groups lose their bits; every other group is given one, the
  // largest first (the earlier group on a tie).
  bool Clear = false;
  std::vector<int32_t> Colour;  // groups to colour, in group order
  for (size_t g = 1; g < nGroups; ++g) {
    if (Size(g) == 0) continue;
    if (Size(g) == 1 || (!Bumpy[g] && !SmoothFlat)) {
      for (uint32_t k = GroupStart[g]; k < GroupStart[g + 1]; ++k)
        if (Trigs[static_cast<size_t>(Members[k])].SmoothGroups != 0) Clear = true;
    } else {
      Stage(12, [&] { Colour.push_back(static_cast<int32_t>(g)); });
    }
  }
  if (TestOnly) return Clear || !Colour.empty() ? 1 : 0;

  std::vector<uint32_t> PointBits;
  std::vector<int32_t> Bit;
  const auto Larger = [&](int32_t a, int32_t b) {
    const uint32_t sa = Size(static_cast<size_t>(Colour[static_cast<size_t>(a)]));
    const uint32_t sb = Size(static_cast<size_t>(Colour[static_cast<size_t>(b)]));
    return sa != sb ? sa < sb : a > b;
  };
  std::priority_queue<int32_t, std::vector<int32_t>, decltype(Larger)> Heap(Larger);
  Stage(15, [&] {
    PointBits.assign(nPoints, 0);
    Bit.assign(Colour.size(), 0);
    for (size_t c = 0; c < Colour.size(); ++c) Heap.push(static_cast<int32_t>(c));
  });
  while (!Heap.empty()) {
    const size_t c = static_cast<size_t>(Heap.top());
    Heap.pop();
    const size_t g = static_cast<size_t>(Colour[c]);
    uint32_t Taken = 0;
    for (uint32_t k = GroupStart[g]; k < GroupStart[g + 1]; ++k)
      for (int n = 0; n < 3; ++n) {
        const int32_t p = Trigs[static_cast<size_t>(Members[k])].Corner(n);
        if (ValidPoint(Mesh, p)) Taken |= PointBits[static_cast<size_t>(p)];
      }
    int32_t b = std::countr_one(Taken);
    if (b == 32) {
      Beep();
      if (Messages) Messages->push_back("Error BitInd1.");
      b = 0;
    }
    Bit[c] = b;
    for (uint32_t k = GroupStart[g]; k < GroupStart[g + 1]; ++k)
      for (int n = 0; n < 3; ++n) {
        const int32_t p = Trigs[static_cast<size_t>(Members[k])].Corner(n);
        if (ValidPoint(Mesh, p)) PointBits[static_cast<size_t>(p)] |= uint32_t{1} << b;
      }
  }

  // Only now the triangles change, so that a failure above leaves them as they were.
  for (size_t g = 1; g < nGroups; ++g)
    if (Size(g) == 1 || (Size(g) > 1 && !Bumpy[g] && !SmoothFlat))
      for (uint32_t k = GroupStart[g]; k < GroupStart[g + 1]; ++k)
        Trigs[static_cast<size_t>(Members[k])].SmoothGroups = 0;
  for (size_t c = 0; c < Colour.size(); ++c)
    for (uint32_t k = GroupStart[static_cast<size_t>(Colour[c])];
         k < GroupStart[static_cast<size_t>(Colour[c]) + 1]; ++k)
      Trigs[static_cast<size_t>(Members[k])].SmoothGroups = uint32_t{1} << Bit[c];
  return static_cast<int32_t>(Colour.size());
}
