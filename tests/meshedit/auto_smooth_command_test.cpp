/*
 * Runs the auto-smooth command on a cube and on a barely folded quad, and checks its return value,
 * status text, smoothing bits, beeps and undo history. Each table row supplies a mesh maker, the
 * key and dialog answers and the expected outcome to one parameterized body. The answers and the
 * snapshot of the triangles must be in place before the command runs, because a successful run is
 * then undone and compared with that snapshot.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "trig_test_meshes.h"

namespace {

// Two triangles folded by 0.8 degrees along the diagonal from (1, 0) to (0, 1).
TMeshA Fold() {
  TMeshA m = trigfix::Quad("Fold");
  // The lifted corner lies 1/sqrt(2) from the fold line, so the height is tan(0.8 degrees) /
  // sqrt(2), about 0.01396 / 1.414 = 0.0099.
  const float Rise = std::tan(0.8f * std::numbers::pi_v<float> / 180) / std::sqrt(2.0f);
  m.Points[2].Z = Rise;
  // Both triangles share points 1 and 3, so raising point 2 tilts only the second one.
  m.FaceG[0].FgTrig = {trigfix::TexturedTrig(0, 1, 3), trigfix::TexturedTrig(1, 2, 3)};
  return m;
}

// A marker rather than a mask: a row using it gets the single-bit check, so no row can expect all
// 32 bits.
constexpr uint32_t kOneBitEach = ~0u;

struct CommandCase {
  const char* Name;
  std::function<TMeshA()> Make;
  int32_t Mesh;
  bool Shift, DialogOk;
  float FlatValue;
  bool SmoothFlat;  // Alt
  float Angle;
  int32_t Created;
  uint32_t Bits;        // of every triangle afterwards; kOneBitEach: some single bit
  const char* Caption;  // nullptr: no undo point
  const char* Status;   // panel 3: a regular expression
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.Name;
}

class AutoSmoothCommandTest : public trigfix::TrigCommandTest,
                              public ::testing::WithParamInterface<CommandCase> {};

TEST_P(AutoSmoothCommandTest, OneUndoStepOrARefusalThatChangesNothing) {
  const CommandCase& c = GetParam();
  Load({c.Make(), trigfix::Quad("Other")});
  Shift = c.Shift;
  DialogOk = c.DialogOk;
  ValueAnswer = c.FlatValue;
  const std::vector<TTrigA> Before = Trigs();
  Host.Beeps = 0;

  EXPECT_EQ(Ed.AutoSmoothCommand(c.Mesh, 0, c.SmoothFlat, c.Angle), c.Created);

  // The whole text must match, so the empty pattern of a cancelled dialog accepts only an empty
  // status.
  EXPECT_TRUE(std::regex_match(Status[3], std::regex(c.Status))) << Status[3];
  EXPECT_EQ(AskedCaption, c.Shift ? "Plane normal" : "");
  for (const TTrigA& t : Trigs())
    if (c.Bits == kOneBitEach)
      EXPECT_EQ(std::popcount(t.SmoothGroups), 1);
    else
      EXPECT_EQ(uint32_t{t.SmoothGroups}, c.Bits);
  if (!c.Caption) {
    EXPECT_EQ(UndoPoints(), 0u);
    // A command with nothing to do beeps once, while a cancelled dialog stays silent.
    EXPECT_EQ(Host.Beeps, c.DialogOk ? 1 : 0);
    return;
  }
  EXPECT_EQ(Host.Beeps, 0);
  EXPECT_TRUE(Changed(TChanges(TChange::Triangles) | TChange::RebuildCurrent));
  ASSERT_EQ(UndoPoints(), 1u);
  EXPECT_EQ(Undo1.Caption, std::string("Undo ") + c.Caption);
  ASSERT_TRUE(Undo.UndoStep());
  for (size_t t = 0; t < Before.size(); ++t)
    EXPECT_EQ(uint32_t{Doc.MeshA1[0].FaceG[0].FgTrig[t].SmoothGroups}, uint32_t{Before[t].SmoothGroups});
}

constexpr const char* kCreated1 = R"(Created Smooth Groups:1 Time:\d+\.\d{3} sec\.)";

// At 30 degrees the cube's 90 degree edges separate its sides, which get no group without Alt and
// six with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoSmoothCommandTest,
    ::testing::Values(
        // Every side meets its neighbours at 90 degrees: one region.
        CommandCase{"CubeAt100", trigfix::Cube, 0, false, true, 0, false, 100, 1, 1,
                    "AutoSmooth Level 100.000", kCreated1},
        // With Alt each flat side is a group of its own; opposite sides may share a bit.
        CommandCase{"CubeAt30WithAlt", trigfix::Cube, 0, false, true, 0, true, 30, 6, kOneBitEach,
                    "AutoSmooth Level 30.000", R"(Created Smooth Groups:6 Time:.*)"},
        CommandCase{"FoldIsNotFlat", Fold, 0, false, true, 0, false, 30, 1, 1,
                    "AutoSmooth Level 30.000", kCreated1},
        // With Shift the flatness is asked for: a degree makes the fold flat.
        CommandCase{"FoldFlatUnderShift", Fold, 0, true, true, 1, false, 30, 0, 0, nullptr,
                    "Nothing to smooth"},
        CommandCase{"ShiftCancelled", Fold, 0, true, false, 1, false, 30, 0, 0, nullptr, ""},
        CommandCase{"CubeAt30", trigfix::Cube, 0, false, true, 0, false, 30, 0, 0, nullptr,
                    "Nothing to smooth"},
        CommandCase{"NoSuchMesh", trigfix::Cube, 7, false, true, 0, false, 100, 0, 0, nullptr,
                    "Nothing to smooth"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

using trigfix::TrigCommandTest;

TEST_F(TrigCommandTest, AutoSmoothRemembersTheFlatValue) {
  Shift = true;
  ValueAnswer = 0.5f;
  Ed.AutoSmoothCommand(0, 0, false, 30);
  EXPECT_EQ(Ed.AutoSmoothFlatValue, 0.5f);
  // Cancelling the second dialog must leave the value accepted by the first run.
  DialogOk = false;
  Ed.AutoSmoothCommand(0, 0, false, 30);
  EXPECT_EQ(Ed.AutoSmoothFlatValue, 0.5f);
}

}  // namespace
