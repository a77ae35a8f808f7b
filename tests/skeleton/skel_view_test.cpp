/*
 * Drives the skeleton page's commands against an in-memory document and checks the results in the
 * document, the list rows and the undo history. A fixture wires the view to row models and to a
 * fake host that replays queued dialog answers and records beeps, questions and status texts. A
 * typical test builds bones first, then animations sized to those bones, then fills the lists,
 * selects rows or nodes and runs one command. Document, lists and host counters are shared by all
 * steps of a test, so loops over cases reset what the previous case left behind.
 */
#include "skeleton/skel_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "app/file_dispatch.h"
#include "engine/vector_geometry.h"
#include "model/document.h"
#include "model/placement_matrices.h"
#include "skeleton/skel_list.h"

using namespace fixtures;

namespace {

// The members are constructed in the order written. The skeleton list takes the document's model
// and the host, and the view takes everything above it, so the view has to stay last.
struct SkelView : ::testing::Test {
  TDocument doc;
  TFakeHost host;
  TSkelListA skel{doc.Model(), &host};
  TBoneTreeRows tree;
  TSkelRows anims, frames;
  TSkelModeRows modes;
  TSkelViewA view{doc, skel, host, tree, anims, frames, modes};

  // A chain 0 - 1 - ... - (n-1), each bone one unit along X from its parent and turned a little.
  void Chain(int n) {
    // Replaces the bones instead of adding to them, so a test can call it once per case. Bone 0
    // gets parent -1, which makes it the root.
    doc.SkelBones.clear();
    for (int i = 0; i < n; ++i)
      doc.SkelBones.push_back(
          Bone("B" + std::to_string(i), static_cast<int16_t>(i), static_cast<int16_t>(i - 1)));
  }
  // Animation with Frames frames; element b of frame f at (f, b, 0) turned (0, 0, 0.1 f).
  void Anim(const std::string& name, int frameCount) {
    // Each track gets one element per bone present now, so the bones must be built before the
    // animation. Bones pushed later would leave the tracks too short.
    TSkelAnim a = NewSkelAnim(name);
    for (int f = 0; f < frameCount; ++f) {
      TAniFrames t(doc.SkelBones.size());
      for (size_t b = 0; b < t.size(); ++b) {
        // Positions and angles differ by frame and by bone, so a mixed-up index shows in a
        // comparison. Frame 2 of bone 3 gets position (2, 0.75, 0) and rotation (0.15, 0.1, 0.2).
        t[b].Position = {1.0f + 0.5f * static_cast<float>(f), static_cast<float>(b) * 0.25f, 0};
        t[b].Rotation = {0.05f * static_cast<float>(b), 0.1f, 0.1f * static_cast<float>(f)};
      }
      a.Frames.push_back(t);
    }
    // Appends, unlike the bone builder, so a loop that rebuilds its animations must clear the list
    // first.
    doc.SkelAnims.push_back(a);
  }
  // The page as the user leaves it: lists filled, animation Cur selected.
  void Show(int cur) {
    // The lists are emptied before they are refilled, so no row or selection of an earlier case
    // survives. The current animation is set before the frame list is updated, because that list
    // shows the frames of the current animation.
    tree.Fill(doc.SkelBones);
    anims.Clear();
    view.UpdateAnimationList();
    doc.CurAnim = cur;
    anims.SelectOnly(cur);
    frames.Clear();
    view.UpdateFrameList();
  }
  // Rows count from 0, while the captions count from 1. Selected rows add up, so a selection made
  // earlier stays in place.
  void SelectFrames(std::initializer_list<int> rows) {
    for (int r : rows) frames.SetSelected(r, true);
  }
  // Captions of the undo points marked valid, oldest first. Tests compare the whole list, so an
  // extra undo point fails them just as a missing one does.
  std::vector<std::string> UndoCaptions() const {
    std::vector<std::string> out;
    for (const TUndoItem& i : doc.Undo.UndoItems())
      if (i.Valid) out.push_back(i.Caption);
    return out;
  }
  // Model-space matrix of bone index b. The frame f counts within animation a, unlike the
  // document's current frame, which counts through all animations.
  TMatrix Model(int a, int f, int b) const {
    TMatrix m;
    skel.GetBoneMatrix(a, f, m, b);
    return m;
  }
  // One NaN or infinite component in a position or rotation is enough to fail. Without this check
  // such values could go unnoticed in tests that only count elements.
  bool AllFinite() const {
    for (const TSkelAnim& a : doc.SkelAnims)
      for (const TAniFrames& t : a.Frames)
        for (const TAniFrame& e : t)
          for (int i = 0; i < 3; ++i)
            if (!std::isfinite(e.Position[i]) || !std::isfinite(e.Rotation[i])) return false;
    return true;
  }
};

TFakeHost::TAnswer Text(const std::string& t) {
  TFakeHost::TAnswer a;
  a.Text = t;
  return a;
}

// Answer for dialogs with list choices. What the indices select depends on the dialog that takes
// the answer; the scaling dialog also reads the factor from Value.
TFakeHost::TAnswer Choice(int32_t i, int32_t i2 = 0, int32_t i3 = 0, float value = 0) {
  TFakeHost::TAnswer a;
  a.Index = i;
  a.Index2 = i2;
  a.Index3 = i3;
  a.Value = value;
  return a;
}

// Compares element by element, since matrices rebuilt from angles differ by rounding. The message
// names the element that is off.
void ExpectMatrixNear(const TMatrix& a, const TMatrix& b, float tol = 1e-4f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], tol) << "row " << r << " col " << c;
}

// Matrices act on row vectors here, so the translation sits in the last row.
TAffineVector Row3(const TMatrix& m) {
  return {m[3][0], m[3][1], m[3][2]};
}

}  // namespace

// ---- Frames ----

TEST_F(SkelView, CloningRowsTwoAndFourMarksTheCopiesWithAPlus) {
  Chain(2);
  Anim("Main", 5);
  Show(0);
  SelectFrames({1, 3});
  ASSERT_TRUE(view.CloneFrames());
  EXPECT_EQ(frames.Captions(), (std::vector<std::string>{"1", "2", "2+", "3", "4", "4+", "5"}));
  ASSERT_EQ(doc.SkelAnims[0].Frames.size(), 7u);
  // Each copy lands right behind its source. The copy of row 1 is at 2, which pushes the old row 3
  // to 4 and puts its copy at 5.
  EXPECT_EQ(doc.SkelAnims[0].Frames[2][1].Position, doc.SkelAnims[0].Frames[1][1].Position);
  EXPECT_EQ(doc.SkelAnims[0].Frames[5][1].Position, doc.SkelAnims[0].Frames[4][1].Position);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Clone frames"});
}

