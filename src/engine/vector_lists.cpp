#include "engine/vector_lists.h"

#include "engine/vector_geometry.h"

[[noreturn]] void IndexError(const char* what, int32_t index, int32_t count) {
  throw std::out_of_range(std::string(what) + " index out of bounds (" + std::to_string(index) +
                          ", count " + std::to_string(count) + ")");
}

void TAffineVectorList::Translate(const TAffineVector& delta) {
  for (auto& v : Data) v = VectorAdd(v, delta);
}

void TAffineVectorList::Scale(float factor) {
  for (auto& v : Data) v = VectorScale(v, factor);
}

void TAffineVectorList::Normalize() {
  for (auto& v : Data) NormalizeVector(v);
}

void TAffineVectorList::TransformAsPoints(const TMatrix& m) {
  for (auto& v : Data) v = VectorTransform(v, m);
}

void TAffineVectorList::TransformAsVectors(const TMatrix& m) {
  for (auto& v : Data) v = VectorRotate(v, m);
}

TAffineVector TAffineVectorList::Sum() const {
  TAffineVector s{0, 0, 0};
  for (const auto& v : Data) s = VectorAdd(s, v);
  return s;
}

void TAffineVectorList::GetExtents(TAffineVector& min, TAffineVector& max) const {
  if (Data.empty()) {
    min = max = NullVector;
    return;
  }
  min = max = Data.front();
  for (const auto& v : Data) {
    min = MinVector(min, v);
    max = MaxVector(max, v);
  }
}

void TIntegerList::AddSerie(int32_t start, int32_t delta, int32_t count) {
  if (count <= 0) return;
  Data.reserve(Data.size() + static_cast<std::size_t>(count));
  // Stepped in 64 bits: a long serie must not overflow the running value.
  int64_t v = start;
  for (int32_t i = 0; i < count; ++i, v += delta) Data.push_back(static_cast<int32_t>(v));
}

void TIntegerList::Offset(int32_t delta) {
  for (auto& v : Data) v = static_cast<int32_t>(static_cast<int64_t>(v) + delta);
}

int64_t TIntegerList::Sum() const {
  int64_t s = 0;
  for (int32_t v : Data) s += v;
  return s;
}

double TSingleList::Sum() const {
  double s = 0;
  for (float v : Data) s += v;
  return s;
}
