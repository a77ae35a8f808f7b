// Reading generated Quake 1 maps, DFF models and ANI animations from the bytes in memory:
// - a map of 25,000 and 100,000 triangular faces over a grid, with 64 textures of 256 x 256
//   (read and appended to a model, pictures made through the palette);
// - a DFF geometry of 250,000 and 1,000,000 triangles in one split;
// - an ANI animation of 100 bones with 2,500 and 10,000 keys each, read onto a skeleton of 100
//   bones (one frame per key, every bone's pose found among its keys).
// items/s is faces, triangles or keys per second, which stays level when the time is linear.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "../tests/formats/bsp_dff_cir_files.h"
#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/cir_ani_file.h"
#include "formats/dff_file.h"
#include "formats/q1bsp_file.h"

namespace {

using namespace gamefiles;

// The bytes Make gives for Count, made once per count.
const std::vector<uint8_t>& Cached(int64_t Count, std::vector<uint8_t> (*Make)(int64_t)) {
  // The maker is part of the key, so makers asked for the same count keep separate bytes. The map
  // is static because the library may call a benchmark function several times while it settles the
  // number of iterations.
  static std::map<std::pair<std::vector<uint8_t> (*)(int64_t), int64_t>, std::vector<uint8_t>>
      Files;
  std::vector<uint8_t>& Bytes = Files[{Make, Count}];
  // An empty entry means not made yet. The returned reference stays valid, since later insertions
  // into a std::map do not move its elements.
  if (Bytes.empty()) Bytes = Make(Count);
  return Bytes;
}

// Side of a square grid of cells holding at least Triangles / 2 cells.
int GridSide(int64_t Triangles) {
  // Rounding up keeps the grid from being too small: 25,000 triangles give sqrt(12,500) = 111.8,
  // so 112 cells a side with room for 25,088. The callers cut off the surplus.
  return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Triangles) / 2)));
}

std::vector<uint8_t> BenchMap(int64_t Faces) {
  TBspLayout Layout;
  const int Side = GridSide(Faces);
  for (int y = 0; y <= Side; ++y)
    for (int x = 0; x <= Side; ++x)
      Layout.Vertices.push_back({x * 16.0f, y * 16.0f, 8 * std::sin(x * 0.1f)});
  // Entry 0 is a filler: a surface edge gives its direction by its sign, which 0 cannot carry, so
  // the real edges start at 1.
  Layout.Edges.push_back({0, 0});
  const int W = Side + 1;
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) {
      const int a = y * W + x, b = a + 1, c = a + W + 1, d = a + W;
      for (const auto& T : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}}) {
        // Leaves only the loop over the cell's two triangles; the remaining cells are still
        // visited but add nothing.
        if (static_cast<int64_t>(Layout.Faces.size()) >= Faces) break;
        const auto First = static_cast<int32_t>(Layout.SurfEdges.size());
        for (int k = 0; k < 3; ++k) {
          // Each face gets its own three edges, the last leading back to its first corner, so none
          // is shared or walked backwards. 16-bit vertex numbers suffice: 100,000 faces need 225 x
          // 225 = 50,625 vertices.
          Layout.Edges.push_back(
              {static_cast<uint16_t>(T[k]), static_cast<uint16_t>(T[(k + 1) % 3])});
          Layout.SurfEdges.push_back(static_cast<int32_t>(Layout.Edges.size() - 1));
        }
        Layout.Faces.push_back({First, 3, static_cast<int16_t>(Layout.Faces.size() % 64)});
      }
    }
  for (int t = 0; t < 64; ++t) {
    Layout.TexInfos.push_back({{1, 0, 0, 0}, {0, 1, 0, 0}, t});
    TBspTexture Tex{"tex" + std::to_string(t), 256, 256};
    Tex.Pixels.resize(256 * 256);
    // The cast wraps at 256: i = 40 and t = 3 give 283, stored as 27.
    for (size_t i = 0; i < Tex.Pixels.size(); ++i) Tex.Pixels[i] = static_cast<uint8_t>(i * 7 + t);
    Layout.Textures.push_back(std::move(Tex));
  }
  return MakeBsp(Layout);
}

void BM_ReadBsp(benchmark::State& State) {
  const int64_t Faces = State.range(0);
  const std::vector<uint8_t>& Bytes = Cached(Faces, BenchMap);
  for (auto _ : State) {
    TGLMaterialLibrary Library;
    TQ1BSP Bsp;
    TBinaryReader Reader(Bytes);
    if (!Bsp.LoadFromStream(Reader, Library)) State.SkipWithError("refused");
    TMeshAs Meshes;
    std::string Info;
    ImportQ1BSP(Bsp, Meshes, Info, "bench.bsp");
    size_t Triangles = 0;
    for (const TFaceA& F : Meshes[0].FaceG) Triangles += F.FgTrig.size();
    if (static_cast<int64_t>(Triangles) != Faces) State.SkipWithError("count");
  }
  State.SetItemsProcessed(State.iterations() * Faces);
  State.counters["MB"] = static_cast<double>(Bytes.size()) / 1e6;
}