TEST_F(SkelView, DeletingFramesKeepsOneFrameAndRefusesTheLastReferenceFrame) {
  struct Case {
    int anim, frameCount;
    std::vector<int> rows;
    size_t framesLeft;
    size_t undoPoints;
    int beeps;
  };
  // Columns: animation, its frame count, selected rows, then the expected frames left, undo points
  // and beeps. A refused delete beeps, while an empty selection does nothing silently.
  const Case cases[] = {
      {1, 3, {0, 1, 2}, 1, 1, 0},  // every row: the first row stays
      {1, 3, {1}, 2, 1, 0},
      {0, 1, {0}, 1, 0, 1},  // the reference animation's only frame
      {1, 3, {}, 3, 0, 0},   // nothing selected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "anim " << c.anim << " rows " << c.rows.size());
    // The fixture lives through the whole loop, so animations, undo history and beeps are reset by
    // hand for each case.
    doc.SkelAnims.clear();
    doc.Undo.ClearUndoHistory();
    host.Beeps = 0;
    Chain(1);
    // When the reference animation is the one tested it gets the case's frame count; otherwise two
    // frames, so that it plays no part in the result.
    Anim("Main", c.anim == 0 ? c.frameCount : 2);
    Anim("Walk", c.frameCount);
    Show(c.anim);
    for (int r : c.rows) frames.SetSelected(r, true);
    view.DeleteFrames();
    EXPECT_EQ(doc.SkelAnims[static_cast<size_t>(c.anim)].Frames.size(), c.framesLeft);
    EXPECT_EQ(frames.Count(), static_cast<int32_t>(c.framesLeft));
    EXPECT_EQ(UndoCaptions().size(), c.undoPoints);
    EXPECT_EQ(host.Beeps, c.beeps);
  }
}

TEST_F(SkelView, MovingFramesKeepsABlockTogetherAndSelected) {
  struct Case {
    bool up;
    std::vector<int> rows;
    std::vector<std::string> captions;
    std::vector<bool> selected;
    bool changed;
  };
  // Selected rows move one place and keep their order. Moving rows 2 and 3 up turns 1 2 3 4 into 1
  // 3 2 4 and then 1 3 4 2. A block already at the edge stays as it is, and its rows must not swap
  // among themselves.
  const Case cases[] = {
      {true, {0, 1}, {"1", "2", "3", "4"}, {true, true, false, false}, false},
      {true, {2, 3}, {"1", "3", "4", "2"}, {false, true, true, false}, true},
      {false, {0, 1}, {"3", "1", "2", "4"}, {false, true, true, false}, true},
      {false, {2, 3}, {"1", "2", "3", "4"}, {false, false, true, true}, false},
      {true, {1, 3}, {"2", "1", "4", "3"}, {true, false, true, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.up ? "up" : "down") << " " << c.rows[0]);
    doc.SkelAnims.clear();
    doc.Undo.ClearUndoHistory();
    Chain(1);
    Anim("Main", 4);
    Show(0);
    for (int r : c.rows) frames.SetSelected(r, true);
    // Kept from before the move because the captions name the old rows: caption "3" now in row 1
    // means that row must hold the old frame with index 2.
    const TSkelAnim before = doc.SkelAnims[0];
    EXPECT_EQ(c.up ? view.MoveFramesUp() : view.MoveFramesDown(), c.changed);
    EXPECT_EQ(frames.Captions(), c.captions);
    EXPECT_EQ(frames.SelectedFlags(), c.selected);
    // The frames went where their captions went.
    for (int r = 0; r < 4; ++r)
      EXPECT_EQ(
          doc.SkelAnims[0].Frames[static_cast<size_t>(r)][0].Position,
          before.Frames[static_cast<size_t>(std::stoi(c.captions[static_cast<size_t>(r)]) - 1)][0]
              .Position);
    // A move that changes nothing must not leave an undo point, or the user would undo a step
    // without effect.
    EXPECT_EQ(UndoCaptions().size(), c.changed ? 1u : 0u);
    if (c.changed) {
      EXPECT_EQ(UndoCaptions()[0], c.up ? "Move skeleton frames up" : "Move skeleton frames down");
    }
  }
}

TEST_F(SkelView, MovingFramesKeepsTheCurrentFrameOnItsFrameWithoutATreeSelection) {
  Chain(1);
  Anim("Main", 2);
  Anim("Walk", 4);
  Show(1);
  frames.SetSelected(2, true);
  // The current frame counts through all animations. Main has 2 frames, so row 2 of Walk is frame
  // 4, and after the move up it is 3.
  doc.CurFrame = 2 + 2;  // the row being moved
  view.MoveFramesUp();   // no bone selected: the current frame goes with its frame
  EXPECT_EQ(doc.CurFrame, 2 + 1);
  EXPECT_EQ(host.Beeps, 1);  // and the tree got its top node
  doc.CurFrame = 2 + 3;      // a frame no row passes
  // The first move left the top node selected, so the selection is cleared to reach the same path
  // again. This time rows 1 and 2 swap, and row 3 with the current frame is not touched.
  tree.Sel = -1;
  view.MoveFramesDown();
  EXPECT_EQ(doc.CurFrame, 2 + 3);
  view.MoveFramesUp();  // with a tree selection: the first selected row
  EXPECT_EQ(doc.CurFrame, 2 + 1);
}

TEST_F(SkelView, CopyingFramesAppendsThemInRowOrder) {
  Chain(1);
  Anim("Main", 3);
  Anim("Empty", 0);
  Show(0);
  // The rows are given in reverse on purpose: the copies must arrive as frames 0 and 2, in row
  // order and not in the order of selection.
  SelectFrames({2, 0});
  host.Answers.push_back(Choice(0));
  ASSERT_TRUE(view.CopyFramesToAnimation());
  // The dialog offers the animations other than the source, so choice 0 means the document's
  // animation 1. An index into the dialog's list can't be used as an animation index directly.
  EXPECT_EQ(host.Asked.back().Items, "Empty\r\n");
  ASSERT_EQ(doc.SkelAnims[1].Frames.size(), 2u);
  EXPECT_EQ(doc.SkelAnims[1].Frames[0][0].Position, doc.SkelAnims[0].Frames[0][0].Position);
  EXPECT_EQ(doc.SkelAnims[1].Frames[1][0].Position, doc.SkelAnims[0].Frames[2][0].Position);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Copy frames"});
  // Cancel: nothing.
  EXPECT_FALSE(view.CopyFramesToAnimation());
  // The single queued answer was used up by the first copy, so the second dialog counts as
  // cancelled and adds no undo point.
  EXPECT_EQ(UndoCaptions().size(), 1u);
}

