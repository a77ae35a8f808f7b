// The text primitive: what becomes of recorded text triangles (enlarging, winding, smoothing
// groups, texture points, the undo point), and real glyphs filled by the tessellator.

#include "primitives/space_text.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QPainterPath>
#include <cmath>

#include "common/geometry_3d.h"
#include "model/model_state.h"
#include "model/undo_history.h"
#include "primitive_test_support.h"
#include "text_outline/text_outline.h"

using namespace primtest;

namespace {

// An empty target mesh, a builder already pointed at its face group 0, and an undo history to
// count in. Undo takes the address of Model, so Model is declared first. E holds the address of
// this object's Undo, so a copy of the struct would still record into the first one's history.
struct TTextBuild {
  TModelState Model;
  TUndoA Undo{&Model};
  TVexmoElements E;
  TMeshA Mesh = NewTarget();
  TTextBuild() {
    E.Undo = &Undo;
    E.SetTarget(Mesh, 0);
  }
  // Adds 1 for each valid item with the text caption, so undo items of other kinds do not disturb
  // the count.
  size_t UndoPoints() const {
    size_t n = 0;
    for (const TUndoItem& i : Undo.UndoItems()) n += i.Valid && i.Caption == "Create Text";
    return n;
  }
  // Copies the corners into one array so that a single comparison covers both the indices and
  // their order, which decides the way the triangle faces.
  std::array<int32_t, 3> Corners(size_t t) const {
    const TTrigA& g = Mesh.FaceG[0].FgTrig[t];
    return {g.P0, g.P1, g.P2};
  }
};

// Two triangles in the plane z = 0 spanning (0, 0)..(2, 1): centre (1, 0.5, 0).
TTextTriangles FlatPair() {
  // Both triangles run counterclockwise and share the diagonal from 0 to 2, so both face +Z.
  return {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}};
}

TEST(SpaceText, EnlargesAboutTheCentreBySmoothPlusOne) {
  // For Smooth 4 the factor is 5: vertex (0, 0, 0) lies 1 left of the centre and 0.5 below it, and
  // ends at x = 1 - 5 = -4, y = 0.5 - 2.5 = -2.
  const std::pair<int32_t, float> Cases[] = {{1, 2.0f}, {4, 5.0f}, {1000, 1001.0f}};
  for (const auto& [Smooth, Factor] : Cases) {
    TTextBuild B;
    const TTextTriangles In = FlatPair();
    ASSERT_TRUE(B.E.BuildSpaceTextMesh(In, Smooth));
    ASSERT_EQ(B.Mesh.Points.size(), 4u);
    const TAffineVector C{1, 0.5f, 0};
    for (size_t i = 0; i < 4; ++i)
      for (size_t a = 0; a < 3; ++a)
        EXPECT_FLOAT_EQ(B.Mesh.Points[i].Position()[a], C[a] + Factor * (In.Vertices[i][a] - C[a]))
            << Smooth;
    EXPECT_EQ(B.Corners(0), (std::array<int32_t, 3>{0, 1, 2}));
    EXPECT_EQ(B.Corners(1), (std::array<int32_t, 3>{0, 2, 3}));
  }
  // The page's range holds whatever the caller passes.
  const std::pair<int32_t, int32_t> Held[] = {{-7, 1}, {0, 1}, {1, 1}, {500, 500}, {5000, 1000}};
  // Smooth is held to 1..1000, so -7 and 0 both act as 1, and 5000 acts as 1000.
  for (const auto& [In, Want] : Held) EXPECT_EQ(SpaceTextSmooth(In), Want);
}

