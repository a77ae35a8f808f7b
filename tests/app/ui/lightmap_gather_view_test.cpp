// The radiosity gather renders the main scene off screen from each texel, and the bake with it
// runs as one command of the window.
#include "app/ui/lightmap_gather_view.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>

#include "../../main_window_fixture.h"
#include "../../floor_fixture.h"
#include "app/ui/main_scene.h"
#include "engine/render/camera.h"
#include "meshedit/display_copies.h"
#include "meshedit/lightmap_bake_command.h"
#include "model/document.h"
#include "texture/light_schemes.h"

namespace {

struct LightmapGatherViewTest : TShownMainWindow {
  void MakeModel(TDocument& D) override {
    D.MeshA1 = {fixtures::FloorSquare(5)};
    D.MeshCur = 0;
    D.FaceCur = 0;
  }
};

TEST_F(LightmapGatherViewTest, GathersTheWorldColourAboveTheFloor) {
  TLightmapGatherView View(*Form->Scene3D, *Form->DisplayCopies);
  ASSERT_TRUE(View.BeginGather(64, 0x00FFFFFF));
  View.SetGatherFocal(2.7996f);
  const QImage Up = View.GatherSnapshot({0, 0, 0.01f}, {0, 0, 1}, {0, 1, 0});
  ASSERT_EQ(Up.size(), QSize(64, 64));
  // Nothing above the floor: all world colour.
  EXPECT_EQ(Up.pixel(32, 32) & 0xFFFFFF, 0xFFFFFFu);
  // Looking down from above, the floor fills the middle.
  const QImage Down = View.GatherSnapshot({0, 0, 3}, {0, 0, -1}, {0, 1, 0});
  EXPECT_NE(Down.pixel(32, 32) & 0xFFFFFF, 0xFFFFFFu);
  const TGLCamera& C = *Form->Scene3D->GLCamera2;
  EXPECT_EQ(C.AbsolutePosition(), (TAffineVector{0, 0, 3}));
  EXPECT_EQ(Form->Scene3D->DCCam2Target->AbsolutePosition(), (TAffineVector{0, 0, -7}));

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
  TLightmapGatherView View(*Form->Scene3D, *Form->DisplayCopies);
  TLightMapCalls Calls;
  TLightOptAs Scheme = DefaultLightScheme();
  TLightMapOptions O;
  O.TextureSize = 32;
  O.Radiosity = true;
  O.Iterations = 1;
  O.WorldColor = 0x00404040;
  O.RadiosityBrightness = 255;
  ASSERT_TRUE(BakeLightMapCommand(*Form->Runner, Doc(), *Form, *Form->DisplayCopies, O, Calls,
                                  &Scheme, View));
  const TGLLibMaterial* M = Doc().GLMaterialLibrary.LibMaterialByName("LightMap1");
  ASSERT_NE(M, nullptr);
  const QImage Gathered = M->Texture.Image.copy();
  O.Radiosity = false;
  TLightmapGatherService None;
  ASSERT_TRUE(BakeLightMapCommand(*Form->Runner, Doc(), *Form, *Form->DisplayCopies, O, Calls,
                                  &Scheme, None));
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
      EXPECT_NEAR(qRed(Gathered.pixel(x, y)) - d, 45, 1) << x << " " << y;
    }
  EXPECT_GT(Lit, 400);
}

}  // namespace
