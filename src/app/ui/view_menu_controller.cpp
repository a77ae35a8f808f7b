// The View menu's items and the view tool bar, the texture view switch with the texture view's
// points and lines, and the normals shown as lines.

#include "app/ui/view_menu_controller.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <vector>

#include "app/data_paths.h"
#include "app/key_state.h"
#include "app/main_loop.h"
#include "app/normals_display.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/morph_preview.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "common/ui/control_helpers.h"
#include "common/ui/tool_bar_buttons.h"
#include "common/vector_text_forms.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "texture/texture_view_display.h"
#include "texture/tx_edit.h"

namespace {

// Bar is the button's parent, so Qt deletes it with the bar and the caller only borrows the
// pointer. The texts go through QLatin1String and must stay Latin-1.
QToolButton* AddViewMenuToolButton(QToolBar* Bar, const char* Name, const char* Text,
                                   const char* Hint, bool Checkable) {
  auto* B = new QToolButton(Bar);
  B->setObjectName(QLatin1String(Name));
  B->setText(QLatin1String(Text));
  B->setToolTip(QLatin1String(Hint));
  B->setCheckable(Checkable);
  AddToolBarButton(Bar, B);
  return B;
}

// View settings are written out as soon as a command changes one.
void SaveViewMenuValues(TFormStorage& Storage) {
  // The folder has to exist before the write, so this call stays ahead of Save.
  EnsureUserDataFolder();
  Storage.Save();
}

}  // namespace

// Fills the menu, then the tool bar, then connects both. The connections come last because they
// take the item pointers by value, which must be set by then. Every command goes through the
// command runner instead of calling its handler directly.
TViewMenuController::TViewMenuController(TWindowServices& Services, QMenu* View1)
    : Services_(Services) {
  QMenu* View = View1;
  View->addSeparator();
  Viewtexture1 = AddCheckItem(View, "Viewtexture1", "View texture editor", false);
  Viewtexture1->setShortcut(QKeySequence(Qt::Key_F4));
  Viewlines1 = View->addAction(QStringLiteral("View model as lines"));
  Viewlines1->setObjectName(QStringLiteral("Viewlines1"));
  Viewlines1->setShortcut(QKeySequence(Qt::Key_F5));
  // The F5 in the caption is only text; the key itself belongs to Viewlines1 above.
  // Viewlines1Click can change the texture grid too, and then updates this check.
  extureGridVisible1 = AddCheckItem(View, "extureGridVisible1", "Grid visible   F5", true);
  Notrianglesfaceculling1 =
      AddCheckItem(View, "Notrianglesfaceculling1", "Triangles face culling", false);
  Refreshsynchronization1 =
      AddCheckItem(View, "Refreshsynchronization1", "Refresh synchronization", false);
  // Hidden, but it still holds the stored value: the binding below reads and writes its check
  // under "Refreshsynchronization1.Checked".
  Refreshsynchronization1->setVisible(false);
  // Kept between runs; the first show applies it (the window's setVisible).
  Services_.Storage().BindProperty(
      QStringLiteral("Refreshsynchronization1.Checked"),
      [this] {
        return Refreshsynchronization1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
      },
      [this](const QString& Text) {
        // Any text other than "1", an empty one included, unchecks the item. setChecked emits no
        // triggered signal, so restoring the value does not run Refreshsynchronization1Click.
        Refreshsynchronization1->setChecked(Text == QStringLiteral("1"));
      });
  Lighting1 = AddCheckItem(View, "Lighting1", "Lighting", true);
  View->addSeparator();
  Gridvisible1 = AddCheckItem(View, "Gridvisible1", "Grid visible", true);
  Gridaxisandsize1 = View->addAction(QStringLiteral("Grid orientation and size ..."));
  Gridaxisandsize1->setObjectName(QStringLiteral("Gridaxisandsize1"));
  Gridposition1 = View->addAction(QStringLiteral("Grid position ..."));
  Gridposition1->setObjectName(QStringLiteral("Gridposition1"));
  Gridshowaxis1 = AddCheckItem(View, "Gridshowaxis1", "Grid show axis", true);
  ShowLigthSources1 = AddCheckItem(View, "ShowLigthSources1", "Show ligth sources", true);
  CamerasupZ1 = AddCheckItem(View, "CamerasupZ1", "Camera's up - Y", true);
  Setcameraposition1 = View->addAction(QStringLiteral("Set camera position"));
  Setcameraposition1->setObjectName(QStringLiteral("Setcameraposition1"));

  ViewToolBar = new QToolBar(Services_.Window());
  ViewToolBar->setWindowTitle(QStringLiteral("View"));
  ViewToolBar->setObjectName(QStringLiteral("ViewToolBar"));
  ToolButton76 =
      AddViewMenuToolButton(ViewToolBar, "ToolButton76", "Tex", "View texture editor", true);
  ToolButton124 =
      AddViewMenuToolButton(ViewToolBar, "ToolButton124", "1/4", "1 or 4 viewers", true);
  ToolButton125 = AddViewMenuToolButton(ViewToolBar, "ToolButton125", "Side",
                                        "Ortogonal change camera side", false);
  ToolButton126 = AddViewMenuToolButton(ViewToolBar, "ToolButton126", "Up",
                                        "Ortogonal change camera up", false);
  // Both flip buttons start disabled, and ToolButton124Click disables them again after each change
  // of the viewer count.
  ToolButton125->setEnabled(false);
  ToolButton126->setEnabled(false);

  // Connects an item to a handler without arguments. The member pointer is captured by value since
  // On's parameter is gone when the item is triggered, and this as the context drops the
  // connection together with the controller.
  auto On = [this](QAction* A, void (TViewMenuController::*Handler)()) {
    connect(A, &QAction::triggered, this,
            [this, Handler] { Services_.Runner().Run([&] { (this->*Handler)(); }); });
  };
  // The item and the button share one handler but derive the wanted mode differently, so each
  // passes itself as the sender. The signals are triggered and clicked, not toggled: the
  // setChecked calls inside the handler must not start it again.
  connect(Viewtexture1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { Viewtexture1Click(Viewtexture1); }); });
  connect(ToolButton76, &QToolButton::clicked, this,
          [this] { Services_.Runner().Run([this] { Viewtexture1Click(ToolButton76); }); });
  On(Viewlines1, &TViewMenuController::Viewlines1Click);
  On(Notrianglesfaceculling1, &TViewMenuController::Notrianglesfaceculling1Click);
  On(Refreshsynchronization1, &TViewMenuController::Refreshsynchronization1Click);
  On(Lighting1, &TViewMenuController::Lighting1Click);
  On(Gridvisible1, &TViewMenuController::Gridvisible1Click);
  On(Gridaxisandsize1, &TViewMenuController::Gridaxisandsize1Click);
  On(Gridposition1, &TViewMenuController::Gridposition1Click);
  On(Gridshowaxis1, &TViewMenuController::Gridshowaxis1Click);
  On(ShowLigthSources1, &TViewMenuController::ShowLigthSources1Click);
  On(CamerasupZ1, &TViewMenuController::CamerasupZ1Click);
  On(Setcameraposition1, &TViewMenuController::Setcameraposition1Click);
  connect(ToolButton124, &QToolButton::clicked, this,
          [this] { Services_.Runner().Run([this] { ToolButton124Click(); }); });
  connect(ToolButton125, &QToolButton::clicked, this,
          [this] { Services_.Runner().Run([this] { ToolButton125Click(); }); });
  connect(ToolButton126, &QToolButton::clicked, this,
          [this] { Services_.Runner().Run([this] { ToolButton126Click(); }); });
}

