/*
 * Checks inserting middle frames, recalculating the frames between two keys, and setting a bone's
 * six channels by formula. The view tests build an animation over a three-bone chain, select
 * frames, queue the dialog reply in host.Answers and then call the view. Results are read from the
 * document, and refusals from the host's messages, status, errors and beeps. MiddleFrameKeys is
 * tested by itself on plain selections, under the same rule of one run or one wrapped run that the
 * recalculation needs.
 */
#include "skeleton/bone_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "weights_fixture.h"

namespace {

struct BoneMotion : ::testing::Test, WeightsFixture {
  void SetUp() override { Chain(3); }
  const TAniFrame& El(int f, int b) const {
    return doc.SkelAnims[0].Frames[static_cast<size_t>(f)][static_cast<size_t>(b)];
  }
  // The six boxes: position X, Y, Z, rotation X, Y, Z.
  void Formulas(const std::string& px, const std::string& py = "PosY",
                const std::string& pz = "PosZ", const std::string& rx = "RotX",
                const std::string& ry = "RotY", const std::string& rz = "RotZ") {
    // Sends the six boxes as one reply joined with bars. Each default names its own channel, so a
    // box left out keeps its value: Formulas("7") sends 7|PosY|PosZ|RotX|RotY|RotZ.
    host.Answers.push_back({.Text = px + "|" + py + "|" + pz + "|" + rx + "|" + ry + "|" + rz});
  }
};

TEST(MiddleFrameKeys, RunsAndWrappedRuns) {
  struct TCase {
    std::vector<int> Rows;  // selected rows, counted from 1, of ten
    bool Ok;
    int Start, End, Count;
  };
  // Start and End count from 0, and Count is the rows strictly between them. Rows 3 to 7 give 2, 6
  // and 6 - 2 - 1 = 3; the wrapped set starts at row 8 and ends at row 2, with 9, 10 and 1
  // between. True does not promise rows to fill: an empty selection gives Count 0 and a single row
  // gives -1.
  const TCase cases[] = {
      {{3, 4, 5, 6, 7}, true, 2, 6, 3},
      {{1, 2, 8, 9, 10}, true, 7, 1, 3},
      {{1, 3, 5}, false, 0, 0, 0},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, 0, 0, 0},
      {{2, 3, 9, 10}, false, 0, 0, 0},
      {{}, true, -1, -1, 0},
      {{4}, true, 3, 3, -1},
  };
  for (const TCase& c : cases) {
    std::vector<bool> sel(10, false);
    for (int r : c.Rows) sel[static_cast<size_t>(r - 1)] = true;
    int32_t s = 0, e = 0, n = 0;
    ASSERT_EQ(MiddleFrameKeys(sel, s, e, n), c.Ok) << c.Rows.size();
    if (!c.Ok) continue;
    EXPECT_EQ(s, c.Start);
    EXPECT_EQ(e, c.End);
    EXPECT_EQ(n, c.Count);
  }
}

TEST_F(BoneMotion, InsertMiddleFramesAfterEverySelectedRow) {
  Anim("A", 6);
  Show(0);
  EXPECT_FALSE(view.InsertMiddleFrames());
  EXPECT_EQ(host.Messages.back(), "Error! Select one or more frames.");
  SelectFrames({1, 4});
  // Index carries the number of frames to insert after each selected row, so 6 + 2 * 3 = 12.
  // Selected rows 1 and 4 count from zero and are captioned 2 and 5.
  host.Answers.push_back({.Text = "", .Index = 3, .Value = 0});
  ASSERT_TRUE(view.InsertMiddleFrames());
  EXPECT_EQ(LastUndo(), "Insert middle frames");
  EXPECT_EQ(doc.SkelAnims[0].Frames.size(), 12u);
  EXPECT_EQ(frames.Captions(), (std::vector<std::string>{"1", "2", "2m", "2m", "2m", "3", "4", "5",
                                                         "5m", "5m", "5m", "6"}));
  EXPECT_EQ(view.MiddleFramesCount, 3);

  // A selected row other than the current animation's: a beep and nothing.
  anims.SelectOnly(-1);
  const int beeps = host.Beeps;
  EXPECT_FALSE(view.InsertMiddleFrames());
  EXPECT_EQ(host.Beeps, beeps + 1);
}

