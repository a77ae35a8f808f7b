// Reading an SMD model of 50,000 to 200,000 triangles from memory (items/s: triangles per
// second, which stays level when the time is linear), and writing and reading back an MD2 file
// of 2,048 vertices in 1,000 frames.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/format_numbers.h"
#include "formats/md2_file.h"
#include "formats/smd_file.h"

namespace {

// A grid of Triangles triangles over three bones, every vertex line with two weighted links.
std::string SmdGrid(int64_t Triangles) {
  std::string text =
      "version 1\nnodes\n0 \"root\" -1\n1 \"a\" 0\n2 \"b\" 1\nend\nskeleton\ntime 0\n"
      "0 0 0 0 0 0 0\n1 0 1 0 0 0 0\n2 0 1 0 0 0 0\nend\ntriangles\n";
  const int64_t columns = 500;
  const auto vertex = [&text, columns](int64_t x, int64_t y) {
    text += "0 ";
    AppendFixedNumber(text, double(x) * 0.01, 6);
    text += ' ';
    AppendFixedNumber(text, double(y) * 0.01, 6);
    text += " 0.000000 0 0 1 ";
    AppendFixedNumber(text, double(x) / columns, 6);
    text += ' ';
    AppendFixedNumber(text, double(y) / columns, 6);
    text += y % 2 ? " 2 1 0.25 2 0.75\n" : " 2 0 0.5 1 0.5\n";
  };
  for (int64_t t = 0; t < Triangles; ++t) {
    const int64_t quad = t / 2, x = quad % columns, y = quad / columns;
    text += "skin.bmp\n";
    if (t % 2 == 0) {
      vertex(x, y);
      vertex(x + 1, y);
      vertex(x + 1, y + 1);
    } else {
      vertex(x, y);
      vertex(x + 1, y + 1);
      vertex(x, y + 1);
    }
  }
  return text + "end\n";
}

void BM_SmdRead(benchmark::State& state) {
  const std::string text = SmdGrid(state.range(0));
  for (auto _ : state) {
    TGLMaterialLibrary library;
    TGLActor actor;
    actor.MaterialLibrary = &library;
    TGLSMDVectorFile file(&actor);
    file.ResourceName = "/nowhere/grid.smd";
    TBinaryReader reader(text);
    file.LoadFromStream(reader);
    benchmark::DoNotOptimize(actor.MeshObjects.TriangleCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SmdRead)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// An actor of one morph mesh: 2,048 vertices in a strip of triangles, 1,000 frames.
void BuildMd2Actor(TGLActor& Actor, int32_t Vertices, int32_t Frames) {
  auto* m = Actor.MeshObjects.Add<TMorphableMeshObject>();
  m->Mode = momFaceGroups;
  auto* g = m->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  for (int32_t v = 0; v + 2 < Vertices; ++v)
    for (int32_t k = 0; k < 3; ++k) g->Add(v + k, v + k, v + k);
  for (int32_t v = 0; v < Vertices; ++v)
    m->TexCoords.Add(float(v % 64) / 64, float(v / 64) / 64, 0);
  for (int32_t f = 0; f < Frames; ++f) {
    TMeshMorphTarget* t = m->MorphTargets.Add();
    t->Vertices.Data.reserve(size_t(Vertices));
    for (int32_t v = 0; v < Vertices; ++v)
      t->Vertices.Add(float(v % 64) + f * 0.01f, float(v / 64), float((v * 7 + f) % 13));
  }
  m->MorphTo(0);
  auto* a = Actor.Animations.Add("run");
  a->Reference = aarMorph;
  a->SetEndFrame(Frames - 1);
}

void BM_Md2WriteRead(benchmark::State& state) {
  TGLActor actor;
  BuildMd2Actor(actor, 2048, 1000);
  for (auto _ : state) {
    TGLMD2VectorFile writer(&actor);
    TBinaryWriter out;
    writer.SaveToStream(out);
    TGLMaterialLibrary library;
    TGLActor back;
    back.MaterialLibrary = &library;
    TGLMD2VectorFile reader(&back);
    TBinaryReader in(out.Data());
    reader.LoadFromStream(in);
    benchmark::DoNotOptimize(back.MeshObjects.Count());
  }
}
BENCHMARK(BM_Md2WriteRead)->Unit(benchmark::kMillisecond);

}  // namespace
