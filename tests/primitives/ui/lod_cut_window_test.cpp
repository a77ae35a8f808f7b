// The primitive page's text, impostor and cut in the running main window: each is one undo
// step that Undo takes back.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../main_window_fixture.h"
#include "app/ui/viewport_objects.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/material_library.h"
#include "meshedit/display_copies.h"
#include "morph/morph_records.h"
#include "primitives/ui/primitive_editors_panel.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_page_controller.h"
#include "primitives/vexmo_elements.h"

namespace {

TMeshA BoxMesh(const TAffineVector& Size) {
  TMeshA M;
  M.FaceG.resize(1);
  TVexmoElements E;
  E.RecordUndo = false;
  E.BuildPrimitive(static_cast<int32_t>(TPrimType::Box), M, 0,
                   PrimitiveDefaultParams(static_cast<int32_t>(TPrimType::Box)), false, false);
  for (TPointA& P : M.Points) {
    P.X *= Size[0];
    P.Y *= Size[1];
    P.Z *= Size[2];
  }
  M.Name = "Mesh1";
  M.FaceG[0].Name = "Old";
  M.FaceG[0].Visible = true;
  M.Visible = true;
  return M;
}

struct LodCutWindow : TOneMeshWindow {
  TAffineVector Size{2, 4, 6};
  TMeshA StartMesh() override { return BoxMesh(Size); }
  TPrimitivePage* Page() { return Form->Primitives().PrimitivePage; }
  void Open(int Type) {
    Form->PageControl1->setCurrentWidget(Form->TabSheet3);
    Page()->SelectType(Type);
    // The displays follow the model on the next ticks.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->Loop.Pending() == TChanges(); }, 10000));
  }
  size_t Triangles() { return Mesh().FaceG[static_cast<size_t>(Doc().FaceCur)].FgTrig.size(); }
  void Undo() { Child<QAction>("Undo1")->trigger(); }
};

TEST_F(LodCutWindow, ImpostorAddsItsPlanesAndPicture) {
  Open(28);
  Page()->CrNewFG1->setChecked(false);
  Doc().FaceCur = 0;
  ASSERT_EQ(Mesh().Points.size(), 8u);
  // Selected triangles drawn in pure green, thick: their edges must stay out of the pictures.
  for (TTrigA& T : Mesh().FaceG[0].FgTrig) T.Selected = 1;
  ASSERT_NE(Form->MeshEditor().GLLinesTrigs, nullptr);
  Form->MeshEditor().GLLinesTrigs->LineColor = {0, 1, 0, 1};
  Form->MeshEditor().GLLinesTrigs->LineWidth = 5;
  Form->MeshEditor().UpdateTrianglesDraw();
  QTest::mouseClick(Page()->Button28, Qt::LeftButton);
  if (Form->Primitives().LODViewer == nullptr) GTEST_SKIP() << "no off-screen GL";
  // Crossed planes without the up axis: 24 points, 8 triangles.
  EXPECT_EQ(Mesh().Points.size(), 32u);
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 20u);
  EXPECT_EQ(Mesh().FaceG[0].Material, "material1");
  const TGLLibMaterial* M = Doc().GLMaterialLibrary.LibMaterialByName("material1");
  ASSERT_NE(M, nullptr);
  // Quality 3: 64-pixel snapshots; this tall model's side views are a third and two thirds of
  // a snapshot wide.
  EXPECT_EQ(M->Texture.Image.size(), QSize(128, 64));
  EXPECT_TRUE(M->Texture.Enabled());
  int Green = 0;
  for (int y = 0; y < M->Texture.Image.height(); ++y)
    for (int x = 0; x < M->Texture.Image.width(); ++x) {
      const QColor C = M->Texture.Image.pixelColor(x, y);
      Green += C.green() > 200 && C.red() < 80 && C.blue() < 80 ? 1 : 0;
    }
  EXPECT_EQ(Green, 0);
  ASSERT_EQ(Doc().Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Doc().Undo.UndoItems().back().Caption, "Create LOD");
  EXPECT_EQ(Form->StatusText(3), "Added points: 24  Added trianlges 8");
  Undo();
  EXPECT_EQ(Mesh().Points.size(), 8u);
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), 12u);

  // With the up axis, as a box, into a new face group.
  Page()->CrNewFG1->setChecked(true);
  Page()->Editors->Checks[0]->setChecked(true);
  Page()->Editors->Checks[1]->setChecked(false);
  QTest::mouseClick(Page()->Button28, Qt::LeftButton);
  ASSERT_EQ(Mesh().FaceG.size(), 2u);
  EXPECT_EQ(Triangles(), 12u);
  EXPECT_EQ(Mesh().Points.size(), 16u);
  const std::string Name = Mesh().FaceG[static_cast<size_t>(Doc().FaceCur)].Material;
  const TGLLibMaterial* Second = Doc().GLMaterialLibrary.LibMaterialByName(Name);
  ASSERT_NE(Second, nullptr);
  EXPECT_EQ(Second->Texture.Image.size(), QSize(128, 128));
  EXPECT_EQ(Doc().Undo.UndoItems().back().Caption, "Insert group");
  Undo();
  EXPECT_EQ(Mesh().FaceG.size(), 1u);
}

// The box mesh plays a vertex animation of three frames.
struct AnimatedLodWindow : LodCutWindow {
  void MakeModel(TDocument& D) override {
    LodCutWindow::MakeModel(D);
    TMorphAnim Anim = NewMorphAnim("Step");
    Anim.FramesCount = 3;
    TMorphCol Col = NewMorphCol("Walk");
    Col.Anims = {Anim};
    D.MorphCols = {Col};
    D.MeshA1[0].VertexAnim = true;
    D.MeshA1[0].MorphName = "Walk";
    CheckMeshVertexAnims(D.MeshA1, D.MorphCols);
  }
};

