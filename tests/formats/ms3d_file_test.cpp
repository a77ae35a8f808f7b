// The MilkShape 3D reader: groups and materials, weights, joints and frames, the frame interval,
// joint rotations, refused files, and the samples.

#include "formats/ms3d_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "format_test_support.h"

namespace {

using formattest::TActorHolder;
using formattest::ModelsDir;

// The two key lists are written with counts of their own, so a test can make them disagree with
// each other or with TotalFrames. The rest values are written ahead of both lists.
struct TMs3dJointLayout {
  std::string Name, Parent;
  TAffineVector RestRotation{}, RestPosition{};
  std::vector<TAffineVector> Rotations, Translations;
};

// The defaults describe a file the reader accepts: two triangles, the first in a group without
// material (index 255), the second in a group using material 0, and no joints. A test changes the
// fields it is about and leaves the rest to MakeMs3d.
struct TMs3dLayout {
  int32_t Version = 4;
  float Fps = 24;
  int32_t TotalFrames = 0;
  // Groups: material index and triangle indices.
  std::vector<std::pair<uint8_t, std::vector<uint16_t>>> Groups = {{255, {0}}, {0, {1}}};
  std::vector<std::string> Textures = {".\\jeep1.jpg"};
  std::vector<TMs3dJointLayout> Joints;
  // False ends the file right after the comments, as files without the extra weights do.
  bool Extras = true;
  // Further bones and weights of vertex 0.
  std::array<uint8_t, 6> Extra0 = {1, 2, 3, 30, 20, 10};
};

// Writes a field of exactly Width bytes. Shorter text is filled up with zero bytes; longer text is
// cut and then has no terminating zero.
void Text(TBinaryWriter& w, const std::string& s, size_t Width) {
  std::string field(Width, '\0');
  std::memcpy(field.data(), s.data(), std::min(s.size(), Width));
  w.WriteChars(field);
}

void Vec(TBinaryWriter& w, const TAffineVector& v) {
  for (float x : v) w.WriteSingle(x);
}

// Four vertices (bone 0), two triangles.
std::vector<uint8_t> MakeMs3d(const TMs3dLayout& S) {
  TBinaryWriter w;
  w.WriteChars("MS3D000000");
  w.WriteInt32(S.Version);
  const TAffineVector verts[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  w.WriteUInt16(4);
  for (const auto& v : verts) {
    // Each vertex takes 15 bytes: this byte, 12 for the position, the bone and one more. The test
    // of broken files counts on that size when it patches a corner.
    w.WriteByte(0);
    Vec(w, v);
    w.WriteByte(0);
    w.WriteByte(1);
  }
  // Both triangles use vertices 0 and 2, while 1 and 3 belong to one triangle each. That makes it
  // visible which corner's normal a shared vertex ends up with.
  const uint16_t tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
  w.WriteUInt16(2);
  for (int n = 0; n < 2; ++n) {
    const auto& t = tris[n];
    w.WriteUInt16(0);
    for (uint16_t i : t) w.WriteUInt16(i);
    // Corner normals that tell the triangle and the vertex apart.
    for (uint16_t i : t) Vec(w, {0, static_cast<float>(n), static_cast<float>(i + 1)});
    // The three s values come first and the three t values after them, not as pairs per corner.
    for (int k = 0; k < 3; ++k) w.WriteSingle(0.5f);
    for (int k = 0; k < 3; ++k) w.WriteSingle(0.25f);
    w.WriteByte(1);
    w.WriteByte(0);
  }
  w.WriteUInt16(static_cast<uint16_t>(S.Groups.size()));
  for (const auto& [material, triangles] : S.Groups) {
    w.WriteByte(0);
    Text(w, "group", 32);
    w.WriteUInt16(static_cast<uint16_t>(triangles.size()));
    for (uint16_t t : triangles) w.WriteUInt16(t);
    w.WriteByte(material);
  }
  w.WriteUInt16(static_cast<uint16_t>(S.Textures.size()));
  for (size_t i = 0; i < S.Textures.size(); ++i) {
    Text(w, "mat" + std::to_string(i), 32);
    for (int c = 0; c < 16; ++c) w.WriteSingle(0.5f);
    // Halfway between two integers, so the expected 12 shows rounding to even; rounding halves up
    // would give 13.
    w.WriteSingle(12.5f);
    w.WriteSingle(0.5f);
    w.WriteByte(0);
    Text(w, S.Textures[i], 128);
    Text(w, "", 128);
  }
  w.WriteSingle(S.Fps);
  w.WriteSingle(0);
  w.WriteInt32(S.TotalFrames);
  w.WriteUInt16(static_cast<uint16_t>(S.Joints.size()));
  for (const TMs3dJointLayout& j : S.Joints) {
    w.WriteByte(0);
    Text(w, j.Name, 32);
    Text(w, j.Parent, 32);
    Vec(w, j.RestRotation);
    Vec(w, j.RestPosition);
    // Both counts stand before both lists, so a reader needs the two of them before it takes the
    // first key.
    w.WriteUInt16(static_cast<uint16_t>(j.Rotations.size()));
    w.WriteUInt16(static_cast<uint16_t>(j.Translations.size()));
    for (const auto& r : j.Rotations) {
      // Every key carries time 0, so only its place in the list tells which frame it belongs to.
      w.WriteSingle(0);
      Vec(w, r);
    }
    for (const auto& t : j.Translations) {
      w.WriteSingle(0);
      Vec(w, t);
    }
  }
  // Comments: none of any kind (20 bytes).
  w.WriteInt32(1);
  for (int i = 0; i < 4; ++i) w.WriteUInt32(0);
  if (S.Extras) {
    w.WriteInt32(2);
    for (int v = 0; v < 4; ++v) {
      // Vertices 1 to 3 get 255 for the three further bones and zero weights. They stay wholly
      // with the bone of their vertex record, which the weight test checks on vertex 1.
      for (int k = 0; k < 6; ++k)
        w.WriteByte(v == 0 ? S.Extra0[static_cast<size_t>(k)] : k < 3 ? 255 : 0);
      // With version 2 of this section each vertex has four more bytes after the bones and
      // weights, 10 in all; leaving them out would shift the records of the following vertices.
      w.WriteUInt32(0);
    }
  }
  return w.Take();
}

void Read(TGLBaseMesh& Holder, const std::vector<uint8_t>& Bytes) {
  formattest::ReadModel<TGLMS3DVectorFile>(Holder, Bytes, "/nowhere/model.ms3d");
}

// An accepted skeleton: two frames with two rotation keys for each joint. The root also has two
// translation keys, but the child has just one, which is enough for a joint with a parent. The
// child spells its parent's name in other case on purpose.
TMs3dLayout TwoJoints() {
  TMs3dLayout s;
  s.TotalFrames = 2;
  s.Joints = {
      {"root", "", {0, 0, 0}, {1, 2, 3}, {{0.1f, 0, 0}, {0.2f, 0, 0}}, {{5, 5, 5}, {6, 6, 6}}},
      {"child", "ROOT", {0, 0.5f, 0}, {0, 1, 0}, {{0, 0, 0.25f}, {0, 0, 0.5f}}, {{1, 0, 0}}}};
  return s;
}

TEST(Ms3dFile, GroupsMaterialsAndNormals) {
  TMs3dLayout s;
  // Index 200 is neither 255 nor one of the three materials, so the third group's triangle is
  // dropped. Triangles 0 and 1 without material and triangle 1 with material 0 remain: three
  // triangles, nine texture coordinates.
  s.Groups = {{255, {0}}, {255, {1}}, {200, {0}}, {0, {1}}};
  s.Textures = {".\\jeep1.jpg", "", "skins/jeep1.png"};
  TGLMaterialLibrary library;
  // Present before the read, so the reader has to reuse this entry; with "mat1" added the library
  // then holds two materials.
  library.Add("jeep1");
  TGLFreeForm form;
  form.MaterialLibrary = &library;
  Read(form, MakeMs3d(s));
  const TMeshObject& m = *form.MeshObjects[0];
  // Both groups without material feed one face group; index 200 feeds none.
  ASSERT_EQ(m.FaceGroups.Count(), 4);
  EXPECT_EQ(m.FaceGroups[0]->MaterialName, "");
  EXPECT_EQ(m.FaceGroups[0]->TriangleCount(), 2);
  // The texture's file name without folder and extension names the library material (enabled
  // now); a material without texture is named after itself; equal texture names share one.
  EXPECT_EQ(m.FaceGroups[1]->MaterialName, "jeep1");
  // Only the group with material 0 counts here. The third material has the same name but keeps a
  // face group of its own, even though no group uses it.
  EXPECT_EQ(m.FaceGroups[1]->TriangleCount(), 1);
  EXPECT_EQ(m.FaceGroups[2]->MaterialName, "mat1");
  EXPECT_EQ(m.FaceGroups[3]->MaterialName, "jeep1");
  EXPECT_EQ(library.Count(), 2);
  const TGLLibMaterial* jeep = library.LibMaterialByName("jeep1");
  EXPECT_TRUE(jeep->Texture.Enabled());
  EXPECT_EQ(jeep->FrontProperties.Shininess(), 12);  // 12.5 rounds to even
  EXPECT_EQ(jeep->BlendingMode, bmTransparency);
  // One texture coordinate per corner; the last corner naming a vertex gives its normal.
  EXPECT_EQ(m.TexCoords.Count(), 2 * 3 + 3);
  // The file's t of 0.25 arrives with its sign turned.
  EXPECT_EQ(m.TexCoords[0], (TAffineVector{0.5f, -0.25f, 0}));
  // Corner normals are (0, triangle, vertex + 1). Vertex 0 gets (0, 0, 1) from triangle 0 and then
  // (0, 1, 1) from triangle 1, which stays; vertex 1 is in triangle 0 alone and keeps (0, 0, 2).
  EXPECT_EQ(m.Normals[0], (TAffineVector{0, 1, 1}));
  EXPECT_EQ(m.Normals[1], (TAffineVector{0, 0, 2}));
  EXPECT_EQ(m.Normals[2], (TAffineVector{0, 1, 3}));
  // No weights, skeleton or animation without an actor.
  EXPECT_EQ(dynamic_cast<const TSkeletonMeshObject*>(&m), nullptr);
  EXPECT_EQ(form.Skeleton.BoneCount(), 0);
}

TEST(Ms3dFile, IntervalFromTheFrameRate) {
  // The interval is 1000 / fps in whole milliseconds, cut off: 1000 / 24 = 41.67 gives 41. A rate
  // of zero or below, or one so high that the interval would be 0, gives 100.
  for (const auto& [fps, interval] : std::vector<std::pair<float, int32_t>>{
           {24, 41}, {30, 33}, {0, 100}, {-5, 100}, {1e9f, 100}}) {
    TMs3dLayout s;
    s.Fps = fps;
    TActorHolder h;
    Read(h.Actor, MakeMs3d(s));
    EXPECT_EQ(h.Actor.Interval, interval) << fps;
  }
}

TEST(Ms3dFile, WeightsBonesFramesAndAnimation) {
  TActorHolder h;
  Read(h.Actor, MakeMs3d(TwoJoints()));
  const auto* m = dynamic_cast<const TSkeletonMeshObject*>(h.Actor.MeshObjects[0]);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->BonesPerVertex(), 4);
  // Vertex 0: bone 0 at 30 %, bone 1 at 20 %, and a third and fourth bone the file lacks
  // (IDs 2 and 3 of two joints), which move nothing.
  EXPECT_EQ(m->VerticesBonesWeights(0, 0), (TVertexBoneWeight{0, 0.3f}));
  EXPECT_EQ(m->VerticesBonesWeights(0, 1), (TVertexBoneWeight{1, 0.2f}));
  EXPECT_EQ(m->VerticesBonesWeights(0, 2), (TVertexBoneWeight{}));
  EXPECT_EQ(m->VerticesBonesWeights(1, 0), (TVertexBoneWeight{0, 1.0f}));

  TSkeleton& sk = h.Actor.Skeleton;
  ASSERT_EQ(sk.BoneCount(), 2);
  EXPECT_EQ(sk.BoneByID(1)->Parent(), sk.BoneByID(0));  // parent names compared without case
  // Frame 0 is the rest pose and the two key frames follow it, so key n is found in frame n + 1.
  ASSERT_EQ(sk.Frames.Count(), 3);
  EXPECT_EQ(sk.Frames[0].Position[0], (TAffineVector{1, 2, 3}));
  // A root takes its translation key as it is; with the rest position added this would be (7, 8,
  // 9).
  EXPECT_EQ(sk.Frames[2].Position[0], (TAffineVector{6, 6, 6}));
  EXPECT_FLOAT_EQ(sk.Frames[2].Rotation[0][0], 0.2f);
  // A child: translation key 0 plus its rest position in every frame, rotations composed.
  EXPECT_EQ(sk.Frames[2].Position[1], (TAffineVector{1, 1, 0}));
  // The key is the first argument and the rest rotation the second. They turn about different axes
  // here, so the order matters.
  const TAffineVector r = ComposeJointRotation({0, 0, 0.5f}, {0, 0.5f, 0});
  EXPECT_EQ(sk.Frames[2].Rotation[1], r);
  ASSERT_EQ(h.Actor.Animations.Count(), 1);
  EXPECT_EQ(h.Actor.Animations[0]->Reference, aarSkeleton);
  EXPECT_EQ(h.Actor.Animations[0]->EndFrame(), 2);
}

TEST(Ms3dFile, FourthWeightIsWhatTheOthersLeave) {
  TMs3dLayout s = TwoJoints();
  // With these two joints the IDs 2 and 3 of vertex 0 exist, so its third and fourth weights
  // count.
  s.Joints.push_back({"b2", "root", {}, {}, {{}, {}}, {{}}});
  s.Joints.push_back({"b3", "root", {}, {}, {{}, {}}, {{}}});
  // The bone of the vertex record takes the first weight, so three weights serve bones 0, 1 and 2
  // with 30, 20 and 10 percent. Bone 3 gets the remaining 100 - 60 = 40.
  s.Extra0 = {1, 2, 3, 30, 20, 10};
  TActorHolder h;
  Read(h.Actor, MakeMs3d(s));
  const auto* m = dynamic_cast<const TSkeletonMeshObject*>(h.Actor.MeshObjects[0]);
  EXPECT_EQ(m->VerticesBonesWeights(0, 2), (TVertexBoneWeight{2, 0.1f}));
  EXPECT_EQ(m->VerticesBonesWeights(0, 3).BoneID, 3);
  EXPECT_FLOAT_EQ(m->VerticesBonesWeights(0, 3).Weight, 0.4f);
}

TEST(Ms3dFile, OlderFilesEndBeforeCommentsOrExtras) {
  TMs3dLayout s = TwoJoints();
  s.Extras = false;
  auto noExtras = MakeMs3d(s);
  auto noComments = noExtras;
  // Takes off the whole comment section, so this file ends right after the last joint.
  noComments.resize(noComments.size() - 20);
  for (const auto* bytes : {&noExtras, &noComments}) {
    TActorHolder h;
    Read(h.Actor, *bytes);
    const auto* m = dynamic_cast<const TSkeletonMeshObject*>(h.Actor.MeshObjects[0]);
    // Without the extra section the vertex follows its own bone with full weight.
    EXPECT_EQ(m->VerticesBonesWeights(0, 0), (TVertexBoneWeight{0, 1.0f}));
    EXPECT_EQ(h.Actor.Skeleton.Frames.Count(), 3);
  }
  // A section that begins must be whole.
  auto cut = noExtras;
  // Leaves 17 of the 20 comment bytes.
  cut.resize(cut.size() - 3);
  TActorHolder h;
  EXPECT_THROW(Read(h.Actor, cut), EReadError);
}

TEST(Ms3dFile, ComposeJointRotation) {
  // K is the key and R the rest rotation. A zero rotation on either side leaves the other
  // unchanged, and angles about one shared axis add up: 0.25 + 0.5 = 0.75.
  const struct {
    TAffineVector K, R, Want;
  } cases[] = {
      {{0, 0, 0}, {0.3f, -0.2f, 0.1f}, {0.3f, -0.2f, 0.1f}},
      {{0.3f, -0.2f, 0.1f}, {0, 0, 0}, {0.3f, -0.2f, 0.1f}},
      {{0.25f, 0, 0}, {0.5f, 0, 0}, {0.75f, 0, 0}},
      {{0, 0, 1}, {0, 0, 0.5f}, {0, 0, 1.5f}},
  };
  for (const auto& c : cases) {
    const TAffineVector got = ComposeJointRotation(c.K, c.R);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.Want[i], 1e-5f);
  }
  // The folder goes, with either kind of slash, and only the last extension: "a.b.tga" becomes
  // "a.b".
  for (const auto& [texture, name] : std::vector<std::pair<std::string, std::string>>{
           {".\\jeep1.jpg", "jeep1"}, {"maps/a.b.tga", "a.b"}, {"plain", "plain"}, {"", ""}})
    EXPECT_EQ(MS3DTextureMaterialName(texture), name) << texture;
}

