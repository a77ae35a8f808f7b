/*
 * Checks vector, matrix, quaternion and plane functions against values worked out by hand and
 * against each other, with angles in radians. Vectors are rows, so a matrix product applies its
 * left factor first. Compose builds matrices from known parts in that order, and the decomposition
 * and Euler tests depend on it: they expect the same parts back, or the same matrix from another
 * route. Results that go through rounding are compared within a tolerance, the rest exactly.
 */
#include "engine/vector_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The tolerance is absolute and applies to each component, so it is stricter, relative to size,
// for large values.
void ExpectNear(const TAffineVector& a, const TAffineVector& b, float tol = 1e-5f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

void ExpectMatrixNear(const TMatrix& a, const TMatrix& b, float tol = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], tol) << "at " << r << "," << c;
}

// Same rotation: q and -q are the same rotation.
void ExpectSameRotation(const TQuaternion& a, const TQuaternion& b, float tol = 1e-5f) {
  // Two unit quaternions for one rotation have a dot product near 1 or -1; a negative one means b
  // must be flipped before comparing components.
  const float sign = QuaternionDotProduct(a, b) < 0 ? -1.0f : 1.0f;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.ImagPart[i], sign * b.ImagPart[i], tol);
  EXPECT_NEAR(a.RealPart, sign * b.RealPart, tol);
}

// Scales first, then turns about X, Y and Z, and translates last, so pos ends up in row 3 neither
// scaled nor rotated. Changing the order breaks the tests that compare these angles with
// MatrixDecompose and QuaternionFromEuler.
TMatrix Compose(const TAffineVector& scale, const TAffineVector& angles, const TAffineVector& pos) {
  TMatrix m = MatrixMultiply(CreateScaleMatrix(scale), CreateRotationMatrixX(angles[0]));
  m = MatrixMultiply(m, CreateRotationMatrixY(angles[1]));
  m = MatrixMultiply(m, CreateRotationMatrixZ(angles[2]));
  return MatrixMultiply(m, CreateTranslationMatrix(pos));
}

TEST(VectorGeometry, VectorBasics) {
  const TAffineVector a{1, 2, 3}, b{4, -5, 6};
  EXPECT_EQ(VectorAdd(a, b), (TAffineVector{5, -3, 9}));
  EXPECT_EQ(VectorSubtract(a, b), (TAffineVector{-3, 7, -3}));
  EXPECT_EQ(VectorScale(a, 2), (TAffineVector{2, 4, 6}));
  // Computes 2a + 1b: 2 + 4 = 6, 4 - 5 = -1, 6 + 6 = 12.
  EXPECT_EQ(VectorCombine(a, b, 2, 1), (TAffineVector{6, -1, 12}));
  EXPECT_FLOAT_EQ(VectorDotProduct(a, b), 4 - 10 + 18);
  EXPECT_EQ(VectorCrossProduct(XVector, YVector), ZVector);
  EXPECT_EQ(VectorCrossProduct(YVector, ZVector), XVector);
  EXPECT_FLOAT_EQ(VectorLength(TAffineVector{3, 4, 0}), 5);
  EXPECT_FLOAT_EQ(VectorDistance(a, TAffineVector{1, 2, 5}), 2);
  ExpectNear(VectorNormalize(TAffineVector{0, 3, 4}), {0, 0.6f, 0.8f});
  // A zero vector has no direction and comes back as it is, without a division by its length.
  EXPECT_EQ(VectorNormalize(NullVector), NullVector);
  // TVector: measures on X, Y, Z only, W kept by normalisation.
  EXPECT_FLOAT_EQ(VectorLength(TVector{3, 4, 0, 100}), 5);
  // The length is 2, from Z alone; W is neither measured nor divided.
  const TVector n = VectorNormalize(TVector{0, 0, 2, 7});
  EXPECT_EQ(n, (TVector{0, 0, 1, 7}));
  EXPECT_NEAR(VectorAngle(XVector, YVector), kPi / 2, 1e-6f);
}

