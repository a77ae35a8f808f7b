// The main window's primitive generator and primitive page: the preview in the primitive box,
// "Create" through the command runner, the options menu and the box's mouse gestures.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <optional>

#include "app/data_paths.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "app/viewport_input.h"
#include "common/model_text.h"
#include "common/ui/rotation_edit_frame.h"
#include "engine/render/camera.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/viewport_picking.h"
#include "model/display_mesh_builder.h"
#include "primitives/geosphere_data.h"
#include "primitives/primitive_box_placement.h"
#include "primitives/primitive_create.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/vexmo_elements.h"
#include "text_outline/text_outline.h"

void TForm1::CreatePrimitiveGenerator() {
  PrimElements = std::make_unique<TVexmoElements>();
  PrimElements->Undo = &Doc->Undo;
  PrimElements->Host = this;
  // The geosphere's spheres ship in the program data folder.
  ElementsGeom().FileName =
      (ProgramDataFolder() + "/" + QString::fromUtf8(GeosphereFileName)).toStdString();
}

void TForm1::SetupPrimitivePage() {
  TPrimitivePage& Page = *PrimitivePage;
  // The page's own preview timer is the window's.
  delete TimerPrev;
  TimerPrev = Page.TimerPrev;
  ClearPrimScratchMesh(PrimScratchMesh);
  if (Scene3D && Scene3D->DCPrimitive) {
    GLFreeFormPrev = Scene3D->DCPrimitive->AddNewChild<TGLFreeFormInVis>();
    GLFreeFormPrev->Name = "GLFreeFormPrev";
    GLFreeFormPrev->MaterialLibrary = &Doc->GLMaterialLibrary;
    connect(Scene3D.get(), &TMainScene::PrimitiveBoxDragged, this,
            [this](const TAffineVector& P) { PrimitivePage->SetPrimitiveEditorPosition(P, true); });
  }
  Page.AttachScriptBridge(DWSPrim.get());
  Page.AttachTypeList(ComboBox7);
  connect(&Page, &TPrimitivePage::ScriptEditorRequested, this,
          [this] { Viewselectedscript1Click(); });
  connect(&Page, &TPrimitivePage::PreviewRequested, this, [this] { TimerPrevTimer(); });
  connect(&Page, &TPrimitivePage::CreateRequested, this, [this] { Button28Click(); });
  connect(&Page, &TPrimitivePage::PreviewSwitched, this, [this] { Preview1Click(); });
  connect(&Page, &TPrimitivePage::FaceGroupNameRequested, this, [this] { SetPrimFGName1Click(); });
  connect(&Page, &TPrimitivePage::StatusRequested, this,
          [this](const QString& Text) { SetStatusText(3, Text); });
  SetupLodCut();
}

void TForm1::PrimDataChange() {
  if (PrimitivePage) PrimitivePage->PrimDataChange();
}

bool TForm1::PrimitivePageActive() const {
  return PageControl1 && PageControl1->currentWidget() == TabSheet3;
}

void TForm1::ClearPreviewData() {
  ClearPrimScratchMesh(PrimScratchMesh);
  if (!GLFreeFormPrev) return;
  GLFreeFormPrev->MeshObjects.Clear();
  GLFreeFormPrev->StructureChanged();
  Loop.RenewActivity();
}

void TForm1::CreatePreviewFF() {
  if (!GLFreeFormPrev) return;
  TMeshA& Scratch = PrimScratchMesh;
  if (!Scratch.FaceG.empty()) {
    TFaceA& Group = Scratch.FaceG[0];
    Group.Visible = true;
    const bool HasGroup = Doc->MeshCur >= 0 &&
                          static_cast<size_t>(Doc->MeshCur) < Doc->MeshA1.size() &&
                          TestEnter(true, true);
    const TMeshA* Mesh = HasGroup ? &Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)] : nullptr;
    Group.Material = Mesh && static_cast<size_t>(Doc->FaceCur) < Mesh->FaceG.size()
                         ? Mesh->FaceG[static_cast<size_t>(Doc->FaceCur)].Material
                         : std::string("material1");
  }
  Scratch.Visible = true;
  GLFreeFormPrev->MeshObjects.Clear();
  BuildRenderMesh(Scratch, *GLFreeFormPrev, -1, {}, false, false, -1, -1, 0);
  GLFreeFormPrev->StructureChanged();
  Loop.RenewActivity();
}

