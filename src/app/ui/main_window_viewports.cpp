// The main window's viewports: the scene and viewers in the viewport panel, the view menus and
// tool buttons, the viewer mouse handlers and the viewport part of the per-frame update.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include "app/data_paths.h"
#include "app/key_state.h"
#include "app/normals_display.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_host.h"
#include "app/ui/morph_preview.h"
#include "app/ui/options_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "common/core_routines.h"
#include "common/ui/control_helpers.h"
#include "common/ui/tool_bar_buttons.h"
#include "common/vector_text_forms.h"
#include "meshedit/display_copies.h"
#include "model/model_state.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/scenario_controller.h"
#include "skeleton/phys_edit.h"
#include "skeleton/ui/physics_controller.h"
#include "skeleton/ui/physics_page.h"
#include "texture/texture_view_display.h"
#include "texture/tx_edit.h"
#include "texture/ui/light_scheme_window.h"
#include "texture/ui/light_schemes_controller.h"
#include "texture/ui/texture_settings_controller.h"

namespace {

QToolButton* ViewButton(QToolBar* Bar, const char* Name, const char* Text, const char* Hint,
                        bool Checkable) {
  auto* B = new QToolButton(Bar);
  B->setObjectName(QLatin1String(Name));
  B->setText(QLatin1String(Text));
  B->setToolTip(QLatin1String(Hint));
  B->setCheckable(Checkable);
  AddToolBarButton(Bar, B);
  return B;
}

// View settings are written out as soon as a command changes one.
void SaveStoredValues(TFormStorage& Storage) {
  EnsureUserDataFolder();
  Storage.Save();
}

// The scene reads the window's activity tick and asks through its three-value dialog.
class TWindowSceneQueries : public TSceneQueries {
 public:
  TWindowSceneQueries(TForm1& Form, IShellDialogs& Dialogs) : Form_(Form), Dialogs_(Dialogs) {}
  uint32_t MsSinceActivity() const override {
    return TicksBetween(Form_.Loop.LastActivityTick, Form_.Loop.TickCount());
  }
  bool InputThree(const QString& Caption, const QString& Prompt, TAffineVector& V, float Min,
                  float Max) override {
    return Dialogs_.AskThreeValues(&Form_, Caption, Prompt, V, Min, Max);
  }
  TLightOptAss* LightSchemes() override {
    TFLightScheme* Window = Form_.LightSchemes().FLightScheme;
    return Window != nullptr ? &Window->CurrentSchemes() : nullptr;
  }
  int32_t LightSchemeIndex() const override {
    const TFLightScheme* Window = Form_.LightSchemes().FLightScheme;
    return Window != nullptr ? Window->CurrentSchemeIndex() : -1;
  }

 private:
  TForm1& Form_;
  IShellDialogs& Dialogs_;
};

}  // namespace

