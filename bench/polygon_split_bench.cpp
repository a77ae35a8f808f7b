// Splitting big polygons into triangles: 2,000 polygons of 1,023 corners each, as model files
// of CAD exports and outlines hold them. The routine the VRML and LightWave readers share, alone,
// on four shapes (convex, a wavy rosette, a comb, a spiral band), and a whole VRML 1.0 file of
// rosettes read into the engine holder. items/s is corners per second, which stays level when
// the time grows with the corners: the second size splits polygons of 16,383 corners, about as
// many corners in all.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "../tests/formats/polygon_outlines.h"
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

using TOutline = polygonoutlines::TOutline;

TOutline Round(int corners) {
  return polygonoutlines::Regular(corners, 1);
}

TOutline Rosette(int corners) {
  return polygonoutlines::Rosette(corners, corners / 11);
}

// Teeth enough for the corners, the first tooth cut to a slope to end on the count.
TOutline Comb(int corners) {
  TOutline p = polygonoutlines::Comb((corners - 2) / 4 + 1);
  p.resize(static_cast<size_t>(corners));
  p.back() = {0, 4};
  return p;
}

// Three turns; the inner edge ends one corner short for an odd count.
TOutline Spiral(int corners) {
  TOutline p = polygonoutlines::Spiral(corners / 2, 3);
  p.resize(static_cast<size_t>(corners));
  return p;
}

void Split(benchmark::State& state, TOutline (*shape)(int)) {
  const auto corners = static_cast<int>(state.range(0));
  const TOutline outline = shape(corners);
  // Every polygon on a plane of its own, tilted a little more than the one before.
  const auto count = static_cast<int>(kAllCorners / corners);
  std::vector<TAffineVectorList> polygons(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float tilt = 1.0f * i / count, c = std::cos(tilt), s = std::sin(tilt);
    for (const auto& p : outline) {
      const auto x = static_cast<float>(p.X), y = static_cast<float>(p.Y);
      polygons[i].Add(x, c * y, s * y + 0.01f * i);
    }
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
      Number(s, static_cast<float>(p.X) + 3.0f * static_cast<float>(i % 50));
      s += ' ';
      Number(s, static_cast<float>(p.Y) + 3.0f * static_cast<float>(i / 50));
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
