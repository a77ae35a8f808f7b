// The model page as a user drives it: the one-point and one-texture-point editors follow the
// model after Undo and Redo (and go off for several selected elements), the mesh list follows the
// keyboard as it follows a click, and F2 on a list renames its item and nothing more.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_scene.h"
#include "common/ui/calc_edit.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/scene_viewer.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"

using namespace fixtures;

namespace {

// Closes every modal dialog that opens while it lives, counting them. As under a window
// manager, the window gets the focus back only later: none has it right after the close.
struct TModalCloser {
  int Opened = 0;
  QTimer Poll;
  TModalCloser() {
    Poll.setInterval(20);
    QObject::connect(&Poll, &QTimer::timeout, [this] {
      if (QWidget* Modal = QApplication::activeModalWidget()) {
        ++Opened;
        Modal->close();
        if (QWidget* Focus = QApplication::focusWidget()) Focus->clearFocus();
      }
    });
    Poll.start();
  }
};

// A cube with four texture points, a triangle mesh, and a skeleton of two bones with an
// animation.
struct ModelPageEditors : TShownMainWindow {
  void MakeModel(TDocument& D) override {
    TMeshA Cube = fixtures::Cube([](int) { return 0u; });
    Cube.Textr1[0] = {{0.f, 0.f, 0}, {1.f, 0.f, 0}, {0.25f, 0.5f, 0}, {0.f, 1.f, 0}};
    TMeshA Tri;
    Tri.Name = "Tri";
    Tri.Visible = true;
    Tri.Points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 2, 0)};
    Tri.FaceG.push_back(Face({Trig(0, 1, 2)}));
    D.MeshA1 = {Cube, Tri};
    D.MeshCur = 0;
    D.FaceCur = 0;
    D.TextureCur = 0;
    D.SkelBones = {Bone("root", 0, -1), Bone("upper", 1, 0)};
    TSkelAnim Walk = NewSkelAnim("Walk");
    Walk.Frames.assign(2, TAniFrames(2));
    D.SkelAnims = {Walk};
    D.Mark(TChanges(TChange::Skeleton) | TChange::Animation);
  }
  void PrepareWindow() override { Form->resize(1500, 1000); }
  void SetUp() override {
    TShownMainWindow::SetUp();
    if (HasFatalFailure()) return;
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ClickRow(List("CheckListBox2"), 0);
  }

  QListView* List(const char* Name) const { return Child<QListView>(Name); }
  // A click on the tab that shows Page.
  void ClickTab(const char* Pages, const char* Page) {
    auto* Tabs = Child<QTabWidget>(Pages);
    ASSERT_NE(Tabs, nullptr);
    const int Index = Tabs->indexOf(Child<QWidget>(Page));
    ASSERT_GE(Index, 0) << Page;
    QTabBar* Bar = Tabs->tabBar();
    ExpectShown(Bar);
    QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(Index).center());
    ASSERT_EQ(Tabs->currentIndex(), Index) << Page;
  }
  void ClickRow(QListView* View, int Row, Qt::KeyboardModifiers Keys = {}) {
    ExpectShown(View);
    const QRect R = View->visualRect(View->model()->index(Row, 0));
    ASSERT_FALSE(R.isEmpty()) << View->objectName().toStdString() << " row " << Row;
    QTest::mouseClick(View->viewport(), Qt::LeftButton, Keys, R.center());
  }
  // Types Text anew into an edit, as the user does.
  static void TypeInto(QLineEdit* Edit, const QString& Text) {
    ExpectShown(Edit);
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
  }
  void Undo() { Form->MeshEditor().Undo1->trigger(); }
  void Redo() { Form->MeshEditor().Redo1->trigger(); }
  TPointA& CubePoint(size_t I) const { return Doc().MeshA1[0].Points[I]; }
  TTexturPoint& CubeTexturePoint(size_t I) const { return Doc().MeshA1[0].Textr1[0][I]; }
};

}  // namespace

TEST_F(ModelPageEditors, ThePointEditorFollowsUndoAndRedo) {
  ClickTab("PageControl3", "TabSheet9");
  ClickTab("PageControl2", "TabSheet5");
  auto* Editor = Child<TAFVEdit>("AFVEdit4");
  ClickRow(List("ListView1"), 7);
  ASSERT_TRUE(CubePoint(7).IsSelected());
  EXPECT_TRUE(Editor->isEnabled());
  EXPECT_EQ(Editor->GetVector(), (TAffineVector{1, 1, 1}));

  TypeInto(Editor->Edits[0], QStringLiteral("2.5"));
  ASSERT_EQ(CubePoint(7).Position(), (TAffineVector{2.5f, 1, 1}));

  // Undo: the editor shows the point where it is again, and typing moves it at once.
  Undo();
  ASSERT_EQ(CubePoint(7).Position(), (TAffineVector{1, 1, 1}));
  EXPECT_TRUE(Editor->isEnabled());
  EXPECT_EQ(Editor->GetVector(), (TAffineVector{1, 1, 1}));
  TypeInto(Editor->Edits[1], QStringLiteral("3"));
  EXPECT_EQ(CubePoint(7).Position(), (TAffineVector{1, 3, 1}));

  // Undo and Redo of that edit: the editor shows each position in turn.
  Undo();
  EXPECT_EQ(Editor->GetVector(), (TAffineVector{1, 1, 1}));
  Redo();
  EXPECT_EQ(Editor->GetVector(), (TAffineVector{1, 3, 1}));
  TypeInto(Editor->Edits[2], QStringLiteral("4"));
  EXPECT_EQ(CubePoint(7).Position(), (TAffineVector{1, 3, 4}));
}

