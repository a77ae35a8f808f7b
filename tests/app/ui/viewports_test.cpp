// The main window's viewports under a real display: one and four views, a display mesh built
// from a model, objects drawn in one viewport only, the texture view and the wire-frame display.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/viewport_manager.h"
#include "model/display_mesh_builder.h"

namespace {

// A light-scheme window whose selection lies outside the scheme list.
struct TSchemeFive : TSceneQueries {
  int32_t LightSchemeIndex() const override { return 5; }
};

struct NoDialogs : IShellDialogs {
  bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
  void ShowMessage(QWidget*, const QString&) override {}
};

bool Reddish(QRgb C) {
  return qRed(C) > 80 && qRed(C) > 2 * qGreen(C) && qRed(C) > 2 * qBlue(C);
}

struct ViewportsFixture : TShownMainWindowWith<NoDialogs> {
  void PrepareWindow() override { Form->resize(1000, 700); }
  void SetUp() override {
    TShownMainWindowWith<NoDialogs>::SetUp();
    if (HasFatalFailure()) return;
    S = Form->Scene3D.get();
    ASSERT_NE(S, nullptr);
  }
  // A red textured cube of side 2 at the origin, built from a model mesh with the document's
  // material "Mat".
  TGLFreeFormInVis* AddCube() {
    QImage Red(4, 4, QImage::Format_RGB888);
    Red.fill(Qt::red);
    TGLLibMaterial* M = Doc().GLMaterialLibrary.AddTextureMaterial("Mat", Red);
    M->FrontProperties.Diffuse = {1, 1, 1, 1};
    M->FrontProperties.Ambient = {0.6f, 0.6f, 0.6f, 1};
    Mesh = fixtures::Cube([](int) { return 0u; });
    Mesh.Textr1[0].push_back({0.5f, 0.5f, 0});
    auto* Form3D = S->DCModel->AddNewChild<TGLFreeFormInVis>();
    Form3D->MaterialLibrary = &Doc().GLMaterialLibrary;
    BuildRenderMesh(Mesh, *Form3D, -1, {}, false, false, -1, -1, 0);
    Form3D->StructureChanged();
    // Look at the cube from a distance where it fills the middle of the view.
    S->GLCamera1->SetPosition(6, 5, 7);
    return Form3D;
  }
  QImage Shot(TGLSceneViewer* V) {
    V->update();
    QApplication::processEvents();
    return V->Snapshot();
  }
  // Near the middle, off the axis lines that cross the middle of the axis views.
  // Pictures for a person to look at, when VEXMO3D_SHOTS names a folder.
  static void SaveShot(const QImage& I, const char* Name) {
    const QString Folder = qEnvironmentVariable("VEXMO3D_SHOTS");
    if (!Folder.isEmpty()) I.save(QDir(Folder).filePath(QLatin1String(Name) + ".png"));
  }
  static QRgb Centre(const QImage& I) { return I.pixel(I.width() / 2 + 9, I.height() / 2 + 7); }
  // The share of reddish pixels in the middle 60 x 60 pixels.
  static double RedShare(const QImage& I) {
    int Red = 0;
    for (int Y = -30; Y < 30; ++Y) {
      for (int X = -30; X < 30; ++X) Red += Reddish(I.pixel(I.width() / 2 + X, I.height() / 2 + Y));
    }
    return Red / 3600.0;
  }

