/*
 * Exercises lightmap packing from projection to written texture coordinates, on small hand-made
 * meshes and on larger seeded random ones. The steps share one TLightmapPacking and depend on
 * their order: ProjectTrianglesByAxis fills normals, axes and flat coordinates,
 * GroupTrianglesByNormals reads them to number the triangles, and PackFaceGroupLightmap drives a
 * whole run that coarsens the scale until the groups' rectangles fit. SweptGroups and
 * DefinedGroups compute the group numbers independently as a reference. Runs on several threads
 * are compared with a run on one, while Recorder and UndoProbe capture the progress calls and undo
 * points.
 */
#include "texture/lightmap_packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "../model/undo_probe.h"
#include "common/integer_arrays.h"
#include "model/undo_history.h"

namespace {

using fixtures::Face;
using fixtures::Point;
using fixtures::Trig;

// Records what the packing reports; Cancel makes StepProgress fail from that step on, Yes
// answers the stop questions in order (none left: No).
class Recorder : public TLightmapPackProgress {
 public:
  std::vector<std::string> Stages, Steps, Questions;
  // Carries on over all packings given the same Recorder, so a later CancelAt has to be set
  // relative to it.
  int64_t StepCount = 0;
  // The count is raised before it is compared, so the first call sees 1 and the default of -1
  // never matches.
  int64_t CancelAt = -1;
  std::vector<bool> Yes;
  bool LogStage(const std::string& Caption, int32_t Count) override {
    Stages.push_back(Caption + " " + std::to_string(Count));
    return true;
  }
  bool LogStep(const std::string& Text) override {
    Steps.push_back(Text);
    return true;
  }
  bool StepProgress() override { return ++StepCount != CancelAt; }
  bool AskStop(const std::string& Question) override {
    Questions.push_back(Question);
    // The question was stored just above, so its own answer sits at Questions.size() - 1. With Yes
    // = {true} the first question gets true, and a second one finds size 2 > 1 and gets false.
    if (Questions.size() > Yes.size()) return false;
    return Yes[Questions.size() - 1];
  }
};

using UndoProbe = fixtures::TUndoProbe;

// Builds a mesh with a single face group, which is why the tests pass face group index 0 for its
// result.
TMeshA MeshOf(std::vector<TPointA> Points, std::vector<TTrigA> Trigs) {
  TMeshA M;
  M.Points = std::move(Points);
  M.FaceG.push_back(Face(std::move(Trigs)));
  return M;
}

// Projection and grouping only: the groups of the triangles and the counter.
std::pair<std::vector<int32_t>, int32_t> Groups(const TMeshA& M, float Threshold) {
  TLightmapPacking W;
  TLightmapPackProgress None;
  // Projection has to come first, because grouping reads the normals and axes it leaves in W.
  // EXPECT is used since the ASSERT macros return without a value and so cannot stand in a
  // function that returns one.
  EXPECT_TRUE(ProjectTrianglesByAxis(M, 0, W));
  EXPECT_TRUE(GroupTrianglesByNormals(M, 0, Threshold, W, None));
  std::vector<int32_t> G;
  for (const TGrpFace& F : W.Faces) G.push_back(F.Group);
  // The counter is the next unused group number, not the number of groups.
  return {G, W.Counter};
}

TEST(LightmapPackingTest, NeighboursJoinByPointIndexAxisAndThreshold) {
  // Two triangles on the edge (0, 0, 0) - (1, 0, 0): one flat in XY, one tilted by h (normal
  // (0, -h, 1) normalised, still projected onto XY); their normals' dot is 1 / sqrt(1 + h^2).
  const auto Pair = [](float h, bool Duplicated) {
    std::vector<TPointA> P = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 1, h)};
    if (Duplicated) {
      // Points 4 and 5 repeat the positions of 0 and 1 under new indices, so the triangles touch
      // in space but share no index and must stay apart.
      P.push_back(Point(0, 0, 0));
      P.push_back(Point(1, 0, 0));
      return MeshOf(P, {Trig(0, 1, 2), Trig(4, 5, 3)});
    }
    return MeshOf(P, {Trig(0, 1, 2), Trig(0, 1, 3)});
  };
  struct Case {
    const char* Name;
    float h;
    bool Duplicated;
    float Threshold;
    std::vector<int32_t> Expected;
  };
  // The dot product must be strictly greater than the threshold: flat triangles have a dot of 1,
  // which joins at 0.999 but not at 1. With h = 0.5 the dot is 1 / sqrt(1.25), about 0.894, so
  // 0.89 joins and 0.9 separates. With h = 2 the normal leans more to Y than to Z, so the axes
  // differ; the dot is still about 0.447, above the threshold of -1, which leaves the axis as the
  // only reason for the split.
  const Case Cases[] = {
      {"flat, shared edge", 0, false, 0, {1, 1}},
      {"flat, duplicated points", 0, true, 0, {1, 2}},
      {"flat, threshold 1", 0, false, 1, {1, 2}},
      {"flat, threshold just below 1", 0, false, 0.999f, {1, 1}},
      {"tilted, threshold 0", 0.5f, false, 0, {1, 1}},
      {"tilted, threshold below the dot", 0.5f, false, 0.89f, {1, 1}},
      {"tilted, threshold above the dot", 0.5f, false, 0.9f, {1, 2}},
      {"steep: another plane", 2, false, -1, {1, 2}},
      {"degenerate neighbour relates to nothing", 0, false, -1, {1, 2}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMeshA M = Pair(C.h, C.Duplicated);
    // The case is picked by the first letter of its name, so no other case name may start with
    // 'd'. Using corner 1 twice gives a triangle without area and hence a null normal.
    if (C.Name[0] == 'd') M.FaceG[0].FgTrig[1] = Trig(0, 1, 1);
    const auto [G, Counter] = Groups(M, C.Threshold);
    EXPECT_EQ(G, C.Expected);
    // Works because the last expected number is also the highest one: {1, 1} leaves the counter at
    // 2 and {1, 2} leaves it at 3.
    EXPECT_EQ(Counter, C.Expected.back() + 1);
  }
}

