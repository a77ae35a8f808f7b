#pragma once

// Byte-wise equality of plain values and of lists of them: a NaN equals itself and a negative
// zero differs from zero, as the bytes of a file or of a snapshot would.

#include <cstring>
#include <type_traits>
#include <vector>

template <class T>
bool SameBytes(const T& A, const T& B) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&A, &B, sizeof(T)) == 0;
}

template <class T>
bool SameArrayBytes(const std::vector<T>& A, const std::vector<T>& B) {
  static_assert(std::is_trivially_copyable_v<T>);
  return A.size() == B.size() &&
         (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(T)) == 0);
}
