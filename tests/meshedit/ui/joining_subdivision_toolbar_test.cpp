#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "../../main_window_fixture.h"
#include "app/ui/main_window.h"
#include "common/keyboard_helpers.h"
#include "meshedit/mesh_edit.h"

namespace {

// S1 (1, 0) lies on the line between the free corners (0, 0) and (2, 0) of the two triangles.
TMeshA StraightPair() {
  TMeshA m;
  m.Name = "Pair";
  m.Visible = true;
  m.Points.resize(4);
  const float Xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}};
  for (size_t i = 0; i < 4; ++i) {
    m.Points[i].X = Xy[i][0];
    m.Points[i].Y = Xy[i][1];
    m.Textr1[0].push_back({Xy[i][0], Xy[i][1], 0});
  }
  TFaceA f;
  f.Name = "FG";
  f.Visible = true;
  for (const auto& c : {std::array<int32_t, 3>{0, 1, 2}, std::array<int32_t, 3>{1, 3, 2}}) {
    TTrigA t;
    for (int k = 0; k < 3; ++k) {
      t.SetCorner(k, c[static_cast<size_t>(k)]);
      t.TexInd[0][k] = c[static_cast<size_t>(k)];
    }
    t.Selected = 1;
    f.FgTrig.push_back(t);
  }
  m.FaceG.push_back(f);
  return m;
}

struct JoiningSubdivisionToolBarTest : TOneMeshWindow {
  TMeshA StartMesh() override { return StraightPair(); }
  std::vector<TTrigA>& Trigs() { return Mesh().FaceG[0].FgTrig; }
  // Presses the button and answers each dialog it shows with OK; the number of dialogs.
  int Press(const char* Button) {
    int Answered = 0;
    QTimer Answer;
    QObject::connect(&Answer, &QTimer::timeout, [&Answered] {
      if (QWidget* D = QApplication::activeModalWidget()) {
        ++Answered;
        QTest::keyClick(D, Qt::Key_Return);
      }
    });
    Answer.start(50);
    Child<QAction>(Button)->trigger();
    QCoreApplication::processEvents();
    return Answered;
  }
  void UndoOnce() {
    Form->MeshEditor().Undo1->trigger();
    Form->MeshEditor().CheckListBox1Click();
  }
};

TEST_F(JoiningSubdivisionToolBarTest, Sub4CutsTheSelectedTrianglesInFourInOneUndoStep) {
  EXPECT_EQ(Press("ToolButton21"), 0);
  EXPECT_EQ(Trigs().size(), 8u);
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 9u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Subdivide triangles to 4 parts");
  UndoOnce();
  EXPECT_EQ(Trigs().size(), 2u);
  EXPECT_EQ(Doc().MeshA1[0].Points.size(), 4u);
}

TEST_F(JoiningSubdivisionToolBarTest, JoinWithoutShiftJoinsByAnglesInOneUndoStep) {
  EXPECT_EQ(Press("ToolButton51"), 1);  // the two angle limits
  ASSERT_EQ(Trigs().size(), 1u);
  EXPECT_EQ(+Trigs()[0].P1, 3);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Join selected triangles together");
  UndoOnce();
  EXPECT_EQ(Trigs().size(), 2u);
}

// With Shift held the same pair goes through the outline join and Sub4 rounds along the
// normals after asking its scale (answered with its own value).
TEST_F(JoiningSubdivisionToolBarTest, ShiftVariantsOfBothButtons) {
  {
    const TModifierOverride Shift(Qt::ShiftModifier);
    EXPECT_EQ(Press("ToolButton51"), 0);  // the outline join asks nothing
  }
  ASSERT_EQ(Trigs().size(), 1u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Join triangles");
  UndoOnce();
  ASSERT_EQ(Trigs().size(), 2u);
  {
    const TModifierOverride Shift(Qt::ShiftModifier);
    EXPECT_EQ(Press("ToolButton21"), 1);  // the scale factor
  }
  EXPECT_EQ(Trigs().size(), 8u);
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Subdivide triangles to 4 parts");
  UndoOnce();
  EXPECT_EQ(Trigs().size(), 2u);
}

}  // namespace
