// The dispatch's roads for Quake 1 maps, DFF models, CIR models with their ANI animations and
// Mafia 4DS scenes: what File > Open, Add from file and "Add many animations" make of them, and
// the files they refuse without changing the model.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>

#include "../file_dispatch_fixture.h"
#include "../formats/bsp_dff_cir_files.h"
#include "../formats/game_model_test_files.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"
#include "model/model_statistics.h"
#include "model/undo_history.h"
#include "vxminfo_run.h"

namespace {

using namespace gamefiles;

class FileDispatchGameFormats : public TFileDispatchTest {};

TEST_F(FileDispatchGameFormats, AMapOpensAsOneMeshWithItsEntitiesInTheInfoText) {
  const std::string Map = Write("e1m1.bsp", MakeBsp(BspPolygon(5, "{\n}\n")));
  ASSERT_TRUE(files.OpenFile1(Map, false, "", true)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 1u);
  EXPECT_EQ(doc.MeshA1[0].Name, "BSPMap1");
  EXPECT_EQ(doc.MeshA1[0].FaceG[0].FgTrig.size(), 3u);
  // Map faces keep no smoothing groups.
  EXPECT_EQ(uint32_t{doc.MeshA1[0].FaceG[0].FgTrig[0].SmoothGroups}, 0u);
  EXPECT_NE(doc.GLMaterialLibrary.LibMaterialByName("wall"), nullptr);
  EXPECT_EQ(files.Document.InfoText,
            "\r\nAdditional data from Quake1 bsp file =e1m1.bsp\r\n{\r\n}\r\n\r\nAdditional "
            "data from Quake1 bsp file [END]\r\n");
  EXPECT_EQ(files.SaveFileName, QDir(dir.path()).filePath("e1m1.vxm").toStdString());
  // Added again: a second mesh and a second block.
  ASSERT_TRUE(files.OpenFile1(Map, true, "", true)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 2u);
  EXPECT_EQ(doc.MeshA1[1].Name, "BSPMap2");
  const std::string& Info = files.Document.InfoText;
  EXPECT_NE(Info.find("[END]", Info.find("[END]") + 1), std::string::npos);
}

TEST_F(FileDispatchGameFormats, BadMapsNameTheirFailureAndChangeNothing) {
  ASSERT_TRUE(files.OpenFile1(Write("start.bsp", MakeBsp(BspPolygon(4))), false, "", true));
  const std::string Before = Report();
  const size_t Undo = doc.Undo.UndoItems().size();
  TBspLayout Empty = BspPolygon(3);
  Empty.Vertices.clear();
  TBspLayout Wrong = BspPolygon(3);
  Wrong.Version = 30;
  const std::vector<uint8_t> Cut = MakeBsp(BspPolygon(3));
  struct Case {
    std::string File;
    std::string Says;
  };
  const std::vector<Case> Cases = {
      {Write("wrong.bsp", MakeBsp(Wrong)),
       "Error! Wrong version of Quake 1 *.bsp file '30' must be '29'"},
      {Write("empty.bsp", MakeBsp(Empty)),
       "Error! Nothing to load. BSP File is empty. Vertex count = 0."},
      {Write("cut.bsp", std::vector<uint8_t>(Cut.begin(), Cut.end() - 8)), "Error! The lump"},
      {QDir(dir.path()).filePath("missing.bsp").toStdString(), "Error! Cannot open"}};
  for (const Case& C : Cases) {
    for (bool Add : {false, true}) {
      SCOPED_TRACE(C.File + (Add ? " added" : " opened"));
      host.Errors.clear();
      EXPECT_FALSE(files.OpenFile1(C.File, Add, "", true));
      EXPECT_EQ(Report(), Before);
      EXPECT_EQ(doc.Undo.UndoItems().size(), Undo);
      ASSERT_EQ(host.Errors.size(), 1u);
      EXPECT_EQ(host.Errors[0].rfind(C.Says, 0), 0u) << host.Errors[0];
    }
  }
}

TEST_F(FileDispatchGameFormats, ADffModelOpensWithItsFrameMeshes) {
  TDffGeometryLayout Quad = DffQuad({{"brick"}, {"glass"}});
  Quad.Splits = {{0, {0, 1, 2}}, {1, {0, 2, 3}}};
  TDffFrameLayout Door{"door", 0};
  Door.Position = {0, 0, 2};
  const std::string File = Write("car.dff", MakeDff({{{"car"}, Door}, {Quad}, {{0, 0}, {1, 0}}}));
  ASSERT_TRUE(files.OpenFile1(File, false, "", true)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 2u);
  EXPECT_EQ(doc.MeshA1[0].Name, "1_car");
  EXPECT_EQ(doc.MeshA1[1].Name, "2_door");
  EXPECT_FLOAT_EQ(doc.MeshA1[1].Points[0].Z, 2);
  ASSERT_EQ(doc.MeshA1[0].FaceG.size(), 2u);
  std::vector<std::string> Materials;
  for (const TFaceA& F : doc.MeshA1[0].FaceG) Materials.push_back(F.Material);
  std::sort(Materials.begin(), Materials.end());
  EXPECT_EQ(Materials, (std::vector<std::string>{"brick.tga", "glass.tga"}));
  // The face groups' materials are the model's.
  for (const std::string& M : Materials)
    EXPECT_NE(doc.GLMaterialLibrary.LibMaterialByName(M), nullptr) << M;
  EXPECT_EQ(uint32_t{doc.MeshA1[0].FaceG[0].FgTrig[0].SmoothGroups}, 1u);
  EXPECT_TRUE(files.LastMessages.empty());
}

// A sector's portals are quads: each reaches the model as the two triangles that cover it, on
// the diagonal from its first corner and turned as the quad is.
TEST_F(FileDispatchGameFormats, EveryPortalQuadOfASectorReachesTheModelAsTwoTriangles) {
  const std::vector<std::array<float, 3>> Floor = {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}};
  const std::vector<std::array<float, 3>> Door = {{0, 0, 1}, {0, 2, 1}, {0, 2, 2}, {0, 0, 2}};
  const std::vector<std::array<float, 3>> Window = {{1, 1, 3}, {3, 1, 3}, {3, 2, 3}, {1, 2, 3}};
  const std::string File =
      Write("room.4ds",
            MakeFourDs({}, {FourDsSector({}, 0, Floor, {{0, 1, 2}, {0, 2, 3}}, {Door, Window})}));
  ASSERT_TRUE(files.OpenFile1(File, false, "", true)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 3u);
  EXPECT_EQ(doc.MeshA1[0].Name, "Block1Anz");
  ASSERT_EQ(doc.MeshA1[0].FaceG.size(), 1u);
  EXPECT_EQ(doc.MeshA1[0].FaceG[0].FgTrig.size(), 2u);
  const std::vector<std::array<int32_t, 3>> Halves = {{0, 1, 2}, {0, 2, 3}};
  for (size_t K = 1; K <= 2; ++K) {
    const TMeshA& Portal = doc.MeshA1[K];
    SCOPED_TRACE(Portal.Name);
    EXPECT_EQ(Portal.Name, "Block1Anz" + std::to_string(K));
    ASSERT_EQ(Portal.Points.size(), 4u);
    ASSERT_EQ(Portal.FaceG.size(), 1u);
    const std::vector<TTrigA>& Trigs = Portal.FaceG[0].FgTrig;
    ASSERT_EQ(Trigs.size(), 2u);
    for (size_t T = 0; T < 2; ++T)
      EXPECT_EQ((std::array<int32_t, 3>{Trigs[T].P0, Trigs[T].P1, Trigs[T].P2}), Halves[T]);
  }
}

