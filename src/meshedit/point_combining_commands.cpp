// The points tool bar's commands that weld selected points, build triangles from them or move
// them: combine, delete unused, Delaunay, snap, mirror; and the plane of two triangles over four
// points with its texturing.

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "engine/vector_geometry.h"
#include "meshedit/joint_triangles.h"
#include "meshedit/mesh_edit.h"
#include "model/mesh_bounds.h"
#include "model/mesh_helpers.h"
#include "model/point_placement.h"
#include "model/point_triangulation.h"
#include "model/triangle_joining.h"
#include "model/undo_history.h"
#include "model/welding.h"

namespace {

// Merges, deletes, triangulates and moves the selected points of the current mesh, and lays a unit
// square of texture over two joined triangles. Several commands run their mesh routine twice: a
// counting pass with the test flag set, then, after the undo point, the pass that changes the
// mesh, so a command with nothing to do leaves no undo step. Others hand a TUndoPointOnce to the
// routine instead. Dialog answers are kept in members as the next defaults. Once points have
// moved, RefreshAfterPointsMoved brings markers, selection and display up to date, while commands
// that change triangles refresh those themselves.
constexpr int32_t kAllPoints = std::numeric_limits<int32_t>::max();

// Normals and second directions of the Delaunay plane by the axis chosen.
struct TDelaunayAxis {
  // Direction must not lie along Normal, or the two would span no plane. The rows below therefore
  // use Z, except those whose normal is along Z, which use Y.
  TAffineVector Normal, Direction;
};
// The rows follow the entries of the axis dialog in DelaunaySelectedPoints, so its answer is the
// index: answer 4 is minus Y and gives normal (0, -1, 0) with direction (0, 0, 1).
constexpr std::array<TDelaunayAxis, 6> kDelaunayAxes{{{{1, 0, 0}, {0, 0, 1}},
                                                      {{0, 1, 0}, {0, 0, 1}},
                                                      {{0, 0, 1}, {0, 1, 0}},
                                                      {{-1, 0, 0}, {0, 0, 1}},
                                                      {{0, -1, 0}, {0, 0, 1}},
                                                      {{0, 0, -1}, {0, 1, 0}}}};

// The order must match the accuracy entries of the grid dialog in SnapPointsCommand, whose answer
// indexes this table: entry 3 reads 0.1 and picks the step 0.1.
constexpr std::array<double, 10> kGridSteps{0.0001, 0.001, 0.01, 0.1,   1,
                                            10,     100,   1000, 10000, 100000};

// The unit square's corners and the eight ways of laying it over two triangles: the corner
// each of the first shared point, the second shared point, the first triangle's free point and
// the second triangle's free point gets.
constexpr std::array<std::array<float, 2>, 4> kSquareCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
// The numbers index kSquareCorners. The first two of a row are opposite corners, 0 and 2 or 1 and
// 3, so the shared edge lies on a diagonal of the square and the free points take the other two
// corners. Row 0 gives the shared points (0, 0) and (1, 1), the free points (1, 0) and (0, 1).
constexpr std::array<std::array<int32_t, 4>, 8> kTexturingRows{{{0, 2, 1, 3},
                                                                {0, 2, 3, 1},
                                                                {3, 1, 0, 2},
                                                                {1, 3, 0, 2},
                                                                {2, 0, 3, 1},
                                                                {2, 0, 1, 3},
                                                                {1, 3, 2, 0},
                                                                {3, 1, 2, 0}}};

float Length2(const TAffineVector& a, const TAffineVector& b) {
  return VectorDistance2(a, b);
}

// The shared edge (U, V) and the two other points (K0 < K1) of a quadrilateral of four points
// in index order: the pair of opposite segments that come nearest each other are its
// diagonals, and the shorter diagonal is shared.
struct TPlanePairing {
  int32_t U, V, K0, K1;
};
TPlanePairing PairPlanePoints(const std::array<int32_t, 4>& P,
                              const std::array<TAffineVector, 4>& X) {
  // Four points split into two segments in three ways, and the crossing diagonals of a flat convex
  // quadrilateral have distance 0, less than its opposite sides have. For (0, 0), (1, 0), (1, 1),
  // (0, 1) in index order, A and C are 1 and B is 0, so D becomes {0, 2, 1, 3}.
  const float A = SegmentDistance(X[0], X[1], X[2], X[3]);
  const float B = SegmentDistance(X[0], X[2], X[1], X[3]);
  const float C = SegmentDistance(X[0], X[3], X[1], X[2]);
  // The diagonals as (first pair, second pair), positions in P.
  std::array<int, 4> D;
  // Ties go to the earlier pairing: A is taken when nothing is smaller, and B is taken over an
  // equal C.
  if (!(A > B) && !(A > C))
    D = {0, 1, 2, 3};
  else if (B > A || B > C)
    D = {0, 3, 1, 2};
  else
    D = {0, 2, 1, 3};
  // Equal diagonals make this false, and the second pair is shared: in a unit square the points at
  // positions 1 and 3 form the shared edge, 0 and 2 stay free.
  const bool SecondLonger = Length2(X[D[2]], X[D[3]]) > Length2(X[D[0]], X[D[1]]);
  const std::array<int, 2> Shared =
      SecondLonger ? std::array<int, 2>{D[0], D[1]} : std::array<int, 2>{D[2], D[3]};
  const std::array<int, 2> Other =
      SecondLonger ? std::array<int, 2>{D[2], D[3]} : std::array<int, 2>{D[0], D[1]};
  const int32_t a = P[static_cast<size_t>(Other[0])], b = P[static_cast<size_t>(Other[1])];
  return {P[static_cast<size_t>(Shared[0])], P[static_cast<size_t>(Shared[1])], std::min(a, b),
          std::max(a, b)};
}

}  // namespace