std::vector<uint8_t> BenchDff(int64_t Triangles) {
  TDffGeometryLayout G;
  G.Materials = {{"grid"}};
  const int Side = GridSide(Triangles);
  for (int y = 0; y <= Side; ++y)
    for (int x = 0; x <= Side; ++x) {
      G.Positions.push_back({x * 0.01f, y * 0.01f, 0.05f * std::sin(x * 0.1f)});
      G.TexCoords.push_back({x * 0.01f, y * 0.01f});
    }
  TDffSplitLayout Split;
  const auto W = static_cast<uint32_t>(Side + 1);
  for (uint32_t y = 0; y < static_cast<uint32_t>(Side); ++y)
    for (uint32_t x = 0; x < static_cast<uint32_t>(Side); ++x) {
      const uint32_t a = y * W + x, b = a + 1, c = a + W + 1, d = a + W;
      // The limit is a multiple of 3, so the cut falls between triangles. Indices are 32 bits wide
      // because 250,000 triangles already need 355 x 355 = 126,025 vertices.
      for (uint32_t i : {a, b, c, a, c, d})
        if (static_cast<int64_t>(Split.Indices.size()) < Triangles * 3) Split.Indices.push_back(i);
    }
  G.Splits = {std::move(Split)};
  return MakeDff({{{"grid"}}, {G}, {{0, 0}}});
}

void BM_ReadDff(benchmark::State& State) {
  const int64_t Triangles = State.range(0);
  const std::vector<uint8_t>& Bytes = Cached(Triangles, BenchDff);
  for (auto _ : State) {
    TGLMaterialLibrary Library;
    TGLFreeForm Holder;
    Holder.MaterialLibrary = &Library;
    TGLDffVectorFile File(&Holder);
    TBinaryReader Reader(Bytes);
    File.LoadFromStream(Reader);
    if (Holder.MeshObjects[0]->TriangleCount() != Triangles) State.SkipWithError("count");
  }
  State.SetItemsProcessed(State.iterations() * Triangles);
  State.counters["MB"] = static_cast<double>(Bytes.size()) / 1e6;
}

constexpr int32_t kAniBones = 100;

std::vector<uint8_t> BenchAni(int64_t Count) {
  const auto Keys = static_cast<int32_t>(Count);
  // Keys stand 10 apart from 0, so with 2,500 keys the last is at 24,990, just below the 25,000
  // given here.
  TAniLayout Layout{false, Keys * 10};
  for (int32_t b = 0; b < kAniBones; ++b) {
    TAniBoneLayout Bone{b, {}};
    Bone.Keys.reserve(static_cast<size_t>(Keys));
    for (int32_t k = 0; k < Keys; ++k) {
      // Sine and cosine of one angle keep the rotation at unit length. Adding b shifts each bone's
      // curve by one key against its neighbour's, so the bones differ within a frame.
      const float A = 0.001f * static_cast<float>(k + b);
      Bone.Keys.push_back(
          {k * 10, {0, std::sin(A), 0, std::cos(A)}, {static_cast<float>(k), 0, 1}});
    }
    Layout.Bones.push_back(std::move(Bone));
  }
  return MakeAni(Layout);
}

void BM_ReadAni(benchmark::State& State) {
  const auto Keys = static_cast<int32_t>(State.range(0));
  const std::vector<uint8_t>& Bytes = Cached(Keys, BenchAni);
  for (auto _ : State) {
    State.PauseTiming();
    TGLActor Actor;
    TSkeletonBoneList* List = &Actor.Skeleton.RootBones;
    // Each Add is called on the result of the one before, not on RootBones, and the numbers 0 to
    // 99 match those BenchAni writes.
    for (int32_t b = 0; b < kAniBones; ++b) List = List->Add(b, "b");
    State.ResumeTiming();
    TGLCirVectorFile File(&Actor);
    File.ResourceName = "bench.ani";
    TBinaryReader Reader(Bytes);
    File.LoadFromStream(Reader);
    if (Actor.Skeleton.Frames.Count() != Keys) State.SkipWithError("count");
    // The frames and bones are emptied while the clock stands, so that freeing them is not counted
    // as reading; the actor is then destroyed with both lists already empty.
    State.PauseTiming();
    Actor.Skeleton.Frames.Clear();
    Actor.Skeleton.RootBones.Clear();
    State.ResumeTiming();
  }
  // An item is one key of one bone: 2,500 keys make 250,000 items per iteration.
  State.SetItemsProcessed(State.iterations() * Keys * kAniBones);
  State.counters["MB"] = static_cast<double>(Bytes.size()) / 1e6;
}

BENCHMARK(BM_ReadBsp)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDff)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAni)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