TEST(LightmapPackingTest, ProjectionAxes) {
  struct Case {
    std::array<TAffineVector, 3> Corners;
    // 0 projects onto X-Y, 1 onto Y-Z and 2 onto X-Z; the largest normal component by absolute
    // value decides, and the ties listed below go to Y-Z.
    int32_t Axis;
    std::array<float, 2> Second;  // the second corner projected
  };
  const Case Cases[] = {
      {{{{0, 0, 0}, {1, 2, 3}, {0, 1, 0}}}, 1, {2, 3}},  // normal (-3, 0, 1): Y-Z
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1, {1, 0}},  // |x| = |y| = |z|: Y-Z
      {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0, {1, 0}},  // +Z: X-Y
      {{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}}, 2, {0, 1}},  // +Y: X-Z
      {{{{0, 0, 0}, {1, 1, 0}, {0, 0, 1}}}, 1, {1, 0}},  // |x| = |y| > |z|: Y-Z
  };
  for (const Case& C : Cases) {
    const auto& P = C.Corners;
    TMeshA M = MeshOf({Point(P[0][0], P[0][1], P[0][2]), Point(P[1][0], P[1][1], P[1][2]),
                       Point(P[2][0], P[2][1], P[2][2])},
                      {Trig(0, 1, 2)});
    TLightmapPacking W;
    ASSERT_TRUE(ProjectTrianglesByAxis(M, 0, W));
    EXPECT_EQ(W.Faces[0].Axis, C.Axis);
    // Exact comparison is right here, since projecting only picks two of the three components: (1,
    // 2, 3) on Y-Z gives (2, 3).
    EXPECT_EQ(W.Coords[0][1][0], C.Second[0]);
    EXPECT_EQ(W.Coords[0][1][1], C.Second[1]);
  }
}

// The grouping as plainly stated: first pass, pair search, pair combination and regrouping by
// sweeps until nothing changes.
std::pair<std::vector<int32_t>, int32_t> SweptGroups(const TMeshA& M, const TLightmapPacking& W,
                                                     float T) {
  const auto& Trigs = M.FaceG[0].FgTrig;
  const size_t n = Trigs.size();
  // Two triangles are related if both normals are non-null, the axes agree, the dot exceeds T and
  // at least one point index is shared. Writing the test as !(dot > T) also makes a NaN dot count
  // as unrelated.
  const auto Related = [&](size_t i, size_t j) {
    const TAffineVector &a = W.Normals[i], &b = W.Normals[j];
    if (VectorIsNull(a) || VectorIsNull(b) || W.Faces[i].Axis != W.Faces[j].Axis ||
        !(VectorDotProduct(a, b) > T))
      return false;
    for (int c = 0; c < 3; ++c)
      for (int d = 0; d < 3; ++d)
        if (Trigs[i].Corner(c) == Trigs[j].Corner(d)) return true;
    return false;
  };
  std::vector<int32_t> G(n, 0);
  int32_t Counter = 1;
  for (size_t i = 0; i < n; ++i) {
    // A triangle takes the group of the first earlier triangle it is related to; the loop stops as
    // soon as G[i] is set. Relations to triangles of other groups are left for the pair search
    // below.
    for (size_t j = 0; j < i && G[i] == 0; ++j)
      if (Related(i, j)) G[i] = G[j];
    if (G[i] == 0) G[i] = Counter++;
  }
  // Collects the groups that turned out to be connected. If triangle 2 relates to triangle 0 in
  // group 1 and to triangle 1 in group 2, it takes group 1 above and contributes the pair of 1 and
  // 2 here.
  TTwoIntegers Pairs;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < i; ++j)
      if (Related(i, j) && G[i] != G[j]) AddIntPairUnique(G[i], G[j], Pairs, true, false);
  bool Changed = true;
  for (int Sweep = 0; Changed; ++Sweep) {
    // Guards against a pair list that keeps changing, so that a bad case is reported as a failure
    // instead of hanging the test.
    if (Sweep > 10000) {
      ADD_FAILURE() << "the sweeps do not end";
      break;
    }
    Changed = false;
    // Count is fixed for the whole sweep and Last for one value of a, which keeps both loops
    // bounded even when the additions inside them lengthen the list.
    const size_t Count = Pairs.size();
    for (size_t a = 0; a < Count; ++a) {
      const size_t Last = Pairs.size();
      for (size_t b = a + 1; b < Last; ++b) {
        const int32_t ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
        if (Pairs[a].First == Pairs[b].Second) {
          SwapIntPairs(ia, ib, Pairs);
          Changed = true;
        }
        if (Pairs[a].Second == Pairs[b].Second) {
          // Two pairs with the same second number, such as (3, 5) and (1, 5), mean that 3 and 1
          // belong together as well. Exchanging them first puts the smaller first number at a, so
          // that groups are led towards the lower number.
          if (Pairs[a].First > Pairs[b].First) {
            SwapIntPairs(ia, ib, Pairs);
            Changed = true;
          }
          AddIntPairUnique(Pairs[b].First, Pairs[a].First, Pairs, true, true);
          if (FindIntPair(Pairs[a].First, Pairs[b].Second, Pairs, true) < 0) {
            Pairs[b].First = Pairs[a].First;
            Changed = true;
          }
        }
        // A chain such as (1, 2) followed by (2, 3) is shortened: the second pair becomes (1, 3),
        // unless that pair is already listed, so 3 leads straight to 1.
        if (Pairs[a].Second == Pairs[b].First) {
          AddIntPairUnique(Pairs[b].First, Pairs[a].First, Pairs, true, true);
          if (FindIntPair(Pairs[a].First, Pairs[b].Second, Pairs, true) < 0) {
            Pairs[b].First = Pairs[a].First;
            Changed = true;
          }
        }
      }
    }
  }
  // Replaces a group number by the First of a pair whose Second matches, and repeats until no pair
  // applies. Merged numbers are not closed up, so gaps can remain and Counter keeps its value from
  // the first pass.
  for (Changed = true; Changed;) {
    Changed = false;
    for (size_t i = 0; i < n; ++i)
      for (size_t p = Pairs.size(); p-- > 0;)
        if (G[i] == Pairs[p].Second) {
          G[i] = Pairs[p].First;
          Changed = true;
        }
  }
  return {G, Counter};
}

