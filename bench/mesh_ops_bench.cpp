// The mesh library's editing operations on generated grids of up to a million triangles, with a
// full selection: subdivision, hollow, triangle joining, proxy baking and spline bending. Sizes
// from 250,000 triangles up show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"

// ---- Proxy baking and spline bending ----

#include <cmath>
#include <string>

#include "engine/vector_geometry.h"
#include "model/proxy_baking.h"
#include "model/spline_bending.h"

namespace {

// A path of ten nodes along X with a bend in the middle and some turn and scale.
TProxyItem BenchPath(int32_t Copies) {
  TProxyItem s;
  s.Name = "Rail";
  s.MeshName = "Grid";
  s.Visible = true;
  s.Matrix = IdentityHmgMatrix;
  s.ProxyType = ptSpline;
  s.SplineMeshCount = Copies;
  s.SplineIndent = {0.01f, 0, 0.1f};
  for (int k = 0; k < 10; ++k) {
    TProxySplineNode n;
    n.Position = TAffineVector{float(k) * 10, float(k % 3), float(k * k) * 0.1f};
    n.Scale1 = 1 + 0.1f * float(k);
    n.Scale2 = 1;
    n.Rotation = float(k) * 20;
    n.Up = 1;
    n.Bend = k == 5 ? 1 : 0;
    s.SplineNodes.push_back(n);
  }
  return s;
}

TProxyItem BenchItem(const std::string& Name, const std::string& Parent, uint8_t Mirror,
                     const TAffineVector& Move) {
  TProxyItem i;
  i.Name = Name;
  i.MeshName = "Grid";
  i.ParentName = Parent;
  i.Visible = true;
  i.Mirror = Mirror;
  i.Matrix = CreateTranslationMatrix(Move);
  return i;
}

// A bake of Triangles triangles: a grid of an eighth of them placed plainly, mirrored, as the
// child of the plain item and five times along a spline.
void BM_BakeProxy(benchmark::State& State) {
  const int64_t Triangles = State.range(0);
  const int32_t Side = static_cast<int32_t>(std::sqrt(double(Triangles / 16)));
  vxmfixtures::TGridOptions o;
  o.Columns = Side;
  o.Rows = static_cast<int32_t>(Triangles / 16 / Side);
  o.LightMap = true;
  o.BonesPerVertex = 2;
  o.BoneCount = 8;
  TMeshAs Model = {vxmfixtures::GridMesh("Grid", o), TMeshA{}};
  Model[1].Name = "Fence";
  Model[1].MeshType = mtProxy;
  Model[1].Proxies.Items = {BenchItem("Left", "", 0, {-10, 0, 0}),
                            BenchItem("Right", "", 1, {10, 0, 0}),
                            BenchItem("Top", "left", 0, {0, 5, 0}), BenchPath(5)};
  int64_t Made = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshAs Meshes = Model;
    State.ResumeTiming();
    BakeProxyMesh(Meshes, 1);
    int64_t n = 0;
    for (const TFaceA& f : Meshes[1].FaceG) n += static_cast<int64_t>(f.FgTrig.size());
    Made = n;
    benchmark::DoNotOptimize(Meshes[1].Points.data());
  }
  State.counters["triangles"] = static_cast<double>(Made);
}
BENCHMARK(BM_BakeProxy)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Bending Points points along a path of ten nodes with one bend.
void BM_BendAlongSpline(benchmark::State& State) {
  const int64_t Points = State.range(0);
  const int32_t Side = static_cast<int32_t>(std::sqrt(double(Points))) - 1;
  vxmfixtures::TGridOptions o;
  o.Columns = Side;
  o.Rows = static_cast<int32_t>(Points / (Side + 1)) - 1;
  const TMeshA Grid = vxmfixtures::GridMesh("Grid", o);
  const TProxyItem Path = BenchPath(1);
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Grid;
    State.ResumeTiming();
    BendMeshAlongSpline(Path, m, 0);
    benchmark::DoNotOptimize(m.Points.data());
  }
  State.counters["points"] = static_cast<double>(Grid.Points.size());
}
BENCHMARK(BM_BendAlongSpline)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

