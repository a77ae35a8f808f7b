/*
 * Checks mesh editor behaviour through the main window: status checks, cloning, proxies, drawn
 * markers and edges, point and texture editors, smoothing groups and camera flights. Tests reach
 * widgets by object name, trigger them, and then compare the document with the lists or the
 * display. Direct edits to the document bypass the window, so tests call the matching update
 * method or loop timer where the view has to catch up. Modal dialogs are answered by a queued
 * click, and Shift comes from a replacement host. The last test needs no window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "../../main_window_fixture.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/ui/clone_faces_dialog.h"
#include "meshedit/ui/smoothing_groups_window.h"
#include "meshedit/ui/texture_point_picker.h"
#include "model/document.h"
#include "model/texture_undo.h"
#include "model/triangle_joining.h"
#include "model/undo_history.h"
#include "texture/ui/texture_editor_controller.h"

namespace {

// Builds the triangle (0, 1, 2) twice in one face group, both in smoothing group 1. Tests count on
// the duplicate: the triangles list has two rows, the group's count is 2, and the two triangles
// share three points instead of two.
TMeshA Triangle(const char* Name) {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  m.Points.resize(3);
  m.Points[1].X = 1;
  m.Points[2].Y = 1;
  m.Textr1[0].resize(2);
  TFaceA f;
  f.Name = "FG";
  f.Visible = true;
  TTrigA t;
  t.P1 = 1;
  t.P2 = 2;
  t.SmoothGroups = 1;
  f.FgTrig = {t, t};
  m.FaceG.push_back(f);
  return m;
}

// The translation is relative to the parent item when one is named, so a child's place in the
// model is its own move plus its parent's.
TProxyItem Placed(const char* Name, const char* Mesh, const TAffineVector& Move,
                  const char* Parent = "") {
  TProxyItem i;
  i.Name = Name;
  i.MeshName = Mesh;
  i.ParentName = Parent;
  i.Visible = true;
  i.Matrix = CreateTranslationMatrix(Move);
  return i;
}

// The window as the mesh editor's host, with Shift held down.
struct TShiftHeld : TEditorHost {
  explicit TShiftHeld(TForm1& Window) : W(Window) {}
  TForm1& W;
  bool ShiftDown() const override { return true; }
  void ShowMessage(const std::string& Text) override { W.EditorHost().ShowMessage(Text); }
  void StatusText(int Panel, const std::string& Text) override {
    W.EditorHost().StatusText(Panel, Text);
  }
  // Forwarding keeps the real clone dialog in use, so its OK and Cancel still decide the outcome
  // while only Shift is simulated.
  bool AskCloneInItself(TCloneInItselfParams& P) override {
    return W.EditorHost().AskCloneInItself(P);
  }
  int32_t ProxySelectedIndex() const override { return W.EditorHost().ProxySelectedIndex(); }
};

// Answers the next modal dialog with its OK (or Cancel) button.
void AnswerDialog(TForm2* Dialog, bool Ok) {
  // Must be called before the dialog opens: the click waits in the event queue until the dialog's
  // own loop runs. Passing Dialog as context drops the click if the dialog is destroyed first.
  QTimer::singleShot(0, Dialog,
                     [Dialog, Ok] { (Ok ? Dialog->Button1 : Dialog->Button2)->click(); });
}

// The main window over a model of two triangle meshes and a proxy mesh placing the first one.
struct MeshGapsTest : TShownMainWindow {
  int Beeps = 0;

  void MakeModel(TDocument& Doc) override {
    TMeshA Proxy;
    Proxy.Name = "P";
    Proxy.Visible = true;
    Proxy.MeshType = mtProxy;
    // The two items spell the mesh name differently, \"box\" and \"Box\". The baking test expects
    // points from both, so the lookup has to ignore case.
    Proxy.Proxies.Items = {Placed("root", "box", {10, 0, 0}),
                           Placed("child", "Box", {0, 5, 0}, "root")};
    Doc.MeshA1 = {Triangle("Box"), Triangle("Cone"), Proxy};
    Doc.MeshCur = 0;
  }
  // The beep is set up before the window is made: the window turns it on when it is made.
  void SetUp() override {
    BeepOption = false;
    SetBeepHandler([this] { ++Beeps; });
    TShownMainWindow::SetUp();
  }
  void TearDown() override {
    TShownMainWindow::TearDown();
    // The handler captures this fixture, so it is removed before the fixture dies, but after the
    // window has closed, since closing may still beep.
    SetBeepHandler(nullptr);
  }
  // Setting the row is followed by an explicit call of the click handler, which makes the mesh
  // current in the document.
  void SelectMesh(int Row) {
    Form->MeshEditor().MeshLists->Meshes.SetItemIndex(Row);
    Form->MeshEditor().MsEd1->MeshesListClick();
  }
};

TEST_F(MeshGapsTest, TheMainWindowTurnsBeepsOn) {
  EXPECT_TRUE(BeepEnabled);
}

// Each status tick holds the current mesh against its point markers and triangles list: a
// difference beeps, a list left with the rows of an emptied face group is emptied, a proxy's
// empty lists are no difference.
TEST_F(MeshGapsTest, TheStatusTickComparesTheCurrentMeshWithItsLists) {
  TForm1& F = *Form;
  const auto Tick = [&] {
    // Only the beeps of this one tick are returned, so earlier ones don't disturb the comparison.
    const int Before = Beeps;
    F.Loop.Timer2Timer(true);
    return Beeps - Before;
  };
  EXPECT_EQ(Tick(), 0);
  SelectMesh(2);
  EXPECT_EQ(Tick(), 0);

  SelectMesh(0);
  EXPECT_EQ(Tick(), 0);
  TMeshA& M = Doc().MeshA1[0];
  M.Points.push_back(M.Points[0]);  // behind the markers' back
  // The mesh now has four points against three markers. UpdatePoints rebuilds the markers, and the
  // next tick is silent again.
  EXPECT_EQ(Tick(), 1);
  F.MeshEditor().UpdatePoints();
  EXPECT_EQ(Tick(), 0);

  auto* Triangles = Child<QListView>("ListView2");
  ASSERT_EQ(Triangles->model()->rowCount(), 2);
  M.FaceG[0].FgTrig.clear();
  EXPECT_EQ(Tick(), 0);
  EXPECT_EQ(Triangles->model()->rowCount(), 0);
  M.FaceG[0].FgTrig.resize(1);
  // The previous tick emptied the list, so one triangle now stands against no rows. This is a real
  // difference and beeps, unlike the emptied group before it.
  EXPECT_EQ(Tick(), 1);
  EXPECT_FALSE(F.Loop.ChecksLatched());
}

TEST_F(MeshGapsTest, CloneDialogDefaultsAndOkCancelProtocol) {
  TForm2* D = Form->MeshEditor().Form2;
  EXPECT_EQ(D->windowTitle(), "Clone all faces");
  TCloneInItselfParams P;
  P.Counts = {9, 9, 9};
  AnswerDialog(D, false);
  EXPECT_FALSE(D->Execute(P));
  EXPECT_EQ(P.Counts[0], 9);  // Cancel leaves the values alone
  AnswerDialog(D, true);
  ASSERT_TRUE(D->Execute(P));
  // The edits' defaults replace all three nines, which shows that OK writes every count and not
  // only the changed ones.
  EXPECT_EQ(P.Counts, (std::array<int32_t, 3>{2, 0, 0}));
  EXPECT_EQ(P.Step, (TAffineVector{1, 1, 1}));
  EXPECT_EQ(P.RotateCenter, (TAffineVector{0, 0, 0}));
  // Ranges, and the values kept from one use to the next.
  EXPECT_EQ(D->Edits[0]->maximum(), 1000);
  EXPECT_EQ(D->Edits[3]->minimum(), -360);
  EXPECT_EQ(D->Edits[6]->maximum(), 360);
  EXPECT_EQ(D->Edits[9]->maximum(), 100);
  // The edits run in groups of three, one per axis: index 1 feeds Counts[1], and index 10 feeds
  // RandomPercent[1].
  D->Edits[1]->setValue(4);
  D->Edits[10]->setValue(30);
  AnswerDialog(D, true);
  ASSERT_TRUE(D->Execute(P));
  // The second run changes no edit, so the 4 and the 30 can only come from values the dialog kept.
  AnswerDialog(D, true);
  ASSERT_TRUE(D->Execute(P));
  EXPECT_EQ(P.Counts[1], 4);
  EXPECT_EQ(P.RandomPercent[1], 30);
}

TEST_F(MeshGapsTest, ShiftCloneAsksTheDialogAndClonesInItself) {
  TShiftHeld Shift(*Form);
  Form->MeshEditor().MsEd1->SetHost(Shift);
  AnswerDialog(Form->MeshEditor().Form2, false);
  Child<QAction>("ToolButton16")->trigger();
  // Cancel must leave both the mesh and the history untouched, so Undo stays disabled.
  EXPECT_EQ(Doc().MeshA1[0].FaceG[0].FgTrig.size(), 2u);
  EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
  AnswerDialog(Form->MeshEditor().Form2, true);
  Child<QAction>("ToolButton16")->trigger();
  EXPECT_EQ(Doc().MeshA1[0].FaceG[0].FgTrig.size(), 6u);
  // Two clones add four triangles with three points of their own each: 3 + 4 * 3 = 15.
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 15u);
  EXPECT_EQ(Form->StatusText(3), "Added clones:2");
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Clone mesh in itself");
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 15);
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1[0].FaceG[0].FgTrig.size(), 2u);
  // Shift is a local object, so the window's host has to be back before the test returns. The
  // checks above are EXPECTs, which never leave the test early.
  Form->MeshEditor().MsEd1->SetHost(Form->EditorHost());
}

TEST_F(MeshGapsTest, ShiftInsertBakesTheCurrentProxyMesh) {
  SelectMesh(2);
  ASSERT_EQ(Doc().MeshCur, 2);
  TShiftHeld Shift(*Form);
  Form->MeshEditor().MsEd1->SetHost(Shift);
  Child<QAction>("ToolButton53")->trigger();
  Form->MeshEditor().MsEd1->SetHost(Form->EditorHost());
  EXPECT_EQ(Doc().MeshA1[2].MeshType, mtMesh);
  ASSERT_EQ(Doc().MeshA1[2].Points.size(), 6u);
  // Point 4 is the second point of the child's copy: (1, 0, 0) plus the child's (0, 5, 0) plus the
  // root's (10, 0, 0).
  EXPECT_EQ(Doc().MeshA1[2].Points[4].Position(), (TAffineVector{11, 5, 0}));
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Convert proxy to mesh");
  EXPECT_EQ(Child<QListView>("CheckListBox2")->model()->index(2, 0).data().toString(), "m P");
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 6);
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Doc().MeshA1[2].MeshType, mtProxy);
}

TEST_F(MeshGapsTest, ProxyCopiesHangUnderTheCurrentDisplay) {
  SelectMesh(2);
  Form->MeshEditor().DisplayCopies->BuildFreeForm();
  auto* Current = dynamic_cast<TGLFreeFormInVis*>(Form->MeshEditor().DisplayCopies->Current);
  ASSERT_NE(Current, nullptr);
  ASSERT_EQ(Current->Count(), 1);
  TGLBaseSceneObject* Root = Current->Children(0);
  ASSERT_EQ(Root->Count(), 1);
  // This local name hides the fixture's Child lookup for the rest of the test.
  TGLBaseSceneObject* Child = Root->Children(0);
  EXPECT_EQ(Root->LocalMatrix(), CreateTranslationMatrix({10, 0, 0}));
  // The matrix holds only the child's own move. The root's ten units come from hanging under it,
  // so storing the sum here would apply them twice.
  EXPECT_EQ(Child->LocalMatrix(), CreateTranslationMatrix({0, 5, 0}));
  auto* ChildMesh = dynamic_cast<TGLBaseMesh*>(Child);
  ASSERT_NE(ChildMesh, nullptr);
  EXPECT_EQ(ChildMesh->MeshObjects.Count(), 1);
  // Another current mesh takes the copies away.
  SelectMesh(0);
  Form->MeshEditor().DisplayCopies->BuildFreeForm();
  EXPECT_EQ(Current->Count(), 0);
}

TEST_F(MeshGapsTest, APointlessProxyMeshTakesThePointMarkersAway) {
  ASSERT_NE(Form->MeshEditor().GLPoints01, nullptr);
  // The drawn markers are refreshed by the loop timer, not by the selection, so every switch of
  // mesh is followed by a tick.
  SelectMesh(0);
  Form->Loop.Timer1Timer();
  ASSERT_EQ(Form->MeshEditor().GLPoints01->DrawnPositions().Count(), 3);
  SelectMesh(2);
  Form->Loop.Timer1Timer();
  EXPECT_EQ(Form->MeshEditor().GLPoints01->DrawnPositions().Count(), 0);
  SelectMesh(1);
  Form->Loop.Timer1Timer();
  EXPECT_EQ(Form->MeshEditor().GLPoints01->DrawnPositions().Count(), 3);
}

TEST_F(MeshGapsTest, SelectedTriangleEdgesAreDrawn) {
  ASSERT_NE(Form->MeshEditor().GLLinesTrigs, nullptr);
  const TGLIndexedLines& Edges = *Form->MeshEditor().GLLinesTrigs;
  // The segments stand on the model's positions, not on the points display's.
  ASSERT_EQ(Form->MeshEditor().PointPositions.Count(), 3);
  // Moves a marker away from its model point. Edges built from the markers would then end at (9,
  // 9, 9) and fail the position checks below.
  Form->MeshEditor().PointPositions[1] = {9, 9, 9};
  Doc().MeshA1[0].FaceG[0].FgTrig[1].Selected = 1;
  Form->MeshEditor().UpdateTrianglesDraw();
  // Each pair of indices is one segment, so the triangle gives 0-1, 1-2 and 2-0. Only the selected
  // one of the two equal triangles contributes.
  ASSERT_EQ(Edges.Indices, (std::vector<uint32_t>{0, 1, 1, 2, 2, 0}));
  ASSERT_EQ(Edges.Positions.size(), 3u);
  EXPECT_EQ(Edges.Positions[Edges.Indices[1]], (TAffineVector{1, 0, 0}));
  EXPECT_EQ(Edges.Positions[Edges.Indices[3]], (TAffineVector{0, 1, 0}));
  Doc().MeshA1[0].FaceG[0].FgTrig[1].Selected = 0;
  Form->MeshEditor().UpdateTrianglesDraw();
  EXPECT_TRUE(Edges.Indices.empty());
}

TEST_F(MeshGapsTest, PointEditorMovesTheOneSelectedPoint) {
  Doc().MeshA1[0].Points[1].Selected = 1;
  Form->MeshEditor().UpdatePoints();
  // The selection flag and the focused row are separate state, and the editor needs both to agree
  // on point 1.
  Form->MeshEditor().MeshLists->Points.SetItemIndex(1);
  Form->MeshEditor().ListView1Click2();
  TAFVEdit* AFVEdit4 = Child<TAFVEdit>("AFVEdit4");
  EXPECT_EQ(AFVEdit4->GetVector(), (TAffineVector{1, 0, 0}));
  AFVEdit4->SetVector({3, 4, 5}, true);
  EXPECT_EQ(Doc().MeshA1[0].Points[1].Position(), (TAffineVector{3, 4, 5}));
  EXPECT_EQ(Form->MeshEditor().PointPositions[1], (TAffineVector{3, 4, 5}));
  // A second selected point: the editor beeps and moves nothing.
  BeepOption = true;
  Doc().MeshA1[0].Points[2].Selected = 1;
  AFVEdit4->SetVector({7, 7, 7}, true);
  EXPECT_EQ(Doc().MeshA1[0].Points[1].Position(), (TAffineVector{3, 4, 5}));
  EXPECT_EQ(Doc().MeshA1[0].Points[2].Position(), (TAffineVector{0, 1, 0}));
  // Beeps counts from SetUp on, not from this edit, so the check asks for at least one.
  EXPECT_GE(Beeps, 1);
}

TEST_F(MeshGapsTest, TexturePointEditorsWriteTheFocusedPoint) {
  TTexturPoints& Layer = Doc().MeshA1[0].Textr1[0];
  // The last value selects the point. Selecting Layer[0] as well at the end is what makes two.
  Layer[1] = {0.25f, 0.5f, 1};
  Form->MeshEditor().UpdateTextureCoord();
  Form->MeshEditor().MeshLists->TexturePoints.SetItemIndex(1);
  Form->MeshEditor().ListView3SetItemIndex();
  auto* FFloatEdit1 = Child<TFFloatEdit>("FFloatEdit1");
  auto* FFloatEdit2 = Child<TFFloatEdit>("FFloatEdit2");
  auto* Panel16 = Child<TTexturePointPicker>("Panel16");
  auto* TabSheet11 = Child<QWidget>("TabSheet11");
  EXPECT_FLOAT_EQ(FFloatEdit1->Value, 0.25f);
  EXPECT_FLOAT_EQ(FFloatEdit2->Value, 0.5f);
  EXPECT_TRUE(Panel16->isVisibleTo(TabSheet11));
  // The picture shows the unit square, V upwards.
  QTest::mouseClick(Panel16->Image1, Qt::LeftButton, {}, QPoint(32, 96));
  // The click at (32, 96) gives U = 32 / 128 = 0.25 and, as V grows upwards, V = 1 - 96 / 128 =
  // 0.25.
  EXPECT_EQ(float{Layer[1].U}, 0.25f);
  EXPECT_EQ(float{Layer[1].V}, 0.25f);
  EXPECT_FLOAT_EQ(FFloatEdit2->Value, 0.25f);
  EXPECT_EQ(Panel16->Label8->geometry().center(),
            Panel16->Image1->geometry().topLeft() + QPoint(32, 96));
  // Typing into the U edit.
  FFloatEdit1->EditF1->setText("0.75");
  EXPECT_EQ(float{Layer[1].U}, 0.75f);
  // Two selected texture points hide the single-point editors.
  Layer[0].Selected = 1;
  Form->MeshEditor().UpdateTextureCoord();
  EXPECT_FALSE(Panel16->isVisibleTo(TabSheet11));
  EXPECT_FALSE(FFloatEdit1->isVisibleTo(TabSheet11));
}

TEST_F(MeshGapsTest, SmoothingGroupsWindowSelectsAndMarksGroups) {
  Child<QAction>("ToolButton129")->trigger();
  ASSERT_NE(Form->MeshEditor().FormSmooth, nullptr);
  EXPECT_TRUE(Form->MeshEditor().FormSmooth->isVisible());
  Form->MeshEditor().FormSmooth->GroupButtons[1]->click();
  EXPECT_TRUE(Doc().MeshA1[0].FaceG[0].FgTrig[0].IsSelected());
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Select triangles of smooth group 1");
  // Shift is up: only the current face group's triangles count.
  Form->MeshEditor().FormSmooth->MarkAll->click();
  EXPECT_EQ(Form->MeshEditor().FormSmooth->GroupButtons[1]->text(), "1*");
  // The tooltip holds the number of triangles in the group. Both triangles carry group 1, while
  // group 2 has none and its button stays unmarked.
  EXPECT_EQ(Form->MeshEditor().FormSmooth->GroupButtons[1]->toolTip(), "2");
  EXPECT_EQ(Form->MeshEditor().FormSmooth->GroupButtons[2]->text(), "2");
  // A second click only shows the same window again.
  TFormSmooth* First = Form->MeshEditor().FormSmooth;
  Child<QAction>("ToolButton129")->trigger();
  EXPECT_EQ(Form->MeshEditor().FormSmooth, First);
}

TEST_F(MeshGapsTest, NewModelEmptiesTheTextureUndoList) {
  QImage Image(4, 4, QImage::Format_ARGB32);
  Image.fill(Qt::red);
  Doc().GLMaterialLibrary.AddTextureMaterial("Painted", Image);
  Form->TextureEditor().UndoTx1->AddTextureUndoPoint("Painted");
  // Confirms that there is an entry to lose, as an empty list at the end would otherwise prove
  // nothing.
  ASSERT_EQ(Form->TextureEditor().UndoTx1->TxUndoItems().size(), 1u);
  // The new picture is an unsaved change: saved, the model goes without a question.
  Doc().SetClean();
  Form->FileCommands().Newdocument1Click();
  EXPECT_TRUE(Form->TextureEditor().UndoTx1->TxUndoItems().empty());
}

TEST_F(MeshGapsTest, MiddleClicksFlyToAMeshOrTheModel) {
  Doc().MeshA1[0].Points[0].SetPosition({-2, 0, 0});
  Doc().MeshA1[1].Points[0].SetPosition({4, 0, 0});
  auto* CheckListBox2 = Child<QListView>("CheckListBox2");
  const QRect Row = CheckListBox2->visualRect(CheckListBox2->model()->index(1, 0));
  QTest::mouseClick(CheckListBox2->viewport(), Qt::MiddleButton, Qt::ShiftModifier, Row.center());
  // With Shift held the middle click must not start a flight. This is checked first, because the
  // next click sets the flag.
  EXPECT_FALSE(Form->Scene3D->Flight.TargetFlight);
  QTest::mouseClick(CheckListBox2->viewport(), Qt::MiddleButton, {}, Row.center());
  EXPECT_TRUE(Form->Scene3D->Flight.TargetFlight);
  // The goal is the middle of the mesh's bounds: X from 0 to 4 and Y from 0 to 1 give (2, 0.5, 0).
  EXPECT_EQ(Form->Scene3D->Flight.TargetGoal, (TAffineVector{2, 0.5f, 0}));
  QTest::mouseClick(Child<QLabel>("Label28"), Qt::MiddleButton);
  // Over the whole model X runs from -2 to 4, so the middle is 1. The proxy's placement at X = 10
  // doesn't widen these bounds.
  EXPECT_EQ(Form->Scene3D->Flight.TargetGoal, (TAffineVector{1, 0.5f, 0}));
  QTest::mouseClick(Child<QLabel>("Label29"), Qt::MiddleButton);
  // The current mesh alone spans X from -2 to 1, which puts the middle at -0.5.
  EXPECT_EQ(Form->Scene3D->Flight.TargetGoal, (TAffineVector{-0.5f, 0.5f, 0}));
}

TEST_F(MeshGapsTest, MeshLibraryWorksOnTheCurrentFaceGroup) {
  TMeshA& Mesh = Doc().MeshA1[0];
  TJointPoints J;
  // The two triangles name the same three points.
  EXPECT_EQ(FindJointPoints(Mesh, Doc().FaceCur, 0, 1, J),
            "Triangles must have just two jointed points !");
  Mesh.FaceG[0].FgTrig[1].P1 = 7;
  ASSERT_EQ(FindJointPoints(Mesh, Doc().FaceCur, 0, 1, J), "");
  // The triangles are now (0, 1, 2) and (0, 7, 2). S1 and S2 are the shared points 0 and 2, U1 and
  // U2 the free corners 1 and 7.
  EXPECT_EQ((std::array<int32_t, 4>{J.S1, J.S2, J.U1, J.U2}), (std::array<int32_t, 4>{0, 2, 1, 7}));
  Form->MeshEditor().MsEd1->InvertNormal(0, true);
  // Inverting reverses the corner order, so the former last corner 2 comes first.
  EXPECT_EQ(int32_t{Mesh.FaceG[0].FgTrig[0].P0}, 2);
  // A new face group gets the library's first material, made when there is none.
  std::string Material;
  Form->EditorHost().MaterialForNewFaceGroup(Material);
  EXPECT_FALSE(Material.empty());
}

TEST(SmoothingWindowSteps, AngleStepsByModifiersWithinBounds) {
  EXPECT_EQ(TFormSmooth::SteppedAngle(30, Qt::Key_Up, 0, false, false), 31);
  EXPECT_EQ(TFormSmooth::SteppedAngle(30, Qt::Key_PageUp, 0, true, false), 130);
  // 30 - 100 would be -70, so the lower bound 0 applies.
  EXPECT_EQ(TFormSmooth::SteppedAngle(30, Qt::Key_PageDown, 0, true, false), 0);
  // Without a key the signed third argument gives the direction. The second flag alone steps by
  // 0.1, both flags by 0.01. The tolerance is finer than a float can hold near 30.
  EXPECT_NEAR(double(TFormSmooth::SteppedAngle(30, 0, -1, false, true)), 29.9, 1e-12);
  EXPECT_NEAR(double(TFormSmooth::SteppedAngle(30, 0, 1, true, true)), 30.01, 1e-12);
  // This key makes no step, yet the result is still brought down to the upper bound of 180.
  EXPECT_EQ(TFormSmooth::SteppedAngle(250, Qt::Key_A, 0, false, false), 180);
}

}  // namespace