// Common end of the moving commands. The markers are matched to the mesh first, since readers such
// as OneSelectedPoint prefer a marker's position to the mesh's and would otherwise give the old
// place. A caller whose change also reaches the triangles refreshes those itself, as
// SnapPointsCommand does for type 0.
void TMsEdit::RefreshAfterPointsMoved() {
  SyncMeshPointsWithMarkers(CurMesh(), Markers, true);
  UpdatePoints();
  PointsSelectionChanged();
  UpdatePointEditor();
  Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false);
}

void TMsEdit::CombineNearestPoints() {
  if (ShiftDown()) {
    if (!Guard(true, false)) return;
    std::string Text, Error;
    if (!PointDistanceReport(CurMesh(), 3, Text, FDoc.WorkPoint, Error)) {
      Beep();
      Status(3, Error);
      return;
    }
    if (Text.empty()) Text = "Error. No points selected. Select one or more points.";
    FHost->ShowTextReport("Points distance", "Selected points", Text, 48);
    return;
  }
  if (!Guard(true, true)) return;
  int32_t Scope = CombineScope;
  float Distance = CombineDistance;
  if (!FHost->InputQueryComboAndSingle(
          "Combine nearest points", "Type:", "Enter nearest distance",
          "for current face-group\r\nfor all face-group\r\nfor visible face-group\r\n", Scope,
          Distance, 0, 1000000, 1))
    return;
  CombineScope = ClampInt(Scope, 0, 2);
  CombineDistance = Distance;
  TMeshA& Mesh = CurMesh();
  // The leading :: picks the free function; without it the name would find this member, which
  // takes no arguments. Both passes must get the same scope and distance, or an undo point could
  // be recorded for a merge that does nothing.
  if (::CombineNearestPoints(Mesh, FModel.FaceCur, CombineScope, Distance, true, 0, kAllPoints) <=
      0) {
    Beep();
    Status(3, "Error! Joined nothing");
    return;
  }
  AddUndoPoint("Combine nearest points");
  const int32_t Joined =
      ::CombineNearestPoints(Mesh, FModel.FaceCur, CombineScope, Distance, false, 0, kAllPoints);
  SyncronizeMeshToPoints(FModel.MeshCur);
  UpdatePoints();
  UpdateTriangles();
  PointsSelectionChanged();
  SyncTrianglesList();
  Mark(TChanges(TChange::Triangles) | TChange::RedrawTriangles);
  Status(3, "Joint: " + std::to_string(Joined) + " nearest points in triangles. Points Count: " +
                std::to_string(Count(Mesh.Points)));
  RequestRebuild(true, false);
}

