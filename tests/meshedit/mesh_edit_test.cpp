/*
 * Drives the mesh commands of TMsEdit on a document of two small meshes and checks that model,
 * list rows, point markers and undo history still agree. A test sets the answers its fake dialogs
 * will give, runs a command and reads back what the two host objects recorded in the fixture.
 * Positions holds an editable copy of the current mesh's points, which a click on another mesh
 * writes back. Tests that replace meshes directly therefore refresh the rows and markers before
 * they run a command.
 */
#include "meshedit/mesh_edit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "app/editing_guards.h"
#include "app/file_dispatch.h"
#include "meshedit/model_lists.h"
#include "meshedit/proxy_list.h"
#include "model/document.h"
#include "model/model_state.h"
#include "model/undo_history.h"

// gtest finds PrintTo by argument-dependent lookup, so this overload stands in the global
// namespace beside its type and not in the unnamed one below.
void PrintTo(const TUndoMenuItem& i, std::ostream* os) {
  *os << (i.Enabled ? "enabled \"" : "disabled \"") << i.Caption << '"';
}

namespace {

// A unit square in the plane z = 0 with its left edge at x. The bits of i give the offsets, so
// point 3 is (x + 1, 1, 0). Both triangles, (0, 1, 2) and (1, 3, 2), run counterclockwise seen
// from +Z.
TMeshA Quad(const std::string& Name, float x) {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  for (int i = 0; i < 4; ++i)
    m.Points.push_back(
        fixtures::Point(x + static_cast<float>(i & 1), static_cast<float>(i >> 1), 0));
  m.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  TTrigA a = fixtures::Trig(0, 1, 2, 1), b = fixtures::Trig(1, 3, 2, 1);
  // Each texture index equals its point index, so tests can see whether a command shifted both by
  // the same amount.
  for (int c = 0; c < 3; ++c) {
    a.TexInd[0][c] = a.Corner(c);
    b.TexInd[0][c] = b.Corner(c);
  }
  m.FaceG.push_back(fixtures::Face({a, b}));
  return m;
}

// The controller over its own document with a fake main window: the guard reads the
// lists as the main window does, every service call is counted and dialogs answer from fields.
class MsEditTest : public ::testing::Test {
 protected:
  // The document is filled and the controller wired before the three refresh calls, which bring
  // the rows and the markers in line with the first mesh.
  void SetUp() override {
    Doc.MeshA1 = {Quad("Box7", 0), Quad("Cone", 5)};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Ed.Lists = &Lists;
    Ed.Markers = {&Positions, &Colors};
    Ed.DocumentFileName = &FileName;
    // This empties the rows and markers together with the model, so whoever undoes or redoes has
    // to refresh them afterwards.
    Undo.BeforeRestore = [this] { Ed.ClearMeshAll(); };
    Undo.Markers = Ed.Markers;
    UndoHost.Test = this;
    Undo.Host = &UndoHost;
    Lists.Points.Markers = Ed.Markers;
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
  }
  std::string Names() const {
    std::string s;
    for (const TMeshA& m : Doc.MeshA1) s += (s.empty() ? "" : ",") + m.Name;
    return s;
  }
  // The host answers from the fixture's fields.
  struct THost : TFakeHost {
    explicit THost(MsEditTest& Fixture) : F(Fixture) {}
    MsEditTest& F;
    void ShowMessage(const std::string& t) override { F.Messages.push_back(t); }
    void StatusText(int Panel, const std::string& t) override {
      F.Status[static_cast<size_t>(Panel)] = t;
    }
    bool ShiftDown() const override { return F.Shift; }
    void ShowDocumentTitle(const std::string& t) override { F.Caption = CaptionForModelName(t); }
    void FlyCameraTo(const TAffineVector& t, const TAffineVector& c) override {
      F.FlightTarget = t;
      F.FlightCamera = c;
    }
    bool CameraPositions(TAffineVector& c, TAffineVector& t) override {
      c = F.Camera;
      t = F.Target;
      return true;
    }
    // Each question takes the front answer, and an empty queue acts as Cancel. A command that
    // keeps asking therefore ends instead of looping.
    bool InputQuery(const std::string&, const std::string&, std::string& Text) override {
      if (F.Answers.empty()) return false;
      Text = F.Answers.front();
      F.Answers.erase(F.Answers.begin());
      return true;
    }
    bool InputQueryRadio(const std::string&, const std::string&, const std::vector<std::string>&,
                         int32_t& Index) override {
      Index = F.RadioAnswer;
      return F.RadioOk;
    }
    bool AskCloneInItself(TCloneInItselfParams& p) override {
      p = F.CloneParams;
      return true;
    }
    void MeshRenamed(const std::string& o, const std::string& n) override { F.Links = {o, n}; }
  };

