/*
 * Checks that an index is accepted just from zero up to size minus one, and that an element count
 * comes back for both vectors and strings.
 */
#include "engine/checked_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(CheckedIndex, ValidIndexIsInsideTheContainer) {
  const std::vector<int> three(3);
  struct Case {
    int64_t index;
    bool valid;
  };
  const std::vector<Case> cases = {
      {0, true},
      {2, true},
      {3, false},
      {-1, false},
      {std::numeric_limits<int32_t>::min(), false},
      // Wide indices are not cut to 32 bits first (2^32 would wrap to 0).
      {int64_t{1} << 32, false},
      {std::numeric_limits<int64_t>::max(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidIndex(three, c.index), c.valid) << c.index;
  // An empty container has no valid index, so even 0 is refused.
  EXPECT_FALSE(ValidIndex(std::vector<int>(), 0));
  EXPECT_EQ(Count(three), 3);
  EXPECT_EQ(Count(std::string("abcd")), 4);
}

}  // namespace
