/*
 * Builds splines from one value array per axis, with node k at parameter k, and samples them at
 * the nodes, between them and beyond both ends. The expected values come from properties of a
 * natural cubic spline, such as zero curvature at the ends, rather than from stored results. The
 * last test covers counts of one and zero and a missing fourth array.
 */
#include "engine/cubic_spline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SplineCase {
  const char* name;
  std::vector<float> values;
};

class CubicSplineTest : public testing::TestWithParam<SplineCase> {};

TEST_P(CubicSplineTest, InterpolatesNodesWithNaturalEnds) {
  const std::vector<float>& v = GetParam().values;
  const std::vector<float> zero(v.size(), 0.0f);
  // X and Z share the values while Y is all zero, so a mix-up between axes shows; Y must stay
  // exactly 0, with no tolerance.
  const TCubicSpline s(v, zero, v);
  const int32_t n = static_cast<int32_t>(v.size());
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_NEAR(s.SplineX(static_cast<float>(k)), v[static_cast<size_t>(k)], 1e-5f) << k;
    EXPECT_NEAR(s.SplineZ(static_cast<float>(k)), v[static_cast<size_t>(k)], 1e-5f) << k;
    EXPECT_EQ(s.SplineY(static_cast<float>(k)), 0.0f);
  }
  // The slope check at parameter 1 needs an inner node, which takes at least three nodes.
  if (n < 3) return;
  // Second derivative (by differences) vanishes at both ends.
  const float h = 1e-2f;
  auto second = [&](float t) {
    return (s.SplineX(t + h) - 2 * s.SplineX(t) + s.SplineX(t - h)) / (h * h);
  };
  // This also samples at -h, just before the first node, so it relies on the end piece being
  // continued there.
  EXPECT_NEAR(second(0.0f), 0.0f, 0.05f);
  EXPECT_NEAR(second(static_cast<float>(n - 1)), 0.0f, 0.05f);
  // The slope is continuous across an inner node and matches the difference quotient.
  EXPECT_NEAR(s.SplineSlope(0, 1.0f - 1e-4f), s.SplineSlope(0, 1.0f + 1e-4f), 1e-2f);
  EXPECT_NEAR(s.SplineSlopeVector(0.5f)[0], (s.SplineX(0.5f + h) - s.SplineX(0.5f - h)) / (2 * h),
              1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Nodes, CubicSplineTest,
                         testing::Values(SplineCase{"Two", {1, 3}}, SplineCase{"Three", {0, 2, 0}},
                                         SplineCase{"Five", {0, 1, 4, 2, -3}},
                                         SplineCase{"Ramp", {0, 1, 2, 3, 4, 5, 6}}),
                         [](const auto& info) { return info.param.name; });

TEST(CubicSpline, ExtrapolatesByContinuingTheEndPieces) {
  const std::vector<float> x{0, 1, 4, 2, -3};
  const TCubicSpline s(x, x, x);
  // Pieces are cubic: third differences of equally spaced samples are constant inside one piece,
  // so a sample beyond the end lies on the last piece.
  auto thirdDiffSmall = [&](float t, float h) {
    return (s.SplineX(t + 3 * h) - 3 * s.SplineX(t + 2 * h) + 3 * s.SplineX(t + h) - s.SplineX(t)) /
           (h * h * h);
  };
  // Samples 3.1 to 3.85 lie inside the last piece, between nodes 3 and 4, while 5 to 8 lie wholly
  // beyond it; equal results mean the same cubic.
  EXPECT_NEAR(thirdDiffSmall(3.1f, 0.25f), thirdDiffSmall(5.0f, 1.0f), 1e-2f);
  EXPECT_NEAR(thirdDiffSmall(-3.0f, 1.0f), thirdDiffSmall(0.1f, 0.25f), 1e-2f);
  // A ramp extends as a line.
  const std::vector<float> r{0, 1, 2, 3};
  const TCubicSpline line(r, r, r);
  EXPECT_NEAR(line.SplineX(-2.0f), -2.0f, 1e-5f);
  EXPECT_NEAR(line.SplineX(7.5f), 7.5f, 1e-4f);
  EXPECT_NEAR(line.SplineSlopeVector(10.0f)[1], 1.0f, 1e-5f);
}

TEST(CubicSpline, DegenerateCounts) {
  const float one[] = {5};
  // With one node the curve is that value at any parameter sampled, and its slope is zero.
  const TCubicSpline single(one, one, one, nullptr, 1);
  EXPECT_EQ(single.SplineAffineVector(3.0f), (TAffineVector{5, 5, 5}));
  EXPECT_EQ(single.SplineSlopeVector(0.0f), (TAffineVector{0, 0, 0}));
  EXPECT_EQ(single.SplineW(0.0f), 0.0f);
  // A count of zero wins over the arrays passed: the result is zero, not 5.
  const TCubicSpline none(one, one, one, one, 0);
  EXPECT_EQ(none.SplineVector(1.0f), (TVector{0, 0, 0, 0}));
  const float w[] = {1, 2, 3};
  const TCubicSpline noW(w, w, w, nullptr, 3);
  EXPECT_EQ(noW.SplineW(2.7f), 0.0f);
  EXPECT_NEAR(noW.SplineX(1.5f), 2.5f, 1e-6f);
}

}  // namespace
