// The material page in the shown window: textures loaded from real pictures, saved in every
// written format and loaded back; clipboard copy and paste; colours into the material; the
// placeholder of a missing texture file; the page with no material chosen.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "../../main_window_fixture.h"
#include "../../test_paths.h"
#include "app/ui/file_commands_controller.h"
#include "common/color_editor_logic.h"
#include "common/ui/calc_edit.h"
#include "common/ui/color_editor_frame.h"
#include "common/ui/vector_edit_frame.h"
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

// Two OBJ models whose materials have colours of their own; both have a material "red", set
// otherwise in each.
struct MaterialChoiceWindow : MaterialEditsWindow {
  void SetUp() override {
    MaterialEditsWindow::SetUp();
    if (HasFatalFailure()) return;
    Write("a.mtl",
          "newmtl red\nKa 0.8 0.1 0.1\nKd 0.7 0.2 0.2\nNs 40\n"
          "newmtl green\nKa 0.1 0.8 0.1\nKd 0.2 0.7 0.2\nNs 50\n");
    Write("a.obj",
          "mtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
          "usemtl red\nf 1 2 3\nusemtl green\nf 2 4 3\n");
    Write("b.mtl", "newmtl red\nKa 0.3 0.3 0.9\nKd 0.1 0.1 0.1\nNs 10\n");
    Write("b.obj", "mtllib b.mtl\nv 0 0 0\nv 2 0 0\nv 0 2 0\nusemtl red\nf 1 2 3\n");
    // The questions about unsaved changes are answered with Yes.
    Dialogs.Yes = true;
  }
  void Write(const char* Name, const char* Text) const {
    QFile F(Launch.filePath(QLatin1String(Name)));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
  }
  void Open(QAction* Command, const char* Name) {
    Dialogs.OpenNames = {Launch.filePath(QLatin1String(Name))};
    Command->trigger();
    QApplication::processEvents();
  }
  // Clicks the material's row in the list as the user does.
  void Choose(const QString& Name) {
    QListWidget* List = Page().ListBox1;
    const QList<QListWidgetItem*> Found = List->findItems(Name, Qt::MatchExactly);
    ASSERT_FALSE(Found.isEmpty()) << Name.toStdString();
    if (QScrollArea* Scroller = ScrollerOf(List)) Scroller->ensureWidgetVisible(List);
    List->scrollToItem(Found[0]);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectShown(List));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                      List->visualItemRect(Found[0]).center());
    QApplication::processEvents();
  }
  // The chosen material's values are what the editors show, and they take input.
  void ExpectShowing(const TGLLibMaterial& M) const {
    const TGLFaceProperties& F = M.FrontProperties;
    const TVector* Colours[] = {&F.Ambient, &F.Diffuse, &F.Emission, &F.Specular,
                                &M.Texture.EnvColor};
    for (size_t i = 0; i < Page().ColourEditors.size(); ++i) {
      const TRColorEditor* E = Page().ColourEditors[i];
      EXPECT_TRUE(E->isEnabled()) << i;
      EXPECT_EQ(E->Edits[0]->text(), QString::number(ColorFromVector(*Colours[i]).Red)) << i;
    }
    EXPECT_TRUE(Page().MatOpt1->isEnabled());
    EXPECT_EQ(Page().MatOpt1->Edit1->text(), QString::number(M.FrontProperties.Shininess()));
  }
};

