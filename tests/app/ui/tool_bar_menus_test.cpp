// The "››" button of a page's tool bar that is too narrow for its buttons: a click opens the menu
// of the buttons the bar hides, with their captions and enabled states, and choosing an entry
// runs the button's command.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "../../main_window_fixture.h"
#include "common/ui/tool_bar_buttons.h"
#include "morph/morph_records.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/morph_page.h"
#include "morph/ui/scenario_controller.h"
#include "morph/ui/scenario_page.h"
#include "skeleton/ui/collider_page.h"
#include "skeleton/ui/colliders_controller.h"
#include "skeleton/ui/physics_controller.h"
#include "skeleton/ui/physics_page.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"
#include "texture/ui/material_page.h"
#include "texture/ui/material_page_controller.h"

namespace {

// Brings W's page forward in every tab control above it, as a user's clicks on the tabs do.
void ShowTabsAbove(QWidget* W) {
  for (; W != nullptr && W->parentWidget() != nullptr; W = W->parentWidget()) {
    auto* Stack = qobject_cast<QStackedWidget*>(W->parentWidget());
    auto* Tabs = Stack ? qobject_cast<QTabWidget*>(Stack->parentWidget()) : nullptr;
    if (Tabs) Tabs->setCurrentWidget(W);
  }
}

// What a bar hides: its shown actions whose buttons are not on the bar.
QList<QAction*> HiddenEntries(QToolBar* Bar) {
  QList<QAction*> Hidden;
  for (QAction* A : Bar->actions()) {
    QWidget* W = Bar->widgetForAction(A);
    if (A->isVisible() && !A->isSeparator() && W != nullptr && W->isHidden()) Hidden << A;
  }
  return Hidden;
}

// Makes the bar too narrow (too low, standing) for more than its first button.
void Squeeze(QToolBar* Bar) {
  if (Bar->orientation() == Qt::Horizontal)
    Bar->setFixedWidth(40);
  else
    Bar->setFixedHeight(40);
}

// Clicks the bar's "››" button and hands the menu it opens to Inside, which chooses an entry or
// leaves it open to be closed. False when no menu opened.
bool WithOverflowMenu(QToolBar* Bar, const std::function<void(QMenu&)>& Inside) {
  QToolButton* More = ToolBarOverflowButton(Bar);
  if (More == nullptr || !QTest::qWaitFor([More] { return More->isVisible(); }, 30000)) {
    ADD_FAILURE() << Bar->objectName().toStdString() << ": no \"››\" button in sight";
    return false;
  }
  EXPECT_FALSE(More->geometry().isEmpty());
  bool Opened = false;
  QTimer Poll;
  Poll.setInterval(10);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (Menu == nullptr || !Menu->isVisible()) return;
    Poll.stop();
    Opened = true;
    Inside(*Menu);
    if (Menu->isVisible()) Menu->close();
  });
  Poll.start();
  QTest::mouseClick(More, Qt::LeftButton);
  // A menu that opened has run its loop before the click returns.
  Poll.stop();
  return Opened;
}

// Chooses Entry of the open menu with the mouse.
void Choose(QMenu& Menu, QAction* Entry) {
  const QRect R = Menu.actionGeometry(Entry);
  ASSERT_FALSE(R.isEmpty()) << Entry->text().toStdString();
  QTest::mouseClick(&Menu, Qt::LeftButton, {}, R.center());
}

// The entry of a menu that stands for Button.
QAction* EntryOf(QToolBar* Bar, QWidget* Button) {
  for (QAction* A : Bar->actions())
    if (Bar->widgetForAction(A) == Button) return A;
  return nullptr;
}

struct TBarCase {
  const char* Page;
  // Brings the page forward (its tabs, its switches) and gives it.
  QWidget* (*Open)(TForm1&);
  const char* Bar;
};

QWidget* OpenModel(TForm1& F) {
  auto* Page = F.findChild<QWidget*>(QStringLiteral("TabSheet1"));
  ShowTabsAbove(Page);
  return Page;
}
QWidget* OpenMaterial(TForm1& F) {
  ShowTabsAbove(F.TabSheet2);
  return F.MaterialPage().MaterialPage1;
}
QWidget* OpenSkeleton(TForm1& F) {
  ShowTabsAbove(F.TabSheet22);
  ShowTabsAbove(F.Skeleton().SkeletonPage);
  // The bone tools are on while the skeleton is.
  if (!F.Skeleton().SkeletonPage->CheckBox1->isChecked())
    F.Skeleton().SkeletonPage->CheckBox1->click();
  return F.Skeleton().SkeletonPage;
}
QWidget* OpenColliders(TForm1& F) {
  OpenSkeleton(F);
  ShowTabsAbove(F.Colliders().ColliderPage);
  return F.Colliders().ColliderPage;
}
QWidget* OpenMorph(TForm1& F) {
  ShowTabsAbove(F.TabSheet23);
  return F.Morph().MorphPage;
}
QWidget* OpenScenario(TForm1& F) {
  ShowTabsAbove(F.TabSheet27);
  return F.Scenario().ScenarioPage;
}
QWidget* OpenPhysics(TForm1& F) {
  ShowTabsAbove(F.TabSheet17);
  if (!F.Physics().PhysicsPage->CheckBox4->isChecked()) F.Physics().PhysicsPage->CheckBox4->click();
  return F.Physics().PhysicsPage;
}

