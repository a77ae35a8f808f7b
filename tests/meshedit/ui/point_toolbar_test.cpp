// The points tool bar's combine, unused, snap, mirror and Delaunay buttons in the running
// window: each changes the current mesh in one undo step and says so in the status bar.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "../../main_window_fixture.h"
#include "../../model/mesh_fixtures.h"
#include "app/ui/main_window.h"
#include "common/keyboard_helpers.h"
#include "meshedit/mesh_edit.h"
#include "model/model_state.h"

namespace {

// The unit square (points 0..3, triangles (0, 1, 2) and (4, 3, 2)) with point 4 a second copy
// of point 1, and point 5 used by no triangle.
TMeshA SeamedQuad() {
  TMeshA m;
  m.Name = "Quad";
  m.Visible = true;
  for (const auto& p :
       std::vector<TAffineVector>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {5, 5, 5}})
    m.Points.push_back(fixtures::Point(p[0], p[1], p[2]));
  m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2), fixtures::Trig(4, 3, 2)}));
  m.FaceG.back().Name = "Quad1";
  return m;
}

struct PointToolbarTest : TOneMeshWindow {
  TMeshA StartMesh() override { return SeamedQuad(); }
  void Select(std::initializer_list<int> Points) {
    for (TPointA& p : Mesh().Points) p.Selected = 0;
    for (int i : Points) Mesh().Points[static_cast<size_t>(i)].Selected = 1;
    Form->MeshEditor().CheckListBox1Click();
  }
  // Clicks the button, taking the dialog it shows (if any) with its own values.
  void Click(const char* Button) {
    QTimer::singleShot(0, [] {
      if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget())) D->accept();
    });
    Child<QAction>(Button)->trigger();
    QCoreApplication::processEvents();
  }
  void UndoAndShow() {
    Form->MeshEditor().Undo1->trigger();
    Form->MeshEditor().CheckListBox1Click();
    QCoreApplication::processEvents();
  }
};

TEST_F(PointToolbarTest, CombineWeldsTheCopiedPoint) {
  Select({0, 1, 2, 3, 4});
  Click("ToolButton26");  // the current face group, distance 0
  EXPECT_EQ(int32_t{Mesh().FaceG[0].FgTrig[1].P0}, 1);
  EXPECT_EQ(Form->StatusText(3), "Joint: 1 nearest points in triangles. Points Count: 6");
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Combine nearest points");
  UndoAndShow();
  EXPECT_EQ(int32_t{Mesh().FaceG[0].FgTrig[1].P0}, 4);
}

TEST_F(PointToolbarTest, UnusedDeletesTheLoosePoint) {
  Select({0, 5});
  Click("ToolButton27");
  EXPECT_EQ(Mesh().Points.size(), 5u);
  EXPECT_EQ(Form->MeshEditor().MsEd1->Markers.Positions->Count(), 5);
  EXPECT_EQ(Form->StatusText(3), "1 unused points were deleted Points count: 5");
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Delete unused points");
  UndoAndShow();
  EXPECT_EQ(Mesh().Points.size(), 6u);
  EXPECT_EQ(Form->MeshEditor().MsEd1->Markers.Positions->Count(), 6);
}

TEST_F(PointToolbarTest, SnapWithCtrlMakesNearestPointsMeet) {
  Select({2, 3});
  {
    const TModifierOverride Ctrl(Qt::ControlModifier);
    Click("ToolButton8");
  }
  EXPECT_EQ(Mesh().Points[3].Position(), (TAffineVector{0, 1, 0}));
  EXPECT_EQ(Mesh().Points[2].Position(), (TAffineVector{0, 1, 0}));
  EXPECT_EQ((*Form->MeshEditor().MsEd1->Markers.Positions)[3], (TAffineVector{0, 1, 0}));
  EXPECT_EQ(Form->StatusText(3), "2 points were moved to nearest");
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Move points to nearest");
  UndoAndShow();
  EXPECT_EQ(Mesh().Points[3].Position(), (TAffineVector{1, 1, 0}));
}

TEST_F(PointToolbarTest, MirrorTurnsThePointOverX) {
  Select({3});
  Click("ToolButton59");  // mirror by X about the origin
  EXPECT_EQ(Mesh().Points[3].Position(), (TAffineVector{-1, 1, 0}));
  EXPECT_EQ(Form->StatusText(3), "1 points mirored.");
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Mirror points");
  UndoAndShow();
  EXPECT_EQ(Mesh().Points[3].Position(), (TAffineVector{1, 1, 0}));
}

TEST_F(PointToolbarTest, DelaunayAddsTrianglesSeenFromTheCamera) {
  // Four points in no plane: the camera sees them as a quadrilateral or a triangle round a point.
  Mesh().Points[5].SetPosition({0.3f, 0.4f, 1});
  Mesh().Points[1].SetPosition({1, 0.1f, 0.2f});
  Form->MeshEditor().MsEd1->SyncronizeMeshToPoints(0);
  Select({0, 1, 3, 5});
  Click("ToolButton41");
  const size_t Added = Mesh().FaceG[0].FgTrig.size() - 2;
  EXPECT_GE(Added, 2u);
  EXPECT_TRUE(Form->StatusText(3).startsWith(QStringLiteral("Add triangles:%1 Time:").arg(Added)))
      << Form->StatusText(3).toStdString();
  EXPECT_EQ(Form->MeshEditor().Undo1->text(), "Undo Delaunay selected points to camera");
  UndoAndShow();
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 2u);
}

}  // namespace
