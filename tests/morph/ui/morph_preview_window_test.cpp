// The morph page's "Play" and "Stop all" in the shown window: one actor per collection plays in
// place of the editable meshes, the child collection rides on its parent's bone, the editor is
// locked meanwhile and everything comes back as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/morph_preview.h"
#include "app/ui/view_menu_controller.h"
#include "engine/render/camera.h"
#include "meshedit/display_copies.h"
#include "meshedit/native_save_load.h"
#include "morph/morph_records.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/morph_page.h"

using namespace fixtures;

namespace {

// "Legs": a big square facing the camera that slides to the right over the three frames of
// "Walk", and bone "Hip" that rises by 1 per frame; "Torso" hangs on "Hip" with a small square
// and carries "Head" on its bone "Neck", 2 above it.
struct MorphPreviewWindow : TShownMainWindow {
  void MakeModel(TDocument& Doc) override { LegsTorsoHead(Doc); }
  static void LegsTorsoHead(TModelState& Doc) {
    TMorphCol Legs = NewMorphCol("Legs");
    Legs.BonesCount = 1;
    Legs.BonesNames = {{"Hip", "", -1}};
    TMorphAnim Walk = NewMorphAnim("Walk");
    Walk.FramesCount = 3;
    Walk.Interval = 150;
    Legs.Anims = {Walk};
    TMorphCol Torso = NewMorphCol("Torso");
    Torso.ParentName = "Legs";
    Torso.ParentBone = 0;
    Torso.BonesCount = 1;
    Torso.BonesNames = {{"Neck", "", -1}};
    TMorphAnim Twist = NewMorphAnim("Twist");
    Twist.FramesCount = 2;
    Torso.Anims = {Twist};
    TMorphCol Head = NewMorphCol("Head");
    Head.ParentName = "Torso";
    TMorphAnim Nod = NewMorphAnim("Nod");
    Nod.FramesCount = 2;
    Head.Anims = {Nod};
    Doc.MorphCols = {Legs, Torso, Head};
    CheckMorphColBones(Doc.MorphCols);
    for (int K = 0; K < 3; ++K) Doc.MorphCols[0].Anims[0].Bones[0][K][3][1] = float(K);
    for (int K = 0; K < 2; ++K) Doc.MorphCols[1].Anims[0].Bones[0][K][3][1] = 2;
    Doc.MeshA1 = {Square("LegsMesh", "Legs", 1.0f), Square("TorsoMesh", "Torso", 0.2f),
                  Square("HeadMesh", "Head", 0.1f)};
    Doc.MeshCur = 0;
    CheckMeshVertexAnims(Doc.MeshA1, Doc.MorphCols);
    for (int K = 0; K < 3; ++K)
      for (TAffineVector& P : Doc.MeshA1[0].MAnims[0][K]) P[0] += 0.8f * float(K);
  }
  static TMeshA Square(const char* Name, const char* Col, float Size) {
    TMeshA M;
    M.Name = Name;
    M.Visible = true;
    M.Points = {Point(-Size, -Size, 0), Point(Size, -Size, 0), Point(Size, Size, 0),
                Point(-Size, Size, 0)};
    M.Textr1[0].resize(4);
    M.FaceG = {Face({Trig(0, 1, 2), Trig(0, 2, 3)})};
    M.VertexAnim = true;
    M.MorphName = Col;
    return M;
  }
  TMorphPage& Page() const { return *Form->Morph().MorphPage; }
  TMorphPreview& Preview() const { return *Form->Morph().MorphPreview; }
  void Open() {
    Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    Form->PageControl7->setCurrentWidget(Form->TabSheet23);
    ASSERT_NE(Form->Morph().MorphPage, nullptr);
    Form->Morph().RefreshMorphPanel();
    TMainScene& S = *Form->Scene3D;
    S.GLCamera1->SetPosition(0, 0, 6);
    S.DCCameraTarget->SetPosition(0, 0, 0);
  }
  static void Select(QAbstractItemView* View, const QString& Text) {
    QAbstractItemModel* M = View->model();
    const QModelIndexList Found =
        M->match(M->index(0, 0), Qt::DisplayRole, Text, 1, Qt::MatchContains | Qt::MatchRecursive);
    ASSERT_FALSE(Found.isEmpty()) << Text.toStdString();
    View->selectionModel()->setCurrentIndex(Found.first(), QItemSelectionModel::ClearAndSelect);
  }
  QStringList MenuTitles() const {
    QStringList Titles;
    for (const QAction* A : Form->menuBar()->actions()) Titles << A->text();
    return Titles;
  }
  // Visible main tabs and inner animation tabs, and the enabled state of the page's controls.
  std::string LockState() const {
    QString S = VisibleMainAndAnimationTabs(*Form) + "|";
    for (QWidget* W : std::initializer_list<QWidget*>{
             Page().ToolBar16, Page().ToolBar17, Page().ToolBar18, Page().ToolBar19,
             Page().TreeView3, Page().ListView5, Page().PageControl8, Page().TreeView2,
             Page().ListBox3, Page().ComboBox4, Page().Edit8, Page().Button9})
      S += W->isEnabled() ? "1" : "0";
    S += Page().Button10->isVisibleTo(&Page()) ? " stop" : "";
    return S.toStdString();
  }
  TGLBaseSceneObject* Current() const {
    return dynamic_cast<TGLBaseSceneObject*>(Form->MeshEditor().DisplayCopies->Current);
  }
  QImage Picture() const {
    Form->Loop.Timer1Timer();
    return Form->Scene3D->Viewer->grabFramebuffer();
  }
};

}  // namespace