TEST(VectorGeometry, RotationRowLayouts) {
  const float a = 0.4f, c = std::cos(a), s = std::sin(a);
  EXPECT_EQ(CreateRotationMatrixX(a),
            (TMatrix{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}}));
  EXPECT_EQ(CreateRotationMatrixY(a),
            (TMatrix{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}}));
  EXPECT_EQ(CreateRotationMatrixZ(a),
            (TMatrix{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}));
  // Angle-axis agrees with the elementary rotations on their axes.
  ExpectMatrixNear(CreateRotationMatrix(XVector, a), CreateRotationMatrixX(a));
  ExpectMatrixNear(CreateRotationMatrix(YVector, a), CreateRotationMatrixY(a));
  ExpectMatrixNear(CreateRotationMatrix(ZVector, a), CreateRotationMatrixZ(a));
  // A zero axis defines no rotation, so the result is the identity whatever the angle.
  EXPECT_EQ(CreateRotationMatrix(NullVector, a), IdentityHmgMatrix);
}

TEST(VectorGeometry, TransformAndMultiplyOrder) {
  // Row vectors: the left factor applies first.
  const TMatrix m =
      MatrixMultiply(CreateScaleMatrix({2, 2, 2}), CreateTranslationMatrix({1, 0, 0}));
  // (1,1,1) doubles to (2,2,2), then moves to (3,2,2). With the factors swapped it would be
  // (4,2,2).
  ExpectNear(VectorTransform(TAffineVector{1, 1, 1}, m), {3, 2, 2});
  ExpectNear(VectorTransform(TAffineVector{0, 1, 0}, CreateRotationMatrixX(kPi / 2)), {0, 0, 1});
  // VectorRotate leaves out the translation row but still applies the scale in the upper 3x3 part.
  ExpectNear(VectorRotate(TAffineVector{1, 1, 1}, m), {2, 2, 2});
  const TVector v = VectorTransform(TVector{1, 1, 1, 0}, m);  // W = 0: no translation
  EXPECT_EQ(v, (TVector{2, 2, 2, 0}));
}

TEST(VectorGeometry, InverseTimesMatrixIsIdentity) {
  // Besides rotations and scales, the cases hold a reflection, whose determinant is negative, and
  // a matrix with a filled last column, which an inverse written only for affine matrices would
  // get wrong.
  const std::vector<TMatrix> cases = {
      IdentityHmgMatrix,
      Compose({1, 1, 1}, {0.3f, -0.2f, 1.1f}, {5, -7, 2}),
      Compose({2, 0.5f, 3}, {1.0f, 0.7f, -2.5f}, {-1, 0, 100}),
      Compose({-1, 1, 1}, {0, 0, 0.5f}, {0, 0, 0}),
      {{{1, 2, 3, 0.1f}, {0, 1, 4, 0.2f}, {5, 6, 0, 0.3f}, {1, 1, 1, 2}}},
  };
  for (const TMatrix& m : cases) {
    // InvertMatrix works in place, so the original is kept for the products below.
    TMatrix inv = m;
    ASSERT_TRUE(InvertMatrix(inv));
    ExpectMatrixNear(MatrixMultiply(inv, m), IdentityHmgMatrix, 1e-4f);
    ExpectMatrixNear(MatrixMultiply(m, inv), IdentityHmgMatrix, 1e-4f);
    EXPECT_NEAR(MatrixDeterminant(m) * MatrixDeterminant(inv), 1.0f, 1e-4f);
  }
}

TEST(VectorGeometry, SingularMatrixInvertsToIdentityAndReportsIt) {
  // A zero scale on Y makes the determinant 0. The failed call still overwrites its argument, with
  // the identity.
  TMatrix m = CreateScaleMatrix({1, 0, 1});
  EXPECT_FALSE(InvertMatrix(m));
  EXPECT_EQ(m, IdentityHmgMatrix);
  TMatrix nan = IdentityHmgMatrix;
  // Comparisons with NaN are false, so a check that only asks whether the determinant is too small
  // would let this matrix through.
  nan[0][0] = std::nanf("");
  EXPECT_FALSE(InvertMatrix(nan));
  EXPECT_EQ(MatrixInvert(TMatrix{}), IdentityHmgMatrix);
}

