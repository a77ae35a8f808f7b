// The plane (a grid with four texturing modes and an optional height field) and the corner (a
// six-point wedge of up to five faces).

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/core_routines.h"
#include "primitives/revolve_routines.h"
#include "primitives/vexmo_elements.h"

void TVexmoElements::BuildPlane(const TPrimParams& P) {
  AddUndoPoint("Create plane");
  const bool Scale = P.Checks[1];
  const int32_t Nx = std::max(P.Ints[0], 1) + 1, Ny = std::max(P.Ints[1], 1) + 1;
  const int32_t Mode = P.Ints[4];
  const double dx = Scale ? 1.0 : 1.0 / (Nx - 1), dy = Scale ? 1.0 : 1.0 / (Ny - 1);
  const int32_t First = static_cast<int32_t>(Mesh->Points.size());
  const auto At = [First, Ny](int32_t i, int32_t j) { return First + i * Ny + j; };
  Mesh->Points.reserve(Mesh->Points.size() + static_cast<size_t>(Nx) * static_cast<size_t>(Ny));
  for (int32_t i = 0; i < Nx; ++i)
    for (int32_t j = 0; j < Ny; ++j)
      AddPoint(i * dx - (Nx - 1) * dx / 2, j * dy - (Ny - 1) * dy / 2, 0);

  int32_t T[4] = {};
  std::vector<int32_t> L;
  if (Mode < 2) {
    T[0] = TexPoint(0, 0);
    T[1] = TexPoint(0, 1);
    T[2] = TexPoint(1, 1);
    T[3] = TexPoint(1, 0);
  } else {
    double du, dv;
    if ((Mode == 2) != Scale) {
      du = 1.0 / (Nx - 1);
      dv = 1.0 / (Ny - 1);
    } else {
      du = dv = 1.0 / (std::max(Nx, Ny) - 1);
    }
    L.reserve(static_cast<size_t>(Nx) * static_cast<size_t>(Ny));
    for (int32_t i = 0; i < Nx; ++i)
      for (int32_t j = 0; j < Ny; ++j)
        L.push_back(TexPoint(static_cast<float>(i * du), static_cast<float>(j * dv)));
  }
  // The texture point of grid point (a, b), which is corner (Ca, Cb) of its cell.
  const auto Tex = [&](int32_t a, int32_t b, int Ca, int Cb) {
    if (Mode >= 2)
      return L[static_cast<size_t>(a) * static_cast<size_t>(Ny) + static_cast<size_t>(b)];
    // Mode 1 mirrors neighbouring cells; below it every cell shows the texture the same way.
    const int U = Mode == 1 ? b % 2 : Cb, V = Mode == 1 ? 1 - a % 2 : 1 - Ca;
    // T0 (0, 0), T1 (0, 1), T2 (1, 1), T3 (1, 0).
    return U == 0 ? (V == 0 ? T[0] : T[1]) : (V == 0 ? T[3] : T[2]);
  };
  for (int32_t i = 0; i + 1 < Nx; ++i)
    for (int32_t j = 0; j + 1 < Ny; ++j) {
      AddTriangle(At(i + 1, j), At(i, j + 1), At(i, j), Tex(i + 1, j, 1, 0), Tex(i, j + 1, 0, 1),
                  Tex(i, j, 0, 0), 1);
      AddTriangle(At(i + 1, j), At(i + 1, j + 1), At(i, j + 1), Tex(i + 1, j, 1, 0),
                  Tex(i + 1, j + 1, 1, 1), Tex(i, j + 1, 0, 1), 1);
    }

  const auto& F = P.Floats;
  if ((F[0] != 0 && F[2] != 0) || (F[3] != 0 && F[5] != 0) || F[6] != 0 || F[8] != 0 ||
      F[10] != 0) {
    const double Pi = static_cast<double>(ExtendedPi);
    // Only the plane's own points: the mesh may hold others.
    for (size_t k = static_cast<size_t>(First); k < Mesh->Points.size(); ++k) {
      TPointA& p = Mesh->Points[k];
      const double x = p.X, y = p.Y;
      p.Z = static_cast<float>(
          0.5 * F[0] * std::cos(Pi * (x * F[2] - F[1])) +
          0.5 * F[3] * std::cos(Pi * (y * F[5] - F[4])) + F[6] * (x - F[7]) * (x - F[7]) +
          F[8] * (y - F[9]) * (y - F[9]) +
          0.5 * std::cos(Pi * (std::sqrt(2.0) * F[10] * std::sqrt(x * x + y * y) - (F[11] + 0.5))));
    }
  }
  const TAffineVector Offset = Scale ? TAffineVector{static_cast<float>((Nx - 1) * dx / 2),
                                                     static_cast<float>((Ny - 1) * dy / 2), 0}
                                     : TAffineVector{0.5f, 0.5f, 0};
  ShiftPointsOnAxis(*Mesh, First, P.Ints[2], 0, Offset);
  ShiftPointsOnAxis(*Mesh, First, P.Ints[3], 1, Offset);
  if (P.Checks[0]) FlipNewTriangles();
}