TEST(SpaceText, TrianglesBelowOrAcrossTheCentrePlaneTurnRound) {
  // Vertices 0..2 carry the heights under test; 3 and 4 fix the centre plane at z = 0.
  struct TCase {
    float Z[3];
    std::array<int32_t, 3> Want;
  };
  // There are two ways of turning: {1, 0, 2} exchanges the first two corners and {0, 2, 1} the
  // last two. Both reverse the winding but start at different corners, so the rows tell them
  // apart. A vertex exactly on the plane leaves the order alone, even with the other two below.
  const TCase Cases[] = {
      {{-1, -1, -1}, {1, 0, 2}},  // all below
      {{-1, 1, 1}, {1, 0, 2}},    // one below, two above
      {{1, 1, -1}, {1, 0, 2}},    // ... in any order
      {{-1, -1, 1}, {0, 2, 1}},   // two below, one above
      {{1, -1, -1}, {0, 2, 1}},   // ... in any order
      {{1, 1, 1}, {0, 1, 2}},     // all above
      {{0, -1, 1}, {0, 1, 2}},    // one on the plane
      {{0, -1, -1}, {0, 1, 2}},   // on the plane, the others below
      {{0, 0, 0}, {0, 1, 2}},     // in the plane
  };
  for (const TCase& c : Cases) {
    TTextBuild B;
    // Vertices 3 and 4 belong to no triangle but count for the bounds: z from -2 to 2 puts the
    // centre plane at 0 whatever heights are tested. Smooth 1 then doubles each height and keeps
    // its sign.
    TTextTriangles In{{{0, 0, c.Z[0]}, {1, 0, c.Z[1]}, {0, 1, c.Z[2]}, {0, 0, -2}, {0, 0, 2}},
                      {0, 1, 2}};
    ASSERT_TRUE(B.E.BuildSpaceTextMesh(In, 1));
    EXPECT_EQ(B.Corners(0), c.Want) << c.Z[0] << " " << c.Z[1] << " " << c.Z[2];
  }
}

TEST(SpaceText, SmoothingGroupFollowsTheNormal) {
  struct TCase {
    const char* Name;
    TAffineVector P0, P1, P2;
    uint32_t Want;
  };
  const float c70 = std::cos(70 * 3.14159265f / 180), s70 = std::sin(70 * 3.14159265f / 180);
  // Group 1 faces up, 4 faces down and 2 takes the rest. At 45 degrees the unit normal's z is 0.71
  // and the group is still 1; at 70 degrees it is 0.34 and the group is 2, so the limit lies
  // between them. A triangle without area has a zero cross product, hence no direction, and falls
  // into group 2.
  const TCase Cases[] = {
      {"facing +Z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1},
      {"facing -Z", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 4},
      {"side", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2},
      {"45 degrees up", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, 1},
      {"45 degrees down", {0, 0, 0}, {0, 1, 1}, {1, 0, 0}, 4},
      {"70 degrees from +Z", {0, 0, 0}, {1, 0, 0}, {0, c70, s70}, 2},
      {"no area", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 2},
  };
  for (const TCase& c : Cases)
    EXPECT_EQ(SpaceTextSmoothingBits(c.P0, c.P1, c.P2), c.Want) << c.Name;
  // The builder takes the group from the triangle as it ends: a flat pair facing -Z.
  TTextTriangles Down = FlatPair();
  // Exchanging the last two corners turns each triangle to face -Z. Both lie in the centre plane,
  // so the builder does not turn them back.
  std::swap(Down.Indices[1], Down.Indices[2]);
  std::swap(Down.Indices[4], Down.Indices[5]);
  TTextBuild B;
  ASSERT_TRUE(B.E.BuildSpaceTextMesh(Down, 1));
  for (const TTrigA& t : B.Mesh.FaceG[0].FgTrig) EXPECT_EQ(uint32_t{t.SmoothGroups}, 4u);
}

TEST(SpaceText, TwoBuildsAreTwoCopiesSharingThreeTexturePoints) {
  TTextBuild B;
  ASSERT_TRUE(B.E.BuildSpaceTextMesh(FlatPair(), 2));
  B.E.SetTarget(B.Mesh, 0);
  ASSERT_TRUE(B.E.BuildSpaceTextMesh(FlatPair(), 2));
  EXPECT_EQ(B.Mesh.Points.size(), 8u);
  ASSERT_EQ(B.Mesh.FaceG[0].FgTrig.size(), 4u);
  // The second copy is numbered after the first one's four points, so its corners 0, 1, 2 become
  // 4, 5, 6.
  EXPECT_EQ(B.Corners(2), (std::array<int32_t, 3>{4, 5, 6}));
  // The second build reuses the texture points of the first; adding its own would make six.
  ASSERT_EQ(B.Mesh.Textr1[0].size(), 3u);
  const std::pair<float, float> Want[] = {{0, 0}, {1, 0}, {1, 1}};
  for (const TTrigA& t : B.Mesh.FaceG[0].FgTrig)
    for (size_t k = 0; k < 3; ++k) {
      const TTexturPoint& p = B.Mesh.Textr1[0][static_cast<size_t>(t.TexInd[0][k])];
      EXPECT_EQ(std::make_pair(float{p.U}, float{p.V}), Want[k]);
      EXPECT_EQ(int32_t{t.TexInd[1][k]}, 0);
    }
  EXPECT_EQ(B.UndoPoints(), 2u);
}

TEST(SpaceText, NothingToAddTakesNoUndoPoint) {
  // The third row names vertex 5 of two, and the last has only two indices. A refusal must come
  // before anything is written, since the points, the texture points and the undo history are all
  // checked to be untouched.
  const TTextTriangles Cases[] = {
      {},                                   // empty text
      {{{0, 0, 0}, {1, 0, 0}}, {}},         // vertices, no triangle
      {{{0, 0, 0}, {1, 0, 0}}, {0, 1, 5}},  // a triple naming a vertex that is not there
      {{{0, 0, 0}, {1, 0, 0}}, {0, 1}},     // no whole triple
  };
  for (const TTextTriangles& c : Cases) {
    TTextBuild B;
    EXPECT_FALSE(B.E.BuildSpaceTextMesh(c, 2));
    EXPECT_TRUE(B.Mesh.Points.empty());
    EXPECT_TRUE(B.Mesh.Textr1[0].empty());
    EXPECT_EQ(B.UndoPoints(), 0u);
  }
}

// ---- Real glyphs ----

QGuiApplication& GuiApp() {
  // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static.
  // A process may have only one such object: it is made on the first call and deliberately not
  // deleted.
  static int Argc = 1;
  static char Arg0[] = "test";
  static char* Argv[] = {Arg0, nullptr};
  static QGuiApplication* App = new QGuiApplication(Argc, Argv);
  return *App;
}

// DejaVu Sans, or a skip when the machine lacks it.
#define REQUIRE_DEJAVU(Font)                               \
  GuiApp();                                                \
  const QFont Font("DejaVu Sans");                         \
  if (!QFontInfo(Font).family().startsWith("DejaVu Sans")) \
  GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)"