TEST(LightmapPackingTest, GroupsAreThoseOfTheSweeps) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 Rng(30);
  const float Thresholds[] = {-1, -0.5f, 0, 0.5f, 0.99f, 1};
  for (int Round = 0; Round < 400; ++Round) {
    // Between 4 and 13 points on a coarse grid of whole numbers from -2 to 2, so that coinciding
    // points, parallel normals and ties between axes turn up often. Corners are picked with
    // repetition, which also yields triangles without area.
    const int32_t PointCount = 4 + static_cast<int32_t>(Rng() % 10);
    std::uniform_int_distribution<int> Coord(-2, 2), Pick(0, PointCount - 1);
    std::vector<TPointA> P;
    for (int32_t i = 0; i < PointCount; ++i)
      P.push_back(Point(static_cast<float>(Coord(Rng)), static_cast<float>(Coord(Rng)),
                        static_cast<float>(Coord(Rng))));
    std::vector<TTrigA> T;
    const int Count = 2 + static_cast<int>(Rng() % 30);
    for (int i = 0; i < Count; ++i) T.push_back(Trig(Pick(Rng), Pick(Rng), Pick(Rng)));
    const TMeshA M = MeshOf(P, T);
    const float Threshold = Thresholds[Rng() % std::size(Thresholds)];
    TLightmapPacking W;
    TLightmapPackProgress None;
    ASSERT_TRUE(ProjectTrianglesByAxis(M, 0, W));
    ASSERT_TRUE(GroupTrianglesByNormals(M, 0, Threshold, W, None));
    std::vector<int32_t> Got;
    for (const TGrpFace& F : W.Faces) Got.push_back(F.Group);
    // The reference reads the normals and axes from W, so only the grouping is compared here, not
    // the projection.
    const auto [Expected, Counter] = SweptGroups(M, W, Threshold);
    ASSERT_EQ(Got, Expected) << "round " << Round;
    ASSERT_EQ(W.Counter, Counter) << "round " << Round;
  }
}

// A scene of separate parts: a bumpy grid (its slopes make groups of their own) and boxes of
// different sizes, all in one face group.
TMeshA Scene(int32_t GridSide, int32_t Boxes, float BoxSize) {
  TMeshA M;
  M.FaceG.push_back(Face({}));
  // The reference stays valid because FaceG does not grow after this point; only its triangle list
  // does.
  auto& Trigs = M.FaceG[0].FgTrig;
  for (int32_t y = 0; y <= GridSide; ++y)
    for (int32_t x = 0; x <= GridSide; ++x)
      M.Points.push_back(Point(static_cast<float>(x), static_cast<float>(y),
                               static_cast<float>((x * 7 + y * 3) % 5) * 0.6f));
  for (int32_t y = 0; y < GridSide; ++y)
    for (int32_t x = 0; x < GridSide; ++x) {
      // Corners of one cell, with GridSide + 1 points to a row. For GridSide 3, x = 1 and y = 2
      // they are a = 9, b = 10, c = 13 and d = 14, and the cell is split along the diagonal from a
      // to d.
      const int32_t a = y * (GridSide + 1) + x, b = a + 1, c = a + GridSide + 1, d = c + 1;
      Trigs.push_back(Trig(a, b, d));
      Trigs.push_back(Trig(a, d, c));
    }
  for (int32_t i = 0; i < Boxes; ++i) {
    TMeshA Box = fixtures::Cube([](int) { return 0u; });
    // Must be read before the box's points are appended: it is the offset that turns the box's own
    // point indices into indices of the whole mesh.
    const int32_t Base = static_cast<int32_t>(M.Points.size());
    // Cycles through one to four times BoxSize, so the packing has to deal with rectangles of
    // mixed sizes.
    const float Scale = BoxSize * (1 + static_cast<float>(i % 4));
    for (TPointA p : Box.Points) {
      p.X = p.X * Scale + 100 + static_cast<float>(i) * 10;
      p.Y *= Scale;
      p.Z *= Scale;
      M.Points.push_back(p);
    }
    for (TTrigA t : Box.FaceG[0].FgTrig) {
      t.P0 += Base, t.P1 += Base, t.P2 += Base;
      Trigs.push_back(t);
    }
  }
  for (TTrigA& t : Trigs) t.Selected = 1;
  return M;
}

