// What a user waits for on a big model, timed in the running editor: the window's start, the
// model given on the command line drawn without any input, selecting all points, one Move step
// on all points, a selection change, an undo, and orbit frames; with the heap at each stage.
// Needs a display (Xvfb will do). One line of figures per run on stdout (run it once per file),
// the split of each command's time on stderr.
//
//   big_model_probe FILE [--header] [--open-first] [--open-only]
//
// --open-first opens the file in the status timer's first tick, which comes at once, before the
// empty window's first frame: the order of a machine whose first frame takes longer than that
// timer's second.
//
// Every event the application delivers is timed (the application's notify), so that the time
// from a command to the frame that shows it splits into:
//   cmd   the command itself (its undo point included);
//   tick  the deferred-update timer's ticks (display copies, markers, lines, lists);
//   other every other event the editor served meanwhile (frame clock, status timer, the
//         painting of the lists and the status bar), less the window's composition in them;
//   own   cmd + tick + other: the editor's own work, up to the draw call of the frame;
//   draw  the events that drew frames: the viewer's paint (the scene's draw calls, uploads)
//         and the window's composition and swap, which llvmpipe's rasterising finishes in;
//         and the composition and swap inside other events (Qt composes the whole window
//         through GL whenever any of its widgets was painted).
// Time spent waiting for a timer to fall due is in none of them.
//
// Memory is the allocator's count of bytes in use (mallinfo2: uordblks + hblkhd), so that
// freed memory the allocator keeps is not counted. The growth is taken from right before the
// event that opens the file given on the command line to the settled open: the open comes
// after the empty window's first frame, or before it when the status timer ticks first (on a
// slow machine, or with --open-first). The GL driver's share is the growth during the viewer's
// paint (the draw calls and buffer uploads: llvmpipe's copies of the buffers and its own state),
// less what the viewer's mesh drawer keeps from there, plus the growth while Qt composes the viewer
// into the window and swaps; the editor's share is the rest. On a GPU driver most of the former
// would live in video memory.

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_objects.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "engine/render/camera.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/display_copies.h"
#include "meshedit/ui/step_panels_page.h"
#include "model/document.h"

namespace {

// Bytes the allocator has handed out and not taken back.
double HeapBytes() {
  const struct mallinfo2 M = mallinfo2();
  return static_cast<double>(M.uordblks + M.hblkhd);
}

// The heap is counted from right before the open to the settled open.
bool Counting = false;

bool HasPoints(const TDocument& Doc) {
  for (const TMeshA& M : Doc.MeshA1)
    if (!M.Points.empty()) return true;
  return false;
}

// Where the application's time went, by kind of event (outermost events only). An event in
// which the viewer paints counts as a frame.
struct TEventLedger {
  qint64 TickNs = 0, OtherNs = 0, DrawNs = 0, LastDrawNs = 0;
  int Frames = 0;
  // The window's composition and swap inside events in which the viewer did not paint (a
  // repaint of other widgets composes the whole window through GL all the same).
  qint64 ComposeNs = 0;
};

class TTimedApp : public QApplication {
 public:
  using QApplication::QApplication;
  const QObject* Tick = nullptr;
  const QObject* Viewer = nullptr;
  // The model the command line's file opens into, and when its open began: the outermost event
  // after which the model holds points (the new document the window starts with has one mesh
  // without points). Until then every outermost event may be the open, so the heap is read
  // before each and counted in it, and the count is dropped when the event was not the open.
  const TDocument* Doc = nullptr;
  double HeapBeforeOpen = -1;
  qint64 OpenStartNs = -1;
  TEventLedger Ledger;
  QElapsedTimer Clock;

