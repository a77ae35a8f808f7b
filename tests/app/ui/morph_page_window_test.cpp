// The morph page in the shown window: its lists follow the collections, the bone, collider and
// vertex tabs edit the selected frame with one undo point per run of edits and store nothing
// while a field does not read, the collider box follows the edits, and undo brings the page
// back with the model.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "../../main_window_fixture.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_objects.h"
#include "common/ui/calc_edit.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/base_mesh.h"
#include "meshedit/display_copies.h"
#include "meshedit/mouse_drag.h"
#include "morph/morph_records.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/morph_page.h"

namespace {

TMatrix Translation(float X, float Y, float Z) {
  TMatrix M = IdentityHmgMatrix;
  M[3] = {X, Y, Z, 1};
  return M;
}

// Collection "Body": animation "Walk" of three frames, bones Root and Arm (under Root), and a
// member mesh of three points.
struct MorphPageWindow : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMorphCol C = NewMorphCol("Body");
    C.BonesCount = 2;
    C.BonesNames = {{"Root", "", -1}, {"Arm", "Root", -1}};
    TMorphAnim A = NewMorphAnim("Walk");
    A.FramesCount = 3;
    C.Anims.push_back(A);
    Doc.MorphCols = {C};
    CheckMorphColBones(Doc.MorphCols);
    TMeshA M;
    M.Name = "Mesh";
    M.Visible = true;
    M.Points.resize(3);
    M.VertexAnim = true;
    M.MorphName = "Body";
    Doc.MeshA1 = {M};
    Doc.MeshCur = 0;
    CheckMeshVertexAnims(Doc.MeshA1, Doc.MorphCols);
    Doc.MorphCols[0].Anims[0].Bones[0][1] = Translation(0, 5, 0);
  }
  TMorphPage& Page() const { return *Form->Morph().MorphPage; }
  void Open() {
    Form->PageControl1->setCurrentWidget(Form->TabSheet4);
    Form->PageControl7->setCurrentWidget(Form->TabSheet23);
    ASSERT_NE(Form->Morph().MorphPage, nullptr);
    Form->Morph().RefreshMorphPanel();
  }
  // Selects the row (or node, in tree order) whose caption starts with Text.
  static void Select(QAbstractItemView* View, const QString& Text) {
    QAbstractItemModel* M = View->model();
    const QModelIndexList Found = M->match(M->index(0, 0), Qt::DisplayRole, Text, 1,
                                           Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(Found.isEmpty()) << Text.toStdString();
    View->selectionModel()->setCurrentIndex(Found.first(), QItemSelectionModel::ClearAndSelect);
  }
  // Collection, animation, frame 2 and a node of the meshes-and-bones tree.
  void ChooseFrame(const QString& Node) {
    Select(Page().TreeView2, QStringLiteral("Bone 1) Body"));
    Select(Page().ListBox3, QStringLiteral("Walk"));
    Select(Page().ListView5, QStringLiteral("2"));
    Select(Page().TreeView3, Node);
  }
  TMatrix& ArmMatrix(int Frame) const { return Doc().MorphCols[0].Anims[0].Bones[1][Frame]; }
  // One tick of the deferred update with the two morph rows asked for.
  void ServeMorphRows() {
    Doc().Mark(TChanges(TChange::UpdateMorphPoints) | TChange::UpdateMorphBone);
    Form->Loop.Timer1Timer();
  }
  TGLBaseSceneObject* SceneObject(const char* Name) const {
    return Form->Scene3D ? Form->Scene3D->DCModel->FindChild(Name) : nullptr;
  }
};

