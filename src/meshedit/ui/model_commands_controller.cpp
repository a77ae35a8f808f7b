/*
 * Puts the model and triangle commands into the editor's menus and hands them to the mesh editor.
 * A triggered action goes through the runner, which executes a small closure; the closure looks
 * the mesh editor up at that moment and does nothing without one. The triangle commands first ask
 * for two selected triangles with a shared edge, then take an undo point, then change the mesh.
 * The custom splits skip the menu and the runner and pass the caller's undo object on.
 */
#include "meshedit/ui/model_commands_controller.h"

#include <QAction>
#include <QMenu>

#include "app/ui/main_scene.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/window_services.h"
#include "app/viewport_input.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/triangle_subdivision.h"

TModelCommandsController::TModelCommandsController(TWindowServices& Services, QMenu* Edit1,
                                                   QMenu* Model1, QAction* Allmeshtoone1)
    : Services_(Services) {
  // Model1 may be null, which leaves its actions null. Edit1 is used without a test, so it has to
  // be a real menu.
  BuildModelTransformMenu(Model1, Allmeshtoone1);
  BuildTrianglePairMenu(Edit1);
}

TModelCommandsController::~TModelCommandsController() = default;

void TModelCommandsController::BuildModelTransformMenu(QMenu* Model1, QAction* Allmeshtoone1) {
  if (!Model1) return;
  // Each item runs its command with its tag (the scale items' 0 for one factor, 1 per axis).
  const auto Add = [this, Model1](QAction* Before, const char* Name, const char* Caption, int Tag,
                                  void (*Command)(TMsEdit&, int)) {
    auto* A = new QAction(QString::fromUtf8(Caption), Model1);
    A->setObjectName(QLatin1String(Name));
    A->setData(Tag);
    // A null Before appends at the end of the menu. Items inserted before the same action keep the
    // order of the calls, so Scale1 stays above ScaleXYZ1.
    Model1->insertAction(Before, A);
    // The action belongs to the menu, not to this object. Passing this as the context ends the
    // connection with the controller, so a click cannot reach a destroyed one.
    connect(A, &QAction::triggered, this, [this, A, Command] {
      Services_.Runner().Run([this, A, Command] {
        if (TMsEdit* MsEd1 = Services_.MeshEditor()) Command(*MsEd1, A->data().toInt());
      });
    });
    return A;
  };
  // Both scale items share this function and differ in their tag alone. It captures nothing, which
  // lets it convert to the plain function pointer that Add takes.
  const auto Scale = [](TMsEdit& E, int Tag) { E.ScaleMenuClick(Tag); };
  // Scale, move and rotate come before "Move all (visible) meshes to current", the quarter turn
  // and centring after it.
  Scale1 = Add(Allmeshtoone1, "Scale1", "Scale", 0, Scale);
  ScaleXYZ1 = Add(Allmeshtoone1, "ScaleXYZ1", "Scale X Y Z", 1, Scale);
  Move1 = Add(Allmeshtoone1, "Move1", "Move", 0, [](TMsEdit& E, int) { E.MoveMenuClick(); });
  Rotate1 =
      Add(Allmeshtoone1, "Rotate1", "Rotate", 0, [](TMsEdit& E, int) { E.RotateMenuClick(); });
  Mirror1 = Add(nullptr, "Mirror1", "Change axis (with skeleton)", 0,
                [](TMsEdit& E, int) { E.ModelChangeAxis(); });
  Centrate1 =
      Add(nullptr, "Centrate1", "Centrate ...", 0, [](TMsEdit& E, int) { E.CentrateMenuClick(); });
}

void TModelCommandsController::BuildTrianglePairMenu(QMenu* Edit1) {
  Triangles1 = Edit1->addMenu(QStringLiteral("Triangles"));
  Triangles1->setObjectName(QStringLiteral("Triangles1"));
  const auto Item = [this](const char* Name, const char* Caption,
                           void (TModelCommandsController::*Handler)()) {
    QAction* A = Triangles1->addAction(QLatin1String(Caption));
    A->setObjectName(QLatin1String(Name));
    // Handler is a member pointer, so the menu items share one connection and reach their method
    // inside the runner.
    connect(A, &QAction::triggered, this,
            [this, Handler] { Services_.Runner().Run([this, Handler] { (this->*Handler)(); }); });
    return A;
  };
  BuildAPlaneFrom4Points1 = Item("BuildAPlaneFrom4Points1", "Build a plane from 4 selected points",
                                 &TModelCommandsController::BuildAPlaneFrom4Points);
  TexturateTwoTrianlges1 = Item("TexturateTwoTrianlges1", "Texturate 2 selected triangles",
                                &TModelCommandsController::TexturateSelectedTrianglesClick);
  TwoTrigToFour1 = Item("TwoTrigToFour1", "Subdivide 2 selected triangles to 4 triangles",
                        &TModelCommandsController::TwoTrigToFourClick);
}

