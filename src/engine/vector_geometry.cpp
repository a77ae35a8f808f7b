#include "engine/vector_geometry.h"

#include <algorithm>
#include <cmath>

// --- Vector arithmetic --------------------------------------------------------------------

TAffineVector VectorCombine3(const TAffineVector& a, const TAffineVector& b, const TAffineVector& c,
                             float fa, float fb, float fc) {
  return {a[0] * fa + b[0] * fb + c[0] * fc, a[1] * fa + b[1] * fb + c[1] * fc,
          a[2] * fa + b[2] * fb + c[2] * fc};
}

TAffineVector VectorMultiply(const TAffineVector& a, const TAffineVector& b) {
  return {a[0] * b[0], a[1] * b[1], a[2] * b[2]};
}

TAffineVector MinVector(const TAffineVector& a, const TAffineVector& b) {
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])};
}

TAffineVector MaxVector(const TAffineVector& a, const TAffineVector& b) {
  return {std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2])};
}

// --- Measures -----------------------------------------------------------------------------

float VectorDistance(const TAffineVector& a, const TAffineVector& b) {
  return std::sqrt(VectorDistance2(a, b));
}

float VectorDistance(const TVector& a, const TVector& b) {
  return VectorDistance(AffineVectorMake(a), AffineVectorMake(b));
}

float VectorAngle(const TAffineVector& a, const TAffineVector& b) {
  // atan2 of |a x b| and a . b stays accurate near 0 and pi, where acos of the cosine does not.
  return std::atan2(VectorLength(VectorCrossProduct(a, b)), VectorDotProduct(a, b));
}

bool VectorIsNull(const TAffineVector& v) {
  return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

bool VectorEquals(const TAffineVector& a, const TAffineVector& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool AffineVectorEquals(const TVector& a, const TVector& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// --- Planes -------------------------------------------------------------------------------

THmgPlane PlaneMake(const TAffineVector& point, const TAffineVector& normal) {
  return {normal[0], normal[1], normal[2], -VectorDotProduct(point, normal)};
}

THmgPlane PlaneMake(const TAffineVector& p1, const TAffineVector& p2, const TAffineVector& p3) {
  return PlaneMake(p1, CalcPlaneNormal(p1, p2, p3));
}

float PlaneEvaluatePoint(const THmgPlane& plane, const TAffineVector& point) {
  return plane[0] * point[0] + plane[1] * point[1] + plane[2] * point[2] + plane[3];
}

// --- Matrices -----------------------------------------------------------------------------

TMatrix CreateScaleMatrix(const TAffineVector& scale) {
  TMatrix m = IdentityHmgMatrix;
  m[0][0] = scale[0];
  m[1][1] = scale[1];
  m[2][2] = scale[2];
  return m;
}

TMatrix CreateTranslationMatrix(const TAffineVector& offset) {
  TMatrix m = IdentityHmgMatrix;
  m[3][0] = offset[0];
  m[3][1] = offset[1];
  m[3][2] = offset[2];
  return m;
}

TMatrix CreateRotationMatrixX(float sine, float cosine) {
  return {{{1, 0, 0, 0}, {0, cosine, sine, 0}, {0, -sine, cosine, 0}, {0, 0, 0, 1}}};
}

TMatrix CreateRotationMatrixY(float sine, float cosine) {
  return {{{cosine, 0, -sine, 0}, {0, 1, 0, 0}, {sine, 0, cosine, 0}, {0, 0, 0, 1}}};
}

TMatrix CreateRotationMatrixZ(float sine, float cosine) {
  return {{{cosine, sine, 0, 0}, {-sine, cosine, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

TMatrix CreateRotationMatrixX(float angle) {
  return CreateRotationMatrixX(std::sin(angle), std::cos(angle));
}

TMatrix CreateRotationMatrixY(float angle) {
  return CreateRotationMatrixY(std::sin(angle), std::cos(angle));
}

TMatrix CreateRotationMatrixZ(float angle) {
  return CreateRotationMatrixZ(std::sin(angle), std::cos(angle));
}

TMatrix CreateRotationMatrix(const TAffineVector& axis, float angle) {
  const TAffineVector a = VectorNormalize(axis);
  if (VectorIsNull(a)) return IdentityHmgMatrix;
  const float s = std::sin(angle), c = std::cos(angle), k = 1 - c;
  const float x = a[0], y = a[1], z = a[2];
  // Transpose of the usual column-vector form, so that p x M turns p by +angle about axis.
  return {{{k * x * x + c, k * x * y + z * s, k * x * z - y * s, 0},
           {k * x * y - z * s, k * y * y + c, k * y * z + x * s, 0},
           {k * x * z + y * s, k * y * z - x * s, k * z * z + c, 0},
           {0, 0, 0, 1}}};
}

TMatrix MatrixMultiply(const TMatrix& m1, const TMatrix& m2) {
  TMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i][j] =
          m1[i][0] * m2[0][j] + m1[i][1] * m2[1][j] + m1[i][2] * m2[2][j] + m1[i][3] * m2[3][j];
  return r;
}

TAffineMatrix MatrixMultiply(const TAffineMatrix& m1, const TAffineMatrix& m2) {
  TAffineMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i][j] = m1[i][0] * m2[0][j] + m1[i][1] * m2[1][j] + m1[i][2] * m2[2][j];
  return r;
}

TAffineMatrix AffineMatrixMake(const TMatrix& m) {
  return {{{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}}};
}

TMatrix MatrixMake(const TAffineMatrix& m) {
  return {{{m[0][0], m[0][1], m[0][2], 0},
           {m[1][0], m[1][1], m[1][2], 0},
           {m[2][0], m[2][1], m[2][2], 0},
           {0, 0, 0, 1}}};
}

TAffineVector VectorTransform(const TAffineVector& p, const TMatrix& m) {
  return {p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0],
          p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1],
          p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2]};
}

TVector VectorTransform(const TVector& v, const TMatrix& m) {
  TVector r;
  for (int j = 0; j < 4; ++j)
    r[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
  return r;
}

TAffineVector VectorTransform(const TAffineVector& v, const TAffineMatrix& m) {
  return {v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0],
          v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1],
          v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2]};
}

