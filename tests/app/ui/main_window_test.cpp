/*
 * Drives the real main window through its actions, keys and timers, and checks both its widgets
 * and the files it leaves behind. A fixture points the data folder and the current directory at
 * temporary folders before a window is built, so stored settings, history and log start out empty
 * unless the test writes them. The window gets a fake in place of its question and message boxes;
 * a test queues the answers first, triggers the command, then reads back what was asked. Tests
 * about restarts or the log destroy the window in an inner block before they look at the files.
 */
#include "app/ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <memory>

#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "meshedit/model_lists.h"
#include "model/model_state.h"
#include "primitives/ui/primitive_page_controller.h"

namespace {

// Answers the window's questions from a list and records them.
struct FakeDialogs : IShellDialogs {
  // Used up from the front, one per question; assigning a new list between steps replaces whatever
  // is left.
  std::deque<bool> Answers;
  // Grows for the whole test and is not cleared, so later checks compare its size or its last
  // entry.
  QStringList Asked;
  QStringList Messages;
  // A real question box takes the focus, and the window may not have it back at once.
  bool TakeFocus = false;
  bool ConfirmYesNo(QWidget*, const QString& Text) override {
    Asked << Text;
    // The focus goes after the question is recorded and before the answer returns, so the caller
    // resumes with the focus already taken from its widget.
    if (QWidget* Focus = QApplication::focusWidget(); TakeFocus && Focus != nullptr) {
      Focus->clearFocus();
    }
    // A question nobody scripted counts as No but is still recorded, so an unexpected one shows up
    // in Asked.
    if (Answers.empty()) return false;
    const bool A = Answers.front();
    Answers.pop_front();
    return A;
  }
  void ShowMessage(QWidget*, const QString& Text) override { Messages << Text; }
};

// Every window starts in a fresh data folder and launch folder.
struct ShellFixture : ::testing::Test {
  QTemporaryDir Home;
  QTemporaryDir Launch;
  // Member initialisers run before the constructor body, so this still holds the directory from
  // before the change.
  QString SavedCurrent = QDir::currentPath();
  // The windows keep a pointer to this object. They are locals of the test body and so are gone
  // before the fixture is destroyed.
  FakeDialogs Dialogs;

