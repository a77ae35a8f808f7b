// The morph page on the animation page: its trees and lists over the morph commands, the page
// mode that follows the pages shown, the frame views (the points of the shown frame or a bone's
// path, the bone gizmo, the frame collider) and the bone, collider and vertex edits.
//
// The preview: "Play" makes one actor per collection and plays the chosen animation, the menu
// bar becomes "Stop" alone and the editing pages and the page's editing controls are locked;
// "Stop all" (or "Stop") frees the actors and brings everything back. The frame clock plays the
// actors and hangs them on their parents' bones.

#include "morph/ui/morph_controller.h"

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
#include <optional>

#include "app/ui/main_scene.h"
#include "app/ui/morph_preview.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/model_text.h"
#include "common/ui/axis_lines.h"
#include "common/ui/calc_edit.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "engine/checked_index.h"
#include "engine/render/camera.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mouse_drag.h"
#include "model/editor_host.h"
#include "model/point_markers.h"
#include "morph/morph_records.h"
#include "morph/scenario_player.h"
#include "morph/ui/morph_page.h"

// The bone gizmo: placed by the bone's world matrix, which may scale and shear.
class TMorphGizmo : public TGLDummyCubeInVis {
 public:
  // Set whole from the bone's world matrix and returned unchanged by LocalMatrix, so scale and
  // shear survive. A new value needs StructureChanged afterwards, as the code that places the
  // gizmo does.
  TMatrix Placement = IdentityHmgMatrix;
  TMatrix LocalMatrix() const override { return Placement; }
};

namespace {

// Every field of a vector edit reads; a field that does not keeps its red mark.
bool ReadMorphVector(const TAFVEdit& Edit, TAffineVector& V) {
  // Stops at the first field that does not read. V may then hold some new components and some old
  // ones, so callers have to drop it when the result is false.
  for (size_t k = 0; k < 3; ++k) {
    long double Value = 0;
    if (!Edit.Edits[k]->TryGetValue(Value)) return false;
    V[k] = static_cast<float>(Value);
  }
  return true;
}

}  // namespace

// Views groups the four models and Commands takes Views, so the members must be declared in that
// order: C++ initializes them by declaration, not by this list. The page is installed last because
// its handlers use all of them.
TMorphController::TMorphController(TWindowServices& Services, QWidget* Container, QTabWidget* Pages,
                                   QTabWidget* AnimationPages, QAction* PointsVisible)
    : S_(Services),
      TabSheet23(Container),
      PageControl1(Pages),
      PageControl7(AnimationPages),
      Pointsvisible1(PointsVisible),
      Doc(&Services.Document()),
      Runner(&Services.Runner()),
      Views{ColTree, MeshBoneTree, AnimList, FrameList},
      Commands(*Doc, Services.Host(), Views) {
  InstallMorphPage();
}

