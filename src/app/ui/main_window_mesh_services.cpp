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
#include "app/ui/model_page.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "common/form_storage_helpers.h"
#include "common/ui/form_placement.h"
#include "engine/material_library.h"
#include "meshedit/display_copies.h"
#include "meshedit/joint_triangles.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/point_editors.h"
#include "meshedit/ui/clone_faces_dialog.h"
#include "meshedit/ui/smoothing_groups_window.h"
#include "model/mesh_helpers.h"
#include "model/mesh_library_services.h"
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

// A Windows colour (red in the low byte) as RGBA.
TVector WindowsColor(int32_t C) {
  return {static_cast<float>(C & 0xFF) / 255.0f, static_cast<float>((C >> 8) & 0xFF) / 255.0f,
          static_cast<float>((C >> 16) & 0xFF) / 255.0f, 1};
}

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
  // The texture undo list saves and restores the document's materials.
  if (UndoTx1 && Files) UndoTx1->MaterialLibrary = Files->Materials;
  if (MsEd1) {
    MsEd1->Side.AskCloneInItself = [this](TCloneInItselfParams& P) { return Form2->Execute(P); };
  }

  InstallMeshLibraryServices();

  // The edges of the selected triangles of the current face group, over the current mesh.
  if (Scene3D && Scene3D->DCModel && !GLLinesTrigs) {
    GLLinesTrigs = Scene3D->DCModel->AddNewChild<TGLLinesInVis>();
    GLLinesTrigs->Name = "GLLinesTrigs";
    GLLinesTrigs->LineWidth = 4;
    GLLinesTrigs->SplineMode = lsmSegments;
    GLLinesTrigs->NodesAspect = lnaInvisible;
    GLLinesTrigs->LineColor = WindowsColor(Settings.EditorLinesColor);
    DrawTriangleLines();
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
      const TVector Color = WindowsColor(Settings.SplineLineColor);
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

  // The texture undo list names the materials of the model shown: a new or opened model
  // starts it afresh (adding to the model keeps it).
  if (Files && UndoTx1) {
    auto Previous = Files->Hooks.ModelReplaced;
    Files->Hooks.ModelReplaced = [this, Previous](bool Adding) {
      if (Previous) Previous(Adding);
      if (!Adding && UndoTx1) UndoTx1->ClearTextureUndo();
    };
  }
}

