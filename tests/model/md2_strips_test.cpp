/*
 * Checks the vertex strips built from a mesh's face groups, and the frame normals prepared along
 * with them, in two ways. Small meshes on a unit square have their strips worked out by hand, with
 * texture coordinates chosen so that a wrong corner shows in S and T. Random grids then go through
 * both BuildMD2Strips and a slow, direct rendering of the same rules, and the two results must
 * agree vertex for vertex. The order of triangles within a group matters, since a strip is
 * extended by the first free triangle that its scan finds to fit.
 */
#include "model/md2_strips.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mesh_fixtures.h"

namespace {

using fixtures::Point;
using fixtures::Trig;

struct TV {
  int32_t Index;
  float S, T;
};

// The size assertions come first because the loop indexes both lists. A failed one leaves only
// this function, so the calling test runs on.
void ExpectStrip(const TGlVerts& Strip, const std::vector<TV>& Expected, const std::string& Where) {
  ASSERT_EQ(Strip.Count, static_cast<int32_t>(Expected.size())) << Where;
  ASSERT_EQ(Strip.Verts.size(), Expected.size()) << Where;
  for (size_t i = 0; i < Expected.size(); ++i) {
    EXPECT_EQ(Strip.Verts[i].Index, Expected[i].Index) << Where << " vertex " << i;
    EXPECT_EQ(Strip.Verts[i].S, Expected[i].S) << Where << " vertex " << i;
    EXPECT_EQ(Strip.Verts[i].T, Expected[i].T) << Where << " vertex " << i;
  }
}

// Points 0..3 of a unit square; texture point k is (k / 8, k / 4), and corner c of triangle i
// names texture point 3 * i + c, so a vertex shows which corner it came from.
TMeshA Quad(std::vector<TTrigA> Trigs) {
  TMeshA m;
  m.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
  // Six texture points serve two triangles; a third triangle would name points 6 to 8, past the
  // end of the layer.
  for (int k = 0; k < 6; ++k)
    m.Textr1[0].push_back({static_cast<float>(k) / 8, static_cast<float>(k) / 4, 0});
  for (size_t i = 0; i < Trigs.size(); ++i)
    for (int c = 0; c < 3; ++c) Trigs[i].TexInd[0][c] = static_cast<int32_t>(3 * i) + c;
  m.FaceG.push_back(fixtures::Face(std::move(Trigs)));
  return m;
}

TV Vert(int32_t Index, int Tex) {
  return {Index, static_cast<float>(Tex) / 8, 1 - static_cast<float>(Tex) / 4};
}

TEST(MD2StripsTest, TwoTrianglesMakeOneStripOfFour) {
  TMeshA m = Quad({Trig(0, 1, 2), Trig(2, 3, 0)});
  std::vector<TGlVerts> strips;
  BuildMD2Strips(m, strips);
  ASSERT_EQ(strips.size(), 1u);
  // The first start (P1, P0, P2) = (1, 0, 2) leaves 0-2 open, which the second triangle runs
  // as 0 then 2, as an odd strip needs: its third corner 3 follows.
  ExpectStrip(strips[0], {Vert(1, 1), Vert(0, 0), Vert(2, 2), Vert(3, 4)}, "pair");
}

// No start finds a follower, so the last one tried, P0 P2 P1, is what stays. Corner 1's texture
// index is clamped to the layer: 99 becomes 5 and -4 becomes 0. Without texture points U and V
// count as 0, which gives S 0 and T 1.
TEST(MD2StripsTest, ALoneTriangleStandsAsP0P2P1WithItsTextureCorners) {
  struct TRow {
    const char* Name;
    int32_t TexIndex1;  // texture index of corner 1
    bool EmptyLayer;
    TV Corner1;
  };
  const std::vector<TRow> rows = {
      {"own", 1, false, Vert(1, 1)},
      {"beyond the layer", 99, false, Vert(1, 5)},
      {"below it", -4, false, Vert(1, 0)},
      {"empty layer", 1, true, {1, 0, 1}},
  };
  for (const TRow& r : rows) {
    TMeshA m = Quad({Trig(0, 1, 2)});
    m.FaceG[0].FgTrig[0].TexInd[0][1] = r.TexIndex1;
    if (r.EmptyLayer) m.Textr1[0].clear();
    std::vector<TGlVerts> strips;
    BuildMD2Strips(m, strips);
    ASSERT_EQ(strips.size(), 1u) << r.Name;
    const TV c0 = r.EmptyLayer ? TV{0, 0, 1} : Vert(0, 0);
    const TV c2 = r.EmptyLayer ? TV{2, 0, 1} : Vert(2, 2);
    ExpectStrip(strips[0], {c0, c2, r.Corner1}, r.Name);
  }
}

TEST(MD2StripsTest, StripsNeverCrossFaceGroups) {
  TMeshA m = Quad({Trig(0, 1, 2), Trig(2, 3, 0)});
  m.FaceG.push_back(m.FaceG[0]);
  m.FaceG[0].FgTrig.pop_back();
  // Each group now holds one half of the square. The shared edge 0-2 would join them into one
  // strip if groups were not kept apart.
  m.FaceG[1].FgTrig.erase(m.FaceG[1].FgTrig.begin());
  // Three leftover entries show that the result replaces the old content of the list.
  std::vector<TGlVerts> strips(3);
  BuildMD2Strips(m, strips);
  ASSERT_EQ(strips.size(), 2u);
  ExpectStrip(strips[0], {Vert(0, 0), Vert(2, 2), Vert(1, 1)}, "first group");
  ExpectStrip(strips[1], {Vert(2, 3), Vert(0, 5), Vert(3, 4)}, "second group");
}

TEST(MD2StripsTest, NormalsOfEveryFrameOfEveryAnimation) {
  TMeshA m = Quad({Trig(0, 1, 2), Trig(2, 3, 0)});
  std::vector<TGlVerts> strips;
  // Filled beforehand, so that the call without vertex animation has something to clear.
  TMD2NormAns normals(2);
  PrepareMD2Vertices(m, strips, normals);
  EXPECT_EQ(strips.size(), 1u);
  EXPECT_TRUE(normals.empty());

  // Frame 0 as the points; frame 1 mirrored in Y, which turns the normals over.
  m.VertexAnim = true;
  m.MAnims.assign(1, TMAnim(2));
  for (const TPointA& p : m.Points) {
    m.MAnims[0][0].push_back(p.Position());
    m.MAnims[0][1].push_back({p.X, -p.Y, p.Z});
  }
  PrepareMD2Vertices(m, strips, normals);
  ASSERT_EQ(normals.size(), 1u);
  ASSERT_EQ(normals[0].size(), 2u);
  for (int f = 0; f < 2; ++f) {
    const TSmoothNormalsA& n = normals[0][static_cast<size_t>(f)];
    ASSERT_EQ(n.CornerNormals.size(), 1u);
    ASSERT_EQ(n.CornerNormals[0].size(), 6u);
    // The corner entries, three per triangle, are indices into Normals, not normals themselves.
    for (const int32_t i : n.CornerNormals[0])
      fixtures::ExpectNear(n.Normals[static_cast<size_t>(i)], {0, 0, f == 0 ? 1.f : -1.f});
  }
}

// The strips as the plain scans describe them: every scan runs over the whole face group.
std::vector<TGlVerts> ReferenceStrips(const TMeshA& Mesh) {
  std::vector<TGlVerts> out;
  const auto V = [&](const TTrigA& t, int c) {
    const auto& layer = Mesh.Textr1[0];
    TTexturPoint x;
    // The braces below copy the index, so that clamp refers to a plain int32_t and not to the
    // record's own field.
    if (!layer.empty())
      x = layer[static_cast<size_t>(
          std::clamp<int32_t>(int32_t{t.TexInd[0][c]}, 0, static_cast<int32_t>(layer.size()) - 1))];
    return TGlVert{x.U, 1 - x.V, t.Corner(c)};
  };
  for (const TFaceA& g : Mesh.FaceG) {
    const auto& trigs = g.FgTrig;
    std::vector<bool> taken(trigs.size());
    for (size_t s = 0; s < trigs.size(); ++s) {
      if (taken[s]) continue;
      TGlVerts strip;
      for (int k = 0; k < 3; ++k) {
        // Each row turns the triangle's winding over and leaves another edge open as its last two
        // vertices: 0-2, then 1-0, then 2-1.
        const int order[3][3] = {{1, 0, 2}, {2, 1, 0}, {0, 2, 1}};
        strip.Verts.clear();
        for (int c : order[k]) strip.Verts.push_back(V(trigs[s], c));
        // Taken before the scan, because a triangle with a doubled corner could follow itself: (a,
        // a, e) started as P0 P2 P1 leaves e, a open, which it runs from corner 2 to corner 0.
        taken[s] = true;
        int32_t a = strip.Verts[1].Index, b = strip.Verts[2].Index;
        // A pass does not restart after a hit but goes on from the next triangle with the new open
        // edge. Earlier triangles get their chance in the next pass, and a pass that adds nothing
        // ends the strip.
        for (bool added = true; added;) {
          added = false;
          for (size_t i = 0; i < trigs.size(); ++i) {
            if (taken[i]) continue;
            // Winding alternates along a strip, so the direction in which the open edge must be
            // run flips with each added vertex: a to b at three vertices, b to a at four.
            const bool odd = strip.Verts.size() % 2 == 1;
            const int32_t x = odd ? a : b, y = odd ? b : a;
            for (int c = 0; c < 3; ++c)
              if (trigs[i].Corner(c) == x && trigs[i].Corner((c + 1) % 3) == y) {
                strip.Verts.push_back(V(trigs[i], (c + 2) % 3));
                taken[i] = true;
                a = b;
                b = trigs[i].Corner((c + 2) % 3);
                added = true;
                break;
              }
          }
        }
        // The first start that grows at all wins, even if a later one would give a longer strip. A
        // strip still at three vertices has taken only triangle s, so releasing s undoes the
        // attempt.
        if (strip.Verts.size() > 3) break;
        if (k < 2) taken[s] = false;
      }
      strip.Count = static_cast<int32_t>(strip.Verts.size());
      out.push_back(strip);
    }
  }
  return out;
}

TEST(MD2StripsTest, SameStripsAsThePlainScans) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::uniform_int_distribution<int> size(1, 5), pct(0, 99);
    const int cols = size(rng), rows = size(rng);
    TMeshA m;
    for (int i = 0; i < (cols + 1) * (rows + 1); ++i) {
      m.Points.push_back(Point(static_cast<float>(i), 0, 0));
      m.Textr1[0].push_back({static_cast<float>(i), static_cast<float>(pct(rng)), 0});
    }
    m.FaceG.resize(static_cast<size_t>(1 + pct(rng) % 2));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const int32_t a = r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
        // Both halves share the diagonal a-e and run it in opposite directions, as neighbours in a
        // strip must.
        std::vector<TTrigA> quad = {Trig(a, b, e), Trig(a, e, d)};
        if (pct(rng) < 20) quad.push_back(Trig(e, b, a));  // a twin the other way round
        if (pct(rng) < 10) quad.push_back(Trig(a, a, e));
        for (TTrigA t : quad) {
          // The layer has at most 36 points, so adding 50 puts an index past its end and exercises
          // the clamp.
          for (int k = 0; k < 3; ++k) t.TexInd[0][k] = t.Corner(k) + (pct(rng) < 10 ? 50 : 0);
          auto& g = m.FaceG[static_cast<size_t>(pct(rng)) % m.FaceG.size()].FgTrig;
          // A random place in the group breaks up the grid order, so that the order of scanning
          // affects the strips.
          g.insert(g.begin() + pct(rng) % (g.size() + 1), t);
        }
      }
    std::vector<TGlVerts> fast;
    BuildMD2Strips(m, fast);
    const std::vector<TGlVerts> reference = ReferenceStrips(m);
    ASSERT_EQ(fast.size(), reference.size()) << round;
    for (size_t s = 0; s < fast.size(); ++s) {
      std::vector<TV> expected;
      for (const TGlVert& v : reference[s].Verts) expected.push_back({v.Index, v.S, v.T});
      ExpectStrip(fast[s], expected, "round " + std::to_string(round));
    }
    // A failed assertion in ExpectStrip does not end this test, so the rounds stop here at the
    // first one that differs.
    if (HasFailure()) break;
  }
}

}  // namespace
