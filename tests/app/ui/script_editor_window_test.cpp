// The script editor as the main window makes, shows and stores it.

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "../../main_window_fixture.h"
#include "common/ui/calc_edit.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/prim_form.h"
#include "primitives/ui/primitive_editors_panel.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_page_controller.h"
#include "primitives/ui/script_editor_controller.h"

namespace {

using ScriptEditorWindow = TShownMainWindow;

TEST_F(ScriptEditorWindow, MadeAtFirstShowAndItsLayoutKeptAcrossARestart) {
  TPrimForm* E = Form->ScriptEditor().PrimForm1;
  ASSERT_NE(E, nullptr);
  ASSERT_TRUE(Form->ScriptEditor().DWSPrim);
  EXPECT_EQ(Form->ScriptEditor().DWSPrim->Editor, E);
  EXPECT_EQ(E->ScriptOutputPosition(), 2);
  EXPECT_FALSE(E->StayOnTop());
  E->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(E));
  E->resize(700, 500);
  E->move(70, 60);
  E->StayOnTop1->trigger();
  E->OutputPositionClick(3);
  const int Bottom = 161 + E->Splitter2->handleWidth();
  // The window system may still answer the resize above (or the new flags' window) after the
  // grow: the height is checked once the window has settled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return E->height() == 500 + Bottom; }, 30000))
      << E->height() << " instead of " << 500 + Bottom;
  EXPECT_LT(E->width(), 700);
  const QPoint Place = E->pos();

  // The next start: the placement of the designed layout, then the stored output position.
  Form.reset();
  Form = std::make_unique<TForm1>(nullptr, TShellStart{{}, &Dialogs});
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  E = Form->ScriptEditor().PrimForm1;
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->ScriptOutputPosition(), 3);
  EXPECT_TRUE(E->StayOnTop());
  EXPECT_EQ(E->size(), QSize(700, 500));
  EXPECT_EQ(E->pos(), Place);
  E->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(E));
  ASSERT_TRUE(QTest::qWaitFor([&] { return E->Memo1->parentWidget() == E->Panel3; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return E->height() == 500 + Bottom; }, 30000))
      << E->height() << " instead of " << 500 + Bottom;
  EXPECT_LT(E->width(), 700);
}

TEST_F(ScriptEditorWindow, ViewSelectedScriptOffersItAndSaveAndRunSelectsIt) {
  TPrimForm* E = Form->ScriptEditor().PrimForm1;
  ASSERT_NE(E, nullptr);
  QAction* View = Child<QAction>("Viewselectedscript1");
  ASSERT_NE(View, nullptr);
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  Form->Primitives().ComboBox7->setCurrentIndex(0);
  View->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList{"No scripts selected."});
  EXPECT_FALSE(E->isVisible());

  const std::string Folder = Form->ScriptEditor().DWSPrim->ScriptsFolder;
  std::filesystem::create_directories(Folder + "sub");
  std::ofstream(Folder + "sub/Star.pas", std::ios::binary) << "begin end.";
  while (Form->Primitives().ComboBox7->count() < 41)
    Form->Primitives().ComboBox7->addItem(QStringLiteral("type"));
  Form->Primitives().ComboBox7->addItem(QStringLiteral("sub/Star.pas"));
  Form->Primitives().ComboBox7->setCurrentIndex(41);
  View->trigger();
  EXPECT_TRUE(E->isVisible());
  EXPECT_FALSE(E->Panel1->isHidden());
  EXPECT_EQ(E->Label1->text().toStdString(), "Load script '" + Folder + "sub/Star.pas' ?");
  E->Button1->click();
  EXPECT_EQ(E->FileName(), Folder + "sub/Star.pas");
  EXPECT_EQ(E->EditorText(), "begin end.");

  // "Save and run" saves and has the type list choose that script (letter case aside).
  Form->Primitives().ComboBox7->setItemText(41, QStringLiteral("SUB/star.pas"));
  Form->Primitives().ComboBox7->setCurrentIndex(3);
  E->SaveAndRun2->trigger();
  EXPECT_EQ(Form->Primitives().ComboBox7->currentIndex(), 41);
}

// Answers the save dialog with SaveName and keeps what it proposed.
struct TNamingDialogs : SilentDialogs {
  QString SaveName;
  QStringList Proposed;
  QString AskSaveFileName(QWidget*, const QString& Name, const QString&, QString&) override {
    Proposed << Name;
    return SaveName;
  }
};
using ScriptEditorNaming = TShownMainWindowWith<TNamingDialogs>;

