/*
 * Supplies the 3D arithmetic for rotation matrices, triangles, angles and bounding boxes on the
 * vector types of the engine. Matrices hold their axes in rows 0 to 2 and the translation in row
 * 3, and the functions that build, blend, shuffle or repair them all rely on that layout. Most
 * results go out through reference parameters. Bounds are gathered either in one pass over a span
 * or point by point, starting with InitBounds. Degenerate input is often signalled by NaN, which
 * several comparisons are written to let through or catch on purpose.
 */
#include "common/geometry_3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/core_routines.h"
#include "engine/random_generator.h"
#include "engine/vector_geometry.h"

// --- Rotations and transforms -------------------------------------------------------------

void RotationMatrixXYZ(TMatrix& M, float AngleX, float AngleY, float AngleZ) {
  // The order X, then Y, then Z is the one AnglesToMatrix uses, so both give the same rotation for
  // the same angles.
  M = MatrixMultiply(MatrixMultiply(CreateRotationMatrixX(AngleX), CreateRotationMatrixY(AngleY)),
                     CreateRotationMatrixZ(AngleZ));
}

void AnglesToMatrix(const TAffineVector& Angles, TMatrix& M) {
  // Starting from the identity lets a zero angle skip its factor, which saves a product and its
  // rounding.
  TMatrix R = IdentityHmgMatrix;
  if (Angles[0] != 0) R = CreateRotationMatrixX(Angles[0]);
  if (Angles[1] != 0) R = MatrixMultiply(R, CreateRotationMatrixY(Angles[1]));
  if (Angles[2] != 0) R = MatrixMultiply(R, CreateRotationMatrixZ(Angles[2]));
  M = R;
}

void AnglesPosToMatrix(const TAffineVector& Angles, const TAffineVector& Position, TMatrix& M) {
  // The rotation must come first, as it overwrites the whole matrix, translation row included.
  AnglesToMatrix(Angles, M);
  M[3][0] = Position[0];
  M[3][1] = Position[1];
  M[3][2] = Position[2];
}

void MatrixToAngles(const TMatrix& M, TAffineVector& Angles) {
  TTransformations T;
  // A matrix that cannot be decomposed gives zero angles, which the caller cannot tell from an
  // unrotated one.
  if (MatrixDecompose(M, T))
    Angles = {T[ttRotateX], T[ttRotateY], T[ttRotateZ]};
  else
    Angles = {0, 0, 0};
}

namespace {

// Rows 0..2 divided by the length of their X, Y, Z part (W included); zero rows stay.
TMatrix NormalizedRows(const TMatrix& M, TAffineVector& Lengths) {
  TMatrix R = M;
  for (int I = 0; I < 3; ++I) {
    // The length is handed back even when it is zero; only the division is left out, so no
    // infinities arise.
    Lengths[I] = VectorLength(M[I]);
    if (Lengths[I] != 0) R[I] = VectorScale(M[I], 1.0f / Lengths[I]);
  }
  return R;
}

}  // namespace

// Rotation, row lengths and translation are blended separately. Averaging the elements directly
// would shrink the axes on the way: halfway between two matrices a half turn apart, two of them
// would vanish.
void InterpolateMatrix(const TMatrix& M1, const TMatrix& M2, TMatrix& M, float T) {
  TAffineVector L1, L2;
  const TQuaternion Q1 = QuaternionFromMatrix(NormalizedRows(M1, L1));
  const TQuaternion Q2 = QuaternionFromMatrix(NormalizedRows(M2, L2));
  TQuaternion Q = QuaternionSlerp(Q1, Q2, T);
  NormalizeQuaternion(Q);
  TMatrix R = QuaternionToMatrix(Q);
  // Puts the blended row lengths back on the pure rotation: lengths 2 and 4 at T = 0.25 give 4 *
  // 0.25 + 0.75 * 2 = 2.5.
  for (int I = 0; I < 3; ++I) R[I] = VectorScale(R[I], L2[I] * T + (1 - T) * L1[I]);
  R[3] = VectorAdd(M1[3], VectorScale(VectorSubtract(M2[3], M1[3]), T));
  // Stored last, after both inputs were read, so M may be the same matrix as M1 or M2.
  M = R;
}

void MatrixRowScales(const TMatrix& M, TAffineVector& Scale) {
  // Lengths carry no sign, so a mirrored axis looks the same as a plain one here.
  Scale = {VectorLength(M[0]), VectorLength(M[1]), VectorLength(M[2])};
}

