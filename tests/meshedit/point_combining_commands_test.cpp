#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "../model/mesh_invariants.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/document.h"
#include "model/model_state.h"
#include "model/undo_history.h"
#include "pt_test_meshes.h"

namespace {

using fixtures::Point;
using fixtures::Trig;

// Points (all selected) and one face group of the given triangles, textured from the points.
TMeshA Cloud(const std::vector<TAffineVector>& Points,
             const std::vector<std::array<int32_t, 3>>& Trigs = {}) {
  TMeshA m;
  m.Name = "Cloud";
  m.Visible = true;
  for (const TAffineVector& p : Points) {
    m.Points.push_back(Point(p[0], p[1], p[2]));
    m.Points.back().Selected = 1;
  }
  std::vector<TTrigA> t;
  for (const auto& c : Trigs) t.push_back(Trig(c[0], c[1], c[2]));
  m.FaceG.push_back(fixtures::Face(t));
  return pt::WithTexture(m);
}

// A 3 x 3 grid of unit spacing in the plane of axes A and B.
std::vector<TAffineVector> GridPoints(int A, int B) {
  std::vector<TAffineVector> p;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      TAffineVector v{0, 0, 0};
      v[static_cast<size_t>(A)] = static_cast<float>(i);
      v[static_cast<size_t>(B)] = static_cast<float>(j);
      p.push_back(v);
    }
  return p;
}

using TAnswer = TFakeHost::TAnswer;

// The controller over its own document with the lists and markers the main window gives it;
// the dialogs answer from the fake host's queue.
class PointCombiningCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ed.Lists = &Lists;
    Ed.Markers = {&Positions, &Colors};
    Undo.BeforeRestore = [this] { Ed.ClearMeshAll(); };
    Undo.Markers = Ed.Markers;
    Lists.Points.Markers = Ed.Markers;
    Host.HasCamera = true;
    Host.Camera = {0, 0, 10};
    Host.HasCameraAxes = true;
  }
  void Load(std::vector<TMeshA> Meshes) {
    ResetModelState(Doc);
    Doc.MeshA1 = std::move(Meshes);
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(0);
    Lists.Points.Refresh();
    Lists.Triangles.Refresh();
    Undo.ClearUndoHistory();
    Doc.EmitChanges();
  }
  TMeshA& Cur() { return Doc.MeshA1[0]; }
  std::vector<TTrigA>& Trigs() { return Cur().FaceG[0].FgTrig; }
  void SelectPoints(const std::vector<int>& Points) {
    for (TPointA& p : Cur().Points) p.Selected = 0;
    for (int i : Points) Cur().Points[static_cast<size_t>(i)].Selected = 1;
  }
  size_t UndoPoints() const { return Undo.UndoItems().size(); }
  TAffineVector At(size_t Point) { return Cur().Points[Point].Position(); }
  // The texture coordinate of layer 0 at a corner.
  std::array<float, 2> Uv(const TTrigA& t, int Corner) {
    const TTexturPoint& x = Cur().Textr1[0][static_cast<size_t>(t.TexInd[0][Corner])];
    return {x.U, x.V};
  }
  // Undoes the last step and shows the restored model as the main window does.
  void UndoStep() {
    ASSERT_TRUE(Undo.UndoStep());
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  }

  TDocument Doc;
  TFakeHost Host;
  TMsEdit Ed{Doc, Host};
  TUndoA& Undo = Doc.Undo;
  TModelLists Lists{Doc};
  TAffineVectorList Positions;
  TVectorList Colors;
  fixtures::BeepCounter Beeps;
};

// The same points and triangles (corners and both layers' texture indices).
void ExpectSameMesh(const TMeshA& a, const TMeshA& b) {
  ASSERT_EQ(a.Points.size(), b.Points.size());
  for (size_t i = 0; i < a.Points.size(); ++i)
    EXPECT_EQ(a.Points[i].Position(), b.Points[i].Position()) << "point " << i;
  ASSERT_EQ(a.FaceG.size(), b.FaceG.size());
  for (size_t g = 0; g < a.FaceG.size(); ++g) {
    ASSERT_EQ(a.FaceG[g].FgTrig.size(), b.FaceG[g].FgTrig.size());
    for (size_t t = 0; t < a.FaceG[g].FgTrig.size(); ++t) {
      const TTrigA &x = a.FaceG[g].FgTrig[t], &y = b.FaceG[g].FgTrig[t];
      EXPECT_EQ((std::array<int32_t, 3>{x.P0, x.P1, x.P2}),
                (std::array<int32_t, 3>{y.P0, y.P1, y.P2}));
      for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(int32_t{x.TexInd[l][c]}, int32_t{y.TexInd[l][c]});
    }
  }
}

