// The MD2 export's actor builder and the parser of the MD2 blocks in the info text.

#include "morph/md2_export.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../fake_host.h"
#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "formats/md2_file.h"

namespace {

// A strip of quads along x: 2 * Faces + 2 points, one face group per quad, layer-0 texture
// points equal to the points' x and y.
TMeshA StripMesh(int Faces) {
  TMeshA m;
  m.Name = "Strip";
  for (int i = 0; i <= Faces; ++i)
    for (int y = 0; y < 2; ++y) {
      m.Points.push_back({static_cast<float>(i), static_cast<float>(y), 0});
      m.Textr1[0].push_back({static_cast<float>(i) / Faces, static_cast<float>(y)});
    }
  for (int i = 0; i < Faces; ++i) {
    TFaceA f;
    f.Name = "G" + std::to_string(i);
    f.Material = "mat" + std::to_string(i);
    const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    for (auto [p0, p1, p2] : {std::array{a, c, d}, std::array{a, d, b}}) {
      TTrigA t;
      t.P0 = p0;
      t.P1 = p1;
      t.P2 = p2;
      for (int k = 0; k < 3; ++k) t.TexInd[0][k] = t.Corner(k);
      f.FgTrig.push_back(t);
    }
    m.FaceG.push_back(f);
  }
  return m;
}

// The mesh as a member of collection "Anim1" with animations of the given frame counts; frame
// f of animation a moves every point up by 10 a + f.
TMorphCols Animate(TMeshA& m, std::vector<std::pair<std::string, int>> Anims) {
  TMorphCol col = NewMorphCol("Anim1");
  m.VertexAnim = true;
  m.MorphName = "anim1";
  for (size_t a = 0; a < Anims.size(); ++a) {
    TMorphAnim anim = NewMorphAnim(Anims[a].first);
    anim.FramesCount = Anims[a].second;
    col.Anims.push_back(anim);
    TMAnim frames;
    for (int f = 0; f < Anims[a].second; ++f) {
      TMFrame frame;
      for (const TPointA& p : m.Points) frame.push_back({p.X, p.Y, p.Z + 10.0f * a + f});
      frames.push_back(frame);
    }
    m.MAnims.push_back(frames);
  }
  return {col};
}

struct TBuilt {
  TGLActor Actor;
  std::string Material;
  bool Ok = false;
};

void Build(TBuilt& Out, const TMeshA& Mesh, const TMorphCols& Cols, TFakeHost& Host,
           int32_t& Choice) {
  Out.Ok = BuildExportActor(Out.Actor, Mesh, Cols, Out.Material, Host, Choice);
}

const TMorphableMeshObject& MeshObject(const TBuilt& B) {
  return dynamic_cast<const TMorphableMeshObject&>(*B.Actor.MeshObjects[0]);
}

TEST(BuildExportActor, AStaticMeshGivesOneFrameAndTheVexmoAnimation) {
  TMeshA mesh = StripMesh(1);
  TFakeHost host;
  int32_t choice = 0;
  TBuilt b;
  Build(b, mesh, {}, host, choice);
  ASSERT_TRUE(b.Ok);
  EXPECT_TRUE(host.Asked.empty());
  const TMorphableMeshObject& m = MeshObject(b);
  ASSERT_EQ(m.MorphTargets.Count(), 1);
  EXPECT_EQ(m.MorphTargets[0].Name, "Frame0");
  EXPECT_EQ(m.MorphTargets[0].Vertices.Count(), 4);
  EXPECT_EQ(m.Vertices.Count(), 4);
  EXPECT_EQ(m.TexCoords[3], (TAffineVector{1, 1, 0}));
  const auto& g = dynamic_cast<const TFGVertexNormalTexIndexList&>(*m.FaceGroups[0]);
  EXPECT_EQ(g.VertexIndices.Count(), 6);
  EXPECT_EQ(g.TexCoordIndices[1], 2);
  // The quad lies in z = 0 and faces +z: so does the normal the file gets for its first vertex.
  TGLMD2VectorFile writer(&b.Actor);
  TBinaryWriter bytes;
  writer.SaveToStream(bytes);
  const std::vector<uint8_t> file = bytes.Take();
  int32_t frames = 0;
  std::memcpy(&frames, file.data() + 56, 4);
  ASSERT_LT(static_cast<size_t>(frames) + 43, file.size());
  EXPECT_EQ(file[static_cast<size_t>(frames) + 40 + 3], NearestMD2Normal({0, 0, 1}));
  ASSERT_EQ(b.Actor.Animations.Count(), 1);
  EXPECT_EQ(b.Actor.Animations[0]->Name, "Vexmo3D");
  EXPECT_EQ(b.Actor.Animations[0]->StartFrame(), 0);
  EXPECT_EQ(b.Actor.Animations[0]->EndFrame(), 0);
  EXPECT_EQ(b.Material, "mat0");
}

TEST(BuildExportActor, AnimationsFollowEachOtherAsTargetsAndRanges) {
  TMeshA mesh = StripMesh(1);
  const TMorphCols cols = Animate(mesh, {{"Walk", 8}, {"Run", 6}});
  TFakeHost host;
  int32_t choice = 0;
  TBuilt b;
  Build(b, mesh, cols, host, choice);
  ASSERT_TRUE(b.Ok);
  const TMorphableMeshObject& m = MeshObject(b);
  ASSERT_EQ(m.MorphTargets.Count(), 14);
  EXPECT_EQ(m.MorphTargets[0].Name, "Frame0-0");
  EXPECT_EQ(m.MorphTargets[7].Name, "Frame0-7");
  EXPECT_EQ(m.MorphTargets[8].Name, "Frame1-0");
  EXPECT_EQ(m.MorphTargets[13].Name, "Frame1-5");
  EXPECT_EQ(m.MorphTargets[13].Vertices[0], (TAffineVector{0, 0, 15}));
  ASSERT_EQ(b.Actor.Animations.Count(), 2);
  EXPECT_EQ(b.Actor.Animations[0]->Name, "Walk");
  EXPECT_EQ(b.Actor.Animations[0]->StartFrame(), 0);
  EXPECT_EQ(b.Actor.Animations[0]->EndFrame(), 7);
  EXPECT_EQ(b.Actor.Animations[1]->Name, "Run");
  EXPECT_EQ(b.Actor.Animations[1]->StartFrame(), 8);
  EXPECT_EQ(b.Actor.Animations[1]->EndFrame(), 13);
}

TEST(BuildExportActor, SeveralFaceGroupsAreChosenOneOrAll) {
  const TMeshA mesh = StripMesh(3);
  struct Case {
    bool Ok;
    int32_t Answer;
    int32_t Corners;
    std::string Material;
  };
  for (const Case& c :
       {Case{true, 1, 6, "mat1"}, Case{true, 3, 18, "mat0"}, Case{false, 0, 0, ""}}) {
    SCOPED_TRACE(c.Answer);
    TFakeHost host;
    if (c.Ok) host.Answers.push_back({true, "", c.Answer});
    // A remembered choice beyond the lines is brought back to them.
    int32_t choice = 9;
    TBuilt b;
    Build(b, mesh, {}, host, choice);
    ASSERT_EQ(host.Asked.size(), 1u);
    EXPECT_EQ(host.Asked[0].Caption, "FaceGroup selection");
    EXPECT_EQ(host.Asked[0].Items, "G0\r\nG1\r\nG2\r\n<All groups as one>\r\n");
    ASSERT_EQ(b.Ok, c.Ok);
    if (!c.Ok) continue;
    EXPECT_EQ(choice, c.Answer);
    EXPECT_EQ(b.Material, c.Material);
    const TMorphableMeshObject& m = MeshObject(b);
    const auto& g = dynamic_cast<const TFGVertexNormalTexIndexList&>(*m.FaceGroups[0]);
    EXPECT_EQ(g.VertexIndices.Count(), c.Corners);
    // The engine group always takes the first face group's material.
    EXPECT_EQ(g.MaterialName, "mat0");
  }
}

TEST(BuildExportActor, MeshesWithoutPointsOrFaceGroupsAreRefused) {
  TMeshA noPoints = StripMesh(1);
  noPoints.Points.clear();
  TMeshA noGroups = StripMesh(1);
  noGroups.FaceG.clear();
  for (const auto& [mesh, text] : {std::pair{noPoints, "Error! Vertex (points) is not exist."},
                                   std::pair{noGroups, "Error! FaceGroups is not exist."}}) {
    TFakeHost host;
    int32_t choice = 0;
    TBuilt b;
    Build(b, mesh, {}, host, choice);
    EXPECT_FALSE(b.Ok);
    EXPECT_EQ(host.Errors, std::vector<std::string>{text});
  }
}

TEST(ParseMD2ExtraData, BlocksSkinsAndContinuedCommandText) {
  struct Case {
    std::string Text;
    TMD2SaveDatas Want;
  };
  const std::vector<Case> cases = {
      {"intro\r\nAdditional data from md2 file=a.md2\r\n  Skin=models/a.pcx \r\n"
       "  OpenGLData=00000001 0000\r\n    0001\r\n  00000000\r\nend\r\n"
       "Additional data from md2 file=b.md2\r\n  skin=b.pcx\r\nEND  \r\n",
       {{"a.md2", {"models/a.pcx"}, "00000001 0000 0001 00000000 "}, {"b.md2", {"b.pcx"}, ""}}},
      // An empty block is reused by the next one, and dropped at the end.
      {"Additional data from md2 file=x.md2\r\nend\r\nAdditional data from md2 file=y.md2\r\n"
       "  Skin=y.pcx\r\nend\r\nAdditional data from md2 file=z.md2\r\nend\r\n",
       {{"y.md2", {"y.pcx"}, ""}}},
      {"Additional data from md2 file=x.md2\r\nend\r\n", {}},
      // The start is matched at the line's first character with its case.
      {"additional data from md2 file=x.md2\r\n  Skin=s\r\nend\r\n", {}},
      // A Skin line ends the command text; a line not under a key is ignored then.
      {"Additional data from md2 file=q.md2\n  OpenGLData=1\n  Skin=s\n  2\nend\n",
       {{"q.md2", {"s"}, "1 "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TMD2SaveDatas got;
    ParseMD2ExtraData(c.Text, got);
    ASSERT_EQ(got.size(), c.Want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].FileName, c.Want[i].FileName);
      EXPECT_EQ(got[i].Skins, c.Want[i].Skins);
      EXPECT_EQ(got[i].GLCommandsText, c.Want[i].GLCommandsText);
    }
  }
  TMD2SaveDatas two;
  ParseMD2ExtraData(cases[0].Text, two);
  std::string names;
  MD2SaveDataNamesText(two, "\r\n", names);
  EXPECT_EQ(names, "a.md2\r\nb.md2\r\n");
}

}  // namespace
