// The skinned actor: building it from a big model and one skinned frame of a big mesh.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

#include "engine/actor.h"
#include "skeleton/skel_list.h"
#include "skeleton/skeletal_actor.h"

namespace {

constexpr int32_t kBones = 32;

// A chain of kBones bones along Y and one animation of two frames, the second bending every
// joint a little.
void ChainSkeleton(TSkelBones& Bones, TSkelAnims& Anims) {
  Bones.resize(kBones);
  for (int32_t i = 0; i < kBones; ++i) {
    Bones[static_cast<size_t>(i)].Name = "Bone" + std::to_string(i);
    Bones[static_cast<size_t>(i)].ID = static_cast<int16_t>(i);
    Bones[static_cast<size_t>(i)].Parent = static_cast<int16_t>(i - 1);
  }
  Anims = {NewSkelAnim("Bend")};
  Anims[0].Frames.assign(2, TAniFrames(kBones));
  for (int32_t i = 1; i < kBones; ++i)
    for (TAniFrames& f : Anims[0].Frames) f[static_cast<size_t>(i)].Position = {0, 1, 0};
  for (TAniFrame& e : Anims[0].Frames[1]) e.Rotation = {0.01f, 0, 0.02f};
}

// A Side x Side grid of points in the XY plane (2 (Side - 1)^2 triangles in one face group,
// texture coordinates from the position), every point weighted by four bones.
TMeshA SkinnedGrid(int32_t Side) {
  TMeshA m;
  m.Name = "Grid";
  m.Visible = true;
  const auto n = static_cast<size_t>(Side) * static_cast<size_t>(Side);
  m.Points.resize(n);
  m.Textr1[0].resize(n);
  m.BoneWeights.assign(4, TVertexBoneWeightAs(n));
  for (int32_t y = 0; y < Side; ++y) {
    for (int32_t x = 0; x < Side; ++x) {
      const size_t p = static_cast<size_t>(y) * static_cast<size_t>(Side) + static_cast<size_t>(x);
      const float fy = static_cast<float>(y) * kBones / static_cast<float>(Side);
      m.Points[p].SetPosition({static_cast<float>(x) / 16, fy, 0});
      m.Textr1[0][p] = {static_cast<float>(x) / static_cast<float>(Side), fy / kBones, 0};
      const int32_t bone = std::min(static_cast<int32_t>(fy), kBones - 1);
      for (int32_t k = 0; k < 4; ++k)
        m.BoneWeights[static_cast<size_t>(k)][p] = {std::min(bone + k, kBones - 1), 0.25f};
    }
  }
  TFaceA face;
  face.Name = "FG";
  face.Material = "Mat";
  face.Visible = true;
  face.FgTrig.reserve(2 * n);
  for (int32_t y = 0; y + 1 < Side; ++y) {
    for (int32_t x = 0; x + 1 < Side; ++x) {
      const int32_t a = y * Side + x, b = a + 1, c = a + Side, d = c + 1;
      for (const auto& [p0, p1, p2] : {std::array{a, b, d}, std::array{a, d, c}}) {
        TTrigA t;
        t.P0 = p0;
        t.P1 = p1;
        t.P2 = p2;
        for (int k = 0; k < 3; ++k) t.TexInd[0][k] = t.Corner(k);
        face.FgTrig.push_back(t);
      }
    }
  }
  m.FaceG.push_back(std::move(face));
  return m;
}

struct TPlayingActor {
  TSkelBones Bones;
  TSkelAnims Anims;
  TSkelListA Skel{Bones, Anims};
  TGLActor Actor;
  TMeshAs Meshes;
  explicit TPlayingActor(int32_t Side) {
    ChainSkeleton(Bones, Anims);
    Meshes = {SkinnedGrid(Side)};
  }
};

// 708 x 708 points: 1,000,000 triangles.
void BM_CreateAnActor(benchmark::State& state) {
  TPlayingActor P(708);
  P.Skel.BonesToSkeleton(P.Actor.Skeleton);
  P.Skel.AnimationsToActor(P.Actor, true);
  int32_t frame = 0;
  for (auto _ : state) {
    CreateAnActor(P.Actor, P.Skel, P.Meshes, nullptr, frame, nullptr);
    benchmark::DoNotOptimize(P.Actor.MeshObjects[0]->Vertices.List());
  }
  state.counters["triangles"] = static_cast<double>(P.Meshes[0].FaceG[0].FgTrig.size());
}
BENCHMARK(BM_CreateAnActor)->Unit(benchmark::kMillisecond);

// 708 x 708 points: about 500,000 vertices of four weights each, posed between two frames.
void BM_SkinnedFrame(benchmark::State& state) {
  TPlayingActor P(708);
  int32_t frame = 0;
  StartSkeletalActor(P.Actor, P.Skel, P.Meshes, nullptr, 0, aamLoop, frame, nullptr);
  P.Actor.Interval = 100;
  for (auto _ : state) {
    ProgressSkeletalActor(P.Actor, 0.03);
    benchmark::DoNotOptimize(P.Actor.MeshObjects[0]->Vertices[0]);
  }
  state.counters["vertices"] = static_cast<double>(P.Actor.MeshObjects[0]->Vertices.Count());
}
BENCHMARK(BM_SkinnedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
