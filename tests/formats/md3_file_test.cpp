// The MD3 reader: axes and scale, winding, animations by frame names with the export's
// signature, the header name and shader list, and refused files.

#include "formats/md3_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"

namespace {

void Field(TBinaryWriter& w, const std::string& s, size_t Width) {
  std::string f(Width, '\0');
  std::memcpy(f.data(), s.data(), std::min(s.size(), Width));
  w.WriteChars(f);
}

struct TMd3Layout {
  std::string HeaderName = "models/players/x/upper.md3";
  std::vector<std::string> Frames = {"idle"};
  std::vector<std::string> Shaders = {"models/x/skin.tga"};
  int32_t SurfaceFrames = -1;  // the header's count when -1
  int32_t Triangle2 = 2;
};

// One surface of three vertices and one triangle; vertex 0 of frame n at (64 + n, 128, 192).
std::vector<uint8_t> MakeMd3(const TMd3Layout& S) {
  const int32_t frames = static_cast<int32_t>(S.Frames.size());
  const int32_t surfaceFrames = S.SurfaceFrames < 0 ? frames : S.SurfaceFrames;
  const int32_t shaders = static_cast<int32_t>(S.Shaders.size());
  TBinaryWriter w;
  w.WriteChars("IDP3");
  w.WriteInt32(15);
  Field(w, S.HeaderName, 64);
  const int32_t ofsFrames = 108, ofsTags = ofsFrames + 56 * frames, ofsSurfaces = ofsTags;
  for (int32_t v : {0, frames, 0, 1, 0, ofsFrames, ofsTags, ofsSurfaces, 0}) w.WriteInt32(v);
  for (const std::string& name : S.Frames) {
    for (int i = 0; i < 10; ++i) w.WriteSingle(0);
    Field(w, name, 16);
  }
  const int32_t ofsShaders = 108, ofsTriangles = ofsShaders + 68 * shaders,
                ofsTex = ofsTriangles + 12, ofsVerts = ofsTex + 3 * 8,
                ofsEnd = ofsVerts + 8 * 3 * surfaceFrames;
  w.WriteChars("IDP3");
  Field(w, "body", 64);
  for (int32_t v :
       {0, surfaceFrames, shaders, 3, 1, ofsTriangles, ofsShaders, ofsTex, ofsVerts, ofsEnd})
    w.WriteInt32(v);
  for (int32_t i = 0; i < shaders; ++i) {
    Field(w, S.Shaders[static_cast<size_t>(i)], 64);
    w.WriteInt32(i + 5);
  }
  for (int32_t v : {0, 1, S.Triangle2}) w.WriteInt32(v);
  for (float v : {0.0f, 0.25f, 1.0f, 0.0f, 1.0f, 1.0f}) w.WriteSingle(v);
  for (int32_t f = 0; f < surfaceFrames; ++f)
    for (int v = 0; v < 3; ++v) {
      for (int16_t c : {static_cast<int16_t>(v == 0 ? 64 + f : v * 64), int16_t{128}, int16_t{192}})
        w.WriteInt16(c);
      w.WriteByte(0);
      w.WriteByte(0);
    }
  return w.Take();
}

std::string Signed(const std::string& FileName) {
  std::string field(64, '\0');
  std::memcpy(field.data(), FileName.data(), std::min<size_t>(FileName.size(), 54));
  std::memcpy(field.data() + 56, "Vexmo3D", 7);
  return field;
}

struct TActorHolder {
  TGLMaterialLibrary Library;
  TGLActor Actor;
  TActorHolder() { Actor.MaterialLibrary = &Library; }
};

TVectorFileSideData Read(TActorHolder& H, const std::vector<uint8_t>& Bytes) {
  TGLMD3VectorFile file(&H.Actor);
  file.ResourceName = "/nowhere/upper.md3";
  TBinaryReader r(Bytes);
  return file.LoadFromStream(r);
}

TEST(Md3File, SurfaceIntoMorphMeshInTheEngineAxes) {
  TActorHolder h;
  TMd3Layout s;
  s.Frames = {"a", "b"};
  const TVectorFileSideData side = Read(h, MakeMd3(s));
  ASSERT_EQ(h.Actor.MeshObjects.Count(), 1);
  const auto* m = dynamic_cast<const TMorphableMeshObject*>(h.Actor.MeshObjects[0]);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Name, "body");
  ASSERT_EQ(m->MorphTargets.Count(), 2);
  EXPECT_EQ(m->MorphTargets[1].Name, "body[1]");
  // (64, 128, 192) in 1/64 units becomes (-1, 3, 2).
  EXPECT_EQ(m->MorphTargets[0].Vertices[0], (TAffineVector{-1, 3, 2}));
  EXPECT_EQ(m->Vertices[0], (TAffineVector{-1, 3, 2}));
  // Corners 0, 2, 1 with (s, 1 - t).
  const auto* g = dynamic_cast<const TFGIndexTexCoordList*>(m->FaceGroups[0]);
  EXPECT_EQ(g->VertexIndices.Data, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(g->TexCoords[0], (TAffineVector{0, 0.75f, 0}));
  // The shader's file names the material; the list keeps surface, index and name.
  EXPECT_EQ(g->MaterialName, "skin.tga");
  EXPECT_EQ(side.MD3ShaderList, std::vector<std::string>{"0:5:models/x/skin.tga"});
  // Without the signature: the header's name, one animation over all frames.
  EXPECT_FALSE(side.MD3HasSignature);
  EXPECT_EQ(side.MD3HeaderFileName, "models/players/x/upper.md3");
  ASSERT_EQ(h.Actor.Animations.Count(), 1);
  EXPECT_EQ(h.Actor.Animations[0]->Name, "Anim1");
  EXPECT_EQ(h.Actor.Animations[0]->EndFrame(), 1);
}

TEST(Md3File, SignedFilesGiveAnimationsByFrameName) {
  TActorHolder h;
  TMd3Layout s;
  s.HeaderName = Signed("upper.md3");
  s.Frames = {"idle", "idle", "walk", "WALK", "walk", "idle"};
  s.Shaders = {};
  const TVectorFileSideData side = Read(h, MakeMd3(s));
  EXPECT_TRUE(side.MD3HasSignature);
  EXPECT_EQ(side.MD3HeaderFileName, "upper.md3");
  ASSERT_EQ(h.Actor.Animations.Count(), 3);
  const struct {
    const char* Name;
    int32_t Start, End;
  } want[] = {{"idle", 0, 1}, {"walk", 2, 4}, {"idle", 5, 5}};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(h.Actor.Animations[i]->Name, want[i].Name);
    EXPECT_EQ(h.Actor.Animations[i]->StartFrame(), want[i].Start);
    EXPECT_EQ(h.Actor.Animations[i]->EndFrame(), want[i].End);
  }
  // A surface without shaders keeps its own name as material.
  EXPECT_EQ(h.Actor.MeshObjects[0]->FaceGroups[0]->MaterialName, "body");
}

