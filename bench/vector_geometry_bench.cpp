/*
 * Measures how fast points are transformed and a matrix is inverted. Points and matrix come from
 * fixed values and are built before the timed loop, so setup stays out of the timings and runs can
 * be compared. DoNotOptimize and ClobberMemory keep the compiler from dropping work whose results
 * nothing reads.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/vector_geometry.h"
#include "engine/vector_lists.h"

namespace {

constexpr int kPointCount = 1'000'000;

TAffineVectorList MakePoints() {
  TAffineVectorList points;
  points.SetCapacity(kPointCount);
  uint32_t seed = 12345;
  // The top 24 bits of the seed fit a float exactly and scale to -100 up to, but not including,
  // 100: a shifted value of 8388608 gives 0.5 * 200 - 100 = 0.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f) * 200.0f - 100.0f;
  };
  for (int i = 0; i < kPointCount; ++i) points.Add(next(), next(), next());
  return points;
}

// Points are row vectors here, so the leftmost factor, the scale, acts first and the translation
// last.
TMatrix MakeMatrix() {
  TMatrix m = MatrixMultiply(CreateScaleMatrix({1.5f, 0.5f, 2}), CreateRotationMatrixX(0.3f));
  m = MatrixMultiply(m, CreateRotationMatrixY(-0.7f));
  m = MatrixMultiply(m, CreateRotationMatrixZ(1.1f));
  return MatrixMultiply(m, CreateTranslationMatrix({10, -5, 3}));
}

// A million points through VectorTransform into a second list (the display-mesh placement).
void BM_TransformMillionPoints(benchmark::State& state) {
  const TAffineVectorList points = MakePoints();
  const TMatrix m = MakeMatrix();
  std::vector<TAffineVector> out(points.Data.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = VectorTransform(points.Data[i], m);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_TransformMillionPoints)->Unit(benchmark::kMillisecond);

// The same in place through the list.
void BM_TransformMillionPointsInPlace(benchmark::State& state) {
  TAffineVectorList points = MakePoints();
  const TMatrix m = MakeMatrix();
  for (auto _ : state) {
    points.TransformAsPoints(m);
    benchmark::DoNotOptimize(points.List());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_TransformMillionPointsInPlace)->Unit(benchmark::kMillisecond);

void BM_InvertMatrix(benchmark::State& state) {
  const TMatrix m = MakeMatrix();
  for (auto _ : state) {
    // The inversion works in place, so each pass needs a fresh copy of the same matrix.
    TMatrix inv = m;
    benchmark::DoNotOptimize(InvertMatrix(inv));
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_InvertMatrix);

}  // namespace