TEST(LightmapPackingTest, PackedRectanglesAreDisjointAndCoordinatesInside) {
  struct Case {
    int32_t Size, Padding, GridSide, Boxes;
    float BoxSize;
  };
  const Case Cases[] = {
      {256, 3, 6, 12, 0.5f}, {1024, 3, 20, 60, 0.3f}, {64, 0, 3, 3, 1}, {128, 5, 4, 8, 2}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Size);
    const TMeshA M = Scene(C.GridSide, C.Boxes, C.BoxSize);
    TLightmapPackSettings S;
    S.TextureSize = C.Size;
    S.Padding = C.Padding;
    TLightmapPacking W;
    Recorder R;
    ASSERT_EQ(PackFaceGroupLightmap(M, 0, S, LightmapStartScale, W, R),
              TLightmapPackResult::Packed);
    // Makes sure the starting scale was too fine for the scene, so that the growing of the scale
    // is really exercised.
    EXPECT_GT(W.FailedPasses, 0);
    EXPECT_EQ(R.StepCount, W.FailedPasses);
    // The six sides of a box stay separate groups, and the grid must add at least one more: 12
    // boxes require more than 72 groups.
    EXPECT_GT(W.Groups, C.Boxes * 6);
    // Each group's rectangle from the projected extents (kept in Marked and the groups'
    // unmapped coordinates).
    TLightmapPacking Raw;
    // Packing has replaced the coordinates in W by texture coordinates, so the flat extents come
    // from a fresh projection of the same mesh.
    ASSERT_TRUE(ProjectTrianglesByAxis(M, 0, Raw));
    struct TRect {
      float X0, Y0, X1, Y1;
    };
    // Indexed by group number, so slot 0 stays unused, as do numbers lost to merging. Such slots
    // keep X0 above X1, and the overlap check below uses that to skip them.
    std::vector<TRect> Rects(static_cast<size_t>(W.Counter), {1e9f, 1e9f, -1e9f, -1e9f});
    std::vector<float> MaxU(static_cast<size_t>(W.Counter), -1e9f), MaxV(MaxU);
    for (size_t i = 0; i < W.Faces.size(); ++i)
      for (const TAffineVector& c : Raw.Coords[i]) {
        MaxU[static_cast<size_t>(W.Faces[i].Group)] =
            std::max(MaxU[static_cast<size_t>(W.Faces[i].Group)], c[0]);
        MaxV[static_cast<size_t>(W.Faces[i].Group)] =
            std::max(MaxV[static_cast<size_t>(W.Faces[i].Group)], c[1]);
      }
    const float Side = static_cast<float>(C.Size);
    for (size_t i = 0; i < W.Faces.size(); ++i) {
      const TMarkedA& K = W.Marked[i];
      const size_t g = static_cast<size_t>(K.Group);
      ASSERT_EQ(K.Group, W.Faces[i].Group);
      EXPECT_EQ(K.RectX, W.Faces[i].RectX);
      // Scale is mesh units per texel, so an extent is divided by it. A group 10 units wide at
      // scale 0.5 with padding 3 takes 3 + 20 = 23 texels. All triangles of a group compute the
      // same rectangle, so writing it repeatedly is harmless.
      Rects[g] = {K.RectX, K.RectY, K.RectX + C.Padding + (MaxU[g] - K.MinU) / W.Scale,
                  K.RectY + C.Padding + (MaxV[g] - K.MinV) / W.Scale};
      for (const TAffineVector& c : W.Coords[i]) {
        EXPECT_GE(c[0], 0);
        EXPECT_LE(c[0], 1);
        EXPECT_GE(c[1], 0);
        EXPECT_LE(c[1], 1);
        // Half the padding inside the rectangle.
        EXPECT_GE(c[0] * Side, K.RectX + static_cast<float>(C.Padding / 2) - 1e-3f);
        // The halving is an integer division: padding 3 leaves 1 texel, 5 leaves 2 and 0 leaves
        // none. The 1e-3 allows for rounding in the float conversion back to texels.
        EXPECT_LE(c[0] * Side, Rects[g].X1 - static_cast<float>(C.Padding / 2) + 1e-3f);
        EXPECT_GE(c[1] * Side, K.RectY + static_cast<float>(C.Padding / 2) - 1e-3f);
        EXPECT_LE(c[1] * Side, Rects[g].Y1 - static_cast<float>(C.Padding / 2) + 1e-3f);
      }
    }
    for (size_t a = 1; a < Rects.size(); ++a) {
      if (Rects[a].X0 > Rects[a].X1) continue;
      // Rectangles must end at least 6 texels before the right and bottom edges, so a texture of
      // 64 leaves them 58.
      EXPECT_LE(Rects[a].X1, Side - 6);
      EXPECT_LE(Rects[a].Y1, Side - 6);
      for (size_t b = a + 1; b < Rects.size(); ++b) {
        if (Rects[b].X0 > Rects[b].X1) continue;
        // The comparisons are strict, so rectangles that merely touch fail as well: a gap is
        // required between neighbours.
        const bool Apart = Rects[a].X1 < Rects[b].X0 || Rects[b].X1 < Rects[a].X0 ||
                           Rects[a].Y1 < Rects[b].Y0 || Rects[b].Y1 < Rects[a].Y0;
        EXPECT_TRUE(Apart) << a << ' ' << b;
      }
    }
  }
}

