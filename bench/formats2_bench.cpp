// Reading generated LightWave, Blitz 3D and VRML 1.0 files of 250,000 and 1,000,000 triangles
// (a wavy grid, two triangles per cell): the reader alone, from the bytes in memory into the
// engine holder. items/s is triangles per second, which stays level when the time is linear.
//
// The LightWave object smooths its corner normals (a smoothing angle of 1 rad), the Blitz 3D
// model has normals and texture coordinates, and the VRML file is welded and smoothed with the
// default crease angle.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../tests/formats/formats2_test_files.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/b3d_file.h"
#include "formats/lwo_file.h"
#include "formats/vrml_file.h"

namespace {

using namespace formats2files;

struct TGrid {
  int Columns = 0, Rows = 0;
  std::vector<std::array<float, 3>> Points;
  std::vector<std::array<int32_t, 3>> Triangles;
};

// A grid of about triangles / 2 cells, the last row cut so that the count is exact.
TGrid MakeGrid(int64_t triangles) {
  TGrid g;
  g.Columns = static_cast<int>(std::sqrt(static_cast<double>(triangles) / 2)) + 1;
  g.Rows = static_cast<int>((triangles / 2 + g.Columns - 1) / g.Columns);
  for (int y = 0; y <= g.Rows; ++y)
    for (int x = 0; x <= g.Columns; ++x)
      g.Points.push_back({x * 0.01f, y * 0.01f, 0.05f * std::sin(x * 0.1f) * std::cos(y * 0.1f)});
  const int w = g.Columns + 1;
  for (int y = 0; y < g.Rows && static_cast<int64_t>(g.Triangles.size()) < triangles; ++y)
    for (int x = 0; x < g.Columns && static_cast<int64_t>(g.Triangles.size()) < triangles; ++x) {
      const int32_t a = y * w + x, b = a + 1, c = a + w + 1, d = a + w;
      g.Triangles.push_back({a, b, c});
      if (static_cast<int64_t>(g.Triangles.size()) < triangles) g.Triangles.push_back({a, c, d});
    }
  return g;
}

std::vector<uint8_t> Lwo(const TGrid& g) {
  TLwoLayer layer{"Grid", g.Points};
  layer.Polygons.reserve(g.Triangles.size());
  for (const auto& t : g.Triangles)
    layer.Polygons.push_back(
        {{static_cast<uint32_t>(t[0]), static_cast<uint32_t>(t[1]), static_cast<uint32_t>(t[2])}});
  for (uint32_t i = 0; i < g.Points.size(); ++i)
    layer.UV.push_back({i, {g.Points[i][0], g.Points[i][1]}});
  TBytes sman;
  sman.F4(1);
  return MakeLwo({"Grid"}, {{"Grid", "", {{"SMAN", sman}}}}, {layer});
}

std::vector<uint8_t> B3d(const TGrid& g) {
  TBytes v = LE();
  v.I4(1).I4(1).I4(2);
  for (const auto& p : g.Points) v.Vec(p[0], p[1], p[2]).Vec(0, 0, 1).F4(p[0]).F4(p[1]);
  TBytes t = LE();
  t.I4(0);
  for (const auto& tri : g.Triangles) t.I4(tri[0]).I4(tri[1]).I4(tri[2]);
  TBytes mesh = LE();
  mesh.I4(0).Raw(B3dChunk("VRTS", v).B).Raw(B3dChunk("TRIS", t).B);
  TBytes node = B3dNodeFields("Grid");
  node.Raw(B3dChunk("MESH", mesh).B);
  TBytes brush = LE();
  brush.I4(0).Str("Grid").F4(1).F4(1).F4(1).F4(1).F4(0.5f).I4(0).I4(0);
  return B3dFile({B3dChunk("BRUS", brush), B3dChunk("NODE", node)});
}

void Number(std::string& out, float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  out.append(buf, r.ptr);
}

std::vector<uint8_t> Wrl(const TGrid& g) {
  std::string s = "#VRML V1.0 ascii\nSeparator {\n Material { diffuseColor 1 0 0 }\n";
  s += " Coordinate3 { point [\n";
  for (const auto& p : g.Points) {
    Number(s, p[0]);
    s += ' ';
    Number(s, p[1]);
    s += ' ';
    Number(s, p[2]);
    s += ",\n";
  }
  s += "] }\n IndexedFaceSet { coordIndex [\n";
  for (const auto& t : g.Triangles)
    s += std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]) +
         ", -1,\n";
  s += "] }\n}\n";
  return {s.begin(), s.end()};
}

template <class TFile>
void Read(benchmark::State& state, std::vector<uint8_t> (*make)(const TGrid&)) {
  static std::map<int64_t, std::vector<uint8_t>> files;
  const int64_t triangles = state.range(0);
  std::vector<uint8_t>& bytes = files[triangles];
  if (bytes.empty()) bytes = make(MakeGrid(triangles));
  for (auto _ : state) {
    TGLMaterialLibrary library;
    TGLFreeForm holder;
    holder.MaterialLibrary = &library;
    TFile file(&holder);
    TBinaryReader r(bytes);
    file.LoadFromStream(r);
    if (holder.MeshObjects[0]->TriangleCount() != triangles) state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * triangles);
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_ReadLwo(benchmark::State& state) {
  Read<TGLLWOVectorFile>(state, Lwo);
}
void BM_ReadB3d(benchmark::State& state) {
  Read<TGLB3DVectorFile>(state, B3d);
}
void BM_ReadVrml(benchmark::State& state) {
  Read<TGLVRMLVectorFile>(state, Wrl);
}

BENCHMARK(BM_ReadLwo)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadB3d)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVrml)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