  TMainScene* S = nullptr;
  TMeshA Mesh;
};

TEST_F(ViewportsFixture, ModelMeshAppearsTexturedAndLit) {
  AddCube();
  const QImage Lit = Shot(S->Viewer);
  ASSERT_FALSE(Lit.isNull());
  EXPECT_TRUE(Reddish(Centre(Lit))) << std::hex << Centre(Lit);
  // Without lights only the ambient part is left: darker, still red.
  for (TGLLightSource* L : S->Lights) L->Shining = false;
  const QImage Dark = Shot(S->Viewer);
  EXPECT_LT(qRed(Centre(Dark)), qRed(Centre(Lit)));
  SaveShot(Lit, "lit");
}

TEST_F(ViewportsFixture, TheDocumentsModelIsDrawnWithTheDocumentsMaterials) {
  // The cube as the document's model: the window's display copies draw it.
  AddCube()->Visible = false;
  Doc().MeshA1 = {Mesh};
  Doc().MeshCur = 0;
  Doc().FaceCur = 0;
  Doc().Mark(TChange::Meshes);
  Doc().EmitChanges();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Reddish(Centre(Shot(S->Viewer))); }, 30000))
      << std::hex << Centre(Shot(S->Viewer));
  // A new picture in the document's library reaches the viewport: no copy is drawn.
  QImage Blue(4, 4, QImage::Format_RGB888);
  Blue.fill(Qt::blue);
  Doc().GLMaterialLibrary.LibMaterialByName("Mat")->Texture.Image = Blue;
  Doc().Mark(TChange::Materials);
  Doc().EmitChanges();
  QRgb Shown = 0;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        Shown = Centre(Shot(S->Viewer));
        return qBlue(Shown) > 80 && qBlue(Shown) > 2 * qRed(Shown);
      },
      30000))
      << std::hex << Shown;
}

TEST_F(ViewportsFixture, FourViewsLayoutMaximiseAndBack) {
  TA4View& A = *S->A4View;
  ASSERT_TRUE(Form->ViewMenu().ToolButton124->isVisible());
  Form->ViewMenu().ToolButton124->click();
  ASSERT_TRUE(A.FourViews);
  for (int V = 1; V <= 3; ++V) {
    ASSERT_NE(A.Viewers[static_cast<size_t>(V)], nullptr);
    EXPECT_TRUE(A.Viewers[static_cast<size_t>(V)]->isVisible());
    EXPECT_EQ(A.Viewers[static_cast<size_t>(V)]->geometry().topLeft(),
              QPoint(A.Rects[static_cast<size_t>(V)].Left, A.Rects[static_cast<size_t>(V)].Top));
  }
  EXPECT_EQ(A.ViewLabel(1), "+Z/+Y");
  AddCube();
  Form->Loop.RenewActivity();
  Form->Loop.MainUpdate(0.02, 1);
  QTest::qWait(200);
  SaveShot(Form->grab().toImage(), "four");
  EXPECT_EQ(A.ViewLabel(3), "+X/-Y");
  // With an axis view active the button maximises it instead of leaving four views.
  A.ActiveViewport = 2;
  Form->ViewMenu().ToolButton124->click();
  EXPECT_TRUE(A.FourViews);
  EXPECT_TRUE(A.Maximised);
  EXPECT_FALSE(A.Viewers[1]->isVisible());
  EXPECT_EQ(A.Viewers[2]->geometry(), Form->Panel30->rect());
  Form->ViewMenu().ToolButton124->click();
  EXPECT_FALSE(A.Maximised);
  A.ActiveViewport = 0;
  Form->ViewMenu().ToolButton124->click();
  EXPECT_FALSE(A.FourViews);
  EXPECT_FALSE(A.Viewers[1]->isVisible());
  EXPECT_EQ(S->Viewer->geometry(), Form->Panel30->rect());
}

// The white disc of an orientation picture: whitish pixels in the picture's box at the lower
// right corner ("AxisPicPos" 8, 4 pixels in), as the viewer draws it now.
int PictureWhitePixels(TGLSceneViewer* V, int Side) {
  const QImage I = V->Snapshot();
  int White = 0;
  for (int Y = I.height() - 4 - Side; Y < I.height() - 4; ++Y)
    for (int X = I.width() - 4 - Side; X < I.width() - 4; ++X) {
      const QRgb C = I.pixel(X, Y);
      White += qRed(C) > 235 && qGreen(C) > 235 && qBlue(C) > 235;
    }
  return White;
}

