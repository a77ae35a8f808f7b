#include "model/contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"
#include "mesh_invariants.h"

namespace {

using fixtures::ExpectNear;
using fixtures::Point;

TMeshA Quad() {
  return fixtures::TexturedMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)},
                                {fixtures::Trig(0, 1, 2), fixtures::Trig(0, 2, 3)});
}

// Six triangles around point 0, closed: the centre is inside the region.
TMeshA ClosedFan() {
  std::vector<TPointA> p{Point(0, 0, 0)};
  std::vector<TTrigA> t;
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * 1.0471976f;
    p.push_back(Point(std::cos(a), std::sin(a), 0));
    t.push_back(fixtures::Trig(0, i + 1, (i + 1) % 6 + 1));
  }
  return fixtures::TexturedMesh(p, t);
}

// One animation of two frames: frame f holds every point at (f + 2) times its place.
void Animate(TMeshA& m) {
  m.VertexAnim = true;
  m.MAnims.assign(1, TMAnim(2));
  for (size_t f = 0; f < 2; ++f)
    for (const TPointA& p : m.Points)
      m.MAnims[0][f].push_back(VectorScale(p.Position(), static_cast<float>(f + 2)));
}

// Where point P of mesh M is in frame F (-1: the base).
TAffineVector At(const TMeshA& M, int32_t P, int F) {
  return F < 0 ? M.Points[static_cast<size_t>(P)].Position()
               : M.MAnims[0][static_cast<size_t>(F)][static_cast<size_t>(P)];
}

TEST(ContourTest, ExtrudesTheSelectedRegion) {
  struct Case {
    const char* Name;
    TMeshA Mesh;
    std::vector<int> Selected;
    int32_t NewPoints;
    size_t Walls;
  };
  for (Case& c : std::vector<Case>{
           // The neighbour keeps the old points; the triangle takes the three copies.
           {"one triangle", Quad(), {0}, 3, 6},
           // The shared edge is no border.
           {"two triangles", Quad(), {0, 1}, 4, 8},
           // The centre is not copied but moves with the region.
           {"fan", ClosedFan(), {0, 1, 2, 3, 4, 5}, 6, 12},
           {"part of a fan", ClosedFan(), {0, 1}, 4, 8},
       }) {
    SCOPED_TRACE(c.Name);
    TMeshA& m = c.Mesh;
    for (int i : c.Selected) m.FaceG[0].FgTrig[static_cast<size_t>(i)].Selected = 1;
    Animate(m);
    m.BoneWeights.assign(1, TVertexBoneWeightAs(m.Points.size(), {2, 1}));
    const TMeshA Old = m;
    const TAffineVector D{0.5f, 0, 2};
    EXPECT_EQ(BuildContour(m, 0, D, true), 1);
    EXPECT_EQ(m.Points.size(), Old.Points.size()) << "a test run changes nothing";
    EXPECT_EQ(BuildContour(m, 0, D, false), c.NewPoints);
    const size_t OldPoints = Old.Points.size(), OldTrigs = Old.FaceG[0].FgTrig.size();
    ASSERT_EQ(m.Points.size(), OldPoints + static_cast<size_t>(c.NewPoints));
    const auto& Trigs = m.FaceG[0].FgTrig;
    ASSERT_EQ(Trigs.size(), OldTrigs + c.Walls);
    // In the base and in every frame: the selected triangles moved by D as they were, the
    // others stayed on the old points.
    std::vector<bool> InRegion(OldPoints, false);
    for (size_t i = 0; i < OldTrigs; ++i) {
      const TTrigA &t = Trigs[i], &o = Old.FaceG[0].FgTrig[i];
      if (!t.IsSelected()) {
        EXPECT_EQ(+t.P0, +o.P0);
        EXPECT_EQ(+t.P1, +o.P1);
        EXPECT_EQ(+t.P2, +o.P2);
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        InRegion[static_cast<size_t>(o.Corner(k))] = true;
        for (int f = -1; f < 2; ++f)
          ExpectNear(At(m, t.Corner(k), f), VectorAdd(At(Old, o.Corner(k), f), D));
      }
    }
    // Border points stay where they were for the unselected side.
    for (size_t p = 0; p < OldPoints; ++p)
      if (!InRegion[p])
        ExpectNear(At(m, static_cast<int32_t>(p), -1), At(Old, static_cast<int32_t>(p), -1));
    // The walls: (a, b, a') and (a', b, b'), a copy above its source in every frame, the
    // copies' texture points those of their sources.
    for (size_t w = OldTrigs; w < Trigs.size(); w += 2) {
      const TTrigA &W1 = Trigs[w], &W2 = Trigs[w + 1];
      const int32_t a = W1.P0, b = W1.P1, a2 = W1.P2, b2 = W2.P2;
      EXPECT_LT(a, static_cast<int32_t>(OldPoints));
      EXPECT_LT(b, static_cast<int32_t>(OldPoints));
      EXPECT_GE(a2, static_cast<int32_t>(OldPoints));
      EXPECT_GE(b2, static_cast<int32_t>(OldPoints));
      EXPECT_EQ(+W2.P0, a2);
      EXPECT_EQ(+W2.P1, b);
      for (int f = -1; f < 2; ++f) {
        ExpectNear(At(m, a2, f), VectorAdd(At(m, a, f), D));
        ExpectNear(At(m, b2, f), VectorAdd(At(m, b, f), D));
      }
      for (int l = 0; l < 2; ++l) {
        EXPECT_EQ((std::vector<int32_t>{W1.TexInd[l][0], W1.TexInd[l][1], W1.TexInd[l][2]}),
                  (std::vector<int32_t>{a, b, a}));
        EXPECT_EQ((std::vector<int32_t>{W2.TexInd[l][0], W2.TexInd[l][1], W2.TexInd[l][2]}),
                  (std::vector<int32_t>{a, b, b}));
      }
      EXPECT_EQ(uint32_t{W1.SmoothGroups}, 0u);
      EXPECT_FALSE(W1.IsSelected());
    }
    for (size_t p = OldPoints; p < m.Points.size(); ++p) EXPECT_EQ(m.BoneWeights[0][p].BoneID, 2);
    fixtures::ExpectConsistent(m);
  }
}

