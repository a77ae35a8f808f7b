/*
 * Checks every element of the identity matrix constant, row by row.
 */
#include "engine/vector_types.h"

#include <gtest/gtest.h>

TEST(VectorTypes, IdentityHasOnesOnTheDiagonal) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(IdentityHmgMatrix[r][c], r == c ? 1.0f : 0.0f);
}
