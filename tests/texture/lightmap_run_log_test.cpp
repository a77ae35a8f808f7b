// The lightmap generator's record from its controls, its edits' steps and the run's timed log.
#include "texture/lightmap_run_log.h"

#include <gtest/gtest.h>

namespace {

// The first block reads the options made from untouched controls; each case below then changes its
// controls on a fresh default set, so a failure points at one rule.
TEST(LightMapRecord, DefaultsAndTheControlsRules) {
  const TLightMapOptions D = FillLightMapOptions({});
  EXPECT_EQ(D.TextureSize, 128);
  EXPECT_EQ(D.Padding, 3);
  EXPECT_FLOAT_EQ(D.NormalsAngle, 1.0f);
  // The focal length is half the spot size over the tangent of half the field of view: in the last
  // but one case, 100 / 2 / tan(45 degrees) = 50.
  EXPECT_NEAR(D.RadiosityFocal, 2.7996f, 1e-4);
  EXPECT_FLOAT_EQ(D.OctreeAccuracySqr, 0.1f * 0.1f);
  EXPECT_EQ(D.OctreeLevel, 3);
  EXPECT_TRUE(D.Contour && D.Quality && D.CalcShadows && D.Packing && D.DirectLighting);
  EXPECT_FALSE(D.Blur || D.AllFaceGroups || D.Radiosity || D.Draft);

  struct Case {
    const char* What;
    void (*Set)(TLightMapControls&);
    bool (*Check)(const TLightMapOptions&);
  };
  // The angle is stored as a share of 90 degrees and capped at 1: 45 gives 0.5, 120 gives 1. Size
  // text that is not a whole number gives 256, not the default 128. Colours carry red in the
  // lowest byte, so 0x804020 splits into red 0x20, green 0x40, blue 0x80. A negative accuracy
  // becomes 0 before it is squared, otherwise -3 would give 9.
  const Case Cases[] = {
      {"angle 45", [](TLightMapControls& C) { C.NormalsAngle = 45; },
       [](const TLightMapOptions& O) { return O.NormalsAngle == 0.5f; }},
      {"angle 120", [](TLightMapControls& C) { C.NormalsAngle = 120; },
       [](const TLightMapOptions& O) { return O.NormalsAngle == 1.0f; }},
      {"size text", [](TLightMapControls& C) { C.TextureSizeText = "12a"; },
       [](const TLightMapOptions& O) { return O.TextureSize == 256; }},
      {"size empty", [](TLightMapControls& C) { C.TextureSizeText = ""; },
       [](const TLightMapOptions& O) { return O.TextureSize == 256; }},
      {"size 4096", [](TLightMapControls& C) { C.TextureSizeText = "4096"; },
       [](const TLightMapOptions& O) { return O.TextureSize == 4096; }},
      {"red emission", [](TLightMapControls& C) { C.EmissionColor = 255; },
       [](const TLightMapOptions& O) {
         return O.EmissionR == 255 && O.EmissionG == 0 && O.EmissionB == 0;
       }},
      {"blue-green emission", [](TLightMapControls& C) { C.EmissionColor = 0x804020; },
       [](const TLightMapOptions& O) {
         return O.EmissionR == 0x20 && O.EmissionG == 0x40 && O.EmissionB == 0x80;
       }},
      {"blur", [](TLightMapControls& C) { C.BlurRadius = 4; },
       [](const TLightMapOptions& O) { return O.Blur && O.BlurRadius == 4; }},
      {"accuracy", [](TLightMapControls& C) { C.OctreeAccuracy = -3; },
       [](const TLightMapOptions& O) { return O.OctreeAccuracy == 0 && O.OctreeAccuracySqr == 0; }},
      {"fov 90 spot 100", [](TLightMapControls& C) { C.FieldOfView = 90, C.SpotSize = 100; },
       [](const TLightMapOptions& O) { return std::abs(O.RadiosityFocal - 50) < 1e-4; }},
      {"colours", [](TLightMapControls& C) { C.WorldColor = 7, C.TextureColor = 9; },
       [](const TLightMapOptions& O) { return O.WorldColor == 7 && O.TextureColor == 9; }},
  };
  for (const Case& C : Cases) {
    TLightMapControls Controls;
    C.Set(Controls);
    EXPECT_TRUE(C.Check(FillLightMapOptions(Controls))) << C.What;
  }
}

// A step that would leave the range ends on its bound: 89.5 + 10 stops at 90 and 179 + 10 at
// 179.9, short of the half turn where the tangent of half the angle has no value. Radiosity
// brightness is not held to a byte's 255.
TEST(LightMapRecord, EditStepsStayWithinTheirRanges) {
  EXPECT_EQ(SteppedLightMapValue(TLightMapEdit::FieldOfView, 1, -1), 1);
  EXPECT_EQ(SteppedLightMapValue(TLightMapEdit::NormalsAngle, 89.5, 10), 90);
  EXPECT_NEAR(SteppedLightMapValue(TLightMapEdit::FieldOfView, 179, 10), 179.9, 1e-9);
  EXPECT_EQ(SteppedLightMapValue(TLightMapEdit::Brightness, 0.5, -1), 0);
  EXPECT_EQ(SteppedLightMapValue(TLightMapEdit::RadiosityBrightness, 255, 1), 256);
}

TEST(LightMapRunLog, StepLinesGetTheirTimesWhenTheNextLineArrives) {
  TLightMapRunLog Log;
  Log.AddLog("", true, 1000);
  Log.AddLog("Start calculating ...", true, 1000);
  Log.AddLog("Packing", false, 1250);
  Log.AddLog("Lighting", false, 3750);
  // An empty line stamps nothing.
  Log.AddLog("", false, 4000);
  // The newest line comes first. "Packing" came at 1250 and "Lighting" at 3750, so its step took
  // 2.500 s and ended 2.750 s after the heading at 1000. "Lighting" is still open and has no time
  // yet.
  const std::vector<std::string> Expected{
      "", "Lighting", "Packing [2.500 2.750 sec.]", "Start calculating ... >", "",
  };
  EXPECT_EQ(Log.Lines(), Expected);
  // A heading restarts the run's clock; the heading itself gets no time.
  Log.AddLog("Again", true, 10000);
  // Now the total counts from 10000: "Step" runs from 10500 to 11000, giving 0.500 for itself and
  // 1.000 since the heading.
  Log.AddLog("Step", false, 10500);
  EXPECT_EQ(Log.Lines()[1], "Again >");
  Log.AddLog("Next", false, 11000);
  EXPECT_EQ(Log.Lines()[1], "Step [0.500 1.000 sec.]");
  Log.AddLog("Last", false, 11250);
  EXPECT_EQ(Log.Lines()[1], "Next [0.250 1.250 sec.]");
}

TEST(LightMapRunLog, TrimsOldestLinesPastTwentyThousandCharactersButKeepsTwo) {
  TLightMapRunLog Log;
  const std::string Long(999, 'x');
  for (int I = 0; I < 40; ++I) Log.AddLog(Long + std::to_string(I % 10), false, 0);
  // Trimming runs before each line is added, so the text may pass the limit by one line.
  EXPECT_LE(Log.TextLength(), TLightMapRunLog::MaxTextLength + 1100);
  EXPECT_GT(Log.TextLength(), TLightMapRunLog::MaxTextLength - 1100);
  // The last line added ends in 39 % 10 = 9; finding it in front shows that the old end of the log
  // was cut.
  EXPECT_EQ(Log.Lines().front().substr(999, 1), "9");
  // One of these lines alone is past the limit, so a trim by length only would empty the log
  // before each new line.
  TLightMapRunLog Two;
  const std::string Huge(30000, 'y');
  Two.AddLog(Huge, false, 0);
  Two.AddLog(Huge, false, 0);
  Two.AddLog(Huge, false, 0);
  EXPECT_EQ(Two.Lines().size(), 2u);
}

TEST(LightMapRunLog, ProgressThrottleAndClosingLines) {
  TLightMapRunLog Log;
  EXPECT_TRUE(Log.ProgressDue(1000, 1001));
  // The gap is measured from the last call that was due, at 1001, and must exceed 1000: 2001 is
  // refused, 2002 passes.
  EXPECT_FALSE(Log.ProgressDue(1000, 2001));
  EXPECT_TRUE(Log.ProgressDue(1000, 2002));
  EXPECT_EQ(Log.ClosingLine(), "Calculating finished ...");
  Log.Stop = true;
  EXPECT_EQ(Log.ClosingLine(), "Calculating stoped by user ...");
  // Stop is still set here, so this also shows that termination outranks the user's stop.
  Log.Terminated = true;
  EXPECT_EQ(Log.ClosingLine(), "Calculating terminated ...");
}

}  // namespace