TEST_F(ViewportsFixture, OrientationPicturesSitInTheirCornerRightAfterEveryResize) {
  TA4View& A = *S->A4View;
  ASSERT_EQ(S->AxisPicPos, 8);
  for (bool Four : {false, true}) {
    SCOPED_TRACE(Four ? "four views" : "one view");
    if (Four) {
      ASSERT_NO_FATAL_FAILURE(ExpectShown(Form->ViewMenu().ToolButton124));
      QTest::mouseClick(Form->ViewMenu().ToolButton124, Qt::LeftButton);
      ASSERT_TRUE(A.FourViews);
    }
    Form->Loop.RenewActivity();
    Form->Loop.MainUpdate(0.02, 1);
    // Maximize and Restore: the window manager takes the focus, so the clocks stop and no
    // per-frame update comes between the new size and the viewers' drawing.
    for (QSize Size : {QSize(1400, 1000), QSize(900, 640), QSize(1200, 800)}) {
      SCOPED_TRACE(Size.width());
      Form->Loop.ApplicationDeactivate(false);
      const QSize Before = Form->Panel30->size();
      Form->resize(Size);
      ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Panel30->size() != Before; }, 30000));
      Form->Loop.ApplicationDeactivate(false);
      QApplication::processEvents();
      std::vector<TGLSceneViewer*> Views{S->Viewer};
      std::vector<TGLHUDSpriteVis*> Pictures{S->GLHUDSpriteAxes};
      if (Four) {
        for (size_t V = 1; V <= 3; ++V) {
          Views.push_back(A.Viewers[V]);
          Pictures.push_back(A.Pictures[V]);
        }
      }
      for (size_t K = 0; K < Views.size(); ++K) {
        SCOPED_TRACE(K);
        TGLSceneViewer* V = Views[K];
        const TGLHUDSpriteVis& P = *Pictures[K];
        ASSERT_TRUE(P.Visible);
        EXPECT_FLOAT_EQ(P.Position[0], static_cast<float>(V->width()) - P.Width / 2 - 4);
        EXPECT_FLOAT_EQ(P.Position[1], static_cast<float>(V->height()) - P.Height / 2 - 4);
        if (K == 0) {
          EXPECT_GT(PictureWhitePixels(V, static_cast<int>(P.Width)), 40);
        }
      }
    }
  }
  SaveShot(Form->grab().toImage(), "orientation_after_resizes");
}

TEST_F(ViewportsFixture, ObjectHiddenInOneViewportIsShownInAnother) {
  Form->ViewMenu().ToolButton124->click();
  TA4View& A = *S->A4View;
  auto* Box = S->DCModel->AddNewChild<TGLCubeInVis>();
  Box->SetScale(6);
  Box->Material.MaterialOptions = moNoLighting;
  Box->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  Box->Buffer = &S->Viewer->Buffer;
  S->GLCamera1->SetPosition(10, 10, 10);
  TGLSceneViewer* Side = A.Viewers[1];
  QApplication::processEvents();
  EXPECT_FALSE(Reddish(Centre(Shot(S->Viewer))));
  EXPECT_TRUE(Reddish(Centre(Shot(Side)))) << std::hex << Centre(Shot(Side));
  // A Vis object shows only in its own viewer.
  auto* Only = S->DCModel->AddNewChild<TGLPlaneVis>();
  Only->Buffer = &Side->Buffer;
  Box->Buffer = nullptr;
  Box->Visible = false;
  Only->Width = Only->Height = 1000;
  Only->SetDirection({1, 0, 0});
  Only->Material.FrontProperties.Diffuse = {0, 0, 1, 1};
  const QRgb InSide = Centre(Shot(Side)), InFront = Centre(Shot(A.Viewers[2]));
  EXPECT_TRUE(qBlue(InSide) > 200 && qRed(InSide) < 40) << std::hex << InSide;
  // The other axis view shows its background there.
  EXPECT_GT(qRed(InFront), 100) << std::hex << InFront;
  // A render to file draws as the viewer it shows, at the viewer's size times the scale.
  const QImage Off = TMainScene::RenderViewerToBitmap(S->Viewer, 0.5f);
  ASSERT_FALSE(Off.isNull());
  EXPECT_EQ(Off.width(), (S->Viewer->width() + 1) / 2);
}

