// The primitive page in the running main window: the preview follows the page after its timer,
// "Create" adds one undo step that Undo takes back.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "../../main_window_fixture.h"
#include "app/ui/main_scene.h"
#include "app/ui/viewport_objects.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/render/lines_points.h"
#include "primitives/ui/primitive_editors_panel.h"
#include "primitives/ui/primitive_page.h"

namespace {

struct PrimitivePageWindow : TOneMeshWindow {
  TMeshA StartMesh() override {
    TMeshA M;
    M.Name = "Mesh1";
    M.FaceG.resize(1);
    M.FaceG[0].Name = "Old";
    M.FaceG[0].Visible = true;
    return M;
  }
  // Waits for the preview timer's single run.
  void RunPreviewTimer() {
    QTimer* T = Form->PrimitivePage->TimerPrev;
    ASSERT_TRUE(T->isActive());
    QTest::qWait(T->interval() + 100);
    EXPECT_FALSE(T->isActive());
  }
  int32_t PreviewObjects() const { return Form->GLFreeFormPrev->MeshObjects.Count(); }
};

TEST_F(PrimitivePageWindow, BoxIsPreviewedCreatedAndUndone) {
  TPrimitivePage* Page = Form->PrimitivePage;
  ASSERT_NE(Page, nullptr);
  ASSERT_NE(Form->GLFreeFormPrev, nullptr);
  ASSERT_EQ(Form->ComboBox7->count(), 41);
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  Form->PageControl1->setCurrentIndex(0);
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  EXPECT_EQ(Form->Scene3D->PrimitiveBoxLines->Nodes.size(), 24u) << "drawn once";
  Page->SelectType(0);
  EXPECT_TRUE(Page->Button28->isVisible());
  RunPreviewTimer();
  EXPECT_EQ(PreviewObjects(), 1);
  EXPECT_EQ(Form->PrimScratchMesh.FaceG[0].FgTrig.size(), 12u);

  // The values are kept per type: a changed slice count comes back after a switch.
  Page->SelectType(12);
  Page->Editors->UpDowns[0]->setValue(5);
  Page->SelectType(0);
  EXPECT_TRUE(Page->Editors->UpDowns[0]->isVisibleTo(Page));
  Page->SelectType(12);
  EXPECT_EQ(Page->Editors->UpDowns[0]->value(), 5);
  Page->SelectType(0);

  Page->AFVEdit1->SetVector({3, 0, 0}, true);
  QTest::mouseClick(Page->Button28, Qt::LeftButton);
  ASSERT_EQ(Mesh().FaceG.size(), 2u);
  EXPECT_EQ(Mesh().FaceG[static_cast<size_t>(Doc().FaceCur)].FgTrig.size(), 12u);
  EXPECT_EQ(Doc().Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Doc().Undo.UndoItems().back().Caption, "Insert group");
  float MinX = 1e9f;
  for (const TPointA& P : Mesh().Points) MinX = std::min(MinX, P.X);
  EXPECT_FLOAT_EQ(MinX, 2.5f);

  Child<QAction>("Undo1")->trigger();
  EXPECT_EQ(Mesh().FaceG.size(), 1u);
  EXPECT_TRUE(Mesh().Points.empty());
  // Undo refreshes the page: the preview comes back.
  RunPreviewTimer();
  EXPECT_EQ(PreviewObjects(), 1);
}

TEST_F(PrimitivePageWindow, TextAndImpostorShowNoPreview) {
  TPrimitivePage* Page = Form->PrimitivePage;
  Form->PageControl1->setCurrentWidget(Form->TabSheet3);
  for (int Type : {26, 28}) {
    Page->SelectType(Type);
    RunPreviewTimer();
    EXPECT_EQ(PreviewObjects(), 0);
    // The text's line and font show for the text only.
    EXPECT_EQ(Page->GroupBox1->isVisibleTo(Page), Type == 26);
  }
}

}  // namespace