TEST_F(SkelView, ReportMovedBonesCountsAndMarks) {
  Chain(3);
  Anim("Main", 1);
  doc.SkelAnims.push_back(doc.SkelAnims[0]);
  doc.SkelAnims[1].Frames.push_back(doc.SkelAnims[1].Frames[0]);
  // Only the last bone of the chain is turned, in the second frame. It has no children that could
  // be carried along, so one bone counts as rotated and none as moved.
  doc.SkelAnims[1].Frames[1][2].Rotation[1] += 0.5f;
  Show(1);
  std::vector<int32_t> marked;
  struct Case {
    bool rotated;
    std::string text;
    std::vector<int32_t> marked;
  };
  // The flag decides which group is listed in brackets and returned as marked: false lists the
  // moved bones, here none, and true the rotated ones, here bone 2. The counts are the same both
  // ways.
  for (const Case& c : {Case{false, "Moved bones: 0 [] Roteted bones: 1 Both: 1", {}},
                        Case{true, "Moved bones: 0 Roteted bones: 1 [2] Both: 1", {2}}}) {
    ASSERT_TRUE(view.ReportMovedBones(3, c.rotated, marked));
    EXPECT_EQ(host.Status[3], c.text);
    EXPECT_EQ(marked, c.marked);
  }
  EXPECT_FALSE(view.ReportMovedBones(2, true, marked));
  EXPECT_EQ(host.Beeps, 1);
  // The report only reads the document, so it must not add an undo point.
  EXPECT_TRUE(UndoCaptions().empty());
}

// ---- Animations ----

TEST_F(SkelView, RenamingAnimationsAsksAgainForATakenName) {
  Chain(1);
  Anim("Walk", 1);
  Anim("Run", 1);
  Show(0);
  // "walk" differs only in case from the name in use: asked again; then "RUN" is another's.
  host.Answers = {Text("walk"), Text("RUN"), Text("Jog")};
  ASSERT_TRUE(view.RenameAnimation());
  // One command asks until the name is free, and the two refused names leave no undo point behind.
  EXPECT_EQ(host.Asked.size(), 3u);
  EXPECT_EQ(doc.SkelAnims[0].Name, "Jog");
  EXPECT_EQ(anims.Caption(0), "Jog");
  EXPECT_EQ(anims.FirstSelected(), 0);
  // Its own name: accepted with an undo point.
  host.Answers = {Text("Jog")};
  EXPECT_TRUE(view.RenameAnimation());
  EXPECT_EQ(UndoCaptions(),
            (std::vector<std::string>{"Rename the animation", "Rename the animation"}));
  // Cancel beeps.
  EXPECT_FALSE(view.RenameAnimation());
  EXPECT_EQ(host.Beeps, 1);
}