TEST(Md3File, Signature) {
  std::string plain(64, '\0');
  std::memcpy(plain.data(), "Vexmo3D", 7);  // at the start: no zero byte before it
  std::string noZero(64, '\0');
  std::memcpy(noZero.data(), "abVexmo3D", 9);
  std::string name;
  EXPECT_TRUE(MD3HeaderHasSignature(Signed(" a.md3 "), &name));
  EXPECT_EQ(name, "a.md3");
  EXPECT_TRUE(MD3HeaderHasSignature(Signed(""), &name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(MD3HeaderHasSignature(plain));
  EXPECT_FALSE(MD3HeaderHasSignature(noZero));
  EXPECT_FALSE(MD3HeaderHasSignature(std::string(64, '\0')));
}

TEST(Md3File, BrokenFilesAreRefused) {
  std::vector<std::vector<uint8_t>> cases;
  TMd3Layout s;
  s.SurfaceFrames = 2;
  cases.push_back(MakeMd3(s));
  s = TMd3Layout();
  s.Triangle2 = 3;
  cases.push_back(MakeMd3(s));
  auto cut = MakeMd3(TMd3Layout());
  cut.resize(cut.size() - 4);
  cases.push_back(cut);
  auto huge = MakeMd3(TMd3Layout());
  std::memcpy(huge.data() + 84, "\x00\x00\x00\x7f", 4);  // surface count
  cases.push_back(huge);
  auto minX = MakeMd3(TMd3Layout());
  std::memcpy(minX.data() + minX.size() - 24, "\x00\x80", 2);  // x of vertex 0: -32768
  cases.push_back(minX);
  for (size_t i = 0; i < cases.size(); ++i) {
    TActorHolder h;
    EXPECT_THROW(Read(h, cases[i]), EStreamError) << "case " << i;
  }
}

}  // namespace
