// The morph page on the animation page: its trees and lists over the morph commands, the page
// mode that follows the pages shown, the frame views (the points of the shown frame or a bone's
// path, the bone gizmo, the frame collider) and the bone, collider and vertex edits.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_morph_wiring.h"
#include "app/ui/model_page.h"
#include "app/ui/morph_preview.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_objects.h"
#include "app/work_point_commands.h"
#include "common/model_text.h"
#include "common/ui/axis_lines.h"
#include "common/ui/calc_edit.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/checked_index.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/point_editors.h"
#include "meshedit/step_transforms.h"
#include "meshedit/ui/step_panels_page.h"
#include "model/point_markers.h"
#include "morph/morph_commands.h"
#include "morph/morph_frame_views.h"
#include "morph/morph_records.h"
#include "morph/morph_views.h"
#include "morph/ui/morph_page.h"
#include "morph/ui/scenario_controller.h"
#include "skeleton/ui/bone_display_controller.h"

namespace {

// Every field of a vector edit reads; a field that does not keeps its red mark.
bool ReadVector(const TAFVEdit& Edit, TAffineVector& V) {
  for (size_t k = 0; k < 3; ++k) {
    long double Value = 0;
    // Reading stops at the first bad field, and V may already hold the fields before it: if the
    // second fails, V[0] is new and the rest is unchanged. Callers must therefore drop V when the
    // result is false.
    if (!Edit.Edits[k]->TryGetValue(Value)) return false;
    V[k] = static_cast<float>(Value);
  }
  return true;
}

}  // namespace

// ---- Selection ----

namespace {

// The selection the views show, through the commands' guards (a stale view is rebuilt and
// gives nothing).
TMorphViewSel GuardedSelection(TDocument& Doc, TMorphViews& V) {
  // The selection is built from the outside in, and each return hands back what was established so
  // far. A stale collection tree gives an untouched S; a stale animation list still gives the
  // collection and the node; a stale frame list gives all but the frame.
  TMorphViewSel S;
  int32_t C = -1;
  if (!MorphColTreeIsValid(Doc.MorphCols, V.ColTree) || !GetTreeViewSelData(V.ColTree, C)) return S;
  S.Col = C;
  S.Node = V.MeshBoneTree.Data(V.MeshBoneTree.Selected());
  // A proxy collection stops here with its collection and node set, and no animation or frame is
  // looked for.
  if (Doc.MorphCols[static_cast<size_t>(C)].IsProxy) return S;
  int32_t A = -1, F = -1;
  if (!MorphAnimListIsValid(Doc.MorphCols, V.ColTree, V.AnimList) ||
      !GetListBoxSelIndex(V.AnimList, A))
    return S;
  S.Anim = A;
  if (MorphFrameListIsValid(Doc.MorphCols, V.ColTree, V.AnimList, V.FrameList) &&
      GetListViewSelIndex(V.FrameList, F))
    S.Frame = F;
  return S;
}

}  // namespace

// Tells which page is shown now, whereas PageMode is what SetMorphAnimationMode last applied. The
// two differ between a page change and that call, and this is what MorphModeMismatch reports.
bool TForm1::IsMorphTabActive() const {
  return CurrentPage() == TEditorPage::Morph;
}

bool TForm1::MorphFrameSelected() const {
  // Shown is the result of the last served UpdateMorphPoints request, so this answers for the
  // points last put on display and not for a selection made since then.
  return Morph_ && Morph_->PageMode && !MorphPreviewPlays() && !Morph_->Shown.Positions.empty() &&
         !Morph_->Shown.AllMembers;
}

bool TForm1::MorphPickPositions(std::vector<TAffineVector>& Positions) {
  if (!MorphFrameSelected()) return false;
  Positions = Morph_->Shown.Positions;
  return true;
}

// Prepares a drag over the points on display: Target gets a copy of their positions and a Store
// function that writes one of them back to the document. False means there is nothing to drag,
// which includes a bone's path when the caller does not allow bones.
bool TForm1::MorphDragTarget(bool AllowBone, TMorphDragTarget& Target) {
  if (!MorphFrameSelected()) return false;
  TMorphWiring& W = *Morph_;
  // The selection is copied, and Store keeps that copy, so a drag goes on writing to the frame it
  // started in even if the selection changes meanwhile. The document and the wiring are captured
  // by reference and must outlive the target.
  const TMorphViewSel S = W.ShownSel;
  if (W.Shown.BonePath && !AllowBone) return false;
  Target.Positions = W.Shown.Positions;
  TDocument& D = *Doc;
  // The shown positions follow each stored one, so the next mouse move of the same drag starts
  // from where this one left the point, not from the last redrawn view.
  if (W.Shown.BonePath) {
    // On a bone path, Index counts the keys of the path. The shown position follows when the key
    // was really stored, so a refused position does not appear to have moved.
    Target.Store = [&D, &W, S](int32_t Index, const TAffineVector& P) {
      if (!SetMorphBoneKeyPosition(D.MorphCols, S, Index, P)) return;
      if (ValidIndex(W.Shown.Positions, Index)) W.Shown.Positions[static_cast<size_t>(Index)] = P;
    };
    return true;
  }
  // Mesh nodes are numbered from kMorphMeshNodeBase: base + 2 is mesh 2. A node below the base
  // gives a negative index, which ValidIndex rejects when storing.
  const int32_t Mesh = S.Node - kMorphMeshNodeBase;
  Target.Store = [&D, &W, S, Mesh](int32_t Index, const TAffineVector& P) {
    if (ValidIndex(W.Shown.Positions, Index)) W.Shown.Positions[static_cast<size_t>(Index)] = P;
    if (!ValidIndex(D.MeshA1, Mesh)) return;
    TMAinms& Anims = D.MeshA1[static_cast<size_t>(Mesh)].MAnims;
    // The indexes are tested at each store and not once at the start of the drag, because the
    // arrays can have changed between two mouse moves.
    if (!ValidIndex(Anims, S.Anim) || !ValidIndex(Anims[static_cast<size_t>(S.Anim)], S.Frame))
      return;
    TMFrame& Frame = Anims[static_cast<size_t>(S.Anim)][static_cast<size_t>(S.Frame)];
    if (ValidIndex(Frame, Index)) Frame[static_cast<size_t>(Index)] = P;
  };
  return true;
}

