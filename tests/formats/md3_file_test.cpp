// The MD3 reader: axes and scale, winding, animations by frame names with the export's
// signature, the header name and shader list, and refused files.

#include "formats/md3_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "format_test_support.h"
#include "quake_test_files.h"

namespace {

using formattest::TActorHolder;
using quakefiles::MakeMd3;
using quakefiles::TMd3Layout;

// One surface "body" of three vertices and one triangle with the shader "models/x/skin.tga"
// (index 5), no tags, frames named Frames; vertex 1 of frame n at (64 + n, 128, 192), vertex 0's
// texture coordinate (0, 0.25).
TMd3Layout Body(const std::vector<std::string>& Frames = {"idle"}) {
  TMd3Layout s;
  s.HeaderName = "models/players/x/upper.md3";
  s.Frames = static_cast<int32_t>(Frames.size());
  s.FrameNames = Frames;
  s.Tags.clear();
  s.Surfaces = {"body"};
  s.Shaders = {"models/x/skin.tga"};
  s.ShaderIndex = 5;
  s.TexCoords = {{0.0f, 0.25f}};
  return s;
}

std::string Signed(const std::string& FileName) {
  std::string field(64, '\0');
  std::memcpy(field.data(), FileName.data(), std::min<size_t>(FileName.size(), 54));
  std::memcpy(field.data() + 56, "Vexmo3D", 7);
  return field;
}

TVectorFileSideData Read(TActorHolder& H, const std::vector<uint8_t>& Bytes) {
  return formattest::ReadModel<TGLMD3VectorFile>(H.Actor, Bytes, "/nowhere/upper.md3");
}

TEST(Md3File, SurfaceIntoMorphMeshInTheEngineAxes) {
  TActorHolder h;
  const TVectorFileSideData side = Read(h, MakeMd3(Body({"a", "b"})));
  ASSERT_EQ(h.Actor.MeshObjects.Count(), 1);
  const auto* m = dynamic_cast<const TMorphableMeshObject*>(h.Actor.MeshObjects[0]);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Name, "body");
  ASSERT_EQ(m->MorphTargets.Count(), 2);
  EXPECT_EQ(m->MorphTargets[1].Name, "body[1]");
  // (64, 128, 192) in 1/64 units becomes (-1, 3, 2).
  EXPECT_EQ(m->MorphTargets[0].Vertices[1], (TAffineVector{-1, 3, 2}));
  EXPECT_EQ(m->Vertices[1], (TAffineVector{-1, 3, 2}));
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
  TMd3Layout s = Body({"idle", "idle", "walk", "WALK", "walk", "idle"});
  s.HeaderName = Signed("upper.md3");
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
  TMd3Layout s = Body();
  s.SurfaceFrameCountField = 2;
  cases.push_back(MakeMd3(s));
  s = Body();
  s.LastCorner = 3;
  cases.push_back(MakeMd3(s));
  auto cut = MakeMd3(Body());
  cut.resize(cut.size() - 4);
  cases.push_back(cut);
  auto huge = MakeMd3(Body());
  std::memcpy(huge.data() + 84, "\x00\x00\x00\x7f", 4);  // surface count
  cases.push_back(huge);
  auto minX = MakeMd3(Body());
  std::memcpy(minX.data() + minX.size() - 24, "\x00\x80", 2);  // x of vertex 0: -32768
  cases.push_back(minX);
  for (size_t i = 0; i < cases.size(); ++i) {
    TActorHolder h;
    EXPECT_THROW(Read(h, cases[i]), EStreamError) << "case " << i;
  }
}

}  // namespace
