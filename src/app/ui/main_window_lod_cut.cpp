// The main window's text primitive, level-of-detail impostor and cut by the primitive: the
// page's "Create" for the text and the impostor, its "Cut", and the impostor's colour.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_objects.h"
#include "common/engine_mesh_conversion.h"
#include "common/model_text.h"
#include "common/ui/color_pick.h"
#include "engine/render/camera.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "model/change_mask.h"
#include "primitives/lod_impostor.h"
#include "primitives/primitive_create.h"
#include "primitives/primitive_cut.h"
#include "primitives/ui/lod_impostor_view.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/vexmo_elements.h"
#include "text_outline/text_outline.h"
#include "texture/tx_edit.h"

namespace {

// The box of every vertex of the displays; false when they show nothing.
bool DisplayedModelBox(const TDisplayCopies& Displays, TAffineVector& Min, TAffineVector& Max) {
  bool Any = false;
  for (const TGLBaseMesh* Display : {Displays.Current, Displays.Lower, Displays.Upper}) {
    if (!Display) continue;
    for (int32_t i = 0; i < Display->MeshObjects.Count(); ++i) {
      const TMeshObject* Object = Display->MeshObjects[i];
      if (!Object || Object->Vertices.Empty()) continue;
      TAffineVector Lo, Hi;
      Object->Vertices.GetExtents(Lo, Hi);
      for (size_t a = 0; a < 3; ++a) {
        if (!std::isfinite(Lo[a]) || !std::isfinite(Hi[a])) return false;
        Min[a] = Any ? std::min(Min[a], Lo[a]) : Lo[a];
        Max[a] = Any ? std::max(Max[a], Hi[a]) : Hi[a];
      }
      Any = true;
    }
  }
  return Any;
}

// Scene objects that must not be photographed, hidden while they are kept and shown again as
// they were.
class THiddenObjects {
 public:
  void Hide(TGLBaseSceneObject* Object) {
    if (!Object) return;
    FObjects.push_back({Object, Object->Visible});
    Object->Visible = false;
  }
  ~THiddenObjects() {
    for (auto It = FObjects.rbegin(); It != FObjects.rend(); ++It) It->first->Visible = It->second;
  }

 private:
  std::vector<std::pair<TGLBaseSceneObject*, bool>> FObjects;
};

}  // namespace

void TForm1::SetupLodCut() {
  connect(PrimitivePage, &TPrimitivePage::CutRequested, this, [this] { Button7Click(); });
  connect(PrimitivePage, &TPrimitivePage::LODColorRequested, this,
          [this] { SelectcolorforLOD1Click(); });
}

void TForm1::SelectcolorforLOD1Click() {
  if (!PrimitivePage) return;
  QColor Colour = PrimitivePage->LODColor();
  if (PickColor(this, Colour)) PrimitivePage->SetLODColor(Colour);
}