// Row 0 keeps its direction and row 1 only fixes the plane; the old row 2 is ignored and rebuilt,
// so a mirrored matrix comes out right-handed. The translation is discarded as well.
void OrthonormalizeMatrix(TMatrix& M) {
  M[0][3] = 0;
  M[1][3] = 0;
  NormalizeVector(M[0]);
  NormalizeVector(M[1]);
  M[2] = VectorNormalize(VectorCrossProduct(M[0], M[1]));
  // Rows 2 and 0 are by now perpendicular and of unit length, so their product needs no
  // normalizing.
  M[1] = VectorCrossProduct(M[2], M[0]);
  M[3] = WHmgVector;
}

namespace {

// W of Row is not written, so the negated row of a shuffle keeps the W that Out held before the
// call.
void SetNegatedXYZ(TVector& Row, const TVector& From) {
  Row[0] = -From[0];
  Row[1] = -From[1];
  Row[2] = -From[2];
}

}  // namespace

// M is copied first in the row shuffles, so Out may be M itself.
TAffineVector RotateAboutAxis(const TAffineVector& V, int32_t Axis, float A) {
  // To turn many points by one angle, call the other overload with a cosine and sine worked out
  // once.
  return RotateAboutAxis(V, Axis, std::cos(A), std::sin(A));
}

TAffineVector RotateAboutAxis(const TAffineVector& V, int32_t Axis, float C, float S) {
  const float X = V[0], Y = V[1], Z = V[2];
  // The sense of the turn follows from these signs. With C = 0 and S = 1, (0, 1, 0) about axis 0
  // becomes (0, 0, -1), (1, 0, 0) about axis 1 becomes (0, 0, -1), and (1, 0, 0) about any other
  // value, taken as Z, becomes (0, -1, 0).
  switch (Axis) {
    case 0:
      return {X, C * Y + S * Z, C * Z - S * Y};
    case 1:
      return {C * X + S * Z, Y, C * Z - S * X};
    default:
      return {C * X + S * Y, C * Y - S * X, Z};
  }
}

// A quarter turn made by swapping rows 1 and 2 and negating one, so it adds no rounding; four
// calls bring the axes back to where they were.
void RotateMatrixRowsX(const TMatrix& M, TMatrix& Out) {
  const TMatrix S = M;
  Out[0] = S[0];
  Out[1] = S[2];
  SetNegatedXYZ(Out[2], S[1]);
  Out[3] = S[3];
}

// The same quarter turn for rows 2 and 0, with the old row 0 negated.
void RotateMatrixRowsY(const TMatrix& M, TMatrix& Out) {
  const TMatrix S = M;
  Out[0] = S[2];
  Out[1] = S[1];
  SetNegatedXYZ(Out[2], S[0]);
  Out[3] = S[3];
}

// Here rows 0 and 1 change places and the old row 0 is negated.
void RotateMatrixRowsZ(const TMatrix& M, TMatrix& Out) {
  const TMatrix S = M;
  Out[0] = S[1];
  SetNegatedXYZ(Out[1], S[0]);
  Out[2] = S[2];
  Out[3] = S[3];
}

// A cyclic exchange of the three axes keeps their handedness, and three calls restore the matrix.
void CycleMatrixRows(const TMatrix& M, TMatrix& Out) {
  const TMatrix S = M;
  Out = {S[1], S[2], S[0], S[3]};
}

// Fills in a null vector from the X and Y axes; when both are given, Dir is kept and Up gives way.
// For example Dir (1, 0, 0) with a null Up gets Up (0, 1, 0). Nothing is normalized or made
// perpendicular.
void FixDirectionPair(TAffineVector& Dir, TAffineVector& Up) {
  constexpr TAffineVector MinusX{-1, 0, 0};
  if (VectorIsNull(Dir)) {
    if (VectorIsNull(Up)) {
      Dir = XVector;
      Up = YVector;
    } else if (VectorEquals(Up, XVector) || VectorEquals(Up, MinusX)) {
      // Up already lies along X, in one sense or the other, so X cannot serve as the direction.
      Dir = YVector;
    } else {
      Dir = XVector;
    }
  } else if (VectorIsNull(Up)) {
    Up = VectorEquals(Dir, YVector) ? XVector : YVector;
  } else if (VectorEquals(Up, Dir)) {
    Up = VectorEquals(Dir, XVector) ? YVector : XVector;
  } else if (VectorEquals(Up, VectorNegate(Dir))) {
    Up = VectorEquals(Dir, XVector) || VectorEquals(Dir, MinusX) ? YVector : XVector;
  }
}

