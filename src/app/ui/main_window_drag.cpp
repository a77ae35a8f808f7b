// The main window's side of the mouse drags and of the move, scale and rotate panels: the page
// "all" with the three step panels and the pivot options, the operations MoveAll, ScaleAll and
// RotateAll, and the calls the viewport dispatch makes at mouse-down, mouse-move and mouse-up
// of a Ctrl-drag.

#include <QAction>
#include <QMenu>

#include "app/ui/drag_view.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/model_page.h"
#include "app/ui/viewport_manager.h"
#include "app/viewport_input.h"
#include "common/ui/transform_entry_panel.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/step_transforms.h"
#include "meshedit/ui/step_panels_page.h"
#include "model/work_point_state.h"

namespace {

// The "Mouse" page's constraints as one drag event takes them.
TMouseDragOptions DragOptionsOf(const TMouseConstraints& C) {
  TMouseDragOptions O;
  O.LockX = C.BlockX;
  O.LockY = C.BlockY;
  O.LockZ = C.BlockZ;
  O.RotX = C.RotateAxis == 0;
  O.RotY = C.RotateAxis == 1;
  O.RotZ = C.RotateAxis == 2;
  O.KeepGrid = C.KeepGrid;
  O.Bend = C.Bend;
  O.BendPower = C.BendExponent;
  O.RecalcTx = C.RecalcTx;
  return O;
}

// The step panels' wheel waits while the last step's points are not drawn yet.
class TWindowStepQueries : public TStepPanelsQueries {
 public:
  explicit TWindowStepQueries(const TForm1& Window) : Window_(Window) {}
  bool WheelBlocked() const override { return Window_.PointsRedrawPending(); }

 private:
  const TForm1& Window_;
};

}  // namespace

void TForm1::BuildDragControls() {
  // The page sits under the points and texture-point lists of the model page.
  TabSheet6 = new TStepPanelsPage(std::make_unique<TWindowStepQueries>(*this), ModelPage);
  ModelPage->AddPanel(TabSheet6);
  AllEditPanel11 = TabSheet6->AllEditPanel11;
  AllEditPanel12 = TabSheet6->AllEditPanel12;
  AllEditPanel13 = TabSheet6->AllEditPanel13;
  connect(TabSheet6, &TStepPanelsPage::MoveAllRequested, this,
          [this](int32_t Index, float Value) { Runner->Run([&] { MoveAll(Index, Value); }); });
  connect(TabSheet6, &TStepPanelsPage::ScaleAllRequested, this, [this](bool Repeat) {
    Runner->Run([&] {
      ScaleAll(AllEditPanel12->PendingMove(), AllEditPanel12->PendingAxis(), Repeat,
               Doc->WorkPoint.RotateAround, Doc->WorkPoint.Axes);
    });
  });
  connect(TabSheet6, &TStepPanelsPage::RotateAllRequested, this, [this] {
    Runner->Run([&] { RotateAll(Doc->WorkPoint.RotateAround, Doc->WorkPoint.Axes); });
  });
  // The page beside the triangles says whether the panels move points or texture coordinates.
  connect(ModelPage, &TModelPage::PointsPageShown, this, [this] { TabSheet9Show(); });
  connect(ModelPage, &TModelPage::TextureCoordPageShown, this, [this] { TabSheet10Show(); });

  Rotatearoundcenterofmass1 =
      Model1 ? Model1->addAction(QStringLiteral("Rotate around center of mass")) : nullptr;
  if (Rotatearoundcenterofmass1) {
    Rotatearoundcenterofmass1->setObjectName(QStringLiteral("Rotatearoundcenterofmass1"));
    Rotatearoundcenterofmass1->setCheckable(true);
  }
}

void TForm1::CreateDragServices() {
  if (!MsEd1) return;
  StepTransforms = std::make_shared<TStepTransforms>(*MsEd1);
  if (ModelPage->TextureCoordPageActive())
    TabSheet10Show();
  else
    TabSheet9Show();
}

void TForm1::MoveAll(int32_t Index, float Value) {
  if (StepTransforms)
    StepTransforms->MoveAll(Index, Value, AllEditPanel11->PendingMove(), Doc->WorkPoint.Axes);
}

void TForm1::ScaleAll(TAffineVector& Pending, int32_t& Axis, bool Repeat, bool PivotAtWorkPoint,
                      bool WorkAxes) {
  if (StepTransforms) StepTransforms->ScaleAll(Pending, Axis, Repeat, PivotAtWorkPoint, WorkAxes);
}

void TForm1::RotateAll(bool PivotAtWorkPoint, bool WorkAxes) {
  if (StepTransforms)
    StepTransforms->RotateAll(AllEditPanel13->PendingMove(), PivotAtWorkPoint, WorkAxes);
}

void TForm1::SetVisibleAllEditEdits(bool Visible) {
  if (TabSheet6) TabSheet6->SetVisibleAllEditEdits(Visible);
}

void TForm1::TabSheet9Show() {
  if (StepTransforms) StepTransforms->TexturePage = false;
  ModelPage->ShowElementEditorFor(false);
  SetVisibleAllEditEdits(true);
}

void TForm1::TabSheet10Show() {
  if (StepTransforms) StepTransforms->TexturePage = true;
  ModelPage->ShowElementEditorFor(true);
  SetVisibleAllEditEdits(false);
}

// ---- Ctrl-drags in the viewports ----

TDragView TForm1::ActiveDragView() const {
  if (!Scene3D || !Scene3D->A4View) return {};
  const TA4View& V = *Scene3D->A4View;
  const int32_t Active = V.ActiveViewport;
  const float Grid = Active >= 0 && Active < 4 ? V.GridStep[static_cast<size_t>(Active)] : 0;
  return MakeDragView(V.ActiveViewer(), Active, Grid);
}

TMouseDragOptions TForm1::CurrentDragOptions() const {
  TMouseDragOptions O =
      ViewportInput ? DragOptionsOf(ViewportInput->Constraints) : TMouseDragOptions{};
  O.UseAxisFrame = Doc->WorkPoint.Axes;
  O.AxisFrame = Doc->WorkPoint.Rotation;
  return O;
}

void TForm1::MouseDragDown(QPoint Position) {
  if (MsEd1) MsEd1->MouseDragBegin(Position.y());
}

void TForm1::MouseDragStep(TMouseDragKind Kind, QPoint Start, QPoint End) {
  if (!MsEd1) return;
  const TDragView View = ActiveDragView();
  const TMouseDragOptions O = CurrentDragOptions();
  switch (Kind) {
    case TMouseDragKind::Move:
      MsEd1->MovePointsByMouse(View, Start, End, O);
      break;
    case TMouseDragKind::Rotate:
      MsEd1->RotateByMouse(View, Start, End, O);
      break;
    case TMouseDragKind::Scale:
      MsEd1->ScaleByMouse(View, Start, End, O);
      break;
  }
}

void TForm1::MouseDragUp() {
  if (MsEd1) MsEd1->MouseDragEnd(CurrentDragOptions().RecalcTx);
}
