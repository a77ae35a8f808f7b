// The primitive page in the running main window: the preview follows the page after its timer,
// "Create" adds one undo step that Undo takes back; "Build and save geosphere" only warns.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "../../main_window_fixture.h"
#include "app/data_paths.h"
#include "app/ui/main_scene.h"
#include "app/ui/viewport_objects.h"
#include "common/ui/calc_edit.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/lines_points.h"
#include "model/model_statistics.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/prim_form.h"
#include "primitives/ui/primitive_editors_panel.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_page_controller.h"
#include "primitives/ui/script_editor_controller.h"
#include "primitives/ui/script_run_dialog.h"

namespace {

struct PrimitivePageWindow : TOneMeshWindow {
  TMeshA StartMesh() override {
    TMeshA M;
    M.Name = "Mesh1";
    M.FaceG.resize(1);
    M.FaceG[0].Name = "Old";
    M.FaceG[0].Visible = true;
    return M;
  }
  // Waits for the preview timer's single run: for its signal, not for its interval and a margin,
  // which a loaded machine overran now and then (the timer still pending when the test looked).
  void RunPreviewTimer() {
    QTimer* T = Form->Primitives().PrimitivePage->TimerPrev;
    ASSERT_TRUE(T->isActive());
    QSignalSpy Fired(T, &QTimer::timeout);
    ASSERT_TRUE(Fired.wait());
    EXPECT_EQ(Fired.count(), 1);
    EXPECT_FALSE(T->isActive());
  }
  int32_t PreviewObjects() const { return Form->Primitives().GLFreeFormPrev->MeshObjects.Count(); }
};

TEST_F(PrimitivePageWindow, BoxIsPreviewedCreatedAndUndone) {
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  ASSERT_NE(Page, nullptr);
  ASSERT_NE(Form->Primitives().GLFreeFormPrev, nullptr);
  ASSERT_EQ(Form->Primitives().ComboBox7->count(), 41);
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  Form->PageControl1->setCurrentIndex(0);
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  EXPECT_EQ(Form->Scene3D->PrimitiveBoxLines->Nodes.size(), 24u) << "drawn once";
  Page->SelectType(0);
  EXPECT_TRUE(Page->Button28->isVisible());
  RunPreviewTimer();
  EXPECT_EQ(PreviewObjects(), 1);
  EXPECT_EQ(Form->Primitives().PrimScratchMesh.FaceG[0].FgTrig.size(), 12u);

  // The values are kept per type: a changed slice count comes back after a switch.
  Page->SelectType(12);
  Page->Editors->UpDowns[0]->setValue(5);
  Page->SelectType(0);
  EXPECT_TRUE(Page->Editors->UpDowns[0]->isVisibleTo(Page));
  Page->SelectType(12);
  EXPECT_EQ(Page->Editors->UpDowns[0]->value(), 5);
  Page->SelectType(0);

  Page->AFVEdit1->SetVector({3, 0, 0}, true);
  QTest::mouseClick(Page->Button28, Qt::LeftButton);
  ASSERT_EQ(Mesh().FaceG.size(), 2u);
  EXPECT_EQ(Mesh().FaceG[static_cast<size_t>(Doc().FaceCur)].FgTrig.size(), 12u);
  EXPECT_EQ(Doc().Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Doc().Undo.UndoItems().back().Caption, "Insert group");
  float MinX = 1e9f;
  for (const TPointA& P : Mesh().Points) MinX = std::min(MinX, float{P.X});
  EXPECT_FLOAT_EQ(MinX, 2.5f);

  Child<QAction>("Undo1")->trigger();
  EXPECT_EQ(Mesh().FaceG.size(), 1u);
  EXPECT_TRUE(Mesh().Points.empty());
  // Undo refreshes the page: the preview comes back.
  RunPreviewTimer();
  EXPECT_EQ(PreviewObjects(), 1);
}

TEST_F(PrimitivePageWindow, TextAndImpostorShowNoPreview) {
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  for (int Type : {26, 28}) {
    Page->SelectType(Type);
    RunPreviewTimer();
    EXPECT_EQ(PreviewObjects(), 0);
    // The text's line and font show for the text only.
    EXPECT_EQ(Page->GroupBox1->isVisibleTo(Page), Type == 26);
  }
}

// The Nut's editors show its single-precision defaults by their own digits, and a value read
// back from the page is the value shown.
TEST_F(PrimitivePageWindow, FloatEditorsShowTheirValuesWithoutNoise) {
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  const int Nut = Form->Primitives().ComboBox7->findText(QStringLiteral("Nut (hardware)"));
  ASSERT_GE(Nut, 0);
  Form->Primitives().ComboBox7->setCurrentIndex(Nut);
  QApplication::processEvents();
  TPrimEditorsWidget& E = *Page->Editors;
  int Width = -1;
  for (int K = 0; K < PrimEditorCount; ++K)
    if (E.FloatLabels[static_cast<size_t>(K)]->text() == "Width") Width = K;
  ASSERT_GE(Width, 0);
  TRxCalcEdit* Edit = E.FloatEdits[static_cast<size_t>(Width)];
  ExpectShown(Edit);
  EXPECT_EQ(Edit->text().toStdString(), "0.2");
  EXPECT_EQ(E.FloatValue(Width), 0.2f);
  for (int K = 0; K < PrimEditorCount; ++K) {
    const QString Text = E.FloatEdits[static_cast<size_t>(K)]->text();
    EXPECT_LE(Text.size(), 8) << Text.toStdString();
  }
}

// A script type in the running window: listed after the built-in types, its controls on the
// panel, previewed after the timer, created in one undo step; a script with a syntax error
// shows where, and creates nothing.
TEST_F(PrimitivePageWindow, ScriptIsListedPreviewedAndCreatedInOneStep) {
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  const std::string Folder = Form->ScriptEditor().DWSPrim->ScriptsFolder;
  std::filesystem::create_directories(Folder + "sub");
  std::ofstream(Folder + "sub/quad.pas", std::ios::binary)
      << "procedure VXMPCreateControls;\r\nbegin\r\n"
         "  VXM('addpcontrol', 'Rows', 'Int', '2', 'Rows', 'Rows of squares', '1', '50');\r\n"
         "end;\r\n"
         "procedure VXMPCreatePrimitive;\r\nvar i, n: Integer;\r\nbegin\r\n"
         "  n := StrToInt(VXM('getpcontrol', 'Rows'));\r\n"
         "  for i := 0 to n do begin VXMPAddPoint(0, i); VXMPAddPoint(1, i); end;\r\n"
         "  for i := 0 to n - 1 do begin\r\n"
         "    VXMPAddFaceInd(2 * i, 2 * i + 1, 2 * i + 3);\r\n"
         "    VXMPAddFaceInd(2 * i, 2 * i + 3, 2 * i + 2);\r\n"
         "  end;\r\nend;\r\n";
  std::ofstream(Folder + "zbad.pas", std::ios::binary)
      << "procedure VXMPCreateControls;\r\nbegin\r\nend;\r\n"
         "procedure VXMPCreatePrimitive;\r\nbegin\r\n  VXMPAddPoint(1,\r\nend;\r\n";
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  const int Quad = Form->Primitives().ComboBox7->findText(QStringLiteral("sub/quad.pas"));
  const int Bad = Form->Primitives().ComboBox7->findText(QStringLiteral("zbad.pas"));
  ASSERT_GE(Quad, 41);
  ASSERT_GE(Bad, 41);

  Page->SelectType(Quad);
  EXPECT_TRUE(Page->Memo1->isVisibleTo(Page));
  ASSERT_TRUE(Page->Editors->UpDowns[0]->isVisibleTo(Page));
  EXPECT_EQ(Page->Editors->IntLabels[0]->text(), QStringLiteral("Rows"));
  EXPECT_FALSE(Page->Editors->UpDowns[1]->isVisibleTo(Page));
  Page->Editors->UpDowns[0]->setValue(3);
  RunPreviewTimer();
  EXPECT_EQ(PreviewObjects(), 1);
  EXPECT_EQ(Form->Primitives().PrimScratchMesh.FaceG[0].FgTrig.size(), 6u);

  QTest::mouseClick(Page->Button28, Qt::LeftButton);
  ASSERT_EQ(Doc().Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Doc().Undo.UndoItems().back().Caption, "Create primitive 'sub/quad.pas'");
  EXPECT_EQ(Mesh().FaceG.size(), 2u);
  EXPECT_EQ(Mesh().Points.size(), 8u);
  Child<QAction>("Undo1")->trigger();
  EXPECT_EQ(Mesh().FaceG.size(), 1u);
  EXPECT_TRUE(Mesh().Points.empty());

  // The page remembers the script's values; the syntax error shows with its place.
  Page->SelectType(Bad);
  EXPECT_NE(Page->Memo1->toPlainText().indexOf(QStringLiteral("[line: 7, column: 1]")), -1)
      << Page->Memo1->toPlainText().toStdString();
  const size_t Steps = Doc().Undo.UndoItems().size();
  QTest::mouseClick(Page->Button28, Qt::LeftButton);
  EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps);
  EXPECT_TRUE(Mesh().Points.empty());
  EXPECT_NE(Page->Memo1->toPlainText().indexOf(QStringLiteral("[line: 7, column: 1]")), -1);
  Page->SelectType(Quad);
  EXPECT_EQ(Page->Editors->UpDowns[0]->value(), 3);

