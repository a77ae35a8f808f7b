// The material page in the shown window: textures loaded from real pictures, saved in every
// written format and loaded back; clipboard copy and paste; colours into the material; the
// placeholder of a missing texture file.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>
#include <deque>
#include <functional>

#include "../../main_window_fixture.h"
#include "../../test_paths.h"
#include "app/ui/file_commands_controller.h"
#include "common/ui/calc_edit.h"
#include "common/ui/color_editor_frame.h"
#include "texture/tx_edit.h"
#include "texture/ui/material_options_frame.h"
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

// The shown material page of a model whose face group uses "skin", with the window low enough
// for the page to scroll.
struct MaterialEditsWindow : MaterialPageWindow {
  void PrepareWindow() override { Form->resize(1000, 480); }
  void SetUp() override {
    MaterialPageWindow::SetUp();
    if (HasFatalFailure()) return;
    // The fields take the focus only in the active window.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_EQ(Doc().MeshA1.size(), 1u);
    ASSERT_EQ(Doc().MeshA1[0].FaceG[0].Material, "skin");
    Form->PageControl1->setCurrentWidget(Form->TabSheet2);
    QApplication::processEvents();
    SelectSkin();
    Form->TextureEditor().TxEdit1->SelectMaterialFromList();
  }
  // The scroll area that scrolls Field into view.
  static QScrollArea* ScrollerOf(QWidget* Field) {
    for (QWidget* W = Field; W != nullptr; W = W->parentWidget())
      if (auto* Area = qobject_cast<QScrollArea*>(W))
        if (Area->verticalScrollBar()->maximum() > 0) return Area;
    return nullptr;
  }
  // One notch of the wheel (away from the user) over the middle of Field.
  static void Wheel(QWidget* Field, int Notches) {
    const QPointF At = QRectF(Field->rect()).center();
    QWheelEvent E(At, Field->mapToGlobal(At), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Field, &E);
  }
};

// A value typed on the material page changes what a save writes: the model is marked changed,
// the typing is one undo step, and the undo puts the material and its editor back.
TEST_F(MaterialEditsWindow, ATypedColourIsAChangeWithOneUndoStep) {
  TRColorEditor* Ambient = Page().ColourEditors[0];
  Page().ColourTabs->setCurrentIndex(0);
  QLineEdit* Red = Ambient->Edits[0];
  ASSERT_NO_FATAL_FAILURE(ExpectShown(Red));
  ASSERT_FALSE(Doc().IsModified());
  const TVector Before = Skin().FrontProperties.Ambient;
  const QString Shown = Red->text();
  const size_t Steps = Doc().Undo.UndoItems().size();

  Red->setFocus();
  Red->selectAll();
  QTest::keyClicks(Red, QStringLiteral("250"));
  EXPECT_NEAR(Skin().FrontProperties.Ambient[0], 250.0f / 255, 0.003);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_TRUE(Form->isWindowModified());
  EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps + 1);
  EXPECT_EQ(Form->MeshEditor().Undo1->text().toStdString(), "Undo Edit material");

  // New asks before it lets the edit go; No keeps it.
  Form->FileCommands().Newdocument1->trigger();
  ASSERT_EQ(Dialogs.Asked.size(), 1);
  EXPECT_TRUE(Dialogs.Asked[0].startsWith("The model has unsaved changes."));
  EXPECT_NEAR(Skin().FrontProperties.Ambient[0], 250.0f / 255, 0.003);

  Form->MeshEditor().Undo1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Skin().FrontProperties.Ambient, Before);
  EXPECT_EQ(Red->text(), Shown);
  EXPECT_FALSE(Doc().IsModified());
  Form->MeshEditor().Redo1->trigger();
  QApplication::processEvents();
  EXPECT_NEAR(Skin().FrontProperties.Ambient[0], 250.0f / 255, 0.003);
  EXPECT_EQ(Red->text(), QStringLiteral("250"));
  EXPECT_TRUE(Doc().IsModified());
}

// A wheel over a number field (or a list) of the scrolling page that the user is not working in
// scrolls the page and changes nothing; with the focus in the field, the wheel turns its value,
// and that is a change with its undo step.
TEST_F(MaterialEditsWindow, AWheelOverAFieldWithoutTheFocusScrollsThePage) {
  TFMatOpt& Options = *Page().MatOpt1;
  struct TField {
    const char* Name;
    QWidget* Field;
    std::function<QString()> Value;
  };
  const TField Fields[] = {
      {"shininess", Options.Edit1, [&] { return Options.Edit1->text(); }},
      {"texture offset", Options.RxCalcEdits[0], [&] { return Options.RxCalcEdits[0]->text(); }},
      {"texture wrap", Options.ComboBox4, [&] { return Options.ComboBox4->currentText(); }},
  };
  const size_t Steps = Doc().Undo.UndoItems().size();
  for (const TField& F : Fields) {
    SCOPED_TRACE(F.Name);
    QScrollArea* Scroller = ScrollerOf(F.Field);
    ASSERT_NE(Scroller, nullptr);
    // Scrolled down as far as the field stays in view, so that the page can scroll back up.
    Scroller->verticalScrollBar()->setValue(Scroller->verticalScrollBar()->maximum());
    Scroller->ensureWidgetVisible(F.Field);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectShown(F.Field));
    Page().ListBox1->setFocus();
    const QString Before = F.Value();
    const int Top = Scroller->verticalScrollBar()->value();
    ASSERT_GT(Top, 0);
    Wheel(F.Field, 1);
    EXPECT_EQ(F.Value(), Before);
    EXPECT_LT(Scroller->verticalScrollBar()->value(), Top);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps);
  }
  // The shininess field clicked into: the wheel turns it.
  QSpinBox* Shininess = Options.Edit1;
  QScrollArea* Area = ScrollerOf(Shininess);
  Area->ensureWidgetVisible(Shininess);
  QApplication::processEvents();
  QTest::mouseClick(Shininess, Qt::LeftButton, {}, QPoint(4, Shininess->height() / 2));
  ASSERT_TRUE(Shininess->hasFocus());
  const int Value = Shininess->value();
  Wheel(Shininess, 1);
  EXPECT_EQ(Shininess->value(), Value + 1);
  EXPECT_EQ(Skin().FrontProperties.Shininess(), Value + 1);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps + 1);
}

}  // namespace
