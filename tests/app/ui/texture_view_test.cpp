// The texture view in the shown window: the face group's material on the plane, a Shift drag that
// selects texture coordinates, a middle Shift drag that sets the rectangle, and a Ctrl drag that
// moves them, each undone in one step; coordinates outside the picture drawn over its repeats;
// page changes that leave the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/model_page.h"
#include "app/ui/view_menu_controller.h"
#include "engine/render/basic_shapes.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_viewer.h"
#include "texture/tx_edit.h"
#include "texture/ui/texture_editor_controller.h"

namespace {

struct TextureView : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMeshA M;
    M.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(1, 1, 0),
                fixtures::Point(0, 1, 0)};
    M.Textr1[0] = {{0.25f, 0.25f, 0}, {0.75f, 0.25f, 0}, {0.75f, 0.75f, 0}, {0.25f, 0.75f, 0}};
    TTrigA A = fixtures::Trig(0, 1, 2), B = fixtures::Trig(0, 2, 3);
    for (size_t C = 0; C < 3; ++C) {
      A.TexInd[0][C] = A.Corner(static_cast<int>(C));
      B.TexInd[0][C] = B.Corner(static_cast<int>(C));
    }
    A.Selected = B.Selected = 1;
    M.FaceG = {fixtures::Face({A, B}, "boxuv")};
    Doc.MeshA1 = {M};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    TGLLibMaterial* Mat = Doc.GLMaterialLibrary.Add("boxuv");
    Mat->Texture.Image = QImage(256, 128, QImage::Format_RGB888);
    Mat->Texture.Image.fill(Qt::blue);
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
  TTexturPoints& Layer() const { return Doc().MeshA1[0].Textr1[0]; }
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
  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held,
            Qt::KeyboardModifiers Keys) {
    QMouseEvent E(Type, QPointF(At), QPointF(Viewer->mapToGlobal(At)), Button, Held, Keys);
    QApplication::sendEvent(Viewer, &E);
  }
  // Press at A, move in Steps steps to B with the button and keys held, release at B.
  void Drag(Qt::MouseButton Button, Qt::KeyboardModifiers Keys, QPoint A, QPoint B, int Steps = 1) {
    Send(QEvent::MouseButtonPress, A, Button, Button, Keys);
    for (int I = 1; I <= Steps; ++I)
      Send(QEvent::MouseMove, A + (B - A) * I / Steps, Qt::NoButton, Button, Keys);
    Send(QEvent::MouseButtonRelease, B, Button, Qt::NoButton, Keys);
    QApplication::processEvents();
  }
  int Selected() const {
    int N = 0;
    for (const TTexturPoint& P : Layer()) N += P.IsSelected();
    return N;
  }
  TGLSceneViewer* Viewer = nullptr;
};

TEST_F(TextureView, ThePlaneShowsTheMaterialWithItsAspect) {
  EXPECT_EQ(Form->Scene3D->GLPlaneTx->Material.LibMaterialName, "boxuv");
  EXPECT_FLOAT_EQ(Form->Scene3D->GLPlaneTx->Scale[0], 2);
  EXPECT_FLOAT_EQ(Form->TextureEditor().TxEdit1->TxView.Aspect, 2);
  // The points are drawn in plane space: (0.75, 0.75) at (0.5, 0.25).
  const TGLPointsVis& Points = *Form->Scene3D->TexturePointsTx;
  ASSERT_EQ(Points.Positions.Count(), 4);
  EXPECT_FLOAT_EQ(Points.Positions[2][0], 0.5f);
  EXPECT_FLOAT_EQ(Points.Positions[2][1], 0.25f);
}

TEST_F(TextureView, ARectangleDragSelectsCoordinatesAndUndoesInOneStep) {
  // Around the two right-hand coordinates only.
  const QPoint A = PixelOf(0.6f, 0.9f), B = PixelOf(0.9f, 0.1f);
  Drag(Qt::LeftButton, Qt::ShiftModifier, A, B, 3);
  EXPECT_EQ(Selected(), 2);
  EXPECT_TRUE(Layer()[1].IsSelected());
  EXPECT_TRUE(Layer()[2].IsSelected());
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Selected(), 0);
}

TEST_F(TextureView, AMiddleShiftDragSetsTheRectangle) {
  Drag(Qt::MiddleButton, Qt::ShiftModifier, PixelOf(0.5f, 1), PixelOf(1, 0.5f), 2);
  const TTxRect& R = Form->TextureEditor().TxEdit1->TxView.Ramka.Rect;
  EXPECT_NEAR(R.U1, 0, 0.01);
  EXPECT_NEAR(R.V1, 0.5, 0.01);
  EXPECT_NEAR(R.U2, 0.5, 0.01);
  EXPECT_NEAR(R.V2, 0, 0.01);
  EXPECT_TRUE(Child<QCheckBox>("CheckBox5")->isChecked());
  EXPECT_TRUE(Form->Scene3D->LinesTxRamka1->Visible);
  EXPECT_EQ(Form->StatusText(2).left(3), QStringLiteral("LT:"));
}