  bool notify(QObject* Receiver, QEvent* Event) override {
    if (Depth_ > 0 || !Doc || OpenStartNs >= 0) return Deliver(Receiver, Event);
    const double H0 = HeapBytes(), Paint0 = PaintHeapGrowth, Compose0 = ComposeHeapGrowth;
    const qint64 T0 = Clock.nsecsElapsed();
    Counting = true;
    const bool Result = Deliver(Receiver, Event);
    if (HasPoints(*Doc)) {
      OpenStartNs = T0;
      HeapBeforeOpen = H0;
    } else {
      Counting = false;
      PaintHeapGrowth = Paint0;
      ComposeHeapGrowth = Compose0;
    }
    return Result;
  }
  // The heap's growth while counting, in the viewer's paint and in the window's composition.
  double PaintHeapGrowth = 0, ComposeHeapGrowth = 0;
  // Nanoseconds of composition and swap in the running outermost event.
  qint64 ComposeInEvent = 0;

 private:
  bool Deliver(QObject* Receiver, QEvent* Event) {
    const bool Paint = Receiver == Viewer && Event->type() == QEvent::Paint;
    if (Paint) {
      PaintSeen_ = true;
      // The viewer's paint: the scene's draw calls and buffer uploads, where the driver keeps
      // its copies of the buffers and its own state.
      const double H0 = Counting ? HeapBytes() : 0;
      const bool Result = Depth_ > 0 ? Nested(Receiver, Event) : Outermost(Receiver, Event, true);
      if (Counting) PaintHeapGrowth += HeapBytes() - H0;
      return Result;
    }
    return Depth_ > 0 ? Nested(Receiver, Event) : Outermost(Receiver, Event, false);
  }
  bool Outermost(QObject* Receiver, QEvent* Event, bool Paint) {
    PaintSeen_ = Paint;
    ComposeInEvent = 0;
    const bool Timer = Receiver == Tick && Event->type() == QEvent::Timer;
    const qint64 T0 = Clock.nsecsElapsed();
    const bool Result = Nested(Receiver, Event);
    const qint64 Ns = Clock.nsecsElapsed() - T0;
    if (PaintSeen_) {
      Ledger.DrawNs += Ns;
      Ledger.LastDrawNs = Ns;
      ++Ledger.Frames;
    } else if (Timer) {
      Ledger.TickNs += Ns;
    } else {
      Ledger.OtherNs += Ns - ComposeInEvent;
      Ledger.ComposeNs += ComposeInEvent;
    }
    return Result;
  }
  bool Nested(QObject* Receiver, QEvent* Event) {
    ++Depth_;
    struct TLeave {
      int& Depth;
      ~TLeave() { --Depth; }
    } Leave{Depth_};
    return QApplication::notify(Receiver, Event);
  }
  int Depth_ = 0;
  bool PaintSeen_ = false;
};

struct TQuietDialogs : IShellDialogs {
  bool ConfirmYesNo(QWidget*, const QString&) override { return false; }
  void ShowMessage(QWidget*, const QString& Text) override {
    std::fprintf(stderr, "message: %s\n", Text.toUtf8().constData());
  }
};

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

template <class T>
double Capacity(const std::vector<T>& V) {
  return static_cast<double>(V.capacity() * sizeof(T));
}

// What the editor's biggest views of the current mesh hold on the CPU side, in bytes: the
// display copy's mesh objects, the point markers (the window's and the points object's lists),
// the selected-triangle lines; and the undo history's columns.
struct TViewBytes {
  double Display = 0, Markers = 0, Lines = 0, Undo = 0;
};

TViewBytes ViewBytes(TForm1& Form) {
  TViewBytes B;
  if (const TGLBaseMesh* Current = Form.MeshEditor().DisplayCopies->Current) {
    for (int32_t i = 0; i < Current->MeshObjects.Count(); ++i) {
      const TMeshObject& O = *Current->MeshObjects[i];
      B.Display += Capacity(O.Vertices.Data) + Capacity(O.Normals.Data) +
                   Capacity(O.TexCoords.Data) + Capacity(O.LightMapTexCoords.Data) +
                   Capacity(O.Colors.Data);
      for (int32_t g = 0; g < O.FaceGroups.Count(); ++g) {
        const TFaceGroup* G = O.FaceGroups[g];
        if (const auto* L = dynamic_cast<const TFGVertexIndexList*>(G))
          B.Display += Capacity(L->VertexIndices.Data);
        if (const auto* L = dynamic_cast<const TFGVertexNormalTexIndexList*>(G))
          B.Display += Capacity(L->NormalIndices.Data) + Capacity(L->TexCoordIndices.Data);
        if (const auto* L = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(G))
          B.Display += Capacity(L->LightMapIndices.Data);
      }
    }
  }
  B.Markers = Capacity(Form.MeshEditor().PointPositions.Data) +
              Capacity(Form.MeshEditor().PointColors.Data);
  if (Form.MeshEditor().GLPoints01)
    B.Markers += Capacity(Form.MeshEditor().GLPoints01->Positions.Data) +
                 Capacity(Form.MeshEditor().GLPoints01->Colors.Data);
  if (Form.MeshEditor().GLLinesTrigs)
    B.Lines = Capacity(Form.MeshEditor().GLLinesTrigs->Positions) +
              Capacity(Form.MeshEditor().GLLinesTrigs->Indices);
  for (const TUndoItem& Item : Form.Doc->Undo.UndoItems())
    B.Undo += static_cast<double>(Item.AddedBytes);
  return B;
}

// One command from its start to the frame that shows its result.
struct TTimedCommand {
  double TotalS = -1;
  double CmdMs = 0, TickMs = 0, OtherMs = 0, DrawMs = 0, LastDrawMs = 0;
  int Frames = 0;
  double OwnMs() const { return CmdMs + TickMs + OtherMs; }
};

class TProbe {
 public:
  TProbe(TTimedApp& App, TForm1& Form, TGLSceneViewer& Viewer)
      : App_(App), Form_(Form), Viewer_(Viewer) {
    // The condition is asked at the frame itself: work that runs before the waiting loop gets
    // control again (a whole open inside one event) must not hide the frame that showed it.
    QObject::connect(&Viewer_, &QOpenGLWidget::frameSwapped, [this] {
      if (Done_ < 0 && Ready_ && Ready_()) Done_ = Clock().nsecsElapsed();
    });
  }
  const QElapsedTimer& Clock() const { return App_.Clock; }