// ---- Hollow: the other side and the walls of a full selection ----

#include "model/hollow.h"

namespace {

// A grid of Triangles triangles, 500 rows of quads, every triangle selected.
TMeshA SelectedGrid(int64_t Triangles) {
  vxmfixtures::TGridOptions Options;
  Options.Rows = 500;
  Options.Columns = static_cast<int32_t>(Triangles / (2 * Options.Rows));
  TMeshA m = vxmfixtures::GridMesh("Grid", Options);
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  return m;
}

void BM_HollowFullSelection(benchmark::State& State) {
  const TMeshA Source = SelectedGrid(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Source;
    State.ResumeTiming();
    benchmark::DoNotOptimize(HollowFaceGroup(m, 0, THollowKind::OtherSideAndCountur, 0.1f));
    State.PauseTiming();
    m = TMeshA{};
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_HollowFullSelection)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

// ---- Subdivision into four and the angle join of a full selection ----

#include <cmath>

#include "model/triangle_joining.h"
#include "model/triangle_subdivision.h"

namespace {

// A wavy grid of about Triangles triangles, all selected, both texture layers.
TMeshA SelectedWavyGrid(int64_t Triangles) {
  vxmfixtures::TGridOptions o;
  o.Columns = static_cast<int32_t>(std::sqrt(static_cast<double>(Triangles) / 2));
  o.Rows = static_cast<int32_t>(Triangles / 2 / o.Columns);
  o.LightMap = true;
  o.Smoothing = true;
  TMeshA m = vxmfixtures::GridMesh("Grid", o);
  for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
  return m;
}

void BM_SubdivideTrianglesTo4(benchmark::State& State) {
  const TMeshA Grid = SelectedWavyGrid(State.range(0));
  const bool Smooth = State.range(1) != 0;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Grid;
    State.ResumeTiming();
    TSubdivideCounts Counts;
    TUndoPointOnce NoUndo(nullptr, "");
    SubdivideTrianglesTo4(m, 0, {}, Smooth, 0.5f, false, nullptr, NoUndo, Counts);
    benchmark::DoNotOptimize(Counts);
    State.PauseTiming();
    m = TMeshA{};
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_SubdivideTrianglesTo4)
    ->ArgsProduct({{250'000, 500'000, 1'000'000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Plain subdivision over a range wide enough to show its growth: its texture-point look-ups
// must keep their cost per look-up as the layers fill.
BENCHMARK(BM_SubdivideTrianglesTo4)
    ->ArgsProduct({{10'000, 100'000, 250'000, 500'000, 1'000'000, 2'000'000, 4'000'000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Limits (degrees, normals and side) of 0.1 join nothing on the wavy grid; at 30 nearly every
// point goes, the flattest first, each with all its triangles. On the flat grid (third argument
// 1) every point goes at 0.1 too, and the points left have ever larger fans.
void BM_JoinTrianglesByAngles(benchmark::State& State) {
  TMeshA Grid = SelectedWavyGrid(State.range(0));
  if (State.range(2) != 0)
    for (TPointA& p : Grid.Points) p.Z = 0;
  const auto Limit = static_cast<float>(State.range(1)) / 10;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA m = Grid;
    State.ResumeTiming();
    TUndoPointOnce NoUndo(nullptr, "");
    const TAngleJoinResult R = JoinTrianglesByAngles(m, 0, Limit, Limit, NoUndo);
    benchmark::DoNotOptimize(R);
    State.counters["joined"] = R.Joined;
    State.counters["turned"] = R.Turned;
    State.PauseTiming();
    m = TMeshA{};
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_JoinTrianglesByAngles)
    ->ArgsProduct({{250'000, 500'000, 1'000'000}, {1, 300}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The flat grid at sizes that show the growth: the joins cascade over the whole grid and leave
// long triangles whose corners many others share.
BENCHMARK(BM_JoinTrianglesByAngles)
    ->ArgsProduct({{16'000, 32'000, 64'000, 128'000, 256'000}, {1}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