void TMsEdit::DeleteUnusedPointsCommand() {
  if (!Guard(true, false)) return;
  // Read once, so that the counting pass and the deleting pass work with the same choice even if
  // the key is released in between.
  const bool AlsoUnselected = ShiftDown();
  TMeshA& Mesh = CurMesh();
  if (DeleteUnusedPoints(Mesh, AlsoUnselected, true, 0, kAllPoints) <= 0) {
    Beep();
    Status(3, "Error. 0 unused points.");
    return;
  }
  AddUndoPoint("Delete unused points");
  const int32_t Deleted = DeleteUnusedPoints(Mesh, AlsoUnselected, false, 0, kAllPoints);
  SyncMeshPointsWithMarkers(Mesh, Markers, true);
  // Bone weights are stored by point index, so their lists are fitted after the points are gone,
  // not before.
  OptimizeBoneW(FModel.MeshA1, FModel.MeshCur);
  UpdatePoints();
  PointsSelectionChanged();
  UpdateTriangles();
  SyncTrianglesList();
  UpdatePoints();
  RequestRebuild(true, false);
  Status(3, std::to_string(Deleted) +
                " unused points were deleted Points count: " + std::to_string(Count(Mesh.Points)));
}

void TMsEdit::DelaunaySelectedPoints() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  const bool Shift = ShiftDown();
  // A proxy mesh shows no points to select.
  if (Mesh.MeshType == mtProxy || CountSelectedMeshPoints(Mesh, 0, kAllPoints) < 3) {
    Beep();
    Status(3, "Error ! Select 3 or more points.");
    return;
  }
  // Only the camera variant is refused in the texture view; with Shift the plane comes from
  // kDelaunayAxes and no camera is needed.
  if (!Shift && TextureViewMode()) {
    Beep();
    Status(3, "Error ! Delaunay on camera doesn't work in texture editor mode.");
    return;
  }
  TAffineVector Normal, Direction;
  std::string Caption;
  if (Shift) {
    int32_t Plane = DelaunayPlane;
    if (!FHost->InputQueryComboIndex(
            "Choose plane for triangulation", "Select plane normal",
            " + X\r\n + Y\r\n + Z\r\n \u2013 X\r\n \u2013 Y\r\n \u2013 Z\r\n", Plane))
      return;
    DelaunayPlane = ClampInt(Plane, 0, 5);
    Normal = kDelaunayAxes[static_cast<size_t>(DelaunayPlane)].Normal;
    Direction = kDelaunayAxes[static_cast<size_t>(DelaunayPlane)].Direction;
    Caption = "Delaunay selected points to axis";
  } else {
    TAffineVector View, Up;
    // N, D and E serve only to test that the axes span a plane. The triangulation is given the
    // negated view axis and the up axis themselves.
    TAffineVector N, D, E;
    // Without a camera, or with axes that span no plane, there is nothing to look along.
    if (!FHost->ActiveCameraAxes(View, Up) || !TriangulationAxes(VectorNegate(View), Up, N, D, E)) {
      Beep();
      return;
    }
    Normal = VectorNegate(View);
    Direction = Up;
    Caption = "Delaunay selected points to camera";
  }
  StartTicks();
  auto& Trigs = Triangles(Mesh, FModel.FaceCur);
  const int32_t Before = Count(Trigs);
  // The undo point comes with the first triangle: points on one line add none.
  TUndoPointOnce Undo(&FDoc.Undo, Caption);
  if (!TriangulateSelectedPoints(Mesh, FModel.FaceCur, Normal, Direction, Undo, *FHost)) return;
  const int32_t Added = Count(Trigs) - Before;
  if (Added > 0) {
    UpdateTextureCoord();
    UpdateAll();
    SyncTrianglesList();
    Mark(TChanges(TChange::Triangles) | TChange::RedrawTriangles);
    RequestRebuild(true, true);
  } else {
    Beep();
  }
  Status(3, "Add triangles:" + std::to_string(Added) + " Time:" +
                FormatFixed(static_cast<long double>(ElapsedTicks()) / 1000, 3) + " sec.");
}

bool TMsEdit::FindJointPoints(int32_t T1, int32_t T2, bool ShowErrors, int32_t& S, int32_t& R,
                              int32_t& Q, int32_t& P) {
  // S and R receive the two shared points, Q the free point of T1 and P that of T2. On failure
  // none of the four is written, so a caller must test the result before reading them.
  if (!Guard(true, true)) return false;
  const auto& Trigs = Triangles(CurMesh(), FModel.FaceCur);
  TTriangleJoint Joint;
  const std::string Error =
      ValidIndex(Trigs, T1) && ValidIndex(Trigs, T2)
          ? FindTriangleJoint(Trigs[static_cast<size_t>(T1)], Trigs[static_cast<size_t>(T2)], Joint)
          : std::string("There is no 2 jointed points !");
  if (!Error.empty()) {
    if (ShowErrors) {
      Beep();
      FHost->ShowMessage(Error);
    }
    return false;
  }
  S = Joint.S1;
  R = Joint.S2;
  Q = Joint.U1;
  P = Joint.U2;
  return true;
}

