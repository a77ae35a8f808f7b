// The physics page in the shown window: a click in the viewport picks a preview solid, the
// highlight ends on the frames after half a second, a middle click flies the focus to the
// solid, mesh changes reach the geoms' links, Newton mode lays capsules along X, and the
// description survives a save and an open of the native file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/basic_shapes.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "skeleton/phys_edit.h"
#include "skeleton/ui/physics_controller.h"
#include "skeleton/ui/physics_page.h"
#include "skeleton/ui/physics_preview_objects.h"

namespace {

struct PhysicsWindow : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    // Every corner of the cubes names texture point 0: each gets that one point, as a model
    // read from a file would, so that the model can be saved however the window was painted.
    TMeshA Hull = fixtures::Cube([](int) { return 0u; });
    Hull.Name = "Hull";
    Hull.Textr1[0].resize(1);
    TMeshA Mast = fixtures::Cube([](int) { return 0u; });
    Mast.Name = "Mast";
    Mast.Textr1[0].resize(1);
    for (TPointA& P : Mast.Points) P.Y -= 10;
    Doc.MeshA1 = {Hull, Mast};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  void PrepareWindow() override { Form->resize(1000, 700); }
  void SetUp() override {
    TShownMainWindow::SetUp();
    if (HasFatalFailure()) return;
    S = Form->Scene3D.get();
    ASSERT_NE(S, nullptr);
    S->DCCameraTarget->SetPosition(0, 0, 0);
    S->GLCamera1->SetPosition(0, 0, 8);
    Form->PageControl1->setCurrentWidget(Form->TabSheet17);
    Page().CheckBox4->click();
    ASSERT_TRUE(Page().Active());
  }
  TPhysicsPage& Page() const { return *Form->Physics().PhysicsPage; }
  void Select(const QString& Text) {
    const auto Found = Page().BodyTreeView1->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(Found.isEmpty()) << Text.toStdString();
    Page().BodyTreeView1->setCurrentItem(Found.first());
  }
  // A body of Shape at Position, made through the page's "Add".
  void AddBody(int32_t Shape, const TAffineVector& Position) {
    Select(QStringLiteral("Root"));
    {
      const QSignalBlocker Block(*Page().ComboTypeB1);
      Page().ComboTypeB1->setCurrentIndex(Shape - 1);
    }
    Page().FrPosB1->SetVector(Position, false);
    Page().findChild<QToolButton*>(QStringLiteral("ToolButton106"))->click();
  }
  QPoint PixelOf(const TAffineVector& P) const {
    const TAffineVector Sc = Form->ViewportInput().ScenePickView->WorldToScreen(P);
    return {qRound(Sc[0]), qRound(static_cast<float>(S->Viewer->height()) - Sc[1])};
  }
  void Click(Qt::MouseButton Button, Qt::KeyboardModifiers Keys, QPoint At) {
    for (const auto Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons Held = Type == QEvent::MouseButtonPress ? Button : Qt::NoButton;
      QMouseEvent E(Type, QPointF(At), QPointF(S->Viewer->mapToGlobal(At)), Button, Held, Keys);
      QApplication::sendEvent(S->Viewer, &E);
    }
  }
  int Marked() const {
    int N = 0;
    const std::function<void(const TGLBaseSceneObject&)> Walk = [&](const TGLBaseSceneObject& O) {
      for (int i = 0; i < O.Count(); ++i) {
        if (auto* Sh = dynamic_cast<const TGLBasicShape*>(O.Children(i)))
          N += Sh->Material.BlendingMode == bmAdditive;
        Walk(*O.Children(i));
      }
    };
    Walk(Form->Physics().PhysicsPreview->Parent());
    return N;
  }
  // The selection bytes of every point and triangle of the model.
  std::vector<uint8_t> ModelSelection() const {
    std::vector<uint8_t> Bytes;
    for (const TMeshA& M : Doc().MeshA1) {
      for (const TPointA& Pt : M.Points) Bytes.push_back(Pt.Selected);
      for (const TFaceA& G : M.FaceG)
        for (const TTrigA& T : G.FgTrig) Bytes.push_back(T.Selected);
    }
    return Bytes;
  }
  TMainScene* S = nullptr;
};

}  // namespace