  // A built-in type has no script to show.
  Page->SelectType(0);
  EXPECT_FALSE(Page->Memo1->isVisibleTo(Page));
  Dialogs.Messages.clear();
  Page->Viewselectedscript1->trigger();
  EXPECT_EQ(Dialogs.Messages, QStringList{QStringLiteral("No scripts selected.")});
}

// The page's run window with a clock that moves on by 20 ms at each reading, so that the budgets
// pass in a moment.
class TFastRunDialog final : public TScriptRunDialog {
 public:
  using TScriptRunDialog::TScriptRunDialog;
  int64_t Clock = 0;
  int64_t NowMs() override { return Clock += 20; }
};

// A script that never ends: choosing it stops its controls after the preview's budget with the
// line it was on; "Create" shows the run window, which keeps input from the main window while the
// window repaints, and Esc stops the run; nothing reaches the model. "Save and run" has the long
// budget.
TEST_F(PrimitivePageWindow, EndlessScriptsStopAndLeaveTheModelAlone) {
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  ASSERT_NE(Page->RunDialog(), nullptr);
  EXPECT_EQ(Form->ScriptEditor().DWSPrim->RunHost, Page->RunDialog());
  TFastRunDialog Dialog(Page);
  Form->ScriptEditor().DWSPrim->RunHost = &Dialog;
  const std::string Folder = Form->ScriptEditor().DWSPrim->ScriptsFolder;
  const std::string Text =
      "procedure VXMPCreateControls;\r\nbegin\r\n  while true do;\r\nend;\r\n"
      "procedure VXMPCreatePrimitive;\r\nvar i: Integer;\r\nbegin\r\n"
      "  while true do\r\n    i := i + 1;\r\nend;\r\n";
  std::ofstream(Folder + "loop.pas", std::ios::binary) << Text;
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  const int Loop = Form->Primitives().ComboBox7->findText(QStringLiteral("loop.pas"));
  ASSERT_GE(Loop, 41);
  const auto memo = [Page] { return Page->Memo1->toPlainText().toStdString(); };

  Page->SelectType(Loop);
  EXPECT_EQ(memo(),
            "Runtime Error: Preview stopped after 1.5 s (\"Create\" allows 30 s)"
            " [line: 3, column: 3]\n");
  EXPECT_FALSE(Dialog.isVisible());

  bool Seen = false, Blocked = false;
  QRect Shown;
  QTimer::singleShot(0, &Dialog, [&] {
    Seen = Dialog.isVisible();
    Shown = Dialog.geometry();
    Blocked = QApplication::activeModalWidget() == &Dialog;
    QTest::keyClick(&Dialog, Qt::Key_Escape);
  });
  const size_t Steps = Doc().Undo.UndoItems().size();
  QTest::mouseClick(Page->Button28, Qt::LeftButton);
  EXPECT_TRUE(Seen);
  EXPECT_FALSE(Shown.isEmpty());
  EXPECT_TRUE(Blocked);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(memo(), "Runtime Error: Script stopped by the user [line: 8, column: 3]\n");
  EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps);
  EXPECT_TRUE(Mesh().Points.empty());
  EXPECT_FALSE(Form->ScriptEditor().DWSPrim->Running());

  // "Save and run" in the editor: the controls and the preview have the long budget.
  ASSERT_NE(Form->ScriptEditor().PrimForm1, nullptr);
  Form->ScriptEditor().PrimForm1->TakeOverScript(Folder + "loop.pas", Text);
  Form->ScriptEditor().PrimForm1->SaveAndRun1Click();
  EXPECT_EQ(memo(), "Runtime Error: Script stopped after 30 s [line: 8, column: 3]\n");
  EXPECT_TRUE(Mesh().Points.empty());

  // Esc on the controls' run: the preview does not start by itself after it.
  Page->SelectType(0);
  QTimer::singleShot(0, &Dialog, [&] { QTest::keyClick(&Dialog, Qt::Key_Escape); });
  Page->SelectType(Loop);
  EXPECT_EQ(memo(), "Runtime Error: Script stopped by the user [line: 3, column: 3]\n");
  EXPECT_FALSE(Page->TimerPrev->isActive());
  Form->ScriptEditor().DWSPrim->RunHost = Page->RunDialog();
}