void TForm1::BuildViewMenus() {
  QMenu* View = View1;
  View->addSeparator();
  Viewtexture1 = AddCheckItem(View, "Viewtexture1", "View texture editor", false);
  Viewtexture1->setShortcut(QKeySequence(Qt::Key_F4));
  Viewlines1 = View->addAction(QStringLiteral("View model as lines"));
  Viewlines1->setObjectName(QStringLiteral("Viewlines1"));
  Viewlines1->setShortcut(QKeySequence(Qt::Key_F5));
  extureGridVisible1 = AddCheckItem(View, "extureGridVisible1", "Grid visible   F5", true);
  Notrianglesfaceculling1 =
      AddCheckItem(View, "Notrianglesfaceculling1", "Triangles face culling", false);
  Refreshsynchronization1 =
      AddCheckItem(View, "Refreshsynchronization1", "Refresh synchronization", false);
  Refreshsynchronization1->setVisible(false);
  // Kept between runs; the first show applies it (setVisible).
  FormStorage1.BindProperty(
      QStringLiteral("Refreshsynchronization1.Checked"),
      [this] {
        return Refreshsynchronization1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
      },
      [this](const QString& Text) {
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

  ViewToolBar = addToolBar(QStringLiteral("View"));
  ViewToolBar->setObjectName(QStringLiteral("ViewToolBar"));
  ToolButton76 = ViewButton(ViewToolBar, "ToolButton76", "Tex", "View texture editor", true);
  ToolButton124 = ViewButton(ViewToolBar, "ToolButton124", "1/4", "1 or 4 viewers", true);
  ToolButton125 =
      ViewButton(ViewToolBar, "ToolButton125", "Side", "Ortogonal change camera side", false);
  ToolButton126 =
      ViewButton(ViewToolBar, "ToolButton126", "Up", "Ortogonal change camera up", false);
  ToolButton125->setEnabled(false);
  ToolButton126->setEnabled(false);

  auto On = [this](QAction* A, void (TForm1::*Handler)()) {
    connect(A, &QAction::triggered, this,
            [this, Handler] { Runner->Run([&] { (this->*Handler)(); }); });
  };
  connect(Viewtexture1, &QAction::triggered, this,
          [this] { Runner->Run([this] { Viewtexture1Click(Viewtexture1); }); });
  connect(ToolButton76, &QToolButton::clicked, this,
          [this] { Runner->Run([this] { Viewtexture1Click(ToolButton76); }); });
  On(Viewlines1, &TForm1::Viewlines1Click);
  On(Notrianglesfaceculling1, &TForm1::Notrianglesfaceculling1Click);
  On(Refreshsynchronization1, &TForm1::Refreshsynchronization1Click);
  On(Lighting1, &TForm1::Lighting1Click);
  On(Gridvisible1, &TForm1::Gridvisible1Click);
  On(Gridaxisandsize1, &TForm1::Gridaxisandsize1Click);
  On(Gridposition1, &TForm1::Gridposition1Click);
  On(Gridshowaxis1, &TForm1::Gridshowaxis1Click);
  On(ShowLigthSources1, &TForm1::ShowLigthSources1Click);
  On(CamerasupZ1, &TForm1::CamerasupZ1Click);
  On(Setcameraposition1, &TForm1::Setcameraposition1Click);
  connect(ToolButton124, &QToolButton::clicked, this,
          [this] { Runner->Run([this] { ToolButton124Click(); }); });
  connect(ToolButton125, &QToolButton::clicked, this,
          [this] { Runner->Run([this] { ToolButton125Click(); }); });
  connect(ToolButton126, &QToolButton::clicked, this,
          [this] { Runner->Run([this] { ToolButton126Click(); }); });
}

void TForm1::CreateViewports() {
  Scene3D = std::make_unique<TMainScene>(Panel30, Doc->GLMaterialLibrary,
                                         std::make_unique<TWindowSceneQueries>(*this, *Dialogs_));
  Scene3D->WorkPoint = &Doc->WorkPoint;
  TMainScene& S = *Scene3D;
  connect(&S, &TMainScene::StatusTextRequested, this,
          [this](int Panel, const QString& Text) { SetStatusText(Panel, Text); });
  connect(&S, &TMainScene::ActivityRenewed, this, [this] { EditorHost().KeepFramesRunning(); });
  // The texture view shows its points and lines as the model is now.
  connect(&S, &TMainScene::ViewModeChanged, this, [this](bool TextureView) {
    if (TextureView && TextureViewStale_) UpdateTxPointsDraw();
  });
  S.Viewer->OnMouseDown = [this](TGLSceneViewer& V, QMouseEvent& E) {
    Runner->Run([&] { ViewportInput_->ViewerMouseDown(V, E); });
  };
  S.Viewer->OnMouseMove = [this](TGLSceneViewer& V, QMouseEvent& E) {
    Runner->Run([&] { ViewportInput_->ViewerMouseMove(V, E); });
  };
  S.Viewer->OnMouseUp = [this](TGLSceneViewer& V, QMouseEvent& E) {
    Runner->Run([&] { ViewportInput_->ViewerMouseUp(V, E); });
  };
  S.Viewer->OnMouseWheel = [this](TGLSceneViewer& V, QWheelEvent& E) {
    Runner->Run([&] { ViewportInput_->ViewerMouseWheel(V, E); });
  };
  S.LigthOptionsChanged();
  S.ChangeGridStep();
}

void TForm1::ApplyViewSettings() {
  if (!Scene3D) return;
  TMainScene& S = *Scene3D;
  S.SmoothCamera = Settings.SmoothCamera;
  S.GridScale = ClampInt(Settings.GridScale, 1, 100);
  S.UserPointSize = Settings.UserPointSize;
  S.LigthSourceSize = Settings.LigthSourceSize;
  S.AxisPicPos = Settings.AxisPicPos;
  S.LightingOn = Settings.SceneLighting;
  S.GLCamera1->FocalLength = Settings.CamFocalLength;
  S.Viewer->Buffer.BackgroundColor = ColorFromWindows(Settings.BackGroundColor);
  S.Viewer->Buffer.Lighting = Settings.SceneLighting;
  S.SetAntiAliasing(
      static_cast<TGLAntiAliasing>(ClampInt(Settings.AntiAliasing, 0, AntiAliasingModeCount - 1)));
  Lighting1->setChecked(Settings.SceneLighting);
  S.A4View->SmoothCamera = Settings.SmoothCamera;
  S.A4View->FrontGrid = ReadStoredBoolean(FormStorage1, QStringLiteral("FrontGrid"), true);
  S.SetGridAxis(Settings.GridAxis);
  if (Settings.GridPositionSet) S.SetGridPosition(Settings.GridPosition);
  Gridvisible1->setChecked(Settings.GridVisible);
  S.SetGridVisible(Settings.GridVisible);
  Gridshowaxis1->setChecked(Settings.GridAxisVisible);
  S.SetGridAxisVisible(Settings.GridAxisVisible);
  S.A4View->ApplyAxisTable();
  S.SetCameraDepthForScale(*S.GLCamera1, S.GLCamera1->DistanceToTarget());
  S.ChangeGridStep();
  TextureSettings_->ApplyTextureGrid();
  S.PictureRefresh = true;
  Options_->ApplyStoredBackImages();
  ViewSettings_->ApplyDisplaySettings();
}

bool TForm1::TestFaceCur() {
  if (!EditorHost().TestEnter(true, false)) return false;
  if (Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size())) return false;
  const auto Count =
      static_cast<int32_t>(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].FaceG.size());
  if (Count < 1) return false;
  Doc->FaceCur = ClampInt(Doc->FaceCur, 0, Count - 1);
  return true;
}

