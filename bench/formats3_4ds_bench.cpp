// Reading generated DCX and 4DS files of 250,000 and 1,000,000 triangles: the reader alone,
// from the bytes in memory into the engine holder. items/s is triangles per second, which
// stays level when the time is linear.
//
// The DCX file holds ladders of 17,000 vertices (the most a head may hold), each drawn by one
// strip; the 4DS file holds visual blocks of one level of detail, a grid of 60,000 triangles
// each, under a parent block.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../tests/formats/game_model_test_files.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/dcx_file.h"
#include "formats/fourds_file.h"

namespace {

using namespace gamefiles;

constexpr int32_t kLadderVertices = 17000;
constexpr int64_t kLadderTriangles = kLadderVertices - 2;

std::vector<uint8_t> Dcx(int64_t triangles, int64_t& made) {
  TDcxHead ladder;
  std::vector<uint16_t> strip;
  for (int32_t i = 0; i < kLadderVertices; ++i) {
    const float x = static_cast<float>(i / 2) * 0.01f, y = static_cast<float>(i % 2);
    ladder.Vertices.push_back({x, y, 0.05f * std::sin(x), x, y});
    strip.push_back(static_cast<uint16_t>(i));
  }
  ladder.Words = DcxGroup(0, {strip});
  TDcxFile f;
  f.Textures = {{"skin.dds", 4, 4, 1, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0}}};
  const int64_t heads = (triangles + kLadderTriangles - 1) / kLadderTriangles;
  for (int64_t h = 0; h < heads; ++h) f.Meshes.push_back({"Mesh", {ladder}});
  made = heads * kLadderTriangles;
  return MakeDcx(f);
}

constexpr int kGridColumns = 150, kGridRows = 200;  // 60,000 triangles

std::vector<uint8_t> FourDs(int64_t triangles, int64_t& made) {
  T4dsLod lod;
  for (int y = 0; y <= kGridRows; ++y)
    for (int x = 0; x <= kGridColumns; ++x) {
      const float fx = x * 0.01f, fy = y * 0.01f;
      lod.Vertices.push_back(
          {fx, fy, 0.05f * std::sin(fx * 10) * std::cos(fy * 10), 0, 0, 1, fx, fy});
    }
  T4dsFaceGroup group;
  group.Material = 1;
  const int w = kGridColumns + 1;
  for (int y = 0; y < kGridRows; ++y)
    for (int x = 0; x < kGridColumns; ++x) {
      const auto a = static_cast<uint16_t>(y * w + x);
      const auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + w + 1),
                 d = static_cast<uint16_t>(a + w);
      group.Faces.push_back({a, b, c});
      group.Faces.push_back({a, c, d});
    }
  lod.Groups = {group};
  const int64_t perBlock = static_cast<int64_t>(group.Faces.size());
  const int64_t count = (triangles + perBlock - 1) / perBlock;
  T4dsMaterial material;
  material.Flags = 0x01800400;
  material.Names = {"WALL.BMP"};
  std::vector<std::vector<uint8_t>> blocks = {FourDsDummy({}, 0)};
  T4dsPlacement placed;
  placed.Rotation = {0.7071f, 0, 0, 0.7071f};
  for (int64_t i = 0; i < count; ++i) blocks.push_back(FourDsVisual(placed, 1, {lod}));
  made = count * perBlock;
  return MakeFourDs({material}, blocks);
}

template <class TFile>
void Read(benchmark::State& state, std::vector<uint8_t> (*make)(int64_t, int64_t&)) {
  int64_t triangles = 0;
  const std::vector<uint8_t> bytes = make(state.range(0), triangles);
  for (auto _ : state) {
    TGLMaterialLibrary library;
    TGLFreeForm holder;
    holder.MaterialLibrary = &library;
    TFile file(&holder);
    TBinaryReader r(bytes);
    file.LoadFromStream(r);
    benchmark::DoNotOptimize(holder.MeshObjects.Count());
  }
  state.SetItemsProcessed(state.iterations() * triangles);
}

void BM_ReadDcx(benchmark::State& state) {
  Read<TGLDCXVectorFile>(state, Dcx);
}
void BM_Read4ds(benchmark::State& state) {
  Read<TGL4DSVectorFile>(state, FourDs);
}

}  // namespace

BENCHMARK(BM_ReadDcx)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read4ds)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
