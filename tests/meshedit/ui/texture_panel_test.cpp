/*
 * Drives the texture coordinate page of the mesh editor through the main window: toolbar actions,
 * layer radio buttons, a coordinate edit and mouse presses on the picture. Each test prepares the
 * mesh or the focused list row directly, sends the input, and reads back the texture layers
 * together with the undo entry, the list count or the status text. Pending events are processed
 * after a command and before the list is checked. The commands work on the layer given by
 * TextureCur and, where a single point is meant, on the list's ItemIndex.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>

#include "../../main_window_fixture.h"
#include "../trig_test_meshes.h"
#include "app/ui/main_window.h"
#include "common/keyboard_helpers.h"
#include "common/ui/float_edit_frame.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/ui/texture_point_picker.h"
#include "model/model_state.h"

namespace {

// The textured unit square whose second layer is empty and whose lightmap is "Light".
struct TexturePointsToolBarTest : TOneMeshWindow {
  TMeshA StartMesh() override {
    TMeshA m = trigfix::Quad();
    m.Textr1[1].clear();
    m.FaceG[0].Material2 = "Light";
    return m;
  }
};

TEST_F(TexturePointsToolBarTest, CloneWithShiftExchangesTheLayers) {
  auto* Bar = Child<QToolBar>("ToolBarTexCoords");
  QAction* Clone = Child<QAction>("ToolButton30");
  ASSERT_TRUE(Bar && Clone);
  EXPECT_TRUE(Bar->actions().contains(Clone));
  {
    // Shift has to be in force while the action triggers, as it turns the copy of one point into
    // an exchange of the layers; the scope ends it before events are processed.
    const TModifierOverride Shift(Qt::ShiftModifier);
    Clone->trigger();
  }
  QCoreApplication::processEvents();
  // The empty layer does not arrive as empty: layer 0 ends up with one point, and every corner's
  // index is 0, so the indices stay within the layer. Layer 1 receives the four points along with
  // their old indices.
  ASSERT_EQ(Mesh().Textr1[0].size(), 1u);
  EXPECT_EQ(Mesh().Textr1[1].size(), 4u);
  for (const TTrigA& t : Mesh().FaceG[0].FgTrig)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(int32_t{t.TexInd[0][c]}, 0);
      EXPECT_EQ(int32_t{t.TexInd[1][c]}, t.Corner(c));
    }
  // The two material names change places with the layers, so "Light" moves from Material2 to
  // Material.
  EXPECT_EQ(Mesh().FaceG[0].Material, "Light");
  EXPECT_EQ(Form->StatusText(3), "Texture coordinates was swaped");
  EXPECT_EQ(Form->MeshEditor().MeshLists->TexturePoints.Count(), 1);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), QStringLiteral("Undo Exchange texture coordinates"));
  // A single undo brings back points and material alike and leaves nothing further to undo.
  Form->MeshEditor().Undo1->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Mesh().Textr1[0].size(), 4u);
  EXPECT_TRUE(Mesh().Textr1[1].empty());
  EXPECT_EQ(Mesh().FaceG[0].Material, "Mat");
  EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
}

TEST_F(TexturePointsToolBarTest, CloneCopiesTheFocusedTexturePoint) {
  // Values unlike the square's corners make the copy recognisable; it is appended at index 4,
  // behind the four existing points.
  Mesh().Textr1[0][2] = {0.25f, 0.75f, 0};
  Form->MeshEditor().MeshLists->TexturePoints.SetItemIndex(2);
  Child<QAction>("ToolButton30")->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(Mesh().Textr1[0].size(), 5u);
  EXPECT_EQ(float{Mesh().Textr1[0][4].U}, 0.25f);
  EXPECT_EQ(float{Mesh().Textr1[0][4].V}, 0.75f);
  EXPECT_EQ(Form->MeshEditor().MeshLists->TexturePoints.Count(), 5);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Clone Texcture coord");
}

// A left-button press at At (QTest takes the point (0, 0) for the widget's centre).
void Press(QWidget* Widget, QPoint At) {
  QMouseEvent E(QEvent::MouseButtonPress, At, Widget->mapToGlobal(At), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
  // Sending the event straight to the widget skips hit testing, so points outside its rectangle
  // are delivered too.
  QApplication::sendEvent(Widget, &E);
}

// The picture's corners give the unit square's; a press outside lands on the border, a drag
// from the marker moves the point from where the marker is.
TEST_F(TexturePointsToolBarTest, PickerCornersBordersAndTheMarker) {
  // Point 1 is made both selected and focused, and the page is brought up to date, before the
  // first press.
  Mesh().Textr1[0][1].Selected = 1;
  Form->MeshEditor().UpdateTextureCoord();
  Form->MeshEditor().MeshLists->TexturePoints.SetItemIndex(1);
  Form->MeshEditor().ListView3SetItemIndex();
  auto* Panel16 = Child<TTexturePointPicker>("Panel16");
  const QSize Size = Panel16->Image1->size();
  struct TClick {
    QPoint At;
    float U, V;
  };
  const TTexturPoints& Layer = Mesh().Textr1[0];
  // V runs against y: the top edge gives 1 and the bottom edge 0. Outside points are clamped per
  // axis, so x = -30 gives U 0 and y = height + 40 gives V 0. The last entry must stay last, since
  // the marker press below starts from its result (1, 1).
  for (const TClick& c :
       {TClick{{0, 0}, 0, 1}, TClick{{Size.width(), Size.height()}, 1, 0},
        TClick{{-30, Size.height() + 40}, 0, 0}, TClick{{Size.width() + 9, -9}, 1, 1}}) {
    Press(Panel16->Image1, c.At);
    EXPECT_EQ(float{Layer[1].U}, c.U) << c.At.x() << "," << c.At.y();
    EXPECT_EQ(float{Layer[1].V}, c.V) << c.At.x() << "," << c.At.y();
  }
  // The marker now sits on the top-right corner; a press a quarter picture to its left.
  QLabel* Marker = Panel16->Label8;
  const QPoint Centre(Marker->width() / 2, Marker->height() / 2);
  // The offset is taken from the marker's centre, which stands for the current point: U goes from
  // 1 to 1 - 1/4 = 0.75, and V stays at 1.
  Press(Marker, Centre - QPoint(Size.width() / 4, 0));
  EXPECT_EQ(float{Layer[1].U}, 0.75f);
  EXPECT_EQ(float{Layer[1].V}, 1.0f);
}

TEST_F(TexturePointsToolBarTest, EditsWithoutAFocusedPointBeepAndChangeNothing) {
  fixtures::BeepCounter Beeps;
  // Index -1 means that no row is focused, so the typed value has no point to go to.
  Form->MeshEditor().MeshLists->TexturePoints.SetItemIndex(-1);
  auto* FFloatEdit1 = Child<TFFloatEdit>("FFloatEdit1");
  FFloatEdit1->EditF1->setText("0.5");
  EXPECT_GE(Beeps.Count, 1);
  // The unit square has no coordinate of 0.5, so finding one would mean that the edit was written.
  for (const TTexturPoint& t : Mesh().Textr1[0]) EXPECT_NE(float{t.U}, 0.5f);
  EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
}

// Each button of the page runs its command through the window: one undo step, the list follows.
TEST_F(TexturePointsToolBarTest, PageButtonsRunTheTextureCommandsAsOneUndoStep) {
  struct TButton {
    const char* Name;
    const char* Undo;
    size_t Count;  // layer 0 afterwards
  };
  for (const TButton& b :
       {TButton{"ToolButton31", "Undo Delete texture coordinate", 3},
        TButton{"ToolButton65", "Undo Deselect all texture coordinates", 4},
        TButton{"ToolButton67", "Undo Inverse texture coordinages selections", 4}}) {
    SCOPED_TRACE(b.Name);
    // Each round starts with point 2 as the only selected one. Deleting it leaves 3 of 4 points,
    // while the selection commands keep all 4. Undo must restore the flag as well, and it is then
    // cleared by hand for the next round.
    Mesh().Textr1[0][2].Selected = 1;
    QAction* Button = Child<QAction>(b.Name);
    ASSERT_TRUE(Button);
    Button->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Mesh().Textr1[0].size(), b.Count);
    EXPECT_EQ(Form->MeshEditor().MeshLists->TexturePoints.Count(), static_cast<int32_t>(b.Count));
    EXPECT_EQ(Form->MeshEditor().Undo1->text(), b.Undo);
    Form->MeshEditor().Undo1->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(Mesh().Textr1[0].size(), 4u);
    EXPECT_EQ(Mesh().Textr1[0][2].Selected, 1);
    Mesh().Textr1[0][2].Selected = 0;
  }
  // Every coordinate is used: nothing to delete, said in the status bar.
  Child<QAction>("ToolButton33")->trigger();
  EXPECT_EQ(Form->StatusText(3), "No unused texture coordinates.");
}

TEST_F(TexturePointsToolBarTest, LayerButtonsSwitchTheEditedLayer) {
  // Layer 1 gets one selected point before the switch, so a list count of 1 and a selected count
  // of 1 can only come from that layer, not from the four points of layer 0.
  Mesh().Textr1[1] = {{0.5f, 0.5f, 1}};
  Child<QRadioButton>("RadioButton14")->setChecked(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(Doc().TextureCur, 1);
  EXPECT_EQ(Form->MeshEditor().MeshLists->TexturePoints.Count(), 1);
  EXPECT_EQ(Form->StatusText(2), "Texture coords selected: 1");
  Child<QRadioButton>("RadioButton13")->setChecked(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(Doc().TextureCur, 0);
  EXPECT_EQ(Form->MeshEditor().MeshLists->TexturePoints.Count(), 4);
}

}  // namespace