// The groups by their definition with plain lists: a triangle related to an earlier one joins
// its set, one related to none starts a group, and a set takes the number of its first triangle.
std::vector<int32_t> DefinedGroups(const TMeshA& M, const TLightmapPacking& W, float T) {
  const auto& Trigs = M.FaceG[0].FgTrig;
  const size_t n = Trigs.size();
  // Lists the triangles at each point, so that only triangles sharing an index are compared.
  // SweptGroups compares all pairs, which would be too slow for the tens of thousands of triangles
  // in the thread test.
  std::vector<std::vector<size_t>> AtPoint(M.Points.size());
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) AtPoint[static_cast<size_t>(Trigs[i].Corner(c))].push_back(i);
  std::vector<size_t> Root(n);
  std::iota(Root.begin(), Root.end(), size_t{0});
  const auto Find = [&](size_t i) {
    while (Root[i] != i) i = Root[i];
    return i;
  };
  std::vector<int32_t> Number(n, 0);
  int32_t Counter = 1;
  for (size_t i = 0; i < n; ++i) {
    bool Starts = true;
    for (int c = 0; c < 3; ++c)
      for (const size_t j : AtPoint[static_cast<size_t>(Trigs[i].Corner(c))]) {
        const TAffineVector &a = W.Normals[i], &b = W.Normals[j];
        if (j >= i || VectorIsNull(a) || VectorIsNull(b) || W.Faces[i].Axis != W.Faces[j].Axis ||
            !(VectorDotProduct(a, b) > T))
          continue;
        Starts = false;
        const size_t ri = Find(i), rj = Find(j);
        // The smaller index always becomes the root, so the root of a set is its first triangle.
        // That triangle relates to no earlier one, so it has a number of its own to give to the
        // whole set.
        Root[std::max(ri, rj)] = std::min(ri, rj);
      }
    // A number is used up even if its set is merged later. If triangles 0 and 1 are unrelated they
    // get 1 and 2; when triangle 2 relates to both, all three end in group 1 and the counter stays
    // at 3.
    if (Starts) Number[i] = Counter++;
  }
  std::vector<int32_t> G;
  for (size_t i = 0; i < n; ++i) G.push_back(Number[Find(i)]);
  // The counter goes in as an extra last element, so one vector comparison covers the groups and
  // the counter together.
  G.push_back(Counter);
  return G;
}

// Grouping on worker threads, over ranges of triangles cut mid-group: a bumpy grid, boxes, and
// triangles that tie far-apart parts together through shared points (joins between triangles
// of different ranges and threads).
TEST(LightmapPackingTest, GroupsOnThreadsAreThoseOfTheDefinition) {
  TMeshA M = Scene(90, 500, 0.4f);
  auto& Trigs = M.FaceG[0].FgTrig;
  std::mt19937 Rng(12);
  const size_t Grid = 91 * 91;
  for (int i = 0; i < 3000; ++i) {
    // The limit keeps a + 92 inside the grid: the largest a is 8187, which gives 8279 of 8281
    // points. With 91 points to a row, a + 92 is the point diagonally across a cell.
    const int32_t a = static_cast<int32_t>(Rng() % (Grid - 93)),
                  b = static_cast<int32_t>(Rng() % Grid);
    // Inserting at random positions scatters related triangles over the list, so they fall into
    // ranges of different threads. Odd rounds use a random far point as third corner, even ones
    // stay local.
    Trigs.insert(Trigs.begin() + static_cast<ptrdiff_t>(Rng() % Trigs.size()),
                 Trig(a, a + 1, i % 2 ? b : a + 92));
  }
  ASSERT_GT(Trigs.size(), 20000u);
  for (const float Threshold : {-1.0f, 0.0f, 0.9f}) {
    SCOPED_TRACE(Threshold);
    std::vector<int32_t> Want;
    for (const int32_t Threads : {1, 2, 3, 8}) {
      TLightmapPacking W;
      TLightmapPackProgress None;
      ASSERT_TRUE(ProjectTrianglesByAxis(M, 0, W, Threads));
      ASSERT_TRUE(GroupTrianglesByNormals(M, 0, Threshold, W, None, Threads));
      // The reference is computed once per threshold, from the normals of the single-threaded
      // projection, and then applies to all thread counts.
      if (Want.empty()) Want = DefinedGroups(M, W, Threshold);
      std::vector<int32_t> Got;
      for (const TGrpFace& F : W.Faces) Got.push_back(F.Group);
      Got.push_back(W.Counter);
      // Guards the test itself: with few groups there would be little numbering for the threads to
      // get wrong.
      EXPECT_GT(Got.back(), 3000);
      EXPECT_EQ(Got, Want) << Threads;
    }
  }
}

// Several threads try the growing scales side by side (and the padding-only fit beside them);
// the first scale that fits is the one a single thread finds, with the same places.
TEST(LightmapPackingTest, ThreadsFindTheScaleAndPlacesOfOneThread) {
  const TMeshA M = Scene(40, 400, 0.3f);  // several thousand groups
  TLightmapPackSettings S;
  S.TextureSize = 2048;
  // ASSERT leaves only this lambda, not the test, when a packing does not succeed.
  auto Pack = [&](int32_t Threads, TLightmapPacking& W, Recorder& R) {
    S.Threads = Threads;
    ASSERT_EQ(PackFaceGroupLightmap(M, 0, S, LightmapStartScale, W, R),
              TLightmapPackResult::Packed);
  };
  TLightmapPacking One;
  Recorder ROne;
  Pack(1, One, ROne);
  ASSERT_GT(One.Groups, 2000);
  for (int32_t Threads : {2, 4, 8}) {
    TLightmapPacking W;
    Recorder R;
    Pack(Threads, W, R);
    EXPECT_EQ(W.FailedPasses, One.FailedPasses) << Threads;
    // Scales that other threads tried beyond the first fitting one must not show up in the
    // reported steps or in FailedPasses.
    EXPECT_EQ(R.StepCount, ROne.StepCount) << Threads;
    EXPECT_EQ(W.Scale, One.Scale) << Threads;
    // Exact equality, without a tolerance: the thread count may not alter even the rounding of the
    // coordinates.
    EXPECT_TRUE(W.Coords == One.Coords) << Threads;
  }
}

