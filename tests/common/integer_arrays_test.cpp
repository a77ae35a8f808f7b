/*
 * Exercises helpers that treat plain arrays as small sets or lists of index pairs, integers and
 * points. The adding calls return the index of the entry found or appended, or -1 when the value
 * is refused, so results and array sizes are checked together. Pair lookups take a flag that
 * decides whether {2, 5} and {5, 2} are the same edge.
 */
#include "common/integer_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(IntegerArrays, OrderedPairsAreOneEdgeWhateverTheirOrder) {
  TTwoIntegers Arr;
  EXPECT_EQ(AddIntPairUnique(2, 5, Arr, true, false), 0);
  EXPECT_EQ(AddIntPairUnique(5, 2, Arr, true, false), 0);
  ASSERT_EQ(Arr.size(), 1u);
  EXPECT_EQ(Arr[0], (TTwoInteger{2, 5}));

  // Stored smaller first even when the first call gives the larger first.
  EXPECT_EQ(AddIntPairUnique(9, 7, Arr, true, false), 1);
  EXPECT_EQ(Arr[1], (TTwoInteger{7, 9}));
}

TEST(IntegerArrays, UnorderedPairsKeepTheirOrder) {
  TTwoIntegers Arr;
  EXPECT_EQ(AddIntPairUnique(2, 5, Arr, false, false), 0);
  // With the flag off, the reversed pair is a new entry, stored as given; the repeat of (2, 5)
  // below still finds index 0.
  EXPECT_EQ(AddIntPairUnique(5, 2, Arr, false, false), 1);
  EXPECT_EQ(AddIntPairUnique(2, 5, Arr, false, false), 0);
  ASSERT_EQ(Arr.size(), 2u);
  EXPECT_EQ(Arr[1], (TTwoInteger{5, 2}));
}

TEST(IntegerArrays, SkipEqualRefusesDegenerateEdges) {
  TTwoIntegers Arr{{1, 2}};
  // Refusal returns -1 and leaves the array alone. The same pair goes in at index 1 once the last
  // flag is off.
  EXPECT_EQ(AddIntPairUnique(4, 4, Arr, true, true), -1);
  EXPECT_EQ(Arr.size(), 1u);
  EXPECT_EQ(AddIntPairUnique(4, 4, Arr, true, false), 1);
  EXPECT_EQ(Arr[1], (TTwoInteger{4, 4}));
}

TEST(IntegerArrays, FindIntPair) {
  const TTwoIntegers Arr{{0, 1}, {2, 5}, {2, 5}};
  // The lowest index wins among duplicates: {2, 5} sits at 1 and 2.
  EXPECT_EQ(FindIntPair(5, 2, Arr, true), 1);
  EXPECT_EQ(FindIntPair(5, 2, Arr, false), -1);
  EXPECT_EQ(FindIntPair(2, 5, Arr, false), 1);
  EXPECT_EQ(FindIntPair(0, 0, TTwoIntegers{}, true), -1);
}

TEST(IntegerArrays, SwapIntPairs) {
  TTwoIntegers Arr{{1, 2}, {3, 4}, {5, 6}};
  const TTwoIntegers Before = Arr;
  struct Case {
    int32_t I1, I2;
  };
  for (const Case C : {Case{3, 0}, Case{0, 3}, Case{-1, 0}, Case{0, -1},
                       Case{std::numeric_limits<int32_t>::min(), 1}}) {
    // One bad index is enough to refuse the swap, in either position, and nothing may be changed
    // before both have been checked.
    EXPECT_FALSE(SwapIntPairs(C.I1, C.I2, Arr)) << C.I1 << ", " << C.I2;
    EXPECT_EQ(Arr, Before);
  }
  // Swapping an entry with itself counts as success, so the result tells valid indices, not a
  // changed array.
  EXPECT_TRUE(SwapIntPairs(1, 1, Arr));
  EXPECT_EQ(Arr, Before);
  EXPECT_TRUE(SwapIntPairs(0, 2, Arr));
  EXPECT_EQ(Arr, (TTwoIntegers{{5, 6}, {3, 4}, {1, 2}}));
}

TEST(IntegerArrays, AddInteger) {
  TIntegers Arr;
  // The flag refuses -1 here; without it -1 is stored like other values.
  EXPECT_EQ(AddInteger(-1, Arr, true), -1);
  EXPECT_TRUE(Arr.empty());
  EXPECT_EQ(AddInteger(-1, Arr, false), 0);
  EXPECT_EQ(AddInteger(7, Arr, true), 1);
  EXPECT_EQ(AddInteger(7, Arr, true), 2);  // no uniqueness: index lists may repeat
  EXPECT_EQ(Arr, (TIntegers{-1, 7, 7}));
}

TEST(IntegerArrays, FindOrAddAffineVector) {
  const float Next1 = std::nextafter(1.0f, 2.0f);  // differs in the last bit only
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* Name;
    TAffineVector Point;
    float Tolerance;
    int32_t Index;  // expected result; the array holds {1,2,3} and {10,0,0} beforehand
  };
  const Case Cases[] = {
      {"within tolerance", {1.005f, 2, 3}, 0.01f, 0},
      {"exactly equal, tolerance 0", {10, 0, 0}, 0.0f, 1},
      {"last bit differs, tolerance 0", {Next1, 2, 3}, 0.0f, 2},
      {"distance uses all three axes", {1.008f, 2.008f, 3.008f}, 0.01f, 2},
      {"negative tolerance never matches", {1, 2, 3}, -1.0f, 2},
      {"NaN tolerance never matches", {1, 2, 3}, NaN, 2},
      {"first match wins", {5.5f, 0, 0}, 10.0f, 0},
  };
  for (const Case& C : Cases) {
    // Each case needs a fresh array, since a miss appends to it.
    TAffineVectors Arr{{1, 2, 3}, {10, 0, 0}};
    // An offset of 0.008 on each axis is about 0.0139 away, beyond 0.01, though no single axis is.
    // For {5.5, 0, 0} entry 0 is about 5.8 away and entry 1 only 4.5, yet 0 is returned: the
    // search takes the first match, not the nearest.
    EXPECT_EQ(FindOrAddAffineVector(Arr, C.Point[0], C.Point[1], C.Point[2], C.Tolerance), C.Index)
        << C.Name;
    EXPECT_EQ(Arr.size(), C.Index == 2 ? 3u : 2u) << C.Name;
    if (C.Index == 2) {
      EXPECT_EQ(Arr[2], C.Point) << C.Name;
    }
  }
}

TEST(IntegerArrays, FindOrAddAffineVectorAppendsNaNPointsEveryTime) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  TAffineVectors Arr;
  EXPECT_EQ(FindOrAddAffineVector(Arr, NaN, 0, 0, 0.0f), 0);
  // Comparisons with NaN are false, so even an identical NaN point is not found and the array
  // grows with each call.
  EXPECT_EQ(FindOrAddAffineVector(Arr, NaN, 0, 0, 0.0f), 1);
  EXPECT_EQ(FindOrAddAffineVector(Arr, NaN, 0, 0, 1.0f), 2);
}

}  // namespace
