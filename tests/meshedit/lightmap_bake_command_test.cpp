#include "meshedit/lightmap_bake_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// A rolling floor of 16 x 16 smooth quads in two face groups (left and right half) under the
// cube: enough triangles that the bake splits them among its threads.
struct BakeTerrainFixture : BakeCommandFixture {
  BakeTerrainFixture() {
    TMeshA Floor;
    Floor.Name = "Terrain";
    Floor.Visible = true;
    const int N = 16;
    for (int j = 0; j <= N; ++j)
      for (int i = 0; i <= N; ++i)
        Floor.Points.push_back(fixtures::Point(static_cast<float>(i - N / 2),
                                               static_cast<float>(j - N / 2),
                                               0.3f * std::sin(static_cast<float>(i) * 0.7f) *
                                                   std::cos(static_cast<float>(j) * 0.5f)));
    std::vector<TTrigA> Halves[2];
    for (int j = 0; j < N; ++j)
      for (int i = 0; i < N; ++i) {
        const int32_t a = j * (N + 1) + i;
        auto& T = Halves[i < N / 2 ? 0 : 1];
        T.push_back(fixtures::Trig(a, a + 1, a + N + 2, 1));
        T.push_back(fixtures::Trig(a, a + N + 2, a + N + 1, 1));
      }
    for (auto& T : Halves) Floor.FaceG.push_back(fixtures::Face(T));
    Doc.MeshA1[0] = Floor;
    Displays.RequestRebuild(true, true, true);
    Scheme.Lights[0].Position = TAffineVector{3, -2, 12};
  }

  // The pictures of both face groups, in face-group order, as one FNV-1a hash of their pixels.
  uint64_t BakeAll(TLightMapOptions Options, TLightMapCalls* With = nullptr) {
    Options.AllFaceGroups = true;
    EXPECT_TRUE(BakeLightMapCommand(Runner, Doc, Host, Displays, Options, With ? *With : Calls,
                                    &Scheme, Gather));
    uint64_t Hash = 14695981039346656037ull;
    for (const TFaceA& F : Doc.MeshA1[0].FaceG) {
      const TGLLibMaterial* M = Doc.GLMaterialLibrary.LibMaterialByName(F.Material2);
      EXPECT_NE(M, nullptr);
      if (M == nullptr) continue;
      const QImage& I = M->Texture.Image;
      for (int y = 0; y < I.height(); ++y)
        for (int x = 0; x < I.width(); ++x) {
          Hash = (Hash ^ (I.pixel(x, y) & 0xFFFFFFu)) * 1099511628211ull;
        }
    }
    return Hash;
  }
};

// The baked pictures are those this scene has always baked to, whatever the number of threads.
TEST_F(BakeTerrainFixture, EveryThreadCountBakesTheSamePictures) {
  struct Case {
    const char* Name;
    std::function<void(TLightMapOptions&)> Set;
    uint64_t Hash;
  };
  const std::vector<Case> Cases = {
      {"quality", [](TLightMapOptions&) {}, 6382052160790275240ull},
      {"plain", [](TLightMapOptions& O) { O.Quality = false; }, 9868828039620582825ull},
      {"draft", [](TLightMapOptions& O) { O.Quality = false, O.Draft = true; },
       17605802775012931204ull},
      {"blur", [](TLightMapOptions& O) { O.Blur = true, O.TextureSize = 256; },
       16925436943877438623ull},
  };
  for (const Case& C : Cases)
    for (int32_t Threads : {1, 2, 3, 8, 0}) {
      TLightMapOptions O;
      C.Set(O);
      O.Threads = Threads;
      EXPECT_EQ(BakeAll(O), C.Hash) << C.Name << ", " << Threads << " threads";
    }
}

// "Cancel" while the worker threads walk or light the second face group: the run ends, the
// lightmaps of the earlier bake stay as they were, and the model only holds the packing again
// (the same coordinates, with its undo point).
TEST_F(BakeTerrainFixture, CancelInTheWorkersKeepsTheEarlierLightmaps) {
  // Cancels at the Nth progress call after the second face group's texels started.
  struct CancelLater : TLightMapCalls {
    int Stage = 0, Calls = 0, At = 0;
    bool LogStage(const std::string& Caption, int32_t) override {
      if (Caption == "Calc triangles ... ") ++Stage;
      return true;
    }
    bool UpdateProgress(int32_t, int32_t) override { return !(Stage == 2 && ++Calls >= At); }
  };
  for (int32_t Threads : {1, 4})
    for (int At : {1, 2, 3}) {
      TLightMapOptions O;
      O.Threads = Threads;
      const uint64_t Before = BakeAll(O);
      const TMeshA Mesh = Doc.MeshA1[0];
      const int Materials = Doc.GLMaterialLibrary.Count();
      const int UndoPos = Doc.Undo.UndoPos();
      Host.Status[3].clear();

      Scheme.Lights[0].Position = TAffineVector{-4, 3, 9};  // a finished bake would differ
      CancelLater Cancel;
      Cancel.At = At;
      EXPECT_EQ(BakeAll(O, &Cancel), Before) << Threads << " threads, call " << At;
      EXPECT_EQ(Cancel.Stage, 2);
      EXPECT_EQ(Doc.GLMaterialLibrary.Count(), Materials);
      EXPECT_TRUE(Host.Status[3].empty()) << Host.Status[3];
      EXPECT_EQ(Doc.Undo.UndoPos(), UndoPos + 1);
      const TMeshA& After = Doc.MeshA1[0];
      ASSERT_EQ(After.Textr1[1].size(), Mesh.Textr1[1].size());
      // The packed records' fields are compared by value.
      for (size_t i = 0; i < Mesh.Textr1[1].size(); ++i) {
        EXPECT_EQ(float{After.Textr1[1][i].U}, float{Mesh.Textr1[1][i].U});
        EXPECT_EQ(float{After.Textr1[1][i].V}, float{Mesh.Textr1[1][i].V});
      }
      for (size_t g = 0; g < Mesh.FaceG.size(); ++g) {
        EXPECT_EQ(After.FaceG[g].Material2, Mesh.FaceG[g].Material2);
        for (size_t t = 0; t < Mesh.FaceG[g].FgTrig.size(); ++t)
          for (int c = 0; c < 3; ++c)
            EXPECT_EQ(int32_t{After.FaceG[g].FgTrig[t].TexInd[1][c]},
                      int32_t{Mesh.FaceG[g].FgTrig[t].TexInd[1][c]});
      }
      Scheme.Lights[0].Position = TAffineVector{3, -2, 12};
    }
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
