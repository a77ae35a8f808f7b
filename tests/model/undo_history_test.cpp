/*
 * Runs short command sequences against a document's undo history and checks the model, the menu
 * captions, the messages, the log and the state numbers that result. The fixture is also the
 * history's host, so what the history reports lands in plain fields the tests compare. A command
 * takes its undo point first and changes the model afterwards, so a snapshot holds the state
 * before the command it is named after. Later tests fill a model with distinctive values, change
 * it, then undo and redo to see what a snapshot carries. The rest cover point markers, skeleton
 * page selections, repaired weight slots and points added only on a first change.
 */
#include "model/undo_history.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "mesh_fixtures.h"
#include "model/document.h"
#include "model/model_state.h"

namespace {

// The history of a document whose host records what the history tells the window.
class UndoHistoryTest : public ::testing::Test, public TEditorHost {
 protected:
  // The callback empties the mesh list and resets both cursors, so after an undo the meshes a test
  // sees must have come from the snapshot and not be leftovers.
  void SetUp() override {
    Undo.Host = this;
    Undo.BeforeRestore = [this] {
      ++Clears;
      Doc.MeshA1.clear();
      Doc.MeshCur = Doc.FaceCur = -1;
    };
  }
  void AddToLog(const std::string& t) override { Log.push_back(t); }
  void ShowMessage(const std::string& t) override { Messages.push_back(t); }
  // Keeps only the latest pair of items, so a test compares the menu as it stands after the last
  // step.
  void ShowUndoMenu(const TUndoMenuItem& U, const TUndoMenuItem& R) override {
    Undo1 = U;
    Redo1 = R;
  }
  int32_t SelectedBoneData() const override { return SelectedBone; }
  std::vector<bool> FrameListSelection() const override { return FrameRows; }

  // A command: an undo point under its letter, then a mesh of that name with one point.
  void Command(char c) {
    // The point has to come before the push. For the steps "AB", the snapshot captioned "B" then
    // holds the model "A", which is what undoing B must bring back.
    Undo.AddUndoPoint(std::string(1, c));
    TMeshA m;
    m.Name = std::string(1, c);
    // The X coordinate is the letter's character code, 65 for 'A', so meshes differ in geometry as
    // well as in name.
    m.Points.push_back(fixtures::Point(static_cast<float>(c), 0, 0));
    Doc.MeshA1.push_back(m);
    Doc.MeshCur = static_cast<int32_t>(Doc.MeshA1.size()) - 1;
  }
  // Commands are letters, 'u' undoes and 'r' redoes.
  void Run(const std::string& steps) {
    // Lowercase 'u' and 'r' are taken as steps, so they can't serve as command names; the cases
    // use capitals for commands.
    for (char c : steps) {
      if (c == 'u')
        Undo.UndoStep();
      else if (c == 'r')
        Undo.RedoStep();
      else
        Command(c);
    }
  }
  // Joins the mesh names in list order. Each command appends one mesh, so "AB" means A and B are
  // applied and nothing else is.
  std::string ModelText() const {
    std::string s;
    for (const TMeshA& m : Doc.MeshA1) s += m.Name;
    return s;
  }

  TDocument Doc;
  // Binds to a member of Doc, as MaxLength below does in turn. Members are initialised in
  // declaration order, so Doc must stay above both.
  TUndoA& Undo = Doc.Undo;
  // The "UndoMaxLength" setting.
  int32_t& MaxLength = Undo.MaxLengthSetting;
  int32_t SelectedBone = -1;
  std::vector<bool> FrameRows;
  int Clears = 0;
  std::vector<std::string> Log, Messages;
  // The Edit menu's items as the main window makes them.
  TUndoMenuItem Undo1{false, "Undo"}, Redo1{false, "Redo"};
  fixtures::BeepCounter Beeps;
};

struct SequenceCase {
  std::string Steps;
  std::string Model;
  TUndoMenuItem Undo1, Redo1;
  // Only the last message is compared here; how many there were is checked against the beeps.
  std::string Message;  // the last message, "" for none
  int32_t MaxLength = 20;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << '"' << c.Steps << '"';
}

}  // namespace

// Sits outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of the printed type.
void PrintTo(const TUndoMenuItem& i, std::ostream* os) {
  *os << (i.Enabled ? "enabled \"" : "disabled \"") << i.Caption << '"';
}

