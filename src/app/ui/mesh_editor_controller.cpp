// The mesh editor as the window shows it: the model page over the model lists, the Edit menu's
// Undo, Redo and Model items, the display copies and point markers in the scene, the
// single-point and single-texture-point editors, the clone dialog and the smoothing groups.
#include "app/ui/mesh_editor_controller.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/key_state.h"
#include "app/main_loop.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/model_page.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "common/form_storage_helpers.h"
#include "common/model_text.h"
#include "common/ui/form_placement.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/joint_triangles.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_consistency.h"
#include "meshedit/model_lists.h"
#include "meshedit/point_editors.h"
#include "meshedit/ui/clone_faces_dialog.h"
#include "meshedit/ui/smoothing_groups_window.h"
#include "meshedit/undo_commands.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/mesh_helpers.h"
#include "model/model_state.h"
#include "model/record_fingerprints.h"
#include "model/smoothing_selection.h"
#include "model/spline_bending.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"

namespace {

// Redo's own Ctrl+Alt+Z first (the menu shows it), then the keys users know from other programs
// and whatever else the platform binds to Redo.
QList<QKeySequence> RedoShortcuts() {
  QList<QKeySequence> Keys{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z),
                           QKeySequence(Qt::CTRL | Qt::Key_Y),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
  for (const QKeySequence& Key : QKeySequence::keyBindings(QKeySequence::Redo)) {
    if (!Keys.contains(Key)) Keys << Key;
  }
  return Keys;
}

// A proxy copy under the current display: placed by its item's matrix, which need not be a
// plain rotation and scale.
class TGLProxyCopyInVis : public TGLFreeFormInVis {
 public:
  TMatrix Placement = IdentityHmgMatrix;
  TMatrix LocalMatrix() const override { return Placement; }
};

const TMeshA* CurrentMeshOf(const TModelState& Model) {
  return Model.MeshCur >= 0 && static_cast<size_t>(Model.MeshCur) < Model.MeshA1.size()
             ? &Model.MeshA1[static_cast<size_t>(Model.MeshCur)]
             : nullptr;
}

}  // namespace

TMeshEditorController::TMeshEditorController(TWindowServices& Services, QWidget* PageParent)
    : S(Services), Doc(&Services.Document()), Runner(&Services.Runner()) {
  MeshLists = std::make_unique<TModelLists>(*Doc);
  MeshLists->Points.Markers = {&PointPositions, &PointColors};
  ModelPage = new TModelPage(*MeshLists, MsEd1, *Runner, PageParent);
  // The page runs its commands guarded; what they need of the window comes back as signals.
  connect(ModelPage, &TModelPage::FaceGroupsClicked, this, [this] { CheckListBox1Click(); });
  connect(ModelPage, &TModelPage::PointsClicked, this, [this] { ListView1Click2(); });
  connect(ModelPage, &TModelPage::TexturePointsClicked, this, [this] { ListView3SetItemIndex(); });
  connect(ModelPage, &TModelPage::PointEdited, this, [this] { Frame31Edit1Change(); });
  connect(ModelPage, &TModelPage::TexturePointEdited, this, [this] { FFloatEdit1EditF1Change(); });
  connect(ModelPage, &TModelPage::TexturePickerClicked, this,
          [this](QPoint At) { Image1MouseDown(At); });
  connect(ModelPage, &TModelPage::SmoothingGroupsAsked, this, [this] { ToolButton129Click(); });
  // An editing gesture of the point or texture-point editor lasts while it keeps the focus.
  PointGesture_ = std::make_unique<TEditGesture>(PointEditorUndoCaption);
  TexturePointGesture_ = std::make_unique<TEditGesture>(TexturePointEditorUndoCaption);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
    const auto Inside = [Now](QWidget* Editor) {
      return Now != nullptr && Editor != nullptr && (Editor == Now || Editor->isAncestorOf(Now));
    };
    if (!Inside(ModelPage->findChild<QWidget*>(QStringLiteral("AFVEdit4")))) PointGesture_->End();
    if (!Inside(ModelPage->findChild<QWidget*>(QStringLiteral("TabSheet11"))))
      TexturePointGesture_->End();
  });
  Form2 = new TForm2(S.Window());
}

