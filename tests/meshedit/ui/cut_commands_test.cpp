// The contour (Shift + "Contour") and the plane cut (the work point's "Cut triangles by plane")
// in the main window: each changes the current face group and undoes in one step.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <memory>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_window.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"

namespace {

// The window as the mesh editor's host, with Shift held and the commands' dialogs answered.
struct TAnswering : TEditorHost {
  explicit TAnswering(TForm1& Window) : W(Window) {}
  TForm1& W;
  bool ShiftDown() const override { return true; }
  void StatusText(int Panel, const std::string& Text) override {
    W.EditorHost().StatusText(Panel, Text);
  }
  bool InputQueryRadioAndSingle(const std::string&, const std::string&, const std::string&,
                                const std::string&, int32_t& Index, float& Value, float, float,
                                int32_t) override {
    Index = 2;  // Z
    Value = 1;
    return true;
  }
  bool InputQueryComboAndSingle(const std::string&, const std::string&, const std::string&,
                                const std::string&, int32_t& Index, float& Value, float, float,
                                int32_t) override {
    Index = 0;  // X
    Value = 0.0001f;
    return true;
  }
};

// Offers the unit square as two selected triangles, with texture indices equal to point indices,
// and swaps the editor's host for one that answers the dialogs at once.
struct CutCommandsTest : TOneMeshWindow {
  TMeshA StartMesh() override {
    TMeshA m;
    m.Name = "Quad";
    m.Visible = true;
    m.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(1, 1, 0),
                fixtures::Point(0, 1, 0)};
    m.Textr1[0] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    TTrigA a = fixtures::Trig(0, 1, 2), b = fixtures::Trig(0, 2, 3);
    for (int c = 0; c < 3; ++c) {
      a.TexInd[0][c] = a.Corner(c);
      b.TexInd[0][c] = b.Corner(c);
    }
    a.Selected = b.Selected = 1;
    m.FaceG.push_back(fixtures::Face({a, b}));
    return m;
  }
  void SetUp() override {
    TOneMeshWindow::SetUp();
    // A fatal assertion in the base SetUp ends only that function, so this one has to stop by
    // itself before it uses Form.
    if (HasFatalFailure()) return;
    Answers = std::make_unique<TAnswering>(*Form);
    Form->MeshEditor().MsEd1->SetHost(*Answers);
  }
  void TearDown() override {
    // Answers is destroyed before the base class's members, so the editor gets the window's own
    // host back first.
    Form->MeshEditor().MsEd1->SetHost(Form->EditorHost());
    TOneMeshWindow::TearDown();
  }
  // One trigger must restore points, triangles and markers together. The disabled action at the
  // end shows that the command left no second entry in the history.
  void ExpectUndoneInOneStep(const char* Caption) {
    EXPECT_EQ(Form->MeshEditor().Undo1->text(), QString("Undo ") + Caption);
    Form->MeshEditor().Undo1->trigger();
    EXPECT_EQ(Mesh().Points.size(), 4u);
    EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 2u);
    EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 4);
    EXPECT_FALSE(Form->MeshEditor().Undo1->isEnabled());
  }
  std::unique_ptr<TAnswering> Answers;
};

TEST_F(CutCommandsTest, ShiftContourExtrudesTheSelection) {
  Child<QAction>("ToolButton64")->trigger();
  ASSERT_EQ(Mesh().Points.size(), 8u);
  // The two old triangles stay and each of the four outline edges gains a wall of two: 2 + 4 * 2 =
  // 10. The shared diagonal gets no wall.
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 10u);
  // Point 4 is the copy of point 0, moved by the answered value 1 along the answered axis Z.
  EXPECT_EQ(Mesh().Points[4].Position(), (TAffineVector{0, 0, 1}));
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 8);
  ExpectUndoneInOneStep("Build a contour");
}

TEST_F(CutCommandsTest, PlaneCutThroughTheWorkPoint) {
  // With axis X answered, the plane is x = 0.5 and crosses the edges 0-1, 2-3 and the diagonal
  // 0-2.
  Doc().WorkPoint.Position = {0.5f, 0, 0};
  // "point": the plane goes through the work point.
  Child<QCheckBox>("CheckBox2")->setChecked(true);
  // Lets the window handle the events that the check box queued before its effect on the document
  // and on the action is read.
  QCoreApplication::processEvents();
  ASSERT_TRUE(Doc().WorkPoint.RotateAround);
  QAction* Cut = Child<QAction>("Cuttrianglesbyplane1");
  ASSERT_TRUE(Cut->isEnabled());
  Cut->trigger();
  // Three crossings: the diagonal's is one point, which both triangles share.
  EXPECT_EQ(Mesh().Points.size(), 7u);
  // The plane splits each triangle into a triangle and a four-sided rest, which makes three
  // triangles, so two become six.
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 6u);
  EXPECT_EQ(Form->MeshEditor().PointPositions.Count(), 7);
  ExpectUndoneInOneStep("Plane cut.");
}

}  // namespace