  // Seconds from Start until a frame is swapped while Ready holds and, when Settled is asked
  // for, nothing is pending.
  double WaitDrawn(qint64 Start, const std::function<bool()>& Ready, bool Settled = true,
                   double TimeoutS = 120) {
    Done_ = -1;
    Ready_ = [this, Ready, Settled] {
      return Ready() && (!Settled || Form_.Loop.Pending() == TChanges());
    };
    bool Asked = false;
    while (Done_ < 0 && (Clock().nsecsElapsed() - Start) / 1e9 < TimeoutS) {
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
  TTimedCommand Timed(const std::function<void()>& Command) {
    Settle();
    App_.Ledger = {};
    TTimedCommand R;
    const qint64 Start = Clock().nsecsElapsed();
    Command();
    R.CmdMs = (Clock().nsecsElapsed() - Start) / 1e6;
    R.TotalS = WaitDrawn(Start, [] { return true; });
    const TEventLedger& L = App_.Ledger;
    R.TickMs = L.TickNs / 1e6;
    R.OtherMs = L.OtherNs / 1e6;
    R.DrawMs = (L.DrawNs + L.ComposeNs) / 1e6;
    R.LastDrawMs = L.LastDrawNs / 1e6;
    R.Frames = L.Frames;
    return R;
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
    const qint64 Start = Clock().nsecsElapsed();
    for (int I = 0; I < Count; ++I) {
      Camera.MoveAroundTarget(0.5f, 1.0f);
      Viewer_.update();
      WaitDrawn(
          Clock().nsecsElapsed(), [] { return true; }, false);
    }
    return (Clock().nsecsElapsed() - Start) / 1e6 / Count;
  }

 private:
  TTimedApp& App_;
  TForm1& Form_;
  TGLSceneViewer& Viewer_;
  std::function<bool()> Ready_;
  qint64 Done_ = -1;
};

void PrintSplit(const char* What, const TTimedCommand& C) {
  std::fprintf(stderr,
               "  %-6s to frame %7.3f s | own %6.1f ms (cmd %6.1f, tick %6.1f, other %6.1f) | "
               "draw %6.1f ms in %d frame(s), the last %6.1f ms\n",
               What, C.TotalS, C.OwnMs(), C.CmdMs, C.TickMs, C.OtherMs, C.DrawMs, C.Frames,
               C.LastDrawMs);
}

// Seconds a headless open of File takes (the same dispatch as File > Open, no window).
double HeadlessOpenSeconds(const QString& File) {
  TDocument Doc;
  THeadlessHost Host;
  TFileDispatch Files(Doc, Host);
  QElapsedTimer T;
  T.start();
  const bool Opened = Files.OpenFile1(File.toStdString(), false, std::string(), false);
  if (!Opened)
    std::fprintf(stderr, "big_model_probe: the headless open failed: %s\n",
                 Files.LastError.c_str());
  return Opened ? T.nsecsElapsed() / 1e9 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer Launch;
  Launch.start();
  if (argc < 2) {
    std::fprintf(stderr, "usage: big_model_probe FILE [--header] [--open-first] [--open-only]\n");
    return 2;
  }
  const auto HasOption = [&](const char* Option) {
    for (int I = 2; I < argc; ++I)
      if (std::string(argv[I]) == Option) return true;
    return false;
  };
  TTimedApp App(argc, argv);
  App.Clock = Launch;
  // The window makes the program's folder current, then the model's: the headless open later
  // needs the name the launch folder gives.
  const QString File = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  if (HasOption("--header")) {
    std::printf(
        "%-12s %8s %5s %5s %5s %5s %5s | %6s %6s %6s %6s | %6s %6s %6s %6s | %6s %6s | %6s %6s | "
        "%5s %5s | %6s %6s %6s %5s %6s %6s\n",
        "file", "tris", "win", "shown", "bound", "headl", "settl", "selS", "selOwn", "selCmd",
        "selDrw", "stepS", "stpOwn", "stpCmd", "stpDrw", "deslS", "dslOwn", "undoS", "undOwn",
        "orbit", "bare", "modlMB", "heapMB", "drvMB", "ratio", "undoMv", "undSel");
  }
  TQuietDialogs Dialogs;
  TForm1 Form(nullptr, TShellStart{{File}, &Dialogs});
  TGLSceneViewer* Viewer = Form.Scene3D ? Form.Scene3D->Viewer : nullptr;
  if (!Viewer) return 1;
  App.Tick = Form.Timer1;
  App.Viewer = Viewer;
  App.Doc = Form.Doc.get();
  // The file given on the command line opens when the empty window's first frame is swapped,
  // or in the status timer's first tick when that comes first. From right before the open to
  // the settled open the growth inside the GL calls and the frames' composition is the
  // driver's.
  double ComposeStart = -1;
  qint64 ComposeT0 = 0, FirstFrameNs = -1;
  QObject::connect(Viewer, &QOpenGLWidget::aboutToCompose, [&] {
    ComposeT0 = Launch.nsecsElapsed();
    ComposeStart = Counting ? HeapBytes() : -1;
  });
  // Qt composes the viewer into the window and swaps between the two signals.
  QObject::connect(Viewer, &QOpenGLWidget::frameSwapped, [&] {
    if (FirstFrameNs < 0) FirstFrameNs = Launch.nsecsElapsed();
    App.ComposeInEvent += Launch.nsecsElapsed() - ComposeT0;
    if (Counting && ComposeStart >= 0) App.ComposeHeapGrowth += HeapBytes() - ComposeStart;
  });
  Form.show();
  if (HasOption("--open-first")) {
    // The status timer ticks at once until its tick has opened the file.
    const uint32_t Interval = Form.Loop.Timer2.Interval();
    Form.Loop.Timer2.SetInterval(0);
    auto Restore = std::make_shared<QMetaObject::Connection>();
    *Restore = QObject::connect(Form.Timer2, &QTimer::timeout, [&Form, Interval, Restore] {
      if (!HasPoints(*Form.Doc)) return;
      Form.Loop.Timer2.SetInterval(Interval);
      QObject::disconnect(*Restore);
    });
  }
  if (!QTest::qWaitForWindowExposed(&Form)) return 1;
  const double Exposed = Launch.nsecsElapsed() / 1e9;
  TProbe Probe(App, Form, *Viewer);

  TDocument& Doc = *Form.Doc;
  // Shown: the first frame that draws the uploaded model; settled: the first frame after every
  // deferred update of the open (lists, markers, selection lines) was served.
  const auto* Display =
      dynamic_cast<const TGLSceneFreeForm*>(Form.MeshEditor().DisplayCopies->Current);
  const double Shown = Probe.WaitDrawn(
      0, [&] { return HasPoints(Doc) && Display && Display->UploadCount() > 0; }, false);
  const double Drawn = Probe.WaitDrawn(0, [&] { return HasPoints(Doc); });
  Probe.Settle();
  Counting = false;
  if (App.OpenStartNs < 0) {
    std::fprintf(stderr, "big_model_probe: the file was not opened\n");
    return 1;
  }
  const double HeapOpen = HeapBytes() - App.HeapBeforeOpen;
  // The window's start: until it was exposed, or until the open began when that came first
  // (the open holds the exposure back then, and the bound of the first frame must not take it
  // in).
  const double OpenStart = App.OpenStartNs / 1e9;
  const double WindowUp = std::min(Exposed, OpenStart);
  // What the viewer's mesh drawers keep on the CPU side from inside the paint is the editor's.
  const double DrawerBytes = Display ? static_cast<double>(Display->DrawerHeldBytes()) : 0;
  const double PaintBytes = App.PaintHeapGrowth - DrawerBytes;
  const double DriverBytes = PaintBytes + App.ComposeHeapGrowth;
  const double OwnBytes = HeapOpen - DriverBytes;
  const double ModelBytes = ModelArrayBytes(Doc);
  const TViewBytes Views = ViewBytes(Form);
  // --open-only: the heap after the settled open, then out without freeing anything, so that a
  // heap profiler lists what is alive at that moment as not freed.
  if (HasOption("--open-only")) {
    std::fprintf(stderr,
                 "memory model arrays %.1f MB; editor %.1f MB (%.2fx), GL driver %.1f MB; display "
                 "copy %.1f MB, point markers %.1f MB, triangle lines %.1f MB\n",
                 ModelBytes / 1e6, OwnBytes / 1e6, ModelBytes > 0 ? OwnBytes / ModelBytes : 0.0,
                 DriverBytes / 1e6, Views.Display / 1e6, Views.Markers / 1e6, Views.Lines / 1e6);
    std::fflush(stderr);
    std::_Exit(0);
  }
  int64_t Tris = 0;
  for (const TMeshA& M : Doc.MeshA1)
    for (const TFaceA& F : M.FaceG) Tris += static_cast<int64_t>(F.FgTrig.size());

  auto* SelectAll = Form.findChild<QAction*>(QStringLiteral("ToolButton9"));
  auto* Steps = Form.findChild<TStepPanelsPage*>();
  if (!SelectAll || !Steps) return 1;
  // The history's points: A before the selection (the first after the open), B before the Move
  // (differs from A by the selection), C before the deselection (differs from B by the moved
  // positions). What B and C add is what a selection change and a Move cost the history.
  const auto NewestAdded = [&] {
    const TUndoItems& Items = Doc.Undo.UndoItems();
    return Items.empty() ? 0.0 : static_cast<double>(Items.back().AddedBytes);
  };
  const TTimedCommand Sel = Probe.Timed([&] { SelectAll->trigger(); });
  const double FirstPointBytes = NewestAdded();
  const TTimedCommand Step = Probe.Timed([&] { emit Steps->MoveAllRequested(0, 0.01f); });
  const double SelectionPointBytes = NewestAdded();
  const TTimedCommand Desel = Probe.Timed([&] { SelectAll->trigger(); });
  const double MovePointBytes = NewestAdded();
  const TTimedCommand Undo = Probe.Timed([&] { Form.MeshEditor().Undo1->trigger(); });
  const double Orbit = Probe.OrbitFrameMs(*Form.Scene3D->GLCamera1, 30);
  // The same frames with the selected-triangle edges and the point markers hidden: what the
  // model alone costs to draw.
  double OrbitBare = 0;
  if (Form.MeshEditor().GLLinesTrigs && Form.MeshEditor().GLPoints01) {
    Form.MeshEditor().GLLinesTrigs->Visible = false;
    Form.MeshEditor().GLPoints01->Visible = false;
    OrbitBare = Probe.OrbitFrameMs(*Form.Scene3D->GLCamera1, 30);
    Form.MeshEditor().GLLinesTrigs->Visible = true;
    Form.MeshEditor().GLPoints01->Visible = true;
  }
  // The headless open of the same file in the same run, for the bound of the first frame.
  const double Headless = HeadlessOpenSeconds(File);
  if (Headless < 0) return 1;
  const double Bound = WindowUp + 2 * Headless;

  int64_t Points = 0;
  for (const TMeshA& M : Doc.MeshA1) Points += static_cast<int64_t>(M.Points.size());
  const QByteArray Name = QFileInfo(File).fileName().left(12).toUtf8();
  std::printf(
      "%-12s %8lld %5.2f %5.2f %5.2f %5.2f %5.2f | %6.3f %6.1f %6.1f %6.1f | %6.3f %6.1f %6.1f "
      "%6.1f | %6.3f %6.1f | %6.3f %6.1f | %5.1f %5.1f | %6.1f %6.1f %6.1f %5.2f %6.2f %6.2f\n",
      Name.constData(), static_cast<long long>(Tris), WindowUp, Shown, Bound, Headless, Drawn,
      Sel.TotalS, Sel.OwnMs(), Sel.CmdMs, Sel.LastDrawMs, Step.TotalS, Step.OwnMs(), Step.CmdMs,
      Step.LastDrawMs, Desel.TotalS, Desel.OwnMs(), Undo.TotalS, Undo.OwnMs(), Orbit, OrbitBare,
      ModelBytes / 1e6, OwnBytes / 1e6, DriverBytes / 1e6,
      ModelBytes > 0 ? OwnBytes / ModelBytes : 0.0, MovePointBytes / 1e6,
      Points > 0 ? SelectionPointBytes / static_cast<double>(Points) : 0.0);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %lld triangles, %lld points\n", Name.constData(),
               static_cast<long long>(Tris), static_cast<long long>(Points));
  std::fprintf(stderr,
               "  open   window %.2f s, model shown %.2f s, settled %.2f s; headless open %.2f s, "
               "bound (window + 2 x headless) %.2f s; the open began at %.2f s, %s the window's "
               "first frame (%.2f s)\n",
               WindowUp, Shown, Drawn, Headless, Bound, OpenStart,
               FirstFrameNs >= 0 && FirstFrameNs < App.OpenStartNs ? "after" : "before",
               FirstFrameNs / 1e9);
  PrintSplit("select", Sel);
  PrintSplit("move", Step);
  PrintSplit("desel", Desel);
  PrintSplit("undo", Undo);
  std::fprintf(stderr,
               "  memory model arrays %.1f MB; heap in use after the open %.1f MB: editor %.1f MB "
               "(%.2fx the model), GL driver %.1f MB (%.1f in the viewer's paint, %.1f in "
               "composition)\n",
               ModelBytes / 1e6, HeapOpen / 1e6, OwnBytes / 1e6,
               ModelBytes > 0 ? OwnBytes / ModelBytes : 0.0, DriverBytes / 1e6, PaintBytes / 1e6,
               App.ComposeHeapGrowth / 1e6);
  std::fprintf(stderr,
               "         of the editor's: display copy %.1f MB, point markers %.1f MB, triangle "
               "lines %.1f MB, undo history %.1f MB\n",
               Views.Display / 1e6, Views.Markers / 1e6, Views.Lines / 1e6, Views.Undo / 1e6);
  std::fprintf(stderr,
               "  undo   first point after the open added %.1f MB; a selection change %.2f B "
               "per point; a Move %.1f MB\n",
               FirstPointBytes / 1e6,
               Points > 0 ? SelectionPointBytes / static_cast<double>(Points) : 0.0,
               MovePointBytes / 1e6);
  std::fflush(stderr);
  return 0;
}