TMeshEditorController::~TMeshEditorController() = default;

TEditorHost& TMeshEditorController::EditorHost() const {
  return S.Host();
}

void TMeshEditorController::BuildMeshEditMenus(QMenu* Edit1) {
  Edit1->addSeparator();
  Undo1 = Edit1->addAction(QStringLiteral("Undo"));
  Undo1->setObjectName(QStringLiteral("Undo1"));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Undo1->setEnabled(false);
  connect(Undo1, &QAction::triggered, this,
          [this] { Runner->Run([this] { EditorHost().Undo(); }); });
  Redo1 = Edit1->addAction(QStringLiteral("Redo"));
  Redo1->setObjectName(QStringLiteral("Redo1"));
  Redo1->setShortcuts(RedoShortcuts());
  Redo1->setEnabled(false);
  connect(Redo1, &QAction::triggered, this,
          [this] { Runner->Run([this] { EditorHost().Redo(); }); });
  Createcustomundo1 = Edit1->addAction(QStringLiteral("Add custom undo"));
  Createcustomundo1->setObjectName(QStringLiteral("Createcustomundo1"));
  Createcustomundo1->setShortcut(QKeySequence(Qt::Key_F8));
  connect(Createcustomundo1, &QAction::triggered, this,
          [this] { Runner->Run([this] { Createcustomundo1Click(); }); });
  Model1 = Edit1->addMenu(QStringLiteral("Model"));
  Model1->setObjectName(QStringLiteral("Model1"));
  Allmeshtoone1 = Model1->addAction(QStringLiteral("Move all (visible) meshes to current"));
  Allmeshtoone1->setObjectName(QStringLiteral("Allmeshtoone1"));
  connect(Allmeshtoone1, &QAction::triggered, this, [this] {
    Runner->Run([this] {
      if (MsEd1) MsEd1->AllMeshToFirst();
    });
  });
}

void TMeshEditorController::InstallMeshEditorHooks() {
  DisplayCopies = std::make_unique<TDisplayCopies>(*Doc, S.Host());
  if (S.Scene() && S.Scene()->DCModel) {
    // The display copies live under the model holder of the scene: lower passive, current,
    // upper passive; the point markers beside them.
    TMainScene& Sc = *S.Scene();
    TGLBaseMesh** Holders[3] = {&DisplayCopies->Lower, &DisplayCopies->Current,
                                &DisplayCopies->Upper};
    const char* Names[3] = {"GLFreeFormPassive1", "GLFreeForm1", "GLFreeFormPassive2"};
    for (int I = 0; I < 3; ++I) {
      auto* Display = Sc.DCModel->AddNewChild<TGLFreeFormInVis>();
      Display->Name = Names[I];
      Display->MaterialLibrary = &Doc->GLMaterialLibrary;
      Display->TGLFreeForm::AddStructureChangedHandler(
          [Display](TGLBaseMesh&) { Display->TGLBaseSceneObject::StructureChanged(); });
      *Holders[I] = Display;
    }
    GLPoints01 = Sc.DCModel->AddNewChild<TGLPointsInVis>();
    GLPoints01->Name = "GLPoints01";
    GLPoints01->Size = 5;
    // The markers are held once: the points object draws the window's lists.
    GLPoints01->DrawFrom(&PointPositions, &PointColors);
  }
}

void TMeshEditorController::MarkersChanged() {
  if (!GLPoints01) return;
  // Of the same lengths, only a list whose bytes differ from what was last written is written
  // again into the markers' buffer.
  const TMarkersTold Now{
      PointPositions.Count(), PointColors.Count(),
      ValueBytesFingerprint(PointPositions.List(),
                            static_cast<size_t>(PointPositions.Count()) * sizeof(TAffineVector)),
      ValueBytesFingerprint(PointColors.List(),
                            static_cast<size_t>(PointColors.Count()) * sizeof(TVector))};
  if (Now.Positions != MarkersTold_.Positions || Now.Colors != MarkersTold_.Colors) {
    GLPoints01->StructureChanged();
  } else {
    if (Now.PositionBytes != MarkersTold_.PositionBytes) GLPoints01->PositionsChanged();
    if (Now.ColorBytes != MarkersTold_.ColorBytes) GLPoints01->ColorsChanged();
  }
  MarkersTold_ = Now;
}

