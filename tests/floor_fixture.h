#pragma once

// A floor for the lighting tests: a square in the plane z = 0 facing up.

#include <utility>

#include "model/mesh_fixtures.h"

namespace fixtures {

// (-Half..Half)^2 at z = 0, one face group of two triangles.
inline TMeshA FloorSquare(float Half) {
  TMeshA m;
  m.Name = "Floor";
  m.Visible = true;
  for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
    m.Points.push_back(Point(static_cast<float>(x) * Half, static_cast<float>(y) * Half, 0));
  m.FaceG.push_back(Face({Trig(0, 1, 2), Trig(0, 2, 3)}));
  return m;
}

}  // namespace fixtures