void TForm1::Viewtexture1Click(QObject* Sender) {
  if (!Scene3D) return;
  bool Mode;
  if (Sender == Viewtexture1) {
    Mode = Viewtexture1->isChecked();
  } else if (Sender == ToolButton76) {
    Mode = !Viewtexture1->isChecked();
    Viewtexture1->setChecked(Mode);
  } else {
    return;
  }
  // The morph preview's actors have no place in the texture view.
  if (Mode && MorphPreviewPlays()) {
    Viewtexture1->setChecked(false);
    ToolButton76->setChecked(false);
    ::Beep();
    return;
  }
  ToolButton76->setChecked(Mode);
  Scene3D->SetViewMode(Mode);
  Viewtexture1->setChecked(Scene3D->TextureEditorMode);
  if (Physics_) Physics_->SetODEVisible();
  // Forces a redraw of the main viewer.
  Scene3D->Viewer->update();
  Loop.RenewActivity();
  Loop.FrameClock.SetEnabled(true);
}

void TForm1::LeaveTextureView() {
  if (!Scene3D || !Scene3D->TextureEditorMode) return;
  Viewtexture1->setChecked(false);
  Viewtexture1Click(Viewtexture1);
}

void TForm1::Viewlines1Click() {
  if (!Scene3D) return;
  const bool TextureGridBefore = Scene3D->TextureGrid;
  Scene3D->Viewlines1Click(IsKeyDown(TStateKey::Shift));
  if (Physics_ && Physics_->PhysEdit->ViewLines != Scene3D->WireFrame)
    Physics_->PhysicsPage->SetViewLines(Scene3D->WireFrame);
  if (Scene3D->TextureGrid != TextureGridBefore) {
    const QSignalBlocker Block(extureGridVisible1);
    extureGridVisible1->setChecked(Scene3D->TextureGrid);
  }
  Loop.RenewActivity();
}

