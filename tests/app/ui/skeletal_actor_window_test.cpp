// The skeleton page's "Play" and "Stop" in the shown window: the actor plays in place of the
// editable meshes, the menu bar is "Stop" alone and the editing pages are hidden meanwhile.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <numbers>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"

using namespace fixtures;

namespace {

struct TPlayDialogs : IShellDialogs {
  bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
  void ShowMessage(QWidget*, const QString& Text) override { Messages << Text; }
  bool ConfirmWarning(QWidget*, const QString&, const QString& Text) override {
    Warnings << Text;
    return SwitchToLoop;
  }
  QStringList Messages, Warnings;
  bool SwitchToLoop = false;
};

// A triangle whose top point hangs on the second bone of a two-bone chain; animation "Bend"
// turns that bone a quarter about Z in its second frame.
struct SkeletalActorWindow : TShownMainWindowWith<TPlayDialogs> {
  void MakeModel(TDocument& Doc) override {
    TMeshA m;
    m.Name = "Tri";
    m.Visible = true;
    m.Points = {Point(0, 0, 0, 0), Point(1, 0, 0, 0), Point(0, 2, 0, 1)};
    m.FaceG.push_back(Face({Trig(0, 1, 2)}));
    Doc.MeshA1 = {m};
    Doc.SkelBones = {Bone("Root", 0, -1), Bone("Arm", 1, 0)};
    TSkelAnim bend = NewSkelAnim("Bend");
    bend.Interval = 40;
    bend.Frames.assign(2, TAniFrames(2));
    for (auto& f : bend.Frames) f[1].Position = {0, 1, 0};
    bend.Frames[1][1].Rotation = {0, 0, std::numbers::pi_v<float> / 2};
    Doc.SkelAnims = {bend};
    Doc.Mark(TChanges(TChange::Skeleton) | TChange::Animation);
  }
  TSkeletonPage& Page() const { return *Form->Skeleton().SkeletonPage; }
  QStringList MenuTitles() const {
    QStringList Titles;
    for (const QAction* A : Form->menuBar()->actions()) Titles << A->text();
    return Titles;
  }
  bool EditingTabsVisible() const {
    QTabWidget* Pages = Form->PageControl1;
    for (QWidget* W : {Pages->widget(0), Form->TabSheet2, Form->TabSheet3, Form->TabSheet17})
      if (!Pages->isTabVisible(Pages->indexOf(W))) return false;
    return true;
  }
  void ChooseAnimation(int Mode) {
    Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    Page().CheckBox1->click();
    Page().ListBox2->setCurrentRow(0);
    Page().ComboBox1->setCurrentIndex(Mode);
  }
};

}  // namespace

TEST_F(SkeletalActorWindow, PlayShowsTheSkinnedActorAndStopBringsTheEditorBack) {
  ASSERT_NE(Form->Skeleton().GLActor1, nullptr);
  EXPECT_EQ(Page().ListBox2->count(), 1);
  EXPECT_EQ(Page().TreeView1->topLevelItem(0)->text(0), "Bone's root");
  const QStringList Menus = MenuTitles();
  ChooseAnimation(2);
  EXPECT_EQ(Form->Skeleton().GLActor1->Interval, 40);

  Page().Button1->click();
  ASSERT_TRUE(Form->Skeleton().SkelPlaying);
  EXPECT_EQ(MenuTitles(), QStringList{"Stop"});
  EXPECT_EQ(Page().Button1->text(), "Stop");
  EXPECT_FALSE(Page().ListBox2->isEnabled());
  EXPECT_FALSE(Page().CheckBox1->isEnabled());
  EXPECT_FALSE(EditingTabsVisible());
  EXPECT_FALSE(Form->Scene3D->DCModel->Visible);
  EXPECT_TRUE(Form->Skeleton().GLActor1->Visible);
  EXPECT_EQ(Form->Skeleton().GLActor1->MeshObjects.Count(), 1);
  EXPECT_TRUE(Dialogs.Warnings.isEmpty());

  // The frame clock poses the actor; the viewer writes the skinned vertices into the buffers
  // it made once.
  const TAffineVectorList& V = Form->Skeleton().GLActor1->MeshObjects[0]->Vertices;
  EXPECT_TRUE(QTest::qWaitFor([&] { return V[2][0] < -0.1f; }, 30000)) << V[2][0];
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->Skeleton().GLActor1->RefillCount() > 2; }, 30000));
  EXPECT_EQ(Form->Skeleton().GLActor1->UploadCount(), 1u);
  // F5 toggles the lines view whatever the modifiers while the actor plays.
  const bool Wire = Form->Scene3D->WireFrame;
  Form->ViewportInput().FormKeyUp(Qt::Key_F5, Qt::NoModifier);
  EXPECT_NE(Form->Scene3D->WireFrame, Wire);
  Form->ViewportInput().FormKeyUp(Qt::Key_F5, Qt::NoModifier);
  // The texture view is refused while the actor plays.
  Form->ViewMenu().Viewtexture1->setChecked(true);
  Form->ViewMenu().Viewtexture1Click(Form->ViewMenu().Viewtexture1);
  EXPECT_FALSE(Form->EditorHost().TextureViewShown());
  EXPECT_FALSE(Form->ViewMenu().Viewtexture1->isChecked());

  Form->Stop1->trigger();
  EXPECT_FALSE(Form->Skeleton().SkelPlaying);
  EXPECT_EQ(MenuTitles(), Menus);
  EXPECT_EQ(Page().Button1->text(), "Play");
  EXPECT_TRUE(Page().ListBox2->isEnabled());
  EXPECT_TRUE(EditingTabsVisible());
  EXPECT_TRUE(Form->Scene3D->DCModel->Visible);
  EXPECT_FALSE(Form->Skeleton().GLActor1->Visible);
  EXPECT_TRUE(Form->Skeleton().GLActor1->MeshObjects.Empty());
  // The model is as it was.
  EXPECT_EQ(Doc().SkelBones.size(), 2u);
  EXPECT_FLOAT_EQ(Doc().MeshA1[0].Points[2].X, 0);
}

TEST_F(SkeletalActorWindow, PlayNeedsAnAnimationAndAsksAboutModeNone) {
  BeepCounter Beeps;
  Form->PageControl1->setCurrentWidget(Form->TabSheet4);
  Page().CheckBox1->click();
  Page().Button1->click();
  EXPECT_FALSE(Form->Skeleton().SkelPlaying);
  EXPECT_EQ(Beeps.Count, 1);

  Page().ListBox2->setCurrentRow(0);
  Page().ComboBox1->setCurrentIndex(0);
  Page().Button1->click();
  ASSERT_TRUE(Form->Skeleton().SkelPlaying);
  EXPECT_EQ(Dialogs.Warnings, QStringList{"Animation mode is None. Switch it to Loop?"});
  EXPECT_EQ(Page().ComboBox1->currentIndex(), 0);
  EXPECT_EQ(Form->Skeleton().GLActor1->AnimationMode(), aamNone);
  // Shift+F12 tells about an actor that has an end frame but does not play.
  Form->ViewportInput().FormKeyUp(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_EQ(Form->StatusText(2), "End frame = 1");
  EXPECT_EQ(Beeps.Count, 2);
  Page().Button1->click();
  EXPECT_FALSE(Form->Skeleton().SkelPlaying);

  Dialogs.SwitchToLoop = true;
  Page().Button1->click();
  EXPECT_EQ(Page().ComboBox1->currentIndex(), 2);
  EXPECT_EQ(Form->Skeleton().GLActor1->AnimationMode(), aamLoop);
  Page().Button1->click();
}