// The QObject base would cut this connection by itself, but only after the members of this class
// are destroyed; a focus change in between would reach gestures that no longer exist.
TMorphController::~TMorphController() {
  // The focus watch of the edits' gestures goes before the gestures do.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

TMainScene* TMorphController::Scene3D() const {
  return S_.Scene();
}

// ---- Selection ----

namespace {

// The selection the views show, through the commands' guards (a stale view is rebuilt and
// gives nothing).
TMorphViewSel MorphGuardedSelection(TDocument& Doc, TMorphViews& V) {
  // Filled from the outside in: collection, tree node, animation, frame. The first level that
  // fails ends the search, and the fields behind it keep their defaults, so callers must be ready
  // for a selection that is only partly set.
  TMorphViewSel S;
  int32_t C = -1;
  if (!MorphColTreeIsValid(Doc.MorphCols, V.ColTree) || !GetTreeViewSelData(V.ColTree, C)) return S;
  S.Col = C;
  S.Node = V.MeshBoneTree.Data(V.MeshBoneTree.Selected());
  // A proxy keeps its collection and node but gets no animation or frame here, which leaves the
  // frame views and edits without a target.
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

bool TMorphController::IsMorphTabActive() const {
  return S_.Host().CurrentPage() == TEditorPage::Morph;
}

bool TMorphController::MorphFrameSelected() const {
  // Tests the view last built by ServeMorphRequest, not the lists, so picking and dragging act on
  // the points that are actually on screen. While the preview plays there is no frame to pick in.
  return PageMode && !MorphPreviewPlays() && !Shown.Positions.empty() && !Shown.AllMembers;
}

bool TMorphController::MorphPickPositions(std::vector<TAffineVector>& Positions) {
  // Positions is left untouched on false, so a caller has to look at the result and not at whether
  // the vector is empty.
  if (!MorphFrameSelected()) return false;
  Positions = Shown.Positions;
  return true;
}

bool TMorphController::MorphDragTarget(bool AllowBone, TMorphDragTarget& Target) {
  if (!MorphFrameSelected()) return false;
  // The selection is copied and captured by value, so a drag keeps writing to the frame it began
  // in even if ShownSel changes before it ends.
  const TMorphViewSel S = ShownSel;
  if (Shown.BonePath && !AllowBone) return false;
  Target.Positions = Shown.Positions;
  TDocument& D = *Doc;
  // The shown positions follow each stored one, so the next mouse move of the same drag starts
  // from where this one left the point, not from the last redrawn view.
  if (Shown.BonePath) {
    // For a bone path the document is written first and the shown point follows only on success,
    // so a refused key does not appear to move.
    Target.Store = [&D, this, S](int32_t Index, const TAffineVector& P) {
      if (!SetMorphBoneKeyPosition(D.MorphCols, S, Index, P)) return;
      if (ValidIndex(Shown.Positions, Index)) Shown.Positions[static_cast<size_t>(Index)] = P;
    };
    return true;
  }
  // Mesh nodes are numbered from kMorphMeshNodeBase up: a node of that base plus 2 stands for mesh
  // 2.
  const int32_t Mesh = S.Node - kMorphMeshNodeBase;
  // Each level, from mesh through animation and frame to vertex, is checked again on each call,
  // since the drag outlives this method and the document's vectors may be shorter by then.
  Target.Store = [&D, this, S, Mesh](int32_t Index, const TAffineVector& P) {
    if (ValidIndex(Shown.Positions, Index)) Shown.Positions[static_cast<size_t>(Index)] = P;
    if (!ValidIndex(D.MeshA1, Mesh)) return;
    TMAinms& Anims = D.MeshA1[static_cast<size_t>(Mesh)].MAnims;
    if (!ValidIndex(Anims, S.Anim) || !ValidIndex(Anims[static_cast<size_t>(S.Anim)], S.Frame))
      return;
    TMFrame& Frame = Anims[static_cast<size_t>(S.Anim)][static_cast<size_t>(S.Frame)];
    if (ValidIndex(Frame, Index)) Frame[static_cast<size_t>(Index)] = P;
  };
  return true;
}

bool TMorphController::MorphShownFrame(int32_t& Mesh, int32_t& Anim, int32_t& Frame) const {
  // The mesh node alone decides the result. Anim and Frame are taken raw from the lists and may be
  // -1 although the method returns true, so callers have to check them. On false those two are not
  // written.
  Mesh = GetMorphMeshNodeIndex(Doc->MeshA1, MeshBoneTree);
  if (Mesh < 0) return false;
  Anim = AnimList.ItemIndex();
  Frame = FrameList.ItemIndex();
  return true;
}

bool TMorphController::MorphModeMismatch() const {
  // True in the span between a page change and the call of SetMorphAnimationMode that brings
  // PageMode in line with it.
  return PageMode != IsMorphTabActive();
}

bool TMorphController::ShowStaticMeshes() const {
  return MorphPage && MorphPage->CheckBox14->isChecked();
}

// ---- The page's routines ----

namespace {

// The mode list and the interval edit show the selected animation's settings, writing nothing
// back.
void ShowPageAnimSettings(TMorphPage& P, const TMorphAnimSettings& S) {
  // Without the blockers, showing a value would fire the change handlers, which store the mode and
  // interval through the command runner as if the user had entered them.
  const QSignalBlocker B1(P.ComboBox4), B2(P.Edit8);
  P.ComboBox4->setEnabled(S.Enabled);
  P.Edit8->setEnabled(S.Enabled);
  if (!S.Show) return;
  // A stored mode above maExternal has no entry in the combo box, so none is shown as current.
  P.ComboBox4->setCurrentIndex(S.Mode <= maExternal ? S.Mode : -1);
  P.Edit8->setValue(std::clamp(S.Interval, P.Edit8->minimum(), P.Edit8->maximum()));
}

}  // namespace

bool TMorphController::RefreshMorphPanel() {
  if (!MorphPage) return false;
  // The leading :: reaches the free function of the same name, which this member hides. It gets
  // MorphPanelSel, where the selection handlers note the last collection node, animation row and
  // frame row.
  const TMorphAnimSettings S =
      ::RefreshMorphPanel(Doc->MeshA1, Doc->MorphCols, Doc->MorphPanelSel, Views);
  ShowPageAnimSettings(*MorphPage, S);
  // Refilling may have changed what is selected, so a later edit must not be joined to a run of
  // edits begun on another bone, frame or vertex.
  BoneGesture.End();
  ColliderGesture.End();
  VertexGesture.End();
  return false;
}

void TMorphController::ClearMorphViews() {
  FillMorphColTree(Doc->MorphCols, ColTree, -2);
  ::ClearMorphViews(Views);
  // The flags in MorphSel belong to the vertices of the frame shown before; kept, they would mark
  // points of whatever frame is shown next.
  Doc->MorphSel.clear();
  Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::UpdateMorphBone);
}

bool TMorphController::RenameFocusedMorphItem() {
  if (!MorphPage) return false;
  // Keyboard focus decides which of the three commands is meant. True tells the caller that the
  // key has been used, although the dialog opens later; false leaves the key to others.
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
    // The timer is bound to this controller, so if it is destroyed first the call is dropped and
    // Commands is not reached. The member pointer is captured by value because the local variable
    // is gone by then.
    TMorphCommands& C = Commands;
    Runner->Run([&C, Rename] { (C.*Rename)(); });
  });
  return true;
}

bool TMorphController::PlaceMorphBoneOnFocus() {
  if (!MorphPage || !Scene3D()) return false;
  // The edit's change event stores the new position in the bone.
  MorphPage->AFVEdit5->SetVector(Scene3D()->DCCameraTarget->Position, true);
  return true;
}

// ---- The frame views ----

namespace {

// Null is accepted: without a 3D scene the display objects are not created.
void HideMorphObject(TGLBaseSceneObject* O) {
  if (O) O->Visible = false;
}

}  // namespace