// True promises a mesh node and nothing more. Anim and Frame are passed on as the lists report
// them, without a test here, so callers have to check them before using them as indexes.
bool TForm1::MorphShownFrame(int32_t& Mesh, int32_t& Anim, int32_t& Frame) const {
  if (!Morph_) return false;
  const TMorphWiring& W = *Morph_;
  Mesh = GetMorphMeshNodeIndex(Doc->MeshA1, W.MeshBoneTree);
  if (Mesh < 0) return false;
  Anim = W.AnimList.ItemIndex();
  Frame = W.FrameList.ItemIndex();
  return true;
}

bool TForm1::MorphModeMismatch() const {
  return Morph_ && Morph_->PageMode != IsMorphTabActive();
}

bool TForm1::ShowStaticMeshes() const {
  return MorphPage && MorphPage->CheckBox14->isChecked();
}

// ---- The page's routines ----

namespace {

// The mode list and the interval edit show the selected animation's settings, writing nothing
// back.
void ShowAnimSettings(TMorphPage& P, const TMorphAnimSettings& S) {
  // Without the blockers, setting the two controls would run their change handlers, which store
  // mode and interval in the animation again.
  const QSignalBlocker B1(P.ComboBox4), B2(P.Edit8);
  P.ComboBox4->setEnabled(S.Enabled);
  P.Edit8->setEnabled(S.Enabled);
  // The enabled state is applied in either case, while the values are left alone when there is
  // nothing to show. A mode above maExternal has no entry in the list and is shown as no choice.
  if (!S.Show) return;
  P.ComboBox4->setCurrentIndex(S.Mode <= maExternal ? S.Mode : -1);
  P.Edit8->setValue(std::clamp(S.Interval, P.Edit8->minimum(), P.Edit8->maximum()));
}

}  // namespace

// Refills the views from the positions remembered in MorphPanelSel: slot 0 is written by
// TreeView2Change, 1 by ListBox3Click and 2 by ListView5SelectItem. The result is false on both
// paths.
bool TForm1::RefreshMorphPanel() {
  if (!Morph_ || !MorphPage) return false;
  const TMorphAnimSettings S =
      ::RefreshMorphPanel(Doc->MeshA1, Doc->MorphCols, Doc->MorphPanelSel, Morph_->Views);
  ShowAnimSettings(*MorphPage, S);
  // The refill can put another bone, frame or vertex behind the edits, so the three runs of edits
  // end here and the next change starts a new one.
  Morph_->BoneGesture.End();
  Morph_->ColliderGesture.End();
  Morph_->VertexGesture.End();
  return false;
}

void TForm1::ClearMorphViews() {
  if (!Morph_) return;
  FillMorphColTree(Doc->MorphCols, Morph_->ColTree, -2);
  ::ClearMorphViews(Morph_->Views);
  // The vertex selection is a list of flags by vertex index; flags kept from the former data would
  // select unrelated vertices of the next frame shown.
  Doc->MorphSel.clear();
  Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::UpdateMorphBone);
}

void TForm1::RefreshEditorPage(TEditorPage Page) {
  if (Page == TEditorPage::Scenario && Scenario_) Scenario_->RefreshScenarioPanel();
  if (Page != TEditorPage::Morph) return;
  // The panel comes first because it restores the animation's row. ListBox3Click then reads that
  // row to fill the frame list and refresh the views.
  RefreshMorphPanel();
  ListBox3Click();
}

// The focused view decides which rename command runs. False means none of the three has the focus,
// and the key is left for others to handle. A true answer comes before the dialog has opened.
bool TForm1::RenameFocusedMorphItem() {
  if (!MorphPage) return false;
  const QWidget* Focus = QApplication::focusWidget();
  void (TMorphCommands::*Rename)() = nullptr;
  if (Focus == MorphPage->TreeView2) {
    Rename = &TMorphCommands::RenameCollection;
  } else if (Focus == MorphPage->ListBox3) {
    Rename = &TMorphCommands::RenameAnim;
  } else if (Focus == MorphPage->TreeView3) {
    Rename = &TMorphCommands::RenameBone;
  } else {
    return false;
  }
  // The dialog opens once the key's release has been delivered: opened at once, it would take
  // the focus away while the release still travels up to the window, which would then take the
  // key as its own.
  QTimer::singleShot(0, this, [this, Rename] {
    TMorphCommands& C = Morph_->Commands;
    Runner->Run([&C, Rename] { (C.*Rename)(); });
  });
  return true;
}