bool TModelCommandsController::TwoTrigToFour(int32_t T1, int32_t T2, bool AsCross, bool Refresh) {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  // The guard comes before MeshCur is used as an index, since no range check follows here.
  if (!MsEd1 || !MsEd1->Guard(true, true)) return false;
  TDocument& Doc = Services_.Document();
  TMeshA& Mesh = Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)];
  // The editor's markers are the window's point markers.
  const int32_t Middle =
      SplitTrianglePairToFour(Mesh, Doc.FaceCur, MsEd1->Markers, T1, T2, AsCross,
                              [MsEd1](int32_t i) { return MsEd1->ClonePoint(i); });
  // A negative result means that no split was made, so the document is not marked as changed.
  if (Middle < 0) return false;
  // The change is marked even without Refresh; a caller that puts off the refresh still leaves the
  // document marked.
  Doc.Mark(TChanges(TChange::Points) | TChange::Triangles | TChange::TexturePoints);
  if (Refresh) {
    MsEd1->UpdateTextureCoord();
    MsEd1->UpdateAll();
    Services_.RequestRebuild(true, false, false);
  }
  return true;
}

void TModelCommandsController::TexturateTwoTrianlges(int32_t T1, int32_t T2, bool Refresh) {
  if (TMsEdit* MsEd1 = Services_.MeshEditor()) MsEd1->TexturateTwoTriangles(T1, T2, Refresh);
}

void TModelCommandsController::BuildAPlaneFrom4Points() {
  if (TMsEdit* MsEd1 = Services_.MeshEditor()) MsEd1->BuildAPlaneFrom4Points();
}

bool TModelCommandsController::SelectedJointTriangles(int32_t& T1, int32_t& T2) {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  // The tests run from left to right: the selection is read after the guard has passed. T1 and T2
  // may already be filled when the shared edge is then refused, so callers use them after true
  // alone.
  if (!MsEd1 || !MsEd1->Guard(true, true) || !MsEd1->SelectedTrianglePair(T1, T2)) return false;
  // FindJointPoints needs places for the four corners; here its yes or no is what counts.
  int32_t S, R, Q, P;
  return MsEd1->FindJointPoints(T1, T2, true, S, R, Q, P);
}

// Each use turns the square to the next of its eight places on the two triangles.
void TModelCommandsController::TexturateSelectedTrianglesClick() {
  int32_t T1, T2;
  if (!SelectedJointTriangles(T1, T2)) return;
  // Taken after the selection is accepted and before the change, so a refused selection adds no
  // undo step.
  Services_.Document().Undo.AddUndoPoint("Texturate 2 selected triangles");
  TexturateTwoTrianlges(T1, T2, true);
}

// With Shift the new point goes where the diagonals of the pair cross.
void TModelCommandsController::TwoTrigToFourClick() {
  int32_t T1, T2;
  if (!SelectedJointTriangles(T1, T2)) return;
  Services_.Document().Undo.AddUndoPoint("2 triangles to 4 triangles.");
  TwoTrigToFour(T1, T2, Services_.Host().ShiftDown(), true);
}

// The right button snaps the split to a nearby point of the mesh.
bool TModelCommandsController::Subdivide2Custom(int32_t Triangle, bool Snap, bool Refresh,
                                                const TAffineVector& Hit, TUndoPointOnce& Undo) {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  // The editor takes Refresh before Snap, the reverse of this method's order. Both are bool, so a
  // mix-up would compile.
  return MsEd1 && MsEd1->SubdivideTriangleBy2AtPoint(Triangle, Hit, Refresh, Snap, Undo);
}

// With "grid" on the mouse page, the point goes to the grid of a tenth of the active view's step.
// The perspective view has no step of its own: the main grid it shows gives it.
bool TModelCommandsController::Subdivide3Custom(int32_t Triangle, bool MoveToEnd,
                                                const TAffineVector& Hit, TUndoPointOnce& Undo) {
  TMsEdit* MsEd1 = Services_.MeshEditor();
  if (!MsEd1) return false;
  // Stays 1 without a scene or a four-view, which gives a grid of 0.1.
  float Step = 1;
  const TMainScene* Scene3D = Services_.Scene();
  if (Scene3D && Scene3D->A4View) {
    const TA4View& V = *Scene3D->A4View;
    // Views 1 to 3 index GridStep directly: view 2 with a step of 5 gives a grid of 0.5. Another
    // number takes the main grid's step.
    Step = V.ActiveViewport >= 1 && V.ActiveViewport <= 3
               ? V.GridStep[static_cast<size_t>(V.ActiveViewport)]
               : V.MainGridStep;
  }
  const TMouseConstraints* Constraints = Services_.MouseConstraints();
  // Missing mouse constraints count as "grid" off.
  const bool KeepGrid = Constraints && Constraints->KeepGrid;
  return MsEd1->SubdivideTriangleBy3AtPoint(Triangle, Hit, MoveToEnd, KeepGrid, 0.1f * Step, Undo);
}