TEST_F(AnimatedLodWindow, ImpostorGivesEveryFrameItsNewPoints) {
  Open(28);
  Page()->CrNewFG1->setChecked(false);
  Doc().FaceCur = 0;
  ASSERT_EQ(Mesh().MAnims.size(), 1u);
  ASSERT_EQ(Mesh().MAnims[0].size(), 3u);
  QTest::mouseClick(Page()->Button28, Qt::LeftButton);
  if (Form->Primitives().LODViewer == nullptr) GTEST_SKIP() << "no off-screen GL";
  ASSERT_EQ(Mesh().Points.size(), 32u);
  // Right after the command, before the window's clocks would put the frames in step.
  for (const TMFrame& Frame : Mesh().MAnims[0]) EXPECT_EQ(Frame.size(), 32u);
}

struct FlatWindow : LodCutWindow {
  FlatWindow() { Size = {2, 4, 0}; }
};

TEST_F(FlatWindow, ImpostorOfAFlatModelChangesNothing) {
  Open(28);
  QTest::mouseClick(Page()->Button28, Qt::LeftButton);
  EXPECT_EQ(Mesh().Points.size(), 8u);
  EXPECT_EQ(Mesh().FaceG.size(), 1u);
  EXPECT_TRUE(Doc().Undo.UndoItems().empty());
  EXPECT_EQ(Doc().GLMaterialLibrary.LibMaterialByName("material1"), nullptr);
}

TEST_F(LodCutWindow, TextBuildsLetterFacesInGroupOne) {
  Open(26);
  ASSERT_TRUE(Page()->GroupBox1->isVisible());
  Page()->Edit2->setText(QStringLiteral("VO"));
  Page()->Edit2->setFont(QFont(QStringLiteral("DejaVu Sans")));
  QTest::mouseClick(Page()->Button28, Qt::LeftButton);
  ASSERT_EQ(Mesh().FaceG.size(), 2u);
  ASSERT_GT(Triangles(), 10u);
  for (const TTrigA& t : Mesh().FaceG[static_cast<size_t>(Doc().FaceCur)].FgTrig)
    EXPECT_EQ(uint32_t{t.SmoothGroups}, 1u);
  EXPECT_EQ(Doc().Undo.UndoItems().size(), 1u);
  Undo();
  EXPECT_EQ(Mesh().FaceG.size(), 1u);
  EXPECT_EQ(Mesh().Points.size(), 8u);

  // An empty line adds nothing: no face group, no undo point.
  Page()->Edit2->clear();
  QTest::mouseClick(Page()->Button28, Qt::LeftButton);
  EXPECT_EQ(Mesh().FaceG.size(), 1u);
  EXPECT_EQ(Doc().Undo.UndoItems().size(), 1u) << "only the undone step";
}

TEST_F(LodCutWindow, CutOutKeepsWhatLiesInsideTheBox) {
  Open(0);
  Doc().FaceCur = 0;
  // The unit box moved to x = 1 straddles the model's face x = 1: "cut out" keeps the unit
  // square of that face inside it; the faces it does not touch stay whole.
  Page()->AFVEdit1->SetVector({1, 0, 0}, true);
  Page()->ComboBox2->setCurrentIndex(1);
  const size_t Before = Mesh().FaceG[0].FgTrig.size();
  const int Width = Form->width();
  QTest::mouseClick(Page()->Button7, Qt::LeftButton);
  EXPECT_TRUE(Form->StatusText(3).startsWith("Added points: "))
      << Form->StatusText(3).toStdString();
  EXPECT_EQ(Doc().Undo.UndoItems().size(), 1u);
  // The pass marks and the report are cut by the status bar: the window keeps its width.
  Form->SetStatusText(3, QString(400, QLatin1Char('x')));
  QTest::qWait(50);
  EXPECT_EQ(Form->width(), Width);
  double Area = 0;
  size_t Others = 0;
  for (const TTrigA& t : Mesh().FaceG[0].FgTrig) {
    const TPointA* P[3] = {&Mesh().Points[static_cast<size_t>(t.P0)],
                           &Mesh().Points[static_cast<size_t>(t.P1)],
                           &Mesh().Points[static_cast<size_t>(t.P2)]};
    if (std::abs(P[0]->X - 1) > 1e-4f || std::abs(P[1]->X - 1) > 1e-4f ||
        std::abs(P[2]->X - 1) > 1e-4f) {
      ++Others;
      continue;
    }
    for (const TPointA* Q : P) {
      EXPECT_LE(std::abs(Q->Y), 0.5f + 1e-4f);
      EXPECT_LE(std::abs(Q->Z), 0.5f + 1e-4f);
    }
    Area += 0.5 * std::abs((P[1]->Y - P[0]->Y) * (P[2]->Z - P[0]->Z) -
                           (P[2]->Y - P[0]->Y) * (P[1]->Z - P[0]->Z));
  }
  EXPECT_EQ(Others, 10u);
  EXPECT_NEAR(Area, 1, 1e-4);
  Undo();
  EXPECT_EQ(Mesh().FaceG[0].FgTrig.size(), Before);

  // Apart from the model: nothing to cut, no undo point.
  Page()->AFVEdit1->SetVector({20, 0, 0}, true);
  QTest::mouseClick(Page()->Button7, Qt::LeftButton);
  EXPECT_EQ(Form->StatusText(3), "Error! Nothing to cut.");
  EXPECT_EQ(Doc().Undo.UndoItems().size(), 1u) << "only the undone step";
}

}  // namespace
