#include <gtest/gtest.h>

#include <functional>

#include "meshedit/command_runner.h"
#include "model/face_group_names.h"
#include "pt_test_meshes.h"

namespace {

using pt::Harness;

std::string GroupNames(const TMeshA& m) {
  std::string s;
  for (const TFaceA& g : m.FaceG) s += (s.empty() ? "" : ",") + g.Name;
  return s;
}

TEST(FaceGroupNames, UniqueNamesIgnoreCase) {
  TMeshA m = pt::Strip();
  m.FaceG[0].Name = "GROUP1";
  std::string Name;
  MakeUniqueFaceGroupName(m, "Group", Name);
  EXPECT_EQ(Name, "Group2");
  EXPECT_EQ(FindFaceGroupByName(m, "right"), 1);
  EXPECT_EQ(FindFaceGroupByName(m, "Rig"), -1);
}

class FaceGroupCommands : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    Load({pt::Strip(), pt::Quad("Other")});
  }
};

TEST_F(FaceGroupCommands, InsertLandsBeforeTheCurrentGroupOrFirst) {
  // Strip has Left, Right; Right current: the new group goes before it.
  Doc.FaceCur = 1;
  Ed.UpdateGroups();
  Answers = {"Group1"};
  Ed.InsertGroupMain("", true, true);
  EXPECT_EQ(GroupNames(Cur()), "Left,Group1,Right");
  EXPECT_EQ(Doc.FaceCur, 1);
  EXPECT_EQ(Cur().FaceG[1].Material, "Mat");
  EXPECT_TRUE(Cur().FaceG[1].Visible);
  EXPECT_EQ(LastCaption(), "Insert group");
  // No current item: first. The proposed name is the next free number.
  Lists.FaceGroups.SetItemIndex(-1);
  Ed.InsertGroupMain("", false, true);
  EXPECT_EQ(GroupNames(Cur()), "Group2,Left,Group1,Right");
  EXPECT_EQ(Asked, std::vector<std::string>{"Insert a new group:Group1"});
  EXPECT_EQ(UndoPoints(), 2u);
  // Cancelling the name dialog changes nothing.
  Ed.InsertGroupMain("Wall", true, true);
  EXPECT_EQ(Cur().FaceG.size(), 4u);
  EXPECT_EQ(UndoPoints(), 2u);
  // Without materials in the library the group has none.
  Materials.clear();
  EXPECT_EQ(Ed.InsertGroup(99, "Wall", false, false), 4);
  EXPECT_EQ(Cur().FaceG[4].Name, "Wall1");
  EXPECT_EQ(Cur().FaceG[4].Material, "");
}

TEST_F(FaceGroupCommands, CloneNumbersTheNameFromItsStem) {
  Cur().FaceG[0].Name = "Wall7";
  Cur().FaceG[1].Name = "wall1";
  Ed.UpdateGroups();
  Ed.CloneOrCopyFaceGroup();
  ASSERT_EQ(Cur().FaceG.size(), 3u);
  EXPECT_EQ(Cur().FaceG[2].Name, "Wall2");
  EXPECT_EQ(Doc.FaceCur, 0);
  EXPECT_EQ(LastCaption(), "Clone Face");
  // Same triangles and points, own array.
  EXPECT_EQ(Cur().FaceG[2].FgTrig.size(), Cur().FaceG[0].FgTrig.size());
  EXPECT_EQ(Cur().Points.size(), 10u);
  pt::ExpectInvariants(Cur(), "clone");
  // A name of digits only starts from "Group".
  Cur().FaceG[0].Name = "42";
  Ed.CloneSelectedFaceGroup(false);
  EXPECT_EQ(Cur().FaceG[3].Name, "Group1");
  EXPECT_EQ(UndoPoints(), 1u);
}

// Copies of a face group into another mesh, over every kind of destination.
struct CopyCase {
  std::string Name;
  std::function<TMeshA()> Source, Dest;
};

