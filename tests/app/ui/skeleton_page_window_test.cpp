// The skeleton page in the shown window: its mode switches the bone and frame controls, its
// buttons run the skeleton editor's commands, and undo brings the page back with the model.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/base_mesh.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"

using namespace fixtures;

namespace {

struct SkeletonPageWindow : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    Doc.SkelBones = {Bone("Root", 0, -1), Bone("Arm", 1, 0)};
    TSkelAnim walk = NewSkelAnim("Walk");
    walk.Frames.assign(3, TAniFrames(2));
    for (size_t f = 0; f < 3; ++f) walk.Frames[f][1].Position = {1, static_cast<float>(f), 0};
    Doc.SkelAnims = {walk};
    Doc.Mark(TChanges(TChange::Skeleton) | TChange::Animation);
  }
  TSkeletonPage& Page() const { return *Form->Skeleton().SkeletonPage; }
  void Open() {
    Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    Page().CheckBox1->click();
  }
  void SelectBone(int32_t Id) {
    for (QTreeWidgetItemIterator it(Page().TreeView1); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toInt() == Id) Page().TreeView1->setCurrentItem(*it);
  }
  int32_t SelectedData() const {
    const QList<QTreeWidgetItem*> items = Page().TreeView1->selectedItems();
    return items.isEmpty() ? -1 : items.first()->data(0, Qt::UserRole).toInt();
  }
  QStringList FrameCaptions() const {
    QStringList out;
    for (int r = 0; r < Page().ListView4->count(); ++r) out << Page().ListView4->item(r)->text();
    return out;
  }
};

// The same bones over a cube whose points are all on the arm: frame f moves them by (0, f, 0).
struct SkeletonPosedMeshWindow : SkeletonPageWindow {
  void MakeModel(TDocument& Doc) override {
    SkeletonPageWindow::MakeModel(Doc);
    TMeshA Cube = fixtures::Cube([](int) { return 1u; });
    for (TPointA& p : Cube.Points) p.Bone = 1;
    Doc.MeshA1 = {Cube};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  // The current mesh's display after the next tick of the deferred updates, against the points
  // moved by Offset.
  void ExpectShownAt(const TAffineVector& Offset) const {
    Form->Loop.Timer1Timer();
    const TGLBaseMesh& Current = *Form->MeshEditor().DisplayCopies->Current;
    ASSERT_EQ(Current.MeshObjects.Count(), 1);
    const std::vector<TAffineVector>& Shown = Current.MeshObjects[0]->Vertices.Data;
    const std::vector<TPointA>& Points = Doc().MeshA1[0].Points;
    ASSERT_EQ(Shown.size(), Points.size());
    for (size_t i = 0; i < Shown.size(); ++i)
      EXPECT_EQ(Shown[i], VectorAdd(Points[i].Position(), Offset)) << "point " << i;
  }
};

}  // namespace

// The frames of the frame list pose the mesh in "animate" mode; "create" mode and the other
// pages show the points as they are.
TEST_F(SkeletonPosedMeshWindow, SteppingFramesInAnimateModePosesTheMesh) {
  Open();
  Page().RadioButton12->click();
  Page().ListBox2->setCurrentRow(0);
  Page().ListView4->setCurrentRow(2);
  {
    SCOPED_TRACE("frame 3");
    ExpectShownAt({0, 2, 0});
  }
  Page().ListView4->setCurrentRow(1);
  {
    SCOPED_TRACE("frame 2");
    ExpectShownAt({0, 1, 0});
  }
  Page().RadioButton11->click();
  {
    SCOPED_TRACE("create mode");
    ExpectShownAt({0, 0, 0});
  }
  Page().RadioButton12->click();
  Page().ListView4->setCurrentRow(2);
  {
    SCOPED_TRACE("animate mode again");
    ExpectShownAt({0, 2, 0});
  }
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  {
    SCOPED_TRACE("another page");
    ExpectShownAt({0, 0, 0});
  }
}

