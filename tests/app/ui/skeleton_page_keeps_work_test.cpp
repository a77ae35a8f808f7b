// The skeleton page keeps what the user did: a pose made with the mouse survives the next
// numeric edit, the pose edits stay on after the page refills its bone tree, nothing edits the
// frames an actor plays, and the page's checks and jumps show what they found.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <numbers>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "common/keyboard_helpers.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/transform_entry_panel.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/camera.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_page_controller.h"
#include "skeleton/ui/bone_display_controller.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"

using namespace fixtures;

namespace {

constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;

// Answers Yes and collects the messages.
struct TYesDialogs : SilentDialogs {
  // The file File > Open answers.
  QString OpenName;
  bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
  QString AskOpenFileName(QWidget*, bool, const QString&, const QString&) override {
    return OpenName;
  }
};

// A chain "root" - "upper" - "lower" standing up the Y axis, a triangle whose top point hangs on
// "lower", and the animation "Walk" of three frames.
struct SkeletonPageKeepsWork : TShownMainWindowWith<TYesDialogs> {
  void MakeModel(TDocument& Doc) override {
    TMeshA m;
    m.Name = "Tri";
    m.Visible = true;
    m.Points = {Point(0, 0, 0, 0), Point(1, 0, 0, 1), Point(0, 2, 0, 2)};
    m.FaceG.push_back(Face({Trig(0, 1, 2)}));
    Doc.MeshA1 = {m};
    Doc.MeshCur = 0;
    Doc.SkelBones = {Bone("root", 0, -1), Bone("upper", 1, 0), Bone("lower", 2, 1)};
    TSkelAnim walk = NewSkelAnim("Walk");
    walk.Frames.assign(3, TAniFrames(3));
    for (TAniFrames& f : walk.Frames) f[1].Position = f[2].Position = {0, 1, 0};
    Doc.SkelAnims = {walk};
    Doc.Mark(TChanges(TChange::Skeleton) | TChange::Animation);
  }
  void PrepareWindow() override { Form->resize(1500, 1000); }

  TSkeletonPage& Page() const { return *Form->Skeleton().SkeletonPage; }

