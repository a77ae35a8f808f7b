// The main window's routines that edit triangles of the current face group for other parts of
// the program: the pair of triangles cut into four, the unit square laid over two triangles, the
// plane of two triangles on four points, and the splits at a picked point that the viewport's
// insert mode asks for; with the Edit menu's items that run the first three on the selection.

#include <QAction>
#include <QMenu>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_manager.h"
#include "app/viewport_input.h"
#include "meshedit/mesh_edit.h"
#include "model/triangle_subdivision.h"

void TForm1::BuildTrianglePairMenu() {
  Triangles1 = Edit1->addMenu(QStringLiteral("Triangles"));
  Triangles1->setObjectName(QStringLiteral("Triangles1"));
  const auto Item = [this](const char* Name, const char* Caption, void (TForm1::*Handler)()) {
    QAction* A = Triangles1->addAction(QLatin1String(Caption));
    A->setObjectName(QLatin1String(Name));
    connect(A, &QAction::triggered, this,
            [this, Handler] { Runner->Run([this, Handler] { (this->*Handler)(); }); });
    return A;
  };
  BuildAPlaneFrom4Points1 = Item("BuildAPlaneFrom4Points1", "Build a plane from 4 selected points",
                                 &TForm1::BuildAPlaneFrom4Points);
  TexturateTwoTrianlges1 = Item("TexturateTwoTrianlges1", "Texturate 2 selected triangles",
                                &TForm1::TexturateSelectedTrianglesClick);
  TwoTrigToFour1 = Item("TwoTrigToFour1", "Subdivide 2 selected triangles to 4 triangles",
                        &TForm1::TwoTrigToFourClick);
}

bool TForm1::TwoTrigToFour(int32_t T1, int32_t T2, bool AsCross, bool Refresh) {
  if (!MsEd1 || !MsEd1->Guard(true, true)) return false;
  TMeshA& Mesh = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
  const int32_t Middle =
      SplitTrianglePairToFour(Mesh, Doc->FaceCur, {&PointPositions, &PointColors}, T1, T2, AsCross,
                              [this](int32_t i) { return MsEd1->ClonePoint(i); });
  if (Middle < 0) return false;
  Doc->Mark(TChanges(TChange::Points) | TChange::Triangles | TChange::TexturePoints);
  if (Refresh) {
    MsEd1->UpdateTextureCoord();
    MsEd1->UpdateAll();
    RequestRebuild(true, false, false);
  }
  return true;
}

void TForm1::TexturateTwoTrianlges(int32_t T1, int32_t T2, bool Refresh) {
  if (MsEd1) MsEd1->TexturateTwoTriangles(T1, T2, Refresh);
}

void TForm1::BuildAPlaneFrom4Points() {
  if (MsEd1) MsEd1->BuildAPlaneFrom4Points();
}

bool TForm1::SelectedJointTriangles(int32_t& T1, int32_t& T2) {
  if (!MsEd1 || !MsEd1->Guard(true, true) || !MsEd1->SelectedTrianglePair(T1, T2)) return false;
  int32_t S, R, Q, P;
  return MsEd1->FindJointPoints(T1, T2, true, S, R, Q, P);
}

// Each use turns the square to the next of its eight places on the two triangles.
void TForm1::TexturateSelectedTrianglesClick() {
  int32_t T1, T2;
  if (!SelectedJointTriangles(T1, T2)) return;
  Doc->Undo.AddUndoPoint("Texturate 2 selected triangles");
  TexturateTwoTrianlges(T1, T2, true);
}

// With Shift the new point goes where the diagonals of the pair cross.
void TForm1::TwoTrigToFourClick() {
  int32_t T1, T2;
  if (!SelectedJointTriangles(T1, T2)) return;
  Doc->Undo.AddUndoPoint("2 triangles to 4 triangles.");
  TwoTrigToFour(T1, T2, ShiftDown(), true);
}

// The right button snaps the split to a nearby point of the mesh.
bool TForm1::Subdivide2Custom(int32_t Triangle, bool Snap, bool Refresh, const TAffineVector& Hit,
                              TUndoPointOnce& Undo) {
  return MsEd1 && MsEd1->SubdivideTriangleBy2AtPoint(Triangle, Hit, Refresh, Snap, Undo);
}

// With "grid" on the mouse page, the point goes to the grid of a tenth of the active view's step.
// The perspective view has no step of its own: the main grid it shows gives it.
bool TForm1::Subdivide3Custom(int32_t Triangle, bool MoveToEnd, const TAffineVector& Hit,
                              TUndoPointOnce& Undo) {
  if (!MsEd1) return false;
  float Step = 1;
  if (Scene3D && Scene3D->A4View) {
    const TA4View& V = *Scene3D->A4View;
    Step = V.ActiveViewport >= 1 && V.ActiveViewport <= 3
               ? V.GridStep[static_cast<size_t>(V.ActiveViewport)]
               : V.MainGridStep;
  }
  const bool KeepGrid = ViewportInput && ViewportInput->Constraints.KeepGrid;
  return MsEd1->SubdivideTriangleBy3AtPoint(Triangle, Hit, MoveToEnd, KeepGrid, 0.1f * Step, Undo);
}
