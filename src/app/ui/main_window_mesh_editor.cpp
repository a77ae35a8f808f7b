// The main window's side of the mesh editor: the model page over the model lists, the Edit
// menu's Undo, Redo and Model items, the services the controller, the mesh library and the
// undo history call back, and the display copies.

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QTabWidget>

#include "app/key_state.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_host.h"
#include "app/ui/model_page.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "common/model_text.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_consistency.h"
#include "meshedit/model_lists.h"
#include "meshedit/point_editors.h"
#include "meshedit/ui/model_commands_controller.h"
#include "model/model_state.h"
#include "model/record_fingerprints.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"
#include "morph/ui/morph_controller.h"
#include "skeleton/ui/bone_display_controller.h"
#include "skeleton/ui/skeleton_controller.h"
#include "texture/tx_edit.h"
#include "texture/tx_edit_views.h"
#include "texture/ui/material_page.h"
#include "texture/ui/material_page_controller.h"
#include "texture/ui/texture_editor_controller.h"
#include "texture/ui/texture_settings_controller.h"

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

// The texture-coordinate list and the single-coordinate edits of the model page, for the
// texture editor.
class TWindowTxEditViews : public TTxEditViews {
 public:
  explicit TWindowTxEditViews(TForm1& Window) : W(Window) {}
  int32_t TxListItemIndex() const override {
    return W.MeshLists ? W.MeshLists->TexturePoints.ItemIndex() : -1;
  }
  void SetTxListItemIndex(int32_t Row) override {
    if (W.MeshLists) W.MeshLists->TexturePoints.SetItemIndex(Row);
  }
  int32_t TxListCount() const override {
    return W.MeshLists ? W.MeshLists->TexturePoints.Count() : 0;
  }
  void SetTxListCount(int32_t Rows) override {
    if (W.MeshLists) W.MeshLists->TexturePoints.SetCount(Rows);
  }
  void UpdateTextureCoord() override { W.UpdateTextureCoord(); }
  void SetDataToOneTxEdit(int32_t Index) override { W.SetDataToOneTxEdit(Index); }
  bool MaterialViewShown() const override {
    return W.PageControl1 != nullptr && W.TabSheet2 != nullptr &&
           W.PageControl1->currentWidget() == W.TabSheet2;
  }
  int32_t MaterialListIndex() const override {
    return W.MaterialPage_ != nullptr ? W.MaterialPage_->MaterialPage1->MaterialItemIndex() : -1;
  }

 private:
  TForm1& W;
};

}  // namespace

void TForm1::BuildModelPage() {
  MeshLists = std::make_unique<TModelLists>(*Doc);
  MeshLists->Points.Markers = {&PointPositions, &PointColors};
  ModelPage = new TModelPage(*MeshLists, MsEd1, *Runner, PageControl1);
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
  connect(&MeshLists->Meshes, &TModelListModel::CheckChanged, this, [this] {
    if (MsEd1) MsEd1->MeshesListClickCheck();
  });
  connect(&MeshLists->FaceGroups, &TModelListModel::CheckChanged, this,
          [this] { RequestRebuild(true, false, true); });
}

void TForm1::BuildMeshEditMenus() {
  Edit1->addSeparator();
  Undo1 = Edit1->addAction(QStringLiteral("Undo"));
  Undo1->setObjectName(QStringLiteral("Undo1"));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Undo1->setEnabled(false);
  connect(Undo1, &QAction::triggered, this, [this] { Runner->Run([this] { Undo1Click(); }); });
  Redo1 = Edit1->addAction(QStringLiteral("Redo"));
  Redo1->setObjectName(QStringLiteral("Redo1"));
  Redo1->setShortcuts(RedoShortcuts());
  Redo1->setEnabled(false);
  connect(Redo1, &QAction::triggered, this, [this] { Runner->Run([this] { Redo1Click(); }); });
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
  ModelCommands_ =
      std::make_unique<TModelCommandsController>(Services(), Edit1, Model1, Allmeshtoone1);
}