TEST_F(FileDispatchGameFormats, AnimationsOfAniFilesJoinACirModel) {
  const std::string Model = Write("april.cir", MakeCir(CirTwoBones()));
  const std::string Walk =
      Write("walk.ani", MakeAni({false, 40, {AniThreeKeys(0), AniThreeKeys(1)}}));
  const std::string Wave = Write("wave.ani", MakeAni({true, 300, {AniThreeKeys(1)}}));
  // An animation alone is refused, and the user is told why; so is the headless tool's user.
  const std::string Why =
      "An ANI file holds an animation only: add it to a model opened from a CIR file.";
  EXPECT_FALSE(files.OpenFile1(Walk, false, "", true));
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_EQ(host.Errors, std::vector<std::string>{Why});
  EXPECT_EQ(files.LastError, Why);
  EXPECT_TRUE(doc.MeshA1.empty());
  const TToolRun Run = RunTool({QString::fromStdString(Walk)});
  ASSERT_FALSE(Run.Crashed);
  EXPECT_EQ(Run.Code, 1);
  EXPECT_EQ(Run.Err.toStdString(), "vxminfo: " + Why + "\n");
  host.Errors.clear();

  ASSERT_TRUE(files.OpenFile1(Model, false, "", true)) << files.LastError;
  ASSERT_EQ(doc.SkelBones.size(), 2u);
  EXPECT_EQ(doc.SkelBones[1].Name, "arm");
  EXPECT_EQ(doc.SkelBones[1].Parent, 0);
  ASSERT_EQ(doc.MeshA1.size(), 1u);
  EXPECT_EQ(doc.MeshA1[0].FaceG[0].Material, "skin");
  ASSERT_EQ(doc.SkelAnims.size(), 1u);
  EXPECT_EQ(doc.SkelAnims[0].Name, "april");
  EXPECT_EQ(doc.SkelAnims[0].Interval, 100);

  // Add from file: the animation with the interval the file gives (40 ms over 2 steps).
  ASSERT_TRUE(files.OpenFile1(Walk, true, "", true)) << files.LastError;
  ASSERT_EQ(doc.SkelAnims.size(), 2u);
  EXPECT_EQ(doc.SkelAnims[1].Name, "walk");
  EXPECT_EQ(doc.SkelAnims[1].Frames.size(), 3u);
  EXPECT_EQ(doc.SkelAnims[1].Interval, 20);
  EXPECT_EQ(doc.SkelAnims[1].Mode, 2);
  // The second frame lies at 13: 0.3 of the way from key 1 to key 2.
  EXPECT_NEAR(doc.SkelAnims[1].Frames[1][1].Position[0], 7, 1e-4);

  // "Add many animations": the bone the file lacks keeps its rest; the messages are kept.
  EXPECT_EQ(files.AddAnimationFiles({Wave, Walk}), 2);
  ASSERT_EQ(doc.SkelAnims.size(), 4u);
  EXPECT_EQ(doc.SkelAnims[2].Name, "walk");
  EXPECT_EQ(doc.SkelAnims[3].Name, "wave");
  // The interval of the last file taken, for every new animation.
  EXPECT_EQ(doc.SkelAnims[3].Interval, 150);
  EXPECT_EQ(doc.SkelAnims[2].Interval, 150);
  EXPECT_EQ(doc.SkelAnims[3].Frames[0].size(), 2u);
  EXPECT_EQ(files.LastMessages,
            std::vector<std::string>{"Error! BoneCnt1: 2    CirFile1.Tree.TreeItem: 1"});
  EXPECT_EQ(doc.Undo.UndoItems().back().Caption, "Added 2 animations");
}

