// The colliders tab in the shown window: the page is built with the skeleton and its "Enabled"
// box, its controls edit the selected collider, and a middle click on a solid in the viewport
// selects that collider's row.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/options_controller.h"
#include "app/ui/scene_pick_view.h"
#include "app/ui/viewport_input_controller.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/scene_viewer.h"
#include "skeleton/coll_edit.h"
#include "skeleton/ui/collider_page.h"
#include "skeleton/ui/colliders_controller.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"

using namespace fixtures;

namespace {

struct ColliderPageWindow : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.SkelBones = {Bone("Root", 0, -1), Bone("Arm", 1, 0)};
    TSkelAnim Walk = NewSkelAnim("Walk");
    Walk.Frames.assign(1, TAniFrames(2));
    Doc.SkelAnims = {Walk};
    Doc.Mark(TChanges(TChange::Skeleton) | TChange::Animation);
  }
  void PrepareWindow() override { Form->resize(1000, 700); }
  TColliderPage& Page() const { return *Form->Colliders().ColliderPage; }
  void Open() {
    Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    Form->Skeleton().SkeletonPage->CheckBox1->click();
    Form->Colliders().PageControl8->setCurrentWidget(Form->Colliders().ColliderPage);
    Page().CheckBox10->click();
  }
  void SelectCollider(int Row) {
    Page().ListView2->setCurrentItem(Page().ListView2->topLevelItem(Row));
  }
  // Lets the frame clock place the preview.
  bool Placed() {
    Form->EditorHost().KeepFramesRunning();
    return QTest::qWaitFor(
        [this] {
          const auto& S = Form->Colliders().CollEdit1->Solids();
          return S.size() == 2 && S[0].Shown;
        },
        30000);
  }
};

}  // namespace

TEST_F(ColliderPageWindow, ControlsEditTheSelectedColliderAndAClickOnItsSolidSelectsIt) {
  EXPECT_FALSE(Page().ControlsBuilt());
  Open();
  ASSERT_TRUE(Page().ControlsBuilt());
  EXPECT_TRUE(Form->Options().Colliderstransparency1->isVisible());

  Page().Button("ToolButton136")->click();
  ASSERT_EQ(Doc().CollidersList.size(), 1u);
  EXPECT_EQ(Page().ListView1->topLevelItem(0)->text(0), "CollList1");
  Page().Button("ToolButton142")->click();
  Page().Button("ToolButton142")->click();
  ASSERT_EQ(Doc().CollidersList[0].Colliders.size(), 2u);
  ASSERT_EQ(Page().ListView2->topLevelItemCount(), 2);

  // Collider 0 goes on "Root" with radius 2; collider 1 stays on no bone.
  SelectCollider(0);
  ASSERT_EQ(Page().BoneBox->count(), 2);
  Page().BoneBox->setCurrentIndex(0);
  Page().SizeEdit->SetVector({2, 1, 1}, true);
  const TSkelCollider& C0 = Doc().CollidersList[0].Colliders[0];
  EXPECT_EQ(C0.BoneName, "Root");
  EXPECT_EQ(C0.Scale[0], 2);
  EXPECT_TRUE(Page().ListView2->topLevelItem(0)->text(0).endsWith("Root"));
  EXPECT_TRUE(Doc().IsModified());

  // The frame places the solid on its bone; a hidden collider shows the en dash.
  Page().VisibleBox->click();
  EXPECT_TRUE(Page().ListView2->topLevelItem(0)->text(0).startsWith(QChar(0x2013)));
  Page().VisibleBox->click();
  ASSERT_TRUE(Placed());
  EXPECT_FALSE(Form->Colliders().CollEdit1->Solids()[1].Shown);

  TMainScene* S = Form->Scene3D.get();
  S->DCCameraTarget->SetPosition(0, 0, 0);
  S->GLCamera1->SetPosition(0, 0, 12);
  S->Viewer->update();
  QApplication::processEvents();
  SelectCollider(1);
  // Off the grid's lines through the origin, which face the camera edge-on.
  const TAffineVector Sc = Form->ViewportInput().ScenePickView->WorldToScreen({1, 1, 0});
  Form->ViewportInput().SetFocus3DViewer(qRound(Sc[0]),
                                         qRound(static_cast<float>(S->Viewer->height()) - Sc[1]));
  ASSERT_NE(Page().ListView2->currentItem(), nullptr);
  EXPECT_TRUE(Page().ListView2->topLevelItem(0)->isSelected());

  // Leaving the animation page frees the controls and hides the preview.
  Form->PageControl1->setCurrentIndex(0);
  EXPECT_FALSE(Page().ControlsBuilt());
  EXPECT_FALSE(Form->Colliders().CollEdit1->RootVisible());
}
