/*
 * Checks that MakeAxisLines adds three separate segments from the origin behind the nodes already
 * present, with both ends of a segment in its axis colour.
 */
#include "common/ui/axis_lines.h"

#include <gtest/gtest.h>

#include "engine/render/lines_points.h"

namespace {

TEST(MakeAxisLines, AppendsOneColouredSegmentPerAxis) {
  TGLLines Lines;
  Lines.AddNode(7, 7, 7);  // what the lines held stays first
  MakeAxisLines(Lines, 2.5f);
  // One earlier node plus two per axis; the indexing below relies on this count.
  ASSERT_EQ(Lines.Nodes.size(), 7u);
  const TAffineVector Ends[3] = {{2.5f, 0, 0}, {0, 2.5f, 0}, {0, 0, 2.5f}};
  const TVector Colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  EXPECT_EQ(Lines.Nodes[0].Position, (TAffineVector{7, 7, 7}));
  for (size_t Axis = 0; Axis < 3; ++Axis) {
    const TGLLinesNode& From = Lines.Nodes[1 + 2 * Axis];
    const TGLLinesNode& To = Lines.Nodes[2 + 2 * Axis];
    EXPECT_EQ(From.Position, (TAffineVector{0, 0, 0})) << Axis;
    EXPECT_EQ(To.Position, Ends[Axis]) << Axis;
    EXPECT_EQ(From.Color, Colors[Axis]) << Axis;
    EXPECT_EQ(To.Color, Colors[Axis]) << Axis;
  }
}

}  // namespace
