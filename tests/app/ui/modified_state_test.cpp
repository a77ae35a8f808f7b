// The window's unsaved-changes state follows the model's history: an edit in the point or
// texture-point editor, or a click on a check box of the mesh or face-group list, counts (the
// caption shows it, File > Open and New ask), and undoing back to the saved model makes it clean
// again.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/model_page.h"
#include "common/ui/calc_edit.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "meshedit/model_lists.h"

namespace {

// Answers every question with No and keeps the questions.
struct AskingDialogs : IShellDialogs {
  QStringList Asked, Messages;
  // The name the open and save dialogs answer.
  QString FileName;
  bool ConfirmYesNo(QWidget*, const QString& Text) override {
    Asked << Text;
    return false;
  }
  void ShowMessage(QWidget*, const QString& Text) override { Messages << Text; }
  QString AskOpenFileName(QWidget*, bool, const QString&, const QString&) override {
    return FileName;
  }
  QString AskSaveFileName(QWidget*, const QString&, const QString&, QString&) override {
    return FileName;
  }
};

// Types Text anew into an edit that has the focus, as the user does.
void TypeInto(QLineEdit* Edit, const QString& Text) {
  Edit->setFocus();
  Edit->selectAll();
  QTest::keyClicks(Edit, Text);
}

struct TEditorCase {
  const char* Name;
  // Makes the editor show one element and edits it by typing; returns the edited value.
  std::function<float(TForm1&)> Edit;
  // The value as the model holds it now.
  std::function<float(TDocument&)> Value;
  const char* UndoCaption;
};

void PrintTo(const TEditorCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

// The window over a cube, with a folder to save it in.
struct CubeWindow : TShownMainWindowWith<AskingDialogs> {
  QTemporaryDir Files;

  void MakeModel(TDocument& D) override {
    D.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    D.MeshA1[0].Textr1[0].resize(4);
    D.MeshCur = 0;
    D.FaceCur = 0;
    D.TextureCur = 0;
  }
};

struct ModifiedStateTest : CubeWindow, ::testing::WithParamInterface<TEditorCase> {};

const TEditorCase EditorCases[] = {
    {"PointEditor",
     [](TForm1& F) {
       F.Doc->MeshA1[0].Points[7].Selected = 1;
       F.MeshEditor().UpdatePoints();
       F.MeshEditor().MeshLists->Points.SetItemIndex(7);
       F.MeshEditor().ListView1Click2();
       TypeInto(F.findChild<TAFVEdit*>(QStringLiteral("AFVEdit4"))->Edits[0],
                QStringLiteral("2.5"));
       return 2.5f;
     },
     [](TDocument& D) { return static_cast<float>(D.MeshA1[0].Points[7].X); },
     "Undo Edit point position"},
    {"TexturePointEditor",
     [](TForm1& F) {
       F.Doc->MeshA1[0].Textr1[0][2].Selected = 1;
       F.MeshEditor().UpdateTextureCoord();
       F.MeshEditor().MeshLists->TexturePoints.SetItemIndex(2);
       F.MeshEditor().ListView3SetItemIndex();
       TypeInto(F.findChild<TFFloatEdit*>(QStringLiteral("FFloatEdit1"))->EditF1,
                QStringLiteral("0.75"));
       return 0.75f;
     },
     [](TDocument& D) { return static_cast<float>(D.MeshA1[0].Textr1[0][2].U); },
     "Undo Edit texture point"},
};

TEST_P(ModifiedStateTest, OpenAfterAnEditorEditAsksAndUndoMakesItClean) {
  const TEditorCase& Case = GetParam();
  const QString FileName = QDir(Files.path()).filePath(QStringLiteral("doc.vxm"));
  Dialogs.FileName = FileName;
  Form->FileCommands().Saveas1->trigger();
  ASSERT_FALSE(Doc().IsModified()) << Dialogs.Messages.join('\n').toStdString();
  EXPECT_EQ(Form->ShownCaption(), "doc.vxm - Vexmo 3D");
  EXPECT_EQ(Form->windowFilePath(), FileName);
  const float Saved = Case.Value(Doc());

  const float Edited = Case.Edit(*Form);
  ASSERT_EQ(Case.Value(Doc()), Edited);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_TRUE(Form->isWindowModified());
  EXPECT_EQ(Form->ShownCaption(), "doc.vxm* - Vexmo 3D");
  // Each typed character changed the model; the typing is one undo point.
  EXPECT_EQ(Doc().Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text().toStdString(), Case.UndoCaption);

  // Open asks before the edit is thrown away; No keeps it.
  Form->FileCommands().Open1->trigger();
  ASSERT_EQ(Dialogs.Asked.size(), 1);
  EXPECT_TRUE(Dialogs.Asked[0].startsWith("The model has unsaved changes."))
      << Dialogs.Asked[0].toStdString();
  EXPECT_EQ(Case.Value(Doc()), Edited);
  EXPECT_TRUE(Doc().IsModified());

  // Undo goes back to the saved model: clean, and Open asks nothing.
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Case.Value(Doc()), Saved);
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(Form->ShownCaption(), "doc.vxm - Vexmo 3D");
  Form->FileCommands().Open1->trigger();
  EXPECT_EQ(Dialogs.Asked.size(), 1);
  EXPECT_EQ(Form->StatusText(3).left(24), "Model name: doc.vxm Load");
}

INSTANTIATE_TEST_SUITE_P(Editors, ModifiedStateTest, ::testing::ValuesIn(EditorCases),
                         [](const ::testing::TestParamInfo<TEditorCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// The check boxes of the model page's mesh list and face-groups list hide and show what the
// model file keeps as hidden: each click is an edit with its undo step.
struct TCheckCase {
  const char* Name;
  const char* List;
  bool& (*Flag)(TDocument& Doc);
  const char* HideCaption;
  const char* ShowCaption;
};

void PrintTo(const TCheckCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

struct CheckBoxEditTest : CubeWindow, ::testing::WithParamInterface<TCheckCase> {
  // What the list's row shows: checked or not.
  bool RowChecked() const {
    const QAbstractItemModel* M = Child<QAbstractItemView>(GetParam().List)->model();
    return M->index(0, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  }
};

const TCheckCase CheckCases[] = {
    {"Mesh", "CheckListBox2", [](TDocument& D) -> bool& { return D.MeshA1[0].Visible; },
     "Undo Hide mesh", "Undo Show mesh"},
    {"FaceGroup", "CheckListBox1",
     [](TDocument& D) -> bool& { return D.MeshA1[0].FaceG[0].Visible; }, "Undo Hide group",
     "Undo Show group"},
};

TEST_P(CheckBoxEditTest, HidingIsAnEditThatUndoesAndNewAsksFirst) {
  const TCheckCase& Case = GetParam();
  Dialogs.FileName = QDir(Files.path()).filePath(QStringLiteral("doc.vxm"));
  Form->FileCommands().Saveas1->trigger();
  ASSERT_FALSE(Doc().IsModified()) << Dialogs.Messages.join('\n').toStdString();
  Form->PageControl1->setCurrentWidget(Form->MeshEditor().ModelPage);
  QApplication::processEvents();
  auto* List = Child<QAbstractItemView>(Case.List);

  ASSERT_NO_FATAL_FAILURE(ClickRowCheckBox(List, 0));
  EXPECT_FALSE(Case.Flag(Doc()));
  EXPECT_FALSE(RowChecked());
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Form->ShownCaption().toStdString(), "doc.vxm* - Vexmo 3D");
  ASSERT_EQ(Doc().Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text().toStdString(), Case.HideCaption);

  // New asks before the change goes; No keeps it.
  Form->FileCommands().Newdocument1->trigger();
  ASSERT_EQ(Dialogs.Asked.size(), 1);
  EXPECT_EQ(Dialogs.Asked[0], "The model has unsaved changes. Start a new model anyway ?");
  ASSERT_EQ(Doc().MeshA1.size(), 1u);
  EXPECT_FALSE(Case.Flag(Doc()));

  // Undo shows it again and the model is the saved one; Redo hides it again.
  Form->MeshEditor().Undo1->trigger();
  EXPECT_TRUE(Case.Flag(Doc()));
  EXPECT_TRUE(RowChecked());
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(Form->ShownCaption().toStdString(), "doc.vxm - Vexmo 3D");
  Form->MeshEditor().Redo1->trigger();
  EXPECT_FALSE(Case.Flag(Doc()));
  EXPECT_FALSE(RowChecked());
  EXPECT_TRUE(Doc().IsModified());

  // Checking it again is a step of its own.
  ASSERT_NO_FATAL_FAILURE(ClickRowCheckBox(List, 0));
  EXPECT_TRUE(Case.Flag(Doc()));
  EXPECT_TRUE(RowChecked());
  EXPECT_EQ(Doc().Undo.UndoItems().size(), 2u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text().toStdString(), Case.ShowCaption);
}

INSTANTIATE_TEST_SUITE_P(Lists, CheckBoxEditTest, ::testing::ValuesIn(CheckCases),
                         [](const ::testing::TestParamInfo<TCheckCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
