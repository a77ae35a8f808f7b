#include "skeleton/anim_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(AnimCurve, ConstantChannelsAndSampleCounts) {
  TCurvePlot p;
  ASSERT_TRUE(BuildCurvePlot({-3, -3, -3}, true, p));
  EXPECT_TRUE(p.ConstData);
  EXPECT_FALSE(p.Fitted);
  EXPECT_EQ(p.Hi, 6);
  EXPECT_EQ(p.Lo, -6);
  EXPECT_EQ(p.Centre, 0);
  EXPECT_EQ(p.Height, 12);
  EXPECT_EQ(CurveHeaderText(p),
            "  Max: 6.000  Min: -6.000  Center: 0.000  Height: 12.000  Line: -3.000000");
  EXPECT_EQ(TrimmedFixed6(p.ConstValue), "-3");
  EXPECT_EQ(p.Samples.size(), 21u);

  ASSERT_TRUE(BuildCurvePlot({0, 0}, true, p));
  EXPECT_EQ(p.Lo, -1);
  EXPECT_EQ(p.Hi, 1);
  EXPECT_EQ(p.Samples.size(), 11u);
  EXPECT_EQ(p.Samples[10][1], 1.0f);  // the last sample sits on the last frame

  EXPECT_FALSE(BuildCurvePlot({}, true, p));
}

TEST(AnimCurve, TrimmedNumbers) {
  const std::pair<double, const char*> cases[] = {{2, "2"},      {-3, "-3"},  {0.5, "0.5"},
                                                  {10, "10"},    {1e-7, "0"}, {-0.125, "-0.125"},
                                                  {8.25, "8.25"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(TrimmedFixed6(v), text) << v;
}

TEST(AnimCurve, SineFitOfAPeriodicChannel) {
  TDrawDataA v;
  for (int f = 0; f <= 24; ++f)
    v.push_back(2 + 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * f / 8)));
  TCurvePlot p;
  ASSERT_TRUE(BuildCurvePlot(v, true, p));
  ASSERT_TRUE(p.Fitted);
  EXPECT_NEAR(p.T, 8, 0.2);
  EXPECT_NEAR(p.A, 0.5, 0.02);
  EXPECT_NEAR(p.Cs, 2, 0.02);
  EXPECT_EQ(p.Formula.rfind("Sin( N *2*Pi /", 0), 0u) << p.Formula;
  EXPECT_NE(p.Formula.find(" ) *0.5"), std::string::npos) << p.Formula;
  EXPECT_NE(p.Formula.find(" +2"), std::string::npos) << p.Formula;

  // Without the search nothing is fitted.
  ASSERT_TRUE(BuildCurvePlot(v, false, p));
  EXPECT_FALSE(p.Fitted);
  EXPECT_TRUE(p.Formula.empty());
}

// One entry per element of the first frame's track, named by its position; the values follow
// the frame list's rows, skipping frames whose track lacks the element.
TEST(AnimCurve, BoneChannels) {
  TSkelBones bones(2);
  bones[0].Name = "hip";
  bones[1].Name = "leg";
  bones[1].ID = 7;
  std::vector<TAniFrames> frames(4, TAniFrames(3));
  frames[1].resize(1);  // a frame whose track holds only the first element
  for (size_t j = 0; j < frames.size(); ++j)
    if (frames[j].size() > 1) frames[j][1] = {{1.f * j, 2, 3}, {4, 5, 6}};

  const TBnDrawDataAs data = BoneCurveData(bones, frames, 3);
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].Name, "00 hip");
  EXPECT_EQ(data[1].Name, "01 leg");
  EXPECT_EQ(data[2].Name, "02");  // beyond the bone list
  EXPECT_EQ(data[0].Data[0].size(), 3u);
  // Rows 0 and 2 hold the leg; row 1 lacks it and row 3 is not a row of the list.
  ASSERT_EQ(data[1].Data[0], (std::vector<float>{0, 2}));
  for (size_t c = 1; c < 6; ++c) EXPECT_EQ(data[1].Data[c], (std::vector<float>(2, c + 1.f)));

  EXPECT_TRUE(BoneCurveData(bones, frames, 0).front().Data[0].empty());
  EXPECT_TRUE(BoneCurveData(bones, {}, 3).empty());
}

}  // namespace