// Reached through THost::PlaceOtherEditorsTarget for tag 304, the tag given to the bone position
// edit's menu item in InstallMorphPage.
bool TForm1::PlaceMorphBoneOnFocus() {
  if (!MorphPage || !Scene3D) return false;
  // The edit's change event stores the new position in the bone.
  MorphPage->AFVEdit5->SetVector(Scene3D->DCCameraTarget->Position, true);
  return true;
}

// ---- The frame views ----

namespace {

// The display objects are not created without a scene, so a null pointer is accepted here.
void HideObject(TGLBaseSceneObject* O) {
  if (O) O->Visible = false;
}

}  // namespace

// True means the request was one of the morph page's own and has been dealt with, even when there
// was nothing to draw. Other requests, and requests made before the page exists, give false.
bool TForm1::ServeMorphRequest(TChange Request) {
  if (!Morph_ || !MorphPage) return false;
  TMorphWiring& W = *Morph_;
  if (Request == TChange::UpdateMorphPoints) {
    // The selection is stored together with the points it produced. MorphDragTarget uses the pair,
    // so a dragged point is written to the frame it was drawn from.
    W.ShownSel = GuardedSelection(*Doc, W.Views);
    W.Shown = UpdateMorphPointsView(Doc->MeshA1, Doc->MorphCols, Doc->MorphSel, W.ShownSel,
                                    PointMarkerColors);
    if (W.Points) {
      TGLPointsInVis& P = *W.Points;
      // The positions are copied because picking and dragging still read them from Shown. The
      // colours are used by the display object alone, so they can be moved out.
      P.Positions.Data = W.Shown.Positions;
      P.Colors.Data = std::move(W.Shown.Colors);
      P.StructureChanged();
    }
    TAFVEdit& Edit = *MorphPage->AFVEdit10;
    if (W.Shown.ShowVertexEdit) {
      const QSignalBlocker B(Edit);
      Edit.SetVector(W.Shown.FirstSelected, false);
    }
    Edit.setVisible(W.Shown.ShowVertexEdit);
    // One is the index of the first selected vertex, or -1 while the edit is hidden: flags false,
    // false, true give 2. When it changes, the run of vertex edits ends, so changes to two
    // different vertices do not fall into one run.
    int32_t One = -1;
    if (W.Shown.ShowVertexEdit)
      One = static_cast<int32_t>(std::find(Doc->MorphSel.begin(), Doc->MorphSel.end(), true) -
                                 Doc->MorphSel.begin());
    if (One != W.EditedVertex) W.VertexGesture.End();
    W.EditedVertex = One;
    return true;
  }
  if (Request == TChange::RebuildMorphActor) {
    // The actors asked to be freed from within their own frame step.
    if (MorphPreview && MorphPreview->FreeRequested()) FreeMorphActors();
    return true;
  }
  if (Request == TChange::UpdateMorphBone) {
    ShowMorphBoneMatrixView();
    return true;
  }
  return false;
}

// World places the gizmo, Local fills the rotation, position and scale edits. The gizmo is hidden
// first and comes back if the selection has a bone matrix, the page mode is on and no preview
// plays. Morph_ and MorphPage must exist.
void TForm1::ShowMorphBoneMatrixView() {
  TMorphWiring& W = *Morph_;
  HideObject(W.Gizmo);
  Doc->Mark(TChange::Display);
  TMatrix World, Local;
  const bool Shown =
      ShowMorphBoneMatrix(Doc->MorphCols, GuardedSelection(*Doc, W.Views), World, Local);
  if (Shown && W.Gizmo) {
    W.Gizmo->Placement = World;
    W.Gizmo->Visible = W.PageMode && !MorphPreviewPlays();
    W.Gizmo->StructureChanged();
  }
  // Without a bone in a frame the edits show the neutral matrix, not the last bone's values
  // (of another model, after an open).
  if (!Shown) Local = IdentityHmgMatrix;
  TMorphPage& P = *MorphPage;
  const TMorphBoneEdits E = MorphBoneEditsOf(Local);
  // Filling the edits must not look like typing: their change signals run
  // ApplyMorphBoneEditsFromPage, which would write the shown values back to the bone.
  const QSignalBlocker B1(P.RotFrMr1), B2(P.AFVEdit5), B3(P.AFVEdit9);
  P.RotFrMr1->SetScrollBars(Local, false);
  P.AFVEdit5->SetVector(E.Position, false);
  P.AFVEdit9->SetVector(E.Scale, false);
}

bool TForm1::MorphColliderVisible() const {
  return Morph_->PageMode && !MorphPreviewPlays() &&
         MorphPage->PageControl8->currentWidget() == MorphPage->TabCollider;
}

