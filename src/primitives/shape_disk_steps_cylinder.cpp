// The disk, the steps and the cylinder.

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/core_routines.h"
#include "primitives/revolve_routines.h"
#include "primitives/vexmo_elements.h"

void TVexmoElements::BuildDisk(const TAffineVector& C, const TPrimParams& P,
                               const TAffineVector& Size, float StartAngle, float Sweep) {
  // One undo point for the whole disk, also when the rings are built by the ring builder.
  AddUndoPoint("Create disk");
  const int32_t N = ClampInt(P.Ints[0], 2, std::numeric_limits<int32_t>::max());
  const int32_t Stacks = ClampInt(P.Ints[1], 1, std::numeric_limits<int32_t>::max());
  if (!P.Checks[1]) {
    // A flat polygon fan from point 0, which lies on +Y.
    constexpr long double TwoPi = 6.283185307179586L;
    const int32_t L = static_cast<int32_t>(Mesh->Points.size());
    std::vector<int32_t> T(static_cast<size_t>(N));
    for (int32_t k = 0; k < N; ++k) {
      const double a = static_cast<double>(k * TwoPi / N);
      const double s = std::sin(a), c = std::cos(a);
      AddPoint(C[0] + s * Size[0], C[1] + c * Size[1], C[2]);
      T[static_cast<size_t>(k)] =
          TexPoint(static_cast<float>(0.5 + 0.5 * s), static_cast<float>(0.5 + 0.5 * c));
    }
    for (int32_t k = 0; k + 2 < N; ++k)
      AddTriangle(L + k + 2, L + k + 1, L, T[static_cast<size_t>(k + 2)],
                  T[static_cast<size_t>(k + 1)], T[0], 1);
  } else {
    // Concentric rings about a centre point, out to radius 0.5.
    const float d = (1.0f / static_cast<float>(Stacks)) / 2;
    TCylElements Profile;
    Profile.reserve(static_cast<size_t>(Stacks) + 1);
    Profile.push_back(CylElement(0, 0, true, 0, 0, 1));
    for (int32_t i = 1; i <= Stacks; ++i)
      Profile.push_back(
          CylElement(d, 0, true, static_cast<float>(i) * d, static_cast<float>(i) * d, 1));
    RevolveProfile(C, FaceIndex, N, Profile, false, std::string(), false, StartAngle, Sweep);
  }
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildSteps(const TAffineVector& C, const TPrimParams& P, float Rise) {
  AddUndoPoint("Create steps");
  // Fewer than two steps is below the editor's bound; a script or preset may still ask.
  const int32_t n = std::max(P.Ints[0], 2);
  const int32_t Type = P.Ints[1];
  const double X = Rise;
  const int32_t L = static_cast<int32_t>(Mesh->Points.size());
  // The stair line: the corner pairs A(i) (front edge of step i) and B(i) (its top edge).
  for (int32_t i = 0; i <= n; ++i) {
    AddPoint(C[0] + i * X, C[1] + X, C[2] + i * X);
    AddPoint(C[0] + i * X, C[1] - X, C[2] + i * X);
    if (i < n) {
      AddPoint(C[0] + i * X, C[1] + X, C[2] + (i + 1) * X);
      AddPoint(C[0] + i * X, C[1] - X, C[2] + (i + 1) * X);
    }
  }
  int32_t T[4];
  for (int k = 0; k < 4; ++k)
    T[k] = TexPoint(static_cast<float>(k >> 1), static_cast<float>(k & 1));
  // Risers (even strips) and treads (odd strips).
  for (int32_t s = 0; s < 2 * n; ++s) {
    const int32_t h = L + 2 * s;
    const uint32_t Smooth = s % 2 == 0 ? 2 : 1;
    AddTriangle(h, h + 1, h + 2, T[0], T[1], T[2], Smooth);
    AddTriangle(h + 1, h + 3, h + 2, T[1], T[3], T[2], Smooth);
  }
  const int32_t e = L + 4 * n;  // A(n): the top edge
  if (Type == 0 || Type == 1) {
    AddPoint(C[0] + n * X, C[1] + X, C[2]);
    AddPoint(C[0] + n * X, C[1] - X, C[2]);
  } else if (Type == 3) {
    AddPoint(C[0] + X, C[1] + X, C[2]);
    AddPoint(C[0] + X, C[1] - X, C[2]);
    AddPoint(C[0] + n * X, C[1] + X, C[2] + (n - 1) * X);
    AddPoint(C[0] + n * X, C[1] - X, C[2] + (n - 1) * X);
  }
  // Side faces.
  if (Type == 0) {
    for (int32_t s = 0; s < 2 * n; ++s) {
      const bool Even = s % 2 == 0;
      AddTriangle(L + 2 * s, L + 2 * s + 2, e + 2, Even ? T[0] : T[2], Even ? T[2] : T[3], T[1], 4);
      if (Even)
        AddTriangle(L + 2 * s + 1, e + 3, L + 2 * s + 3, T[0], T[2], T[1], 8);
      else
        AddTriangle(L + 2 * s + 1, e + 3, L + 2 * s + 3, T[1], T[2], T[3], 8);
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t u = L + 4 * i;
      const bool Even = i % 2 == 0;
      AddTriangle(u, u + 2, u + 4, T[1], Even ? T[3] : T[0], T[2], 4);
      if (Type == 1) AddTriangle(u, u + 4, e + 2, T[1], T[2], Even ? T[0] : T[3], 4);
      AddTriangle(u + 1, u + 5, u + 3, T[1], T[2], Even ? T[3] : T[0], 8);
      if (Type == 1) AddTriangle(u + 1, e + 3, u + 5, T[1], Even ? T[0] : T[3], T[2], 8);
    }
  }
  // End faces.
  if (Type == 0 || Type == 1) {
    AddTriangle(L, e + 2, L + 1, T[0], T[2], T[1], 16);
    AddTriangle(L + 1, e + 2, e + 3, T[1], T[2], T[3], 16);
    AddTriangle(e + 1, e + 2, e, T[1], T[2], T[0], 32);
    AddTriangle(e + 1, e + 3, e + 2, T[1], T[3], T[2], 32);
  } else if (Type == 2) {
    AddTriangle(L, e + 1, L + 1, T[2], T[1], T[0], 64);
    AddTriangle(e + 1, L, e, T[1], T[2], T[3], 64);
  } else if (Type == 3) {
    AddTriangle(L, e + 3, L + 1, T[2], T[1], T[0], 16);
    AddTriangle(e + 3, L, e + 2, T[1], T[2], T[3], 16);
    AddTriangle(e + 2, e + 5, e + 3, T[2], T[1], T[0], 64);
    AddTriangle(e + 5, e + 2, e + 4, T[1], T[2], T[3], 64);
    AddTriangle(e + 1, e + 5, e, T[0], T[1], T[2], 32);
    AddTriangle(e + 4, e, e + 5, T[3], T[2], T[1], 32);
    AddTriangle(e + 4, e + 2, L, T[3], T[1], T[0], 4);
    AddTriangle(L, e, e + 4, T[0], T[2], T[3], 4);
    AddTriangle(e + 5, L + 1, e + 3, T[3], T[0], T[1], 8);
    AddTriangle(L + 1, e + 5, e + 1, T[0], T[3], T[2], 8);
  }
  ShiftAlignPoints(static_cast<size_t>(L), P, 2);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildCylinder(const TAffineVector& C, int32_t Slices, int32_t Stacks,
                                   const TPrimParams& P, float Scale, float StartAngle, float Sweep,
                                   float UpRadius, float DownRadius, float Width2) {
  const bool Invert = P.Checks[0], NoTop = P.Checks[1], NoBottom = P.Checks[2],
             NoCenter = P.Checks[3];
  const size_t First = Mesh->Points.size();
  const float ru = UpRadius * Scale, rd = DownRadius * Scale;
  const float S = static_cast<float>(Stacks);
  const float dr = (DownRadius - UpRadius) / S, dz = 1 / S;
  const std::string Caption = "Add cylinder";
  const auto Revolve = [&](const TCylElements& Profile) {
    RevolveProfile(C, FaceIndex, Slices, Profile, false, Caption, false, StartAngle, Sweep);
  };

  if (!NoCenter) {
    // One profile from one disc over the side to the other; with "Invert" walked from the
    // bottom up, which turns every face inwards.
    const float h = Invert ? -0.5f : 0.5f;
    TCylElements Profile;
    Profile.reserve(static_cast<size_t>(Stacks) + 3);
    float Sum = 0;
    if (!NoTop) Profile.push_back(CylElement(0, h, true, 0, 0, 1));
    const float r0 = Invert ? ru + S * dr : ru;
    Profile.push_back(CylElement(r0, NoTop ? h : 0, false, 0, 1, 2));
    Sum += r0;
    for (int32_t k = 1; k <= Stacks; ++k) {
      const float v = static_cast<float>(k) / S;
      Profile.push_back(
          CylElement(Invert ? -dr : dr, Invert ? dz : -dz, true, v, v, k < Stacks ? 2 : 4));
      Sum += Invert ? -dr : dr;
    }
    if (!NoBottom) Profile.push_back(CylElement(-Sum, 0, false, 1, 1, 4));
    Revolve(Profile);
  } else {
    // Two separate discs under one undo point.
    const float TopR = Invert ? rd : ru, BottomR = Invert ? ru : rd;
    const float TopZ = Invert ? -0.5f : 0.5f;
    bool Built = false;
    if (!NoTop) {
      Revolve({CylElement(0, TopZ, true, 0, 0, 1), CylElement(TopR, 0, false, 0, 1, 2)});
      Built = true;
    }
    if (!NoBottom) {
      const bool Saved = RecordUndo;
      if (Built) RecordUndo = false;
      Revolve({CylElement(BottomR, -TopZ, true, 0, 1, 2), CylElement(-BottomR, 0, false, 1, 1, 4)});
      RecordUndo = Saved;
    }
  }
  WidenPointsAlongY(*Mesh, First, Width2);
  AlignPointsOnAxis(*Mesh, static_cast<int32_t>(First), P.Ints[2], 2);
}