// The same collection with a second member mesh, "Wing", and a static mesh, "Rock"; frame 2 of
// "Walk" moves each member's points apart from their rest places.
struct MorphPageTwoMembers : MorphPageWindow {
  void MakeModel(TDocument& Doc) override {
    MorphPageWindow::MakeModel(Doc);
    TMeshA Wing = Doc.MeshA1[0];
    Wing.Name = "Wing";
    Wing.Points.resize(2);
    TMeshA Rock;
    Rock.Name = "Rock";
    Rock.Visible = true;
    Rock.Points.resize(1);
    Doc.MeshA1.push_back(Wing);
    Doc.MeshA1.push_back(Rock);
    CheckMeshVertexAnims(Doc.MeshA1, Doc.MorphCols);
    Doc.MeshA1[0].MAnims[0][1] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    Doc.MeshA1[1].MAnims[0][1] = {{0, 4, 0}, {0, 5, 0}};
    // A face group, so that the mesh editor's selection commands take the model.
    Doc.MeshA1[0].FaceG.resize(1);
    Doc.FaceCur = 0;
  }
  // A Shift drag with the left button across the whole 3D view.
  void DragAcrossTheView() {
    QWidget* Viewer = Form->Scene3D->Viewer;
    ASSERT_TRUE(Viewer->isVisible() && !Viewer->rect().isEmpty());
    const QPoint A(2, 2), B = Viewer->rect().bottomRight() - QPoint(2, 2);
    const auto Send = [Viewer](QEvent::Type Type, QPoint At, Qt::MouseButton Button,
                               Qt::MouseButtons Held) {
      QMouseEvent E(Type, QPointF(At), QPointF(Viewer->mapToGlobal(At)), Button, Held,
                    Qt::ShiftModifier);
      QApplication::sendEvent(Viewer, &E);
    };
    Send(QEvent::MouseButtonPress, A, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, B, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, B, Qt::LeftButton, Qt::NoButton);
  }
  // Clicks the row (or node) whose caption starts with Text, as a user does.
  void ClickRow(QAbstractItemView* View, const QString& Text) {
    QAbstractItemModel* M = View->model();
    const QModelIndexList Found = M->match(M->index(0, 0), Qt::DisplayRole, Text, 1,
                                           Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(Found.isEmpty()) << Text.toStdString();
    View->scrollTo(Found.first());
    const QRect Row = View->visualRect(Found.first());
    ASSERT_TRUE(View->isVisible() && !Row.isEmpty()) << Text.toStdString();
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, Row.center());
    ASSERT_EQ(View->currentIndex(), Found.first()) << Text.toStdString();
  }
  std::vector<TAffineVector> ShownPoints() const {
    const auto* P = dynamic_cast<const TGLPointsInVis*>(SceneObject("MorphPoints"));
    return P != nullptr && P->Visible ? P->Positions.Data : std::vector<TAffineVector>{};
  }
};

}  // namespace

