// The Longest Journey's CIR models and ANI animations: the bone tree (parents made first), the
// skinned meshes with their links and materials, the ANI headers of 24 and 20 bytes, key
// interpolation and wrapping, the frames per skeleton bone, the frame interval, and damaged or
// hostile files read in bounds with a message.

#include "formats/cir_ani_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bsp_dff_cir_files.h"
#include "engine/actor.h"
#include "engine/material_library.h"
#include "engine/vector_geometry.h"

namespace {

using namespace gamefiles;

struct TCirRead {
  TGLMaterialLibrary Library;
  TGLActor Actor;
  TVectorFileSideData Side;
  TCirRead() { Actor.MaterialLibrary = &Library; }
  void Read(const std::vector<uint8_t>& Bytes, const std::string& Name) {
    TGLCirVectorFile File(&Actor);
    File.ResourceName = Name;
    TBinaryReader Reader(Bytes);
    Side = File.LoadFromStream(Reader);
  }
  // The parent ID of each bone by ID (-1 for a root).
  std::vector<int32_t> Parents() const {
    std::vector<int32_t> Out(static_cast<size_t>(Actor.Skeleton.BoneCount()), -2);
    for (TSkeletonBone* B : Actor.Skeleton.AllBones())
      if (B->BoneID >= 0 && static_cast<size_t>(B->BoneID) < Out.size())
        Out[static_cast<size_t>(B->BoneID)] = B->Parent() ? B->Parent()->BoneID : -1;
    return Out;
  }
};

TEST(CirFile, BoneTreeHangsEachItemFromItsFirstParent) {
  struct Case {
    const char* What;
    std::vector<TCirItemLayout> Tree;
    std::vector<int32_t> Parents;
  };
  const std::vector<Case> Cases = {
      {"item 3 under item 1", {{"a"}, {"b", {3}}, {"c"}, {"d"}}, {-1, -1, -1, 1}},
      {"parent after its child", {{"a"}, {"b", {0}}, {"c", {1}}}, {1, 2, -1}},
      {"two parents: the first wins", {{"a", {2}}, {"b", {2}}, {"c"}}, {-1, -1, 0}},
      {"own child and outside indices", {{"a", {0, 9, -1}}, {"b", {1}}}, {-1, -1}},
      {"a cycle", {{"a", {1}}, {"b", {0}}}, {1, -1}}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TCirLayout Layout;
    Layout.Tree = C.Tree;
    TCirRead R;
    R.Read(MakeCir(Layout), "m.cir");
    EXPECT_EQ(R.Parents(), C.Parents);
    for (size_t i = 0; i < C.Tree.size(); ++i)
      EXPECT_EQ(R.Actor.Skeleton.BoneByID(static_cast<int32_t>(i))->Name, C.Tree[i].Name);
  }
  // A holder with bones keeps them.
  TCirRead R;
  R.Actor.Skeleton.RootBones.Add(0, "mine");
  R.Read(MakeCir(CirTwoBones()), "m.cir");
  EXPECT_EQ(R.Actor.Skeleton.BoneCount(), 1);
  EXPECT_EQ(R.Actor.Skeleton.BoneByID(0)->Name, "mine");
}

TEST(CirFile, MeshesAreSkinnedToBoneAWithTheWeight) {
  TCirLayout Layout = CirTwoBones();
  Layout.Meshes[0].Vertices[2] = {{0, 1, 0}, {0.25f, 0.75f}, 5, 7, 0.6f};
  TCirRead R;
  R.Read(MakeCir(Layout), "/data/models/april.cir");
  ASSERT_EQ(R.Actor.MeshObjects.Count(), 1);
  auto* Mesh = dynamic_cast<TSkeletonMeshObject*>(R.Actor.MeshObjects[0]);
  ASSERT_NE(Mesh, nullptr);
  ASSERT_EQ(Mesh->Vertices.Count(), 4);
  EXPECT_EQ(Mesh->Vertices[2], (TAffineVector{0, 1, 0}));
  EXPECT_EQ(Mesh->TexCoords[2], (TAffineVector{0.25f, -0.75f, 0}));
  EXPECT_EQ(Mesh->Normals[2], (TAffineVector{0, 0, 1}));
  ASSERT_EQ(Mesh->VerticeBoneWeightCount(), 4);
  EXPECT_EQ(Mesh->VerticesBonesWeights(2, 0), (TVertexBoneWeight{5, 0.6f}));
  ASSERT_EQ(Mesh->FaceGroups.Count(), 1);
  const auto* Group = dynamic_cast<const TFGVertexNormalTexIndexList*>(Mesh->FaceGroups[0]);
  ASSERT_NE(Group, nullptr);
  EXPECT_EQ(Group->MaterialName, "skin");
  EXPECT_EQ(Group->VertexIndices.Count(), 6);
  EXPECT_EQ(Group->TexCoordIndexAt(4), 3);
  const TGLLibMaterial* Skin = R.Library.LibMaterialByName("skin");
  ASSERT_NE(Skin, nullptr);
  EXPECT_EQ(Skin->FrontProperties.Diffuse, (TVector{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(Skin->FrontProperties.Emission, (TVector{0.5f, 0.25f, 1, 1}));
  // A rest frame and an animation over it.
  ASSERT_EQ(R.Actor.Skeleton.Frames.Count(), 1);
  EXPECT_EQ(R.Actor.Skeleton.Frames[0].Name, "/data/models/april.cir1");
  EXPECT_EQ(R.Actor.Skeleton.Frames[0].Position.Count(), 2);
  ASSERT_EQ(R.Actor.Animations.Count(), 1);
  EXPECT_EQ(R.Actor.Animations[0]->Name, "april");
  EXPECT_EQ(R.Actor.Animations[0]->Reference, aarSkeleton);
  EXPECT_TRUE(R.Side.Messages.empty());
}

TEST(CirFile, OddListsAndIndicesAreReported) {
  TCirLayout Layout = CirTwoBones();
  Layout.UnknownCount = 2;
  Layout.Signature = "-SelGroupXX-";
  Layout.Meshes[0].Triangles.push_back({0, 1, 4});
  Layout.Meshes[0].Triangles.push_back({-1, 1, 2});
  Layout.Meshes.push_back({7, {{{0, 0, 0}}}, {}});
  TCirRead R;
  R.Read(MakeCir(Layout), "m.cir");
  EXPECT_EQ(R.Side.Messages,
            (std::vector<std::string>{
                "Error ! UnknownListCount: 2", "Warning! Unknown signature: '-SelGroupXX-'.",
                "Error! 2 triangles name vertices their mesh does not have; they were skipped."}));
  ASSERT_EQ(R.Actor.MeshObjects.Count(), 2);
  EXPECT_EQ(R.Actor.MeshObjects[0]->FaceGroups[0]->TriangleCount(), 2);
  // A material index outside the list gives a group without material.
  EXPECT_EQ(R.Actor.MeshObjects[1]->FaceGroups[0]->MaterialName, "");
}

// A skeleton of Bones bones in a chain, as a CIR file would have left it.
void AddChain(TGLActor& Actor, int32_t Bones) {
  TSkeletonBoneList* List = &Actor.Skeleton.RootBones;
  for (int32_t i = 0; i < Bones; ++i) List = List->Add(i, "b" + std::to_string(i));
  Actor.Skeleton.Frames.Add("rest");
}

TEST(AniFile, KeysAreInterpolatedAndWrappedByTime) {
  TCirAni A;
  const std::vector<uint8_t> Bytes = MakeAni({false, 20, {AniThreeKeys(0)}});
  TBinaryReader Reader(Bytes);
  ASSERT_TRUE(A.LoadAniFromStream(Reader));
  A.PrepareAni();
  EXPECT_EQ(A.MaxKeyTime, 20);
  struct Case {
    int32_t Time;
    TAffineVector Position;
    float ZTurn;  // degrees
  };
  const std::vector<Case> Cases = {{0, {0, 0, 0}, 0},
                                   {5, {5, 0, 0}, 0},
                                   {15, {5, 5, 0}, 45},
                                   {20, {0, 10, 0}, 90},
                                   {25, {5, 0, 0}, 0},
                                   // Before the first key: the last key, towards key 0.
                                   {-5, {0, 10, 0}, 90}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Time);
    const TMatrix M = A.GetBoneMatrix(0, C.Time);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(M[3][k], C.Position[k], 1e-5);
    EXPECT_NEAR(std::atan2(M[0][1], M[0][0]) * 180 / 3.14159265, C.ZTurn, 1e-3);
  }
  // Keys all at time 0: no length to wrap round, and no span to divide by.
  TCirAni Flat;
  const std::vector<uint8_t> FlatBytes =
      MakeAni({false, 0, {{0, {{0, {0, 0, 0, 1}, {1, 0, 0}}, {0, {0, 0, 0, 1}, {2, 0, 0}}}}}});
  TBinaryReader FlatReader(FlatBytes);
  ASSERT_TRUE(Flat.LoadAniFromStream(FlatReader));
  Flat.PrepareAni();
  EXPECT_NEAR(Flat.GetBoneMatrix(0, 5)[3][0], 2, 1e-6);
  EXPECT_EQ(Flat.Messages, std::vector<std::string>{"Error mov1"});
}

TEST(AniFile, HeadersOf24And20BytesAndTheFramesTheyGive) {
  for (bool Short : {false, true}) {
    SCOPED_TRACE(Short ? "20-byte header" : "24-byte header");
    const std::vector<uint8_t> Bytes = MakeAni({Short, 20, {AniThreeKeys(0), AniThreeKeys(1)}});
    // The first bone's ID and key count follow the header.
    int32_t FirstKeys = 0;
    std::memcpy(&FirstKeys, Bytes.data() + (Short ? 24 : 28), 4);
    EXPECT_EQ(FirstKeys, 3);
    TCirRead R;
    AddChain(R.Actor, 2);
    R.Read(Bytes, "walk.ani");
    EXPECT_TRUE(R.Side.Messages.empty());
    const TSkeletonFrameList& Frames = R.Actor.Skeleton.Frames;
    // Three frames after the rest frame, at times 0, 7 and 13.
    ASSERT_EQ(Frames.Count(), 4);
    EXPECT_EQ(Frames[1].Name, "walk.ani1");
    EXPECT_EQ(Frames[3].Name, "walk.ani3");
    EXPECT_EQ(Frames[2].TransformMode, sftRotation);
    EXPECT_NEAR(Frames[2].Position[1][0], 7, 1e-5);
    EXPECT_NEAR(Frames[3].Position[1][0], 7, 1e-4);  // 13: 0.3 of the way from (10, 0) to (0, 10)
    EXPECT_NEAR(Frames[3].Position[1][1], 3, 1e-4);
    EXPECT_NEAR(Frames[3].Rotation[1][2], 0.3f * 3.14159265f / 2, 1e-4);
    ASSERT_EQ(R.Actor.Animations.Count(), 1);
    EXPECT_EQ(R.Actor.Animations[0]->Name, "walk");
    EXPECT_EQ(R.Actor.Animations[0]->StartFrame(), 1);
    EXPECT_EQ(R.Actor.Animations[0]->EndFrame(), 3);
    EXPECT_EQ(R.Side.AniFrameInterval, 10);
  }
}

TEST(AniFile, FramesFollowTheSkeletonAndRoundTimesToEven) {
  struct Case {
    const char* What;
    TAniLayout Layout;
    int32_t SkeletonBones;
    int32_t Frames;
    int32_t Interval;
    std::vector<std::string> Messages;
  };
  const TAniBoneLayout OneKey{2, {{0, {0, 0, 0, 1}, {3, 0, 0}}}};
  const TAniBoneLayout Halves{0, {{0, {0, 0, 0, 1}, {0, 0, 0}}, {5, {0, 0, 0, 1}, {5, 0, 0}}}};
  const std::vector<Case> Cases = {
      {"one key, bone 1 missing",
       {false, 30, {OneKey, {0, {{0}}}}},
       3,
       1,
       100,
       {"Error ! BoneCnt1: 3    CirFile1.Tree.TreeItem: 2"}},
      {"more ANI bones than the skeleton",
       {false, 5, {Halves, AniThreeKeys(1), AniThreeKeys(2)}},
       1,
       3,
       2,
       {"Error! BoneCnt1: 1    CirFile1.Tree.TreeItem: 3"}},
      {"halves to even", {false, 5, {Halves}}, 1, 2, 5, {}},
      {"no keys",
       {false, 5, {{0, {}}}},
       1,
       0,
       0,
       {"Error. No matrix fot bone: 0 .", "Error ! MaxFramesCount: 0."}}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TCirRead R;
    AddChain(R.Actor, C.SkeletonBones);
    R.Read(MakeAni(C.Layout), "a.ani");
    EXPECT_EQ(R.Side.Messages, C.Messages);
    const TSkeletonFrameList& Frames = R.Actor.Skeleton.Frames;
    ASSERT_EQ(Frames.Count(), 1 + C.Frames);
    EXPECT_EQ(R.Side.AniFrameInterval, C.Interval);
    for (int32_t f = 1; f < Frames.Count(); ++f) {
      EXPECT_EQ(Frames[f].Position.Count(), C.SkeletonBones);
      EXPECT_EQ(Frames[f].Rotation.Count(), C.SkeletonBones);
    }
  }
  // One key: one frame in quaternion mode; the bone the file lacks stays at rest.
  TCirRead R;
  AddChain(R.Actor, 3);
  R.Read(MakeAni({false, 30, {{2, {{0, {0, 0, 0, 1}, {3, 0, 0}}}}, {0, {{0}}}}}), "a.ani");
  const TSkeletonFrame& One = R.Actor.Skeleton.Frames[1];
  EXPECT_EQ(One.TransformMode, sftQuaternion);
  EXPECT_EQ(One.Position[2], (TAffineVector{3, 0, 0}));
  EXPECT_EQ(One.Quaternion[1], TQuaternion());
  // Time 2.5 rounds to 2.
  TCirRead H;
  AddChain(H.Actor, 1);
  H.Read(MakeAni({false, 5, {Halves}}), "a.ani");
  EXPECT_NEAR(H.Actor.Skeleton.Frames[2].Position[0][0], 2, 1e-6);
}

TEST(CirAniFile, EveryCutAndHostileCountIsReadInBounds) {
  const std::vector<uint8_t> Cir = MakeCir(CirTwoBones());
  const std::vector<uint8_t> Ani = MakeAni({true, 20, {AniThreeKeys(0), AniThreeKeys(1)}});
  for (const auto& [Bytes, Name] :
       std::vector<std::pair<std::vector<uint8_t>, std::string>>{{Cir, "c.cir"}, {Ani, "c.ani"}}) {
    for (size_t Length = 0; Length < Bytes.size(); ++Length) {
      SCOPED_TRACE(Name + " cut at " + std::to_string(Length));
      TCirRead R;
      AddChain(R.Actor, 2);
      const std::vector<uint8_t> Cut(Bytes.begin(),
                                     Bytes.begin() + static_cast<std::ptrdiff_t>(Length));
      R.Read(Cut, Name);
      EXPECT_FALSE(R.Side.Messages.empty());
    }
  }
  // Counts far beyond the file, at each count of the layouts.
  const auto At = [](std::vector<uint8_t> B, size_t Offset, int32_t V) {
    std::memcpy(B.data() + Offset, &V, 4);
    return B;
  };
  // CIR: material count, first string, unknown list, tree count, child count; ANI: bone count,
  // key count.
  const size_t Tree = 20 + 4 + (4 + 4 + 4 + 4 + 8 + 12) + 4;
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> Hostile = {
      {At(Cir, 20, 0x7FFFFFFF), "c.cir"},       {At(Cir, 24, 0x7FFFFFF0), "c.cir"},
      {At(Cir, Tree - 4, 0x7FFFFFFF), "c.cir"}, {At(Cir, Tree, 0x7FFFFFFF), "c.cir"},
      {At(Cir, Tree + 4 + 8 + 4, -5), "c.cir"}, {At(Ani, 16, 0x7FFFFFFF), "c.ani"},
      {At(Ani, 24, 0x7FFFFFFF), "c.ani"},       {At(Ani, 24, -1), "c.ani"}};
  for (const auto& [Bytes, Name] : Hostile) {
    SCOPED_TRACE(Name);
    TCirRead R;
    AddChain(R.Actor, 2);
    R.Read(Bytes, Name);
    ASSERT_FALSE(R.Side.Messages.empty());
  }
}

}  // namespace
