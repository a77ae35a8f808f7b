/*
 * Looks up, appends and swaps entries of index, edge and point arrays held by the caller. Adding
 * an edge or a point searches first and appends only when nothing matches, so existing indexes
 * stay valid. Each search scans the array, so building a large one entry by entry takes quadratic
 * time.
 */
#include "common/integer_arrays.h"

#include <cmath>
#include <utility>

#include "engine/checked_index.h"

namespace {

TTwoInteger MakePair(int32_t A, int32_t B, bool Ordered) {
  if (Ordered && B < A) return {B, A};
  return {A, B};
}

}  // namespace

int32_t AddIntPairUnique(int32_t A, int32_t B, TTwoIntegers& Arr, bool Ordered, bool SkipEqual) {
  if (SkipEqual && A == B) return -1;
  const int32_t Found = FindIntPair(A, B, Arr, Ordered);
  if (Found >= 0) return Found;
  Arr.push_back(MakePair(A, B, Ordered));
  return static_cast<int32_t>(Arr.size() - 1);
}

// Only the wanted pair is put in order, not the stored ones: a (3, 1) stored without Ordered is
// not found by an Ordered search. Use one setting per array.
int32_t FindIntPair(int32_t A, int32_t B, const TTwoIntegers& Arr, bool Ordered) {
  const TTwoInteger Wanted = MakePair(A, B, Ordered);
  for (size_t I = 0; I < Arr.size(); ++I)
    if (Arr[I] == Wanted) return static_cast<int32_t>(I);
  return -1;
}

bool SwapIntPairs(int32_t Index1, int32_t Index2, TTwoIntegers& Arr) {
  if (!ValidIndex(Arr, Index1) || !ValidIndex(Arr, Index2)) return false;
  std::swap(Arr[Index1], Arr[Index2]);
  return true;
}

int32_t AddInteger(int32_t Value, TIntegers& Arr, bool SkipMinusOne) {
  if (SkipMinusOne && Value == -1) return -1;
  Arr.push_back(Value);
  return static_cast<int32_t>(Arr.size() - 1);
}

int32_t FindOrAddAffineVector(TAffineVectors& Arr, float X, float Y, float Z, float Tolerance) {
  if (Tolerance == 0.0f) {
    for (size_t I = 0; I < Arr.size(); ++I)
      if (Arr[I][0] == X && Arr[I][1] == Y && Arr[I][2] == Z) return static_cast<int32_t>(I);
  } else if (Tolerance > 0.0f) {
    // Squared distances in double: no overflow for far-apart points, no rounding for float input.
    const double Limit = static_cast<double>(Tolerance) * Tolerance;
    // The first stored point in reach wins, not the nearest. With Tolerance 5, (3, 4, 0) matches a
    // stored (0, 0, 0), as 25 <= 25.
    for (size_t I = 0; I < Arr.size(); ++I) {
      const double DX = static_cast<double>(Arr[I][0]) - X;
      const double DY = static_cast<double>(Arr[I][1]) - Y;
      const double DZ = static_cast<double>(Arr[I][2]) - Z;
      if (DX * DX + DY * DY + DZ * DZ <= Limit) return static_cast<int32_t>(I);
    }
  }
  Arr.push_back({X, Y, Z});
  return static_cast<int32_t>(Arr.size() - 1);
}
