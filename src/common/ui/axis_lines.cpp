/*
 * Builds the cross from three pairs of nodes, each pair running from the origin to Length along
 * one axis.
 */
#include "common/ui/axis_lines.h"

#include "engine/render/lines_points.h"

void MakeAxisLines(TGLLines& Lines, float Length) {
  static constexpr TVector Colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (size_t Axis = 0; Axis < 3; ++Axis) {
    TAffineVector End{0, 0, 0};
    End[Axis] = Length;
    Lines.AddNode({0, 0, 0}, Colors[Axis]);
    Lines.AddNode(End, Colors[Axis]);
  }
}