TEST_F(PhysicsWindow, AClickPicksTheSolidItsHighlightEndsAndAMiddleClickFocusesIt) {
  // A body above the cube with a box geom of edge 1: the geom's solid is filled, the body's
  // shapes are wire.
  AddBody(stBox, {0, 2.5f, 0});
  Select(QStringLiteral("Body1"));
  Page().findChild<QToolButton*>(QStringLiteral("ToolButton106"))->click();
  Select(QStringLiteral("Geom1"));
  Select(QStringLiteral("Root"));
  S->Viewer->update();
  QApplication::processEvents();
  // Triangle selection hands a click on a preview solid to the physics page.
  Form->SelectionModes().ChangeSelectionMode(false, true);
  const QPoint P = PixelOf({0.1f, 2.6f, 0.5f});
  Click(Qt::LeftButton, Qt::ShiftModifier, P);
  ASSERT_NE(Page().BodyTreeView1->currentItem(), nullptr);
  EXPECT_EQ(Page().BodyTreeView1->currentItem()->text(0), QStringLiteral("Geom1"));
  EXPECT_EQ(Marked(), 1);
  // The frames end the highlight half a second later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Marked() == 0; }, 10000));
  // The focus flies to the solid's surface under the mouse.
  Click(Qt::MiddleButton, Qt::NoModifier, P);
  ASSERT_TRUE(S->Flight.TargetFlight);
  EXPECT_NEAR(S->Flight.TargetGoal[0], 0.1f, 0.05);
  EXPECT_NEAR(S->Flight.TargetGoal[1], 2.6f, 0.05);
  EXPECT_NEAR(S->Flight.TargetGoal[2], 0.5f, 0.05);
}

TEST_F(PhysicsWindow, AClickOnASavedModelsSolidSelectsItInEverySelectionMode) {
  // A saved model with a body and a box geom above the cube, opened again.
  AddBody(stBox, {0, 2.5f, 0});
  Select(QStringLiteral("Body1"));
  Page().findChild<QToolButton*>(QStringLiteral("ToolButton106"))->click();
  // A loose point of the hull behind the solid, on the ray of the click below.
  TPointA Behind;
  Behind.SetPosition({0.1f * 4 / 3, 2.6f * 4 / 3, -2});
  Doc().MeshA1[0].Points.push_back(Behind);
  const QString File = Launch.filePath(QStringLiteral("ship.vxm"));
  ASSERT_TRUE(Form->FileCommands().SaveToFile(File))
      << Dialogs.Messages.join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(Form->FileCommands().OpenFileCommand(File, false, QString(), false));
  ASSERT_TRUE(Page().Active());
  ASSERT_EQ(Doc().MeshCur, 0);
  S->DCCameraTarget->SetPosition(0, 0, 0);
  S->GLCamera1->SetPosition(0, 0, 8);
  const QPoint P = PixelOf({0.1f, 2.6f, 0.5f});
  ASSERT_TRUE(S->Viewer->rect().contains(P));
  auto* Bar = Child<QToolBar>("ToolBar3");
  ASSERT_NE(Bar, nullptr);

  // The selection bar's switches, clicked in turn, step through the four modes.
  const struct {
    const char* Switch;
    uint8_t Mode;
  } Cases[] = {{"ToolButton72", 0}, {"ToolButton74", 1}, {"ToolButton60", 3}, {"ToolButton74", 2}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Switch);
    Select(QStringLiteral("Root"));
    auto* Button = qobject_cast<QToolButton*>(Bar->widgetForAction(Child<QAction>(C.Switch)));
    ASSERT_NE(Button, nullptr);
    ASSERT_TRUE(Button->isVisible() && !Button->geometry().isEmpty());
    QTest::mouseClick(Button, Qt::LeftButton);
    ASSERT_EQ(Form->SelectionModes().SelectionMode, C.Mode);
    S->Viewer->update();
    QApplication::processEvents();
    const int32_t Undo = Doc().Undo.UndoPos();
    const std::vector<uint8_t> Selection = ModelSelection();
    Click(Qt::LeftButton, Qt::ShiftModifier, P);
    ASSERT_NE(Page().BodyTreeView1->currentItem(), nullptr);
    EXPECT_EQ(Page().BodyTreeView1->currentItem()->text(0), QStringLiteral("Geom1"));
    // The click selects nothing of the model.
    EXPECT_EQ(Doc().Undo.UndoPos(), Undo);
    EXPECT_EQ(ModelSelection(), Selection);
  }
}

