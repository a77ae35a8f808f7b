/*
 * Links the step panels and the viewport Ctrl-drags to the mesh editor. Panel requests go through
 * the command runner to StepTransforms, which exists only after CreateDragServices has found a
 * mesh editor; until then they do nothing. Drags skip StepTransforms and call the mesh editor
 * directly at press, move and release. Both paths read the document's work point at the time of
 * the action, so a changed setting counts from the next step on.
 */
#include "app/ui/drag_controller.h"

#include <QAction>
#include <QMenu>

#include "app/ui/drag_view.h"
#include "app/ui/main_scene.h"
#include "app/ui/model_page.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/window_services.h"
#include "app/viewport_input.h"
#include "common/ui/transform_entry_panel.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/step_transforms.h"
#include "meshedit/ui/step_panels_page.h"
#include "model/document.h"
#include "model/work_point_state.h"

namespace {

// The "Mouse" page's constraints as one drag event takes them.
TMouseDragOptions DragControllerOptionsOf(const TMouseConstraints& C) {
  TMouseDragOptions O;
  O.LockX = C.BlockX;
  O.LockY = C.BlockY;
  O.LockZ = C.BlockZ;
  // RotateAxis is a choice of one: 1 gives RotX false, RotY true, RotZ false. A value outside 0..2
  // sets none of the three.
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
class TDragStepQueries : public TStepPanelsQueries {
 public:
  explicit TDragStepQueries(TWindowServices& Services) : Services_(Services) {}
  bool WheelBlocked() const override { return Services_.PointsRedrawPending(); }

 private:
  TWindowServices& Services_;
};

}  // namespace

TDragController::TDragController(TWindowServices& Services, TModelPage& ModelPage, QMenu* Model1)
    : Services_(Services), ModelPage_(ModelPage) {
  // The slots below keep these pointers, so the services must outlive the controller.
  TCommandRunner* Runner = &Services_.Runner();
  TDocument* Doc = &Services_.Document();
  // The page sits under the points and texture-point lists of the model page.
  TabSheet6 = new TStepPanelsPage(std::make_unique<TDragStepQueries>(Services_), &ModelPage_);
  ModelPage_.AddPanel(TabSheet6);
  AllEditPanel11 = TabSheet6->AllEditPanel11;
  AllEditPanel12 = TabSheet6->AllEditPanel12;
  AllEditPanel13 = TabSheet6->AllEditPanel13;
  // The inner lambda holds Index and Value by reference, so it must not be kept beyond this slot.
  connect(
      TabSheet6, &TStepPanelsPage::MoveAllRequested, this,
      [this, Runner](int32_t Index, float Value) { Runner->Run([&] { MoveAll(Index, Value); }); });
  connect(TabSheet6, &TStepPanelsPage::ScaleAllRequested, this, [this, Runner, Doc](bool Repeat) {
    Runner->Run([&] {
      // The panel's pending factors and axis go in by reference, so the scaling can change what
      // the panel holds.
      ScaleAll(AllEditPanel12->PendingMove(), AllEditPanel12->PendingAxis(), Repeat,
               Doc->WorkPoint.RotateAround, Doc->WorkPoint.Axes);
    });
  });
  connect(TabSheet6, &TStepPanelsPage::RotateAllRequested, this, [this, Runner, Doc] {
    Runner->Run([&] { RotateAll(Doc->WorkPoint.RotateAround, Doc->WorkPoint.Axes); });
  });
  // The page beside the triangles says whether the panels move points or texture coordinates.
  connect(&ModelPage_, &TModelPage::PointsPageShown, this, [this] { TabSheet9Show(); });
  connect(&ModelPage_, &TModelPage::TextureCoordPageShown, this, [this] { TabSheet10Show(); });

  // Without a menu the pointer stays null, so users of the action must check it.
  Rotatearoundcenterofmass1 =
      Model1 ? Model1->addAction(QStringLiteral("Rotate around center of mass")) : nullptr;
  if (Rotatearoundcenterofmass1) {
    Rotatearoundcenterofmass1->setObjectName(QStringLiteral("Rotatearoundcenterofmass1"));
    Rotatearoundcenterofmass1->setCheckable(true);
  }
}

TDragController::~TDragController() = default;

// Does nothing while there is no mesh editor. Page signals that came earlier found no
// StepTransforms to tell, so the handler of the page now active runs again to set TexturePage.
void TDragController::CreateDragServices() {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  if (!MsEd1) return;
  StepTransforms = std::make_shared<TStepTransforms>(*MsEd1);
  if (ModelPage_.TextureCoordPageActive())
    TabSheet10Show();
  else
    TabSheet9Show();
}

// The move panel's pending vector goes along with the step; the work point's axes are read here,
// not handed in by the caller as in ScaleAll and RotateAll.
void TDragController::MoveAll(int32_t Index, float Value) {
  if (StepTransforms)
    StepTransforms->MoveAll(Index, Value, AllEditPanel11->PendingMove(),
                            Services_.Document().WorkPoint.Axes);
}

void TDragController::ScaleAll(TAffineVector& Pending, int32_t& Axis, bool Repeat,
                               bool PivotAtWorkPoint, bool WorkAxes) {
  if (StepTransforms) StepTransforms->ScaleAll(Pending, Axis, Repeat, PivotAtWorkPoint, WorkAxes);
}

void TDragController::RotateAll(bool PivotAtWorkPoint, bool WorkAxes) {
  if (StepTransforms)
    StepTransforms->RotateAll(AllEditPanel13->PendingMove(), PivotAtWorkPoint, WorkAxes);
}

void TDragController::SetVisibleAllEditEdits(bool Visible) {
  if (TabSheet6) TabSheet6->SetVisibleAllEditEdits(Visible);
}

// The transforms' flag, the element editor and the panels' edit fields must change together, or
// the panels would act on one kind of data while the page shows the other. TabSheet10Show is the
// counterpart.
void TDragController::TabSheet9Show() {
  if (StepTransforms) StepTransforms->TexturePage = false;
  ModelPage_.ShowElementEditorFor(false);
  SetVisibleAllEditEdits(true);
}

void TDragController::TabSheet10Show() {
  if (StepTransforms) StepTransforms->TexturePage = true;
  ModelPage_.ShowElementEditorFor(true);
  SetVisibleAllEditEdits(false);
}

// ---- Ctrl-drags in the viewports ----

TDragView TDragController::ActiveDragView() const {
  const TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D || !Scene3D->A4View) return {};
  const TA4View& V = *Scene3D->A4View;
  const int32_t Active = V.ActiveViewport;
  // Only 0..3 may index GridStep. An active viewport of -1 gives a step of 0 instead of turning
  // into a huge index.
  const float Grid = Active >= 0 && Active < 4 ? V.GridStep[static_cast<size_t>(Active)] : 0;
  return MakeDragView(V.ActiveViewer(), Active, Grid);
}

