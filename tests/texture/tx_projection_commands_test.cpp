/*
 * Runs the texture reprojection command and the lightmap packing on small in-memory meshes, with a
 * fake host that plays the dialogs and records errors, beeps, questions and status texts. A test
 * loads a mesh, queues the host's answers, takes a State() snapshot, runs the command and compares
 * undo points and snapshot. ReprojectTexCoords opens the method dialog first, while
 * LMTextureTriangles packs directly. Load resets selection, current indices and undo history, so
 * whatever a test changes must be set after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "model/document.h"
#include "model/tx_projections.h"
#include "texture/tx_edit.h"

namespace {

const char* const NoSelection =
    "Error. No selected triangles. Select one or more triangle and try again.";
const char* const EqualAxes = "Error. 'Axis 1' and 'V-axis' must not be equal. Reselect, please.";

// The dialog's answer: method, "Axis1", "V-axis".
TFakeHost::TAnswer Choose(int32_t Method, int32_t Axis1 = 0, int32_t AxisV = 2) {
  TFakeHost::TAnswer A;
  A.Index = Method;
  A.Index2 = Axis1;
  A.Index3 = AxisV;
  return A;
}

class TxProjectionCommands : public ::testing::Test {
 public:
  TDocument Doc;
  TFakeHost Host;
  TTxEdit Ed{Doc, Host};

  TxProjectionCommands() {
    Load(fixtures::Cube([](int) { return 0u; }));
  }

  // The mesh with all its triangles selected and one texture coordinate per point in layer 0.
  void Load(TMeshA M) {
    M.Textr1[0].clear();
    // Coordinate n is made from point n; that is what lets the loop below use a corner's point
    // index as its texture index. Layer 1 is left as the mesh brought it.
    for (const TPointA& P : M.Points) M.Textr1[0].push_back({P.X, P.Y, 0});
    for (TFaceA& F : M.FaceG)
      for (TTrigA& T : F.FgTrig) {
        T.Selected = 1;
        for (int c = 0; c < 3; ++c) T.TexInd[0][c] = T.Corner(c);
      }
    // The mesh list is replaced, so a reference taken from Cur() or Trigs() before a Load must not
    // be used after it.
    Doc.MeshA1 = {M};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Doc.TextureCur = 0;
    Doc.Undo.ClearUndoHistory();
  }
  TMeshA& Cur() { return Doc.MeshA1[0]; }
  std::vector<TTrigA>& Trigs() { return Cur().FaceG[0].FgTrig; }
  size_t UndoPoints() const { return Doc.Undo.UndoItems().size(); }
  std::string LastCaption() const {
    return UndoPoints() ? Doc.Undo.UndoItems().back().Caption : std::string();
  }
  // The corners' coordinates of the selected (or all) triangles in a layer.
  std::vector<TTexturPoint> Corners(int32_t Layer, bool SelectedOnly) {
    std::vector<TTexturPoint> Out;
    for (const TTrigA& T : Trigs())
      if (!SelectedOnly || T.Selected)
        for (int c = 0; c < 3; ++c)
          Out.push_back(
              Cur().Textr1[static_cast<size_t>(Layer)][static_cast<size_t>(T.TexInd[Layer][c])]);
    return Out;
  }
  // Everything a projection may change.
  std::vector<float> State() {
    // One flat list lets a single EXPECT_EQ cover coordinates, selection flags and indices, and a
    // layer that grows changes its length. Mesh points are left out, so a NaN put into a point
    // cannot make two equal snapshots differ.
    std::vector<float> S;
    for (const auto& L : Cur().Textr1)
      for (const TTexturPoint& P : L) S.insert(S.end(), {P.U, P.V, float(P.Selected)});
    for (const TTrigA& T : Trigs()) {
      S.push_back(T.Selected);
      for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) S.push_back(static_cast<float>(T.TexInd[l][c]));
    }
    return S;
  }
};

TEST_F(TxProjectionCommands, RefusalsAskNothingAndChangeNothing) {
  struct Case {
    const char* Name;
    void (*Spoil)(TxProjectionCommands&);
    std::vector<std::string> Errors;
    int Beeps;
  };
  const Case Cases[] = {
      {"no selected triangle",
       [](TxProjectionCommands& T) {
         for (TTrigA& t : T.Trigs()) t.Selected = 0;
       },
       {NoSelection},
       0},
      {"proxy mesh", [](TxProjectionCommands& T) { T.Cur().MeshType = mtProxy; }, {}, 1},
      {"no current face group", [](TxProjectionCommands& T) { T.Doc.FaceCur = 3; }, {}, 0},
      {"the guard says no", [](TxProjectionCommands& T) { T.Host.Enter = false; }, {}, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(fixtures::Cube([](int) { return 0u; }));
    Host = TFakeHost();
    // Spoiling comes after Load and the new host, which would both wipe it out, and before the
    // snapshot, since unselecting triangles already alters State().
    C.Spoil(*this);
    const std::vector<float> Before = State();
    Host.Answers.push_back(Choose(0));
    Ed.ReprojectTexCoords();
    EXPECT_TRUE(Host.Asked.empty());
    EXPECT_EQ(Host.Errors, C.Errors);
    EXPECT_EQ(Host.Beeps, C.Beeps);
    EXPECT_EQ(UndoPoints(), 0u);
    EXPECT_EQ(State(), Before);
  }
}

TEST_F(TxProjectionCommands, TheDialogAsksAgainForEqualAxesAndKeepsTheChoices) {
  Host.Answers = {Choose(0, 2, 2), Choose(1, 5, 5), Choose(1, 0, 2)};
  Ed.ReprojectTexCoords();
  ASSERT_EQ(Host.Asked.size(), 3u);
  EXPECT_EQ(Host.Errors, (std::vector<std::string>{EqualAxes, EqualAxes}));
  const TFakeHost::TAsked& A = Host.Asked[0];
  EXPECT_EQ(A.Caption, "Reposit TxCoords");
  EXPECT_EQ(A.Prompt, "Reposit selected TxCoords as ...");
  EXPECT_NE(A.Items.find("Cylinder ( Axis1 = normal to Tx center )\r\nPack as box\r\nPack as "
                         "lightmap\r\nEach triangel  All points to corners\r\n"),
            std::string::npos);
  EXPECT_NE(A.Items.find("Find nearest\r\n|\r\n + X\r\n + Y\r\n + Z\r\n \xE2\x80\x93 X\r\n"),
            std::string::npos);
  EXPECT_EQ(LastCaption(), "Reposit selected tx coord as cylinder");
  EXPECT_EQ(UndoPoints(), 1u);
  EXPECT_EQ(Ed.ReprojectMethod, 1);
  EXPECT_EQ(Ed.ReprojectAxis1, 0);
  EXPECT_EQ(Ed.ReprojectAxisV, 2);
  // Equal axes are fine for the box; a cancelled dialog does nothing.
  Host.Answers = {Choose(2, 4, 4)};
  Ed.ReprojectTexCoords();
  EXPECT_EQ(LastCaption(), "Reposit selected tx coord as box");
  // No answer is left in the queue, which counts as a cancel: the two undo points are the cylinder
  // and the box, and the two errors are still those of the first command.
  Ed.ReprojectTexCoords();
  EXPECT_EQ(UndoPoints(), 2u);
  EXPECT_EQ(Host.Errors.size(), 2u);
}

// Each method on the cube's selected triangles: one undo step that undoes it all, and the new
// coordinates inside the rectangle (the lightmap packing: the whole texture).
TEST_F(TxProjectionCommands, EachMethodIsOneUndoStepInsideTheRectangle) {
  struct Case {
    int32_t Method;
    const char* Caption;
    bool InRect;
  };
  const Case Cases[] = {
      {0, "Reposit selected tx coord as plane", true},
      {1, "Reposit selected tx coord as cylinder", true},
      {2, "Reposit selected tx coord as box", true},
      {3, "Reposit texture points", false},
      {4, "Reposit selected tx coord each triangle", true},
      {5, "Reposit selected tx coord each triangle", true},
      {6, "Reposit selected tx coord each triangle", true},
      {7, "Reposit selected tx coord from near triangles", false},
  };
  for (const Case& C : Cases) {
    for (int32_t Layer : {0, 1}) {
      SCOPED_TRACE(std::to_string(C.Method) + " layer " + std::to_string(Layer));
      Load(fixtures::Cube([](int) { return 0u; }));
      Host = TFakeHost();
      // Load sets the current layer back to 0, so the choice has to follow it.
      Doc.TextureCur = Layer;
      // Find nearest needs a mapped neighbour: one triangle of the -Z side (texture (X, Y)) alone
      // is selected.
      if (C.Method == 7) {
        for (size_t t = 0; t < Trigs().size(); ++t) Trigs()[t].Selected = t == 8;
        // Collapsing the triangle onto coordinate 0 spoils its mapping, so that a result taken
        // from the neighbours differs from Before.
        for (int c = 0; c < 3; ++c) Trigs()[8].TexInd[0][c] = 0;
      }
      if (C.Method == 7 && Layer == 1) Cur().Textr1[1] = Cur().Textr1[0];
      // The rectangle is measured from the middle of the texture, so adding 0.5 gives U 0.5 to 1
      // and V 0 to 0.5, the bounds tested below.
      Ed.TxView.Ramka.Rect = {0, -0.5f, 0.5f, 0};
      const std::vector<float> Before = State();
      Host.Answers = {Choose(C.Method)};
      Ed.ReprojectTexCoords();
      EXPECT_EQ(Host.Beeps, 0);
      ASSERT_EQ(UndoPoints(), 1u);
      EXPECT_EQ(LastCaption(), C.Caption);
      EXPECT_NE(State(), Before);
      for (const TTexturPoint& P : Corners(Layer, true)) {
        ASSERT_TRUE(std::isfinite(P.U) && std::isfinite(P.V));
        if (C.InRect) {
          // The cylinder's seam corners lie one rectangle width beside it.
          const float Seam = C.Method == 1 ? 0.5f : 0;
          // With Seam at 0.5 the cylinder may use U from 0 to 1.5; the plane, box and
          // single-triangle methods must stay within 0.5 to 1.
          EXPECT_TRUE(P.U >= 0.5f - Seam - 1e-5f && P.U <= 1 + Seam + 1e-5f) << float{P.U};
          EXPECT_TRUE(P.V >= -1e-5f && P.V <= 0.5f + 1e-5f) << float{P.V};
        } else if (C.Method == 3) {
          EXPECT_TRUE(P.U >= 0 && P.U <= 1 && P.V >= 0 && P.V <= 1);
        }
      }
      ASSERT_TRUE(Doc.Undo.UndoStep());
      EXPECT_EQ(State(), Before);
    }
  }
}

TEST_F(TxProjectionCommands, TheWorkPointsAxesTurnTheProjection) {
  // The quad (0, 0, 0) - (2, 0, 1) in the XZ plane; the work point turned a quarter round Z
  // makes "+ X" the Y axis, along which the quad has no extent.
  TMeshA M;
  M.Points = {fixtures::Point(0, 0, 0), fixtures::Point(2, 0, 0), fixtures::Point(2, 0, 1),
              fixtures::Point(0, 0, 1)};
  M.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2), fixtures::Trig(0, 2, 3)}));
  for (bool Axes : {false, true}) {
    SCOPED_TRACE(Axes);
    Load(M);
    Doc.WorkPoint.Axes = Axes;
    // The first row sends the work point's X axis to (0, 1, 0). The matrix is set in both passes
    // but counts only while Axes is true.
    Doc.WorkPoint.Rotation = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Host.Answers = {Choose(0, 0, 2)};
    Ed.ReprojectTexCoords();
    float MinU = 2, MaxU = -2;
    for (const TTexturPoint& P : Corners(0, true)) {
      MinU = std::min(MinU, float{P.U});
      MaxU = std::max(MaxU, float{P.U});
    }
    // Without the axes, X runs from 0 to 2 and fills U 0 to 1. With them, U is measured along Y,
    // where each corner is 0; the zero extent must land on the middle, 0.5, and not end in a
    // division by zero.
    EXPECT_FLOAT_EQ(MinU, Axes ? 0.5f : 0);
    EXPECT_FLOAT_EQ(MaxU, Axes ? 0.5f : 1);
  }
}

TEST_F(TxProjectionCommands, PackAsLightmapReportsItsGroups) {
  // The cube's first side unselected: it keeps its coordinates but takes part in the packing.
  Trigs()[0].Selected = Trigs()[1].Selected = 0;
  const std::vector<TTrigA> Unselected(Trigs().begin(), Trigs().begin() + 2);
  Host.Answers = {Choose(3)};
  Ed.ReprojectTexCoords();
  ASSERT_EQ(UndoPoints(), 1u);
  const std::string& S = Host.Status[3];
  // Six groups, one for each side of the cube: the unselected side is counted too.
  const std::string Head = "LigthMap packing  LMGroops: 6  Iterations: ";
  ASSERT_EQ(S.substr(0, Head.size()), Head);
  const size_t Time = S.find("  Time:");
  ASSERT_NE(Time, std::string::npos);
  EXPECT_GT(std::stoi(S.substr(Head.size(), Time - Head.size())), 100);
  const size_t Scale = S.find(" sec  ScaleFactor:");
  ASSERT_NE(Scale, std::string::npos);
  // The label "  Time:" is 7 characters long, so a point at offset 8 allows one digit before it; a
  // packing that took 10 seconds or more would fail here.
  EXPECT_EQ(S.find('.', Time) - Time, 8u);            // "%.3f"
  EXPECT_EQ(S.size() - S.find('.', Scale + 18), 8u);  // "%.7f"
  for (size_t t = 0; t < 2; ++t)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(int32_t{Trigs()[t].TexInd[0][c]}, int32_t{Unselected[t].TexInd[0][c]});
  EXPECT_TRUE(Host.Questions.empty());
}

TEST_F(TxProjectionCommands, PackAsLightmapAsksAfterFiveHundredPasses) {
  TMeshA Big;
  // Legs of a billion units keep the packing from settling quickly, so the count gets to 500 and
  // the question is put.
  Big.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1e9f, 0, 0), fixtures::Point(0, 1e9f, 0)};
  Big.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2)}));
  for (bool Yes : {true, false}) {
    SCOPED_TRACE(Yes);
    Load(Big);
    Host = TFakeHost();
    Host.YesNo = {Yes};
    const std::vector<float> Before = State();
    Ed.LMTextureTriangles(0);
    ASSERT_EQ(Host.Questions.size(), 1u);
    EXPECT_EQ(Host.Questions[0].substr(0, 24), "Iterations number: 500  ");
    EXPECT_EQ(Host.Beeps, 1);
    // Yes gives up and leaves the mesh and the undo history alone; No carries on to a finished
    // packing with one undo point, without asking a second time.
    EXPECT_EQ(UndoPoints(), Yes ? 0u : 1u);
    if (Yes) {
      EXPECT_EQ(State(), Before);
      EXPECT_TRUE(Host.StatusTexts.empty());
    } else {
      EXPECT_EQ(Host.Status[3].rfind("LigthMap packing  LMGroops: 1  Iterations: 5", 0), 0u);
    }
  }
}

TEST_F(TxProjectionCommands, PackAsLightmapRefusesWhatCanNeverFit) {
  // 70,000 separate triangles: more 3 x 3 rectangles than a page of 1024 can hold.
  TMeshA M;
  std::vector<TTrigA> T;
  for (int32_t i = 0; i < 70000; ++i) {
    // The triangles stand on a grid 300 wide: number 299 goes to (299, 0), number 300 to (0, 1).
    // Legs of 0.5 in cells of 1 keep neighbours apart, so each triangle is a group of its own.
    const float x = static_cast<float>(i % 300), y = static_cast<float>(i / 300);
    M.Points.insert(M.Points.end(), {fixtures::Point(x, y, 0), fixtures::Point(x + 0.5f, y, 0),
                                     fixtures::Point(x, y + 0.5f, 0)});
    T.push_back(fixtures::Trig(3 * i, 3 * i + 1, 3 * i + 2));
  }
  M.FaceG.push_back(fixtures::Face(T));
  Load(M);
  const std::vector<float> Before = State();
  Ed.LMTextureTriangles(0);
  EXPECT_EQ(Host.Errors, std::vector<std::string>{
                             "Error. Texture size 1024 is too small for 70000 groups with padding "
                             "3. Nothing was changed."});
  EXPECT_TRUE(Host.Questions.empty());
  EXPECT_EQ(UndoPoints(), 0u);
  EXPECT_EQ(State(), Before);
}

TEST_F(TxProjectionCommands, PackAsLightmapLeavesProxiesAndRefusals) {
  Cur().MeshType = mtProxy;
  std::vector<float> Before = State();
  Ed.LMTextureTriangles(0);
  EXPECT_EQ(State(), Before);
  // A proxy is skipped without a sound here, whereas ReprojectTexCoords beeps for it; with a
  // refusing guard it is the other way round.
  EXPECT_EQ(Host.Beeps, 0);
  Cur().MeshType = mtMesh;
  Host.Enter = false;
  Ed.LMTextureTriangles(0);
  EXPECT_EQ(Host.Beeps, 1);
  Host.Enter = true;
  Cur().Points[3].Z = NAN;
  Before = State();
  Ed.LMTextureTriangles(0);
  // The host keeps its counts through the test, so one error in total means that the proxy and the
  // guard reported none, only the NaN point.
  EXPECT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(State(), Before);
  EXPECT_EQ(UndoPoints(), 0u);
}

}  // namespace
