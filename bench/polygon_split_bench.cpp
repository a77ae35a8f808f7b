// Splitting big polygons into triangles: 2,000 polygons of 1,023 corners each, as model files
// of CAD exports and outlines hold them. The routine the VRML and LightWave readers share, alone,
// on four shapes (convex, a wavy rosette, a comb, a spiral band), and a whole VRML 1.0 file of
// rosettes read into the engine holder. items/s is corners per second, which stays level when
// the time grows with the corners: the second size splits polygons of 16,383 corners, about as
// many corners in all.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "formats/vrml_file.h"

namespace {

constexpr int kPolygons = 2000;
constexpr int kCorners = 1023;
// Every run splits as many corners as 2,000 polygons of 1,023.
constexpr int64_t kAllCorners = int64_t{kPolygons} * kCorners;

using TOutline = std::vector<std::array<float, 2>>;

TOutline Round(int corners) {
  TOutline p;
  for (int k = 0; k < corners; ++k) {
    const double a = 2 * std::numbers::pi * k / corners;
    p.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
  }
  return p;
}

// A circle whose radius waves once for 11 corners: concave between the waves.
TOutline Rosette(int corners) {
  TOutline p;
  for (int k = 0; k < corners; ++k) {
    const double a = 2 * std::numbers::pi * k / corners, r = 1 + 0.2 * std::sin(corners / 11 * a);
    p.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
  }
  return p;
}

// Teeth of height 3 on a bar of height 1: four corners a tooth, three for the last.
TOutline Comb(int corners) {
  const int teeth = (corners - 2) / 4 + 1;
  TOutline p{{0, 0}, {2.0f * teeth - 1, 0}};
  for (int t = teeth - 1; t >= 0; --t) {
    const float x = 2.0f * t;
    if (t < teeth - 1) p.push_back({x + 1, 1});
    p.push_back({x + 1, 4});
    p.push_back({x, 4});
    if (t > 0) p.push_back({x, 1});
  }
  p.resize(static_cast<size_t>(corners));
  p.back() = {0, 4};
  return p;
}

// A band wound three times round, out along its outer edge and back along its inner one.
TOutline Spiral(int corners) {
  const int half = corners / 2;
  TOutline outer, inner;
  for (int k = 0; k <= half; ++k) {
    const double a = 6 * std::numbers::pi * k / half, r = 1 + a / (2 * std::numbers::pi);
    outer.push_back(
        {static_cast<float>((r + 0.4) * std::cos(a)), static_cast<float>((r + 0.4) * std::sin(a))});
    inner.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
  }
  outer.insert(outer.end(), inner.rbegin(), inner.rend());
  outer.resize(static_cast<size_t>(corners));
  return outer;
}

void Split(benchmark::State& state, TOutline (*shape)(int)) {
  const auto corners = static_cast<int>(state.range(0));
  const TOutline outline = shape(corners);
  // Every polygon on a plane of its own, tilted a little more than the one before.
  const auto count = static_cast<int>(kAllCorners / corners);
  std::vector<TAffineVectorList> polygons(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float tilt = 1.0f * i / count, c = std::cos(tilt), s = std::sin(tilt);
    for (const auto& p : outline) polygons[i].Add(p[0], c * p[1], s * p[1] + 0.01f * i);
  }
  std::vector<int32_t> indices(static_cast<size_t>(corners));
  for (int k = 0; k < corners; ++k) indices[k] = k;
  for (auto _ : state) {
    int64_t triangles = 0;
    for (const TAffineVectorList& p : polygons)
      triangles += TessellatePolygonCorners(p, indices).Count() / 3;
    if (triangles != int64_t{count} * (corners - 2)) state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * count * corners);
}

void BM_SplitRound(benchmark::State& state) {
  Split(state, Round);
}
void BM_SplitRosette(benchmark::State& state) {
  Split(state, Rosette);
}
void BM_SplitComb(benchmark::State& state) {
  Split(state, Comb);
}
void BM_SplitSpiral(benchmark::State& state) {
  Split(state, Spiral);
}

void Number(std::string& out, float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
  out.append(buf, r.ptr);
}

// One face set of rosettes side by side, each with its own corners.
std::vector<uint8_t> RosettesWrl() {
  const TOutline outline = Rosette(kCorners);
  std::string s = "#VRML V1.0 ascii\nSeparator {\n Coordinate3 { point [\n";
  for (int i = 0; i < kPolygons; ++i)
    for (const auto& p : outline) {
      Number(s, p[0] + 3.0f * static_cast<float>(i % 50));
      s += ' ';
      Number(s, p[1] + 3.0f * static_cast<float>(i / 50));
      s += " 0,\n";
    }
  s += "] }\n IndexedFaceSet { coordIndex [\n";
  for (int i = 0, c = 0; i < kPolygons; ++i) {
    for (int k = 0; k < kCorners; ++k, ++c) s += std::to_string(c) + ",";
    s += "-1,\n";
  }
  s += "] }\n}\n";
  return {s.begin(), s.end()};
}

void BM_ReadVrmlRosettes(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = RosettesWrl();
  for (auto _ : state) {
    TGLMaterialLibrary library;
    TGLFreeForm holder;
    holder.MaterialLibrary = &library;
    TGLVRMLVectorFile file(&holder);
    TBinaryReader r(bytes);
    file.LoadFromStream(r);
    if (holder.MeshObjects[0]->TriangleCount() != int64_t{kPolygons} * (kCorners - 2))
      state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * kPolygons * kCorners);
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

BENCHMARK(BM_SplitRound)->Arg(kCorners)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitRosette)->Arg(kCorners)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitComb)->Arg(kCorners)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitSpiral)->Arg(kCorners)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVrmlRosettes)->Unit(benchmark::kMillisecond);

}  // namespace
