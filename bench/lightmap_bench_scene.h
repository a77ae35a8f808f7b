#pragma once

// The lightmap benches' scene: a gently rolling terrain with rows of unit boxes beside it, all
// in one face group, every triangle selected.

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/model_records.h"

namespace lightmap_bench {

inline TPointA At(float X, float Y, float Z) {
  TPointA P;
  P.X = X, P.Y = Y, P.Z = Z;
  return P;
}

inline void AddQuad(std::vector<TTrigA>& Trigs, int32_t a, int32_t b, int32_t c, int32_t d) {
  TTrigA t;
  t.Selected = 1;
  t.P0 = a, t.P1 = b, t.P2 = c;
  Trigs.push_back(t);
  t.P1 = c, t.P2 = d;
  Trigs.push_back(t);
}

// About N triangles: four fifths a Side x Side-quad terrain of unit quads, one fifth unit boxes
// in rows beside it (N = 100,000: 200 x 200 quads and 1,667 boxes, 10,003 groups).
inline TMeshA Scene(int64_t N) {
  TMeshA M;
  M.FaceG.resize(1);
  auto& Trigs = M.FaceG[0].FgTrig;
  const int32_t Side = static_cast<int32_t>(std::lround(std::sqrt(0.4 * static_cast<double>(N))));
  for (int32_t y = 0; y <= Side; ++y)
    for (int32_t x = 0; x <= Side; ++x)
      M.Points.push_back(At(
          static_cast<float>(x), static_cast<float>(y),
          0.3f * std::sin(static_cast<float>(x) * 0.1f) * std::cos(static_cast<float>(y) * 0.1f)));
  for (int32_t y = 0; y < Side; ++y)
    for (int32_t x = 0; x < Side; ++x) {
      const int32_t a = y * (Side + 1) + x;
      AddQuad(Trigs, a, a + 1, a + Side + 2, a + Side + 1);
    }
  const int64_t Boxes = N / 60;
  for (int64_t i = 0; i < Boxes; ++i) {
    const float X = static_cast<float>(Side + 2 + (i % 100) * 2),
                Y = static_cast<float>(i / 100) * 2;
    const int32_t b = static_cast<int32_t>(M.Points.size());
    for (int k = 0; k < 8; ++k)
      M.Points.push_back(At(X + (k & 4 ? 1.f : 0.f), Y + (k & 2 ? 1.f : 0.f), k & 1 ? 1.f : 0.f));
    AddQuad(Trigs, b + 0, b + 1, b + 3, b + 2);  // -X
    AddQuad(Trigs, b + 4, b + 6, b + 7, b + 5);  // +X
    AddQuad(Trigs, b + 0, b + 4, b + 5, b + 1);  // -Y
    AddQuad(Trigs, b + 2, b + 3, b + 7, b + 6);  // +Y
    AddQuad(Trigs, b + 0, b + 2, b + 6, b + 4);  // -Z
    AddQuad(Trigs, b + 1, b + 5, b + 7, b + 3);  // +Z
  }
  return M;
}

}  // namespace lightmap_bench