  ShellFixture() {
    qputenv("VEXMO3D_HOME", Home.path().toLocal8Bit());
    QDir::setCurrent(Launch.path());
  }
  // This body runs before the members are destroyed, so the process has left the launch folder by
  // the time the temporary folders are removed. VEXMO3D_DATA is set by one test and cleared here,
  // which also covers a test that an ASSERT ends early.
  ~ShellFixture() override {
    QDir::setCurrent(SavedCurrent);
    qunsetenv("VEXMO3D_HOME");
    qunsetenv("VEXMO3D_DATA");
  }
  // Makes the launch folder current again for each window, because relative names such as log.txt
  // and model.obj are looked for there.
  std::unique_ptr<TForm1> NewForm(QStringList Arguments = {}) {
    QDir::setCurrent(Launch.path());
    return std::make_unique<TForm1>(nullptr, TShellStart{std::move(Arguments), &Dialogs});
  }
  void CheckLog(const char* ViewportsLine = "FormDestroy no orthogonal #10");
  static void ShowAndWait(TForm1& Form) {
    Form.show();
    // ASSERT_TRUE returns from this helper alone: a window that is not exposed fails the test, but
    // the calling test carries on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  }
  // Sends a key where the window's first look at it happens.
  static void Key(TForm1& Form, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    // Falls back to the window itself when nothing has the focus or when the focus is in another
    // top-level window.
    QWidget* Focus = QApplication::focusWidget();
    QTest::keyClick(Focus != nullptr && Focus->window() == &Form ? Focus : &Form, K, M);
  }
};

QStringList TabTexts(const QTabWidget* Pages) {
  QStringList Texts;
  for (int I = 0; I < Pages->count(); ++I) Texts << Pages->tabText(I);
  return Texts;
}

TEST_F(ShellFixture, OpensWithItsPagesViewportPanelMenusAndStatusBar) {
  auto Form = NewForm();
  ShowAndWait(*Form);
  EXPECT_EQ(Form->ShownCaption(), "Vexmo 3D");
  EXPECT_EQ(TabTexts(Form->PageControl1),
            (QStringList{"model", "material", "primitive", "animation", "physics"}));
  EXPECT_EQ(TabTexts(Form->PageControl7), (QStringList{"skeleton", "morph", "scenario"}));
  EXPECT_TRUE(Form->Panel30->isVisible());
  EXPECT_GT(Form->Panel30->width(), Form->PageControl1->width());
  EXPECT_TRUE(Form->StatusBar1->isVisible());
  EXPECT_EQ(Form->FilesHistory1->title(), "Reopen");
  EXPECT_EQ(Form->Exit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
  // Other test programs share the display and may take the focus away, which stops the clocks;
  // what is checked here is the state of an active application.
  Form->Loop.ApplicationActivate();
  EXPECT_TRUE(Form->Loop.Timer1.Enabled());
  EXPECT_TRUE(Form->Loop.FrameClock.Enabled());
  // With no stored settings the limit is 200 frames per second, so two frames are at least 0.005 s
  // apart.
  EXPECT_DOUBLE_EQ(Form->Loop.FrameClock.MinDeltaTime(), 1.0 / 200);
  // The clocks run: between two status ticks the per-frame update was called.
  Form->Loop.Timer2Timer(true);
  // Wait until at least one frame ran; a loaded machine may take a while.
  QString Fps;
  // qWaitFor handles events between polls, which lets the frame clock run, and each poll makes its
  // own status tick. Fps keeps the last text for the checks below; for "60 FPS" the first section
  // is "60".
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        Form->Loop.Timer2Timer(true);
        Fps = Form->StatusText(0);
        return Fps.section(' ', 0, 0).toDouble() > 0;
      },
      30000));
  EXPECT_TRUE(Fps.endsWith(" FPS")) << Fps.toStdString();
  EXPECT_GT(Fps.section(' ', 0, 0).toDouble(), 0.0) << Fps.toStdString();
  // A picture of the window for a look at its layout.
  Form->grab().save(QDir::temp().filePath("vexmo3d_main_window.png"));
  Form->hide();
}

