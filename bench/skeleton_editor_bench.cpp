// The skeleton editor's bone commands on a big skeleton: 1,000 bones and 1,000 frames in ten
// animations (the frame count is the argument, to show that the time grows linearly with it).

#include <benchmark/benchmark.h>

#include <random>

#include "model/document.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

namespace {

// A random tree of 1,000 bones in normal form (each bone's parent comes before it), each bone
// offset and turned a little, and `frames` frames spread over ten animations.
void BigSkeleton(TDocument& Doc, int32_t Frames) {
  std::mt19937 rng(11);
  constexpr int32_t kBones = 1000;
  Doc.SkelBones.assign(kBones, {});
  for (int32_t i = 0; i < kBones; ++i) {
    TSkelBone& b = Doc.SkelBones[static_cast<size_t>(i)];
    b.Name = "Bone" + std::to_string(i);
    b.ID = static_cast<int16_t>(i);
    // Mostly chains with some branching: about 30 bones deep.
    b.Parent = static_cast<int16_t>(
        i == 0 ? -1 : std::uniform_int_distribution<int32_t>(std::max(0, i - 40), i - 1)(rng));
  }
  Doc.SkelAnims.clear();
  std::uniform_real_distribution<float> u(-0.5f, 0.5f);
  for (int32_t a = 0; a < 10; ++a) {
    TSkelAnim anim = NewSkelAnim("Anim" + std::to_string(a));
    anim.Frames.assign(static_cast<size_t>(Frames / 10), TAniFrames(kBones));
    for (TAniFrames& t : anim.Frames)
      for (TAniFrame& e : t) {
        e.Position = {1 + u(rng), u(rng), u(rng)};
        e.Rotation = {u(rng), u(rng), u(rng)};
      }
    Doc.SkelAnims.push_back(std::move(anim));
  }
}

struct TEditorFixture {
  TDocument Doc;
  TEditorHost Host;
  TSkelListA Skel{Doc.Model(), nullptr};
  TBoneTreeRows Tree;
  TSkelRows Anims, Frames;
  TSkelModeRows Modes;
  TSkelViewA View{Doc, Skel, Host, Tree, Anims, Frames, Modes};

  explicit TEditorFixture(int32_t FrameCount) {
    BigSkeleton(Doc, FrameCount);
    Tree.Fill(Doc.SkelBones);
    Tree.SelectData(500);
    // Each command takes its undo snapshot as in the program; few are kept.
    Doc.Undo.MaxLengthSetting = 2;
  }
};

void BM_AltDropBone(benchmark::State& state) {
  TEditorFixture F(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const TSkelBones bones = F.Doc.SkelBones;
    const TSkelAnims anims = F.Doc.SkelAnims;
    state.ResumeTiming();
    F.View.DropBone(true, 3, 900, false, false, true);
    state.PauseTiming();
    F.Doc.SkelBones = bones;
    F.Doc.SkelAnims = anims;
    F.Tree.Fill(F.Doc.SkelBones);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AltDropBone)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DeleteSubtreeOf100Bones(benchmark::State& state) {
  TEditorFixture F(static_cast<int32_t>(state.range(0)));
  // The bone whose subtree is closest to 100 bones.
  int32_t start = 1;
  size_t best = 0;
  std::vector<int32_t> members;
  for (int32_t b = 1; b < 1000; ++b) {
    CollectBoneSubtree(F.Skel, b, members);
    if (best == 0 ||
        std::abs(static_cast<int>(members.size()) - 100) < std::abs(static_cast<int>(best) - 100)) {
      best = members.size();
      start = b;
    }
  }
  state.counters["bones"] = static_cast<double>(best);
  for (auto _ : state) {
    state.PauseTiming();
    const TSkelBones bones = F.Doc.SkelBones;
    const TSkelAnims anims = F.Doc.SkelAnims;
    F.Tree.Fill(F.Doc.SkelBones);
    F.Tree.SelectData(start);
    state.ResumeTiming();
    F.View.DeleteBone();
    state.PauseTiming();
    F.Doc.SkelBones = bones;
    F.Doc.SkelAnims = anims;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteSubtreeOf100Bones)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ScaleAllAnimations(benchmark::State& state) {
  TEditorFixture F(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) F.View.ScaleSkeleton(1, 1.0001f);
}
BENCHMARK(BM_ScaleAllAnimations)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReBuildSkeleton(benchmark::State& state) {
  TEditorFixture F(1000);
  TSkelLines lines;
  for (auto _ : state) {
    BuildSkelLines(F.Skel, 5, 50, lines);
    benchmark::DoNotOptimize(lines.Segments.data());
  }
}
BENCHMARK(BM_ReBuildSkeleton)->Unit(benchmark::kMicrosecond);

}  // namespace
