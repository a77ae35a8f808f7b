// The model page's lists following a change of the selection on a model of a million
// triangles: the rows' selection rewritten from the records, for a whole selection (one run)
// and a scattered one (every other triangle and point, the worst case of runs).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "meshedit/model_lists.h"
#include "model/document.h"

namespace {

// Step 1 selects everything, step 2 every other element; each iteration flips between that
// selection and none, so that the lists have a new selection to follow every time.
void BM_ListsFollowSelection(benchmark::State& State) {
  int Argc = 0;
  QCoreApplication App(Argc, nullptr);
  TDocument Doc;
  Doc.MeshA1.push_back(vxmfixtures::GridMesh("Grid", {.Columns = 708, .Rows = 708}));
  Doc.MeshCur = 0;
  Doc.FaceCur = 0;
  TModelLists Lists(Doc);
  Lists.Follow(TChange::Meshes);
  const size_t Step = static_cast<size_t>(State.range(0));
  TMeshA& Mesh = Doc.MeshA1[0];
  auto& Trigs = Mesh.FaceG[0].FgTrig;
  bool On = false;
  for (auto _ : State) {
    State.PauseTiming();
    On = !On;
    for (size_t i = 0; i < Trigs.size(); ++i) Trigs[i].Selected = On && i % Step == 0;
    for (size_t i = 0; i < Mesh.Points.size(); ++i) Mesh.Points[i].Selected = On && i % Step == 0;
    State.ResumeTiming();
    Lists.Follow(TChange::Selection);
  }
}
// Fixed iterations: the paused rewriting of the records costs far more than the timed part.
BENCHMARK(BM_ListsFollowSelection)->Arg(1)->Arg(2)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