// Signed area in the xy plane, positive for counterclockwise corners: (0, 0), (2, 0), (2, 1) gives
// 1. Widening to double before subtracting avoids float rounding in the differences.
double TriangleArea(const TAffineVector& a, const TAffineVector& b, const TAffineVector& c) {
  return ((double{b[0]} - a[0]) * (double{c[1]} - a[1]) -
          (double{b[1]} - a[1]) * (double{c[0]} - a[0])) /
         2;
}

// How many triangles cover (x, y), edges excluded.
int Coverage(const TTextTriangles& T, double x, double y) {
  // Expects whole triples of indices; the caller asserts this first.
  int n = 0;
  for (size_t i = 0; i < T.Indices.size(); i += 3) {
    const TAffineVector* v[3] = {&T.Vertices[static_cast<size_t>(T.Indices[i])],
                                 &T.Vertices[static_cast<size_t>(T.Indices[i + 1])],
                                 &T.Vertices[static_cast<size_t>(T.Indices[i + 2])]};
    bool In = true;
    for (int k = 0; k < 3 && In; ++k) {
      const TAffineVector &a = *v[k], &b = *v[(k + 1) % 3];
      // The point must lie strictly to the left of all three edges in corner order. So only
      // counterclockwise triangles count, and a point on an edge shared by two triangles is
      // counted for neither.
      In = (double{b[0]} - a[0]) * (y - a[1]) - (double{b[1]} - a[1]) * (x - a[0]) > 0;
    }
    n += In;
  }
  return n;
}

