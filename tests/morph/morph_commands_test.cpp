/*
 * Runs the morph page's commands against an in-memory document and compares the model, views, undo
 * points and questions. Show fills the fake lists and trees from the document; a command then
 * takes its selection from them, asks the host where it needs an answer, changes the document and
 * refills the views. Animation data lives at two levels, tracks and colliders in the collection
 * and point positions in its member meshes, and many tests check that both change together. Tagged
 * numbers show where a copied frame came from. The last test covers the Qt item models on their
 * own.
 */
#include "morph/morph_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../fake_host.h"
#include "meshedit/command_runner.h"
#include "morph/morph_records.h"

namespace {

// The page's trees and lists as plain arrays.
struct TFakeTree : TMorphTree {
  // A flat list in which Parent is an index into the same list. Data tells which collection, bone
  // or mesh a node stands for.
  TMorphTreeNodes Nodes;
  int32_t Sel = -1;

  int32_t Count() const override { return static_cast<int32_t>(Nodes.size()); }
  int32_t Selected() const override { return Sel; }
  int32_t Data(int32_t n) const override {
    return n >= 0 && n < Count() ? Nodes[static_cast<size_t>(n)].Data : -1;
  }
  void SetNodes(TMorphTreeNodes n, int32_t s) override {
    Nodes = std::move(n);
    Sel = s;
  }
  // Searches by what the node stands for, because nodes follow the shape of the tree and their
  // numbers differ from collection or bone indices. A result can go stale once the tree is
  // refilled.
  int32_t NodeOf(int32_t data) const {
    for (int32_t n = 0; n < Count(); ++n)
      if (Nodes[static_cast<size_t>(n)].Data == data) return n;
    return -1;
  }
  // Each node as "caption" indented two blanks per level, one per line.
  std::string Outline() const {
    std::string out;
    std::vector<int32_t> depth;
    for (const TMorphTreeNode& n : Nodes) {
      // The depth is looked up from the parent's entry, so a parent has to come before its
      // children in Nodes.
      const int32_t d = n.Parent < 0 ? 0 : depth[static_cast<size_t>(n.Parent)] + 1;
      depth.push_back(d);
      out += std::string(static_cast<size_t>(d) * 2, ' ') + n.Caption + "\n";
    }
    return out;
  }
};

struct TFakeList : TMorphList {
  std::vector<std::string> Lines;
  int32_t Index = -1;

  int32_t Count() const override { return static_cast<int32_t>(Lines.size()); }
  int32_t ItemIndex() const override { return Index; }
  std::string Caption(int32_t r) const override {
    return r >= 0 && r < Count() ? Lines[static_cast<size_t>(r)] : "";
  }
  // The index is kept as given, without fitting it to the lines, so a test sees exactly which row
  // the command asked to select.
  void SetLines(std::vector<std::string> l, int32_t i) override {
    Lines = std::move(l);
    Index = i;
  }
};

TMatrix Tagged(float tag) {
  TMatrix m = IdentityHmgMatrix;
  // The tag is the x translation and the rest stays identity, so tests read it back as [3][0].
  m[3] = {tag, 0, 0, 1};
  return m;
}

// A collection with named animations of the given frame counts and Bones bones; every track
// matrix and collider carries a tag 1000 a + 100 b + f so copies can be traced.
TMorphCol MakeCol(const std::string& name, std::vector<std::pair<std::string, int32_t>> anims,
                  int32_t bones) {
  TMorphCol c = NewMorphCol(name);
  c.BonesCount = bones;
  // Names count from 1 while indices count from 0, so index 2 is Bone3. The bones start as roots,
  // and a test that needs a hierarchy sets the parent names itself.
  for (int32_t b = 0; b < bones; ++b) c.BonesNames.push_back({"Bone" + std::to_string(b + 1), ""});
  for (size_t a = 0; a < anims.size(); ++a) {
    TMorphAnim anim = NewMorphAnim(anims[a].first);
    anim.FramesCount = anims[a].second;
    for (int32_t b = 0; b < bones; ++b) {
      anim.Bones.emplace_back();
      for (int32_t f = 0; f < anim.FramesCount; ++f)
        anim.Bones.back().push_back(Tagged(static_cast<float>(1000 * a + 100 * b + f)));
    }
    // A collider belongs to a frame and not to a bone, so its tag has no bone part: frame 2 of
    // animation 1 gets the radius 1002.
    for (int32_t f = 0; f < anim.FramesCount; ++f) {
      TMorphColl coll;
      coll.Radius = static_cast<float>(1000 * a + f);
      anim.Colliders.push_back(coll);
    }
    c.Anims.push_back(std::move(anim));
  }
  return c;
}

TSCColAnim Pair(const std::string& col, const std::string& anim) {
  TSCColAnim p;
  p.ColName = col;
  p.AnimName = anim;
  return p;
}

// Point i lies at (i, 0, 0). A frame rebuilt from the mesh itself therefore has Y 0, which tells
// it from a member frame carrying a nonzero tag.
TMeshA MakeMesh(const std::string& name, int32_t points) {
  TMeshA m;
  m.Name = name;
  for (int32_t i = 0; i < points; ++i) {
    TPointA p;
    p.X = static_cast<float>(i);
    m.Points.push_back(p);
  }
  return m;
}

std::vector<std::string> AnimNames(const TMorphCol& c) {
  std::vector<std::string> out;
  for (const TMorphAnim& a : c.Anims) out.push_back(a.Name);
  return out;
}

std::vector<std::string> ColNames(const TMorphCols& cols) {
  std::vector<std::string> out;
  for (const TMorphCol& c : cols) out.push_back(c.Name);
  return out;
}

// Holds one document with its fake views and host. Tests fill the document, call Show to select
// something, and pass a command to Run; a command that finds views which do not match the document
// may refill them and do nothing, so Show has to follow changes made by hand.
class MorphCommandsTest : public ::testing::Test {
 protected:
  // Adds a member mesh of collection col; each frame position carries 1000 a + f in Y.
  void AddMember(const std::string& name, const std::string& col, int32_t points) {
    TMeshA m = MakeMesh(name, points);
    m.VertexAnim = true;
    m.MorphName = col;
    doc.MeshA1.push_back(std::move(m));
    // Gives the new mesh one frame list per animation of its collection. The collection must
    // already be in the document and the mesh already appended, or there would be no frames to tag
    // in the loop below.
    CheckMeshVertexAnims(doc.MeshA1, doc.MorphCols);
    TMAinms& ma = doc.MeshA1.back().MAnims;
    for (size_t a = 0; a < ma.size(); ++a)
      for (size_t f = 0; f < ma[a].size(); ++f)
        for (TAffineVector& v : ma[a][f]) v[1] = static_cast<float>(1000 * a + f);
  }
  // The page showing collection c (-1 none), animation a and frame f.
  void Show(int32_t c, int32_t a = -1, int32_t f = -1) {
    // The order matters: the animation list is filled from the collection selected in the tree,
    // and the frame list from the animation selected in that list.
    FillMorphColTree(doc.MorphCols, colTree, c);
    FillMorphAnimList(doc.MorphCols, colTree, anims, a);
    FillMorphFrameList(doc.MorphCols, colTree, anims, f, frames);
    FillMorphMeshBoneTree(doc.MeshA1, doc.MorphCols, colTree, -2, boneTree);
  }
  // Runs a button command as the page does; the number of undo points it added.
  template <class F>
  size_t Run(F&& command) {
    // The result is a difference, so earlier commands in the same test do not disturb it. One user
    // action is expected to give 1, and a refused or cancelled one 0.
    const size_t before = doc.Undo.UndoItems().size();
    runner.Run(command);
    return doc.Undo.UndoItems().size() - before;
  }
  std::string LastCaption() const {
    return doc.Undo.UndoItems().empty() ? "" : doc.Undo.UndoItems().back().Caption;
  }
  TMorphCol& Col(size_t i) { return doc.MorphCols[i]; }

