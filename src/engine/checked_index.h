#pragma once

// The model counts and indexes its arrays with int32_t, as the files store them. These give a
// container's size in that form and test an index against it, so that no caller mixes a signed
// index with an unsigned size by hand.

#include <cstdint>

template <class C>
requires requires(const C& c) {
  c.size();
}
int32_t Count(const C& c) {
  return static_cast<int32_t>(c.size());
}

// True when Index names an element of c; negative indices are not.
template <class C>
requires requires(const C& c) {
  c.size();
}
bool ValidIndex(const C& c, int64_t Index) {
  return Index >= 0 && static_cast<uint64_t>(Index) < static_cast<uint64_t>(c.size());
}