TEST_F(TextureView, ACtrlDragMovesTheSelectedCoordinatesAndUndoesInOneStep) {
  Layer()[0].Selected = Layer()[1].Selected = 1;
  const QPoint A = PixelOf(0.5f, 0.5f);
  // A quarter of the plane's height upwards in four mouse steps.
  const QPoint B = PixelOf(0.5f, 0.75f);
  Drag(Qt::LeftButton, Qt::ControlModifier, A, B, 4);
  EXPECT_NEAR(Layer()[0].V, 0.5f, 0.01f);
  EXPECT_NEAR(Layer()[1].V, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(Layer()[2].V, 0.75f);
  Form->MeshEditor().Undo1->trigger();
  EXPECT_FLOAT_EQ(Layer()[0].V, 0.25f);
  EXPECT_FLOAT_EQ(Layer()[1].V, 0.25f);
  // The restored model still shows its material on the plane.
  QApplication::processEvents();
  EXPECT_EQ(Form->Scene3D->GLPlaneTx->Material.LibMaterialName, "boxuv");
}

// The same square one picture lower, as a turtle-like B3D file gives it (V from -0.75 to -0.25):
// its points and edges are drawn where they lie, over a shaded repeat of the picture.
struct TextureViewBelowThePicture : TextureView {
  void MakeModel(TDocument& Doc) override {
    TextureView::MakeModel(Doc);
    for (TTexturPoint& T : Doc.MeshA1[0].Textr1[0]) T.V = T.V - 1;
  }
  // Four plane units across the viewer's larger side: the picture and the row below it.
  void SetUp() override {
    TextureView::SetUp();
    if (HasFatalFailure()) return;
    Form->Scene3D->GLCameraTx1->FocalLength = 0.25f;
  }
  // The colours of the picture's pixel at (U, V) and round it.
  static std::vector<QRgb> Around(const QImage& Shot, QPoint At) {
    std::vector<QRgb> C;
    for (int Y = -1; Y <= 1; ++Y)
      for (int X = -1; X <= 1; ++X) C.push_back(Shot.pixel(At + QPoint(X, Y)));
    return C;
  }
};

TEST_F(TextureViewBelowThePicture, ItsPointsAndEdgesLieOverARepeatOfThePicture) {
  const QImage Shot = Viewer->Snapshot();
  ASSERT_FALSE(Shot.isNull());
  const auto Blue = [](QRgb C, int Low, int High) {
    return qRed(C) < 40 && qGreen(C) < 40 && qBlue(C) >= Low && qBlue(C) <= High;
  };
  const auto White = [](QRgb C) { return qRed(C) > 200 && qGreen(C) > 200 && qBlue(C) > 200; };
  // The picture itself, its shaded repeat below (beside the square), and nothing further down.
  EXPECT_TRUE(Blue(Shot.pixel(PixelOf(0.1f, 0.9f)), 240, 255));
  const QRgb Repeat = Shot.pixel(PixelOf(0.1f, -0.9f));
  EXPECT_TRUE(Blue(Repeat, 100, 200)) << std::hex << Repeat;
  EXPECT_FALSE(Blue(Shot.pixel(PixelOf(0.5f, -1.5f)), 0, 255));
  // A corner point and the middle of an edge of the square, white.
  for (const QPoint At : {PixelOf(0.25f, -0.75f), PixelOf(0.5f, -0.75f), PixelOf(0.75f, -0.5f)}) {
    const std::vector<QRgb> C = Around(Shot, At);
    EXPECT_TRUE(std::any_of(C.begin(), C.end(), White)) << At.x() << "," << At.y();
  }
}

// Every page change leaves the texture view; on every page but physics the user can enter it
// again, and on physics its switch is locked.
TEST_F(TextureView, EveryPageChangeLeavesTheTextureView) {
  auto* Tex = Child<QToolButton>("ToolButton76");
  QAction* Viewtexture1 = Form->ViewMenu().Viewtexture1;
  const std::vector<std::pair<const char*, QWidget*>> Pages = {
      {"material", Form->TabSheet2},  {"primitive", Form->TabSheet3},
      {"animation", Form->TabSheet4}, {"model", Form->MeshEditor().ModelPage},
      {"physics", Form->TabSheet17},  {"material", Form->TabSheet2}};
  for (const auto& [Name, Page] : Pages) {
    SCOPED_TRACE(Name);
    ASSERT_TRUE(Form->Scene3D->TextureEditorMode);
    Form->PageControl1->setCurrentWidget(Page);
    QApplication::processEvents();
    EXPECT_FALSE(Form->Scene3D->TextureEditorMode);
    EXPECT_FALSE(Viewtexture1->isChecked());
    EXPECT_FALSE(Tex->isChecked());
    const bool Physics = Page == Form->TabSheet17;
    EXPECT_EQ(Tex->isEnabled(), !Physics);
    EXPECT_EQ(Viewtexture1->isEnabled(), !Physics);
    if (Physics) {
      // Locked here: the next page change finds the model view, so enter from the model page.
      Form->PageControl1->setCurrentWidget(Form->MeshEditor().ModelPage);
      QApplication::processEvents();
    }
    ExpectShown(Tex);
    QTest::mouseClick(Tex, Qt::LeftButton);
  }
  EXPECT_TRUE(Form->Scene3D->TextureEditorMode);
}

}  // namespace
