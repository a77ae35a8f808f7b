// The rules of the work point's axes, saved frames and clipboard texts.
#include "app/work_point_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/vector_geometry.h"

namespace {

// Drops the fourth component, so the checks made through Row say nothing about a row's W.
TAffineVector Row(const TMatrix& M, size_t I) {
  return AffineVectorMake(M[I]);
}

// The default tolerance suits unit vectors. Angles in degrees are compared with 1e-3 instead,
// which is about 1.7e-5 radians.
void ExpectNear(const TAffineVector& A, const TAffineVector& B, float Tolerance = 1e-5f) {
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(A[I], B[I], Tolerance) << "component " << I;
}

// Unit rows at right angles, turning the right way.
void ExpectRotation(const TMatrix& M) {
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(VectorLength(Row(M, I)), 1, 1e-5f) << "row " << I;
  EXPECT_NEAR(VectorDotProduct(Row(M, 0), Row(M, 1)), 0, 1e-5f);
  EXPECT_NEAR(VectorDotProduct(Row(M, 1), Row(M, 2)), 0, 1e-5f);
  // X cross Y must give +Z. A mirrored frame also has unit rows at right angles and would pass the
  // checks above, but here its Z comes out negated.
  ExpectNear(VectorCrossProduct(Row(M, 0), Row(M, 1)), Row(M, 2));
  // Compared exactly, so a frame that still carries a position fails.
  EXPECT_EQ(M[3], (TVector{0, 0, 0, 1}));
}

TEST(WrapAngle, WholeTurnsGoAndTheHalfTurnFlips) {
  struct TCase {
    float In, Out;
  } const Cases[] = {
      {0, 0},
      {1.5f, 1.5f},
      // The 32-bit value of 180 degrees lies above pi and comes back just inside -pi.
      {static_cast<float>(180 * RadiansPerDegree), -3.1415925f},
      {static_cast<float>(-180 * RadiansPerDegree), 3.1415925f},
      // One and a half turns lose the whole turn and stay just inside pi.
      {static_cast<float>(540 * RadiansPerDegree), 3.1415925f},
      {7.0f, static_cast<float>(7.0L - 6.2831854820251465L)},
      {-7.0f, static_cast<float>(-7.0L + 6.2831854820251465L)},
  };
  // The comparison is exact. The expected values for 7 and -7 take off the 32-bit value of two pi,
  // not pi doubled in higher precision: 7 - 6.2831854820251465 gives about 0.7168145.
  for (const TCase& C : Cases) EXPECT_EQ(WrapAngle(C.In), C.Out) << C.In;
}

TEST(DegreesToRotation, WrapsOnlyWhenAsked) {
  // 180 degrees about X: the wrapped and the plain angle give the same turn.
  const TMatrix Wrapped = DegreesToRotation({180, 0, 0}, true);
  const TMatrix Plain = DegreesToRotation({180, 0, 0}, false);
  ExpectRotation(Wrapped);
  // Half a turn about X negates both Y and Z. One row is read from each matrix, so the two ways of
  // building it are both held to the same turn.
  ExpectNear(Row(Wrapped, 1), {0, -1, 0});
  ExpectNear(Row(Plain, 2), {0, 0, -1});
  EXPECT_EQ(DegreesToRotation({0, 0, 0}, true), IdentityHmgMatrix);
}

TEST(RotationDegrees, ReadsBackWhatDegreesToRotationBuilt) {
  // One rotation can be written with more than one set of three angles, so a case added here must
  // use the set that the decomposition itself returns.
  const TAffineVector Cases[] = {{10, 20, 30}, {-45, 5, 170}, {0, 0, -90}, {33, -60, 0}};
  for (const TAffineVector& D : Cases) {
    TAffineVector Back;
    ASSERT_TRUE(RotationDegrees(DegreesToRotation(D, false), Back));
    ExpectNear(Back, D, 1e-3f);
  }
  // Scale does not change the angles.
  TMatrix Scaled = DegreesToRotation({10, 20, 30}, false);
  // Row 3 is left out because it holds the position, not an axis.
  for (size_t I = 0; I < 3; ++I) Scaled[I] = VectorScale(Scaled[I], 3.5f);
  TAffineVector Back;
  ASSERT_TRUE(RotationDegrees(Scaled, Back));
  ExpectNear(Back, {10, 20, 30}, 1e-3f);
}

TEST(OrthonormalizedAxes, KeepsTheYRow) {
  TMatrix M = IdentityHmgMatrix;
  M[0] = {2, 0.5f, 0, 7};
  // Y is three units long and X leans 0.5 towards it. Y keeps its direction and shrinks to (0, 1,
  // 0), while X loses the leaning part and becomes (1, 0, 0). The position (5, 6, 7) has to vanish
  // too, since ExpectRotation demands a plain last row.
  M[1] = {0, 3, 0, 9};
  M[3] = {5, 6, 7, 1};
  const TMatrix R = OrthonormalizedAxes(M);
  ExpectRotation(R);
  ExpectNear(Row(R, 1), {0, 1, 0});
  ExpectNear(Row(R, 0), {1, 0, 0});
}

// Each command leaves an orthonormal, right-handed frame whose aligned axis is V (X and Y) or -V
// (Z), starting from turned frames and from frames where the first candidate is unusable.
TEST(AlignAxis, ChosenAxisFollowsTheDirection) {
  // The identity and the quarter turn about Y have axes along the world axes. Several directions
  // below are then parallel to an axis of the start frame, where a cross product of the two has no
  // length.
  const TMatrix Starts[] = {IdentityHmgMatrix, DegreesToRotation({30, -40, 75}, false),
                            DegreesToRotation({0, 90, 0}, false)};
  // The directions have unit length because the aligned row is compared with V itself.
  const TAffineVector Directions[] = {
      {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, VectorNormalize(TAffineVector{1, 2, -3})};
  for (const TMatrix& M : Starts) {
    for (const TAffineVector& V : Directions) {
      for (int32_t Axis = 0; Axis < 3; ++Axis) {
        SCOPED_TRACE(testing::Message()
                     << "axis " << Axis << " v " << V[0] << "," << V[1] << "," << V[2]);
        const TMatrix R = AlignAxis(M, Axis, V);
        ExpectRotation(R);
        ExpectNear(Row(R, static_cast<size_t>(Axis)), Axis == 2 ? VectorNegate(V) : V);
      }
    }
  }
}

TEST(AlignAxis, ZOnAFocusNormalAlongZPointsTheOtherWay) {
  const TMatrix R = AlignAxis(IdentityHmgMatrix, 2, {0, 0, 1});
  // Z becomes -V. With X kept, a right-handed frame needs Y = Z x X = (0, -1, 0), so the result is
  // half a turn about X.
  EXPECT_EQ(Row(R, 2), (TAffineVector{0, 0, -1}));
  EXPECT_EQ(Row(R, 0), (TAffineVector{1, 0, 0}));
}

TEST(QuarterTurn, RowsTurnAndFourTurnsComeBack) {
  const TMatrix M = DegreesToRotation({12, 34, 56}, false);
  const TAffineVector X = Row(M, 0), Y = Row(M, 1), Z = Row(M, 2);
  const TMatrix Rx = QuarterTurn(M, 0), Ry = QuarterTurn(M, 1), Rz = QuarterTurn(M, 2);
  EXPECT_EQ(Row(Rx, 0), X);
  EXPECT_EQ(Row(Rx, 1), Z);
  EXPECT_EQ(Row(Rx, 2), VectorNegate(Y));
  EXPECT_EQ(Row(Ry, 0), Z);
  EXPECT_EQ(Row(Ry, 2), VectorNegate(X));
  EXPECT_EQ(Row(Rz, 0), Y);
  EXPECT_EQ(Row(Rz, 1), VectorNegate(X));
  for (int32_t Axis = 0; Axis < 3; ++Axis) {
    TMatrix T = M;
    for (int I = 0; I < 4; ++I) T = QuarterTurn(T, Axis);
    // Exact equality holds when the rows are just swapped and negated. About X the pair (Y, Z)
    // runs through (Z, -Y), (-Y, -Z) and (-Z, Y) back to (Y, Z), with no rounding on the way.
    EXPECT_EQ(T, M) << Axis;
    ExpectRotation(QuarterTurn(M, Axis));
  }
}

TEST(LinePlaneIntersection, MeetsUnlessParallel) {
  TAffineVector Hit{9, 9, 9};
  // A line behind its start still meets the plane: only parallel lines miss.
  ASSERT_TRUE(LinePlaneIntersection({5, 1, 2}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, Hit));
  EXPECT_EQ(Hit, (TAffineVector{2, 1, 2}));
  // Neither the direction nor the normal has unit length here. The line reaches x = 3 after three
  // steps of (1, 1, 0), at (3, 3, 0).
  ASSERT_TRUE(LinePlaneIntersection({0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {2, 0, 0}, Hit));
  ExpectNear(Hit, {3, 3, 0});
  // Marker values show that a miss leaves the output untouched.
  Hit = {9, 9, 9};
  EXPECT_FALSE(LinePlaneIntersection({0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {1, 0, 0}, Hit));
  EXPECT_EQ(Hit, (TAffineVector{9, 9, 9}));
}

TEST(WorkPointMemory, DuplicatesKeepTheirLastPlace) {
  const TMatrix A = MakeWorkPointFrame(IdentityHmgMatrix, {1, 2, 3});
  const TMatrix B = MakeWorkPointFrame(DegreesToRotation({0, 0, 90}, false), {4, 5, 6});
  TWorkPointMemory M;
  M.AddToHistory(A);
  M.AddToHistory(B);
  M.AddToHistory(A);
  M.AddToHistory(A);
  // Adding to the history also stores the frame in MEM1.
  EXPECT_EQ(M.MEM1, A);
  // A, B, A, A shrinks to B, A: the last copy of A survives and the order of the rest is kept.
  M.RemoveDuplicates();
  ASSERT_EQ(M.History.size(), 2u);
  EXPECT_EQ(M.History[0], B);
  EXPECT_EQ(M.History[1], A);
}

TEST(WorkPointMemory, HistoryLinesNewestFirst) {
  TWorkPointMemory M;
  M.AddToHistory(MakeWorkPointFrame(IdentityHmgMatrix, {1, -2.5f, 0}));
  M.AddToHistory(MakeWorkPointFrame(DegreesToRotation({0, 0, 90}, false), {0.25f, 0, 3}));
  EXPECT_EQ(
      M.HistoryText(),
      "x:0.25000 y:0.00000 z:3.00000  Axis: 0.000\xC2\xB0, 0.000\xC2\xB0, 90.000\xC2\xB0\r\n"
      "x:1.00000 y:-2.50000 z:0.00000  Axis: 0.000\xC2\xB0, 0.000\xC2\xB0, 0.000\xC2\xB0\r\n");
  TMatrix F;
  ASSERT_TRUE(M.EntryOfLine(0, F));
  EXPECT_EQ(FramePosition(F), (TAffineVector{0.25f, 0, 3}));
  ASSERT_TRUE(M.EntryOfLine(1, F));
  EXPECT_EQ(FramePosition(F), (TAffineVector{1, -2.5f, 0}));
  EXPECT_FALSE(M.EntryOfLine(2, F));
  EXPECT_FALSE(M.EntryOfLine(-1, F));
  // A frame without a decomposition gets no axis text.
  TWorkPointMemory Flat;
  // The axis rows are all zero, so no angles can be read from them. The position and the two
  // spaces after it are still written.
  TMatrix Z{};
  Z[3] = {1, 2, 3, 1};
  Flat.AddToHistory(Z);
  EXPECT_EQ(Flat.HistoryText(), "x:1.00000 y:2.00000 z:3.00000  \r\n");
}

TEST(ParseClipboardVector, GoodAndBadTexts) {
  using E = TClipboardVectorError;
  // Length is checked on the raw text, padding included: "(1; 2; 3)" has 9 characters, so 61
  // spaces make 70, which passes, and 62 make 71, which does not. 1e39 is a well-formed number but
  // exceeds the 32-bit float range, hence NotFinite, while NAN is already refused as text.
  struct TCase {
    std::string Text;
    E Error;
    TAffineVector V;
  } const Cases[] = {
      {"(1; 2; 3)", E::None, {1, 2, 3}},
      {"  (-1.5; 2e2; .25)  ", E::None, {-1.5f, 200, 0.25f}},
      {"1; 2; 3)", E::None, {1, 2, 3}},
      {"(1;2)", E::Length, {}},
      {"", E::Length, {}},
      {"(1; 2; 3)" + std::string(62, ' '), E::Length, {}},
      {"(1; 2; 3)" + std::string(61, ' '), E::None, {1, 2, 3}},
      {"(1; 2; x)", E::NotVector, {}},
      // Only the first three parts are read.
      {"(1; 2; 3; 4)", E::None, {1, 2, 3}},
      {"(1; 2)   ", E::NotVector, {}},
      {"hello world", E::NotVector, {}},
      {"(1; NAN; 3)", E::NotVector, {}},
      {"(1e39; 0; 0)", E::NotFinite, {}},
  };
  for (const TCase& C : Cases) {
    // A refused text must leave the caller's vector as it was, which these starting values reveal.
    TAffineVector V{7, 8, 9};
    EXPECT_EQ(ParseClipboardVector(C.Text, V), C.Error) << '"' << C.Text << '"';
    if (C.Error == E::None) {
      EXPECT_EQ(V, C.V) << C.Text;
    } else {
      EXPECT_EQ(V, (TAffineVector{7, 8, 9})) << C.Text;
      EXPECT_FALSE(ClipboardVectorMessage(C.Error).empty());
    }
  }
}

TEST(PositionTexts, TwoDecimals) {
  EXPECT_EQ(UserPointPosText({1, -2.5f, 0.126f}), "Work point pos: 1.00 -2.50 0.13");
  EXPECT_EQ(FocusPosText({0, 10, -3.25f}), "Focus pos: 0.00 10.00 -3.25");
}

}  // namespace
