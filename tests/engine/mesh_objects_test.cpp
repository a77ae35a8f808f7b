#include "engine/mesh_objects.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base_mesh.h"

namespace {

std::vector<int32_t> Vec(const TIntegerList& l) {
  return l.Data;
}

TEST(MeshObject, TrianglesOfEveryMode) {
  TMeshObject mo;
  for (int i = 0; i < 5; ++i) mo.Vertices.Add(static_cast<float>(i), 0, 0);

  mo.Mode = momTriangles;
  EXPECT_EQ(Vec(mo.ExtractTriangleIndices()), (std::vector<int32_t>{0, 1, 2}));
  mo.Mode = momTriangleStrip;
  EXPECT_EQ(Vec(mo.ExtractTriangleIndices()), (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 2, 3, 4}));
  EXPECT_EQ(mo.TriangleCount(), 3);

  mo.Mode = momFaceGroups;
  auto* fan = mo.FaceGroups.Add<TFGVertexIndexList>();
  fan->Mode = fgmmTriangleFan;
  fan->VertexIndices = {4, 3, 2, 1};
  auto* tri = mo.FaceGroups.Add<TFGVertexNormalTexIndexList>();
  tri->Add(0, 0, 0);
  tri->Add(1, 0, 0);
  tri->Add(2, 0, 0);
  EXPECT_EQ(Vec(mo.ExtractTriangleIndices()), (std::vector<int32_t>{4, 3, 2, 4, 2, 1, 0, 1, 2}));
  EXPECT_EQ(mo.TriangleCount(), 3);

  mo.Clear();
  EXPECT_EQ(mo.FaceGroups.Count(), 0);
  EXPECT_EQ(mo.Vertices.Count(), 0);
  EXPECT_EQ(mo.Mode, momFaceGroups);
}

TEST(MeshObjectList, OwnerChainAndCreation) {
  TGLFreeForm ff;
  auto* a = ff.MeshObjects.Add();
  auto* b = ff.MeshObjects.Add<TSkeletonMeshObject>();
  a->Name = "A";
  EXPECT_EQ(ff.MeshObjects.Count(), 2);
  EXPECT_EQ(b->Owner()->Owner(), &ff);
  EXPECT_EQ(ff.MeshObjects.FindMeshByName("A"), a);
  EXPECT_EQ(ff.MeshObjects.FindMeshByName("a"), nullptr);
  ff.MeshObjects.Remove(a);
  EXPECT_EQ(ff.MeshObjects[0], b);
}

TEST(SkeletonMeshObject, WeightSlotsAndFindOrAdd) {
  TSkeletonMeshObject mo;
  mo.SetBonesPerVertex(2);
  const std::vector<TVertexBoneWeight> w1{{1, 0.5f}, {2, 0.5f}};
  const std::vector<TVertexBoneWeight> w2{{1, 1.0f}};
  EXPECT_EQ(mo.FindOrAdd(w1, {0, 0, 0}, {0, 1, 0}), 0);
  EXPECT_EQ(mo.FindOrAdd(w2, {0, 0, 0}, {0, 1, 0}), 1);  // other bones
  EXPECT_EQ(mo.FindOrAdd(w1, {0, 0, 0}, {0, 0, 1}), 2);  // other normal
  EXPECT_EQ(mo.FindOrAdd(w1, {0, 0, 0}, {0, 1, 0}), 0);
  EXPECT_EQ(mo.Vertices.Count(), 3);
  EXPECT_EQ(mo.VerticeBoneWeightCount(), 3);
  EXPECT_EQ(mo.VerticesBonesWeights(1, 1), (TVertexBoneWeight{0, 0}));

  // Growing the slots keeps the weights and pads with (0, 0).
  mo.SetBonesPerVertex(4);
  EXPECT_EQ(mo.VerticesBonesWeights(0, 1), (TVertexBoneWeight{2, 0.5f}));
  EXPECT_EQ(mo.VerticesBonesWeights(0, 3), (TVertexBoneWeight{0, 0}));
  EXPECT_EQ(mo.AddWeightedBone(7, 1.0f), 3);
  EXPECT_EQ(mo.WeightAt(3, 0), (TVertexBoneWeight{7, 1.0f}));
  EXPECT_THROW(mo.WeightAt(4, 0), std::out_of_range);
  EXPECT_THROW(mo.WeightAt(0, 4), std::out_of_range);
}

TEST(MorphableMeshObject, MorphToAndLerp) {
  TMorphableMeshObject mo;
  auto* a = mo.MorphTargets.Add("a");
  a->Vertices = {{0, 0, 0}, {2, 0, 0}};
  a->Normals = {{1, 0, 0}, {1, 0, 0}};
  auto* b = mo.MorphTargets.Add("b");
  b->Vertices = {{0, 4, 0}, {2, 4, 0}};
  b->Normals = {{0, 1, 0}, {0, 1, 0}};

  mo.MorphTo(1);
  EXPECT_EQ(mo.Vertices[1], (TAffineVector{2, 4, 0}));
  mo.Lerp(0, 1, 0.25f);
  EXPECT_EQ(mo.Vertices[0], (TAffineVector{0, 1, 0}));
  EXPECT_NEAR(mo.Normals[0][0], 0.948683f, 1e-5f);  // normalised blend
  mo.MorphTo(5);                                    // ignored
  EXPECT_EQ(mo.Vertices[0], (TAffineVector{0, 1, 0}));
  EXPECT_EQ(mo.MorphTargets.IndexOfName("b"), 1);
}

}  // namespace
