#pragma once

// Growable arrays of the mesh code (edges, index lists, flag lists, point lists) and the few
// operations that keep them free of duplicates. Searches are linear from index 0 and the first
// match wins, so callers get stable indexes.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"

// An edge as a pair of point indexes.
struct TTwoInteger {
  int32_t First = 0;
  int32_t Second = 0;

  friend bool operator==(const TTwoInteger&, const TTwoInteger&) = default;
};

using TTwoIntegers = std::vector<TTwoInteger>;
using TIntegers = std::vector<int32_t>;
// One byte per flag: std::vector<bool> packs bits and hands out proxies instead of references.
using TBooleans = std::vector<uint8_t>;
using TAffineVectors = std::vector<TAffineVector>;

// Index of the pair (A, B) in Arr, appending it when absent. With Ordered the pair is taken as
// (smaller, larger), so (3, 1) and (1, 3) are one edge. With SkipEqual a pair A = B is refused:
// -1 and no change.
int32_t AddIntPairUnique(int32_t A, int32_t B, TTwoIntegers& Arr, bool Ordered, bool SkipEqual);

// Index of the first pair equal to (A, B), or to (smaller, larger) with Ordered; -1 when absent.
int32_t FindIntPair(int32_t A, int32_t B, const TTwoIntegers& Arr, bool Ordered);

// Exchanges two pairs; false (and no change) when either index is outside the array.
bool SwapIntPairs(int32_t Index1, int32_t Index2, TTwoIntegers& Arr);

// Appends Value and returns its index; with SkipMinusOne a Value of -1 is not appended and -1 is
// returned.
int32_t AddInteger(int32_t Value, TIntegers& Arr, bool SkipMinusOne);

// Index of the first point within Tolerance of (X, Y, Z) (Euclidean distance at most Tolerance;
// a Tolerance of exactly 0 asks for equal coordinates), appending the point when none matches.
// A negative or NaN Tolerance never matches.
int32_t FindOrAddAffineVector(TAffineVectors& Arr, float X, float Y, float Z, float Tolerance);
