// The status bar's fourth panel shows the hint of the control under the pointer and, once the
// pointer leaves it, the last command's report again: a command chosen with the mouse can be
// read.
//
// The pointer of these tests is the window system's mouse events made by the test and handled
// before the test goes on (QTest's moves onto a window). The X server's own pointer is parked off
// the window first: the crossing events it sends when a window shows, a menu grabs the pointer or
// lets it go would otherwise reach the window at any later moment, name the control under it and
// put that control's hint where the test reads a report.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "../../floor_fixture.h"
#include "../../main_window_fixture.h"
#include "app/ui/screenshots_controller.h"
#include "common/ui/tool_bar_buttons.h"

namespace {

// Moves the test's pointer to Pos in W: the move reaches W's window, which tells the controls the
// pointer left and the one it entered, before this returns. A window the pointer comes into from
// elsewhere (at the first move, or from a menu that has closed) is told so first, as the window
// system tells it; a menu, which holds the pointer while it is open, is not.
void MovePointer(QWidget* W, QPoint Pos) {
  static QPointer<QWindow> Entered;
  QWindow* Window = W->window()->windowHandle();
  ASSERT_NE(Window, nullptr);
  const QPoint Local = Window->mapFromGlobal(W->mapToGlobal(Pos));
  if (Window != Entered && Window->type() != Qt::Popup) {
    QEnterEvent Enter(Local, Local, W->mapToGlobal(Pos));
    QApplication::sendEvent(Window, &Enter);
    Entered = Window;
  } else if (Window->type() == Qt::Popup) {
    Entered = nullptr;
  }
  QTest::mouseMove(Window, Local);
}

// Parks the X server's pointer at a corner of the screen outside Window's frame, and takes in the
// crossing events of the move: the server answers the question for the pointer's place after it
// sent them.
void ParkSystemPointerOutside(const QWidget& Window) {
  const QRect Screen = Window.screen()->geometry();
  const QRect Frame = Window.frameGeometry().adjusted(-8, -8, 8, 8);
  for (const QPoint Corner :
       {Screen.bottomRight(), Screen.bottomLeft(), Screen.topRight(), Screen.topLeft()}) {
    if (Frame.contains(Corner)) continue;
    QCursor::setPos(Corner);
    ASSERT_EQ(QCursor::pos(), Corner);
    QApplication::processEvents();
    return;
  }
  FAIL() << "the window covers the screen";
}

// The floor square with both triangles selected.
struct StatusReports : TOneMeshWindow {
  TMeshA StartMesh() override {
    TMeshA M = fixtures::FloorSquare(1);
    for (TTrigA& T : M.FaceG[0].FgTrig) T.Selected = 1;
    return M;
  }
  void SetUp() override {
    TOneMeshWindow::SetUp();
    if (HasFatalFailure()) return;
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ParkSystemPointerOutside(*Form);
  }
  // The button a model page's tool bar made for the action Name.
  QToolButton* ModelButton(const char* Bar, const char* Name) const {
    auto* B = Child<QToolBar>(Bar);
    auto* A = Child<QAction>(Name);
    return B && A ? qobject_cast<QToolButton*>(B->widgetForAction(A)) : nullptr;
  }
  static bool InSight(const QWidget* W) {
    return W != nullptr && W->isVisible() && !W->geometry().isEmpty();
  }
  // Moves the pointer onto W (and off what it was over).
  static void PointAt(QWidget* W) { MovePointer(W, W->rect().center()); }
  QString Panel3() const { return Form->StatusText(3); }
};

// Chooses the entry of Entry's button from the "››" menu of Bar, with the mouse.
void ChooseFromOverflowMenu(QToolBar* Bar, QAction* Entry) {
  QToolButton* More = ToolBarOverflowButton(Bar);
  ASSERT_TRUE(More != nullptr && QTest::qWaitFor([More] { return More->isVisible(); }, 30000));
  bool Chosen = false;
  QTimer Poll;
  Poll.setInterval(10);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (Menu == nullptr || !Menu->isVisible()) return;
    Poll.stop();
    const QRect R = Menu->actionGeometry(Entry);
    if (R.isEmpty()) {
      Menu->close();
      return;
    }
    MovePointer(Menu, R.center());
    QTest::mouseClick(Menu, Qt::LeftButton, {}, R.center());
    Chosen = true;
  });
  Poll.start();
  QTest::mouseClick(More, Qt::LeftButton);
  Poll.stop();
  ASSERT_TRUE(Chosen) << Entry->objectName().toStdString();
}

TEST_F(StatusReports, AReportStaysAfterThePointerLeavesWhatRanIt) {
  const struct {
    const char* What;
    std::function<void(StatusReports&)> Run;
    const char* Report;  // how the report begins
  } Cases[] = {
      {"a tool button clicked",
       [](StatusReports& T) {
         QToolButton* Sub4 = T.ModelButton("ToolBar2Library", "ToolButton21");
         ASSERT_TRUE(InSight(Sub4));
         PointAt(Sub4);
         EXPECT_EQ(T.Panel3().toStdString(), Sub4->toolTip().simplified().toStdString());
         QTest::mouseClick(Sub4, Qt::LeftButton);
         PointAt(T.Form->StatusBar1);
       },
       "Added Vertex:"},
      {"Delaunay chosen from the points bar's \"››\" menu",
       [](StatusReports& T) {
         auto* Points = T.Child<QToolBar>("ToolBar1");
         ASSERT_TRUE(InSight(Points));
         Points->setFixedWidth(40);
         ASSERT_TRUE(QTest::qWaitFor(
             [&T] { return T.ModelButton("ToolBar1", "ToolButton41")->isHidden(); }, 30000));
         ChooseFromOverflowMenu(Points, T.Child<QAction>("ToolButton41"));
       },
       "Error ! Select 3 or more points."},
      {"\"Screenshot to file\"",
       [](StatusReports& T) { T.Form->Screenshots().Screenshottofile1->trigger(); },
       "Render to bitmap "},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Form->SetStatusText(3, QString());
    C.Run(*this);
    if (HasFatalFailure()) return;
    const QString Report = Panel3();
    EXPECT_TRUE(Report.startsWith(QLatin1String(C.Report))) << Report.toStdString();

    // Over a control with a hint the hint shows; leaving it for the status bar, which has none,
    // brings the report back.
    QToolButton* Join = ModelButton("ToolBar2Library", "ToolButton51");
    ASSERT_TRUE(InSight(Join));
    PointAt(Join);
    EXPECT_EQ(Panel3().toStdString(), Join->toolTip().simplified().toStdString());
    PointAt(Form->StatusBar1);
    EXPECT_EQ(Panel3().toStdString(), Report.toStdString());
  }
}

}  // namespace