  // Members are initialised in the order they are declared, so the document, host and views stand
  // before the commands and the runner that are built from them.
  TDocument doc;
  TFakeHost host;
  TFakeTree colTree, boneTree;
  TFakeList anims, frames;
  TMorphViews views{colTree, boneTree, anims, frames};
  TMorphCommands commands{doc, host, views};
  TCommandRunner runner{doc, host};
};

// ---- Animations ----

TEST_F(MorphCommandsTest, CloneAnimationNames) {
  // The clone is inserted at the selected index and pushes its source down, so the same index then
  // selects the clone. Its name drops the source's trailing digits and takes the first free number
  // from 1, ignoring letter case: Run12 gives Run1, but with run1 present Run gives Run2. With no
  // animations at all a new Morph1 is made.
  struct Case {
    std::vector<std::string> Names;
    int32_t Sel;
    std::vector<std::string> After;
    int32_t SelAfter;
  };
  const std::vector<Case> cases = {
      {{"Walk"}, 0, {"Walk1", "Walk"}, 0},
      {{"Run12"}, 0, {"Run1", "Run12"}, 0},
      {{"Idle", "run1", "Run"}, 2, {"Idle", "run1", "Run2", "Run"}, 2},
      {{}, -1, {"Morph1"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.After.front());
    doc.MorphCols.clear();
    // These pairs hold animation names with a count of 2 frames each, not bones.
    std::vector<std::pair<std::string, int32_t>> bones;
    for (const std::string& n : c.Names) bones.emplace_back(n, 2);
    doc.MorphCols.push_back(MakeCol("Legs", bones, 1));
    Show(0, c.Sel);
    EXPECT_EQ(Run([&] { commands.CloneAnim(); }), 1u);
    EXPECT_EQ(LastCaption(), "Clone vertex animation");
    EXPECT_EQ(AnimNames(Col(0)), c.After);
    EXPECT_EQ(anims.Lines, c.After);
    EXPECT_EQ(anims.Index, c.SelAfter);
  }
  // The document still holds the last case, so this is the Morph1 made without a source. It shows
  // the defaults of an animation that copies nothing.
  const TMorphAnim& made = Col(0).Anims[0];
  EXPECT_EQ(made.FramesCount, 0);
  EXPECT_EQ(made.Mode, maLoop);
  EXPECT_EQ(made.Interval, 1000);
}

// Tracks and colliders are copied in the collection, and the frame positions in the member mesh.
// If one level were missed, the animation indices of the two would no longer line up.
TEST_F(MorphCommandsTest, CloneAnimationCopiesBothLevels) {
  doc.MorphCols.push_back(MakeCol("Legs", {{"Walk", 3}}, 2));
  AddMember("Leg", "Legs", 4);
  Show(0, 0);
  Run([&] { commands.CloneAnim(); });
  const TMorphCol& c = Col(0);
  ASSERT_EQ(c.Anims.size(), 2u);
  EXPECT_EQ(c.Anims[0].Bones, c.Anims[1].Bones);
  EXPECT_EQ(c.Anims[0].Colliders.size(), 3u);
  EXPECT_EQ(c.Anims[1].Colliders[2].Radius, 2.0f);
  const TMAinms& ma = doc.MeshA1[0].MAnims;
  ASSERT_EQ(ma.size(), 2u);
  EXPECT_EQ(ma[0], ma[1]);
  // Animation 0, frame 2 was tagged 1000 * 0 + 2, so the source that moved to index 1 still
  // carries 2.
  EXPECT_EQ(ma[1][2][0][1], 2.0f);
}

TEST_F(MorphCommandsTest, DeleteAndMoveAnimations) {
  doc.MorphCols.push_back(MakeCol("Legs", {{"A", 1}, {"B", 2}, {"C", 3}}, 1));
  AddMember("Leg", "Legs", 2);
  // Deleting the last animation: the mesh level gets its index, equal to the new count.
  Show(0, 2);
  EXPECT_EQ(Run([&] { commands.DeleteAnim(); }), 1u);
  EXPECT_EQ(AnimNames(Col(0)), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(doc.MeshA1[0].MAnims.size(), 2u);
  EXPECT_EQ(host.Beeps, 0);
  EXPECT_EQ(anims.Index, 1);
  EXPECT_EQ(doc.MorphPanelSel[1], 1);
  // After C is deleted the selection falls back to B, and the frame list is refilled for it: B has
  // 2 frames.
  EXPECT_EQ(frames.Count(), 2);

  // Down moves both levels and keeps the moved one selected.
  Show(0, 0);
  EXPECT_EQ(Run([&] { commands.MoveAnim(false); }), 1u);
  EXPECT_EQ(LastCaption(), "Move vertex animation down");
  EXPECT_EQ(AnimNames(Col(0)), (std::vector<std::string>{"B", "A"}));
  // The animations differ in length, 1 frame for A and 2 for B, so the size alone shows that the
  // mesh level was swapped too.
  EXPECT_EQ(doc.MeshA1[0].MAnims[0].size(), 2u);
  EXPECT_EQ(anims.Index, 1);

  // Moving the first up or the last down beeps twice and changes nothing.
  for (const auto& [sel, up] : {std::pair{0, true}, std::pair{1, false}}) {
    Show(0, sel);
    host.Beeps = 0;
    const TMorphCols before = doc.MorphCols;
    // The init-capture is needed because a lambda could not capture a structured binding directly
    // before C++20.
    EXPECT_EQ(Run([&, up = up] { commands.MoveAnim(up); }), 0u);
    EXPECT_EQ(host.Beeps, 2);
    EXPECT_EQ(AnimNames(Col(0)), AnimNames(before[0]));
  }
}

TEST_F(MorphCommandsTest, RenameAnimationAsksAgainForTakenNames) {
  doc.MorphCols.push_back(MakeCol("Legs", {{"Walk", 1}, {"Run", 1}}, 0));
  // A scenario refers to an animation by collection and animation name, so renaming has to update
  // it here as well or the scene would point at nothing.
  doc.Scenarios.push_back({"S", {{Pair("Legs", "Walk"), {}}}, 0});
  Show(0, 0);
  // Its own name in other letter case and another's name ask again; cancel ends it.
  host.Answers = {{true, "WALK"}, {true, "run"}};
  EXPECT_EQ(Run([&] { commands.RenameAnim(); }), 0u);
  // Two answers are supplied, but three questions are asked: both names are taken, and the third
  // question finds no answer left, which counts as cancelling. Each repeated question offers the
  // rejected text again.
  EXPECT_EQ(host.Asked.size(), 3u);
  EXPECT_EQ(host.Asked[1].Text, "WALK");
  EXPECT_EQ(Col(0).Anims[0].Name, "Walk");

  host.Answers = {{true, "Stroll"}};
  EXPECT_EQ(Run([&] { commands.RenameAnim(); }), 1u);
  EXPECT_EQ(LastCaption(), "Rename morph animation");
  EXPECT_EQ(Col(0).Anims[0].Name, "Stroll");
  EXPECT_EQ(anims.Lines[0], "Stroll");
  EXPECT_EQ(doc.Scenarios[0].Scenes[0].Main.AnimName, "Stroll");
}

// ---- Frames ----

TEST_F(MorphCommandsTest, CloneFrameThreeOfFive) {
  // Selects frame index 2, the third. The clone goes in right after it at index 3 and becomes the
  // selection, unlike a cloned animation, which goes in before its source.
  doc.MorphCols.push_back(MakeCol("Legs", {{"Walk", 5}}, 2));
  AddMember("Leg", "Legs", 3);
  Show(0, 0, 2);
  EXPECT_EQ(Run([&] { commands.CloneFrame(); }), 1u);
  EXPECT_EQ(LastCaption(), "Clone vertex animation frame");
  const TMorphAnim& a = Col(0).Anims[0];
  EXPECT_EQ(a.FramesCount, 6);
  for (const TMorphBone& track : a.Bones) {
    ASSERT_EQ(track.size(), 6u);
    EXPECT_EQ(track[2], track[3]);
    // The old frame 3 moved to index 4, so its tag is one more than that of the source at index 2.
    EXPECT_EQ(track[4][3][0], track[2][3][0] + 1);
  }
  EXPECT_EQ(a.Colliders[3].Radius, 2.0f);
  // The copy is shown with a plus after the number of its source, and the frames behind it keep
  // their old numbers.
  EXPECT_EQ(frames.Lines, (std::vector<std::string>{"1", "2", "3", "3+", "4", "5"}));
  EXPECT_EQ(frames.Index, 3);
  const TMAnim& m = doc.MeshA1[0].MAnims[0];
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[2], m[3]);
}

TEST_F(MorphCommandsTest, CloneFrameOfAnEmptyAnimation) {
  doc.MorphCols.push_back(MakeCol("Legs", {{"Walk", 0}}, 2));
  AddMember("Leg", "Legs", 3);
  Show(0, 0);
  Run([&] { commands.CloneFrame(); });
  const TMorphAnim& a = Col(0).Anims[0];
  EXPECT_EQ(a.FramesCount, 1);
  // With no frame to copy, a new one is made from defaults: identity for each bone and a collider
  // of radius 0.
  EXPECT_EQ(a.Bones[1], TMorphBone{IdentityHmgMatrix});
  EXPECT_EQ(a.Colliders.size(), 1u);
  EXPECT_EQ(a.Colliders[0].Radius, 0.0f);
  const TMAnim& m = doc.MeshA1[0].MAnims[0];
  ASSERT_EQ(m.size(), 1u);
  // The member's first frame is taken from the mesh points, so point 2 is at (2, 0, 0).
  EXPECT_EQ(m[0][2], (TAffineVector{2, 0, 0}));
  EXPECT_EQ(frames.Lines, std::vector<std::string>{"1"});
}

TEST_F(MorphCommandsTest, DeleteAndMoveFrames) {
  doc.MorphCols.push_back(MakeCol("Legs", {{"Walk", 3}}, 1));
  AddMember("Leg", "Legs", 2);
  // Frame index 2 is the last one, so after the deletion the selection has to step back to 1 to
  // stay inside the list.
  Show(0, 0, 2);
  EXPECT_EQ(Run([&] { commands.DeleteFrame(); }), 1u);
  EXPECT_EQ(Col(0).Anims[0].FramesCount, 2);
  EXPECT_EQ(Col(0).Anims[0].Colliders.size(), 2u);
  EXPECT_EQ(doc.MeshA1[0].MAnims[0].size(), 2u);
  EXPECT_EQ(frames.Index, 1);
  EXPECT_EQ(doc.MorphPanelSel[2], 1);

  Show(0, 0, 1);
  EXPECT_EQ(Run([&] { commands.MoveFrame(true); }), 1u);
  EXPECT_EQ(LastCaption(), "Move morph animation frame up");
  // The frame tagged 1 now comes first in the bone track, the collider list and the mesh frames.
  // The three are checked separately because each is its own array.
  EXPECT_EQ(Col(0).Anims[0].Bones[0][0][3][0], 1.0f);
  EXPECT_EQ(Col(0).Anims[0].Colliders[0].Radius, 1.0f);
  EXPECT_EQ(doc.MeshA1[0].MAnims[0][0][0][1], 1.0f);
  EXPECT_EQ(frames.Lines, (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(frames.Index, 0);

  // The first frame up and the last down beep and change nothing.
  for (const auto& [sel, up] : {std::pair{0, true}, std::pair{1, false}}) {
    Show(0, 0, sel);
    host.Beeps = 0;
    EXPECT_EQ(Run([&, up = up] { commands.MoveFrame(up); }), 0u);
    EXPECT_EQ(host.Beeps, 1);
  }
  // The only frame deleted: no frames and no selection.
  Col(0).Anims[0].FramesCount = 1;
  // The frame count was cut by hand, so the tracks and the mesh frames still have the old length.
  // These checks fit them to the new count before the command runs.
  CheckMorphColBones(doc.MorphCols);
  CheckMeshVertexAnims(doc.MeshA1, doc.MorphCols);
  Show(0, 0, 0);
  Run([&] { commands.DeleteFrame(); });
  EXPECT_EQ(Col(0).Anims[0].FramesCount, 0);
  EXPECT_EQ(frames.Index, -1);
}

TEST_F(MorphCommandsTest, CopyFrameTwoIntoAFourFrameAnimation) {
  doc.MorphCols.push_back(MakeCol("Legs", {{"Walk", 3}, {"Run", 4}}, 2));
  AddMember("Leg", "Legs", 3);
  Show(0, 0, 1);
  // An answer holds whether it was accepted, a text and a chosen row. The source animation is not
  // among the rows offered, so row 0 is Run although Walk comes first in the collection.
  host.Answers = {{true, "", 0}};
  EXPECT_EQ(Run([&] { commands.CopyFrame(); }), 1u);
  EXPECT_EQ(host.Asked[0].Caption, "Copy frame");
  EXPECT_EQ(host.Asked[0].Items, "Run\r\n");
  EXPECT_EQ(commands.CopyFrameTarget, "Run");
  const TMorphAnim& src = Col(0).Anims[0];
  const TMorphAnim& dst = Col(0).Anims[1];
  EXPECT_EQ(dst.FramesCount, 5);
  // The copied frame is appended: Run had frames 0 to 3, so the new one is index 4 in each track,
  // in the colliders and in the mesh frames.
  for (size_t b = 0; b < 2; ++b) EXPECT_EQ(dst.Bones[b][4], src.Bones[b][1]);
  EXPECT_EQ(dst.Colliders[4].Radius, src.Colliders[1].Radius);
  EXPECT_EQ(doc.MeshA1[0].MAnims[1][4], doc.MeshA1[0].MAnims[0][1]);
}

TEST_F(MorphCommandsTest, CopyFrameRepairsWhatItReadsFirst) {
  // Tracks, colliders and the member's frames are missing until the repairs run.
  doc.MorphCols.push_back(MakeCol("Legs", {{"Walk", 3}, {"Run", 1}}, 0));
  // The collection now claims 2 bones without having names or tracks for them, and the lines below
  // also cut the source's mesh frames to one and drop its colliders. The selected frame index 2
  // therefore exists in the frame count alone.
  Col(0).BonesCount = 2;
  AddMember("Leg", "Legs", 2);
  doc.MeshA1[0].MAnims[0].resize(1);
  Col(0).Anims[0].Colliders.clear();
  Show(0, 0, 2);
  host.Answers = {{true, "", 0}};
  EXPECT_EQ(Run([&] { commands.CopyFrame(); }), 1u);
  const TMorphAnim& dst = Col(0).Anims[1];
  EXPECT_EQ(dst.FramesCount, 2);
  ASSERT_EQ(dst.Bones.size(), 2u);
  EXPECT_EQ(dst.Bones[1].size(), 2u);
  EXPECT_EQ(dst.Colliders.size(), 2u);
  EXPECT_EQ(doc.MeshA1[0].MAnims[1].size(), 2u);
  // Frame 2 of Walk was missing in the mesh and was refilled from its points before being copied.
  // Y is 0 and not the tag 2, which proves that the copy reads the repaired frame.
  EXPECT_EQ(doc.MeshA1[0].MAnims[1][1][1], (TAffineVector{1, 0, 0}));
}

TEST_F(MorphCommandsTest, RefusalsAddNoUndoPoint) {
  doc.MorphCols.push_back(MakeCol("Legs", {{"Walk", 2}}, 1));
  doc.MorphCols.push_back(MakeCol("Arms", {}, 0));
  Show(0, 0, 0);
  struct Case {
    const char* Title;
    std::function<void()> Command;
  };
  // The rows share one selection, which works because a refused command leaves both the document
  // and the selection as they were.
  const std::vector<Case> cases = {
      {"copy with no other animation", [&] { commands.CopyFrame(); }},
      {"rename cancelled", [&] { commands.RenameAnim(); }},
      {"collection rename cancelled", [&] { commands.RenameCollection(); }},
      {"insert collection cancelled", [&] { commands.InsertCollection(); }},
      {"bone rename without a bone selected", [&] { commands.RenameBone(); }},
      {"parent bone of a root", [&] { commands.SelectParentBone(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // With no answers left, a question counts as cancelled, so a command that does ask something
    // ends there.
    host.Answers.clear();
    const TMorphCols before = doc.MorphCols;
    EXPECT_EQ(Run(c.Command), 0u);
    EXPECT_EQ(ColNames(doc.MorphCols), ColNames(before));
    EXPECT_EQ(AnimNames(Col(0)), AnimNames(before[0]));
  }
  // A stale list: the command refills it and does nothing.
  anims.Lines.push_back("ghost");
  EXPECT_EQ(Run([&] { commands.DeleteAnim(); }), 0u);
  EXPECT_EQ(anims.Lines, std::vector<std::string>{"Walk"});
  EXPECT_EQ(Col(0).Anims.size(), 1u);
}

// ---- Collections ----

TEST_F(MorphCommandsTest, InsertCollection) {
  // Nothing to offer: "Anim1" without a question.
  Show(-1);
  // The tree then has 2 nodes, Root and the new collection.
  EXPECT_EQ(Run([&] { commands.InsertCollection(); }), 1u);
  EXPECT_EQ(LastCaption(), "Insert collection of vertex animation");
  EXPECT_TRUE(host.Asked.empty());
  EXPECT_EQ(ColNames(doc.MorphCols), std::vector<std::string>{"Anim1"});
  EXPECT_EQ(colTree.Count(), 2);

  // With a collection selected the copy takes its place; its members stay with the old one.
  doc.MorphCols = {MakeCol("Top", {}, 0), MakeCol("Legs", {{"Walk", 2}}, 1)};
  // The parent name is copied along with the animations, so the copy appears beside its source
  // under Top.
  Col(1).ParentName = "Top";
  AddMember("Leg", "Legs", 2);
  Show(1);
  host.Answers = {{true, "", 0}};
  EXPECT_EQ(Run([&] { commands.InsertCollection(); }), 1u);
  EXPECT_EQ(host.Asked[0].Caption, "Vertex animation collection creating");
  EXPECT_EQ(host.Asked[0].Items, "Collection\r\nProxy\r\n");
  EXPECT_EQ(ColNames(doc.MorphCols), (std::vector<std::string>{"Top", "Anim1", "Legs"}));
  EXPECT_EQ(Col(1).ParentName, "Top");
  EXPECT_EQ(AnimNames(Col(1)), std::vector<std::string>{"Walk"});
  EXPECT_EQ(doc.MeshA1[0].MorphName, "Legs");
  EXPECT_EQ(doc.MeshA1[0].MAnims.size(), 1u);
  EXPECT_EQ(colTree.Data(colTree.Selected()), 1);

  // A proxy of the second offered collection.
  host.Asked.clear();
  // The first answer picks Proxy and the second picks row 1 of the target list, Anim1. The proxy
  // takes the place of the selected collection at index 1 and refers to its target by name, so it
  // does not matter that Anim1 itself moves to index 2.
  host.Answers = {{true, "", 1}, {true, "", 1}};
  Run([&] { commands.InsertCollection(); });
  EXPECT_EQ(host.Asked[1].Caption, "Taget coollection selection");
  EXPECT_EQ(host.Asked[1].Items, "Top\r\nAnim1\r\nLegs\r\n");
  const TMorphCol& p = Col(1);
  EXPECT_EQ(p.Name, "Proxy1");
  EXPECT_TRUE(p.IsProxy);
  EXPECT_EQ(p.ProxyName, "Anim1");
  EXPECT_EQ(p.ColliderName, "Collider1");
  // A proxy starts without animations and with none selected, since it plays those of its target.
  EXPECT_TRUE(p.Anims.empty());
  EXPECT_EQ(p.SelAnim, -1);
  EXPECT_EQ(commands.InsertChoice, 1);
}

TEST_F(MorphCommandsTest, DeleteCollectionMovesChildrenUp) {
  doc.MorphCols = {MakeCol("Top", {}, 0), MakeCol("Mid", {{"W", 1}}, 0), MakeCol("C1", {}, 0),
                   MakeCol("C2", {}, 0)};
  // C1 and C2 hang on Mid, one of them through a name in other letter case. Deleting Mid hands
  // both to Top and keeps their bone numbers, so C2 stays on bone 4.
  Col(1).ParentName = "Top";
  Col(2).ParentName = "mid";
  Col(3).ParentName = "Mid";
  Col(3).ParentBone = 4;
  AddMember("M", "Mid", 1);
  Show(1);
  EXPECT_EQ(Run([&] { commands.DeleteCollection(); }), 1u);
  EXPECT_EQ(ColNames(doc.MorphCols), (std::vector<std::string>{"Top", "C1", "C2"}));
  EXPECT_EQ(Col(1).ParentName, "Top");
  EXPECT_EQ(Col(2).ParentName, "Top");
  EXPECT_EQ(Col(2).ParentBone, 4);
  // The member mesh remains in the document but stops being a member. Frames left behind would
  // belong to a collection that no longer exists.
  EXPECT_FALSE(doc.MeshA1[0].VertexAnim);
  EXPECT_TRUE(doc.MeshA1[0].MAnims.empty());
}

TEST_F(MorphCommandsTest, RenameCollectionFollowsEveryReference) {
  doc.MorphCols = {MakeCol("Legs", {{"W", 1}}, 0), MakeCol("Torso", {}, 0),
                   MakeCol("Ghost", {}, 0)};
  // References are kept by name and may differ in letter case from the collection, as legs and
  // LEGS do here. Parent, proxy, member mesh and scenario entries all have to follow the rename.
  Col(1).ParentName = "legs";
  Col(2).IsProxy = true;
  Col(2).ProxyName = "LEGS";
  AddMember("Leg", "Legs", 1);
  doc.Scenarios.push_back({"S", {{Pair("Legs", "W"), {Pair("Legs", "W")}}}, 0});
  Show(0);
  // The first answer collides with Torso, so the question is repeated with that text filled in,
  // and the second is accepted. Both rounds make a single undo point.
  host.Answers = {{true, "torso"}, {true, "Hips"}};
  EXPECT_EQ(Run([&] { commands.RenameCollection(); }), 1u);
  EXPECT_EQ(host.Asked[1].Text, "torso");
  EXPECT_EQ(LastCaption(), "Rename morph collection");
  EXPECT_EQ(Col(0).Name, "Hips");
  EXPECT_EQ(Col(1).ParentName, "Hips");
  EXPECT_EQ(Col(2).ProxyName, "Hips");
  EXPECT_EQ(doc.MeshA1[0].MorphName, "Hips");
  EXPECT_EQ(doc.Scenarios[0].Scenes[0].Main.ColName, "Hips");
  EXPECT_EQ(doc.Scenarios[0].Scenes[0].Parts[0].ColName, "Hips");
}

TEST_F(MorphCommandsTest, CollectionsTree) {
  doc.MorphCols = {MakeCol("W", {}, 0), MakeCol("Z", {}, 0),    MakeCol("Y", {}, 0),
                   MakeCol("X", {}, 0), MakeCol("Lost", {}, 0), MakeCol("P", {}, 0),
                   MakeCol("Q", {}, 0), MakeCol("Pr", {}, 0)};
  // Children stand before their parents in the collection list: W hangs on Y, which hangs on X.
  // The tree must place them correctly whatever the list order.
  Col(0).ParentName = "y";
  Col(2).ParentName = "X";
  Col(4).ParentName = "Nowhere";
  Col(5).ParentName = "Q";  // P and Q hang on each other
  Col(6).ParentName = "P";
  Col(7).IsProxy = true;
  Col(7).ProxyName = "X";
  Col(7).ParentName = "X";
  // Bone numbers are shown from 1, so a ParentBone of 2 reads Bone 3 in the caption. The brackets
  // hold the proxy's target.
  Col(7).ParentBone = 2;
  Show(3);
  EXPECT_EQ(colTree.Outline(),
            "Root\n"
            "  Bone 1) Z \n"
            "  Bone 1) X \n"
            "    Bone 1) Y \n"
            "      Bone 1) W \n"
            "    Bone 3) Pr [X]\n"
            "  Bone 1) Lost \n"
            "  Bone 1) P \n"
            "  Bone 1) Q \n");
  EXPECT_EQ(colTree.Data(colTree.Selected()), 3);
  // Filling the tree also changes the document: collections whose parent is unknown or that hang
  // on each other are shown as roots, and their parent names are cleared.
  EXPECT_EQ(Col(4).ParentName, "");
  EXPECT_EQ(Col(5).ParentName, "");
  EXPECT_EQ(Col(6).ParentName, "");
  // A tree that no longer matches the data is rebuilt by the guard, which then refuses.
  colTree.Nodes.pop_back();
  EXPECT_FALSE(MorphColTreeIsValid(doc.MorphCols, colTree));
  EXPECT_EQ(colTree.Count(), 9);
}

TEST_F(MorphCommandsTest, CollectionDrops) {
  doc.MorphCols = {MakeCol("A", {}, 0), MakeCol("B", {}, 0), MakeCol("C", {}, 0),
                   MakeCol("D", {}, 0)};
  Col(1).ParentName = "A";
  Col(2).ParentName = "B";
  Show(0);
  // Looks up the nodes once. The refused drops do not change the shape of the tree, so the numbers
  // still hold for the drop that is accepted.
  const int32_t a = colTree.NodeOf(0), c = colTree.NodeOf(2), d = colTree.NodeOf(3);
  // Onto itself and onto its own grandchild: refused, nothing changes.
  host.Beeps = 0;
  for (const int32_t target : {a, c}) {
    bool accepted = true;
    // The target comes first and the dragged node second. Hanging A on its grandchild C would
    // close a loop, so both refusals must leave the parent names alone.
    EXPECT_EQ(Run([&] { accepted = commands.DropOnCollectionTree(target, a); }), 0u);
    EXPECT_FALSE(accepted);
  }
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_EQ(Col(0).ParentName, "");
  // A under D: one undo point, sorted parents first, A still selected.
  EXPECT_EQ(Run([&] { commands.DropOnCollectionTree(d, a); }), 1u);
  EXPECT_EQ(LastCaption(), "Set parent collection");
  // D has to move in front of A because parents are sorted before their children. A's index
  // changes from 0 to 1, so the selection is checked by name.
  EXPECT_EQ(ColNames(doc.MorphCols), (std::vector<std::string>{"D", "A", "B", "C"}));
  EXPECT_EQ(doc.MorphCols[colTree.Data(colTree.Selected())].Name, "A");
  // "Root" cannot be dragged.
  EXPECT_EQ(commands.MorphColTreeDragDrop(colTree.NodeOf(1), true, 0), -1);
  colTree.Sel = 0;
  EXPECT_FALSE(MorphColDragAllowed(colTree));
}

TEST_F(MorphCommandsTest, ParentBoneChoice) {
  doc.MorphCols = {MakeCol("Body", {{"W", 1}}, 3), MakeCol("Head", {}, 0), MakeCol("Hat", {}, 0),
                   MakeCol("Pxy", {}, 0)};
  Col(1).ParentName = "Body";
  // Bone 7 does not exist in Body, which has bones 0 to 2. The question must still open and let a
  // valid bone be chosen.
  Col(1).ParentBone = 7;
  Col(3).IsProxy = true;
  Col(3).ProxyName = "Body";
  Col(2).ParentName = "Pxy";
  Show(1);
  host.Answers = {{true, "", 1}};
  EXPECT_EQ(Run([&] { commands.SelectParentBone(); }), 1u);
  EXPECT_EQ(host.Asked[0].Items, "Bone 1 Bone1\r\nBone 2 Bone2\r\nBone 3 Bone3\r\n");
  // The chosen row is stored as it is, counted from 0, while the caption adds 1: row 1 shows as
  // Bone 2.
  EXPECT_EQ(Col(1).ParentBone, 1);
  EXPECT_EQ(colTree.Nodes[static_cast<size_t>(colTree.NodeOf(1))].Caption, "Bone 2) Head ");
  // Under a proxy the target's bones are offered.
  Show(2);
  host.Answers = {{true, "", 2}};
  Run([&] { commands.SelectParentBone(); });
  EXPECT_EQ(Col(2).ParentBone, 2);
  // A parent without bones beeps.
  Col(0).BonesCount = 0;
  // The parent now has nothing to offer, so the command ends with one beep before it changes
  // anything.
  Show(1);
  host.Beeps = 0;
  EXPECT_EQ(Run([&] { commands.SelectParentBone(); }), 0u);
  EXPECT_EQ(host.Beeps, 1);
}

// ---- Members, bones, collider ----

TEST_F(MorphCommandsTest, MeshesAndBonesTree) {
  doc.MorphCols = {MakeCol("Legs", {{"W", 1}}, 0)};
  TMorphCol& c = Col(0);
  // Children listed before their parents (a bone waits for the pass after its parent's: D
  // comes before B under A), and a cycle E <-> F with a child G.
  c.BonesNames = {{"C", "b"}, {"B", "A"}, {"A", ""},  {"D", "A"},
                  {"E", "F"}, {"F", "E"}, {"G", "E"}, {"H", ""}};
  // BonesCount is set by hand to match the eight names written above.
  c.BonesCount = 8;
  doc.MeshA1.push_back(MakeMesh("Static", 1));
  AddMember("Left", "Legs", 1);
  doc.MeshA1.push_back(MakeMesh("Other", 1));
  AddMember("Right", "legs", 1);
  Show(0);
  EXPECT_EQ(boneTree.Outline(),
            "Meshes and bones\n"
            "  1 mesh) Left\n"
            "  2 mesh) Right\n"
            "  3 bone) A\n"
            "    4 bone) D\n"
            "    2 bone) B\n"
            "      1 bone) C\n"
            "  8 bone) H\n"
            "  5 bone) E\n"
            "  6 bone) F\n"
            "  7 bone) G\n");
  // The three bones of the cycle cannot be reached from a root, so they are listed last as roots
  // and lose their parent names. The valid link from C to B is kept with its spelling, b.
  EXPECT_EQ(c.BonesNames[4].ParentName, "");
  EXPECT_EQ(c.BonesNames[6].ParentName, "");
  EXPECT_EQ(c.BonesNames[0].ParentName, "b");
  // Mesh nodes are told from bone nodes by adding the mesh index to a base. Right is the second
  // member but has index 3 in the document, because the two other meshes count as well.
  EXPECT_EQ(boneTree.Data(2), kMorphMeshNodeBase + 3);
  boneTree.Sel = 2;
  EXPECT_EQ(GetMorphMeshNodeIndex(doc.MeshA1, boneTree), 3);
  int32_t bone = -1;
  EXPECT_FALSE(GetSelMorphBoneIndex(boneTree, bone));
  // Node 6 is C, shown deepest in the tree, yet its bone index is 0. Node numbers and bone indices
  // must not be mixed.
  boneTree.Sel = 6;
  EXPECT_TRUE(GetSelMorphBoneIndex(boneTree, bone));
  EXPECT_EQ(bone, 0);
  // A proxy shows the first node only.
  c.IsProxy = true;
  EXPECT_FALSE(FillMorphMeshBoneTree(doc.MeshA1, doc.MorphCols, colTree, -2, boneTree));
  EXPECT_EQ(boneTree.Count(), 1);
}

TEST_F(MorphCommandsTest, AddMeshOrBone) {
  doc.MorphCols = {MakeCol("Legs", {{"W", 2}}, 1), MakeCol("Arms", {{"W", 1}}, 0)};
  doc.MeshA1.push_back(MakeMesh("First", 2));
  doc.MeshA1.push_back(MakeMesh("Prx", 1));
  doc.MeshA1.back().MeshType = mtProxy;
  AddMember("Arm", "Arms", 1);
  doc.MeshA1.push_back(MakeMesh("Second", 3));
  Show(0);
  // Row 0 is the entry for a new bone, and the meshes that can be added follow it. The proxy mesh
  // and the member of Arms are left out, so row 2 is Second, which has index 3 in the document.
  host.Answers = {{true, "", 2}};
  EXPECT_EQ(Run([&] { commands.AddMeshOrBone(); }), 1u);
  EXPECT_EQ(host.Asked[0].Items, "<Add Bone>\r\nFirst\r\nSecond\r\n");
  EXPECT_EQ(LastCaption(), "Vertex animation add mesh0");
  const TMeshA& m = doc.MeshA1[3];
  EXPECT_TRUE(m.VertexAnim);
  EXPECT_EQ(m.MorphName, "Legs");
  ASSERT_EQ(m.MAnims.size(), 1u);
  // A new member gets the collection's animations and frames at once, filled from its own points.
  EXPECT_EQ(m.MAnims[0][1][2], (TAffineVector{2, 0, 0}));
  // Adding a mesh gives one beep although it succeeds, so a beep alone does not mean a refusal
  // here.
  EXPECT_EQ(host.Beeps, 1);

  host.Answers = {{true, "", 0}};
  EXPECT_EQ(Run([&] { commands.AddMeshOrBone(); }), 1u);
  EXPECT_EQ(LastCaption(), "Vertex animation add bone");
  EXPECT_EQ(Col(0).BonesCount, 2);
  EXPECT_EQ(Col(0).BonesNames[1].Name, "Bone2");
  // The new bone needs a track in the existing animation too: one identity matrix for each of its
  // 2 frames.
  EXPECT_EQ(Col(0).Anims[0].Bones[1], (TMorphBone{IdentityHmgMatrix, IdentityHmgMatrix}));
}

TEST_F(MorphCommandsTest, DeleteBoneKeepsTheOtherTracksAndRenumbersHangingParts) {
  doc.MorphCols = {MakeCol("Body", {{"W", 2}, {"R", 3}}, 3),
                   MakeCol("OnFirst", {}, 0),
                   MakeCol("OnMiddle", {}, 0),
                   MakeCol("OnLast", {}, 0),
                   MakeCol("Pxy", {}, 0),
                   MakeCol("OnPxy", {}, 0),
                   MakeCol("Elsewhere", {}, 0)};
  Col(0).BonesNames[2].ParentName = "Bone2";
  // Sets up one part below the deleted bone, one on it and one above it, one above it through a
  // proxy, and one that hangs on a different collection altogether.
  for (const auto& [i, parent, bone] :
       {std::tuple{1, "Body", 0}, std::tuple{2, "Body", 1}, std::tuple{3, "body", 2},
        std::tuple{5, "Pxy", 2}, std::tuple{6, "OnFirst", 2}}) {
    Col(static_cast<size_t>(i)).ParentName = parent;
    Col(static_cast<size_t>(i)).ParentBone = bone;
  }
  Col(4).IsProxy = true;
  Col(4).ProxyName = "Body";
  Show(0);
  boneTree.Sel = boneTree.NodeOf(1);
  // The one prepared answer is no, so the first try ends without change. With the list used up,
  // the second question counts as yes.
  host.YesNo = {false};
  EXPECT_EQ(Run([&] { commands.DeleteMeshOrBone(); }), 0u);
  EXPECT_EQ(host.Questions[0], "Delete selected bone with animations?");
  EXPECT_EQ(Run([&] { commands.DeleteMeshOrBone(); }), 1u);
  EXPECT_EQ(LastCaption(), "Vertex animation delete bone");
  const TMorphCol& c = Col(0);
  EXPECT_EQ(c.BonesCount, 2);
  ASSERT_EQ(c.BonesNames.size(), 2u);
  EXPECT_EQ(c.BonesNames[1].Name, "Bone3");
  for (size_t a = 0; a < 2; ++a) {
    ASSERT_EQ(c.Anims[a].Bones.size(), 2u);
    EXPECT_EQ(c.Anims[a].Bones[0][1][3][0], 1000.0f * a + 1);
    // The bone formerly at index 2 keeps its own matrices: its tag in frame 1 is 1000 a + 200 + 1.
    // A value of 101 here would mean that the wrong track was removed.
    EXPECT_EQ(c.Anims[a].Bones[1][1][3][0], 1000.0f * a + 201);
  }
  // Parts on bone 1 keep it, the deleted bone's part hangs on none, later ones move down.
  EXPECT_EQ(Col(1).ParentBone, 0);
  EXPECT_EQ(Col(2).ParentBone, -1);
  EXPECT_EQ(Col(3).ParentBone, 1);
  EXPECT_EQ(Col(5).ParentBone, 1);
  EXPECT_EQ(Col(6).ParentBone, 2);
  // The deleted bone's child shows as a root.
  EXPECT_EQ(c.BonesNames[1].ParentName, "");
}

TEST_F(MorphCommandsTest, DeleteMemberMesh) {
  doc.MorphCols = {MakeCol("Legs", {{"W", 2}}, 0), MakeCol("Arms", {{"W", 1}}, 0)};
  AddMember("Leg", "Legs", 2);
  AddMember("Arm", "Arms", 2);
  Show(0);
  boneTree.Sel = 1;
  EXPECT_EQ(Run([&] { commands.DeleteMeshOrBone(); }), 1u);
  EXPECT_EQ(host.Questions[0], "Delete all vertex animations for selected mesh ?");
  // The mesh itself stays in the document; its flag, its collection name and its frames are reset
  // together.
  EXPECT_FALSE(doc.MeshA1[0].VertexAnim);
  EXPECT_EQ(doc.MeshA1[0].MorphName, "");
  EXPECT_TRUE(doc.MeshA1[0].MAnims.empty());
  // A mesh node left from another collection's tree is not this collection's to remove.
  boneTree.SetNodes({{"Meshes and bones", -1, -1}, {"1 mesh) Arm", kMorphMeshNodeBase + 1, 0}}, 1);
  EXPECT_EQ(Run([&] { commands.DeleteMeshOrBone(); }), 0u);
  EXPECT_TRUE(doc.MeshA1[1].VertexAnim);
}

TEST_F(MorphCommandsTest, RenameBoneAndCollider) {
  doc.MorphCols = {MakeCol("Body", {}, 2)};
  Col(0).BonesNames[1].ParentName = "Bone1";
  Col(0).ColliderName = "Box";
  Show(0);
  boneTree.Sel = boneTree.NodeOf(0);
  // The name bone2 is taken by the other bone in different letter case, so it is asked again and
  // Spine is accepted. Children refer to their parent by name, so Bone2's entry must follow.
  host.Answers = {{true, "bone2"}, {true, "Spine"}};
  EXPECT_EQ(Run([&] { commands.RenameBone(); }), 1u);
  EXPECT_EQ(LastCaption(), "Rename bone");
  EXPECT_EQ(Col(0).BonesNames[0].Name, "Spine");
  EXPECT_EQ(Col(0).BonesNames[1].ParentName, "Spine");
  EXPECT_EQ(boneTree.Outline(), "Meshes and bones\n  1 bone) Spine\n    2 bone) Bone2\n");

  // With Shift held the same button renames the collider instead of the bone.
  host.Shift = true;
  host.Asked.clear();
  host.Answers = {{true, "Hitbox"}};
  EXPECT_EQ(Run([&] { commands.RenameBone(); }), 1u);
  EXPECT_EQ(host.Asked[0].Caption, "Rename the collider");
  EXPECT_EQ(host.Asked[0].Text, "Box");
  EXPECT_EQ(Col(0).ColliderName, "Hitbox");
  // Shift is still held and no answer is left, so the question is cancelled and no undo point is
  // added.
  EXPECT_EQ(Run([&] { commands.RenameBone(); }), 0u);
}

TEST_F(MorphCommandsTest, BoneDrops) {
  doc.MorphCols = {MakeCol("Body", {{"W", 1}}, 3)};
  Col(0).BonesNames[1].ParentName = "Bone1";
  Col(0).BonesNames[2].ParentName = "Bone2";
  Show(0);
  // Looks the node up again at each use, since a drop that is accepted refills the tree.
  auto node = [&](int32_t bone) { return boneTree.NodeOf(bone); };
  for (const int32_t target : {node(0), node(2)}) {
    bool accepted = true;
    // The dragged node comes first here and the target second, the reverse of
    // DropOnCollectionTree. The two targets are Bone1 itself and its grandchild Bone3, and the
    // second would close a loop.
    EXPECT_EQ(Run([&] { accepted = commands.DropOnMeshBoneTree(node(0), target); }), 0u);
    EXPECT_FALSE(accepted);
  }
  EXPECT_EQ(Col(0).BonesNames[0].ParentName, "");
  // Bone3 to the top: one undo point.
  EXPECT_EQ(Run([&] { commands.DropOnMeshBoneTree(node(2), 0); }), 1u);
  EXPECT_EQ(Col(0).BonesNames[2].ParentName, "");
  EXPECT_EQ(boneTree.Outline(),
            "Meshes and bones\n  1 bone) Bone1\n    2 bone) Bone2\n  3 bone) Bone3\n");
}

TEST_F(MorphCommandsTest, SortingBonesKeepsHangingParts) {
  doc.MorphCols = {MakeCol("Body", {{"W", 1}}, 3), MakeCol("Hat", {}, 0), MakeCol("Pxy", {}, 0),
                   MakeCol("Cap", {}, 0)};
  // Bone1 hangs on Bone3: sorted, the roots Bone2 and Bone3 come first, Bone1 after Bone3.
  Col(0).BonesNames[0].ParentName = "Bone3";
  Col(1).ParentName = "Body";
  Col(1).ParentBone = 2;
  Col(2).IsProxy = true;
  Col(2).ProxyName = "Body";
  Col(3).ParentName = "Pxy";
  Col(3).ParentBone = 0;
  Show(0);
  EXPECT_FALSE(MorphBoneDragAllowed(boneTree));
  boneTree.Sel = boneTree.NodeOf(2);
  EXPECT_TRUE(MorphBoneDragAllowed(boneTree));
  // With Ctrl held the update button sorts the bones instead of just refilling the tree.
  host.Ctrl = true;
  EXPECT_EQ(Run([&] { commands.UpdateMeshBoneTree(); }), 1u);
  EXPECT_EQ(LastCaption(), "Sort bones");
  // The order becomes Bone2, Bone3, Bone1, so the old indices 0, 1, 2 turn into 2, 0, 1. Tracks
  // move with their names: the one tagged 200 is now at index 1. Hat follows from 2 to 1, and Cap,
  // hanging through the proxy, from 0 to 2.
  const TMorphCol& c = Col(0);
  EXPECT_EQ(c.BonesNames[1].Name, "Bone3");
  EXPECT_EQ(c.BonesNames[2].Name, "Bone1");
  EXPECT_EQ(c.Anims[0].Bones[1][0][3][0], 200.0f);
  EXPECT_EQ(Col(1).ParentBone, 1);
  EXPECT_EQ(Col(3).ParentBone, 2);
  // Sorted already: nothing to undo.
  EXPECT_EQ(Run([&] { commands.UpdateMeshBoneTree(); }), 0u);
}

// ---- Dumps ----

TEST_F(MorphCommandsTest, DumpTexts) {
  doc.MorphCols = {MakeCol("Legs", {{"Walk", 2}}, 1), MakeCol("Pxy", {}, 0)};
  // No bone is called Root. The dump prints the stored name all the same, because no tree has been
  // filled yet that would clear it.
  Col(0).BonesNames[0].ParentName = "Root";
  Col(1).IsProxy = true;
  Col(1).ProxyName = "Legs";
  std::string text;
  DumpMorphCols(doc.MorphCols, text);
  EXPECT_EQ(text,
            "Cols Count: 2\r\n"
            "  1/2) 'Legs'\r\n"
            "    Parent Name : ''\r\n"
            "    Proxy Name  : ''\r\n"
            "    Bones Count : 1\r\n"
            "    Sel anim    : -1\r\n"
            "    Sel frame   : -1\r\n"
            "    BonesNames Count : 1\r\n"
            "       1/01) Name: 'Bone1', Parent: 'Root'\r\n"
            "    Anims Count : 1\r\n"
            "    1/1)\r\n"
            "      Name         : 'Walk'\r\n"
            "      Frames Count : 2\r\n"
            "      Interval     : 1000\r\n"
            "      Mode         : 2\r\n"
            "      Bones Count  : 1\r\n"
            "      1/1)\r\n"
            "        Matrix count : 2\r\n"
            "  2/2) 'Pxy'\r\n"
            "    Parent Name : ''\r\n"
            "    Proxy Name  : 'Legs'\r\n"
            "    Bones Count : 0\r\n"
            "    Sel anim    : -1\r\n"
            "    Sel frame   : -1\r\n"
            "    BonesNames Count : 0\r\n"
            "    Anims Count : 0\r\n");
  // The text is emptied before each dump so that every comparison covers one dump alone. The brief
  // form pads the collection numbers to two digits, where the full form does not.
  text.clear();
  DumpMorphColsBrief(doc.MorphCols, text);
  EXPECT_EQ(text,
            "Cols Count: 2\r\n"
            "  01/02) 'Legs'\r\n"
            "    Parent Name : ''\r\n"
            "    Proxy Name  : ''\r\n"
            "    Bones Count, Sel anim, Sel frmae : 1 -1 -1\r\n"
            "  02/02) 'Pxy'\r\n"
            "    Parent Name : ''\r\n"
            "    Proxy Name  : 'Legs'\r\n"
            "    Bones Count, Sel anim, Sel frmae : 0 -1 -1\r\n");
  text.clear();
  DumpMorphColBones(doc.MorphCols, text);
  EXPECT_EQ(text,
            "Cols Count: 2\r\n"
            "  1/2) 'Legs'\r\n"
            "    BonesCount : 1\r\n"
            "    BonesNames Count : 1\r\n"
            "       1/01) Name: 'Bone1', Parent: 'Root'\r\n"
            "  2/2) 'Pxy'\r\n"
            "    BonesCount : 0\r\n"
            "    BonesNames Count : 0\r\n");
  // The collection has one animation of 2 frames, so the new member gets 2 frames of 3 vertices
  // each, matching its own 3 points.
  AddMember("Leg", "Legs", 3);
  text.clear();
  DumpMeshVertexAnims(doc.MeshA1, text);
  EXPECT_EQ(text,
            "Mesh Count: 1\r\n"
            "  1/1)\r\n"
            "    Vertex Count: 3\r\n"
            "    Anim Count: 1\r\n"
            "      1/1)\r\n"
            "        Frames Count: 2\r\n"
            "          1/2)\r\n"
            "            Vertex Count: 3\r\n"
            "          2/2)\r\n"
            "            Vertex Count: 3\r\n");
  // The update buttons show them.
  host.Shift = true;
  // With Shift held both update commands also show a report. The two titles differ, which tells
  // the reports apart.
  commands.UpdateCollectionTree();
  commands.UpdateAnimList();
  ASSERT_EQ(host.Reports.size(), 2u);
  EXPECT_EQ(host.Reports[0].first, "Statistic2");
  EXPECT_EQ(host.Reports[1].first, "Statistic");
}

// ---- Settings and the panel ----

TEST_F(MorphCommandsTest, AnimationSettingsAndPanel) {
  doc.MorphCols = {MakeCol("Legs", {{"Walk", 2}, {"Run", 3}}, 0), MakeCol("Pxy", {}, 0)};
  Col(0).Anims[1].Mode = maBounceForward;
  Col(0).Anims[1].Interval = 20000;
  Col(1).IsProxy = true;
  Col(1).ProxyName = "Legs";
  const TMorphAnimSettings shown =
      RefreshMorphPanel(doc.MeshA1, doc.MorphCols, {1, 1, 2, 0}, views);
  // Node 1 is collection 0, since Root takes node 0.
  EXPECT_EQ(colTree.Selected(), 1);
  EXPECT_EQ(anims.Index, 1);
  EXPECT_EQ(frames.Index, 2);
  EXPECT_TRUE(shown.Enabled && shown.Show);
  EXPECT_EQ(shown.Mode, maBounceForward);
  // The stored interval is 20000, but the control is given no more than 10000.
  EXPECT_EQ(shown.Interval, 10000);

  commands.SetMorphAnimModeInterval(maPlayOnce, 40);
  EXPECT_EQ(Col(0).Anims[1].Mode, maPlayOnce);
  EXPECT_EQ(Col(0).Anims[1].Interval, 40);
  EXPECT_TRUE(doc.IsModified());

  // A proxy lists its target's animations with the controls disabled.
  Show(1, 0);
  // The names come from the target, yet the frame list stays empty and the controls are disabled,
  // because a proxy has no animation data of its own to edit.
  EXPECT_EQ(anims.Lines, (std::vector<std::string>{"Walk", "Run"}));
  EXPECT_EQ(frames.Count(), 0);
  TMorphAnimSettings proxy;
  EXPECT_EQ(commands.ShowMorphAnimSettings(true, proxy), 0);
  EXPECT_FALSE(proxy.Enabled);
  EXPECT_TRUE(proxy.Show);
  // The proxy remembers its own selection, apart from the one kept by its target.
  EXPECT_EQ(Col(1).SelAnim, 0);

  ClearMorphViews(views);
  // The collection tree keeps its Root node when cleared, while the bone tree and both lists
  // become empty.
  EXPECT_EQ(colTree.Outline(), "Root\n");
  EXPECT_EQ(anims.Count() + frames.Count() + boneTree.Count(), 0);
}

// ---- The item models ----

TEST(MorphItemModels, TreeShapeAndQuietRefills) {
  // Filling the model from code must not raise SelectedByUser, or a refill would look like a click
  // to whoever listens. Changing the current index through the selection model stands for the
  // click and must raise it.
  TMorphTreeModel tree;
  std::vector<int32_t> user;
  QObject::connect(&tree, &TMorphTreeModel::SelectedByUser,
                   [&](int32_t node) { user.push_back(node); });
  tree.SetNodes({{"Root", -1, -1}, {"A", 0, 0}, {"B", 1, 1}, {"C", 2, 0}, {"Bad", 3, 9}}, 2);
  EXPECT_TRUE(user.empty());
  EXPECT_EQ(tree.Selected(), 2);
  EXPECT_EQ(tree.rowCount(), 2);  // Root and the node whose parent was not before it
  const QModelIndex root = tree.index(0, 0);
  EXPECT_EQ(tree.rowCount(root), 2);
  // B is row 0 under A, which is row 0 under Root. The flat list has been turned into nested model
  // indices, with the node's Data available under Qt::UserRole.
  const QModelIndex b = tree.index(0, 0, tree.index(0, 0, root));
  EXPECT_EQ(b.data().toString(), "B");
  EXPECT_EQ(b.data(Qt::UserRole).toInt(), 1);
  EXPECT_EQ(tree.parent(b).data().toString(), "A");
  EXPECT_EQ(tree.NodeOf(tree.index(1, 0, root)), 3);
  tree.Selection()->setCurrentIndex(tree.IndexOfNode(3), QItemSelectionModel::ClearAndSelect);
  // The signal carries the node number, not the Data: node 3 is C, whose Data is 2.
  EXPECT_EQ(user, std::vector<int32_t>{3});

  TMorphListModel list("Frames");
  int picked = 0;
  QObject::connect(&list, &TMorphListModel::SelectedByUser, [&](int32_t) { ++picked; });
  list.SetLines({"1", "2", "3"}, 1);
  EXPECT_EQ(picked, 0);
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(list.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Frames");
  list.Selection()->setCurrentIndex(list.index(2), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(picked, 1);
  // Row 0 is asked for, but an empty list has no rows, so the model reports -1.
  list.SetLines({}, 0);
  EXPECT_EQ(list.ItemIndex(), -1);
}

}  // namespace