  // The "animation" page with the skeleton switched on.
  void Open() {
    Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    Form->PageControl7->setCurrentWidget(Form->TabSheet22);
    ExpectShown(Page().CheckBox1);
    QTest::mouseClick(Page().CheckBox1, Qt::LeftButton);
    ASSERT_TRUE(Page().CheckBox1->isChecked());
  }
  void ClickRow(QListWidget* List, int Row) {
    ExpectShown(List);
    ASSERT_TRUE(List->isEnabled()) << List->objectName().toStdString();
    const QRect R = List->visualItemRect(List->item(Row));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, R.center());
  }
  void ClickBone(int32_t Id) {
    QTreeWidget* Tree = Page().TreeView1;
    ExpectShown(Tree);
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
      if ((*It)->data(0, Qt::UserRole).toInt() == Id) {
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(*It).center());
        return;
      }
    FAIL() << "no node for bone " << Id;
  }
  void ClickButton(QAbstractButton* B, Qt::KeyboardModifiers Keys = {}) {
    ExpectShown(B);
    ASSERT_TRUE(B->isEnabled()) << B->objectName().toStdString();
    const TModifierOverride Held(Keys);
    QTest::mouseClick(B, Qt::LeftButton, Keys);
  }
  // "Walk", frame row 2, bone "lower", as a user picks them.
  void PickLowerInFrame2() {
    Open();
    ClickRow(Page().ListBox2, 0);
    ClickRow(Page().ListView4, 1);
    ClickBone(2);
    ASSERT_EQ(Doc().CurBoneID, 2);
    ASSERT_EQ(Doc().CurFrame, 1);
  }
  // One click on the right arrow of a rotation frame's bar.
  void ClickRightArrow(QScrollBar* Bar) {
    ExpectShown(Bar);
    QTest::mouseClick(Bar, Qt::LeftButton, {}, QPoint(Bar->width() - 4, Bar->height() / 2));
  }
  // A Ctrl drag in the perspective view from A to B, in steps as the mouse sends them.
  void CtrlDrag(Qt::MouseButton Button, QPoint A, QPoint B) {
    TGLSceneViewer* Viewer = Form->Scene3D->Viewer;
    ExpectShown(Viewer);
    const auto Send = [Viewer](QEvent::Type Type, QPoint At, Qt::MouseButton Pressed,
                               Qt::MouseButtons Held) {
      QMouseEvent E(Type, QPointF(At), QPointF(Viewer->mapToGlobal(At)), Pressed, Held,
                    Qt::ControlModifier);
      QApplication::sendEvent(Viewer, &E);
    };
    Send(QEvent::MouseButtonPress, A, Button, Button);
    for (int I = 1; I <= 4; ++I) Send(QEvent::MouseMove, A + (B - A) * I / 4, Qt::NoButton, Button);
    Send(QEvent::MouseButtonRelease, B, Button, Qt::NoButton);
  }
  // What edits the bones or the frames, and what chooses them.
  std::vector<QWidget*> EditingControls() const {
    TSkeletonPage& P = Page();
    return {P.ToolBar10,     P.ToolBar11, P.ToolBar12, P.ListBox2, P.ListView4, P.RadioButton11,
            P.RadioButton12, P.CheckBox1, P.TreeView1, P.RotFr1,   P.AFVEdit3,  P.AllEditPanel14};
  }
  bool PoseEditsOn() const {
    return Page().RotFr1->isEnabled() && Page().AFVEdit3->isEnabled() &&
           Page().AllEditPanel14->isEnabled();
  }
  TAniFrame& Element(size_t Frame, size_t Bone) const {
    return Doc().SkelAnims[0].Frames[Frame][Bone];
  }
};

}  // namespace

TEST_F(SkeletonPageKeepsWork, AMouseTurnStaysThroughTheNextNumericEdit) {
  PickLowerInFrame2();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  // Ctrl + right drag along the top row of the perspective view.
  const int W = Form->Scene3D->Viewer->width();
  CtrlDrag(Qt::RightButton, QPoint(W / 2, 2), QPoint(W / 2 - 40, 2));

  const TAffineVector Turned = Element(1, 2).Rotation;
  ASSERT_GT(VectorLength(Turned), 0.3f);
  EXPECT_EQ(Doc().Undo.Undo1().Caption, "Undo Rotate the bone");
  // The rotation frame shows the turn the drag made.
  for (size_t K = 0; K < 3; ++K) EXPECT_NEAR(Page().RotFr1->Angles[K], Turned[K], 1e-4f) << K;

  // One degree more about Z keeps the rest of the turn.
  ClickRightArrow(Page().RotFr1->ScrollBars[2]);
  const TAffineVector After = Element(1, 2).Rotation;
  EXPECT_NEAR(After[0], Turned[0], 1e-3f);
  EXPECT_NEAR(After[1], Turned[1], 1e-3f);
  EXPECT_NEAR(After[2] * kDegPerRad, std::round(Turned[2] * kDegPerRad) + 1, 0.05f);
  EXPECT_EQ(Element(1, 2).Position, (TAffineVector{0, 1, 0}));
}

TEST_F(SkeletonPageKeepsWork, AMouseMoveStaysThroughTheNextNumericEdit) {
  PickLowerInFrame2();
  const QSize Size = Form->Scene3D->Viewer->size();
  const QPoint A(Size.width() / 3, Size.height() / 3);
  CtrlDrag(Qt::LeftButton, A, A + QPoint(60, 0));
  const TAffineVector Moved = Element(1, 2).Position;
  ASSERT_GT(VectorDistance(Moved, {0, 1, 0}), 0.05f);
  EXPECT_EQ(Page().AFVEdit3->GetVector(), Moved);

  // A turn by the Z arrow right after keeps the bone where the mouse put it.
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  ClickRightArrow(Page().RotFr1->ScrollBars[2]);
  EXPECT_EQ(Element(1, 2).Position, Moved);
  EXPECT_NEAR(Element(1, 2).Rotation[2] * kDegPerRad, 1, 0.05f);
}

