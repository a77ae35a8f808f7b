// The main window's deferred work and typed words that show things beside the model: the
// normals as lines, the rebuild of every display and the texture view's points and edges.

#include <gtest/gtest.h>

#include <cmath>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/viewport_objects.h"
#include "meshedit/display_copies.h"

namespace {

struct ViewWordsTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {fixtures::Cube([](int) { return 1u; }), fixtures::Cube([](int) { return 1u; })};
    Doc.MeshA1[1].Name = "Second";
    // Texture coordinates in layer 0; the first triangle uses 0, 1, 2 and is selected, the
    // second uses 2, 3, 0 and is not.
    Doc.MeshA1[0].Textr1[0] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}};
    for (size_t T = 0; T < Doc.MeshA1[0].FaceG[0].FgTrig.size(); ++T) {
      TTrigA& Trig = Doc.MeshA1[0].FaceG[0].FgTrig[T];
      const int32_t First = T == 0 ? 0 : 2;
      for (int C = 0; C < 3; ++C) Trig.TexInd[0][C] = (First + C) % 4;
      Trig.Selected = T == 0 ? 1 : 0;
    }
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  void Type(const char* Word) {
    for (const char* C = Word; *C != 0; ++C) Form->FormKeyPress(QChar(*C), Qt::NoModifier);
  }
};

TEST_F(ViewWordsTest, SnormDrawsTheNormalsAndHnormTakesThemAway) {
  ASSERT_TRUE(Form->EditorHost().TestEnter(true, true));
  TGLLinesInVis& Lines = *Form->Scene3D->DebugLines;
  Type("xsnorm");
  // Two nodes for each corner of the twelve triangles: the point and the point plus its unit
  // normal, along the cube's diagonal there.
  ASSERT_EQ(Lines.Nodes.size(), 72u);
  const TAffineVector P =
      Doc().MeshA1[0].Points[static_cast<size_t>(Doc().MeshA1[0].FaceG[0].FgTrig[0].P0)].Position();
  EXPECT_EQ(Lines.Nodes[0].Position, P);
  for (size_t A = 0; A < 3; ++A)
    EXPECT_NEAR(Lines.Nodes[1].Position[A] - P[A], P[A] / std::sqrt(3.0f), 1e-5f);
  Type("hnorm");
  EXPECT_TRUE(Lines.Nodes.empty());
}

TEST_F(ViewWordsTest, RebuildAllBuildsTheCurrentAndThePassiveDisplays) {
  Form->MeshEditor().DisplayCopies->Clear();
  Form->Loop.Collect(TChange::RebuildAll);
  Form->Loop.Timer1Timer();
  EXPECT_FALSE(Form->Loop.Pending().testFlag(TChange::RebuildAll));
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Current->MeshObjects.Count(), 1);
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Upper->MeshObjects.Count(), 1);
}

TEST_F(ViewWordsTest, TextureRedrawShowsTheSelectedTrianglesCoordinatesAndEdges) {
  TMainScene& Scene = *Form->Scene3D;
  Scene.SetViewMode(true);
  Form->Loop.Collect(TChange::RedrawTexPoints);
  Form->Loop.Timer1Timer();
  // Coordinates 0, 1 and 2 of the selected triangle, 1 selected (red by default).
  ASSERT_EQ(Scene.TexturePointsTx->Positions.Count(), 3);
  EXPECT_EQ(Scene.TexturePointsTx->Positions[1], (TAffineVector{0.5f, -0.5f, 0}));
  EXPECT_EQ(Scene.TexturePointsTx->Colors[1], (TVector{1, 0, 0, 1}));
  EXPECT_EQ(Scene.TexturePointsTx->Colors[0], (TVector{1, 1, 1, 1}));
  EXPECT_EQ(Scene.TextureTrigLines->Nodes.size(), 6u);
  // The 3D display follows on the next tick.
  EXPECT_TRUE(Form->Loop.Pending().testFlag(TChange::RebuildCurrent));
  // The edges alone, after the selection changed.
  Doc().MeshA1[0].FaceG[0].FgTrig[1].Selected = 1;
  Form->Loop.Collect(TChange::RedrawTexTriangles);
  Form->Loop.Timer1Timer();
  EXPECT_EQ(Scene.TextureTrigLines->Nodes.size(), 12u);
  EXPECT_EQ(Scene.TexturePointsTx->Positions.Count(), 3);
}

// While the texture view is hidden its points and edges are not built (on a big model they
// cost seconds); shown, it draws them as the model is then, as if they had been kept up.
TEST_F(ViewWordsTest, TheHiddenTextureViewIsBuiltWhenShown) {
  TMainScene& Scene = *Form->Scene3D;
  ASSERT_FALSE(Scene.TextureEditorMode);
  Form->Loop.Collect(TChange::RedrawTexPoints);
  Form->Loop.Timer1Timer();
  Doc().MeshA1[0].FaceG[0].FgTrig[1].Selected = 1;
  Form->Loop.Collect(TChange::RedrawTexTriangles);
  Form->Loop.Timer1Timer();
  EXPECT_EQ(Scene.TexturePointsTx->Positions.Count(), 0);
  EXPECT_TRUE(Scene.TextureTrigLines->Nodes.empty());

  Form->ViewMenu().Viewtexture1->trigger();
  ASSERT_TRUE(Scene.TextureEditorMode);
  // Both triangles selected: coordinates 0 to 3, 0 and 2 shared; six edges.
  ASSERT_EQ(Scene.TexturePointsTx->Positions.Count(), 4);
  EXPECT_EQ(Scene.TexturePointsTx->Positions[3], (TAffineVector{-0.5f, 0.5f, 0}));
  ASSERT_EQ(Scene.TextureTrigLines->Nodes.size(), 12u);
  EXPECT_EQ(Scene.TextureTrigLines->Nodes[6].Position, (TAffineVector{0.5f, 0.5f, 0}));

  // Shown, it follows every change at once again.
  Doc().MeshA1[0].FaceG[0].FgTrig[0].Selected = 0;
  Form->Loop.Collect(TChange::RedrawTexTriangles);
  Form->Loop.Timer1Timer();
  EXPECT_EQ(Scene.TextureTrigLines->Nodes.size(), 6u);
}

}  // namespace
