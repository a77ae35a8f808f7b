// The window's presets list: read from the user's "primitives.bin" at start, written back at
// the end only when it changed, an empty list included; a file that does not read leaves the
// list empty with one status text and stays as it was.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "../../main_window_fixture.h"
#include "app/ui/mesh_editor_controller.h"
#include "engine/binary_stream.h"
#include "model/face_group_script.h"
#include "primitives/primitive_presets.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_page_controller.h"
#include "primitives/ui/primitive_presets_panel.h"

namespace {

// Says yes to each question, so a command that asks for confirmation goes ahead without a user.
struct YesDialogs : SilentDialogs {
  bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
};

// Starts the window on a preset file of the test's choosing. A derived fixture fills FileBytes
// first and then calls this SetUp, which puts the file on disk before the base class brings up the
// window that reads it.
struct PresetsWindow : TShownMainWindowWith<YesDialogs> {
  QByteArray FileBytes;
  std::string FileName() const { return Home.filePath("primitives.bin").toStdString(); }
  void SetUp() override {
    // With FileBytes left empty nothing is written here, as in the layout test below.
    if (!FileBytes.isEmpty())
      SaveBytesSafely(FileName(), reinterpret_cast<const uint8_t*>(FileBytes.data()),
                      FileBytes.size());
    TShownMainWindowWith<YesDialogs>::SetUp();
  }
  // Gives an empty array when the file cannot be opened, so comparing with non-empty bytes also
  // proves that the file is there.
  QByteArray ReadBack() const {
    QFile F(QString::fromStdString(FileName()));
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }
};

// Serialises a list in memory with WritePrimitivePresets. The result serves both as the start file
// and as the expected content after closing.
QByteArray Bytes(const TPrimPresets& P) {
  TBinaryWriter W;
  WritePrimitivePresets(W, P);
  return QByteArray(reinterpret_cast<const char*>(W.Data().data()),
                    static_cast<qsizetype>(W.Data().size()));
}

struct TwoPresets : PresetsWindow {
  void SetUp() override {
    TPrimPresets P(2);
    P[0].Name = "A";
    P[0].Primitive = "Box";
    P[1].Name = "B";
    P[1].Primitive = "Torus";
    FileBytes = Bytes(P);
    // Comes last, because the base SetUp writes FileBytes and shows the window at once.
    PresetsWindow::SetUp();
  }
};

TEST_F(TwoPresets, DeletingEveryPresetSticksAcrossARestart) {
  auto* List = Child<QComboBox>("ComboBox3");
  ASSERT_NE(List, nullptr);
  ASSERT_EQ(List->count(), 2);
  // A line joins the preset's name and its primitive with a space: "B" and "Torus" give "B Torus".
  EXPECT_EQ(List->itemText(1), "B Torus");
  List->setCurrentIndex(0);
  QTest::keyClick(List, Qt::Key_Delete);
  // No index is chosen again between the two key presses: after the first deletion the remaining
  // preset has to be the current one, or the count would stop at 1.
  QTest::keyClick(List, Qt::Key_Delete);
  EXPECT_EQ(List->count(), 0);
  // Destroying the window is what writes the list, so the file may be read back only after this.
  Form.reset();
  EXPECT_EQ(ReadBack(), Bytes({}));
}

TEST_F(PresetsWindow, ScriptMessagesStayBelowTheList) {
  auto* Layout = qobject_cast<QVBoxLayout*>(Form->Primitives().PrimitivePage->layout());
  ASSERT_NE(Layout, nullptr);
  ASSERT_NE(Form->Primitives().PrimitivePresets, nullptr);
  const int List = Layout->indexOf(Form->Primitives().PrimitivePresets);
  // indexOf gives -1 for a widget that is not in the layout. With the list known to be at 0 or
  // later, the next check also proves that the memo is in the layout.
  EXPECT_GE(List, 0);
  EXPECT_GT(Layout->indexOf(Form->Primitives().PrimitivePage->Memo1), List);
  // A stretch of 1 lets the memo take a share of the spare height when the page grows.
  EXPECT_EQ(Layout->stretch(Layout->indexOf(Form->Primitives().PrimitivePage->Memo1)), 1);
}

struct CutFile : PresetsWindow {
  void SetUp() override {
    TPrimPresets P(2);
    // Keeps the first 426 bytes of a valid two-preset stream, so the reader meets a good beginning
    // and then runs out of data.
    FileBytes = Bytes(P).left(20 + 306 + 100);
    PresetsWindow::SetUp();
  }
};

TEST_F(CutFile, LeavesTheListEmptyAndTheFileAsItWas) {
  auto* List = Child<QComboBox>("ComboBox3");
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->count(), 0);
  // Only the start of the text is compared; the whole text is printed if the check fails.
  EXPECT_TRUE(Form->StatusText(3).startsWith("Presets not read from \"primitives.bin\""))
      << Form->StatusText(3).toStdString();
  Form.reset();
  // The list is empty here as well, yet it must not be written: the failed read does not count as
  // a change, and the user's damaged file keeps its bytes.
  EXPECT_EQ(ReadBack(), FileBytes);
}

}  // namespace

namespace {

// Proposes nothing of its own: records the proposal and answers with a name without extension.
struct SaveDialogs : SilentDialogs {
  QString Proposed, Answer;
  QString AskSaveFileName(QWidget*, const QString& P, const QString&, QString&) override {
    Proposed = P;
    return Answer;
  }
};

struct FaceScript : TShownMainWindowWith<SaveDialogs> {
  // A single triangle in one face group is the smallest model with something to turn into a
  // script.
  void MakeModel(TDocument& Doc) override {
    TMeshA M;
    for (const TAffineVector& P : {TAffineVector{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) {
      TPointA A;
      A.SetPosition(P);
      M.Points.push_back(A);
    }
    TFaceA F;
    TTrigA T;
    T.P0 = 0, T.P1 = 1, T.P2 = 2;
    F.FgTrig = {T};
    M.FaceG.push_back(F);
    Doc.MeshA1 = {M};
    Doc.MeshCur = 0;
  }
};

TEST_F(FaceScript, IsSavedInTheUsersScriptsFolder) {
  Form->MeshEditor().CheckListBox1Click();
  auto* Item = Child<QAction>("Savefaceasscript1");
  ASSERT_NE(Item, nullptr);
  EXPECT_TRUE(Form->Primitives().PrimitivePage->PopupMenu4->actions().contains(Item));
  // The answer has no extension, while the file is opened below as "face.pas": the command has to
  // add ".pas" itself.
  Dialogs.Answer = Home.filePath("scripts/primitive/face");
  Item->trigger();
  EXPECT_EQ(Dialogs.Proposed, Home.filePath("scripts/primitive/prim.pas"));
  std::string Expected;
  // The expected text comes from the same conversion function, so this test covers the way from
  // the menu to the file and not the script's wording.
  ASSERT_TRUE(FaceGroupToScriptSource(Doc().MeshA1[0], 0, Expected));
  QFile F(Dialogs.Answer + ".pas");
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll().toStdString(), Expected);
}

}  // namespace