TEST(LightmapPackingTest, SmallTrianglesFitAtTheStartOneTexelInside) {
  // Two separate triangles 0.001 wide: 500 texels at the starting scale.
  const TMeshA M = MeshOf({Point(0, 0, 0), Point(0.001f, 0, 0), Point(0, 0.001f, 0), Point(5, 0, 0),
                           Point(5.001f, 0, 0), Point(5, 0.001f, 0)},
                          {Trig(0, 1, 2), Trig(3, 4, 5)});
  TLightmapPacking W;
  Recorder R;
  ASSERT_EQ(PackFaceGroupLightmap(M, 0, {}, LightmapStartScale, W, R), TLightmapPackResult::Packed);
  EXPECT_EQ(W.FailedPasses, 0);
  EXPECT_EQ(W.Scale, LightmapStartScale);
  EXPECT_EQ(W.Groups, 2);
  EXPECT_EQ(R.StepCount, 0);
  EXPECT_EQ(R.Steps.size(), 5u);
  EXPECT_EQ(R.Stages,
            (std::vector<std::string>{"Calc groups partitions ... 300", "Scale packings ... 2"}));
  // Packed one after the other in a row, each corner (0, 0) one texel inside its rectangle.
  EXPECT_EQ(W.Faces[0].RectX, 0);
  EXPECT_EQ(W.Faces[1].RectY, 0);
  // The first rectangle is 500 texels wide plus its padding, so the second one in the row has to
  // start beyond 500.
  EXPECT_GT(W.Faces[1].RectX, 500);
  for (size_t t = 0; t < 2; ++t) {
    // Coordinates are fractions of the default texture side of 1024, so multiplying by it gives
    // texels again.
    EXPECT_FLOAT_EQ(W.Coords[t][0][0] * 1024, W.Faces[t].RectX + 1);
    EXPECT_FLOAT_EQ(W.Coords[t][0][1] * 1024, 1);
  }
}

TEST(LightmapPackingTest, GroupsThatCannotFitAreRefusedAtOnce) {
  // Separate triangles, one group each; a 16-texel texture has room for 2 x 2 rectangles of
  // 3 x 3 with their gaps.
  const auto Separate = [](int32_t Count) {
    std::vector<TPointA> P;
    std::vector<TTrigA> T;
    for (int32_t i = 0; i < Count; ++i) {
      const float x = static_cast<float>(i) * 10;
      P.insert(P.end(), {Point(x, 0, 0), Point(x + 1, 0, 0), Point(x, 1, 0)});
      T.push_back(Trig(3 * i, 3 * i + 1, 3 * i + 2));
    }
    return MeshOf(P, T);
  };
  struct Case {
    int32_t Triangles, Size, Padding;
    TLightmapPackResult Expected;
  };
  // A rectangle is never smaller than its padding, and 6 texels of the side are unavailable. At
  // size 16 that leaves 10, so padding 10 still fits and 11 does not; size 4 has no room even with
  // padding 0. Without triangles there is nothing to place, which counts as packed whatever the
  // padding.
  const Case Cases[] = {
      {4, 16, 3, TLightmapPackResult::Packed},
      {5, 16, 3, TLightmapPackResult::TooSmall},
      {1, 16, 10, TLightmapPackResult::Packed},
      {1, 16, 11, TLightmapPackResult::TooSmall},
      {0, 16, 11, TLightmapPackResult::Packed},
      {1, 4, 0, TLightmapPackResult::TooSmall},
      // Many groups, of which the first few fit as padding alone.
      {100, 16, 3, TLightmapPackResult::TooSmall},
  };
  // One thread tries the padding first; several try it beside the first scales.
  for (int32_t Threads : {1, 4})
    for (const Case& C : Cases) {
      SCOPED_TRACE(std::to_string(C.Triangles) + " " + std::to_string(C.Padding) + ", " +
                   std::to_string(Threads) + " threads");
      const TMeshA M = Separate(C.Triangles);
      TLightmapPackSettings S;
      S.TextureSize = C.Size;
      S.Padding = C.Padding;
      S.Threads = Threads;
      TLightmapPacking W;
      Recorder R;
      EXPECT_EQ(PackFaceGroupLightmap(M, 0, S, LightmapStartScale, W, R), C.Expected);
      EXPECT_EQ(W.Groups, C.Triangles);
      // A refusal comes before any pass is reported and before any question is asked. Coords[0]
      // exists here, because the case without triangles is expected to pack, and its second corner
      // still has the projected x of 1.
      if (C.Expected == TLightmapPackResult::TooSmall) {
        EXPECT_EQ(R.StepCount, 0);
        EXPECT_TRUE(R.Questions.empty());
        EXPECT_EQ(W.Coords[0][1][0], 1);  // not mapped
      }
    }
  EXPECT_EQ(LightmapTooSmallMessage(5, {16, 3, 0}),
            "Error. Texture size 16 is too small for 5 groups with padding 3. Nothing was "
            "changed.");
}