TEST(VectorGeometry, DeterminantAndTranspose) {
  EXPECT_FLOAT_EQ(MatrixDeterminant(CreateScaleMatrix({2, 3, 4})), 24);
  EXPECT_NEAR(MatrixDeterminant(CreateRotationMatrix({1, 2, 3}, 0.7f)), 1, 1e-6f);
  TMatrix m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  TransposeMatrix(m);
  EXPECT_EQ(m[0], (TVector{1, 5, 9, 13}));
  EXPECT_EQ(m[3], (TVector{4, 8, 12, 16}));
}

TEST(VectorGeometry, NormalizeMatrixRemovesScaleShearAndTranslation) {
  TMatrix m = Compose({2, 3, 4}, {0.3f, 0.2f, -0.4f}, {9, 9, 9});
  m[1] = VectorCombine(m[1], m[0], 1, 0.1f);  // some shear; row 1 keeps its direction
  // Taken before the call, which changes m in place. Row 1 is the one whose direction must
  // survive; the other rows are made perpendicular to it.
  const TAffineVector dir1 = VectorNormalize(AffineVectorMake(m[1]));
  NormalizeMatrix(m);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(VectorLength(m[i]), 1, 1e-5f);
    EXPECT_EQ(m[i][3], 0);
    for (int j = i + 1; j < 3; ++j) EXPECT_NEAR(VectorDotProduct(m[i], m[j]), 0, 1e-5f);
  }
  EXPECT_EQ(m[3], WHmgVector);
  ExpectNear(AffineVectorMake(m[1]), dir1);
  // Plus one, not minus one: the result is a rotation without a reflection.
  EXPECT_NEAR(MatrixDeterminant(m), 1, 1e-5f);
}

struct DecomposeCase {
  TAffineVector Scale, Angles, Pos;
};

