/*
 * Exercises collider editing from the plain conversion functions up to the whole editor. The first
 * tests pass a TSkelCollider through the functions that turn it into control values, store a
 * single control back, or describe its preview solid. The editor tests run TCollEdit over an
 * in-memory document with fake lists and controls: a test changes the document or the control
 * values, issues a command, then reads rows, solids and beeps. Document and controls are shared
 * state, so a test that writes straight to the document follows up with a command or update that
 * refreshes the preview.
 */
#include "skeleton/coll_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "../fake_host.h"
#include "model/document.h"
#include "skeleton/skel_view.h"

namespace {

// The three scale parts differ, so a test can tell which of them a radius, height, width or depth
// was read from.
TSkelCollider Collider(uint8_t Type, const std::string& Bone = "Spine") {
  TSkelCollider C;
  C.Name = "C";
  C.BoneName = Bone;
  C.ColliderType = Type;
  C.Matrix = IdentityHmgMatrix;
  C.Scale = {0.5f, 2, 3};
  C.Visible = true;
  return C;
}

// The page's controls as values.
class TFakeControls : public TColliderControlsView {
 public:
  // Holds both directions of traffic: Show overwrites it and Read returns it. A test plays the
  // user by changing a member here before it calls ApplyCollider.
  TColliderControls Values;
  TColliderSizeRows Rows;
  bool Axis1 = true;
  std::vector<std::string> BoneItems;
  int32_t BoneIndex = -1;
  void Show(const TColliderControls& V) override { Values = V; }
  TColliderControls Read() const override { return Values; }
  void SetSizeRows(const TColliderSizeRows& R) override { Rows = R; }
  bool Axis1Checked() const override { return Axis1; }
  void SetBoneItems(const std::vector<std::string>& Names, int32_t Index) override {
    BoneItems = Names;
    BoneIndex = Index;
  }
  int32_t BoneItemIndex() const override { return BoneIndex; }
};

// An editor with its page shown over plain lists.
struct TEditorFixture {
  // Members are built in this order and destroyed in reverse, so the document, host, views and
  // controls exist before Edit is given them and are still there while it is destroyed.
  TDocument Doc;
  TFakeHost Host;
  TSkelRows ListsView, CollidersView;
  TFakeControls Controls;
  TCollEdit Edit{Doc, Host};
  TEditorFixture() {
    // One name per line, each with a closing line break, makes Pelvis index 0 and Spine index 1.
    Edit.SetBoneNames("Pelvis\r\nSpine\r\n");
    Edit.SetViews(&ListsView, &CollidersView, &Controls);
    Edit.SetVisible(true);
    Edit.SetShown(true);
  }
  // One list with N sphere colliders on Spine, the first selected.
  void MakeColliders(int N) {
    Edit.AddColliderList();
    for (int I = 0; I < N; ++I) Edit.AddCollider();
  }
  // Looks the collider up afresh on each call. An index can mean another collider after
  // AddCollider, because a clone is put before its source.
  TSkelCollider& At(int I) { return Doc.CollidersList[0].Colliders[static_cast<size_t>(I)]; }
};

}  // namespace

TEST(ColliderControls, ShowTable) {
  // Axis1 says which of the two axes the page shows; the Want fields hold what the controls must
  // then display.
  struct TCase {
    uint8_t Type;
    int32_t Tag;
    std::string Bone;
    bool Axis1;
    int32_t WantType, WantTag, WantBone, WantRows;
    float WantMax;
  };
  const TCase Cases[] = {
      {ctSphere, 5, "spine", true, 0, 5, 1, 1, 1},
      {ctCapsule, -3, "Pelvis", false, 1, -3, 0, 2, 2},
      {ctCylinder, 0, "", true, 2, 0, -1, 2, 1},
      {ctBox, 0, "Tail", true, 3, 0, -1, 3, 1},
      // An unknown type shows as a sphere; a tag beyond 16 bits shows clamped.
      {7, 100000, "SPINE", true, 0, 32767, 1, 1, 1},
      {200, -100000, "Spine", false, 0, -32768, 1, 1, 2},
  };
  // Names match without regard to case, so "spine" and "SPINE" both give index 1, while an empty
  // or unlisted name gives -1.
  const std::vector<std::string> Bones{"Pelvis", "Spine"};
  for (const TCase& T : Cases) {
    TSkelCollider C = Collider(T.Type, T.Bone);
    C.Tag = T.Tag;
    C.Matrix[3] = {1, 2, 3, 1};
    C.Axis1.MaxAngle = 1;
    // The limits differ between the axes, so the shown maximum reveals which axis was read: 1 for
    // the first, 2 for the second.
    C.Axis2.MaxAngle = 2;
    const TColliderControls V = ColliderToControls(C, T.Axis1, Bones);
    SCOPED_TRACE(static_cast<int>(T.Type));
    EXPECT_EQ(V.TypeIndex, T.WantType);
    EXPECT_EQ(V.Tag, T.WantTag);
    EXPECT_EQ(V.BoneIndex, T.WantBone);
    // The rows are asked for by the shown index, not the stored type, so type 200, shown as a
    // sphere, gets one row.
    EXPECT_EQ(ColliderSizeRows(V.TypeIndex).Rows, T.WantRows);
    EXPECT_EQ(V.MaxAngle, T.WantMax);
    EXPECT_EQ(V.Position, (TAffineVector{1, 2, 3}));
  }
  EXPECT_STREQ(ColliderSizeRows(ctBox).Labels[2], "Depth");
  EXPECT_STREQ(ColliderSizeRows(ctCylinder).Labels[1], "Length");
}

