// What a user waits for on a big model, timed in the running editor: the window's start, the
// model given on the command line drawn without any input, selecting all points, one Move step
// on all points, a selection change, an undo, and orbit frames; with the process's memory at
// each stage. One line of figures per run (run it once per file). Needs a display (Xvfb will
// do).
//
//   big_model_probe FILE [--header]

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cstdio>
#include <functional>
#include <string>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_objects.h"
#include "engine/render/camera.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/display_copies.h"
#include "meshedit/ui/step_panels_page.h"
#include "model/document.h"

namespace {

struct TQuietDialogs : IShellDialogs {
  bool ConfirmYesNo(QWidget*, const QString&) override { return false; }
  void ShowMessage(QWidget*, const QString& Text) override {
    std::fprintf(stderr, "message: %s\n", Text.toUtf8().constData());
  }
};

// Resident and peak resident set of the process, in MB.
double StatusMb(const char* Key) {
  QFile F(QStringLiteral("/proc/self/status"));
  if (!F.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& Line : F.readAll().split('\n')) {
    if (Line.startsWith(Key))
      return Line.mid(static_cast<int>(qstrlen(Key))).trimmed().split(' ')[0].toDouble() / 1024;
  }
  return 0;
}

// Bytes the allocator has handed out and not taken back.
double HeapBytes() {
  const struct mallinfo2 M = mallinfo2();
  return static_cast<double>(M.uordblks + M.hblkhd);
}

double ModelArrayBytes(const TModelState& Model) {
  double Bytes = 0;
  for (const TMeshA& M : Model.MeshA1) {
    Bytes += static_cast<double>(M.Points.size()) * sizeof(TPointA);
    for (const TTexturPoints& L : M.Textr1)
      Bytes += static_cast<double>(L.size()) * sizeof(TTexturPoint);
    for (const TFaceA& F : M.FaceG) Bytes += static_cast<double>(F.FgTrig.size()) * sizeof(TTrigA);
    for (const auto& S : M.BoneWeights)
      Bytes += static_cast<double>(S.size()) * sizeof(TVertexBoneWeightA);
  }
  return Bytes;
}

class TProbe {
 public:
  TProbe(TForm1& Form, TGLSceneViewer& Viewer) : Form_(Form), Viewer_(Viewer) {
    // The condition is asked at the frame itself: work that runs before the waiting loop gets
    // control again (a whole open inside one event) must not hide the frame that showed it.
    QObject::connect(&Viewer_, &QOpenGLWidget::frameSwapped, [this] {
      if (Done_ < 0 && Ready_ && Ready_()) Done_ = Clock.nsecsElapsed();
    });
  }
  QElapsedTimer Clock;

