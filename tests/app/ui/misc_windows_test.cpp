// The texture paths window, the About box and, in the running main window, the primitive page's
// box, the hover-opened drop-downs and the status-bar hint.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "../../main_window_fixture.h"
#include "app/ui/about_box.h"
#include "app/ui/main_scene.h"
#include "app/ui/misc_windows_controller.h"
#include "app/ui/texture_paths_editor.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/vector_geometry.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_page_controller.h"

namespace {

// The steps build on one another: rows, edit text and selection carry over from one click to the
// next, so moving or dropping a step changes every expectation after it.
TEST(TexturePathsWindow, EditsTheListAndHandsBackTheText) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Picked = Dir.path() + "/picked";
  // The folder has to exist on disk, because the last click keeps only entries whose folder is
  // really there.
  ASSERT_TRUE(QDir().mkpath(Picked));
  // Overriding ChooseFolder lets the picker button answer at once, without a dialog that would
  // wait for a user.
  struct TPicking : TPathesEditor {
    using TPathesEditor::TPathesEditor;
    // A local struct cannot use the test's own local variables, so the path is copied into this
    // member after construction.
    QString Picked;
    QString ChooseFolder(const QString&) override { return Picked; }
  } W(nullptr, "/x/one;; /x/two");
  W.Picked = Picked;
  // "/x/one;; /x/two" holds three pieces between semicolons; the empty middle one gives no row,
  // which leaves two.
  ASSERT_EQ(W.ListBox1->count(), 2);
  EXPECT_EQ(W.ListBox1->item(0)->text(), "/x/one/");
  // Nothing selected: only what needs no selection is enabled.
  EXPECT_FALSE(W.Button5->isEnabled());
  EXPECT_FALSE(W.Button7->isEnabled());
  EXPECT_FALSE(W.Button3->isEnabled());

  // ";" cannot be typed.
  W.Edit1->setFocus();
  QTest::keyClicks(W.Edit1, "/n;ew");
  EXPECT_EQ(W.Edit1->text(), "/new");
  EXPECT_TRUE(W.Button3->isEnabled());
  QTest::mouseClick(W.Button3, Qt::LeftButton);
  // The new entry goes after the two existing rows and becomes the current one, at index 2.
  EXPECT_EQ(W.ListBox1->currentRow(), 2);
  EXPECT_FALSE(W.Button5->isEnabled());  // the edit shows the selected item

  W.ListBox1->setCurrentRow(0);
  EXPECT_EQ(W.Edit1->text(), "/x/one/");
  QTest::mouseClick(W.Button6, Qt::LeftButton);  // the folder picker
  // Picking a folder changes only the edit. The row still holds "/x/one/" until Button5 writes the
  // text into it, which is why that button is now enabled.
  EXPECT_EQ(W.Edit1->text(), Picked);
  EXPECT_TRUE(W.Button5->isEnabled());
  QTest::mouseClick(W.Button5, Qt::LeftButton);
  QTest::mouseClick(W.SpeedButton2, Qt::LeftButton);
  // Row 0 became the picked folder and then moved down one place, past "/x/two/". The space before
  // "/x/two" is gone, the paths given at the start carry a closing slash while picked and typed
  // ones stay as entered, and each entry ends with ";".
  EXPECT_EQ(W.ResultText(), "/x/two/;" + Picked + ";/new;");
  // Only the existing folder stays.
  QTest::mouseClick(W.Button4, Qt::LeftButton);
  EXPECT_EQ(W.ResultText(), Picked + ";");
  EXPECT_EQ(W.ListBox1->currentRow(), 0);
}

TEST(AboutBox, SupportButtonsFollowTheSystemLanguageAndTheModeNameGoesInOnce) {
  TFAbout Russian;
  Russian.PrepareShow(QLocale(QLocale::Russian));
  EXPECT_FALSE(Russian.SpeedButton1->isHidden());
  EXPECT_FALSE(Russian.Panel1Caption->text().isEmpty());
  QTest::mouseClick(Russian.SpeedButton2, Qt::LeftButton);
  // isHidden reads the widget's own flag, so the check does not depend on the box being on screen,
  // as isVisible would.
  EXPECT_TRUE(Russian.ListView1->isHidden());
  EXPECT_FALSE(Russian.Label6->isHidden());

  TFAbout English;
  // The mode is set before PrepareShow, which puts it into the text of Label4.
  English.VectorMathMode = "SSE";
  English.PrepareShow(QLocale(QLocale::English));
  EXPECT_TRUE(English.SpeedButton1->isHidden());
  EXPECT_TRUE(English.SpeedButton2->isHidden());
  EXPECT_TRUE(English.Panel1Caption->text().isEmpty());
  // Hidden once, hidden for the run.
  English.PrepareShow(QLocale(QLocale::Ukrainian));
  EXPECT_TRUE(English.SpeedButton1->isHidden());
  // PrepareShow has run twice by now, so a count of one shows that the second call did not insert
  // the name again.
  EXPECT_EQ(English.Label4->text().count("SSE"), 1);
  EXPECT_FALSE(English.Label4->text().contains("none"));
  EXPECT_GT(English.ListView1->topLevelItemCount(), 0);
}

