// The main window's side of the clone-in-itself dialog and the proxy bake, the proxy copies of
// the current mesh in the scene, the single-point and single-texture-point editors, and the
// smoothing-groups window with its three callbacks.

#include <QApplication>
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "app/file_dispatch.h"
#include "app/key_state.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_host.h"
#include "app/ui/model_page.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "common/form_storage_helpers.h"
#include "common/ui/form_placement.h"
#include "meshedit/display_copies.h"
#include "meshedit/joint_triangles.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/point_editors.h"
#include "meshedit/ui/clone_faces_dialog.h"
#include "meshedit/ui/smoothing_groups_window.h"
#include "model/mesh_helpers.h"
#include "model/model_state.h"
#include "model/smoothing_selection.h"
#include "model/spline_bending.h"
#include "model/texture_undo.h"

namespace {

// A proxy copy under the current display: placed by its item's matrix, which need not be a
// plain rotation and scale.
class TGLProxyCopyInVis : public TGLFreeFormInVis {
 public:
  TMatrix Placement = IdentityHmgMatrix;
  TMatrix LocalMatrix() const override { return Placement; }
};

const TMeshA* CurrentMesh(const TModelState& Model) {
  return Model.MeshCur >= 0 && static_cast<size_t>(Model.MeshCur) < Model.MeshA1.size()
             ? &Model.MeshA1[static_cast<size_t>(Model.MeshCur)]
             : nullptr;
}

}  // namespace

void TForm1::InstallMsGaps() {
  SplineLineParts = ClampInt(Settings.SplineLineParts, 2, 99);
  if (DisplayCopies) {
    DisplayCopies->FlatShaded = Settings.FlatShaded;
    DisplayCopies->SplineNodeSize = Settings.SplineNodeSize;
  }

  // The edges of the selected triangles of the current face group, over the current mesh.
  if (Scene3D && Scene3D->DCModel && !GLLinesTrigs) {
    GLLinesTrigs = Scene3D->DCModel->AddNewChild<TGLIndexedLinesInVis>();
    GLLinesTrigs->Name = "GLLinesTrigs";
    GLLinesTrigs->LineWidth = Settings.EditorTrigsSize;
    GLLinesTrigs->LineColor = ColorFromWindows(Settings.EditorLinesColor);
    UpdateTrianglesDraw();
  }

  // The proxy copies of the current mesh hang under the current display in the scene.
  auto* Current = DisplayCopies ? dynamic_cast<TGLFreeFormInVis*>(DisplayCopies->Current) : nullptr;
  if (Current) {
    DisplayCopies->DeleteProxyHolders = [Current] { Current->DeleteChildren(); };
    DisplayCopies->MakeProxyHolder = [this, Current](const TProxyCopy& Copy) -> TGLBaseMesh* {
      TGLBaseSceneObject* Parent = Current;
      if (Copy.Parent >= 0 && static_cast<size_t>(Copy.Parent) < DisplayCopies->ProxyCopies.size())
        if (auto* Holder = dynamic_cast<TGLProxyCopyInVis*>(
                DisplayCopies->ProxyCopies[static_cast<size_t>(Copy.Parent)].Mesh))
          Parent = Holder;
      auto* Holder = Parent->AddNewChild<TGLProxyCopyInVis>();
      Holder->Name = "ProxyCopy";
      Holder->Buffer = Current->Buffer;
      Holder->Placement = Copy.Matrix;
      Holder->Visible = Copy.Visible;
      Holder->TGLFreeForm::AddStructureChangedHandler(
          [Holder](TGLBaseMesh&) { Holder->TGLBaseSceneObject::StructureChanged(); });
      const TVector Color = ColorFromWindows(Settings.SplineLineColor);
      const auto NewLines = [&] {
        auto* Lines = Holder->AddNewChild<TGLLinesInVis>();
        Lines->Buffer = Current->Buffer;
        Lines->LineWidth = static_cast<float>(Settings.SplineLineWidth);
        Lines->LineColor = Color;
        Lines->NodeSize = Settings.SplineNodeSize;
        return Lines;
      };
      for (const std::vector<TAffineVector>& Run : Copy.CurveRuns) {
        TGLLinesInVis* Lines = NewLines();
        Lines->Division = SplineLineParts;
        Lines->SplineMode = lsmCubicSpline;
        Lines->NodesAspect = lnaAxes;
        for (const TAffineVector& p : Run) Lines->AddNode(p);
      }
      if (!Copy.UpMarkers.empty()) {
        TGLLinesInVis* Lines = NewLines();
        Lines->Division = 1;
        Lines->SplineMode = lsmSegments;
        Lines->NodesAspect = lnaInvisible;
        for (const TAffineVector& p : Copy.UpMarkers) Lines->AddNode(p);
      }
      return Holder;
    };
  }

  // The texture undo list is started afresh by the file dispatch itself (Files->TextureUndo).
}

void TForm1::FormDestroyMsGaps() {
  if (!FormSmooth) return;
  SaveFormPlacement(FormSmooth, &FormStorage1, QStringLiteral("SmoothPanelLeft"),
                    QStringLiteral("SmoothPanelTop"), QString(), QString());
  FormStorage1.WriteStoredBoolean(QStringLiteral("SmoothPanelStayOnTop"),
                                  FormSmooth->GetStayOnTop());
}

// ---- The single-point editor ----