TEST_F(MorphPageTwoMembers, TheChosenFrameShowsItsPointsBeforeAMemberIsChosen) {
  Open();
  ClickRow(Page().TreeView2, QStringLiteral("Bone 1) Body"));
  ClickRow(Page().ListBox3, QStringLiteral("Walk"));
  ClickRow(Page().ListView5, QStringLiteral("2"));
  Form->Loop.Timer1Timer();
  // No member is chosen: the meshes' displays stay empty, and the frame's points of every member
  // show in mesh order; the static mesh has none.
  ASSERT_EQ(Page().TreeView3->currentIndex().data().toString(), QStringLiteral("Meshes and bones"));
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Current->MeshObjects.Count(), 0);
  EXPECT_EQ(ShownPoints(),
            (std::vector<TAffineVector>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 5, 0}}));
  // They are a view only: a drag across them, in triangle and in point selection, selects
  // nothing and leaves no undo step.
  Form->Scene3D->DCCameraTarget->SetPosition(0, 0, 0);
  Form->Scene3D->GLCamera1->SetPosition(0, 0, 30);
  const int32_t Before = Doc().Undo.UndoPos();
  auto* Bar = Child<QToolBar>("ToolBar3");
  ASSERT_NE(Bar, nullptr);
  for (const char* Switch : {"ToolButton60", "ToolButton72"}) {
    SCOPED_TRACE(Switch);
    auto* Button = qobject_cast<QToolButton*>(Bar->widgetForAction(Child<QAction>(Switch)));
    ASSERT_TRUE(Button != nullptr && Button->isVisible() && !Button->geometry().isEmpty());
    QTest::mouseClick(Button, Qt::LeftButton);
    DragAcrossTheView();
    EXPECT_FALSE(Form->EditorHost().MorphFrameSelected());
    EXPECT_TRUE(Doc().MorphSel.empty());
    EXPECT_EQ(Doc().Undo.UndoPos(), Before);
    EXPECT_FALSE(Doc().IsModified());
  }

  // A member chosen: the model shows it in that frame, and its points alone.
  ClickRow(Page().TreeView3, QStringLiteral("2 mesh) Wing"));
  Form->Loop.Timer1Timer();
  EXPECT_EQ(ShownPoints(), (std::vector<TAffineVector>{{0, 4, 0}, {0, 5, 0}}));
  EXPECT_TRUE(Form->EditorHost().MorphFrameSelected());
  EXPECT_EQ(Form->MeshEditor().DisplayCopies->Current->MeshObjects.Count(), 1);
  int32_t Mesh = -1, Anim = -1, Frame = -1;
  ASSERT_TRUE(Form->EditorHost().MorphShownFrame(Mesh, Anim, Frame));
  EXPECT_EQ(Mesh, 1);
  EXPECT_EQ(Frame, 1);
  // Now the same drag selects the member's points.
  DragAcrossTheView();
  EXPECT_EQ(Doc().MorphSel, (TMorphSel{true, true}));
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 1);

  // "Points visible" off hides them.
  Form->ViewSettings().Pointsvisible1->trigger();
  EXPECT_TRUE(ShownPoints().empty());
}

TEST_F(MorphPageWindow, ListsFollowTheCollectionsAndTheMoveButtonsStayOff) {
  Open();
  EXPECT_EQ(Page().TreeView2->model()->rowCount(), 1);  // "Root"
  ChooseFrame(QStringLiteral("2 bone) Arm"));
  EXPECT_EQ(Page().ListBox3->model()->rowCount(), 1);
  EXPECT_EQ(Page().ListView5->model()->rowCount(), 3);
  EXPECT_FALSE(Page().ToolButton164->isEnabled());
  EXPECT_FALSE(Page().ToolButton165->isEnabled());
  EXPECT_EQ(Page().ComboBox4->currentText(), QStringLiteral("Loop"));
  EXPECT_EQ(Page().Edit8->value(), 1000);
}

TEST_F(MorphPageWindow, BoneTabStoresScaleAndPositionAsOneUndoStep) {
  Open();
  ChooseFrame(QStringLiteral("2 bone) Arm"));
  const int32_t Before = Doc().Undo.UndoPos();
  Page().AFVEdit9->SetVector({2, 1, 1}, true);
  Page().AFVEdit5->SetVector({1, 2, 3}, true);
  EXPECT_EQ(ArmMatrix(1)[0], (TVector{2, 0, 0, 0}));
  EXPECT_EQ(ArmMatrix(1)[3], (TVector{1, 2, 3, 1}));
  EXPECT_EQ(ArmMatrix(0), IdentityHmgMatrix);
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 1);

  // Shown again, the edits give back what was typed; the gizmo sits on Root's frame.
  Page().AFVEdit5->SetVector({0, 0, 0}, false);
  ServeMorphRows();
  EXPECT_EQ(Page().AFVEdit5->GetVector(), (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Page().AFVEdit9->GetVector(), (TAffineVector{2, 1, 1}));
  const TGLBaseSceneObject* Gizmo = SceneObject("MorphBoneGizmo");
  ASSERT_NE(Gizmo, nullptr);
  EXPECT_TRUE(Gizmo->Visible);
  EXPECT_EQ(Gizmo->LocalMatrix()[3], (TVector{1, 7, 3, 1}));

  // A field that does not read stores nothing.
  Page().AFVEdit5->Edits[0]->setText(QStringLiteral("1+"));
  EXPECT_EQ(ArmMatrix(1)[3], (TVector{1, 2, 3, 1}));
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 1);

  // One undo takes the whole run back, and the page keeps its selection.
  Form->Undo1Click();
  EXPECT_EQ(ArmMatrix(1), IdentityHmgMatrix);
  EXPECT_EQ(Page().ListView5->currentIndex().row(), 1);
  EXPECT_EQ(Page().TreeView2->currentIndex().data().toString().left(11),
            QStringLiteral("Bone 1) Bod"));
}