// The offered script declined and a new one typed: "Save and run" (F9) asks for a name in the
// scripts folder, saves there and runs it from the type list.
TEST_F(ScriptEditorNaming, ATypedScriptIsSavedAmongTheScriptsAndRun) {
  TPrimForm* E = Form->ScriptEditor().PrimForm1;
  ASSERT_NE(E, nullptr);
  const std::string Folder = Form->ScriptEditor().DWSPrim->ScriptsFolder;
  std::ofstream(Folder + "Star.pas", std::ios::binary) << "begin end.";
  Form->Primitives().ScriptListChanged();
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  const int Star = Form->Primitives().ComboBox7->findText(QStringLiteral("Star.pas"));
  ASSERT_GE(Star, 0);
  Form->Primitives().ComboBox7->setCurrentIndex(Star);
  Child<QAction>("Viewselectedscript1")->trigger();
  ASSERT_TRUE(E->isVisible());
  ASSERT_TRUE(E->Button2->isVisible());
  QTest::mouseClick(E->Button2, Qt::LeftButton);
  ASSERT_TRUE(E->FileName().empty());

  E->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(E));
  ASSERT_TRUE(E->SynEdit1->isVisible());
  E->SynEdit1->setFocus();
  QTest::keyClicks(E->SynEdit1, QStringLiteral("begin end."));
  Dialogs.SaveName = QString::fromStdString(Folder + "Mine.pas");
  QTest::keyClick(E->SynEdit1, Qt::Key_F9);
  ASSERT_EQ(Dialogs.Proposed, QStringList{QString::fromStdString(Folder + "NewScript1.pas")});
  EXPECT_TRUE(std::filesystem::exists(Folder + "Mine.pas"));
  EXPECT_EQ(E->FileName(), Folder + "Mine.pas");
  EXPECT_EQ(Form->Primitives().ComboBox7->currentText().toStdString(), "Mine.pas");
}

// "New script", the script written with a control, and F9: the control starts at the value
// the script declares, the preview is built with it, and so it stays when the script is chosen
// again.
TEST_F(ScriptEditorNaming, ANewScriptsControlStartsAtItsDeclaredValue) {
  TPrimForm* E = Form->ScriptEditor().PrimForm1;
  ASSERT_NE(E, nullptr);
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  ASSERT_NE(Page, nullptr);
  const std::string Folder = Form->ScriptEditor().DWSPrim->ScriptsFolder;
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  Dialogs.SaveName = QString::fromStdString(Folder + "Tall.pas");
  E->NewScript1->trigger();
  ASSERT_EQ(E->FileName(), Folder + "Tall.pas");
  QComboBox* Types = Form->Primitives().ComboBox7;
  ASSERT_EQ(Types->currentText(), QStringLiteral("Tall.pas"));

  E->SynEdit1->setText(QStringLiteral(
      "procedure VXMPCreateControls;\r\nbegin\r\n"
      "  VXM('addpcontrol', 'H', 'Float', '1.5', 'Height', 'Height of the tip', '0.1', '100');\r\n"
      "end;\r\n"
      "procedure VXMPCreatePrimitive;\r\nvar h: Float;\r\nbegin\r\n"
      "  h := StrToFloat(VXM('getpcontrol', 'H'));\r\n"
      "  VXMPAddPoint(0, 0, 0); VXMPAddPoint(1, 0, 0); VXMPAddPoint(0, h, 0);\r\n"
      "  VXMPAddFaceInd(0, 1, 2);\r\nend;\r\n"));
  E->SaveAndRun1->trigger();
  TPrimEditorsWidget& Editors = *Page->Editors;
  ExpectShown(Editors.FloatEdits[0]);
  EXPECT_EQ(Editors.FloatLabels[0]->text(), QStringLiteral("Height"));
  EXPECT_EQ(Editors.FloatEdits[0]->text(), QStringLiteral("1.5"));
  const TMeshA& Built = Form->Primitives().PrimScratchMesh;
  ASSERT_EQ(Built.Points.size(), 3u);
  // By value: the point record is packed, and a reference to its float would be misaligned.
  EXPECT_EQ(+Built.Points[2].Y, 1.5f);

  Page->SelectType(0);
  Page->SelectType(Types->findText(QStringLiteral("Tall.pas")));
  EXPECT_EQ(Editors.FloatEdits[0]->text(), QStringLiteral("1.5"));
}

}  // namespace
