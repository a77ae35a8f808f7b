#include "engine/random_generator.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(RandomGenerator, RangesAndSeeding) {
  SetRandomSeed(7);
  const double First = Random();
  SetRandomSeed(7);
  EXPECT_EQ(Random(), First);

  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  std::array<int, 6> Hits{};
  for (int I = 0; I < 6000; ++I) {
    const int32_t R = Random(6);
    ASSERT_GE(R, 0);
    ASSERT_LT(R, 6);
    ++Hits[R];
    const double D = Random();
    ASSERT_GE(D, 0.0);
    ASSERT_LT(D, 1.0);
  }
  for (int H : Hits) EXPECT_GT(H, 800);  // roughly uniform
  EXPECT_LT(Random(2147483647), 2147483647);
}

}  // namespace
