// The window's unsaved-changes state follows the model's history: an edit in the point or
// texture-point editor counts (the caption shows it, File > Open asks), and undoing back to the
// saved model makes it clean again.
#include <gtest/gtest.h>

#include <QAction>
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

struct ModifiedStateTest : TShownMainWindowWith<AskingDialogs>,
                           ::testing::WithParamInterface<TEditorCase> {
  QTemporaryDir Files;

  void MakeModel(TDocument& D) override {
    D.MeshA1 = {fixtures::Cube([](int) { return 0u; })};
    D.MeshA1[0].Textr1[0].resize(4);
    D.MeshCur = 0;
    D.FaceCur = 0;
    D.TextureCur = 0;
  }
};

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

}  // namespace