TViewMenuController::~TViewMenuController() = default;

// Not a pure test: on success it also pulls FaceCur into the range of the current mesh's FaceG.
// With 5 entries, a FaceCur of 12 becomes 4 and -1 becomes 0. On failure FaceCur keeps its value,
// so callers may index FaceG with it only after true.
bool TViewMenuController::TestFaceCur() {
  if (!Services_.Host().TestEnter(true, false)) return false;
  TDocument& Doc = Services_.Document();
  if (Doc.MeshCur < 0 || Doc.MeshCur >= static_cast<int32_t>(Doc.MeshA1.size())) return false;
  const auto Count =
      static_cast<int32_t>(Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)].FaceG.size());
  // Has to come before the clamp: with no entries the upper bound would be -1 and no index would
  // be valid.
  if (Count < 1) return false;
  Doc.FaceCur = ClampInt(Doc.FaceCur, 0, Count - 1);
  return true;
}

// Works in three steps: find the wanted mode from the sender, refuse it when something else
// occupies the scene, then switch and bring both controls in line with the result.
void TViewMenuController::Viewtexture1Click(QObject* Sender) {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  bool Mode;
  if (Sender == Viewtexture1) {
    // Qt flips a checkable action before it emits triggered, so the check already is the wanted
    // mode. LeaveTextureView imitates this by changing the check first.
    Mode = Viewtexture1->isChecked();
  } else if (Sender == ToolButton76) {
    // The button's own check, which the click has just flipped, is ignored. The menu item is the
    // reference, so a button that got out of step is put right by the next click.
    Mode = !Viewtexture1->isChecked();
    Viewtexture1->setChecked(Mode);
  } else {
    return;
  }
  // The morph preview's actors and a playing skeletal actor have no place in the texture view.
  const TMorphPreview* Preview = Services_.MorphPreview();
  const TGLActorInVis* Actor = Services_.SkeletalActor();
  const bool SkeletonShown = Services_.SkeletonAnimateMode() && Actor != nullptr && Actor->Visible;
  // Only entering the texture view can be refused; leaving it works whatever is shown. Both checks
  // are reset because Qt has already flipped the control that was clicked.
  if (Mode && ((Preview != nullptr && Preview->Active()) || SkeletonShown)) {
    Viewtexture1->setChecked(false);
    ToolButton76->setChecked(false);
    ::Beep();
    return;
  }
  ToolButton76->setChecked(Mode);
  Scene->SetViewMode(Mode);
  // The item shows the mode the scene reports after the switch, not the one asked for.
  Viewtexture1->setChecked(Scene->TextureEditorMode);
  Services_.PhysicsFollowView();
  // Forces a redraw of the main viewer.
  Scene->Viewer->update();
  TMainLoop& Loop = Services_.Loop();
  Loop.RenewActivity();
  // The frame clock is switched on here besides renewing the activity, as in ToolButton124Click.
  // Commands that only redraw, such as Viewlines1Click, renew the activity alone.
  Loop.FrameClock.SetEnabled(true);
}