// The outcome of "Create" stays in the message memo: the automatic preview that follows runs
// without replacing it, until the user changes the primitive.
TEST_F(PrimitivePageWindow, TheOutcomeOfCreateStaysShownOverTheNextPreview) {
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  TFastRunDialog Dialog(Page);
  Form->ScriptEditor().DWSPrim->RunHost = &Dialog;
  const std::string Folder = Form->ScriptEditor().DWSPrim->ScriptsFolder;
  std::ofstream(Folder + "slow.pas", std::ios::binary)
      << "procedure VXMPCreatePrimitive;\r\nvar i: Integer;\r\nbegin\r\n"
         "  while true do\r\n    i := i + 1;\r\nend;\r\n";
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  const int Slow = Form->Primitives().ComboBox7->findText(QStringLiteral("slow.pas"));
  ASSERT_GE(Slow, 41);
  const auto memo = [Page] { return Page->Memo1->toPlainText().toStdString(); };
  const std::string Created = "Runtime Error: Script stopped after 30 s [line: 4, column: 3]\n";
  const std::string Previewed =
      "Runtime Error: Preview stopped after 1.5 s (\"Create\" allows 30 s) [line: 4, column: 3]\n";
  Page->SelectType(Slow);
  RunPreviewTimer();
  EXPECT_EQ(memo(), Previewed);

  QTest::mouseClick(Page->Button28, Qt::LeftButton);
  EXPECT_EQ(memo(), Created);
  RunPreviewTimer();
  EXPECT_EQ(memo(), Created);
  // A change of the primitive's values: its preview reports again.
  Page->PrimDataChange();
  RunPreviewTimer();
  EXPECT_EQ(memo(), Previewed);
  Form->ScriptEditor().DWSPrim->RunHost = Page->RunDialog();
}