TEST_F(ModelPageEditors, ThePointEditorIsOffForTwoPoints) {
  ClickTab("PageControl3", "TabSheet9");
  ClickTab("PageControl2", "TabSheet5");
  auto* Editor = Child<TAFVEdit>("AFVEdit4");
  ClickRow(List("ListView1"), 7);
  ASSERT_TRUE(Editor->isEnabled());
  ClickRow(List("ListView1"), 2, Qt::ControlModifier);
  ASSERT_TRUE(CubePoint(2).IsSelected());
  ASSERT_TRUE(CubePoint(7).IsSelected());
  EXPECT_FALSE(Editor->isEnabled());
  // Back to one point by the list: on again, showing that point.
  ClickRow(List("ListView1"), 2);
  ASSERT_FALSE(CubePoint(7).IsSelected());
  EXPECT_TRUE(Editor->isEnabled());
  EXPECT_EQ(Editor->GetVector(), CubePoint(2).Position());
  // "Inv" selects the seven other points: off. Undo gives back the one point: on, showing it.
  Child<QAction>("ToolButton37")->trigger();
  ASSERT_TRUE(CubePoint(7).IsSelected());
  EXPECT_FALSE(Editor->isEnabled());
  Undo();
  ASSERT_FALSE(CubePoint(7).IsSelected());
  EXPECT_TRUE(Editor->isEnabled());
  EXPECT_EQ(Editor->GetVector(), CubePoint(2).Position());
  TypeInto(Editor->Edits[0], QStringLiteral("5"));
  EXPECT_EQ(float{CubePoint(2).X}, 5.0f);
}

// Off, the point editor shows no values: after Redo into two selected points it keeps none of
// the point it showed before.
TEST_F(ModelPageEditors, ThePointEditorIsEmptyWhileOff) {
  ClickRow(List("CheckListBox2"), 1);
  ClickTab("PageControl3", "TabSheet9");
  ClickTab("PageControl2", "TabSheet5");
  auto* Editor = Child<TAFVEdit>("AFVEdit4");
  const auto Texts = [Editor] {
    return Editor->Edits[0]->text() + "|" + Editor->Edits[1]->text() + "|" +
           Editor->Edits[2]->text();
  };
  TPointA* Tri = Doc().MeshA1[1].Points.data();
  ClickRow(List("ListView1"), 2);
  ASSERT_TRUE(Editor->isEnabled());
  ASSERT_EQ(Editor->GetVector(), (TAffineVector{0, 2, 0}));
  // "Inv": the two other points. Undo gives back the one, Redo the two.
  Child<QAction>("ToolButton37")->trigger();
  ASSERT_TRUE(Tri[0].IsSelected() && Tri[1].IsSelected() && !Tri[2].IsSelected());
  EXPECT_FALSE(Editor->isEnabled());
  EXPECT_EQ(Texts(), "||");
  Undo();
  EXPECT_TRUE(Editor->isEnabled());
  EXPECT_EQ(Editor->GetVector(), (TAffineVector{0, 2, 0}));
  Redo();
  ASSERT_TRUE(Doc().MeshA1[1].Points[0].IsSelected());
  EXPECT_FALSE(Editor->isEnabled());
  EXPECT_EQ(Texts(), "||");
  // One point again: its values, and typing moves it.
  ClickRow(List("ListView1"), 1);
  ASSERT_TRUE(Editor->isEnabled());
  EXPECT_EQ(Editor->GetVector(), (TAffineVector{1, 0, 0}));
  EXPECT_EQ(Texts(), "1|0|0");
  TypeInto(Editor->Edits[1], QStringLiteral("3"));
  EXPECT_EQ(Doc().MeshA1[1].Points[1].Position(), (TAffineVector{1, 3, 0}));
}

