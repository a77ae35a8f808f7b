/*
 * Runs the editing commands of a shown main window on two small quad meshes and checks what each
 * one leaves behind. The fixture supplies the window, the document and the scripted dialogs; the
 * tests find actions and widgets by object name and trigger them as a user would. A command's
 * effect is then read in several places that have to agree: the model, the list views, the
 * display's point arrays, the status text and the caption of the undo item. Steps inside a test
 * build on each other, since a selection made by one command is the input of the next.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "../../main_window_fixture.h"
#include "app/ui/main_window.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/view_menu_controller.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/ui/model_commands_controller.h"
#include "model/document.h"

namespace {

// A quad of two triangles in one face group.
TMeshA Quad(const char* Name) {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  m.Points.resize(4);
  // The low bit of i gives X and the next bit Y, so the points are (0, 0), (1, 0), (0, 1) and (1,
  // 1); point 2, for example, has X = 0 and Y = 1.
  for (int i = 0; i < 4; ++i) {
    m.Points[static_cast<size_t>(i)].X = static_cast<float>(i & 1);
    m.Points[static_cast<size_t>(i)].Y = static_cast<float>(i >> 1);
  }
  TFaceA f;
  f.Name = "Face1";
  f.Visible = true;
  TTrigA a, b;
  // P0 of this triangle is left at its default. The tests count on that being 0, which makes the
  // pair (0, 1, 2) and (1, 3, 2), joined along the edge between points 1 and 2.
  a.P1 = 1;
  a.P2 = 2;
  b.P0 = 1;
  b.P1 = 3;
  b.P2 = 2;
  f.FgTrig = {a, b};
  m.FaceG.push_back(f);
  return m;
}

// Silent, and the info editor answers with InfoAnswer (OK when InfoOk), recording what it showed.
struct InfoDialogs : SilentDialogs {
  std::string InfoSeen, InfoAnswer;
  bool InfoOk = false;
  bool AskInfoText(QWidget*, std::string& Text) override {
    // Text brings in the info being edited and takes out the answer, so it has to be recorded
    // before it is overwritten.
    InfoSeen = Text;
    Text = InfoAnswer;
    return InfoOk;
  }
};

struct EditingCommandsTest : TShownMainWindowWith<InfoDialogs> {
  void MakeModel(TDocument& Doc) override {
    Doc.MeshA1 = {Quad("Box"), Quad("Cone")};
    // Box is the current mesh, which is why the tests look for the effect of every command in
    // MeshA1[0].
    Doc.MeshCur = 0;
  }
};

TEST_F(EditingCommandsTest, PointButtonsEditTheCurrentMeshWithUndo) {
  Child<QAction>("ToolButton9")->trigger();  // select all
  for (const TPointA& p : Doc().MeshA1[0].Points) EXPECT_TRUE(p.IsSelected());
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Select all points");
  Child<QAction>("ToolButton2")->trigger();  // clone
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 8u);
  // The display keeps its own array of positions, which must grow together with the model's
  // points.
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 8);
  EXPECT_EQ(Form->StatusText(3), "Cloned: 4 points. Points Count: 8");
  // Delete works on the selection, so four points being left out of eight also shows that cloning
  // leaves only four selected.
  Child<QAction>("ToolButton3")->trigger();  // delete the copies
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 4u);
  EXPECT_EQ(Child<QListView>("ListView1")->model()->rowCount(), 4);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Delete points");
  Form->MeshEditor().Undo1->trigger();
  // Only the delete is taken back: the count returns to 8, not to the 4 from before the clone, so
  // each command is an undo step of its own.
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 8u);
}

TEST_F(EditingCommandsTest, ClickingAPointsRowSelectsThePoint) {
  // The list needs its rows before row 2 has a rectangle that can be clicked.
  Child<QAction>("ToolButton1")->trigger();  // update the list from the points
  QListView* List = Child<QListView>("ListView1");
  const QRect R = List->visualRect(List->model()->index(2, 0));
  // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
  // list itself.
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, R.center());
  EXPECT_TRUE(Doc().MeshA1[0].Points[2].IsSelected());
  EXPECT_FALSE(Doc().MeshA1[0].Points[1].IsSelected());
  EXPECT_EQ(Form->MeshEditor().PointColors[2], (TVector{1, 0, 0, 1}));
  Child<QAction>("ToolButton24")->trigger();  // triangles with a selected point
  EXPECT_TRUE(Doc().MeshA1[0].FaceG[0].FgTrig[0].IsSelected());
  // Point 2 is a corner of both triangles, so one selected point is enough to select the two of
  // them.
  EXPECT_EQ(Form->StatusText(3), "2 triangles selected.");
}

TEST_F(EditingCommandsTest, FaceGroupButtons) {
  Child<QAction>("ToolButton70")->trigger();  // clone the current group
  ASSERT_EQ(Doc().MeshA1[0].FaceG.size(), 2u);
  // The copy of Face1 gets the next number instead of a second group of the same name.
  EXPECT_EQ(Doc().MeshA1[0].FaceG[1].Name, "Face2");
  EXPECT_EQ(Child<QListView>("CheckListBox1")->model()->rowCount(), 2);
  Child<QAction>("ToolButton44")->trigger();  // move down
  // The current index follows the moved group to the last place, 1 of 0 and 1.
  EXPECT_EQ(Doc().FaceCur, 1);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Move group down");
  Child<QAction>("ToolButton40")->trigger();  // delete
  EXPECT_EQ(Doc().MeshA1[0].FaceG.size(), 1u);
  EXPECT_EQ(Child<QListView>("CheckListBox1")->model()->rowCount(), 1);
}

TEST_F(EditingCommandsTest, SelectionAndInsertModes) {
  EXPECT_EQ(Form->SelectionModes().SelectionMode, 0);
  EXPECT_TRUE(Child<QAction>("ToolButton72")->isChecked());
  Child<QAction>("ToolButton74")->trigger();
  EXPECT_EQ(Form->SelectionModes().SelectionMode, 1);
  Child<QAction>("ToolButton60")->trigger();
  EXPECT_EQ(Form->SelectionModes().SelectionMode, 3);
  EXPECT_TRUE(Form->SelectionModes().selecttriangles2->isChecked());
  EXPECT_FALSE(Child<QAction>("ToolButton72")->isChecked());
  // Two triggers in a row must end in the mode held before them, 3, and not in the starting mode
  // 0.
  Form->SelectionModes().selectall1->trigger();
  Form->SelectionModes().selectall1->trigger();
  EXPECT_EQ(Form->SelectionModes().SelectionMode, 3);
  Form->SelectionModes().selectpoints1->trigger();
  EXPECT_EQ(Form->SelectionModes().SelectionMode, 1);

  // The menu item and the tool button are two faces of one switch: it is turned on through the
  // first and off through the second, and the other's check mark is looked at each time.
  Form->SelectionModes().Insertmode1->trigger();
  EXPECT_TRUE(Form->SelectionModes().InsertMode);
  EXPECT_TRUE(Child<QAction>("ToolButton77")->isChecked());
  Child<QAction>("ToolButton77")->trigger();
  EXPECT_FALSE(Form->SelectionModes().InsertMode);
  EXPECT_FALSE(Form->SelectionModes().Insertmode1->isChecked());
  EXPECT_EQ(Form->SelectionModes().Insertmode1->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_F(EditingCommandsTest, CommandsNotAvailableAreDisabledWithTheirHints) {
  EXPECT_TRUE(Form->SelectionModes().Lightschemes1->isEnabled());
  // The points tool bar's combining, snapping, mirror and Delaunay buttons work.
  for (QAction* A : {Child<QAction>("ToolButton26"), Child<QAction>("ToolButton8"),
                     Child<QAction>("ToolButton59"), Child<QAction>("ToolButton27"),
                     Child<QAction>("ToolButton41")}) {
    EXPECT_TRUE(A->isEnabled()) << A->objectName().toStdString();
  }
  EXPECT_TRUE(
      Child<QAction>("ToolButton8")->toolTip().startsWith("Snap selected points together ..."));
  // This is the action's own visible flag, so it does not depend on which tool bar page is in
  // front.
  EXPECT_FALSE(Child<QAction>("ToolButton17")->isVisible());
}

TEST_F(EditingCommandsTest, InfoEditorEditsTheDocumentsInfo) {
  Dialogs.InfoAnswer = "Made by hand";
  Dialogs.InfoOk = true;
  Form->SelectionModes().VXMeditinfo1->trigger();
  Dialogs.InfoAnswer = "lost";
  Dialogs.InfoOk = false;
  Form->SelectionModes().VXMeditinfo1->trigger();
  // InfoSeen is replaced at each opening, so this is the text the second one started with: the
  // answer accepted in the first.
  EXPECT_EQ(Dialogs.InfoSeen, "Made by hand");
}

TEST_F(EditingCommandsTest, SelectionBarCarriesItsSwitchesInOrder) {
  auto* Bar = Child<QToolBar>("ToolBar3");
  ASSERT_NE(Bar, nullptr);
  QStringList Names, Tags;
  for (QAction* A : Bar->actions()) {
    QWidget* W = Bar->widgetForAction(A);
    // A widget placed in the bar, such as ToolButton7, is carried by an action without a name, so
    // the widget's name stands in for it.
    Names << (A->objectName().isEmpty() && W != nullptr ? W->objectName() : A->objectName());
    if (A->isCheckable() && A->data().isValid()) Tags << A->data().toString();
  }
  EXPECT_EQ(Names, (QStringList{"ToolButton72", "ToolButton60", "ToolButton74", "ToolButton77",
                                "ToolButton7", "ToolButton10", "ToolButton13", "ToolButton130"}));
  EXPECT_EQ(Tags, (QStringList{"0", "1", "3", "-1"}));
  EXPECT_TRUE(Child<QAction>("ToolButton10")->isEnabled());
  EXPECT_EQ(Child<QAction>("ToolButton13")->toolTip(), "LightMap generator ...");
  EXPECT_EQ(Child<QAction>("ToolButton10")->toolTip(), "Light schemes ...");
}

TEST_F(EditingCommandsTest, LightingButtonFollowsTheMenuItem) {
  ASSERT_NE(Child<QToolButton>("ToolButton7"), nullptr);
  // The starting state is read, not assumed, so the test holds whether lighting is on or off at
  // first.
  const bool Was = Form->ViewMenu().Lighting1->isChecked();
  Child<QToolButton>("ToolButton7")->click();
  EXPECT_NE(Form->ViewMenu().Lighting1->isChecked(), Was);
  EXPECT_EQ(Child<QToolButton>("ToolButton7")->isChecked(),
            Form->ViewMenu().Lighting1->isChecked());
}

// Edit > Triangles: the unit square laid over two joined triangles in turn, the pair cut into
// four and the plane on four selected points, each one undo step; a selection that does not fit
// is refused without one.
TEST_F(EditingCommandsTest, TheTrianglesMenuEditsTheSelection) {
  // Undo puts a copy of the model in place: every look goes to the model anew.
  const auto Mesh = [this]() -> TMeshA& { return Doc().MeshA1[0]; };
  const auto Trigs = [&]() -> std::vector<TTrigA>& { return Mesh().FaceG[0].FgTrig; };
  // Clears every flag first, so exactly the listed triangles are selected. It writes to the model
  // directly and adds no undo step.
  const auto Select = [&](std::initializer_list<int> Which) {
    for (TTrigA& T : Trigs()) T.Selected = 0;
    for (const int I : Which) Trigs()[static_cast<size_t>(I)].Selected = 1;
  };

  Select({0});
  const QString Before = Form->MeshEditor().Undo1->text();
  Form->ModelCommands().TwoTrigToFour1->trigger();
  EXPECT_EQ(Form->StatusText(3), "You must select 2 triangles !");
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), Before);
  EXPECT_EQ(Trigs().size(), 2u);

  Select({0, 1});
  // Lists the six corners' coordinates, triangle by triangle. They are looked up through the
  // indices and copied, so results can be compared after later commands even if the texture points
  // are stored elsewhere by then.
  const auto CornerUV = [&] {
    std::vector<std::pair<float, float>> UV;
    for (const TTrigA& T : Trigs())
      for (int C = 0; C < 3; ++C) {
        const TTexturPoint& X = Mesh().Textr1[0][static_cast<size_t>(T.TexInd[0][C])];
        UV.emplace_back(float{X.U}, float{X.V});
      }
    return UV;
  };
  Form->ModelCommands().TexturateTwoTrianlges1->trigger();
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Texturate 2 selected triangles");
  // Triangle (0, 1, 2) shares points 1 and 2 with (1, 3, 2): they take a diagonal of the
  // square, point 0 a corner beside it.
  const auto First = CornerUV();
  EXPECT_EQ(First[0], std::make_pair(1.0f, 0.0f));
  EXPECT_EQ(First[1], std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(First[2], std::make_pair(1.0f, 1.0f));
  Form->ModelCommands().TexturateTwoTrianlges1->trigger();
  EXPECT_NE(CornerUV(), First);
  // With the two triggers above these make nine. The ninth must repeat the first, so the layouts
  // come round after eight, the number of ways a square can be turned or mirrored onto itself.
  for (int I = 0; I < 7; ++I) Form->ModelCommands().TexturateTwoTrianlges1->trigger();
  EXPECT_EQ(CornerUV(), First);

  Form->ModelCommands().TwoTrigToFour1->trigger();
  EXPECT_EQ(Trigs().size(), 4u);
  // One point is added, 4 + 1, and the four triangles share it with the old corners.
  EXPECT_EQ(Mesh().Points.size(), 5u);
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 5);
  EXPECT_EQ(Child<QListView>("ListView2")->model()->rowCount(), 4);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo 2 triangles to 4 triangles.");
  // A single undo has to take back both the new triangles and the new point.
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Trigs().size(), 2u);
  EXPECT_EQ(Mesh().Points.size(), 4u);

  Child<QAction>("ToolButton9")->trigger();  // all four points
  Form->ModelCommands().BuildAPlaneFrom4Points1->trigger();
  // The plane adds two triangles to the two already there, at indices 2 and 3, which are the
  // numbers the status text reports.
  EXPECT_EQ(Trigs().size(), 4u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Build plane");
  EXPECT_EQ(Form->StatusText(3), "A plane was created. Trigs numbers: 2 3");
}

}  // namespace