TEST(SpaceTextGlyphs, TheLetterOKeepsItsHole) {
  // GTEST_SKIP returns from the function it stands in, so the check is a macro that also declares
  // Font here; a helper function could end only itself. Qt silently substitutes another family for
  // a missing one, which is why the resolved family is looked at.
  REQUIRE_DEJAVU(Font);
  const TTextTriangles T = TextOutlineTriangles("O", Font, 1);
  ASSERT_FALSE(T.Indices.empty());
  ASSERT_EQ(T.Indices.size() % 3, 0u);
  TAffineVector Min{}, Max{};
  PointsBounds(T.Vertices, Min, Max);
  // Centred, flat, about one unit high.
  EXPECT_NEAR(Min[0] + Max[0], 0, 1e-3);
  EXPECT_NEAR(Min[1] + Max[1], 0, 1e-3);
  EXPECT_EQ(Min[2], 0);
  EXPECT_EQ(Max[2], 0);
  EXPECT_GT(Max[1] - Min[1], 0.5);
  EXPECT_LT(Max[1] - Min[1], 1.2);

  // Every triangle faces +Z; together they cover the ring's area exactly once.
  double Area = 0;
  for (size_t i = 0; i < T.Indices.size(); i += 3) {
    const double a = TriangleArea(T.Vertices[static_cast<size_t>(T.Indices[i])],
                                  T.Vertices[static_cast<size_t>(T.Indices[i + 1])],
                                  T.Vertices[static_cast<size_t>(T.Indices[i + 2])]);
    EXPECT_GE(a, 0);
    Area += a;
  }
  // Measures the ring a second time from the font's own outline, at 100 pixels for accuracy.
  // Dividing by 100 * 100 below brings the area back to the scale of the recorded text.
  QFont Outline(Font);
  Outline.setPixelSize(100);
  QPainterPath Path;
  Path.addText(0, 0, Outline, "O");
  double Ring = 0;
  for (const QPolygonF& p : Path.toSubpathPolygons()) {
    double s = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
      const QPointF &a = p[i], &b = p[(i + 1) % p.size()];
      // Shoelace sum, signed by the direction of travel. The hole runs the opposite way to the
      // outer edge, so adding the two leaves the area of the ring; the sign of that total does not
      // matter, hence std::abs.
      s += a.x() * b.y() - b.x() * a.y();
    }
    Ring += s / 2;
  }
  Ring = std::abs(Ring) / (100.0 * 100.0);
  EXPECT_NEAR(Area, Ring, Ring * 1e-4);
  EXPECT_GT(Ring, 0.1);

  EXPECT_EQ(Coverage(T, 0, 0), 0) << "the hole is filled";
  // A little inside the left edge and off the middle line, the point falls within the letter's
  // stroke. Two overlapping triangles would give 2 and a gap 0.
  EXPECT_EQ(Coverage(T, Min[0] + 0.0237, 0.0113), 1) << "the ring is not covered once";
}

TEST(SpaceTextGlyphs, SmoothSetsTheRecordingScale) {
  REQUIRE_DEJAVU(Font);
  // Recorded at 1 / Smooth and enlarged by Smooth + 1: 2 for Smooth 1, 1.25 for Smooth 4.
  const std::pair<int32_t, float> Cases[] = {{1, 2.0f}, {4, 1.25f}, {0, 2.0f}};
  // The same letters at scale 1 serve as the yardstick: the point and triangle counts must match,
  // and only the width changes, by (Smooth + 1) / Smooth. For Smooth 4 that is 5 / 4 = 1.25, and
  // Smooth 0 comes out like Smooth 1.
  const TTextTriangles Plain = TextOutlineTriangles("Hi", Font, 1);
  TAffineVector Min{}, Max{};
  PointsBounds(Plain.Vertices, Min, Max);
  for (const auto& [Smooth, Factor] : Cases) {
    TTextBuild B;
    ASSERT_TRUE(BuildSpaceText(B.E, "Hi", Smooth, Font));
    EXPECT_EQ(B.Mesh.Points.size(), Plain.Vertices.size());
    EXPECT_EQ(B.Mesh.FaceG[0].FgTrig.size() * 3, Plain.Indices.size());
    const TBounds Box = BoundsOf(B.Mesh);
    EXPECT_NEAR(Box.Max[0] - Box.Min[0], Factor * (Max[0] - Min[0]), 1e-4) << Smooth;
    // Letter faces: smoothing group 1.
    for (const TTrigA& t : B.Mesh.FaceG[0].FgTrig) EXPECT_EQ(uint32_t{t.SmoothGroups}, 1u);
    EXPECT_EQ(B.UndoPoints(), 1u);
  }
  // Spaces advance the pen but have no outline, so like an empty string they give no triangles and
  // must leave no undo point.
  TTextBuild Blank;
  EXPECT_FALSE(BuildSpaceText(Blank.E, "   ", 2, Font));
  EXPECT_FALSE(BuildSpaceText(Blank.E, "", 2, Font));
  EXPECT_EQ(Blank.UndoPoints(), 0u);
}

}  // namespace
