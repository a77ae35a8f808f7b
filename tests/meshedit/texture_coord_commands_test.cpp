/*
 * Checks the command that clones a texture coordinate or, with Shift held, exchanges the two
 * texture layers of the current mesh. Each test loads quads, runs the command and compares the
 * layers, triangle indices, materials and the coordinate list, then where it applies takes the
 * undo step and compares again. Refusals must leave no undo point.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/texture_layers.h"
#include "trig_test_meshes.h"

namespace {

using trigfix::TrigCommandTest;

class TextureCoordCommandTest : public TrigCommandTest {
 protected:
  // The quad with only layer 0 used: layer 1 holds one point and its indices say "none".
  void LoadLightmapLessQuad() {
    TMeshA m = trigfix::Quad();
    // Unequal layer sizes, 1 against 4, make an exchange visible in the counts.
    m.Textr1[1].resize(1);
    for (TTrigA& t : m.FaceG[0].FgTrig)
      for (int c = 0; c < 3; ++c) t.TexInd[1][c] = -1;
    m.FaceG[0].Material2 = "Light";
    Load({m, trigfix::Quad("Other")});
  }
};

TEST_F(TextureCoordCommandTest, ExchangeIsOneUndoStepThatRestoresNoneIndices) {
  LoadLightmapLessQuad();
  // A copy, because the command changes the mesh that Cur() gives.
  const TMeshA Before = Cur();
  Shift = true;
  Ed.CloneSelectedTxCoords();
  EXPECT_TRUE(Changed(TChanges(TChange::TexturePoints) | TChange::Triangles |
                      TChange::RebuildCurrent | TChange::RebuildPassive));
  EXPECT_EQ(Status[3], "Texture coordinates was swaped");
  EXPECT_EQ(Cur().Textr1[0].size(), 1u);
  EXPECT_EQ(Cur().Textr1[1].size(), 4u);
  EXPECT_EQ(Cur().FaceG[0].Material, "Light");
  // The -1 of layer 1 arrives in layer 0 as 0, while the corner's old index 3 moves to layer 1.
  // The exchange therefore loses information.
  EXPECT_EQ(int32_t{Trigs()[1].TexInd[0][2]}, 0);
  EXPECT_EQ(int32_t{Trigs()[1].TexInd[1][2]}, 3);
  EXPECT_EQ(Lists.TexturePoints.Count(), 1);
  EXPECT_EQ(UndoPoints(), 1u);
  EXPECT_EQ(Undo1.Caption, std::string("Undo ") + TMsEdit::ExchangeTxCoordUndoCaption);

  // A second exchange cannot give the -1 back; the undo step does.
  ASSERT_TRUE(Undo.UndoStep());
  const TMeshA& After = Doc.MeshA1[0];
  ASSERT_EQ(After.Textr1[0].size(), Before.Textr1[0].size());
  ASSERT_EQ(After.Textr1[1].size(), Before.Textr1[1].size());
  EXPECT_EQ(After.FaceG[0].Material, "Mat");
  EXPECT_EQ(After.FaceG[0].Material2, "Light");
  // Goes through both layers of all corners, since the sizes and materials alone would not show a
  // lost -1.
  for (size_t t = 0; t < Before.FaceG[0].FgTrig.size(); ++t)
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(int32_t{After.FaceG[0].FgTrig[t].TexInd[l][c]},
                  int32_t{Before.FaceG[0].FgTrig[t].TexInd[l][c]})
            << t << " " << l << " " << c;
}

TEST_F(TextureCoordCommandTest, CloneCopiesTheFocusedCoordinateOfTheEditedLayer) {
  Doc.TextureCur = 1;
  Cur().Textr1[1][2] = {0.25f, 0.75f, 1};
  // The list has to be filled from layer 1 before a row of it can be focused.
  Ed.UpdateTextureCoord();
  Lists.TexturePoints.SetItemIndex(2);
  Ed.CloneSelectedTxCoords();
  ASSERT_EQ(Cur().Textr1[1].size(), 5u);
  // The copy goes to the end as index 4, so the indices the triangles already hold keep their
  // meaning.
  EXPECT_EQ(float{Cur().Textr1[1][4].U}, 0.25f);
  EXPECT_EQ(float{Cur().Textr1[1][4].V}, 0.75f);
  EXPECT_EQ(Cur().Textr1[0].size(), 4u);
  EXPECT_EQ(Lists.TexturePoints.Count(), 5);
  EXPECT_EQ(UndoPoints(), 1u);
  EXPECT_EQ(Undo1.Caption, "Undo Clone Texcture coord");
  ASSERT_TRUE(Undo.UndoStep());
  EXPECT_EQ(Doc.MeshA1[0].Textr1[1].size(), 4u);
}

TEST_F(TextureCoordCommandTest, ProxyAndMissingMeshAreRefusedWithoutUndoPoint) {
  // Both ways through the command, clone and exchange, must refuse a proxy mesh.
  for (const bool WithShift : {false, true}) {
    TMeshA Proxy = trigfix::Quad();
    Proxy.MeshType = mtProxy;
    Load({Proxy, trigfix::Quad("Other")});
    Shift = WithShift;
    Beeps.Count = 0;
    Ed.CloneSelectedTxCoords();
    EXPECT_EQ(Cur().Textr1[0].size(), 4u) << WithShift;
    EXPECT_EQ(Cur().FaceG[0].Material, "Mat") << WithShift;
    EXPECT_EQ(UndoPoints(), 0u) << WithShift;
    EXPECT_EQ(Beeps.Count, 1) << WithShift;

    // The document's current mesh and the list's row are both cleared, so neither still names a
    // mesh when the exchange is called directly.
    Doc.MeshCur = -1;
    Lists.Meshes.SetItemIndex(-1);
    Ed.ExchangeTxCoord1and2();
    EXPECT_EQ(UndoPoints(), 0u) << WithShift;
  }
}

}  // namespace