void TForm1::ShowNormalsAsLine() {
  if (!Scene3D || !EditorHost().TestEnter(true, true)) return;
  std::vector<TAffineVector> Nodes;
  NormalLineNodes(Doc->MeshA1, Doc->MeshCur, Settings.FlatShaded, Nodes);
  TGLLinesInVis& Lines = *Scene3D->DebugLines;
  Lines.ClearNodes();
  for (const TAffineVector& P : Nodes) Lines.AddNode(P);
  Lines.StructureChanged();
  Scene3D->Viewer->update();
  Loop.RenewActivity();
}

void TForm1::HideNormalLines() {
  if (!Scene3D) return;
  Scene3D->DebugLines->ClearNodes();
  Scene3D->DebugLines->StructureChanged();
  Scene3D->Viewer->update();
}

void TForm1::DrawViewportsNow() {
  if (!Scene3D || !Scene3D->A4View) return;
  for (TGLSceneViewer* V : Scene3D->A4View->Viewers) {
    if (V != nullptr && V->isVisible()) V->repaint();
  }
  Loop.RenewActivity();
}

void TForm1::UpdateTxPointsDraw() {
  if (!Scene3D) return;
  // Nobody sees them: a million selected triangles would cost seconds for nothing.
  if (!Scene3D->TextureEditorMode) {
    TextureViewStale_ = true;
    return;
  }
  TextureViewStale_ = false;
  if (!EditorHost().TestEnter(true, true)) return;
  const TMeshA& Mesh = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
  TGLPointsVis& Points = *Scene3D->TexturePointsTx;
  std::vector<TAffineVector> Positions;
  std::vector<TVector> Colors;
  // The texture's aspect belongs to the texture editor; a square texture until it exists.
  const float Aspect = TxEditor() ? TxEditor()->TxView.Aspect : 1;
  TexturePointsOfSelection(Mesh, Doc->FaceCur, Doc->TextureCur, Aspect,
                           ColorFromWindows(Settings.TxPointsSelColor),
                           ColorFromWindows(Settings.TxPointsDeSelColor), Positions, Colors);
  Points.Positions.Clear();
  Points.Colors.Clear();
  for (const TAffineVector& P : Positions) Points.Positions.Add(P);
  for (const TVector& C : Colors) Points.Colors.Add(C);
  Points.StructureChanged();
  const size_t LayerSize = Doc->TextureCur == 0 || Doc->TextureCur == 1
                               ? Mesh.Textr1[static_cast<size_t>(Doc->TextureCur)].size()
                               : 0;
  if (LayerSize > 0) Doc->Mark(TChange::RebuildCurrent);
  UpdateTxTrigs();
}

void TForm1::UpdateTxTrigs() {
  if (!Scene3D) return;
  // The points are built with the lines when the view is shown.
  if (!Scene3D->TextureEditorMode) {
    TextureViewStale_ = true;
    return;
  }
  if (!EditorHost().TestEnter(true, true)) return;
  TGLLinesVis& Lines = *Scene3D->TextureTrigLines;
  Lines.LineColor = ColorFromWindows(Settings.TxLinesColor);
  std::vector<TAffineVector> Nodes;
  TextureEdgesOfSelection(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], Doc->FaceCur,
                          Doc->TextureCur, TxEditor() ? TxEditor()->TxView.Aspect : 1, Nodes);
  Lines.ClearNodes();
  for (const TAffineVector& P : Nodes) Lines.AddNode(P);
  Lines.StructureChanged();
  Scene3D->Viewer->update();
}