TEST_F(SkeletonPageWindow, CreateModeEditsBonesAndAnimateModeEditsFrames) {
  Open();
  Page().RadioButton11->click();
  EXPECT_TRUE(Page().Button("ToolButton82")->isEnabled());
  EXPECT_FALSE(Page().Button("ToolButton94")->isEnabled());
  EXPECT_FALSE(Page().ListBox2->isEnabled());
  // The weight buttons work on the bones being made.
  EXPECT_TRUE(Page().Button("ToolButton86")->isEnabled());

  SelectBone(1);
  Page().Button("ToolButton82")->click();
  ASSERT_EQ(Doc().SkelBones.size(), 3u);
  EXPECT_EQ(Doc().SkelBones[2].Parent, 1);
  EXPECT_EQ(Doc().Undo.Undo1().Caption, "Undo Add a new bone");

  Page().RadioButton12->click();
  EXPECT_FALSE(Page().Button("ToolButton82")->isEnabled());
  EXPECT_TRUE(Page().Button("ToolButton94")->isEnabled());
  Page().ListBox2->setCurrentRow(0);
  EXPECT_EQ(FrameCaptions(), (QStringList{"1", "2", "3"}));
  Page().ListView4->setCurrentRow(1);
  Page().Button("ToolButton94")->click();
  EXPECT_EQ(FrameCaptions(), (QStringList{"1", "2", "2+", "3"}));
  EXPECT_EQ(Doc().SkelAnims[0].Frames.size(), 4u);

  // Undo restores the frames and the page lists them again; undo again removes the bone.
  Form->Undo1Click();
  EXPECT_EQ(Doc().SkelAnims[0].Frames.size(), 3u);
  EXPECT_EQ(FrameCaptions(), (QStringList{"1", "2", "3"}));
  Form->Undo1Click();
  EXPECT_EQ(Doc().SkelBones.size(), 2u);
  Form->Redo1Click();
  EXPECT_EQ(Doc().SkelBones.size(), 3u);
}

TEST_F(SkeletonPageWindow, NumericPoseEditIsOneUndoStepPerSelection) {
  Open();
  Page().ListBox2->setCurrentRow(0);
  Page().ListView4->setCurrentRow(2);
  SelectBone(1);
  EXPECT_EQ(Doc().CurBoneID, 1);
  EXPECT_EQ(Doc().CurFrame, 2);
  const size_t points = Doc().Undo.UndoItems().size();
  Page().AFVEdit3->SetVector({4, 5, 6}, true);
  Page().AFVEdit3->SetVector({7, 8, 9}, true);
  EXPECT_EQ(Doc().SkelAnims[0].Frames[2][1].Position, (TAffineVector{7, 8, 9}));
  EXPECT_EQ(Doc().Undo.UndoItems().size(), points + 1);
  EXPECT_EQ(Doc().Undo.Undo1().Caption, "Undo Move/rotate a bone");
  Form->Undo1Click();
  EXPECT_EQ(Doc().SkelAnims[0].Frames[2][1].Position, (TAffineVector{1, 2, 0}));
}

// After a delete the pose area shows the bone the tree selects now, not the one that went; with
// the top node selected it shows none, and no bone is current.
TEST_F(SkeletonPageWindow, DeletingABoneShowsThePoseOfTheBoneSelectedNow) {
  Open();
  Page().RadioButton11->click();
  Doc().SkelAnims[0].Frames[0][0].Position = {3, 0, 0};
  SelectBone(1);
  EXPECT_EQ(Page().AFVEdit3->GetVector(), (TAffineVector{1, 0, 0}));
  Page().Button("ToolButton85")->click();
  ASSERT_EQ(Doc().SkelBones.size(), 1u);
  EXPECT_EQ(SelectedData(), 0);
  EXPECT_EQ(Doc().CurBoneID, 0);
  EXPECT_EQ(Page().AFVEdit3->GetVector(), (TAffineVector{3, 0, 0}));

  // A second root bone: after its delete the top node is selected.
  Page().TreeView1->setCurrentItem(Page().TreeView1->topLevelItem(0));
  Page().Button("ToolButton82")->click();
  ASSERT_EQ(Doc().SkelBones.size(), 2u);
  Doc().SkelAnims[0].Frames[0][1].Position = {5, 0, 0};
  SelectBone(1);
  EXPECT_EQ(Page().AFVEdit3->GetVector(), (TAffineVector{5, 0, 0}));
  Page().Button("ToolButton85")->click();
  ASSERT_EQ(Doc().SkelBones.size(), 1u);
  EXPECT_EQ(SelectedData(), -2);
  EXPECT_EQ(Doc().CurBoneID, -1);
  EXPECT_FALSE(Page().AFVEdit3->isEnabled());
  EXPECT_EQ(Page().AFVEdit3->GetVector(), (TAffineVector{0, 0, 0}));
  EXPECT_TRUE(Page().Label14->text().isEmpty());
}