  const TMeshA& Cur() const { return Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)]; }
  size_t UndoPoints() const { return Undo.UndoItems().size(); }

  // The invariants every command keeps.
  void ExpectInvariants(const std::string& When) {
    // Names the step in each failure below, since one sequence runs these checks many times.
    SCOPED_TRACE(When);
    EXPECT_EQ(Doc.MeshCur < 0, Doc.MeshA1.empty());
    EXPECT_LT(Doc.MeshCur, static_cast<int32_t>(Doc.MeshA1.size()));
    EXPECT_EQ(Lists.Meshes.Count(), static_cast<int32_t>(Doc.MeshA1.size()));
    // The markers mirror the current mesh alone, and Cur() must not be called while MeshCur is -1.
    if (Doc.MeshCur >= 0) {
      EXPECT_EQ(Positions.Count(), static_cast<int32_t>(Cur().Points.size()));
    }
    for (const TMeshA& m : Doc.MeshA1) {
      const int32_t n = static_cast<int32_t>(m.Points.size());
      // Every weight list is parallel to Points, so a command that adds or removes points has to
      // resize all of them. The same holds for each animation frame, which is checked only while
      // VertexAnim is set.
      for (const auto& List : m.BoneWeights) EXPECT_EQ(static_cast<int32_t>(List.size()), n);
      if (m.VertexAnim) {
        for (const TMAnim& a : m.MAnims)
          for (const TMFrame& f : a) EXPECT_EQ(static_cast<int32_t>(f.size()), n);
      }
      for (const TFaceA& g : m.FaceG)
        for (const TTrigA& t : g.FgTrig)
          for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(t.Corner(c) >= 0 && t.Corner(c) < n) << m.Name;
            for (int l = 0; l < 2; ++l) {
              const int32_t x = t.TexInd[l][c];
              // Index 0 passes even when the layer has no coordinates, because triangles without
              // texture hold 0. A positive index must lie inside the list.
              EXPECT_TRUE(x == 0 || (x > 0 && x < static_cast<int32_t>(m.Textr1[l].size())))
                  << m.Name;
            }
          }
    }
  }

  // Members are built in this order, and Doc comes first because Ed, Undo and Lists bind to it.
  // Lists is built after Ed, which gets its address in SetUp.
  TDocument Doc;
  THost Host{*this};
  TMsEdit Ed{Doc, Host};
  TUndoA& Undo = Doc.Undo;
  TModelLists Lists{Doc};
  TAffineVectorList Positions;
  TVectorList Colors;
  std::string FileName = "model.vxm", Caption;
  TUndoMenuItem Undo1{false, "Undo"}, Redo1{false, "Redo"};
  std::vector<std::string> Messages, Answers;
  // The history's Edit menu items and messages.
  struct TUndoHost : TEditorHost {
    // Null until SetUp fills it, so the history must not report anything before then.
    MsEditTest* Test = nullptr;
    void ShowUndoMenu(const TUndoMenuItem& U, const TUndoMenuItem& R) override {
      Test->Undo1 = U;
      Test->Redo1 = R;
    }
    void ShowMessage(const std::string& t) override { Test->Messages.push_back(t); }
  } UndoHost;
  std::string Status[4];
  std::vector<std::string> Links;
  bool Shift = false, RadioOk = true;
  // 0 merges all other meshes into the current one, 1 only the visible ones.
  int32_t RadioAnswer = 0;
  TCloneInItselfParams CloneParams;
  // The camera starts ten units along +Z from the origin and looks back at it, facing the front of
  // both squares.
  TAffineVector Camera{0, 0, 10}, Target{0, 0, 0}, FlightTarget{}, FlightCamera{};
  fixtures::BeepCounter Beeps;
};

// ---- Commands, undo and redo as one state machine ----

struct SequenceCase {
  std::string Steps;  // I insert, C clone, D delete, N rename, P move up, W move down,
                      // M merge all into the current, u undo, r redo
  std::string Names;
  TUndoMenuItem Undo1, Redo1;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << '"' << c.Steps << '"';
}

// Takes WithParamInterface and not TestWithParam, which would bring in a second ::testing::Test
// base beside the one of MsEditTest.
class MsEditSequenceTest : public MsEditTest, public ::testing::WithParamInterface<SequenceCase> {
 protected:
  void Run(char c) {
    switch (c) {
      case 'I':
        Ed.InsertMeshOrConvertProxy();
        break;
      case 'C':
        Ed.CloneMeshOrClonesInItself();
        break;
      case 'D':
        Ed.DeleteSelectedMesh();
        break;
      case 'N':
        // Assigned and not appended, so an answer left over from an earlier step cannot be taken
        // first.
        Answers = {"Renamed"};
        Ed.RenameSelectedMesh();
        break;
      case 'P':
        Ed.MoveMeshUp();
        break;
      case 'W':
        Ed.MoveMeshDown();
        break;
      case 'M':
        Ed.AllMeshToFirst();
        break;
      case 'u':
      case 'r':
        if (c == 'u')
          Undo.UndoStep();
        else
          Undo.RedoStep();
        // The restored model has to be shown again here, or the row and marker counts would fail
        // the invariants.
        Ed.UpdateMeshes(false);
        Ed.SyncronizeMeshToPoints(Doc.MeshCur);
        break;
    }
  }
};

// U and R build an enabled item with one space after the word. The "Redo  Before undo" items in
// the table have two, so they are written out.
TUndoMenuItem U(const char* c) {
  return {true, std::string("Undo ") + c};
}
TUndoMenuItem R(const char* c) {
  return {true, std::string("Redo ") + c};
}
const TUndoMenuItem kNoUndo{false, "Undo"}, kNoRedo{false, "Redo"};

TEST_P(MsEditSequenceTest, ModelCaptionsAndInvariants) {
  const SequenceCase& c = GetParam();
  // The invariants are checked after every step, so damage that a later step would repair is still
  // caught.
  for (char s : c.Steps) {
    Run(s);
    ExpectInvariants(std::string("after ") + s);
  }
  EXPECT_EQ(Names(), c.Names);
  EXPECT_EQ(Undo1, c.Undo1);
  EXPECT_EQ(Redo1, c.Redo1);
}