  // Seconds from Start until a frame is swapped while Ready holds and, when Settled is asked
  // for, nothing is pending.
  double WaitDrawn(qint64 Start, const std::function<bool()>& Ready, bool Settled = true,
                   double TimeoutS = 120) {
    Done_ = -1;
    Ready_ = [this, Ready, Settled] {
      return Ready() && (!Settled || Form_.Loop.Pending() == TChanges());
    };
    bool Asked = false;
    while (Done_ < 0 && (Clock.nsecsElapsed() - Start) / 1e9 < TimeoutS) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // Nothing else may draw once the work is done: ask for the frame.
      if (!Asked && Ready_()) {
        Asked = true;
        Viewer_.update();
      }
    }
    Ready_ = nullptr;
    return Done_ < 0 ? -1 : (Done_ - Start) / 1e9;
  }
  // Runs Command and waits for the frame that shows its result.
  double Timed(const std::function<void()>& Command) {
    Settle();
    const qint64 Start = Clock.nsecsElapsed();
    Command();
    return WaitDrawn(Start, [] { return true; });
  }
  // Lets pending work and frames pass, and the clocks fall idle, as they have when a user
  // clicks after looking at the picture for a moment.
  void Settle() {
    QElapsedTimer Wait;
    Wait.start();
    while (Wait.elapsed() < 800) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Mean milliseconds per frame while the camera turns a little before each frame.
  double OrbitFrameMs(TGLCamera& Camera, int Count) {
    Settle();
    const qint64 Start = Clock.nsecsElapsed();
    for (int I = 0; I < Count; ++I) {
      Camera.MoveAroundTarget(0.5f, 1.0f);
      Viewer_.update();
      WaitDrawn(
          Clock.nsecsElapsed(), [] { return true; }, false);
    }
    return (Clock.nsecsElapsed() - Start) / 1e6 / Count;
  }

 private:
  TForm1& Form_;
  TGLSceneViewer& Viewer_;
  std::function<bool()> Ready_;
  qint64 Done_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer Launch;
  Launch.start();
  if (argc < 2) {
    std::fprintf(stderr, "usage: big_model_probe FILE [--header]\n");
    return 2;
  }
  QApplication App(argc, argv);
  const QString File = QString::fromLocal8Bit(argv[1]);
  if (argc > 2 && std::string(argv[2]) == "--header") {
    std::printf("%-14s %9s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %8s %8s %8s %9s %9s\n", "file",
                "tris", "win_s", "shown_s", "settled_s", "sel_s", "step_s", "desel_s", "undo_s",
                "orbit", "bare", "rss0_MB", "rss_MB", "heap_MB", "model_MB", "undoMv_MB",
                "undoSel_B");
  }
  TQuietDialogs Dialogs;
  const double Heap0 = HeapBytes();
  TForm1 Form(nullptr, TShellStart{{File}, &Dialogs});
  Form.show();
  if (!QTest::qWaitForWindowExposed(&Form)) return 1;
  const double WindowUp = Launch.nsecsElapsed() / 1e9;
  const double Rss0 = StatusMb("VmRSS:");
  TGLSceneViewer* Viewer = Form.Scene3D ? Form.Scene3D->Viewer : nullptr;
  if (!Viewer) return 1;
  TProbe Probe(Form, *Viewer);
  Probe.Clock = Launch;

  TDocument& Doc = *Form.Doc;
  // Shown: the first frame that draws the uploaded model; settled: the first frame after every
  // deferred update of the open (lists, markers, selection lines) was served.
  const auto* Display = dynamic_cast<const TGLSceneFreeForm*>(Form.DisplayCopies->Current);
  const double Shown = Probe.WaitDrawn(
      0, [&] { return !Doc.MeshA1.empty() && Display && Display->UploadCount() > 0; }, false);
  const double Drawn = Probe.WaitDrawn(0, [&] { return !Doc.MeshA1.empty(); });
  Probe.Settle();
  const double RssOpen = StatusMb("VmRSS:");
  const double HeapOpen = HeapBytes() - Heap0;
  const double ModelBytes = ModelArrayBytes(Doc);
  int64_t Tris = 0;
  for (const TMeshA& M : Doc.MeshA1)
    for (const TFaceA& F : M.FaceG) Tris += static_cast<int64_t>(F.FgTrig.size());

  auto* SelectAll = Form.findChild<QAction*>(QStringLiteral("ToolButton9"));
  auto* Steps = Form.findChild<TStepPanelsPage*>();
  if (!SelectAll || !Steps) return 1;
  // The history's points: A before the selection (the first, a whole copy), B before the Move
  // (differs from A by the selection), C before the deselection (differs from B by the moved
  // positions). What B and C add is what a selection change and a Move cost the history.
  const auto NewestAdded = [&] {
    const TUndoItems& Items = Doc.Undo.UndoItems();
    return Items.empty() ? 0.0 : static_cast<double>(Items.back().AddedBytes);
  };
  const double Sel = Probe.Timed([&] { SelectAll->trigger(); });
  const double Step = Probe.Timed([&] { emit Steps->MoveAllRequested(0, 0.01f); });
  const double SelectionPointBytes = NewestAdded();
  const double Desel = Probe.Timed([&] { SelectAll->trigger(); });
  const double MovePointBytes = NewestAdded();
  const double Undo = Probe.Timed([&] { Form.Undo1->trigger(); });
  const double Orbit = Probe.OrbitFrameMs(*Form.Scene3D->GLCamera1, 30);
  // The same frames with the selected-triangle edges and the point markers hidden: what the
  // model alone costs to draw.
  double OrbitBare = 0;
  if (Form.GLLinesTrigs && Form.GLPoints01) {
    Form.GLLinesTrigs->Visible = false;
    Form.GLPoints01->Visible = false;
    OrbitBare = Probe.OrbitFrameMs(*Form.Scene3D->GLCamera1, 30);
    Form.GLLinesTrigs->Visible = true;
    Form.GLPoints01->Visible = true;
  }

  int64_t Points = 0;
  for (const TMeshA& M : Doc.MeshA1) Points += static_cast<int64_t>(M.Points.size());
  std::printf(
      "%-14s %9lld %7.2f %7.2f %7.2f %7.3f %7.3f %7.3f %7.3f %7.1f %7.1f %7.0f %8.0f %8.0f %8.1f "
      "%9.1f "
      "%9.2f\n",
      QFileInfo(File).fileName().left(14).toUtf8().constData(), static_cast<long long>(Tris),
      WindowUp, Shown, Drawn, Sel, Step, Desel, Undo, Orbit, OrbitBare, Rss0, RssOpen,
      HeapOpen / 1e6, ModelBytes / 1e6, MovePointBytes / 1e6,
      Points > 0 ? SelectionPointBytes / static_cast<double>(Points) : 0.0);
  std::fflush(stdout);
  return 0;
}