TEST_F(ModelPageEditors, TheTexturePointEditorFollowsUndo) {
  ClickTab("PageControl3", "TabSheet10");
  ClickTab("PageControl2", "TabSheet11");
  auto* U = Child<TFFloatEdit>("FFloatEdit1");
  auto* V = Child<TFFloatEdit>("FFloatEdit2");
  ClickRow(List("ListView3"), 2);
  ASSERT_TRUE(CubeTexturePoint(2).IsSelected());
  EXPECT_FLOAT_EQ(U->GetValue(), 0.25f);

  TypeInto(U->EditF1, QStringLiteral("0.75"));
  ASSERT_EQ(float{CubeTexturePoint(2).U}, 0.75f);
  Undo();
  ASSERT_EQ(float{CubeTexturePoint(2).U}, 0.25f);
  EXPECT_FLOAT_EQ(U->GetValue(), 0.25f);
  TypeInto(V->EditF1, QStringLiteral("0.125"));
  EXPECT_EQ(float{CubeTexturePoint(2).V}, 0.125f);
  EXPECT_EQ(float{CubeTexturePoint(2).U}, 0.25f);

  // Two selected texture points hide the editors; one again shows them with its values.
  ClickRow(List("ListView3"), 0, Qt::ControlModifier);
  ASSERT_TRUE(CubeTexturePoint(0).IsSelected());
  EXPECT_FALSE(U->isVisible());
  ClickRow(List("ListView3"), 2);
  ASSERT_FALSE(CubeTexturePoint(0).IsSelected());
  EXPECT_TRUE(U->isVisible());
  EXPECT_FLOAT_EQ(V->GetValue(), 0.125f);
}

TEST_F(ModelPageEditors, TheMeshListFollowsTheKeyboard) {
  QListView* Meshes = List("CheckListBox2");
  QListView* Points = List("ListView1");
  ClickTab("PageControl3", "TabSheet9");
  ClickRow(Meshes, 0);
  ASSERT_EQ(Doc().MeshCur, 0);
  ASSERT_EQ(Points->model()->rowCount(), 8);

  QTest::keyClick(Meshes, Qt::Key_Down);
  EXPECT_EQ(Meshes->currentIndex().row(), 1);
  EXPECT_EQ(Doc().MeshCur, 1);
  EXPECT_EQ(Points->model()->rowCount(), 3);
  // An edit goes to the mesh the list shows: "Select all points".
  Child<QAction>("ToolButton9")->trigger();
  EXPECT_TRUE(Doc().MeshA1[1].Points[0].IsSelected());
  EXPECT_FALSE(CubePoint(0).IsSelected());

  QTest::keyClick(Meshes, Qt::Key_Up);
  EXPECT_EQ(Doc().MeshCur, 0);
  EXPECT_EQ(Points->model()->rowCount(), 8);
}

// F2 on a list that renames its item opens the rename dialog once and leaves "select only
// visible" as it was; with no such list focused it switches "select only visible".
TEST_F(ModelPageEditors, F2RenamesInTheFocusedListOnly) {
  QAction* OnlyVisible = Child<QAction>("ToolButton74");
  ASSERT_NE(OnlyVisible, nullptr);
  const bool Before = OnlyVisible->isChecked();
  TSkeletonPage& Skeleton = *Form->Skeleton().SkeletonPage;
  struct Case {
    const char* Name;
    std::function<QWidget*()> Show;
  };
  const std::vector<Case> Cases{
      {"meshes", [&]() -> QWidget* { return List("CheckListBox2"); }},
      {"face groups",
       [&]() -> QWidget* {
         ClickRow(List("CheckListBox1"), 0);
         return List("CheckListBox1");
       }},
      {"bones",
       [&]() -> QWidget* {
         Form->PageControl1->setCurrentWidget(Form->TabSheet4);
         Form->PageControl7->setCurrentWidget(Form->TabSheet22);
         if (!Skeleton.CheckBox1->isChecked())
           QTest::mouseClick(Skeleton.CheckBox1, Qt::LeftButton);
         QTreeWidget* Tree = Skeleton.TreeView1;
         ExpectShown(Tree);
         QTreeWidgetItem* Node = nullptr;
         for (QTreeWidgetItemIterator It(Tree); *It && !Node; ++It)
           if ((*It)->data(0, Qt::UserRole).toInt() == 1) Node = *It;
         if (Node == nullptr) return nullptr;
         QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {},
                           Tree->visualItemRect(Node).center());
         return Tree;
       }},
      {"animations",
       [&]() -> QWidget* {
         QTest::mouseClick(Skeleton.RadioButton12, Qt::LeftButton);
         ClickRow(Skeleton.ListBox2, 0);
         return Skeleton.ListBox2;
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    QWidget* W = C.Show();
    ASSERT_NE(W, nullptr);
    ExpectShown(W);
    // The rename dialog of the case before gives the activation back to the window a moment
    // after it closed on a loaded machine, and the focus comes with it.
    W->window()->activateWindow();
    W->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([W] { return W->hasFocus(); }, 30000));
    TModalCloser Closer;
    QTest::keyClick(W, Qt::Key_F2);
    QTest::qWait(100);
    EXPECT_EQ(Closer.Opened, 1);
    EXPECT_EQ(OnlyVisible->isChecked(), Before);
  }
  // No renaming list has the focus: F2 is the switch.
  Form->PageControl1->setCurrentIndex(0);
  QWidget* Viewer = Form->Scene3D->Viewer;
  ExpectShown(Viewer);
  Viewer->setFocus();
  TModalCloser Closer;
  QTest::keyClick(Viewer, Qt::Key_F2);
  EXPECT_EQ(Closer.Opened, 0);
  EXPECT_NE(OnlyVisible->isChecked(), Before);
}
