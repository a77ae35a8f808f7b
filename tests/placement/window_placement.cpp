// Every window of the program opens with its whole frame, title bar included, inside the screen's
// free area: the program itself started again and again, placements stored on a larger screen,
// and each window the main window opens. The frames are the window system's, read under a window
// manager that draws them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "../saved_geometry_fixture.h"
#include "../test_paths.h"
#include "app/ui/folders_controller.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/misc_windows_controller.h"
#include "app/ui/options_controller.h"
#include "app/ui/recorder_controller.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/window_colour_picker.h"
#include "common/keyboard_helpers.h"
#include "common/ui/colour_picker_window.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/ui/clone_faces_dialog.h"
#include "primitives/ui/prim_form.h"
#include "primitives/ui/script_editor_controller.h"
#include "private_display.h"
#include "skeleton/ui/skeleton_controller.h"

namespace {

std::string Text(const QRect& R) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(R.x())
      .arg(R.y())
      .arg(R.width())
      .arg(R.height())
      .toStdString();
}

// Waits until the window manager has framed window Id and the frame has kept still for a few
// looks while inside Area, at most TimeoutMs; the event loop runs meanwhile, so the program may
// still correct the place it was given. Returns the last state seen.
TShownWindow SettledWindow(unsigned long Id, const QRect& Area, int TimeoutMs = 10000) {
  TShownWindow Last;
  int Still = 0;
  QElapsedTimer Clock;
  Clock.start();
  while (Clock.elapsed() < TimeoutMs) {
    const std::optional<TShownWindow> Now = QueryWindow(Id);
    if (Now && Now->Framed) {
      Still = Now->Frame == Last.Frame && Area.contains(Now->Frame) ? Still + 1 : 0;
      Last = *Now;
      if (Still >= 4) break;
    }
    QTest::qWait(30);
  }
  return Last;
}

// A window-placement test: the display of our own must be up.
class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(PlacementDisplay, nullptr);
    ASSERT_TRUE(PlacementDisplay->Ready()) << PlacementDisplay->Error.toStdString();
    ASSERT_FALSE(RunTool("xdotool", {"version"}).isEmpty())
        << "xdotool is missing (tools/install-deps.sh installs it)";
    Area = WorkArea();
    ASSERT_EQ(Area, QRect(0, 0, kPlacementScreenWidth, kPlacementScreenHeight));
    ASSERT_TRUE(Home.isValid());
  }
  QString IniFile() const { return QDir(Home.path()).filePath("vexmo3d.ini"); }
  QRect Area;
  QTemporaryDir Home;
};

// ---- The program, started as the user starts it ----

// The editor running in its own process with its settings in Home.
class TProgramRun {
 public:
  explicit TProgramRun(const QString& Home) {
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("VEXMO3D_HOME", Home);
    Env.insert("QT_QPA_PLATFORM", "xcb");
    Process.setProcessEnvironment(Env);
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start(QString::fromStdString(ProgramBuildDir()) + "/vexmo3d", {});
    Process.waitForStarted(10000);
  }
  ~TProgramRun() {
    if (Process.state() == QProcess::NotRunning) return;
    Process.kill();
    Process.waitForFinished(5000);
  }
  // The first shown window of the program other than Except whose title or class matches Title
  // (a regular expression), 0 when none shows within the time.
  unsigned long WaitForWindow(const QString& Title, unsigned long Except = 0,
                              int TimeoutMs = 30000) {
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < TimeoutMs && Process.state() == QProcess::Running) {
      const QString Found =
          RunTool("xdotool", {"search", "--onlyvisible", "--pid",
                              QString::number(Process.processId()), "--name", Title});
      for (const QString& Line : Found.split('\n', Qt::SkipEmptyParts)) {
        bool Ok = false;
        const unsigned long Id = Line.trimmed().toULong(&Ok);
        if (Ok && Id != Except) return Id;
      }
      QTest::qWait(50);
    }
    return 0;
  }
  // Leaves as the user does: Esc, then Yes to "Exit anyway ?". The question's own window is
  // checked on the way.
  void Quit(unsigned long MainWindow, const QRect& Area) {
    RunTool("xdotool", {"windowactivate", "--sync", QString::number(MainWindow)});
    RunTool("xdotool", {"key", "--clearmodifiers", "Escape"});
    const unsigned long Question = WaitForWindow("^Vexmo3D$", MainWindow);
    ASSERT_NE(Question, 0u) << "no exit question";
    const TShownWindow Shown = SettledWindow(Question, Area);
    EXPECT_TRUE(Area.contains(Shown.Frame)) << "exit question at " << Text(Shown.Frame);
    RunTool("xdotool", {"windowactivate", "--sync", QString::number(Question)});
    RunTool("xdotool", {"key", "--clearmodifiers", "alt+y"});
    ASSERT_TRUE(Process.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Process.exitCode(), 0);
  }
  QProcess Process;
};

