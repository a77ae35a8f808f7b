// The morph page's trees on long hierarchies listed children first, and the frame commands on
// big animated meshes.

#include <benchmark/benchmark.h>

#include <string>

#include "model/document.h"
#include "model/editor_host.h"
#include "morph/morph_commands.h"
#include "morph/morph_records.h"

namespace {

constexpr int32_t kChain = 1000;

// A chain of n names where entry i hangs on entry i + 1: every child before its parent.
template <class F>
void ChildrenFirst(int32_t n, F&& Set) {
  for (int32_t i = 0; i < n; ++i)
    Set(i, "N" + std::to_string(i), i + 1 < n ? "N" + std::to_string(i + 1) : std::string());
}

void BM_BoneTreeChildrenFirst(benchmark::State& State) {
  TMorphCols Cols(1);
  TMorphCol& C = Cols[0];
  C.Name = "Body";
  C.BonesCount = kChain;
  C.BonesNames.resize(kChain);
  ChildrenFirst(kChain, [&](int32_t i, std::string Name, std::string Parent) {
    C.BonesNames[static_cast<size_t>(i)] = {std::move(Name), std::move(Parent), -1};
  });
  TMeshAs Meshes;
  TMorphTreeModel ColTree, BoneTree;
  FillMorphColTree(Cols, ColTree, 0);
  for (auto _ : State) {
    FillMorphMeshBoneTree(Meshes, Cols, ColTree, -2, BoneTree);
    benchmark::DoNotOptimize(BoneTree.Count());
  }
}
BENCHMARK(BM_BoneTreeChildrenFirst)->Unit(benchmark::kMillisecond);

void BM_CollectionsTreeChildrenFirst(benchmark::State& State) {
  TMorphCols Cols(kChain);
  ChildrenFirst(kChain, [&](int32_t i, std::string Name, std::string Parent) {
    Cols[static_cast<size_t>(i)].Name = std::move(Name);
    Cols[static_cast<size_t>(i)].ParentName = std::move(Parent);
  });
  TMorphTreeModel Tree;
  for (auto _ : State) {
    FillMorphColTree(Cols, Tree, 0);
    benchmark::DoNotOptimize(Tree.Count());
  }
}
BENCHMARK(BM_CollectionsTreeChildrenFirst)->Unit(benchmark::kMillisecond);

// Clone frame 50 and delete it again, both levels and the repairs, on 10 member meshes of
// 100,000 points and 100 frames. The command's undo point is taken once before timing: it is
// the undo history's cost, not the command's.
void BM_FrameCloneAndDelete(benchmark::State& State) {
  constexpr int32_t kMeshes = 10, kPoints = 100000, kFrames = 100;
  TDocument Doc;
  TMorphCol Col = NewMorphCol("Body");
  TMorphAnim Anim = NewMorphAnim("Walk");
  Anim.FramesCount = kFrames;
  Col.Anims.push_back(Anim);
  Col.BonesCount = 4;
  Doc.MorphCols.push_back(Col);
  CheckMorphColBones(Doc.MorphCols);
  for (int32_t m = 0; m < kMeshes; ++m) {
    TMeshA Mesh;
    Mesh.Name = "M" + std::to_string(m);
    Mesh.Points.resize(kPoints);
    for (int32_t p = 0; p < kPoints; ++p) Mesh.Points[static_cast<size_t>(p)].X = float(p);
    Mesh.VertexAnim = true;
    Mesh.MorphName = "Body";
    Doc.MeshA1.push_back(std::move(Mesh));
  }
  CheckMeshVertexAnims(Doc.MeshA1, Doc.MorphCols);
  TMorphTreeModel ColTree, BoneTree;
  TMorphListModel AnimList, FrameList;
  TMorphViews Views{ColTree, BoneTree, AnimList, FrameList};
  TMorphCommands Commands(Doc, NullEditorHost(), Views);
  FillMorphColTree(Doc.MorphCols, ColTree, 0);
  FillMorphAnimList(Doc.MorphCols, ColTree, AnimList, 0);
  Doc.Undo.BeginCommand();
  Doc.Undo.AddUndoPoint("Clone vertex animation frame");
  for (auto _ : State) {
    FillMorphFrameList(Doc.MorphCols, ColTree, AnimList, 49, FrameList);
    Commands.CloneFrame();
    FrameList.SetItemIndexQuietly(50);
    Commands.DeleteFrame();
    benchmark::DoNotOptimize(Doc.MeshA1[0].MAnims[0].size());
  }
  Doc.Undo.EndCommand();
  if (Doc.MorphCols[0].Anims[0].FramesCount != kFrames) State.SkipWithError("frames lost");
}
BENCHMARK(BM_FrameCloneAndDelete)->Unit(benchmark::kMillisecond);

}  // namespace
