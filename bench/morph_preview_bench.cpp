// The morph preview: building the actors of a big animated model, one played frame of a big
// actor, and the per-frame tag update of many hanging actors.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actor.h"
#include "morph/morph_actor.h"

namespace {

// A Side x Side grid of points (2 (Side - 1)^2 triangles in one face group), member of
// collection "Body", with Frames frames of one animation that lift the grid a little more each.
TMeshA AnimatedGrid(int32_t Side, int32_t Frames) {
  TMeshA m;
  m.Name = "Grid";
  m.Visible = true;
  m.VertexAnim = true;
  m.MorphName = "Body";
  const auto n = static_cast<size_t>(Side) * static_cast<size_t>(Side);
  m.Points.resize(n);
  for (int32_t y = 0; y < Side; ++y)
    for (int32_t x = 0; x < Side; ++x)
      m.Points[static_cast<size_t>(y * Side + x)].SetPosition(
          {static_cast<float>(x), static_cast<float>(y), 0});
  TFaceA face;
  face.Visible = true;
  face.Material = "Mat";
  for (int32_t y = 0; y + 1 < Side; ++y)
    for (int32_t x = 0; x + 1 < Side; ++x) {
      const int32_t p = y * Side + x;
      TTrigA a, b;
      a.P0 = p, a.P1 = p + 1, a.P2 = p + Side;
      b.P0 = p + 1, b.P1 = p + Side + 1, b.P2 = p + Side;
      face.FgTrig.push_back(a);
      face.FgTrig.push_back(b);
    }
  m.FaceG = {face};
  m.MAnims.resize(1);
  for (int32_t k = 0; k < Frames; ++k) {
    TMFrame f(n);
    for (size_t i = 0; i < n; ++i)
      f[i] = {m.Points[i].X, m.Points[i].Y, 0.01f * static_cast<float>(k * (i % 7))};
    m.MAnims[0].push_back(std::move(f));
  }
  return m;
}

TMorphCols BodyCols(int32_t Frames, int32_t Bones) {
  TMorphCol c = NewMorphCol("Body");
  TMorphAnim a = NewMorphAnim("Walk");
  a.FramesCount = Frames;
  TMatrix step = IdentityHmgMatrix;
  step[3][1] = 1;
  a.Bones.assign(static_cast<size_t>(Bones), TMorphBone(static_cast<size_t>(Frames), step));
  c.Anims = {a};
  c.BonesCount = Bones;
  for (int32_t b = 0; b < Bones; ++b)
    c.BonesNames.push_back(
        {"Bone" + std::to_string(b), b ? "Bone" + std::to_string(b - 1) : "", b - 1});
  return {c};
}

// Meshes x 10,000 points x 100 frames.
void BM_BuildMorphActor(benchmark::State& state) {
  const auto meshes = static_cast<int32_t>(state.range(0));
  TMeshAs model(static_cast<size_t>(meshes), AnimatedGrid(100, 100));
  const TMorphCols cols = BodyCols(100, 0);
  for (auto _ : state) {
    TGLActor actor;
    benchmark::DoNotOptimize(BuildMorphActor(model, cols, 0, 100, maLoop, actor));
  }
  state.SetItemsProcessed(state.iterations() * meshes * 10000 * 100);
}
BENCHMARK(BM_BuildMorphActor)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// One played frame: the blend of two targets into the mesh object (the upload is the drawer's).
void BM_PlayedFrame(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  const TMeshAs model = {AnimatedGrid(side, 2)};
  const TMorphCols cols = BodyCols(2, 0);
  TGLActor actor;
  BuildMorphActor(model, cols, 0, 100, maLoop, actor);
  actor.SwitchToAnimation(0);
  float t = 0;
  for (auto _ : state) {
    t = t > 0.9f ? 0.05f : t + 0.05f;
    actor.SetCurrentFrameDelta(t);
    actor.ApplyCurrentPose();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_PlayedFrame)->Arg(250)->Arg(500)->Arg(708)->Unit(benchmark::kMillisecond);

// Actors each hanging on the last bone of a 10-deep chain of their parent's collection.
class TNode : public TMorphActorNode {
 public:
  void SetLocalMatrix(const TMatrix& M) override { Local = M; }
  TAffineVector PlacedPosition() const override { return {Local[3][0], Local[3][1], Local[3][2]}; }
  TAffineVector WorldPosition() const override { return PlacedPosition(); }
  TMatrix Local = IdentityHmgMatrix;
};

void BM_UpdateMorphActorTags(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  const TMorphCols cols = BodyCols(4, 10);
  TGLActor parent;
  BuildMorphActor({}, cols, 0, 100, maLoop, parent);
  parent.SwitchToAnimation(0);
  parent.SetCurrentFrame(1);
  parent.SetCurrentFrameDelta(0.5f);
  std::vector<TNode> nodes(static_cast<size_t>(count) + 1);
  TMorphActorAs actors = {{&parent, &nodes[0], 0, -1, -1, 0}};
  for (int32_t i = 1; i <= count; ++i)
    actors.push_back({&parent, &nodes[static_cast<size_t>(i)], 0, 0, 0, 9});
  for (auto _ : state)
    benchmark::DoNotOptimize(UpdateMorphActorTags(cols, actors, nullptr, -1, -1));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateMorphActorTags)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same count of hanging actors, each on a parent of its own at its own moment: no chain is
// shared, every bone of every chain is blended.
void BM_UpdateMorphActorTagsOwnParents(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  const TMorphCols cols = BodyCols(4, 10);
  std::vector<TGLActor> parents(static_cast<size_t>(count));
  std::vector<TNode> nodes(2 * static_cast<size_t>(count));
  TMorphActorAs actors;
  for (int32_t i = 0; i < count; ++i) {
    TGLActor& parent = parents[static_cast<size_t>(i)];
    BuildMorphActor({}, cols, 0, 100, maLoop, parent);
    parent.SwitchToAnimation(0);
    parent.SetCurrentFrame(1);
    parent.SetCurrentFrameDelta(static_cast<float>(i) / static_cast<float>(count));
    actors.push_back({&parent, &nodes[static_cast<size_t>(2 * i)], 0, -1, -1, 0});
  }
  for (int32_t i = 0; i < count; ++i)
    actors.push_back(
        {&parents[static_cast<size_t>(i)], &nodes[static_cast<size_t>(2 * i + 1)], 0, i, i, 9});
  for (auto _ : state)
    benchmark::DoNotOptimize(UpdateMorphActorTags(cols, actors, nullptr, -1, -1));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateMorphActorTagsOwnParents)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
