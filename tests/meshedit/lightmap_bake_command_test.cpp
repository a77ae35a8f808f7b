#include "meshedit/lightmap_bake_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fake_host.h"
#include "../floor_fixture.h"
#include "../model/mesh_fixtures.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "model/document.h"
#include "texture/light_schemes.h"

namespace {

// A floor (the current mesh) under a cube (the next mesh, drawn by the upper passive display),
// lit by one light straight above.
struct BakeCommandFixture : ::testing::Test {
  TDocument Doc;
  TFakeHost Host;
  TCommandRunner Runner{Doc, Host};
  TDisplayCopies Displays{Doc, Host};
  TLightMapCalls Calls;
  TLightmapGatherService Gather;
  TLightOptAs Scheme = DefaultLightScheme();
  std::vector<TChanges> Emitted;

  BakeCommandFixture() {
    Doc.MeshA1.push_back(fixtures::FloorSquare(5));
    TMeshA Cube = fixtures::Cube([](int) { return 0u; });
    for (TPointA& p : Cube.Points) p.Z += 4;
    Doc.MeshA1.push_back(Cube);
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Scheme.Lights[0].Position = TAffineVector{0, 0, 50};
    Scheme.Lights[1].Shining = 0;
    Doc.SetClean();
    QObject::connect(&Doc, &TDocument::Changed, [this](TChanges c) { Emitted.push_back(c); });
    Displays.RequestRebuild(true, true, true);
  }

  QImage Bake(const TLightMapOptions& Options) {
    EXPECT_TRUE(BakeLightMapCommand(Runner, Doc, Host, Displays, Options, Calls, &Scheme, Gather));
    const TGLLibMaterial* M =
        Doc.GLMaterialLibrary.LibMaterialByName(Doc.MeshA1[0].FaceG[0].Material2);
    return M ? M->Texture.Image.copy() : QImage();
  }
};

int64_t RedSum(const QImage& I) {
  int64_t Sum = 0;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) Sum += qRed(I.pixel(x, y));
  return Sum;
}

TEST_F(BakeCommandFixture, OneUndoPointTheReportAndTheChanges) {
  const QImage Image = Bake(TLightMapOptions());
  ASSERT_FALSE(Image.isNull());
  EXPECT_EQ(Doc.MeshA1[0].FaceG[0].Material2, "LightMap1");
  ASSERT_EQ(Doc.Undo.UndoPos() >= 0, true);
  EXPECT_EQ(Doc.Undo.Undo1().Caption.find("Add Lightmap") != std::string::npos, true)
      << Doc.Undo.Undo1().Caption;
  ASSERT_EQ(Emitted.size(), 1u);
  EXPECT_TRUE(Emitted[0].testFlag(TChange::Materials));
  EXPECT_TRUE(Emitted[0].testFlag(TChange::TexturePoints));
  EXPECT_EQ(Host.Status[3].rfind("LigthMap Direct Light  LMGroops: ", 0), 0u) << Host.Status[3];
  EXPECT_TRUE(Doc.IsModified());
  // Undo takes the coordinates and the material's name back.
  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(Doc.MeshA1[0].FaceG[0].Material2, "");
  EXPECT_TRUE(Doc.MeshA1[0].Textr1[1].empty());
}

TEST_F(BakeCommandFixture, TheCubeShadowsTheFloorAndThreadsChangeNoTexel) {
  TLightMapOptions Options;
  Options.TextureSize = 256;
  Options.Threads = 1;
  const QImage OneThread = Bake(Options);
  Options.Threads = 0;
  const QImage AllCores = Bake(Options);
  EXPECT_EQ(OneThread, AllCores);
  Options.CalcShadows = false;
  const QImage Unshadowed = Bake(Options);
  // The cube's shadow is about a quarter of the floor (its 2 x 2 below a light 45 above the
  // floor, on a 10 x 10 floor: 4 / 100 grown by 50 / 45 squared).
  const double Ratio = static_cast<double>(RedSum(OneThread)) / RedSum(Unshadowed);
  EXPECT_LT(Ratio, 0.97);
  EXPECT_GT(Ratio, 0.9);
}

TEST_F(BakeCommandFixture, AnErrorKeepsThePackingWithItsUndoPoint) {
  EXPECT_TRUE(
      BakeLightMapCommand(Runner, Doc, Host, Displays, TLightMapOptions(), Calls, nullptr, Gather));
  EXPECT_FALSE(Doc.MeshA1[0].Textr1[1].empty());
  EXPECT_EQ(Doc.MeshA1[0].FaceG[0].Material2, "");
  EXPECT_TRUE(Doc.IsModified());
  EXPECT_TRUE(Host.Status[3].empty()) << Host.Status[3];
}

}  // namespace
