#pragma once

// The engine's vector and matrix math on the types of vector_types.h.
//
// Conventions:
// - Row vectors: a point p becomes p x M, the translation is in row 3; MatrixMultiply(A, B)
//   applies A first, then B.
// - Arithmetic on TVector (add, subtract, scale, combine, lerp) uses all four components;
//   the geometric measures (dot, cross, length, normalise, distance) use X, Y, Z only.
// - Normalising a zero vector leaves it zero.
// - Everything is 32-bit float arithmetic under IEEE rules: division by zero gives an
//   infinity and 0/0 a NaN; callers rely on that, so nothing here traps or clamps them.

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/vector_types.h"

// The engine's small epsilons: EPSILON is the singularity threshold of InvertMatrix,
// EPSILON2 the smallest meaningful parameter step (ray and segment tests).
// Degrees to radians.
inline constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float EPSILON = 1e-40f;
inline constexpr float EPSILON2 = 1e-30f;

inline constexpr TAffineVector NullVector{0, 0, 0};
inline constexpr TAffineVector XVector{1, 0, 0};
inline constexpr TAffineVector YVector{0, 1, 0};
inline constexpr TAffineVector ZVector{0, 0, 1};
inline constexpr TAffineVector XYZVector{1, 1, 1};
inline constexpr TVector NullHmgVector{0, 0, 0, 0};
inline constexpr TVector NullHmgPoint{0, 0, 0, 1};
inline constexpr TVector XHmgVector{1, 0, 0, 0};
inline constexpr TVector YHmgVector{0, 1, 0, 0};
inline constexpr TVector ZHmgVector{0, 0, 1, 0};
inline constexpr TVector WHmgVector{0, 0, 0, 1};

// --- Construction -------------------------------------------------------------------------

inline constexpr TAffineVector AffineVectorMake(float x, float y, float z) {
  return {x, y, z};
}
inline constexpr TAffineVector AffineVectorMake(const TVector& v) {
  return {v[0], v[1], v[2]};
}
inline constexpr TVector VectorMake(float x, float y, float z, float w = 0) {
  return {x, y, z, w};
}
inline constexpr TVector VectorMake(const TAffineVector& v, float w = 0) {
  return {v[0], v[1], v[2], w};
}
// A point: W = 1.
inline constexpr TVector PointMake(float x, float y, float z) {
  return {x, y, z, 1};
}
inline constexpr TVector PointMake(const TAffineVector& v) {
  return {v[0], v[1], v[2], 1};
}
inline constexpr TTexPoint TexPointMake(float s, float t) {
  return {s, t};
}

// --- Vector arithmetic --------------------------------------------------------------------

inline TAffineVector VectorAdd(const TAffineVector& a, const TAffineVector& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline TVector VectorAdd(const TVector& a, const TVector& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
}
inline TAffineVector VectorSubtract(const TAffineVector& a, const TAffineVector& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline TVector VectorSubtract(const TVector& a, const TVector& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]};
}
inline TAffineVector VectorScale(const TAffineVector& v, float factor) {
  return {v[0] * factor, v[1] * factor, v[2] * factor};
}
inline TVector VectorScale(const TVector& v, float factor) {
  return {v[0] * factor, v[1] * factor, v[2] * factor, v[3] * factor};
}
inline TAffineVector VectorNegate(const TAffineVector& v) {
  return {-v[0], -v[1], -v[2]};
}
inline TVector VectorNegate(const TVector& v) {
  return {-v[0], -v[1], -v[2], -v[3]};
}
// a * fa + b * fb.
inline TAffineVector VectorCombine(const TAffineVector& a, const TAffineVector& b, float fa,
                                   float fb) {
  return {a[0] * fa + b[0] * fb, a[1] * fa + b[1] * fb, a[2] * fa + b[2] * fb};
}
inline TVector VectorCombine(const TVector& a, const TVector& b, float fa, float fb) {
  return {a[0] * fa + b[0] * fb, a[1] * fa + b[1] * fb, a[2] * fa + b[2] * fb,
          a[3] * fa + b[3] * fb};
}
// a * fa + b * fb + c * fc.
TAffineVector VectorCombine3(const TAffineVector& a, const TAffineVector& b, const TAffineVector& c,
                             float fa, float fb, float fc);