// Every tool bar of the pages; those of the model page make their buttons from actions, the
// others add buttons of their own.
const TBarCase kBars[] = {
    {"model", OpenModel, "ToolBar6"},          {"model", OpenModel, "ToolBar4"},
    {"model", OpenModel, "ToolBar1"},          {"model", OpenModel, "ToolBar2"},
    {"model", OpenModel, "ToolBar2Library"},   {"model", OpenModel, "ToolBarTexCoords"},
    {"material", OpenMaterial, "ToolBar5"},    {"skeleton", OpenSkeleton, "ToolBar10"},
    {"skeleton", OpenSkeleton, "ToolBar11"},   {"skeleton", OpenSkeleton, "ToolBar12"},
    {"colliders", OpenColliders, "ToolBar15"}, {"colliders", OpenColliders, "ToolBar16"},
    {"morph", OpenMorph, "ToolBar18"},         {"morph", OpenMorph, "ToolBar17"},
    {"morph", OpenMorph, "ToolBar16"},         {"morph", OpenMorph, "ToolBar19"},
    {"scenario", OpenScenario, "ToolBar20"},   {"scenario", OpenScenario, "ToolBar21"},
    {"scenario", OpenScenario, "ToolBar22"},   {"physics", OpenPhysics, "ToolBar13"},
    {"physics", OpenPhysics, "ToolBar14"},
};

using ToolBarMenus = TShownMainWindow;

// Each entry of the menu stands for one hidden button: its caption, its enabled state, and
// choosing it does what a click on the button does. The commands themselves are cut off here
// (several ask questions); the tests below run some of them whole.
TEST_F(ToolBarMenus, EveryOverflowButtonOpensTheMenuOfTheHiddenButtons) {
  for (const TBarCase& C : kBars) {
    SCOPED_TRACE(std::string(C.Page) + " " + C.Bar);
    QWidget* Page = C.Open(*Form);
    ASSERT_NE(Page, nullptr);
    auto* Bar = Page->findChild<QToolBar*>(QLatin1String(C.Bar));
    ASSERT_NE(Bar, nullptr);
    ShowTabsAbove(Bar);
    ASSERT_TRUE(QTest::qWaitFor([Bar] { return Bar->isVisible(); }, 30000));
    Squeeze(Bar);
    ASSERT_TRUE(QTest::qWaitFor([Bar] { return !HiddenEntries(Bar).isEmpty(); }, 30000));
    const QList<QAction*> Hidden = HiddenEntries(Bar);

    QList<QAction*> Shown;
    ASSERT_TRUE(WithOverflowMenu(Bar, [&](QMenu& Menu) {
      for (QAction* A : Menu.actions())
        if (A->isVisible()) Shown << A;
    }));
    ASSERT_EQ(Shown, Hidden);
    for (QAction* Entry : Hidden) {
      QWidget* W = Bar->widgetForAction(Entry);
      auto* Button = qobject_cast<QAbstractButton*>(W);
      ASSERT_NE(Button, nullptr) << W->objectName().toStdString();
      SCOPED_TRACE(Button->objectName().toStdString());
      // A button made for an action shows the action's text without its dots and runs the
      // action; a button of its own is clicked.
      auto* Tool = qobject_cast<QToolButton*>(Button);
      const bool ActionButton = Tool != nullptr && Tool->defaultAction() == Entry;
      const QString Caption =
          ActionButton ? Entry->iconText() : Entry->text().section(QLatin1Char('\t'), 0, 0);
      if (!Button->text().isEmpty()) {
        EXPECT_EQ(Caption.toStdString(), Button->text().toStdString());
      }
      EXPECT_EQ(Entry->isEnabled(), Button->isEnabled());
      if (!Button->isEnabled()) continue;

      if (ActionButton) {
        QObject::disconnect(Entry, &QAction::triggered, nullptr, nullptr);
      } else {
        QObject::disconnect(Button, &QAbstractButton::clicked, nullptr, nullptr);
      }
      QSignalSpy Ran(ActionButton ? static_cast<QObject*>(Entry) : Button,
                     ActionButton ? SIGNAL(triggered(bool)) : SIGNAL(clicked(bool)));
      ASSERT_TRUE(WithOverflowMenu(Bar, [Entry](QMenu& Menu) { Choose(Menu, Entry); }));
      EXPECT_EQ(Ran.count(), 1);
    }
  }
}