bool TMorphController::ServeMorphRequest(TChange Request) {
  if (!MorphPage) return false;
  if (Request == TChange::UpdateMorphPoints) {
    // ShownSel and Shown are renewed together. Picking and dragging read both, so one updated
    // without the other would write a point of one frame into another.
    ShownSel = MorphGuardedSelection(*Doc, Views);
    Shown = UpdateMorphPointsView(Doc->MeshA1, Doc->MorphCols, Doc->MorphSel, ShownSel,
                                  PointMarkerColors);
    if (Points) {
      TGLPointsInVis& P = *Points;
      // Positions are copied because Shown must keep them for picking and dragging. The colors are
      // moved out since the point display is their one user here.
      P.Positions.Data = Shown.Positions;
      P.Colors.Data = std::move(Shown.Colors);
      P.StructureChanged();
    }
    TAFVEdit& Edit = *MorphPage->AFVEdit10;
    if (Shown.ShowVertexEdit) {
      // Blocked so that showing the vertex does not come back as an edit through
      // ApplyMorphVertexFromPage.
      const QSignalBlocker B(Edit);
      Edit.SetVector(Shown.FirstSelected, false);
    }
    Edit.setVisible(Shown.ShowVertexEdit);
    int32_t One = -1;
    // Turns the first set flag into a vertex index: flags {false, false, true} give 2. The index
    // stays -1 when the edit is hidden.
    if (Shown.ShowVertexEdit)
      One = static_cast<int32_t>(std::find(Doc->MorphSel.begin(), Doc->MorphSel.end(), true) -
                                 Doc->MorphSel.begin());
    // A run of edits is held to one vertex. If another one is now in the edit, or none, the run
    // ends here and the next change starts a new one.
    if (One != EditedVertex) VertexGesture.End();
    EditedVertex = One;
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

void TMorphController::ShowMorphBoneMatrixView() {
  // Hidden first and shown again only if a bone can be placed, so a selection without a bone
  // leaves no gizmo behind at the old spot.
  HideMorphObject(Gizmo);
  Doc->Mark(TChange::Display);
  TMatrix World, Local;
  const bool Placed =
      ShowMorphBoneMatrix(Doc->MorphCols, MorphGuardedSelection(*Doc, Views), World, Local);
  if (Placed && Gizmo) {
    Gizmo->Placement = World;
    Gizmo->Visible = PageMode && !MorphPreviewPlays();
    Gizmo->StructureChanged();
  }
  // Without a bone in a frame the edits show the neutral matrix, not the last bone's values
  // (of another model, after an open).
  if (!Placed) Local = IdentityHmgMatrix;
  TMorphPage& P = *MorphPage;
  const TMorphBoneEdits E = MorphBoneEditsOf(Local);
  // Three edits are filled one after another. If the first one fired its change,
  // ApplyMorphBoneEditsFromPage would read a mix of new and old values and store it in the bone.
  const QSignalBlocker B1(P.RotFrMr1), B2(P.AFVEdit5), B3(P.AFVEdit9);
  P.RotFrMr1->SetScrollBars(Local, false);
  P.AFVEdit5->SetVector(E.Position, false);
  P.AFVEdit9->SetVector(E.Scale, false);
}

bool TMorphController::MorphColliderVisible() const {
  // Being on the morph page is not enough; the collider tab must be in front too.
  // SetMorphAnimationMode is therefore also called when the page's inner tabs change.
  return PageMode && !MorphPreviewPlays() &&
         MorphPage->PageControl8->currentWidget() == MorphPage->TabCollider;
}

void TMorphController::PlaceMorphCollider(const TMorphColl& K) {
  if (!Sphere || !Box) return;
  TAffineVector Size, Centre;
  // The record holds two box corners, but the cube is set by its size and centre, so the corners
  // are converted first. The sphere takes its position and radius directly.
  MorphColliderBox(K, Size, Centre);
  Sphere->Radius = K.Radius;
  Sphere->Position = K.Position;
  Box->Scale = Size;
  Box->Position = Centre;
  Sphere->Visible = Box->Visible = MorphColliderVisible();
  Sphere->StructureChanged();
  Box->StructureChanged();
  Doc->Mark(TChange::Display);
}

void TMorphController::ShowMorphFrameColliderView() {
  // Both objects are hidden before the lookup, so a frame without a collider shows none. The edits
  // are not cleared in that case and keep their last values.
  HideMorphObject(Sphere);
  HideMorphObject(Box);
  Doc->Mark(TChange::Display);
  const TMorphViewSel S = MorphGuardedSelection(*Doc, Views);
  const TMorphColl* K = MorphFrameCollider(Doc->MorphCols, S);
  if (K == nullptr) return;
  TMorphPage& P = *MorphPage;
  {
    // The collider handler reads all of these fields at once. Unblocked, the first SetVector would
    // store one new value together with the previous frame's remaining ones.
    const QSignalBlocker B1(P.AFVEdit7), B2(P.AFVEdit8), B3(P.AFVEdit6), B4(P.RxCalcEdit3),
        B5(P.Edit9);
    P.AFVEdit7->SetVector(K->BoxMin, false);
    P.AFVEdit8->SetVector(K->BoxMax, false);
    P.AFVEdit6->SetVector(K->Position, false);
    P.RxCalcEdit3->SetValue(K->Radius);
    // The edit may still carry the mark of an unreadable entry, and with its signals blocked no
    // handler would clear it.
    P.RxCalcEdit3->SetInvalidMark(false);
    // The name is taken from the collection, not from the frame: stepping through the frames of
    // one collection shows the same name each time.
    P.Edit9->setText(FromModel(Doc->MorphCols[static_cast<size_t>(S.Col)].ColliderName));
  }
  PlaceMorphCollider(*K);
}

void TMorphController::RefreshMorphViews() {
  // Points and display copies are only requested here, while the gizmo and the collider are placed
  // at once by the two calls below.
  Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent |
            TChange::RebuildPassive);
  ShowMorphBoneMatrixView();
  ShowMorphFrameColliderView();
}

// ---- The edits ----

void TMorphController::ApplyMorphBoneEditsFromPage() {
  TMorphPage& P = *MorphPage;
  TMorphBoneEdits E;
  // A field that does not read stores nothing; its frame stays marked until it reads.
  if (!ReadMorphVector(*P.AFVEdit5, E.Position) || !ReadMorphVector(*P.AFVEdit9, E.Scale)) return;
  // The fields are read before the command starts, so text that cannot be read leads neither to an
  // undo point nor to a change.
  const TMatrix L = MorphBoneMatrixFromEdits(P.RotFrMr1->GetRotationMatrix(), E);
  // While this is set, the handler of TDocument::Changed leaves the edits alone. Otherwise the
  // edit's own change would come back and rewrite the field the user is still typing in.
  Applying = true;
  Runner->Run([&] {
    const TMorphViewSel S = MorphGuardedSelection(*Doc, Views);
    HideMorphObject(Gizmo);
    if (!ApplyMorphBoneEdits(Doc->MorphCols, S, L, [&] {
          // The third number packs animation and frame: animation 2, frame 5 gives 2 * 65536 + 5 =
          // 131077. The packing keeps pairs apart as long as frame numbers stay below 65536.
          BoneGesture.BeforeChange(*Doc, {S.Col, S.Node, S.Anim * 65536 + S.Frame});
          Doc->Mark(TChange::Morph);
        }))
      return;
    TMatrix World, Local;
    // The gizmo is placed here directly, without filling the edits as ShowMorphBoneMatrixView
    // would, so the typed text stays as it is.
    if (ShowMorphBoneMatrix(Doc->MorphCols, S, World, Local) && Gizmo) {
      Gizmo->Placement = World;
      Gizmo->Visible = PageMode && !MorphPreviewPlays();
      Gizmo->StructureChanged();
    }
    Doc->Mark(TChange::UpdateMorphPoints);
  });
  Applying = false;
}

void TMorphController::ApplyMorphColliderFromPage() {
  TMorphPage& P = *MorphPage;
  TMorphColl K;
  long double Radius = 0;
  if (!ReadMorphVector(*P.AFVEdit7, K.BoxMin) || !ReadMorphVector(*P.AFVEdit8, K.BoxMax) ||
      !ReadMorphVector(*P.AFVEdit6, K.Position))
    return;
  // The radius has its own text field, so its mark is set here in both directions: on for text
  // that does not read, off again once it does. Nothing is stored before all fields read.
  const bool RadiusReads = P.RxCalcEdit3->TryGetValue(Radius);
  P.RxCalcEdit3->SetInvalidMark(!RadiusReads);
  if (!RadiusReads) return;
  K.Radius = static_cast<float>(Radius);
  const std::string Name = ToModel(P.Edit9->text());
  Applying = true;
  Runner->Run([&] {
    const TMorphViewSel S = MorphGuardedSelection(*Doc, Views);
    // If the collider cannot be applied, the command returns with both shapes hidden; on success
    // PlaceMorphCollider shows them again with the new values.
    HideMorphObject(Sphere);
    HideMorphObject(Box);
    if (!ApplyMorphFrameCollider(Doc->MorphCols, S, K, Name, [&] {
          ColliderGesture.BeforeChange(*Doc, {S.Col, S.Anim, S.Frame});
          Doc->Mark(TChange::Morph);
        }))
      return;
    PlaceMorphCollider(K);
  });
  Applying = false;
}

void TMorphController::ApplyMorphVertexFromPage() {
  TAffineVector V;
  if (!ReadMorphVector(*MorphPage->AFVEdit10, V)) return;
  Applying = true;
  Runner->Run([&] {
    const TMorphViewSel S = MorphGuardedSelection(*Doc, Views);
    // The result tells whether a vertex was set. On false no redraw is asked for; on true the
    // requested point update also fills this edit again, with its signals blocked.
    if (!SetSelMorphVertexPos(Doc->MeshA1, Doc->MorphCols, Doc->MorphSel, S, V, [&] {
          VertexGesture.BeforeChange(*Doc, {S.Node, S.Anim, S.Frame});
        }))
      return;
    Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent);
  });
  Applying = false;
}

