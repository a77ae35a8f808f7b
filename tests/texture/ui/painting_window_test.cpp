// Painting in the shown window: insert mode in the texture view shows the painting bar, a drag
// paints the face group's texture, Edit > Undo takes the stroke back in one step and a right
// click picks the drawing colour.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../../engine/picture_test_files.h"
#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/file_dispatch.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/view_menu_controller.h"
#include "engine/render/scene_viewer.h"
#include "model/undo_history.h"
#include "texture/tx_edit.h"
#include "texture/ui/lightmap_window.h"
#include "texture/ui/material_page.h"
#include "texture/ui/material_page_controller.h"
#include "texture/ui/texture_editor_controller.h"

namespace {

struct PaintingWindow : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMeshA M;
    M.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(1, 1, 0)};
    M.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    TTrigA A = fixtures::Trig(0, 1, 2);
    for (size_t C = 0; C < 3; ++C) A.TexInd[0][C] = A.Corner(static_cast<int>(C));
    M.FaceG = {fixtures::Face({A}, "canvas")};
    Doc.MeshA1 = {M};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    TGLLibMaterial* Mat = Doc.GLMaterialLibrary.Add("canvas");
    Mat->Texture.Image = QImage(128, 128, QImage::Format_RGB32);
    Mat->Texture.Image.fill(Qt::blue);
    // One red texel to pick.
    Mat->Texture.Image.setPixel(32, 96, qRgb(255, 0, 0));
    Mat->Texture.SetEnabled(true);
  }
  void PrepareWindow() override { Form->resize(1000, 700); }
  void SetUp() override {
    TShownMainWindow::SetUp();
    if (HasFatalFailure()) return;
    Form->MeshEditor().CheckListBox1Click();
    Viewer = Form->Scene3D->Viewer;
    Form->ViewMenu().Viewtexture1->setChecked(true);
    Form->ViewMenu().Viewtexture1Click(Form->ViewMenu().Viewtexture1);
    QApplication::processEvents();
    ASSERT_TRUE(Form->Scene3D->TextureEditorMode);
  }
  const QImage& Picture() const {
    return Doc().GLMaterialLibrary.LibMaterialByName("canvas")->Texture.Image;
  }
  // The widget pixel of texture point (U, V).
  QPoint PixelOf(float U, float V) const {
    const TAffineVector P = Form->TextureEditor().TxEdit1->TxPointToPlanePos(U, V);
    const TAffineVector S = Viewer->Buffer.WorldToScreen(P);
    const float Sx =
        static_cast<float>(Viewer->width()) / static_cast<float>(Viewer->Buffer.Width());
    const float Sy =
        static_cast<float>(Viewer->height()) / static_cast<float>(Viewer->Buffer.Height());
    return {qRound(S[0] * Sx), qRound(static_cast<float>(Viewer->height()) - S[1] * Sy)};
  }
  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent E(Type, QPointF(At), QPointF(Viewer->mapToGlobal(At)), Button, Held, {});
    QApplication::sendEvent(Viewer, &E);
  }
  // After an open (which leaves the texture view) the user comes back to the face group's
  // texture.
  void BackToTheTextureView() {
    Form->MeshEditor().CheckListBox1Click();
    if (!Form->Scene3D->TextureEditorMode) {
      Form->ViewMenu().Viewtexture1->setChecked(true);
      Form->ViewMenu().Viewtexture1Click(Form->ViewMenu().Viewtexture1);
      QApplication::processEvents();
    }
  }
  // A file of the launch folder.
  std::string InLaunch(const char* Name) const {
    return (Launch.path() + QLatin1Char('/') + QLatin1String(Name)).toStdString();
  }
  // Writes files of the launch folder, each name with its bytes.
  void WriteFiles(const std::vector<std::pair<const char*, QByteArray>>& Files) const {
    for (const auto& [Name, Bytes] : Files) {
      QFile F(QString::fromStdString(InLaunch(Name)));
      ASSERT_TRUE(F.open(QIODevice::WriteOnly));
      F.write(Bytes);
    }
  }
  QByteArray LaunchFileBytes(const char* Name) const {
    QFile F(QString::fromStdString(InLaunch(Name)));
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }
  // The user's crate.obj of the launch folder, whose material "wood" shows the user's blue
  // picture file Picture, opened in the window (its own model going without a question) and
  // shown in the texture view in insert mode, ready to paint; saves keep no backup.
  void OpenUsersCrate(const char* Picture) {
    QImage Blue(64, 64, QImage::Format_RGB32);
    Blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(Blue.save(QString::fromStdString(InLaunch(Picture))));
    const QByteArray Mtl = QByteArray("newmtl wood\nmap_Kd ") + Picture + "\n";
    ASSERT_NO_FATAL_FAILURE(
        WriteFiles({{"crate.mtl", Mtl},
                    {"crate.obj",
                     "mtllib crate.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                     "usemtl wood\nf 1/1 2/2 3/3\n"}}));
    TFileDispatch& Dispatch = *Form->FileCommands().Files;
    Dispatch.SaveOptions.MakeBackup = false;
    Doc().SetClean();
    ASSERT_TRUE(Dispatch.OpenFile1(InLaunch("crate.obj"), false, "", false)) << Dispatch.LastError;
    QApplication::processEvents();
    BackToTheTextureView();
    Form->SelectionModes().Insertmode1->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Form->EditorHost().TexturePaintingMode());
  }
  // What a new run shows of the material "wood" of the launch folder's model file Name.
  QImage SavedWood(const char* Name) const {
    TDocument NewRun;
    TFileDispatch Reader(NewRun);
    EXPECT_TRUE(Reader.OpenFile1(InLaunch(Name), false, "", false)) << Reader.LastError;
    const TGLLibMaterial* Wood = NewRun.GLMaterialLibrary.LibMaterialByName("wood");
    return Wood ? Wood->Texture.Image.convertToFormat(QImage::Format_RGB32) : QImage();
  }
  // Edit > LightMap generator: the texture size Size, Start, then closed.
  void Bake(const char* Size) {
    bool Baked = false;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
      auto* Generator = qobject_cast<TFLMap1*>(QApplication::activeModalWidget());
      if (Generator == nullptr || !Generator->isVisible()) return;
      if (!Baked) {
        Baked = true;
        Generator->ComboBox1->setCurrentText(Size);
        ASSERT_NO_FATAL_FAILURE(ExpectShown(Generator->Button2));
        QTest::mouseClick(Generator->Button2, Qt::LeftButton);
      }
      // Its Cancel button closes the idle window.
      QTest::mouseClick(Generator->Button1, Qt::LeftButton);
    });
    Watch.start(20);
    Child<QAction>("LightMaps1")->trigger();
    Watch.stop();
    ASSERT_TRUE(Baked);
    QApplication::processEvents();
  }
  void Stroke(QPoint A, QPoint B) {
    Send(QEvent::MouseButtonPress, A, Qt::LeftButton, Qt::LeftButton);
    for (int I = 1; I <= 8; ++I)
      Send(QEvent::MouseMove, A + (B - A) * I / 8, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, B, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  TGLSceneViewer* Viewer = nullptr;
};

TEST_F(PaintingWindow, InsertModeShowsTheBarAndADragPaintsWithOneUndoStep) {
  auto* Bar = Child<QWidget>("Panel35");
  ASSERT_NE(Bar, nullptr);
  EXPECT_FALSE(Bar->isVisible());
  Form->SelectionModes().Insertmode1->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(Form->EditorHost().TexturePaintingMode());
  EXPECT_TRUE(Bar->isVisible());
  // The brush-only controls show with "Brush".
  EXPECT_FALSE(Child<QWidget>("UpDown4")->isVisible());
  Child<QRadioButton>("RadioButton16")->setChecked(true);
  EXPECT_TRUE(Child<QWidget>("UpDown4")->isVisible());
  // The bar grows with them, so no caption or edit is squeezed.
  EXPECT_GE(Bar->width(), Bar->sizeHint().width());
  EXPECT_GE(Child<QWidget>("Label25")->width(), Child<QWidget>("Label25")->sizeHint().width());
  Child<QRadioButton>("RadioButton15")->setChecked(true);

  // A model undo point keeps Edit > Undo enabled; painting mode must not use it.
  Form->MeshEditor().Createcustomundo1->trigger();
  const QImage Before = Picture().copy();
  const QPoint A = PixelOf(0.1f, 0.5f), B = PixelOf(0.9f, 0.5f);
  Send(QEvent::MouseButtonPress, A, Qt::LeftButton, Qt::LeftButton);
  for (int I = 1; I <= 8; ++I)
    Send(QEvent::MouseMove, A + (B - A) * I / 8, Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, B, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(Picture().pixel(64, 64) & 0xFFFFFF, 0u);  // black, the primary colour
  EXPECT_EQ(Picture().pixel(64, 10), qRgb(0, 0, 255));

  ASSERT_TRUE(Form->MeshEditor().Undo1->isEnabled());
  Form->MeshEditor().Undo1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Picture().convertToFormat(QImage::Format_RGB32), Before);
  EXPECT_TRUE(Doc().Undo.Undo1().Enabled);

  // A right click on the red texel makes it the primary colour.
  Send(QEvent::MouseButtonPress, PixelOf(32.5f / 128, 1 - 96.5f / 128), Qt::RightButton,
       Qt::RightButton);
  Send(QEvent::MouseButtonRelease, PixelOf(32.5f / 128, 1 - 96.5f / 128), Qt::RightButton,
       Qt::NoButton);
  EXPECT_EQ(Form->TextureEditor().TxEdit1->PrimaryColor, 0x0000FFu);
  EXPECT_FALSE(Child<QToolButton>("ToolButton134")->icon().isNull());
}

// The material page's preview shows the selected material's texture as it is after every kind of
// change, without the row being clicked again: a paint stroke, a texture undo, an open of
// another model whose material has the same name.
TEST_F(PaintingWindow, TheMaterialPreviewFollowsPaintUndoAndOpen) {
  QLabel* Preview = Form->MaterialPage().MaterialPage1->Image2;
  // The preview's picture at its centre, null when it shows none.
  const auto Centre = [Preview]() -> QRgb {
    const QPixmap P = Preview->pixmap();
    if (Preview->isHidden() || P.isNull()) return 0;
    return P.toImage().pixel(P.width() / 2, P.height() / 2) | 0xFF000000u;
  };
  Form->TextureEditor().TxEdit1->UpdateMaterials();
  Form->MaterialPage().MaterialPage1->SetMaterialItemIndex(0);
  Form->TextureEditor().TxEdit1->SelectMaterialFromList();
  ASSERT_EQ(Centre(), qRgb(0, 0, 255));

  Form->SelectionModes().Insertmode1->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(Form->EditorHost().TexturePaintingMode());
  Stroke(PixelOf(0.1f, 0.5f), PixelOf(0.9f, 0.5f));
  ASSERT_EQ(Picture().pixel(64, 64) & 0xFFFFFF, 0u);
  EXPECT_EQ(Centre(), qRgb(0, 0, 0));

  // The model's history is empty: Edit > Undo still takes the stroke back.
  ASSERT_FALSE(Doc().Undo.Undo1().Enabled);
  ASSERT_TRUE(Form->MeshEditor().Undo1->isEnabled());
  Form->MeshEditor().Undo1->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Picture().pixel(64, 64), qRgb(0, 0, 255));
  EXPECT_EQ(Centre(), qRgb(0, 0, 255));

  // A native model whose material of the same name has a red PCX skin: the open gives the
  // library's material that picture.
  const auto In = [this](const char* Name) { return InLaunch(Name); };
  QImage Red(4, 3, QImage::Format_RGB32);
  Red.fill(qRgb(255, 0, 0));
  const std::vector<uint8_t> Pcx = picturefiles::Pcx256(Red);
  ASSERT_NO_FATAL_FAILURE(
      WriteFiles({{"red.pcx", QByteArray(reinterpret_cast<const char*>(Pcx.data()),
                                         static_cast<qsizetype>(Pcx.size()))},
                  {"red.mtl", "newmtl canvas\nmap_Kd red.pcx\n"},
                  {"red.obj",
                   "mtllib red.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                   "usemtl canvas\nf 1/1 2/2 3/3\n"}}));
  {
    TDocument Other;
    TFileDispatch Maker(Other);
    Maker.SaveOptions.MakeBackup = false;
    ASSERT_TRUE(Maker.OpenFile1(In("red.obj"), false, "", false)) << Maker.LastError;
    ASSERT_TRUE(Maker.SaveToFile(In("red.vxm"))) << Maker.LastError;
  }
  Doc().SetClean();  // no question about the painted model
  ASSERT_TRUE(Form->FileCommands().Files->OpenFile1(In("red.vxm"), false, "", false))
      << Form->FileCommands().Files->LastError;
  QApplication::processEvents();
  ASSERT_EQ(Picture().pixel(0, 0), qRgb(255, 0, 0));
  // The opened model has no material chosen: the preview shows no picture of the model before;
  // the material chosen, it shows the picture the open gave it.
  EXPECT_EQ(Centre(), 0u);
  const std::vector<std::string> Items = Form->MaterialPage().MaterialPage1->MaterialItems();
  const auto Canvas = std::find(Items.begin(), Items.end(), "canvas");
  ASSERT_NE(Canvas, Items.end());
  Form->MaterialPage().MaterialPage1->SetMaterialItemIndex(
      static_cast<int32_t>(Canvas - Items.begin()));
  Form->TextureEditor().TxEdit1->SelectMaterialFromList();
  EXPECT_EQ(Centre(), qRgb(255, 0, 0));
}

// The strokes on a model's picture are the model's: painting puts "*" in the caption (a texture
// undo back to the saved picture takes it away), and the saved model opened in a new run shows
// them, while the user's picture file the model was made from stays as it was.
TEST_F(PaintingWindow, PaintedStrokesAreSavedWithTheModelAndMarkItModified) {
  ASSERT_NO_FATAL_FAILURE(OpenUsersCrate("wood.png"));
  const QByteArray UsersBytes = LaunchFileBytes("wood.png");
  const auto Picture = [this]() -> const QImage& {
    return Doc().GLMaterialLibrary.LibMaterialByName("wood")->Texture.Image;
  };
  ASSERT_EQ(Form->ShownCaption(), "crate.obj - Vexmo 3D");

  Stroke(PixelOf(0.5f, 0.3f), PixelOf(0.9f, 0.3f));
  ASSERT_EQ(Picture().pixel(45, 44) & 0xFFFFFF, 0u);
  EXPECT_EQ(Form->ShownCaption(), "crate.obj* - Vexmo 3D");
  ASSERT_EQ(Form->MeshEditor().Undo1->text(), "Undo texture painting");
  Form->MeshEditor().Undo1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Picture().pixel(45, 44), qRgb(0, 0, 255));
  EXPECT_EQ(Form->ShownCaption(), "crate.obj - Vexmo 3D");

  Stroke(PixelOf(0.5f, 0.3f), PixelOf(0.9f, 0.3f));
  QApplication::processEvents();
  const QImage Painted = Picture().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(Painted.pixel(45, 44) & 0xFFFFFF, 0u);
  EXPECT_EQ(Form->ShownCaption(), "crate.obj* - Vexmo 3D");
  TFileDispatch& Dispatch = *Form->FileCommands().Files;
  ASSERT_TRUE(Dispatch.SaveToFile(InLaunch("crate.vxm"))) << Dispatch.LastError;
  QApplication::processEvents();
  EXPECT_EQ(Form->ShownCaption(), "crate.vxm - Vexmo 3D");
  EXPECT_EQ(LaunchFileBytes("wood.png"), UsersBytes);
  EXPECT_EQ(SavedWood("crate.vxm"), Painted);
}

// The user's own texture has the very name a save gives painted pixels (<model>_<material>.png):
// painted and saved as the model into that folder, it keeps its bytes, and the saved model shows
// the strokes from a picture file of its own.
TEST_F(PaintingWindow, AUsersPictureNamedLikeTheSavesOwnKeepsItsBytes) {
  ASSERT_NO_FATAL_FAILURE(OpenUsersCrate("crate_wood.png"));
  const QByteArray UsersBytes = LaunchFileBytes("crate_wood.png");
  Stroke(PixelOf(0.5f, 0.3f), PixelOf(0.9f, 0.3f));
  const QImage Painted =
      Doc().GLMaterialLibrary.LibMaterialByName("wood")->Texture.Image.convertToFormat(
          QImage::Format_RGB32);
  ASSERT_EQ(Painted.pixel(45, 44) & 0xFFFFFF, 0u);
  TFileDispatch& Dispatch = *Form->FileCommands().Files;
  ASSERT_TRUE(Dispatch.SaveToFile(InLaunch("crate.vxm"))) << Dispatch.LastError;
  EXPECT_EQ(LaunchFileBytes("crate_wood.png"), UsersBytes);
  EXPECT_EQ(SavedWood("crate.vxm"), Painted);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(InLaunch("crate_wood_2.png"))));
}

// Painting that the user lets go (Yes to the unsaved-changes question of an open in place of the
// model or of a new model) is gone: the model opened again, and any later model that names the
// same material, shows the picture file's pixels, unmodified, in the model and in the view.
TEST_F(PaintingWindow, DiscardedStrokesDoNotComeBackWithAModelOfTheSameMaterial) {
  const auto In = [this](const char* Name) { return InLaunch(Name); };
  QImage Blue(64, 64, QImage::Format_RGB32);
  Blue.fill(qRgb(0, 0, 255));
  ASSERT_TRUE(Blue.save(QString::fromStdString(In("wood.png"))));
  ASSERT_NO_FATAL_FAILURE(
      WriteFiles({{"crate.mtl", "newmtl wood\nmap_Kd wood.png\n"},
                  {"crate.obj",
                   "mtllib crate.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                   "usemtl wood\nf 1/1 2/2 3/3\n"},
                  {"other.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"}}));
  const auto Wood = [this]() -> QImage {
    const TGLLibMaterial* M = Doc().GLMaterialLibrary.LibMaterialByName("wood");
    return M ? M->Texture.Image.convertToFormat(QImage::Format_RGB32) : QImage();
  };
  // The share of black (painted) pixels where the stroke went, in the texture view.
  const auto StrokeShown = [this] {
    const QImage Shot = Viewer->Snapshot();
    const QRect Box = QRect(PixelOf(0.6f, 0.28f), PixelOf(0.8f, 0.32f)).normalized() & Shot.rect();
    int Black = 0;
    for (int Y = Box.top(); Y <= Box.bottom(); ++Y)
      for (int X = Box.left(); X <= Box.right(); ++X)
        Black += qBlue(Shot.pixel(X, Y)) < 60 && qRed(Shot.pixel(X, Y)) < 60;
    return Box.isEmpty() ? 0.0 : static_cast<double>(Black) / (Box.width() * Box.height());
  };
  TFileCommandsController& Files = Form->FileCommands();
  const QString Crate = QString::fromStdString(In("crate.obj"));
  const QString Other = QString::fromStdString(In("other.obj"));
  struct TDiscard {
    const char* Name;
    std::function<void()> LetGo;
  };
  const TDiscard Discards[] = {
      {"open again", [&] { Files.OpenFileCommand(Crate, false, {}, true); }},
      {"open another model, then this one",
       [&] {
         ASSERT_TRUE(Files.OpenFileCommand(Other, false, {}, true));
         Files.OpenFileCommand(Crate, false, {}, true);
       }},
      {"new model, then open",
       [&] {
         Files.Newdocument1->trigger();
         EXPECT_EQ(Wood(), Blue);
         EXPECT_FALSE(Doc().IsModified());
         Files.OpenFileCommand(Crate, false, {}, true);
       }},
      {"new (clear all), then open",
       [&] {
         Files.New1->trigger();
         Files.OpenFileCommand(Crate, false, {}, true);
       }},
  };
  for (const TDiscard& D : Discards) {
    SCOPED_TRACE(D.Name);
    Dialogs.Yes = false;
    ASSERT_TRUE(Files.OpenFileCommand(Crate, false, {}, true))
        << Dialogs.Messages.join('\n').toStdString();
    QApplication::processEvents();
    BackToTheTextureView();
    if (!Form->EditorHost().TexturePaintingMode()) Form->SelectionModes().Insertmode1->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Form->EditorHost().TexturePaintingMode());
    ASSERT_EQ(Wood(), Blue);
    Stroke(PixelOf(0.5f, 0.3f), PixelOf(0.9f, 0.3f));
    ASSERT_EQ(Wood().pixel(45, 44) & 0xFFFFFF, 0u);
    ASSERT_GT(StrokeShown(), 0.5);
    ASSERT_EQ(Form->ShownCaption(), "crate.obj* - Vexmo 3D");

    Dialogs.Yes = true;
    Dialogs.Asked.clear();
    D.LetGo();
    QApplication::processEvents();
    ASSERT_EQ(Dialogs.Asked.size(), 1);
    EXPECT_TRUE(Dialogs.Asked[0].startsWith("The model has unsaved changes."))
        << Dialogs.Asked[0].toStdString();
    EXPECT_EQ(Wood(), Blue);
    EXPECT_EQ(Form->ShownCaption(), "crate.obj - Vexmo 3D");
    EXPECT_FALSE(Doc().IsModified());
    BackToTheTextureView();
    EXPECT_EQ(StrokeShown(), 0.0);
  }
}

// Makes the page that holds a control the current one of every tab widget above it, as the
// user's clicks on the tabs do.
void BringToFront(QWidget* Control) {
  for (QWidget* W = Control; W != nullptr && W->parentWidget() != nullptr; W = W->parentWidget())
    if (auto* Tabs = qobject_cast<QStackedWidget*>(W->parentWidget()))
      if (auto* Pages = qobject_cast<QTabWidget*>(Tabs->parentWidget())) Pages->setCurrentWidget(W);
}

// The share of red pixels in a box of a picture.
double RedShare(const QImage& I, QRect Box) {
  Box &= I.rect();
  int Red = 0;
  for (int Y = Box.top(); Y <= Box.bottom(); ++Y)
    for (int X = Box.left(); X <= Box.right(); ++X) {
      const QRgb C = I.pixel(X, Y);
      Red += qRed(C) > 150 && qGreen(C) < 100 && qBlue(C) < 100;
    }
  return Box.isEmpty() ? 0 : static_cast<double>(Red) / (Box.width() * Box.height());
}

// A stroke on the lightmap the generator bakes at 1024 x 1024: the texture view shows it as it
// grows, the model page's small picture shows all of it (not only its first dab), and while
// painting Edit > Undo names the stroke it takes back, not the model's last step.
TEST_F(PaintingWindow, StrokeOnABakedLightmapShowsEverywhereAndUndoNamesIt) {
  // A model step that Edit > Undo would name outside painting.
  Form->MeshEditor().Createcustomundo1->trigger();
  ASSERT_EQ(Form->MeshEditor().Undo1->text(), "Undo Custom undo");

  ASSERT_NO_FATAL_FAILURE(Bake("1024"));
  const std::string Lightmap = Doc().MeshA1[0].FaceG[0].Material2;
  ASSERT_FALSE(Lightmap.empty());
  const TGLLibMaterial* Baking = Doc().GLMaterialLibrary.LibMaterialByName(Lightmap);
  ASSERT_NE(Baking, nullptr);
  ASSERT_EQ(Baking->Texture.Image.size(), QSize(1024, 1024));
  // The bake is a model step of its own.
  const QString ModelStep = Form->MeshEditor().Undo1->text();
  ASSERT_NE(ModelStep, "Undo");

  // The lightmap's layer ("texture 2") in the texture view, in insert mode, a wide red pen.
  auto* Layer2 = Child<QRadioButton>("RadioButton14");
  BringToFront(Layer2);
  ASSERT_NO_FATAL_FAILURE(ExpectShown(Layer2));
  QTest::mouseClick(Layer2, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(Doc().TextureCur, 1);
  Form->SelectionModes().Insertmode1->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(Form->EditorHost().TexturePaintingMode());
  auto* Size = Child<QSpinBox>("UpDown1");
  ASSERT_NO_FATAL_FAILURE(ExpectShown(Size));
  Size->setValue(100);
  Form->TextureEditor().TxEdit1->PrimaryColor = 0x0000FF;
  // Nothing to take back on this picture yet.
  EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo");

  const QImage Before = Baking->Texture.Image.copy();
  const QPoint A = PixelOf(0.1f, 0.5f), B = PixelOf(0.9f, 0.5f);
  const QRect EndBox(PixelOf(0.8f, 0.5f) - QPoint(4, 4), QSize(9, 9));
  ASSERT_LT(RedShare(Viewer->Snapshot(), EndBox), 0.05);
  // Each mouse event reaches the window with the event loop running in between, as a hand
  // moves the mouse.
  Send(QEvent::MouseButtonPress, A, Qt::LeftButton, Qt::LeftButton);
  QApplication::processEvents();
  for (int I = 1; I <= 8; ++I) {
    Send(QEvent::MouseMove, A + (B - A) * I / 8, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  Send(QEvent::MouseButtonRelease, B, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  const TGLLibMaterial* Painted = Doc().GLMaterialLibrary.LibMaterialByName(Lightmap);
  ASSERT_EQ(Painted->Texture.Image.pixel(819, 512) & 0xFFFFFF, 0xFF0000u);
  // The texture view draws the stroke's far end (between the texture grid's lines).
  EXPECT_GT(RedShare(Viewer->Snapshot(), EndBox), 0.2);
  // So does the model page's picture of the texture.
  auto* Picture = Child<QWidget>("Panel16")->findChild<QLabel*>("Image1");
  const QImage Small = Picture->pixmap().toImage();
  ASSERT_FALSE(Small.isNull());
  const QPoint SmallEnd(Small.width() * 8 / 10, Small.height() / 2);
  EXPECT_GT(RedShare(Small, QRect(SmallEnd - QPoint(1, 1), QSize(3, 3))), 0.5);

  // Edit > Undo names the stroke, takes it back in one step, and Redo offers it again.
  EXPECT_TRUE(Form->MeshEditor().Undo1->isEnabled());
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo texture painting");
  Form->MeshEditor().Undo1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Doc().GLMaterialLibrary.LibMaterialByName(Lightmap)->Texture.Image, Before);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo");
  EXPECT_EQ(Form->MeshEditor().Redo1->text(), "Redo texture painting");
  EXPECT_TRUE(Doc().Undo.Undo1().Enabled);  // the model's step is still there

  // Leaving insert mode gives the two commands back to the model.
  Form->SelectionModes().Insertmode1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), ModelStep);
}

// A lightmap baked again after the model was saved is the one the next save keeps: the
// generator's second bake, at another size, replaces the picture the first save wrote.
TEST_F(PaintingWindow, ALightmapBakedAgainAfterASaveIsTheOneSaved) {
  const std::string Model = (Launch.path() + QLatin1String("/lit.vxm")).toStdString();
  TFileDispatch& Files = *Form->FileCommands().Files;
  Files.SaveOptions.MakeBackup = false;
  ASSERT_NO_FATAL_FAILURE(Bake("128"));
  const std::string Lightmap = Doc().MeshA1[0].FaceG[0].Material2;
  ASSERT_FALSE(Lightmap.empty());
  ASSERT_TRUE(Files.SaveToFile(Model)) << Files.LastError;
  EXPECT_FALSE(Doc().IsModified());

  ASSERT_NO_FATAL_FAILURE(Bake("256"));
  const QImage Second =
      Doc().GLMaterialLibrary.LibMaterialByName(Lightmap)->Texture.Image.convertToFormat(
          QImage::Format_RGB32);
  ASSERT_EQ(Second.size(), QSize(256, 256));
  EXPECT_TRUE(Form->ShownCaption().startsWith("lit.vxm*"));
  ASSERT_TRUE(Files.SaveToFile(Model)) << Files.LastError;
  EXPECT_EQ(QDir(Launch.path()).entryList({"*.png"}, QDir::Files, QDir::Name | QDir::IgnoreCase),
            (QStringList{"lit_canvas.png", QString::fromStdString("lit_" + Lightmap + ".png")}));

  TDocument NewRun;
  TFileDispatch Reader(NewRun);
  ASSERT_TRUE(Reader.OpenFile1(Model, false, "", false)) << Reader.LastError;
  const TGLLibMaterial* Baked = NewRun.GLMaterialLibrary.LibMaterialByName(Lightmap);
  ASSERT_NE(Baked, nullptr);
  EXPECT_EQ(Baked->Texture.Image.convertToFormat(QImage::Format_RGB32), Second);
}

// A face group with a blue texture on layer 1 ("canvas") and a red one on layer 2 ("lightmap",
// as a bake leaves it): the texture view shows the layer that is checked, and so do painting and
// the texture-coordinate commands.
struct TwoLayerWindow : PaintingWindow {
  void MakeModel(TDocument& Doc) override {
    PaintingWindow::MakeModel(Doc);
    TMeshA& M = Doc.MeshA1[0];
    M.Textr1[1] = {{0.1f, 0.1f, 0}, {0.9f, 0.1f, 0}, {0.9f, 0.9f, 0}};
    for (size_t C = 0; C < 3; ++C) M.FaceG[0].FgTrig[0].TexInd[1][C] = static_cast<int32_t>(C);
    M.FaceG[0].Material2 = "lightmap";
    TGLLibMaterial* Mat = Doc.GLMaterialLibrary.Add("lightmap");
    Mat->Texture.Image = QImage(64, 64, QImage::Format_RGB32);
    Mat->Texture.Image.fill(Qt::red);
    Mat->Texture.SetEnabled(true);
  }
  // The share of red in the texture view, away from the triangles' points and edges (the grid's
  // lines cross it), and in the model page's small picture of the shown texture.
  double ViewRed() const {
    return RedShare(Viewer->Snapshot(),
                    QRect(PixelOf(0.6f, 0.3f), PixelOf(0.7f, 0.4f)).normalized());
  }
  double SmallPictureRed() const {
    const QImage Small =
        Child<QWidget>("Panel16")->findChild<QLabel*>("Image1")->pixmap().toImage();
    return RedShare(Small, Small.rect());
  }
  // A click on a tab of the main page control, as the user makes it.
  void ClickPage(const char* Caption) {
    QTabBar* Tabs = Form->PageControl1->tabBar();
    int Index = -1;
    for (int I = 0; I < Tabs->count(); ++I)
      if (Tabs->tabText(I) == QLatin1String(Caption)) Index = I;
    ASSERT_GE(Index, 0) << Caption;
    ASSERT_NO_FATAL_FAILURE(ExpectShown(Tabs));
    QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(Index).center());
    QApplication::processEvents();
    ASSERT_EQ(Form->PageControl1->currentIndex(), Index);
  }
  // A page opens in the model view: View > View texture editor shows the texture view again.
  void ClickPageAndViewTexture(const char* Caption) {
    ASSERT_NO_FATAL_FAILURE(ClickPage(Caption));
    ASSERT_FALSE(Form->Scene3D->TextureEditorMode);
    Form->ViewMenu().Viewtexture1->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Form->Scene3D->TextureEditorMode);
  }
};

TEST_F(TwoLayerWindow, TheTextureViewShowsTheCheckedLayerAfterPageSwitchUndoAndOpen) {
  auto* Layer2 = Child<QRadioButton>("RadioButton14");
  BringToFront(Layer2);
  ASSERT_NO_FATAL_FAILURE(ExpectShown(Layer2));
  QTest::mouseClick(Layer2, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(Layer2->isChecked());
  ASSERT_GT(ViewRed(), 0.5);

  // The material page shows the material picked in its list ("canvas", the blue layer-1 one);
  // back on the model page the view shows the checked layer's again.
  ClickPageAndViewTexture("material");
  auto* List = Child<QListWidget>("ListBox1");
  ASSERT_NO_FATAL_FAILURE(ExpectShown(List));
  const QList<QListWidgetItem*> Canvas = List->findItems("canvas", Qt::MatchExactly);
  ASSERT_EQ(Canvas.size(), 1);
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                    List->visualItemRect(Canvas.front()).center());
  QApplication::processEvents();
  ASSERT_LT(ViewRed(), 0.05);
  // The face group's points and edges do not belong to the list's material.
  EXPECT_FALSE(Form->Scene3D->TexturePointsTx->Visible);
  EXPECT_FALSE(Form->Scene3D->TextureTrigLines->Visible);
  ClickPageAndViewTexture("model");
  EXPECT_TRUE(Form->Scene3D->TexturePointsTx->Visible);
  EXPECT_TRUE(Form->Scene3D->TextureTrigLines->Visible);
  ASSERT_NO_FATAL_FAILURE(ExpectShown(Layer2));
  EXPECT_TRUE(Layer2->isChecked());
  EXPECT_GT(ViewRed(), 0.5);
  EXPECT_GT(SmallPictureRed(), 0.5);

  // The same after the other pages, and after Edit > Undo of a model step.
  for (const char* Page : {"primitive", "animation", "material"}) {
    ClickPageAndViewTexture(Page);
    ClickPageAndViewTexture("model");
    EXPECT_GT(ViewRed(), 0.5) << Page;
  }
  Form->MeshEditor().Createcustomundo1->trigger();
  ASSERT_TRUE(Form->MeshEditor().Undo1->isEnabled());
  Form->MeshEditor().Undo1->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(Layer2->isChecked());
  EXPECT_GT(ViewRed(), 0.5);

  // A model saved and opened again (the open leaves the texture view; the user comes back).
  const std::string Saved = (Launch.path() + QLatin1String("/layers.vxm")).toStdString();
  TFileDispatch& Files = *Form->FileCommands().Files;
  ASSERT_TRUE(Files.SaveToFile(Saved)) << Files.LastError;
  ASSERT_TRUE(Files.OpenFile1(Saved, false, "", false)) << Files.LastError;
  QApplication::processEvents();
  BackToTheTextureView();
  EXPECT_TRUE(Layer2->isChecked());
  EXPECT_GT(ViewRed(), 0.5);
}

}  // namespace