// "Rotate all" by the keys of its edits, then one click on a rotation arrow: the arrow turns
// on from the rotated pose instead of writing the pose before the rotation back.
TEST_F(SkeletonPageKeepsWork, RotateAllStaysThroughTheNextNumericEdit) {
  PickLowerInFrame2();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  QWidget* ZEdit = Page().AllEditPanel14->Edits[2];
  ExpectShown(ZEdit);
  QTest::keyClick(ZEdit, Qt::Key_Up);
  const TAffineVector Turned = Element(1, 2).Rotation;
  ASSERT_GT(std::abs(Turned[2] * kDegPerRad), 0.5f);
  EXPECT_EQ(Doc().Undo.Undo1().Caption, "Undo Rotate many bones");
  for (size_t K = 0; K < 3; ++K) EXPECT_NEAR(Page().RotFr1->Angles[K], Turned[K], 1e-4f) << K;

  ClickRightArrow(Page().RotFr1->ScrollBars[2]);
  EXPECT_NEAR(Element(1, 2).Rotation[2] * kDegPerRad, std::round(Turned[2] * kDegPerRad) + 1,
              0.05f);
  // Undo takes the arrow's step back; the frame shows the rotated pose again.
  Form->MeshEditor().Undo1->trigger();
  EXPECT_NEAR(Element(1, 2).Rotation[2], Turned[2], 1e-4f);
  EXPECT_NEAR(Page().RotFr1->Angles[2], Turned[2], 1e-4f);
}

TEST_F(SkeletonPageKeepsWork, PoseEditsStayOnWhenTheTreeIsFilledAgain) {
  PickLowerInFrame2();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  ASSERT_TRUE(PoseEditsOn());
  BeepCounter Beeps;
  // Each numeric step refills the tree through the document's change.
  for (int I = 0; I < 2; ++I) {
    ClickRightArrow(Page().RotFr1->ScrollBars[0]);
    EXPECT_TRUE(PoseEditsOn()) << "rotation step " << I;
  }
  EXPECT_NEAR(Element(1, 2).Rotation[0] * kDegPerRad, 2, 0.05f);
  EXPECT_TRUE(Page().TreeView1->currentItem()->isSelected());
  EXPECT_EQ(Page().TreeView1->currentItem()->data(0, Qt::UserRole).toInt(), 2);
  // "Rotate all" turns the bone at once, without a click on the bone first.
  ExpectShown(Page().AllEditPanel14->Edits[2]);
  QTest::keyClick(Page().AllEditPanel14->Edits[2], Qt::Key_Up);
  EXPECT_GT(std::abs(Element(1, 2).Rotation[2]), 1e-4f);
  EXPECT_EQ(Beeps.Count, 0);

  // "+" in "create" mode adds a bone under "lower"; the frames stay on for "lower".
  ClickButton(Page().RadioButton11);
  ClickButton(Page().Button("ToolButton82"));
  ASSERT_EQ(Doc().SkelBones.size(), 4u);
  EXPECT_TRUE(Page().RotFr1->isEnabled());
  EXPECT_TRUE(Page().AFVEdit3->isEnabled());
  EXPECT_EQ(Beeps.Count, 0);
}

