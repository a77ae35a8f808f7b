#include "app/editing_modes.h"

#include <gtest/gtest.h>

namespace {

struct ClickCase {
  int Tag;
  uint8_t Mode, Expected;
};

TEST(EditingModes, SelectionControlsByTag) {
  const ClickCase Cases[] = {
      {1, 1, 3},                        // triangles keeps "only visible"
      {0, 3, 1},                        // points keeps it too
      {1, 0, 2}, {0, 2, 0}, {2, 0, 1},  // the menu item toggles visibility
      {2, 1, 0}, {3, 2, 3}, {3, 3, 2},
  };
  for (const ClickCase& c : Cases) {
    uint8_t Mode = 99;
    ASSERT_TRUE(SelectionModeAfterClick(c.Tag, c.Mode, Mode)) << c.Tag;
    EXPECT_EQ(Mode, c.Expected) << "tag " << c.Tag << " from " << int{c.Mode};
  }
  uint8_t Mode = 7;
  EXPECT_FALSE(SelectionModeAfterClick(4, 0, Mode));
  EXPECT_FALSE(SelectionModeAfterClick(-1, 0, Mode));
  EXPECT_EQ(Mode, 7);
}

TEST(EditingModes, PaintingPanelNeedsTextureViewInsertModeAndTheFirstViewport) {
  EXPECT_TRUE(PaintingPanelVisible(true, true, 0));
  EXPECT_FALSE(PaintingPanelVisible(true, true, 1));
  EXPECT_FALSE(PaintingPanelVisible(false, true, 0));
  EXPECT_FALSE(PaintingPanelVisible(true, false, 0));
}

TEST(EditingModes, InverseNormalsForPrimFromATriangleOn) {
  TMeshA m;
  TFaceA g;
  for (int i = 0; i < 3; ++i) {
    TTrigA t;
    t.P0 = 3 * i;
    t.P1 = 3 * i + 1;
    t.P2 = 3 * i + 2;
    t.TexInd[1][0] = 10 + i;
    g.FgTrig.push_back(t);
  }
  m.FaceG.push_back(g);
  InverseNormalsForPrim(m, 0, 3);  // first equal to the count: nothing
  InverseNormalsForPrim(m, 1, 0);
  EXPECT_EQ(+m.FaceG[0].FgTrig[0].P0, 0);
  InverseNormalsForPrim(m, 0, 1);
  EXPECT_EQ(+m.FaceG[0].FgTrig[0].P0, 0);
  const TTrigA t = m.FaceG[0].FgTrig[2];
  EXPECT_EQ(+t.P0, 8);
  EXPECT_EQ(+t.P1, 7);
  EXPECT_EQ(+t.P2, 6);
  EXPECT_EQ(+t.TexInd[1][2], 12);
  EXPECT_EQ(+t.TexInd[1][0], 0);
}

}  // namespace