void TForm1::TimerPrevTimer() {
  if (!PrimitivePage || !PrimElements) return;
  TimerPrev->stop();
  if (!PrimitivePageActive()) return;
  // The timer fired while a script runs (the run lets the window repaint): the preview, which
  // rebuilds the scratch mesh the script is filling, waits for it to end.
  if (DWSPrim && DWSPrim->Running()) {
    TimerPrev->start();
    return;
  }
  const int Type = PrimitivePage->CurrentType();
  if (Type >= PrimitiveTypeCount) {
    Runner->RunTick([&] { PreviewScriptPrimitive(); });
    return;
  }
  if (Type < 0 || Type == static_cast<int>(TPrimType::Text) ||
      Type == static_cast<int>(TPrimType::LOD)) {
    ClearPreviewData();
    return;
  }
  Runner->RunTick([&] {
    ClearPreviewData();
    const bool Kept = PrimElements->RecordUndo;
    PrimElements->RecordUndo = false;
    bool Built = false;
    try {
      Built =
          PrimElements->BuildPrimitive(Type, PrimScratchMesh, 0, PrimitivePage->ReadPrimParams(),
                                       true, CamerasupZ1 && CamerasupZ1->isChecked());
    } catch (...) {
      PrimElements->RecordUndo = Kept;
      ClearPreviewData();
      throw;
    }
    PrimElements->RecordUndo = Kept;
    if (Built) CreatePreviewFF();
  });
}

void TForm1::Button28Click() {
  if (!PrimitivePage || !PrimElements || !MsEd1) return;
  const int Type = PrimitivePage->CurrentType();
  if (Type < 0) return;
  if (Type >= PrimitiveTypeCount) {
    CreateScriptPrimitiveClick();
    return;
  }
  if (Type == static_cast<int>(TPrimType::LOD)) {
    ClearPreviewData();
    const bool UpAxis = !PrimitivePage->ReadPrimParams().Checks[1];
    Runner->Run([&] { CreateLOD(UpAxis); });
    return;
  }
  TPrimCreateRequest R;
  R.Type = Type;
  PrimitivePage->GetPrimitivePositionAndScale(R.Placement.Position, R.Placement.Scale, false);
  R.Placement.Rotation = PrimitivePage->RotationMatrix();
  R.Params = PrimitivePage->ReadPrimParams();
  R.NewFaceGroup = PrimitivePage->CrNewFG1->isChecked();
  R.SelectPoints = PrimitivePage->SelPrimPnt1->isChecked();
  R.SelectTriangles = PrimitivePage->SelAddTri1->isChecked();
  R.YUp = CamerasupZ1 && CamerasupZ1->isChecked();
  R.FaceGroupName = PrimitivePage->DefaultFaceGroupName();
  ClearPreviewData();
  std::optional<TSpaceTextBuilder> Text;
  if (Type == static_cast<int>(TPrimType::Text))
    Text.emplace(ToModel(PrimitivePage->Edit2->text()), R.Params.Ints[0],
                 PrimitivePage->Edit2->font());
  Runner->Run([&] {
    CreateBuiltinPrimitive(R, *MsEd1, *PrimElements, PrimScratchMesh, Text ? &*Text : nullptr);
  });
  // The preview comes back with the next tick of its timer.
  PrimitivePage->RestartPreviewTimer();
}

void TForm1::Preview1Click() {
  if (!PrimitivePageActive()) return;
  ShowPrimitiveBox();
  if (PrimitiveBoxShown()) PrimitivePage->RestartPreviewTimer();
}

void TForm1::SetPrimFGName1Click() {
  if (!PrimitivePage) return;
  std::string Name = PrimitivePage->DefaultFaceGroupName();
  if (!InputQuery("Input default name", "Enter new default name for facegroup", Name)) return;
  PrimitivePage->SetDefaultFaceGroupName(Name);
}