// Draws the collider it is given and does not read the document, so the typed values can be shown
// straight after they are stored. Sphere and box are created together, and without either of them
// nothing is done.
void TForm1::PlaceMorphCollider(const TMorphColl& K) {
  TMorphWiring& W = *Morph_;
  if (!W.Sphere || !W.Box) return;
  TAffineVector Size, Centre;
  MorphColliderBox(K, Size, Centre);
  W.Sphere->Radius = K.Radius;
  W.Sphere->Position = K.Position;
  W.Box->Scale = Size;
  W.Box->Position = Centre;
  W.Sphere->Visible = W.Box->Visible = MorphColliderVisible();
  W.Sphere->StructureChanged();
  W.Box->StructureChanged();
  Doc->Mark(TChange::Display);
}

void TForm1::ShowMorphFrameColliderView() {
  TMorphWiring& W = *Morph_;
  HideObject(W.Sphere);
  HideObject(W.Box);
  Doc->Mark(TChange::Display);
  const TMorphViewSel S = GuardedSelection(*Doc, W.Views);
  const TMorphColl* K = MorphFrameCollider(Doc->MorphCols, S);
  // Without a collider in the shown frame, both shapes stay hidden and the edits keep the values
  // they had.
  if (K == nullptr) return;
  TMorphPage& P = *MorphPage;
  {
    const QSignalBlocker B1(P.AFVEdit7), B2(P.AFVEdit8), B3(P.AFVEdit6), B4(P.RxCalcEdit3),
        B5(P.Edit9);
    P.AFVEdit7->SetVector(K->BoxMin, false);
    P.AFVEdit8->SetVector(K->BoxMax, false);
    P.AFVEdit6->SetVector(K->Position, false);
    P.RxCalcEdit3->SetValue(K->Radius);
    P.RxCalcEdit3->SetInvalidMark(false);
    // The name is stored in the collection, while the box, position and radius belong to the
    // frame. The same name is therefore shown for every frame of a collection.
    P.Edit9->setText(FromModel(Doc->MorphCols[static_cast<size_t>(S.Col)].ColliderName));
  }
  PlaceMorphCollider(*K);
}

// The points and the display copies are marked for the loop, while the bone and collider views,
// with their edits, are updated within this call.
void TForm1::RefreshMorphViews() {
  Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent |
            TChange::RebuildPassive);
  ShowMorphBoneMatrixView();
  ShowMorphFrameColliderView();
}

// ---- The edits ----

void TForm1::ApplyMorphBoneEditsFromPage() {
  TMorphWiring& W = *Morph_;
  TMorphPage& P = *MorphPage;
  TMorphBoneEdits E;
  // A field that does not read stores nothing; its frame stays marked until it reads.
  if (!ReadVector(*P.AFVEdit5, E.Position) || !ReadVector(*P.AFVEdit9, E.Scale)) return;
  const TMatrix L = MorphBoneMatrixFromEdits(P.RotFrMr1->GetRotationMatrix(), E);
  // While this is set, the handler of the document's Changed signal skips its refresh. Otherwise
  // storing a value would refill the very edits the user is typing in.
  W.Applying = true;
  Runner->Run([&] {
    const TMorphViewSel S = GuardedSelection(*Doc, W.Views);
    HideObject(W.Gizmo);
    if (!ApplyMorphBoneEdits(Doc->MorphCols, S, L, [&] {
          // Runs just before the matrix is changed, so the gesture sees the old state. The last
          // number joins animation and frame: animation 2, frame 5 gives 2 * 65536 + 5 = 131077.
          // Different pairs get different numbers as long as the frame is below 65536.
          W.BoneGesture.BeforeChange(*Doc, {S.Col, S.Node, S.Anim * 65536 + S.Frame});
          Doc->Mark(TChange::Morph);
        }))
      return;
    TMatrix World, Local;
    // The matrices are computed again from the document after the store, since the gizmo needs the
    // bone's World placement and the edits yield the local one. If nothing was stored, the return
    // above leaves the gizmo hidden.
    if (ShowMorphBoneMatrix(Doc->MorphCols, S, World, Local) && W.Gizmo) {
      W.Gizmo->Placement = World;
      W.Gizmo->Visible = W.PageMode && !MorphPreviewPlays();
      W.Gizmo->StructureChanged();
    }
    Doc->Mark(TChange::UpdateMorphPoints);
  });
  W.Applying = false;
}

void TForm1::ApplyMorphColliderFromPage() {
  TMorphWiring& W = *Morph_;
  TMorphPage& P = *MorphPage;
  TMorphColl K;
  long double Radius = 0;
  if (!ReadVector(*P.AFVEdit7, K.BoxMin) || !ReadVector(*P.AFVEdit8, K.BoxMax) ||
      !ReadVector(*P.AFVEdit6, K.Position))
    return;
  const bool RadiusReads = P.RxCalcEdit3->TryGetValue(Radius);
  // The calculator edit is marked from here, and the mark goes as soon as the text reads again.
  // Nothing has been stored up to this point, so one unreadable field leaves the whole collider as
  // it was.
  P.RxCalcEdit3->SetInvalidMark(!RadiusReads);
  if (!RadiusReads) return;
  K.Radius = static_cast<float>(Radius);
  const std::string Name = ToModel(P.Edit9->text());
  W.Applying = true;
  Runner->Run([&] {
    const TMorphViewSel S = GuardedSelection(*Doc, W.Views);
    HideObject(W.Sphere);
    HideObject(W.Box);
    if (!ApplyMorphFrameCollider(Doc->MorphCols, S, K, Name, [&] {
          W.ColliderGesture.BeforeChange(*Doc, {S.Col, S.Anim, S.Frame});
          Doc->Mark(TChange::Morph);
        }))
      return;
    PlaceMorphCollider(K);
  });
  W.Applying = false;
}