TEST_F(SkelView, DeletingTheLastCurrentAnimationSelectsTheOneBefore) {
  Chain(1);
  Anim("A", 1);
  Anim("B", 3);
  Anim("C", 2);
  Show(2);
  ASSERT_TRUE(view.DeleteAnimation());
  // With index 2 gone the selection falls back to index 1, and the frame list must change to the
  // three frames of that animation.
  EXPECT_EQ(doc.CurAnim, 1);
  EXPECT_EQ(anims.FirstSelected(), 1);
  EXPECT_EQ(frames.Captions(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(frames.SelectedFlags(), (std::vector<bool>{true, false, false}));
  // The current frame becomes the first frame of B. A has one frame before it, so its number is 1.
  EXPECT_EQ(doc.CurFrame, 1);

  // The list is cut behind the view's back, so the page has to be filled again. A lone animation
  // can't be deleted.
  doc.SkelAnims.resize(1);
  Show(0);
  EXPECT_FALSE(view.DeleteAnimation());
  EXPECT_EQ(host.Beeps, 1);
}

TEST_F(SkelView, AnimationCommandsRefuseWithoutChanges) {
  Chain(1);
  Anim("A", 1);
  Anim("B", 1);
  Show(0);
  EXPECT_FALSE(view.MoveAnimationUp());  // the first one
  // The list selection and the current animation are set together, as the page would do it; the
  // move must later carry both along to row 0.
  anims.SelectOnly(1);
  doc.CurAnim = 1;
  EXPECT_FALSE(view.MoveAnimationDown());  // the last one
  EXPECT_EQ(host.Beeps, 2);
  EXPECT_TRUE(view.MoveAnimationUp());
  EXPECT_EQ(doc.SkelAnims[0].Name, "B");
  EXPECT_EQ(anims.FirstSelected(), 0);
  EXPECT_EQ(doc.CurAnim, 0);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Move animation up"});
  // Mode 7 is no mode; the interval keeps to 1..100000.
  EXPECT_TRUE(SetAnimationMode(skel, 0, 6));
  // The call reports success although the mode stays at 6. False is returned for an animation that
  // does not exist, as with index 5 below.
  EXPECT_TRUE(SetAnimationMode(skel, 0, 7));
  EXPECT_EQ(doc.SkelAnims[0].Mode, 6);
  EXPECT_FALSE(SetAnimationInterval(skel, 5, 10));
  EXPECT_TRUE(SetAnimationInterval(skel, 0, 0));
  EXPECT_EQ(doc.SkelAnims[0].Interval, 100);
  // The combo uses only the low bits: 0x83 selects entry 3. The value 9 has no entry and leaves
  // the previous choice.
  view.SetAnimModeCombo(0x80 | 3);
  EXPECT_EQ(modes.Current, 3);
  view.SetAnimModeCombo(9);
  EXPECT_EQ(modes.Current, 3);
}

// ---- Bones ----

TEST_F(SkelView, AddingBonesUnderTheSelectedNode) {
  Chain(3);
  Anim("Main", 2);
  Show(0);
  EXPECT_FALSE(view.AddBone());  // no node selected: the top node is, with a beep
  EXPECT_EQ(host.Beeps, 1);
  // The refused call above has selected the top node, so this one succeeds and adds a root bone.
  // The refusal itself leaves no undo point.
  ASSERT_TRUE(view.AddBone());
  EXPECT_EQ(doc.SkelBones.back().Parent, -1);
  tree.SelectData(2);
  ASSERT_TRUE(view.AddBone());
  EXPECT_EQ(doc.SkelBones.back().Parent, 2);
  EXPECT_EQ(doc.SkelBones.back().Name, "Bone2");
  // Three bones plus two new ones: every track must grow with the bone list, because elements are
  // found by bone index.
  for (const TAniFrames& t : doc.SkelAnims[0].Frames) EXPECT_EQ(t.size(), 5u);
  EXPECT_EQ(UndoCaptions(), (std::vector<std::string>{"Add a new bone", "Add a new bone"}));
}

TEST_F(SkelView, RenamingABoneAsksAgainWithTheEnteredText) {
  Chain(3);
  Anim("Main", 1);
  Show(0);
  tree.SelectData(1);
  host.Answers = {Text("B2"), Text("Arm")};
  ASSERT_TRUE(view.RenameBone());
  ASSERT_EQ(host.Asked.size(), 2u);
  // "B2" belongs to another bone, so the dialog opens again with the refused text for the user to
  // edit.
  EXPECT_EQ(host.Asked[1].Text, "B2");
  EXPECT_EQ(doc.SkelBones[1].Name, "Arm");
  // The node text is the name followed by the bone's ID, and it has to be refreshed with the
  // rename.
  EXPECT_EQ(tree.Nodes[static_cast<size_t>(tree.Sel)].Text, "Arm ( 1 )");
  host.Answers = {Text("Arm")};
  EXPECT_TRUE(view.RenameBone());
  EXPECT_EQ(UndoCaptions().size(), 2u);
}

TEST_F(SkelView, DeletingABoneTakesItsSubtreeAndItsReferences) {
  Chain(4);
  Anim("Main", 2);
  Anim("Walk", 3);
  // This track ends after bone 1 although bones 1 to 3 go. Only its one existing element may be
  // erased, not positions past its end.
  doc.SkelAnims[1].Frames[2].resize(2);  // a short track loses what it holds
  TMeshA mesh;
  mesh.Points = {Point(0, 0, 0, 0), Point(1, 0, 0, 1), Point(2, 0, 0, 3)};
  // The outer index is the weight slot and the inner one the point. Slot 0 ties point 1 to bone 2
  // and slot 1 ties it to bone 1; both bones go, so both entries must become -1.
  mesh.BoneWeights = {{{0, 1}, {2, 0.5f}, {3, 1}}, {{0, 0}, {1, 0.5f}, {0, 0}}};
  doc.MeshA1.push_back(mesh);
  Show(0);
  tree.SelectData(1);
  ASSERT_TRUE(view.DeleteBone());
  ASSERT_EQ(doc.SkelBones.size(), 1u);
  for (const TSkelAnim& a : doc.SkelAnims)
    for (const TAniFrames& t : a.Frames) EXPECT_EQ(t.size(), 1u);
  const TMeshA& m = doc.MeshA1[0];
  // References to the remaining bone 0 stay, while those to bone 1 and to its descendant 3 become
  // -1, so no point names a bone that is gone.
  EXPECT_EQ(int16_t{m.Points[0].Bone}, 0);
  EXPECT_EQ(int16_t{m.Points[1].Bone}, -1);
  EXPECT_EQ(int16_t{m.Points[2].Bone}, -1);
  EXPECT_EQ(m.BoneWeights[0][1].BoneID, -1);
  EXPECT_EQ(m.BoneWeights[1][1].BoneID, -1);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Delete a bone"});

  // One bone left: refused. The top node asks first.
  tree.SelectData(0);
  EXPECT_FALSE(view.DeleteBone());
  EXPECT_EQ(host.Beeps, 1);
  tree.SelectTop();
  // The top node stands for the whole skeleton, so the command asks before it acts. The answer no
  // leaves bones and undo history as they were.
  host.YesNo = {false};
  EXPECT_FALSE(view.DeleteBone());
  EXPECT_EQ(host.Questions.back(), "Delete all bones ?");
  EXPECT_EQ(UndoCaptions().size(), 1u);
}

// Every other bone keeps its name whichever bone goes, the bones before it (which keep their
// places in the list) as well as those behind it: in the list, in the tree and in the saved file.
TEST_F(SkelView, DeletingAnyBoneKeepsTheNamesOfTheOthersInTheTreeAndTheFile) {
  // A chain B0 - B1 - B2 - B3 and a second one C0 - C1 behind it.
  const TSkelBones bones = {Bone("B0", 0, -1), Bone("B1", 1, 0),  Bone("B2", 2, 1),
                            Bone("B3", 3, 2),  Bone("C0", 4, -1), Bone("C1", 5, 4)};
  // The first bone that stays behind each bone's subtree.
  const int32_t subtreeEnd[] = {4, 4, 4, 4, 6, 6};
  const TMeshA mesh =
      TexturedMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {Trig(0, 1, 2)});
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (int32_t deleted = 0; deleted < 6; ++deleted) {
    SCOPED_TRACE("deleting " + bones[static_cast<size_t>(deleted)].Name);
    // Everything the delete touches is set up again, so each round starts from the same six bones.
    doc.MeshA1 = {mesh};
    doc.MeshCur = 0;
    doc.SkelBones = bones;
    doc.SkelAnims.clear();
    Anim("Main", 2);
    Show(0);
    tree.SelectData(deleted);
    ASSERT_TRUE(view.DeleteBone());

    // Both chains lie in the list parent before child, so a subtree is one run of rows. Deleting
    // B1 removes rows 1 to 3 and leaves B0, C0 and C1.
    std::vector<std::string> kept, shown, names;
    for (int32_t b = 0; b < 6; ++b)
      if (b < deleted || b >= subtreeEnd[deleted])
        kept.push_back(bones[static_cast<size_t>(b)].Name);
    for (const TSkelBone& b : doc.SkelBones) names.push_back(b.Name);
    EXPECT_EQ(names, kept);
    // Node 0 is the top node and has no bone, so the comparison starts at 1.
    for (size_t n = 1; n < tree.Nodes.size(); ++n) shown.push_back(tree.Nodes[n].Text);
    std::vector<std::string> expectedShown;
    // The IDs close up after the delete while the names stay: with B1 gone, C0 is shown as "C0 ( 1
    // )".
    for (size_t i = 0; i < kept.size(); ++i)
      expectedShown.push_back(kept[i] + " ( " + std::to_string(i) + " )");
    EXPECT_EQ(shown, expectedShown);

    const std::string file = QDir(dir.path()).filePath("chain.vxm").toStdString();
    TFileDispatch save(doc, host);
    ASSERT_TRUE(save.SaveToFile(file)) << save.LastError;
    // The file is read into a fresh document with its own host, so the names compared can only
    // come from the file.
    TDocument again;
    TFakeHost quiet;
    TFileDispatch open(again, quiet);
    ASSERT_TRUE(open.OpenFile1(file, false, "", false)) << open.LastError;
    names.clear();
    for (const TSkelBone& b : again.SkelBones) names.push_back(b.Name);
    EXPECT_EQ(names, kept);
  }
}

TEST_F(SkelView, WeightEntriesOutsideTheBonesBecomeEmpty) {
  TMeshA mesh;
  mesh.BoneWeights = {{{5, 0.5f}, {-1, 0.25f}, {2, 1}, {0, 0}}};
  // The limit is inclusive: with 2, the entry for bone 2 stays, while 5 and -1 lose their weight.
  // The result tells whether something was cleared, so a second pass returns false.
  EXPECT_TRUE(ClearInvalidBoneWeights(mesh, 2));
  const TVertexBoneWeightAs& l = mesh.BoneWeights[0];
  EXPECT_EQ(l[0].BoneID, 0);
  EXPECT_EQ(l[0].Weight, 0);
  EXPECT_EQ(l[1].Weight, 0);
  EXPECT_EQ(l[2].BoneID, 2);
  EXPECT_EQ(l[2].Weight, 1);
  EXPECT_FALSE(ClearInvalidBoneWeights(mesh, 2));
}

TEST_F(SkelView, DroppingABoneKeepsThePoseTheKeysAskFor) {
  // 0 - 1 - 2 - 3 and 0 - 4; bone 3 moves under bone 4.
  struct Case {
    bool alt, ctrl;
  };
  // Without keys the stored position and angles stay, so the bone follows its new parent. Alt
  // keeps the model-space pose. Ctrl keeps the model-space orientation and the offset from the
  // parent, and it wins when both keys are held.
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "alt " << c.alt << " ctrl " << c.ctrl);
    doc.SkelAnims.clear();
    doc.Undo.ClearUndoHistory();
    Chain(4);
    doc.SkelBones.push_back(Bone("Hand", 4, 0));
    Anim("Main", 2);
    Anim("Walk", 3);
    // Gives the new parent a pose of its own in one frame of the second animation. A conversion
    // worked out once and used for all frames would fail there.
    doc.SkelAnims[1].Frames[1][4].Rotation = {0.3f, -0.7f, 1.1f};
    doc.SkelAnims[1].Frames[1][4].Position = {0.5f, 2, -1};
    Show(0);
    tree.SelectData(3);
    // The poses are taken before the drop, since afterwards the bone has another parent and may
    // have another index.
    std::vector<TMatrix> before, oldParent;
    std::vector<TAniFrame> elems;
    for (int a = 0; a < 2; ++a)
      for (int f = 0; f < static_cast<int>(doc.SkelAnims[static_cast<size_t>(a)].Frames.size());
           ++f) {
        before.push_back(Model(a, f, 3));
        oldParent.push_back(Model(a, f, 2));
        elems.push_back(doc.SkelAnims[static_cast<size_t>(a)].Frames[static_cast<size_t>(f)][3]);
      }
    ASSERT_TRUE(view.DropBone(true, 4, 3, false, c.ctrl, c.alt));
    // Normal form: the moved bone now follows its new parent.
    const int32_t moved = skel.IndexOfBoneName("B3");
    // Looked up by name because the drop may reorder the list. The old indices 3 and 4 can't be
    // relied on here.
    const int32_t hand = skel.IndexOfBoneName("Hand");
    ASSERT_GE(moved, 0);
    EXPECT_EQ(doc.SkelBones[static_cast<size_t>(moved)].Parent,
              doc.SkelBones[static_cast<size_t>(hand)].ID);
    EXPECT_EQ(tree.SelectedData(), doc.SkelBones[static_cast<size_t>(moved)].ID);
    // Runs through the saved poses in the order they were stored, so both loops must nest in the
    // same way: animation first, then frame.
    size_t k = 0;
    for (int a = 0; a < 2; ++a)
      for (int f = 0; f < static_cast<int>(doc.SkelAnims[static_cast<size_t>(a)].Frames.size());
           ++f, ++k) {
        const TMatrix now = Model(a, f, moved);
        const TAniFrame& e = doc.SkelAnims[static_cast<size_t>(a)]
                                 .Frames[static_cast<size_t>(f)][static_cast<size_t>(moved)];
        if (c.ctrl) {
          // The model-space orientation and the offset from the parent stay.
          for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) EXPECT_NEAR(now[r][col], before[k][r][col], 1e-4f);
          // Offsets are compared in model space, each one from the parent of its time: bone 2
          // before the drop, Hand after it.
          const TAffineVector offBefore = VectorSubtract(Row3(before[k]), Row3(oldParent[k]));
          const TAffineVector offNow = VectorSubtract(Row3(now), Row3(Model(a, f, hand)));
          ExpectNear(offNow, offBefore, 1e-4f);
        } else if (c.alt) {
          ExpectMatrixNear(now, before[k]);
        } else {
          EXPECT_EQ(e.Position, elems[k].Position);
          EXPECT_EQ(e.Rotation, elems[k].Rotation);
        }
      }
    EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Move bone"});
    EXPECT_TRUE(AllFinite());
  }
}

