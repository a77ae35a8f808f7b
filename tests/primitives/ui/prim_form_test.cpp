// The script editor window with its questions and save dialog answered by the test.

#include "primitives/ui/prim_form.h"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ui/shell_dialogs.h"

namespace fs = std::filesystem;

namespace {

// Answers the save dialog with the queued names (then cancels) and records what it was shown.
struct TEditorDialogs : IShellDialogs {
  QStringList Answers;
  QStringList Proposed;
  QStringList Messages;
  bool Yes = false;
  int32_t Questions = 0;
  bool ConfirmYesNo(QWidget*, const QString&) override {
    ++Questions;
    return Yes;
  }
  void ShowMessage(QWidget*, const QString& Text) override { Messages << Text; }
  QString AskSaveFileName(QWidget*, const QString& Name, const QString&, QString&) override {
    Proposed << Name;
    return Answers.isEmpty() ? QString() : Answers.takeFirst();
  }
};

std::string FileText(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

struct PrimFormTest : ::testing::Test {
  QTemporaryDir Dir;
  std::string Folder = Dir.path().toStdString() + "/";
  TEditorDialogs Dialogs;
  TPrimForm Form{nullptr, &Dialogs};
  QSignalSpy Runs{&Form, &TPrimForm::SaveAndRunRequested};
  QSignalSpy Listed{&Form, &TPrimForm::ScriptListChanged};

  // The bridge ran Name: the editor offers it and the user says "yes".
  void TakeOver(const std::string& Name, const std::string& Text) {
    Form.SetLastRun(Folder + Name, Text);
    Form.ShowLoadQuestion("Load script '" + Folder + Name + "' ?");
    Form.Button1->click();
  }
  void Trigger(const char* Name) {
    QAction* A = Form.findChild<QAction*>(QLatin1String(Name));
    ASSERT_NE(A, nullptr) << Name;
    A->trigger();
  }
  void Show() {
    Form.show();
    Form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  }
};

// A script typed without taking one over has no file yet: the file commands ask for a name in
// the scripts folder instead of doing nothing.
TEST_F(PrimFormTest, AScriptWithoutANameIsSavedUnderTheNameTheUserGives) {
  struct Case {
    const char* Item;
    QKeyCombination Key;  // the item's key; none: the menu item is clicked
    int Runs;
  };
  const Case Cases[] = {{"Save1", Qt::CTRL | Qt::Key_S, 0},
                        {"SaveAndRun1", QKeyCombination(Qt::Key_F9), 1},
                        {"SaveAs1", QKeyCombination(), 1},
                        {"Backup1", QKeyCombination(), 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Item);
    TEditorDialogs Asked;
    TPrimForm F(nullptr, &Asked);
    QSignalSpy Ran(&F, &TPrimForm::SaveAndRunRequested);
    QSignalSpy Written(&F, &TPrimForm::ScriptListChanged);
    F.ScriptsFolder = Folder;
    F.show();
    F.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    ASSERT_TRUE(F.SynEdit1->isVisible());
    F.SynEdit1->setFocus();
    QTest::keyClicks(F.SynEdit1, QStringLiteral("begin end."));
    const auto Fire = [&] {
      if (C.Key == QKeyCombination())
        F.findChild<QAction*>(QLatin1String(C.Item))->trigger();
      else
        QTest::keyClick(F.SynEdit1, C.Key.key(), C.Key.keyboardModifiers());
    };
    // Cancelled: asked once, nothing written, still no name.
    Fire();
    ASSERT_EQ(Asked.Proposed, QStringList{Dir.filePath(QStringLiteral("NewScript1.pas"))});
    EXPECT_TRUE(fs::is_empty(Folder));
    EXPECT_TRUE(F.FileName().empty());
    EXPECT_EQ(Ran.count() + Written.count(), 0);

    const std::string Name = Folder + C.Item + ".pas";
    Asked.Answers = {QString::fromStdString(Name)};
    Fire();
    EXPECT_EQ(FileText(Name), "begin end.\r\n");
    EXPECT_EQ(F.FileName(), Name);
    EXPECT_EQ(F.windowTitle().toStdString(), Name);
    EXPECT_EQ(F.StatusPanel1->text().toStdString(), "File saved as '" + Name + "'.");
    EXPECT_EQ(Written.count(), 1);
    EXPECT_EQ(Ran.count(), C.Runs);
    fs::remove(Name);
  }
}

TEST_F(PrimFormTest, NewScriptAsksToKeepATextWithoutAName) {
  Form.ScriptsFolder = Folder;
  // An empty editor has nothing to keep.
  Dialogs.Answers = {Dir.filePath(QStringLiteral("NewScript1.pas"))};
  Trigger("NewScript1");
  EXPECT_EQ(Dialogs.Questions, 0);
  EXPECT_EQ(Form.FileName(), Folder + "NewScript1.pas");
  EXPECT_EQ(FileText(Folder + "NewScript1.pas").rfind("// New Script.", 0), 0u);
  EXPECT_EQ(Runs.count(), 1);

  // Typed text: "Yes" saves it under a name first, then the new script is made.
  TEditorDialogs Asked;
  TPrimForm F(nullptr, &Asked);
  F.ScriptsFolder = Folder;
  F.SynEdit1->setText(QStringLiteral("mine"));
  Asked.Yes = true;
  Asked.Answers = {Dir.filePath(QStringLiteral("kept.pas")),
                   Dir.filePath(QStringLiteral("NewScript2.pas"))};
  F.NewScript1->trigger();
  EXPECT_EQ(Asked.Questions, 1);
  EXPECT_EQ(FileText(Folder + "kept.pas"), "mine\r\n");
  EXPECT_EQ(F.FileName(), Folder + "NewScript2.pas");
  EXPECT_EQ(F.EditorText().rfind("// New Script.", 0), 0u);

  // Typed text, "Yes", and the save cancelled: the text stays and no new script is made.
  TPrimForm G(nullptr, &Asked);
  G.ScriptsFolder = Folder;
  G.SynEdit1->setText(QStringLiteral("keep me"));
  Asked.Answers.clear();
  G.NewScript1->trigger();
  EXPECT_EQ(Asked.Questions, 2);
  EXPECT_EQ(G.EditorText(), "keep me");
  EXPECT_TRUE(G.FileName().empty());
}

// The bridge's offer: "no" leaves the editor, "yes" takes the script over.
TEST_F(PrimFormTest, TheOfferedScriptIsTakenOverByYes) {
  Form.SetLastRun(Folder + "a.pas", "begin end.");
  Form.ShowLoadQuestion("Load script '" + Folder + "a.pas' ?");
  EXPECT_FALSE(Form.Panel1->isHidden());
  EXPECT_EQ(Form.Label1->text().toStdString(), "Load script '" + Folder + "a.pas' ?");
  Form.Button2->click();
  EXPECT_TRUE(Form.Panel1->isHidden());
  EXPECT_TRUE(Form.FileName().empty());
  EXPECT_EQ(Form.windowTitle(), "PrimForm");
  TakeOver("a.pas", "var x: Integer;\r\nbegin end.");
  EXPECT_EQ(Form.FileName(), Folder + "a.pas");
  EXPECT_EQ(Form.windowTitle().toStdString(), Folder + "a.pas");
  EXPECT_EQ(Form.EditorText(), "var x: Integer;\r\nbegin end.");
}

// "yes" to the run script replaces the editor's text: text no file keeps is first offered to be
// saved, as "New script" does; a save cancelled or failed keeps the text and the offer.
TEST_F(PrimFormTest, TakingOverTheRunScriptAsksToSaveUnsavedText) {
  struct TCase {
    const char* Title;
    const char* File;   // the script in the editor; empty: typed without a file
    const char* Typed;  // typed into the editor; null: nothing
    bool Yes;
    QStringList Answers;  // names given to the save dialog
    int Questions;
    bool Replaced;
    const char* Saved;  // the file that then holds the typed text; null: none
  };
  const TCase Cases[] = {
      {"a file as it was read", "a.pas", nullptr, true, {}, 0, true, nullptr},
      {"an empty editor", "", nullptr, true, {}, 0, true, nullptr},
      {"a changed file, not saved", "a.pas", "changed", false, {}, 1, true, nullptr},
      {"a changed file, saved", "a.pas", "changed", true, {}, 1, true, "a.pas"},
      {"typed text, not saved", "", "typed", false, {}, 1, true, nullptr},
      {"typed text, saved under a name", "", "typed", true, {"kept.pas"}, 1, true, "kept.pas"},
      {"typed text, save cancelled", "", "typed", true, {}, 1, false, nullptr},
      {"a changed file that cannot be written",
       "gone/a.pas",
       "changed",
       true,
       {},
       1,
       false,
       nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Title);
    fs::remove_all(Folder);
    fs::create_directories(Folder + "gone");
    TEditorDialogs Asked;
    TPrimForm F(nullptr, &Asked);
    F.ScriptsFolder = Folder;
    if (*C.File) {
      std::ofstream(Folder + C.File) << "old";
      ASSERT_TRUE(F.OpenScriptFile(Folder + C.File));
    }
    fs::remove_all(Folder + "gone");
    if (C.Typed) F.SynEdit1->setText(QString::fromLatin1(C.Typed));
    Asked.Yes = C.Yes;
    for (const QString& Name : C.Answers) Asked.Answers << Dir.filePath(Name);
    F.SetLastRun(Folder + "run.pas", "run text");
    F.ShowLoadQuestion("Load script '" + Folder + "run.pas' ?");
    F.Button1->click();
    EXPECT_EQ(Asked.Questions, C.Questions);
    EXPECT_EQ(F.EditorText(), C.Replaced ? "run text" : C.Typed);
    EXPECT_EQ(F.FileName(),
              C.Replaced ? Folder + "run.pas" : (*C.File ? Folder + C.File : std::string()));
    // The offer stays while the text it would replace does.
    EXPECT_EQ(F.Panel1->isHidden(), C.Replaced);
    if (C.Saved) {
      EXPECT_EQ(FileText(Folder + C.Saved), std::string(C.Typed) + "\r\n");
    } else if (*C.File && fs::exists(Folder + C.File)) {
      EXPECT_EQ(FileText(Folder + C.File), "old");
    }
    // Taken over, the script is as its file has it: no question for it.
    if (C.Replaced) {
      F.ShowLoadQuestion("Load script '" + Folder + "run.pas' ?");
      F.Button1->click();
      EXPECT_EQ(Asked.Questions, C.Questions);
    }
  }
}

TEST_F(PrimFormTest, SaveAndRunWritesTheFileAndAsksForARun) {
  Show();
  TakeOver("a.pas", "begin\r\nend.");
  Form.SynEdit1->setText(QStringLiteral("begin\r\n  x := 1;\r\nend."));
  Form.SynEdit1->setFocus();
  QTest::keyClick(Form.SynEdit1, Qt::Key_F9);
  ASSERT_EQ(Runs.count(), 1);
  EXPECT_EQ(Runs[0][0].toString().toStdString(), Folder + "a.pas");
  EXPECT_EQ(FileText(Folder + "a.pas"), "begin\r\n  x := 1;\r\nend.\r\n");
  Form.SaveAndRun2->trigger();
  EXPECT_EQ(Runs.count(), 2);

  Form.SynEdit1->setText(QStringLiteral("end."));
  Trigger("Save1");
  EXPECT_EQ(FileText(Folder + "a.pas"), "end.\r\n");
  EXPECT_EQ(Form.StatusPanel1->text().toStdString(), "File saved as '" + Folder + "a.pas'.");
  EXPECT_EQ(Runs.count(), 2);

  // "Backup" numbers its copies and leaves the script as it is.
  Trigger("Backup1");
  Form.SynEdit1->setText(QStringLiteral("second"));
  Trigger("Backup1");
  EXPECT_EQ(FileText(Folder + "a.~pas"), "end.\r\n");
  EXPECT_EQ(FileText(Folder + "a[001].~pas"), "second\r\n");
  EXPECT_EQ(Form.StatusPanel1->text().toStdString(),
            "File backuped as '" + Folder + "a[001].~pas'.");
  EXPECT_EQ(FileText(Folder + "a.pas"), "end.\r\n");
}

TEST_F(PrimFormTest, SaveAsRefusesOtherExtensionsAndRunsTheNewFile) {
  TakeOver("a.pas", "begin end.");
  // Cancelled: nothing changes.
  Trigger("SaveAs1");
  EXPECT_EQ(Dialogs.Proposed, QStringList{Dir.filePath(QStringLiteral("a.pas"))});
  EXPECT_EQ(Form.FileName(), Folder + "a.pas");
  EXPECT_EQ(Runs.count() + Listed.count(), 0);

  Dialogs.Answers = {Dir.filePath(QStringLiteral("b.PAS")), Dir.filePath(QStringLiteral("b.pas"))};
  Trigger("SaveAs1");
  EXPECT_EQ(Dialogs.Messages, QStringList{"Extension of your script must be *.pas ."});
  EXPECT_EQ(Dialogs.Proposed.back(), Dir.filePath(QStringLiteral("b.PAS")));
  EXPECT_FALSE(fs::exists(Folder + "b.PAS"));
  EXPECT_EQ(FileText(Folder + "b.pas"), "begin end.\r\n");
  EXPECT_EQ(Form.FileName(), Folder + "b.pas");
  EXPECT_EQ(Form.windowTitle().toStdString(), Folder + "b.pas");
  EXPECT_EQ(Listed.count(), 1);
  ASSERT_EQ(Runs.count(), 1);
  EXPECT_EQ(Runs[0][0].toString().toStdString(), Folder + "b.pas");
}

TEST_F(PrimFormTest, NewScriptProposesTheNextFreeNameAndWritesTheTemplate) {
  TakeOver("a.pas", "old");
  std::ofstream(Folder + "NewScript1.pas") << "mine";
  Form.SynEdit1->setText(QStringLiteral("edited"));
  Dialogs.Yes = true;
  Dialogs.Answers = {Dir.filePath(QStringLiteral("NewScript2.pas"))};
  Trigger("NewScript1");
  EXPECT_EQ(Dialogs.Questions, 1);
  // "Yes" saved the current file first.
  EXPECT_EQ(FileText(Folder + "a.pas"), "edited\r\n");
  EXPECT_EQ(Dialogs.Proposed, QStringList{Dir.filePath(QStringLiteral("NewScript2.pas"))});
  EXPECT_EQ(FileText(Folder + "NewScript1.pas"), "mine");
  const std::string Template = FileText(Folder + "NewScript2.pas");
  EXPECT_EQ(Template.rfind("// New Script.\r\n\r\nprocedure VXMPCreateControls;\r\n", 0), 0u);
  EXPECT_EQ(Form.EditorText() + "\r\n", Template);
  EXPECT_EQ(Form.FileName(), Folder + "NewScript2.pas");
  EXPECT_EQ(Form.StatusPanel1->text().toStdString(),
            "File saved as '" + Folder + "NewScript2.pas'.");
  EXPECT_EQ(Listed.count(), 1);
  EXPECT_EQ(Runs.count(), 1);

  // The current file that cannot be written keeps the editor's text and file: no new script.
  fs::create_directories(Folder + "gone");
  std::ofstream(Folder + "gone/b.pas") << "b";
  ASSERT_TRUE(Form.OpenScriptFile(Folder + "gone/b.pas"));
  fs::remove_all(Folder + "gone");
  Form.SynEdit1->setText(QStringLiteral("unsaved"));
  Dialogs.Yes = true;
  Dialogs.Proposed.clear();
  Dialogs.Answers = {Dir.filePath(QStringLiteral("NewScript3.pas"))};
  Trigger("NewScript1");
  EXPECT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Proposed.isEmpty());
  EXPECT_FALSE(fs::exists(Folder + "NewScript3.pas"));
  EXPECT_EQ(Form.EditorText(), "unsaved");
  EXPECT_EQ(Form.FileName(), Folder + "gone/b.pas");
  EXPECT_EQ(Runs.count(), 1);
  ASSERT_TRUE(Form.OpenScriptFile(Folder + "NewScript2.pas"));
  Dialogs.Messages.clear();

  // A file that cannot be written keeps the editor's text and file.
  Form.SynEdit1->setText(QStringLiteral("keep"));
  Dialogs.Yes = false;
  Dialogs.Answers = {Dir.filePath(QStringLiteral("missing/x.pas"))};
  Trigger("NewScript1");
  EXPECT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Form.EditorText(), "keep");
  EXPECT_EQ(Form.FileName(), Folder + "NewScript2.pas");
  EXPECT_EQ(Runs.count(), 1);
}