TAffineVector VectorRotate(const TAffineVector& v, const TMatrix& m) {
  return {v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0],
          v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1],
          v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2]};
}

namespace {

// Determinants and cofactors are taken in double: a float determinant of a well-scaled
// matrix loses digits quickly and the inverse inherits the error.
double Det3(double a1, double a2, double a3, double b1, double b2, double b3, double c1, double c2,
            double c3) {
  return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
}

double Det4(const TMatrix& m) {
  const double a1 = m[0][0], b1 = m[0][1], c1 = m[0][2], d1 = m[0][3];
  const double a2 = m[1][0], b2 = m[1][1], c2 = m[1][2], d2 = m[1][3];
  const double a3 = m[2][0], b3 = m[2][1], c3 = m[2][2], d3 = m[2][3];
  const double a4 = m[3][0], b4 = m[3][1], c4 = m[3][2], d4 = m[3][3];
  return a1 * Det3(b2, b3, b4, c2, c3, c4, d2, d3, d4) -
         b1 * Det3(a2, a3, a4, c2, c3, c4, d2, d3, d4) +
         c1 * Det3(a2, a3, a4, b2, b3, b4, d2, d3, d4) -
         d1 * Det3(a2, a3, a4, b2, b3, b4, c2, c3, c4);
}

// Adjoint in double, ready to be scaled by 1 / det.
std::array<std::array<double, 4>, 4> Adjoint4(const TMatrix& m) {
  const double a1 = m[0][0], b1 = m[0][1], c1 = m[0][2], d1 = m[0][3];
  const double a2 = m[1][0], b2 = m[1][1], c2 = m[1][2], d2 = m[1][3];
  const double a3 = m[2][0], b3 = m[2][1], c3 = m[2][2], d3 = m[2][3];
  const double a4 = m[3][0], b4 = m[3][1], c4 = m[3][2], d4 = m[3][3];
  std::array<std::array<double, 4>, 4> r;
  r[0][0] = Det3(b2, b3, b4, c2, c3, c4, d2, d3, d4);
  r[1][0] = -Det3(a2, a3, a4, c2, c3, c4, d2, d3, d4);
  r[2][0] = Det3(a2, a3, a4, b2, b3, b4, d2, d3, d4);
  r[3][0] = -Det3(a2, a3, a4, b2, b3, b4, c2, c3, c4);
  r[0][1] = -Det3(b1, b3, b4, c1, c3, c4, d1, d3, d4);
  r[1][1] = Det3(a1, a3, a4, c1, c3, c4, d1, d3, d4);
  r[2][1] = -Det3(a1, a3, a4, b1, b3, b4, d1, d3, d4);
  r[3][1] = Det3(a1, a3, a4, b1, b3, b4, c1, c3, c4);
  r[0][2] = Det3(b1, b2, b4, c1, c2, c4, d1, d2, d4);
  r[1][2] = -Det3(a1, a2, a4, c1, c2, c4, d1, d2, d4);
  r[2][2] = Det3(a1, a2, a4, b1, b2, b4, d1, d2, d4);
  r[3][2] = -Det3(a1, a2, a4, b1, b2, b4, c1, c2, c4);
  r[0][3] = -Det3(b1, b2, b3, c1, c2, c3, d1, d2, d3);
  r[1][3] = Det3(a1, a2, a3, c1, c2, c3, d1, d2, d3);
  r[2][3] = -Det3(a1, a2, a3, b1, b2, b3, d1, d2, d3);
  r[3][3] = Det3(a1, a2, a3, b1, b2, b3, c1, c2, c3);
  return r;
}

}  // namespace