// A script's long message is kept whole for the script (addpmessage appends to it) while the
// memos show its start; a save the script may not make ends the run with one line in the memo,
// and no message box.
TEST_F(PrimitivePageWindow, AScriptsLongMessageAndARefusedSaveStayInTheMemo) {
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  TDWSPrim& Bridge = *Form->ScriptEditor().DWSPrim;
  const std::string Folder = Bridge.ScriptsFolder;
  std::ofstream(Folder + "talk.pas", std::ios::binary)
      << "procedure VXMPCreatePrimitive;\r\nbegin\r\n"
         "  VXM('setpmessage', StringOfChar('m', 1000000)); VXM('addpmessage', 'end');\r\n"
         "end;\r\n";
  std::ofstream(Folder + "save.pas", std::ios::binary)
      << "procedure VXMPCreatePrimitive;\r\nvar S: TVXMStr; i: Integer;\r\nbegin\r\n"
         "  S := TVXMStr.Create; S.Add('x');\r\n"
         "  for i := 1 to 1000 do S.SaveToFile('../../outside' + IntToStr(i) + '.txt');\r\n"
         "end;\r\n";
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  const int Talk = Form->Primitives().ComboBox7->findText(QStringLiteral("talk.pas"));
  ASSERT_GE(Talk, 41);
  Page->SelectType(Talk);
  RunPreviewTimer();
  ASSERT_NE(Bridge.MessageMemo, nullptr);
  const std::string Kept = Bridge.MessageMemo->Text();
  EXPECT_EQ(Kept.size(), 1000003u);
  EXPECT_EQ(Kept.find_first_not_of('m'), 1000000u);
  EXPECT_EQ(Kept.substr(Kept.size() - 3), "end");
  const QString Shown = Page->Memo1->toPlainText();
  EXPECT_LT(Shown.size(), 33000);
  EXPECT_TRUE(Shown.startsWith(QString(1000, QLatin1Char('m'))));
  // The script editor's output pane alike.
  TPrimForm* Editor = Form->ScriptEditor().PrimForm1;
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->OutputText().size(), 1000003u);
  EXPECT_EQ(Editor->Memo1->toPlainText(), Shown);
  EXPECT_TRUE(Shown.endsWith(QStringLiteral("... (1000003 characters)")))
      << Shown.right(40).toStdString();

  const int Save = Form->Primitives().ComboBox7->findText(QStringLiteral("save.pas"));
  ASSERT_GE(Save, 41);
  Page->SelectType(Save);
  const size_t Steps = Doc().Undo.UndoItems().size();
  QTest::mouseClick(Page->Button28, Qt::LeftButton);
  EXPECT_EQ(Page->Memo1->toPlainText().toStdString(),
            "Runtime Error: Error saving. File name '../../outside1.txt' is outside of the scripts "
            "folder. [line: 5, column: 27]\n");
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join('|').toStdString();
  EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps);
}