TEST_F(MorphPageWindow, ColliderTabPlacesTheBoxAndRefusesUnreadableFields) {
  Open();
  ChooseFrame(QStringLiteral("1 mesh) Mesh"));
  Page().PageControl8->setCurrentWidget(Page().TabCollider);
  const int32_t Before = Doc().Undo.UndoPos();
  Page().AFVEdit7->SetVector({-1, 0, -1}, true);
  Page().AFVEdit8->SetVector({1, 2, 1}, true);
  Page().AFVEdit6->SetVector({0, 0, 5}, true);
  Page().Edit9->setText(QStringLiteral("Hit"));
  const TMorphColl& K = Doc().MorphCols[0].Anims[0].Colliders[1];
  EXPECT_EQ(K.BoxMin, (TAffineVector{-1, 0, -1}));
  EXPECT_EQ(K.BoxMax, (TAffineVector{1, 2, 1}));
  EXPECT_EQ(K.Position, (TAffineVector{0, 0, 5}));
  EXPECT_EQ(Doc().MorphCols[0].ColliderName, "Hit");
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 1);
  const TGLBaseSceneObject* Box = SceneObject("MorphColliderBox");
  ASSERT_NE(Box, nullptr);
  EXPECT_TRUE(Box->Visible);
  EXPECT_EQ(Box->Scale, (TAffineVector{2, 2, 2}));
  EXPECT_EQ(Box->Position, (TAffineVector{0, 1, 5}));
  // Another tab hides the collider.
  Page().PageControl8->setCurrentWidget(Page().TabPoints);
  EXPECT_FALSE(Box->Visible);
  Page().PageControl8->setCurrentWidget(Page().TabCollider);

  Page().RxCalcEdit3->setText(QStringLiteral("2*"));
  EXPECT_TRUE(Page().RxCalcEdit3->InvalidMark());
  EXPECT_EQ(K.Radius, 0.0f);
  Page().RxCalcEdit3->setText(QStringLiteral("2*3"));
  EXPECT_EQ(K.Radius, 6.0f);
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 1);

  // Another frame is another run of edits.
  Select(Page().ListView5, QStringLiteral("3"));
  Page().RxCalcEdit3->setText(QStringLiteral("4"));
  EXPECT_EQ(Doc().MorphCols[0].Anims[0].Colliders[2].Radius, 4.0f);
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 2);
}

TEST_F(MorphPageWindow, PointsTabEditsTheOneSelectedVertexOfTheShownFrame) {
  Open();
  ChooseFrame(QStringLiteral("1 mesh) Mesh"));
  Page().PageControl8->setCurrentWidget(Page().TabPoints);
  Doc().MorphSel = {false, true, false};
  ServeMorphRows();
  ASSERT_FALSE(Page().AFVEdit10->isHidden());
  const int32_t Before = Doc().Undo.UndoPos();
  Page().AFVEdit10->SetVector({4, 5, 6}, true);
  EXPECT_EQ(Doc().MeshA1[0].MAnims[0][1][1], (TAffineVector{4, 5, 6}));
  EXPECT_EQ(Doc().MeshA1[0].MAnims[0][0][1], (TAffineVector{0, 0, 0}));
  EXPECT_EQ(Doc().Undo.UndoPos(), Before + 1);

  // Two selected: the edit is hidden and writes nothing.
  Doc().MorphSel = {true, true, false};
  ServeMorphRows();
  EXPECT_TRUE(Page().AFVEdit10->isHidden());
  Page().AFVEdit10->SetVector({9, 9, 9}, true);
  EXPECT_EQ(Doc().MeshA1[0].MAnims[0][1][1], (TAffineVector{4, 5, 6}));
  EXPECT_EQ(Doc().MeshA1[0].MAnims[0][1][0], (TAffineVector{0, 0, 0}));

  // The static meshes switch asks for the other meshes' display.
  Page().CheckBox14->setChecked(true);
  EXPECT_TRUE(Form->EditorHost().ShowStaticMeshes());
}