// The redo caption names the state that redo would go to, not simply the last command undone. In
// "WPuu" the first undo leads to "Before undo" and the second to "Move mesh up", the state stored
// before P. In "CWN" the current mesh stays current while it moves: C gives Box1,Box7,Cone, W
// gives Box7,Box1,Cone, and N then renames Box1 in the middle.
INSTANTIATE_TEST_SUITE_P(
    Commands, MsEditSequenceTest,
    ::testing::Values(SequenceCase{"I", "Mesh1,Box7,Cone", U("Insert mesh"), kNoRedo},
                      SequenceCase{"II", "Mesh2,Mesh1,Box7,Cone", U("Insert mesh"), kNoRedo},
                      SequenceCase{"C", "Box1,Box7,Cone", U("Clone mesh"), kNoRedo},
                      SequenceCase{"Cu", "Box7,Cone", kNoUndo, {true, "Redo  Before undo"}},
                      SequenceCase{"Cur", "Box1,Box7,Cone", U("Clone mesh"), kNoRedo},
                      SequenceCase{"D", "Cone", U("Delete mesh"), kNoRedo},
                      SequenceCase{"DD", "", U("Delete mesh"), kNoRedo},
                      SequenceCase{"DDu", "Cone", U("Delete mesh"), {true, "Redo  Before undo"}},
                      SequenceCase{"DDuu", "Box7,Cone", kNoUndo, R("Delete mesh")},
                      SequenceCase{"N", "Renamed,Cone", U("Rename mesh"), kNoRedo},
                      SequenceCase{"W", "Cone,Box7", U("Move mesh down"), kNoRedo},
                      SequenceCase{"WP", "Box7,Cone", U("Move mesh up"), kNoRedo},
                      SequenceCase{"WPuu", "Box7,Cone", kNoUndo, R("Move mesh up")},
                      // Nothing to do adds no undo point and keeps the redo list.
                      SequenceCase{"CuP", "Box7,Cone", kNoUndo, {true, "Redo  Before undo"}},
                      SequenceCase{"M", "Box7", U("Move all meshes to current"), kNoRedo},
                      SequenceCase{"Mu", "Box7,Cone", kNoUndo, {true, "Redo  Before undo"}},
                      SequenceCase{"MuM", "Box7", U("Move all meshes to current"), kNoRedo},
                      SequenceCase{"CWN", "Box7,Renamed,Cone", U("Rename mesh"), kNoRedo}));

// ---- Shared operations ----

TEST_F(MsEditTest, GuardRefusesACurrentMeshOutsideTheModel) {
  Doc.MeshCur = 7;  // the lists still have a current item
  EXPECT_FALSE(Ed.Guard(true, false));
  EXPECT_EQ(Ed.CloneTriangle(0, false, true), -1);
  EXPECT_EQ(Ed.InsertTriangle(0, 0, 0, 1, 2, false), -1);
  Ed.CloneMeshOrClonesInItself();
  EXPECT_EQ(Names(), "Box7,Cone");
  EXPECT_EQ(UndoPoints(), 0u);
  Doc.MeshCur = 0;
  Doc.FaceCur = 0;
  EXPECT_TRUE(Ed.Guard(true, true));
  // The group list still has a row here, so the guard must look at the model as well.
  Doc.MeshA1[0].FaceG.clear();
  EXPECT_FALSE(Ed.Guard(true, true));
}

// The lists' current rows are the guard as the user sees them (a face group row also becomes
// FaceCur); without lists the model's MeshCur and FaceCur are.
TEST_F(MsEditTest, TestEnterReadsTheListsOrTheModel) {
  // The first argument of TestEnter asks for a current mesh and the second for a current face
  // group, so clearing the group row fails only the call that asks for both.
  Lists.FaceGroups.SetItemIndex(-1);
  EXPECT_TRUE(Ed.TestEnter(true, false));
  EXPECT_FALSE(Ed.TestEnter(true, true));
  Lists.FaceGroups.SetItemIndex(0);
  Doc.FaceCur = -1;
  EXPECT_TRUE(Ed.TestEnter(true, true));
  EXPECT_EQ(Doc.FaceCur, 0);
  Lists.Meshes.SetItemIndex(-1);
  EXPECT_FALSE(Ed.TestEnter(true, false));
  EXPECT_TRUE(Ed.TestEnter(false, false));

  TDocument Bare;
  // Built without lists or host, so it has only the model's own indices to go by.
  TMsEdit Headless(Bare);
  EXPECT_FALSE(Headless.TestEnter(true, false));
  Bare.MeshA1 = {Quad("Box7", 0)};
  Bare.MeshCur = 0;
  // One past the end, as the mesh has a single face group.
  Bare.FaceCur = 1;
  EXPECT_TRUE(Headless.TestEnter(true, false));
  EXPECT_FALSE(Headless.TestEnter(true, true));
  Bare.FaceCur = 0;
  EXPECT_TRUE(Headless.TestEnter(true, true));
  // Without a host nothing is asked: a rename is a cancelled dialog.
  EXPECT_EQ(Headless.MeshRename(0), -1);
  EXPECT_EQ(Bare.MeshA1[0].Name, "Box7");
}