void TViewMenuController::LeaveTextureView() {
  const TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr || !Scene->TextureEditorMode) return;
  // Unchecked first, because the handler takes the item's check as the wanted mode. setChecked
  // does not emit triggered, so the handler runs just once, by the call below.
  Viewtexture1->setChecked(false);
  Viewtexture1Click(Viewtexture1);
}

// UpdateTxPointsDraw also builds the edges, so one call brings everything up to date. The scene's
// TextureEditorMode must already be true at this point; otherwise the call would only set the
// stale flag again.
void TViewMenuController::TextureViewSwitched(bool TextureView) {
  if (TextureView && TextureViewStale_) UpdateTxPointsDraw();
}

void TViewMenuController::Viewlines1Click() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  // The scene may switch the texture grid as part of this command, so the state is remembered and
  // compared afterwards.
  const bool TextureGridBefore = Scene->TextureGrid;
  Scene->Viewlines1Click(IsKeyDown(TStateKey::Shift));
  // Passes on the scene's resulting WireFrame, which is known only after the scene's own handler
  // has run.
  Services_.PhysicsFollowLines(Scene->WireFrame);
  if (Scene->TextureGrid != TextureGridBefore) {
    // Without the blocker, setChecked would emit toggled, and whoever listens to this shared item
    // would handle a change the scene has already made.
    const QSignalBlocker Block(extureGridVisible1);
    extureGridVisible1->setChecked(Scene->TextureGrid);
  }
  Services_.Loop().RenewActivity();
}

// Replaces whatever DebugLines holds, so repeated calls do not pile up lines. When TestEnter
// refuses, the lines shown before stay as they are.
void TViewMenuController::ShowNormalsAsLine() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr || !Services_.Host().TestEnter(true, true)) return;
  const TDocument& Doc = Services_.Document();
  std::vector<TAffineVector> Nodes;
  NormalLineNodes(Doc.MeshA1, Doc.MeshCur, Services_.Settings().FlatShaded, Nodes);
  TGLLinesInVis& Lines = *Scene->DebugLines;
  Lines.ClearNodes();
  for (const TAffineVector& P : Nodes) Lines.AddNode(P);
  Lines.StructureChanged();
  Scene->Viewer->update();
  Services_.Loop().RenewActivity();
}

// Empties the lines but keeps the object, which ShowNormalsAsLine fills again. There is no
// TestEnter here, so the lines can be removed whatever state the document is in.
void TViewMenuController::HideNormalLines() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  Scene->DebugLines->ClearNodes();
  Scene->DebugLines->StructureChanged();
  Scene->Viewer->update();
}