TEST_F(MorphPageWindow, PageModeFollowsThePagesAndOpenOfNothingClearsTheViews) {
  Open();
  ChooseFrame(QStringLiteral("1 mesh) Mesh"));
  ServeMorphRows();
  EXPECT_FALSE(Form->EditorHost().MorphModeMismatch());
  int32_t Mesh = -1, Anim = -1, Frame = -1;
  ASSERT_TRUE(Form->EditorHost().MorphShownFrame(Mesh, Anim, Frame));
  EXPECT_EQ(Mesh, 0);
  EXPECT_EQ(Frame, 1);
  std::vector<TAffineVector> Picks;
  EXPECT_TRUE(Form->EditorHost().MorphPickPositions(Picks));
  EXPECT_EQ(Picks.size(), 3u);
  // A drag's steps: each starts from where the last one stored the vertex, before any redraw.
  TMorphDragTarget Target;
  ASSERT_TRUE(Form->EditorHost().MorphDragTarget(false, Target));
  Target.Store(2, {1, 1, 1});
  ASSERT_TRUE(Form->EditorHost().MorphDragTarget(false, Target));
  EXPECT_EQ(Target.Positions[2], (TAffineVector{1, 1, 1}));
  EXPECT_EQ(Doc().MeshA1[0].MAnims[0][1][2], (TAffineVector{1, 1, 1}));

  Form->PageControl7->setCurrentWidget(Form->TabSheet22);
  EXPECT_FALSE(Form->EditorHost().MorphModeMismatch());
  EXPECT_FALSE(Form->EditorHost().MorphFrameSelected());

  Form->PageControl7->setCurrentWidget(Form->TabSheet23);
  Form->FileCommands().New1Click();
  EXPECT_EQ(Page().TreeView2->model()->rowCount(), 1);
  EXPECT_EQ(Page().ListBox3->model()->rowCount(), 0);
  EXPECT_EQ(Page().ListView5->model()->rowCount(), 0);
}

TEST_F(MorphPageWindow, AnotherModelOpenedLeavesNoBoneValuesInTheBoneTab) {
  Open();
  TMatrix Arm = Translation(-9, 20, 4);
  Arm[0] = {3, 0, 0, 0};
  ArmMatrix(1) = Arm;
  ChooseFrame(QStringLiteral("2 bone) Arm"));
  ServeMorphRows();
  ASSERT_EQ(Page().AFVEdit5->GetVector(), (TAffineVector{-9, 20, 4}));
  ASSERT_EQ(Page().AFVEdit9->GetVector(), (TAffineVector{3, 1, 1}));

  // A model without collections: no bone is selected, so the tab shows the neutral matrix.
  const QString File = QDir(Launch.path()).filePath(QStringLiteral("tri.obj"));
  {
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  }
  ASSERT_TRUE(Form->FileCommands().OpenFileCommand(File, false, QString(), false));
  Form->Loop.Timer1Timer();
  EXPECT_EQ(Page().AFVEdit5->GetVector(), (TAffineVector{0, 0, 0}));
  EXPECT_EQ(Page().AFVEdit9->GetVector(), (TAffineVector{1, 1, 1}));
  EXPECT_TRUE(Doc().MorphCols.empty());
}