// Row 0 serves as the direction. Only X, Y and Z are copied back, and rows 1 and 2 are not adapted
// to a changed row 0.
void FixMatrixDirection(TMatrix& M, TVector& Up) {
  TAffineVector D = AffineVectorMake(M[0]);
  TAffineVector U = AffineVectorMake(Up);
  FixDirectionPair(D, U);
  for (int I = 0; I < 3; ++I) {
    M[0][I] = D[I];
    Up[I] = U[I];
  }
}

// --- Points, triangles and angles ---------------------------------------------------------

void MidPoint(const TAffineVector& A, const TAffineVector& B, TAffineVector& P) {
  P = VectorScale(VectorAdd(A, B), 0.5f);
}

void PointTowards(const TAffineVector& A, const TAffineVector& B, TAffineVector& P,
                  float Distance) {
  // Distance is a length, not a fraction of the way: it may lead past B, and a negative one leads
  // away from B.
  P = VectorAdd(A, VectorScale(VectorNormalize(VectorSubtract(B, A)), Distance));
}

void TriangleCentroid(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                      TAffineVector& P) {
  // The centroid lies a third of the way from the middle of AB to C. For (0,0,0), (6,0,0), (0,6,0)
  // the middle is (3,0,0), and a third of (-3,6,0) added to it gives (2,2,0).
  const TAffineVector M = VectorScale(VectorAdd(A, B), 0.5f);
  P = VectorAdd(M, VectorScale(VectorSubtract(C, M), 0.33333334f));
}

void TriangleCentroid2D(TAffineVector& P, float X1, float Y1, float X2, float Y2, float X3,
                        float Y3) {
  TriangleCentroid({X1, Y1, 0}, {X2, Y2, 0}, {X3, Y3, 0}, P);
  P[2] = 0;
}

int32_t TriangleNormalAxis(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C) {
  const TAffineVector N = CalcPlaneNormal(A, B, C);
  const float X = std::fabs(N[0]), Y = std::fabs(N[1]), Z = std::fabs(N[2]);
  // The codes are 1 for X, 2 for Y and 0 for Z, unlike the 0, 1, 2 of DominantAxis, so the two
  // results must not be mixed. Ties favour X, then Y.
  if (X >= Y && X >= Z) return 1;
  if (Y >= X && Y >= Z) return 2;
  return 0;
}

int32_t DominantAxis(const TAffineVector& V) {
  const float X = std::fabs(V[0]), Y = std::fabs(V[1]), Z = std::fabs(V[2]);
  // Ties go to the later axis: (1, 1, 0) gives 1, and a zero vector gives 2.
  if (X > Y) return X > Z ? 0 : 2;
  return Y > Z ? 1 : 2;
}

int32_t DominantAxis4(const TVector& V) {
  return DominantAxis(AffineVectorMake(V));
}

// A zero-length segment gives NaN (0/0), which the degeneracy test counts as "not greater than
// the tolerance".
float DistanceToSegment(const TAffineVector& P, const TAffineVector& S, const TAffineVector& E) {
  const TAffineVector D = VectorSubtract(E, S);
  // T is the foot of the perpendicular along the segment, 0 at S and 1 at E. For S (0,0,0), E
  // (4,0,0), P (1,2,0) it is 4 / 16 = 0.25, and the distance becomes 2. Holding T in 0..1 makes an
  // end point the nearest one beyond the ends.
  float T = VectorDotProduct(VectorSubtract(P, S), D) / VectorNorm(D);
  if (T < 0) T = 0;
  if (T > 1) T = 1;  // NaN passes both tests unchanged
  return VectorDistance(P, VectorAdd(S, VectorScale(D, T)));
}

bool IsDegenerateTriangle(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                          float Tolerance) {
  // Each corner is measured against the opposite side. The negated form matters: with "<=" a NaN
  // distance would pass as a sound triangle.
  if (!(DistanceToSegment(A, B, C) > Tolerance)) return true;
  if (!(DistanceToSegment(B, A, C) > Tolerance)) return true;
  return !(DistanceToSegment(C, A, B) > Tolerance);
}

