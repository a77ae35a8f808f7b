// The skeleton's weight and motion formulas and the bone-animation library on big inputs: a
// formula weight for a million selected points, normalising and compacting a million points of
// four weight layers, six motion formulas over 10,000 frames, 1,000 library entries written and
// read. The size is the argument, to show that the time grows linearly with it.

#include <benchmark/benchmark.h>

#include <random>

#include "engine/binary_stream.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "skeleton/bone_anim_library.h"
#include "skeleton/bone_weights.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

namespace {

// The fixed seed gives the same cloud for the same n on each call, so repeated runs work on equal
// input. Coordinates lie in [-10, 10), and the flag selects either every point or none.
TMeshA PointCloud(int64_t n, bool selected) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-10, 10);
  TMeshA m;
  m.Points.resize(static_cast<size_t>(n));
  for (TPointA& p : m.Points) {
    p.X = u(rng);
    p.Y = u(rng);
    p.Z = u(rng);
    p.Selected = selected ? 1 : 0;
  }
  return m;
}

void BM_FormulaWeights(benchmark::State& state) {
  const TMeshA m = PointCloud(state.range(0), true);
  // Declared outside the loop, so storage left from one iteration can serve the next.
  std::vector<float> values;
  for (auto _ : state) {
    FormulaBoneWeights(m, 1, {1, 2, 3}, "(1/Bd)^2", values);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormulaWeights)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Times three passes over one mesh: compacting, normalising, then compacting again on what
// normalising left.
void BM_NormaliseAndCompact(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  TMeshAs meshes(1, PointCloud(state.range(0), false));
  std::mt19937 rng(7);
  // Both ends are included, so there are 41 possible bones, and a point may name the same bone in
  // two layers.
  std::uniform_int_distribution<int32_t> bone(0, 40);
  std::uniform_real_distribution<float> w(0, 1);
  TVertexBoneWeightAss layers(4, TVertexBoneWeightAs(n));
  // About 30% of the entries get weight 0. The others take a second, independent draw, so their
  // weights span [0, 1) rather than starting at 0.3, and a point's four weights need not sum to 1.
  for (TVertexBoneWeightAs& l : layers)
    for (TVertexBoneWeightA& e : l) e = {bone(rng), w(rng) < 0.3f ? 0.0f : w(rng)};
  for (auto _ : state) {
    state.PauseTiming();
    // The timed calls change the weights in place. Without this untimed restore, later iterations
    // would measure layers that are already compacted and normalised.
    meshes[0].BoneWeights = layers;
    state.ResumeTiming();
    TMsEdit::OptimizeBoneW(meshes, 0);
    NormalizeBoneWeights(meshes[0]);
    TMsEdit::OptimizeBoneW(meshes, 0);
    benchmark::DoNotOptimize(meshes[0].BoneWeights.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NormaliseAndCompact)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The six formulas of the dialog, answered without a window.
class TSixFormulas : public TSkelDialogs {
 public:
  // Overwrites whatever texts were passed in and returns true, as if the user had confirmed the
  // dialog.
  bool InputQuerySixComboEdits(const std::string&, const std::string&, const std::string&,
                               std::array<std::string, 6>& Texts, const std::array<std::string, 6>&,
                               const std::string&) override {
    Texts = {"Sin(Pi/4 *SN +0 *Pi/4)",      "PosY + 0,5*N/SFCount",        "PosXB1", "RotX*2",
             "(ESRotY - SSRotY)/SFCount*N", "Sin(Pi/8 *SN +0 *Pi/8) *Pi/8"};
    return true;
  }
};

void BM_MotionFormulas(benchmark::State& state) {
  const auto frames = static_cast<int32_t>(state.range(0));
  TDocument doc;
  for (int16_t i = 0; i < 3; ++i) {
    TSkelBone b;
    b.Name = "B" + std::to_string(i);
    b.ID = i;
    // Builds a chain: bone 0 gets parent -1 and is the root, bone 1 hangs on 0 and bone 2 on 1.
    b.Parent = static_cast<int16_t>(i - 1);
    doc.SkelBones.push_back(b);
  }
  TSkelAnim anim = NewSkelAnim("A");
  // Each frame needs one entry per bone, hence 3.
  anim.Frames.assign(static_cast<size_t>(frames), TAniFrames(3));
  TEditorHost host;
  TSkelListA skel(doc.Model(), &host);
  TBoneTreeRows tree;
  TSkelRows anims, rows;
  TSkelModeRows modes;
  TSkelViewA view(doc, skel, host, tree, anims, rows, modes);
  TSixFormulas dialogs;
  view.Dialogs = &dialogs;
  for (auto _ : state) {
    state.PauseTiming();
    // The command edits the document's animation, so each iteration starts again from the
    // untouched copy. The lists are then rebuilt in order: the animation is made current before
    // the frame list is filled, and rows are selected last because clearing drops them.
    doc.SkelAnims = {anim};
    tree.Fill(doc.SkelBones);
    tree.SelectData(2);
    anims.Clear();
    view.UpdateAnimationList();
    doc.CurAnim = 0;
    anims.SelectOnly(0);
    rows.Clear();
    view.UpdateFrameList();
    for (int32_t r = 0; r < frames; ++r) rows.SetSelected(r, true);
    state.ResumeTiming();
    // A refused command marks the run as failed, so an early return is not reported as a fast
    // time.
    if (!view.BoneMotionByFormulas()) state.SkipWithError("refused");
  }
  // Counts frames, not formulas: 10,000 frames under six formulas are 10,000 items.
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_MotionFormulas)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LibraryWriteRead(benchmark::State& state) {
  TBoneSkelAnims fund;
  for (int64_t i = 0; i < state.range(0); ++i) {
    TBoneSkelAnim e;
    e.ModelName = "robot" + std::to_string(i) + ".vxm";
    e.AnimName = "walk";
    e.BoneName = "hip";
    e.Info = "step";
    // Four tracks of 60 frames make 240 frames per entry, so 1,000 entries hold 240,000.
    e.Tracks.assign(4, TFramesSkelPos{TAniFrames(60, TAniFrame{{1, 2, 3}, {0.1f, 0.2f, 0.3f}})});
    fund.Items.push_back(std::move(e));
  }
  for (auto _ : state) {
    TBinaryWriter w;
    SaveBoneAnimFund(w, fund, nullptr);
    const std::vector<uint8_t> bytes = w.Take();
    // Reading starts from the bytes just written in memory, so no disk access enters the time.
    TBinaryReader r(bytes);
    TBoneSkelAnims back;
    if (!LoadBoneAnimFund(r, back)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(back.Items.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LibraryWriteRead)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
