// The texture view's drags on a big model: one face group of N triangles, each with its own
// three texture coordinates, half of the triangles selected and their coordinates selected; every
// tenth selected triangle shares a corner with an unselected one, so the split copies coordinates.

#include <benchmark/benchmark.h>

#include "texture/tx_drag.h"

namespace {

TMeshA DragModel(int64_t N) {
  TMeshA M;
  M.FaceG.resize(1);
  auto& Trigs = M.FaceG[0].FgTrig;
  Trigs.resize(static_cast<size_t>(N));
  M.Textr1[0].resize(static_cast<size_t>(N) * 3);
  for (int64_t I = 0; I < N; ++I) {
    TTrigA& T = Trigs[static_cast<size_t>(I)];
    const bool Selected = I % 2 == 0;
    T.Selected = Selected ? 1 : 0;
    for (int32_t C = 0; C < 3; ++C) {
      const auto Index = static_cast<int32_t>(I * 3 + C);
      T.TexInd[0][C] = Index;
      TTexturPoint& P = M.Textr1[0][static_cast<size_t>(Index)];
      P.U = static_cast<float>(I % 1000) / 1000;
      P.V = static_cast<float>(C) / 3;
      P.Selected = Selected ? 1 : 0;
    }
    // An unselected triangle uses a corner of the selected one before it.
    if (!Selected && I % 20 == 1) T.TexInd[0][0] = static_cast<int32_t>((I - 1) * 3);
  }
  return M;
}

// The first step of a drag: the split of shared coordinates, then the move.
void BM_FirstDragStep(benchmark::State& State) {
  const TMeshA Base = DragModel(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA M = Base;
    State.ResumeTiming();
    SplitSharedTxCoords(M, 0, 0);
    MoveTxCoordSet(M, 0, TxMovingSet(M, 0, 0), 0.01f, 0.01f, -1, 0);
    benchmark::DoNotOptimize(M.Textr1[0].data());
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_FirstDragStep)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A later step: the moving set and the move.
void BM_DragStep(benchmark::State& State) {
  TMeshA M = DragModel(State.range(0));
  for (auto _ : State) {
    MoveTxCoordSet(M, 0, TxMovingSet(M, 0, 0), 0.001f, 0.001f, -1, 0);
    benchmark::DoNotOptimize(M.Textr1[0].data());
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_DragStep)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A scale step round the middle of the moving set.
void BM_ScaleStep(benchmark::State& State) {
  TMeshA M = DragModel(State.range(0));
  for (auto _ : State) {
    ScaleTxCoordSet(M, 0, TxMovingSet(M, 0, 0), 1.001, 0.999, false, false);
    benchmark::DoNotOptimize(M.Textr1[0].data());
  }
}
BENCHMARK(BM_ScaleStep)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
