/*
 * Runs the tool bar's texture reposit command through its modal dialog and checks the mesh, the
 * undo text and the state after undo. The answer to the dialog is queued on a timer before the
 * button is triggered, and it also collects the axis box's items for checking afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QToolBar>

#include "../../main_window_fixture.h"
#include "../../meshedit/trig_test_meshes.h"

namespace {

// The textured unit square in the XY plane, both triangles selected.
struct ReprojectButtonTest : TOneMeshWindow {
  TMeshA StartMesh() override {
    TMeshA m = trigfix::Quad();
    for (TTrigA& t : m.FaceG[0].FgTrig) t.Selected = 1;
    return m;
  }
};

TEST_F(ReprojectButtonTest, TheDialogsChoiceRunsAsOneUndoStep) {
  auto* Bar = Child<QToolBar>("ToolBarTexCoords");
  QAction* Button = Child<QAction>("ToolButton58");
  ASSERT_TRUE(Bar && Button);
  EXPECT_TRUE(Bar->actions().contains(Button));
  EXPECT_EQ(Button->toolTip(), "Reposit selected TxCoords ...");
  // "Each triangel  All points to corners" with "- X" shown with its en dash.
  QStringList AxisItems;
  // Must be queued before the trigger: it runs from an event loop, once the dialog is the active
  // modal widget. If no dialog is up, the list stays empty and the size check below fails.
  QTimer::singleShot(0, [&AxisItems] {
    auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!D) return;
    const QList<QComboBox*> Combos = D->findChildren<QComboBox*>();
    if (Combos.size() == 3) {
      for (int i = 0; i < Combos[1]->count(); ++i) AxisItems << Combos[1]->itemText(i);
      Combos[0]->setCurrentIndex(4);
    }
    D->accept();
  });
  Button->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(AxisItems.size(), 6);
  EXPECT_EQ(AxisItems[3], QString::fromUtf8(" \u2013 X"));
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Reposit selected tx coord each triangle");
  // Both triangles on the whole texture: (0, 0), (0, 1), (1, 0).
  for (const TTrigA& t : Mesh().FaceG[0].FgTrig) {
    // Corner 1 of a triangle, looked up through its own index in layer 0, should sit at (0, 1).
    const TTexturPoint& P = Mesh().Textr1[0][static_cast<size_t>(t.TexInd[0][1])];
    EXPECT_EQ(float{P.U}, 0.0f);
    EXPECT_EQ(float{P.V}, 1.0f);
  }
  Form->MeshEditor().Undo1->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(int32_t{Mesh().FaceG[0].FgTrig[0].TexInd[0][1]}, 1);
  // A disabled undo after one step back proves that the command recorded a single step.
  EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
}

}  // namespace