void TMeshEditorController::CreateMeshEditor(TUndoTx* UndoTx) {
  UndoA1 = &Doc->Undo;
  TUndoA& U = *UndoA1;
  U.Host = &S.Host();
  // A restore empties the model first; the document stays the same file.
  U.BeforeRestore = [this] {
    const std::string FileName = ModelFileName;
    const QString Caption = S.Window()->windowTitle();
    ClearMeshAll();
    ModelFileName = FileName;
    S.Window()->setWindowTitle(Caption);
  };
  U.Markers = {&PointPositions, &PointColors};
  // The "UndoMaxLength" setting is put in when the settings are read at the first show.

  MsEd1 = std::make_unique<TMsEdit>(*Doc, S.Host());
  TMsEdit& E = *MsEd1;
  E.Lists = MeshLists.get();
  E.Markers = {&PointPositions, &PointColors};
  E.DocumentFileName = &ModelFileName;
  // What the commands changed reaches the views outside the lists once per command.
  connect(Doc, &TDocument::Changed, this, [this](TChanges C) { FollowMeshChanges(C); });

  UndoCommands = std::make_unique<TUndoRedoCommands>(*Doc, S.Host());
  UndoCommands->UndoTx = UndoTx;
}

void TMeshEditorController::ShowFirstModel() {
  MsEd1->UpdateMeshes(false);
  UpdatePoints();
  UpdateTriangles();
  Doc->Mark(TChange::RedrawTriangles);
  MsEd1->UpdateGroups();
  MsEd1->ClickOnMesh();
}

void TMeshEditorController::FollowMeshChanges(TChanges C) {
  // Without a current mesh a rebuild keeps the old shapes: the displays are emptied.
  if (C.testFlag(TChange::Meshes) && DisplayCopies &&
      (Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))) {
    DisplayCopies->Clear();
    if (GLLinesTrigs) GLLinesTrigs->Clear();
  }
  if (!C) return;
  // The single-point and single-texture-point editors follow the model: a command, an undo or
  // a redo may change the selection or the positions they show.
  FollowPointEditor();
  FollowTexturePointEditor();
  S.Loop().Timer1.SetEnabled(true);
}

void TMeshEditorController::RequestRebuild(bool Current, bool Passive, bool Now) {
  if (DisplayCopies) DisplayCopies->RequestRebuild(Current, Passive, Now);
}

void TMeshEditorController::ClearMeshAll() {
  if (MsEd1) {
    MsEd1->ClearMeshAll();
    return;
  }
  Doc->MeshCur = Doc->FaceCur = -1;
  Doc->MeshA1.clear();
}

void TMeshEditorController::UpdatePointsColors() {
  if (!EditorHost().TestEnter(true, false) || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return;
  ColorMarkersBySelection({&PointPositions, &PointColors},
                          Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Points);
}

void TMeshEditorController::UpdatePoints() {
  if (MsEd1) MsEd1->UpdatePoints();
}

void TMeshEditorController::UpdateTriangles() {
  if (MsEd1) MsEd1->UpdateTriangles();
}

void TMeshEditorController::UpdateTextureCoord() {
  if (MsEd1) MsEd1->UpdateTextureCoord();
  FollowTexturePointEditor();
}

void TMeshEditorController::ListView1Click2() {
  if (MsEd1) MsEd1->PointsSelectionChanged();
  FollowPointEditor();
}

void TMeshEditorController::ListView3SetItemIndex() {
  if (!EditorHost().TestEnter(true, true) || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()) ||
      (Doc->TextureCur != 0 && Doc->TextureCur != 1))
    return;
  TTexturPoints& Tx =
      Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Textr1[static_cast<size_t>(Doc->TextureCur)];
  TModelListModel& List = MeshLists->TexturePoints;
  if (List.Count() != static_cast<int32_t>(Tx.size()))
    List.SetCount(static_cast<int32_t>(Tx.size()));
  const int32_t Item = List.ItemIndex();
  if (Item >= 0 && Item < static_cast<int32_t>(Tx.size()) && List.RowSelected(Item))
    Tx[static_cast<size_t>(Item)].Selected = 1;
  SetDataToOneTxEdit(Item);
  UpdateTextureCoord();
}