TEST_F(MsEditTest, CloneTriangle) {
  // Refers to the vector and not to a triangle, so it stays usable while cloning reallocates the
  // elements, as long as neither MeshA1 nor FaceG is resized.
  auto& t = Doc.MeshA1[0].FaceG[0].FgTrig;
  t[1].Selected = 1;
  // In place: two equal triangles at the index.
  EXPECT_EQ(Ed.CloneTriangle(1, false, false), 1);
  ASSERT_EQ(t.size(), 3u);
  // Corner value 3 marks the second triangle, (1, 3, 2); the first is (0, 1, 2).
  EXPECT_EQ(int32_t{t[1].P1}, 3);
  EXPECT_EQ(int32_t{t[2].P1}, 3);
  // Past the end clones the last triangle instead of leaving an empty one.
  EXPECT_EQ(Ed.CloneTriangle(99, false, false), 2);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(int32_t{t[2].P0}, 1);
  EXPECT_EQ(int32_t{t[3].P0}, 1);
  EXPECT_EQ(Ed.CloneTriangle(0, false, true), 4);
  EXPECT_EQ(int32_t{t[4].P2}, 2);
  // Here the copy is appended and the index only names the source, so 99 is refused, while the
  // in-place call above clamped it.
  EXPECT_EQ(Ed.CloneTriangle(99, false, true), -1);
  ExpectInvariants("clone");
}

TEST_F(MsEditTest, InsertTriangleClampsAndStartsClean) {
  auto& t = Doc.MeshA1[0].FaceG[0].FgTrig;
  // These marks are on the triangle whose place the new one takes; none of them may pass to it.
  t[0].Selected = 1;
  t[0].TexInd[0][0] = 3;
  // The group starts with two triangles and each case adds one. The first two clamp to the front
  // and leave four, so 1000 appends at 4 and the largest 32-bit value at 5. A position may equal
  // the count but not exceed it.
  struct {
    int32_t Position, Expected;
  } Cases[] = {{0, 0}, {-5, 0}, {1000, 4}, {2147483647, 5}};
  for (const auto& c : Cases) {
    EXPECT_EQ(Ed.InsertTriangle(c.Position, 0, 3, 2, 1, true), c.Expected) << c.Position;
    // A copy, because the next insertion may move the elements.
    const TTrigA n = t[static_cast<size_t>(c.Expected)];
    EXPECT_EQ(int32_t{n.P0}, 3);
    EXPECT_EQ(int32_t{n.Selected}, 0);
    EXPECT_EQ(int32_t{n.TexInd[0][0]}, 0);
    EXPECT_EQ(uint32_t{n.SmoothGroups}, 0u);
  }
  EXPECT_EQ(Lists.Triangles.Count(), 6);
  EXPECT_EQ(Ed.InsertTriangle(0, 5, 0, 1, 2, false), -1);  // no such face group
}

TEST_F(MsEditTest, DeleteTriangleClampsAndLeavesAnEmptyGroup) {
  auto& t = Doc.MeshA1[0].FaceG[0].FgTrig;
  // Clamped to the last triangle, so the one that stays is (0, 1, 2).
  Ed.DeleteTriangle(99, 0, true);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(int32_t{t[0].P1}, 1);
  // Clamped to the first and now only triangle. The deletion after it meets an empty group and
  // must do nothing.
  Ed.DeleteTriangle(-3, 0, true);
  Ed.DeleteTriangle(0, 0, true);
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(Lists.Triangles.Count(), 0);
}

TEST_F(MsEditTest, ClonePointTakesTheBasePositionAndWeights) {
  TMeshA& m = Doc.MeshA1[0];
  m.VertexAnim = true;
  // Two animations of three frames. The value differs from every base position, so a frame entry
  // copied from point 3 would show up as (9, 9, 9) instead of (1, 1, 0).
  m.MAnims.assign(2, TMAnim(3, TMFrame(4, TAffineVector{9, 9, 9})));
  m.BoneWeights = {TVertexBoneWeightAs(4, {1, 0.75f}), TVertexBoneWeightAs(4, {2, 0.25f})};
  // Only point 3 has this entry, which proves that the weights come from the cloned point and not
  // from a neighbour or a default.
  m.BoneWeights[0][3] = {5, 0.5f};
  m.Points[3].Selected = 1;
  EXPECT_EQ(Ed.ClonePoint(3), 4);
  // The mesh has five points by now, and an index past them is refused, not clamped.
  EXPECT_EQ(Ed.ClonePoint(7), -1);
  ExpectInvariants("clone point");
  EXPECT_EQ(m.MAnims[1][2][4], (TAffineVector{1, 1, 0}));
  EXPECT_EQ(+m.BoneWeights[0][4].BoneID, 5);
  EXPECT_EQ(+m.BoneWeights[1][4].Weight, 0.25f);
  EXPECT_EQ(Colors[4], PointMarkerColors.Selected);
}