void TForm1::DragPrimitive(TViewportDrag Kind, TPoint From, TPoint To) {
  if (Kind == TViewportDrag::Scale)
    EdScalePrimitive(From, To);
  else if (Kind == TViewportDrag::Rotate)
    EdRotatePrimitive(From, To);
}

void TForm1::EdRotatePrimitive(TPoint LastPoint, TPoint NewPoint) {
  if (!PrimitivePage || !Scene3D) return;
  TA4View* Views = Scene3D->A4View.get();
  const int32_t V = Views ? Views->ActiveViewport : 0;
  float Angle = 0;
  TAffineVector Axis{0, 0, 1};
  if (V <= 0 || !Views) {
    TGLCamera& Camera = *Scene3D->GLCamera1;
    if (!PrimitiveRotateAngle(true, LastPoint.X, NewPoint.X, Camera.DistanceToTarget(), 0, 0, 0, 0,
                              Angle))
      return;
    const int32_t Chosen = ViewportInput ? ViewportInput->Constraints.RotateAxis : 0;
    if (Chosen >= 0 && Chosen <= 2) {
      Axis = {0, 0, 0};
      Axis[static_cast<size_t>(Chosen)] = 1;
    } else if (const TGLBaseSceneObject* Target = Camera.TargetObject()) {
      Axis = VectorNormalize(VectorSubtract(Camera.AbsolutePosition(), Target->AbsolutePosition()));
    } else {
      Axis = VectorNegate(Camera.AbsoluteDirection());
    }
  } else {
    const size_t I = static_cast<size_t>(V);
    TGLCamera* Camera = Views->Cameras[I];
    TGLSceneViewer* Viewer = Views->Viewers[I];
    if (!Camera || !Viewer) return;
    if (!PrimitiveRotateAngle(false, LastPoint.X, NewPoint.X, 0, Camera->NearPlaneBias,
                              Viewer->width(), Viewer->height(), Camera->FocalLength, Angle))
      return;
    Axis = {0, 0, 0};
    Axis[static_cast<size_t>(std::clamp(Views->ViewAxis[I], 0, 2))] = 1;
  }
  const TMatrix Turned =
      MatrixMultiply(PrimitivePage->RotationMatrix(), CreateRotationMatrix(Axis, Angle));
  PrimitivePage->RotateFrame11->SetFromObject(Turned, true);
}

void TForm1::EdScalePrimitive(TPoint LastPoint, TPoint NewPoint) {
  if (!PrimitivePage || !Scene3D) return;
  TA4View* Views = Scene3D->A4View.get();
  const int32_t V = Views ? Views->ActiveViewport : 0;
  TPrimScaleGesture G;
  G.Perspective = V <= 0 || !Views;
  if (!G.Perspective) {
    const size_t I = static_cast<size_t>(V);
    G.Plane = std::clamp(Views->ViewAxis[I], 0, 2);
    const int32_t Up = Views->UpAxis[I];
    // The axis that runs up the view takes the vertical move.
    G.Flag = G.Plane == 0 ? (Up == 1 ? 1 : 0) : (Up == 0 ? 0 : 1);
  }
  if (ViewportInput) {
    const TMouseConstraints& C = ViewportInput->Constraints;
    G.Locked = {C.BlockX, C.BlockY, C.BlockZ};
  }
  TAffineVector Position, Scale;
  PrimitivePage->GetPrimitivePositionAndScale(Position, Scale, false);
  if (!PrimScaleDragStarted) {
    PrimScaleDragLast = Scale;
    PrimScaleDragStarted = true;
  }
  TAffineVector Result;
  if (!PrimitiveScaleByMouse(G, LastPoint.X, LastPoint.Y, NewPoint.X, NewPoint.Y, PrimScaleDragLast,
                             Result))
    return;
  Scene3D->DCPrimitive->Scale = Result;
  PrimitivePage->SetPrimitiveEditorPositionScale(Position, Result, false);
  PrimScaleDragLast = Result;
  ShowPrimitiveBox();
  PrimitivePage->PrimDataChange();
}