class FaceGroupCopy : public Harness, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(FaceGroupCopy, AppendsUsedPointsAndKeepsTheDestination) {
  const CopyCase& c = GetParam();
  TMeshA Src = c.Source(), Dst = c.Dest();
  Src.Name = "Src";
  Dst.Name = "Dst";
  Src.Points[3].Bone = 4;
  Load({Src, Dst});
  const TMeshA Before = Doc.MeshA1[1];
  const size_t B = Before.Points.size(), Used = Src.Points.size();
  Ed.CopySelectedFaceGroup2(1, false, true);
  Ed.CopySelectedFaceGroup2(1, false, true);
  const TMeshA& D = Doc.MeshA1[1];
  pt::ExpectInvariants(D, c.Name);
  // Each copy appends the points its triangles use (all of them here), in order.
  ASSERT_EQ(D.Points.size(), B + 2 * Used);
  for (size_t i = 0; i < B; ++i) EXPECT_EQ(+D.Points[i].X, +Before.Points[i].X);
  EXPECT_EQ(+D.Points[B + Used + 3].Bone, 4);
  ASSERT_EQ(D.FaceG.size(), Before.FaceG.size() + 2);
  for (size_t g = 0; g < Before.FaceG.size(); ++g)
    EXPECT_EQ(D.FaceG[g].FgTrig.size(), Before.FaceG[g].FgTrig.size());
  const TFaceA& First = D.FaceG[Before.FaceG.size()];
  const TFaceA& Second = D.FaceG[Before.FaceG.size() + 1];
  EXPECT_EQ(First.Name, Src.FaceG[0].Name);
  EXPECT_NE(Second.Name, First.Name);
  EXPECT_EQ(FindFaceGroupByName(D, Second.Name), static_cast<int32_t>(Before.FaceG.size() + 1));
  const TTrigA s = Src.FaceG[0].FgTrig[1], t = Second.FgTrig[1];
  EXPECT_EQ(+t.P0, static_cast<int32_t>(B + Used) + +s.P0);
  EXPECT_EQ(+t.TexInd[0][2],
            static_cast<int32_t>(Before.Textr1[0].size() + Used) + +s.TexInd[0][2]);
  EXPECT_EQ(+t.SmoothGroups, +s.SmoothGroups);
  // Weights follow the source's own, or its points' bones; lists the source lacks weigh 0.
  if (!D.BoneWeights.empty()) {
    const auto w0 = D.BoneWeights[0][B + 3];
    if (Src.BoneWeights.empty()) {
      EXPECT_EQ(+w0.BoneID, 4);
      EXPECT_EQ(+w0.Weight, 1.0f);
      for (size_t L = 1; L < D.BoneWeights.size(); ++L)
        EXPECT_EQ(+D.BoneWeights[L][B + 3].Weight, 0.0f);
    } else {
      EXPECT_EQ(+w0.BoneID, +Src.BoneWeights[0][3].BoneID);
      EXPECT_EQ(+w0.Weight, +Src.BoneWeights[0][3].Weight);
    }
  }
  // Frames carry the copies' base positions.
  if (D.VertexAnim) {
    EXPECT_EQ(D.MAnims[0][1][B + 2], Src.Points[2].Position());
  }
  EXPECT_EQ(LastCaption(), "Clone Face '" + Src.FaceG[0].Name + "' to mesh 'Dst'");
  EXPECT_EQ(Status[3], "Clone Face '" + Src.FaceG[0].Name + "' to mesh 'Dst' ( Points:" +
                           std::to_string(Used) + " TxCoords:" + std::to_string(Used) + " )");
  EXPECT_EQ(Doc.MeshA1[0].Points.size(), Src.Points.size());
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, FaceGroupCopy,
    ::testing::Values(
        CopyCase{"plain", [] { return pt::Quad(); }, [] { return pt::Cube(); }},
        CopyCase{"into skinned", [] { return pt::Quad(); }, [] { return pt::Skinned(pt::Fan()); }},
        CopyCase{"from skinned", [] { return pt::Skinned(pt::Quad()); }, [] { return pt::Fan(); }},
        CopyCase{"into animated", [] { return pt::Quad(); },
                 [] { return pt::Animated(pt::Cube()); }},
        CopyCase{"skinned into animated skinned", [] { return pt::Skinned(pt::Fan(3)); },
                 [] { return pt::Animated(pt::Skinned(pt::Quad())); }}),
    [](const auto& i) {
      std::string s = i.param.Name;
      for (char& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

TEST_F(FaceGroupCommands, ShiftCopyAsksForTheDestinationAmongOtherPlainMeshes) {
  TMeshA Proxy = pt::Quad("Px");
  Proxy.MeshType = mtProxy;
  Load({pt::Strip(), Proxy, pt::Quad("Other")});
  Shift = true;
  TwoAnswer = {1, 0};  // all checked groups, to "Other"
  Ed.CloneOrCopyFaceGroup();
  EXPECT_EQ(TwoItems[0], "Current Face\r\nAll selected Faces\r\n");
  EXPECT_EQ(TwoItems[1], "Other\r\n");
  EXPECT_EQ(GroupNames(Doc.MeshA1[2]), "Quad1,Left,Right");
  EXPECT_EQ(LastCaption(), "Clone selected faces to mesh 'Other'");
  EXPECT_EQ(Ed.CopyFaceGroupKind, 1);
  // With no checked group nothing happens.
  for (TFaceA& g : Doc.MeshA1[0].FaceG) g.Visible = false;
  Ed.CloneOrCopyFaceGroup();
  EXPECT_EQ(Doc.MeshA1[2].FaceG.size(), 3u);
  EXPECT_EQ(UndoPoints(), 1u);
}

TEST_F(FaceGroupCommands, DeleteMoveAndRename) {
  Ed.MoveGroupUp();  // at the top: nothing
  EXPECT_EQ(UndoPoints(), 0u);
  Ed.MoveGroupDown();
  EXPECT_EQ(GroupNames(Cur()), "Right,Left");
  EXPECT_EQ(Doc.FaceCur, 1);
  EXPECT_EQ(LastCaption(), "Move group down");
  Ed.MoveGroupDown();  // at the bottom: nothing
  Ed.MoveGroupUp();
  EXPECT_EQ(GroupNames(Cur()), "Left,Right");
  EXPECT_EQ(Doc.FaceCur, 0);
  EXPECT_EQ(UndoPoints(), 2u);

  // A name another group has in any case is asked again; the unchanged name ends it.
  Answers = {"RIGHT", "Wall"};
  Ed.RenameSelectedGroup();
  EXPECT_EQ(Cur().FaceG[0].Name, "Wall");
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_EQ(LastCaption(), "Rename group");
  Answers = {"Wall"};
  EXPECT_EQ(Ed.RenameGroup(0), -1);
  EXPECT_EQ(UndoPoints(), 3u);

  Ed.DeleteSelectedGroup();
  EXPECT_EQ(GroupNames(Cur()), "Right");
  EXPECT_EQ(Doc.FaceCur, 0);
  EXPECT_EQ(Cur().Points.size(), 10u);  // points stay
  Ed.DeleteSelectedGroup();
  EXPECT_TRUE(Cur().FaceG.empty());
  EXPECT_EQ(Doc.FaceCur, -1);
  EXPECT_EQ(LastCaption(), "Delete group");
  EXPECT_EQ(Ed.DeleteGroup(0), -2);
  EXPECT_EQ(UndoPoints(), 5u);
  // Undo brings the last group back.
  ASSERT_TRUE(Undo.UndoStep());
  EXPECT_EQ(GroupNames(Doc.MeshA1[0]), "Right");
}

TEST_F(FaceGroupCommands, MaterialDialog) {
  Cur().FaceG[0].Material2 = "Brick";
  Ed.ChangeGroupMaterials();
  EXPECT_EQ(TwoItems[0], "Mat\r\nMat2\r\nBrick\r\n");
  EXPECT_EQ(TwoItems[1], "<no material>\r\nMat\r\nMat2\r\nBrick\r\n");
  EXPECT_EQ(TwoRows, 4);
  EXPECT_EQ(TwoStart, (std::array<int32_t, 2>{0, 3}));
  // Answer {0, 0}: first material, no second.
  EXPECT_EQ(Cur().FaceG[0].Material2, "");
  EXPECT_EQ(LastCaption(), "Change texture material");
  TwoAnswer = {-1, 2};  // nothing chosen on the left keeps the material
  Ed.ChangeGroupMaterials();
  EXPECT_EQ(Cur().FaceG[0].Material, "Mat");
  EXPECT_EQ(Cur().FaceG[0].Material2, "Mat2");
  TwoOk = false;
  Ed.ChangeGroupMaterials();
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(UndoPoints(), 2u);
}

TEST_F(FaceGroupCommands, ListReactions) {
  // A stale list is rebuilt with a beep; the hint names the current group.
  Cur().FaceG.push_back(Cur().FaceG[0]);
  Cur().FaceG.back().Name = "Extra";
  Ed.ClickOnGroups();
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(Lists.FaceGroups.Count(), 3);
  EXPECT_EQ(Lists.FaceGroups.Hint.toStdString(), "Left - Mat");
  EXPECT_EQ(Lists.Triangles.Count(), 4);
  Doc.EmitChanges();
  Ed.GroupsListClickCheck(2, false);
  EXPECT_TRUE(Doc.Pending().testFlag(TChange::RebuildCurrent));
  EXPECT_TRUE(Doc.Pending().testFlag(TChange::RebuildPassive));
  // A middle click flies to the group's centre keeping the view direction.
  Ed.GroupsListMouseDown(true, 1);
  EXPECT_EQ(FlightTarget, (TAffineVector{3, 0.5f, 0}));
  EXPECT_EQ(FlightCamera, (TAffineVector{3, 0.5f, 10}));
}

// A check mark of the mesh list or the face-groups list hides or shows what it stands for: the
// native file keeps the flag, so each change is an undo step and makes the model modified.
struct TVisibilityCase {
  const char* Name;
  void (TMsEdit::*Click)(int32_t Row, bool Visible);
  bool& (*Flag)(TDocument& Doc);
  const char* HideCaption;
  const char* ShowCaption;
};

const TVisibilityCase VisibilityCases[] = {
    {"Mesh", &TMsEdit::MeshesListClickCheck,
     [](TDocument& D) -> bool& { return D.MeshA1[1].Visible; }, "Hide mesh", "Show mesh"},
    {"FaceGroup", &TMsEdit::GroupsListClickCheck,
     [](TDocument& D) -> bool& { return D.MeshA1[0].FaceG[1].Visible; }, "Hide group",
     "Show group"},
};

TEST_F(FaceGroupCommands, CheckMarksAreUndoableChangesOfTheModel) {
  TCommandRunner Runner{Doc, Host};
  for (const TVisibilityCase& Case : VisibilityCases) {
    SCOPED_TRACE(Case.Name);
    Load({pt::Strip(), pt::Quad("Other")});
    Undo.ClearUndoHistory();
    Doc.SetClean();
    const auto Click = [&](bool Visible) { Runner.Run([&] { (Ed.*Case.Click)(1, Visible); }); };
    ASSERT_TRUE(Case.Flag(Doc));

    Click(false);
    EXPECT_FALSE(Case.Flag(Doc));
    EXPECT_TRUE(Doc.IsModified());
    EXPECT_EQ(UndoPoints(), 1u);
    EXPECT_EQ(LastCaption(), Case.HideCaption);
    // The same state again is no change.
    Click(false);
    EXPECT_EQ(UndoPoints(), 1u);
    // Back again: a step of its own.
    Click(true);
    EXPECT_TRUE(Case.Flag(Doc));
    EXPECT_EQ(UndoPoints(), 2u);
    EXPECT_EQ(LastCaption(), Case.ShowCaption);

    ASSERT_TRUE(Undo.UndoStep());
    EXPECT_FALSE(Case.Flag(Doc));
    ASSERT_TRUE(Undo.UndoStep());
    EXPECT_TRUE(Case.Flag(Doc));
    Doc.EmitChanges();
    EXPECT_FALSE(Doc.IsModified());
    ASSERT_TRUE(Undo.RedoStep());
    EXPECT_FALSE(Case.Flag(Doc));
    Doc.EmitChanges();
    EXPECT_TRUE(Doc.IsModified());
  }
  // The clicked row names the face group, current or not; without a current mesh nothing
  // changes.
  Load({pt::Strip(), pt::Quad("Other")});
  Undo.ClearUndoHistory();
  Lists.FaceGroups.SetItemIndex(-1);
  Runner.Run([&] { Ed.GroupsListClickCheck(1, false); });
  EXPECT_FALSE(Cur().FaceG[1].Visible);
  for (const TVisibilityCase& Case : VisibilityCases) {
    Load({pt::Strip(), pt::Quad("Other")});
    Undo.ClearUndoHistory();
    Lists.Meshes.SetItemIndex(-1);
    Runner.Run([&] { (Ed.*Case.Click)(1, false); });
    EXPECT_TRUE(Case.Flag(Doc)) << Case.Name;
    EXPECT_EQ(UndoPoints(), 0u) << Case.Name;
  }
}

// Every command with no current mesh, or no current face group, changes nothing.
TEST_F(FaceGroupCommands, FailedGuardsChangeNothing) {
  const std::vector<std::function<void(TMsEdit&)>> Commands{
      [](TMsEdit& e) { e.InsertGroupMain("", false, true); },
      [](TMsEdit& e) { e.CloneOrCopyFaceGroup(); },
      [](TMsEdit& e) { e.CopySelectedFaceGroup2(1, true, true); },
      [](TMsEdit& e) { e.DeleteSelectedGroup(); },
      [](TMsEdit& e) { e.MoveGroupDown(); },
      [](TMsEdit& e) { e.RenameSelectedGroup(); },
      [](TMsEdit& e) { e.ChangeGroupMaterials(); }};
  const TMeshAs Model = Doc.MeshA1;
  for (bool NoMesh : {false, true}) {
    for (const auto& Command : Commands) {
      Lists.FaceGroups.SetItemIndex(-1);
      if (NoMesh) Lists.Meshes.SetItemIndex(-1);
      Answers = {"Name"};
      Command(Ed);
      Load(Model);
    }
  }
  EXPECT_EQ(UndoPoints(), 1u);  // only the insert with a mesh and no group
}

}  // namespace