void TForm1::Notrianglesfaceculling1Click() {
  if (Scene3D) Scene3D->FaceCulling = Notrianglesfaceculling1->isChecked();
}

void TForm1::Refreshsynchronization1Click() {
  SetViewersVSync(Refreshsynchronization1->isChecked());
}

// The viewers draw off screen and the window's surface shows their pictures, so the swap
// interval that counts is the window's. A surface takes it when it is made: the setting read at
// start applies from the first show (setVisible), a change while the window is on screen from
// the next start.
void TForm1::SetViewersVSync(bool On) {
  if (Scene3D) Scene3D->A4View->SetVSync(On);
  if (QWindow* Surface = windowHandle()) {
    QSurfaceFormat Format = Surface->requestedFormat();
    Format.setSwapInterval(On ? 1 : 0);
    Surface->setFormat(Format);
  }
}

void TForm1::setVisible(bool Visible) {
  if (!Visible || testAttribute(Qt::WA_WState_Created)) {
    QMainWindow::setVisible(Visible);
    return;
  }
  // The start reads the stored "Refresh synchronization" mark the other way round: unmarked,
  // the viewers wait for the vertical retrace.
  const bool On = !Refreshsynchronization1->isChecked();
  SetViewersVSync(On);
  // A window surface not made yet takes the default format when it is made.
  const QSurfaceFormat Kept = QSurfaceFormat::defaultFormat();
  QSurfaceFormat Start = Kept;
  Start.setSwapInterval(On ? 1 : 0);
  QSurfaceFormat::setDefaultFormat(Start);
  QMainWindow::setVisible(true);
  QSurfaceFormat::setDefaultFormat(Kept);
}

void TForm1::Lighting1Click() {
  if (!Scene3D) return;
  Scene3D->LightingOn = Lighting1->isChecked();
  if (!Scene3D->TextureEditorMode) Scene3D->A4View->SetLighting(Scene3D->LightingOn);
  FormStorage1.WriteStoredBoolean(QStringLiteral("SceneLighting"), Scene3D->LightingOn);
  SaveStoredValues(FormStorage1);
}

void TForm1::ToolButton124Click() {
  if (!Scene3D) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setEnabled(false);
  struct TRestore {
    TForm1* F;
    ~TRestore() {
      F->setEnabled(true);
      QApplication::restoreOverrideCursor();
    }
  } Restore{this};
  Scene3D->ToggleFourViews(ToolButton124->isChecked());
  ToolButton124->setChecked(Scene3D->A4View->FourViews);
  Loop.RenewActivity();
  Loop.FrameClock.SetEnabled(true);
  ToolButton125->setEnabled(false);
  ToolButton126->setEnabled(false);
  Scene3D->PictureRefresh = true;
}

void TForm1::ToolButton125Click() {
  if (Scene3D) Scene3D->A4View->FlipActiveView();
}

void TForm1::ToolButton126Click() {
  if (Scene3D) Scene3D->A4View->FlipActiveUp();
}

void TForm1::Gridvisible1Click() {
  if (!Scene3D) return;
  const bool V = Gridvisible1->isChecked();
  Scene3D->SetGridVisible(V);
  FormStorage1.WriteStoredBoolean(QStringLiteral("GridVisible"), V);
  SaveStoredValues(FormStorage1);
}

void TForm1::Gridaxisandsize1Click() {
  if (!Scene3D) return;
  int32_t Axis = Scene3D->GetGridAxis();
  int32_t Size = Scene3D->GridScale;
  if (!Dialogs_->AskGridAxisAndSize(this, Axis, Size)) return;
  Scene3D->SetGridAxis(Axis);
  Scene3D->GridScale = ClampInt(Size, 1, 100);
  FormStorage1.WriteStoredInteger(QStringLiteral("GridAxis"), Scene3D->GetGridAxis());
  FormStorage1.WriteStoredInteger(QStringLiteral("GridScale"), Scene3D->GridScale);
  SaveStoredValues(FormStorage1);
  Scene3D->ChangeGridStep();
}

