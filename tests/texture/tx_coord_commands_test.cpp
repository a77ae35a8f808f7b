/*
 * Runs the texture coordinate commands of the editor against a real document with a fake host and
 * fake views, and tests the routines beneath them directly. The fixture loads a mesh of five
 * coordinates whose triangles each use one coordinate, so the index lists show exactly where a
 * deleted or joined coordinate's users went. A test queues dialog answers and sets selections or
 * Shift first, runs a command, then reads the mesh, the status text and the number of undo points.
 * Loading a mesh leaves the undo history alone, so tests that load repeatedly clear it before they
 * count. Two routines are also compared with slow, plain versions on random data from fixed seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "model/document.h"
#include "texture/tx_coord_routines.h"
#include "texture/tx_edit.h"

namespace {

// Triangles are selected unless a test says otherwise, because some commands consider just the
// coordinates used by selected triangles.
TTrigA Trig(std::array<int32_t, 3> Layer0, std::array<int32_t, 3> Layer1, bool Selected = true) {
  TTrigA T;
  for (size_t C = 0; C < 3; ++C) {
    T.TexInd[0][C] = Layer0[C];
    T.TexInd[1][C] = Layer1[C];
  }
  T.Selected = Selected ? 1 : 0;
  return T;
}

// Every texture index of the mesh, layer by layer, triangle by triangle.
std::vector<int32_t> Indices(const TMeshA& M, int32_t Layer) {
  std::vector<int32_t> Out;
  for (const TFaceA& F : M.FaceG)
    for (const TTrigA& T : F.FgTrig)
      for (int C = 0; C < 3; ++C) Out.push_back(int32_t{T.TexInd[Layer][C]});
  return Out;
}

// Three numbers per coordinate, U, V and the selection flag, so the flag of coordinate i is at 3i
// + 2.
std::vector<float> Coords(const TMeshA& M, int32_t Layer) {
  std::vector<float> Out;
  for (const TTexturPoint& P : M.Textr1[static_cast<size_t>(Layer)]) {
    Out.push_back(float{P.U});
    Out.push_back(float{P.V});
    Out.push_back(P.Selected);
  }
  return Out;
}

// Replaces the list widgets with plain public fields, so a test can set what a command reads from
// the views and check what it writes back.
class FakeViews : public TTxEditViews {
 public:
  int32_t Item = -1;
  // Has to equal the length of the current layer; otherwise SelectDeselectTxCoords repairs the
  // list and does nothing else.
  int32_t Rows = 0;
  bool MaterialView = false;
  int32_t MaterialRow = -1;
  std::vector<int32_t> Shown;
  int32_t TxListItemIndex() const override { return Item; }
  void SetTxListItemIndex(int32_t Row) override { Item = Row; }
  int32_t TxListCount() const override { return Rows; }
  void SetTxListCount(int32_t R) override { Rows = R; }
  void SetDataToOneTxEdit(int32_t Index) override { Shown.push_back(Index); }
  bool MaterialViewShown() const override { return MaterialView; }
  int32_t MaterialListIndex() const override { return MaterialRow; }
};

class TxCoordCommands : public ::testing::Test {
 public:
  TDocument Doc;
  TFakeHost Host;
  // Members are built in the order of declaration, so Doc and Host must stay above Ed, which is
  // constructed from them.
  TTxEdit Ed{Doc, Host};
  // Not owned: Ed.Views holds the object, and this pointer is good as long as Ed keeps it.
  FakeViews* Views = nullptr;

  TxCoordCommands() {
    auto V = std::make_unique<FakeViews>();
    // The pointer has to be taken before the move, which leaves V empty.
    Views = V.get();
    Ed.Views = std::move(V);
  }

  // Five coordinates in both layers at (i / 4, 0); one triangle per coordinate pointing all
  // three corners at it, in both layers.
  void LoadFive() {
    TMeshA M;
    M.Name = "Five";
    M.Points.resize(3);
    TFaceA F;
    F.Name = "F";
    F.Material = "Mat";
    F.Material2 = "Light";
    for (int32_t i = 0; i < 5; ++i) {
      // Gives U = 0, 0.25, 0.5, 0.75 and 1, values that a float holds exactly, so tests may
      // compare them with EXPECT_EQ.
      for (auto& L : M.Textr1) L.push_back({static_cast<float>(i) / 4, 0, 0});
      F.FgTrig.push_back(Trig({i, i, i}, {i, i, i}));
    }
    M.FaceG = {F};
    Load(M);
  }
  void Load(const TMeshA& M) {
    Doc.MeshA1 = {M};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Doc.TextureCur = 0;
    // Counts layer 0, in step with TextureCur = 0. A test that switches to layer 1 relies on both
    // layers having the same length.
    Views->Rows = static_cast<int32_t>(M.Textr1[0].size());
  }
  TMeshA& Cur() { return Doc.MeshA1[0]; }
  TTexturPoints& Layer(int32_t L) { return Cur().Textr1[static_cast<size_t>(L)]; }
  void Select(int32_t L, std::initializer_list<int32_t> Which) {
    // Adds to the selection; flags already set stay set.
    for (int32_t i : Which) Layer(L)[static_cast<size_t>(i)].Selected = 1;
  }
  size_t UndoPoints() const { return Doc.Undo.UndoItems().size(); }
};

TEST_F(TxCoordCommands, DeletingRenumbersThatLayerOnlyAndNoneInLayerOne) {
  struct Case {
    int32_t Layer;
    bool BySelection;
    // Deleting 2 moves 3 and 4 down to 2 and 3. The users of 2 fall back to 0 in layer 0 and to
    // -1, no coordinate, in layer 1.
    std::vector<int32_t> Expected;  // the deleted coordinate's users, then 3 and 4
  };
  const std::vector<Case> Cases = {
      {0, false, {0, 1, 0, 2, 3}},
      {0, true, {0, 1, 0, 2, 3}},
      {1, false, {0, 1, -1, 2, 3}},
      {1, true, {0, 1, -1, 2, 3}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Layer) + (C.BySelection ? " selected" : " one"));
    LoadFive();
    Doc.TextureCur = C.Layer;
    // Taken before the deletion, to show that the other layer keeps its indices.
    const std::vector<int32_t> Other = Indices(Cur(), 1 - C.Layer);
    if (C.BySelection) {
      Select(C.Layer, {2});
      Ed.DeleteSelectedTxCoords();
      // rfind with position 0 tests the start of the text; the time that follows varies.
      EXPECT_EQ(Host.Status[3].rfind(
                    C.Layer ? "Deleted Tx2Coords:1 Time:" : "Deleted TxCoords:1 Time:", 0),
                0u)
          << Host.Status[3];
    } else {
      Ed.DeleteTextureCoord(2, true, C.Layer);
    }
    std::vector<int32_t> Want;
    // A triangle has the same index at all three corners, so each expected value appears three
    // times.
    for (int32_t i : C.Expected) Want.insert(Want.end(), 3, i);
    EXPECT_EQ(Indices(Cur(), C.Layer), Want);
    EXPECT_EQ(Indices(Cur(), 1 - C.Layer), Other);
    EXPECT_EQ(Layer(C.Layer).size(), 4u);
    // The former coordinate 3 has moved into place 2.
    EXPECT_EQ(float{Layer(C.Layer)[2].U}, 0.75f);
  }
}

// The one-pass deletion against the one-by-one deletion it stands for, on random layers with
// indices past the layer and "none".
TEST(TxCoordRoutines, BulkDeletionEqualsOneByOneFromTheLast) {
  std::mt19937 Rng(7);
  for (int Round = 0; Round < 40; ++Round) {
    const int32_t L = Round % 2;
    TMeshA M;
    const int32_t n = 1 + static_cast<int32_t>(Rng() % 12);
    for (int32_t i = 0; i < n; ++i) M.Textr1[static_cast<size_t>(L)].push_back({float(i), 0, 0});
    TFaceA F;
    for (int t = 0; t < 20; ++t) {
      std::array<int32_t, 3> I{};
      // Values run from -1 to n + 1: "none", the valid 0 to n - 1, and two indices past the layer.
      for (auto& x : I) x = static_cast<int32_t>(Rng() % static_cast<uint32_t>(n + 3)) - 1;
      F.FgTrig.push_back(L == 0 ? Trig(I, {0, 0, 0}) : Trig({0, 0, 0}, I));
    }
    // Two face groups, so a routine that renumbers just the first one fails.
    M.FaceG = {F, F};
    std::vector<uint8_t> Del(static_cast<size_t>(n));
    for (auto& d : Del) d = Rng() % 3 == 0;
    TMeshA Slow = M;
    // Going down from the last keeps the remaining entries of Del valid, since erasing i moves
    // just the coordinates above it.
    for (int32_t i = n - 1; i >= 0; --i)
      if (Del[static_cast<size_t>(i)]) {
        // One coordinate at a time: its users go to 0 (layer 0) or "none" (layer 1).
        auto& Tx = Slow.Textr1[static_cast<size_t>(L)];
        Tx.erase(Tx.begin() + i);
        for (TFaceA& G : Slow.FaceG)
          for (TTrigA& T : G.FgTrig)
            for (int c = 0; c < 3; ++c) {
              // -1 is neither equal to i nor above it and stays. An index past the layer drops by
              // one for each deletion, like a valid one. In layer 0 an index already sent to 0
              // stays 0, even if coordinate 0 is erased later.
              const int32_t t = T.TexInd[L][c];
              if (t == i)
                T.TexInd[L][c] = L == 0 ? 0 : -1;
              else if (t > i)
                T.TexInd[L][c] = t - 1;
            }
      }
    DeleteMeshTxCoords(M, L, Del);
    EXPECT_EQ(Indices(M, L), Indices(Slow, L)) << Round;
    EXPECT_EQ(Coords(M, L), Coords(Slow, L)) << Round;
  }
}

TEST_F(TxCoordCommands, LayerZeroKeepsOneCoordinate) {
  LoadFive();
  for (auto& P : Layer(0)) P.Selected = 1;
  Ed.DeleteSelectedTxCoords();
  // Layer 0 has no "none" index: users of deleted coordinates go to 0, so one coordinate must
  // remain for them.
  ASSERT_EQ(Layer(0).size(), 1u);
  EXPECT_EQ(float{Layer(0)[0].U}, 0.0f);
  EXPECT_EQ(float{Layer(0)[0].V}, 0.0f);
  EXPECT_EQ(Indices(Cur(), 0), std::vector<int32_t>(15, 0));

  // A layer of one: nothing changes, nothing is said.
  Layer(0)[0] = {0.5f, 0.5f, 1};
  // The deletion above left its text here; it has to go before the check that nothing new is said.
  Host.Status[3].clear();
  const size_t Points = UndoPoints();
  Ed.DeleteSelectedTxCoords();
  EXPECT_EQ(Layer(0).size(), 1u);
  EXPECT_EQ(float{Layer(0)[0].U}, 0.5f);
  EXPECT_EQ(Host.Status[3], "");
  EXPECT_EQ(UndoPoints(), Points);
}

TEST_F(TxCoordCommands, EmptySelectionDeletesNothing) {
  LoadFive();
  Ed.DeleteSelectedTxCoords();
  EXPECT_EQ(Layer(0).size(), 5u);
  // Guards the order of steps: an undo point added before the selection is checked would show up
  // here.
  EXPECT_EQ(UndoPoints(), 0u);
}

TEST_F(TxCoordCommands, DeleteUnused) {
  LoadFive();
  // Each coordinate still has its own triangle, so there is nothing to delete.
  Ed.DeleteUnusedTxCoords();
  EXPECT_EQ(Host.Status[3], "No unused texture coordinates.");
  EXPECT_EQ(UndoPoints(), 0u);
  // Coordinates 1 and 3 lose their users.
  for (TTrigA& T : Cur().FaceG[0].FgTrig)
    for (int c = 0; c < 3; ++c)
      if (T.TexInd[0][c] == 1 || T.TexInd[0][c] == 3) T.TexInd[0][c] = 4;
  Ed.DeleteUnusedTxCoords();
  EXPECT_EQ(Host.Status[3], "2 unused texture coordinates were deleted");
  ASSERT_EQ(Layer(0).size(), 3u);
  EXPECT_EQ(float{Layer(0)[1].U}, 0.5f);
  std::vector<int32_t> Want;
  // Coordinates 0, 2 and 4 remain and become 0, 1 and 2. The triangles pointed at 0, 4, 2, 4, 4.
  for (int32_t i : {0, 2, 1, 2, 2}) Want.insert(Want.end(), 3, i);
  EXPECT_EQ(Indices(Cur(), 0), Want);
}

TEST(TxCoordRoutines, CombineIsGreedyLowerIndexWins) {
  struct Case {
    std::vector<std::array<float, 2>> Points;
    double Distance;
    // For each coordinate, the lower index it joins, or -1 if it stays.
    std::vector<int32_t> Map;
  };
  const std::vector<Case> Cases = {
      // A - B - C in a row: B joins A, C (too far from A) stays, since B claims nothing.
      {{{0, 0}, {0.6f, 0}, {1.2f, 0}}, 1.0, {-1, 0, -1}},
      {{{0, 0}, {0.6f, 0}, {1.2f, 0}}, 0.0, {-1, -1, -1}},
      // Exactly at the distance is not closer than it.
      {{{0, 0}, {0.5f, 0}}, 0.5, {-1, -1}},
      {{{0, 0}, {0, 0}, {2, 2}, {2, 2.25f}}, 0.5, {-1, 0, -1, 2}},
      {{{std::numeric_limits<float>::quiet_NaN(), 0}, {0, 0}}, 1.0, {-1, -1}},
      {{{0, 0}, {0, 0}}, std::numeric_limits<double>::quiet_NaN(), {-1, -1}},
  };
  for (const Case& C : Cases) {
    TTexturPoints L;
    for (const auto& P : C.Points) L.push_back({P[0], P[1], 0});
    EXPECT_EQ(NearestTxCoordsMap(L, C.Distance), C.Map);
  }
}

// The grid search against the plain loop over all pairs.
TEST(TxCoordRoutines, CombineGridEqualsAllPairs) {
  std::mt19937 Rng(3);
  std::uniform_real_distribution<float> Pos(-1, 2);
  // The distances run from far below the usual spacing to 5, which exceeds the diagonal of the 3
  // by 3 area (about 4.24), so there everything joins coordinate 0.
  for (const double D : {0.003, 0.05, 0.3, 5.0}) {
    TTexturPoints L;
    for (int i = 0; i < 600; ++i) {
      L.push_back({Pos(Rng), Pos(Rng), 0});
      // Exact duplicates have distance 0 and must join at even the smallest distance.
      if (i % 7 == 0) L.push_back(L.back());
    }
    std::vector<int32_t> Want(L.size(), -1);
    for (size_t i = 0; i < L.size(); ++i) {
      // A coordinate that has joined another claims none itself, which is the greedy rule of the
      // command.
      if (Want[i] != -1) continue;
      for (size_t j = i + 1; j < L.size(); ++j) {
        const double du = double{L[j].U} - L[i].U, dv = double{L[j].V} - L[i].V;
        if (Want[j] == -1 && du * du + dv * dv < D * D) Want[j] = static_cast<int32_t>(i);
      }
    }
    EXPECT_EQ(NearestTxCoordsMap(L, D), Want) << D;
  }
}

TEST_F(TxCoordCommands, CombineCommand) {
  LoadFive();
  // Neighbours are 0.25 apart: 0 takes 1, 2 is too far from 0 and takes 3, and 4 is left alone.
  Host.Answers.push_back({true, "", 0, 0, 0, 0.3f});
  Ed.CombineNearestTxCoords();
  EXPECT_EQ(Host.Asked.back().Caption, "Combine nearest texture coordinates");
  // The number matches the triangle corners that were redirected, three each for coordinates 1 and
  // 3, not the two coordinates.
  EXPECT_EQ(Host.Status[3], "6 nearest texture coordinates were joint");
  std::vector<int32_t> Want;
  for (int32_t i : {0, 0, 2, 2, 4}) Want.insert(Want.end(), 3, i);
  EXPECT_EQ(Indices(Cur(), 0), Want);
  // Joining changes indices alone; the coordinates left without users stay in the layer.
  EXPECT_EQ(Layer(0).size(), 5u);
  EXPECT_EQ(UndoPoints(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(Ed.JoinDistance), 0.3f);

  // Nothing to join, a NaN distance or a cancelled dialog: no change.
  for (const TFakeHost::TAnswer& A :
       {TFakeHost::TAnswer{true, "", 0, 0, 0, 0.01f},
        TFakeHost::TAnswer{true, "", 0, 0, 0, std::numeric_limits<float>::quiet_NaN()},
        TFakeHost::TAnswer{false, "", 0, 0, 0, 0}}) {
    const int Beeps = Host.Beeps;
    Host.Answers.push_back(A);
    Ed.CombineNearestTxCoords();
    EXPECT_EQ(Indices(Cur(), 0), Want);
    EXPECT_EQ(UndoPoints(), 1u);
    // An accepted answer that joins nothing beeps once; a cancelled dialog is silent.
    EXPECT_EQ(Host.Beeps, Beeps + (A.Ok ? 1 : 0));
  }
}

TEST_F(TxCoordCommands, Snapping) {
  struct Case {
    int32_t Mode;
    std::string Status;
    // Length of the layer afterwards. Mode 0 merges the three selected coordinates into one, 5 - 3
    // + 1 = 3; the other modes move them along one axis and keep all five.
    size_t Count;
  };
  for (const Case& C : std::vector<Case>{{0, "3 texture coordinates were snaped", 3},
                                         {1, "3 texture coordinates were snaped by X", 5},
                                         {2, "3 texture coordinates were snaped by Y", 5}}) {
    SCOPED_TRACE(C.Mode);
    LoadFive();
    // Gives the selection a height; otherwise every V would be 0 and snapping by Y would change
    // nothing.
    Layer(0)[3].V = 1;
    Select(0, {1, 3, 4});
    Host.Answers.push_back({true, "", C.Mode});
    Ed.SnapTxCoords();
    EXPECT_EQ(Host.Status[3], C.Status);
    ASSERT_EQ(Layer(0).size(), C.Count);
    EXPECT_EQ(UndoPoints(), 1u);
    Doc.Undo.ClearUndoHistory();
    // The middle of the box (0.25 .. 1, 0 .. 1).
    if (C.Mode == 0) {
      EXPECT_EQ(float{Layer(0)[1].U}, 0.625f);
      EXPECT_EQ(float{Layer(0)[1].V}, 0.5f);
      std::vector<int32_t> Want;
      // 3 and 4 are merged into 1, the lowest selected index. They were the last two, so 0 and 2
      // keep their numbers.
      for (int32_t i : {0, 1, 2, 1, 1}) Want.insert(Want.end(), 3, i);
      EXPECT_EQ(Indices(Cur(), 0), Want);
    } else {
      for (int32_t i : {1, 3, 4}) {
        EXPECT_EQ(float{C.Mode == 1 ? Layer(0)[size_t(i)].U : Layer(0)[size_t(i)].V},
                  C.Mode == 1 ? 0.625f : 0.5f);
      }
      // Snapping by X leaves V alone, which just coordinate 3 can show, as its V differs from the
      // others.
      EXPECT_EQ(float{Layer(0)[3].V}, C.Mode == 1 ? 1.0f : 0.5f);
    }
  }
  // The last answer is remembered as the mode.
  EXPECT_EQ(Ed.SnapMode, 2);

  LoadFive();
  Select(0, {2});
  Ed.SnapTxCoords();
  EXPECT_EQ(Host.Status[3], "1 texture coordinates selected");
  // With one coordinate selected the command reports and stops before the dialog, so the count is
  // still that of the three rounds above.
  EXPECT_EQ(Host.Asked.size(), 3u);
}

TEST_F(TxCoordCommands, FindToleranceIsStrict) {
  LoadFive();
  Layer(1) = {{0.505f, 0.495f, 0}, {0.51f, 0.5f, 0}, {0.2f, 0.2f, 0}};
  struct Case {
    float U, V, Tolerance;
    int32_t Found;
  };
  // The nearest values need not be first: 0.518 misses coordinate 0 by 0.013 but lies 0.008 from
  // coordinate 1. A tolerance of 0 still finds equal values.
  for (const Case& C : std::vector<Case>{{0.5f, 0.5f, 0.01f, 0},
                                         {0.518f, 0.5f, 0.01f, 1},
                                         {0.2f, 0.2f, 0, 2},
                                         {0.2f, 0.2001f, 0, -1},
                                         {0.6f, 0.5f, 0.01f, -1}})
    EXPECT_EQ(Ed.FindTexturePoints(1, C.U, C.V, C.Tolerance), C.Found) << C.U << " " << C.V;
  Layer(1) = {{0.51f, 0.5f, 0}};
  // 0.5f + 0.01f rounds to the very float 0.51f, so the coordinate lies on the edge of the range,
  // not inside it.
  EXPECT_EQ(Ed.FindTexturePoints(1, 0.5f, 0.5f, 0.01f), -1);
}

TEST_F(TxCoordCommands, FindOrAddAppendsOnlyFiniteValues) {
  LoadFive();
  EXPECT_EQ(Ed.FindOrAddTexturePoints(false, 0, 0.5f, 0.001f, 0.01f), 2);
  // Nothing lies near (0.3, 0.3), so it is appended and its new index, the old length 5, is
  // returned.
  EXPECT_EQ(Ed.FindOrAddTexturePoints(false, 1, 0.3f, 0.3f, 0.01f), 5);
  EXPECT_EQ(Layer(1).size(), 6u);
  // Infinity is refused with -1, and the layer must not grow.
  EXPECT_EQ(Ed.FindOrAddTexturePoints(false, 1, std::numeric_limits<float>::infinity(), 0, 0), -1);
  EXPECT_EQ(Layer(1).size(), 6u);
}

TEST(TxCoordRoutines, ListText) {
  EXPECT_EQ(TxCoordListItemText({0.25f, 1, 1}), "+  0.250 1.000");
  EXPECT_EQ(TxCoordListItemText({0, -0.5f, 0}), "    0.000 -0.500");
}

TEST_F(TxCoordCommands, SwapWithEmptyLayerOne) {
  LoadFive();
  Layer(1).clear();
  // Shift turns the clone command into an exchange of the two layers.
  Host.Shift = true;
  Ed.CloneSelectedTxCoords();
  EXPECT_EQ(Host.Status[3], "Texture coordinates was swaped");
  // The empty layer can't simply move over, as layer 0 must hold at least one coordinate. The
  // indices that came along, 0 to 4, are all brought down to 0.
  ASSERT_EQ(Layer(0).size(), 1u);
  EXPECT_EQ(Layer(1).size(), 5u);
  EXPECT_EQ(Indices(Cur(), 0), std::vector<int32_t>(15, 0));
  EXPECT_EQ(Cur().FaceG[0].Material, "Light");
  EXPECT_EQ(UndoPoints(), 1u);
}

// Layer 1 unused ("none" indices): the exchange clamps them, so only its undo step gives them
// back. A proxy mesh has no coordinates to exchange or clone: refused, no undo point.
TEST_F(TxCoordCommands, SwapUndoRestoresNoneIndicesAndProxiesAreRefused) {
  LoadFive();
  Layer(1).resize(1);
  for (TTrigA& T : Cur().FaceG[0].FgTrig)
    for (int C = 0; C < 3; ++C) T.TexInd[1][C] = -1;
  // A copy, because the command and the undo step both change the mesh in place.
  const TMeshA Before = Cur();
  Host.Shift = true;
  Ed.CloneSelectedTxCoords();
  EXPECT_EQ(Indices(Cur(), 0), std::vector<int32_t>(15, 0));
  EXPECT_EQ(Doc.Undo.UndoItems().back().Caption, "Exchange texture coordinates");
  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Indices(Cur(), 0), Indices(Before, 0));
  EXPECT_EQ(Indices(Cur(), 1), std::vector<int32_t>(15, -1));
  EXPECT_EQ(Cur().FaceG[0].Material, "Mat");

  for (const bool WithShift : {false, true}) {
    SCOPED_TRACE(WithShift);
    LoadFive();
    Cur().MeshType = mtProxy;
    Doc.Undo.ClearUndoHistory();
    Host.Shift = WithShift;
    Ed.CloneSelectedTxCoords();
    EXPECT_EQ(Layer(0).size(), 5u);
    EXPECT_EQ(Cur().FaceG[0].Material, "Mat");
    EXPECT_EQ(UndoPoints(), 0u);
  }
}

TEST_F(TxCoordCommands, RectangleSelectsCandidatesOfSelectedTriangles) {
  struct Case {
    // 0 adds the coordinates in the rectangle, 1 removes them, 2 replaces the selection, so
    // coordinate 3 loses its flag, and 3 adds like 0 but leaves an undo point.
    int32_t Mode;
    std::vector<uint8_t> Selected;
    size_t Undo;
  };
  // The plane is 2 wide: coordinate i / 4 lies at x = i / 2 - 1; the rectangle holds 1 and 2.
  // Coordinate 3 starts selected, triangle 4 is not selected.
  for (const Case& C : std::vector<Case>{{0, {0, 1, 1, 1, 0}, 0},
                                         {1, {0, 0, 0, 1, 0}, 0},
                                         {2, {0, 1, 1, 0, 0}, 0},
                                         {3, {0, 1, 1, 1, 0}, 1}}) {
    SCOPED_TRACE(C.Mode);
    LoadFive();
    Doc.Undo.ClearUndoHistory();
    Cur().FaceG[0].FgTrig[4].Selected = 0;
    Select(0, {1, 3});
    // Only removal needs a coordinate inside the rectangle that is selected beforehand.
    if (C.Mode != 1) Layer(0)[1].Selected = 0;
    EXPECT_TRUE(Ed.SelectTxPointsInRect({-0.6f, -1, 0.1f, 1}, C.Mode, 2));
    std::vector<uint8_t> Got;
    for (const auto& P : Layer(0)) Got.push_back(P.Selected);
    EXPECT_EQ(Got, C.Selected);
    EXPECT_EQ(UndoPoints(), C.Undo);
  }
  // A rectangle with a NaN edge is refused.
  EXPECT_FALSE(Ed.SelectTxPointsInRect({std::nanf(""), 0, 1, 1}, 0, 1));
}

TEST_F(TxCoordCommands, SelectAndInvert) {
  LoadFive();
  // Coordinate 0 now has no selected triangle, so the select command must pass it over.
  Cur().FaceG[0].FgTrig[0].Selected = 0;
  Ed.SelectDeselectTxCoords(false);
  EXPECT_EQ(Coords(Cur(), 0)[2], 0);
  EXPECT_EQ(Coords(Cur(), 0)[5], 1);
  // The same call toggles: with its candidates already selected it deselects them.
  Ed.SelectDeselectTxCoords(false);
  EXPECT_EQ(Coords(Cur(), 0)[5], 0);
  Ed.InvertTxCoordSelection();
  // Inverting works on the whole layer, so coordinate 0 is included although its triangle is not
  // selected.
  for (const auto& P : Layer(0)) EXPECT_TRUE(P.IsSelected());
  EXPECT_EQ(Views->Item, 0);
  EXPECT_EQ(UndoPoints(), 3u);

  // A list out of step with the layer is repaired and reported, and nothing else happens.
  Views->Rows = 2;
  Ed.SelectDeselectTxCoords(true);
  EXPECT_EQ(Views->Rows, 5);
  EXPECT_EQ(Host.Status[3],
            "Error 3. Length(MeshA1[MeshCur].Textr1[TextureCur]) <> ListView3.Items.Count");
  EXPECT_EQ(UndoPoints(), 3u);
}

// Every command that changes the model adds one undo point, and one undo step restores it.
TEST_F(TxCoordCommands, EachCommandIsOneUndoStep) {
  struct Case {
    const char* Name;
    // A lambda without captures converts to a plain function pointer, so the fixture is passed as
    // an argument.
    void (*Run)(TxCoordCommands&);
  };
  const std::vector<Case> Cases = {
      {"clone", [](TxCoordCommands& T) { T.Ed.CloneSelectedTxCoords(); }},
      {"swap",
       [](TxCoordCommands& T) {
         T.Host.Shift = true;
         T.Ed.CloneSelectedTxCoords();
       }},
      {"delete", [](TxCoordCommands& T) { T.Ed.DeleteSelectedTxCoords(); }},
      {"delete unused", [](TxCoordCommands& T) { T.Ed.DeleteUnusedTxCoords(); }},
      {"combine",
       [](TxCoordCommands& T) {
         T.Host.Answers.push_back({true, "", 0, 0, 0, 0.3f});
         T.Ed.CombineNearestTxCoords();
       }},
      {"snap",
       [](TxCoordCommands& T) {
         T.Host.Answers.push_back({true, "", 0});
         T.Ed.SnapTxCoords();
       }},
      {"select", [](TxCoordCommands& T) { T.Ed.SelectDeselectTxCoords(true); }},
      {"invert", [](TxCoordCommands& T) { T.Ed.InvertTxCoordSelection(); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    LoadFive();
    // Coordinate 1 unused, a layer-1 index past the layer.
    for (int c = 0; c < 3; ++c) Cur().FaceG[0].FgTrig[1].TexInd[0][c] = 0;
    // The last triangle now points one past layer 1. Undo has to bring back that index as it was,
    // not a corrected one.
    Layer(1).pop_back();
    Select(0, {1, 2});
    Doc.Undo.ClearUndoHistory();
    const TMeshA Before = Cur();
    C.Run(*this);
    // The swap case sets Shift; left on, it would turn a later clone into a swap.
    Host.Shift = false;
    ASSERT_EQ(UndoPoints(), 1u);
    ASSERT_TRUE(Doc.Undo.UndoStep());
    for (int32_t L : {0, 1}) {
      EXPECT_EQ(Coords(Cur(), L), Coords(Before, L));
      EXPECT_EQ(Indices(Cur(), L), Indices(Before, L));
    }
    // The swap exchanges the material names as well, so undo has to restore them too.
    EXPECT_EQ(Cur().FaceG[0].Material, "Mat");
  }
}

TEST_F(TxCoordCommands, UndoMaterialName) {
  LoadFive();
  Doc.GLMaterialLibrary.Add("Lib0");
  struct Case {
    bool MaterialView;
    int32_t Row;
    int32_t Layer;
    bool Group;
    std::string Name;
  };
  // With the material view shown, the name comes from the library row, and a row outside the
  // library gives an empty one. Otherwise it is the current face group's material for the current
  // layer, or empty without a group.
  for (const Case& C : std::vector<Case>{{true, 0, 0, true, "Lib0"},
                                         {true, -1, 0, true, ""},
                                         {true, 1, 0, true, ""},
                                         {false, 0, 0, true, "Mat"},
                                         {false, 0, 1, true, "Light"},
                                         {false, 0, 0, false, ""}}) {
    Views->MaterialView = C.MaterialView;
    Views->MaterialRow = C.Row;
    Doc.TextureCur = C.Layer;
    Doc.FaceCur = C.Group ? 0 : -1;
    EXPECT_EQ(Ed.GetUndoMaterialName(), C.Name) << C.MaterialView << C.Row << C.Layer << C.Group;
  }
}

TEST_F(TxCoordCommands, BumpShaderSlotsAboveThirty) {
  std::vector<TGLLibMaterial*> M;
  // 31 is one more than the limit of 30 used below. The pointers are kept while the library grows,
  // so Add must not move existing materials.
  for (int i = 0; i < 31; ++i) M.push_back(Doc.GLMaterialLibrary.Add("M" + std::to_string(i)));
  for (TGLLibMaterial* m : M) Ed.BumpGetOrCreateBumpShader(*m);
  ASSERT_EQ(Ed.FBumpShaders.size(), 31u);
  // Asking again finds the same slot.
  EXPECT_EQ(Ed.BumpGetOrCreateBumpShader(*M[4]), 4);

  // A shader in the middle that no material uses: its slot is emptied and reused.
  M[5]->Shader.reset();
  TGLLibMaterial* New = Doc.GLMaterialLibrary.Add("New");
  // The freed slot is taken before the array grows, so the other materials keep their slot
  // numbers.
  EXPECT_EQ(Ed.BumpGetOrCreateBumpShader(*New), 5);
  EXPECT_EQ(Ed.FBumpShaders.size(), 31u);

  // The last one unused: the array shrinks, then grows again for the next shader.
  M[30]->Shader.reset();
  // The result tells whether anything was released; the second call finds nothing and returns
  // false.
  EXPECT_TRUE(Ed.ReleaseUnusedBumpShaders(30));
  EXPECT_EQ(Ed.FBumpShaders.size(), 30u);
  EXPECT_FALSE(Ed.ReleaseUnusedBumpShaders(30));

  // With 30 slots or fewer nothing is released.
  M[0]->Shader.reset();
  EXPECT_FALSE(Ed.ReleaseUnusedBumpShaders(30));
  // Slot 0 has no user any more, yet its shader stays, because the array is no longer above the
  // limit.
  EXPECT_TRUE(Ed.FBumpShaders[0] != nullptr);
}

TEST_F(TxCoordCommands, CopyBumpShader) {
  TGLLibMaterial* Source = Doc.GLMaterialLibrary.Add("S");
  TGLLibMaterial* Target = Doc.GLMaterialLibrary.Add("T");
  Ed.BumpGetOrCreateBumpShader(*Source);
  Source->BumpShader()->NormalTextureName = "N";
  Source->BumpShader()->LightPower = 3;
  Source->BumpShader()->Enabled = false;
  // The result is false when the target had no shader and one had to be made for it, although the
  // values are copied. It is true once the target has its own.
  EXPECT_FALSE(Ed.CopyBumpShader(Target, Source));
  ASSERT_NE(Target->BumpShader(), nullptr);
  // The target gets a separate shader object, so later changes to the source don't reach it until
  // the next copy.
  EXPECT_NE(Target->Shader, Source->Shader);
  EXPECT_EQ(Target->BumpShader()->NormalTextureName, "N");
  EXPECT_EQ(Target->BumpShader()->LightPower, 3);
  EXPECT_FALSE(Target->BumpShader()->Enabled);
  Source->BumpShader()->SpecularTextureName = "S2";
  EXPECT_TRUE(Ed.CopyBumpShader(Target, Source));
  EXPECT_EQ(Target->BumpShader()->SpecularTextureName, "S2");
  Source->Shader.reset();
  // A source without a shader takes the target's shader away.
  EXPECT_FALSE(Ed.CopyBumpShader(Target, Source));
  EXPECT_EQ(Target->Shader, nullptr);
  EXPECT_FALSE(Ed.CopyBumpShader(nullptr, Source));
}

}  // namespace