TMouseDragOptions TDragController::CurrentDragOptions() const {
  // Without the constraints the drag runs on default options, but the work point's axes are still
  // filled in.
  const TMouseConstraints* Constraints = Services_.MouseConstraints();
  TMouseDragOptions O = Constraints ? DragControllerOptionsOf(*Constraints) : TMouseDragOptions{};
  const TDocument& Doc = Services_.Document();
  O.UseAxisFrame = Doc.WorkPoint.Axes;
  O.AxisFrame = Doc.WorkPoint.Rotation;
  return O;
}

// Only the height of the press is passed on; later positions arrive in pairs through
// MouseDragStep.
void TDragController::MouseDragDown(QPoint Position) {
  if (TMsEdit* MsEd1 = Services_.MeshEditor()) MsEd1->MouseDragBegin(Position.y());
}

void TDragController::MouseDragStep(TMouseDragKind Kind, QPoint Start, QPoint End) {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  if (!MsEd1) return;
  // View and options are built afresh for each event, because the view refers to the live viewer
  // and the constraints may change during a drag.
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

// RecalcTx is read at release, so its state at the end of the drag decides, not the one at the
// press.
void TDragController::MouseDragUp() {
  if (TMsEdit* MsEd1 = Services_.MeshEditor()) MsEd1->MouseDragEnd(CurrentDragOptions().RecalcTx);
}
