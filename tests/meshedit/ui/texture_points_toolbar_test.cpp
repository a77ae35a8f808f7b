/*
 * Checks the Clone action of the texture coordinate toolbar in the shown main window, in both of
 * its meanings. With Shift held it exchanges the two texture layers and their materials; without
 * it, the point focused in the list is copied to the end of the layer. The fixture builds a
 * one-mesh document and makes it current before each test, and the tests compare the mesh, the
 * list count and the undo entry afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>

#include "../../main_window_fixture.h"
#include "../trig_test_meshes.h"
#include "app/ui/main_window.h"
#include "common/keyboard_helpers.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/model_state.h"

namespace {

// The textured unit square whose second layer is empty and whose lightmap is "Light".
struct TexturePointsToolBarTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMeshA m = trigfix::Quad();
    m.Textr1[1].clear();
    m.FaceG[0].Material2 = "Light";
    Doc.MeshA1 = {m};
    Doc.MeshCur = 0;
  }
  void SetUp() override {
    TShownMainWindow::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before Form is used.
    if (HasFatalFailure()) return;
    Form->CheckListBox1Click();
  }
  TMeshA& Mesh() { return Doc().MeshA1[0]; }
};

TEST_F(TexturePointsToolBarTest, CloneWithShiftExchangesTheLayers) {
  auto* Bar = Child<QToolBar>("ToolBarTexCoords");
  QAction* Clone = Child<QAction>("ToolButton30");
  ASSERT_TRUE(Bar && Clone);
  EXPECT_TRUE(Bar->actions().contains(Clone));
  {
    const TModifierOverride Shift(Qt::ShiftModifier);
    Clone->trigger();
  }
  QCoreApplication::processEvents();
  // Layer 0 takes one point in exchange for the empty layer, and all corners refer to it by index
  // 0.
  ASSERT_EQ(Mesh().Textr1[0].size(), 1u);
  EXPECT_EQ(Mesh().Textr1[1].size(), 4u);
  for (const TTrigA& t : Mesh().FaceG[0].FgTrig)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(int32_t{t.TexInd[0][c]}, 0);
      EXPECT_EQ(int32_t{t.TexInd[1][c]}, t.Corner(c));
    }
  EXPECT_EQ(Mesh().FaceG[0].Material, "Light");
  EXPECT_EQ(Form->StatusText(3), "Texture coordinates was swaped");
  EXPECT_EQ(Form->MeshLists->TexturePoints.Count(), 1);
  EXPECT_EQ(Form->Undo1->text(),
            QStringLiteral("Undo ") + QLatin1String(TMsEdit::ExchangeTxCoordUndoCaption));
  Form->Undo1->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Mesh().Textr1[0].size(), 4u);
  EXPECT_TRUE(Mesh().Textr1[1].empty());
  EXPECT_EQ(Mesh().FaceG[0].Material, "Mat");
  EXPECT_FALSE(Form->Undo1->isEnabled());
}

TEST_F(TexturePointsToolBarTest, CloneCopiesTheFocusedTexturePoint) {
  // The changed coordinates tell point 2 from the others, so the new point at index 4 is known to
  // be its copy.
  Mesh().Textr1[0][2] = {0.25f, 0.75f, 0};
  Form->MeshLists->TexturePoints.SetItemIndex(2);
  Child<QAction>("ToolButton30")->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(Mesh().Textr1[0].size(), 5u);
  EXPECT_EQ(float{Mesh().Textr1[0][4].U}, 0.25f);
  EXPECT_EQ(float{Mesh().Textr1[0][4].V}, 0.75f);
  EXPECT_EQ(Form->MeshLists->TexturePoints.Count(), 5);
  EXPECT_EQ(Form->Undo1->text(), "Undo Clone Texcture coord");
}

}  // namespace
