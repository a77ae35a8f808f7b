// Quake model imports on generated files: a Quake I model of 2,000 points read into a mesh with
// its vertex animations (target: 1,000 frames within 0.3 s, time linear in the frames), and
// the tags the reader returned of a player MD3 file turned into a collection's bones.

#include <benchmark/benchmark.h>

#include "../tests/formats/quake_test_files.h"
#include "engine/actor.h"
#include "engine/material_library.h"
#include "formats/md3_file.h"
#include "formats/q3_player_import.h"
#include "morph/mdl_import.h"
#include "morph/morph_records.h"
#include "vxmfile/engine_to_model.h"

namespace {

std::vector<uint8_t> BigMdl(int32_t Points, int32_t Frames) {
  quakefiles::TMdlLayout l;
  l.SkinWidth = 256;
  l.SkinHeight = 256;
  l.TexVertices.clear();
  for (int32_t i = 0; i < Points; ++i) l.TexVertices.push_back({i % 7 == 0, i % 256, i / 256});
  l.Triangles.clear();
  for (int32_t i = 0; i + 2 < Points; ++i) l.Triangles.push_back({i % 2, i, i + 1, i + 2});
  l.Entries.clear();
  // Animations of 20 frames each.
  for (int32_t f = 0; f < Frames; ++f)
    l.Entries.push_back({false,
                         {{"anim" + std::to_string(f / 20) + "_" + std::to_string(f % 20 + 1),
                           {static_cast<uint8_t>(f), 20, 30}}}});
  return quakefiles::MakeMdl(l);
}

void BM_MdlImport(benchmark::State& state) {
  const std::vector<uint8_t> bytes = BigMdl(2000, static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    TMeshAs meshes;
    TMorphCols cols;
    std::string info;
    TGLMaterialLibrary library;
    std::vector<std::string> messages;
    TBinaryReader reader(bytes);
    ReadMDLFile(reader, meshes, cols, "big.mdl", info, library, messages);
    benchmark::DoNotOptimize(meshes);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MdlImport)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

// 1,000 frames of 8 tags into one animation.
void BM_Md3Tags(benchmark::State& state) {
  quakefiles::TMd3Layout l;
  l.Frames = 1000;
  l.Tags.assign(8, "tag");
  l.Surfaces.resize(1);
  const std::vector<uint8_t> bytes = quakefiles::MakeMd3(l);
  TGLMaterialLibrary library;
  TGLActor actor;
  actor.MaterialLibrary = &library;
  TGLMD3VectorFile file(&actor);
  TBinaryReader reader(bytes);
  const TVectorFileSideData side = file.LoadFromStream(reader);
  TMeshAs meshes;
  TMorphCols cols;
  ActorMorphToModel(actor, meshes, {}, false, cols);
  for (auto _ : state) {
    TMorphCols work = cols;
    std::vector<std::string> messages;
    ImportMD3Tags(meshes, work, actor.Animations, side, messages);
    benchmark::DoNotOptimize(work);
  }
}
BENCHMARK(BM_Md3Tags)->Unit(benchmark::kMillisecond);

}  // namespace
