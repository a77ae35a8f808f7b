/*
 * Times copying one TMatrix.
 */
#include <benchmark/benchmark.h>

#include "engine/vector_types.h"

static void BM_MatrixCopy(benchmark::State& state) {
  TMatrix m = IdentityHmgMatrix;
  for (auto _ : state) {
    TMatrix n = m;
    // Without this the unused copy could be optimized away.
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_MatrixCopy);
