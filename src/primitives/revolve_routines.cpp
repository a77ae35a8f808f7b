#include "primitives/revolve_routines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "primitives/vexmo_elements.h"

TCylElement CylElement(float Radius, float Z, bool Cap, float VStart, float VEnd, uint32_t Smooth,
                       bool HalfStep) {
  TCylElement e;
  e.Radius = Radius;
  e.Z = Z;
  e.Cap = Cap;
  e.VStart = VStart;
  e.VEnd = VEnd;
  e.Smooth = Smooth;
  e.HalfStep = HalfStep;
  return e;
}

void WidenPointsAlongY(TMeshA& Mesh, size_t Start, float Width) {
  if (!(std::fabs(Width) > 1e-6f)) return;
  for (size_t i = Start; i < Mesh.Points.size(); ++i) {
    TPointA& p = Mesh.Points[i];
    if (p.Y > 1e-6f)
      p.Y += Width;
    else if (p.Y < -1e-6f)
      p.Y -= Width;
  }
}

void AlignPointsOnAxis(TMeshA& Mesh, int32_t Start, int32_t Mode, int32_t Axis) {
  const size_t First = static_cast<size_t>(std::max(Start, 0));
  if (Mode == 0 || Axis < 0 || Axis > 2 || First >= Mesh.Points.size()) return;
  float Min = std::numeric_limits<float>::max(), Max = std::numeric_limits<float>::lowest();
  for (size_t i = First; i < Mesh.Points.size(); ++i) {
    const float v = Mesh.Points[i].Position()[static_cast<size_t>(Axis)];
    Min = std::min(Min, v);
    Max = std::max(Max, v);
  }
  // The extreme value is added, never subtracted: -h..h goes to 0..2h (mode 1) or -2h..0.
  TAffineVector Offset{};
  Offset[static_cast<size_t>(Axis)] = Mode == 2 ? Min : Max;
  ShiftPointsOnAxis(Mesh, Start, 1, Axis, Offset);
}

void ShiftPointsOnAxis(TMeshA& Mesh, int32_t Start, int32_t Mode, int32_t Axis,
                       const TAffineVector& Offset) {
  const size_t First = static_cast<size_t>(std::max(Start, 0));
  if (Mode == 0 || Axis < 0 || Axis > 2 || First >= Mesh.Points.size()) return;
  const float d =
      Mode == 2 ? -Offset[static_cast<size_t>(Axis)] : Offset[static_cast<size_t>(Axis)];
  for (size_t i = First; i < Mesh.Points.size(); ++i) {
    TPointA& p = Mesh.Points[i];
    if (Axis == 0)
      p.X += d;
    else if (Axis == 1)
      p.Y += d;
    else
      p.Z += d;
  }
}

