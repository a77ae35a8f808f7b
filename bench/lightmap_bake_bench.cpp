// The lightmap baking of a big face group: a rolling terrain with rows of boxes (100,000
// triangles in one face group) lit by the default scheme's two lights with shadows, at the
// lightmap window's defaults. The whole bake (packing, sampling, lighting, edge fill, the
// material) at 512, 1024 and 2048 texels on 1, 2, 4 and 8 threads, so that its growth with the
// texel count and its gain from the cores show (at 256 the scene's 10,003 groups with their
// padding do not fit); the bake of 25k to 400k triangles at the same texels per triangle; and
// the lighting of the picked texels alone on one thread and on every core; and each stage of the
// bake on its own (counters in ms), to show which of them hold the gain from the cores.
//
// The radiosity passes render the scene through the GL gather view and are not measured here.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "lightmap_bench_scene.h"
#include "meshedit/display_copies.h"
#include "model/document.h"
#include "model/smooth_normals.h"
#include "model/undo_history.h"
#include "texture/light_schemes.h"
#include "texture/lightmap_baking.h"
#include "texture/lightmap_packing.h"

namespace {

using lightmap_bench::Scene;

// The scene as a document with its displays built (the shadow casters).
struct TBakeScene {
  TDocument Doc;
  std::unique_ptr<TDisplayCopies> Displays;
  explicit TBakeScene(int64_t Triangles = 100'000) {
    Doc.MeshA1.push_back(Scene(Triangles));
    Doc.MeshA1[0].Name = "Scene";
    Doc.MeshA1[0].Visible = true;
    Doc.MeshA1[0].FaceG[0].Visible = true;
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Displays = std::make_unique<TDisplayCopies>(Doc);
    Displays->RequestRebuild(true, true, true);
  }
  std::vector<const TGLBaseMesh*> Shadows() const {
    return {Displays->Current, Displays->Lower, Displays->Upper};
  }
};

TBakeScene& SharedScene() {
  static TBakeScene S;
  return S;
}

// Args: texture size, threads (0: one per core).
void BM_LightmapBake(benchmark::State& State) {
  TBakeScene& S = SharedScene();
  TLightMapOptions O;
  O.TextureSize = static_cast<int32_t>(State.range(0));
  O.Threads = static_cast<int32_t>(State.range(1));
  const TLightOptAs Scheme = DefaultLightScheme();
  TLightMapCalls Calls;
  TLightmapGatherService Gather;
  TUndoPointOnce NoUndo(nullptr, "");
  for (auto _ : State) {
    const TLightmapBakeOutcome Out = BakeLightMap(S.Doc, 0, 0, O, &Scheme, S.Doc.GLMaterialLibrary,
                                                  Calls, Gather, S.Shadows(), NoUndo);
    if (Out.End != TLightmapBakeEnd::Finished) State.SkipWithError("not baked");
  }
  State.counters["triangles"] = static_cast<double>(S.Doc.MeshA1[0].FaceG[0].FgTrig.size());
}
BENCHMARK(BM_LightmapBake)
    ->ArgsProduct({{512, 1024, 2048}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The growth with the model: Args triangles and texture size, about 10.5 texels per triangle
// (25k at 512, 100k at 1024, 400k at 2048, 1.6M at 4096), on every core.
void BM_LightmapBakeGrowth(benchmark::State& State) {
  static std::map<int64_t, std::unique_ptr<TBakeScene>> Scenes;
  std::unique_ptr<TBakeScene>& S = Scenes[State.range(0)];
  if (!S) S = std::make_unique<TBakeScene>(State.range(0));
  TLightMapOptions O;
  O.TextureSize = static_cast<int32_t>(State.range(1));
  const TLightOptAs Scheme = DefaultLightScheme();
  TLightMapCalls Calls;
  TLightmapGatherService Gather;
  TUndoPointOnce NoUndo(nullptr, "");
  for (auto _ : State) {
    const TLightmapBakeOutcome Out = BakeLightMap(
        S->Doc, 0, 0, O, &Scheme, S->Doc.GLMaterialLibrary, Calls, Gather, S->Shadows(), NoUndo);
    if (Out.End != TLightmapBakeEnd::Finished) State.SkipWithError("not baked");
  }
  State.counters["triangles"] = static_cast<double>(S->Doc.MeshA1[0].FaceG[0].FgTrig.size());
  State.counters["ns/texel"] = benchmark::Counter(
      static_cast<double>(State.range(1) * State.range(1)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LightmapBakeGrowth)
    ->Args({25'000, 512})
    ->Args({100'000, 1024})
    ->Args({400'000, 2048})
    ->Args({1'600'000, 4096})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The picked texels of a 1024 bake, lit with shadows; Arg: threads (0: one per core).
void BM_LightmapLighting(benchmark::State& State) {
  TBakeScene& S = SharedScene();
  TLightMapOptions O;
  O.TextureSize = 1024;
  const TLightOptAs Scheme = DefaultLightScheme();
  TLightMapCalls Calls;
  TLightmapGatherService Gather;
  TUndoPointOnce NoUndo(nullptr, "");
  static TLightmapTexelSamples Samples;
  static TLightmapShadowTrees Trees;
  if (Samples.empty()) {
    // One bake leaves the packed coordinates; the walk then picks the texels again.
    TLightMapOptions PackOnly = O;
    PackOnly.DirectLighting = false;
    BakeLightMap(S.Doc, 0, 0, PackOnly, &Scheme, S.Doc.GLMaterialLibrary, Calls, Gather, {},
                 NoUndo);
    TSmoothNormalsA Normals;
    CalcMeshSmoothNormals(Normals, false, S.Doc.MeshA1, 0, false, true);
    TLightmapMarks Marks;
    Marks.Reset(1024);
    std::string Error;
    SampleFaceGroupTexels(S.Doc.MeshA1[0], 0, Normals, O, Marks, Samples, Calls, Error);
    for (const TGLBaseMesh* M : S.Shadows()) {
      Trees.Trees.emplace_back();
      Trees.Trees.back().Build(*M);
    }
  }
  TLightmapColors Colors;
  for (auto _ : State)
    LightTexelsDirect(Samples, O, Scheme, &Trees, static_cast<int32_t>(State.range(0)), Colors,
                      Calls);
  State.counters["texels"] = static_cast<double>(Samples.size());
  State.counters["texels/s"] = benchmark::Counter(static_cast<double>(Samples.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LightmapLighting)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stages of a bake one after the other, each timed on its own (mean ms per bake as
// counters); Args: texture size, threads (0: one per core). A machine busy with other work
// stretches the wall times of the threaded stages; the calling thread's CPU time per stage
// ("own_") shows the part that no number of cores shortens.
void BM_LightmapBakeStages(benchmark::State& State) {
  TBakeScene& S = SharedScene();
  TMeshA& Mesh = S.Doc.MeshA1[0];
  TLightMapOptions O;
  O.TextureSize = static_cast<int32_t>(State.range(0));
  O.Threads = static_cast<int32_t>(State.range(1));
  TLightmapPackSettings Settings;
  Settings.TextureSize = O.TextureSize;
  Settings.Padding = O.Padding;
  Settings.NormalsThreshold = 1 - O.NormalsAngle;
  Settings.Threads = O.Threads;
  const TLightOptAs Scheme = DefaultLightScheme();
  TLightMapCalls Calls;
  TLightmapPackProgress NoProgress;
  // Per stage: the wall time, the CPU time of every thread ("cpu_") and of the calling thread
  // alone ("own_": what the cores cannot share).
  std::map<std::string, double> Ms;
  const auto CpuMs = [](clockid_t Clock) {
    timespec T{};
    clock_gettime(Clock, &T);
    return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_nsec) / 1e6;
  };
  auto Start = std::chrono::steady_clock::now();
  double Cpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID), Own = CpuMs(CLOCK_THREAD_CPUTIME_ID);
  auto Lap = [&](const char* Stage) {
    const auto Now = std::chrono::steady_clock::now();
    Ms[Stage] += std::chrono::duration<double, std::milli>(Now - Start).count();
    Start = Now;
    const double NowCpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID), NowOwn = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    Ms[std::string("cpu_") + Stage] += NowCpu - Cpu;
    Ms[std::string("own_") + Stage] += NowOwn - Own;
    Cpu = NowCpu;
    Own = NowOwn;
  };
  for (auto _ : State) {
    Lap("other");
    TLightmapPacking Work;
    ProjectTrianglesByAxis(Mesh, 0, Work);
    Lap("project");
    GroupTrianglesByNormals(Mesh, 0, Settings.NormalsThreshold, Work, NoProgress);
    Lap("group");
    if (PackTriangleGroups(Work, Settings, LightmapStartScale, NoProgress) !=
        TLightmapPackResult::Packed)
      State.SkipWithError("not packed");
    Lap("pack");
    WriteLightmapCoords(Mesh, 0, 1, Work, false);
    Lap("coords");
    TSmoothNormalsA Normals;
    CalcMeshSmoothNormals(Normals, false, S.Doc.MeshA1, 0, false, true);
    Lap("normals");
    TLightmapShadowTrees Trees;
    for (const TGLBaseMesh* M : S.Shadows()) {
      Trees.Trees.emplace_back();
      Trees.Trees.back().Build(*M);
    }
    Lap("trees");
    TLightmapBitmap Bitmap;
    FillLightmapBitmap(Bitmap, O.TextureSize, O.TextureColor, O.Threads);
    TLightmapMarks Marks;
    Marks.Reset(O.TextureSize);
    Lap("fill");
    TLightmapTexelSamples Samples;
    std::string Error;
    SampleFaceGroupTexels(Mesh, 0, Normals, O, Marks, Samples, Calls, Error);
    Lap("walk");
    TLightmapColors Colors;
    LightTexelsDirect(Samples, O, Scheme, &Trees, O.Threads, Colors, Calls);
    Lap("light");
    WriteLightmapTexels(Bitmap, Samples, Colors, false, O, Calls);
    Lap("write");
    EdgeFillTexels(Bitmap, Marks, O.Quality, Calls, O.Threads);
    Lap("edge");
    benchmark::DoNotOptimize(LightmapBitmapImage(Bitmap, O.Threads));
    Lap("image");
  }
  for (const auto& [Stage, Total] : Ms)
    State.counters[Stage] = Total / static_cast<double>(State.iterations());
}
BENCHMARK(BM_LightmapBakeStages)
    ->ArgsProduct({{512, 1024, 2048}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
