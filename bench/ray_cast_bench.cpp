// Ray-cast hierarchy over a million triangles: build time, and nearest hits of random rays
// through the mesh's bounds.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/ray_cast.h"
#include "engine/vector_geometry.h"

namespace {

// A wavy terrain grid of about a million triangles (n x n quads) plus a random
// cloud of small triangles above it, so that the tree sees both tidy and scattered input.
void MakeMesh(TAffineVectorList& v, TIntegerList& idx) {
  const int n = 680;  // 680^2 * 2 = 924,800 triangles
  v.SetCapacity((n + 1) * (n + 1) + 300000);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      v.Add(static_cast<float>(i), std::sin(i * 0.05f) * std::cos(j * 0.07f) * 10.0f,
            static_cast<float>(j));
  idx.SetCapacity(n * n * 6 + 300000);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      for (int k : {a, c, b, b, c, d}) idx.Add(k);
    }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> p(0, static_cast<float>(n)), h(12, 40), o(-1, 1);
  for (int t = 0; t < 75200; ++t) {
    const TAffineVector c{p(rng), h(rng), p(rng)};
    for (int k = 0; k < 3; ++k) idx.Add(v.Add(VectorAdd(c, TAffineVector{o(rng), o(rng), o(rng)})));
  }
}

void BM_RayCastBuild(benchmark::State& state) {
  TAffineVectorList v;
  TIntegerList idx;
  MakeMesh(v, idx);
  for (auto _ : state) {
    TRayCastMesh mesh;
    mesh.Build(v, idx);
    benchmark::DoNotOptimize(mesh.TriangleCount());
  }
  state.counters["triangles"] = static_cast<double>(idx.Count() / 3);
}
BENCHMARK(BM_RayCastBuild)->Unit(benchmark::kMillisecond);

void BM_RayCast100kRays(benchmark::State& state) {
  TAffineVectorList v;
  TIntegerList idx;
  MakeMesh(v, idx);
  TRayCastMesh mesh;
  mesh.Build(v, idx);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> p(0, 680), h(-20, 60);
  std::vector<std::pair<TAffineVector, TAffineVector>> rays;
  for (int r = 0; r < 100000; ++r) {
    const TAffineVector o{p(rng), 80, p(rng)};
    const TAffineVector t{p(rng), h(rng), p(rng)};
    rays.emplace_back(o, VectorSubtract(t, o));
  }
  int64_t hits = 0;
  for (auto _ : state) {
    for (const auto& [o, d] : rays) {
      TRayCastHit hit;
      hits += mesh.RayCast(o, d, hit) ? 1 : 0;
    }
  }
  state.counters["hit_ratio"] =
      static_cast<double>(hits) / (static_cast<double>(state.iterations()) * 100000.0);
  state.counters["rays_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 100000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RayCast100kRays)->Unit(benchmark::kMillisecond);

}  // namespace