TEST(VectorGeometry, DecomposeOfComposedMatricesGivesTheParts) {
  // The Y angles stay between -pi/2 and pi/2. Beyond that the same rotation has another set of
  // angles, and comparing angle by angle could fail on a correct result.
  const std::vector<DecomposeCase> cases = {
      {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
      {{1, 1, 1}, {0.3f, -0.2f, 1.1f}, {1, 2, 3}},
      {{2, 3, 0.5f}, {-1.2f, 0.9f, 2.5f}, {-4, 0, 8}},
      {{-2, -2, -2}, {0.1f, 0.2f, 0.3f}, {0, 0, 0}},  // reflection comes out as negative scales
  };
  for (const auto& c : cases) {
    TTransformations t{};
    ASSERT_TRUE(MatrixDecompose(Compose(c.Scale, c.Angles, c.Pos), t));
    ExpectNear({t[ttScaleX], t[ttScaleY], t[ttScaleZ]}, c.Scale);
    ExpectNear({t[ttRotateX], t[ttRotateY], t[ttRotateZ]}, c.Angles);
    ExpectNear({t[ttTranslateX], t[ttTranslateY], t[ttTranslateZ]}, c.Pos);
    ExpectNear({t[ttShearXY], t[ttShearXZ], t[ttShearYZ]}, {0, 0, 0});
  }
}

TEST(VectorGeometry, DecomposeGimbalLockAndFailures) {
  TTransformations t{};
  // A quarter turn about Y lines up the X and Z axes of rotation, so only a combination of those
  // two angles is determined.
  ASSERT_TRUE(MatrixDecompose(Compose({1, 1, 1}, {0.5f, kPi / 2, 0}, {0, 0, 0}), t));
  // Whatever the split of X and Z, the angles must rebuild the matrix.
  ExpectMatrixNear(Compose({1, 1, 1}, {t[ttRotateX], t[ttRotateY], t[ttRotateZ]}, {0, 0, 0}),
                   Compose({1, 1, 1}, {0.5f, kPi / 2, 0}, {0, 0, 0}), 1e-3f);

  TTransformations untouched{};
  // A marker value shows that failed calls leave the output alone.
  untouched.fill(42);
  TMatrix zeroW = IdentityHmgMatrix;
  // The decomposition divides by this element, so zero must be refused; the flat scale below is
  // refused because it is singular.
  zeroW[3][3] = 0;
  EXPECT_FALSE(MatrixDecompose(zeroW, untouched));
  EXPECT_FALSE(MatrixDecompose(CreateScaleMatrix({1, 1, 0}), untouched));
  EXPECT_EQ(untouched[0], 42);
}

TEST(VectorGeometry, DecomposeSplitsOffPerspective) {
  TMatrix m = Compose({2, 2, 2}, {0, 0, 0}, {1, 0, 0});
  // Row 0 is now (2, 0, 0, 0.5) and row 3 is (1, 0, 0, 1), which gives px = 0.5 / 2 = 0.25 and pw
  // = 1 - 0.25 = 0.75.
  m[0][3] = 0.5f;
  TTransformations t{};
  ASSERT_TRUE(MatrixDecompose(m, t));
  // M = (M without its last column) x (identity with last column p): 2 px = 0.5, px + pw = 1.
  EXPECT_NEAR(t[ttPerspectiveX], 0.25f, 1e-6f);
  EXPECT_NEAR(t[ttPerspectiveY], 0, 1e-6f);
  EXPECT_NEAR(t[ttPerspectiveZ], 0, 1e-6f);
  EXPECT_NEAR(t[ttPerspectiveW], 0.75f, 1e-6f);
  ExpectNear({t[ttScaleX], t[ttScaleY], t[ttScaleZ]}, {2, 2, 2});
  ExpectNear({t[ttTranslateX], t[ttTranslateY], t[ttTranslateZ]}, {1, 0, 0});
}

TEST(VectorGeometry, DecomposeDividesByW) {
  TMatrix m = Compose({1, 1, 1}, {0.2f, 0.1f, 0}, {1, 2, 3});
  // Every element doubles, the corner [3][3] included, so dividing by that corner gives back the
  // original scale and position.
  ScaleMatrix(m, 2);
  TTransformations t{};
  ASSERT_TRUE(MatrixDecompose(m, t));
  ExpectNear({t[ttScaleX], t[ttScaleY], t[ttScaleZ]}, {1, 1, 1});
  ExpectNear({t[ttTranslateX], t[ttTranslateY], t[ttTranslateZ]}, {1, 2, 3});
}

TEST(VectorGeometry, QuaternionMatrixRoundTrip) {
  // Angle-axis cases include the fallback branches of the trace method (angles near pi).
  const std::vector<std::pair<float, TAffineVector>> cases = {
      {0, {1, 0, 0}},    {0.5f, {1, 0, 0}},  {kPi, {1, 0, 0}},
      {kPi, {0, 1, 0}},  {kPi, {0, 0, 1}},   {kPi, {1, 1, 0}},
      {2.9f, {0, 1, 1}}, {-1.3f, {1, 2, 3}}, {3.1f, {-1, 0.2f, 5}},
  };
  for (const auto& [angle, axis] : cases) {
    // Several axes, such as {1, 1, 0}, are not of unit length; the angle alone must set the amount
    // of rotation.
    const TQuaternion q = QuaternionFromAngleAxis(angle, axis);
    const TMatrix m = QuaternionToMatrix(q);
    ExpectMatrixNear(m, CreateRotationMatrix(axis, angle));
    // Compared up to sign, since a quaternion rebuilt from a matrix may come back as -q, above all
    // near pi, where the real part is close to 0.
    ExpectSameRotation(QuaternionFromMatrix(m), q);
    const TAffineVector p{0.3f, -2, 1.5f};
    ExpectNear(VectorRotate(p, q), VectorTransform(p, m));
  }
}

TEST(VectorGeometry, QuaternionMultiplyAndEulerFollowMatrixOrder) {
  // Quaternion products run opposite to matrix products: the right factor applies first, so
  // QuaternionMultiply(b, a) matches the matrix of a times the matrix of b.
  const TQuaternion a = QuaternionFromAngleAxis(0.7f, {1, 2, 0});
  const TQuaternion b = QuaternionFromAngleAxis(-1.1f, {0, 1, 3});
  // a first, then b.
  ExpectMatrixNear(QuaternionToMatrix(QuaternionMultiply(b, a)),
                   MatrixMultiply(QuaternionToMatrix(a), QuaternionToMatrix(b)));
  ExpectMatrixNear(QuaternionToMatrix(QuaternionFromEuler(0.3f, -0.2f, 1.1f)),
                   Compose({1, 1, 1}, {0.3f, -0.2f, 1.1f}, {0, 0, 0}));
}

TEST(VectorGeometry, SlerpEndpointsMidpointAndShorterArc) {
  // Both turn about Z, so the blend is linear in the angle: halfway between 0.2 and 1.4 is 0.8.
  const TQuaternion a = QuaternionFromAngleAxis(0.2f, ZVector);
  const TQuaternion b = QuaternionFromAngleAxis(1.4f, ZVector);
  ExpectSameRotation(QuaternionSlerp(a, b, 0), a);
  ExpectSameRotation(QuaternionSlerp(a, b, 1), b);
  ExpectSameRotation(QuaternionSlerp(a, b, 0.5f), QuaternionFromAngleAxis(0.8f, ZVector));
  EXPECT_NEAR(QuaternionMagnitude(QuaternionSlerp(a, b, 0.3f)), 1, 1e-6f);
  // -b is the same rotation: the shorter arc gives the same midpoint.
  const TQuaternion negB{VectorNegate(b.ImagPart), -b.RealPart};
  // The dot product of a and -b is -cos(0.6), about -0.83. Unless one of them is negated, the
  // blend takes the long way round.
  ExpectSameRotation(QuaternionSlerp(a, negB, 0.5f), QuaternionFromAngleAxis(0.8f, ZVector));
  // Nearly equal: the linear blend, no NaN.
  const TQuaternion c = QuaternionFromAngleAxis(0.2f + 1e-6f, ZVector);
  // The sine of the angle between them is almost 0, and the usual slerp formula divides by it.
  const TQuaternion mid = QuaternionSlerp(a, c, 0.5f);
  EXPECT_FALSE(std::isnan(mid.RealPart));
  ExpectSameRotation(mid, a);
  ExpectSameRotation(QuaternionSlerp(a, a, 0.7f), a);
}

TEST(VectorGeometry, NormalizeQuaternionOfZeroIsIdentity) {
  TQuaternion q{{0, 0, 0}, 0};
  NormalizeQuaternion(q);
  EXPECT_EQ(q, IdentityQuaternion);
}

TEST(VectorGeometry, PlanesEvaluateSignedDistance) {
  // The points' order sets the side: (1,0,0) x (0,1,0) is +Z, so points above the plane get
  // positive distances.
  const THmgPlane p = PlaneMake({0, 0, 0}, {1, 0, 0}, {0, 1, 0});  // z = 0, normal +Z
  EXPECT_FLOAT_EQ(PlaneEvaluatePoint(p, {5, 5, 2}), 2);
  // The plane z = 3 from a point and a normal; a point at z = 1 lies 2 behind it, hence -2.
  const THmgPlane q = PlaneMake({0, 0, 3}, ZVector);
  EXPECT_FLOAT_EQ(PlaneEvaluatePoint(q, {1, 1, 1}), -2);
}

}  // namespace
