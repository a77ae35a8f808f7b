#pragma once

// The benchmarks' big model: a flat grid mesh of (n + 1)^2 points in y = 0 and 2 n^2
// triangles in one face group "FG"; n = 708 gives 1,002,528 triangles.

#include <cstddef>
#include <utility>

#include "model/model_records.h"

inline TMeshA GridMesh(int n) {
  TMeshA m;
  m.Name = "Grid";
  m.Points.resize(static_cast<size_t>((n + 1) * (n + 1)));
  for (size_t i = 0; i < m.Points.size(); ++i) {
    m.Points[i].X = static_cast<float>(i % static_cast<size_t>(n + 1));
    m.Points[i].Z = static_cast<float>(i / static_cast<size_t>(n + 1));
  }
  TFaceA f;
  f.Name = "FG";
  f.FgTrig.resize(static_cast<size_t>(2 * n * n));
  for (int j = 0, t = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      f.FgTrig[t].P0 = a, f.FgTrig[t].P1 = c, f.FgTrig[t++].P2 = b;
      f.FgTrig[t].P0 = b, f.FgTrig[t].P1 = c, f.FgTrig[t++].P2 = d;
    }
  m.FaceG.push_back(std::move(f));
  return m;
}