// A model without bones opened over a posed skeleton: the page shows nothing of the old one.
TEST_F(SkeletonPageKeepsWork, OpeningAModelWithoutBonesLeavesNothingOfTheOldSkeleton) {
  PickLowerInFrame2();
  ASSERT_EQ(Page().Label14->text(), "Animation:0 Frame:1");
  ASSERT_EQ(Page().ListView4->count(), 3);
  ASSERT_EQ(Page().AFVEdit3->GetVector(), (TAffineVector{0, 1, 0}));
  QTemporaryDir Files;
  const QString Name = QDir(Files.path()).filePath(QStringLiteral("tri.obj"));
  {
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  }
  Dialogs.OpenName = Name;
  Form->FileCommands().Open1->trigger();
  ASSERT_EQ(Doc().MeshA1.size(), 1u) << Dialogs.Messages.join('\n').toStdString();
  ASSERT_TRUE(Doc().SkelBones.empty());
  ASSERT_TRUE(Doc().SkelAnims.empty());

  Form->PageControl1->setCurrentWidget(Form->TabSheet4);
  Form->PageControl7->setCurrentWidget(Form->TabSheet22);
  EXPECT_EQ(Page().ListBox2->count(), 0);
  EXPECT_EQ(Page().ListView4->count(), 0);
  EXPECT_EQ(Page().Label14->text().toStdString(), "");
  EXPECT_EQ(Page().AFVEdit3->GetVector(), (TAffineVector{0, 0, 0}));
  for (size_t K = 0; K < 3; ++K) EXPECT_EQ(Page().RotFr1->Angles[K], 0.0f) << K;
  EXPECT_FALSE(Page().RotFr1->isEnabled());
  EXPECT_FALSE(Page().AFVEdit3->isEnabled());
}

TEST_F(SkeletonPageKeepsWork, NothingEditsTheFramesWhileTheActorPlays) {
  PickLowerInFrame2();
  ClickButton(Page().Button1);
  ASSERT_TRUE(Form->Skeleton().SkelPlaying);
  TSkeletonPage& P = Page();
  for (QWidget* W : EditingControls())
    EXPECT_FALSE(W->isEnabled()) << W->objectName().toStdString();
  // "Del" of the frames cannot be clicked: the played frames stay.
  QToolButton* Del = P.Button("ToolButton95");
  EXPECT_FALSE(Del->isEnabled());
  QTest::mouseClick(Del, Qt::LeftButton);
  EXPECT_EQ(Doc().SkelAnims[0].Frames.size(), 3u);
  EXPECT_TRUE(P.Button1->isEnabled());

  // Stop: the page is as before play and shows the chosen frame's bones at once.
  Form->Scene3D->Viewer->update();
  ClickButton(P.Button1);
  ASSERT_FALSE(Form->Skeleton().SkelPlaying);
  for (QWidget* W : EditingControls()) EXPECT_TRUE(W->isEnabled()) << W->objectName().toStdString();
  EXPECT_EQ(P.Label14->text(), "Animation:0 Frame:1");
  EXPECT_EQ(Doc().CurFrame, 1);
  EXPECT_TRUE(Form->BoneDisplay().SkelBoneLines->Visible);
  EXPECT_TRUE(Form->BoneDisplay().SkelJointPoints->Visible);
  EXPECT_EQ(Form->BoneDisplay().SkelJointPoints->Positions.Count(), 3);
}

TEST_F(SkeletonPageKeepsWork, AnimateModeHidesTheMeshMarkersAndCreateModeBringsThePointsBack) {
  ASSERT_NE(Form->MeshEditor().GLPoints01, nullptr);
  ASSERT_NE(Form->MeshEditor().GLLinesTrigs, nullptr);
  ASSERT_TRUE(Form->ViewSettings().Pointsvisible1->isChecked());
  Open();
  ClickButton(Page().RadioButton11);
  EXPECT_TRUE(Form->MeshEditor().GLPoints01->Visible);
  EXPECT_FALSE(Form->MeshEditor().GLLinesTrigs->Visible);
  ClickButton(Page().RadioButton12);
  EXPECT_FALSE(Form->MeshEditor().GLPoints01->Visible);
  EXPECT_FALSE(Form->MeshEditor().GLLinesTrigs->Visible);
  // "Points visible" (F6) keeps its check but the bones being posed keep the markers hidden.
  Form->ViewSettings().Pointsvisible1->trigger();
  Form->ViewSettings().Pointsvisible1->trigger();
  EXPECT_FALSE(Form->MeshEditor().GLPoints01->Visible);
  // Away on the model page the mesh editor has them; back on the bones they go again.
  Form->PageControl1->setCurrentWidget(Form->PageControl1->widget(0));
  EXPECT_TRUE(Form->MeshEditor().GLPoints01->Visible);
  EXPECT_TRUE(Form->MeshEditor().GLLinesTrigs->Visible);
  Form->PageControl1->setCurrentWidget(Form->TabSheet4);
  EXPECT_FALSE(Form->MeshEditor().GLPoints01->Visible);
  EXPECT_FALSE(Form->MeshEditor().GLLinesTrigs->Visible);
  // The skeleton switched off gives the mesh editor its markers back.
  QTest::mouseClick(Page().CheckBox1, Qt::LeftButton);
  EXPECT_TRUE(Form->MeshEditor().GLPoints01->Visible);
  EXPECT_TRUE(Form->MeshEditor().GLLinesTrigs->Visible);
}