// Without a border (nothing selected, a closed surface all selected, a proxy mesh) nothing
// changes; a missing border is told with a beep.
TEST(ContourTest, NothingWithoutABorder) {
  struct Case {
    const char* Name;
    TMeshA Mesh;
    bool SelectAll;
    int Beeps;
  };
  TMeshA Proxy = Quad();
  Proxy.MeshType = mtProxy;
  for (Case& c : std::vector<Case>{
           {"nothing selected", Quad(), false, 2},
           {"closed mesh", fixtures::Cube([](int) { return 0u; }), true, 2},
           {"proxy", Proxy, true, 0},
       }) {
    SCOPED_TRACE(c.Name);
    for (TTrigA& t : c.Mesh.FaceG[0].FgTrig) t.Selected = c.SelectAll;
    const TMeshA Old = c.Mesh;
    fixtures::BeepCounter Beeps;
    EXPECT_EQ(BuildContour(c.Mesh, 0, {0, 0, 1}, true), 0);
    EXPECT_EQ(BuildContour(c.Mesh, 0, {0, 0, 1}, false), 0);
    EXPECT_EQ(Beeps.Count, c.Beeps);
    EXPECT_EQ(c.Mesh.Points.size(), Old.Points.size());
    EXPECT_EQ(c.Mesh.FaceG[0].FgTrig.size(), Old.FaceG[0].FgTrig.size());
    for (size_t p = 0; p < Old.Points.size(); ++p)
      EXPECT_EQ(c.Mesh.Points[p].Position(), Old.Points[p].Position());
  }
  TMeshA m = Quad();
  m.FaceG[0].FgTrig[0].Selected = 1;
  EXPECT_EQ(BuildContour(m, 0, {std::nanf(""), 0, 0}, false), 0);
  EXPECT_EQ(BuildContour(m, 1, {0, 0, 1}, false), 0);
  EXPECT_EQ(m.Points.size(), 4u);
}

}  // namespace