// Rebuilds points, colours and picture repeats from the current mesh's selection, then the edges
// through UpdateTxTrigs. That last call also asks the viewer to redraw, which this method does not
// do itself.
void TViewMenuController::UpdateTxPointsDraw() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  // Nobody sees them: a million selected triangles would cost seconds for nothing.
  if (!Scene->TextureEditorMode) {
    TextureViewStale_ = true;
    return;
  }
  TextureViewStale_ = false;
  if (!Services_.Host().TestEnter(true, true)) return;
  TDocument& Doc = Services_.Document();
  const TShellSettings& Settings = Services_.Settings();
  // The index rests on the TestEnter(true, true) above, so that test must stay ahead of this line.
  const TMeshA& Mesh = Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)];
  TGLPointsVis& Points = *Scene->TexturePointsTx;
  std::vector<TAffineVector> Positions;
  std::vector<TVector> Colors;
  // The texture's aspect belongs to the texture editor; a square texture until it exists.
  const TTxEdit* TxEditor = Services_.TextureEditor();
  const float Aspect = TxEditor != nullptr ? TxEditor->TxView.Aspect : 1;
  // Fills Positions and Colors from the two colour settings. A changed colour setting therefore
  // shows only after the points are built again.
  TexturePointsOfSelection(Mesh, Doc.FaceCur, Doc.TextureCur, Aspect,
                           ColorFromWindows(Settings.TxPointsSelColor),
                           ColorFromWindows(Settings.TxPointsDeSelColor), Positions, Colors);
  Points.Positions.Clear();
  Points.Colors.Clear();
  for (const TAffineVector& P : Positions) Points.Positions.Add(P);
  for (const TVector& C : Colors) Points.Colors.Add(C);
  Points.StructureChanged();
  // Coordinates outside 0..1 are drawn where they lie, over the picture's repeats.
  Scene->TextureTiles->Bands = TextureTileBands(TextureTilesCovering(Positions, Aspect));
  // The repeats were computed with the same Aspect as the points; with a different one the picture
  // would not lie under its coordinates.
  Scene->TextureTiles->StructureChanged();
  // Textr1 is indexed only for layers 0 and 1. With a TextureCur of 2 or -1 the size counts as 0,
  // so nothing out of range is read and the mesh is not marked for a rebuild.
  const size_t LayerSize = Doc.TextureCur == 0 || Doc.TextureCur == 1
                               ? Mesh.Textr1[static_cast<size_t>(Doc.TextureCur)].size()
                               : 0;
  if (LayerSize > 0) Doc.Mark(TChange::RebuildCurrent);
  // Has to run after the stale flag is cleared and the points are in place, since it completes the
  // same picture.
  UpdateTxTrigs();
}

// May be called alone when only the edges or their colour changed. In a hidden view it sets the
// flag shared with the points, so the next showing rebuilds both.
void TViewMenuController::UpdateTxTrigs() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  // The points are built with the lines when the view is shown.
  if (!Scene->TextureEditorMode) {
    TextureViewStale_ = true;
    return;
  }
  if (!Services_.Host().TestEnter(true, true)) return;
  const TDocument& Doc = Services_.Document();
  TGLLinesVis& Lines = *Scene->TextureTrigLines;
  // The colour is read from the settings at each build, so a new colour needs no more than another
  // call.
  Lines.LineColor = ColorFromWindows(Services_.Settings().TxLinesColor);
  std::vector<TAffineVector> Nodes;
  const TTxEdit* TxEditor = Services_.TextureEditor();
  // Uses the same aspect, with the same fallback of 1, as the points; otherwise the edges would
  // not end on them.
  TextureEdgesOfSelection(Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)], Doc.FaceCur, Doc.TextureCur,
                          TxEditor != nullptr ? TxEditor->TxView.Aspect : 1, Nodes);
  Lines.ClearNodes();
  for (const TAffineVector& P : Nodes) Lines.AddNode(P);
  Lines.StructureChanged();
  Scene->Viewer->update();
}

// A checked item turns culling on, contrary to what the handler's name suggests. The choice is not
// written to the storage.
void TViewMenuController::Notrianglesfaceculling1Click() {
  if (TMainScene* Scene = Services_.Scene())
    Scene->FaceCulling = Notrianglesfaceculling1->isChecked();
}

// Saves nothing itself: the constructor's property binding takes the value from the item's check.
void TViewMenuController::Refreshsynchronization1Click() {
  Services_.SetViewersVSync(Refreshsynchronization1->isChecked());
}

void TViewMenuController::Lighting1Click() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  Scene->LightingOn = Lighting1->isChecked();
  // In the texture view only the LightingOn flag changes and the viewers' lighting is left alone.
  if (!Scene->TextureEditorMode) Scene->A4View->SetLighting(Scene->LightingOn);
  TFormStorage& Storage = Services_.Storage();
  Storage.WriteStoredBoolean(QStringLiteral("SceneLighting"), Scene->LightingOn);
  SaveViewMenuValues(Storage);
}