TEST_F(MorphPreviewWindow, PlayLocksTheEditorAndStopAllBringsItBack) {
  Open();
  Select(Page().TreeView2, QStringLiteral("Legs"));
  Select(Page().ListBox3, QStringLiteral("Walk"));
  const QStringList Menus = MenuTitles();
  const std::string Unlocked = LockState();
  EXPECT_EQ(Unlocked,
            "model material primitive animation physics skeleton morph scenario |111111111111");
  const TAffineVector Camera = Form->Scene3D->GLCamera1->Position;
  // The view once it has settled.
  QImage Still;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QImage Now = Picture();
        const bool Settled = Now == Still;
        Still = Now;
        return Settled;
      },
      30000));

  Page().Button9->click();
  ASSERT_TRUE(Preview().Active());
  EXPECT_EQ(MenuTitles(), QStringList{"Stop"});
  EXPECT_EQ(LockState(), "animation morph |000000011111 stop");
  EXPECT_FALSE(Current()->Visible);
  ASSERT_EQ(Preview().Actors().size(), 3u);
  TMorphPreviewActor& Legs = *Preview().ActorObject(0);
  TMorphPreviewActor& Torso = *Preview().ActorObject(1);
  TMorphPreviewActor& Head = *Preview().ActorObject(2);
  EXPECT_EQ(Torso.Parent(), &Legs);
  EXPECT_EQ(Head.Parent(), &Torso);
  EXPECT_EQ(Legs.AnimationMode(), aamLoop);
  EXPECT_EQ(Legs.Interval, 150);

  // The frame clock plays the square to the right and the torso rides up on the hip.
  const QImage First = Picture();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Legs.MeshObjects[0]->Vertices[0][0] > -0.9f; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Torso.Placement[3][1] > 0.1f; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Head.WorldPosition()[1] > 2.1f; }, 30000));
  EXPECT_FLOAT_EQ(Head.Placement[3][1], 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Picture() != First; }, 30000));
  EXPECT_GT(Legs.RefillCount(), 0u);

  // An interval change reaches the running actor at once; the stored mode stays.
  Page().Edit8->setValue(40);
  EXPECT_EQ(Legs.Interval, 40);
  EXPECT_EQ(Doc().MorphCols[0].Anims[0].Interval, 40);
  Page().ComboBox4->setCurrentIndex(1);
  EXPECT_EQ(Legs.AnimationMode(), aamPlayOnce);
  // So it does for the last collection of the tree, whose node comes after "Root".
  Select(Page().TreeView2, QStringLiteral("Head"));
  Select(Page().ListBox3, QStringLiteral("Nod"));
  Page().Edit8->setValue(55);
  EXPECT_EQ(Head.Interval, 55);

  Page().Button10->click();
  EXPECT_FALSE(Preview().Active());
  EXPECT_EQ(MenuTitles(), Menus);
  EXPECT_EQ(LockState(), Unlocked);
  EXPECT_TRUE(Current()->Visible);
  EXPECT_EQ(Form->Scene3D->DCMActor->FindChild("DCMorphActors")->Count(), 0);
  EXPECT_EQ(Form->Scene3D->GLCamera1->Position, Camera);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Picture() == Still; }, 30000));
}

