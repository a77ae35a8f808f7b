// What a user meets first in the main window: an opened model in sight in every viewport, the
// New commands asking before a model with unsaved changes goes, failures in warning boxes,
// the platform's Redo keys, and a window that fits a small screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "../../main_window_fixture.h"
#include "../../test_paths.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/view_menu_controller.h"
#include "model/model_state.h"
#include "model/undo_history.h"

namespace {

// Records questions, information and errors apart; answers questions with Answer.
struct RecordingDialogs : IShellDialogs {
  QStringList Asked, Messages, Errors;
  bool Answer = true;
  bool ConfirmYesNo(QWidget*, const QString& Text) override {
    Asked << Text;
    return Answer;
  }
  void ShowMessage(QWidget*, const QString& Text) override { Messages << Text; }
  void ShowError(QWidget*, const QString& Text) override { Errors << Text; }
};

struct FirstUseTest : TShownMainWindowWith<RecordingDialogs> {
  // An edit the way a command makes one: an undo point, then the change.
  void Edit(const char* Name) {
    Form->MeshEditor().UndoA1->AddUndoPoint("Edit");
    Doc().MeshA1[0].Name = Name;
  }
};

// The share of pixels in the middle half (both ways) of a shot that differ from the background.
double ModelShare(const QImage& Shot, const TVector& Background) {
  const int Bg[3] = {static_cast<int>(Background[0] * 255), static_cast<int>(Background[1] * 255),
                     static_cast<int>(Background[2] * 255)};
  int Count = 0, All = 0;
  for (int Y = Shot.height() / 4; Y < Shot.height() * 3 / 4; ++Y) {
    for (int X = Shot.width() / 4; X < Shot.width() * 3 / 4; ++X) {
      const QRgb C = Shot.pixel(X, Y);
      const bool Differs = std::abs(qRed(C) - Bg[0]) > 24 || std::abs(qGreen(C) - Bg[1]) > 24 ||
                           std::abs(qBlue(C) - Bg[2]) > 24;
      Count += Differs ? 1 : 0;
      ++All;
    }
  }
  return All > 0 ? static_cast<double>(Count) / All : 0;
}

TEST_F(FirstUseTest, AnOpenedModelIsInSightInEveryViewport) {
  const QString Folder = QString::fromStdString(TestDataDir() + "/models/3ds");
  if (!QFileInfo::exists(Folder)) GTEST_SKIP() << "no test data";
  Form->resize(1200, 900);
  TMainScene& S = *Form->Scene3D;
  TA4View& A = *S.A4View;
  // Only the model draws: no grids, axis lines or focus cross.
  const auto HideHelpers = [&] {
    S.SetGridVisible(false);
    S.SetGridAxisVisible(false);
    A.SetGridsVisible(false);
    S.CameraTargetAxes->Visible = false;
  };
  const auto ExpectInSight = [&](int From, int To, const char* File) {
    HideHelpers();
    for (int V = From; V <= To; ++V) {
      TGLSceneViewer* Viewer = A.Viewers[static_cast<size_t>(V)];
      ASSERT_NE(Viewer, nullptr);
      const QImage Shot = Viewer->Snapshot();
      const double Share = ModelShare(Shot, Viewer->Buffer.BackgroundColor);
      EXPECT_GT(Share, 0.05) << File << " viewport " << V;
      const QString Pictures = qEnvironmentVariable("VEXMO3D_SHOTS");
      if (!Pictures.isEmpty())
        Shot.save(QDir(Pictures).filePath(QStringLiteral("%1-%2.png").arg(File).arg(V)));
    }
  };
  const auto Open = [&](const char* File, bool Add) {
    const uint64_t Frames = S.Viewer->Buffer.FrameCount();
    ASSERT_TRUE(Form->FileCommands().OpenFileCommand(
        Folder + QLatin1Char('/') + QLatin1String(File), Add, QString(), true))
        << Dialogs.Errors.join('\n').toStdString();
    // The views draw the model in its new place by themselves, with no mouse move.
    EXPECT_TRUE(QTest::qWaitFor([&] { return S.Viewer->Buffer.FrameCount() > Frames; }, 10000))
        << File;
  };

  // A model of about a hundred units, in one view.
  Open("fels.3ds", false);
  ExpectInSight(0, 0, "fels");
  // The axis views made afterwards show it too.
  ASSERT_TRUE(Form->ViewMenu().ToolButton124->isVisible());
  Form->ViewMenu().ToolButton124->click();
  ASSERT_TRUE(A.FourViews);
  ExpectInSight(0, 3, "fels-four");
  // Another model, opened while the four views are shown, and a model added to it.
  Open("cubes_with_alpha.3DS", false);
  ExpectInSight(0, 3, "cubes");
  Open("test1.3ds", true);
  ExpectInSight(0, 3, "cubes-and-test1");
}

TEST_F(FirstUseTest, NewAsksBeforeAModelWithUnsavedChangesGoes) {
  const auto Check = [&](QAction* Command) {
    SCOPED_TRACE(Command->objectName().toStdString());
    Edit("Kept");
    Dialogs.Asked.clear();
    Dialogs.Answer = false;
    Command->trigger();
    ASSERT_EQ(Dialogs.Asked.size(), 1);
    EXPECT_EQ(Dialogs.Asked[0], "The model has unsaved changes. Start a new model anyway ?");
    ASSERT_FALSE(Doc().MeshA1.empty());
    EXPECT_EQ(Doc().MeshA1[0].Name, "Kept");

    Dialogs.Answer = true;
    Command->trigger();
    EXPECT_EQ(Dialogs.Asked.size(), 2);
    EXPECT_TRUE(Doc().MeshA1.empty() || Doc().MeshA1[0].Name == "Mesh1");
    EXPECT_EQ(Form->ShownCaption(), "Vexmo 3D");
    // Undo brings the old model back.
    Form->MeshEditor().Undo1->trigger();
    ASSERT_FALSE(Doc().MeshA1.empty());
    EXPECT_EQ(Doc().MeshA1[0].Name, "Kept");
  };
  // A model with a name in the caption: New takes the name away with the model.
  Form->MeshEditor().ModelFileName = "named.vxm";
  Form->SetFormCaption(QStringLiteral("named.vxm - Vexmo 3D"));
  Check(Form->FileCommands().Newdocument1);
  Check(Form->FileCommands().New1);

  // A fresh new model has nothing to lose: no question.
  Form->FileCommands().Newdocument1->trigger();
  Dialogs.Asked.clear();
  Form->FileCommands().Newdocument1->trigger();
  Form->FileCommands().New1->trigger();
  EXPECT_TRUE(Dialogs.Asked.isEmpty());
}

TEST_F(FirstUseTest, FailuresShowAWarningBoxAndInformationStaysPlain) {
  // Through the window's dialogs: a failed open is an error, an empty history information.
  Form->FileCommands().OpenFileCommand(QDir(Launch.path()).filePath(QStringLiteral("missing.xyz")),
                                       false, QString(), true);
  ASSERT_EQ(Dialogs.Errors.size(), 1);
  EXPECT_TRUE(Dialogs.Errors[0].startsWith("Error! Unknown file format"))
      << Dialogs.Errors[0].toStdString();
  Form->MeshEditor().UndoA1->ClearUndoHistory();
  Form->Undo1Click();
  EXPECT_EQ(Dialogs.Messages, QStringList{QStringLiteral("There is no any undos.")});

  // The real boxes: their icons.
  const auto IconOf = [](const std::function<void()>& Show) {
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&Icon] {
      if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Icon = Box->icon();
        Box->accept();
      }
    });
    Show();
    return Icon;
  };
  TMessageBoxDialogs Boxes;
  EXPECT_EQ(IconOf([&] { Boxes.ShowError(Form.get(), QStringLiteral("Error! x")); }),
            QMessageBox::Warning);
  EXPECT_EQ(IconOf([&] { Boxes.ShowMessage(Form.get(), QStringLiteral("Done.")); }),
            QMessageBox::Information);
  // Command texts choose by what they report.
  Dialogs.Errors.clear();
  Dialogs.Messages.clear();
  ShowCommandMessage(Dialogs, Form.get(), QStringLiteral("Error colors 3 <> 4"));
  ShowCommandMessage(Dialogs, Form.get(), QStringLiteral("3 points deleted."));
  EXPECT_EQ(Dialogs.Errors, QStringList{QStringLiteral("Error colors 3 <> 4")});
  EXPECT_EQ(Dialogs.Messages, QStringList{QStringLiteral("3 points deleted.")});
}