TEST_F(SkelView, CopyingABoneCopiesItsSubtreeUnderTheTarget) {
  Chain(4);
  doc.SkelBones[3].Name = "Finger12";
  Anim("Main", 2);
  Show(0);
  tree.SelectData(1);
  // Target -2 is the top node. The flags that follow the dragged bone are copy, Ctrl and Alt.
  ASSERT_TRUE(view.DropBone(true, -2, 1, true, false, true));
  ASSERT_EQ(doc.SkelBones.size(), 7u);
  // Copies of B1, B2, Finger12 under the top node, named from their names without digits and
  // the first free numbers.
  const int32_t c1 = skel.IndexOfBoneName("B3"), c2 = skel.IndexOfBoneName("B4");
  // The digits are cut off before a free number is sought: "Finger12" becomes "Finger1". B1
  // becomes "B3", as B1 and B2 are taken and the old B3 was renamed above, and B2 then becomes
  // "B4".
  const int32_t c3 = skel.IndexOfBoneName("Finger1");
  ASSERT_GE(c1, 0);
  ASSERT_GE(c2, 0);
  ASSERT_GE(c3, 0);
  EXPECT_EQ(doc.SkelBones[static_cast<size_t>(c1)].Parent, -1);
  EXPECT_EQ(doc.SkelBones[static_cast<size_t>(c2)].Parent,
            doc.SkelBones[static_cast<size_t>(c1)].ID);
  EXPECT_EQ(doc.SkelBones[static_cast<size_t>(c3)].Parent,
            doc.SkelBones[static_cast<size_t>(c2)].ID);
  // The originals stay; the copy of bone 1 keeps its model-space pose as a root (Alt).
  EXPECT_EQ(doc.SkelBones[1].Parent, 0);
  for (int f = 0; f < 2; ++f) ExpectMatrixNear(Model(0, f, c1), Model(0, f, 1));
  for (const TAniFrames& t : doc.SkelAnims[0].Frames) EXPECT_EQ(t.size(), 7u);
  EXPECT_EQ(tree.SelectedData(), doc.SkelBones[static_cast<size_t>(c1)].ID);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Copy bones"});
}

