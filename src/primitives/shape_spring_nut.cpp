// The spring (a coil of torus half-turns bent into a helix) and the nut (a slab between an
// inner and an outer outline, its flat caps zipped between outlines of different counts).

#include <algorithm>
#include <cmath>
#include <vector>

#include "primitives/revolve_routines.h"
#include "primitives/vexmo_elements.h"

namespace {

// The nut's cap choices are computed in double from the mesh's single-precision points; Single
// converts back for TriangleEdgeRange.
struct TDVec {
  double X, Y, Z;
};
TDVec PointOf(const TMeshA& Mesh, int32_t Index) {
  const TPointA& p = Mesh.Points[static_cast<size_t>(Index)];
  return {p.X, p.Y, p.Z};
}
TDVec Minus(const TDVec& a, const TDVec& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
// A zero vector yields NaN (0 / 0). In Zipper NaN fails both the < and the > tests, so a candidate
// triangle without area falls through from the normal tests to the edge tests.
TDVec UnitOf(const TDVec& a) {
  const double l = std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
  return {a.X / l, a.Y / l, a.Z / l};
}
double DotOf(const TDVec& a, const TDVec& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
// The unit normal of P1 P2 P3 by the right-hand rule.
TDVec NormalOf(const TDVec& p1, const TDVec& p2, const TDVec& p3) {
  const TDVec a = Minus(p2, p1), b = Minus(p3, p1);
  return UnitOf({a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X});
}
TAffineVector Single(const TDVec& v) {
  return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

}  // namespace

// Each turn is two half-tori. Half-turn s is laid flat at height s * H, then its rings are raised
// step by step up to H, so its last ring ends at the height where half-turn s + 1 begins. With
// Step 1 and Rings 8, H is 0.5 and each ring stands 0.0625 above the one before.
void TVexmoElements::BuildSpring(const TAffineVector& C, const TPrimParams& P, int32_t Style,
                                 int32_t Turns) {
  const float A0 = P.Floats[0];
  const float Sweep = P.Floats[1] == 0 ? 360.0f : P.Floats[1];
  const float R = P.Floats[2], Step = P.Floats[3], Inc = P.Floats[4];
  const int32_t Rings = std::max(P.Ints[0], 3), Sides = std::max(P.Ints[1], 3);
  // No turns build nothing: no undo point for an empty step.
  if (Turns <= 0) return;
  AddUndoPoint("Add spring");
  // The half-turns are one step of the spring, not steps of their own.
  const bool KeptRecordUndo = RecordUndo;
  RecordUndo = false;
  const float H = Step / 2;
  // The caller's checks are not handed to the torus: Checks[0] is acted on once, after the last
  // half-turn.
  const std::array<bool, 12> NoChecks{};
  const int64_t HalfTurns = 2 * static_cast<int64_t>(Turns);
  for (int64_t s = 0; s < HalfTurns; ++s) {
    const size_t First = Mesh->Points.size();
    BuildTorus({C[0], C[1], C[2] + static_cast<float>(s) * H}, NoChecks, P.Ints,
               s % 2 == 0 ? 180.0f : 0.0f, 180, A0, Sweep, R, Style, true);
    const size_t Last = Mesh->Points.size();
    const float dz = H / static_cast<float>(Rings);
    const float dr = Inc * 0.5f / static_cast<float>(Rings);
    // This relies on BuildTorus adding its points as Sides + 1 rows of Rings + 1 points, with i
    // running along the half-turn. If that order changes, the wrong points are lifted. Indices
    // past the points really added are skipped.
    for (int32_t k = 0; k <= Sides; ++k)
      for (int32_t i = 0; i <= Rings; ++i) {
        const size_t n = First + static_cast<size_t>(k) * (static_cast<size_t>(Rings) + 1) +
                         static_cast<size_t>(i);
        if (n + 1 > Last) continue;
        TPointA& p = Mesh->Points[n];
        p.Z += static_cast<float>(i) * dz;
        if (dr == 0) continue;
        const double l = std::hypot(double{p.X}, double{p.Y});
        // A point on the Z axis has no outward direction, and its zero length must not become a
        // divisor.
        if (l == 0) continue;
        // s * Rings + i counts rings from the start of the whole spring, so the radius grows
        // without a jump between half-turns. With Rings 8, the end of half-turn 0 and the start of
        // half-turn 1 both count 8, and a full turn adds 16 * dr = Inc.
        const double Grow = static_cast<double>(s * Rings + i) * dr;
        p.X = static_cast<float>(p.X + p.X / l * Grow);
        p.Y = static_cast<float>(p.Y + p.Y / l * Grow);
      }
  }
  // The saved value is put back rather than true, so a caller that had already switched undo
  // recording off keeps it off.
  RecordUndo = KeptRecordUndo;
  if (P.Checks[0]) FlipNewTriangles();
}

// Builds up to four rings first, then the texture points, and then joins them by caps, walls and
// cut faces, which all index the same ring lists. Slices divides the inner outline and Stacks the
// outer one, so the two may differ in count. Each part has its own smoothing bit: 1 top, 2 bottom,
// 4 inner wall, 8 outer wall, 16 and 32 the cut faces.
void TVexmoElements::BuildNut(const TAffineVector& C, const TPrimParams& P) {
  const auto& K = P.Checks;
  const auto& F = P.Floats;
  // K[5] acts only on the two cut faces of a partial nut; the inner wall is switched by K[3].
  const bool NoTop = K[1], NoBottom = K[2], NoCenter = K[3], NoSide = K[4], NoInner = K[5];
  // Below 3 the outlines would have no area (and 0 would divide by zero).
  const int32_t Slices = std::max(P.Ints[0], 3), Stacks = std::max(P.Ints[1], 3);
  // A ring is built when its cap or its wall uses it. A wall that is on therefore has both its top
  // and bottom ring, and a cap that is on has both its outlines.
  const bool NeedInTop = !(NoTop && NoCenter), NeedOutTop = !(NoTop && NoSide),
             NeedInBot = !(NoBottom && NoCenter), NeedOutBot = !(NoBottom && NoSide);
  const float H = F[10] / 2;
  const double StartRad = static_cast<double>(F[0] * ExtendedPi / 180);
  // A sweep of 0 or less, or of 360 and more, gives the full circle.
  const bool Partial = F[1] > 0 && F[1] < 360;
  const double SweepRad =
      Partial ? static_cast<double>(F[1] * ExtendedPi / 180) : double{6.2831855f};
  const double StepIn = SweepRad / Slices, StepOut = SweepRad / Stacks;
  const bool CutFaces = Partial && !NoInner;
  // Every part switched off adds nothing: no undo point for an empty step.
  if (NoTop && NoBottom && NoCenter && NoSide && !CutFaces) return;
  AddUndoPoint("Create Nut (hardware)");
  const int32_t First = static_cast<int32_t>(Mesh->Points.size());

  const auto AngleOf = [&](int32_t j, double Step) { return j * Step + StartRad; };
  // A ring of Count + 1 list entries; a full circle closes on its first point.
  const auto Ring = [&](bool Needed, int32_t Count, double Step, float Dx, float Dy, float Z) {
    std::vector<int32_t> List;
    if (!Needed) return List;
    List.resize(static_cast<size_t>(Count) + 1);
    const float rx = Dx / 2, ry = Dy / 2;
    // A full circle adds Count points and repeats the first index as the last entry; a partial one
    // adds Count + 1 separate points. Either way entry j + 1 exists for each step j. Sine goes to
    // X and cosine to Y, so angle 0 lies on +Y and the ring runs clockwise seen from above.
    for (int32_t j = 0; j < Count + (Partial ? 1 : 0); ++j) {
      const double a = AngleOf(j, Step);
      List[static_cast<size_t>(j)] =
          AddPoint(C[0] + std::sin(a) * rx, C[1] + std::cos(a) * ry, double{C[2]} + Z);
    }
    if (!Partial) List.back() = List.front();
    return List;
  };
  const std::vector<int32_t> InTop = Ring(NeedInTop, Slices, StepIn, F[4], F[5], H);
  const std::vector<int32_t> OutTop = Ring(NeedOutTop, Stacks, StepOut, F[2], F[3], H);
  const std::vector<int32_t> InBot = Ring(NeedInBot, Slices, StepIn, F[8], F[9], -H);
  const std::vector<int32_t> OutBot = Ring(NeedOutBot, Stacks, StepOut, F[6], F[7], -H);

  // Both caps are textured from the top outline's radii.
  std::vector<int32_t> TxInTop, TxOutTop, TxInBot, TxOutBot;
  const auto CapTexture = [&](int32_t Count, double Step, float Dx, float Dy,
                              std::vector<int32_t>& Top, std::vector<int32_t>& Bottom) {
    const float rx = Dx / 2, ry = Dy / 2;
    if (!NoTop) Top.resize(static_cast<size_t>(Count) + 1);
    if (!NoBottom) Bottom.resize(static_cast<size_t>(Count) + 1);
    for (int32_t j = 0; j < Count + (Partial ? 1 : 0); ++j) {
      const double a = AngleOf(j, Step);
      if (!NoTop)
        Top[static_cast<size_t>(j)] = TexPoint(static_cast<float>(0.5 - std::cos(a) * ry),
                                               static_cast<float>(0.5 + std::sin(a) * rx));
      // The bottom mirrors U against the top, as it is seen from the other side.
      if (!NoBottom)
        Bottom[static_cast<size_t>(j)] = TexPoint(static_cast<float>(0.5 + std::cos(a) * ry),
                                                  static_cast<float>(0.5 + std::sin(a) * rx));
    }
    if (!Partial) {
      if (!NoTop) Top.back() = Top.front();
      if (!NoBottom) Bottom.back() = Bottom.front();
    }
  };
  CapTexture(Slices, StepIn, F[4], F[5], TxInTop, TxInBot);
  CapTexture(Stacks, StepOut, F[2], F[3], TxOutTop, TxOutBot);

  std::vector<int32_t> WallInA, WallInB, WallOutA, WallOutB;
  if (!NoCenter && InTop.size() > 1) {
    const size_t n = InTop.size();
    for (size_t j = 0; j < n; ++j) {
      // The texture points are not closed as the ring is: the seam shares one mesh point but needs
      // both u = 0 and u = 1. Three slices give 0, 1/3, 2/3 and 1.
      const float u = static_cast<float>(j) / static_cast<float>(n - 1);
      WallInA.push_back(TexPoint(u, 1));
      WallInB.push_back(TexPoint(u, 0));
    }
  }
  if (!NoSide && !OutTop.empty()) {
    const size_t n = OutTop.size();
    for (size_t j = 0; j < n; ++j) {
      const float u = 1 - static_cast<float>(j) / static_cast<float>(n - 1);
      WallOutA.push_back(TexPoint(u, 1));
      WallOutB.push_back(TexPoint(u, 0));
    }
  }

  // The cap between outline A (inner) and B (outer): one triangle a step, advancing along
  // the outline whose candidate triangle faces up, has no zero edge, is better proportioned
  // or, last, has the smaller angle at A[p].
  const auto Zipper = [&](const std::vector<int32_t>& A, const std::vector<int32_t>& B,
                          const std::vector<int32_t>& TA, const std::vector<int32_t>& TB,
                          bool Bottom) {
    // Both outlines must be non-empty, or the subtraction wraps around; the ring conditions ensure
    // it for a cap that is on.
    const size_t m = A.size() - 1, n = B.size() - 1;
    const auto Emit = [&](int32_t c0, int32_t c1, int32_t c2, int32_t t0, int32_t t1, int32_t t2) {
      if (Bottom)
        AddTriangle(c0, c2, c1, t0, t2, t1, 2);
      else
        AddTriangle(c0, c1, c2, t0, t1, t2, 1);
    };
    size_t p = 0, q = 0;
    // Each pass advances exactly one outline, so the cap takes m + n triangles: 3 inner and 6
    // outer steps give 9. Once one outline is used up, the other supplies the rest.
    while (p < m || q < n) {
      bool AlongA;
      if (p == m) {
        AlongA = false;
      } else if (q == n) {
        AlongA = true;
      } else {
        const TDVec a0 = PointOf(*Mesh, A[p]), a1 = PointOf(*Mesh, A[p + 1]),
                    b0 = PointOf(*Mesh, B[q]), b1 = PointOf(*Mesh, B[q + 1]);
        // These normals take the corners as a0, b0, next, while Emit starts with b0, a0. A
        // negative Z here thus means that the emitted top triangle faces up, which is why the
        // candidate with the negative Z wins. The bottom uses the same tests, and Emit turns its
        // triangles round.
        const TDVec NB = NormalOf(a0, b0, b1), NA = NormalOf(a0, b0, a1);
        float MinA, MaxA, MinB, MaxB;
        if (NB.Z > 0 && NA.Z < 0) {
          AlongA = true;
        } else if (NB.Z < 0 && NA.Z > 0) {
          AlongA = false;
        } else if (!TriangleEdgeRange(Single(a0), Single(b0), Single(b1), MinB, MaxB)) {
          AlongA = true;
        } else if (!TriangleEdgeRange(Single(a0), Single(b0), Single(a1), MinA, MaxA)) {
          // An equal ratio goes on to the angles: 1/2 beats 1/4, but 1/2 against 2/4 is undecided.
          AlongA = false;
        } else if (MinA / MaxA > MinB / MaxB) {
          AlongA = true;
        } else {
          const TDVec u = UnitOf(Minus(b0, a0)), v = UnitOf(Minus(b1, a0)),
                      w = UnitOf(Minus(a1, a0));
          // Rounding can push the dot product of two unit vectors just past 1, where acos would
          // return NaN.
          const double AngB = std::acos(std::clamp(DotOf(u, v), -1.0, 1.0));
          const double AngA = std::acos(std::clamp(DotOf(u, w), -1.0, 1.0));
          AlongA = !(AngB < AngA);
        }
      }
      if (AlongA) {
        Emit(B[q], A[p], A[p + 1], TB[q], TA[p], TA[p + 1]);
        ++p;
      } else {
        Emit(B[q], A[p], B[q + 1], TB[q], TA[p], TB[q + 1]);
        ++q;
      }
    }
  };
  if (!NoTop) Zipper(InTop, OutTop, TxInTop, TxOutTop, false);
  if (!NoBottom) Zipper(InBot, OutBot, TxInBot, TxOutBot, true);

  if (!NoCenter)
    for (size_t j = 0; j + 1 < InTop.size(); ++j) {
      // The corner order turns this wall towards the axis; the outer wall below winds the other
      // way, to face outwards.
      AddTriangle(InTop[j], InBot[j], InTop[j + 1], WallInA[j], WallInB[j], WallInA[j + 1], 4);
      AddTriangle(InTop[j + 1], InBot[j], InBot[j + 1], WallInA[j + 1], WallInB[j], WallInB[j + 1],
                  4);
    }
  if (!NoSide)
    for (size_t j = 0; j + 1 < OutTop.size(); ++j) {
      AddTriangle(OutTop[j], OutTop[j + 1], OutBot[j], WallOutA[j], WallOutA[j + 1], WallOutB[j],
                  8);
      AddTriangle(OutTop[j + 1], OutBot[j + 1], OutBot[j], WallOutA[j + 1], WallOutB[j + 1],
                  WallOutB[j], 8);
    }

  if (CutFaces) {
    const int32_t Q0 = TexPoint(0, 0), Q1 = TexPoint(0, 1), Q2 = TexPoint(1, 0),
                  Q3 = TexPoint(1, 1);
    // The corners at both ends of the cut: a ring's own end points, or new points where the
    // ring was not built.
    int32_t c[8];
    struct TCutRing {
      const std::vector<int32_t>* List;
      float Dx, Dy, Z;
    };
    const TCutRing Rings[4] = {{&InTop, F[4], F[5], H},
                               {&OutTop, F[2], F[3], H},
                               {&InBot, F[8], F[9], -H},
                               {&OutBot, F[6], F[7], -H}};
    // Slices * StepIn is the whole sweep, so this end also serves the outer rings.
    const double EndRad = StartRad + Slices * StepIn;
    for (int r = 0; r < 4; ++r) {
      const TCutRing& Ring = Rings[r];
      if (!Ring.List->empty()) {
        c[r] = Ring.List->front();
        c[r + 4] = Ring.List->back();
        continue;
      }
      for (int End = 0; End < 2; ++End) {
        const double a = End ? EndRad : StartRad;
        // Slots 0 to 3 hold the start of the cut and 4 to 7 its end, each in the order inner top,
        // outer top, inner bottom, outer bottom.
        c[r + 4 * End] = AddPoint(C[0] + std::sin(a) * (Ring.Dx / 2),
                                  C[1] + std::cos(a) * (Ring.Dy / 2), double{C[2]} + Ring.Z);
      }
    }
    AddTriangle(c[0], c[1], c[2], Q3, Q1, Q2, 16);
    AddTriangle(c[2], c[1], c[3], Q2, Q1, Q0, 16);
    AddTriangle(c[4], c[6], c[5], Q1, Q0, Q3, 32);
    AddTriangle(c[6], c[7], c[5], Q0, Q2, Q3, 32);
  }

  // Runs after the cut faces so that the points added there move with the rest.
  ShiftAlignPoints(static_cast<size_t>(First), P, 2);
  if (K[0]) FlipNewTriangles();
}