void TForm1::InstallMeshEditorHooks() {
  DisplayCopies = std::make_unique<TDisplayCopies>(*Doc, *Host_);
  if (Scene3D && Scene3D->DCModel) {
    // The display copies live under the model holder of the scene: lower passive, current,
    // upper passive; the point markers beside them.
    TMainScene& Sc = *Scene3D;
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

void TForm1::MarkersChanged() {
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

void TForm1::ServeDeferredRequest(TChange Request) {
  if (!DisplayCopies || !MeshLists) return;
  switch (Request) {
    case TChange::RedrawPoints:
      // The markers' colours follow the points' selection.
      if (!GLPoints01) return;
      UpdatePointsColors();
      MarkersChanged();
      return;
    // Everything the model shows is built anew: after a file, a page change, undo and redo.
    case TChange::RebuildAll:
      DisplayCopies->BuildFreeForm();
      DisplayCopies->BuildFreeFormPassive();
      return;
    case TChange::RebuildCurrent:
      DisplayCopies->BuildFreeForm();
      return;
    case TChange::RebuildPassive:
      DisplayCopies->BuildFreeFormPassive();
      return;
    case TChange::RedrawTriangles:
      UpdateTrianglesDraw();
      return;
    // The lists take the model's counts: a command that changed them need not refresh them.
    case TChange::RepaintPointList:
      MeshLists->Points.Refresh();
      return;
    case TChange::RepaintTriangleList:
      MeshLists->Triangles.Refresh();
      return;
    case TChange::RepaintTexCoordList:
      MeshLists->TexturePoints.Refresh();
      return;
    case TChange::RedrawTexPoints:
      ViewMenu_->UpdateTxPointsDraw();
      return;
    case TChange::RedrawTexTriangles:
      ViewMenu_->UpdateTxTrigs();
      return;
    case TChange::SkelRebuild:
      if (Skeleton_) Skeleton_->ReBuildSkeleton();
      return;
    default:
      if (Morph_) Morph_->ServeMorphRequest(Request);
      return;
  }
}

void TForm1::CreateTextureEditor() {
  TextureEditor_ = std::make_unique<TTextureEditorController>(
      Services(), ModelPage, std::make_unique<TWindowTxEditViews>(*this));
  TTxEdit& E = *TextureEditor_->TxEdit1;
  TextureSettings_->SetTextureEditor(&E);
  MaterialPage_ = std::make_unique<TMaterialPageController>(Services(), TabSheet2, PageControl1, E,
                                                            ProgramFolder.toStdString());
  TextureEditor_->InstallTextureImageCommands(TabSheet2, *Host_);
  // The painting bar shows in the texture view in insert mode.
  if (TextureEditor_->InstallTexturePainting(Panel30,
                                             MaterialPage_->MaterialPage1->ToolBar5Texture) &&
      Scene3D)
    connect(Scene3D.get(), &TMainScene::ViewModeChanged, this,
            [this] { SelectionModes_->UpdatePaintingPanel(); });
}

TTxEdit* TForm1::TxEditor() const {
  return TextureEditor_ ? TextureEditor_->TxEdit1.get() : nullptr;
}

void TForm1::InstallEditingCommands() {
  if (!MsEd1) return;
  // The editor's own check handling replaces the plain rebuild.
  disconnect(&MeshLists->FaceGroups, &TModelListModel::CheckChanged, this, nullptr);
  connect(&MeshLists->FaceGroups, &TModelListModel::CheckChanged, this, [this] {
    if (MsEd1) MsEd1->GroupsListClickCheck();
  });
  SelectionModes_->ConnectStepPages();
}

void TForm1::CreateMeshEditor() {
  UndoA1 = &Doc->Undo;
  TUndoA& U = *UndoA1;
  U.Host = Host_.get();
  // A restore empties the model first; the document stays the same file.
  U.BeforeRestore = [this] {
    const std::string FileName = ModelFileName;
    const QString Caption = windowTitle();
    ClearMeshAll();
    ModelFileName = FileName;
    SetFormCaption(Caption);
  };
  U.Markers = {&PointPositions, &PointColors};
  // The "UndoMaxLength" setting is put in when the settings are read (FormShow).
  TextureEditor_->CreateTextureUndo();

  MsEd1 = std::make_unique<TMsEdit>(*Doc, *Host_);
  TMsEdit& E = *MsEd1;
  E.Lists = MeshLists.get();
  E.Markers = {&PointPositions, &PointColors};
  E.DocumentFileName = &ModelFileName;
  // What the commands changed reaches the views outside the lists once per command.
  connect(Doc.get(), &TDocument::Changed, this, [this](TChanges C) { FollowMeshChanges(C); });

  UndoCommands = std::make_unique<TUndoRedoCommands>(*Doc, *Host_);
  UndoCommands->UndoTx = TextureEditor_->UndoTx1.get();
  connect(Doc.get(), &TDocument::Changed, this,
          [this](TChanges Changes) { FollowDocumentChanges(Changes); });

  MsEd1->UpdateMeshes(false);
  UpdatePoints();
  UpdateTriangles();
  Doc->Mark(TChange::RedrawTriangles);
  MsEd1->UpdateGroups();
  MsEd1->ClickOnMesh();
}

void TForm1::FollowMeshChanges(TChanges C) {
  // Without a current mesh a rebuild keeps the old shapes: the displays are emptied.
  if (C.testFlag(TChange::Meshes) && DisplayCopies &&
      (Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))) {
    DisplayCopies->Clear();
    if (GLLinesTrigs) GLLinesTrigs->Clear();
  }
  // The single-point and single-texture-point editors follow the lists' current rows.
  if (C.testFlag(TChange::Selection) && MeshLists) ShowPointInEditor(MeshLists->Points.ItemIndex());
  if (C.testFlag(TChange::TexturePoints)) UpdateOneTxEditVisibility();
  if (C) Loop.Timer1.SetEnabled(true);
}

void TForm1::RequestRebuild(bool Current, bool Passive, bool Now) {
  if (DisplayCopies) DisplayCopies->RequestRebuild(Current, Passive, Now);
}

void TForm1::ClearMeshAll() {
  if (MsEd1) {
    MsEd1->ClearMeshAll();
    return;
  }
  Doc->MeshCur = Doc->FaceCur = -1;
  Doc->MeshA1.clear();
}

void TForm1::UpdatePointsColors() {
  if (!EditorHost().TestEnter(true, false) || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return;
  ColorMarkersBySelection({&PointPositions, &PointColors},
                          Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Points);
}

void TForm1::UpdatePoints() {
  if (MsEd1) MsEd1->UpdatePoints();
}

void TForm1::UpdateTriangles() {
  if (MsEd1) MsEd1->UpdateTriangles();
}

void TForm1::UpdateTextureCoord() {
  if (MsEd1) MsEd1->UpdateTextureCoord();
  UpdateOneTxEditVisibility();
}

void TForm1::ListView1Click2() {
  if (MsEd1) MsEd1->PointsSelectionChanged();
  if (MeshLists) ShowPointInEditor(MeshLists->Points.ItemIndex());
}

void TForm1::ListView3SetItemIndex() {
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

void TForm1::CheckListBox1Click() {
  if (MsEd1) MsEd1->ClickOnGroups();
}

void TForm1::CorrectTriangles(bool Report) {
  ::CorrectTriangles(Doc->MeshA1, Report);
}

void TForm1::TestPointsMeshEqu() {
  if (!EditorHost().TestEnter(true, false) || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return;
  SetStatusText(3, QString());
  const std::string Text = ::TestPointsMeshEqu(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)],
                                               {&PointPositions, &PointColors});
  if (!Text.empty()) SetStatusText(3, FromModel(Text));
}

void TForm1::CheckListCounts() {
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

void TForm1::UpdateTrianglesDraw() {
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

void TForm1::UpdateAllMeshesAndChilds(int32_t Mesh, int32_t FaceGroup) {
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

void TForm1::ShowMeshMarkersForSkeleton() {
  // The morph page in its animation mode keeps both hidden itself.
  const bool MorphMode = Morph_ && Morph_->PageModeOn();
  const bool PointsOn = ViewSettings_->PointsVisible();
  const bool Bones = BoneDisplay_ && BoneDisplay_->isSkelAnimEditorEnabled();
  const bool Animate = BoneDisplay_ && BoneDisplay_->isSkelAnimEnabledAnimationEditor();
  if (GLPoints01) GLPoints01->Visible = PointsOn && !Animate && !MorphMode;
  if (GLLinesTrigs) GLLinesTrigs->Visible = !Bones && !MorphMode;
  EditorHost().RepaintActiveViewer();
}