namespace {

struct TDVec {
  double X, Y, Z;
};

TDVec DNormalizedDiff(const TAffineVector& To, const TAffineVector& From) {
  const double X = static_cast<double>(To[0]) - From[0];
  const double Y = static_cast<double>(To[1]) - From[1];
  const double Z = static_cast<double>(To[2]) - From[2];
  const double L = std::sqrt(X * X + Y * Y + Z * Z);
  // Coinciding points give the zero difference itself, which avoids dividing by zero.
  return L > 0 ? TDVec{X / L, Y / L, Z / L} : TDVec{X, Y, Z};
}

double DDot(const TDVec& A, const TDVec& B) {
  return A.X * B.X + A.Y * B.Y + A.Z * B.Z;
}

// arccos as atan2(sqrt(1 - x^2), x); 1 - x^2 is kept from going below 0, where a cosine
// rounded just past 1 for a flat triangle would otherwise give NaN instead of 0 or pi.
double ArcCos(double X) {
  return std::atan2(std::sqrt(std::max(0.0, 1 - X * X)), X);
}

}  // namespace

double TriangleMinAngle(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C) {
  // Two equal corners leave an angle without a direction, so the answer is 0 before any cosine is
  // taken.
  if (VectorEquals(A, B) || VectorEquals(A, C) || VectorEquals(B, C)) return 0;
  const TDVec Ab = DNormalizedDiff(B, A);
  const TDVec Ac = DNormalizedDiff(C, A);
  const TDVec Bc = DNormalizedDiff(C, B);
  const double AngleA = ArcCos(DDot(Ab, Ac));
  const double AngleC = ArcCos(DDot(Ac, Bc));
  // Ab points towards B while Bc points away from it, hence the minus sign; at A both vectors
  // point away and at C both point in, so their signs need no change.
  const double AngleB = ArcCos(-DDot(Bc, Ab));
  return DoubleMin(DoubleMin(AngleA, AngleB), AngleC);
}

void BarycentricCoords(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                       const TAffineVector& P, TAffineVector& W) {
  // Projects the corners and P on two axes in the triangle's plane, U along AB and V across it,
  // then solves the rest in two dimensions and double precision.
  const TAffineVector E1 = VectorSubtract(B, A);
  const TAffineVector E2 = VectorSubtract(C, A);
  const TAffineVector N = VectorNormalize(VectorCrossProduct(E1, E2));
  const TAffineVector U = VectorNormalize(E1);
  const TAffineVector V = VectorNormalize(VectorCrossProduct(N, U));
  const auto Dot = [](const TAffineVector& X, const TAffineVector& Y) {
    return static_cast<double>(X[0]) * Y[0] + static_cast<double>(X[1]) * Y[1] +
           static_cast<double>(X[2]) * Y[2];
  };
  const double Au = Dot(A, U), Av = Dot(A, V);
  const double Bu = Dot(B, U), Bv = Dot(B, V);
  const double Cu = Dot(C, U), Cv = Dot(C, V);
  const double Pu = Dot(P, U), Pv = Dot(P, V);
  // Division by zero is intended here: it yields the NaN weights callers test for.
  const double D = (Cv - Bv) * (Pu - Au) - (Cu - Bu) * (Pv - Av);
  // The line from A through P meets line BC at A + R * (P - A), which is also B + S * (C - B). For
  // A (0,0), B (1,0), C (0,1), P (0.25,0.25): D = 0.5, R = 2, S = 0.5, so R1 = 1 and the weights
  // are 0.5, 0.25, 0.25.
  const double R = ((Cu - Bu) * (Av - Bv) - (Cv - Bv) * (Au - Bu)) / D;
  const double S = ((Pu - Au) * (Av - Bv) - (Pv - Av) * (Au - Bu)) / D;
  const double K = 1 - S;
  const double R1 = R - (K + S);
  const double Q = 1 / (R1 + K + S);
  W = {static_cast<float>(R1 * Q), static_cast<float>(K * Q), static_cast<float>(S * Q)};
}