// The morph page hides the markers; leaving it by either tab bar gives the skeleton's "create"
// mode the same markers: the points, without the triangle edges.
TEST_F(SkeletonPageKeepsWork, TheMarkersAfterTheMorphPageAreTheSameByEitherTabBar) {
  ASSERT_NE(Form->MeshEditor().GLPoints01, nullptr);
  ASSERT_NE(Form->TabSheet23, nullptr);
  Open();
  ClickButton(Page().RadioButton11);
  TGLPointsInVis& Points = *Form->MeshEditor().GLPoints01;
  TGLIndexedLinesInVis& Edges = *Form->MeshEditor().GLLinesTrigs;
  ASSERT_TRUE(Points.Visible);
  for (const bool ByInnerTabs : {true, false}) {
    SCOPED_TRACE(ByInnerTabs ? "skeleton tab" : "model page, then the animation page");
    Form->PageControl7->setCurrentWidget(Form->TabSheet23);
    EXPECT_FALSE(Points.Visible);
    EXPECT_FALSE(Edges.Visible);
    if (ByInnerTabs) {
      Form->PageControl7->setCurrentWidget(Form->TabSheet22);
    } else {
      Form->PageControl1->setCurrentWidget(Form->PageControl1->widget(0));
      Form->PageControl7->setCurrentWidget(Form->TabSheet22);
      Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    }
    EXPECT_TRUE(Points.Visible);
    EXPECT_FALSE(Edges.Visible);
  }
}

TEST_F(SkeletonPageKeepsWork, TheCurveViewTellsWhyItCannotOpen) {
  struct Case {
    const char* Name;
    std::vector<TAniFrames> Frames;
    const char* Status;
  };
  const std::vector<Case> Cases{
      {"one frame", std::vector<TAniFrames>(1, TAniFrames(3)),
       "Error. Frames count must be 2 or more."},
      {"frames without bones", std::vector<TAniFrames>(2),
       "Error. Something wrong in the frame list."},
  };
  Open();
  for (const Case& C : Cases) {
    Doc().SkelAnims[0].Frames = C.Frames;
    Doc().Mark(TChange::Animation);
    Doc().EmitChanges();
    ClickRow(Page().ListBox2, 0);
    Form->SetStatusText(3, {});
    BeepCounter Beeps;
    // A curve view opened over nothing to show is a fault: it is closed and noted.
    bool Opened = false, Looked = false;
    QTimer::singleShot(200, [&] {
      if (QWidget* Modal = QApplication::activeModalWidget()) {
        Opened = true;
        Modal->close();
      }
      Looked = true;
    });
    ClickButton(Page().Button("ToolButton90"), Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Looked; }, 10000)) << C.Name;
    EXPECT_FALSE(Opened) << C.Name;
    EXPECT_EQ(Form->StatusText(3), C.Status) << C.Name;
    EXPECT_EQ(Beeps.Count, 1) << C.Name;
  }
  // No animation left to show.
  Doc().CurAnim = 5;
  Form->SetStatusText(3, {});
  ClickButton(Page().Button("ToolButton90"), Qt::ShiftModifier);
  EXPECT_EQ(Form->StatusText(3), "Error. Select the animation.");
}

