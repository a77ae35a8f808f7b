// The collider preview's per-frame placement: N colliders on N bones, each frame placed on
// moved bone matrices (the bone-name map is built once; nothing is made per frame).
#include <benchmark/benchmark.h>

#include <string>

#include "model/collider_lists.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "skeleton/coll_edit.h"
#include "skeleton/skel_view.h"

namespace {

struct TBenchControls : TColliderControlsView {
  void Show(const TColliderControls&) override {}
  TColliderControls Read() const override { return {}; }
  void SetSizeRows(const TColliderSizeRows&) override {}
  bool Axis1Checked() const override { return true; }
  void SetBoneItems(const std::vector<std::string>&, int32_t) override {}
  int32_t BoneItemIndex() const override { return -1; }
};

void BM_ColliderPlacementPerFrame(benchmark::State& State) {
  const auto N = static_cast<int32_t>(State.range(0));
  TDocument Doc;
  TSkelRows Lists, Colliders;
  TBenchControls Controls;
  TCollEdit Edit(Doc, NullEditorHost());
  Edit.SetViews(&Lists, &Colliders, &Controls);
  Edit.SetVisible(true);
  Edit.SetShown(true);
  TSkelBones Bones(static_cast<size_t>(N));
  TMatrixes Matrices(static_cast<size_t>(N), IdentityHmgMatrix);
  TSkelColliders List;
  List.Name = "CollList1";
  for (int32_t I = 0; I < N; ++I) {
    Bones[static_cast<size_t>(I)].Name = "Bip01 Bone" + std::to_string(I);
    Bones[static_cast<size_t>(I)].ID = static_cast<int16_t>(I);
    TSkelCollider C = NewSkelCollider("Collider" + std::to_string(I));
    // Reversed, so that no collider finds its bone at its own index.
    C.BoneName = "bip01 bone" + std::to_string(N - 1 - I);
    C.ColliderType = static_cast<uint8_t>(I % 4);
    C.Axis1.Dir = {1, 0, 0};
    C.Axis1.MaxAngle = 1;
    List.Colliders.push_back(C);
  }
  Doc.CollidersList.push_back(List);
  Edit.ListsViewChange(0);
  float Y = 0;
  for (auto _ : State) {
    Y += 0.01f;
    for (TMatrix& M : Matrices) M[3][1] = Y;
    Edit.UpdatePreviewFromSkeleton(Matrices, Bones);
    benchmark::DoNotOptimize(Edit.AxisNodes().data());
  }
  State.SetComplexityN(N);
}
BENCHMARK(BM_ColliderPlacementPerFrame)
    ->RangeMultiplier(4)
    ->Range(250, 16000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