namespace {

class UndoSequenceTest : public UndoHistoryTest,
                         public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(UndoSequenceTest, ModelAndCaptions) {
  const SequenceCase& c = GetParam();
  // Writes through the reference into the history's setting, and must come before Run because
  // ageing happens while points are being added.
  MaxLength = c.MaxLength;
  Run(c.Steps);
  EXPECT_EQ(ModelText(), c.Model);
  EXPECT_EQ(Undo1, c.Undo1);
  EXPECT_EQ(Redo1, c.Redo1);
  // The items last pushed to the host and the ones the history returns when asked must agree, so
  // both are held to the same expectation.
  EXPECT_EQ(Undo.Undo1(), c.Undo1);
  EXPECT_EQ(Undo.Redo1(), c.Redo1);
  EXPECT_EQ(Messages.empty() ? "" : Messages.back(), c.Message);
  // One beep per message: "ABCrrD" refuses two redos and so expects two of each, though only the
  // last text is compared.
  EXPECT_EQ(Beeps.Count, static_cast<int>(Messages.size()));
  // The current mesh always names a restored mesh (or none).
  EXPECT_LT(Doc.MeshCur, static_cast<int32_t>(Doc.MeshA1.size()));
}

const TUndoMenuItem kNoUndo{false, "Undo"}, kNoRedo{false, "Redo"};
TUndoMenuItem U(const char* c) {
  return {true, std::string("Undo ") + c};
}
TUndoMenuItem R(const char* c) {
  return {true, std::string("Redo ") + c};
}

// Traced for "ABCuur": snapshots A, B and C hold "", "A" and "AB". The first undo keeps the newest
// state "ABC" and restores "AB", the second restores "A", and the redo returns to "AB" with "ABC"
// still ahead. "Before undo" is the redo caption after an undo from the newest state, "Before
// Undo" the one after a redo that reaches the last snapshot.
INSTANTIATE_TEST_SUITE_P(
    Sequences, UndoSequenceTest,
    ::testing::Values(
        SequenceCase{"ABC", "ABC", U("C"), kNoRedo, ""},
        SequenceCase{"ABCu", "AB", U("B"), {true, "Redo  Before undo"}, ""},
        SequenceCase{"ABCur", "ABC", U("C"), kNoRedo, ""},
        SequenceCase{"ABCuu", "A", U("A"), R("C"), ""},
        SequenceCase{"ABCuur", "AB", U("B"), {true, "Redo  Before Undo"}, ""},
        SequenceCase{"ABCuuu", "", kNoUndo, R("B"), ""},
        // The newest state survives undo, undo, redo, undo: a redo past the end returns to it.
        SequenceCase{"ABCuuru", "A", U("A"), R("C"), ""},
        SequenceCase{"ABCuurur", "AB", U("B"), {true, "Redo  Before Undo"}, ""},
        SequenceCase{"ABCuururr", "ABC", U("C"), kNoRedo, ""},
        // A new command after undos drops the redo tail.
        SequenceCase{"ABCuuD", "AD", U("D"), kNoRedo, ""},
        SequenceCase{"ABCuuDuu", "", kNoUndo, R("D"), ""},
        // After a redo the new snapshot replaces the redone one: no undo step does nothing.
        SequenceCase{"ABCuurD", "ABD", U("D"), kNoRedo, ""},
        SequenceCase{"ABCuurDu", "AB", U("B"), {true, "Redo  Before undo"}, ""},
        SequenceCase{"ABCuurDuu", "A", U("A"), R("D"), ""},
        SequenceCase{"ABCrrD", "ABCD", U("D"), kNoRedo, "There is no any redos."},
        // Refusals leave the model and what can be redone.
        SequenceCase{"u", "", kNoUndo, kNoRedo, "There is no any undos."},
        SequenceCase{"r", "", kNoUndo, kNoRedo, "There is no any redos."},
        SequenceCase{"Ar", "A", U("A"), kNoRedo, "There is no any redos."},
        SequenceCase{"Auu", "", kNoUndo, {true, "Redo  Before undo"}, "There is no any undos."},
        SequenceCase{"Auur", "A", U("A"), kNoRedo, "There is no any undos."},
        // Ageing: with a limit of 2 only the last two snapshots can be restored.
        SequenceCase{"ABCDEuu", "ABC", kNoUndo, R("E"), "", 2},
        SequenceCase{"ABCDEuuu", "ABC", kNoUndo, R("E"), "There is no any undos.", 2},
        SequenceCase{"ABCDEuuuur",
                     "ABCD",
                     U("D"),
                     {true, "Redo  Before Undo"},
                     "There is no any undos.",
                     2}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.Steps; });

// The state number after each step: an undo or a redo returns to the number the restored state
// had, a new point (also after undos) gives a number never used before, a refusal keeps it.
struct StateIdCase {
  std::string Steps;
  // One number per step, refused steps included, so the length equals that of Steps.
  std::vector<uint64_t> Ids;
  int32_t MaxLength = 20;
};

void PrintTo(const StateIdCase& c, std::ostream* os) {
  *os << '"' << c.Steps << '"';
}

class UndoStateIdTest : public UndoHistoryTest,
                        public ::testing::WithParamInterface<StateIdCase> {};

TEST_P(UndoStateIdTest, FollowsTheModelState) {
  const StateIdCase& c = GetParam();
  MaxLength = c.MaxLength;
  EXPECT_EQ(Undo.StateId(), 0u);
  // Every command adds a new letter, so equal model texts are equal states.
  std::map<std::string, uint64_t> idOfModel{{"", 0}};
  std::vector<uint64_t> ids;
  for (char step : c.Steps) {
    // Steps run one at a time so the number can be read after each; the history carries on between
    // the calls.
    Run(std::string(1, step));
    ids.push_back(Undo.StateId());
    // try_emplace inserts only when the text is new; otherwise it yields the number first seen
    // with that text. In "ABCu" the undo gives "AB" again, which was stored with 2, so the number
    // must be 2 once more.
    const auto [it, added] = idOfModel.try_emplace(ModelText(), Undo.StateId());
    if (!added) {
      EXPECT_EQ(Undo.StateId(), it->second) << "model " << ModelText();
    }
  }
  EXPECT_EQ(ids, c.Ids);
}

// In "ABCuuDuu" the undos go back to 1, yet D gets 4 and not 2, because 2 and 3 already named
// other states. In "ABCDEuuu" with a limit of 2 the third undo is refused, so 3 appears twice.
INSTANTIATE_TEST_SUITE_P(Sequences, UndoStateIdTest,
                         ::testing::Values(StateIdCase{"ABC", {1, 2, 3}},
                                           StateIdCase{"ABCuurr", {1, 2, 3, 2, 1, 2, 3}},
                                           StateIdCase{"ABCuuDuu", {1, 2, 3, 2, 1, 4, 1, 0}},
                                           StateIdCase{"ABCuurDur", {1, 2, 3, 2, 1, 2, 4, 2, 4}},
                                           StateIdCase{"AuurB", {1, 0, 0, 1, 2}},
                                           StateIdCase{"ABCDEuuu", {1, 2, 3, 4, 5, 4, 3, 3}, 2}),
                         [](const ::testing::TestParamInfo<StateIdCase>& info) {
                           // The steps double as the test name, so they must be unique within the
                           // suite and hold only letters, digits or underscores.
                           return info.param.Steps;
                         });

TEST_F(UndoHistoryTest, AgedSnapshotsAreEmptiedButKeepTheirPlaces) {
  MaxLength = 2;
  Run("ABCDE");
  ASSERT_EQ(Undo.UndoItems().size(), 5u);
  // With five points and a limit of 2, indexes 0 to 2 have aged and 3 and 4 can still be restored.
  // The list keeps its length, so indexes don't shift.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Undo.UndoItems()[i].Valid, i >= 3) << i;
  EXPECT_TRUE(Undo.UndoItems()[0].Meshes.empty());
}

TEST_F(UndoHistoryTest, ClearedHistoryHasNothingToUndo) {
  Run("AB");
  Undo.ClearUndoHistory();
  EXPECT_EQ(Undo1, kNoUndo);
  EXPECT_EQ(Redo1, kNoRedo);
  EXPECT_FALSE(Undo.UndoStep());
  EXPECT_EQ(Messages, std::vector<std::string>{"There is no any undos."});
  // Clearing drops the history only; neither it nor the refused undo touches the model.
  EXPECT_EQ(ModelText(), "AB");
}

TEST_F(UndoHistoryTest, LogsPointsAndStepsAndClearsBeforeEveryRestore) {
  Run("ABur");
  EXPECT_EQ(Log, (std::vector<std::string>{"Undo point: A", "Undo point: B", "Undo", "Redo"}));
  EXPECT_EQ(Clears, 1);  // the redo restores without the main window's clear
}

// A model that uses every field a snapshot holds, with values no default has.
void FillWholeModel(TModelState& Model) {
  // At 300 characters the names exceed what a one-byte length can count, so a shortened copy would
  // not compare equal. ExpectWholeModel builds the same string, and the two functions must be
  // changed together.
  const std::string longName(300, 'n');
  TMeshA m = fixtures::Cube([](int s) { return 1u << s; });
  m.Name = longName + "mesh";
  m.FaceG[0].Name = longName + "group";
  m.FaceG[0].Material = longName + "mat";
  m.FaceG[0].Material2 = "light";
  m.FaceG[0].FgTrig[3].Selected = 1;
  m.Points[2].Selected = 1;
  m.Points[5].Bone = 7;
  m.Textr1[1].push_back({0.25f, 0.75f, 1});
  // Two weight slots with eight entries each, one entry per point of the cube.
  m.BoneWeights.assign(2, TVertexBoneWeightAs(8, {3, 0.5f}));
  m.ProxyInd = 4;
  TProxyItem item;
  item.Name = "P";
  item.SelNode = 2;
  item.WayPoints.resize(1);
  item.WayPoints[0].Links.resize(2);
  item.WayPoints[0].Links[1].Data[5] = 99;
  item.SplineNodes.resize(3);
  m.Proxies.Items.push_back(item);
  m.Proxies.SelProxy = 0;
  m.VertexAnim = true;
  m.MorphName = "Col";
  m.MAnims.assign(1, TMAnim(2, TMFrame(8, TAffineVector{1, 2, 3})));
  Model.MeshA1.push_back(m);
  Model.MeshA1.push_back(fixtures::Cube([](int) { return 0u; }));
  Model.MeshCur = 0;
  Model.FaceCur = 0;

  Model.SkelBones = {{"root", 0, -1, "second", 5}, {longName, 1, 0, "x", 6}};
  TSkelAnim anim{"walk", {TAniFrames(2, TAniFrame{{1, 2, 3}, {4, 5, 6}})}, 3, 250};
  Model.SkelAnims = {anim};
  Model.CurAnim = 0;
  Model.CurFrame = 1;
  TMorphCol col = NewMorphCol("Col");
  col.Anims.push_back(NewMorphAnim("run"));
  col.Anims[0].FramesCount = 2;
  // One frame collider short: the snapshot holds one per frame.
  col.Anims[0].Colliders.resize(1);
  col.BonesNames.push_back({"tag", "", -1});
  Model.MorphCols = {col};
  Model.MorphSel = {true, false, true};
  Model.MorphPanelSel = {0, 0, 1, 2};
  TSceneB scene;
  scene.Name = "Scenario1";
  scene.Value = 7;
  scene.Scenes.resize(1);
  scene.Scenes[0].Main.ColName = "Col";
  scene.Scenes[0].Main.AnimName = "run";
  Model.Scenarios = {scene};
  Model.ScenarioPanelSel = {0, 0, -1};
}

void ExpectWholeModel(const TModelState& Model) {
  const std::string longName(300, 'n');
  // The size checks are ASSERTs because the lines after them index into the lists. A failed one
  // leaves only this helper, and the calling test carries on.
  ASSERT_EQ(Model.MeshA1.size(), 2u);
  const TMeshA& m = Model.MeshA1[0];
  EXPECT_EQ(m.Name, longName + "mesh");
  EXPECT_EQ(m.FaceG[0].Name, longName + "group");
  EXPECT_EQ(m.FaceG[0].Material, longName + "mat");
  EXPECT_EQ(m.FaceG[0].Material2, "light");
  EXPECT_EQ(m.FaceG[0].FgTrig.size(), 12u);
  EXPECT_EQ(m.FaceG[0].FgTrig[3].Selected, 1);
  // The cube was built with 1u << s for side s. Triangle 5 lies on side 2 at two triangles per
  // side, which gives 1 << 2 = 4.
  EXPECT_EQ(uint32_t{m.FaceG[0].FgTrig[5].SmoothGroups}, 4u);
  EXPECT_EQ(m.Points.size(), 8u);
  EXPECT_EQ(m.Points[2].Selected, 1);
  EXPECT_EQ(int32_t{m.Points[5].Bone}, 7);
  EXPECT_EQ(m.Textr1[1].size(), 1u);
  EXPECT_EQ(m.BoneWeights.size(), 2u);
  EXPECT_EQ(m.BoneWeights[1][7].BoneID, 3);
  EXPECT_EQ(m.ProxyInd, 4);
  ASSERT_EQ(m.Proxies.Items.size(), 1u);
  EXPECT_EQ(m.Proxies.Items[0].SelNode, 2);
  EXPECT_EQ(m.Proxies.Items[0].WayPoints[0].Links[1].Data[5], 99u);
  EXPECT_EQ(m.Proxies.Items[0].SplineNodes.size(), 3u);
  EXPECT_TRUE(m.VertexAnim);
  EXPECT_EQ(m.MorphName, "Col");
  EXPECT_EQ(m.MAnims.size(), 1u);
  EXPECT_EQ(Model.MeshCur, 0);
  EXPECT_EQ(Model.FaceCur, 0);

  ASSERT_EQ(Model.SkelBones.size(), 2u);
  EXPECT_EQ(Model.SkelBones[0].Name2, "second");
  EXPECT_EQ(Model.SkelBones[0].Ind, 5);
  EXPECT_EQ(Model.SkelBones[1].Name, longName);
  EXPECT_EQ(Model.SkelBones[1].Parent, 0);
  ASSERT_EQ(Model.SkelAnims.size(), 1u);
  EXPECT_EQ(Model.SkelAnims[0].Mode, 3);
  EXPECT_EQ(Model.SkelAnims[0].Interval, 250);
  EXPECT_EQ(Model.SkelAnims[0].Frames[0][1].Rotation[2], 6.f);
  ASSERT_EQ(Model.MorphCols.size(), 1u);
  // One collider entry was filled in for two frames; the restored animation has two, so this is
  // the one value that differs from what was put in.
  EXPECT_EQ(Model.MorphCols[0].Anims[0].Colliders.size(), 2u);
  EXPECT_EQ(Model.MorphCols[0].BonesNames[0].Name, "tag");
  EXPECT_EQ(Model.MorphSel, (TMorphSel{true, false, true}));
  EXPECT_EQ(Model.MorphPanelSel, (TMorphPanelSel{0, 0, 1, 2}));
  ASSERT_EQ(Model.Scenarios.size(), 1u);
  EXPECT_EQ(Model.Scenarios[0].Value, 7);
  EXPECT_EQ(Model.Scenarios[0].Scenes[0].Main.AnimName, "run");
  EXPECT_EQ(Model.ScenarioPanelSel, (TScenarioPanelSel{0, 0, -1}));
}

TEST_F(UndoHistoryTest, SnapshotKeepsEveryFieldWhole) {
  FillWholeModel(Doc);
  Doc.CollidersList.resize(1);
  Undo.AddUndoPoint("Everything");
  // The command changes all of it; colliders are not part of the history.
  Doc.MeshA1[0].Name = "x";
  Doc.MeshA1.pop_back();
  Doc.SkelBones[0].Name2 = "changed";
  Doc.SkelAnims[0].Mode = 0;
  Doc.MorphCols.clear();
  Doc.MorphSel.clear();
  Doc.Scenarios.clear();
  Doc.CollidersList.resize(3);
  // This undo also keeps the changed model as the newest state, which the redo below depends on.
  ASSERT_TRUE(Undo.UndoStep());
  ExpectWholeModel(Doc);
  EXPECT_EQ(Doc.CollidersList.size(), 3u);
  // And the newest state comes back whole as well.
  ASSERT_TRUE(Undo.RedoStep());
  EXPECT_EQ(Doc.MeshA1[0].Name, "x");
  EXPECT_EQ(Doc.SkelBones[0].Name2, "changed");
}

TEST_F(UndoHistoryTest, MarkersGiveTheCurrentMeshPositionsAndAreRefilled) {
  TAffineVectorList positions;
  TVectorList colors;
  Undo.Markers = {&positions, &colors};
  Doc.MeshA1.push_back(fixtures::Cube([](int) { return 0u; }));
  Doc.MeshA1[0].Points[1].Selected = 1;
  Doc.MeshCur = 0;
  for (const TPointA& p : Doc.MeshA1[0].Points) positions.Add(p.Position());
  positions[1] = {9, 9, 9};  // a drag in progress moved the marker
  Undo.AddUndoPoint("Drag");
  // The snapshot takes the position from the marker, although the mesh's own point 1 has not moved
  // yet.
  EXPECT_EQ((*Undo.UndoItems()[0].Meshes[0].Positions)[1], (TAffineVector{9, 9, 9}));

  // A marker list of another length is not taken.
  positions.SetCount(3);
  Undo.AddUndoPoint("Other");
  // Three markers can't match eight points, so the positions come from the mesh itself.
  EXPECT_EQ((*Undo.UndoItems()[1].Meshes[0].Positions)[1], Doc.MeshA1[0].Points[1].Position());

  // Emptied first, so the eight entries found after the undo must have been written by the
  // restore.
  positions.Clear();
  ASSERT_TRUE(Undo.UndoStep());
  ASSERT_EQ(positions.Count(), 8);
  ASSERT_EQ(colors.Count(), 8);
  // Point 1 was selected when the snapshot was taken and point 0 was not, so their markers get
  // different colours.
  EXPECT_EQ(colors[1], (TVector{1, 0, 0, 1}));
  EXPECT_EQ(colors[0], (TVector{1, 1, 1, 1}));
  EXPECT_EQ(positions[2], Doc.MeshA1[0].Points[2].Position());
}

TEST_F(UndoHistoryTest, SkeletonPageSelectionsTravelWithTheSnapshot) {
  SelectedBone = 4;
  FrameRows = {true, false, true};
  Doc.CurAnim = 2;
  Doc.CurFrame = 5;
  Undo.AddUndoPoint("Pose");
  // The values differ from those at the point and from the fixture's defaults, so the redo check
  // can tell the newest selections from either.
  SelectedBone = -2;
  FrameRows = {false};
  Doc.CurAnim = 0;
  ASSERT_TRUE(Undo.UndoStep());
  // Restored selections are read from the history's own fields; the host's SelectedBone stays at
  // -2 throughout.
  EXPECT_EQ(Undo.SelBone, 4);
  EXPECT_EQ(Undo.CurAnim, 2);
  EXPECT_EQ(Undo.CurFrame, 5);
  EXPECT_EQ(Undo.FrameSel, (std::vector<bool>{true, false, true}));
  ASSERT_TRUE(Undo.RedoStep());
  EXPECT_EQ(Undo.SelBone, -2);
  EXPECT_EQ(Undo.FrameSel, std::vector<bool>{false});
}

TEST_F(UndoHistoryTest, WeightSlotOfAnotherLengthIsRepairedWithAMessage) {
  TMeshA m;
  m.Points.resize(3);
  // Slot 0 has an entry for each of the three points, slot 1 only one, so the lengths disagree
  // when the point is added.
  m.BoneWeights = {TVertexBoneWeightAs(3, {1, 1}), TVertexBoneWeightAs(1, {2, 0.5f})};
  Doc.MeshA1.push_back(m);
  Undo.AddUndoPoint("W");
  EXPECT_EQ(Messages,
            std::vector<std::string>{"Error BoneW in set undo ! BonesPerVertex:2Bone[0].Count:3  "
                                     "Bone[1].Count: 1"});
  // Adding the point repairs the model as well as the snapshot: slot 1 grows from one entry to
  // three, and the new entries have bone 0.
  EXPECT_EQ(Doc.MeshA1[0].BoneWeights[1].size(), 3u);
  EXPECT_EQ(Doc.MeshA1[0].BoneWeights[1][2].BoneID, 0);
  EXPECT_EQ(Undo.UndoItems()[0].Meshes[0].BoneWeights[1]->size(), 3u);
}

TEST_F(UndoHistoryTest, PointOnceAddsOnlyBeforeTheFirstChange) {
  { TUndoPointOnce none(&Undo, "Nothing"); }
  // Creating and destroying the object without calling BeforeChange adds nothing, so a command
  // that changes nothing leaves no undo step.
  EXPECT_TRUE(Undo.UndoItems().empty());
  TUndoPointOnce once(&Undo, "Twice");
  once.BeforeChange();
  once.BeforeChange();
  EXPECT_TRUE(once.Added());
  // The second BeforeChange is ignored, so a command may call it ahead of each change and still be
  // undone in one step.
  EXPECT_EQ(Undo.UndoItems().size(), 1u);
  TUndoPointOnce noHistory(nullptr, "x");
  noHistory.BeforeChange();  // no history installed: nothing to record
}

}  // namespace