void TMsEdit::TexturateTwoTriangles(int32_t T1, int32_t T2, bool Refresh) {
  int32_t S, R, Q, P;
  if (!FindJointPoints(T1, T2, false, S, R, Q, P)) return;
  // Each successful call moves to the next layout: 0 to 6 go up by one, while 7 or a value outside
  // the table becomes 0. Eight calls on the same pair therefore go through all layouts.
  TexturingRow = TexturingRow >= 0 && TexturingRow < 7 ? TexturingRow + 1 : 0;
  const std::array<int32_t, 4>& Row = kTexturingRows[static_cast<size_t>(TexturingRow)];
  TMeshA& Mesh = CurMesh();
  std::array<int32_t, 4> Corner;
  for (size_t k = 0; k < 4; ++k)
    Corner[k] = FindOrAddTxCoord(Mesh, 0, kSquareCorners[k][0], kSquareCorners[k][1], 0.0001f);
  // The order S, R, Q, P matches the columns of kTexturingRows. With row 2, {3, 1, 0, 2}, a corner
  // on R gets Row[1] = 1, the texture point (1, 0).
  const std::array<int32_t, 4> Points{S, R, Q, P};
  auto& Trigs = Triangles(Mesh, FModel.FaceCur);
  for (const int32_t t : {T1, T2}) {
    TTrigA& x = Trigs[static_cast<size_t>(t)];
    for (int c = 0; c < 3; ++c)
      for (size_t k = 0; k < 4; ++k)
        if (x.Corner(c) == Points[k]) {
          // A shared point gets the same texture index in both triangles, so the texture runs
          // across the common edge without a seam.
          x.TexInd[0][c] = Corner[static_cast<size_t>(Row[k])];
          break;
        }
  }
  Mark(TChanges(TChange::Triangles) | TChange::TexturePoints | TChange::RebuildCurrent);
  if (Refresh) {
    UpdateTriangles();
    SyncTrianglesList();
  }
}

void TMsEdit::BuildAPlaneFrom4Points() {
  if (!Guard(true, true)) return;
  TMeshA& Mesh = CurMesh();
  std::array<int32_t, 4> P{};
  int32_t Selected = 0;
  // Counting stops at the fifth selected point, which is enough to know the number is wrong, and
  // only the first four are stored. A proxy mesh leaves Selected at 0 and is refused below.
  if (Mesh.MeshType != mtProxy)
    for (int32_t i = 0; i < Count(Mesh.Points) && Selected <= 4; ++i)
      if (Mesh.Points[static_cast<size_t>(i)].IsSelected()) {
        if (Selected < 4) P[static_cast<size_t>(Selected)] = i;
        ++Selected;
      }
  if (Selected != 4) {
    Beep();
    FHost->ShowMessage("You must select 4 points. !");
    return;
  }
  const bool Shift = ShiftDown();
  // The texture indices the face group gives the four points, looked up before the new
  // triangles are there to be found.
  std::array<int32_t, 4> Texture;
  for (size_t k = 0; k < 4; ++k)
    Texture[k] = TexIndexOfPointInFaceGroup(Mesh, FModel.FaceCur, P[k], 0);
  AddUndoPoint("Build plane");
  std::array<TAffineVector, 4> X;
  for (size_t k = 0; k < 4; ++k) X[k] = DisplayPosition(P[k]);
  const TPlanePairing Q = PairPlanePoints(P, X);
  // The first triangle runs along the shared edge from V to U and the second from U to V, so their
  // windings agree before the visibility test turns either of them.
  const int32_t T1 = InsertTriangle(kAllPoints, FModel.FaceCur, Q.K0, Q.V, Q.U, false);
  const int32_t T2 = InsertTriangle(kAllPoints, FModel.FaceCur, Q.U, Q.V, Q.K1, false);
  for (const int32_t t : {T1, T2})
    if (!IsNormalVisible(t)) InvertNormal(t, false);

  auto& Trigs = Triangles(Mesh, FModel.FaceCur);
  // A negative entry means the face group gave that point no texture index. One such entry is
  // enough to have the whole plane laid out by TexturateTwoTriangles; Shift asks for that even
  // when all four were found.
  const bool Found = std::none_of(Texture.begin(), Texture.end(), [](int32_t x) { return x < 0; });
  for (const int32_t t : {T1, T2}) {
    TTrigA& x = Trigs[static_cast<size_t>(t)];
    for (int c = 0; c < 3; ++c) {
      // Set 1 is put to -1, while set 0 takes the index looked up for the point. A negative one
      // written to set 0 is replaced below, since TexturateTwoTriangles covers the corners of both
      // triangles.
      x.TexInd[1][c] = -1;
      for (size_t k = 0; k < 4; ++k)
        if (x.Corner(c) == P[k]) x.TexInd[0][c] = Texture[k];
    }
  }
  if (!Found || Shift) {
    Beep();
    TexturateTwoTriangles(T1, T2, false);
  }
  Status(3, "A plane was created. Trigs numbers: " + std::to_string(T1) + " " + std::to_string(T2));
  UpdateTextureCoord();
  UpdateTriangles();
  SyncTrianglesList();
  Mark(TChanges(TChange::Triangles) | TChange::RedrawTriangles);
  RequestRebuild(true, false);
}

