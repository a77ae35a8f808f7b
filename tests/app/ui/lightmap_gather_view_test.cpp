// The radiosity gather renders the main scene off screen from each texel, and the bake with it
// runs as one command of the window.
#include "app/ui/lightmap_gather_view.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>

#include "../../floor_fixture.h"
#include "../../main_window_fixture.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "engine/render/camera.h"
#include "meshedit/display_copies.h"
#include "meshedit/lightmap_bake_command.h"
#include "model/document.h"
#include "texture/light_schemes.h"

namespace {

int WorldPixels(const QImage& I) {
  int N = 0;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) N += I.pixel(x, y) == qRgb(0, 0, 255);
  return N;
}

struct LightmapGatherViewTest : TShownMainWindow {
  // As during a bake: the editor's helpers (grids, markers, axes) hidden, the model shown.
  void PrepareWindow() override {
    TGLDummyCube& Root = Form->Scene3D->GLScene1.Objects();
    for (int32_t i = 0; i < Root.Count(); ++i)
      if (Root.Children(i) != Form->Scene3D->DCModel) Root.Children(i)->Visible = false;
  }
  void MakeModel(TDocument& D) override {
    D.MeshA1 = {fixtures::FloorSquare(5)};
    D.MeshCur = 0;
    D.FaceCur = 0;
  }
};

TEST_F(LightmapGatherViewTest, GathersTheWorldColourAboveTheFloor) {
  Form->MeshEditor().DisplayCopies->RequestRebuild(true, true, true);
  TLightmapGatherView View(*Form->Scene3D, *Form->MeshEditor().DisplayCopies);
  ASSERT_TRUE(View.BeginGather(64, 0x00FF0000));
  View.SetGatherFocal(2.7996f);
  const QImage Up = View.GatherSnapshot({0, 0, 0.01f}, {0, 0, 1}, {0, 1, 0});
  ASSERT_EQ(Up.size(), QSize(64, 64));
  // Nothing above the floor but the viewports' thin helper lines: the world colour.
  EXPECT_GT(WorldPixels(Up), 64 * 64 * 95 / 100);
  // Looking down from 0.5 above, the floor's half width of 5 is seen at atan(10) = 84.3
  // degrees of the 85 each side: it fills (10 / tan 85)^2 = 77 % of the picture.
  const QImage Down = View.GatherSnapshot({0, 0, 0.5f}, {0, 0, -1}, {0, 1, 0});
  EXPECT_NEAR(1 - WorldPixels(Down) / 4096.0, 0.77, 0.05);
  const TGLCamera& C = *Form->Scene3D->GLCamera2;
  EXPECT_EQ(C.AbsolutePosition(), (TAffineVector{0, 0, 0.5f}));
  EXPECT_EQ(Form->Scene3D->DCCam2Target->AbsolutePosition(), (TAffineVector{0, 0, -9.5f}));

  // Gathers per second at the window's default spot size of 64 and at 128.
  for (int32_t Size : {64, 128}) {
    ASSERT_TRUE(View.BeginGather(Size, 0));
    QElapsedTimer T;
    T.start();
    int N = 0;
    while (T.elapsed() < 500) {
      View.GatherSnapshot({0, 0, 0.5f}, {0, 0, -1}, {0, 1, 0});
      ++N;
    }
    std::printf("[ gathers ] %d x %d: %.0f per second\n", Size, Size, N * 1000.0 / T.elapsed());
  }
  View.EndGather();
}

TEST_F(LightmapGatherViewTest, ARadiosityBakeAddsTheGatheredSky) {
  TLightmapGatherView View(*Form->Scene3D, *Form->MeshEditor().DisplayCopies);
  TLightMapCalls Calls;
  TLightOptAs Scheme = DefaultLightScheme();
  TLightMapOptions O;
  O.TextureSize = 32;
  O.Radiosity = true;
  O.Iterations = 1;
  O.WorldColor = 0x00404040;
  O.RadiosityBrightness = 255;
  ASSERT_TRUE(BakeLightMapCommand(*Form->Runner, Doc(), Form->EditorHost(),
                                  *Form->MeshEditor().DisplayCopies, O, Calls, &Scheme, View));
  const TGLLibMaterial* M = Doc().GLMaterialLibrary.LibMaterialByName("LightMap1");
  ASSERT_NE(M, nullptr);
  const QImage Gathered = M->Texture.Image.copy();
  O.Radiosity = false;
  TLightmapGatherService None;
  ASSERT_TRUE(BakeLightMapCommand(*Form->Runner, Doc(), Form->EditorHost(),
                                  *Form->MeshEditor().DisplayCopies, O, Calls, &Scheme, None));
  ASSERT_EQ(Doc().GLMaterialLibrary.Count(), 1);
  const QImage Direct = M->Texture.Image;
  ASSERT_EQ(Direct.size(), QSize(32, 32));
  // Above the floor the gather sees only sky (64 per channel) through the fall-off weights,
  // whose mean is about 0.7: each lit texel gains about 45.
  int Lit = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int d = qRed(Direct.pixel(x, y));
      if (d == 0) continue;
      ++Lit;
      EXPECT_NEAR(qRed(Gathered.pixel(x, y)) - d, 45, 3) << x << " " << y;
    }
  EXPECT_GT(Lit, 400);
}

}  // namespace