// An ANI file names bones by their numbers in the CIR file. A CIR that lists a parent after its
// child opens renumbered, parents first; an ANI added later, by either command, still puts each
// pose on the bone of the same name, with one key or several.
TEST_F(FileDispatchGameFormats, AniPosesLandOnTheBonesOfTheirNamesInARenumberedCir) {
  const struct {
    const char* Tag;
    std::vector<TCirItemLayout> Tree;
  } Cirs[] = {
      {"parents after their children", {{"hand"}, {"arm", {0}}, {"root", {1}}, {"leg", {}}}},
      {"parents first", {{"root", {1}}, {"arm", {2}}, {"hand"}, {"leg", {}}}},
  };
  // The pose of the bone numbered K in the file, at the first key and one later key.
  const auto Keys = [](int32_t K, int32_t Count) {
    TAniBoneLayout Bone{K, {}};
    for (int32_t k = 0; k < Count; ++k)
      Bone.Keys.push_back({10 * k, {0, 0, 0, 1}, {10.0f * static_cast<float>(K + 1), 5.0f * k, 0}});
    return Bone;
  };
  for (const auto& C : Cirs) {
    for (const int32_t KeyCount : {1, 3}) {
      for (const bool ManyCommand : {false, true}) {
        SCOPED_TRACE(std::string(C.Tag) + (KeyCount == 1 ? ", one key" : ", three keys") +
                     (ManyCommand ? ", Add many animations" : ", Add from file"));
        TCirLayout Layout;
        Layout.Materials = {{"skin"}};
        Layout.Tree = C.Tree;
        Layout.Meshes = {{0,
                          {{{0, 0, 0}, {0, 0}, 0}, {{1, 0, 0}, {1, 0}, 1}, {{0, 1, 0}, {0, 1}, 2}},
                          {{0, 1, 2}}}};
        TAniLayout Ani{false, 20, {}};
        for (int32_t K = 0; K < static_cast<int32_t>(C.Tree.size()); ++K)
          Ani.Bones.push_back(Keys(K, KeyCount));
        const std::string Model = Write("model.cir", MakeCir(Layout));
        const std::string Moves = Write("moves.ani", MakeAni(Ani));
        ASSERT_TRUE(files.OpenFile1(Model, false, "", true)) << files.LastError;
        if (ManyCommand)
          ASSERT_EQ(files.AddAnimationFiles({Moves}), 1) << files.LastError;
        else
          ASSERT_TRUE(files.OpenFile1(Moves, true, "", true)) << files.LastError;
        ASSERT_EQ(doc.SkelAnims.size(), 2u);
        const TSkelAnim& Added = doc.SkelAnims[1];
        ASSERT_EQ(Added.Frames.size(), static_cast<size_t>(KeyCount));
        ASSERT_EQ(doc.SkelBones.size(), C.Tree.size());
        for (size_t K = 0; K < C.Tree.size(); ++K) {
          const std::string& Name = C.Tree[K].Name;
          size_t At = 0;
          while (At < doc.SkelBones.size() && doc.SkelBones[At].Name != Name) ++At;
          ASSERT_LT(At, doc.SkelBones.size()) << Name;
          ASSERT_EQ(Added.Frames[0].size(), C.Tree.size());
          EXPECT_EQ(Added.Frames[0][At].Position,
                    (TAffineVector{10.0f * static_cast<float>(K + 1), 0, 0}))
              << Name;
        }
        // The bones stay under their parents, parents first.
        for (size_t i = 0; i < doc.SkelBones.size(); ++i)
          EXPECT_LT(doc.SkelBones[i].Parent, static_cast<int32_t>(i));
      }
    }
  }
}

}  // namespace