// Weights and frames as long as the points, corners naming points, texture indices inside their
// layer (0 in an empty layer; -1, none, in layer 1).
void ExpectSound(const TMeshA& m) {
  fixtures::ExpectConsistent(m);
  for (const TFaceA& g : m.FaceG)
    for (const TTrigA& t : g.FgTrig)
      for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) {
          const int32_t x = t.TexInd[l][c];
          const size_t n = m.Textr1[static_cast<size_t>(l)].size();
          EXPECT_TRUE((x == 0 && n == 0) || (x == -1 && l == 1) ||
                      (x >= 0 && static_cast<size_t>(x) < n))
              << "layer " << l << " = " << x;
        }
}

using TCommand = void (TMsEdit::*)();

struct TRunCase {
  const char* Name;
  TCommand Command;
  std::function<TMeshA()> Make;
  std::vector<int> Selected;
  const char* Key;  // the modifier key held: "Shift", "Ctrl", "Alt" or ""
  std::vector<TAnswer> Answers;
  // A refusal: the start of the status text or message box ("" for a silent one), no undo
  // point, the model as it was. Else the undo caption and the start of the status text.
  const char* Caption;
  const char* Told;
};

void PrintTo(const TRunCase& c, std::ostream* os) {
  *os << c.Name;
}

class PointCommandRunTest : public PointCombiningCommandsTest,
                            public ::testing::WithParamInterface<TRunCase> {};

// Every command: a refusal beeps, says why and leaves no undo point; a run is one undo step
// that takes the model back.
TEST_P(PointCommandRunTest, OneUndoStepOrARefusal) {
  const TRunCase& c = GetParam();
  Load({c.Make(), pt::Quad("Other")});
  SelectPoints(c.Selected);
  Host.Shift = std::string(c.Key) == "Shift";
  Host.Ctrl = std::string(c.Key) == "Ctrl";
  Host.Alt = std::string(c.Key) == "Alt";
  Host.Answers.assign(c.Answers.begin(), c.Answers.end());
  const TMeshA Before = Cur();
  (Ed.*c.Command)();
  Doc.EmitChanges();
  // Told in the status bar, or in a message box.
  const auto Starts = [&](const std::string& Text) { return Text.rfind(c.Told, 0) == 0; };
  EXPECT_TRUE(Starts(Host.Status[3]) || (!Host.Messages.empty() && Starts(Host.Messages.back())))
      << Host.Status[3];
  ExpectSound(Cur());
  ASSERT_EQ(Positions.Count(), static_cast<int32_t>(Cur().Points.size()));
  for (int32_t i = 0; i < Positions.Count(); ++i)
    EXPECT_EQ(Positions[i], At(static_cast<size_t>(i))) << "marker " << i;
  if (!c.Caption) {
    EXPECT_EQ(UndoPoints(), 0u);
    // A cancelled dialog is silent; every other refusal beeps.
    EXPECT_EQ(Beeps.Count > 0, *c.Told != 0);
    ExpectSameMesh(Cur(), Before);
    return;
  }
  ASSERT_EQ(UndoPoints(), 1u);
  EXPECT_EQ(Undo.UndoItems().back().Caption, c.Caption);
  UndoStep();
  ExpectSameMesh(Cur(), Before);
}

