/*
 * Checks the operations on a mesh's two texture coordinate layers: exchanging them, appending a
 * copy of one coordinate, and giving an empty first layer a coordinate. A shared builder makes a
 * two-triangle mesh from plain rows, and a shared comparison checks a layer against such rows,
 * selection flags included. The swap runs over a table of cases, because its handling of indices
 * depends on how many coordinates each layer holds. The other tests call the functions directly,
 * and the cloning steps build on one another.
 */
#include "model/texture_layers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mesh_fixtures.h"

namespace {

using TTriple = std::array<int32_t, 3>;

struct TLayerRow {
  float U, V;
  uint8_t Selected;
};

// Two face groups with one triangle each: group 0 "A" / "A2", group 1 "B" / "".
TMeshA TwoLayerMesh(const std::vector<TLayerRow>& Layer0, const std::vector<TLayerRow>& Layer1,
                    const std::vector<std::array<TTriple, 2>>& TexInd) {
  // The four points are enough for two triangles sharing an edge; the tests look at the texture
  // data, not at the shape.
  TMeshA m;
  m.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(0, 1, 0),
              fixtures::Point(1, 1, 0)};
  for (const TLayerRow& r : Layer0) m.Textr1[0].push_back({r.U, r.V, r.Selected});
  for (const TLayerRow& r : Layer1) m.Textr1[1].push_back({r.U, r.V, r.Selected});
  m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2)}, "A"));
  m.FaceG.push_back(fixtures::Face({fixtures::Trig(1, 3, 2)}, "B"));
  m.FaceG[0].Material2 = "A2";
  // TexInd may have at most two entries, one for each face group; with an empty list the triangles
  // keep the indices that the fixture gave them.
  for (size_t t = 0; t < TexInd.size(); ++t)
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c)
        m.FaceG[t].FgTrig[0].TexInd[l][c] =
            TexInd[t][static_cast<size_t>(l)][static_cast<size_t>(c)];
  return m;
}

// The size check must come first and be fatal, since the loop indexes Got by the length of Want.
// It ends this helper only, so the calling test goes on.
void ExpectLayer(const TTexturPoints& Got, const std::vector<TLayerRow>& Want, const char* What) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  for (size_t i = 0; i < Want.size(); ++i) {
    EXPECT_EQ(float{Got[i].U}, Want[i].U) << What << " " << i;
    EXPECT_EQ(float{Got[i].V}, Want[i].V) << What << " " << i;
    // The conversion to int makes gtest print the flag as a number instead of a character.
    EXPECT_EQ(int{Got[i].Selected}, int{Want[i].Selected}) << What << " " << i;
  }
}

// There is no expected layer 1, because it must equal the old layer 0 in each case, and the test
// compares it with Layer0 directly.
struct TSwapCase {
  const char* Name;
  std::vector<TLayerRow> Layer0, Layer1;
  std::vector<std::array<TTriple, 2>> Before;  // per triangle: layer-0, layer-1 indices
  std::vector<TLayerRow> Layer0After;
  std::vector<std::array<TTriple, 2>> After;
};

class SwapTextureLayersTest : public ::testing::TestWithParam<TSwapCase> {};

TEST_P(SwapTextureLayersTest, ExchangesLayersIndicesAndMaterials) {
  const TSwapCase& c = GetParam();
  TMeshA m = TwoLayerMesh(c.Layer0, c.Layer1, c.Before);
  ASSERT_TRUE(SwapTextureLayers(m));
  ExpectLayer(m.Textr1[0], c.Layer0After, "layer 0");
  ExpectLayer(m.Textr1[1], c.Layer0, "layer 1");
  // In BothFull, triangle 1 brings the index 7 from layer 1, but the new layer 0 has two
  // coordinates, so 7 becomes 1. Its old layer-0 indices 3, 2, 1 arrive in layer 1 as they were.
  for (size_t t = 0; t < c.After.size(); ++t)
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(int32_t{m.FaceG[t].FgTrig[0].TexInd[l][k]},
                  c.After[t][static_cast<size_t>(l)][static_cast<size_t>(k)])
            << "triangle " << t << " layer " << l << " corner " << k;
  EXPECT_EQ(m.FaceG[0].Material, "A2");
  EXPECT_EQ(m.FaceG[0].Material2, "A");
  EXPECT_EQ(m.FaceG[1].Material, "");
  EXPECT_EQ(m.FaceG[1].Material2, "B");
}

