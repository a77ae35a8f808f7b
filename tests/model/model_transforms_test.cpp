#include "model/model_transforms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/vector_geometry.h"
#include "mesh_fixtures.h"
#include "model/placement_matrices.h"
#include "undo_probe.h"

namespace {

using fixtures::ExpectNear;

// Mesh "A", frame-animated (frame f of point p is FrameImage(f, p)): (0, 0, 0), (4, 0, 0),
// (0, 2, 0); mesh "B": (0, 0, 2). The box of all points is (0, 0, 0)..(4, 2, 2), its centre
// (2, 1, 1); frame 0 of point 1 is (8, 0, 1).
TModelState TwoMeshes() {
  TModelState M;
  TMeshA A;
  A.Name = "A";
  A.Points = {fixtures::Point(0, 0, 0), fixtures::Point(4, 0, 0), fixtures::Point(0, 2, 0)};
  M.MeshA1.push_back(fixtures::FrameAnimated(A));
  TMeshA B;
  B.Name = "B";
  B.Points = {fixtures::Point(0, 0, 2)};
  M.MeshA1.push_back(B);
  return M;
}

TAffineVector PointOf(const TModelState& M, size_t Mesh, size_t P) {
  return M.MeshA1[Mesh].Points[P].Position();
}
TAffineVector FrameOf(const TModelState& M, size_t Frame, size_t P) {
  return M.MeshA1[0].MAnims[0][Frame][P];
}

// An undo probe that checks that the model is still unchanged when the point is taken.
struct TCheckedUndo : fixtures::TUndoProbe {
  explicit TCheckedUndo(const TModelState& Model) : Before(Model.MeshA1) {
    OnTake = [this, &Model] {
      ASSERT_EQ(Model.MeshA1.size(), Before.size());
      for (size_t m = 0; m < Before.size(); ++m)
        for (size_t p = 0; p < Before[m].Points.size(); ++p)
          EXPECT_EQ(Model.MeshA1[m].Points[p].Position(), Before[m].Points[p].Position());
    };
  }
  TMeshAs Before;
};

// ---- Scaling about the centre of the model's box ----

struct ScaleCase {
  const char* Name;
  TAffineVector Factors;
  TAffineVector Point1, PointB, Frame0Point1;
};

class ModelScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ModelScale, ScalesPointsAndFramesAboutTheBoxCentre) {
  const ScaleCase& c = GetParam();
  TModelState M = TwoMeshes();
  TAffineVector Min, Max, Centre;
  ASSERT_TRUE(ModelPointsBox(M.MeshA1, Min, Max));
  Centre = VectorScale(VectorAdd(Min, Max), 0.5f);
  ExpectNear(Centre, {2, 1, 1});
  TCheckedUndo Undo(M);
  ScaleModel(M, Centre, c.Factors, Undo);
  EXPECT_EQ(Undo.Captions.size(), 1u);
  ExpectNear(PointOf(M, 0, 1), c.Point1);
  ExpectNear(PointOf(M, 1, 0), c.PointB);
  ExpectNear(FrameOf(M, 0, 1), c.Frame0Point1);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, ModelScale,
    ::testing::Values(ScaleCase{"Uniform", {2, 2, 2}, {6, -1, -1}, {-2, -1, 3}, {14, -1, 1}},
                      ScaleCase{"PerAxis", {2, 1, 0.5f}, {6, 0, 0.5f}, {-2, 0, 1.5f}, {14, 0, 1}},
                      ScaleCase{"MirrorX", {-1, 1, 1}, {0, 0, 0}, {4, 0, 2}, {-4, 0, 1}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ModelTransforms, ModelWithoutPointsTakesNoUndoPoint) {
  TModelState M;
  M.MeshA1.resize(2);
  TAffineVector Min, Max;
  EXPECT_FALSE(ModelPointsBox(M.MeshA1, Min, Max));
  fixtures::TUndoProbe Undo;
  ScaleModel(M, {0, 0, 0}, {2, 2, 2}, Undo);
  MoveModel(M, {1, 0, 0}, Undo);
  RotateModel(M, {0, 0, 0}, {0, 0, 1}, Undo);
  ChangeModelAxis(M, ChangeAxisMatrix(1), Undo);
  EXPECT_TRUE(Undo.Captions.empty());
}

// ---- Morph bone keys: only the tracks of root bones move and turn ----

// Collection "Col" with one animation of one frame; the bone tracks' parents by the names
// given (a track beyond the names has no name record). Every key is the identity with the
// translation (1, 2, 3) and element 15 at 0.5.
TMorphCol MorphCol(const std::vector<std::pair<std::string, std::string>>& Bones, size_t Tracks) {
  TMorphCol Col = NewMorphCol("Col");
  for (const auto& [Name, Parent] : Bones) Col.BonesNames.push_back({Name, Parent, 0});
  TMorphAnim Anim = NewMorphAnim("Walk");
  Anim.FramesCount = 1;
  TMatrix Key = IdentityHmgMatrix;
  Key[3] = {1, 2, 3, 0.5f};
  Anim.Bones.assign(Tracks, TMorphBone{Key});
  Col.Anims.push_back(Anim);
  Col.BonesCount = static_cast<int32_t>(Tracks);
  return Col;
}

TEST(ModelTransforms, MoveShiftsPointsFramesAndTheRootMorphKeysOnly) {
  TModelState M = TwoMeshes();
  // Root, a child of it (named in another case), a parent that names no bone, a bone naming
  // itself, and a track without a name record.
  M.MorphCols.push_back(
      MorphCol({{"Root", ""}, {"Arm", "ROOT"}, {"Lost", "Nobody"}, {"Self", "Self"}}, 5));
  TCheckedUndo Undo(M);
  MoveModel(M, {1, -2, 0.5f}, Undo);
  EXPECT_EQ(Undo.Captions.size(), 1u);
  ExpectNear(PointOf(M, 0, 1), {5, -2, 0.5f});
  ExpectNear(PointOf(M, 1, 0), {1, -2, 2.5f});
  ExpectNear(FrameOf(M, 1, 1), {9, -2, 2.5f});
  const std::vector<bool> Moves{true, false, true, true, true};
  const auto& Tracks = M.MorphCols[0].Anims[0].Bones;
  for (size_t b = 0; b < Tracks.size(); ++b) {
    SCOPED_TRACE(b);
    const TVector Expected = Moves[b] ? TVector{2, 0, 3.5f, 0.5f} : TVector{1, 2, 3, 0.5f};
    EXPECT_EQ(Tracks[b][0][3], Expected);
    EXPECT_EQ(Tracks[b][0][0], (TVector{1, 0, 0, 0}));
  }
}

// ---- Rotation about a pivot, X then Y then Z ----

struct RotateCase {
  const char* Name;
  TAffineVector Degrees;
  TAffineVector Relative;  // a point's place relative to the pivot
  TAffineVector Turned;
};

class ModelRotate : public ::testing::TestWithParam<RotateCase> {};

TEST_P(ModelRotate, TurnsPointsAndFramesAboutThePivot) {
  const RotateCase& c = GetParam();
  const TAffineVector Pivot{1, 1, 1};
  TModelState M = TwoMeshes();
  M.MeshA1[1].Points[0].SetPosition(VectorAdd(Pivot, c.Relative));
  M.MeshA1[0].MAnims[0][0][1] = VectorAdd(Pivot, c.Relative);
  TCheckedUndo Undo(M);
  RotateModel(M, Pivot, VectorScale(c.Degrees, 0.017453292f), Undo);
  EXPECT_EQ(Undo.Captions.size(), 1u);
  ExpectNear(PointOf(M, 1, 0), VectorAdd(Pivot, c.Turned));
  ExpectNear(FrameOf(M, 0, 1), VectorAdd(Pivot, c.Turned));
}

INSTANTIATE_TEST_SUITE_P(
    Angles, ModelRotate,
    ::testing::Values(RotateCase{"DefaultAngles", {0, 0, 90}, {1, 0, 0}, {0, -1, 0}},
                      RotateCase{"AboutX", {90, 0, 0}, {1, 2, 3}, {1, 3, -2}},
                      RotateCase{"AboutY", {0, 90, 0}, {1, 2, 3}, {3, 2, -1}},
                      RotateCase{"AboutZ", {0, 0, 90}, {1, 2, 3}, {2, -1, 3}},
                      RotateCase{"XThenZ", {90, 0, 90}, {1, 2, 3}, {3, -1, -2}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ModelTransforms, RotateTurnsRootMorphKeysAboutThePivotWithUnitRows) {
  const TAffineVector Pivot{1, 1, 1};
  TModelState M = TwoMeshes();
  M.MorphCols.push_back(MorphCol({{"Root", ""}, {"Arm", "Root"}}, 2));
  for (TMorphBone& Track : M.MorphCols[0].Anims[0].Bones) {
    Track[0][0] = {2, 0, 0, 0.3f};  // scaled, with a stray fourth element
    Track[0][3] = {2, 3, 4, 0.5f};  // the pivot plus (1, 2, 3)
  }
  fixtures::TUndoProbe Undo;
  RotateModel(M, Pivot, {0, 0, 1.5707964f}, Undo);
  const TMatrix& Root = M.MorphCols[0].Anims[0].Bones[0][0];
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(Root[0][k], (TVector{0, -1, 0, 0})[k], 1e-6f);
    EXPECT_NEAR(Root[1][k], (TVector{1, 0, 0, 0})[k], 1e-6f);
    EXPECT_NEAR(Root[2][k], (TVector{0, 0, 1, 0})[k], 1e-6f);
    EXPECT_NEAR(Root[3][k], (TVector{3, 0, 4, 1})[k], 1e-6f);
  }
  const TMatrix& Child = M.MorphCols[0].Anims[0].Bones[1][0];
  EXPECT_EQ(Child[0], (TVector{2, 0, 0, 0.3f}));
  EXPECT_EQ(Child[3], (TVector{2, 3, 4, 0.5f}));
}

// ---- Change axis: quarter turns of points, frames and the skeleton's root keys ----

struct AxisCase {
  int32_t Choice;
  TAffineVector Turned;  // the image of (1, 2, 3)
};

class ChangeAxis : public ::testing::TestWithParam<AxisCase> {};

// Bones 0 (root), 1 (child of 0) and 2 (a second root); two frames of one animation.
void AddSkeleton(TModelState& M) {
  M.SkelBones = {{"Hip", 0, -1, "", 0}, {"Leg", 1, 0, "", 0}, {"Prop", 2, -1, "", 0}};
  TSkelAnim Anim = NewSkelAnim("Run");
  const TAniFrame Key{{1, 2, 3}, {0, 0, 0.5f}};
  Anim.Frames.assign(2, TAniFrames(3, Key));
  M.SkelAnims.push_back(Anim);
}

TEST_P(ChangeAxis, TurnsPointsFramesAndRootKeys) {
  const AxisCase& c = GetParam();
  TModelState M = TwoMeshes();
  M.MeshA1[1].Points[0].SetPosition({1, 2, 3});
  M.MeshA1[0].MAnims[0][1][2] = {1, 2, 3};
  AddSkeleton(M);
  const TModelState Before = M;
  const TMatrix R = ChangeAxisMatrix(c.Choice);
  TCheckedUndo Undo(M);
  ChangeModelAxis(M, R, Undo);
  EXPECT_EQ(Undo.Captions.size(), 1u);
  ExpectNear(PointOf(M, 1, 0), c.Turned);
  ExpectNear(FrameOf(M, 1, 2), c.Turned);

  TMatrix KeyBefore;
  MatrixFromPositionAngles({1, 2, 3}, {0, 0, 0.5f}, KeyBefore);
  const TMatrix Expected = MatrixMultiply(KeyBefore, R);
  for (const TAniFrames& Frame : M.SkelAnims[0].Frames) {
    ExpectNear(Frame[0].Position, c.Turned);
    for (size_t Bone : {size_t{0}, size_t{2}}) {
      TMatrix Key;
      MatrixFromPositionAngles(Frame[Bone].Position, Frame[Bone].Rotation, Key);
      for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(Key[i][j], Expected[i][j], 1e-5f);
    }
    // A child's key is relative to its parent: it stays.
    EXPECT_EQ(Frame[1].Position, Before.SkelAnims[0].Frames[0][1].Position);
    EXPECT_EQ(Frame[1].Rotation, Before.SkelAnims[0].Frames[0][1].Rotation);
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, ChangeAxis,
                         ::testing::Values(AxisCase{0, {1, -3, 2}}, AxisCase{1, {1, 3, -2}},
                                           AxisCase{2, {3, 2, -1}}, AxisCase{3, {-3, 2, 1}},
                                           AxisCase{4, {-2, 1, 3}}, AxisCase{5, {2, -1, 3}}));

TEST(ModelTransforms, ChangeAxisWithoutBoneRecordsTurnsTheFirstElement) {
  TModelState M = TwoMeshes();
  AddSkeleton(M);
  M.SkelBones.clear();
  fixtures::TUndoProbe Undo;
  ChangeModelAxis(M, ChangeAxisMatrix(1), Undo);
  const TAniFrames& Frame = M.SkelAnims[0].Frames[0];
  ExpectNear(Frame[0].Position, {1, 3, -2});
  EXPECT_EQ(Frame[2].Position, (TAffineVector{1, 2, 3}));
}

// ---- Centring by the box of the chosen meshes ----

struct CentreCase {
  const char* Name;
  TCentreModes Modes;
  TAffineVector Shift;  // of the box (1, 2, 3)..(3, 6, 9)
};

class Centre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(Centre, ShiftsTheChosenMeshesByTheirCommonBox) {
  const CentreCase& c = GetParam();
  TModelState M = TwoMeshes();
  M.MeshA1[0].Points = {fixtures::Point(1, 6, 3), fixtures::Point(2, 2, 4),
                        fixtures::Point(3, 3, 3)};
  M.MeshA1[1].Points[0].SetPosition({2, 4, 9});
  M.MeshA1[0].MAnims[0][0][0] = {10, 10, 10};
  M.MeshA1.push_back(M.MeshA1[1]);  // not chosen
  const std::vector<int32_t> Chosen{0, 1};
  TCheckedUndo Undo(M);
  ASSERT_TRUE(CentreMeshes(M.MeshA1, Chosen, c.Modes, Undo));
  // Even a centring that moves nothing is one step of the history.
  EXPECT_EQ(Undo.Captions.size(), 1u);
  ExpectNear(PointOf(M, 0, 0), VectorSubtract({1, 6, 3}, c.Shift));
  ExpectNear(PointOf(M, 1, 0), VectorSubtract({2, 4, 9}, c.Shift));
  // The frames go with the points, so the animation plays where the mesh now stands.
  ExpectNear(FrameOf(M, 0, 0), VectorSubtract({10, 10, 10}, c.Shift));
  EXPECT_EQ(PointOf(M, 2, 0), (TAffineVector{2, 4, 9}));
}

using enum TCentreMode;
INSTANTIATE_TEST_SUITE_P(
    Modes, Centre,
    ::testing::Values(CentreCase{"Default", {ByCenter, ByCenter, ByDown}, {2, 4, 3}},
                      CentreCase{"ByUp", {ByUp, ByUp, ByUp}, {3, 6, 9}},
                      CentreCase{"ByDown", {ByDown, ByDown, ByDown}, {1, 2, 3}},
                      CentreCase{"Mixed", {None, ByUp, ByCenter}, {0, 6, 6}},
                      CentreCase{"None", {None, None, None}, {0, 0, 0}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ModelTransforms, CentringMeshesWithoutPointsIsRefusedWithoutUndoPoint) {
  TModelState M = TwoMeshes();
  M.MeshA1.emplace_back();
  fixtures::TUndoProbe Undo;
  const std::vector<int32_t> Chosen{2, 7};
  EXPECT_FALSE(CentreMeshes(M.MeshA1, Chosen, {ByDown, ByDown, ByDown}, Undo));
  EXPECT_TRUE(Undo.Captions.empty());
}

}  // namespace