TEST_F(BoneMotion, RecalcNeedsOneRunOrOneWrappedRun) {
  Anim("A", 10);
  Show(0);
  doc.CurBoneID = 1;
  SelectFrames({0, 2, 4});
  EXPECT_FALSE(view.RecalcMiddleFrames());
  EXPECT_EQ(host.Messages.back(), "Error. Wrong rect selection.");
  EXPECT_EQ(UndoCount(), 0);

  frames.SelectOnly(-1);
  SelectFrames({0, 1, 7, 8, 9});
  // Frame 7 is the first key and frame 1 the last, with 8, 9 and 0 between them. El returns a
  // reference, so the frames are copied before the call changes them.
  const TAniFrame key0 = El(7, 1), key1 = El(1, 1), before = El(9, 1);
  host.Answers.push_back({.Text = "", .Value = 1});
  ASSERT_TRUE(view.RecalcMiddleFrames());
  EXPECT_EQ(LastUndo(), "Recalc middle frames");
  EXPECT_EQ(El(7, 1).Position, key0.Position);
  EXPECT_EQ(El(1, 1).Position, key1.Position);
  EXPECT_NE(El(9, 1).Position, before.Position);
}

TEST_F(BoneMotion, FormulasOverTheSelectedFrames) {
  Anim("A", 9);
  Show(0);
  SelectBone(2);
  SelectFrames({0, 1, 2, 3, 4, 5, 6, 7, 8});
  // The sixth box overwrites RotZ with 9, so the old value is read first. ESRotZ - SSRotZ still
  // yields it in each frame, which shows that these terms use the values from before the change.
  const float lastRotZ = El(8, 2).Rotation[2];
  // SN and N both run from 0 to 8 here because the selection starts at frame 0; SFCount is 9, the
  // number of selected frames.
  Formulas("Sin(Pi/4 *SN +0 *Pi/4)", "PosXB1", "", "ESRotZ - SSRotZ", "N", "SFCount");
  ASSERT_TRUE(view.BoneMotionByFormulas());
  EXPECT_EQ(LastUndo(), "Recalc bone position");
  for (int f = 0; f < 9; ++f) {
    EXPECT_NEAR(El(f, 2).Position[0], std::sin(std::numbers::pi / 4 * f), 1e-6) << f;
    EXPECT_EQ(El(f, 2).Position[1], El(f, 1).Position[0]) << f;
    EXPECT_EQ(El(f, 2).Position[2], 0.0f) << f;  // the empty box kept its own value
    EXPECT_FLOAT_EQ(El(f, 2).Rotation[0], lastRotZ) << f;
    EXPECT_EQ(El(f, 2).Rotation[1], static_cast<float>(f));
    EXPECT_EQ(El(f, 2).Rotation[2], 9.0f);
  }
  EXPECT_EQ(view.LastMotionFormulas[0], "Sin(Pi/4 *SN +0 *Pi/4)");
  // A formula that was used stands at the front of the presets for its own box.
  EXPECT_EQ(view.MotionFormulaPresets[1].front(), "PosXB1");
}

TEST_F(BoneMotion, FormulaRefusalsChangeNothing) {
  Anim("A", 4);
  Show(0);
  SelectBone(1);
  // The last frame alone is refused; adding row 2 below makes the selection acceptable.
  SelectFrames({3});
  EXPECT_FALSE(view.BoneMotionByFormulas());
  EXPECT_EQ(host.Messages.back(), "Dont select last frame.");

  frames.SetSelected(2, true);
  const auto before = doc.SkelAnims;
  struct TCase {
    const char* Formula;
    const char* Status;  // empty: the parser's message is shown
  };
  // Names are case-sensitive, and a bone reference needs a number that exists in the chain of
  // three.
  const TCase cases[] = {{"posxb1", ""},
                         {"PosXB", "Error in 'PosXB[Number]'."},
                         {"PosXB9", "Error in 'PosXB[Number]'."},
                         {"Sqrt(-1)", ""},
                         {"(PosX", ""}};
  for (const TCase& c : cases) {
    // Both reports are cleared so that a message from an earlier case cannot satisfy this one.
    host.Errors.clear();
    host.Status[3].clear();
    Formulas(c.Formula);
    EXPECT_FALSE(view.BoneMotionByFormulas()) << c.Formula;
    EXPECT_EQ(host.Status[3], c.Status) << c.Formula;
    EXPECT_EQ(host.Errors.size(), *c.Status ? 0u : 1u) << c.Formula;
    EXPECT_EQ(UndoCount(), 0) << c.Formula;
  }
  for (size_t f = 0; f < 4; ++f)
    for (size_t b = 0; b < 3; ++b) {
      EXPECT_EQ(doc.SkelAnims[0].Frames[f][b].Position, before[0].Frames[f][b].Position);
      EXPECT_EQ(doc.SkelAnims[0].Frames[f][b].Rotation, before[0].Frames[f][b].Rotation);
    }

  // The second-last and the last row take both frames.
  Formulas("7");
  ASSERT_TRUE(view.BoneMotionByFormulas());
  EXPECT_EQ(El(2, 1).Position[0], 7.0f);
  EXPECT_EQ(El(3, 1).Position[0], 7.0f);
  // Frame 1 is outside the selection and must not take the new value.
  EXPECT_NE(El(1, 1).Position[0], 7.0f);
}

}  // namespace