TEST_F(PrimFormTest, MessageDoubleClickMovesTheCaret) {
  Show();
  QString Text;
  for (int I = 1; I <= 200; ++I) Text += QStringLiteral("line %1\r\n").arg(I);
  TakeOver("a.pas", Text.toStdString());
  Form.SetMessages(
      "Syntax Error: a [line: 150, column: 3]\r\nno position here\r\nError [line: 2, column: 5] "
      "[line: 7, column: 4]\r\n");
  ASSERT_EQ(Form.ListBox1->count(), 3);
  struct TCase {
    int Row;
    int Line, Index;
  } const Cases[] = {{0, 149, 2}, {2, 6, 3}};
  for (const TCase& C : Cases) {
    Form.ListBox1->setCurrentRow(C.Row);
    Form.ListBox1DblClick();
    int Line = -1, Index = -1;
    Form.SynEdit1->getCursorPosition(&Line, &Index);
    EXPECT_EQ(Line, C.Line);
    EXPECT_EQ(Index, C.Index);
    EXPECT_LE(Form.SynEdit1->firstVisibleLine(), C.Line);
    const QString Caret = QStringLiteral("%1: %2").arg(C.Line + 1).arg(C.Index + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form.StatusPanel0->text() == Caret; }, 30000))
        << Form.StatusPanel0->text().toStdString();
  }
  EXPECT_EQ(Form.SynEdit1->firstVisibleLine(), 2);
  // A message without a position leaves the caret.
  Form.ListBox1->setCurrentRow(1);
  Form.ListBox1DblClick();
  int Line = -1, Index = -1;
  Form.SynEdit1->getCursorPosition(&Line, &Index);
  EXPECT_EQ(Line, 6);
  Form.SetMessages("");
  EXPECT_EQ(Form.ListBox1->count(), 0);
}