void TForm1::Gridposition1Click() {
  if (!Scene3D) return;
  TAffineVector P = Scene3D->GLXYZGrid1->Position;
  if (!Dialogs_->AskThreeValues(this, QStringLiteral("Grid position"),
                                QStringLiteral("Enter a position"), P, -1000000, 1000000)) {
    return;
  }
  Scene3D->SetGridPosition(P);
  FormStorage1.SetValue(QStringLiteral("GridPosition"), QString::fromStdString(FormatVector(P)));
  SaveStoredValues(FormStorage1);
}

void TForm1::Gridshowaxis1Click() {
  if (!Scene3D) return;
  const bool V = Gridshowaxis1->isChecked();
  Scene3D->SetGridAxisVisible(V);
  FormStorage1.WriteStoredBoolean(QStringLiteral("GridAxisVisible"), V);
  SaveStoredValues(FormStorage1);
}

void TForm1::ShowLigthSources1Click() {
  if (!Scene3D) return;
  Scene3D->ShowLigthSources = ShowLigthSources1->isChecked();
  if (Scene3D->GLCamera1->TargetObject() != nullptr && isVisible()) {
    Scene3D->DrawLightSourcesLines(4 * Scene3D->GLCamera1->DistanceToTarget());
  }
}

void TForm1::CamerasupZ1Click() {
  if (Scene3D) Scene3D->SetCameraUpY(CamerasupZ1->isChecked());
  if (TimerPrev != nullptr) TimerPrev->start();
}

void TForm1::Setcameraposition1Click() {
  if (Scene3D) Scene3D->Setcameraposition1Click();
}

// The viewer mouse handlers are the viewport input's (main_window_viewport_input.cpp).

void TForm1::ViewportsMainUpdate(double DeltaTime, bool& Changed) {
  if (!Scene3D) return;
  TMainScene& S = *Scene3D;
  const QPoint Cursor = QCursor::pos();
  float StepX = 0, StepY = 0;
  const bool MainActive = S.A4View->ActiveViewport == 0 && S.Viewer->hasFocus();
  if (MainActive) {
    const bool Keys =
        IsKeyDown(TStateKey::Shift) || IsKeyDown(TStateKey::Ctrl) || IsKeyDown(TStateKey::Alt);
    const bool Button = IsKeyDown(TStateKey::LeftButton) || IsKeyDown(TStateKey::RightButton);
    if (!Keys && CameraMotion.OrbitArmed && Button && !S.TextureEditorMode) {
      StepX = static_cast<float>(CameraMotion.LastMouseX - Cursor.x());
      StepY = static_cast<float>(CameraMotion.LastMouseY - Cursor.y());
      if (StepX != 0 || StepY != 0) Changed = true;
    } else {
      CameraMotion.OrbitArmed = false;
    }
  }
  // While a scenario leads the camera the mouse does not turn it.
  if (MainActive && Morph_ && Morph_->MorphPreview && Morph_->MorphPreview->ScenarioPlaying() &&
      Scenario_ && Scenario_->ScenarioMovesCamera()) {
    StepX = StepY = 0;
    CameraMotion.PendingTurnX = CameraMotion.PendingTurnY = 0;
    Changed = true;
  }
  float MoveX = 0, MoveY = 0;
  const bool Turn = MainActive && TakeTurnStep(CameraMotion, StepX, StepY, DeltaTime,
                                               S.SmoothCamera, MoveX, MoveY);
  float ZoomFactor = 1;
  const bool Zoom =
      S.Viewer->hasFocus() && TakeZoomStep(CameraMotion, DeltaTime, S.SmoothCamera, ZoomFactor);
  if (S.UpdateViews(DeltaTime, MoveX, MoveY, Turn, ZoomFactor, Zoom)) Changed = true;
}