TEST_F(MsEditTest, BoneWeightLists) {
  TMeshAs Meshes = {Quad("a", 0), Quad("b", 0)};
  TMsEdit::FitBoneWeightsOfMesh(Meshes, 0);  // no lists: nothing to fit
  EXPECT_TRUE(Meshes[0].BoneWeights.empty());
  // The mesh has four points, so one list is two entries short and the other two too long.
  Meshes[0].BoneWeights = {TVertexBoneWeightAs(2, {3, 0.5f}), TVertexBoneWeightAs(6, {3, 0.5f})};
  TMsEdit::FitBoneWeightsOfMesh(Meshes, 0);
  // Entry 3 did not exist before. The first list fills its gaps with full weight, while the longer
  // list is only cut to size.
  EXPECT_EQ(+Meshes[0].BoneWeights[0][3].Weight, 1.0f);
  EXPECT_EQ(Meshes[0].BoneWeights[1].size(), 4u);
  TMsEdit::FitBoneWeightsOfMesh(Meshes, 5);  // out of range
  Meshes[1].Points[2].Bone = 7;
  // The second mesh gets as many lists as the first. Its first list takes each point's own Bone
  // with weight 1 and the other gets weight 0, so the weights of a point still add up to 1.
  TMsEdit::SetSourceBoneWLenToDest(Meshes, 0, 1);
  ASSERT_EQ(Meshes[1].BoneWeights.size(), 2u);
  EXPECT_EQ(+Meshes[1].BoneWeights[0][2].BoneID, 7);
  EXPECT_EQ(+Meshes[1].BoneWeights[0][2].Weight, 1.0f);
  EXPECT_EQ(+Meshes[1].BoneWeights[1][2].Weight, 0.0f);
  const auto Before = Meshes[1].BoneWeights;
  // The list counts already match, so a second call must not add more.
  TMsEdit::SetSourceBoneWLenToDest(Meshes, 0, 1);
  EXPECT_EQ(Meshes[1].BoneWeights.size(), Before.size());
}

TEST_F(MsEditTest, NormalVisibility) {
  // Quad in the plane z = 0 facing +Z; the camera on +Z sees it, behind it does not.
  EXPECT_TRUE(Ed.IsNormalVisible(0));
  Camera = {0, 0, -10};
  // Index 99 is clamped to the last triangle, which this camera sees from behind.
  EXPECT_FALSE(Ed.IsNormalVisible(99));
  // The normal is (0, 0, 1) and the camera lies in the plane z = 0, so their dot product is 0,
  // which counts as visible.
  Camera = {10, 0.5f, 0};  // exactly edge-on
  EXPECT_TRUE(Ed.IsNormalVisible(0));
  Doc.MeshA1[0].FaceG[0].FgTrig.clear();
  EXPECT_FALSE(Ed.IsNormalVisible(0));
  EXPECT_EQ(Status[3], "No triangles");
}

TEST_F(MsEditTest, SyncTrianglesListCorrectsTheCountAndNamesTheFocusedRow) {
  Lists.Triangles.SetCount(5);  // stale
  // Row 1 exists under the stale count and under the right one, so the correction must keep it.
  Lists.Triangles.SetItemIndex(1);
  Ed.SyncTrianglesList();
  EXPECT_EQ(Lists.Triangles.Count(), 2);
  EXPECT_EQ(Lists.Triangles.Hint, "ItemIndex : 1");
  EXPECT_TRUE(Doc.Pending().testFlag(TChange::RedrawTriangles));
}

// ---- Mesh commands ----

TEST_F(MsEditTest, InsertPositions) {
  // With no row selected and position -1 the mesh goes to the front.
  Lists.Meshes.SetItemIndex(-1);
  EXPECT_EQ(Ed.InsertMesh(-1, "Mesh", true), 0);
  // The model is now Mesh1,Box7,Cone, so position 2 falls between Box7 and Cone. The false makes
  // it a proxy mesh.
  EXPECT_EQ(Ed.InsertMesh(2, "Mesh", false), 2);
  EXPECT_EQ(Names(), "Mesh1,Box7,Mesh2,Cone");
  EXPECT_EQ(Doc.MeshA1[2].MeshType, mtProxy);
  EXPECT_TRUE(Doc.MeshA1[2].Visible);
  // The current mesh stays the same mesh, so its markers are written back into it.
  EXPECT_EQ(Cur().Name, "Box7");
}

