/*
 * Runs the smoothing groups window on a small mesh inside the main window, then on its own. In the
 * mesh tests, button clicks change or count the bits of SmoothGroups, and the results are read
 * back from the document, the button texts and the tool tips. Group n is bit n - 1 of that mask.
 * The last test needs an active window with the focus in the angle edit before it sends wheel
 * steps and keys.
 */
#include "meshedit/ui/smoothing_groups_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "common/keyboard_helpers.h"
#include "common/ui/calc_edit.h"

namespace {

// Face group 0: triangle 0 in groups 1 and 2 (selected), triangle 1 in group 1; face group 1:
// one triangle in group 3.
struct SmoothingGroupsWindowTest : TShownMainWindow {
  void MakeModel(TDocument& Doc) override {
    TMeshA m;
    m.Name = "M";
    m.Visible = true;
    m.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(0, 1, 0),
                fixtures::Point(1, 1, 0)};
    m.Textr1[0].resize(1);
    m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2, 0b11), fixtures::Trig(1, 3, 2, 1)}));
    m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 3, 0b100)}));
    m.FaceG[0].FgTrig[0].Selected = 1;
    Doc.MeshA1 = {m};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
  }
  TFormSmooth& Window() {
    // The action is triggered before FormSmooth is read, and again on each call, so a test calls
    // this once and keeps the reference.
    Child<QAction>("ToolButton129")->trigger();
    return *Form->MeshEditor().FormSmooth;
  }
  uint32_t Groups(size_t Face, size_t Trig) {
    return uint32_t{Doc().MeshA1[0].FaceG[Face].FgTrig[Trig].SmoothGroups};
  }
};

TEST_F(SmoothingGroupsWindowTest, EmptyWithAssignClearsTheSelectedTrianglesGroups) {
  TFormSmooth& W = Window();
  // The radio buttons' modes: select 0, deselect 4, assign 1, unassign 2.
  const int32_t Modes[4] = {0, 4, 1, 2};
  // The order ends on index 2, mode 1, because the click on button 0 below must happen in assign
  // mode.
  for (size_t i : {1u, 3u, 0u, 2u}) {
    W.RadioButtons[i]->click();
    EXPECT_EQ(W.Mode(), Modes[i]) << i;
  }
  W.GroupButtons[0]->click();
  EXPECT_EQ(Groups(0, 0), 0u);
  EXPECT_EQ(Groups(0, 1), 1u);
  EXPECT_EQ(Groups(1, 0), 0b100u);
  EXPECT_TRUE(Form->MeshEditor().Undo1->isEnabled());
  Form->MeshEditor().Undo1->trigger();
  EXPECT_EQ(Groups(0, 0), 0b11u);
}

TEST_F(SmoothingGroupsWindowTest, MarkUsedWithShiftCountsEveryFaceGroup) {
  TFormSmooth& W = Window();
  // Only triangle 0 is selected, with mask 0b11: group 2 gets the star, while group 3 stays plain
  // with a count of 0.
  W.MarkSelected->click();
  EXPECT_EQ(W.GroupButtons[2]->text(), "2*");
  EXPECT_EQ(W.GroupButtons[3]->text(), "3");
  EXPECT_EQ(W.GroupButtons[3]->toolTip(), "0");
  {
    const TModifierOverride Shift(Qt::ShiftModifier);
    W.MarkAll->click();
  }
  // Both face groups are counted although FaceCur is 0: masks 0b11 and 1 give group 1 two
  // triangles, 0b100 gives group 3 one.
  EXPECT_EQ(W.GroupButtons[1]->text(), "1*");
  EXPECT_EQ(W.GroupButtons[1]->toolTip(), "2");
  EXPECT_EQ(W.GroupButtons[3]->text(), "3*");
  EXPECT_EQ(W.GroupButtons[3]->toolTip(), "1");
  EXPECT_EQ(W.GroupButtons[4]->toolTip(), "0");
  EXPECT_EQ(W.GroupButtons[0]->text(), "Empty");
}

// The window alone: the angle edit's stepping and clamp, Esc and "Stay on top".
TEST(SmoothingGroupsWindow, AngleStepsOncePerFiftyMsAndNeverPassesMoreThan180) {
  TFormSmooth W;
  W.show();
  W.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&W));
  W.AngleEdit->setFocus();
  ASSERT_TRUE(W.AngleEdit->hasFocus());
  const auto Notch = [&W] {
    QWheelEvent E(QPointF(10, 10), W.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&W, &E);
  };
  // Two notches in quick succession move the angle by one step, to 31; after the 60 ms wait the
  // next one counts again.
  Notch();
  Notch();
  EXPECT_EQ(W.AngleEdit->Value(), 31);
  QTest::qWait(60);
  Notch();
  EXPECT_EQ(W.AngleEdit->Value(), 32);

  QSignalSpy Asked(&W, &TFormSmooth::AutoSmoothRequested);
  W.AngleEdit->selectAll();
  QTest::keyClicks(W.AngleEdit, "250");
  EXPECT_EQ(W.AngleEdit->Value(), 180);
  W.AutoSmoothButton->click();
  ASSERT_EQ(Asked.size(), 1);
  EXPECT_EQ(Asked[0][0].toFloat(), 180.0f);

  W.StayOnTopBox->click();
  EXPECT_FALSE(W.GetStayOnTop());
  EXPECT_FALSE(W.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  W.SetStayOnTop(true);
  EXPECT_TRUE(W.StayOnTopBox->isChecked());
  EXPECT_TRUE(W.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // In Qt, changing the flags of a shown window hides it until it is shown again, so exposure,
  // activation and focus are established anew before Esc is sent.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
  W.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&W));
  W.AngleEdit->setFocus();
  QTest::keyClick(W.AngleEdit, Qt::Key_Escape);
  EXPECT_FALSE(W.isVisible());
}

}  // namespace