// Applying a control stores only its field: an unknown type, a 32-bit tag and an unrounded
// rotation survive edits of the other controls.
TEST(ColliderControls, ApplyStoresOnlyTheChangedField) {
  TSkelCollider Start = Collider(7);
  Start.Tag = 100000;
  // With 0.6 and 0.8 the rows stay of unit length (0.36 + 0.64 = 1) and differ clearly from the
  // identity that the controls hold.
  Start.Matrix[0] = {0.6f, 0.8f, 0, 0};
  Start.Matrix[1] = {-0.8f, 0.6f, 0, 0};
  // None of the cases below sets Extra, so it must come through each of them unchanged.
  Start.Axis2.Extra = 9;
  TColliderControls V;
  // An index past the last type is stored as ctBox. This differs from the other direction, where
  // an unknown stored type shows as a sphere.
  V.TypeIndex = 9;
  V.BoneIndex = 0;
  V.Visible = false;
  V.Rotation = IdentityHmgMatrix;
  V.Position = {4, 5, 6};
  V.Size = {7, 8, 9};
  V.Tag = -5;
  V.TagFloat = 2.5f;
  V.AxisDir = {0, 0, 1};
  V.MinAngle = -1;
  V.MaxAngle = 1;
  const std::vector<std::string> Bones{"Pelvis", "Spine"};
  struct TCase {
    TColliderField Field;
    bool Axis1;
    std::function<void(TSkelCollider&)> Expect;
  };
  const TCase Cases[] = {
      {TColliderField::Type, true, [](TSkelCollider& C) { C.ColliderType = ctBox; }},
      {TColliderField::Bone, true, [](TSkelCollider& C) { C.BoneName = "Pelvis"; }},
      {TColliderField::Visible, true, [](TSkelCollider& C) { C.Visible = false; }},
      {TColliderField::Rotation, true,
       [](TSkelCollider& C) {
         // Rows 0 and 1 are enough here, because row 2 of the start matrix already equals the
         // identity's. Row 3, the position, must not move with a rotation edit.
         C.Matrix[0] = {1, 0, 0, 0};
         C.Matrix[1] = {0, 1, 0, 0};
       }},
      {TColliderField::Position, true,
       [](TSkelCollider& C) {
         C.Matrix[3] = {4, 5, 6, 1};
       }},
      {TColliderField::Size, true,
       [](TSkelCollider& C) {
         C.Scale = {7, 8, 9};
       }},
      {TColliderField::Tag, true, [](TSkelCollider& C) { C.Tag = -5; }},
      {TColliderField::TagFloat, true, [](TSkelCollider& C) { C.TagFloat = 2.5f; }},
      {TColliderField::AxisDir, false,
       [](TSkelCollider& C) {
         // With Axis1 false the edit goes to the second axis, and the first must stay as it was.
         C.Axis2.Dir = {0, 0, 1};
       }},
      {TColliderField::AxisMin, true, [](TSkelCollider& C) { C.Axis1.MinAngle = -1; }},
      {TColliderField::AxisMax, false, [](TSkelCollider& C) { C.Axis2.MaxAngle = 1; }},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(static_cast<int>(T.Field));
    // Got and Want start as copies of the same collider, so a field that the edit touched by
    // mistake shows up as a difference.
    TSkelCollider Got = Start;
    ApplyColliderField(Got, T.Field, V, T.Axis1, Bones);
    TSkelCollider Want = Start;
    T.Expect(Want);
    EXPECT_EQ(Got.ColliderType, Want.ColliderType);
    EXPECT_EQ(Got.BoneName, Want.BoneName);
    EXPECT_EQ(Got.Visible, Want.Visible);
    EXPECT_EQ(Got.Matrix, Want.Matrix);
    EXPECT_EQ(Got.Scale, Want.Scale);
    EXPECT_EQ(Got.Tag, Want.Tag);
    EXPECT_EQ(Got.TagFloat, Want.TagFloat);
    // Comparing bytes also covers axis members that no case edits, such as Extra, and tells 0 from
    // -0.
    EXPECT_EQ(0, std::memcmp(&Got.Axis1, &Want.Axis1, sizeof(TColliderAxis)));
    EXPECT_EQ(0, std::memcmp(&Got.Axis2, &Want.Axis2, sizeof(TColliderAxis)));
  }
}