void TMsEdit::SnapPointsCommand() {
  if (!Guard(true, true)) return;
  // The three keys are read together, before a dialog gives time to release them. Alt wins over
  // Ctrl and Ctrl over Shift; with none held the list of snap types opens.
  const bool Alt = FHost->AltDown(), Ctrl = FHost->CtrlDown(), Shift = ShiftDown();
  TMeshA& Mesh = CurMesh();
  // A proxy mesh shows no points to select.
  if (Mesh.MeshType == mtProxy || CountSelectedMeshPoints(Mesh, 0, kAllPoints) == 0) {
    Beep();
    Status(3, "Error ! Select one or more points.");
    return;
  }
  if (Alt) {
    int32_t Action = KeepDistanceAction, Axes = KeepDistanceAxes;
    float Distance = KeepDistanceValue;
    if (!FHost->InputQueryTwoCombosAndSingle("Keep distance to workpoint", "Select action type",
                                             "Select axis", "Enter distance",
                                             "keep min and max\r\nkeep min\r\nkeep max\r\n",
                                             "XYZ\r\nX\r\nY\r\nZ\r\nXY\r\nXZ\r\nYZ\r\n", Action,
                                             Axes, Distance, -1000000, 1000000, 1))
      return;
    KeepDistanceAction = ClampInt(Action, 0, 2);
    KeepDistanceAxes = ClampInt(Axes, 0, 6);
    KeepDistanceValue = Distance;
    const TWorkPointState& W = FDoc.WorkPoint;
    if (KeepDistanceToWorkPoint(Mesh, KeepDistanceAction, KeepDistanceAxes, Distance, W.Axes, true,
                                0, kAllPoints, W) <= 0) {
      Beep();
      Status(3, "Error ! 0 points moved to keep distance.");
      return;
    }
    AddUndoPoint("Keep distance.");
    const int32_t Moved = KeepDistanceToWorkPoint(Mesh, KeepDistanceAction, KeepDistanceAxes,
                                                  Distance, W.Axes, false, 0, kAllPoints, W);
    RefreshAfterPointsMoved();
    Status(3, std::to_string(Moved) + " points were moved to distance " + FormatFixed(Distance, 7));
    return;
  }
  if (Ctrl) {
    if (Count(Mesh.Points) < 2) {
      Beep();
      Status(3, "Error ! You must have 2 or more points.");
      return;
    }
    TUndoPointOnce Undo(&FDoc.Undo, "Move points to nearest");
    if (MoveSelectedPointsToNearest(Mesh, Undo) <= 0) {
      Beep();
      Status(3, "Error ! 0 points moved.");
      return;
    }
    RefreshAfterPointsMoved();
    Status(3, std::to_string(CountSelectedMeshPoints(Mesh, 0, kAllPoints)) +
                  " points were moved to nearest");
    return;
  }
  if (Shift) {
    int32_t Axes = GridAxes, Accuracy = GridAccuracy;
    if (!FHost->InputQueryTwoCombos(
            "Snap to grid", "By axis", "Grid accuracy",
            "All axises\r\nAxis X\r\nAxis Y\r\nAxis Z\r\nAxis X and Y\r\nAxis X and Z\r\nAxis Y "
            "and "
            "Z\r\n",
            "0.0001\r\n0.001\r\n0.01\r\n0.1\r\n1\r\n10\r\n100\r\n1000\r\n10000\r\n100000\r\n", Axes,
            Accuracy))
      return;
    GridAxes = ClampInt(Axes, 0, 6);
    GridAccuracy = ClampInt(Accuracy, 0, 9);
    TUndoPointOnce Undo(&FDoc.Undo, "Snap points to grid");
    const int32_t Snapped = SnapSelectedPointsToGrid(
        Mesh, GridAxes, kGridSteps[static_cast<size_t>(GridAccuracy)], Undo);
    if (Snapped <= 0) {
      Beep();
      Status(3, "Error ! No points for snap to grid.");
      return;
    }
    RefreshAfterPointsMoved();
    Status(3, std::to_string(Snapped) + " points were snaped to grid");
    return;
  }
  int32_t Type = SnapType;
  if (!FHost->InputQueryRadio(
          "Snap selected points", "Snap by ( default 0 )",
          {"All axises", "Axis X", "Axis Y", "Axis Z", "Axis X and Y", "Axis X and Z",
           "Axis Y and Z", "Move selected points to nearest edge ( all FaceGroups  )",
           "Move selected points to nearest edge ( visible FaceGroups )",
           "Move selected points to nearest edge ( current FaceGroup )",
           "Move selected points to nearest edge ( selected triangles )"},
          Type))
    return;
  // Types 0 to 6 snap by axes and 7 to 10 move points to the nearest edge, which is why the undo
  // caption changes at 7.
  SnapType = ClampInt(Type, 0, 10);
  if (SnapSelectedPoints(Mesh, FModel.FaceCur, SnapType, true, 0, kAllPoints) <= 0) {
    Beep();
    Status(3, "Error ! Nothing to snap.");
    return;
  }
  AddUndoPoint(SnapType >= 7 ? "Move selected points to nearest edge." : "Snap points");
  const int32_t Snapped = SnapSelectedPoints(Mesh, FModel.FaceCur, SnapType, false, 0, kAllPoints);
  RefreshAfterPointsMoved();
  if (SnapType == 0) {
    // The merge deleted points and turned corners.
    UpdateTriangles();
    SyncTrianglesList();
    Mark(TChange::Triangles);
  }
  Status(3, "Snaped " + std::to_string(Snapped) + " points");
}