TEST_F(ShellFixture, ExitAsksAndClosesOnlyOnYes) {
  auto Form = NewForm();
  ShowAndWait(*Form);
  Dialogs.Answers = {false};
  Form->Exit1->trigger();
  // Comparing the whole list also proves that the question came exactly once.
  EXPECT_EQ(Dialogs.Asked, QStringList{"Exit anyway ?"});
  EXPECT_TRUE(Form->isVisible());
  Dialogs.Answers = {true};
  Form->Exit1->trigger();
  // A confirmed exit closes the window without deleting it; the unique_ptr still owns the form, so
  // it can be queried here.
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(ShellFixture, ExitWithUnsavedChangesSaysSo) {
  auto Form = NewForm();
  ShowAndWait(*Form);
  Form->Doc->MarkModified();
  Dialogs.Answers = {false};
  Form->Exit1->trigger();
  EXPECT_EQ(Dialogs.Asked, QStringList{"The model has unsaved changes. Exit anyway ?"});
  EXPECT_TRUE(Form->isVisible());
  // A clean document brings back the plain wording. The earlier question is still in Asked, so the
  // last entry is the one to read.
  Form->Doc->SetClean();
  Dialogs.Answers = {true};
  Form->Exit1->trigger();
  EXPECT_EQ(Dialogs.Asked.back(), "Exit anyway ?");
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(ShellFixture, EscAsksUnlessShiftAndAConfirmedEscIsNotAskedAgain) {
  auto Form = NewForm();
  ShowAndWait(*Form);
  // With Shift the key must not lead to a question at all; the empty answer list would otherwise
  // hide that behind a No.
  Key(*Form, Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_TRUE(Dialogs.Asked.isEmpty());
  Dialogs.Answers = {false};
  Key(*Form, Qt::Key_Escape);
  EXPECT_EQ(Dialogs.Asked.size(), 1);
  EXPECT_TRUE(Form->isVisible());
  // Character 27 is Esc: a press answered with No still enters the typed-keys buffer.
  EXPECT_TRUE(Form->TypedKeys.Text().endsWith(QChar(27)));
  Dialogs.Answers = {true};
  Key(*Form, Qt::Key_Escape);
  // Two in total: the No from before and this Yes. The close that follows the Yes must not add a
  // third, and ExitConfirmed is the flag that records the answer.
  EXPECT_EQ(Dialogs.Asked.size(), 2);
  EXPECT_TRUE(Form->ExitConfirmed);
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(ShellFixture, EscAnsweredNoIsAskedOnceThoughTheQuestionTookTheFocus) {
  auto Form = NewForm();
  ShowAndWait(*Form);
  // A widget becomes the application's focus widget only in the active window, so activation has
  // to come before setFocus below.
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  QWidget* Viewer = Form->Scene3D->Viewer;
  Dialogs.TakeFocus = true;
  // Twice: the second press is a press of its own, asked again.
  for (int Press = 1; Press <= 2; ++Press) {
    // Needed in each round, since the fake question cleared the focus in the round before.
    Viewer->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Viewer);
    Dialogs.Answers = {false};
    QTest::keyClick(Viewer, Qt::Key_Escape);
    // Asked accumulates, so it must equal the number of presses. If one press were handled again
    // after the focus left the viewer, the count would run ahead.
    EXPECT_EQ(Dialogs.Asked.size(), Press);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Form->ExitConfirmed);
  }
}

TEST_F(ShellFixture, TypedWordRunsItsCommand) {
  auto Form = NewForm();
  Form->Doc->MeshA1 = {fixtures::Cube([](int) { return 1u; })};
  ShowAndWait(*Form);
  // "snorm" draws the normals as lines: two nodes for each corner of the twelve triangles.
  const TGLLinesInVis& Lines = *Form->Scene3D->DebugLines;
  // The leading Q is not part of the word: the command must be found at the end of the typed text.
  // Twelve triangles with three corners and two nodes each give 12 * 3 * 2 = 72, and a word that
  // ran leaves the buffer empty.
  for (Qt::Key K : {Qt::Key_Q, Qt::Key_S, Qt::Key_N, Qt::Key_O, Qt::Key_R, Qt::Key_M})
    Key(*Form, K);
  EXPECT_EQ(Lines.Nodes.size(), 72u);
  EXPECT_TRUE(Form->TypedKeys.Text().isEmpty());
  // A word without a command here only beeps.
  for (Qt::Key K : {Qt::Key_S, Qt::Key_O, Qt::Key_C, Qt::Key_T, Qt::Key_R}) Key(*Form, K);
  EXPECT_EQ(Lines.Nodes.size(), 72u);
  EXPECT_TRUE(Form->TypedKeys.Text().isEmpty());
}

TEST_F(ShellFixture, SaveModeLogsStartUpAndShutDownByExitCommandOrClosing) {
  // The first two rows differ in how the window is closed, the third in the view layout, which
  // changes the text logged at shutdown step 10.
  struct TCase {
    bool ByCommand;
    bool FourViews;
    const char* ViewportsLine;
  };
  for (const TCase& C : {TCase{true, false, "FormDestroy no orthogonal #10"},
                         TCase{false, false, "FormDestroy no orthogonal #10"},
                         TCase{false, true, "FormDestroy witho orthogonal #10"}}) {
    SCOPED_TRACE(C.ViewportsLine);
    {
      // The inner block destroys the window before CheckLog opens the file, so the shutdown lines
      // are already written.
      auto Form = NewForm({"/SaveMode1"});
      ShowAndWait(*Form);
      if (C.FourViews) {
        // The one-or-four button of the view tool bar, as the user clicks it.
        QToolButton* Four = Form->ViewMenu().ToolButton124;
        ASSERT_TRUE(Four->isVisible());
        QTest::mouseClick(Four, Qt::LeftButton);
        ASSERT_TRUE(Form->Scene3D->A4View->FourViews);
      }
      // Queued for both ways out, because a question met with an empty list would be answered No.
      Dialogs.Answers = {true};
      if (C.ByCommand) {
        Form->Exit1->trigger();
      } else {
        Form->close();
      }
      EXPECT_FALSE(Form->isVisible());
    }
    CheckLog(C.ViewportsLine);
  }
}

// Cuts the log into lines, strips the time column and then compares step texts by their position.
void ShellFixture::CheckLog(const char* ViewportsLine) {
  QFile File(QDir(Launch.path()).filePath("log.txt"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QList<QByteArray> Lines = File.readAll().split('\n');
  // Also guards the fixed indexes below. The piece after the last line break counts too, so 60
  // pieces mean 59 written lines.
  ASSERT_GE(Lines.size(), 60);
  EXPECT_TRUE(Lines[0].startsWith("  Vexmo3D log file  Date: "));
  EXPECT_TRUE(Lines[1].startsWith("FormCreate #1 "));
  // The time column starts at offset 59, counted from zero, so the shorter step text before it is
  // padded.
  EXPECT_EQ(Lines[1].indexOf("  Time: "), 59);
  // One entry per log line, empty ones included, so an index in Texts is a line position in the
  // log.
  QStringList Texts;
  for (const QByteArray& L : Lines)
    Texts << QString::fromLatin1(L.left(L.indexOf("  Time: "))).trimmed();
  EXPECT_TRUE(Texts.contains("FormCreate end #17"));
  EXPECT_TRUE(Texts.contains("FirstFormShow end #15"));
  EXPECT_TRUE(Texts.contains(QLatin1String(ViewportsLine))) << Texts.join('|').toStdString();
  // Exactly one of the two lines, between steps 9 and 11.
  EXPECT_EQ(Texts.indexOf(QLatin1String(ViewportsLine)), Texts.indexOf("FormDestroy #9") + 1);
  EXPECT_EQ(Texts.indexOf("FormDestroy #11"), Texts.indexOf(QLatin1String(ViewportsLine)) + 1);
  EXPECT_TRUE(Texts.indexOf("FormDestroy end #25") < Texts.indexOf("All okey"));
  EXPECT_EQ(Lines.last(), "");  // every line ends with CR LF
  // Splitting at LF leaves the CR on each piece, and the last piece is empty, so the final line is
  // the one before it and is matched by its start.
  EXPECT_TRUE(Lines[Lines.size() - 2].startsWith("All okey"));
}

// An argument other than the save-mode switch leaves logging off. The window is built and
// destroyed at once, so both start-up and shutdown pass over the old file.
TEST_F(ShellFixture, WithoutSaveModeAnOldLogIsNotTouched) {
  QFile Old(QDir(Launch.path()).filePath("log.txt"));
  ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
  Old.write("old");
  Old.close();
  { auto Form = NewForm({"model.vxm"}); }
  ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
  EXPECT_EQ(Old.readAll(), "old");
}

TEST_F(ShellFixture, SettingsAndRecentFilesSurviveARestart) {
  {
    auto Form = NewForm();
    ShowAndWait(*Form);
    ASSERT_TRUE(Form->FormStorage1.SetValue("MaxFPSValue1", "75"));
    Form->FilesHistory->Add("/models/a.vxm");
    Form->FilesHistory->Add("/models/b.md3", "/models/b.cfg");
    // The left pages get 433 pixels and the other side the rest; the second window must come up
    // with the same width.
    Form->Splitter4->setSizes({433, Form->Splitter4->width() - 433});
  }
  // Checked after the block has destroyed the first window, and before a second one could create
  // the files itself.
  EXPECT_TRUE(QFile::exists(QDir(Home.path()).filePath("Vexmo3dHistory.ini")));
  EXPECT_TRUE(QFile::exists(QDir(Home.path()).filePath("vexmo3d.ini")));
  auto Form = NewForm();
  ShowAndWait(*Form);
  EXPECT_EQ(Form->Settings.MaxFPS, 75);
  EXPECT_DOUBLE_EQ(Form->Loop.FrameClock.MinDeltaTime(), 1.0 / 75);
  EXPECT_EQ(Form->PageControl1->width(), 433);
  const QList<QAction*> Items = Form->FilesHistory1->actions();
  // The newest entry comes first, so b.md3, added last, is number 1. Its companion file appears in
  // the tool tip after a bar, not in the menu text.
  ASSERT_EQ(Items.size(), 2);
  EXPECT_EQ(Items[0]->text(), "&1 /models/b.md3");
  EXPECT_EQ(Items[0]->toolTip(), "/models/b.md3|/models/b.cfg");
  EXPECT_EQ(Items[1]->text(), "&2 /models/a.vxm");
}

// Settings stored on a larger screen: the main window (status bar included) and the lightmap
// generator open whole inside this screen's free area.
TEST_F(ShellFixture, PlacementsStoredOnALargerScreenOpenWholeOnThisOne) {
  // The screen without the parts reserved by the desktop, such as a task bar.
  const QRect Free = QGuiApplication::primaryScreen()->availableGeometry();
  {
    // The main window as a larger screen let it be: larger than this one, low on it.
    QWidget Big;
    // On a free area of 1920 x 1040 at the origin this is 2220 x 1240 at (200, 300): too large in
    // both directions and running off the right and bottom edges.
    Big.setGeometry(Free.left() + 200, Free.top() + 300, Free.width() + 300, Free.height() + 200);
    // Ini is destroyed at the end of this block, which writes the file before the form reads it.
    QSettings Ini(QDir(Home.path()).filePath("vexmo3d.ini"), QSettings::IniFormat);
    Ini.setValue("StoredProps/TForm1.Placement",
                 QString::fromLatin1(Big.saveGeometry().toBase64()));
    Ini.setValue("StoredValues/LightMapGenPanelLeft", Free.right() - 60);
    Ini.setValue("StoredValues/LightMapGenPanelTop", Free.bottom() - 100);
  }
  auto Form = NewForm();
  ShowAndWait(*Form);
  // The window system's answer to the show, and the check that follows it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Free.contains(Form->frameGeometry()); }, 10000))
      << Form->frameGeometry().bottom();
  ASSERT_TRUE(Form->StatusBar1->isVisible());
  // The bar's own coordinates are relative to its parent, so they are mapped to the screen before
  // being compared with the free area.
  const QRect Status(Form->StatusBar1->mapToGlobal(QPoint(0, 0)), Form->StatusBar1->size());
  EXPECT_TRUE(Free.contains(Status)) << Status.bottom() << " " << Free.bottom();

  // Edit > LightMap generator, as the user opens it; looked at once it is shown, then closed.
  QRect Generator;
  int TicksShown = 0;
  // The menu command runs a modal dialog and does not return until it closes, so the look at the
  // dialog and its closing must come from a timer started beforehand.
  QTimer Watch;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Counts ticks with the dialog visible and acts on the fifth, about 100 ms at 20 ms a tick, so
    // a move made right after the show is included.
    if (Dialog == nullptr || !Dialog->isVisible() || ++TicksShown < 5) return;
    Generator = Dialog->frameGeometry();
    Dialog->reject();
  });
  Watch.start(20);
  auto* Item = Form->findChild<QAction*>("LightMaps1");
  ASSERT_NE(Item, nullptr);
  Item->trigger();
  Watch.stop();
  // Still empty if the timer never saw the dialog, which would make the check below meaningless.
  ASSERT_FALSE(Generator.isEmpty());
  EXPECT_TRUE(Free.contains(Generator)) << Generator.left() << "," << Generator.top() << " "
                                        << Generator.width() << "x" << Generator.height();
}

TEST_F(ShellFixture, BadStoredNumberIsReportedAndTheDefaultKept) {
  {
    // The file object closes at the end of the block, so the text is on disk before the window
    // reads its settings.
    QFile Ini(QDir(Home.path()).filePath("vexmo3d.ini"));
    ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
    // Too large for an Integer: reported; no number at all: kept silently.
    Ini.write("[StoredValues]\nUndoMaxLength=1e20\nundotxmaxlength=lots\n");
  }
  auto Form = NewForm();
  ShowAndWait(*Form);
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(
      Dialogs.Messages[0].endsWith("item 'UndoMaxLength' type: 'Integer'. Delete or correct it."));
  EXPECT_EQ(Form->Settings.UndoMaxLength, 20);
  EXPECT_EQ(Form->Settings.UndoTxMaxLength, 5);
}

TEST_F(ShellFixture, FirstStatusTickOpensTheFileNamedOnTheCommandLine) {
  QFile Model(QDir(Launch.path()).filePath("model.obj"));
  ASSERT_TRUE(Model.open(QIODevice::WriteOnly));
  Model.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  Model.close();
  auto Form = NewForm({"model.obj"});
  ShowAndWait(*Form);
  // The first tick opens the file; the second is there to show that it is not opened again.
  Form->Loop.Timer2Timer(Form->isVisible());
  Form->Loop.Timer2Timer(Form->isVisible());
  // Opened once, in place of the new document, and entered in the recent-files list.
  ASSERT_EQ(Form->Doc->MeshA1.size(), 1u) << Dialogs.Messages.join('\n').toStdString();
  // A new document also holds one mesh, but without points, so the three vertices are what
  // identify the opened file.
  EXPECT_EQ(Form->Doc->MeshA1[0].Points.size(), 3u);
  EXPECT_EQ(Form->FilesHistory->Entries(), QStringList{QFileInfo(Model).absoluteFilePath()});

  // A name that leads to no file keeps the new document with its single empty mesh, enters nothing
  // in the history and shows no message.
  auto Missing = NewForm({"missing.vxm"});
  ShowAndWait(*Missing);
  Missing->Loop.Timer2Timer(true);
  Missing->Loop.Timer2Timer(true);
  EXPECT_TRUE(Missing->FilesHistory->Entries().isEmpty());
  EXPECT_EQ(Missing->Doc->MeshA1.size(), 1u);
  EXPECT_TRUE(Missing->Doc->MeshA1[0].Points.empty());
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(ShellFixture, PrimitivePageAddsTheScriptNamesOnce) {
  QTemporaryDir Data;
  ASSERT_TRUE(QDir(Data.path()).mkpath("scripts/primitive"));
  QFile Script(QDir(Data.path()).filePath("scripts/primitive/spiral.pas"));
  ASSERT_TRUE(Script.open(QIODevice::WriteOnly));
  // The script stays empty: its file name is all that the list needs.
  Script.close();
  qputenv("VEXMO3D_DATA", Data.path().toLocal8Bit());
  auto Form = NewForm();
  ShowAndWait(*Form);
  // Enters the page, leaves it and enters again, because a list filled on each entry would show
  // the script twice.
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  Form->PageControl1->setCurrentWidget(Form->findChild<QWidget*>(QStringLiteral("TabSheet1")));
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  // The built-in types first, then the script once.
  ASSERT_EQ(Form->Primitives().ComboBox7->count(), 42);
  EXPECT_EQ(Form->Primitives().ComboBox7->itemText(41), "spiral.pas");
  EXPECT_TRUE(Form->Loop.Pending().testFlag(TChange::RebuildAll));
}

TEST_F(ShellFixture, TestEnterReadsTheModelListsAndMovesTheCurrentFaceGroup) {
  auto Form = NewForm();
  EXPECT_EQ(Form->Doc->MeshCur, -1);
  // The first argument demands a current mesh: with none chosen the call succeeds without that
  // demand and fails with it.
  EXPECT_TRUE(Form->EditorHost().TestEnter(false, false));
  EXPECT_FALSE(Form->EditorHost().TestEnter(true, false));
  // The lists are views over the model: one mesh with two face groups.
  Form->Doc->MeshA1.resize(1);
  Form->Doc->MeshA1[0].Name = "Mesh1";
  Form->Doc->MeshA1[0].FaceG.resize(2);
  Form->Doc->MeshCur = 0;
  // The lists must be refreshed after the model changes and before a row is chosen, so that the
  // row exists.
  Form->MeshEditor().MeshLists->Meshes.Refresh();
  Form->MeshEditor().MeshLists->Meshes.SetItemIndex(0);
  Form->MeshEditor().MeshLists->FaceGroups.Refresh();
  Form->MeshEditor().MeshLists->FaceGroups.SetItemIndex(1);
  EXPECT_TRUE(Form->EditorHost().TestEnter(true, false));
  // Row 1 is chosen in the list, yet the document's face group stays at -1 until the second
  // argument asks for one; the next call then copies the row into FaceCur.
  EXPECT_EQ(Form->Doc->FaceCur, -1);
  EXPECT_TRUE(Form->EditorHost().TestEnter(true, true));
  EXPECT_EQ(Form->Doc->FaceCur, 1);
  EXPECT_FALSE(Form->isProxyMesh());
  EXPECT_TRUE(Form->isMeshMesh());
}

TEST_F(ShellFixture, LeftPanelAndWorkObjectCommands) {
  auto Form = NewForm();
  ShowAndWait(*Form);
  // One action does both: the first trigger hides the left pages, the second brings them back.
  Form->Showleftpanel1->trigger();
  EXPECT_FALSE(Form->PageControl1->isVisible());
  Form->Showleftpanel1->trigger();
  EXPECT_TRUE(Form->PageControl1->isVisible());
  EXPECT_EQ(Form->EditScope, esVisiblePoints);
  Form->Model2->trigger();
  EXPECT_EQ(Form->EditScope, esAllMeshes);
  // The scope commands exclude one another, so checking this one must uncheck the scope that was
  // set at the start.
  EXPECT_TRUE(Form->Model2->isChecked());
  EXPECT_FALSE(Form->VisiblePoints1->isChecked());
}

}  // namespace

TEST_F(ShellFixture, DeveloperMenuOpensTheFrameAndDialogWindows) {
  auto Form = NewForm();
  ShowAndWait(*Form);
  // Neither window is modal: the second command runs while the first window is still open, and
  // both must be visible afterwards.
  for (const char* Name : {"DialogsDemo1", "FramesDemo1"}) {
    QAction* Item = Form->findChild<QAction*>(QLatin1String(Name));
    ASSERT_NE(Item, nullptr) << Name;
    Item->trigger();
  }
  QStringList Shown;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->isVisible()) Shown << W->objectName();
  EXPECT_TRUE(Shown.contains("DialogsDemo")) << Shown.join(",").toStdString();
  EXPECT_TRUE(Shown.contains("FramesDemo")) << Shown.join(",").toStdString();
  // Closed here so that neither is still on screen when the form is destroyed.
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->objectName() == "DialogsDemo" || W->objectName() == "FramesDemo") W->close();
}