TEST_F(SkeletonPageKeepsWork, AMiddlePressOnTypeFliesTheCameraToThePrimitiveBox) {
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  auto* Label9 = Form->findChild<QLabel*>(QStringLiteral("Label9"));
  ExpectShown(Label9);
  Form->Primitives().PrimitivePage->SetPrimitiveEditorPositionScale({5, 0, 2}, {1, 1, 1}, false);
  TMainScene& S = *Form->Scene3D;
  S.DCCameraTarget->SetPosition(0, 0, 0);
  S.GLCamera1->SetPosition(0, 0, 10);
  // A press with a key held is no jump.
  QTest::mousePress(Label9, Qt::MiddleButton, Qt::ShiftModifier);
  EXPECT_FALSE(S.Flight.TargetFlight);
  QTest::mousePress(Label9, Qt::MiddleButton);
  ASSERT_TRUE(S.Flight.TargetFlight);
  EXPECT_EQ(S.Flight.TargetGoal, (TAffineVector{5, 0, 2}));
  EXPECT_EQ(S.Flight.CameraGoal, (TAffineVector{5, 0, 12}));
}

TEST_F(SkeletonPageKeepsWork, UnassigningFromTheBoneFirstGivesTheSkeletonItsReferenceFrame) {
  // A skeleton without animations, as some files bring it.
  Doc().SkelAnims.clear();
  Doc().Mark(TChanges(TChange::Skeleton) | TChange::Animation);
  Doc().EmitChanges();
  Doc().MeshA1[0].Points[2].Selected = 1;
  Open();
  ClickButton(Page().RadioButton11);
  ClickBone(2);
  ClickButton(Page().Button("ToolButton89"), Qt::ShiftModifier);
  EXPECT_EQ(int16_t{Doc().MeshA1[0].Points[2].Bone}, 0);
  ASSERT_EQ(Doc().SkelAnims.size(), 1u);
  ASSERT_EQ(Doc().SkelAnims[0].Frames.size(), 1u);
  EXPECT_EQ(Doc().SkelAnims[0].Frames[0].size(), 3u);
  EXPECT_EQ(Page().ListBox2->count(), 1);
  EXPECT_EQ(Page().TreeView1->currentItem()->data(0, Qt::UserRole).toInt(), 2);
}

TEST_F(SkeletonPageKeepsWork, TheMatrixCheckShowsTheCheckCubeOnTheBone) {
  PickLowerInFrame2();
  for (size_t F = 0; F < 3; ++F) Element(F, 1).Rotation = {0, 0, std::numbers::pi_v<float> / 2};
  ASSERT_NE(Form->BoneDisplay().GLCube1, nullptr);
  EXPECT_FALSE(Form->BoneDisplay().GLCube1->Visible);
  ClickButton(Page().Button3);
  EXPECT_TRUE(Form->BoneDisplay().GLCube1->Visible);
  // "upper" turned a quarter about Z carries "lower" to (-1, 1, 0).
  ExpectNear(Form->BoneDisplay().GLCube1->Position, {-1, 1, 0}, 1e-5f);

  // Shift asks the playing actor's own bone.
  Form->BoneDisplay().GLCube1->Visible = false;
  BeepCounter Beeps;
  ClickButton(Page().Button3, Qt::ShiftModifier);
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_FALSE(Form->BoneDisplay().GLCube1->Visible);
  ClickButton(Page().Button1);
  ASSERT_TRUE(Form->Skeleton().SkelPlaying);
  ClickButton(Page().Button3, Qt::ShiftModifier);
  EXPECT_TRUE(Form->BoneDisplay().GLCube1->Visible);
  ExpectNear(Form->BoneDisplay().GLCube1->Position, {-1, 1, 0}, 1e-4f);
  ClickButton(Page().Button1);
}