// With the chosen material gone (another model opened or added, a new model, the material
// deleted, its adding undone), the page's editors show no material's values and take no input;
// choosing a material again shows it.
TEST_F(MaterialChoiceWindow, EditorsShowNoMaterialWhenNoneIsChosen) {
  TFileCommandsController& Files = Form->FileCommands();
  // The "New" button of the page asks for the name; taken as offered.
  QTimer AcceptName;
  QObject::connect(&AcceptName, &QTimer::timeout, [] {
    if (auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) Dialog->accept();
  });
  const struct {
    const char* Name;
    std::function<void()> LoseChoice;
  } Cases[] = {
      {"Open", [&] { Open(Files.Open1, "b.obj"); }},
      {"Add from file", [&] { Open(Files.Addfromfile1, "b.obj"); }},
      {"New model", [&] { Files.Newdocument1->trigger(); }},
      {"New ( clear all )", [&] { Files.New1->trigger(); }},
      {"Delete", [&] { QTest::mouseClick(Page().ToolButton47, Qt::LeftButton); }},
      {"Undo of Add material",
       [&] {
         AcceptName.start(20);
         QTest::mouseClick(Page().ToolButton48, Qt::LeftButton);
         AcceptName.stop();
         ASSERT_TRUE(Page().ColourEditors[0]->isEnabled());
         Form->MeshEditor().Undo1->trigger();
       }},
  };
  TRColorEditor* Ambient = Page().ColourEditors[0];
  QLineEdit* Red = Ambient->Edits[0];
  TFMatOpt& Options = *Page().MatOpt1;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Open(Files.Open1, "a.obj");
    ASSERT_NO_FATAL_FAILURE(Choose(QStringLiteral("red")));
    const TGLLibMaterial* OldRed = Doc().GLMaterialLibrary.LibMaterialByName("red");
    ASSERT_NE(OldRed, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectShowing(*OldRed));
    ASSERT_EQ(Red->text(), QStringLiteral("204"));

    ASSERT_NO_FATAL_FAILURE(C.LoseChoice());
    QApplication::processEvents();
    EXPECT_EQ(Page().MaterialItemIndex(), -1);

    // Nothing of the material shown before: empty fields, no choices, no material names.
    Page().ColourTabs->setCurrentIndex(0);
    for (TRColorEditor* E : Page().ColourEditors) {
      EXPECT_FALSE(E->isEnabled()) << E->objectName().toStdString();
      for (QLineEdit* Edit : E->Edits) EXPECT_EQ(Edit->text(), QString());
    }
    EXPECT_FALSE(Options.isEnabled());
    EXPECT_EQ(Options.Edit1->text(), QString());
    for (TRxCalcEdit* Edit : Options.RxCalcEdits) EXPECT_EQ(Edit->text(), QString());
    for (TRxCalcEdit* Edit : Options.AFVEdit1->Edits) EXPECT_EQ(Edit->text(), QString());
    for (QComboBox* Box : {Options.ComboBox1, Options.ComboBox3, Options.ComboBox4})
      EXPECT_EQ(Box->currentIndex(), -1);
    EXPECT_EQ(Options.ComboBox5->count(), 0);
    // The disabled editor's captions are drawn grey, not black.
    const QImage Caption = Ambient->Labels[0]->grab().toImage();
    int Darkest = 255;
    for (int Y = 0; Y < Caption.height(); ++Y)
      for (int X = 0; X < Caption.width(); ++X)
        Darkest = std::min(Darkest, qGray(Caption.pixel(X, Y)));
    EXPECT_GT(Darkest, 60);

    // Typed and set values reach no material and are no change of the model.
    std::vector<std::pair<TVector, int>> Before;
    for (const auto& M : Doc().GLMaterialLibrary.Materials())
      Before.emplace_back(M->FrontProperties.Ambient, M->FrontProperties.Shininess());
    const bool WasModified = Form->isWindowModified();
    const size_t Steps = Doc().Undo.UndoItems().size();
    if (QScrollArea* Scroller = ScrollerOf(Red)) Scroller->ensureWidgetVisible(Red);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectShown(Red));
    Red->setFocus();
    QTest::keyClicks(Red, QStringLiteral("10"));
    QTest::keyClick(Red, Qt::Key_Return);
    Red->setText(QStringLiteral("10"));
    Options.Edit1->setValue(77);
    QApplication::processEvents();
    std::vector<std::pair<TVector, int>> After;
    for (const auto& M : Doc().GLMaterialLibrary.Materials())
      After.emplace_back(M->FrontProperties.Ambient, M->FrontProperties.Shininess());
    EXPECT_EQ(After, Before);
    EXPECT_EQ(Form->isWindowModified(), WasModified);
    EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps);

    // Chosen again, a material's values are shown and taken.
    const QString First = Page().ListBox1->item(0)->text();
    ASSERT_NO_FATAL_FAILURE(Choose(First));
    const TGLLibMaterial* M = Doc().GLMaterialLibrary.LibMaterialByName(First.toStdString());
    ASSERT_NE(M, nullptr);
    ExpectShowing(*M);
  }
}

}  // namespace