void TForm1::ShowPointInEditor(int32_t Item) {
  if (Item < 0 || Item >= PointPositions.Count()) return;
  ModelPage->ShowPoint(PointPositions[Item]);
}

void TForm1::Frame31Edit1Change() {
  if (!EditorHost().TestEnter(true, false) ||
      !EditOneSelectedPoint(*Doc, *PointGesture_, {&PointPositions, &PointColors},
                            MeshLists->Points.ItemIndex(), ModelPage->EditedPoint())) {
    Beep();
    return;
  }
  UpdatePoints();
}

// ---- The single-texture-point editor ----

void TForm1::SetDataToOneTxEdit(int32_t Index) {
  const TMeshA* Mesh = CurrentMesh(*Doc);
  if (!Mesh || (Doc->TextureCur != 0 && Doc->TextureCur != 1)) return;
  const TTexturPoints& Layer = Mesh->Textr1[static_cast<size_t>(Doc->TextureCur)];
  if (Index < 0 || static_cast<size_t>(Index) >= Layer.size()) return;
  const TTexturPoint& t = Layer[static_cast<size_t>(Index)];
  ModelPage->ShowTexturePoint(t.U, t.V);
}

void TForm1::UpdateOneTxEditVisibility() {
  const TMeshA* Mesh = CurrentMesh(*Doc);
  if (!Mesh || (Doc->TextureCur != 0 && Doc->TextureCur != 1)) return;
  int32_t Selected = 0;
  for (const TTexturPoint& t : Mesh->Textr1[static_cast<size_t>(Doc->TextureCur)])
    if (t.IsSelected() && ++Selected > 1) break;
  if (Selected == 0) return;
  ModelPage->SetTexturePointEditorsVisible(Selected == 1);
}

void TForm1::FFloatEdit1EditF1Change() {
  if (!EditorHost().TestEnter(true, true)) return;
  float U = 0, V = 0;
  ModelPage->EditedTexturePoint(U, V);
  if (!EditFocusedTexturePoint(*Doc, *TexturePointGesture_, MeshLists->TexturePoints.ItemIndex(), U,
                               V)) {
    Beep();
    return;
  }
  ModelPage->MoveTextureMarker(U, V);
  UpdateTextureCoord();
}

void TForm1::Image1MouseDown(QPoint Position) {
  if (!EditorHost().TestEnter(true, true)) return;
  float U = 0, V = 0;
  ModelPage->PickTexturePoint(Position, U, V);
  if (!EditFocusedTexturePoint(*Doc, *TexturePointGesture_, MeshLists->TexturePoints.ItemIndex(), U,
                               V))
    return;
  ModelPage->SetTexturePointEdits(U, V);
  UpdateTextureCoord();
}

// ---- The smoothing-groups window ----

void TForm1::ToolButton129Click() {
  if (!FormSmooth) {
    FormSmooth = new TFormSmooth(this);
    connect(FormSmooth, &TFormSmooth::GroupClicked, this, [this](int32_t Group, int32_t Mode) {
      Runner->Run([this, Group, Mode] { SmoothClick1(Group, Mode); });
    });
    connect(FormSmooth, &TFormSmooth::MarkUsedRequested, this,
            [this](bool OnlySelected, bool AllFaceGroups) {
              Runner->Run([this, OnlySelected, AllFaceGroups] {
                std::array<int32_t, 32> Counts{};
                TestSmoothGroups(Counts, OnlySelected, AllFaceGroups);
                FormSmooth->ShowGroupCounts(Counts);
              });
            });
    connect(FormSmooth, &TFormSmooth::AutoSmoothRequested, this,
            [this](float Angle) { Runner->Run([this, Angle] { AutoSmoothClick1(Angle); }); });
    FormSmooth->move(50, 50);
    RestoreFormPlacement(FormSmooth, &FormStorage1, QStringLiteral("SmoothPanelLeft"),
                         QStringLiteral("SmoothPanelTop"), QString(), QString(), 0, 0);
    FormSmooth->SetStayOnTop(
        ReadStoredBoolean(FormStorage1, QStringLiteral("SmoothPanelStayOnTop"), true));
  }
  FormSmooth->show();
  FormSmooth->raise();
}

void TForm1::TestSmoothGroups(std::array<int32_t, 32>& Counts, bool OnlySelected,
                              bool AllFaceGroups) {
  if (!EditorHost().TestEnter(true, false)) return;
  CountSmoothGroupUse(Doc->MeshA1, Doc->MeshCur, Doc->FaceCur, Counts, OnlySelected, AllFaceGroups);
}

void TForm1::SmoothClick1(int32_t Group, int32_t Mode) {
  if (!EditorHost().TestEnter(true, true)) return;
  // A new selection shows in the triangles list at once; the list's focused row joins it.
  if (SmoothGroupTrianglesCommand(*Doc, Doc->MeshCur, Doc->FaceCur, Group, Mode) &&
      (Mode == sgSelect || Mode == sgDeselect) && MsEd1) {
    MsEd1->UpdateTriangles();
    MsEd1->SyncTrianglesList();
  }
}

void TForm1::AutoSmoothClick1(float Angle) {
  if (!EditorHost().TestEnter(true, true) || !MsEd1) return;
  // Alt smooths flat groups too.
  MsEd1->AutoSmoothCommand(Doc->MeshCur, Doc->FaceCur, EditorHost().AltDown(), Angle);
}