void TForm1::InstallMeshLibraryServices() {
  // The current mesh and face group the services work on, when the guard grants them.
  const auto Current = [this](bool NeedFaceGroup) -> TMeshA* {
    if (!TestEnter(true, NeedFaceGroup) || Doc->MeshCur < 0 ||
        static_cast<size_t>(Doc->MeshCur) >= Doc->MeshA1.size())
      return nullptr;
    TMeshA& Mesh = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
    if (NeedFaceGroup &&
        (Doc->FaceCur < 0 || static_cast<size_t>(Doc->FaceCur) >= Mesh.FaceG.size()))
      return nullptr;
    return &Mesh;
  };
  // The joint of two triangles of the current face group; a failure beeps when asked (or when
  // Always) and shows its message when asked.
  const auto Joint = [this, Current](int32_t First, int32_t Second, bool ShowErrors, bool Always,
                                     bool NeedFree, TTriangleJoint& J) {
    TMeshA* Mesh = Current(true);
    if (!Mesh) return false;
    const auto& Trigs = Mesh->FaceG[static_cast<size_t>(Doc->FaceCur)].FgTrig;
    const int32_t n = static_cast<int32_t>(Trigs.size());
    if (First < 0 || First >= n || Second < 0 || Second >= n) return false;
    std::string Error =
        FindTriangleJoint(Trigs[static_cast<size_t>(First)], Trigs[static_cast<size_t>(Second)], J);
    if (!NeedFree && Error == "2 points is not defined.") Error.clear();
    if (Error.empty()) return true;
    if (ShowErrors || Always) Beep();
    if (ShowErrors) Dialogs_->ShowError(this, QString::fromStdString(Error));
    return false;
  };
  const auto FindTxForPoint = [this, Current](int32_t Point, int32_t Layer) {
    TMeshA* Mesh = Current(true);
    return Mesh ? TexIndexOfPointInFaceGroup(*Mesh, Doc->FaceCur, Point, Layer) : -1;
  };
  const auto FindOrAddTx = [this, Current](bool Refresh, int32_t Layer, float U, float V,
                                           float Tolerance) {
    TMeshA* Mesh = Current(false);
    if (!Mesh || Layer < 0 || Layer > 1) return -1;
    const int32_t Found = FindTxCoord(*Mesh, Layer, U, V, Tolerance);
    if (Found >= 0) return Found;
    const int32_t Added = InsertTxCoord(*Mesh, Layer, std::numeric_limits<int32_t>::max(), U, V);
    if (Refresh) UpdateTextureCoord();
    return Added;
  };

  TMeshLibraryHooks& H = MeshLibraryHooks;
  H.FindTxCoordForPoint = FindTxForPoint;
  H.FindTxCoordForPointFromTirg = [this, Current](int32_t Triangle, int32_t Point, int32_t Layer) {
    TMeshA* Mesh = Current(true);
    return Mesh ? TexIndexOfPointInTriangle(*Mesh, Doc->FaceCur, Triangle, Layer, Point) : -1;
  };
  H.FindJointPoints = [Joint](int32_t First, int32_t Second, int32_t& S1, int32_t& S2, int32_t& U1,
                              int32_t& U2, bool ShowErrors) {
    TTriangleJoint J;
    const bool Ok = Joint(First, Second, ShowErrors, false, true, J);
    S1 = J.S1;
    S2 = J.S2;
    U1 = J.U1;
    U2 = J.U2;
    return Ok;
  };
  H.FindJointPointsInd = [Joint](int32_t First, int32_t Second, int32_t& FirstS1, int32_t& FirstS2,
                                 int32_t& FirstFree, int32_t& SecondS1, int32_t& SecondS2,
                                 int32_t& SecondFree, bool ShowErrors) {
    TTriangleJoint J;
    const bool Ok = Joint(First, Second, ShowErrors, true, false, J);
    FirstS1 = J.FirstS1;
    FirstS2 = J.FirstS2;
    FirstFree = J.FirstFree;
    SecondS1 = J.SecondS1;
    SecondS2 = J.SecondS2;
    SecondFree = J.SecondFree;
    return Ok;
  };
  H.FindJointTexture = [this, Joint](int32_t First, int32_t Second, int32_t Layer, int32_t& T1,
                                     int32_t& T2, int32_t& TU1, int32_t& TU2, bool ShowErrors) {
    TTriangleJoint J;
    T1 = T2 = TU1 = TU2 = -1;
    if (!Joint(First, Second, ShowErrors, false, true, J)) return false;
    const auto& Trigs =
        Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].FaceG[static_cast<size_t>(Doc->FaceCur)];
    const TTrigA a = Trigs.FgTrig[static_cast<size_t>(First)];
    const TTrigA b = Trigs.FgTrig[static_cast<size_t>(Second)];
    const int32_t L = ClampInt(Layer, 0, 1);
    T1 = a.TexInd[L][J.FirstS1];
    T2 = a.TexInd[L][J.FirstS2];
    TU1 = a.TexInd[L][J.FirstFree];
    TU2 = b.TexInd[L][J.SecondFree];
    return true;
  };
  H.InvertNormal = [this, Current](int32_t Index, bool Refresh) {
    TMeshA* Mesh = Current(true);
    if (!Mesh) return;
    InvertTriangleNormal(*Mesh, Doc->FaceCur, Index);
    if (Refresh) UpdateTriangles();
  };
  H.FindOrAddTexturePoints = FindOrAddTx;
  if (Scene3D) H.TextureViewShown = &Scene3D->TextureEditorMode;

  if (!MsEd1) return;
  TMsEditServices& S = MsEd1->Services;
  S.FindTxCoordForPoint = FindTxForPoint;
  S.FindOrAddTexturePoints = FindOrAddTx;
  // A mesh without texture points gets one at (0, 0), so that its triangles' indices name one.
  const auto AddOneTxCoord = [this, Current](bool OnlyWithPoints) {
    TMeshA* Mesh = Current(false);
    if (!Mesh || !Mesh->Textr1[0].empty() || (OnlyWithPoints && Mesh->Points.empty())) return;
    Mesh->Textr1[0].push_back(TTexturPoint{});
  };
  S.AddOneTxCoordIfNeedItShort = [AddOneTxCoord] { AddOneTxCoord(false); };
  S.AddOneTxCoordIfNeedIt = [AddOneTxCoord] { AddOneTxCoord(true); };
  S.FindOrCreateMaterial = [this](std::string& Name) {
    TGLMaterialLibrary* Library = Files ? Files->Materials : nullptr;
    if (!Library) return;
    if (Library->Count() == 0) Library->Add(UniqueMaterialName(Library, "material"));
    Name = Library->Items(0).Name;
  };
}