// The copy goes right after the current mesh with the current mesh's name, so whatever names
// the mesh finds the copy; the current mesh stays current under the first free name of its base.
TEST_F(MsEditTest, CloneKeepsTheNameOnTheCopyAndRenamesTheCurrentMesh) {
  // In the first case Box1 is taken, so the current mesh becomes Box2. In the last one nothing is
  // left of "7" without its digits, so the base falls back to Mesh.
  struct TCase {
    std::vector<std::string> Names;
    int32_t Current;
    std::string After, CurrentName;
  };
  const std::vector<TCase> cases = {
      {{"Box7", "Box1", "Cone"}, 0, "Box2,Box7,Box1,Cone", "Box2"},
      {{"Box7", "Cone"}, 1, "Box7,Cone1,Cone", "Cone1"},
      {{"7", "Cone"}, 0, "Mesh1,7,Cone", "Mesh1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.After);
    Doc.MeshA1.clear();
    for (size_t i = 0; i < c.Names.size(); ++i)
      Doc.MeshA1.push_back(Quad(c.Names[i], 5 * static_cast<float>(i)));
    TProxyItem Item;
    Item.MeshName = c.Names[static_cast<size_t>(c.Current)];
    Doc.MeshA1.push_back(TMeshA{});
    Doc.MeshA1.back().Name = "P";
    Doc.MeshA1.back().MeshType = mtProxy;
    Doc.MeshA1.back().Proxies.Items = {Item};
    Doc.MeshCur = c.Current;
    // The meshes were replaced directly, so rows, selected row and markers are renewed in this
    // order before the command reads them.
    Ed.UpdateMeshes(false);
    Lists.Meshes.SetItemIndex(c.Current);
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
    Ed.CloneMeshOrClonesInItself();
    EXPECT_EQ(Names(), c.After + ",P");
    EXPECT_EQ(Doc.MeshCur, c.Current);
    EXPECT_EQ(Cur().Name, c.CurrentName);
    const TMeshA& Copy = Doc.MeshA1[static_cast<size_t>(c.Current) + 1];
    EXPECT_EQ(Copy.Name, c.Names[static_cast<size_t>(c.Current)]);
    ASSERT_EQ(Copy.Points.size(), Cur().Points.size());
    EXPECT_EQ(Copy.Points[3].Position(), Cur().Points[3].Position());
    // The proxy item that placed the mesh now places the copy, which looks the same.
    TProxyList& Proxies = Doc.MeshA1.back().Proxies;
    // The copy shifted the meshes behind it, so the index has to be looked up again from the
    // item's name.
    ResolveProxyMeshIndices(Doc.MeshA1, Proxies);
    EXPECT_EQ(Proxies.Items[0].MeshIndex, c.Current + 1);
    ExpectInvariants("clone");
  }
}

TEST_F(MsEditTest, CloneInItselfWithTheDialogDefaults) {
  // Shift turns the clone command into the one that adds copies inside the current mesh.
  Shift = true;
  Ed.CloneMeshOrClonesInItself();
  const TMeshA& m = Cur();
  // Two clones of two triangles join the original two. Each cloned triangle brings three points of
  // its own, hence 4 * 3 = 12 new ones.
  ASSERT_EQ(m.FaceG[0].FgTrig.size(), 6u);
  EXPECT_EQ(m.Points.size(), 4u + 12u);
  EXPECT_EQ(Status[3], "Added clones:2");
  // The first copy of the last triangle, moved by S.x; the second by 2 S.x.
  const TTrigA c1 = m.FaceG[0].FgTrig[2], c2 = m.FaceG[0].FgTrig[4];
  EXPECT_EQ(m.Points[static_cast<size_t>(+c1.P1)].Position(), (TAffineVector{2, 1, 0}));
  EXPECT_EQ(m.Points[static_cast<size_t>(+c2.P1)].Position(), (TAffineVector{3, 1, 0}));
  EXPECT_EQ(uint32_t{c1.SmoothGroups}, 1u);
  // The copy keeps the texture index of its source, although its points are new.
  EXPECT_EQ(int32_t{c1.TexInd[0][1]}, 3);
  EXPECT_EQ(UndoPoints(), 1u);
  ExpectInvariants("clone in itself");
}

TEST_F(MsEditTest, CloneInItselfRefusesNothingAndTooMuch) {
  Shift = true;
  CloneParams.Counts = {0, 0, 0};
  Ed.CloneMeshOrClonesInItself();
  CloneParams.Counts = {1000, 1000, 1000};
  Ed.CloneMeshOrClonesInItself();
  // Zero clones only beep, while the huge grid also shows a message. Both are turned down before
  // the undo point is added.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].rfind("Error! Too many clones: ", 0), 0u) << Messages[0];
  EXPECT_EQ(Cur().Points.size(), 4u);
  EXPECT_EQ(UndoPoints(), 0u);
  EXPECT_EQ(Beeps.Count, 2);
}

TEST_F(MsEditTest, CloneInItselfSkipsTrianglesNamingNoPoint) {
  // The mesh has four points, so this corner names none. The triangle stays in the group but is
  // not copied: two clones of the other one give 2 + 2 triangles and 2 * 3 new points.
  Doc.MeshA1[0].FaceG[0].FgTrig[0].P1 = 40;
  Shift = true;
  Ed.CloneMeshOrClonesInItself();
  EXPECT_EQ(Cur().FaceG[0].FgTrig.size(), 4u);
  EXPECT_EQ(Cur().Points.size(), 4u + 6u);
}

TEST_F(MsEditTest, CloneInItselfKeepsAnimationFramesAndWeights) {
  Doc.MeshA1[0].VertexAnim = true;
  Doc.MeshA1[0].MAnims.assign(1, TMAnim(2, TMFrame(4)));
  Doc.MeshA1[0].BoneWeights = {TVertexBoneWeightAs(4, {1, 1.f})};
  Shift = true;
  // The counts are extra copies per axis, and the original fills one cell of the grid: 2 * 2 * 1 -
  // 1 = 3 clones.
  CloneParams.Counts = {1, 1, 0};
  Ed.CloneMeshOrClonesInItself();
  EXPECT_EQ(Status[3], "Added clones:3");
  // The three clones add 3 * 2 * 3 = 18 points, and each frame and weight list has to grow from 4
  // to 22 entries with them.
  ExpectInvariants("clone in itself, animated");
}

TEST_F(MsEditTest, RenameAsksAgainForATakenNameAndFollowsProxies) {
  TProxyItem Item;
  // Written in another case than the mesh's name, as links to meshes ignore case.
  Item.MeshName = "BOX7";
  TMeshA Proxy;
  Proxy.Name = "P";
  Proxy.MeshType = mtProxy;
  Proxy.Proxies.Items.push_back(Item);
  Doc.MeshA1.push_back(Proxy);
  // The first answer differs from the mesh's own name only in case and is still asked again, as is
  // the second, which belongs to Cone.
  Answers = {"box7", "cone", "Crate"};
  EXPECT_EQ(Ed.MeshRename(0), 0);
  EXPECT_EQ(Names(), "Crate,Cone,P");
  EXPECT_TRUE(Answers.empty());
  EXPECT_EQ(Doc.MeshA1[2].Proxies.Items[0].MeshName, "Crate");
  EXPECT_EQ(Links, (std::vector<std::string>{"Box7", "Crate"}));
  Answers = {"Crate"};  // the same name: nothing to do
  EXPECT_EQ(Ed.MeshRename(0), -1);
  EXPECT_EQ(Ed.MeshRename(-1), -1);
  EXPECT_EQ(UndoPoints(), 1u);
}

TEST_F(MsEditTest, MergeSelectedMeshesOnlyTakesVisibleOnes) {
  Doc.MeshA1.push_back(Quad("Hidden", 9));
  Doc.MeshA1.back().Visible = false;
  Doc.MeshA1.push_back(TMeshA{});
  Doc.MeshA1.back().Name = "Empty";
  Doc.MeshA1.back().Visible = true;
  // With a different material Cone's triangles arrive as a second face group.
  Doc.MeshA1[1].FaceG[0].Material = "Other";
  Doc.MeshA1[1].BoneWeights = {TVertexBoneWeightAs(4, {2, 1.f})};
  Ed.UpdateMeshes(false);
  RadioAnswer = 1;
  Ed.AllMeshToFirst();
  // Empty is visible and therefore removed too, though it has no points to give.
  EXPECT_EQ(Names(), "Box7,Hidden");
  const TMeshA& m = Doc.MeshA1[0];
  EXPECT_EQ(m.Points.size(), 8u);
  ASSERT_EQ(m.FaceG.size(), 2u);
  // Cone's point 3 now follows the four points of Box7, 4 + 3 = 7, and its texture index moves by
  // the same four.
  EXPECT_EQ(int32_t{m.FaceG[1].FgTrig[1].P1}, 7);
  EXPECT_EQ(int32_t{m.FaceG[1].FgTrig[1].TexInd[0][1]}, 7);
  // Point 5 was Cone's point 1 and keeps its bone. Box7 had no weight lists, so its points are
  // filled in with weight 1.
  EXPECT_EQ(+m.BoneWeights[0][5].BoneID, 2);
  EXPECT_EQ(+m.BoneWeights[0][1].Weight, 1.f);
  ExpectInvariants("merge");
  // Nothing left to copy.
  Ed.AllMeshToFirst();
  EXPECT_EQ(Status[2], "Error! Nothing to copy.");
  EXPECT_EQ(UndoPoints(), 1u);
}

TEST_F(MsEditTest, ClearMeshAllResetsEverything) {
  Ed.ClearMeshAll();
  EXPECT_TRUE(Doc.MeshA1.empty());
  EXPECT_EQ(Doc.MeshCur, -1);
  EXPECT_EQ(Doc.FaceCur, -1);
  EXPECT_EQ(Positions.Count(), 0);
  EXPECT_EQ(Lists.Meshes.Count(), 0);
  EXPECT_EQ(Lists.Points.Count(), 0);
  EXPECT_EQ(Caption, "Vexmo 3D");
  EXPECT_TRUE(FileName.empty());
}

TEST_F(MsEditTest, StaleListsAndMarkersAreRebuiltFromTheModel) {
  Lists.Meshes.SetCount(1);  // the list lost a row
  Lists.Meshes.SetItemIndex(0);
  Positions.Add(TAffineVector{7, 7, 7});  // the markers hold one point too many
  Ed.ClickOnMesh();
  EXPECT_EQ(Names(), "Box7,Cone");
  EXPECT_EQ(Lists.Meshes.Count(), 2);
  // Markers that do not match the mesh in number must not be written back, or the mesh would gain
  // the fifth point.
  EXPECT_EQ(Cur().Points.size(), 4u);
  EXPECT_EQ(Positions.Count(), 4);
  EXPECT_EQ(Beeps.Count, 1);
  ExpectInvariants("click");
}

TEST_F(MsEditTest, ClickOnMeshWritesTheMarkersBack) {
  // The marker count still matches the mesh here, so this move has to reach the model.
  Positions[2] = {5, 5, 5};  // a point dragged in the display
  Lists.Meshes.SetItemIndex(1);
  // MeshCur is still 0 when the click is handled, so the markers go back to Box7 before Cone's
  // points replace them.
  Ed.MeshesListClick();
  EXPECT_EQ(Doc.MeshCur, 1);
  EXPECT_EQ(Doc.MeshA1[0].Points[2].Position(), (TAffineVector{5, 5, 5}));
  EXPECT_EQ(Positions[0], (TAffineVector{5, 0, 0}));
  EXPECT_EQ(Lists.FaceGroups.Count(), 1);
}

class MsEditBakeTest : public MsEditTest {
 protected:
  // Adds a proxy mesh placing Cone by Item, makes it current and bakes it with Shift held.
  void BakeNewProxy(TProxyItem Item) {
    TMeshA P;
    P.Name = "P";
    P.Visible = true;
    P.MeshType = mtProxy;
    Item.Name = "i";
    Item.MeshName = "CONE";
    Item.Visible = true;
    P.Proxies.Items = {Item};
    Doc.MeshA1.push_back(P);
    // The new mesh needs a row before row 2 can be selected, and the click then makes it current.
    Ed.UpdateMeshes(false);
    Lists.Meshes.SetItemIndex(2);
    Ed.MeshesListClick();
    Shift = true;
    Ed.InsertMeshOrConvertProxy();
  }
};

TEST_F(MsEditBakeTest, ShiftInsertBakesTheCurrentProxyMesh) {
  TProxyItem Item;
  // The identity matrix leaves Cone where it is, so the bake yields its four points.
  Item.Matrix = IdentityHmgMatrix;
  BakeNewProxy(Item);
  EXPECT_EQ(Doc.MeshA1[2].MeshType, mtMesh);
  EXPECT_EQ(Doc.MeshA1[2].Points.size(), 4u);
  EXPECT_EQ(Undo1, U("Convert proxy to mesh"));
  ExpectInvariants("bake");
  // A plain mesh has nothing to convert.
  Ed.InsertMeshOrConvertProxy();
  EXPECT_EQ(UndoPoints(), 1u);
}

TEST_F(MsEditBakeTest, ABakeBeyond32BitIndicesIsRefusedBeforeAnyChange) {
  TProxyItem Item;
  Item.ProxyType = ptSpline;
  // 1,000,000,000 copies of Cone make 4,000,000,000 points, more than the 2,147,483,647 a signed
  // 32-bit index can reach.
  Item.SplineMeshCount = 1'000'000'000;  // four points each
  Item.MeshIndex = 7;                    // stale until a bake resolves it
  Item.SplineNodes.resize(2);
  Item.SplineNodes[1].Position = TAffineVector{0, 0, 10};
  BakeNewProxy(Item);
  EXPECT_EQ(Doc.MeshA1[2].MeshType, mtProxy);
  EXPECT_TRUE(Doc.MeshA1[2].Points.empty());
  // The stale index shows that the refusal left even the proxy item as it was.
  EXPECT_EQ(Doc.MeshA1[2].Proxies.Items[0].MeshIndex, 7);
  EXPECT_EQ(UndoPoints(), 0u);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("4000000000 points"), std::string::npos) << Messages[0];
  EXPECT_EQ(Status[3], Messages[0]);
}

