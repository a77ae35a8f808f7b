// The editor's road from a command to the next drawn frame on a big model, through the shown
// main window: one step of the Move, Scale and Rotate panels on every point, and selecting all
// points. Each iteration runs the command through the command runner, the deferred-update tick
// and one frame of the main viewer (read back, so that the drawing has finished). The model is
// the file named by VEXMO3D_BENCH_MODEL (default: /work/grids/grid1m.obj); it is skipped when
// the file is missing. Needs a display (Xvfb will do).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "../tests/stepped_time.h"
#include "app/ui/drag_controller.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/shell_dialogs.h"
#include "common/ui/transform_entry_panel.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/step_transforms.h"
#include "model/document.h"

namespace {

struct TQuietDialogs : IShellDialogs {
  bool ConfirmYesNo(QWidget*, const QString&) override { return false; }
  void ShowMessage(QWidget*, const QString&) override {}
};

// One shown window over the model for all benchmarks.
struct TEditorUnderTest {
  QTemporaryDir Home;
  TQuietDialogs Dialogs;
  std::unique_ptr<TForm1> Form;
  uint32_t Clock = 100000;
  TSteppedTime Time{&Clock};
  bool Ready = false;

  TEditorUnderTest() {
    qputenv("VEXMO3D_HOME", Home.path().toLocal8Bit());
    const QByteArray Env = qgetenv("VEXMO3D_BENCH_MODEL");
    const QString File =
        Env.isEmpty() ? QStringLiteral("/work/grids/grid1m.obj") : QString::fromLocal8Bit(Env);
    if (!QFile::exists(File)) return;
    Form = std::make_unique<TForm1>(nullptr, TShellStart{{}, &Dialogs});
    Form->resize(1366, 768);
    Form->show();
    QApplication::processEvents();
    if (!Form->FileCommands().OpenFileCommand(File, false, QString(), false)) return;
    // Steps come faster than a hand could give them.
    Form->Drag().StepTransforms->UseTimeSource(Time);
    Frame();
    Ready = true;
  }
  // Milliseconds spent in the command, the deferred-update tick and the frame, summed.
  double CommandMs = 0, TickMs = 0, FrameMs = 0;

  static double Since(std::chrono::steady_clock::time_point& T) {
    const auto Now = std::chrono::steady_clock::now();
    const double Ms = std::chrono::duration<double, std::milli>(Now - T).count();
    T = Now;
    return Ms;
  }
  // The deferred updates, then one frame of the main viewer.
  void Frame() {
    auto T = std::chrono::steady_clock::now();
    Form->Loop.Timer1Timer();
    TickMs += Since(T);
    benchmark::DoNotOptimize(Form->Scene3D->Viewer->grabFramebuffer());
    FrameMs += Since(T);
  }
  void Run(const std::function<void()>& Command) {
    Clock += 100;
    auto T = std::chrono::steady_clock::now();
    Form->Runner->Run(Command);
    CommandMs += Since(T);
    Frame();
  }
  // Reports the parts per iteration and starts counting afresh.
  void Report(benchmark::State& State) {
    const auto N = static_cast<double>(State.iterations());
    if (N > 0) {
      State.counters["command_ms"] = CommandMs / N;
      State.counters["tick_ms"] = TickMs / N;
      State.counters["frame_ms"] = FrameMs / N;
    }
    CommandMs = TickMs = FrameMs = 0;
  }
};

TEditorUnderTest* Editor = nullptr;

bool Usable(benchmark::State& State) {
  if (Editor && Editor->Ready) return true;
  State.SkipWithError("no model to open (VEXMO3D_BENCH_MODEL)");
  return false;
}

void BM_FrameOnly(benchmark::State& State) {
  if (!Usable(State)) return;
  Editor->Report(State);
  for (auto _ : State) Editor->Frame();
  Editor->Report(State);
}

void BM_SelectAllPointsToFrame(benchmark::State& State) {
  if (!Usable(State)) return;
  // Each iteration flips between all and none.
  Editor->Report(State);
  for (auto _ : State)
    Editor->Run([] { Editor->Form->MeshEditor().MsEd1->SelectDeselectAllPoints(); });
  Editor->Report(State);
}

void BM_MoveStepToFrame(benchmark::State& State) {
  if (!Usable(State)) return;
  TDragController& D = Editor->Form->Drag();
  Editor->Report(State);
  float Sign = 1;
  for (auto _ : State) {
    D.AllEditPanel11->PendingMove() = {0.01f * Sign, 0, 0};
    Sign = -Sign;
    Editor->Run([&D] { D.MoveAll(-1, 0); });
  }
  Editor->Report(State);
}

void BM_ScaleStepToFrame(benchmark::State& State) {
  if (!Usable(State)) return;
  TDragController& D = Editor->Form->Drag();
  Editor->Report(State);
  float Sign = 1;
  for (auto _ : State) {
    TAffineVector Pending{Sign, Sign, Sign};
    int32_t Axis = 3;
    Sign = -Sign;
    Editor->Run([&] { D.ScaleAll(Pending, Axis, false, false, false); });
  }
  Editor->Report(State);
}

void BM_RotateStepToFrame(benchmark::State& State) {
  if (!Usable(State)) return;
  TDragController& D = Editor->Form->Drag();
  Editor->Report(State);
  float Sign = 1;
  for (auto _ : State) {
    D.AllEditPanel13->PendingMove() = {0, 10 * Sign, 0};
    Sign = -Sign;
    Editor->Run([&D] { D.RotateAll(false, false); });
  }
  Editor->Report(State);
}

}  // namespace

// Select all first: the steps act on the selected points.
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SelectAllPointsToFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MoveStepToFrame)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ScaleStepToFrame)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_RotateStepToFrame)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "editor_step_bench needs a display (try xvfb-run).\n");
    return 0;
  }
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  TEditorUnderTest Under;
  Editor = &Under;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Editor = nullptr;
  return 0;
}