TEST_F(SkelView, DropsThatCannotBeDoneBeepAndChangeNothing) {
  Chain(4);
  Anim("Main", 1);
  Show(0);
  tree.SelectData(3);
  const TSkelBones bones = doc.SkelBones;
  struct Case {
    bool hasNodes;
    int32_t target, dragged;
  };
  // Each case gives whether the tree has nodes, the target and the dragged bone. A bone can't go
  // under its own descendant or onto itself, as that would close a loop of parents. The last two
  // fail for a tree without nodes and for a target that does not exist.
  for (const Case c : {Case{true, 3, 1}, Case{true, 2, 2}, Case{true, 3, 0}, Case{false, 1, 2},
                       Case{true, 9, 2}}) {
    EXPECT_FALSE(view.DropBone(c.hasNodes, c.target, c.dragged, true, false, false));
  }
  EXPECT_EQ(host.Beeps, 5);
  EXPECT_EQ(doc.SkelBones.size(), bones.size());
  EXPECT_TRUE(UndoCaptions().empty());
  // Onto the top node: a root bone.
  EXPECT_TRUE(view.DropBone(true, -2, 2, false, false, false));
  EXPECT_EQ(doc.SkelBones[static_cast<size_t>(skel.IndexOfBoneName("B2"))].Parent, -1);
}