float MatrixDeterminant(const TAffineMatrix& m) {
  return static_cast<float>(
      Det3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]));
}

float MatrixDeterminant(const TMatrix& m) {
  return static_cast<float>(Det4(m));
}

void TransposeMatrix(TMatrix& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) std::swap(m[i][j], m[j][i]);
}

void TransposeMatrix(TAffineMatrix& m) {
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) std::swap(m[i][j], m[j][i]);
}

TMatrix MatrixTranspose(const TMatrix& m) {
  TMatrix r = m;
  TransposeMatrix(r);
  return r;
}

void ScaleMatrix(TMatrix& m, float factor) {
  for (auto& row : m)
    for (float& v : row) v *= factor;
}

void AdjointMatrix(TMatrix& m) {
  const auto adj = Adjoint4(m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = static_cast<float>(adj[i][j]);
}

bool InvertMatrix(TMatrix& m) {
  const double det = Det4(m);
  if (!(std::fabs(det) >= EPSILON)) {  // also catches a NaN determinant
    m = IdentityHmgMatrix;
    return false;
  }
  const auto adj = Adjoint4(m);
  const double inv = 1.0 / det;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = static_cast<float>(adj[i][j] * inv);
  return true;
}

TMatrix MatrixInvert(const TMatrix& m) {
  TMatrix r = m;
  InvertMatrix(r);
  return r;
}

void NormalizeMatrix(TMatrix& m) {
  m[0][3] = 0;
  m[1][3] = 0;
  NormalizeVector(m[0]);
  NormalizeVector(m[1]);
  // Row 2 is normalised too, so that rows 0 and 1 at an angle other than 90 degrees still
  // give unit rows (angles read from the rows would be off otherwise).
  m[2] = VectorNormalize(VectorCrossProduct(m[0], m[1]));
  m[0] = VectorCrossProduct(m[1], m[2]);
  m[3] = WHmgVector;
}

// --- Decomposition ------------------------------------------------------------------------

bool MatrixDecompose(const TMatrix& m, TTransformations& tran) {
  if (m[3][3] == 0) return false;
  TMatrix loc = m;
  const float w = m[3][3];
  for (auto& row : loc)
    for (float& v : row) v /= w;

  // The perspective-free part must be invertible.
  TMatrix pmat = loc;
  for (int i = 0; i < 3; ++i) pmat[i][3] = 0;
  pmat[3][3] = 1;
  if (MatrixDeterminant(pmat) == 0) return false;

  TTransformations out{};
  if (loc[0][3] != 0 || loc[1][3] != 0 || loc[2][3] != 0) {
    // Solve prhs = persp x pmat^T for the perspective part.
    const TVector prhs{loc[0][3], loc[1][3], loc[2][3], loc[3][3]};
    TMatrix invpmat = pmat;
    InvertMatrix(invpmat);
    TransposeMatrix(invpmat);
    const TVector psol = VectorTransform(prhs, invpmat);
    out[ttPerspectiveX] = psol[0];
    out[ttPerspectiveY] = psol[1];
    out[ttPerspectiveZ] = psol[2];
    out[ttPerspectiveW] = psol[3];
    loc[0][3] = loc[1][3] = loc[2][3] = 0;
    loc[3][3] = 1;
  }

  out[ttTranslateX] = loc[3][0];
  out[ttTranslateY] = loc[3][1];
  out[ttTranslateZ] = loc[3][2];

  TAffineVector row0 = AffineVectorMake(loc[0]);
  TAffineVector row1 = AffineVectorMake(loc[1]);
  TAffineVector row2 = AffineVectorMake(loc[2]);

  // Scale and shear, removed one row at a time (Gram-Schmidt).
  out[ttScaleX] = VectorLength(row0);
  row0 = VectorScale(row0, 1.0f / out[ttScaleX]);

  out[ttShearXY] = VectorDotProduct(row0, row1);
  row1 = VectorCombine(row1, row0, 1, -out[ttShearXY]);
  out[ttScaleY] = VectorLength(row1);
  row1 = VectorScale(row1, 1.0f / out[ttScaleY]);
  out[ttShearXY] /= out[ttScaleY];

  out[ttShearXZ] = VectorDotProduct(row0, row2);
  row2 = VectorCombine(row2, row0, 1, -out[ttShearXZ]);
  out[ttShearYZ] = VectorDotProduct(row1, row2);
  row2 = VectorCombine(row2, row1, 1, -out[ttShearYZ]);
  out[ttScaleZ] = VectorLength(row2);
  row2 = VectorScale(row2, 1.0f / out[ttScaleZ]);
  out[ttShearXZ] /= out[ttScaleZ];
  out[ttShearYZ] /= out[ttScaleZ];

  // A left-handed frame is a rotation with a negative scale.
  if (VectorDotProduct(row0, VectorCrossProduct(row1, row2)) < 0) {
    for (int i = 0; i < 3; ++i) out[ttScaleX + i] = -out[ttScaleX + i];
    row0 = VectorNegate(row0);
    row1 = VectorNegate(row1);
    row2 = VectorNegate(row2);
  }

  // asin of a value rounded just past 1 would be NaN.
  out[ttRotateY] = std::asin(std::clamp(-row0[2], -1.0f, 1.0f));
  if (std::cos(out[ttRotateY]) != 0) {
    out[ttRotateX] = std::atan2(row1[2], row2[2]);
    out[ttRotateZ] = std::atan2(row0[1], row0[0]);
  } else {
    out[ttRotateX] = std::atan2(row1[0], row1[1]);
    out[ttRotateZ] = 0;
  }
  tran = out;
  return true;
}

// --- Quaternions --------------------------------------------------------------------------

TQuaternion QuaternionConjugate(const TQuaternion& q) {
  return {VectorNegate(q.ImagPart), q.RealPart};
}

float QuaternionMagnitude(const TQuaternion& q) {
  return std::sqrt(VectorNorm(q.ImagPart) + q.RealPart * q.RealPart);
}

float QuaternionDotProduct(const TQuaternion& a, const TQuaternion& b) {
  return VectorDotProduct(a.ImagPart, b.ImagPart) + a.RealPart * b.RealPart;
}

void NormalizeQuaternion(TQuaternion& q) {
  const float mag = QuaternionMagnitude(q);
  if (mag > 0) {
    const float inv = 1.0f / mag;
    q.ImagPart = VectorScale(q.ImagPart, inv);
    q.RealPart *= inv;
  } else {
    q = IdentityQuaternion;
  }
}

TQuaternion QuaternionMultiply(const TQuaternion& qL, const TQuaternion& qR) {
  const float lw = qL.RealPart, rw = qR.RealPart;
  const TAffineVector& l = qL.ImagPart;
  const TAffineVector& r = qR.ImagPart;
  const TAffineVector c = VectorCrossProduct(l, r);
  return {
      {lw * r[0] + rw * l[0] + c[0], lw * r[1] + rw * l[1] + c[1], lw * r[2] + rw * l[2] + c[2]},
      lw * rw - VectorDotProduct(l, r)};
}

TQuaternion QuaternionFromAngleAxis(float angle, const TAffineVector& axis) {
  const TAffineVector a = VectorNormalize(axis);
  if (VectorIsNull(a)) return IdentityQuaternion;
  const float half = angle * 0.5f;
  return {VectorScale(a, std::sin(half)), std::cos(half)};
}

TQuaternion QuaternionFromEuler(float ax, float ay, float az) {
  const TQuaternion qx = QuaternionFromAngleAxis(ax, XVector);
  const TQuaternion qy = QuaternionFromAngleAxis(ay, YVector);
  const TQuaternion qz = QuaternionFromAngleAxis(az, ZVector);
  return QuaternionMultiply(qz, QuaternionMultiply(qy, qx));
}

TQuaternion QuaternionFromMatrix(const TMatrix& m) {
  // Shepperd's choice: the trace form while the rotation is below 90 degrees, else the form of
  // the largest diagonal element, so that the divisor never comes near zero (a turn by pi about
  // a diagonal axis has a trace of -1 with zero off-diagonal differences).
  constexpr float kMinRoot = 1e-30f;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  TQuaternion q;
  if (trace > 0) {
    const float s = 2 * std::sqrt(1 + trace);
    q = {{(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s}, s / 4};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = 2 * std::sqrt(std::max(kMinRoot, 1 + m[0][0] - m[1][1] - m[2][2]));
    q = {{s / 4, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s}, (m[1][2] - m[2][1]) / s};
  } else if (m[1][1] > m[2][2]) {
    const float s = 2 * std::sqrt(std::max(kMinRoot, 1 + m[1][1] - m[0][0] - m[2][2]));
    q = {{(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s}, (m[2][0] - m[0][2]) / s};
  } else {
    const float s = 2 * std::sqrt(std::max(kMinRoot, 1 + m[2][2] - m[0][0] - m[1][1]));
    q = {{(m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, s / 4}, (m[0][1] - m[1][0]) / s};
  }
  NormalizeQuaternion(q);
  return q;
}

TMatrix QuaternionToMatrix(const TQuaternion& q) {
  const float x = q.ImagPart[0], y = q.ImagPart[1], z = q.ImagPart[2], w = q.RealPart;
  const float xx = x * x, yy = y * y, zz = z * z;
  const float xy = x * y, xz = x * z, yz = y * z;
  const float xw = x * w, yw = y * w, zw = z * w;
  return {{{1 - 2 * (yy + zz), 2 * (xy + zw), 2 * (xz - yw), 0},
           {2 * (xy - zw), 1 - 2 * (xx + zz), 2 * (yz + xw), 0},
           {2 * (xz + yw), 2 * (yz - xw), 1 - 2 * (xx + yy), 0},
           {0, 0, 0, 1}}};
}

TQuaternion QuaternionSlerp(const TQuaternion& qStart, const TQuaternion& qEnd, float t) {
  double cosom = static_cast<double>(QuaternionDotProduct(qStart, qEnd));
  TQuaternion to = qEnd;
  if (cosom < 0) {
    cosom = -cosom;
    to = {VectorNegate(qEnd.ImagPart), -qEnd.RealPart};
  }
  double scale0, scale1;
  // Nearly equal rotations: sin(omega) would be too small to divide by.
  if (1.0 - cosom > 1e-6) {
    const double omega = std::acos(std::min(cosom, 1.0));
    const double sinom = std::sin(omega);
    scale0 = std::sin((1.0 - t) * omega) / sinom;
    scale1 = std::sin(t * omega) / sinom;
  } else {
    scale0 = 1.0 - t;
    scale1 = t;
  }
  const auto blend = [&](float a, float b) { return static_cast<float>(scale0 * a + scale1 * b); };
  return {{blend(qStart.ImagPart[0], to.ImagPart[0]), blend(qStart.ImagPart[1], to.ImagPart[1]),
           blend(qStart.ImagPart[2], to.ImagPart[2])},
          blend(qStart.RealPart, to.RealPart)};
}

TAffineVector VectorRotate(const TAffineVector& p, const TQuaternion& q) {
  // p + 2w (u x p) + 2 u x (u x p), the expanded form of q p q*.
  const TAffineVector& u = q.ImagPart;
  const TAffineVector t = VectorScale(VectorCrossProduct(u, p), 2);
  return VectorAdd(VectorAdd(p, VectorScale(t, q.RealPart)), VectorCrossProduct(u, t));
}

// --- Build facts --------------------------------------------------------------------------

const char* GeometryOptimizationMode() {
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
  return "SSE";
#else
  return "FPU";
#endif
}