TEST(ColliderControls, WheelStepsFollowTheExactShiftState) {
  struct TCase {
    TShiftState Shift;
    int32_t Delta;
    float Step;
  };
  // The modifiers choose the size of the step and the delta its sign, with a delta of 0 counting
  // as negative. The set of modifiers must match exactly: Shift alone gives 10, but Shift with the
  // left button falls back to 1, as does Ctrl with Alt.
  const TCase Cases[] = {
      {0, 120, 1},
      {0, -120, -1},
      {0, 0, -1},
      {ssShift, 120, 10},
      {ssCtrl, 120, 0.1f},
      {ssShift | ssCtrl, 120, 0.01f},
      {ssAlt, -120, -0.001f},
      {ssShift | ssAlt, 120, 0.0001f},
      {ssShift | ssCtrl | ssAlt, 120, 1},
      {ssShift | ssLeft, 120, 1},
      {ssCtrl | ssAlt, 120, 1},
  };
  for (const TCase& T : Cases) EXPECT_FLOAT_EQ(ColliderWheelStep(T.Shift, T.Delta), T.Step);
}

TEST(ColliderEditor, TwoWheelNotchesWithin50MsCountOnce) {
  TEditorFixture F;
  EXPECT_FLOAT_EQ(F.Edit.CalcEditMouseWheel(ssShift | ssCtrl, 120, 1000), 0.01f);
  // A dropped notch gives a step of 0 and does not restart the wait. The next one at 1050 is only
  // 1 ms later but 50 ms after the counted one, so it counts again.
  EXPECT_EQ(F.Edit.CalcEditMouseWheel(ssShift | ssCtrl, 120, 1049), 0);
  EXPECT_FLOAT_EQ(F.Edit.CalcEditMouseWheel(ssShift | ssCtrl, 120, 1050), 0.01f);
}

TEST(ColliderPreview, SolidsPerType) {
  struct TCase {
    uint8_t Type;
    TColliderSolidKind Kind;
    float Radius, TopRadius, Height, Width, Depth;
    int32_t Stacks, Stacks2;
  };
  // Scale (0.5, 2, 3).
  const TCase Cases[] = {
      {ctSphere, TColliderSolidKind::Sphere, 0.5f, 0, 0, 0, 0, 0, 0},
      {ctCapsule, TColliderSolidKind::Capsule, 0, 0.5f, 3, 0, 0, 1, 4},
      {ctCylinder, TColliderSolidKind::Cylinder, 0, 0.5f, 3, 0, 0, 4, 0},
      {ctBox, TColliderSolidKind::Box, 0, 0, 2, 0.5f, 3, 0, 0},
      {7, TColliderSolidKind::None, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(static_cast<int>(T.Type));
    TSkelCollider C = Collider(T.Type);
    C.Matrix[3] = {0, 1, 0, 1};
    const TColliderSolid S = ColliderSolidOf(C);
    EXPECT_EQ(S.Kind, T.Kind);
    EXPECT_EQ(S.Radius, T.Radius);
    EXPECT_EQ(S.TopRadius, T.TopRadius);
    // Both ends share one radius, so the table holds a single column for them.
    EXPECT_EQ(S.BottomRadius, T.TopRadius);
    EXPECT_EQ(S.Height, T.Height);
    EXPECT_EQ(S.Width, T.Width);
    EXPECT_EQ(S.Depth, T.Depth);
    EXPECT_EQ(S.Stacks, T.Stacks);
    EXPECT_EQ(S.Stacks2, T.Stacks2);
    // A solid of kind None is not drawn, so its matrix is left unchecked.
    if (T.Kind != TColliderSolidKind::None) {
      EXPECT_EQ(S.Matrix[3], (TVector{0, 1, 0, 1}));
    }
  }
}

TEST(ColliderPreview, NonFiniteSizesAndMatricesGiveFiniteSolids) {
  TSkelCollider C = Collider(ctCapsule);
  C.Scale = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0};
  C.Matrix[2][1] = std::numeric_limits<float>::quiet_NaN();
  const TColliderSolid S = ColliderSolidOf(C);
  EXPECT_EQ(S.TopRadius, 0);
  EXPECT_EQ(S.Height, 0);
  // One bad element replaces the whole matrix with the identity, not just that element, while a
  // bad size becomes 0 on its own.
  EXPECT_EQ(S.Matrix, IdentityHmgMatrix);
}