TEST_F(ViewportsFixture, TextureViewAndWireFrame) {
  TGLFreeFormInVis* Cube = AddCube();
  ASSERT_TRUE(Reddish(Centre(Shot(S->Viewer))));
  Form->ViewMenu().Viewtexture1->setChecked(true);
  Form->ViewMenu().Viewtexture1Click(Form->ViewMenu().Viewtexture1);
  EXPECT_TRUE(S->TextureEditorMode);
  EXPECT_EQ(S->Viewer->Camera(), S->GLCameraTx1);
  EXPECT_EQ(Cube->Buffer, &S->Viewer->Buffer);
  EXPECT_FALSE(Reddish(Centre(Shot(S->Viewer))));
  // The second switch to the same mode changes nothing.
  S->SetViewMode(true);
  EXPECT_EQ(S->Viewer->Camera(), S->GLCameraTx1);
  Form->ViewMenu().Viewtexture1Click(Form->ViewMenu().ToolButton76);
  EXPECT_FALSE(S->TextureEditorMode);
  EXPECT_EQ(Cube->Buffer, nullptr);
  EXPECT_FALSE(Form->ViewMenu().Viewtexture1->isChecked());

  const uint64_t Uploads = Cube->UploadCount();
  Form->ViewMenu().Viewlines1Click();
  EXPECT_TRUE(S->WireFrame);
  EXPECT_EQ(Doc().GLMaterialLibrary.LibMaterialByName("Mat")->PolygonMode, pmLines);
  EXPECT_LT(RedShare(Shot(S->Viewer)), 0.2);
  Form->ViewMenu().Viewlines1Click();
  EXPECT_GT(RedShare(Shot(S->Viewer)), 0.9);
  // Switching the polygon mode rebuilds no buffers.
  EXPECT_EQ(Cube->UploadCount(), Uploads);
}

TEST_F(ViewportsFixture, GridFollowsTheCameraAndLightsFollowTheScheme) {
  S->GLCamera1->SetPosition(0, 0, 12.5f);
  S->DCCameraTarget->SetPosition(0, 0, 0);
  S->ChangeGridStep();
  EXPECT_FLOAT_EQ(S->GLXYZGrid1->XSamplingScale.Step, 1);
  EXPECT_NEAR(S->GLXYZGrid1->XSamplingScale.Max, 25.06f, 1e-2);
  EXPECT_EQ(Form->StatusText(2), QStringLiteral("Grid step:1"));
  // The default scheme lights two lights.
  EXPECT_TRUE(S->Lights[0]->Shining);
  EXPECT_TRUE(S->Lights[1]->Shining);
  EXPECT_FALSE(S->Lights[2]->Shining);
  EXPECT_EQ(S->Lights[0]->Position, (TAffineVector{1000, 1000, 500}));
  EXPECT_TRUE(S->LightCones[0]->Visible);
  EXPECT_EQ(S->LightMarkerLines->Nodes.size(), 12u);
  Form->ViewMenu().ShowLigthSources1->setChecked(false);
  Form->ViewMenu().ShowLigthSources1Click();
  EXPECT_TRUE(S->LightMarkerLines->Nodes.empty());
  for (TGLConeInVis* C : S->LightCones) EXPECT_FALSE(C->Visible);
  // A selection outside the list leaves the cones as they were.
  Form->ViewMenu().ShowLigthSources1->setChecked(true);
  Form->ViewMenu().ShowLigthSources1Click();
  S->SetQueries(std::make_unique<TSchemeFive>());
  S->DrawLightSourcesLines(10);
  EXPECT_TRUE(S->LightMarkerLines->Nodes.empty());
  EXPECT_TRUE(S->LightCones[0]->Visible);
}

TEST_F(ViewportsFixture, FlightEndsOnTheGoalAndAxisViewsPanInstead) {
  S->FlyCameraTo({10, 0, 0}, {16, 4, 8});
  for (int I = 0; I < 400 && S->Flight.TargetFlight; ++I) S->MoveCameraTargetSmoothly(0.02);
  EXPECT_EQ(S->DCCameraTarget->AbsolutePosition(), (TAffineVector{10, 0, 0}));
  ASSERT_TRUE(Form->ViewMenu().ToolButton124->isVisible());
  Form->ViewMenu().ToolButton124->click();
  TA4View& A = *S->A4View;
  A.ActiveViewport = 1;
  const TAffineVector Before = S->DCCameraTarget->Position;
  S->FlyCameraTo({0, 5, 5}, {0, 0, 0});
  EXPECT_FALSE(S->Flight.TargetFlight);
  EXPECT_EQ(S->DCCameraTarget->Position, Before);
  EXPECT_NE(A.PendingPanH[1], 0);
  EXPECT_TRUE(A.GridRefitRequested);
}

}  // namespace
