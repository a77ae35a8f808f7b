// The arrows, the star and the gearwheel: profiles turned by the ring builder; the star and the
// gearwheel then pull every other point (or pair of points) of each ring towards the axis.

#include <algorithm>

#include "primitives/revolve_routines.h"
#include "primitives/vexmo_elements.h"

namespace {

float Fraction(int32_t k, int32_t n) {
  return static_cast<float>(k) / static_cast<float>(n);
}

// A profile ring whose band keeps smoothing 0.
TCylElement Unsmoothed(float Radius, float Z, bool Cap, float VStart, float VEnd) {
  TCylElement e = CylElement(Radius, Z, Cap, VStart, VEnd, 0);
  e.SetSmooth = false;
  return e;
}

// The running radius the ring builder reaches over Profile (summed as it sums).
float RadiusReached(const TCylElements& Profile) {
  float r = 0;
  for (const TCylElement& e : Profile) r += e.Radius;
  return r;
}

}  // namespace

void TVexmoElements::BuildArrow(const TPrimParams& P) {
  const size_t First = Mesh->Points.size();
  const int32_t H = std::max(P.Ints[2], 1), S = std::max(P.Ints[1], 1);
  const float rh = P.Floats[2], ru = P.Floats[3], rd = P.Floats[4], hu = P.Floats[5],
              hd = P.Floats[6];
  TCylElements Profile;
  Profile.reserve(static_cast<size_t>(H) + static_cast<size_t>(S) + 3);
  Profile.push_back(CylElement(0, hu, H == 1, H == 1 ? 0.0f : 1.0f, 0, 1));
  for (int32_t k = 1; k <= H; ++k)
    Profile.push_back(CylElement(rh / static_cast<float>(H), -hu / static_cast<float>(H), false,
                                 1 - Fraction(k, H), 1 - Fraction(k, H), k < H ? 1 : 2));
  Profile.push_back(CylElement(ru - rh, 0, false, 0, 1, 4));
  for (int32_t k = 1; k <= S; ++k)
    Profile.push_back(CylElement((rd - ru) / static_cast<float>(S), -hd / static_cast<float>(S),
                                 true, Fraction(k, S), Fraction(k, S), k < S ? 4 : 2));
  Profile.push_back(Unsmoothed(-RadiusReached(Profile), 0, true, 0, 0));
  RevolveProfile({0, 0, 0}, FaceIndex, std::max(P.Ints[0], 2), Profile, false, "Add arrow", false,
                 P.Floats[0], P.Floats[1]);
  ShiftAlignPoints(First, P, 3);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildArrow2(const TPrimParams& P) {
  const size_t First = Mesh->Points.size();
  const int32_t A = std::max(P.Ints[1], 1), M = std::max(P.Ints[2], 1), B = std::max(P.Ints[3], 1);
  const float r1 = P.Floats[2], ru = P.Floats[3], rd = P.Floats[4], r2 = P.Floats[5],
              hu = P.Floats[6], hm = P.Floats[7], hd = P.Floats[8];
  const float fA = static_cast<float>(A), fM = static_cast<float>(M), fB = static_cast<float>(B);
  TCylElements Profile;
  Profile.reserve(static_cast<size_t>(A) + static_cast<size_t>(M) + static_cast<size_t>(B) + 3);
  Profile.push_back(CylElement(0, hm / 2 + hu, A == 1, A == 1 ? 0.0f : 1.0f, 0, 1));
  for (int32_t k = 1; k <= A; ++k)
    Profile.push_back(CylElement(r1 / fA, -hu / fA, false, 1 - Fraction(k, A), 1 - Fraction(k, A),
                                 k < A ? 1 : 2));
  Profile.push_back(CylElement(ru - r1, 0, false, 0, 1, 4));
  for (int32_t k = 1; k <= M; ++k)
    Profile.push_back(CylElement((rd - ru) / fM, -hm / fM, true, k == M ? 0.0f : Fraction(k, M),
                                 Fraction(k, M), k < M ? 4 : 2));
  Profile.push_back(CylElement(r2 - rd, 0, false, 0, 1, 4));
  for (int32_t k = 1; k <= B; ++k)
    Profile.push_back(CylElement(-r2 / fB, -hd / fB, B == 1, B == 1 ? 1.0f : Fraction(k, B),
                                 B == 1 || k == B ? 1.0f : Fraction(k, B), 1));
  RevolveProfile({0, 0, 0}, FaceIndex, std::max(P.Ints[0], 2), Profile, false, "Add arrow2", false,
                 P.Floats[0], P.Floats[1]);
  ShiftAlignPoints(First, P, 4);
  if (P.Checks[0]) FlipNewTriangles();
}

namespace {

// The closed can of radius 0.5 and height 1 that the star and the gearwheel cut their rays or
// teeth from: Parts side bands.
TCylElements StarCan(int32_t Parts, bool Star) {
  TCylElements Profile;
  Profile.reserve(static_cast<size_t>(Parts) + 3);
  Profile.push_back(CylElement(0, 0.5f, true, 0, 0, 1));
  Profile.push_back(CylElement(0.5f, 0, false, Star ? 1.0f : 0.0f, 1, 2));
  for (int32_t k = 1; k <= Parts; ++k)
    Profile.push_back(CylElement(0, -1 / static_cast<float>(Parts), true, Fraction(k, Parts),
                                 Fraction(k, Parts), k < Parts ? 2 : 4));
  Profile.push_back(CylElement(-0.5f, 0, false, 1, 1, 4));
  return Profile;
}

// The star pulls every other ring point in, the gearwheel every other pair. They pick them by
// the point's index in the mesh, so which alternation becomes the rays (or teeth) follows the
// parity of the first new point.
void PullAlternatePoints(TMeshA& Mesh, size_t First, const TAffineVector& C, float RIn,
                         bool Pairs) {
  for (size_t k = First; k < Mesh.Points.size(); ++k) {
    if (((Pairs ? k / 2 : k) % 2) == 0) continue;
    TPointA& p = Mesh.Points[k];
    p.X = (p.X + C[0]) * RIn;
    p.Y = (p.Y + C[1]) * RIn;
    p.Z = p.Z + C[2];
  }
}

void BuildStarOrGear(TVexmoElements& E, const TAffineVector& C, const TPrimParams& P, bool Star) {
  TMeshA& Mesh = *E.Mesh;
  const size_t First = Mesh.Points.size();
  E.RevolveProfile(C, E.FaceIndex, (Star ? 2 : 4) * std::max(P.Ints[0], 2),
                   StarCan(std::max(P.Ints[1], 1), Star), false,
                   Star ? "Add star" : "Add gearwheel", false, 0, 360);
  PullAlternatePoints(Mesh, First, C, P.Floats[0], !Star);
  AlignPointsOnAxis(Mesh, static_cast<int32_t>(First), P.Ints[2], 2);
  if (P.Checks[0]) E.FlipNewTriangles();
}

}  // namespace

void TVexmoElements::BuildStar(const TAffineVector& C, const TPrimParams& P) {
  BuildStarOrGear(*this, C, P, true);
}

void TVexmoElements::BuildGearwheel(const TAffineVector& C, const TPrimParams& P) {
  BuildStarOrGear(*this, C, P, false);
}