void TMeshEditorController::CheckListBox1Click() {
  if (MsEd1) MsEd1->ClickOnGroups();
}

void TMeshEditorController::CorrectTriangles(bool Report) {
  ::CorrectTriangles(Doc->MeshA1, Report);
}

void TMeshEditorController::TestPointsMeshEqu() {
  if (!EditorHost().TestEnter(true, false) || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return;
  S.SetStatusText(3, QString());
  const std::string Text = ::TestPointsMeshEqu(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)],
                                               {&PointPositions, &PointColors});
  if (!Text.empty()) S.SetStatusText(3, FromModel(Text));
}

void TMeshEditorController::CheckListCounts() {
  if (!MeshLists) return;
  TListCounts Lists;
  // The guard makes the face-groups list's row the current group, as every command does.
  Lists.GroupGranted = EditorHost().TestEnter(true, true);
  Lists.MeshGranted = EditorHost().TestEnter(true, false);
  Lists.MarkerCount = PointPositions.Count();
  Lists.TriangleRows = MeshLists->Triangles.Count();
  const TListCountCheck Check =
      CompareModelWithLists(Doc->MeshA1, Doc->MeshCur, Doc->FaceCur, Doc->TextureCur, Lists);
  for (int32_t i = 0; i < Check.Beeps; ++i) ::Beep();
  if (Check.EmptyTriangleList) MeshLists->Triangles.SetCount(0);
}

void TMeshEditorController::UpdateTrianglesDraw() {
  if (!GLLinesTrigs) return;
  static const TMeshA NoMesh;
  const TMeshA& Mesh = EditorHost().TestEnter(true, true) && Doc->MeshCur >= 0 &&
                               Doc->MeshCur < static_cast<int32_t>(Doc->MeshA1.size())
                           ? Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)]
                           : NoMesh;
  // Both halves are rebuilt over what the lines hold; only a half that differs is written into
  // the buffers again (a step moves the positions, a selection change the indices).
  const bool Indices = SelectedEdgeLines_.Update(Mesh, Doc->FaceCur, GLLinesTrigs->Indices);
  const bool Positions = ModelPointPositions(Mesh, GLLinesTrigs->Positions);
  if (Positions) GLLinesTrigs->PositionsChanged();
  if (Indices) GLLinesTrigs->IndicesChanged();
}

void TMeshEditorController::UpdateAllMeshesAndChilds(int32_t Mesh, int32_t FaceGroup) {
  TModelLists& L = *MeshLists;
  if (Mesh < 0 || Mesh >= static_cast<int32_t>(Doc->MeshA1.size())) {
    Doc->MeshCur = -1;
    L.Meshes.SetCount(0);
    PointPositions.Clear();
    PointColors.Clear();
    L.Points.SetCount(0);
    L.TexturePoints.SetCount(0);
    return;
  }
  Doc->MeshCur = Mesh;
  if (MsEd1) {
    MsEd1->UpdateMeshes(true);
    MsEd1->SyncronizeMeshToPoints(Mesh);
  }
  L.Points.SetCount(PointPositions.Count());
  L.Points.Repaint();
  L.TexturePoints.Refresh();
  const TMeshA& M = Doc->MeshA1[static_cast<size_t>(Mesh)];
  Doc->FaceCur =
      FaceGroup >= 0 && FaceGroup < static_cast<int32_t>(M.FaceG.size()) ? FaceGroup : -1;
  L.FaceGroups.SetCount(0);
  L.FaceGroups.Refresh();
  L.FaceGroups.SetItemIndex(Doc->FaceCur);
  L.Triangles.Refresh();
  if (MsEd1) MsEd1->SwitchProxyOrMeshPanel();
}