void TForm1::ApplyMorphVertexFromPage() {
  TMorphWiring& W = *Morph_;
  TAffineVector V;
  if (!ReadVector(*MorphPage->AFVEdit10, V)) return;
  W.Applying = true;
  Runner->Run([&] {
    const TMorphViewSel S = GuardedSelection(*Doc, W.Views);
    if (!SetSelMorphVertexPos(Doc->MeshA1, Doc->MorphCols, Doc->MorphSel, S, V, [&] {
          // The key names node, animation and frame but not the vertex. A change of vertex is
          // noticed in ServeMorphRequest, which ends the gesture when the edited vertex differs.
          W.VertexGesture.BeforeChange(*Doc, {S.Node, S.Anim, S.Frame});
        }))
      return;
    Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent);
  });
  W.Applying = false;
}

// ---- The page mode ----

void TForm1::SetMorphAnimationMode() {
  if (!Morph_ || !MorphPage) return;
  TMorphWiring& W = *Morph_;
  const bool On = IsMorphTabActive();
  // The mode is unchanged when just a tab inside the morph page was switched. The shapes are
  // hidden unless the collider tab is showing, and on that tab the collider view is built again
  // from the current frame.
  if (On == W.PageMode) {
    const bool Collider = On && MorphColliderVisible();
    if (W.Sphere) W.Sphere->Visible = Collider && W.Sphere->Visible;
    if (W.Box) W.Box->Visible = Collider && W.Box->Visible;
    if (Collider) ShowMorphFrameColliderView();
    Doc->Mark(TChange::Display);
    return;
  }
  // Set before anything is refreshed, because the visibility tests of the gizmo and the collider
  // in RefreshMorphViews read it.
  W.PageMode = On;
  const bool PointsOn = ViewSettings_->PointsVisible();
  if (On) {
    // The frame's points take the place of the model's markers and triangle lines while the page
    // is shown, and they obey the same points setting as the markers do.
    if (W.Points) W.Points->Visible = PointsOn;
    if (GLPoints01) GLPoints01->Visible = false;
    if (GLLinesTrigs) GLLinesTrigs->Visible = false;
    FillMorphMeshBoneTree(Doc->MeshA1, Doc->MorphCols, W.ColTree, -2, W.MeshBoneTree);
    // The step panels act on the frame's vertices while the page is shown.
    if (TabSheet6 && !W.PanelsHome) {
      // The splitter and the position in it are noted before addWidget takes the panel out;
      // afterwards the parent would be another one. A panel at index 2 goes back to index 2 when
      // the page is left.
      W.PanelsHome = qobject_cast<QSplitter*>(TabSheet6->parentWidget());
      W.PanelsHomeIndex = W.PanelsHome ? W.PanelsHome->indexOf(TabSheet6) : -1;
      MorphPage->PointsPanelsPlace->addWidget(TabSheet6);
      TabSheet6->show();
    }
    RefreshMorphViews();
  } else {
    if (W.Points) W.Points->Visible = false;
    // Both model displays stay hidden if the skeleton animation editor is enabled, because that
    // editor hides them too. The markers depend on the points setting as well, the triangle lines
    // do not.
    if (GLPoints01) GLPoints01->Visible = !BoneDisplay_->isSkelAnimEditorEnabled() && PointsOn;
    if (GLLinesTrigs) GLLinesTrigs->Visible = !BoneDisplay_->isSkelAnimEditorEnabled();
    for (TGLBaseSceneObject* O :
         std::initializer_list<TGLBaseSceneObject*>{W.Gizmo, W.Sphere, W.Box})
      HideObject(O);
    if (TabSheet6 && W.PanelsHome) {
      W.PanelsHome->insertWidget(W.PanelsHomeIndex, TabSheet6);
      TabSheet6->show();
      // Forgetting the home marks the panel as returned, so the next entry to the page notes its
      // place afresh.
      W.PanelsHome = nullptr;
    }
  }
  // The edits are shown on the morph page in any case. Off the page they are hidden when the step
  // transforms exist and are on their texture page.
  SetVisibleAllEditEdits(On || !StepTransforms || !StepTransforms->TexturePage);
  Doc->Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
}

// ---- The page's handlers ----

void TForm1::ListBox3Click() {
  if (!Morph_ || !MorphPage) return;
  TMorphWiring& W = *Morph_;
  TMorphAnimSettings S;
  W.Commands.ShowMorphAnimSettings(true, S);
  ShowAnimSettings(*MorphPage, S);
  FillMorphFrameList(Doc->MorphCols, W.ColTree, W.AnimList, -3, W.FrameList);
  // Remembered so that RefreshMorphPanel can select the same animation again after a refill.
  Doc->MorphPanelSel[1] = W.AnimList.ItemIndex();
  // While the preview plays, the settings and the frame list are updated, but the static views of
  // points, bone and collider are left alone.
  if (MorphPreviewPlays()) return;
  RefreshMorphViews();
}

