#include <gtest/gtest.h>

#include <QAction>
#include <QListView>
#include <QTest>
#include <cmath>

#include "../../main_window_fixture.h"
#include "../../vxmfile/vxm_fixtures.h"
#include "app/ui/main_window.h"
#include "common/keyboard_helpers.h"
#include "engine/vector_geometry.h"

namespace {

TProxyItem Placed(const char* Name, const char* Parent, uint8_t Mirror, const TAffineVector& At) {
  TProxyItem i;
  i.Name = Name;
  i.ParentName = Parent;
  i.MeshName = "Post";
  i.Visible = true;
  i.Mirror = Mirror;
  i.Matrix = CreateTranslationMatrix(At);
  return i;
}

// A post (a quad) and a fence placing it plainly, mirrored, as the child of the plain one and
// three times along a spline.
struct ProxyBakeButtonTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMeshA Fence;
    Fence.Name = "Fence";
    Fence.Visible = true;
    Fence.MeshType = mtProxy;
    TProxyItem Rail = Placed("Rail", "", 0, {0, 0, 0});
    Rail.ProxyType = ptSpline;
    Rail.SplineMeshCount = 3;
    Rail.SplineIndent = {1, 0, 0};
    Rail.SplineNodes = {vxmfixtures::SplineNode(0, 1, 0), vxmfixtures::SplineNode(5, 1, 0)};
    Fence.Proxies.Items = {Placed("Left", "", 0, {-2, 0, 0}), Placed("Right", "", 1, {2, 0, 0}),
                           Placed("Top", "left", 0, {0, 3, 0}), Rail};
    Doc.MeshA1 = {vxmfixtures::GridMesh("Post", {1, 1}), Fence};
    Doc.MeshCur = 1;
  }
};

TEST_F(ProxyBakeButtonTest, ShiftInsertBakesEveryKindOfItemInOneUndoStep) {
  ASSERT_EQ(Doc().MeshCur, 1);
  {
    const TModifierOverride Shift(Qt::ShiftModifier);
    Child<QAction>("ToolButton53")->trigger();
  }
  const TMeshA& Fence = Doc().MeshA1[1];
  EXPECT_EQ(Fence.MeshType, mtMesh);
  // Six copies of the post's four points and two triangles.
  EXPECT_EQ(Fence.Points.size(), 24u);
  ASSERT_EQ(Fence.FaceG.size(), 1u);
  EXPECT_EQ(Fence.FaceG[0].FgTrig.size(), 12u);
  // The post's point 1 is (1, 0, z).
  const float z = std::sin(0.3f);
  EXPECT_EQ(Fence.Points[1].Position(), (TAffineVector{-1, 0, z}));   // plain, moved
  EXPECT_EQ(Fence.Points[5].Position(), (TAffineVector{1, 0, z}));    // mirrored in X
  EXPECT_EQ(Fence.Points[9].Position(), (TAffineVector{-1, 3, z}));   // under its parent
  EXPECT_EQ(Child<QListView>("ListView1")->model()->rowCount(), 24);  // the lists follow
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Convert proxy to mesh");
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1[1].MeshType, mtProxy);
  EXPECT_TRUE(Doc().MeshA1[1].Points.empty());
  EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
}

}  // namespace
