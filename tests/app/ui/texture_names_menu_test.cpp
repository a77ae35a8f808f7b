// The texture-name table's dialogs in the window: Options > "Show material-texture names" and
// the report of names shortened for a 3DS save.

#include <gtest/gtest.h>

#include <QMenu>
#include <QPlainTextEdit>

#include "../../common/ui/dialog_test_support.h"
#include "../../main_window_fixture.h"
#include "../../vxmfile/vxm_fixtures.h"
#include "app/file_dispatch.h"
#include "app/ui/file_commands_controller.h"
#include "engine/message_text.h"

namespace {

struct TextureNamesMenuTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1.push_back(vxmfixtures::GridMesh("Plate", {}));
    Doc.MeshCur = 0;
  }
};

TEST_F(TextureNamesMenuTest, ListAndShortNameReport) {
  // Fatal on null, because the lines below dereference the action.
  ASSERT_NE(Form->FileCommands().Showmaterialtexturenames1, nullptr);
  EXPECT_TRUE(Form->Options1->actions().contains(Form->FileCommands().Showmaterialtexturenames1));
  EXPECT_EQ(Form->FileCommands().Showmaterialtexturenames1->text(), "Show material-texture names");
  TMatFileNames& Names = *Form->FileCommands().Files->TextureNames;
  // The base name has 24 characters, far over the eight that the 8.3 form allows, so the save
  // further down has to cut it to "a_very_l".
  Names.SetFileName("Mat0", "a_very_long_texture_name.png");

  QString Caption, Text;
  // Set up before the trigger below. The handler copies the caption and the list out while the
  // dialog is open, for the checks that follow; without a "list" child Text stays empty and the
  // check on it fails.
  WhenDialogOpens<QDialog>([&](QDialog& D) {
    Caption = D.windowTitle();
    if (auto* Memo = D.findChild<QPlainTextEdit*>("list")) Text = Memo->toPlainText();
    ClickOk(D);
  });
  Form->FileCommands().Showmaterialtexturenames1->trigger();
  EXPECT_EQ(Caption, "Material-texture names");
  EXPECT_TRUE(Text.contains("Mat0 - a_very_long_texture_name.png")) << Text.toStdString();

  // A 3DS save writes the short form and says so once.
  TGLMaterialLibrary& Materials = Doc().GLMaterialLibrary;
  // The entry has to exist before the next line dereferences the lookup.
  if (!Materials.LibMaterialByName("Mat0")) Materials.Add("Mat0");
  Materials.LibMaterialByName("Mat0")->Texture.SetEnabled(true);
  // Drops earlier messages, so that the count of one below covers the save alone.
  Dialogs.Messages.clear();
  ASSERT_TRUE(Form->FileCommands().SaveToFile(QDir(Launch.path()).filePath("plate.3ds")));
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  // Shown with the platform's line breaks.
  EXPECT_EQ(Dialogs.Messages[0],
            QString::fromStdString(DisplayLineBreaks(
                "Texture names must be in format 8.3 bytes.\r\nThey was converted:\r\n"
                "  a_very_long_texture_name.png to a_very_l.png\r\n")));
  QFile Saved(QDir(Launch.path()).filePath("plate.3ds"));
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  // The explicit length keeps the closing NUL, which a plain C string would lose: 12 characters
  // and the zero make 13, so the stored name must end right after ".png".
  EXPECT_TRUE(Saved.readAll().contains(QByteArray("a_very_l.png\0", 13)));
}

}  // namespace