// The closing lambda turns Name into the test's name, so names must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwapTextureLayersTest,
    ::testing::Values(
        // Layer 1 empty: layer 0 becomes the single (0, 0) and every layer-0 index 0.
        TSwapCase{"EmptySecondLayer",
                  {{0.1f, 0.2f, 1}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}},
                  {},
                  {{TTriple{0, 1, 2}, TTriple{-1, -1, -1}}, {TTriple{1, 2, 0}, TTriple{5, 0, -1}}},
                  {{0, 0, 0}},
                  {{TTriple{0, 0, 0}, TTriple{0, 1, 2}}, {TTriple{0, 0, 0}, TTriple{1, 2, 0}}}},
        // Both full: the layers keep their selection, indices change places; a layer-1 index
        // beyond the new layer 0 is clamped, the new layer-1 indices are not.
        TSwapCase{"BothFull",
                  {{0.1f, 0.2f, 1}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}, {0.7f, 0.8f, 1}},
                  {{0.9f, 0.9f, 0}, {0.25f, 0.75f, 1}},
                  {{TTriple{0, 1, 2}, TTriple{1, 0, 1}}, {TTriple{3, 2, 1}, TTriple{0, 7, 1}}},
                  {{0.9f, 0.9f, 0}, {0.25f, 0.75f, 1}},
                  {{TTriple{1, 0, 1}, TTriple{0, 1, 2}}, {TTriple{0, 1, 1}, TTriple{3, 2, 1}}}},
        // Layer-1 "none" (-1) indices become the first coordinate of the new layer 0.
        TSwapCase{"NoneIndices",
                  {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}},
                  {{0.5f, 0.5f, 0}},
                  {{TTriple{0, 1, 0}, TTriple{-1, 0, -1}}, {TTriple{1, 1, 0}, TTriple{-1, -1, -1}}},
                  {{0.5f, 0.5f, 0}},
                  {{TTriple{0, 0, 0}, TTriple{0, 1, 0}}, {TTriple{0, 0, 0}, TTriple{1, 1, 0}}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A refusal must leave the mesh untouched: the swap returns false and the clone returns -1, and
// neither changes the layers or the material.
TEST(TextureLayersTest, ProxyMeshIsRefused) {
  TMeshA m = TwoLayerMesh({{0.1f, 0.2f, 0}}, {}, {});
  m.MeshType = mtProxy;
  EXPECT_FALSE(SwapTextureLayers(m));
  EXPECT_EQ(m.Textr1[0].size(), 1u);
  EXPECT_TRUE(m.Textr1[1].empty());
  EXPECT_EQ(m.FaceG[0].Material, "A");
  EXPECT_EQ(CloneTextureCoordinate(m, 0, 0), -1);
  EXPECT_EQ(m.Textr1[0].size(), 1u);
}

TEST(TextureLayersTest, CloneAppendsACopyOfTheClampedIndex) {
  TMeshA m = TwoLayerMesh({{0.1f, 0.2f, 0}, {0.3f, 0.4f, 1}}, {}, {});
  // Result is the index of the appended coordinate, which is the layer's size before the call. The
  // cases run in order on one mesh, so each starts from the layer that the previous one left
  // behind.
  struct TClone {
    int32_t Layer, Index, Result;
    TLayerRow Added;
  };
  // Index -7 is clamped to 0. Index 99 is clamped to 3, the last entry by then, which is the copy
  // of entry 0 appended one step earlier; hence both add (0.1, 0.2).
  for (const TClone& c : {TClone{0, 1, 2, {0.3f, 0.4f, 1}}, TClone{0, -7, 3, {0.1f, 0.2f, 0}},
                          TClone{0, 99, 4, {0.1f, 0.2f, 0}},
                          // An empty layer gets its first coordinate, selected.
                          TClone{1, 5, 0, {0, 0, 1}}, TClone{1, 0, 1, {0, 0, 1}}}) {
    ASSERT_EQ(CloneTextureCoordinate(m, c.Layer, c.Index), c.Result) << c.Layer << " " << c.Index;
    const TTexturPoints& Tx = m.Textr1[static_cast<size_t>(c.Layer)];
    ASSERT_EQ(Tx.size(), static_cast<size_t>(c.Result) + 1);
    ExpectLayer({Tx.back()}, {c.Added}, "added");
  }
  // Layers other than 0 and 1 are refused with -1.
  EXPECT_EQ(CloneTextureCoordinate(m, 2, 0), -1);
  EXPECT_EQ(CloneTextureCoordinate(m, -1, 0), -1);
}

// The return value tells whether a coordinate was added, so a second call gives false. Unlike the
// one that cloning puts into an empty layer, this coordinate is not selected, and layer 1 stays
// empty.
TEST(TextureLayersTest, OnlyAnEmptyFirstLayerGetsItsCoordinate) {
  TMeshA m;
  EXPECT_TRUE(AddOneTxCoordIfNeedItShort(m));
  ExpectLayer(m.Textr1[0], {{0, 0, 0}}, "first");
  EXPECT_FALSE(AddOneTxCoordIfNeedItShort(m));
  EXPECT_EQ(m.Textr1[0].size(), 1u);
  EXPECT_TRUE(m.Textr1[1].empty());
}

}  // namespace