// ---- The page mode ----

void TMorphController::SetMorphAnimationMode() {
  if (!MorphPage) return;
  const bool On = IsMorphTabActive();
  // Also reached when only an inner tab changed. The mode then stays as it is, and just the
  // collider shapes need hiding or showing.
  if (On == PageMode) {
    const bool Collider = On && MorphColliderVisible();
    if (Sphere) Sphere->Visible = Collider && Sphere->Visible;
    if (Box) Box->Visible = Collider && Box->Visible;
    if (Collider) ShowMorphFrameColliderView();
    Doc->Mark(TChange::Display);
    return;
  }
  // Set before the work below, because RefreshMorphViews and the visibility tests read PageMode;
  // set later, the gizmo and collider would stay hidden on entering the page.
  PageMode = On;
  const bool PointsOn = Pointsvisible1 && Pointsvisible1->isChecked();
  if (On) {
    if (Points) Points->Visible = PointsOn;
    S_.ShowMeshMarkers();
    FillMorphMeshBoneTree(Doc->MeshA1, Doc->MorphCols, ColTree, -2, MeshBoneTree);
    // The step panels act on the frame's vertices while the page is shown.
    QWidget* TabSheet6 = S_.StepPanels();
    // PanelsHome doubles as the mark that the panels are on loan, so entering twice cannot
    // overwrite the remembered place with the morph page itself.
    if (TabSheet6 && !PanelsHome) {
      PanelsHome = qobject_cast<QSplitter*>(TabSheet6->parentWidget());
      // The index must be read before addWidget gives the panels a new parent and takes them out
      // of the splitter.
      PanelsHomeIndex = PanelsHome ? PanelsHome->indexOf(TabSheet6) : -1;
      MorphPage->PointsPanelsPlace->addWidget(TabSheet6);
      // Qt hides a widget when its parent changes, so it has to be shown again; the same holds for
      // the way back below.
      TabSheet6->show();
    }
    RefreshMorphViews();
  } else {
    if (Points) Points->Visible = false;
    S_.ShowMeshMarkers();
    // The list type is spelled out because the three pointers have different types, from which no
    // common element type could be deduced.
    for (TGLBaseSceneObject* O : std::initializer_list<TGLBaseSceneObject*>{Gizmo, Sphere, Box})
      HideMorphObject(O);
    QWidget* TabSheet6 = S_.StepPanels();
    if (TabSheet6 && PanelsHome) {
      // Inserted at the old index, the panels regain their place among the splitter's other
      // widgets. Clearing PanelsHome afterwards allows the next loan.
      PanelsHome->insertWidget(PanelsHomeIndex, TabSheet6);
      TabSheet6->show();
      PanelsHome = nullptr;
    }
  }
  S_.ShowStepPanelEdits(On);
  Doc->Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
}