TEST(ColliderEditor, TransparencyIsClampedAndSetsAlphaAndBlending) {
  TEditorFixture F;
  F.MakeColliders(2);
  struct TCase {
    float Set, Want;
    TBlendingMode Blending;
    float Alpha;
  };
  // The cases run in order on one editor. At 2.5 the value is clamped to 1 and the solids turn
  // opaque, yet the expected alpha is 0.3, as in the case before, not 1.
  const TCase Cases[] = {{0.3f, 0.3f, bmAdditive, 0.3f},
                         {2.5f, 1, bmOpaque, 0.3f},
                         {-1, 0, bmAdditive, 0},
                         {std::numeric_limits<float>::quiet_NaN(), 0, bmAdditive, 0}};
  for (const TCase& T : Cases) {
    F.Edit.SetTransparency(T.Set);
    EXPECT_EQ(F.Edit.Transparency(), T.Want);
    for (const TColliderSolid& S : F.Edit.Solids()) {
      EXPECT_EQ(S.Blending, T.Blending);
      EXPECT_FLOAT_EQ(S.Color[3], T.Alpha);
    }
  }
}

TEST(ColliderEditor, FirstCloneMakesListAndColliderAndTheSelectedOneIsShown) {
  TEditorFixture F;
  F.Edit.AddColliderList();
  ASSERT_EQ(F.Doc.CollidersList.size(), 1u);
  EXPECT_EQ(F.Doc.CollidersList[0].Name, "CollList1");
  EXPECT_EQ(F.Edit.CurrentList(), 0);
  EXPECT_TRUE(F.Doc.IsModified());
  F.Edit.AddCollider();
  // The tag goes straight into the document, past the controls, so seeing 42 in the controls
  // afterwards proves that the page was filled again from the document.
  F.At(0).Tag = 42;
  F.Edit.AddCollider();
  ASSERT_EQ(F.CollidersView.Count(), 2);
  // The clone stands before its source; the source row is selected and shown.
  EXPECT_EQ(F.CollidersView.FirstSelected(), 1);
  EXPECT_EQ(F.Controls.Values.Tag, 42);
  EXPECT_EQ(F.Edit.Solids().size(), 2u);
  EXPECT_EQ(F.Host.Beeps, 0);
  // Moving the selected collider up swaps the rows and rebuilds every solid.
  const std::string Row0 = F.CollidersView.Caption(0), Row1 = F.CollidersView.Caption(1);
  F.Edit.MoveColliderUp();
  EXPECT_EQ(F.CollidersView.Caption(0), Row1);
  EXPECT_EQ(F.CollidersView.Caption(1), Row0);
  EXPECT_EQ(F.CollidersView.FirstSelected(), 0);
  // The collider is already in the first row, so the move is refused with a beep.
  F.Edit.MoveColliderUp();
  EXPECT_EQ(F.Host.Beeps, 1);
}

TEST(ColliderEditor, ApplyingAnEditKeepsTheColourUnlessTheSolidIsACylinder) {
  TEditorFixture F;
  F.MakeColliders(1);
  struct TCase {
    uint8_t Type;
    bool KeepsColor;
  };
  for (const TCase& T : {TCase{ctSphere, true}, TCase{ctBox, true}, TCase{ctCapsule, true},
                         TCase{ctCylinder, false}}) {
    F.At(0).ColliderType = T.Type;
    // The type was written straight to the document, so the preview is rebuilt first; otherwise
    // the colour saved next could belong to the previous case's solid.
    F.Edit.BuildPreview(-1);
    // This has to be a copy, because applying the edit can replace the solid that the colour is
    // read from.
    const TVector Before = F.Edit.Solids()[0].Color;
    F.Controls.Values.Position = {1, 2, 3};
    F.Edit.ApplyCollider(TColliderField::Position);
    EXPECT_EQ(F.At(0).Matrix[3], (TVector{1, 2, 3, 1}));
    EXPECT_EQ(F.Edit.Solids()[0].Color == Before, T.KeepsColor) << int(T.Type);
  }
  // The row text follows the edit of the type.
  F.Controls.Values.TypeIndex = ctBox;
  F.Edit.ApplyCollider(TColliderField::Type);
  EXPECT_EQ(F.CollidersView.Caption(0), "+ B Collider1 ");
  // A type edit also sets the size rows again: a box needs three where the cylinder before it
  // needed two.
  EXPECT_EQ(F.Controls.Rows.Rows, 3);
}

