// The primitive generator on its largest everyday shapes: a sphere, a cylinder and a torus of
// about 250,000, 1,000,000 and 4,000,000 triangles, built into an empty scratch mesh as the
// primitive page does (texture points, smoothing bits, no undo point). The growth shows whether
// the texture and vertex look-ups stay linear.
//
// "Scratch" rebuilds into one mesh emptied between builds, as the preview does, so its arrays
// keep their memory; "Fresh" builds into a new mesh each time and so also pays for the
// operating system handing out new memory pages, which costs far more on some virtual
// machines than on a desktop.

#include <benchmark/benchmark.h>

#include <cmath>

#include "primitives/geosphere_data.h"
#include "primitives/vexmo_elements.h"

namespace {

// Builds P's shape into one scratch mesh emptied between builds (or, with Fresh, into a new
// mesh each time); the triangles of a build.
size_t RunBuilds(benchmark::State& State, TPrimType Type, const TPrimParams& P, bool Fresh) {
  TVexmoElements E;
  E.RecordUndo = false;
  size_t Built = 0;
  TMeshA Scratch;
  for (auto _ : State) {
    TMeshA Own;
    TMeshA& Mesh = Fresh ? Own : Scratch;
    Mesh.Points.clear();
    Mesh.Textr1[0].clear();
    Mesh.FaceG.resize(1);
    Mesh.FaceG[0].FgTrig.clear();
    if (!E.BuildPrimitive(static_cast<int32_t>(Type), Mesh, 0, P, false, true))
      State.SkipWithError(E.LastError.c_str());
    Built = Mesh.FaceG[0].FgTrig.size();
    benchmark::DoNotOptimize(Mesh.Points.data());
  }
  State.counters["triangles"] = static_cast<double>(Built);
  return Built;
}

// Builds Type with the two counts Ints[First] and Ints[First + 1] chosen so that the shape has
// about Triangles triangles (two per segment and ring, Ratio segments per ring).
void BuildShape(benchmark::State& State, TPrimType Type, size_t First, double Ratio, bool Fresh) {
  const double Triangles = static_cast<double>(State.range(0));
  const int32_t Rings = static_cast<int32_t>(std::sqrt(Triangles / 2 / Ratio));
  const int32_t Segments = static_cast<int32_t>(Rings * Ratio);
  TPrimParams P = PrimitiveDefaultParams(static_cast<int32_t>(Type));
  P.Ints[First] = Segments;
  P.Ints[First + 1] = Rings;
  const size_t Built = RunBuilds(State, Type, P, Fresh);
  State.counters["ns/triangle"] =
      benchmark::Counter(static_cast<double>(Built) * static_cast<double>(State.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Sphere(benchmark::State& State, bool Fresh) {
  BuildShape(State, TPrimType::Sphere, 0, 2, Fresh);
}
void BM_Cylinder(benchmark::State& State, bool Fresh) {
  BuildShape(State, TPrimType::Cylinder, 0, 2, Fresh);
}
void BM_Torus(benchmark::State& State, bool Fresh) {
  BuildShape(State, TPrimType::Torus, 0, 2, Fresh);
}

#define PRIMITIVE_SIZES \
  ->Arg(250'000)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)
BENCHMARK_CAPTURE(BM_Sphere, Scratch, false) PRIMITIVE_SIZES;
BENCHMARK_CAPTURE(BM_Cylinder, Scratch, false) PRIMITIVE_SIZES;
BENCHMARK_CAPTURE(BM_Torus, Scratch, false) PRIMITIVE_SIZES;
BENCHMARK_CAPTURE(BM_Sphere, Fresh, true) PRIMITIVE_SIZES;
BENCHMARK_CAPTURE(BM_Cylinder, Fresh, true) PRIMITIVE_SIZES;
BENCHMARK_CAPTURE(BM_Torus, Fresh, true) PRIMITIVE_SIZES;

// Builds Type with Ints[Index] set to the benchmark's argument into a scratch mesh; reports the
// triangles built. Targets: a spring of 1,000 turns (512,000 triangles) within 0.3 s, a round
// cube of "Slices" 250 (about 1,000,000 triangles) within 0.5 s; the smaller arguments show
// whether the time grows linearly.
void BuildWithInt(benchmark::State& State, TPrimType Type, size_t Index) {
  TPrimParams P = PrimitiveDefaultParams(static_cast<int32_t>(Type));
  P.Ints[Index] = static_cast<int32_t>(State.range(0));
  RunBuilds(State, Type, P, false);
}

void BM_SpringTurns(benchmark::State& State) {
  BuildWithInt(State, TPrimType::Spring, 3);
}
void BM_RoundCubeSlices(benchmark::State& State) {
  BuildWithInt(State, TPrimType::RoundCube, 3);
}
BENCHMARK(BM_SpringTurns)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
// Two seconds each, so that the mesh memory of the first build (slow to hand out on some
// virtual machines) does not stand for the steady rebuilds of the preview.
BENCHMARK(BM_RoundCubeSlices)
    ->Arg(62)
    ->Arg(125)
    ->Arg(250)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// All 253 geosphere levels generated, as the build does for the data file (target 1 s); the
// argument is the highest level, to show the growth.
void BM_GeosphereLevels(benchmark::State& State) {
  const int32_t Max = static_cast<int32_t>(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(GenerateGeosphereLevels(Max).data());
}
BENCHMARK(BM_GeosphereLevels)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