TEST(Ms3dFile, BrokenFilesAreRefusedAndLeaveNoSkeleton) {
  // Each file is paired with a piece of the message it must be refused with, so a file refused for
  // another reason fails the test.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  TMs3dLayout s = TwoJoints();
  s.Version = 3;
  cases.emplace_back("version 3", MakeMs3d(s));
  s = TwoJoints();
  s.TotalFrames = 5;
  cases.emplace_back("Every frame must be a key frame", MakeMs3d(s));
  s = TwoJoints();
  s.Joints[1].Rotations.pop_back();
  cases.emplace_back("rotation keys", MakeMs3d(s));
  s = TwoJoints();
  // A root needs a translation key for every frame, unlike the child, whose single key is
  // accepted.
  s.Joints[0].Translations.pop_back();
  cases.emplace_back("translation keys", MakeMs3d(s));
  s = TwoJoints();
  // The child now stands before the joint it names as its parent.
  std::swap(s.Joints[0], s.Joints[1]);
  s.Joints[0].Rotations = s.Joints[1].Rotations;
  cases.emplace_back("comes after", MakeMs3d(s));
  s = TMs3dLayout();
  s.Groups = {{255, {7}}};
  cases.emplace_back("names triangle", MakeMs3d(s));
  auto bytes = MakeMs3d(TMs3dLayout());
  // Skips the 14-byte header, the vertex count, four vertices of 15 bytes, the triangle count and
  // the triangle's first two bytes. This is the low byte of the corner, so the index becomes 9.
  bytes[14 + 2 + 15 * 4 + 2 + 2] = 9;  // triangle 0, corner 0: vertex 9 of 4
  cases.emplace_back("names vertex", bytes);
  auto cut = MakeMs3d(TwoJoints());
  // Ends inside the second triangle: the triangles start at byte 78 and take 70 bytes each, so it
  // spans bytes 148 to 217.
  cut.resize(200);
  cases.emplace_back("offset", cut);
  for (const auto& [message, file] : cases) {
    TActorHolder h;
    try {
      Read(h.Actor, file);
      ADD_FAILURE() << "accepted: " << message;
    } catch (const EStreamError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    // A refused file must leave no animation behind, also when the error lies in the joints, after
    // the mesh data.
    EXPECT_TRUE(h.Actor.Animations.Empty()) << message;
  }
}

TEST(Ms3dFile, SamplesRead) {
  const std::string dir = ModelsDir("ms3d");
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no test data";
  for (const auto& [file, triangles] : std::vector<std::pair<std::string, int32_t>>{
           {"twospheres.ms3d", 240}, {"jeep1.ms3d", 2032}}) {
    TActorHolder h;
    h.Library.TexturePaths = dir;
    TGLMS3DVectorFile reader(&h.Actor);
    reader.ResourceName = dir + "/" + file;
    const auto bytes = ReadFileBytes(reader.ResourceName);
    TBinaryReader r(bytes);
    reader.LoadFromStream(r);
    EXPECT_EQ(h.Actor.MeshObjects.TriangleCount(), triangles) << file;
  }
  TActorHolder jeep;
  // Set before the read, because the reader looks for the texture's image while it loads. No
  // ResourceName is given here.
  jeep.Library.TexturePaths = dir;
  TGLMS3DVectorFile reader(&jeep.Actor);
  const auto bytes = ReadFileBytes(dir + "/jeep1.ms3d");
  TBinaryReader r(bytes);
  reader.LoadFromStream(r);
  const TGLLibMaterial* textured = jeep.Library.LibMaterialByName("jeep1");
  ASSERT_NE(textured, nullptr);
  EXPECT_TRUE(textured->Texture.HasImage());
}

}  // namespace