void TForm1::FormDestroyMsGaps() {
  // The mesh library's services call this window: they go with it.
  MeshLibraryHooks = TMeshLibraryHooks{};
  if (!FormSmooth) return;
  SaveFormPlacement(FormSmooth, &FormStorage1, QStringLiteral("SmoothPanelLeft"),
                    QStringLiteral("SmoothPanelTop"), QString(), QString());
  FormStorage1.WriteStoredBoolean(QStringLiteral("SmoothPanelStayOnTop"),
                                  FormSmooth->GetStayOnTop());
}

void TForm1::DrawTriangleLines() {
  if (!GLLinesTrigs) return;
  GLLinesTrigs->ClearNodes();
  GLLinesTrigs->Nodes.reserve(TriangleLineNodes.size());
  for (const TAffineVector& p : TriangleLineNodes) GLLinesTrigs->AddNode(p);
  GLLinesTrigs->StructureChanged();
}

// ---- The single-point editor ----

void TForm1::ShowPointInEditor(int32_t Item) {
  if (Item < 0 || Item >= PointPositions.Count()) return;
  ModelPage->ShowPoint(PointPositions[Item]);
}

void TForm1::Frame31Edit1Change() {
  if (!TestEnter(true, false) ||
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
  if (!TestEnter(true, true)) return;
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
  if (!TestEnter(true, true)) return;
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
    FormSmooth->OnGroupClick = [this](int32_t Group, int32_t Mode) { SmoothClick1(Group, Mode); };
    FormSmooth->OnMarkUsed = [this](std::array<int32_t, 32>& Counts, bool OnlySelected,
                                    bool AllFaceGroups) {
      TestSmoothGroups(Counts, OnlySelected, AllFaceGroups);
    };
    FormSmooth->OnAutoSmooth = [this](float Angle) { AutoSmoothClick1(Angle); };
    FormSmooth->ShiftDown = [] { return IsKeyDown(TStateKey::Shift); };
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
  CountSmoothGroupUse(Doc->MeshA1, Doc->MeshCur, Doc->FaceCur, Counts, OnlySelected, AllFaceGroups);
}

void TForm1::SmoothClick1(int32_t Group, int32_t Mode) {
  SmoothGroupTrianglesCommand(Doc->MeshA1, Doc->MeshCur, Doc->FaceCur, Group, Mode);
}

void TForm1::AutoSmoothClick1(float Angle) {
  (void)Angle;
  if (!TestEnter(true, true)) return;
  // The automatic smoothing by angle is not part of the program yet.
  Beep();
  SetStatusText(3, QStringLiteral("Auto smooth is not available."));
}