// Builds the page once: a second call, or a window without TabSheet23, returns at once. The wiring
// comes first because it owns the models, the selections and the commands that the page's widgets
// are connected to.
void TForm1::InstallMorphPage() {
  if (!TabSheet23 || MorphPage) return;
  Morph_ = std::make_shared<TMorphWiring>(*this);
  TMorphWiring& W = *Morph_;
  MorphPage = new TMorphPage(TabSheet23);
  auto* Layout = new QVBoxLayout(TabSheet23);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(MorphPage);
  TMorphPage& P = *MorphPage;

  // The views over the commands' models.
  P.TreeView2->setModel(&W.ColTree);
  // setModel gives a view a new selection model of its own, so the shared one must be set after
  // it. In the other order the view and the commands would work on different selections.
  P.TreeView2->setSelectionModel(W.ColTree.Selection());
  P.TreeView3->setModel(&W.MeshBoneTree);
  P.TreeView3->setSelectionModel(W.MeshBoneTree.Selection());
  P.ListBox3->setModel(&W.AnimList);
  P.ListBox3->setSelectionModel(W.AnimList.Selection());
  P.ListView5->setModel(&W.FrameList);
  P.ListView5->setSelectionModel(W.FrameList.Selection());
  // A refilled tree would come up collapsed. These connections precede the first fill below, so
  // that one is expanded too.
  connect(&W.ColTree, &TMorphTreeModel::Refilled, P.TreeView2, &QTreeView::expandAll);
  connect(&W.MeshBoneTree, &TMorphTreeModel::Refilled, P.TreeView3, &QTreeView::expandAll);
  FillMorphColTree(Doc->MorphCols, W.ColTree, -2);

  TMorphCommands& C = W.Commands;
  const auto Bind = [this](QToolButton* B, auto Body) {
    connect(B, &QToolButton::clicked, this, [this, Body] { Runner->Run(Body); });
  };
  // Collections.
  Bind(P.ToolButton160, [&C] { C.UpdateCollectionTree(); });
  Bind(P.ToolButton161, [&C] { C.InsertCollection(); });
  Bind(P.ToolButton162, [&C] { C.DeleteCollection(); });
  Bind(P.ToolButton163, [&C] { C.RenameCollection(); });
  Bind(P.ToolButton170, [&C] { C.SelectParentBone(); });
  P.TreeView2->Accept = [&W] { return MorphColDragAllowed(W.ColTree); };
  connect(P.TreeView2, &TMorphTreeView::NodeDropped, this,
          [this, &W, &C](QModelIndex Target, QModelIndex Dragged) {
            // The model indexes are turned into node numbers before the command runs, because a
            // command that refills the tree makes the indexes invalid.
            const int32_t T = W.ColTree.NodeOf(Target), D = W.ColTree.NodeOf(Dragged);
            Runner->Run([&C, T, D] { C.DropOnCollectionTree(T, D); });
          });
  // Animations.
  Bind(P.ToolButton153, [&C] { C.UpdateAnimList(); });
  Bind(P.ToolButton154, [&C] { C.CloneAnim(); });
  Bind(P.ToolButton155, [&C] { C.DeleteAnim(); });
  Bind(P.ToolButton156, [&C] { C.RenameAnim(); });
  Bind(P.ToolButton158, [&C] { C.MoveAnim(true); });
  Bind(P.ToolButton159, [&C] { C.MoveAnim(false); });
  // Frames.
  Bind(P.ToolButton147, [&C] { C.UpdateFrameList(); });
  Bind(P.ToolButton148, [&C] { C.CloneFrame(); });
  // Deleting a frame leaves another one, or none, selected. The selection handler is called
  // afterwards to store that, end the open runs of edits and refresh the views.
  connect(P.ToolButton149, &QToolButton::clicked, this, [this, &C] {
    Runner->Run([&C] { C.DeleteFrame(); });
    ListView5SelectItem();
  });
  Bind(P.ToolButton150, [&C] { C.MoveFrame(true); });
  Bind(P.ToolButton151, [&C] { C.MoveFrame(false); });
  Bind(P.ToolButton152, [&C] { C.CopyFrame(); });
  // Meshes and bones.
  Bind(P.ToolButton166, [&C] { C.UpdateMeshBoneTree(); });
  Bind(P.ToolButton167, [&C] { C.AddMeshOrBone(); });
  Bind(P.ToolButton168, [&C] { C.DeleteMeshOrBone(); });
  Bind(P.ToolButton169, [&C] { C.RenameBone(); });
  P.TreeView3->Accept = [&W] { return MorphBoneDragAllowed(W.MeshBoneTree); };
  connect(P.TreeView3, &TMorphTreeView::NodeDropped, this,
          [this, &W, &C](QModelIndex Target, QModelIndex Dragged) {
            const int32_t T = W.MeshBoneTree.NodeOf(Target), D = W.MeshBoneTree.NodeOf(Dragged);
            // This command takes the dragged node first and the target second, the reverse of
            // DropOnCollectionTree above.
            Runner->Run([&C, T, D] { C.DropOnMeshBoneTree(D, T); });
          });

  // Selections.
  connect(&W.ColTree, &TMorphTreeModel::SelectedByUser, this, [this] { TreeView2Change(); });
  connect(&W.AnimList, &TMorphListModel::SelectedByUser, this, [this] { ListBox3Click(); });
  connect(&W.FrameList, &TMorphListModel::SelectedByUser, this, [this] { ListView5SelectItem(); });
  connect(&W.MeshBoneTree, &TMorphTreeModel::SelectedByUser, this, [this] { TreeView3Change(); });

  // Mode and interval.
  const auto ModeOrInterval = [this, &C](bool FromMode) {
    // No mode chosen stores loop, as the playing actor gets.
    const uint8_t Mode =
        static_cast<uint8_t>(MorphModeOrLoop(MorphPage->ComboBox4->currentIndex()));
    // Mode and interval are both read and stored together, whichever of the two controls was
    // changed.
    const int32_t Interval = MorphPage->Edit8->value();
    Runner->Run([&C, Mode, Interval] { C.SetMorphAnimModeInterval(Mode, Interval); });
    // A running actor takes the new value at once.
    ComboBox4Change(FromMode);
  };
  connect(P.ComboBox4, &QComboBox::currentIndexChanged, this,
          [ModeOrInterval] { ModeOrInterval(true); });
  connect(P.Edit8, &QSpinBox::valueChanged, this, [ModeOrInterval] { ModeOrInterval(false); });

  // The edit tabs.
  for (TAFVEdit* E : {P.AFVEdit5, P.AFVEdit9})
    connect(E, &TAFVEdit::OnChange, this, [this] { ApplyMorphBoneEditsFromPage(); });
  // Rotation, position and scale share one handler, which reads all three and stores a whole
  // matrix. Changing one field therefore needs the others to be readable as well.
  connect(P.RotFrMr1, &TRotateFrame1::OnChange, this, [this] { ApplyMorphBoneEditsFromPage(); });
  for (TAFVEdit* E : {P.AFVEdit7, P.AFVEdit6, P.AFVEdit8})
    connect(E, &TAFVEdit::OnChange, this, [this] { ApplyMorphColliderFromPage(); });
  connect(P.RxCalcEdit3, &QLineEdit::textChanged, this, [this] { ApplyMorphColliderFromPage(); });
  connect(P.Edit9, &QLineEdit::textChanged, this, [this] { ApplyMorphColliderFromPage(); });
  connect(P.AFVEdit10, &TAFVEdit::OnChange, this, [this] { ApplyMorphVertexFromPage(); });
  connect(P.CheckBox14, &QCheckBox::toggled, this, [this] { Doc->Mark(TChange::RebuildPassive); });
  // A change of the inner tab normally leaves the mode as it is and takes the short branch of
  // SetMorphAnimationMode, which shows or hides the collider.
  connect(P.PageControl8, &QTabWidget::currentChanged, this, [this] { SetMorphAnimationMode(); });
  // The bone position edit's menu: "Set on camera focus".
  QAction* OnFocus = P.AFVEdit5->PopupMenu1->addAction(QStringLiteral("Set on camera focus"));
  OnFocus->setObjectName(QStringLiteral("Setoncamerafocus2"));
  // PlaceOtherEditorsTarget tests for this tag to send the item to PlaceMorphBoneOnFocus; the two
  // numbers must stay equal.
  OnFocus->setData(304);
  connect(OnFocus, &QAction::triggered, this,
          [this, OnFocus] { Setonselectedpointscenter1Click(OnFocus); });

  // A command that changed the morph data moves the gizmo and the collider with it.
  connect(Doc.get(), &TDocument::Changed, this, [this](TChanges Changes) {
    // Off the page there is nothing to move, and while Applying is set the change came from the
    // page's own edits, which must not be refilled during typing.
    if (!Changes.testFlag(TChange::Morph) || !Morph_->PageMode || Morph_->Applying) return;
    ShowMorphBoneMatrixView();
    ShowMorphFrameColliderView();
  });
  // The page mode follows every page change.
  for (QTabWidget* Pages : {PageControl1, PageControl7})
    connect(Pages, &QTabWidget::currentChanged, this, [this] { SetMorphAnimationMode(); });
  // Qt calls slots in the order they were connected, so SetMorphAnimationMode has already run for
  // this page change and PageMode is up to date here.
  connect(PageControl7, &QTabWidget::currentChanged, this, [this] {
    const bool PointsOn = ViewSettings_->PointsVisible();
    if (GLPoints01)
      GLPoints01->Visible =
          !BoneDisplay_->isSkelAnimEditorEnabled() && !Morph_->PageMode && PointsOn;
    if (GLLinesTrigs)
      GLLinesTrigs->Visible = !BoneDisplay_->isSkelAnimEditorEnabled() && !Morph_->PageMode;
  });
  // "Points visible" shows the frame's points on the page, the model's markers elsewhere
  // (after the item's own handler).
  if (QAction* Item = ViewSettings_->Pointsvisible1)
    connect(Item, &QAction::triggered, this, [this] {
      const bool On = ViewSettings_->PointsVisible();
      if (Morph_->Points) Morph_->Points->Visible = On && Morph_->PageMode && !MorphPreviewPlays();
      if (GLPoints01 && Morph_->PageMode) GLPoints01->Visible = false;
    });
  // Focus leaving an edit ends its run of edits.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget*) {
    // This looks at the widget that loses the focus, so moving between two fields of the same tab
    // ends the run too. The model page's point editor, in contrast, keeps its gesture while the
    // focus stays inside it.
    if (!Old || !MorphPage) return;
    if (MorphPage->TabBone->isAncestorOf(Old)) Morph_->BoneGesture.End();
    if (MorphPage->TabCollider->isAncestorOf(Old)) Morph_->ColliderGesture.End();
    if (MorphPage->TabPoints->isAncestorOf(Old)) Morph_->VertexGesture.End();
  });

  InstallMorphPreview();
  // Without a scene the pointers to the display objects keep their initial state, which is why the
  // methods above test them before use.
  if (!Scene3D) return;
  // The display objects: the frame's points, the bone gizmo, the collider sphere and box.
  TGLDummyCube& Model = *Scene3D->DCModel;
  W.Points = Model.AddNewChild<TGLPointsInVis>();
  W.Points->Name = "MorphPoints";
  W.Points->Size = 6;
  W.Points->Visible = false;
  W.Gizmo = Model.AddNewChild<TMorphGizmo>();
  W.Gizmo->Name = "MorphBoneGizmo";
  W.Gizmo->Visible = false;
  // The axes are a child of the gizmo and move with its placement. Their own visibility is
  // switched by TreeView3Change, so they appear for a bone node and not for a mesh node.
  W.GizmoAxes = W.Gizmo->AddNewChild<TGLLinesInVis>();
  W.GizmoAxes->Name = "MorphTagAxes";
  W.GizmoAxes->LineWidth = 2;
  W.GizmoAxes->NodesAspect = lnaInvisible;
  W.GizmoAxes->SplineMode = lsmSegments;
  W.GizmoAxes->Options = loUseNodeColorForLines;
  W.GizmoAxes->NoDepth = true;
  MakeAxisLines(*W.GizmoAxes, 1);
  Scene3D->MorphTagAxes = W.GizmoAxes;
  W.Sphere = Model.AddNewChild<TGLSphereInVis>();
  W.Sphere->Name = "MorphColliderSphere";
  W.Box = Model.AddNewChild<TGLCubeInVis>();
  W.Box->Name = "MorphColliderBox";
  // The collider shapes surround the model, so they are excluded from picking and drawn with
  // blending at an alpha of 0.4, which leaves the points inside them visible.
  for (TGLSceneObject* O : std::initializer_list<TGLSceneObject*>{W.Sphere, W.Box}) {
    O->Visible = false;
    O->Pickable = false;
    O->Material.BlendingMode = bmTransparency;
    O->Material.FrontProperties.Diffuse = {0.3f, 0.6f, 1, 0.4f};
  }
  Scene3D->ScaleMarkers();
}

