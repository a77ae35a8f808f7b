/*
 * Checks how a selection of collection, animation, frame and node becomes marker points, bone
 * matrices or a collider box, and how edits go back into the collections and meshes. The tests
 * mostly start from one small fixture whose coordinates encode frame and point, so a wrong index
 * shows up as a wrong number. Edit functions return whether the selection named something
 * editable, and those given a callback call it when stored data really changed, which the fixture
 * counts. The points update also writes to the selection flags it is given, fitting or clearing
 * them, so several tests check the flags along with the view.
 */
#include "morph/morph_frame_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/vector_geometry.h"
#include "model/undo_snapshot.h"
#include "morph/morph_records.h"

namespace {

// Collection "Body" with one animation of three frames, bones Root and Arm (Arm's parent
// Root), and a member mesh of two points whose frames hold (frame, point, 0).
struct TFixture {
  TMeshAs Meshes;
  TMorphCols Cols;
  TMorphSel Sel;
  int Changes = 0;
  // The lambda holds this fixture's address, so a copied fixture would go on counting into the
  // original's Changes.
  std::function<void()> Count = [this] { ++Changes; };

  TFixture() {
    TMorphCol C = NewMorphCol("Body");
    C.BonesCount = 2;
    // Arm's stored parent index is -1, so the tests that compose Root's matrix rely on the link
    // being found from the parent name.
    C.BonesNames = {{"Root", "", -1}, {"Arm", "Root", -1}};
    TMorphAnim A = NewMorphAnim("Walk");
    A.FramesCount = 3;
    C.Anims.push_back(A);
    Cols.push_back(C);
    // Gives both bones a track of three matrices; Bone() indexes these tracks without a range
    // check, so this has to come first.
    CheckMorphColBones(Cols);
    TMeshA M;
    M.Name = "Mesh";
    M.Points.resize(2);
    M.VertexAnim = true;
    M.MorphName = "Body";
    Meshes.push_back(M);
    // Sizes the mesh to one animation of three frames with two positions, which the loop below
    // overwrites. It needs the collection to be in Cols already, because the sizes come from
    // there.
    CheckMeshVertexAnims(Meshes, Cols);
    for (int f = 0; f < 3; ++f)
      for (int p = 0; p < 2; ++p) Meshes[0].MAnims[0][f][p] = {float(f), float(p), 0};
  }
  TMatrix& Bone(int b, int f) { return Cols[0].Anims[0].Bones[b][f]; }
};

// Points are row vectors here, so the translation sits in the fourth row, not the fourth column.
TMatrix Translation(float X, float Y, float Z) {
  TMatrix M = IdentityHmgMatrix;
  M[3] = {X, Y, Z, 1};
  return M;
}

// A node number has three meanings: -1 is the first node, 0 and up is a bone index, and
// kMorphMeshNodeBase plus i is mesh i.
constexpr int32_t MeshNode = kMorphMeshNodeBase + 0;

TEST(MorphPointsView, MeshNodeShowsTheFrameAndTheEditOnlyForOneSelectedVertex) {
  TFixture F;
  F.Sel = {false, true};
  TMorphPointsView V = UpdateMorphPointsView(F.Meshes, F.Cols, F.Sel, {0, 0, 2, MeshNode});
  ASSERT_EQ(V.Positions.size(), 2u);
  // Point 1 in frame 2 holds (frame, point, 0), hence (2, 1, 0).
  EXPECT_EQ(V.Positions[1], (TAffineVector{2, 1, 0}));
  EXPECT_TRUE(V.ShowVertexEdit);
  EXPECT_EQ(V.FirstSelected, (TAffineVector{2, 1, 0}));
  const TPointMarkerColors Colours;
  ASSERT_EQ(V.Colors.size(), 2u);
  EXPECT_EQ(V.Colors[0], Colours.Plain);
  EXPECT_EQ(V.Colors[1], Colours.Selected);

  F.Sel = {true, true};
  V = UpdateMorphPointsView(F.Meshes, F.Cols, F.Sel, {0, 0, 2, MeshNode});
  EXPECT_FALSE(V.ShowVertexEdit);
  EXPECT_EQ(V.SelectedCount, 2);

  // A selection of another size is fitted, keeping the flags it had.
  F.Sel = {true};
  V = UpdateMorphPointsView(F.Meshes, F.Cols, F.Sel, {0, 0, 1, MeshNode});
  EXPECT_EQ(F.Sel, (TMorphSel{true, false}));
}

// Bad selections must give an empty view and also drop the old flags, so that no later edit acts
// on points that are no longer shown.
TEST(MorphPointsView, NothingShownForSelectionsThatNameNoFrameOrBone) {
  struct TCase {
    const char* Name;
    TMorphViewSel S;
  };
  const TCase Cases[] = {{"no frame", {0, 0, -1, MeshNode}},
                         {"frame past the end", {0, 0, 3, MeshNode}},
                         {"no such mesh", {0, 0, 0, kMorphMeshNodeBase + 5}},
                         {"first node, no visible member", {0, 0, 0, -1}},
                         {"first node without a frame", {0, 0, -1, -1}},
                         {"bone past BonesCount", {0, 0, 0, 2}},
                         {"no animation for a bone", {0, -1, 0, 0}}};
  for (const TCase& C : Cases) {
    TFixture F;
    // Starting with two set flags makes the check for an empty selection meaningful.
    F.Sel = {true, true};
    const TMorphPointsView V = UpdateMorphPointsView(F.Meshes, F.Cols, F.Sel, C.S);
    EXPECT_TRUE(V.Positions.empty()) << C.Name;
    EXPECT_TRUE(F.Sel.empty()) << C.Name;
    EXPECT_FALSE(V.ShowVertexEdit) << C.Name;
  }
}

TEST(MorphPointsView, FirstNodeShowsTheFrameOfEveryVisibleMemberAsAViewOnly) {
  TFixture F;
  F.Meshes[0].Visible = true;
  // A second visible member, a hidden one and a static mesh.
  TMeshA Tail = F.Meshes[0];
  Tail.Points.resize(1);
  TMeshA Hidden = Tail;
  Hidden.Visible = false;
  TMeshA Rock;
  Rock.Visible = true;
  Rock.Points.resize(1);
  // The order is now the fixture mesh, Hidden, Tail, Rock, so Meshes[2] below is Tail.
  F.Meshes.insert(F.Meshes.end(), {Hidden, Tail, Rock});
  // Tail was copied with frames of two positions and then cut to one point; this call brings its
  // frames down to that one point.
  CheckMeshVertexAnims(F.Meshes, F.Cols);
  F.Meshes[2].MAnims[0][2][0] = {7, 7, 7};
  F.Sel = {true, true};
  const TMorphPointsView V = UpdateMorphPointsView(F.Meshes, F.Cols, F.Sel, {0, 0, 2, -1});
  // Two points come from the first mesh and one from Tail, in mesh order; Hidden and Rock add
  // nothing, which makes three.
  EXPECT_EQ(V.Positions, (std::vector<TAffineVector>{{2, 0, 0}, {2, 1, 0}, {7, 7, 7}}));
  EXPECT_TRUE(V.AllMembers);
  EXPECT_EQ(V.Colors, std::vector<TVector>(3, TPointMarkerColors().Plain));
  EXPECT_TRUE(F.Sel.empty());
  EXPECT_EQ(V.SelectedCount, 0);
  EXPECT_FALSE(V.ShowVertexEdit);
}

TEST(MorphPointsView, BonePathTakesEachFrameThroughItsParentsWorldMatrix) {
  TFixture F;
  for (int f = 0; f < 3; ++f) {
    F.Bone(0, f) = Translation(0, 0, float(10 * f));
    F.Bone(1, f) = Translation(1, 0, 0);
  }
  // The selection says frame 0, yet a bone node gives one point for each of the animation's three
  // frames.
  const TMorphPointsView V = UpdateMorphPointsView(F.Meshes, F.Cols, F.Sel, {0, 0, 0, 1});
  ASSERT_EQ(V.Positions.size(), 3u);
  EXPECT_TRUE(V.BonePath);
  // Arm's own offset (1, 0, 0) is moved by Root's (0, 0, 10 * f), so frame 2 lands on (1, 0, 20).
  for (int f = 0; f < 3; ++f) EXPECT_EQ(V.Positions[f], (TAffineVector{1, 0, float(10 * f)}));
  EXPECT_EQ(F.Sel.size(), 3u);

  // A drag of the path's key in frame 1 to (3, 0, 10) stores it in the parent's space.
  ASSERT_TRUE(SetMorphBoneKeyPosition(F.Cols, {0, 0, -1, 1}, 1, {3, 0, 10}));
  EXPECT_EQ(F.Bone(1, 1)[3], (TVector{3, 0, 0, 1}));
  EXPECT_FALSE(SetMorphBoneKeyPosition(F.Cols, {0, 0, -1, 1}, 3, {3, 0, 10}));
}

TEST(MorphBoneEdits, ScaleAndPositionMakeTheRowsAndComeBack) {
  const TMatrix L = MorphBoneMatrixFromEdits(IdentityHmgMatrix, {{1, 2, 3}, {2, 1, 1}});
  // Scale multiplies the matrix rows, so a scale of 2 on X turns the first row into (2, 0, 0, 0)
  // and leaves the position row alone.
  EXPECT_EQ(L[0], (TVector{2, 0, 0, 0}));
  EXPECT_EQ(L[3], (TVector{1, 2, 3, 1}));
  const TMorphBoneEdits Back = MorphBoneEditsOf(L);
  EXPECT_EQ(Back.Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Back.Scale, (TAffineVector{2, 1, 1}));

  // A turned and scaled matrix gives back its scale as the rows' lengths.
  const TMatrix R = CreateRotationMatrixZ(0.7f);
  const TMorphBoneEdits Turned =
      MorphBoneEditsOf(MorphBoneMatrixFromEdits(R, {{0, 0, 0}, {3, 2, 1}}));
  // The expected scales are 3, 2 and 1; the tolerance covers float rounding from the rotation and
  // the square roots.
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(Turned.Scale[k], 3.0f - float(k), 1e-5f);
}

TEST(MorphBoneEdits, StoreOneMatrixWithOneChangeAndRefuseWhatNamesNoBoneFrame) {
  TFixture F;
  const TMatrix L = Translation(5, 6, 7);
  EXPECT_TRUE(ApplyMorphBoneEdits(F.Cols, {0, 0, 1, 1}, L, F.Count));
  EXPECT_EQ(F.Bone(1, 1), L);
  EXPECT_EQ(F.Bone(1, 0), IdentityHmgMatrix);
  EXPECT_EQ(F.Changes, 1);
  // The same value again changes nothing and asks for no undo point.
  EXPECT_TRUE(ApplyMorphBoneEdits(F.Cols, {0, 0, 1, 1}, L, F.Count));
  EXPECT_EQ(F.Changes, 1);

  // Frame, animation, collection and bone are each put just outside their range, followed by the
  // two node kinds that are not bones.
  const TMorphViewSel Refused[] = {{0, 0, 3, 1}, {0, 0, -1, 1},       {0, 1, 0, 1}, {1, 0, 0, 1},
                                   {0, 0, 0, 2}, {0, 0, 0, MeshNode}, {0, 0, 0, -1}};
  for (const TMorphViewSel& S : Refused) {
    // The copy is taken for each case, so a partial write by a refused call would be caught in the
    // case that made it.
    const TMorphCols Before = F.Cols;
    EXPECT_FALSE(ApplyMorphBoneEdits(F.Cols, S, Translation(9, 9, 9), F.Count));
    EXPECT_TRUE(SameMorphCols(Before, F.Cols));
  }
  EXPECT_EQ(F.Changes, 1);

  // A proxy has no bones of its own to edit.
  F.Cols[0].IsProxy = true;
  EXPECT_FALSE(ApplyMorphBoneEdits(F.Cols, {0, 0, 1, 1}, Translation(1, 1, 1), F.Count));
}

TEST(MorphBoneEdits, WorldMatrixComposesTheParentAndTreatsAnOrphanAsRoot) {
  TFixture F;
  F.Bone(0, 2) = Translation(0, 5, 0);
  F.Bone(1, 2) = Translation(1, 0, 0);
  TMatrix W, L;
  ASSERT_TRUE(ShowMorphBoneMatrix(F.Cols, {0, 0, 2, 1}, W, L));
  EXPECT_EQ(L, Translation(1, 0, 0));
  // Arm's (1, 0, 0) plus Root's (0, 5, 0) gives (1, 5, 0), while L keeps Arm's local matrix.
  EXPECT_EQ(W, Translation(1, 5, 0));

  // Arm's parent renamed away: Arm is shown as a root and its parent name is cleared.
  F.Cols[0].BonesNames[1].ParentName = "Gone";
  ASSERT_TRUE(ShowMorphBoneMatrix(F.Cols, {0, 0, 2, 1}, W, L));
  EXPECT_EQ(W, Translation(1, 0, 0));
  EXPECT_EQ(F.Cols[0].BonesNames[1].ParentName, "");
  EXPECT_FALSE(ShowMorphBoneMatrix(F.Cols, {0, 0, 3, 1}, W, L));
  // A refused call resets the output to the identity, so the matrix from the previous bone does
  // not linger.
  EXPECT_EQ(W, IdentityHmgMatrix);
}

TEST(MorphCollider, BoxTakesSizeAndCentreMovedByPosition) {
  TMorphColl K;
  K.BoxMin = {-1, 0, -1};
  K.BoxMax = {1, 2, 1};
  K.Position = {0, 0, 5};
  TAffineVector Size, Centre;
  MorphColliderBox(K, Size, Centre);
  // Size is max minus min. The centre is the midpoint of the corners plus Position: Y is (0 + 2) /
  // 2 = 1 and Z is 0 + 5 = 5.
  EXPECT_EQ(Size, (TAffineVector{2, 2, 2}));
  EXPECT_EQ(Centre, (TAffineVector{0, 1, 5}));
}

TEST(MorphCollider, StoresColliderAndNameWithOneChangeAndRefusesAFrameWithout) {
  TFixture F;
  TMorphColl K;
  K.BoxMax = {1, 1, 1};
  K.Radius = 2;
  EXPECT_TRUE(ApplyMorphFrameCollider(F.Cols, {0, 0, 2, -1}, K, "Hit", F.Count));
  EXPECT_EQ(F.Cols[0].Anims[0].Colliders[2].Radius, 2.0f);
  EXPECT_EQ(F.Cols[0].ColliderName, "Hit");
  EXPECT_EQ(F.Changes, 1);
  EXPECT_TRUE(ApplyMorphFrameCollider(F.Cols, {0, 0, 2, -1}, K, "Hit", F.Count));
  EXPECT_EQ(F.Changes, 1);
  // The name alone is a change too.
  EXPECT_TRUE(ApplyMorphFrameCollider(F.Cols, {0, 0, 2, -1}, K, "Box", F.Count));
  EXPECT_EQ(F.Changes, 2);

  for (const TMorphViewSel& S : {TMorphViewSel{0, 0, 3, -1}, TMorphViewSel{0, 0, -1, -1},
                                 TMorphViewSel{0, 2, 0, -1}, TMorphViewSel{-1, 0, 0, -1}}) {
    EXPECT_FALSE(ApplyMorphFrameCollider(F.Cols, S, TMorphColl{}, "X", F.Count));
  }
  // Colliders shorter than the frame count (before a repair): nothing past them is written.
  F.Cols[0].Anims[0].Colliders.resize(1);
  EXPECT_FALSE(ApplyMorphFrameCollider(F.Cols, {0, 0, 2, -1}, K, "X", F.Count));
  EXPECT_EQ(F.Changes, 2);
  // The name is still the last accepted one, so the collider's index is checked before either
  // value is written.
  EXPECT_EQ(F.Cols[0].ColliderName, "Box");
}

TEST(MorphVertexEdit, WritesTheOneSelectedVertexOfTheShownFrameOnly) {
  TFixture F;
  F.Sel = {false, true};
  EXPECT_TRUE(
      SetSelMorphVertexPos(F.Meshes, F.Cols, F.Sel, {0, 0, 1, MeshNode}, {7, 8, 9}, F.Count));
  EXPECT_EQ(F.Meshes[0].MAnims[0][1][1], (TAffineVector{7, 8, 9}));
  // The same vertex in the next frame keeps its fixture value, so the edit does not spread along
  // the animation.
  EXPECT_EQ(F.Meshes[0].MAnims[0][2][1], (TAffineVector{2, 1, 0}));
  EXPECT_EQ(F.Changes, 1);

  struct TCase {
    const char* Name;
    TMorphSel Sel;
    TMorphViewSel S;
  };
  const TCase Refused[] = {
      {"two selected", {true, true}, {0, 0, 1, MeshNode}},
      {"none selected", {false, false}, {0, 0, 1, MeshNode}},
      {"selection past the frame", {false, false, true}, {0, 0, 1, MeshNode}},
      {"frame past the end", {false, true}, {0, 0, 3, MeshNode}},
      {"no animation", {false, true}, {0, 1, 0, MeshNode}},
      {"no collection", {false, true}, {1, 0, 0, MeshNode}},
      {"a bone node", {false, true}, {0, 0, 0, 1}},
      {"no such mesh", {false, true}, {0, 0, 0, kMorphMeshNodeBase + 1}},
  };
  // Unlike the view update, this function refuses a selection of the wrong size instead of fitting
  // it: with two points, a flag at index 2 names no vertex.
  for (const TCase& C : Refused) {
    const TMeshAs Before = F.Meshes;
    EXPECT_FALSE(SetSelMorphVertexPos(F.Meshes, F.Cols, C.Sel, C.S, {1, 1, 1}, F.Count)) << C.Name;
    EXPECT_EQ(F.Meshes[0].MAnims, Before[0].MAnims) << C.Name;
  }
  EXPECT_EQ(F.Changes, 1);

  // A mesh whose frame is shorter than the collection says (points added since): refused.
  F.Meshes[0].MAnims[0][0].resize(1);
  EXPECT_FALSE(SetSelMorphVertexPos(F.Meshes, F.Cols, {false, true}, {0, 0, 0, MeshNode}, {1, 1, 1},
                                    F.Count));
}

}  // namespace