// Starts the program, checks its main window opens whole, and leaves it; the frame it showed.
TShownWindow StartAndLeave(const QString& Home, const QRect& Area) {
  TProgramRun Run(Home);
  const unsigned long Main = Run.WaitForWindow("^Vexmo 3D");
  EXPECT_NE(Main, 0u) << "the main window did not show";
  if (Main == 0) return {};
  const TShownWindow Shown = SettledWindow(Main, Area);
  EXPECT_TRUE(Shown.Framed);
  EXPECT_TRUE(Area.contains(Shown.Frame)) << "main window at " << Text(Shown.Frame);
  Run.Quit(Main, Area);
  return Shown;
}

using ProgramStarts = Placement;

TEST_F(ProgramStarts, EveryStartOpensTheMainWindowWholeWhereTheLastOneLeftIt) {
  const TShownWindow First = StartAndLeave(Home.path(), Area);
  ASSERT_TRUE(QFile::exists(IniFile()));
  for (int Start = 2; Start <= 3; ++Start) {
    SCOPED_TRACE(Start);
    const TShownWindow Again = StartAndLeave(Home.path(), Area);
    EXPECT_EQ(Again.Frame, First.Frame) << Text(Again.Frame) << " after " << Text(First.Frame);
    EXPECT_FALSE(Again.Maximized);
  }
}

TEST_F(ProgramStarts, APlacementStoredOnALargerScreenOpensWhole) {
  // Made on a 1600 x 1000 screen: a window lower and larger than this screen leaves room for,
  // and one maximized there.
  const struct {
    const char* What;
    bool Maximized;
  } Cases[] = {{"normal", false}, {"maximized", true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    QFile::remove(IniFile());
    {
      QSettings Ini(IniFile(), QSettings::IniFormat);
      Ini.setValue("StoredProps/TForm1.Placement",
                   QString::fromLatin1(fixtures::SavedWindowGeometry(QRect(200, 150, 1281, 762),
                                                                     QRect(201, 170, 1279, 736),
                                                                     C.Maximized, 1600)
                                           .toBase64()));
    }
    const TShownWindow First = StartAndLeave(Home.path(), Area);
    EXPECT_EQ(First.Maximized, C.Maximized);
    // Kept as it opened.
    const TShownWindow Again = StartAndLeave(Home.path(), Area);
    EXPECT_EQ(Again.Frame, First.Frame);
    EXPECT_EQ(Again.Maximized, C.Maximized);
  }
}

// ---- The windows the main window opens ----

// The main window made here, with its settings in the test's home folder.
class ProgramWindows : public Placement {
 protected:
  void SetUp() override {
    Placement::SetUp();
    qputenv("VEXMO3D_HOME", Home.path().toLocal8Bit());
  }
  void TearDown() override {
    Form.reset();
    qunsetenv("VEXMO3D_HOME");
  }
  void ShowMainWindow(bool Maximized) {
    Form = std::make_unique<TForm1>(nullptr, TShellStart{});
    if (Maximized)
      Form->showMaximized();
    else
      Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    const TShownWindow Shown = SettledWindow(Form->winId(), Area);
    ASSERT_TRUE(Area.contains(Shown.Frame)) << "main window at " << Text(Shown.Frame);
    ASSERT_EQ(Shown.Maximized, Maximized) << "main window at " << Text(Shown.Frame);
  }
  // Opens a window with Open (which may run it modally) and gives back its frame once it is
  // shown and settled, and settled again after WhileShown, when given; the window is closed then.
  TShownWindow FrameOfOpened(
      const std::function<void()>& Open, const std::function<QWidget*()>& Find,
      const std::function<void(QWidget&, const TShownWindow&)>& WhileShown = {}) {
    TShownWindow Shown;
    bool Seen = false, Looking = false;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
      QWidget* W = Find();
      if (Looking || W == nullptr || !W->isVisible()) return;
      Looking = true;
      Watch.stop();
      Shown = SettledWindow(W->winId(), Area);
      if (WhileShown) {
        WhileShown(*W, Shown);
        Shown = SettledWindow(W->winId(), Area);
      }
      if (auto* Dialog = qobject_cast<QDialog*>(W))
        Dialog->reject();
      else
        W->hide();
      Seen = true;
    });
    Watch.start(20);
    Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Seen; }, 30000));
    return Shown;
  }
  void Trigger(const char* Action) {
    QAction* A = Form->findChild<QAction*>(QLatin1String(Action));
    ASSERT_NE(A, nullptr) << Action;
    A->trigger();
  }
  std::unique_ptr<TForm1> Form;
};

