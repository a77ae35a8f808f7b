/*
 * Checks the conversions between a rotation matrix, its angles in radians, and the degree texts
 * and bar positions built from them. Inputs in degrees are divided by DegPerRad first, and angles
 * read back from a matrix are compared within a tolerance or as bar positions.
 */
#include "common/rotation_frame_logic.h"

#include <gtest/gtest.h>

#include "common/geometry_3d.h"

namespace {

TEST(RotationFrameLogic, LabelsAndHintTexts) {
  EXPECT_EQ(AngleLabelText(45 / DegPerRad), "45 \u00B0");
  EXPECT_EQ(AngleToBarPosition(200 / DegPerRad), 200);  // the bar clamps, not the angle
  EXPECT_EQ(RotationPositionText({90 / DegPerRad, 0, -45 / DegPerRad}),
            "Position: 90.0000 \u00B0, 0.0000 \u00B0, -45.0000 \u00B0");
}

TEST(RotationFrameLogic, AnglesFromScaledMatrix) {
  TMatrix M;
  AnglesToMatrix({0.3f, -0.2f, 1.1f}, M);
  for (int R = 0; R < 3; ++R) {
    for (int C = 0; C < 3; ++C) M[R][C] *= 3;  // scale is removed first
  }
  const TAffineVector A = AnglesFromMatrix(M);
  EXPECT_NEAR(A[0], 0.3f, 1e-5);
  EXPECT_NEAR(A[1], -0.2f, 1e-5);
  EXPECT_NEAR(A[2], 1.1f, 1e-5);
}

TEST(RotationFrameLogic, QuarterTurnsByTag) {
  TMatrix Out;
  // Tag 10 turns about the first axis, so zero angles read back as 90, 0, 0.
  ASSERT_TRUE(QuarterTurnMatrix({0, 0, 0}, 10, Out));
  const TAffineVector A = AnglesFromMatrix(Out);
  EXPECT_EQ(AngleToBarPosition(A[0]), 90);
  EXPECT_EQ(AngleToBarPosition(A[1]), 0);
  EXPECT_EQ(AngleToBarPosition(A[2]), 0);
  EXPECT_TRUE(QuarterTurnMatrix({0, 0, 0}, 14, Out));
  EXPECT_FALSE(QuarterTurnMatrix({0, 0, 0}, 13, Out));
}

}  // namespace