TEST_F(FirstUseTest, RedoAnswersThePlatformKeysBesideItsOwn) {
  const QList<QKeySequence> Keys = Form->MeshEditor().Redo1->shortcuts();
  ASSERT_FALSE(Keys.isEmpty());
  EXPECT_EQ(Keys[0], QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
  EXPECT_TRUE(Keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
  EXPECT_TRUE(Keys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  // No other command of the window answers them.
  for (QAction* Other : Form->findChildren<QAction*>()) {
    if (Other == Form->MeshEditor().Redo1) continue;
    // The script editor is a window of its own: its keys act in it only.
    bool InEditor = false;
    for (QObject* P = Other; P != nullptr; P = P->parent()) InEditor |= P->inherits("TPrimForm");
    if (InEditor) continue;
    for (const QKeySequence& K : Other->shortcuts())
      EXPECT_FALSE(Keys.contains(K))
          << Other->objectName().toStdString() << " " << K.toString().toStdString();
  }

  // Pressed in the window, each redoes.
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  for (const QKeySequence& K :
       {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
    SCOPED_TRACE(K.toString().toStdString());
    Edit("Before");
    Edit("After");
    Form->MeshEditor().Undo1->trigger();
    ASSERT_EQ(Doc().MeshA1[0].Name, "Before");
    QTest::keySequence(Form.get(), K);
    EXPECT_EQ(Doc().MeshA1[0].Name, "After");
  }
}

TEST_F(FirstUseTest, TheWindowFitsASmallScreenAndItsPagesScroll) {
  const QSize Least = Form->minimumSizeHint();
  EXPECT_LE(Least.width(), 1366);
  EXPECT_LE(Least.height(), 740);
  // Made on this screen, the window lies in its free area.
  const QRect Free = Form->screen()->availableGeometry();
  EXPECT_TRUE(Free.contains(Form->frameGeometry()))
      << Free.height() << " " << Form->frameGeometry().height();

  // On a 1366 x 768 screen, less a title bar: the status bar in sight, the pages scroll.
  Form->resize(1366, 740);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->height() == 740; }, 10000)) << Form->height();
  EXPECT_TRUE(Form->StatusBar1->isVisible());
  EXPECT_LE(Form->StatusBar1->geometry().bottom(), Form->rect().bottom());
  auto* Scroll = Child<QWidget>("TabSheet1")->findChild<QScrollArea*>();
  ASSERT_NE(Scroll, nullptr);
  EXPECT_GT(Scroll->verticalScrollBar()->maximum(), 0);
  // Everything of the page is inside the scroll area.
  EXPECT_TRUE(Scroll->widget()->isAncestorOf(Child<QListView>("CheckListBox1")));
}

}  // namespace
