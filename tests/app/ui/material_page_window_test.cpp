// The material page in the shown window: textures loaded from real pictures, saved in every
// written format and loaded back; clipboard copy and paste; colours into the material; the
// placeholder of a missing texture file.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QToolButton>
#include <deque>

#include "../../main_window_fixture.h"
#include "../../test_paths.h"
#include "common/ui/color_editor_frame.h"
#include "texture/tx_edit.h"
#include "texture/ui/material_page.h"
#include "texture/ui/material_page_controller.h"
#include "texture/ui/texture_editor_controller.h"

namespace {

// Answers the file dialogs from queues; the save dialog's filter entry follows the name.
struct TFileDialogs : SilentDialogs {
  std::deque<QString> OpenNames, SaveNames;
  QString AskOpenFileName(QWidget*, bool, const QString&, const QString&) override {
    if (OpenNames.empty()) return {};
    const QString N = OpenNames.front();
    OpenNames.pop_front();
    return N;
  }
  QString AskSaveFileName(QWidget*, const QString&, const QString&, QString& Selected) override {
    if (SaveNames.empty()) return {};
    const QString N = SaveNames.front();
    SaveNames.pop_front();
    Selected = QStringLiteral("Chosen (*.") + QFileInfo(N).suffix() + QStringLiteral(")");
    return N;
  }
};

struct MaterialPageWindow : TShownMainWindowWith<TFileDialogs> {
  void MakeModel(TDocument& Doc) override { Doc.GLMaterialLibrary.Add("skin"); }
  TMaterialPage& Page() const { return *Form->MaterialPage().MaterialPage1; }
  TGLLibMaterial& Skin() const { return *Doc().GLMaterialLibrary.LibMaterialByName("skin"); }
  void SelectSkin() {
    Form->TextureEditor().TxEdit1->UpdateMaterials();
    Page().SetMaterialItemIndex(0);
  }
};

TEST_F(MaterialPageWindow, RealPicturesLoadSaveAndLoadBack) {
  const QString Data = QString::fromStdString(TestDataDir() + "/models");
  if (!QDir(Data).exists()) GTEST_SKIP() << "no test data";
  SelectSkin();
  for (const char* File : {"ms3d/jeep1.jpg", "lwo/boxuv.png", "md2/faerie2.bmp"}) {
    SCOPED_TRACE(File);
    const QString Path = Data + QLatin1Char('/') + QLatin1String(File);
    const QImage Original(Path);
    ASSERT_FALSE(Original.isNull());
    Dialogs.OpenNames = {Path};
    QTest::mouseClick(Page().ToolButton49, Qt::LeftButton);
    ASSERT_EQ(Skin().Texture.Image.size(), Original.size());
    EXPECT_TRUE(Skin().Texture.Enabled());
    for (const char* Ext : {"bmp", "jpg", "png", "tga"}) {
      SCOPED_TRACE(Ext);
      const QString Saved = Launch.filePath(QStringLiteral("saved.") + QLatin1String(Ext));
      Dialogs.SaveNames = {Saved};
      QTest::mouseClick(Page().ToolButton114, Qt::LeftButton);
      ASSERT_TRUE(QFileInfo::exists(Saved));
      Dialogs.OpenNames = {Saved};
      QTest::mouseClick(Page().ToolButton49, Qt::LeftButton);
      EXPECT_EQ(Skin().Texture.Image.size(), Original.size());
    }
  }
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MaterialPageWindow, ClipboardColoursAndMissingTexture) {
  SelectSkin();
  QImage Picture(30, 20, QImage::Format_ARGB32);
  Picture.fill(qRgb(200, 10, 10));
  Skin().Texture.Image = QImage(4, 4, QImage::Format_ARGB32);
  Skin().Texture.Disabled = false;
  QApplication::clipboard()->setImage(Picture);
  QTest::mouseClick(Page().ToolButton133, Qt::LeftButton);
  EXPECT_EQ(Skin().Texture.Image.size(), QSize(30, 20));
  QApplication::clipboard()->clear();
  QTest::mouseClick(Page().ToolButton132, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(30, 20));

  // A damaged picture changes nothing and says why.
  const QString Bad = Launch.filePath(QStringLiteral("bad.png"));
  {
    QFile F(Bad);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("\x89PNG\r\n\x1a\n garbage");
  }
  Dialogs.OpenNames = {Bad};
  QTest::mouseClick(Page().ToolButton49, Qt::LeftButton);
  EXPECT_EQ(Skin().Texture.Image.size(), QSize(30, 20));
  EXPECT_EQ(Dialogs.Messages.size(), 1);

  // The selected material takes the colour editors' colours.
  Form->TextureEditor().TxEdit1->SelectMaterialFromList();
  Page().ColourEditors[1]->SetColorVector({0.5f, 0.25f, 1, 1});
  EXPECT_NEAR(Skin().FrontProperties.Diffuse[1], 0.25f, 0.003);

  TGLLibMaterial* Lost = Doc().GLMaterialLibrary.Add("lost");
  EXPECT_TRUE(Doc().GLMaterialLibrary.LoadTexture(*Lost, "no_such_file.png"));
  EXPECT_EQ(Lost->Texture.Image.size(), QSize(128, 128));
}

}  // namespace