TMeshA Quad() {
  return pt::Quad();
}
// The quad with a second copy (point 4) of point 1 that triangle 1 uses instead.
TMeshA QuadWithSeam() {
  TMeshA m = pt::Quad();
  m.Points.push_back(m.Points[1]);
  m.FaceG[0].FgTrig[1].P0 = 4;
  return m;
}
// The quad and a point (4) no triangle uses.
TMeshA QuadAndLoosePoint() {
  TMeshA m = pt::Quad();
  m.Points.push_back(Point(5, 5, 0));
  return m;
}
TMeshA QuadOffGrid() {
  TMeshA m = pt::Quad();
  m.Points[3].SetPosition({2.5f, 0.25f, 3.5f});
  return m;
}
TMeshA OnePoint() {
  return Cloud({{1, 1, 1}});
}
TMeshA ZGrid() {
  return Cloud(GridPoints(0, 1));
}
TMeshA Row() {
  return Cloud({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
}

const auto Combine = &TMsEdit::CombineNearestPoints;
const auto Unused = &TMsEdit::DeleteUnusedPointsCommand;
const auto Delaunay = &TMsEdit::DelaunaySelectedPoints;
const auto Plane = &TMsEdit::BuildAPlaneFrom4Points;
const auto Snap = &TMsEdit::SnapPointsCommand;
const auto Mirror = &TMsEdit::MatrixAndMirrorPoints;
const TAnswer Cancel{false, "", 0, 0, 0, 0, {0, 0, 0}};

// clang-format off
const TRunCase RunCases[] = {
    {"CombineSeam", Combine, QuadWithSeam, {0, 1, 2, 3, 4}, "", {{true, "", 0, 0, 0, 0.01f}},
     "Combine nearest points", "Joint: 1 nearest points in triangles. Points Count: 5"},
    {"CombineNothingNear", Combine, Quad, {0, 1, 2, 3}, "", {{true, "", 1, 0, 0, 0.5f}},
     nullptr, "Error! Joined nothing"},
    {"CombineCancelled", Combine, QuadWithSeam, {1, 4}, "", {Cancel},
     nullptr, ""},
    {"UnusedSelected", Unused, QuadAndLoosePoint, {0, 4}, "", {},
     "Delete unused points", "1 unused points were deleted Points count: 4"},
    {"UnusedWithShift", Unused, QuadAndLoosePoint, {}, "Shift", {},
     "Delete unused points", "1 unused points were deleted Points count: 4"},
    {"UnusedNone", Unused, QuadAndLoosePoint, {0, 1}, "", {},
     nullptr, "Error. 0 unused points."},
    {"DelaunayToCamera", Delaunay, ZGrid, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "", {},
     "Delaunay selected points to camera", "Add triangles:8 Time:"},
    {"DelaunayToAxis", Delaunay, ZGrid, {0, 1, 2, 4}, "Shift", {{true, "", 5}},
     "Delaunay selected points to axis", "Add triangles:2 Time:"},
    {"DelaunayTwoPoints", Delaunay, ZGrid, {0, 1}, "", {},
     nullptr, "Error ! Select 3 or more points."},
    {"DelaunayAxisCancelled", Delaunay, ZGrid, {0, 1, 4}, "Shift", {Cancel},
     nullptr, ""},
    {"DelaunayPointsOnALine", Delaunay, Row, {0, 1, 2, 3}, "Shift", {{true, "", 2}},
     nullptr, "Add triangles:0 Time:"},
    {"PlaneOfFourPoints", Plane, ZGrid, {0, 2, 6, 8}, "", {},
     "Build plane", "A plane was created. Trigs numbers: 0 1"},
    {"PlaneOfThreePoints", Plane, ZGrid, {0, 2, 6}, "", {},
     nullptr, "You must select 4 points. !"},
    {"PlaneOfFivePoints", Plane, ZGrid, {0, 1, 2, 6, 8}, "", {},
     nullptr, "You must select 4 points. !"},
    {"SnapNothingSelected", Snap, Quad, {}, "", {},
     nullptr, "Error ! Select one or more points."},
    {"SnapTogether", Snap, Quad, {1, 3}, "", {{true, "", 0}},
     "Snap points", "Snaped 1 points"},
    {"SnapOnAxisX", Snap, Quad, {1, 2}, "", {{true, "", 1}},
     "Snap points", "Snaped 2 points"},
    {"SnapToEdges", Snap, QuadOffGrid, {3}, "", {{true, "", 9}},
     "Move selected points to nearest edge.", "Snaped 1 points"},
    {"SnapNoSelectedTriangles", Snap, Quad, {3}, "", {{true, "", 10}},
     nullptr, "Error ! Nothing to snap."},
    {"SnapCancelled", Snap, Quad, {3}, "", {Cancel},
     nullptr, ""},
    {"KeepDistance", Snap, Quad, {1, 2, 3}, "Alt", {{true, "", 0, 0, 0, 2}},
     "Keep distance.", "3 points were moved to distance 2.0000000"},
    {"KeepDistanceNothingNearer", Snap, Quad, {1, 2, 3}, "Alt", {{true, "", 1, 0, 0, 0.5f}},
     nullptr, "Error ! 0 points moved to keep distance."},
    {"Nearest", Snap, Quad, {0, 3}, "Ctrl", {},
     "Move points to nearest", "2 points were moved to nearest"},
    {"NearestOneSelected", Snap, Quad, {3}, "Ctrl", {},
     nullptr, "Error ! 0 points moved."},
    {"NearestOnePoint", Snap, OnePoint, {0}, "Ctrl", {},
     nullptr, "Error ! You must have 2 or more points."},
    {"Grid", Snap, QuadOffGrid, {0, 3}, "Shift", {{true, "", 0, 4}},
     "Snap points to grid", "1 points were snaped to grid"},
    {"GridAlreadyOn", Snap, Quad, {0, 1, 2, 3}, "Shift", {{true, "", 0, 4}},
     nullptr, "Error ! No points for snap to grid."},
    {"Matrix", Mirror, Quad, {3}, "Shift", {{true, "", 1}},
     "Set points to matrix", "1 points reposited."},
    {"MatrixNothingSelected", Mirror, Quad, {}, "Shift", {{true, "", 1}},
     nullptr, "Error. 0 points reposited."},
    {"Mirror", Mirror, Quad, {1, 3}, "", {{true, "", 0}},
     "Mirror points", "2 points mirored."},
    {"MirrorNothingSelected", Mirror, Quad, {}, "", {{true, "", 0}},
     nullptr, "Error. 0 points mirored."},
    {"MirrorCancelled", Mirror, Quad, {1}, "", {Cancel},
     nullptr, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Commands, PointCommandRunTest, ::testing::ValuesIn(RunCases));

// ---- What the commands do ----

TEST_F(PointCombiningCommandsTest, CombineWithShiftShowsTheDistanceReport) {
  Load({Quad()});
  Host.Shift = true;
  SelectPoints({0, 3});
  Ed.CombineNearestPoints();
  SelectPoints({});
  Ed.CombineNearestPoints();
  ASSERT_EQ(Host.Reports.size(), 2u);
  EXPECT_EQ(Host.Reports[0].first, "Points distance");
  EXPECT_NE(Host.Reports[0].second.find("   1 -    4 : 1.4142135"), std::string::npos)
      << Host.Reports[0].second;
  EXPECT_EQ(Host.Reports[1].second, "Error. No points selected. Select one or more points.");
  EXPECT_EQ(UndoPoints(), 0u);
}

TEST_F(PointCombiningCommandsTest, GridSnapOnXAndZLeavesY) {
  Load({Cloud({{2.5f, 2.5f, 3.5f}, {3.5f, 0.5f, 2.5f}, {0.5f, 7, 9}})});
  SelectPoints({0, 1});
  Host.Shift = true;
  Host.Answers = {{true, "", 5, 4}};  // X and Z, step 1
  Ed.SnapPointsCommand();
  EXPECT_EQ(At(0), (TAffineVector{2, 2.5f, 4}));
  EXPECT_EQ(At(1), (TAffineVector{4, 0.5f, 2}));
  EXPECT_EQ(At(2), (TAffineVector{0.5f, 7, 9}));
  EXPECT_EQ(Positions[0], At(0));
  EXPECT_EQ(Host.Status[3], "2 points were snaped to grid");
  // The choices are kept for the next run.
  EXPECT_EQ(Ed.GridAxes, 5);
  EXPECT_EQ(Ed.GridAccuracy, 4);
}

// Two selected points that are each other's nearest meet at the lower index instead of
// changing places (which would turn their triangles inside out).
TEST_F(PointCombiningCommandsTest, MutuallyNearestPointsMeet) {
  Load({Quad()});
  SelectPoints({1, 2});
  Host.Ctrl = true;
  Ed.SnapPointsCommand();
  EXPECT_EQ(At(1), (TAffineVector{1, 0, 0}));
  EXPECT_EQ(At(2), (TAffineVector{1, 0, 0}));
  EXPECT_EQ(Positions[2], At(2));
}

TEST_F(PointCombiningCommandsTest, KeepMinMovesOnlyNearerPoints) {
  Load({Cloud({{0.5f, 0, 0}, {0, 3, 0}, {0, 0, -0.25f}})});
  Doc.WorkPoint.Position = {0, 0, 0};
  Host.Alt = true;
  Host.Answers = {{true, "", 1, 0, 0, 1}};
  Ed.SnapPointsCommand();
  EXPECT_EQ(At(0), (TAffineVector{1, 0, 0}));
  EXPECT_EQ(At(1), (TAffineVector{0, 3, 0}));
  EXPECT_EQ(At(2), (TAffineVector{0, 0, -1}));
  EXPECT_EQ(Host.Status[3], "2 points were moved to distance 1.0000000");
  EXPECT_EQ(Host.Asked.back().Caption, "Keep distance to workpoint");
}

TEST_F(PointCombiningCommandsTest, MirrorAndMatrixInTheWorkPointsFrame) {
  // The work point's axes turned a quarter about Z: its X axis is the scene's Y.
  const TMatrix Quarter{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  struct TCase {
    const char* Name;
    bool Shift, WorkAxes;
    int32_t Choice;
    TMatrix Rotation;
    TAffineVector Origin, To;
  };
  const TCase Cases[] = {
      {"mirror by X", false, false, 0, IdentityHmgMatrix, {5, 5, 5}, {-3, 2, 1}},
      {"mirror by X at the work point", false, true, 0, IdentityHmgMatrix, {1, 0, 0}, {-1, 2, 1}},
      {"mirror by X along turned axes", false, true, 0, Quarter, {0, 0, 0}, {3, -2, 1}},
      {"Y <-> Z", false, false, 4, Quarter, {1, 0, 0}, {3, 1, 2}},
      {"Z <-> X", false, false, 5, IdentityHmgMatrix, {0, 0, 0}, {1, 2, 3}},
      {"into the frame", true, false, 0, Quarter, {1, 2, 3}, {0, -2, -2}},
      {"out of the frame", true, false, 1, Quarter, {1, 2, 3}, {-1, 5, 4}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    Load({Cloud({{3, 2, 1}, {9, 9, 9}})});
    SelectPoints({0});
    Doc.WorkPoint.Axes = c.WorkAxes;
    Doc.WorkPoint.Rotation = c.Rotation;
    Doc.WorkPoint.Position = c.Origin;
    Host.Shift = c.Shift;
    Host.Answers = {{true, "", c.Choice}};
    Ed.MatrixAndMirrorPoints();
    fixtures::ExpectNear(At(0), c.To);
    EXPECT_EQ(At(1), (TAffineVector{9, 9, 9}));
    fixtures::ExpectNear(Positions[0], c.To);
  }
}

// ---- Delaunay ----

TEST_F(PointCombiningCommandsTest, DelaunayToEachAxisAndToTheCamera) {
  struct TCase {
    const char* Name;
    int A, B;            // the grid's plane
    int32_t Axis;        // -1: to the camera
    TAffineVector View;  // the camera's viewing direction
    TAffineVector Facing;
  };
  const TCase Cases[] = {
      {"+X", 1, 2, 0, {}, {1, 0, 0}},
      {"+Y", 0, 2, 1, {}, {0, 1, 0}},
      {"+Z", 0, 1, 2, {}, {0, 0, 1}},
      {"-X", 1, 2, 3, {}, {-1, 0, 0}},
      {"-Y", 0, 2, 4, {}, {0, -1, 0}},
      {"-Z", 0, 1, 5, {}, {0, 0, -1}},
      {"camera above", 0, 1, -1, {0, 0, -1}, {0, 0, 1}},
      {"camera below", 0, 1, -1, {0, 0, 1}, {0, 0, -1}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    // An old triangle on extra points 9..11 stays first in the group.
    std::vector<TAffineVector> Points = GridPoints(c.A, c.B);
    for (int i = 0; i < 3; ++i) Points.push_back({20, 20, static_cast<float>(i)});
    Load({Cloud(Points, {{9, 10, 11}})});
    SelectPoints({0, 1, 2, 3, 4, 5, 6, 7, 8});
    Host.Shift = c.Axis >= 0;
    Host.CameraDirection = c.View;
    Host.CameraUp = c.View[2] != 0 ? TAffineVector{0, 1, 0} : TAffineVector{0, 0, 1};
    Host.Answers = {{true, "", c.Axis}};
    Host.Asked.clear();
    Ed.DelaunaySelectedPoints();
    EXPECT_EQ(Host.Status[3].rfind("Add triangles:8 Time:", 0), 0u) << Host.Status[3];
    ASSERT_EQ(Trigs().size(), 9u);
    EXPECT_EQ(int32_t{Trigs()[0].P0}, 9);
    for (size_t i = 1; i < Trigs().size(); ++i) {
      const TTrigA& t = Trigs()[i];
      EXPECT_GT(VectorDotProduct(
                    CalcPlaneNormal(At(static_cast<size_t>(t.P0)), At(static_cast<size_t>(t.P1)),
                                    At(static_cast<size_t>(t.P2))),
                    c.Facing),
                0.99f)
          << i;
    }
    if (c.Axis >= 0) {
      ASSERT_EQ(Host.Asked.size(), 1u);
      EXPECT_EQ(Host.Asked[0].Caption, "Choose plane for triangulation");
      EXPECT_EQ(Host.Asked[0].Items,
                " + X\r\n + Y\r\n + Z\r\n \u2013 X\r\n \u2013 Y\r\n \u2013 Z\r\n");
      EXPECT_EQ(Ed.DelaunayPlane, c.Axis);
    }
    EXPECT_EQ(Lists.Triangles.Count(), 9);
  }
}

TEST_F(PointCombiningCommandsTest, DelaunayRefusesTheTextureViewWithoutShiftOnly) {
  Load({ZGrid()});
  Host.TextureView = true;
  Ed.DelaunaySelectedPoints();
  EXPECT_EQ(Host.Status[3], "Error ! Delaunay on camera doesn't work in texture editor mode.");
  EXPECT_EQ(UndoPoints(), 0u);
  Host.Shift = true;
  Host.Answers = {{true, "", 2}};
  Ed.DelaunaySelectedPoints();
  EXPECT_EQ(Trigs().size(), 8u);
  EXPECT_EQ(UndoPoints(), 1u);
}

// ---- The plane over four points ----

TEST_F(PointCombiningCommandsTest, PlanePairsThePointsAlongTheShorterDiagonal) {
  struct TCase {
    const char* Name;
    std::vector<TAffineVector> Points;  // in index order
    std::array<int32_t, 2> Shared, Others;
  };
  const TCase Cases[] = {
      // Both diagonals equal: the second segment of the pairing is shared.
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 3}, {0, 2}},
      {"rectangle", {{0, 0, 0}, {2, 1, 0}, {2, 0, 0}, {0, 1, 0}}, {2, 3}, {0, 1}},
      {"first pairing, first diagonal shorter",
       {{0, -1, 0}, {0, 1, 0}, {-2, 0, 0}, {2, 0, 0}},
       {0, 1},
       {2, 3}},
      {"second pairing, second diagonal shorter",
       {{-2, 0, 0}, {0, -1, 0}, {2, 0, 0}, {0, 1, 0}},
       {1, 3},
       {0, 2}},
      {"third pairing, first diagonal shorter",
       {{0, -1, 0}, {-2, 0, 0}, {2, 0, 0}, {0, 1, 0}},
       {0, 3},
       {1, 2}},
  };
  for (const TCase& c : Cases)
    for (const float CameraZ : {10.0f, -10.0f}) {
      SCOPED_TRACE(std::string(c.Name) + (CameraZ > 0 ? ", camera above" : ", camera below"));
      Load({Cloud(c.Points)});
      Host.Camera = {0, 0, CameraZ};
      Ed.BuildAPlaneFrom4Points();
      ASSERT_EQ(Trigs().size(), 2u);
      const std::array<std::set<int32_t>, 2> Expected{
          std::set<int32_t>{c.Others[0], c.Shared[0], c.Shared[1]},
          std::set<int32_t>{c.Others[1], c.Shared[0], c.Shared[1]}};
      for (size_t i = 0; i < 2; ++i) {
        const TTrigA& t = Trigs()[i];
        EXPECT_EQ((std::set<int32_t>{t.P0, t.P1, t.P2}), Expected[i]) << i;
        // Turned to face the camera.
        const TAffineVector N =
            CalcPlaneNormal(At(static_cast<size_t>(t.P0)), At(static_cast<size_t>(t.P1)),
                            At(static_cast<size_t>(t.P2)));
        EXPECT_GT(N[2] * CameraZ, 0) << i;
      }
      EXPECT_EQ(UndoPoints(), 1u);
    }
}

// The four points' texture comes from the triangles that were there before; when one of them
// has none there, or with Shift, the unit square is laid over the plane instead.
TEST_F(PointCombiningCommandsTest, PlaneTexture) {
  struct TCase {
    const char* Name;
    bool Shift;
    bool WithLoosePoint;  // point 4, used by no triangle, instead of point 3
    bool Square;
  };
  const TCase Cases[] = {
      {"from the face group", false, false, false},
      {"a point no old triangle uses", false, true, true},
      {"Shift", true, false, true},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMeshA m = pt::Quad();
    m.Points.push_back(Point(1, 1.5f, 0));
    Load({m});
    SelectPoints(c.WithLoosePoint ? std::vector<int>{0, 1, 2, 4} : std::vector<int>{0, 1, 2, 3});
    Host.Shift = c.Shift;
    Beeps.Count = 0;
    Ed.BuildAPlaneFrom4Points();
    ASSERT_EQ(Trigs().size(), 4u);
    EXPECT_EQ(Beeps.Count > 0, c.Square);
    for (size_t i = 2; i < 4; ++i) {
      const TTrigA& t = Trigs()[i];
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(int32_t{t.TexInd[1][k]}, -1);
        const std::array<float, 2> uv = Uv(t, k);
        if (c.Square) {
          // A corner of the unit square.
          EXPECT_TRUE((uv[0] == 0 || uv[0] == 1) && (uv[1] == 0 || uv[1] == 1));
        } else {
          // The quad's texture is its points' X and Y.
          EXPECT_EQ(int32_t{t.TexInd[0][k]}, t.Corner(k));
        }
      }
    }
  }
}

// Repeated texturing of two triangles lays the square over them in eight different ways,
// always with the shared edge on a diagonal of the square, and comes back to the first.
TEST_F(PointCombiningCommandsTest, TexturingCyclesThroughEightPlacements) {
  Load({pt::Quad()});
  // Triangles (0, 1, 2) and (1, 3, 2) share points 1 and 2; their free points are 0 and 3.
  int32_t S, R, Q, P;
  ASSERT_TRUE(Ed.FindJointPoints(0, 1, true, S, R, Q, P));
  EXPECT_EQ((std::array<int32_t, 4>{S, R, Q, P}), (std::array<int32_t, 4>{1, 2, 0, 3}));
  std::vector<std::array<std::array<float, 2>, 4>> Placements;
  for (int Use = 0; Use < 9; ++Use) {
    Ed.TexturateTwoTriangles(0, 1, true);
    std::array<std::array<float, 2>, 4> Placement;
    for (size_t t = 0; t < 2; ++t)
      for (int c = 0; c < 3; ++c) {
        const int32_t p = Trigs()[t].Corner(c);
        const size_t k = p == S ? 0 : p == R ? 1 : p == Q ? 2 : 3;
        if (t == 1 && k < 2) {
          EXPECT_EQ(Placement[k], Uv(Trigs()[t], c)) << "both triangles alike at a shared point";
        }
        Placement[k] = Uv(Trigs()[t], c);
      }
    EXPECT_EQ(std::abs(Placement[0][0] - Placement[1][0]), 1) << Use;
    EXPECT_EQ(std::abs(Placement[0][1] - Placement[1][1]), 1) << Use;
    EXPECT_EQ(std::set(Placement.begin(), Placement.end()).size(), 4u) << Use;
    Placements.push_back(Placement);
  }
  // The first use: S at (0, 0), R at (1, 1), Q at (1, 0), P at (0, 1).
  EXPECT_EQ(Placements[0], (std::array<std::array<float, 2>, 4>{{{0, 0}, {1, 1}, {1, 0}, {0, 1}}}));
  EXPECT_EQ(std::set(Placements.begin(), Placements.begin() + 8).size(), 8u);
  EXPECT_EQ(Placements[8], Placements[0]);
  EXPECT_EQ(Cur().Textr1[0].size(), 4u);  // the square's corners were found, not added again
  EXPECT_EQ(UndoPoints(), 0u);

  // Triangles sharing fewer than two points are left alone; the reason is told when asked.
  Trigs()[1] = Trig(3, 3, 3);
  EXPECT_FALSE(Ed.FindJointPoints(0, 1, true, S, R, Q, P));
  EXPECT_FALSE(Ed.FindJointPoints(0, 7, false, S, R, Q, P));
  ASSERT_EQ(Host.Messages.size(), 1u);
  EXPECT_EQ(Host.Messages[0], "There is no 2 jointed points !");
}

}  // namespace