// Collection "Legs" with "walk" and "run" and the scenario "Chase" of one scene.
struct ScenarioMenus : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMorphCol C = NewMorphCol("Legs");
    C.Anims = {NewMorphAnim("walk"), NewMorphAnim("run")};
    Doc.MorphCols = {C};
    TSceneB S;
    S.Name = "Chase";
    TSCColAnim Main;
    Main.ColName = "Legs";
    Main.AnimName = "walk";
    S.Scenes = {{Main, {}}};
    Doc.Scenarios = {S};
  }
};

TEST_F(ScenarioMenus, CloneAndDisabledMovesThroughTheMenu) {
  TScenarioPage& P = *static_cast<TScenarioPage*>(OpenScenario(*Form));
  Form->Scenario().RefreshScenarioPanel();
  ASSERT_TRUE(P.ListBox4->isVisible());
  P.ListBox4->setCurrentRow(0);
  Squeeze(P.ToolBar20);
  ASSERT_TRUE(QTest::qWaitFor([&P] { return P.ToolButton172->isHidden(); }, 30000));
  ASSERT_TRUE(WithOverflowMenu(
      P.ToolBar20, [&](QMenu& Menu) { Choose(Menu, EntryOf(P.ToolBar20, P.ToolButton172)); }));
  ASSERT_EQ(Doc().Scenarios.size(), 2u);
  EXPECT_EQ(Doc().Undo.UndoItems().back().Caption, "Clone scenario");
  EXPECT_EQ(P.ListBox4->count(), 2);

  // The parts' moves have no command: their entries are there, disabled, and choosing one does
  // nothing.
  Squeeze(P.ToolBar22);
  ASSERT_TRUE(QTest::qWaitFor([&P] { return P.ToolButton186->isHidden(); }, 30000));
  const size_t Steps = Doc().Undo.UndoItems().size();
  ASSERT_TRUE(WithOverflowMenu(P.ToolBar22, [&](QMenu& Menu) {
    QAction* Down = EntryOf(P.ToolBar22, P.ToolButton186);
    ASSERT_TRUE(Menu.actions().contains(Down));
    EXPECT_FALSE(Down->isEnabled());
    Choose(Menu, Down);
  }));
  EXPECT_EQ(Doc().Undo.UndoItems().size(), Steps);
}

// Collection "Body" with the animations "Walk" and "Run" and a member mesh.
struct MorphMenus : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMorphCol C = NewMorphCol("Body");
    C.Anims = {NewMorphAnim("Walk"), NewMorphAnim("Run")};
    C.Anims[0].FramesCount = 3;
    C.Anims[1].FramesCount = 2;
    Doc.MorphCols = {C};
    TMeshA M;
    M.Name = "Mesh";
    M.Visible = true;
    M.Points.resize(3);
    M.VertexAnim = true;
    M.MorphName = "Body";
    Doc.MeshA1 = {M};
    Doc.MeshCur = 0;
    CheckMeshVertexAnims(Doc.MeshA1, Doc.MorphCols);
  }
  static void Select(QAbstractItemView* View, const QString& Text) {
    QAbstractItemModel* M = View->model();
    const QModelIndexList Found =
        M->match(M->index(0, 0), Qt::DisplayRole, Text, 1, Qt::MatchContains | Qt::MatchRecursive);
    ASSERT_FALSE(Found.isEmpty()) << Text.toStdString();
    View->selectionModel()->setCurrentIndex(Found.first(), QItemSelectionModel::ClearAndSelect);
  }
};

TEST_F(MorphMenus, AnimationDownAndFrameCloneThroughTheMenus) {
  TMorphPage& P = *static_cast<TMorphPage*>(OpenMorph(*Form));
  Form->Morph().RefreshMorphPanel();
  ASSERT_TRUE(P.TreeView2->isVisible());
  Select(P.TreeView2, QStringLiteral("Body"));
  Select(P.ListBox3, QStringLiteral("Walk"));

  Squeeze(P.ToolBar17);
  ASSERT_TRUE(QTest::qWaitFor([&P] { return P.ToolButton159->isHidden(); }, 30000));
  ASSERT_TRUE(WithOverflowMenu(
      P.ToolBar17, [&](QMenu& Menu) { Choose(Menu, EntryOf(P.ToolBar17, P.ToolButton159)); }));
  ASSERT_EQ(Doc().MorphCols[0].Anims.size(), 2u);
  EXPECT_EQ(Doc().MorphCols[0].Anims[0].Name, "Run");
  EXPECT_EQ(Doc().MorphCols[0].Anims[1].Name, "Walk");

  Select(P.ListBox3, QStringLiteral("Walk"));
  Select(P.ListView5, QStringLiteral("2"));
  Squeeze(P.ToolBar16);
  ASSERT_TRUE(QTest::qWaitFor([&P] { return P.ToolButton148->isHidden(); }, 30000));
  ASSERT_TRUE(WithOverflowMenu(
      P.ToolBar16, [&](QMenu& Menu) { Choose(Menu, EntryOf(P.ToolBar16, P.ToolButton148)); }));
  EXPECT_EQ(Doc().MorphCols[0].Anims[1].FramesCount, 4);
}

}  // namespace
