/*
 * Checks the calculations behind a window split into four views: the rectangles, the cameras along
 * the axes, labels, grid steps, number texts, zoom and pan, and the placing of lines, grid and
 * background. The functions build on one another: the direction and up vector from AxisTable
 * become a label in ViewLabelFor, and DrawViewGizmoBitmap draws its picture from such a label. The
 * tests share no fixture or state, so their order does not matter.
 */
#include "app/viewport_layout.h"

#include <gtest/gtest.h>

namespace {

// Halves drop the remainder and the sizes come from the half, so 800x600 and 801x601 give the same
// rectangles: the right column starts at 400 + 2 and is 400 - 2 wide. A 3x3 parent has the half 1
// and so a width of 1 - 2 = -1; sizes are not clamped.
TEST(ViewportLayout, QuarterRectsOfEvenAndOddParents) {
  struct TCase {
    int W, H;
    std::array<TViewRect, 4> R;
  };
  const TCase Cases[] = {
      {800,
       600,
       {{{402, 302, 398, 297}, {1, 1, 399, 299}, {402, 1, 398, 299}, {1, 302, 399, 297}}}},
      {801,
       601,
       {{{402, 302, 398, 297}, {1, 1, 399, 299}, {402, 1, 398, 299}, {1, 302, 399, 297}}}},
      {3, 3, {{{3, 3, -1, -2}, {1, 1, 0, 0}, {3, 1, -1, 0}, {1, 3, 0, -2}}}},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(GetQuarterRects(C.W, C.H), C.R) << C.W << "x" << C.H;
  }
}

TEST(ViewportLayout, AxisTableLooksAlongEachAxis) {
  struct TCase {
    int View;
    TAffineVector Dir, Pos, Up;
    const char* Label;
  };
  // A label names the up axis, then the axis to the right, which is direction x up. For view 1,
  // (-1,0,0) x (0,0,1) = (0,1,0), hence +Z/+Y.
  const TCase Cases[] = {{1, {-1, 0, 0}, {10000, 0, 0}, {0, 0, 1}, "+Z/+Y"},
                         {2, {0, -1, 0}, {0, 10000, 0}, {0, 0, 1}, "+Z/-X"},
                         {3, {0, 0, -1}, {0, 0, 10000}, {1, 0, 0}, "+X/-Y"}};
  for (const TCase& C : Cases) {
    const TAxisViewSetup S = AxisTable(C.View);
    EXPECT_EQ(S.Direction, C.Dir);
    EXPECT_EQ(S.Position, C.Pos);
    EXPECT_EQ(S.Up, C.Up);
    EXPECT_EQ(ViewLabelFor(S.Direction, S.Up), C.Label) << C.View;
  }
  EXPECT_EQ(HorizontalAxis(0, 2), 1);
  EXPECT_EQ(HorizontalAxis(2, 0), 1);
}

TEST(ViewportLayout, LabelsOfTurnedViews) {
  // Upside down and from the other side.
  EXPECT_EQ(ViewLabelFor({-1, 0, 0}, {0, 0, -1}), "-Z/-Y");
  EXPECT_EQ(ViewLabelFor({1, 0, 0}, {0, 0, 1}), "+Z/-Y");
  EXPECT_EQ(DominantAxisLetter({0.5f, 0.5f, 0}), 'Y');
  EXPECT_EQ(DominantAxisLetter({1, 0, 1}), 'Z');
  EXPECT_EQ(DominantAxisLetter({0, 0, 0}), 'Z');
}

TEST(ViewportLayout, GridStepTableFirstMatchingRowWins) {
  struct TCase {
    float G;
    bool Found;
    float Step;
  };
  // An upper limit belongs to its row: 0.03 still gets 0.001, while 0.031 moves on to 0.01.
  // Extents below 0 or above 1000000 have no row.
  const TCase Cases[] = {{0, true, 0.001f},   {0.03f, true, 0.001f}, {0.031f, true, 0.01f},
                         {3, true, 0.1f},     {15, true, 1},         {30, true, 1},
                         {299, true, 10},     {30000, true, 1000},   {1000000, true, 10000},
                         {1000001, false, 0}, {-1, false, 0}};
  for (const TCase& C : Cases) {
    float Step = -1;
    EXPECT_EQ(GridStepForExtent(C.G, Step), C.Found) << C.G;
    if (C.Found) {
      EXPECT_FLOAT_EQ(Step, C.Step) << C.G;
    }
  }
}

TEST(ViewportLayout, GridFitTakesTheSmallestPositiveExtent) {
  const TAxisGridFit F = FitAxisGrid({0, -10, -5}, {0, 10, 5}, 1);
  EXPECT_TRUE(F.Found);
  EXPECT_FLOAT_EQ(F.Extent, 10);
  EXPECT_FLOAT_EQ(F.Step, 1);
  EXPECT_EQ(F.Centre, (TAffineVector{0, 0, 0}));
  // With no positive size the extent is 2000000, beyond the last row of the step table, so no step
  // is found.
  const TAxisGridFit Flat = FitAxisGrid({1, 1, 1}, {1, 1, 1}, 2);
  EXPECT_FLOAT_EQ(Flat.Extent, 2000000);
  EXPECT_FALSE(Flat.Found);
}

TEST(ViewportLayout, FormatFloatDigitsKeepsTheGivenSignificantDigits) {
  struct TCase {
    double V;
    int D;
    const char* Text;
  };
  // Surplus digits are cut, not rounded: 123.456789 gives 123.4. Digits before the point stay even
  // beyond the count, as in 12345.
  const TCase Cases[] = {{0.0123456, 4, "0.01234"},
                         {123.456789, 4, "123.4"},
                         {1234.5, 4, "1234"},
                         {12345.678, 4, "12345"},
                         {0.5, 4, "0.5"},
                         {10, 4, "10"},
                         {0.001, 4, "0.001"},
                         {1.23456789e-5, 4, "1.234e-05"},
                         {-2.5, 1, "-2"}};
  for (const TCase& C : Cases) EXPECT_EQ(FormatFloatDigits(C.V, C.D), C.Text) << C.V;
  EXPECT_EQ(PrintfFixed(2.345, 2), "2.35");
  EXPECT_EQ(PrintfFixed(-0.5, 0), "-0");
}

TEST(ViewportLayout, ZoomAndPanFigures) {
  // One notch consumed in full divides the focal length by 1.03.
  EXPECT_FLOAT_EQ(ZoomedFocalLength(5, 1), 5 / 1.03f);
  EXPECT_FLOAT_EQ(ZoomedFocalLength(0.006f, 100), 0.005f);
  EXPECT_FLOAT_EQ(ZoomedFocalLength(900000, -100), 1000000);
  EXPECT_FLOAT_EQ(AxisPanScale(1, 400, 200, 5), 0.05f);
  EXPECT_EQ(AxisPanScale(1, 0, 0, 5), 0);
  float H = 0, V = 0;
  // Viewport 1: right is +Y, up is +Z.
  PanPendingToPoint({10000, 0, 0}, {0, 7, 3}, 1, 2, {0, 1, 0}, {0, 0, 1}, 0.05f, H, V);
  // Undoing the factors gives H = 7 / (0.7 * 0.05) = 200 and V = -100; the distance of 10000 along
  // the view plays no part.
  EXPECT_NEAR(H * 0.7f * 0.05f, 7, 1e-4);
  EXPECT_NEAR(-V * 0.6f * 0.05f, 3, 1e-4);
}

TEST(ViewportLayout, AxisLinesAndGridPlacementFollowTheFrontGridSwitch) {
  const auto Nodes = AxisLineNodes(true, 100000);
  ASSERT_EQ(Nodes.size(), 24u);
  EXPECT_EQ(Nodes[0].Position, (TAffineVector{9911, 0, 0}));
  EXPECT_EQ(Nodes[1].Position, (TAffineVector{9911, 100000, 0}));
  EXPECT_EQ(Nodes[1].Color, (TVector{0, 0.5f, 0, 1}));
  EXPECT_EQ(AxisLineNodes(false, 1)[4].Position, (TAffineVector{-100001, 0, 0}));
  // With the switch on, the lines at 9911 lie between this grid and an eye at 10000. With it off,
  // the distances are 100001 for the lines, 100002 for the grid and 100003 for the background
  // plane, so keep them in step.
  EXPECT_EQ(AxisGridOffset(true), 9902);
  EXPECT_EQ(AxisGridOffset(false), 100002);
}

TEST(ViewportLayout, BackgroundPlaneSitsBehindTheModel) {
  const TBackgroundPlacement B = PlaceBackgroundPlane({-1, 0, 0}, {5, 6, 7}, 2, 3, 1.5f, 3);
  EXPECT_EQ(B.Position, (TAffineVector{-100003, 6, 7}));
  EXPECT_EQ(B.Direction, (TAffineVector{1, 0, 0}));
  EXPECT_EQ(B.Up, (TAffineVector{0, 0, 1}));
  EXPECT_FLOAT_EQ(B.ScaleX, 3);
  EXPECT_FLOAT_EQ(B.ScaleY, 3);
  // Ties of the direction go to the later axis; corner codes are kept within 0..3.
  EXPECT_EQ(PlaceBackgroundPlane({0, 1, 1}, {}, 1, 1, 1, 9).Position[2], 100003);
  EXPECT_EQ(PlaceBackgroundPlane({0, 0, 1}, {}, 1, 1, 1, -4).Up, (TAffineVector{-1, 0, 0}));
}

TEST(ViewportLayout, OrientationPictureDrawsItsAxesInTheirColours) {
  // The label's first part sets the vertical line, its second the horizontal one; a minus turns
  // the line down or left. Image rows count downwards.
  const QImage I = DrawViewGizmoBitmap(24, 24, "+Z/+Y");
  ASSERT_EQ(I.size(), QSize(24, 24));
  EXPECT_EQ(I.pixelColor(0, 0), QColor(255, 255, 0));
  // Up line (Z, blue) goes up from the centre, the right line (Y, lime) to the right.
  EXPECT_EQ(I.pixelColor(12, 6), QColor(0, 0, 255));
  EXPECT_EQ(I.pixelColor(17, 12), QColor(0, 255, 0));
  const QImage Down = DrawViewGizmoBitmap(24, 24, "-X/-Y");
  EXPECT_EQ(Down.pixelColor(12, 18), QColor(255, 0, 0));
  EXPECT_EQ(Down.pixelColor(6, 12), QColor(0, 255, 0));
}

}  // namespace