void TForm1::TreeView2Change() {
  TMorphWiring& W = *Morph_;
  // The animation list is filled before the frame list, because the frames are those of the
  // animation selected in it. The settings shown after that belong to the new selection as well.
  FillMorphAnimList(Doc->MorphCols, W.ColTree, W.AnimList, -3);
  FillMorphFrameList(Doc->MorphCols, W.ColTree, W.AnimList, -3, W.FrameList);
  TMorphAnimSettings S;
  W.Commands.ShowMorphAnimSettings(true, S);
  ShowAnimSettings(*MorphPage, S);
  // With no collection selected, a negative number is remembered as 0, so the slot never holds a
  // negative index from here.
  Doc->MorphPanelSel[0] = std::max(W.ColTree.Selected(), 0);
  W.BoneGesture.End();
  W.ColliderGesture.End();
  W.VertexGesture.End();
  if (MorphPreviewPlays()) return;
  FillMorphMeshBoneTree(Doc->MeshA1, Doc->MorphCols, W.ColTree, -2, W.MeshBoneTree);
  RefreshMorphViews();
}

void TForm1::ListView5SelectItem() {
  TMorphWiring& W = *Morph_;
  // The command stores the frame selection before the views are refreshed, and the item index is
  // remembered for RefreshMorphPanel.
  Runner->Run([&W] { W.Commands.StoreMorphSelFrame(); });
  Doc->MorphPanelSel[2] = W.FrameList.ItemIndex();
  W.BoneGesture.End();
  W.ColliderGesture.End();
  W.VertexGesture.End();
  RefreshMorphViews();
}

void TForm1::TreeView3Change() {
  TMorphWiring& W = *Morph_;
  int32_t Bone = -1, Mesh = -1;
  const bool IsBone = GetSelMorphBoneIndex(W.MeshBoneTree, Bone);
  if (W.GizmoAxes) W.GizmoAxes->Visible = IsBone;
  // The bone and vertex edits depend on the selected node, so their runs end. The collider's run
  // goes on, since its key is made of collection, animation and frame and does not contain the
  // node.
  W.BoneGesture.End();
  W.VertexGesture.End();
  // A node that is neither a bone nor a mesh has nothing to show, so the views stay as they were
  // apart from the hidden axes.
  if (!IsBone && !IsMorphMeshNodeSelected(W.MeshBoneTree, Mesh)) return;
  ShowMorphBoneMatrixView();
  ShowMorphFrameColliderView();
  Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent |
            TChange::RebuildPassive);
}
