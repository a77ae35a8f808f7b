// The main window's viewports: the scene and viewers in the viewport panel, their vertical
// sync, the first show's view settings and the viewport part of the per-frame update.
#include <QAction>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <QWindow>

#include "app/data_paths.h"
#include "app/key_state.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_host.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/morph_preview.h"
#include "app/ui/options_controller.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_input_controller.h"
#include "common/core_routines.h"
#include "model/model_state.h"
#include "morph/ui/morph_controller.h"
#include "morph/ui/scenario_controller.h"
#include "texture/ui/light_scheme_window.h"
#include "texture/ui/light_schemes_controller.h"
#include "texture/ui/texture_settings_controller.h"

namespace {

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

void TForm1::CreateViewports() {
  Scene3D = std::make_unique<TMainScene>(Panel30, Doc->GLMaterialLibrary,
                                         std::make_unique<TWindowSceneQueries>(*this, *Dialogs_));
  Scene3D->WorkPoint = &Doc->WorkPoint;
  TMainScene& S = *Scene3D;
  connect(&S, &TMainScene::StatusTextRequested, this,
          [this](int Panel, const QString& Text) { SetStatusText(Panel, Text); });
  connect(&S, &TMainScene::ActivityRenewed, this, [this] { EditorHost().KeepFramesRunning(); });
  // The texture view shows its points and lines as the model is now.
  connect(&S, &TMainScene::ViewModeChanged, this,
          [this](bool TextureView) { ViewMenu_->TextureViewSwitched(TextureView); });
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
  ViewMenu_->Lighting1->setChecked(Settings.SceneLighting);
  S.A4View->SmoothCamera = Settings.SmoothCamera;
  S.A4View->FrontGrid = ReadStoredBoolean(FormStorage1, QStringLiteral("FrontGrid"), true);
  S.SetGridAxis(Settings.GridAxis);
  if (Settings.GridPositionSet) S.SetGridPosition(Settings.GridPosition);
  ViewMenu_->Gridvisible1->setChecked(Settings.GridVisible);
  S.SetGridVisible(Settings.GridVisible);
  ViewMenu_->Gridshowaxis1->setChecked(Settings.GridAxisVisible);
  S.SetGridAxisVisible(Settings.GridAxisVisible);
  S.A4View->ApplyAxisTable();
  S.SetCameraDepthForScale(*S.GLCamera1, S.GLCamera1->DistanceToTarget());
  S.ChangeGridStep();
  TextureSettings_->ApplyTextureGrid();
  S.PictureRefresh = true;
  Options_->ApplyStoredBackImages();
  ViewSettings_->ApplyDisplaySettings();
}

void TForm1::DrawViewportsNow() {
  if (!Scene3D || !Scene3D->A4View) return;
  for (TGLSceneViewer* V : Scene3D->A4View->Viewers) {
    if (V != nullptr && V->isVisible()) V->repaint();
  }
  Loop.RenewActivity();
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
  const bool On = !ViewMenu_->Refreshsynchronization1->isChecked();
  SetViewersVSync(On);
  // A window surface not made yet takes the default format when it is made.
  const QSurfaceFormat Kept = QSurfaceFormat::defaultFormat();
  QSurfaceFormat Start = Kept;
  Start.setSwapInterval(On ? 1 : 0);
  QSurfaceFormat::setDefaultFormat(Start);
  QMainWindow::setVisible(true);
  QSurfaceFormat::setDefaultFormat(Kept);
}

// The viewer mouse handlers are the viewport input's (main_window_viewport_input.cpp).

void TForm1::ViewportsMainUpdate(double DeltaTime, QPoint Cursor, bool& Changed) {
  if (!Scene3D) return;
  TMainScene& S = *Scene3D;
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
