#include "engine/mesh_batches.h"

#include <gtest/gtest.h>

#include "engine/mesh_objects.h"
#include "engine/texture_image.h"

namespace {

// A unit quad of four points as two triangles.
void AddQuadPools(TMeshObject& O) {
  for (auto P : {TAffineVector{0, 0, 0}, TAffineVector{1, 0, 0}, TAffineVector{1, 1, 0},
                 TAffineVector{0, 1, 0}}) {
    O.Vertices.Add(P);
    O.Normals.Add({0, 0, 1});
    O.TexCoords.Add({P[0], P[1], 0});
  }
}

TEST(MeshBatches, SharedPoolsAreDrawnAsTheyAre) {
  TMeshObject O;
  O.Mode = momFaceGroups;
  AddQuadPools(O);
  auto* G = O.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
  G->MaterialName = "m";
  G->LightMapIndex = 2;
  for (int C : {0, 1, 2, 0, 2, 3}) G->VertexIndices.Add(C);
  const TMeshBatch B = BuildMeshBatch(O);
  EXPECT_EQ(B.VertexCount, 4);
  EXPECT_EQ(B.Indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(B.Ranges.size(), 1u);
  EXPECT_EQ(B.Ranges[0].MaterialName, "m");
  EXPECT_EQ(B.Ranges[0].LightMapIndex, 2);
  EXPECT_EQ(B.Normals.size(), 12u);
  EXPECT_EQ(B.TexCoords.size(), 8u);
  EXPECT_TRUE(B.LightMapCoords.empty());
}

TEST(MeshBatches, SeparateIndicesMakeOneVertexPerDistinctCorner) {
  TMeshObject O;
  O.Mode = momFaceGroups;
  AddQuadPools(O);
  O.Normals.Add({0, 0, -1});
  O.LightMapTexCoords.Add({0.25f, 0.5f, 0});
  O.LightMapTexCoords.Add({0.75f, 0.5f, 0});
  auto* G = O.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
  // Corner 0 of both triangles has the same indices; corner 2 of the second differs in its
  // normal.
  const int V[6] = {0, 1, 2, 0, 2, 3}, N[6] = {0, 1, 2, 0, 4, 3}, L[6] = {0, 1, 1, 0, 1, 0};
  for (int C = 0; C < 6; ++C) {
    G->Add(V[C], N[C], V[C]);
    G->LightMapIndices.Add(L[C]);
  }
  const TMeshBatch B = BuildMeshBatch(O, true);
  EXPECT_EQ(B.VertexCount, 5);
  EXPECT_EQ(B.Indices, (std::vector<uint32_t>{0, 1, 2, 0, 3, 4}));
  ASSERT_EQ(B.LightMapCoords.size(), 10u);
  EXPECT_FLOAT_EQ(B.LightMapCoords[2], 0.75f);
  // Inverted normals; the fourth vertex uses the extra normal.
  EXPECT_FLOAT_EQ(B.Normals[2], -1);
  EXPECT_FLOAT_EQ(B.Normals[3 * 3 + 2], 1);
}

TEST(MeshBatches, StripsFansAndBadIndices) {
  TMeshObject O;
  O.Mode = momFaceGroups;
  AddQuadPools(O);
  auto* Strip = O.FaceGroups.Add<TFGVertexIndexList>();
  Strip->Mode = fgmmTriangleStrip;
  for (int C : {0, 1, 3, 2}) Strip->Add(C);
  auto* Bad = O.FaceGroups.Add<TFGVertexIndexList>();
  Bad->AddTriangle(0, 1, 9);
  Bad->AddTriangle(1, 2, 3);
  const TMeshBatch B = BuildMeshBatch(O);
  ASSERT_EQ(B.Ranges.size(), 2u);
  EXPECT_EQ(B.Ranges[0].Count, 6);
  EXPECT_EQ(B.Ranges[1].First, 6);
  EXPECT_EQ(B.Ranges[1].Count, 3);
  EXPECT_EQ(B.DroppedTriangles, 1);
  EXPECT_EQ(std::vector<uint32_t>(B.Indices.begin(), B.Indices.begin() + 6),
            (std::vector<uint32_t>{0, 1, 3, 2, 3, 1}));
}

TEST(MeshBatches, PlainTrianglesAndOwnTextureCoordinates) {
  TMeshObject Plain;
  AddQuadPools(Plain);
  Plain.Vertices.Add({5, 5, 5});
  Plain.Vertices.Add({6, 5, 5});
  const TMeshBatch P = BuildMeshBatch(Plain);
  EXPECT_EQ(P.TriangleCount(), 2);
  // Normals no longer match the vertices, so none are drawn.
  EXPECT_TRUE(P.Normals.empty());

  TMeshObject O;
  O.Mode = momFaceGroups;
  AddQuadPools(O);
  auto* G = O.FaceGroups.Add<TFGIndexTexCoordList>();
  G->Add(0, 0.5f, 0.5f);
  G->Add(1, 0.6f, 0.5f);
  G->Add(2, 0.6f, 0.6f);
  const TMeshBatch B = BuildMeshBatch(O);
  EXPECT_EQ(B.VertexCount, 3);
  EXPECT_FLOAT_EQ(B.TexCoords[2], 0.6f);
}

TEST(TextureImage, AlphaModesAndRowOrder) {
  TGLTexture T;
  EXPECT_TRUE(PrepareTextureImage(T).isNull());
  T.Image = QImage(2, 2, QImage::Format_RGB888);
  T.Image.setPixel(0, 0, qRgb(255, 255, 0));
  T.Image.setPixel(1, 0, qRgb(10, 20, 30));
  T.Image.setPixel(0, 1, qRgb(0, 0, 0));
  T.Image.setPixel(1, 1, qRgb(255, 255, 255));
  T.ImageAlpha = tiaTopLeftPointColorTransparent;
  QImage I = PrepareTextureImage(T);
  ASSERT_EQ(I.format(), QImage::Format_RGBA8888);
  // Rows bottom-up: the picture's top row is the last.
  EXPECT_EQ(qAlpha(I.pixel(0, 1)), 0);
  EXPECT_EQ(qAlpha(I.pixel(1, 1)), 255);
  EXPECT_EQ(qRed(I.pixel(1, 1)), 10);
  T.ImageAlpha = tiaSuperBlackTransparent;
  I = PrepareTextureImage(T);
  EXPECT_EQ(qAlpha(I.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(I.pixel(1, 0)), 255);
  T.ImageAlpha = tiaLuminance;
  EXPECT_EQ(qAlpha(PrepareTextureImage(T).pixel(1, 0)), 255);
  T.Image = QImage(64, 32, QImage::Format_RGB888);
  T.Image.fill(Qt::gray);
  EXPECT_EQ(PrepareTextureImage(T, 16).size(), QSize(16, 16));
}

}  // namespace