void TMsEdit::MatrixAndMirrorPoints() {
  if (!Guard(true, false)) return;
  TMeshA& Mesh = CurMesh();
  const TWorkPointState& W = FDoc.WorkPoint;
  if (ShiftDown()) {
    int32_t Direction = MatrixDirection;
    if (!FHost->InputQueryRadio(
            "Change matrix", "Select change matrix type",
            {"Default matrix to Point-Axis matrix", "Point-Axis matrix to default matrix"},
            Direction))
      return;
    MatrixDirection = ClampInt(Direction, 0, 1);
    // Entry 0 goes from the default matrix into the work point's frame, entry 1 back out of it.
    const bool IntoFrame = MatrixDirection == 0;
    // The work point's rotation and position apply here whether or not W.Axes is set, unlike in
    // the mirror below.
    const int32_t Test = TransformSelectedPoints(Mesh, IntoFrame, W.Rotation, W.Position, true);
    if (Test <= 0) {
      Beep();
      Status(3, "Error. " + std::to_string(Test) + " points reposited.");
      return;
    }
    AddUndoPoint("Set points to matrix");
    const int32_t Moved = TransformSelectedPoints(Mesh, IntoFrame, W.Rotation, W.Position, false);
    RefreshAfterPointsMoved();
    Status(3, std::to_string(Moved) + " points reposited.");
    return;
  }
  int32_t Type = MirrorType;
  if (!FHost->InputQueryRadio(
          "Points reposition", "Select reposition type ( depend on point-axis )",
          {"Mirror by X", "Mirror by Y", "Mirror by Z", "X <-> Y", "Y <-> Z", "Z <-> X"}, Type))
    return;
  MirrorType = ClampInt(Type, 0, 5);
  // With W.Axes off, the identity matrix and a zero origin stand in for the work point's frame.
  // Both passes share these values, so the count and the change agree.
  const TMatrix Frame = W.Axes ? W.Rotation : IdentityHmgMatrix;
  const TAffineVector Origin = W.Axes ? W.Position : TAffineVector{0, 0, 0};
  const int32_t Test = MirrorSelectedPoints(Mesh, MirrorType, Frame, Origin, true);
  if (Test <= 0) {
    Beep();
    Status(3, "Error. " + std::to_string(Test) + " points mirored.");
    return;
  }
  AddUndoPoint("Mirror points");
  const int32_t Moved = MirrorSelectedPoints(Mesh, MirrorType, Frame, Origin, false);
  RefreshAfterPointsMoved();
  Status(3, std::to_string(Moved) + " points mirored.");
}
