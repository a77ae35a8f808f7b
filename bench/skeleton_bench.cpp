// The skeleton object's heavy routines on skeletons of realistic and large size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "engine/actor.h"
#include "skeleton/skel_list.h"

namespace {

// A random tree of `count` bones listed in a shuffled order with scattered IDs, one animation
// of `frames` frames.
void ShuffledSkeleton(size_t count, size_t frames, TSkelBones& bones, TSkelAnims& anims) {
  std::mt19937 rng(7);
  std::vector<int16_t> ids(count);
  for (size_t i = 0; i < count; ++i) ids[i] = static_cast<int16_t>(i * 3 + 11);
  std::shuffle(ids.begin(), ids.end(), rng);
  TSkelBones tree(count);
  for (size_t i = 0; i < count; ++i) {
    tree[i].Name = "Bone" + std::to_string(i);
    tree[i].ID = ids[i];
    tree[i].Parent =
        i == 0 ? int16_t{-1} : ids[std::uniform_int_distribution<size_t>(0, i - 1)(rng)];
  }
  std::shuffle(tree.begin(), tree.end(), rng);
  bones = std::move(tree);
  anims = {NewSkelAnim("Main")};
  anims[0].Frames.assign(frames, TAniFrames(count));
  for (size_t f = 0; f < frames; ++f)
    for (size_t b = 0; b < count; ++b)
      anims[0].Frames[f][b].Position = {static_cast<float>(f), static_cast<float>(b), 0};
}

// A mesh of `points` points on the skeleton's bones with four weight layers.
TMeshA SkinnedMesh(size_t points, const TSkelBones& bones) {
  TMeshA mesh;
  mesh.Points.resize(points);
  mesh.BoneWeights.assign(4, TVertexBoneWeightAs(points));
  for (size_t p = 0; p < points; ++p) {
    mesh.Points[p].Bone = bones[p % bones.size()].ID;
    for (size_t k = 0; k < 4; ++k)
      mesh.BoneWeights[k][p] = {bones[(p + k * 17) % bones.size()].ID, 0.25f};
  }
  return mesh;
}

void BM_RenumberBones(benchmark::State& state) {
  TSkelBones bones0;
  TSkelAnims anims0;
  ShuffledSkeleton(1000, 1000, bones0, anims0);
  const TMeshAs meshes0 = {SkinnedMesh(1'000'000, bones0)};
  for (auto _ : state) {
    state.PauseTiming();
    TSkelBones bones = bones0;
    TSkelAnims anims = anims0;
    TMeshAs meshes = meshes0;
    state.ResumeTiming();
    TSkelListA skel(bones, anims);
    skel.RenumberBones(meshes);
    benchmark::DoNotOptimize(meshes[0].BoneWeights[3].back());
  }
}
BENCHMARK(BM_RenumberBones)->Unit(benchmark::kMillisecond);

void BM_CalcBoneMatricesChain(benchmark::State& state) {
  const bool absolute = state.range(0) != 0;
  TSkelBones bones(1000);
  TSkelAnims anims = {NewSkelAnim("Main")};
  anims[0].Frames.assign(2, TAniFrames(bones.size()));
  for (size_t i = 0; i < bones.size(); ++i) {
    bones[i].ID = static_cast<int16_t>(i);
    bones[i].Parent = static_cast<int16_t>(static_cast<int32_t>(i) - 1);
    for (TAniFrames& t : anims[0].Frames) t[i] = {{0, 0.01f, 0}, {0.001f, 0.002f, 0.003f}};
  }
  TSkelListA skel(bones, anims);
  for (auto _ : state) {
    CalcBoneMatrices(skel, 0, 1, absolute);
    benchmark::DoNotOptimize(skel.BoneMatrices.back());
  }
}
BENCHMARK(BM_CalcBoneMatricesChain)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_AnimationsToActor(benchmark::State& state) {
  TSkelBones bones(100);
  TSkelAnims anims(100);
  for (size_t a = 0; a < anims.size(); ++a) {
    anims[a] = NewSkelAnim("Anim" + std::to_string(a));
    anims[a].Frames.assign(1000, TAniFrames(bones.size()));
  }
  TSkelListA skel(bones, anims);
  TGLActor actor;
  for (auto _ : state) {
    skel.AnimationsToActor(actor, true);
    benchmark::DoNotOptimize(actor.Skeleton.Frames.Count());
  }
}
BENCHMARK(BM_AnimationsToActor)->Unit(benchmark::kMillisecond);

}  // namespace