TEST_F(PhysicsWindow, MeshRenamesAndDeletesReachTheLinksAndNewtonModeTurnsCapsules) {
  AddBody(stCapsule, {0, 0, 0});
  Select(QStringLiteral("Body1"));
  Page().findChild<QToolButton*>(QStringLiteral("ToolButton106"))->click();
  TVXMPhysBodGe& G = Doc().Physics.Bodies.GetItem(1);
  ASSERT_FALSE(G.IsBody);
  G.MeshLinks = "Hull\r\nMast\r\n";
  Select(QStringLiteral("Geom1"));
  ASSERT_EQ(Page().MeshListBox1->count(), 2);
  // Deleting the second mesh drops its link from the geom and from the shown list.
  Form->MeshEditor().MeshLists->Meshes.SetItemIndex(1);
  Doc().MeshCur = 1;
  Form->Runner->Run([this] { Form->MeshEditor().MsEd1->DeleteSelectedMesh(); });
  ASSERT_EQ(Doc().MeshA1.size(), 1u);
  EXPECT_EQ(Doc().Physics.Bodies.GetItem(1).MeshLinks, "Hull\r\n");
  ASSERT_EQ(Page().MeshListBox1->count(), 1);
  EXPECT_EQ(Page().MeshListBox1->item(0)->text(), QStringLiteral("Hull"));
  // "VXM Physics Newton" lays the capsule body along X.
  EXPECT_EQ(Doc().Physics.Bodies.GetItem(0).Axis, 1);
  Form->FileCommands().VXMPhysicsNewton1->trigger();
  EXPECT_EQ(Doc().Physics.Bodies.GetItem(0).Axis, 2);
  Form->FileCommands().VXMPhysicsNewton1->trigger();
  EXPECT_EQ(Doc().Physics.Bodies.GetItem(0).Axis, 1);
}

TEST_F(PhysicsWindow, TheDescriptionSurvivesSaveAndOpenAndTurnsThePageOn) {
  AddBody(stBox, {1, 2, 3});
  AddBody(stCylinder, {0, 0, 0});
  Page().PageControl5->setCurrentWidget(Page().TabSheet19);
  Page().findChild<QToolButton*>(QStringLiteral("ToolButton111"))->click();
  ASSERT_EQ(Doc().Physics.Joints.Count(), 1);
  // One mesh is enough for the file.
  Doc().MeshA1.pop_back();
  const QString File = Launch.filePath(QStringLiteral("ship.vxm"));
  ASSERT_TRUE(Form->FileCommands().SaveToFile(File))
      << Dialogs.Messages.join(QLatin1Char('|')).toStdString();
  // Off before the open: a file that holds physics turns the page on again.
  Page().CheckBox4->click();
  ASSERT_FALSE(Page().Active());
  Doc().Physics.Clear();
  ASSERT_TRUE(Form->FileCommands().OpenFileCommand(File, false, QString(), false));
  EXPECT_TRUE(Page().CheckBox4->isChecked());
  ASSERT_TRUE(Page().Active());
  QStringList Tree;
  for (QTreeWidgetItemIterator It(Page().BodyTreeView1); *It; ++It) Tree << (*It)->text(0);
  EXPECT_EQ(Tree, (QStringList{"Root", "Body1", "Body2"}));
  EXPECT_EQ(Doc().Physics.Bodies.GetItem(0).Position, (TAffineVector{1, 2, 3}));
  EXPECT_EQ(Page().JointListBox1->count(), 1);
  EXPECT_EQ(Form->Physics().PhysicsPreview->Parent().Count(), 2);
}

TEST_F(PhysicsWindow, F2OnTheTreeRenamesTheRecordAndKeepsTheSelectionMode) {
  AddBody(stBox, {0, 0, 0});
  Select(QStringLiteral("Body1"));
  Page().BodyTreeView1->setFocus();
  QApplication::processEvents();
  const uint8_t Mode = Form->SelectionModes().SelectionMode;
  QTimer::singleShot(0, [] {
    auto* Dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Dialog->labelText(), QStringLiteral("Enter a new name"));
    Dialog->setTextValue(QStringLiteral("Keel"));
    Dialog->accept();
  });
  QTest::keyRelease(Page().BodyTreeView1, Qt::Key_F2);
  EXPECT_EQ(Doc().Physics.Bodies.GetItem(0).Name, "Keel");
  EXPECT_EQ(Form->SelectionModes().SelectionMode, Mode);
  EXPECT_TRUE(Doc().IsModified());
}