TEST_F(PrimFormTest, FindAndReplaceBars) {
  Show();
  TakeOver("a.pas", "x := 1;\r\nX := 2;\r\ny := x;");
  Form.SynEdit1->setCursorPosition(0, 0);
  Trigger("Find1");
  EXPECT_TRUE(Form.FindBar->isVisible());
  Form.FindEdit->setText(QStringLiteral("x"));
  QTest::keyClick(Form.FindEdit, Qt::Key_Return);
  EXPECT_EQ(Form.SynEdit1->selectedText(), "x");
  int L0 = 0, I0 = 0, L1 = 0, I1 = 0;
  Form.SynEdit1->getSelection(&L0, &I0, &L1, &I1);
  EXPECT_EQ(QList<int>({L0, I0}), QList<int>({0, 0}));
  QTest::keyClick(Form.FindEdit, Qt::Key_Return);
  Form.SynEdit1->getSelection(&L0, &I0, &L1, &I1);
  EXPECT_EQ(QList<int>({L0, I0}), QList<int>({1, 0}));
  Form.FindIgnoreCase->setChecked(false);
  QTest::keyClick(Form.FindEdit, Qt::Key_Return);
  Form.SynEdit1->getSelection(&L0, &I0, &L1, &I1);
  EXPECT_EQ(QList<int>({L0, I0}), QList<int>({2, 5}));
  // Escape closes the bar and gives the editor the focus.
  QTest::keyClick(Form.FindEdit, Qt::Key_Escape);
  EXPECT_FALSE(Form.FindBar->isVisible());

  // A replace takes two presses: find, then replace.
  Trigger("Replace1");
  EXPECT_TRUE(Form.ReplaceBar->isVisible());
  EXPECT_FALSE(Form.FindBar->isVisible());
  Form.SynEdit1->setCursorPosition(0, 0);
  Form.ReplaceFindEdit->setText(QStringLiteral("x"));
  Form.ReplaceToEdit->setText(QStringLiteral("abc"));
  QTest::keyClick(Form.ReplaceFindEdit, Qt::Key_Return);
  EXPECT_EQ(Form.EditorText(), "x := 1;\r\nX := 2;\r\ny := x;");
  QTest::keyClick(Form.ReplaceToEdit, Qt::Key_Return);
  EXPECT_EQ(Form.EditorText(), "abc := 1;\r\nX := 2;\r\ny := x;");
  // Backward: the caret goes before the replacement, so the next one is found further up.
  Form.SynEdit1->setCursorPosition(2, 6);
  auto* Previous = Form.ReplaceBar->findChildren<QPushButton*>().at(1);
  ASSERT_EQ(Previous->text(), "Previous");
  Previous->click();
  Previous->click();
  EXPECT_EQ(Form.EditorText(), "abc := 1;\r\nX := 2;\r\ny := abc;");
  Previous->click();
  Form.SynEdit1->getSelection(&L0, &I0, &L1, &I1);
  EXPECT_EQ(QList<int>({L0, I0}), QList<int>({1, 0}));

  // Another tab hides the bars.
  Form.OutputPositionClick(1);
  Form.PageControl1->setCurrentIndex(1);
  EXPECT_FALSE(Form.ReplaceBar->isVisible());
  Trigger("Find1");
  EXPECT_EQ(Form.PageControl1->currentIndex(), 0);
}