// ---- The page's handlers ----

void TMorphController::ListBox3Click() {
  if (!MorphPage) return;
  TMorphAnimSettings S;
  // The settings come first, then the frames of the chosen animation, and last the views, which
  // look up the frame in the refilled list.
  Commands.ShowMorphAnimSettings(true, S);
  ShowPageAnimSettings(*MorphPage, S);
  FillMorphFrameList(Doc->MorphCols, ColTree, AnimList, -3, FrameList);
  Doc->MorphPanelSel[1] = AnimList.ItemIndex();
  // During the preview the points, gizmo and collider are hidden, so the lists are kept up to date
  // but the frame views are left until the actors are freed.
  if (MorphPreviewPlays()) return;
  RefreshMorphViews();
}

void TMorphController::InstallMorphPage() {
  // Installs once: a second call would build another page and double all connections.
  if (!TabSheet23 || MorphPage) return;
  MorphPage = new TMorphPage(TabSheet23);
  auto* Layout = new QVBoxLayout(TabSheet23);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(MorphPage);
  TMorphPage& P = *MorphPage;

  // The views over the commands' models.
  P.TreeView2->setModel(&ColTree);
  // The view uses the selection object of the model itself, so what the user picks is what the
  // commands read through Views, and a selection made by a command shows in the view. The other
  // three are wired the same way.
  P.TreeView2->setSelectionModel(ColTree.Selection());
  P.TreeView3->setModel(&MeshBoneTree);
  P.TreeView3->setSelectionModel(MeshBoneTree.Selection());
  P.ListBox3->setModel(&AnimList);
  P.ListBox3->setSelectionModel(AnimList.Selection());
  P.ListView5->setModel(&FrameList);
  P.ListView5->setSelectionModel(FrameList.Selection());
  // Connected before the first fill below, so the tree is opened for that one too.
  connect(&ColTree, &TMorphTreeModel::Refilled, P.TreeView2, &QTreeView::expandAll);
  connect(&MeshBoneTree, &TMorphTreeModel::Refilled, P.TreeView3, &QTreeView::expandAll);
  FillMorphColTree(Doc->MorphCols, ColTree, -2);

  TMorphCommands& C = Commands;
  // Sends a button's command through the runner. The bodies hold a reference to Commands, a
  // member, so they stay valid as long as the controller that owns the connections.
  const auto Bind = [this](QToolButton* B, auto Body) {
    connect(B, &QToolButton::clicked, this, [this, Body] { Runner->Run(Body); });
  };
  // Collections.
  Bind(P.ToolButton160, [&C] { C.UpdateCollectionTree(); });
  Bind(P.ToolButton161, [&C] { C.InsertCollection(); });
  Bind(P.ToolButton162, [&C] { C.DeleteCollection(); });
  Bind(P.ToolButton163, [&C] { C.RenameCollection(); });
  Bind(P.ToolButton170, [&C] { C.SelectParentBone(); });
  P.TreeView2->Accept = [this] { return MorphColDragAllowed(ColTree); };
  connect(P.TreeView2, &TMorphTreeView::NodeDropped, this,
          [this, &C](QModelIndex Target, QModelIndex Dragged) {
            // The model indexes are turned into plain node numbers before the command runs, since
            // a refill of the tree during it could leave a QModelIndex pointing at nothing.
            const int32_t T = ColTree.NodeOf(Target), D = ColTree.NodeOf(Dragged);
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
  connect(P.ToolButton149, &QToolButton::clicked, this, [this, &C] {
    // Deleting moves the selection to another frame without a click in the list, so the selection
    // handler is called by hand to store the new frame and redraw its views.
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
  P.TreeView3->Accept = [this] { return MorphBoneDragAllowed(MeshBoneTree); };
  connect(P.TreeView3, &TMorphTreeView::NodeDropped, this,
          [this, &C](QModelIndex Target, QModelIndex Dragged) {
            const int32_t T = MeshBoneTree.NodeOf(Target), D = MeshBoneTree.NodeOf(Dragged);
            Runner->Run([&C, T, D] { C.DropOnMeshBoneTree(D, T); });
          });

  // Selections.
  connect(&ColTree, &TMorphTreeModel::SelectedByUser, this, [this] { TreeView2Change(); });
  connect(&AnimList, &TMorphListModel::SelectedByUser, this, [this] { ListBox3Click(); });
  connect(&FrameList, &TMorphListModel::SelectedByUser, this, [this] { ListView5SelectItem(); });
  connect(&MeshBoneTree, &TMorphTreeModel::SelectedByUser, this, [this] { TreeView3Change(); });

  // Mode and interval.
  const auto ModeOrInterval = [this, &C](bool FromMode) {
    // No mode chosen stores loop, as the playing actor gets.
    const uint8_t Mode =
        static_cast<uint8_t>(MorphModeOrLoop(MorphPage->ComboBox4->currentIndex()));
    // Mode and interval are read before the command and passed by value, so both are stored as the
    // page shows them whichever of the two was changed.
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
  connect(P.RotFrMr1, &TRotateFrame1::OnChange, this, [this] { ApplyMorphBoneEditsFromPage(); });
  for (TAFVEdit* E : {P.AFVEdit7, P.AFVEdit6, P.AFVEdit8})
    connect(E, &TAFVEdit::OnChange, this, [this] { ApplyMorphColliderFromPage(); });
  connect(P.RxCalcEdit3, &QLineEdit::textChanged, this, [this] { ApplyMorphColliderFromPage(); });
  connect(P.Edit9, &QLineEdit::textChanged, this, [this] { ApplyMorphColliderFromPage(); });
  connect(P.AFVEdit10, &TAFVEdit::OnChange, this, [this] { ApplyMorphVertexFromPage(); });
  // ShowStaticMeshes reads this box, so switching it only needs the passive copies rebuilt.
  connect(P.CheckBox14, &QCheckBox::toggled, this, [this] { Doc->Mark(TChange::RebuildPassive); });
  connect(P.PageControl8, &QTabWidget::currentChanged, this, [this] { SetMorphAnimationMode(); });
  // The bone position edit's menu: "Set on camera focus".
  QAction* OnFocus = P.AFVEdit5->PopupMenu1->addAction(QStringLiteral("Set on camera focus"));
  OnFocus->setObjectName(QStringLiteral("Setoncamerafocus2"));
  OnFocus->setData(304);
  connect(OnFocus, &QAction::triggered, this, [this, OnFocus] { S_.RunWorkPointCommand(OnFocus); });

  // A command that changed the morph data moves the gizmo and the collider with it.
  connect(Doc, &TDocument::Changed, this, [this](TChanges Changes) {
    // Outside the page mode the views are not shown and are rebuilt on entering it. Applying marks
    // a change that came from the edits themselves, whose apply methods place the gizmo or the
    // collider on their own.
    if (!Changes.testFlag(TChange::Morph) || !PageMode || Applying) return;
    ShowMorphBoneMatrixView();
    ShowMorphFrameColliderView();
  });
  // The page mode follows every page change.
  for (QTabWidget* Pages : {PageControl1, PageControl7})
    connect(Pages, &QTabWidget::currentChanged, this, [this] { SetMorphAnimationMode(); });
  // Qt calls slots in the order they were connected, so this one runs after SetMorphAnimationMode
  // and the markers are drawn for the new page mode.
  connect(PageControl7, &QTabWidget::currentChanged, this, [this] { S_.ShowMeshMarkers(); });
  // "Points visible" shows the frame's points on the page, the model's markers elsewhere
  // (after the item's own handler).
  if (Pointsvisible1)
    connect(Pointsvisible1, &QAction::triggered, this, [this] {
      const bool On = Pointsvisible1->isChecked();
      if (Points) Points->Visible = On && PageMode && !MorphPreviewPlays();
      // (The triangle edges are already hidden in the page mode.)
      if (PageMode) S_.ShowMeshMarkers();
    });
  // Focus leaving an edit ends its run of edits.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget*) {
    // Old is null when the application gains focus from outside, and then no edit was left.
    if (!Old || !MorphPage) return;
    if (MorphPage->TabBone->isAncestorOf(Old)) BoneGesture.End();
    if (MorphPage->TabCollider->isAncestorOf(Old)) ColliderGesture.End();
    if (MorphPage->TabPoints->isAncestorOf(Old)) VertexGesture.End();
  });

  // Comes before the scene test so that the two preview buttons are connected even without a 3D
  // scene; the display objects then stay null, which the methods above test for.
  InstallMorphPreview();
  if (!Scene3D()) return;
  // The display objects: the frame's points, the bone gizmo, the collider sphere and box.
  TGLDummyCube& Model = *Scene3D()->DCModel;
  Points = Model.AddNewChild<TGLPointsInVis>();
  Points->Name = "MorphPoints";
  Points->Size = 6;
  Points->Visible = false;
  Gizmo = Model.AddNewChild<TMorphGizmo>();
  Gizmo->Name = "MorphBoneGizmo";
  Gizmo->Visible = false;
  // A child of the gizmo, so the axes follow the bone's matrix without being placed themselves,
  // while TreeView3Change can still hide them separately.
  GizmoAxes = Gizmo->AddNewChild<TGLLinesInVis>();
  GizmoAxes->Name = "MorphTagAxes";
  GizmoAxes->LineWidth = 2;
  GizmoAxes->NodesAspect = lnaInvisible;
  GizmoAxes->SplineMode = lsmSegments;
  GizmoAxes->Options = loUseNodeColorForLines;
  GizmoAxes->NoDepth = true;
  MakeAxisLines(*GizmoAxes, 1);
  Scene3D()->MorphTagAxes = GizmoAxes;
  Sphere = Model.AddNewChild<TGLSphereInVis>();
  Sphere->Name = "MorphColliderSphere";
  Box = Model.AddNewChild<TGLCubeInVis>();
  Box->Name = "MorphColliderBox";
  for (TGLSceneObject* O : std::initializer_list<TGLSceneObject*>{Sphere, Box}) {
    O->Visible = false;
    // Kept out of picking so that a click on the collider reaches the points and meshes behind it.
    // The material blends with an alpha of 0.4, which lets them show through.
    O->Pickable = false;
    O->Material.BlendingMode = bmTransparency;
    O->Material.FrontProperties.Diffuse = {0.3f, 0.6f, 1, 0.4f};
  }
  Scene3D()->ScaleMarkers();
}

void TMorphController::TreeView2Change() {
  // The order follows the dependence: the frame list needs the animation selected in the list
  // filled just before it.
  FillMorphAnimList(Doc->MorphCols, ColTree, AnimList, -3);
  FillMorphFrameList(Doc->MorphCols, ColTree, AnimList, -3, FrameList);
  TMorphAnimSettings S;
  Commands.ShowMorphAnimSettings(true, S);
  ShowPageAnimSettings(*MorphPage, S);
  // An index of -1 for no selection is noted as 0, the first node.
  Doc->MorphPanelSel[0] = std::max(ColTree.Selected(), 0);
  BoneGesture.End();
  ColliderGesture.End();
  VertexGesture.End();
  if (MorphPreviewPlays()) return;
  FillMorphMeshBoneTree(Doc->MeshA1, Doc->MorphCols, ColTree, -2, MeshBoneTree);
  RefreshMorphViews();
}

void TMorphController::ListView5SelectItem() {
  // The frame is stored through the runner before the views are refreshed, so that they are built
  // from the stored choice.
  Runner->Run([this] { Commands.StoreMorphSelFrame(); });
  Doc->MorphPanelSel[2] = FrameList.ItemIndex();
  BoneGesture.End();
  ColliderGesture.End();
  VertexGesture.End();
  RefreshMorphViews();
}

void TMorphController::TreeView3Change() {
  int32_t Bone = -1, Mesh = -1;
  const bool IsBone = GetSelMorphBoneIndex(MeshBoneTree, Bone);
  // The axes belong to bones; with a mesh node selected they are hidden.
  if (GizmoAxes) GizmoAxes->Visible = IsBone;
  BoneGesture.End();
  VertexGesture.End();
  // Any other node, or none, ends the handler here and leaves the views as they were.
  if (!IsBone && !IsMorphMeshNodeSelected(MeshBoneTree, Mesh)) return;
  ShowMorphBoneMatrixView();
  ShowMorphFrameColliderView();
  Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent |
            TChange::RebuildPassive);
}

// ---- The preview ----

namespace {

TGLBaseSceneObject* MorphSceneObjectOf(TGLBaseMesh* Display) {
  return dynamic_cast<TGLBaseSceneObject*>(Display);
}

void SetMorphObjectVisible(TGLBaseSceneObject* O, bool On) {
  if (O) O->Visible = On;
}

}  // namespace

void TMorphController::InstallMorphPreview() {
  // Stays null without a scene or without its actor node, and the preview is then built without a
  // parent object.
  TGLBaseSceneObject* Root = nullptr;
  if (Scene3D() && Scene3D()->DCMActor) {
    auto* Holder = Scene3D()->DCMActor->AddNewChild<TGLDummyCube>();
    Holder->Name = "DCMorphActors";
    Root = Holder;
  }
  MorphPreview = std::make_shared<TMorphPreview>(Root);
  TMorphPage& P = *MorphPage;
  P.Button9->setEnabled(true);
  connect(P.Button9, &QPushButton::clicked, this,
          [this] { Runner->Run([this] { Button9Click(); }); });
  connect(P.Button10, &QPushButton::clicked, this,
          [this] { Runner->Run([this] { Button10Click(); }); });
}

void TMorphController::CreateMorphActors(bool ForScenario) {
  // A second start while actors exist does nothing, which also protects the saved visibility below
  // from being overwritten with the hidden state.
  if (!MorphPreview || MorphPreview->Active()) return;
  TDisplayCopies* DisplayCopies = S_.DisplayCopies();
  TGLBaseSceneObject* Current =
      DisplayCopies ? MorphSceneObjectOf(DisplayCopies->Current) : nullptr;
  TGLBaseSceneObject* Upper = DisplayCopies ? MorphSceneObjectOf(DisplayCopies->Upper) : nullptr;
  // Only one preview plays at a time: the skinned actor stops first.
  S_.StopSkeletalPreview();
  // Creation may fail, so it comes before the menu bar, the visibility and the page lock are
  // touched; nothing of these has to be rolled back.
  if (!MorphPreview->Create(Doc->MeshA1, Doc->MorphCols, &Doc->GLMaterialLibrary, ForScenario))
    return;
  S_.ShowPlayMenuBar(true);
  if (DisplayCopies) DisplayCopies->BuildFreeFormPassiveForMorph();
  // Saved right before hiding, for FreeMorphActors to put back. Without a display copy the value
  // is true and not used on any object.
  MorphSavedCurrentVisible_ = Current ? Current->Visible : true;
  MorphSavedUpperVisible_ = Upper ? Upper->Visible : true;
  SetMorphObjectVisible(Current, false);
  SetMorphObjectVisible(Upper, false);
  for (TGLBaseSceneObject* O :
       std::initializer_list<TGLBaseSceneObject*>{Points, Box, Sphere, Gizmo})
    SetMorphObjectVisible(O, false);
  // Must follow Create: the method reads from the preview whether actors exist and would otherwise
  // unlock instead of lock.
  LockForMorphPreview(ForScenario);
  S_.Host().KeepFramesRunning();
  Doc->Mark(TChange::Display);
}

void TMorphController::FreeMorphActors() {
  if (!MorphPreview || !MorphPreview->Active()) return;
  // The lock comes off as it went on: the scenario's parts with the scenario's actors.
  const bool ForScenario = MorphPreview->ScenarioPlaying();
  TDisplayCopies* DisplayCopies = S_.DisplayCopies();
  TGLBaseSceneObject* Current =
      DisplayCopies ? MorphSceneObjectOf(DisplayCopies->Current) : nullptr;
  TGLBaseSceneObject* Upper = DisplayCopies ? MorphSceneObjectOf(DisplayCopies->Upper) : nullptr;
  S_.ShowPlayMenuBar(false);
  MorphPreview->Free();
  SetMorphObjectVisible(Current, MorphSavedCurrentVisible_);
  SetMorphObjectVisible(Upper, MorphSavedUpperVisible_);
  // Points return only if the page mode is on and the menu item is checked. The gizmo and the
  // collider are not shown here; they reappear when their views are next refreshed.
  SetMorphObjectVisible(Points, PageMode && Pointsvisible1 && Pointsvisible1->isChecked());
  Doc->Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
  LockForMorphPreview(ForScenario);
  S_.Host().KeepFramesRunning();
  Doc->Mark(TChange::Display);
}

bool TMorphController::MorphPreviewPlays() const {
  return MorphPreview && MorphPreview->Active();
}

void TMorphController::LockForMorphPreview(bool ForScenario) {
  // One method serves both directions. It takes the state from the preview, so it has to run after
  // the actors were created or freed, not before.
  const bool On = MorphPreview->Active();
  S_.LockPagesForPreview(On, ForScenario);
  if (ForScenario) {
    // No end-frame event reaches the player once the actors are gone.
    S_.ShowScenarioPlaying(On);
    // Only on the way out, and only if the scenario was allowed to move the camera; otherwise the
    // place the user has since chosen for it is kept.
    if (!On && S_.ScenarioMovesCamera() && Scene3D() && Scene3D()->GLCamera1) {
      // The camera that followed the actors goes back to where the scenario found it.
      const TScenarioCamera& Saved = S_.ScenarioPlayer()->SavedCamera();
      Scene3D()->GLCamera1->Position = Saved.Position;
      if (TGLBaseSceneObject* Target = Scene3D()->GLCamera1->TargetObject())
        Target->Position = Saved.Target;
    }
  }
  MorphPage->SetPreviewLock(On);
}

void TMorphController::RequestMorphActorsFree() {
  if (!MorphPreview) return;
  // Used where freeing at once would destroy an actor in the middle of its own frame step. This
  // sets the flag, and ServeMorphRequest does the freeing when it serves RebuildMorphActor.
  MorphPreview->RequestFree();
  Doc->Mark(TChange::RebuildMorphActor);
}

void TMorphController::Button9Click() {
  if (!MorphPreview) return;
  // The first press creates the actors and plays; later presses only start the chosen animation.
  // Creation may fail, hence the second test.
  if (!MorphPreview->Active()) CreateMorphActors(false);
  if (!MorphPreview->Active()) return;
  const int32_t D = ColTree.Data(ColTree.Selected());
  const int32_t Row = AnimList.ItemIndex();
  TMorphPreviewActor* Actor = MorphPreview->ActorObject(D);
  // The root node or no selection gives no actor, and an empty list or missing row no animation.
  // The actors made above stay in place in these cases.
  if (Actor == nullptr || Row < 0 || Row >= AnimList.Count()) return;
  // The list shows the animations the actor plays, in the actor's order.
  // A proxy plays its target's animation at the target's settings, the others the page's.
  const TMorphCols& Cols = Doc->MorphCols;
  const TMorphCol& C = Cols[static_cast<size_t>(D)];
  const int32_t Source = MorphPreview->Actors()[static_cast<size_t>(D)].SourceCol;
  TActorAnimationMode Mode;
  int32_t Interval;
  // If collection 3 is a proxy of 1 and its SelAnim is 2, mode and interval come from animation 2
  // of collection 1. A SelAnim that does not fit the target falls back to the page's values.
  if (Source != D && ValidIndex(Cols[static_cast<size_t>(Source)].Anims, C.SelAnim)) {
    const TMorphAnim& A = Cols[static_cast<size_t>(Source)].Anims[static_cast<size_t>(C.SelAnim)];
    Interval = A.Interval;
    Mode = MorphModeOrLoop(A.Mode);
  } else {
    Mode = MorphModeOrLoop(MorphPage->ComboBox4->currentIndex());
    Interval = MorphPage->UpDown7->value();
  }
  MorphPreview->PlayAnimation(D, Row, Mode, Interval);
  S_.Host().KeepFramesRunning();
}

void TMorphController::Button10Click() {
  if (!MorphPreview) return;
  // The actors go first, because the refreshes after it test whether the preview plays and would
  // keep the gizmo and collider hidden.
  FreeMorphActors();
  FillMorphMeshBoneTree(Doc->MeshA1, Doc->MorphCols, ColTree, -2, MeshBoneTree);
  TreeView3Change();
  Doc->Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent |
            TChange::RebuildPassive);
  // The shown page may differ from the one the preview was started on, so the mode is brought in
  // line before the views are refreshed.
  SetMorphAnimationMode();
  if (PageMode) RefreshMorphViews();
}

void TMorphController::ComboBox4Change(bool FromMode) {
  if (!MorphPreview || !MorphPreview->Active()) return;
  // The tree's "Root" node comes first, so a node's position is not its collection's index:
  // only the collection index is held against the actors.
  const int32_t Node = ColTree.Selected();
  const int32_t D = ColTree.Data(Node);
  if (Node < 0 || !ValidIndex(MorphPreview->Actors(), D)) return;
  const int32_t Row = AnimList.ItemIndex();
  if (Row < 0 || Row >= AnimList.Count()) return;
  // A proxy plays at its target's settings, so the page's mode and interval must not be forced on
  // its actor.
  if (Doc->MorphCols[static_cast<size_t>(D)].IsProxy) return;
  if (FromMode)
    MorphPreview->SetActorMode(D, MorphModeOrLoop(MorphPage->ComboBox4->currentIndex()));
  else
    MorphPreview->SetActorInterval(D, MorphPage->UpDown7->value());
  S_.Host().KeepFramesRunning();
}

void TMorphController::MorphUpdateBoneAnims(double DeltaTime, bool& Changed) {
  if (!MorphPreview || !MorphPreview->Active()) return;
  // The camera is handed over only while a scenario plays with "Move camera".
  std::optional<TMorphSceneCamera> Camera;
  const bool Follow = MorphPreview->ScenarioPlaying() && S_.ScenarioMovesCamera();
  // Left empty when there is no camera to move. Step then gets null and plays the actors alone.
  if (Follow && Scene3D() && Scene3D()->GLCamera1) Camera.emplace(*Scene3D()->GLCamera1);
  const TScenarioPlayer* Leader = Follow ? S_.ScenarioPlayer() : nullptr;
  // Changed is only ever raised here, so a true set earlier by the caller is kept when no actor
  // moved.
  if (MorphPreview->Step(Doc->MorphCols, DeltaTime, Camera ? &*Camera : nullptr, Leader))
    Changed = true;
}