void BarycentricCoordsSafe(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                           const TAffineVector& P, TAffineVector& W) {
  // Corner orders to try; Order[k] names which of A, B, C plays the k-th corner.
  static constexpr int Orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                       {1, 2, 0}, {2, 1, 0}, {2, 0, 1}};
  const TAffineVector* Corners[3] = {&A, &B, &C};
  // A point on the first corner, or a line from it through P parallel to the opposite side, makes
  // D zero; starting from another corner can still give weights.
  for (const auto& Order : Orders) {
    TAffineVector R;
    BarycentricCoords(*Corners[Order[0]], *Corners[Order[1]], *Corners[Order[2]], P, R);
    // One weight is enough to test, because a NaN passes through Q into all three.
    if (!std::isnan(R[0])) {
      // Sends each weight back to its own corner: with order 1, 2, 0 the first result belongs to
      // B.
      for (int K = 0; K < 3; ++K) W[Order[K]] = R[K];
      return;
    }
  }
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  W = {NaN, NaN, NaN};
}

float WrapAngle(float A) {
  // The whole turns go with the 32-bit turn the angle fields use; the last half turn is
  // compared and taken off in full precision.
  constexpr long double Pi = std::numbers::pi_v<long double>;
  // trunc rounds towards zero, so the remainder keeps the sign of A and one correction by a full
  // turn is enough. An angle of 4 has no whole turn, exceeds pi and becomes about -2.283.
  const long double Turns = std::trunc(static_cast<long double>(A) * 0.15915493667125702L);
  float R = static_cast<float>(static_cast<long double>(A) - Turns * 6.2831854820251465L);
  if (R > Pi) {
    R = static_cast<float>(R - 2 * Pi);
  } else if (R < -Pi) {
    R = static_cast<float>(R + 2 * Pi);
  }
  return R;
}

float AngleChordLength(float Angle) {
  constexpr float Pi = std::numbers::pi_v<float>;
  constexpr float TwoPi = 2 * Pi;
  float A = std::fmod(Angle, TwoPi);
  if (A > Pi)
    A -= TwoPi;
  else if (A < -Pi)
    A += TwoPi;
  const float C = std::cos(A);
  // The root drops the sign of the sine, which does no harm, as turns to either side have equal
  // chords: half a turn gives 2, a quarter about 1.414.
  const TAffineVector P{C, std::sqrt(1 - C * C), 0};
  return VectorDistance(P, XVector);
}

// --- Bounds -------------------------------------------------------------------------------

void PointsBounds(std::span<const TAffineVector> Points, TAffineVector& Min, TAffineVector& Max) {
  // Without points, Min and Max keep whatever the caller had in them.
  if (Points.empty()) {
    Beep();
    return;
  }
  Min = Max = Points.front();
  for (const TAffineVector& P : Points.subspan(1)) {
    for (int I = 0; I < 3; ++I) {
      if (P[I] < Min[I]) Min[I] = P[I];
      if (P[I] > Max[I]) Max[I] = P[I];
    }
  }
}

void InitBounds(TAffineVector& Min, TAffineVector& Max, bool* Changed, float MaxStart,
                float MinStart) {
  // MinStart has to lie above and MaxStart below the coordinates to come, so that the first point
  // included replaces both.
  Min = {MinStart, MinStart, MinStart};
  Max = {MaxStart, MaxStart, MaxStart};
  if (Changed) *Changed = false;
}

void IncludeInBounds(const TAffineVector& P, TAffineVector& Min, TAffineVector& Max,
                     bool* Changed) {
  bool Any = false;
  for (int I = 0; I < 3; ++I) {
    // The negated test also holds when Min is NaN, so the next point replaces such a bound.
    if (!(P[I] >= Min[I])) {
      Min[I] = P[I];
      Any = true;
    }
    if (P[I] > Max[I]) {
      Max[I] = P[I];
      Any = true;
    }
  }
  // The flag is set but not cleared here, so one flag can tell whether any of many calls widened
  // the bounds.
  if (Any && Changed) *Changed = true;
}

void CenterAndSize(const TAffineVector& Min, const TAffineVector& Max, TAffineVector& Center,
                   TAffineVector& Size) {
  // Center must not be the same variable as Min or Max, which are read again for Size. Size is the
  // full extent, not half of it.
  Center = VectorScale(VectorAdd(Min, Max), 0.5f);
  Size = VectorSubtract(Max, Min);
}

// --- Helpers ------------------------------------------------------------------------------

void RandomColor(TVector& C) {
  const float R = RandomSingle();
  const float G = RandomSingle();
  const float B = RandomSingle();
  C = {R, G, B, 1};
}

double DoubleMin(double A, double B) {
  // Any comparison with NaN is false, so B is returned then: a NaN in A is dropped, one in B is
  // passed on.
  return B >= A ? A : B;
}

bool SingleIsNan(float X) {
  return IsNanSingle(X);
}
