// One motion of a bone drag, a pick and the bone display on a skeleton of 1,000 bones with
// 1,000 frames in 10 animations. Target: a drag step within 2 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "app/bone_mouse_edit.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "skeleton/bone_pose.h"
#include "skeleton/skel_list.h"

namespace {

constexpr size_t kBones = 1000;
constexpr size_t kAnims = 10;
constexpr size_t kFramesPerAnim = 100;

// A random tree in normal form (parents first, ID = position) with bent poses.
void BigSkeleton(TDocument& Doc) {
  std::mt19937 Rng(11);
  std::uniform_real_distribution<float> Angle(-1, 1), Offset(0.5f, 2);
  Doc.SkelBones.resize(kBones);
  for (size_t I = 0; I < kBones; ++I) {
    TSkelBone& B = Doc.SkelBones[I];
    B.Name = "Bone" + std::to_string(I);
    B.ID = static_cast<int16_t>(I);
    B.Parent = I == 0 ? int16_t{-1}
                      : static_cast<int16_t>(std::uniform_int_distribution<size_t>(0, I - 1)(Rng));
  }
  TAniFrames Track(kBones);
  for (TAniFrame& E : Track) {
    E.Position = {Offset(Rng), Offset(Rng), 0};
    E.Rotation = {Angle(Rng), Angle(Rng), Angle(Rng)};
  }
  Doc.SkelAnims.clear();
  for (size_t A = 0; A < kAnims; ++A) {
    Doc.SkelAnims.push_back(NewSkelAnim("Anim" + std::to_string(A)));
    Doc.SkelAnims.back().Frames.assign(kFramesPerAnim, Track);
  }
}

// The deepest bone: the longest walk up to its root.
int32_t DeepestBone(const TSkelBones& Bones) {
  int32_t Best = 0, BestDepth = -1;
  for (size_t I = 0; I < Bones.size(); ++I) {
    int32_t Depth = 0;
    for (int32_t B = static_cast<int32_t>(I); Bones[static_cast<size_t>(B)].Parent >= 0;
         B = Bones[static_cast<size_t>(B)].Parent)
      ++Depth;
    if (Depth > BestDepth) {
      BestDepth = Depth;
      Best = static_cast<int32_t>(I);
    }
  }
  return Best;
}

TDragView AxisView() {
  TDragView V;
  V.HasViewer = V.HasCamera = true;
  V.Viewport = 3;
  V.Width = V.Height = 800;
  V.OrthoScreenToWorld = [](float X, float Y) { return TAffineVector{X * 0.01f, Y * 0.01f, 0}; };
  return V;
}

void BM_BoneDragStep(benchmark::State& State) {
  TDocument Doc;
  BigSkeleton(Doc);
  TSkelListA Skel(Doc);
  TBoneMouseEdit Edit(Doc, NullEditorHost(), Skel);
  TBonePageState Page;
  Page.BoneID = DeepestBone(Doc.SkelBones);
  Page.Anim = 5;
  Page.FrameRow = 50;
  Page.GlobalFrame = Skel.AnimFrameToGlobalFrame(5, 50);
  Page.BoneNodeSelected = true;
  const TBoneDragOptions Options;
  const TDragView View = AxisView();
  const auto Step = [&](TPoint From, TPoint To) {
    switch (State.range(0)) {
      case 0:
        return Edit.MoveBone(View, From, To, Page, Options);
      case 1:
        return Edit.RotateBone(View, From, To, Page, Options);
      default:
        return Edit.MoveTwoBones(View, From, To, Page, Options);
    }
  };
  Edit.Press();
  // The first motion takes the drag's undo point; the steps after it are the ones timed.
  Step({400, 400}, {401, 402});
  int32_t X = 402;
  int64_t Changed = 0;
  for (auto _ : State) {
    Changed += Step({X, 402}, {X + 1, 403}).Changed;
    X = X > 600 ? 402 : X + 1;
  }
  // The share of steps that posed the bone (a step the chain cannot follow changes nothing).
  State.counters["posed"] =
      static_cast<double>(Changed) / static_cast<double>(std::max<int64_t>(1, State.iterations()));
}
BENCHMARK(BM_BoneDragStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_NearestBoneToRay(benchmark::State& State) {
  TDocument Doc;
  BigSkeleton(Doc);
  TSkelListA Skel(Doc);
  for (auto _ : State)
    benchmark::DoNotOptimize(NearestBoneToRay(Skel, 5, 50, {0, 0, 0}, {1, 1, 1}));
}
BENCHMARK(BM_NearestBoneToRay)->Unit(benchmark::kMicrosecond);

void BM_BuildBoneDisplay(benchmark::State& State) {
  TDocument Doc;
  BigSkeleton(Doc);
  TSkelListA Skel(Doc);
  std::vector<TAffineVector> Nodes, Joints;
  for (auto _ : State) {
    BuildBoneDisplay(Skel, 5, 50, Nodes, Joints);
    benchmark::DoNotOptimize(Nodes.data());
  }
}
BENCHMARK(BM_BuildBoneDisplay)->Unit(benchmark::kMicrosecond);

}  // namespace