bool TriangleEdgeRange(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                       float& MinLen, float& MaxLen) {
  const auto Distance = [](const TAffineVector& P, const TAffineVector& Q) {
    const float dx = P[0] - Q[0], dy = P[1] - Q[1], dz = P[2] - Q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  const float AB = Distance(A, B), AC = Distance(A, C), BC = Distance(B, C);
  MinLen = std::min({AB, AC, BC});
  MaxLen = std::max({AB, AC, BC});
  return AB != 0 && AC != 0 && BC != 0;
}

void TVexmoElements::RevolveProfile(const TAffineVector& Center, int32_t Face, int32_t Segments,
                                    const TCylElements& Profile, bool Closed,
                                    const std::string& Caption, bool Absolute, float StartAngle,
                                    float Sweep) {
  if (!Caption.empty()) AddUndoPoint(Caption);
  // Every generator passes at least 2 segments; fewer would divide by zero.
  if (Profile.empty() || Segments < 1 || !Mesh) return;
  // The bands go to Face; the build's own target comes back afterwards.
  const int32_t SavedFace = FaceIndex;
  FaceIndex = Face;

  constexpr long double Pi = ExtendedPi;
  const double Start = static_cast<double>(StartAngle * Pi / 180);
  const bool Partial = Sweep > 0 && Sweep < 360;
  const double SweepRad = Partial ? static_cast<double>(Sweep * Pi / 180) : double{6.2831855f};
  const double Step = SweepRad / Segments;
  // A full circle does not repeat its first point; a partial sweep has a point at both ends.
  const int32_t R = Segments + (Partial ? 1 : 0);
  const size_t N = Profile.size();
  const size_t S = static_cast<size_t>(Segments);

  // The angles of the ring points are the same for every ring of a kind: computed once. Angle 0
  // lies on +Y, and the points run from +Y towards +X.
  std::vector<double> SinA[2], CosA[2];
  const auto Angles = [&](bool Half) {
    std::vector<double>& s = SinA[Half ? 1 : 0];
    std::vector<double>& c = CosA[Half ? 1 : 0];
    if (s.empty()) {
      s.resize(static_cast<size_t>(R));
      c.resize(static_cast<size_t>(R));
      for (int32_t j = 0; j < R; ++j) {
        // A half-step ring ignores StartAngle.
        const double a = Half ? j * Step + Step / 2 : j * Step + Start;
        s[static_cast<size_t>(j)] = std::sin(a);
        c[static_cast<size_t>(j)] = std::cos(a);
      }
    }
  };

  // Points, ring after ring: the running radius and height of each ring first, so that the
  // point list grows once.
  std::vector<float> Radius(N), Height(N);
  std::vector<bool> Single(N);
  float r = 0, z = 0;
  size_t PointCount = Mesh->Points.size();
  for (size_t i = 0; i < N; ++i) {
    const TCylElement& e = Profile[i];
    r = Absolute ? e.Radius : r + e.Radius;
    z = Absolute ? e.Z : z + e.Z;
    Radius[i] = r;
    Height[i] = z;
    Single[i] = std::fabs(r) < 0.0001f;
    PointCount += Single[i] ? 1 : static_cast<size_t>(R);
  }
  Mesh->Points.reserve(PointCount);
  std::vector<int32_t> First(N);
  for (size_t i = 0; i < N; ++i) {
    const bool Half = Profile[i].HalfStep;
    Angles(Half);
    const std::vector<double>& s = SinA[Half ? 1 : 0];
    const std::vector<double>& c = CosA[Half ? 1 : 0];
    First[i] = static_cast<int32_t>(Mesh->Points.size());
    const int32_t Count = Single[i] ? 1 : R;
    for (int32_t j = 0; j < Count; ++j)
      AddPoint(Center[0] + static_cast<double>(Radius[i]) * s[static_cast<size_t>(j)],
               Center[1] + static_cast<double>(Radius[i]) * c[static_cast<size_t>(j)],
               static_cast<double>(Center[2] + Height[i]));
  }

  // Texture points of every ring: the side rows at U = j / Segments and the ring's V, the disc
  // row on the circle of radius 0.5 about (0.5, 0.5) and the disc centre. Rows with the same
  // values give the same indices (the lowest match stays the lowest), so each distinct row is
  // looked up once.
  struct TRows {
    const std::vector<int32_t>* First;
    const std::vector<int32_t>* Second;
    const std::vector<int32_t>* Disc;
  };
  std::unordered_map<uint32_t, std::vector<int32_t>> SideRows;
  std::vector<int32_t> DiscRows[2];
  const auto SideRow = [&](float V) -> const std::vector<int32_t>& {
    uint32_t Bits;
    std::memcpy(&Bits, &V, sizeof Bits);
    auto [It, New] = SideRows.try_emplace(Bits);
    if (New) {
      It->second.resize(S + 1);
      for (size_t j = 0; j <= S; ++j)
        It->second[j] = TexPoint(static_cast<float>(static_cast<double>(j) / Segments), V);
    }
    return It->second;
  };
  const auto DiscRow = [&](bool Half) -> const std::vector<int32_t>& {
    std::vector<int32_t>& Row = DiscRows[Half ? 1 : 0];
    if (Row.empty()) {
      Row.resize(S + 2);
      // StartAngle is never added here.
      for (size_t j = 0; j <= S; ++j) {
        const double b = static_cast<double>(j) * Step + (Half ? Step / 2 : 0);
        Row[j] = TexPoint(static_cast<float>(0.5 + 0.5 * std::sin(b)),
                          static_cast<float>(0.5 + 0.5 * std::cos(b)));
      }
      Row[S + 1] = TexPoint(0.5f, 0.5f);
    }
    return Row;
  };
  std::vector<TRows> Tx(N);
  for (size_t i = 0; i < N; ++i) {
    Tx[i].First = &SideRow(Profile[i].VStart);
    Tx[i].Second = &SideRow(Profile[i].VEnd);
    Tx[i].Disc = &DiscRow(Profile[i].HalfStep);
  }

  // Bands: ring i with the next ring k. Texture indices take j + 1, never the wrapped index, so
  // the last segment of a full circle takes the texture points at U = 1.
  for (size_t i = 0; i < N; ++i) {
    size_t k = i + 1;
    if (k == N) {
      if (!Closed) break;
      k = 0;
    }
    const TCylElement& e = Profile[i];
    const uint32_t Smooth = e.SetSmooth ? e.Smooth : 0;
    const std::vector<int32_t>& sfI = *Tx[i].First;
    const std::vector<int32_t>& ssK = *Tx[k].Second;
    const std::vector<int32_t>& dI = *Tx[i].Disc;
    const std::vector<int32_t>& dK = *Tx[k].Disc;
    const int32_t Ri = First[i], Rk = First[k];
    if (Single[i] && Single[k]) continue;
    for (int32_t j = 0; j < Segments; ++j) {
      const int32_t jn = j < R - 1 ? j + 1 : 0;
      const size_t t = static_cast<size_t>(j), t1 = t + 1;
      if (!Single[i] && !Single[k]) {
        AddTriangle(Ri + j, Ri + jn, Rk + j, sfI[t], sfI[t1], ssK[t], Smooth);
        AddTriangle(Rk + j, Ri + jn, Rk + jn, ssK[t], sfI[t1], ssK[t1], Smooth);
        if (e.CloseCut && Partial && j == Segments - 1) {
          const size_t Last = static_cast<size_t>(R - 1);
          AddTriangle(Ri + R - 1, Ri, Rk, sfI[0], sfI[Last], ssK[0], Smooth);
          AddTriangle(Ri + R - 1, Rk, Rk + R - 1, ssK[0], sfI[Last], ssK[Last], Smooth);
        }
      } else if (Single[i]) {
        if (e.Cap)
          AddTriangle(Rk + j, Ri, Rk + jn, dK[t], dI[S + 1], dK[t1], Smooth);
        else
          AddTriangle(Rk + j, Ri, Rk + jn, ssK[t], sfI[0], ssK[t1], Smooth);
      } else {
        if (e.Cap)
          AddTriangle(Ri + j, Ri + jn, Rk, dI[t], dI[t1], dK[S + 1], Smooth);
        else
          AddTriangle(Ri + j, Ri + jn, Rk, sfI[t], sfI[t1], ssK[0], Smooth);
      }
    }
  }
  FaceIndex = SavedFace;
}

TCylElements SphereProfile(int32_t Stacks, float Radius, float PoleOffset, bool HalfStep) {
  const float Step = static_cast<float>(ExtendedPi / (2 * Stacks - 1));
  TCylElements Profile;
  Profile.reserve(2 * static_cast<size_t>(Stacks));
  for (int32_t i = 0; i < 2 * Stacks; ++i) {
    const double t =
        static_cast<double>(static_cast<float>(i) * Step) + static_cast<double>(ExtendedPi / 2);
    const float v = static_cast<float>(i) / static_cast<float>(2 * Stacks);
    Profile.push_back(CylElement(
        static_cast<float>(Radius * std::cos(t)),
        static_cast<float>(Radius * std::sin(t)) + (i < Stacks ? PoleOffset : -PoleOffset), false,
        v, v, 1, HalfStep));
  }
  return Profile;
}
