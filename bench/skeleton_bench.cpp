// The skeleton object's heavy routines on skeletons of realistic and large size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "engine/actor.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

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

// Renumbers a fresh copy of the skeleton and the meshes in each round; only the renumbering is
// timed.
void TimeRenumbering(benchmark::State& state, const TSkelBones& Bones0, const TSkelAnims& Anims0,
                     const TMeshAs& Meshes0) {
  for (auto _ : state) {
    state.PauseTiming();
    TSkelBones bones = Bones0;
    TSkelAnims anims = Anims0;
    TMeshAs meshes = Meshes0;
    state.ResumeTiming();
    TSkelListA skel(bones, anims);
    skel.RenumberBones(meshes);
    benchmark::DoNotOptimize(meshes[0].BoneWeights[3].back());
  }
}

void BM_RenumberBones(benchmark::State& state) {
  TSkelBones bones0;
  TSkelAnims anims0;
  ShuffledSkeleton(1000, 1000, bones0, anims0);
  TimeRenumbering(state, bones0, anims0, {SkinnedMesh(1'000'000, bones0)});
}
BENCHMARK(BM_RenumberBones)->Unit(benchmark::kMillisecond);

// The most bones a file may number: 32,000 bones with ten frames, as a hostile or a very big
// SMD file brings them.
constexpr size_t kManyBones = 32000;

// A chain listed child first: the bone at position i has ID i and hangs from bone i + 1, the
// last one is the root. Every bone's parent stands after it.
void ReverseChain(TSkelBones& Bones, TSkelAnims& Anims) {
  Bones.assign(kManyBones, {});
  for (size_t i = 0; i < kManyBones; ++i) {
    Bones[i].Name = "Bone" + std::to_string(i);
    Bones[i].ID = static_cast<int16_t>(i);
    Bones[i].Parent = static_cast<int16_t>(i + 1 < kManyBones ? static_cast<int32_t>(i) + 1 : -1);
  }
  Anims = {NewSkelAnim("Main")};
  Anims[0].Frames.assign(10, TAniFrames(kManyBones));
}

// A random tree with IDs scattered over the 16-bit range, listed in a shuffled order.
void RandomTree(TSkelBones& Bones, TSkelAnims& Anims) {
  std::mt19937 rng(5);
  std::vector<int16_t> ids(32768);
  std::iota(ids.begin(), ids.end(), int16_t{0});
  std::shuffle(ids.begin(), ids.end(), rng);
  Bones.assign(kManyBones, {});
  for (size_t i = 0; i < kManyBones; ++i) {
    Bones[i].Name = "Bone" + std::to_string(i);
    Bones[i].ID = ids[i];
    Bones[i].Parent =
        i == 0 ? int16_t{-1} : ids[std::uniform_int_distribution<size_t>(0, i - 1)(rng)];
  }
  std::shuffle(Bones.begin(), Bones.end(), rng);
  Anims = {NewSkelAnim("Main")};
  Anims[0].Frames.assign(10, TAniFrames(kManyBones));
}

// Argument 0: the reverse chain, 1: the random tree.
void ManyBones(int64_t Kind, TSkelBones& Bones, TSkelAnims& Anims) {
  if (Kind == 0)
    ReverseChain(Bones, Anims);
  else
    RandomTree(Bones, Anims);
}

void BM_RenumberManyBones(benchmark::State& state) {
  TSkelBones bones0;
  TSkelAnims anims0;
  ManyBones(state.range(0), bones0, anims0);
  TimeRenumbering(state, bones0, anims0, {SkinnedMesh(100'000, bones0)});
}
BENCHMARK(BM_RenumberManyBones)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The skeleton page's "Upd": the renumbering and the bone tree's rows.
void BM_UpdateBonesManyBones(benchmark::State& state) {
  TDocument doc;
  TSkelBones bones0;
  TSkelAnims anims0;
  ManyBones(state.range(0), bones0, anims0);
  TEditorHost host;
  TSkelListA skel(doc.Model(), nullptr);
  TBoneTreeRows tree;
  TSkelRows animRows, frameRows;
  TSkelModeRows modes;
  TSkelViewA view(doc, skel, host, tree, animRows, frameRows, modes);
  for (auto _ : state) {
    state.PauseTiming();
    doc.SkelBones = bones0;
    doc.SkelAnims = anims0;
    state.ResumeTiming();
    view.UpdateBones();
    benchmark::DoNotOptimize(tree.Nodes.size());
  }
}
BENCHMARK(BM_UpdateBonesManyBones)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