TEST(ColliderEditor, PlacementFollowsTheBoneAndDrawsLimitedAxes) {
  TEditorFixture F;
  F.MakeColliders(4);
  // 0 on "spine" (another case), 1 hidden, 2 on no bone, 3 on an unknown bone.
  F.At(0).BoneName = "spine";
  F.At(0).Matrix[3] = {0, 1, 0, 1};
  F.At(0).Axis1.Dir = {1, 0, 0};
  F.At(0).Axis1.MaxAngle = 0.00002f;
  F.At(0).Axis2.Dir = {0, 1, 0};
  F.At(1).BoneName = "Spine";
  F.At(1).Visible = false;
  // The hidden collider gets a wide axis range on purpose: the count of two nodes below shows that
  // it adds no axis line.
  F.At(1).Axis1.MaxAngle = 1;
  F.At(2).BoneName = "";
  F.At(3).BoneName = "Tail";
  const TSkelBones Bones{{"Pelvis", 0, -1, "", 0}, {"Spine", 1, 0, "", 1}};
  TMatrixes Matrices{IdentityHmgMatrix, IdentityHmgMatrix};
  // Two frames with different bone heights show that placement is worked out again on each update
  // and that nodes do not pile up.
  for (const float Y : {5.0f, 7.0f}) {
    Matrices[1][3] = {2, Y, 0, 1};
    F.Edit.UpdatePreviewFromSkeleton(Matrices, Bones);
    const auto& S = F.Edit.Solids();
    ASSERT_EQ(S.size(), 4u);
    EXPECT_TRUE(S[0].Shown);
    EXPECT_EQ(S[0].BoneMatrix[3], (TVector{2, Y, 0, 1}));
    EXPECT_FALSE(S[1].Shown);
    EXPECT_FALSE(S[2].Shown);
    EXPECT_FALSE(S[3].Shown);
    // Axis 2 has no range; axis 1 is just wide enough.
    ASSERT_EQ(F.Edit.AxisNodes().size(), 2u);
    // The line is centred on the bone, not on the collider's own offset of (0, 1, 0). For Y = 5
    // the bone is at (2, 5, 0), and adding and subtracting the direction (1, 0, 0) gives (3, 5, 0)
    // and (1, 5, 0).
    EXPECT_EQ(F.Edit.AxisNodes()[0], (TAffineVector{3, Y, 0}));
    EXPECT_EQ(F.Edit.AxisNodes()[1], (TAffineVector{1, Y, 0}));
  }
  // A collider more than the holders rebuilds the preview at the next frame.
  F.Doc.CollidersList[0].Colliders.push_back(F.At(0));
  F.Edit.UpdatePreviewFromSkeleton(Matrices, Bones);
  EXPECT_EQ(F.Edit.Solids().size(), 5u);
  TMatrix M;
  EXPECT_TRUE(FindBoneMatrixByName("SPINE", M, Bones, Matrices));
  EXPECT_EQ(M[3], (TVector{2, 7, 0, 1}));
  // A failed search overwrites the result with the identity, so the Spine matrix found just before
  // does not linger in M.
  EXPECT_FALSE(FindBoneMatrixByName("Tail", M, Bones, Matrices));
  EXPECT_EQ(M, IdentityHmgMatrix);
}

TEST(ColliderEditor, WithoutACurrentListThePreviewIsEmptyAndPicksSelectNothing) {
  TEditorFixture F;
  F.MakeColliders(2);
  EXPECT_TRUE(F.Edit.SelectPickedHolder(0));
  EXPECT_EQ(F.CollidersView.FirstSelected(), 0);
  EXPECT_FALSE(F.Edit.SelectPickedHolder(2));
  F.Edit.DeleteColliderList();
  EXPECT_FALSE(F.Edit.HasCurrentList());
  // Even with no bones and no matrices the update must run through and leave no solids behind.
  F.Edit.UpdatePreviewFromSkeleton({}, {});
  EXPECT_TRUE(F.Edit.Solids().empty());
  EXPECT_FALSE(F.Edit.SelectPickedHolder(0));
}