void TViewMenuController::ToolButton124Click() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QWidget* Window = Services_.Window();
  Window->setEnabled(false);
  // Undoes both changes on every way out, an exception included. Override cursors form a stack in
  // Qt, so each set needs exactly one restore, and a window left disabled would take no input.
  struct TRestore {
    QWidget* W;
    ~TRestore() {
      W->setEnabled(true);
      QApplication::restoreOverrideCursor();
    }
  } Restore{Window};
  Scene->ToggleFourViews(ToolButton124->isChecked());
  // The button follows the state the scene ended up in, not the click.
  ToolButton124->setChecked(Scene->A4View->FourViews);
  TMainLoop& Loop = Services_.Loop();
  Loop.RenewActivity();
  Loop.FrameClock.SetEnabled(true);
  ToolButton125->setEnabled(false);
  ToolButton126->setEnabled(false);
  Scene->PictureRefresh = true;
}

void TViewMenuController::ToolButton125Click() {
  if (TMainScene* Scene = Services_.Scene()) Scene->A4View->FlipActiveView();
}

void TViewMenuController::ToolButton126Click() {
  if (TMainScene* Scene = Services_.Scene()) Scene->A4View->FlipActiveUp();
}

// Applies the check, then stores and saves it at once; Gridshowaxis1Click works the same way with
// its own key.
void TViewMenuController::Gridvisible1Click() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  const bool V = Gridvisible1->isChecked();
  Scene->SetGridVisible(V);
  TFormStorage& Storage = Services_.Storage();
  Storage.WriteStoredBoolean(QStringLiteral("GridVisible"), V);
  SaveViewMenuValues(Storage);
}

void TViewMenuController::Gridaxisandsize1Click() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  // Copies for the dialog to change. On cancel the method returns before either reaches the scene.
  int32_t Axis = Scene->GetGridAxis();
  int32_t Size = Scene->GridScale;
  if (!Services_.Dialogs().AskGridAxisAndSize(Services_.Window(), Axis, Size)) return;
  Scene->SetGridAxis(Axis);
  // Held to 1..100: an entry of 250 becomes 100 and 0 becomes 1. The storage gets the scene's
  // values below, so the held value is what is saved.
  Scene->GridScale = ClampInt(Size, 1, 100);
  TFormStorage& Storage = Services_.Storage();
  Storage.WriteStoredInteger(QStringLiteral("GridAxis"), Scene->GetGridAxis());
  Storage.WriteStoredInteger(QStringLiteral("GridScale"), Scene->GridScale);
  SaveViewMenuValues(Storage);
  // Comes after both the axis and the scale are in the scene.
  Scene->ChangeGridStep();
}

void TViewMenuController::Gridposition1Click() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  // A copy, so a cancelled dialog leaves the grid where it was.
  TAffineVector P = Scene->GLXYZGrid1->Position;
  if (!Services_.Dialogs().AskThreeValues(Services_.Window(), QStringLiteral("Grid position"),
                                          QStringLiteral("Enter a position"), P, -1000000,
                                          1000000)) {
    return;
  }
  Scene->SetGridPosition(P);
  TFormStorage& Storage = Services_.Storage();
  Storage.SetValue(QStringLiteral("GridPosition"), QString::fromStdString(FormatVector(P)));
  SaveViewMenuValues(Storage);
}

void TViewMenuController::Gridshowaxis1Click() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  const bool V = Gridshowaxis1->isChecked();
  Scene->SetGridAxisVisible(V);
  TFormStorage& Storage = Services_.Storage();
  Storage.WriteStoredBoolean(QStringLiteral("GridAxisVisible"), V);
  SaveViewMenuValues(Storage);
}

void TViewMenuController::ShowLigthSources1Click() {
  TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr) return;
  Scene->ShowLigthSources = ShowLigthSources1->isChecked();
  // The flag above is set in any case; drawing waits until the camera has a target to measure from
  // and the window is visible. The length passed is four times the distance: 100 for a camera 25
  // away from its target.
  if (Scene->GLCamera1->TargetObject() != nullptr && Services_.Window()->isVisible()) {
    Scene->DrawLightSourcesLines(4 * Scene->GLCamera1->DistanceToTarget());
  }
}

void TViewMenuController::CamerasupZ1Click() {
  if (TMainScene* Scene = Services_.Scene()) Scene->SetCameraUpY(CamerasupZ1->isChecked());
  // Runs even without a scene, since it goes through the services.
  Services_.RestartPrimitivePreview();
}

void TViewMenuController::Setcameraposition1Click() {
  if (TMainScene* Scene = Services_.Scene()) Scene->Setcameraposition1Click();
}
