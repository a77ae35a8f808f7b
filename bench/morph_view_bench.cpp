// The morph page's points view of one frame: the positions and colours of a 1,000,000-point
// frame of a member mesh, as the deferred update builds them for the points object.

#include <benchmark/benchmark.h>

#include "morph/morph_frame_views.h"
#include "morph/morph_records.h"

namespace {

constexpr int32_t kPoints = 1000000;

struct TBigFrame {
  TMeshAs Meshes;
  TMorphCols Cols;
  TMorphSel Sel;

  TBigFrame() {
    TMorphCol C = NewMorphCol("Body");
    TMorphAnim A = NewMorphAnim("Walk");
    A.FramesCount = 2;
    C.Anims.push_back(A);
    Cols.push_back(C);
    CheckMorphColBones(Cols);
    TMeshA M;
    M.Name = "Big";
    M.Points.resize(kPoints);
    for (int32_t i = 0; i < kPoints; ++i) M.Points[static_cast<size_t>(i)].X = float(i);
    M.VertexAnim = true;
    M.MorphName = "Body";
    Meshes.push_back(std::move(M));
    CheckMeshVertexAnims(Meshes, Cols);
    Sel.assign(kPoints, false);
    for (int32_t i = 0; i < kPoints; i += 7) Sel[static_cast<size_t>(i)] = true;
  }
};

void BM_MorphFrameView1M(benchmark::State& State) {
  TBigFrame B;
  const TMorphViewSel S{0, 0, 1, kMorphMeshNodeBase};
  for (auto _ : State) {
    TMorphPointsView V = UpdateMorphPointsView(B.Meshes, B.Cols, B.Sel, S);
    benchmark::DoNotOptimize(V.Positions.data());
    benchmark::DoNotOptimize(V.Colors.data());
  }
}
BENCHMARK(BM_MorphFrameView1M)->Unit(benchmark::kMillisecond);

}  // namespace