// Keeps the warnings apart from the plain messages, with the folder current when each came.
struct TWarningDialogs : SilentDialogs {
  QStringList Warnings;
  QString WarnedIn;
  void ShowError(QWidget*, const QString& Text) override {
    Warnings << Text;
    WarnedIn = QDir::currentPath();
  }
};

using GeosphereButtonWindow = TShownMainWindowWith<TWarningDialogs>;

// The data file ships with the program: the button warns from the program's data folder, writes
// nothing there and leaves the model, its history and the current folder as they were.
TEST_F(GeosphereButtonWindow, WarnsThatTheCommandIsDisabledAndChangesNothing) {
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  TPrimitivePage* Page = Form->Primitives().PrimitivePage;
  ASSERT_NE(Page, nullptr);
  QPushButton* Button = Page->Button2;
  ASSERT_NO_FATAL_FAILURE(ExpectShown(Button));
  EXPECT_EQ(Button->text(), QStringLiteral("Build and save geosphere"));
  const QString Folder = QDir::currentPath();
  const QDir Data(ProgramDataFolder());
  const QStringList DataFiles = Data.entryList(QDir::Files);
  std::string Model, After;
  ModelStatisticsReport(Doc().MeshA1, Model);
  const size_t Steps = Doc().Undo.UndoItems().size();

  QTest::mouseClick(Button, Qt::LeftButton);
  EXPECT_EQ(Dialogs.Warnings,
            QStringList{QStringLiteral("Disabled ! Use unit UElementsGeosphere")});
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join('|').toStdString();
  EXPECT_EQ(QDir(Dialogs.WarnedIn).canonicalPath(), Data.canonicalPath());
  EXPECT_EQ(QDir::currentPath(), Folder);
  EXPECT_EQ(Data.entryList(QDir::Files), DataFiles);
  ModelStatisticsReport(Doc().MeshA1, After);
  EXPECT_EQ(After, Model);
  EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps);
}

}  // namespace