TEST_F(ProgramWindows, TheLightMapGeneratorOpensWholeOverAMaximizedMainWindow) {
  ASSERT_NO_FATAL_FAILURE(ShowMainWindow(true));
  const TShownWindow Shown = FrameOfOpened([&] { Trigger("LightMaps1"); },
                                           [] { return QApplication::activeModalWidget(); });
  EXPECT_TRUE(Shown.Framed);
  EXPECT_TRUE(Area.contains(Shown.Frame)) << Text(Shown.Frame);
}

// Maximized on a larger screen, over a normal place this screen cannot hold: the window opens
// maximized, returns whole to its normal place, and the next start keeps that place.
TEST_F(ProgramWindows, AMaximizedWindowReturnsWholeToItsNormalPlace) {
  {
    QSettings Ini(IniFile(), QSettings::IniFormat);
    Ini.setValue(
        "StoredProps/TForm1.Placement",
        QString::fromLatin1(fixtures::SavedWindowGeometry(QRect(0, 0, 1600, 1000),
                                                          QRect(300, 420, 1400, 900), true, 1600)
                                .toBase64()));
  }
  QRect Normal;
  for (int Start = 1; Start <= 2; ++Start) {
    SCOPED_TRACE(Start);
    ASSERT_NO_FATAL_FAILURE(ShowMainWindow(true));
    Form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isMaximized(); }));
    const TShownWindow Shown = SettledWindow(Form->winId(), Area);
    EXPECT_FALSE(Shown.Maximized);
    EXPECT_TRUE(Area.contains(Shown.Frame)) << Text(Shown.Frame);
    if (Start == 1) Normal = Shown.Frame;
    EXPECT_EQ(Shown.Frame, Normal) << Text(Shown.Frame) << " after " << Text(Normal);
    // Left maximized again.
    Form->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const std::optional<TShownWindow> W = QueryWindow(Form->winId());
      return W && W->Maximized;
    }));
    Form.reset();
  }
}

// Each window the main window opens, by the command the user gives.
struct TOpened {
  const char* Name;
  std::function<void(TForm1&)> Open;
  std::function<QWidget*(TForm1&)> Find;
};

std::vector<TOpened> WindowsOfTheProgram() {
  const auto Child = [](const char* Name) {
    return [Name](TForm1& F) -> QWidget* { return F.findChild<QWidget*>(QLatin1String(Name)); };
  };
  const auto Modal = [](TForm1&) -> QWidget* { return QApplication::activeModalWidget(); };
  const auto Action = [](const char* Name) {
    return [Name](TForm1& F) {
      if (QAction* A = F.findChild<QAction*>(QLatin1String(Name))) A->trigger();
    };
  };
  return {
      {"options", Action("Options2"), Child("FormOptions1")},
      {"smoothing groups", [](TForm1& F) { F.MeshEditor().ToolButton129Click(); },
       Child("FormSmooth")},
      {"recorder", Action("Recorder1"), Child("RecorderForm1")},
      {"light schemes", Action("Lightschemes1"), Child("FLightScheme")},
      {"folder browser", Action("ToolButton130"), Child("FolderView")},
      {"script editor", [](TForm1& F) { F.ScriptEditor().ShowScriptEditor(QString()); },
       [](TForm1& F) -> QWidget* { return F.ScriptEditor().PrimForm1; }},
      {"animation library",
       [](TForm1& F) {
         const TModifierOverride Alt(Qt::AltModifier);
         F.Skeleton().BoneWeightsToolClicked(QStringLiteral("ToolButton123"));
       },
       Child("AnimLibForm")},
      {"lightmap generator", Action("LightMaps1"), Modal},
      {"about", Action("About1"), Modal},
      {"texture paths", Action("exturepaths1"), Modal},
      {"clone all faces",
       [](TForm1& F) {
         TCloneInItselfParams P;
         F.MeshEditor().Form2->Execute(P);
       },
       Modal},
      {"colour picker", [](TForm1& F) { F.ColourPicker().ColorDialog1->Execute(); }, Modal},
      // An input dialog makes its native window before it shows.
      {"input dialog (mesh rename)", Action("ToolButton55"), Modal},
  };
}