void TMeshEditorController::InstallMsGaps() {
  SplineLineParts = ClampInt(S.Settings().SplineLineParts, 2, 99);
  if (DisplayCopies) {
    DisplayCopies->FlatShaded = S.Settings().FlatShaded;
    DisplayCopies->SplineNodeSize = S.Settings().SplineNodeSize;
  }

  // The edges of the selected triangles of the current face group, over the current mesh.
  if (S.Scene() && S.Scene()->DCModel && !GLLinesTrigs) {
    GLLinesTrigs = S.Scene()->DCModel->AddNewChild<TGLIndexedLinesInVis>();
    GLLinesTrigs->Name = "GLLinesTrigs";
    GLLinesTrigs->LineWidth = S.Settings().EditorTrigsSize;
    GLLinesTrigs->LineColor = ColorFromWindows(S.Settings().EditorLinesColor);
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
      const TVector Color = ColorFromWindows(S.Settings().SplineLineColor);
      const auto NewLines = [&] {
        auto* Lines = Holder->AddNewChild<TGLLinesInVis>();
        Lines->Buffer = Current->Buffer;
        Lines->LineWidth = static_cast<float>(S.Settings().SplineLineWidth);
        Lines->LineColor = Color;
        Lines->NodeSize = S.Settings().SplineNodeSize;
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

void TMeshEditorController::FormDestroyMsGaps() {
  if (!FormSmooth) return;
  SaveFormPlacement(FormSmooth, &S.Storage(), QStringLiteral("SmoothPanelLeft"),
                    QStringLiteral("SmoothPanelTop"), QString(), QString());
  S.Storage().WriteStoredBoolean(QStringLiteral("SmoothPanelStayOnTop"),
                                 FormSmooth->GetStayOnTop());
}

// ---- The single-point editor ----

namespace {

// The only selected element of Elements, -1 for none; Count gets how many are selected, up to 2.
template <class TElements>
int32_t OnlySelected(const TElements& Elements, int32_t& Count) {
  int32_t One = -1;
  Count = 0;
  for (size_t i = 0; i < Elements.size() && Count < 2; ++i)
    if (Elements[i].IsSelected()) {
      One = static_cast<int32_t>(i);
      ++Count;
    }
  return Count == 1 ? One : -1;
}

// A list whose rows lag behind the model (a restore emptied it) takes the model's count, so
// that its current row can name the element an editor shows.
void CatchUpRows(TModelListModel& List) {
  if (List.Count() != List.ModelCount()) List.SetCount(List.ModelCount());
}

}  // namespace

void TMeshEditorController::FollowPointEditor() {
  if (!MeshLists) return;
  const TMeshA* Mesh = CurrentMeshOf(*Doc);
  int32_t Selected = 0;
  const int32_t One = Mesh && Mesh->MeshType != mtProxy ? OnlySelected(Mesh->Points, Selected) : -1;
  const bool Editable = One >= 0 && One < PointPositions.Count();
  ModelPage->ShowPointEditor(Editable, Editable ? PointPositions[One] : TAffineVector{});
  if (!Editable) return;
  // The editor writes into the list's current row: it names the point shown.
  TModelListModel& Rows = MeshLists->Points;
  CatchUpRows(Rows);
  if (Rows.ItemIndex() != One && One < Rows.Count()) Rows.SetItemIndex(One);
}

void TMeshEditorController::Frame31Edit1Change() {
  if (!EditorHost().TestEnter(true, false) ||
      !EditOneSelectedPoint(*Doc, *PointGesture_, {&PointPositions, &PointColors},
                            MeshLists->Points.ItemIndex(), ModelPage->EditedPoint())) {
    Beep();
    return;
  }
  UpdatePoints();
}

// ---- The single-texture-point editor ----

void TMeshEditorController::SetDataToOneTxEdit(int32_t Index) {
  const TMeshA* Mesh = CurrentMeshOf(*Doc);
  if (!Mesh || (Doc->TextureCur != 0 && Doc->TextureCur != 1)) return;
  const TTexturPoints& Layer = Mesh->Textr1[static_cast<size_t>(Doc->TextureCur)];
  if (Index < 0 || static_cast<size_t>(Index) >= Layer.size()) return;
  const TTexturPoint& t = Layer[static_cast<size_t>(Index)];
  ModelPage->ShowTexturePoint(t.U, t.V);
}

void TMeshEditorController::FollowTexturePointEditor() {
  const TMeshA* Mesh = CurrentMeshOf(*Doc);
  if (!Mesh || !MeshLists || (Doc->TextureCur != 0 && Doc->TextureCur != 1)) return;
  const TTexturPoints& Layer = Mesh->Textr1[static_cast<size_t>(Doc->TextureCur)];
  int32_t Selected = 0;
  const int32_t One = OnlySelected(Layer, Selected);
  // Without a selected texture point the editors stay as they are.
  if (Selected == 0) return;
  ModelPage->SetTexturePointEditorsVisible(Selected == 1);
  if (One < 0) return;
  TModelListModel& Rows = MeshLists->TexturePoints;
  CatchUpRows(Rows);
  if (Rows.ItemIndex() != One && One < Rows.Count()) Rows.SetItemIndex(One);
  // The edits are rewritten only when they show other values, so that typing goes on.
  const TTexturPoint& t = Layer[static_cast<size_t>(One)];
  float U = 0, V = 0;
  ModelPage->EditedTexturePoint(U, V);
  if (U != t.U || V != t.V) ModelPage->ShowTexturePoint(t.U, t.V);
}

void TMeshEditorController::FFloatEdit1EditF1Change() {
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

void TMeshEditorController::Image1MouseDown(QPoint Position) {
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

void TMeshEditorController::ToolButton129Click() {
  if (!FormSmooth) {
    FormSmooth = new TFormSmooth(S.Window());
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
    RestoreFormPlacement(FormSmooth, &S.Storage(), QStringLiteral("SmoothPanelLeft"),
                         QStringLiteral("SmoothPanelTop"), QString(), QString(), 0, 0);
    FormSmooth->SetStayOnTop(
        ReadStoredBoolean(S.Storage(), QStringLiteral("SmoothPanelStayOnTop"), true));
  }
  FormSmooth->show();
  FormSmooth->raise();
}

void TMeshEditorController::TestSmoothGroups(std::array<int32_t, 32>& Counts, bool OnlySelected,
                                             bool AllFaceGroups) {
  if (!EditorHost().TestEnter(true, false)) return;
  CountSmoothGroupUse(Doc->MeshA1, Doc->MeshCur, Doc->FaceCur, Counts, OnlySelected, AllFaceGroups);
}

void TMeshEditorController::SmoothClick1(int32_t Group, int32_t Mode) {
  if (!EditorHost().TestEnter(true, true)) return;
  // A new selection shows in the triangles list at once; the list's focused row joins it.
  if (SmoothGroupTrianglesCommand(*Doc, Doc->MeshCur, Doc->FaceCur, Group, Mode) &&
      (Mode == sgSelect || Mode == sgDeselect) && MsEd1) {
    MsEd1->UpdateTriangles();
    MsEd1->SyncTrianglesList();
  }
}

void TMeshEditorController::AutoSmoothClick1(float Angle) {
  if (!EditorHost().TestEnter(true, true) || !MsEd1) return;
  // Alt smooths flat groups too.
  MsEd1->AutoSmoothCommand(Doc->MeshCur, Doc->FaceCur, EditorHost().AltDown(), Angle);
}

void TMeshEditorController::Createcustomundo1Click() {
  UndoCommands->Createcustomundo1Click();
}

bool TMeshEditorController::ServeDeferredRequest(TChange Request) {
  switch (Request) {
    case TChange::RedrawPoints:
      // The markers' colours follow the points' selection.
      if (GLPoints01) {
        UpdatePointsColors();
        MarkersChanged();
      }
      return true;
    // Everything the model shows is built anew: after a file, a page change, undo and redo.
    case TChange::RebuildAll:
      DisplayCopies->BuildFreeForm();
      DisplayCopies->BuildFreeFormPassive();
      return true;
    case TChange::RebuildCurrent:
      DisplayCopies->BuildFreeForm();
      return true;
    case TChange::RebuildPassive:
      DisplayCopies->BuildFreeFormPassive();
      return true;
    case TChange::RedrawTriangles:
      UpdateTrianglesDraw();
      return true;
    // The lists take the model's counts: a command that changed them need not refresh them.
    case TChange::RepaintPointList:
      MeshLists->Points.Refresh();
      return true;
    case TChange::RepaintTriangleList:
      MeshLists->Triangles.Refresh();
      return true;
    case TChange::RepaintTexCoordList:
      MeshLists->TexturePoints.Refresh();
      return true;
    default:
      return false;
  }
}