bool TForm1::CreateLOD(bool UpAxis) {
  if (!PrimitivePage || !PrimElements || !MsEd1 || !Scene3D || !Scene3D->GLCamera1 ||
      !Scene3D->Viewer || !DisplayCopies)
    return false;
  const bool NewFaceGroup = PrimitivePage->CrNewFG1->isChecked();
  if (!PrimitiveTargetMeshGuards(*MsEd1)) return false;
  if (!NewFaceGroup && !MsEd1->Guard(true, true)) {
    Beep();
    SetStatusText(3, QStringLiteral("Error ! Face group is not selected."));
    return false;
  }
  const TPrimParams Params = PrimitivePage->ReadPrimParams();
  const int32_t Side = ImpostorSnapshotSide(Params.Ints[0], LODViewer ? LODViewer->Width() : 64);
  if (!LODViewer || LODViewer->Width() != Side)
    LODViewer = std::make_unique<TGLMemoryViewer>(Side, Side);
  if (!LODViewer->Valid()) {
    LODViewer.reset();
    ShowMessage(
        "WGL_ARB_pbuffer not supported...\n\nGet newer graphics hardware or try updating your "
        "drivers!");
    return false;
  }
  TGLSceneBuffer& Buffer = LODViewer->Buffer;
  Buffer.CopySettings(Scene3D->Viewer->Buffer);
  const QColor Back = PrimitivePage->LODColor();
  Buffer.BackgroundColor = {static_cast<float>(Back.redF()), static_cast<float>(Back.greenF()),
                            static_cast<float>(Back.blueF()), 1};
  Buffer.Lighting = Scene3D->Viewer->Buffer.Lighting;

  TAffineVector Min{}, Max{};
  bool Flat = !DisplayedModelBox(*DisplayCopies, Min, Max);
  for (size_t a = 0; a < 3 && !Flat; ++a) Flat = !(Min[a] < Max[a]);
  if (Flat) {
    Beep();
    return false;
  }

  TImpostorPicture Picture;
  bool Taken = false;
  {
    THiddenObjects Hidden;
    Hidden.Hide(GLPoints01);
    Hidden.Hide(GLLines1);
    Hidden.Hide(GLLinesTrigs);
    Hidden.Hide(Scene3D->GLXYZGrid1);
    Hidden.Hide(Scene3D->DCGrids);
    Hidden.Hide(Scene3D->DCPrimitive);
    Hidden.Hide(Scene3D->GLLines3);
    Taken =
        PhotographImpostor(*LODViewer, *Scene3D->GLCamera1, Min, Max, true, UpAxis, Back, Picture);
  }
  Loop.RenewActivity();
  if (!Taken) {
    Beep();
    return false;
  }

  // The photographs changed nothing; from here on the model changes, under one undo point: the
  // new face group's when there is one.
  if (!PrimitiveTargetFaceGroup(*MsEd1, NewFaceGroup, PrimitivePage->DefaultFaceGroupName(),
                                true) ||
      !MsEd1->Guard(true, true))
    return false;
  const bool KeptRecordUndo = PrimElements->RecordUndo;
  if (NewFaceGroup) PrimElements->RecordUndo = false;
  TMeshA& Mesh = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
  const size_t P0 = Mesh.Points.size();
  const size_t T0 = Mesh.FaceG[static_cast<size_t>(Doc->FaceCur)].FgTrig.size();
  PrimElements->SetTarget(Mesh, Doc->FaceCur);
  PrimElements->BuildImpostorGeometry(Min, Max, Picture.Layout.Entries, Params.Checks[0], UpAxis);
  PrimElements->RecordUndo = KeptRecordUndo;
  Beep();

  if (TTxEdit* TxEdit1 = TxEditor()) {
    const std::string Name = UniqueMaterialName(&Doc->GLMaterialLibrary, "material");
    const int32_t Index = TxEdit1->AddNamedMaterial(Name);
    if (Index >= 0 && Index < Doc->GLMaterialLibrary.Count()) {
      TGLLibMaterial& Material = Doc->GLMaterialLibrary.Items(Index);
      Material.Texture.Image = Picture.Image.convertToFormat(QImage::Format_ARGB32);
      Material.Texture.TextureMode = tmModulate;
      Material.Texture.SetEnabled(true);
      Mesh.FaceG[static_cast<size_t>(Doc->FaceCur)].Material = Name;
    }
    TxEdit1->UpdateMaterials();
  }
  TPrimCopyCounts Added;
  Added.Points = static_cast<int32_t>(Mesh.Points.size() - P0);
  Added.Triangles =
      static_cast<int32_t>(Mesh.FaceG[static_cast<size_t>(Doc->FaceCur)].FgTrig.size() - T0);
  FinishPrimitiveCopy(*MsEd1, Added);
  MsEd1->UpdateGroups();
  Doc->Mark(TChanges(TChange::Materials) | TChange::FaceGroups);
  return true;
}

void TForm1::Button7Click() {
  if (!PrimitivePage || !PrimElements || !MsEd1) return;
  TPrimCutRequest R;
  R.Type = PrimitivePage->CurrentType();
  if (R.Type >= 0 && R.Type < PrimitiveTypeCount) R.Params = PrimitivePage->ReadPrimParams();
  R.YUp = CamerasupZ1 && CamerasupZ1->isChecked();
  R.Settings.Mode =
      static_cast<TPrimCutMode>(std::clamp(PrimitivePage->ComboBox2->currentIndex(), 0, 2));
  PrimitivePage->GetPrimitivePositionAndScale(R.Settings.Placement.Position,
                                              R.Settings.Placement.Scale, false);
  R.Settings.Placement.Rotation = PrimitivePage->RotationMatrix();
  ClearPreviewData();
  Runner->Run([&] { CutWithPrimitive(R, *MsEd1, *PrimElements, PrimScratchMesh); });
  PrimitivePage->RestartPreviewTimer();
}