TEST_F(MsEditTest, CameraFlightsKeepTheViewDirection) {
  Ed.SetFocusOnMeshCenter(1);
  // Cone spans x from 5 to 6 and y from 0 to 1. The camera keeps its old offset from the target,
  // (0, 0, 10).
  EXPECT_EQ(FlightTarget, (TAffineVector{5.5f, 0.5f, 0}));
  EXPECT_EQ(FlightCamera, (TAffineVector{5.5f, 0.5f, 10}));
  Ed.SetFocusOnModelCenter();
  // The two meshes together span x from 0 to 6.
  EXPECT_EQ(FlightTarget, (TAffineVector{3, 0.5f, 0}));
  // Cleared so that a flight started by the next call would show.
  FlightTarget = {};
  Ed.MeshesListMouseDown(false, 1);  // Shift or Ctrl held too
  EXPECT_EQ(FlightTarget, (TAffineVector{}));
}

}  // namespace

// Geoms link meshes by name: a rename carries the links along, a move keeps them, a delete
// drops the deleted mesh's link; undoing the commands leaves the physics as it is.
TEST_F(MsEditTest, PhysicsMeshLinksFollowRenameMoveAndDelete) {
  TVXMPhysBodGe Body;
  Body.IsBody = true;
  Body.Name = "Body1";
  TVXMPhysBodGe Geom;
  // Add returns the index of the body, which the geom stores as its parent. The geom itself
  // becomes item 1.
  Geom.Parent = Doc.Physics.Bodies.Add(Body);
  // One mesh name per line, with a duplicate and mixed case, so the rename has to find both
  // spellings of Box7.
  Geom.MeshLinks = "Box7\r\nCONE\r\nbox7\r\n";
  Doc.Physics.Bodies.Add(Geom);
  Doc.Physics.MeshNames = "Box7\r\nCone\r\n";
  const auto links = [&] { return Doc.Physics.Bodies.GetItem(1).MeshLinks; };

  Answers = {"Crate"};
  ASSERT_EQ(Ed.MeshRename(0), 0);
  // Both lines for Box7 are renamed, while CONE keeps its own spelling.
  EXPECT_EQ(links(), "Crate\r\nCONE\r\nCrate\r\n");
  EXPECT_EQ(Doc.Physics.MeshNames, "Crate\r\nCone\r\n");

  Lists.Meshes.SetItemIndex(0);
  Ed.MoveMeshDown();
  ASSERT_EQ(Names(), "Cone,Crate");
  EXPECT_EQ(links(), "Crate\r\nCONE\r\nCrate\r\n");
  // MeshNames follows the order of the meshes; the geom's links keep theirs.
  EXPECT_EQ(Doc.Physics.MeshNames, "Cone\r\nCrate\r\n");

  Lists.Meshes.SetItemIndex(0);
  Ed.DeleteSelectedMesh();
  ASSERT_EQ(Names(), "Crate");
  EXPECT_EQ(links(), "Crate\r\nCrate\r\n");

  // Steps back through the delete, the move and the rename until no undo point is left.
  while (Undo.UndoStep()) {
  }
  EXPECT_EQ(Names(), "Box7,Cone");
  // The meshes have their old names again, but the links keep the new one because physics is not
  // part of the restored state.
  EXPECT_EQ(links(), "Crate\r\nCrate\r\n");
  EXPECT_EQ(Doc.Physics.Bodies.Count(), 2);
}
