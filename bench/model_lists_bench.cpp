// The model page's lists following a change of the selection on a model of a million
// triangles: the rows' selection rewritten from the records, for a whole selection (one run)
// and a scattered one (every other triangle and point, the worst case of runs).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "meshedit/model_lists.h"
#include "model/document.h"

namespace {

// A grid of (n + 1)^2 points and 2 n^2 triangles in one face group; n = 708 gives 1,002,528
// triangles.
void MakeGrid(TDocument& Doc) {
  const int n = 708;
  TMeshA m;
  m.Name = "Grid";
  m.Points.resize(static_cast<size_t>((n + 1) * (n + 1)));
  TFaceA f;
  f.Name = "FG";
  f.FgTrig.resize(static_cast<size_t>(2 * n * n));
  for (int j = 0, t = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      f.FgTrig[t].P0 = a, f.FgTrig[t].P1 = c, f.FgTrig[t++].P2 = b;
      f.FgTrig[t].P0 = b, f.FgTrig[t].P1 = c, f.FgTrig[t++].P2 = d;
    }
  m.FaceG.push_back(std::move(f));
  Doc.MeshA1.push_back(std::move(m));
  Doc.MeshCur = 0;
  Doc.FaceCur = 0;
}

// Step 1 selects everything, step 2 every other element; each iteration flips between that
// selection and none, so that the lists have a new selection to follow every time.
void BM_ListsFollowSelection(benchmark::State& State) {
  int Argc = 0;
  QCoreApplication App(Argc, nullptr);
  TDocument Doc;
  MakeGrid(Doc);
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
BENCHMARK(BM_ListsFollowSelection)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