namespace {

// One corner triangle: the check that leaves its face out, its points, its texture points
// (T0..T3) without and with "On side", its smoothing bits.
struct TCornerTri {
  uint8_t Check;
  uint8_t P[3];
  uint8_t T[3];
  uint8_t TOnSide[3];
  uint32_t Smooth;
};
constexpr uint8_t kNoTop = 2, kNoBottom = 3, kNoLeft = 4, kNoRight = 5, kNoFront = 6;

// clang-format off
constexpr TCornerTri kCornerFaces[] = {
    {kNoBottom, {2, 1, 0}, {2, 1, 0}, {2, 1, 0}, 1},
    {kNoBottom, {2, 3, 1}, {2, 3, 1}, {2, 3, 1}, 1},
    {kNoFront,  {0, 1, 4}, {0, 1, 2}, {0, 1, 2}, 2},
    {kNoFront,  {1, 5, 4}, {1, 3, 2}, {1, 3, 2}, 2},
    {kNoRight,  {0, 4, 2}, {0, 2, 1}, {2, 0, 1}, 4},
    {kNoTop,    {4, 5, 2}, {0, 1, 2}, {0, 1, 2}, 8},
    {kNoLeft,   {1, 3, 5}, {1, 0, 3}, {3, 0, 1}, 16},
    {kNoTop,    {3, 2, 5}, {3, 2, 1}, {3, 2, 1}, 8},
};
// The inside-out form is its own table rather than a flip: its texture corners differ.
constexpr TCornerTri kCornerFacesInverted[] = {
    {kNoBottom, {2, 1, 3}, {2, 1, 0}, {2, 1, 0}, 1},
    {kNoBottom, {2, 0, 1}, {2, 3, 1}, {2, 3, 1}, 1},
    {kNoFront,  {5, 1, 4}, {0, 1, 2}, {0, 1, 2}, 2},
    {kNoFront,  {1, 0, 4}, {1, 3, 2}, {1, 3, 2}, 2},
    {kNoTop,    {5, 4, 2}, {1, 3, 2}, {1, 3, 2}, 8},
    {kNoRight,  {4, 0, 2}, {1, 0, 2}, {0, 1, 2}, 4},
    {kNoTop,    {2, 3, 5}, {2, 0, 1}, {2, 0, 1}, 8},
    {kNoLeft,   {3, 1, 5}, {2, 3, 1}, {1, 2, 3}, 16},
};
// clang-format on

}  // namespace

void TVexmoElements::BuildCorner(const TAffineVector& C, const TPrimParams& P) {
  const auto& K = P.Checks;
  const bool OnSide = K[1];
  if (K[kNoTop] && K[kNoBottom] && K[kNoLeft] && K[kNoRight] && K[kNoFront]) {
    ::Beep();
    return;
  }
  AddUndoPoint("Create corner");
  const int32_t First = static_cast<int32_t>(Mesh->Points.size());
  AddPoint(C[0] + 0.5f, C[1] - 0.5f, C[2] - 0.5f);
  AddPoint(C[0] + 0.5f, C[1] + 0.5f, C[2] - 0.5f);
  AddPoint(C[0] - 0.5f, C[1] - 0.5f, C[2] - 0.5f);
  AddPoint(C[0] - 0.5f, C[1] + 0.5f, C[2] - 0.5f);
  // The top edge: above the X = +0.5 side, or with "On side" a ridge above the middle.
  const float TopX = OnSide ? 0.0f : 0.5f, TopZ = OnSide ? 0.0f : 0.5f;
  AddPoint(C[0] + TopX, C[1] - 0.5f, C[2] + TopZ);
  AddPoint(C[0] + TopX, C[1] + 0.5f, C[2] + TopZ);
  const int32_t T[4] = {TexPoint(0, 0), TexPoint(0, 1), TexPoint(1, 0), TexPoint(1, 1)};
  for (const TCornerTri& t : K[0] ? kCornerFacesInverted : kCornerFaces) {
    if (K[t.Check]) continue;
    const uint8_t* Tex = OnSide ? t.TOnSide : t.T;
    AddTriangle(First + t.P[0], First + t.P[1], First + t.P[2], T[Tex[0]], T[Tex[1]], T[Tex[2]],
                t.Smooth);
  }
}