TEST(LightmapPackingTest, TheQuestionAfterFiveHundredFailedPasses) {
  // A triangle 1e9 wide needs more than 500 passes at 1024 texels.
  const TMeshA M = MeshOf({Point(0, 0, 0), Point(1e9f, 0, 0), Point(0, 1e9f, 0)}, {Trig(0, 1, 2)});
  {
    SCOPED_TRACE("Yes");
    TLightmapPacking W;
    Recorder R;
    R.Yes = {true};
    EXPECT_EQ(PackFaceGroupLightmap(M, 0, {}, LightmapStartScale, W, R),
              TLightmapPackResult::Stopped);
    EXPECT_EQ(W.FailedPasses, 500);
    ASSERT_EQ(R.Questions.size(), 1u);
    // The question shows the same scale that is left in W.Scale after the stop.
    EXPECT_EQ(R.Questions[0], LightmapStopQuestion(500, W.Scale));
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(R.Questions[0].rfind("Iterations number: 500  ScaleFactor: ", 0), 0u);
    // The scale of the 500th pass, with six decimals.
    EXPECT_NEAR(W.Scale, LightmapStartScale * std::pow(1.05, 499), W.Scale * 1e-4);
    // The first '.' is the decimal point of the scale. One place for it and six for the digits put
    // the closing " ." exactly 7 further on.
    EXPECT_EQ(R.Questions[0].find(" ."), R.Questions[0].find('.') + 7);
    EXPECT_NE(R.Questions[0].find(" .\r\nSeems texture is too small.\r\nStop calculations ?"),
              std::string::npos);
    EXPECT_EQ(W.Coords[0][1][0], 1e9f);  // not mapped
  }
  {
    SCOPED_TRACE("No");
    TLightmapPacking W;
    Recorder R;
    R.Yes = {false};
    EXPECT_EQ(PackFaceGroupLightmap(M, 0, {}, LightmapStartScale, W, R),
              TLightmapPackResult::Packed);
    EXPECT_GT(W.FailedPasses, 500);
    EXPECT_LT(W.FailedPasses, 1000);
    EXPECT_EQ(R.Questions.size(), 1u);
    // Answering No continues with a next block of passes, announced once. It ends in a fit before
    // 1000, so no second question follows.
    EXPECT_EQ(std::count(R.Stages.begin(), R.Stages.end(), "Calc partitions Ex ... 1000"), 1);
    // The first pass runs at the starting scale, so the pass that fits after n failures has grown
    // n times. A stopped run keeps the scale of its last failed pass instead, one step less: 20
    // failures give the power 19 in the block below.
    EXPECT_NEAR(W.Scale, LightmapStartScale * std::pow(1.05, W.FailedPasses), W.Scale * 1e-4);
    for (const TAffineVector& c : W.Coords[0]) EXPECT_TRUE(c[0] >= 0 && c[0] <= 1);
  }
  {
    SCOPED_TRACE("Cancel");
    TLightmapPacking W;
    Recorder R;
    R.CancelAt = 20;
    EXPECT_EQ(PackFaceGroupLightmap(M, 0, {}, LightmapStartScale, W, R),
              TLightmapPackResult::Stopped);
    EXPECT_EQ(W.FailedPasses, 20);
    EXPECT_FLOAT_EQ(W.Scale, LightmapStartScale * std::pow(1.05f, 19.0f));
  }
}

