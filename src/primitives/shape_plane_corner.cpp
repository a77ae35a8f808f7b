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

void TVexmoElements::BuildCorner(const TAffineVector& C, const TPrimParams& P) {
  const auto& K = P.Checks;
  const bool Invert = K[0], OnSide = K[1], NoTop = K[2], NoBottom = K[3], NoLeft = K[4],
             NoRight = K[5], NoFront = K[6];
  if (NoTop && NoBottom && NoLeft && NoRight && NoFront) {
    ::Beep();
    return;
  }
  AddUndoPoint("Create corner");
  const int32_t First = static_cast<int32_t>(Mesh->Points.size());
  const float Top[2][3] = {{0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  const float Ridge[2][3] = {{0, -0.5f, 0}, {0, 0.5f, 0}};
  AddPoint(C[0] + 0.5f, C[1] - 0.5f, C[2] - 0.5f);
  AddPoint(C[0] + 0.5f, C[1] + 0.5f, C[2] - 0.5f);
  AddPoint(C[0] - 0.5f, C[1] - 0.5f, C[2] - 0.5f);
  AddPoint(C[0] - 0.5f, C[1] + 0.5f, C[2] - 0.5f);
  for (const auto& p : OnSide ? Ridge : Top) AddPoint(C[0] + p[0], C[1] + p[1], C[2] + p[2]);
  const int32_t T0 = TexPoint(0, 0), T1 = TexPoint(0, 1), T2 = TexPoint(1, 0), T3 = TexPoint(1, 1);
  const auto Tri = [&](int32_t a, int32_t b, int32_t c, int32_t ta, int32_t tb, int32_t tc,
                       uint32_t Smooth) {
    AddTriangle(First + a, First + b, First + c, ta, tb, tc, Smooth);
  };
  // The inside-out form is its own table rather than a flip: its texture corners differ.
  if (!Invert) {
    if (!NoBottom) {
      Tri(2, 1, 0, T2, T1, T0, 1);
      Tri(2, 3, 1, T2, T3, T1, 1);
    }
    if (!NoFront) {
      Tri(0, 1, 4, T0, T1, T2, 2);
      Tri(1, 5, 4, T1, T3, T2, 2);
    }
    if (!NoRight) {
      if (OnSide)
        Tri(0, 4, 2, T2, T0, T1, 4);
      else
        Tri(0, 4, 2, T0, T2, T1, 4);
    }
    if (!NoTop) Tri(4, 5, 2, T0, T1, T2, 8);
    if (!NoLeft) {
      if (OnSide)
        Tri(1, 3, 5, T3, T0, T1, 16);
      else
        Tri(1, 3, 5, T1, T0, T3, 16);
    }
    if (!NoTop) Tri(3, 2, 5, T3, T2, T1, 8);
    return;
  }
  if (!NoBottom) {
    Tri(2, 1, 3, T2, T1, T0, 1);
    Tri(2, 0, 1, T2, T3, T1, 1);
  }
  if (!NoFront) {
    Tri(5, 1, 4, T0, T1, T2, 2);
    Tri(1, 0, 4, T1, T3, T2, 2);
  }
  if (!NoTop) Tri(5, 4, 2, T1, T3, T2, 8);
  if (!NoRight) {
    if (OnSide)
      Tri(4, 0, 2, T0, T1, T2, 4);
    else
      Tri(4, 0, 2, T1, T0, T2, 4);
  }
  if (!NoTop) Tri(2, 3, 5, T2, T0, T1, 8);
  if (!NoLeft) {
    if (OnSide)
      Tri(3, 1, 5, T1, T2, T3, 16);
    else
      Tri(3, 1, 5, T2, T3, T1, 16);
  }
}