// v += w * factor.
inline void CombineVector(TAffineVector& v, const TAffineVector& w, float factor) {
  for (int i = 0; i < 3; ++i) v[i] += w[i] * factor;
}
inline void CombineVector(TVector& v, const TVector& w, float factor) {
  for (int i = 0; i < 4; ++i) v[i] += w[i] * factor;
}
// a + (b - a) * t; t is not clamped.
inline TAffineVector VectorLerp(const TAffineVector& a, const TAffineVector& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
inline TVector VectorLerp(const TVector& a, const TVector& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t,
          a[3] + (b[3] - a[3]) * t};
}
// Component-wise product, minimum and maximum.
TAffineVector VectorMultiply(const TAffineVector& a, const TAffineVector& b);
TAffineVector MinVector(const TAffineVector& a, const TAffineVector& b);
TAffineVector MaxVector(const TAffineVector& a, const TAffineVector& b);

// --- Measures -----------------------------------------------------------------------------

inline float VectorDotProduct(const TAffineVector& a, const TAffineVector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// X, Y, Z only.
inline float VectorDotProduct(const TVector& a, const TVector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline TAffineVector VectorCrossProduct(const TAffineVector& a, const TAffineVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// W of the result is 0.
inline TVector VectorCrossProduct(const TVector& a, const TVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0};
}
// Squared length.
inline float VectorNorm(const TAffineVector& v) {
  return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}
inline float VectorNorm(const TVector& v) {
  return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}
inline float VectorLength(const TAffineVector& v) {
  return std::sqrt(VectorNorm(v));
}
inline float VectorLength(const TVector& v) {
  return std::sqrt(VectorNorm(v));
}
float VectorDistance(const TAffineVector& a, const TAffineVector& b);
float VectorDistance(const TVector& a, const TVector& b);
// True when every coordinate is a finite number.
inline bool VectorIsFinite(const TAffineVector& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
inline bool MatrixIsFinite(const TMatrix& m) {
  for (const TVector& row : m)
    for (const float x : row)
      if (!std::isfinite(x)) return false;
  return true;
}
// The value, or 0 where it is not a finite number (a size or position read from a file).
inline float FiniteOrZero(float x) {
  return std::isfinite(x) ? x : 0.0f;
}
inline TAffineVector FiniteOrZero(const TAffineVector& v) {
  return {FiniteOrZero(v[0]), FiniteOrZero(v[1]), FiniteOrZero(v[2])};
}
// Squared distance.
inline float VectorDistance2(const TAffineVector& a, const TAffineVector& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}
namespace vector_geometry_detail {
// Scales X, Y, Z of v to unit length; a zero vector stays zero.
template <class TV>
inline void NormalizeXYZ(TV& v) {
  const float len = VectorLength(v);
  if (len > 0) {
    const float inv = 1.0f / len;
    v[0] *= inv;
    v[1] *= inv;
    v[2] *= inv;
  }
}
}  // namespace vector_geometry_detail

// Unit vector of v; a zero vector stays zero. For TVector only X, Y, Z change.
inline void NormalizeVector(TAffineVector& v) {
  vector_geometry_detail::NormalizeXYZ(v);
}
inline void NormalizeVector(TVector& v) {
  vector_geometry_detail::NormalizeXYZ(v);
}
inline TAffineVector VectorNormalize(const TAffineVector& v) {
  TAffineVector r = v;
  NormalizeVector(r);
  return r;
}
inline TVector VectorNormalize(const TVector& v) {
  TVector r = v;
  NormalizeVector(r);
  return r;
}
// Angle in radians between two vectors (0 when either is zero).
float VectorAngle(const TAffineVector& a, const TAffineVector& b);
bool VectorIsNull(const TAffineVector& v);
bool VectorEquals(const TAffineVector& a, const TAffineVector& b);
bool AffineVectorEquals(const TVector& a, const TVector& b);  // X, Y, Z exactly equal

// --- Planes -------------------------------------------------------------------------------

// Unit normal of the triangle p1, p2, p3 ((p2 - p1) x (p3 - p1), normalised).
inline TAffineVector CalcPlaneNormal(const TAffineVector& p1, const TAffineVector& p2,
                                     const TAffineVector& p3) {
  return VectorNormalize(VectorCrossProduct(VectorSubtract(p2, p1), VectorSubtract(p3, p1)));
}
// The plane through a point with the given normal (taken as it is, not normalised).
THmgPlane PlaneMake(const TAffineVector& point, const TAffineVector& normal);
// The plane through three points, with the unit normal of CalcPlaneNormal.
THmgPlane PlaneMake(const TAffineVector& p1, const TAffineVector& p2, const TAffineVector& p3);
// A*x + B*y + C*z + D: the signed distance when the normal has unit length.
float PlaneEvaluatePoint(const THmgPlane& plane, const TAffineVector& point);

// --- Matrices -----------------------------------------------------------------------------

TMatrix CreateScaleMatrix(const TAffineVector& scale);
TMatrix CreateTranslationMatrix(const TAffineVector& offset);
// The elementary rotations (row vectors; c = cos, s = sin):
//   X: (1,0,0,0) (0,c,s,0) (0,-s,c,0) (0,0,0,1)
//   Y: (c,0,-s,0) (0,1,0,0) (s,0,c,0) (0,0,0,1)
//   Z: (c,s,0,0) (-s,c,0,0) (0,0,1,0) (0,0,0,1)
TMatrix CreateRotationMatrixX(float angle);
TMatrix CreateRotationMatrixY(float angle);
TMatrix CreateRotationMatrixZ(float angle);
TMatrix CreateRotationMatrixX(float sine, float cosine);
TMatrix CreateRotationMatrixY(float sine, float cosine);
TMatrix CreateRotationMatrixZ(float sine, float cosine);
// Rotation by angle about an axis (normalised here; a zero axis gives the identity), turning
// in the same sense as the X/Y/Z rotations above about their axes.
TMatrix CreateRotationMatrix(const TAffineVector& axis, float angle);

// m1 x m2: with row vectors m1 applies first.
TMatrix MatrixMultiply(const TMatrix& m1, const TMatrix& m2);
TAffineMatrix MatrixMultiply(const TAffineMatrix& m1, const TAffineMatrix& m2);
// The upper 3 x 3 part.
TAffineMatrix AffineMatrixMake(const TMatrix& m);
// The 4 x 4 matrix with m as its upper 3 x 3 part, row 3 = (0, 0, 0, 1).
TMatrix MatrixMake(const TAffineMatrix& m);

// p as a point: p x M including the translation of row 3 (W of p taken as 1, the result's W
// dropped without a perspective divide).
TAffineVector VectorTransform(const TAffineVector& p, const TMatrix& m);
// Full four-component product v x M.
TVector VectorTransform(const TVector& v, const TMatrix& m);
// v x M of the 3 x 3 matrix: a direction, no translation.
TAffineVector VectorTransform(const TAffineVector& v, const TAffineMatrix& m);
// A direction by the upper 3 x 3 part of a 4 x 4 matrix (the translation ignored).
TAffineVector VectorRotate(const TAffineVector& v, const TMatrix& m);

float MatrixDeterminant(const TAffineMatrix& m);
float MatrixDeterminant(const TMatrix& m);
void TransposeMatrix(TMatrix& m);
void TransposeMatrix(TAffineMatrix& m);
TMatrix MatrixTranspose(const TMatrix& m);
void ScaleMatrix(TMatrix& m, float factor);
// The classical adjoint (transposed cofactors).
void AdjointMatrix(TMatrix& m);

// Inverts m in place. A matrix whose determinant's magnitude is below EPSILON (or NaN) has no
// inverse: m becomes the identity and the result is false.
bool InvertMatrix(TMatrix& m);
// The inverse of m, the identity when m is singular (see InvertMatrix).
TMatrix MatrixInvert(const TMatrix& m);

// Orthonormalises the rotation part in place and drops the translation: W of rows 0 and 1 set
// to 0, rows 0 and 1 normalised, row 2 = normalise(row 0 x row 1), row 0 = row 1 x row 2,
// row 3 = (0, 0, 0, 1). Row 1 keeps its direction; scale and shear are removed.
void NormalizeMatrix(TMatrix& m);

// --- Decomposition ------------------------------------------------------------------------

enum TTransType : int {
  ttScaleX,
  ttScaleY,
  ttScaleZ,
  ttShearXY,
  ttShearXZ,
  ttShearYZ,
  ttRotateX,
  ttRotateY,
  ttRotateZ,
  ttTranslateX,
  ttTranslateY,
  ttTranslateZ,
  ttPerspectiveX,
  ttPerspectiveY,
  ttPerspectiveZ,
  ttPerspectiveW
};
using TTransformations = std::array<float, 16>;

// Splits m into scale, shear, rotation angles (about X, then Y, then Z, in radians),
// translation and perspective, by the "unmatrix" method of Graphics Gems II. False, with
// tran left untouched, when m[3][3] is 0 or the upper 3 x 3 part (after dividing by m[3][3])
// has determinant 0: such a matrix has no decomposition.
bool MatrixDecompose(const TMatrix& m, TTransformations& tran);

// --- Quaternions --------------------------------------------------------------------------

inline constexpr TQuaternion QuaternionMake(const TAffineVector& imag, float real) {
  return {imag, real};
}
TQuaternion QuaternionConjugate(const TQuaternion& q);
float QuaternionMagnitude(const TQuaternion& q);
float QuaternionDotProduct(const TQuaternion& a, const TQuaternion& b);
// Unit quaternion of q; a zero quaternion becomes the identity.
void NormalizeQuaternion(TQuaternion& q);
// The Hamilton product qL * qR: the rotation qR followed by qL, so that
// QuaternionToMatrix(QuaternionMultiply(qL, qR)) = QuaternionToMatrix(qR) x QuaternionToMatrix(qL).
TQuaternion QuaternionMultiply(const TQuaternion& qL, const TQuaternion& qR);
// Rotation by angle (radians) about axis (normalised here; a zero axis gives the identity).
TQuaternion QuaternionFromAngleAxis(float angle, const TAffineVector& axis);
// Rotation about X by ax, then about Y by ay, then about Z by az (the order of
// CreateRotationMatrixX(ax) x CreateRotationMatrixY(ay) x CreateRotationMatrixZ(az)).
TQuaternion QuaternionFromEuler(float ax, float ay, float az);
// The unit quaternion of the rotation in the upper 3 x 3 part of m, whose rows must be
// orthonormal (normalise scaled rows first). Trace method for a positive trace, else the
// largest-diagonal form; the value under each root is taken as at least 1e-30, the result
// normalised. The sign is not fixed: q and -q are the same rotation.
TQuaternion QuaternionFromMatrix(const TMatrix& m);
// Rotation matrix of a unit quaternion (x, y, z, w), row 3 = (0, 0, 0, 1):
//   row 0 = (1 - 2(y2 + z2), 2(xy + zw), 2(xz - yw), 0)
//   row 1 = (2(xy - zw), 1 - 2(x2 + z2), 2(yz + xw), 0)
//   row 2 = (2(xz + yw), 2(yz - xw), 1 - 2(x2 + y2), 0)
TMatrix QuaternionToMatrix(const TQuaternion& q);
// Spherical linear interpolation from qStart (t = 0) to qEnd (t = 1) along the shorter arc
// (qEnd negated when the dot product is negative), with a plain linear blend when the two
// are nearly equal. t is not clamped. The result is not renormalised.
TQuaternion QuaternionSlerp(const TQuaternion& qStart, const TQuaternion& qEnd, float t);
// p rotated by the unit quaternion q (the same as VectorRotate by QuaternionToMatrix(q)).
TAffineVector VectorRotate(const TAffineVector& p, const TQuaternion& q);

// The instruction set the vector math above was compiled for, as the About box names it: "SSE"
// where the compiler does floating-point arithmetic with SSE instructions, "FPU" elsewhere.
const char* GeometryOptimizationMode();
