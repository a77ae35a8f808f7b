#pragma once

// The engine's growable lists of vectors, texture points and numbers. Each is a thin wrapper
// over one std::vector, so the items stay contiguous (List() hands them to GL as they are).
// Indices and counts are 32-bit Integers; operator[] is unchecked, Items(), Insert, Delete
// and Exchange check the index and throw std::out_of_range.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/vector_types.h"

// Throws std::out_of_range naming what was indexed, the index and the count; the checked
// accessors of the engine's containers share it.
[[noreturn]] void IndexError(const char* what, int32_t index, int32_t count);

template <class T>
class TBaseList {
 public:
  using value_type = T;

  TBaseList() = default;
  TBaseList(std::initializer_list<T> items) : Data(items) {}

  int32_t Count() const { return static_cast<int32_t>(Data.size()); }
  // Grows with zero items or cuts the end off; a negative count empties the list.
  void SetCount(int32_t n) { Data.resize(n > 0 ? static_cast<std::size_t>(n) : 0); }
  int32_t Capacity() const { return static_cast<int32_t>(Data.capacity()); }
  // Reserves room; never drops items (a capacity below the count is ignored).
  void SetCapacity(int32_t n) {
    if (n > 0) Data.reserve(static_cast<std::size_t>(n));
  }
  bool Empty() const { return Data.empty(); }
  void Clear() { Data.clear(); }

  // Appends the item and returns its index.
  int32_t Add(const T& item) {
    Data.push_back(item);
    return Count() - 1;
  }
  void Add(const TBaseList& other) {
    Data.insert(Data.end(), other.Data.begin(), other.Data.end());
  }
  // Appends n zero items.
  void AddNulls(int32_t n) {
    if (n > 0) Data.resize(Data.size() + static_cast<std::size_t>(n));
  }
  // Inserts before index (0..Count; Count appends).
  void Insert(int32_t index, const T& item) {
    if (index < 0 || index > Count()) OutOfRange("Insert", index);
    // push_back and rotate rather than vector::insert, which trips a false -Wstringop-overflow
    // of GCC 12 at -O2.
    Data.push_back(item);
    std::rotate(Data.begin() + index, Data.end() - 1, Data.end());
  }
  void Delete(int32_t index) {
    Check("Delete", index);
    Data.erase(Data.begin() + index);
  }
  void Exchange(int32_t i, int32_t j) {
    Check("Exchange", i);
    Check("Exchange", j);
    std::swap(Data[static_cast<std::size_t>(i)], Data[static_cast<std::size_t>(j)]);
  }
  // Index of the first item equal to the given one, -1 when there is none.
  int32_t IndexOf(const T& item) const {
    for (std::size_t i = 0; i < Data.size(); ++i)
      if (Data[i] == item) return static_cast<int32_t>(i);
    return -1;
  }
  // Index of the first equal item, the item appended when absent.
  int32_t FindOrAdd(const T& item) {
    const int32_t i = IndexOf(item);
    return i >= 0 ? i : Add(item);
  }

  T& Items(int32_t index) {
    Check("Items", index);
    return Data[static_cast<std::size_t>(index)];
  }
  const T& Items(int32_t index) const {
    Check("Items", index);
    return Data[static_cast<std::size_t>(index)];
  }
  T& operator[](int32_t index) { return Data[static_cast<std::size_t>(index)]; }
  const T& operator[](int32_t index) const { return Data[static_cast<std::size_t>(index)]; }

  // The contiguous items (nullptr when empty) and their size in bytes.
  T* List() { return Data.data(); }
  const T* List() const { return Data.data(); }
  std::size_t DataSize() const { return Data.size() * sizeof(T); }

  auto begin() { return Data.begin(); }
  auto end() { return Data.end(); }
  auto begin() const { return Data.begin(); }
  auto end() const { return Data.end(); }

  friend bool operator==(const TBaseList& a, const TBaseList& b) { return a.Data == b.Data; }

  std::vector<T> Data;

 private:
  void Check(const char* what, int32_t index) const {
    if (index < 0 || index >= Count()) OutOfRange(what, index);
  }
  [[noreturn]] void OutOfRange(const char* what, int32_t index) const {
    throw std::out_of_range(std::string("List index out of bounds in ") + what + " (" +
                            std::to_string(index) + ", count " + std::to_string(Count()) + ")");
  }
};

class TAffineVectorList : public TBaseList<TAffineVector> {
 public:
  using TBaseList::Add;
  using TBaseList::TBaseList;
  int32_t Add(float x, float y, float z) { return Add(TAffineVector{x, y, z}); }
  // Moves every item by delta.
  void Translate(const TAffineVector& delta);
  // Multiplies every item by factor.
  void Scale(float factor);
  // Normalises every item (zero items stay zero).
  void Normalize();
  // Every item transformed as a point by the matrix.
  void TransformAsPoints(const TMatrix& m);
  // Every item transformed as a direction by the upper 3 x 3 part of the matrix.
  void TransformAsVectors(const TMatrix& m);
  TAffineVector Sum() const;
  // Component-wise bounds; both (0, 0, 0) for an empty list.
  void GetExtents(TAffineVector& min, TAffineVector& max) const;
};

class TVectorList : public TBaseList<TVector> {
 public:
  using TBaseList::Add;
  using TBaseList::TBaseList;
  int32_t Add(float x, float y, float z, float w) { return Add(TVector{x, y, z, w}); }
  int32_t Add(const TAffineVector& v, float w) { return Add(TVector{v[0], v[1], v[2], w}); }
};

class TTexPointList : public TBaseList<TTexPoint> {
 public:
  using TBaseList::Add;
  using TBaseList::TBaseList;
  int32_t Add(float s, float t) { return Add(TTexPoint{s, t}); }
};

class TIntegerList : public TBaseList<int32_t> {
 public:
  using TBaseList::Add;
  using TBaseList::TBaseList;
  // Appends count values: start, start + delta, ...
  void AddSerie(int32_t start, int32_t delta, int32_t count);
  // Adds delta to every item.
  void Offset(int32_t delta);
  int64_t Sum() const;
};

class TSingleList : public TBaseList<float> {
 public:
  using TBaseList::Add;
  using TBaseList::TBaseList;
  double Sum() const;
};