TEST(LightmapPackingTest, WrongPointsAreRefused) {
  // One mesh has a NaN coordinate, one an index of 3 with only points 0 to 2, and one an infinite
  // coordinate; each must be rejected before packing starts.
  for (const TMeshA& M :
       {MeshOf({Point(0, 0, 0), Point(1, 0, 0), Point(0, NAN, 0)}, {Trig(0, 1, 2)}),
        MeshOf({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {Trig(0, 1, 3)}),
        MeshOf({Point(0, 0, 0), Point(INFINITY, 0, 0), Point(0, 1, 0)}, {Trig(0, 1, 2)})}) {
    TLightmapPacking W;
    Recorder R;
    EXPECT_EQ(PackFaceGroupLightmap(M, 0, {}, LightmapStartScale, W, R),
              TLightmapPackResult::BadPoints);
  }
}

TEST(LightmapPackingTest, BakingPacksEachFaceGroupIntoLayerOneWithOneUndoPoint) {
  TMeshA M = Scene(3, 2, 0.5f);
  M.FaceG.push_back(M.FaceG[0]);
  M.Textr1[1] = {{0.25f, 0.25f, 0}};
  // The second face group is deselected to show that baking writes coordinates regardless of
  // selection.
  for (TTrigA& t : M.FaceG[1].FgTrig) t.Selected = 0;
  TLightmapPackSettings S;
  S.TextureSize = 256;
  float ScaleFactor = LightmapStartScale;
  UndoProbe Undo;
  Recorder R;
  int64_t Iterations = 0;
  float Final = 0;
  for (int32_t g = 0; g < 2; ++g) {
    ASSERT_EQ(PackFaceGroupForBaking(M, g, S, ScaleFactor, R, Undo, Iterations, Final),
              TLightmapPackResult::Packed);
    // A successful packing leaves the caller's scale alone, so the next face group starts from the
    // same fine scale again.
    EXPECT_EQ(ScaleFactor, LightmapStartScale);
  }
  // Two face groups were written, yet they share a single undo point, so one undo takes back the
  // whole baking.
  EXPECT_EQ(Undo.Captions.size(), 1u);
  EXPECT_GT(Iterations, 0);
  EXPECT_GT(Final, LightmapStartScale);
  EXPECT_EQ(R.Stages.front(), "    LightMap packing ... 5");
  EXPECT_EQ(R.Steps.front(), "Calc triangles size ...");
  // Both face groups, selected or not, point at layer-1 coordinates with exactly the packed
  // values; the old coordinate stays.
  TLightmapPacking W;
  Recorder None;
  // Packs the second face group once more to get the expected values. It is a copy of the first
  // apart from the selection, so the result serves for both.
  ASSERT_EQ(PackFaceGroupLightmap(M, 1, S, LightmapStartScale, W, None),
            TLightmapPackResult::Packed);
  EXPECT_EQ(float{M.Textr1[1][0].U}, 0.25f);
  for (int32_t g = 0; g < 2; ++g)
    for (size_t t = 0; t < W.Coords.size(); ++t)
      for (int c = 0; c < 3; ++c) {
        const TTexturPoint& P =
            M.Textr1[1]
                    [static_cast<size_t>(M.FaceG[static_cast<size_t>(g)].FgTrig[t].TexInd[1][c])];
        // By value: the packed record's fields may lie off their alignment.
        EXPECT_EQ(float{P.U}, W.Coords[t][static_cast<size_t>(c)][0]);
        EXPECT_EQ(float{P.V}, W.Coords[t][static_cast<size_t>(c)][1]);
      }
  EXPECT_TRUE(M.Textr1[0].empty());

  // A stop keeps the grown scale for the next run and writes nothing.
  TMeshA Big = MeshOf({Point(0, 0, 0), Point(1e9f, 0, 0), Point(0, 1e9f, 0)}, {Trig(0, 1, 2)});
  // R has already counted the steps of the two packings above, so the limit is set relative to
  // that count. The tenth failed pass stops the run, at a scale grown nine times.
  R.CancelAt = R.StepCount + 10;
  UndoProbe NoUndo;
  ScaleFactor = LightmapStartScale;
  EXPECT_EQ(PackFaceGroupForBaking(Big, 0, {}, ScaleFactor, R, NoUndo, Iterations, Final),
            TLightmapPackResult::Stopped);
  EXPECT_FLOAT_EQ(ScaleFactor, LightmapStartScale * std::pow(1.05f, 9.0f));
  EXPECT_TRUE(NoUndo.Captions.empty());
  EXPECT_TRUE(Big.Textr1[1].empty());
}

// The coordinates written on several threads point at the texture points one thread's
// look-ups give, and append the same texture points in the same order: coordinates equal to
// texture points already there (the lowest of equal ones wins, -0 equals 0, a NaN equals
// nothing), coordinates shared by many corners, only the selected triangles, ranges of
// triangles cut mid-way.
TEST(LightmapPackingTest, CoordinatesWrittenOnThreadsMatchOneThread) {
  // Not divisible by 2, 3 or 8, so the triangles cannot be split evenly among the threads used
  // below.
  constexpr size_t n = 20011;
  TMeshA Base;
  Base.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)};
  Base.FaceG.push_back(Face(std::vector<TTrigA>(n, Trig(0, 1, 2))));
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::array<float, 2>> Old = {{0.5f, 0.5f}, {NaN, 0.25f},   {0.25f, 0.25f},
                                                 {0.5f, 0.5f}, {-0.0f, 0.75f}, {0.125f, 1}};
  TLightmapPacking W;
  W.Coords.resize(n);
  std::mt19937 Rng(66);
  for (size_t i = 0; i < n; ++i) {
    // Leaves about a third of the triangles unselected, spread at random, for the runs that write
    // only the selected ones.
    Base.FaceG[0].FgTrig[i].Selected = Rng() % 3 != 0;
    for (auto& C : W.Coords[i]) {
      switch (Rng() % 6) {
        case 0: {  // one of the old ones (but the NaN: written coordinates are finite)
          // Picks index 0 half of the time and otherwise one of 2 to 5, which skips the NaN entry
          // at 1. Entry 3 repeats entry 0, so its value must resolve to index 0.
          const auto& O = Old[Rng() % 2 ? 0 : 2 + Rng() % (Old.size() - 2)];
          C = {O[0], O[1], 0};
          break;
        }
        case 1:
          C = {0, 0.75f, 0};  // equals the old (-0, 0.75)
          break;
        default:  // a grid of shared values, and lone values
          // The grid has 50 x 40 = 2000 different values, so corners share them often. The 1e-6
          // added to a quarter of them is far smaller than the grid step of 1/64 but still a
          // different float, so near values must not be merged.
          C = {static_cast<float>(Rng() % 50) / 64,
               static_cast<float>(Rng() % 40) / 64 + (Rng() % 4 == 0 ? 1e-6f : 0), 0};
      }
    }
  }
  for (const bool OnlySelected : {false, true})
    for (const int32_t Layer : {0, 1}) {
      SCOPED_TRACE(std::to_string(OnlySelected) + " layer " + std::to_string(Layer));
      auto Write = [&](int32_t Threads, int& Changes) {
        // Works on a copy, so that all runs start from the same triangles and the same old texture
        // points.
        TMeshA M = Base;
        for (const auto& O : Old) {
          TTexturPoint t;
          t.U = O[0];
          t.V = O[1];
          t.Selected = 1;
          M.Textr1[static_cast<size_t>(Layer)].push_back(t);
        }
        UndoProbe Undo;
        WriteLightmapCoords(M, 0, Layer, W, OnlySelected, &Undo, Threads);
        Changes = static_cast<int>(Undo.Captions.size());
        return M;
      };
      int OneChanges = 0;
      const TMeshA One = Write(1, OneChanges);
      const TTexturPoints& Want = One.Textr1[static_cast<size_t>(Layer)];
      ASSERT_GT(Want.size(), Old.size() + 100);
      // The bounds show that the data does its job: many points are appended, but fewer than 15008
      // for the 60033 corners, so look-ups do find equal ones.
      ASSERT_LT(Want.size(), Old.size() + 3 * n / 4);
      for (const int32_t Threads : {2, 3, 8}) {
        SCOPED_TRACE(Threads);
        int Changes = 0;
        const TMeshA M = Write(Threads, Changes);
        EXPECT_EQ(Changes, OneChanges);
        const TTexturPoints& Got = M.Textr1[static_cast<size_t>(Layer)];
        ASSERT_EQ(Got.size(), Want.size());
        for (size_t k = 0; k < Got.size(); ++k) {
          const float GU = Got[k].U, GV = Got[k].V, WU = Want[k].U, WV = Want[k].V;
          // Compared by bits, because a NaN is unequal to itself and -0 equals 0: ordinary
          // equality would reject the old NaN entry and overlook a changed sign of zero.
          ASSERT_EQ(std::bit_cast<uint32_t>(GU), std::bit_cast<uint32_t>(WU)) << k;
          ASSERT_EQ(std::bit_cast<uint32_t>(GV), std::bit_cast<uint32_t>(WV)) << k;
          ASSERT_EQ(Got[k].Selected, Want[k].Selected) << k;
        }
        for (size_t i = 0; i < n; ++i)
          for (int l = 0; l < 2; ++l)
            for (int c = 0; c < 3; ++c)
              ASSERT_EQ(int32_t{M.FaceG[0].FgTrig[i].TexInd[l][c]},
                        int32_t{One.FaceG[0].FgTrig[i].TexInd[l][c]})
                  << i << ' ' << l << ' ' << c;
      }
    }
}

}  // namespace
