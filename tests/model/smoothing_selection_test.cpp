/*
 * Drives the smoothing group commands and the per-bit usage count on a small strip of triangles,
 * and checks both the triangles and the side effects. The fixture points the shared hooks at its
 * own undo history, refresh counter and rebuild flag and reads the results back from there. Within
 * a test the order of commands matters, because selection, bits and history carry over from one to
 * the next.
 */
#include "model/smoothing_selection.h"

#include <gtest/gtest.h>

#include "mesh_fixtures.h"
#include "mesh_invariants.h"
#include "model/mesh_library_services.h"
#include "model/undo_history.h"

namespace {

// Six triangles of one face group with the smoothing bits below; triangles 0 and 1 selected.
class SmoothingSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TMeshA m = fixtures::Strip(8);
    // Group n is bit n - 1, so 0b10000 puts triangles 3 and 4 in group 5.
    const uint32_t bits[6] = {0b100, 0b000, 0b1000001, 0b10000, 0b10000, 0};
    for (int t = 0; t < 6; ++t) m.FaceG[0].FgTrig[t].SmoothGroups = bits[t];
    m.FaceG[0].FgTrig[0].Selected = m.FaceG[0].FgTrig[1].Selected = 1;
    Model = {m};
    MeshLibraryHooks = {};
    MeshLibraryHooks.TestEnter = [this](bool, bool) { return Enter; };
    MeshLibraryHooks.UndoA = &Undo;
    MeshLibraryHooks.UpdateTriangles = [this] { ++Refreshes; };
    MeshLibraryHooks.NeedRebuildCurrent = &Rebuild;
    Undo.Hooks.UndoMaxLength = [] { return 100; };
  }
  // The hooks point into the fixture, which gtest destroys after each test, so they are emptied
  // before they can dangle.
  void TearDown() override { MeshLibraryHooks = {}; }
  TTrigA& T(int i) { return Model[0].FaceG[0].FgTrig[i]; }
  size_t Points() const { return Undo.UndoItems().size(); }

  TMeshAs Model;
  // The history snapshots a model of its own; the commands edit Model.
  TModelState State;
  TUndoA Undo{&State};
  bool Enter = true;
  bool Rebuild = false;
  int Refreshes = 0;
};

TEST_F(SmoothingSelectionTest, SelectingAnAlreadySelectedGroupAddsNoUndoPoint) {
  SmoothGroupTrianglesCommand(Model, 0, 0, 3, sgSelect);  // only triangle 0, already selected
  EXPECT_EQ(Points(), 0u);
  EXPECT_EQ(Refreshes, 0);
  // Triangles 3 and 4 change together, yet this adds one undo point and one refresh.
  SmoothGroupTrianglesCommand(Model, 0, 0, 5, sgSelect);
  EXPECT_TRUE(T(3).IsSelected() && T(4).IsSelected());
  ASSERT_EQ(Points(), 1u);
  EXPECT_EQ(Undo.UndoItems()[0].Caption, "Select triangles of smooth group 5");
  EXPECT_EQ(Refreshes, 1);
  SmoothGroupTrianglesCommand(Model, 0, 0, 5, sgDeselect);
  EXPECT_FALSE(T(3).IsSelected());
  EXPECT_EQ(Undo.UndoItems()[1].Caption, "DeSelect triangles of smooth group 5");
  // Triangle 1 has no bits either but is already selected, so triangle 5 is the one that changes.
  SmoothGroupTrianglesCommand(Model, 0, 0, 0, sgSelect);  // group 0: no bits, triangle 5
  EXPECT_TRUE(T(5).IsSelected());
}

TEST_F(SmoothingSelectionTest, AssociateAddsOnePointHoweverManyChange) {
  T(1).SmoothGroups = 0b100;
  SmoothGroupTrianglesCommand(Model, 0, 0, 3, sgAssociate);  // both already carry bit 2
  EXPECT_EQ(Points(), 0u);
  EXPECT_FALSE(Rebuild);
  // Group 2 is bit 1, so 0b100 becomes 0b110 in both selected triangles.
  SmoothGroupTrianglesCommand(Model, 0, 0, 2, sgAssociate);
  EXPECT_EQ(uint32_t{T(0).SmoothGroups}, 0b110u);
  EXPECT_EQ(uint32_t{T(1).SmoothGroups}, 0b110u);
  ASSERT_EQ(Points(), 1u);
  EXPECT_EQ(Undo.UndoItems()[0].Caption, "Associate triangles of smooth group 2");
  EXPECT_TRUE(Rebuild);
  SmoothGroupTrianglesCommand(Model, 0, 0, 3, sgRemove);
  EXPECT_EQ(uint32_t{T(0).SmoothGroups}, 0b010u);
}

// Group 0 has no bit of its own: there is nothing to remove, while associating wipes the bits of
// the selected triangles.
TEST_F(SmoothingSelectionTest, GroupZeroClearsOnAssociateAndIgnoresRemove) {
  SmoothGroupTrianglesCommand(Model, 0, 0, 0, sgRemove);
  EXPECT_EQ(uint32_t{T(0).SmoothGroups}, 0b100u);
  EXPECT_EQ(Points(), 0u);
  SmoothGroupTrianglesCommand(Model, 0, 0, 0, sgAssociate);
  EXPECT_EQ(uint32_t{T(0).SmoothGroups}, 0u);
  EXPECT_EQ(Points(), 1u);
}

TEST_F(SmoothingSelectionTest, RefusedGroupsGuardAndIndices) {
  // Triangle 2 is in group 1, so a deselection of that group that got past the guard would show
  // here.
  T(2).Selected = 1;
  for (int32_t group : {33, -1}) SmoothGroupTrianglesCommand(Model, 0, 0, group, sgDeselect);
  SmoothGroupTrianglesCommand(Model, 0, 1, 3, sgDeselect);
  SmoothGroupTrianglesCommand(Model, 1, 0, 3, sgDeselect);
  Enter = false;
  SmoothGroupTrianglesCommand(Model, 0, 0, 1, sgDeselect);
  // A missing guard hook counts as a refusal, just like one that returns false.
  MeshLibraryHooks.TestEnter = nullptr;
  SmoothGroupTrianglesCommand(Model, 0, 0, 1, sgDeselect);
  EXPECT_TRUE(T(2).IsSelected());
  EXPECT_EQ(Points(), 0u);
}

TEST_F(SmoothingSelectionTest, CountsPerBit) {
  std::array<int32_t, 32> counters{};
  CountSmoothGroupUse(Model, 0, 0, counters, false, false);
  EXPECT_EQ(counters[0], 1);  // triangle 2 in groups 1 and 7
  EXPECT_EQ(counters[6], 1);
  EXPECT_EQ(counters[4], 2);
  EXPECT_EQ(counters[2], 1);
  counters = {};
  CountSmoothGroupUse(Model, 0, 0, counters, true, false);
  EXPECT_EQ(counters[2], 1);
  EXPECT_EQ(counters[4], 0);
  // All face groups; a selected-only count without a valid face group counts nothing.
  Model[0].FaceG.push_back(Model[0].FaceG[0]);
  counters = {};
  // Two triangles in each of the two identical face groups make 4, although the face group index
  // is -1.
  CountSmoothGroupUse(Model, 0, -1, counters, false, true);
  EXPECT_EQ(counters[4], 4);
  counters = {};
  CountSmoothGroupUse(Model, 0, -1, counters, true, false);
  EXPECT_EQ(counters, (std::array<int32_t, 32>{}));
}

}  // namespace