TEST_F(SkelView, ScalingPositionsByType) {
  // 0 - 1 - 2 and 0 - 3; the current bone is 1.
  struct Case {
    int type;
    std::vector<bool> refScaled;  // per bone, in the reference frame
    bool otherFramesScaled;       // the same bones in the other frames
    std::string caption;
  };
  // The types come in pairs: 0 and 1 scale all bones, 2 and 3 the current bone, 4 and 5 the
  // current bone with its descendants. The odd type of each pair also covers the frames other than
  // the reference frame.
  const Case cases[] = {
      {0, {true, true, true, true}, false, "Skale skeleton to 2.00"},
      {1, {true, true, true, true}, true, "Skale skeleton to 2.00"},
      {2, {false, true, false, false}, false, "Skale skeleton to 2.00"},
      {3, {false, true, false, false}, true, "Skale skeleton to 2.00"},
      {4, {false, true, true, false}, false, "Skale current and child bones to 2.00"},
      {5, {false, true, true, false}, true, "Skale current and child bones to 2.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    doc.SkelAnims.clear();
    doc.Undo.ClearUndoHistory();
    Chain(3);
    doc.SkelBones.push_back(Bone("B3", 3, 0));
    Anim("Main", 2);
    Anim("Walk", 2);
    const TSkelAnims before = doc.SkelAnims;
    // Type and factor are passed directly, so no dialog is needed and only the current bone has to
    // be set.
    doc.CurBoneID = 1;
    ASSERT_TRUE(view.ScaleSkeleton(c.type, 2));
    for (size_t a = 0; a < 2; ++a)
      for (size_t f = 0; f < 2; ++f)
        for (size_t b = 0; b < 4; ++b) {
          const bool ref = a == 0 && f == 0;
          // For type 4, bone 2 goes from (1, 0.5, 0) to (2, 1, 0) in the reference frame and keeps
          // its position in the other frames.
          const bool scaled = c.refScaled[b] && (ref || c.otherFramesScaled);
          const TAffineVector want =
              VectorScale(before[a].Frames[f][b].Position, scaled ? 2.f : 1.f);
          EXPECT_EQ(doc.SkelAnims[a].Frames[f][b].Position, want) << a << " " << f << " " << b;
          EXPECT_EQ(doc.SkelAnims[a].Frames[f][b].Rotation, before[a].Frames[f][b].Rotation);
        }
    EXPECT_EQ(UndoCaptions(), std::vector<std::string>{c.caption});
  }
}

TEST_F(SkelView, ScalingTakesOnlyFactorsTheDialogAllows) {
  Chain(2);
  Anim("Main", 1);
  Show(0);
  tree.SelectTop();
  struct Case {
    float factor;
    bool ok;
  };
  // Both limits are allowed, and so is zero. NaN needs a check of its own kind, since comparisons
  // with it are false, and once multiplied in it would spread to the positions.
  for (const Case c : {Case{0, true}, Case{-1000000, true}, Case{1000000, true}, Case{NAN, false},
                       Case{INFINITY, false}, Case{2e6f, false}}) {
    host.Answers = {Choice(1, 0, 0, c.factor)};
    EXPECT_EQ(view.ScaleSkeleton(), c.ok) << c.factor;
    EXPECT_TRUE(AllFinite());
  }
  EXPECT_EQ(host.Beeps, 3);
  // The refused factors come last and add no undo point, so the newest caption is still that of
  // the last accepted factor.
  EXPECT_EQ(UndoCaptions().back(), "Skale skeleton to 1000000.00");
}

TEST_F(SkelView, ReferencePoseMovesWeightedPointsByTheirWeightedBones) {
  Chain(2);
  Anim("Main", 2);  // a single animation: the current one is tested, not a second one
  TMeshA mesh;
  mesh.Points = {Point(1, 2, 3, 0), Point(-1, 0.5f, 2, 1)};
  // Point 0 follows bone 0 by 0.25 and bone 1 by 0.75. Point 1 follows bone 1 alone, as its second
  // slot has weight 0.
  mesh.BoneWeights = {{{0, 0.25f}, {1, 1}}, {{1, 0.75f}, {0, 0}}};
  doc.MeshA1.push_back(mesh);
  // A mesh without weight lists: its points follow the single bone stored in each point.
  TMeshA plain;
  plain.Points = {Point(0.5f, 0.5f, 0.5f, 1), Point(0, 0, 0, 7)};
  doc.MeshA1.push_back(plain);
  Show(0);
  frames.SetSelected(1, true);
  // Takes a point from model space into the bone's reference space and back out through the new
  // pose. With row vectors the left matrix acts first, so the inverse stands on the left.
  const auto moveOf = [&](int b) {
    return MatrixMultiply(MatrixInvert(Model(0, 0, b)), Model(0, 1, b));
  };
  // These moves must be worked out before the command runs, because it overwrites the reference
  // frame they start from.
  const TMatrix m0 = moveOf(0), m1 = moveOf(1);
  const TAffineVector p0 = mesh.Points[0].Position();
  const TAffineVector want0 = VectorAdd(VectorScale(VectorTransform(p0, m0), 0.25f),
                                        VectorScale(VectorTransform(p0, m1), 0.75f));
  const TAffineVector want1 = VectorTransform(mesh.Points[1].Position(), m1);
  const TAffineVector wantPlain = VectorTransform(plain.Points[0].Position(), m1);
  const TAniFrames pose = doc.SkelAnims[0].Frames[1];
  ASSERT_TRUE(view.SetFrameAsReferencePose());
  ExpectNear(doc.MeshA1[0].Points[0].Position(), want0, 1e-4f);
  ExpectNear(doc.MeshA1[0].Points[1].Position(), want1, 1e-4f);
  ExpectNear(doc.MeshA1[1].Points[0].Position(), wantPlain, 1e-4f);
  ExpectNear(doc.MeshA1[1].Points[1].Position(), {0, 0, 0});  // bone 7 is none: left alone
  EXPECT_EQ(host.Beeps, 1);
  // The chosen pose has become the reference frame, so the mesh and frame 0 fit together again.
  for (size_t b = 0; b < 2; ++b)
    EXPECT_EQ(doc.SkelAnims[0].Frames[0][b].Position, pose[b].Position);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Change reference position."});

  // The reference frame itself is refused.
  frames.SelectOnly(0);
  EXPECT_FALSE(view.SetFrameAsReferencePose());
  EXPECT_EQ(UndoCaptions().size(), 1u);
}

TEST_F(SkelView, MatrixCheckReadsTheGlobalFrameInItsAnimation) {
  Chain(2);
  Anim("Main", 2);
  Anim("Walk", 3);
  doc.SkelAnims[1].Frames[1][1].Position = {7, 8, 9};
  doc.CurAnim = 1;
  // Main has 2 frames, so global frame 3 is frame 1 of Walk. Used as an index within Walk, 3 would
  // lie past its end.
  doc.CurFrame = 2 + 1;
  doc.CurBoneID = 1;
  TMatrix m;
  std::string text;
  ASSERT_TRUE(view.CheckBoneMatrix(false, m, text));
  ExpectMatrixNear(m, Model(1, 1, 1));
  ASSERT_TRUE(view.CheckBoneMatrix(true, m, text));
  EXPECT_EQ(text, skel.FrameText(1, 1));
  // The document has 5 frames in all, so 99 belongs to no animation and the check must refuse it.
  doc.CurFrame = 99;
  EXPECT_FALSE(view.CheckBoneMatrix(false, m, text));
}

TEST_F(SkelView, CentringABoneIsAnUndoablePoseEdit) {
  Chain(3);
  Anim("Main", 2);
  Show(0);
  tree.SelectData(2);
  doc.CurBoneID = 2;
  doc.CurFrame = 1;
  TMatrix placed;
  ASSERT_TRUE(view.SetCurBoneToPoint({3, -2, 5}, placed));
  const TMatrix m = Model(0, 1, 2);
  ExpectNear(Row3(m), {3, -2, 5}, 1e-4f);
  // The bone ends up with no rotation in model space, although its parents are turned. Its stored
  // angles therefore have to cancel those of the chain above it.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r][c], r == c ? 1.f : 0.f, 1e-4f);
  ExpectMatrixNear(placed, m);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Move/rotate a bone"});
  ASSERT_TRUE(doc.Undo.UndoStep());
  // After the undo the bone must be away from the point again, which shows that the edit went
  // through the history.
  EXPECT_NE(Row3(Model(0, 1, 2)), Row3(m));
  // A root bone only beeps.
  doc.CurBoneID = 0;
  EXPECT_FALSE(view.SetCurBoneToPoint({1, 1, 1}, placed));
  EXPECT_EQ(host.Beeps, 1);
}

TEST_F(SkelView, NumericPoseEditAddsOneUndoPointPerSelection) {
  Chain(2);
  Anim("Main", 2);
  doc.CurBoneID = 1;
  doc.CurFrame = 1;
  // The flag is read and cleared by the edit: the first call adds an undo point, the second finds
  // it cleared and only changes the pose. Dragging a value thus makes one undo step.
  bool armed = true;
  TMatrix r;
  MatrixFromPositionAngles({0, 0, 0}, {0.2f, 0.3f, -0.4f}, r);
  ASSERT_TRUE(view.EditBonePose(r, {1, 2, 3}, armed));
  ASSERT_TRUE(view.EditBonePose(r, {4, 5, 6}, armed));
  EXPECT_FALSE(armed);
  EXPECT_EQ(UndoCaptions(), std::vector<std::string>{"Move/rotate a bone"});
  const TAniFrame& e = doc.SkelAnims[0].Frames[1][1];
  EXPECT_EQ(e.Position, (TAffineVector{4, 5, 6}));
  // The angles are recovered from the matrix, hence the tolerance, while the position is passed on
  // as given and compared exactly.
  ExpectNear(e.Rotation, {0.2f, 0.3f, -0.4f}, 1e-5f);
  doc.CurBoneID = -1;
  EXPECT_FALSE(view.EditBonePose(r, {0, 0, 0}, armed));
}

TEST_F(SkelView, SpreadAndCopyOfBoneElements) {
  Chain(3);
  Anim("Main", 2);
  Show(0);
  tree.SelectData(1);
  EXPECT_FALSE(view.SetMatrixToAllAnimations());  // one animation
  Anim("Walk", 2);
  Show(0);
  tree.SelectData(1);
  host.Answers = {Choice(1)};
  ASSERT_TRUE(view.SetMatrixToAllAnimations());
  // Bone 1 must have the reference frame's position (1, 0.25, 0) everywhere, also in the second
  // frames, where it started at (1.5, 0.25, 0).
  for (const TSkelAnim& a : doc.SkelAnims)
    for (const TAniFrames& t : a.Frames)
      EXPECT_EQ(t[1].Position, doc.SkelAnims[0].Frames[0][1].Position);

  Show(1);
  frames.SetSelected(1, true);
  host.Answers = {Choice(0, 2, 2)};
  ASSERT_TRUE(view.CopyMatrixToBone());
  EXPECT_EQ(doc.SkelAnims[1].Frames[1][2].Position, doc.SkelAnims[1].Frames[1][0].Position);
  // Row 0 was not selected, so bone 2 keeps its own y of 0.5 there, against 0 for bone 0.
  EXPECT_NE(doc.SkelAnims[1].Frames[0][2].Position, doc.SkelAnims[1].Frames[0][0].Position);
  EXPECT_EQ(UndoCaptions(), (std::vector<std::string>{"Copy rotations to another bone",
                                                      "Copy rotation to another bone"}));
}

TEST_F(SkelView, ResetSkeletonLeavesOneBoneInEveryTrack) {
  Chain(4);
  Anim("Main", 3);
  Anim("Walk", 2);
  Show(1);
  // The second animation is the current one and goes away, so the current animation and the list
  // selection have to return to 0. Main keeps its three frames, cut down to one bone each.
  view.ResetSkeleton();
  ASSERT_EQ(doc.SkelBones.size(), 1u);
  ASSERT_EQ(doc.SkelAnims.size(), 1u);
  for (const TAniFrames& t : doc.SkelAnims[0].Frames) EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(doc.SkelAnims[0].Frames[0][0].Position, (TAffineVector{0, 0, 0}));
  EXPECT_EQ(anims.Captions(), std::vector<std::string>{"Main"});
  EXPECT_EQ(anims.FirstSelected(), 0);
  EXPECT_EQ(frames.Count(), 3);
  EXPECT_EQ(doc.CurAnim, 0);
}

TEST_F(SkelView, UndoRestoresEachStep) {
  Chain(3);
  Anim("Main", 2);
  Anim("Walk", 3);
  Show(1);
  const TSkelBones bones0 = doc.SkelBones;
  const TSkelAnims anims0 = doc.SkelAnims;
  frames.SetSelected(0, true);
  // Each view call is enclosed in a command of its own, so that one undo step takes back exactly
  // one of them.
  doc.Undo.BeginCommand();
  view.CloneFrames();
  doc.Undo.EndCommand();
  tree.SelectData(2);
  doc.Undo.BeginCommand();
  // Bone 2 has no children, so the copy adds a single bone: 3 become 4.
  view.DropBone(true, 0, 2, true, false, true);
  doc.Undo.EndCommand();
  const TSkelAnims anims2 = doc.SkelAnims;
  EXPECT_EQ(doc.SkelBones.size(), 4u);
  ASSERT_TRUE(doc.Undo.UndoStep());
  EXPECT_EQ(doc.SkelBones.size(), 3u);
  // Steps come back newest first: the copied bone has gone already, and this one removes the
  // cloned frame.
  ASSERT_TRUE(doc.Undo.UndoStep());
  EXPECT_EQ(doc.SkelAnims[1].Frames.size(), anims0[1].Frames.size());
  ASSERT_TRUE(doc.Undo.RedoStep());
  ASSERT_TRUE(doc.Undo.RedoStep());
  EXPECT_EQ(doc.SkelBones.size(), 4u);
  EXPECT_EQ(doc.SkelAnims[1].Frames.size(), anims2[1].Frames.size());
}

TEST_F(SkelView, AThousandBonesStayFinite) {
  // A chain of 1000 bones: drops and deletes deep in it keep every track finite.
  Chain(1000);
  Anim("Main", 2);
  Show(0);
  tree.SelectData(999);
  // Moves bone 500 under bone 10 with its whole chain behind it, so the count stays at 1000.
  ASSERT_TRUE(view.DropBone(true, 10, 500, false, true, false));
  // Copies bone 700 and the 299 bones behind it as a new root chain, which gives 1000 + 300.
  ASSERT_TRUE(view.DropBone(true, -2, 700, true, false, true));
  EXPECT_EQ(doc.SkelBones.size(), 1300u);
  // Deleting this bone takes the rest of the original chain, including the part moved under bone
  // 10. Five bones before it and the 300 copies remain.
  tree.SelectData(skel.Bones[5].ID);
  ASSERT_TRUE(view.DeleteBone());
  EXPECT_TRUE(AllFinite());
  EXPECT_EQ(doc.SkelBones.size(), 5u + 300u);
}

TEST(SkelRowsTree, DisplayOrderIsDepthFirstWithChildrenInListOrder) {
  // Two roots, nested children and a bone that is its own parent. The walk from the roots never
  // reaches Loop, so it has to be added at the end, or it would vanish from the tree.
  const TSkelBones bones = {Bone("R", 0, -1), Bone("A", 1, 0),  Bone("S", 2, -1),
                            Bone("B", 3, 0),  Bone("A1", 4, 1), Bone("Loop", 5, 5)};
  EXPECT_EQ(BoneDisplayOrder(bones), (std::vector<int32_t>{0, 1, 4, 3, 2, 5}));
  TBoneTreeRows tree;
  tree.Fill(bones);
  // Six bones and the top node. Node 3 is therefore A1, behind the top node, R and A.
  ASSERT_EQ(tree.NodeCount(), 7);
  EXPECT_EQ(tree.Nodes[3].Text, "A1 ( 4 )");
  tree.SelectData(4);
  tree.Fill(bones);  // the selection stays by its text
  EXPECT_EQ(tree.SelectedData(), 4);
  // The search by name ignores case, in line with the rule that names differing only in case count
  // as taken.
  EXPECT_TRUE(tree.SelectBoneName("loop"));
  EXPECT_EQ(tree.SelectedData(), 5);
}