// Every stored window placement as a 1600 x 1000 screen left it: low, right and large.
void StorePlacementsOfALargerScreen(const QString& IniFile) {
  QSettings Ini(IniFile, QSettings::IniFormat);
  for (const char* Window : {"SmoothPanel", "LightMapGenPanel", "FolderViewPanel",
                             "LightSchemePanel", "OptionsPanel", "RecorderPanel", "PrimEd"}) {
    const QString Key = QStringLiteral("StoredValues/") + QLatin1String(Window);
    Ini.setValue(Key + "Left", 1450);
    Ini.setValue(Key + "Top", 900);
    Ini.setValue(Key + "Width", 1500);
    Ini.setValue(Key + "Height", 980);
  }
}

class EveryWindow : public ProgramWindows, public ::testing::WithParamInterface<bool> {};

TEST_P(EveryWindow, OpensWholeInsideTheScreen) {
  const bool StoredOnALargerScreen = GetParam();
  if (StoredOnALargerScreen) {
    // A first run writes the companion files (the light schemes' placement is read only beside
    // them); then the places are those of a larger screen.
    ASSERT_NO_FATAL_FAILURE(ShowMainWindow(false));
    Form.reset();
    StorePlacementsOfALargerScreen(IniFile());
  }
  ASSERT_NO_FATAL_FAILURE(ShowMainWindow(false));
  for (const TOpened& W : WindowsOfTheProgram()) {
    SCOPED_TRACE(W.Name);
    const TShownWindow Shown = FrameOfOpened([&] { W.Open(*Form); }, [&] { return W.Find(*Form); });
    EXPECT_TRUE(Shown.Framed);
    EXPECT_TRUE(Area.contains(Shown.Frame)) << Text(Shown.Frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, EveryWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& P) {
                           return P.param ? "StoredOnALargerScreen" : "Designed";
                         });

// Closed and opened again in the same run, a window opens where it was: a dialog the window
// framework centres on its owner at each show, and a window the window manager places, alike.
TEST_F(ProgramWindows, AWindowOpenedAgainKeepsItsPlace) {
  ASSERT_NO_FATAL_FAILURE(ShowMainWindow(false));
  for (const TOpened& W : WindowsOfTheProgram()) {
    SCOPED_TRACE(W.Name);
    const auto Open = [&] {
      return FrameOfOpened([&] { W.Open(*Form); }, [&] { return W.Find(*Form); });
    };
    const TShownWindow First = Open();
    ASSERT_TRUE(First.Framed);
    for (int Show = 2; Show <= 3; ++Show) {
      SCOPED_TRACE(Show);
      const TShownWindow Again = Open();
      EXPECT_EQ(Again.Frame, First.Frame) << Text(Again.Frame) << " after " << Text(First.Frame);
    }
  }
}

// Dragged by its title bar, closed and opened again, a dialog opens where the user left it, not
// centred on its owner again.
TEST_F(ProgramWindows, ADialogTheUserMovedOpensAgainWhereTheUserLeftIt) {
  ASSERT_NO_FATAL_FAILURE(ShowMainWindow(false));
  const auto Open = [&] { Trigger("LightMaps1"); };
  const auto Find = [] { return QApplication::activeModalWidget(); };
  const QPoint By(-150, 10);
  QRect Dragged;
  const TShownWindow Moved = FrameOfOpened(Open, Find, [&](QWidget& W, const TShownWindow& Shown) {
    // The middle of the title bar, then the same point By further.
    const QPoint Grip(Shown.Frame.center().x(), (Shown.Frame.top() + W.geometry().top()) / 2);
    const QPoint To = Grip + By;
    // A first small step starts the window manager's drag.
    const QString Drag = QStringLiteral(
                             "mousemove %1 %2 mousedown 1 sleep 0.2 mousemove_relative -- -20 0 "
                             "sleep 0.2 mousemove %3 %4 sleep 0.2 mouseup 1")
                             .arg(Grip.x())
                             .arg(Grip.y())
                             .arg(To.x())
                             .arg(To.y());
    RunTool("xdotool", Drag.split(' '));
    Dragged = Shown.Frame.translated(By);
  });
  ASSERT_EQ(Moved.Frame, Dragged) << Text(Moved.Frame) << " dragged to " << Text(Dragged);
  const TShownWindow Again = FrameOfOpened(Open, Find);
  EXPECT_EQ(Again.Frame, Moved.Frame) << Text(Again.Frame) << " after " << Text(Moved.Frame);
}

}  // namespace
