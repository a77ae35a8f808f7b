#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <functional>
#include <ostream>
#include <string>

#include "../../common/ui/dialog_test_support.h"
#include "../../main_window_fixture.h"
#include "../trig_test_meshes.h"
#include "app/ui/main_window.h"
#include "common/ui/calc_edit.h"
#include "meshedit/mesh_edit.h"
#include "model/model_state.h"

namespace {

// Edit > Model's items and the mesh tool bar's "Centrate ..." in the running window, each on the
// unit square lifted to (2..3, 0..1, 1): the box's middle is (2.5, 0.5, 1).
struct ItemCase {
  const char* Name;     // the action's object name
  const char* Caption;  // its text
  // Fills the dialog's fields ("" keeps the remembered values) before OK.
  const char* Field;
  const char* Value;
  const char* UndoCaption;
  TAffineVector Corner0;  // point 0, (2, 0, 1) before
};

void PrintTo(const ItemCase& c, std::ostream* os) {
  *os << c.Name;
}

struct ModelTransformsMenuTest : TOneMeshWindow, ::testing::WithParamInterface<ItemCase> {
  TMeshA StartMesh() override {
    TMeshA Quad = trigfix::Quad();
    for (TPointA& p : Quad.Points) p.SetPosition({p.X + 2, p.Y, 1});
    return Quad;
  }
  TAffineVector Corner0() { return Mesh().Points[0].Position(); }
};

TEST_P(ModelTransformsMenuTest, RunsWithOneUndoStep) {
  const ItemCase& c = GetParam();
  auto* Item = Child<QAction>(c.Name);
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(Item->text().toStdString(), c.Caption);
  const std::string Field = c.Field, Value = c.Value;
  WhenDialogOpens<QDialog>([Field, Value](QDialog& D) {
    if (!Field.empty())
      D.findChild<TRxCalcEdit*>(QString::fromStdString(Field))
          ->setText(QString::fromStdString(Value));
    ClickOk(D);
  });
  Item->trigger();
  QCoreApplication::processEvents();
  const TAffineVector P = Corner0();
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(P[k], c.Corner0[k], 1e-5f) << k;
  EXPECT_EQ((*Form->MeshEditor().MsEd1->Markers.Positions)[0], P);
  EXPECT_EQ(Form->MeshEditor().Undo1->text().toStdString(), std::string("Undo ") + c.UndoCaption);
  Form->MeshEditor().Undo1->trigger();
  Form->MeshEditor().CheckListBox1Click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Corner0(), (TAffineVector{2, 0, 1}));
  EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Items, ModelTransformsMenuTest,
    ::testing::Values(
        ItemCase{"Scale1", "Scale", "calc", "2", "Scale model", {1.5f, -0.5f, 1}},
        ItemCase{"ScaleXYZ1", "Scale X Y Z", "calc1", "2", "Scale model", {1.5f, 0, 1}},
        ItemCase{"Move1", "Move", "calc1", "1", "Move model", {3, 0, 1}},
        // The remembered angles (0, 0, 90) about the box's middle.
        ItemCase{"Rotate1", "Rotate", "", "", "Rotate model", {2, 1, 1}},
        // The remembered choice: X by -90 degrees, (x, y, z) -> (x, z, -y).
        ItemCase{"Mirror1", "Change axis (with skeleton)", "", "", "Mirror points", {2, 1, 0}},
        // The remembered modes: X and Y by the centre, Z by the bottom.
        ItemCase{"Centrate1", "Centrate ...", "", "", "Centrate all meshes", {-0.5f, -0.5f, 0}},
        ItemCase{"ToolButton50", "Centrate ...", "", "", "Centrate mesh", {-0.5f, -0.5f, 0}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