// One mesh of four points, two selected, one face group.
struct MiscWindowTest : TOneMeshWindow {
  TMeshA StartMesh() override {
    TMeshA M;
    const float P[4][3] = {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {2, 2, 6}};
    for (int I = 0; I < 4; ++I) {
      TPointA A;
      A.SetPosition({P[I][0], P[I][1], P[I][2]});
      // Odd indices are selected: points 1 and 3, at (4, 0, 0) and (2, 2, 6).
      A.Selected = I % 2;
      M.Points.push_back(A);
    }
    TFaceA F;
    TTrigA T;
    // Point 3 is left out of the face group, yet its height of 6 still counts in the sizes and
    // centers expected below.
    T.P0 = 0, T.P1 = 1, T.P2 = 2;
    F.FgTrig = {T};
    M.FaceG.push_back(F);
    return M;
  }
};

TEST_F(MiscWindowTest, BoxItemsFillThePageAndTheOutlineFollows) {
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(Page->parentWidget()->objectName(), "TabSheet3Contents");
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  EXPECT_TRUE(Form->Primitives().PrimitiveBoxShown());

  auto* Item = Child<QAction>("Getfromselpointsnorotation1");
  ASSERT_NE(Item, nullptr);
  Item->trigger();
  // The selected points span x 2 to 4, y 0 to 2 and z 0 to 6, which gives the size (2, 2, 6).
  EXPECT_EQ(Page->AFVEdit2->GetVector(), (TAffineVector{2, 2, 6}));
  Child<QAction>("Setonmeshcenternorotation1")->trigger();
  // This is the middle of the whole mesh's bounds, (0, 0, 0) to (4, 2, 6). The middle of the
  // selection would be (3, 1, 3), and the average of the points (1.5, 1, 1.5).
  EXPECT_EQ(Page->AFVEdit1->GetVector(), (TAffineVector{2, 1, 3}));
  // The scene's outline takes its scale and position from the same values the two edits show.
  EXPECT_EQ(Form->Scene3D->DCPrimitive->Scale, (TAffineVector{2, 2, 6}));
  EXPECT_EQ(Form->Scene3D->DCPrimitive->Position, (TAffineVector{2, 1, 3}));

  // Nothing selected: the position stays.
  for (TPointA& P : Mesh().Points) P.Selected = 0;
  Child<QAction>("Setonselectedpointscenter2")->trigger();
  EXPECT_EQ(Page->AFVEdit1->GetVector(), (TAffineVector{2, 1, 3}));

  Form->PageControl1->setCurrentIndex(0);
  EXPECT_FALSE(Form->Primitives().PrimitiveBoxShown());
}

// The running window tells its About box the instruction set of the vector math.
TEST_F(MiscWindowTest, TheAboutBoxNamesTheVectorMathOfTheBuild) {
  ASSERT_NE(Form->MiscWindows().FAbout, nullptr);
  // The expected name is asked from the math code itself, so the test holds whichever of the two
  // modes the build uses.
  const QString Mode = QLatin1String(GeometryOptimizationMode());
  EXPECT_TRUE(Mode == "SSE" || Mode == "FPU") << Mode.toStdString();
  EXPECT_EQ(Form->MiscWindows().FAbout->VectorMathMode, Mode);
  Form->MiscWindows().FAbout->PrepareShow(QLocale(QLocale::English));
  EXPECT_TRUE(Form->MiscWindows().FAbout->Label4->text().contains(Mode));
  EXPECT_FALSE(Form->MiscWindows().FAbout->Label4->text().contains("none", Qt::CaseInsensitive));
}

TEST_F(MiscWindowTest, DropDownOpensAfterTheHoverDelayAndLeavingForgetsIt) {
  auto* Axis = Child<QToolButton>("RxSpeedButton2");
  ASSERT_NE(Axis, nullptr);
  QEvent Enter(QEvent::Enter);
  // sendEvent delivers the event before it returns, so the pending state can be checked on the
  // next line without a real mouse.
  QApplication::sendEvent(Axis, &Enter);
  EXPECT_TRUE(Form->Loop.DelayedMenuPending());
  QEvent Leave(QEvent::Leave);
  QApplication::sendEvent(Axis, &Leave);
  EXPECT_FALSE(Form->Loop.DelayedMenuPending());

  QApplication::sendEvent(Axis, &Enter);
  // Not before the quarter second: the deferred-update tick leaves it waiting.
  Form->Loop.Timer1Timer();
  EXPECT_TRUE(Form->Loop.DelayedMenuPending());
  // Each pass calls the tick by hand and lets events run in between. The wait ends as soon as the
  // menu is no longer pending; ten seconds is only the limit for a slow machine.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        Form->Loop.Timer1Timer();
        return !Form->Loop.DelayedMenuPending();
      },
      10000));
  ASSERT_NE(Axis->menu(), nullptr);
  EXPECT_TRUE(Axis->menu()->isVisible());
  // An open popup keeps taking the mouse and keyboard input, so it is closed before the test ends.
  Axis->menu()->close();
}

TEST_F(MiscWindowTest, HintOfAControlShowsInTheFourthPanel) {
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  auto* Up = Child<QToolButton>("RxSpeedButton2");
  Up->setToolTip("Rotate\rthe axes");
  QEvent Enter(QEvent::Enter);
  QApplication::sendEvent(Up, &Enter);
  // Panels count from 0, so index 3 is the fourth. The carriage return in the tool tip appears as
  // a space, keeping the hint on one line.
  EXPECT_EQ(Form->StatusText(3), "Rotate the axes");
  QEvent Leave(QEvent::Leave);
  QApplication::sendEvent(Up, &Leave);
  EXPECT_EQ(Form->StatusText(3), "");
}

}  // namespace