TEST_F(PrimFormTest, StoredOutputPositionAppliesAtTheFirstShow) {
  Form.SetStoredOutputPosition(3);
  EXPECT_EQ(Form.ScriptOutputPosition(), 3);
  // The designed layout first, then the first show's timer moves the output to the bottom.
  const QSize Designed(895, 674);
  EXPECT_EQ(Form.size(), Designed);
  EXPECT_EQ(Form.Memo1->parentWidget(), Form.Panel2);
  Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form.Memo1->parentWidget() == Form.Panel3; }, 30000));
  EXPECT_TRUE(Form.Bottom1->isChecked());
  EXPECT_TRUE(Form.Panel2->isHidden());
  EXPECT_FALSE(Form.Panel3->isHidden());
  // The window gave back what the right pane took and grew by the bottom pane.
  const int Right = Designed.width() - Form.width();
  const int Bottom = 161 + Form.Splitter2->handleWidth();
  EXPECT_GE(Right, 16 + Form.Splitter1->handleWidth());
  EXPECT_EQ(Form.height(), Designed.height() + Bottom);
  EXPECT_EQ(Form.ScriptOutputPosition(), 3);

  // The output text survives the moves; "Single tab" shows it on its tab.
  Form.SetOutputText("a\r\nb");
  Form.OutputPositionClick(1);
  EXPECT_EQ(Form.Memo1->parentWidget(), Form.TabSheet2);
  EXPECT_TRUE(Form.PageControl1->isTabVisible(1));
  EXPECT_TRUE(Form.Panel3->isHidden());
  EXPECT_EQ(Form.size(), Designed - QSize(Right, 0));
  EXPECT_EQ(Form.OutputText(), "a\r\nb");

  Form.RestoreDesignedLayout();
  EXPECT_EQ(Form.Memo1->parentWidget(), Form.Panel2);
  EXPECT_FALSE(Form.PageControl1->isTabVisible(1));
  EXPECT_EQ(Form.size(), Designed);
  EXPECT_EQ(Form.ScriptOutputPosition(), 2);
  // Already right: nothing changes.
  Form.Right1->trigger();
  EXPECT_EQ(Form.size(), Designed);
  EXPECT_EQ(Form.Memo1->toPlainText(), "a\nb");
}

TEST_F(PrimFormTest, HoldingF2MakesTheWindowSeeThrough) {
  Show();
  Form.SynEdit1->setFocus();
  QTest::keyPress(Form.SynEdit1, Qt::Key_F2);
  EXPECT_NEAR(Form.windowOpacity(), 5.0 / 255.0, 0.01);
  QTest::keyRelease(Form.SynEdit1, Qt::Key_F2);
  EXPECT_DOUBLE_EQ(Form.windowOpacity(), 1.0);
  // Nothing happens to the editor's text.
  EXPECT_TRUE(Form.EditorText().empty());
}

}  // namespace