TEST_F(MorphPreviewWindow, StopMenuEndsThePreviewAndNoModeStoresLoop) {
  Open();
  Select(Page().TreeView2, QStringLiteral("Legs"));
  Select(Page().ListBox3, QStringLiteral("Walk"));
  // With no mode chosen an interval edit stores loop, as the actor plays.
  Page().ComboBox4->setCurrentIndex(-1);
  Page().Edit8->setValue(70);
  EXPECT_EQ(Doc().MorphCols[0].Anims[0].Mode, maLoop);
  Page().Button9->click();
  ASSERT_TRUE(Preview().Active());
  EXPECT_EQ(Preview().ActorObject(0)->AnimationMode(), aamLoop);
  EXPECT_EQ(Preview().ActorObject(0)->Interval, 70);
  // The texture view is refused while the actors play.
  Form->ViewMenu().Viewtexture1->setChecked(true);
  Form->ViewMenu().Viewtexture1Click(Form->ViewMenu().Viewtexture1);
  EXPECT_FALSE(Form->EditorHost().TextureViewShown());

  Form->Stop1->trigger();
  EXPECT_FALSE(Preview().Active());
  EXPECT_TRUE(Page().ToolBar16->isEnabled());

  // A request from within the frame step frees the actors at the next deferred tick.
  Page().Button9->click();
  ASSERT_TRUE(Preview().Active());
  Form->Morph().RequestMorphActorsFree();
  EXPECT_TRUE(Preview().Active());
  Form->Loop.Timer1Timer();
  EXPECT_FALSE(Preview().Active());
  EXPECT_TRUE(Page().ToolBar16->isEnabled());

  // A model without collections plays nothing.
  Doc().MorphCols.clear();
  Form->Morph().RefreshMorphPanel();
  Page().Button9->click();
  EXPECT_FALSE(Preview().Active());
  EXPECT_NE(MenuTitles(), QStringList{"Stop"});
}

// The three parts go through the native file and play from it as they were made. With
// VEXMO3D_SAMPLE_DIR set, the file is left there for a trial in the running program.
TEST_F(MorphPreviewWindow, PartsOnTagsPlayFromTheNativeFile) {
  TDocument Made;
  LegsTorsoHead(Made);
  TDocumentData Data;
  TNativeSaveLoad Io(Made);
  Io.Document = &Data;
  const QString Folder = qEnvironmentVariableIsSet("VEXMO3D_SAMPLE_DIR")
                             ? qEnvironmentVariable("VEXMO3D_SAMPLE_DIR")
                             : Launch.path();
  const QString File = QDir(Folder).filePath(QStringLiteral("legs_torso_head.vxm"));
  ASSERT_TRUE(Io.SaveModelFile(File.toStdString(), {})) << Io.ErrorText;

  Doc().MorphCols.clear();
  Doc().MeshA1.clear();
  ASSERT_TRUE(Form->FileCommands().OpenFileCommand(File, false, QString(), false));
  ASSERT_EQ(Doc().MorphCols.size(), 3u);
  Open();
  Select(Page().TreeView2, QStringLiteral("Legs"));
  Select(Page().ListBox3, QStringLiteral("Walk"));
  Page().Button9->click();
  ASSERT_TRUE(Preview().Active());
  ASSERT_EQ(Preview().Actors().size(), 3u);
  TMorphPreviewActor& Head = *Preview().ActorObject(2);
  EXPECT_EQ(Head.Parent(), Preview().ActorObject(1));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Head.WorldPosition()[1] > 2.1f; }, 30000));
  Page().Button10->click();
  EXPECT_FALSE(Preview().Active());
}
