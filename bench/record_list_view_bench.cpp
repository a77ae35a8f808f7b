// The triangles list's view over a million triangles: following a change of the selection
// (whole and scattered) to the repainted rows, a page of scrolling, taking a million rows, a
// click that replaces a scattered selection and Ctrl+A. Runs on any platform plugin; without a
// display it uses the offscreen one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <cstdlib>
#include <memory>

#include "../tests/vxmfile/vxm_fixtures.h"
#include "meshedit/model_lists.h"
#include "meshedit/ui/record_list_view.h"
#include "model/document.h"

namespace {

// A million triangles in the triangles list's view, shown.
struct TListBench {
  TListBench() {
    Doc.MeshA1.push_back(vxmfixtures::GridMesh("Grid", {.Columns = 708, .Rows = 708}));
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Lists = std::make_unique<TModelLists>(Doc);
    Lists->Follow(TChange::Meshes);
    View = std::make_unique<TRecordListView>(Lists->Triangles);
    View->resize(400, 600);
    View->show();
    QCoreApplication::processEvents();
    // The window's command: the picks go into the triangles.
    QObject::connect(&Lists->Triangles, &TModelListModel::RowsPicked,
                     [this](const TRowRuns& On, const TRowRuns& Off) {
                       for (const auto& [From, To] : Off)
                         for (int32_t r = From; r <= To; ++r) Trigs()[size_t(r)].Selected = 0;
                       for (const auto& [From, To] : On)
                         for (int32_t r = From; r <= To; ++r) Trigs()[size_t(r)].Selected = 1;
                     });
  }
  std::vector<TTrigA>& Trigs() { return Doc.MeshA1[0].FaceG[0].FgTrig; }
  void SelectEvery(size_t Step, bool On) {
    for (size_t i = 0; i < Trigs().size(); ++i) Trigs()[i].Selected = On && i % Step == 0;
  }

  TDocument Doc;
  std::unique_ptr<TModelLists> Lists;
  std::unique_ptr<TRecordListView> View;
};

// Step 1 selects everything, step 2 every other triangle; each iteration flips between that
// selection and none.
void BM_ListViewFollowsSelection(benchmark::State& State) {
  TListBench B;
  const size_t Step = static_cast<size_t>(State.range(0));
  bool On = false;
  for (auto _ : State) {
    State.PauseTiming();
    On = !On;
    B.SelectEvery(Step, On);
    State.ResumeTiming();
    B.Lists->Follow(TChange::Selection);
    B.View->viewport()->repaint();
  }
}
BENCHMARK(BM_ListViewFollowsSelection)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_ListViewScrollsAPage(benchmark::State& State) {
  TListBench B;
  B.SelectEvery(2, true);
  QScrollBar* Bar = B.View->verticalScrollBar();
  for (auto _ : State) {
    Bar->setValue(Bar->value() + Bar->pageStep() > Bar->maximum() ? 0
                                                                  : Bar->value() + Bar->pageStep());
    B.View->viewport()->repaint();
  }
}
BENCHMARK(BM_ListViewScrollsAPage)->Unit(benchmark::kMillisecond);

// The list emptied, then given its million rows again, laid out and painted.
void BM_ListViewTakesAMillionRows(benchmark::State& State) {
  TListBench B;
  for (auto _ : State) {
    State.PauseTiming();
    B.Lists->Triangles.SetCount(0);
    QCoreApplication::processEvents();
    State.ResumeTiming();
    B.Lists->Triangles.Refresh();
    B.View->doItemsLayout();
    B.View->viewport()->repaint();
  }
}
BENCHMARK(BM_ListViewTakesAMillionRows)->Iterations(10)->Unit(benchmark::kMillisecond);

// A plain click on a row while every other triangle is selected: the others are deselected.
void BM_ListViewClickOnScatteredSelection(benchmark::State& State) {
  TListBench B;
  const QPoint At = B.View->visualRect(B.Lists->Triangles.index(3)).center();
  for (auto _ : State) {
    State.PauseTiming();
    B.SelectEvery(2, true);
    B.Trigs()[3].Selected = 0;
    State.ResumeTiming();
    QMouseEvent Press(QEvent::MouseButtonPress, At, B.View->viewport()->mapToGlobal(At),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(B.View->viewport(), &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, B.View->viewport()->mapToGlobal(At),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(B.View->viewport(), &Release);
    B.Lists->Follow(TChange::Selection);
    B.View->viewport()->repaint();
  }
}
BENCHMARK(BM_ListViewClickOnScatteredSelection)->Iterations(20)->Unit(benchmark::kMillisecond);

// Ctrl+A over a scattered selection: every other row is added.
void BM_ListViewSelectsAll(benchmark::State& State) {
  TListBench B;
  B.View->setFocus();
  for (auto _ : State) {
    State.PauseTiming();
    B.SelectEvery(2, true);
    State.ResumeTiming();
    QKeyEvent Key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QApplication::sendEvent(B.View.get(), &Key);
    B.Lists->Follow(TChange::Selection);
    B.View->viewport()->repaint();
  }
}
BENCHMARK(BM_ListViewSelectsAll)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
