// The view settings commands (anti-aliasing, frame-rate limit, camera smoothing, focal length,
// light-source marker size) and the display sizes and colours of the model and texture editors.
// Each command asks for one value, applies it and stores it at once; the options window calls
// the same apply routines.

#include <QAction>
#include <QColor>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>

#include "app/data_paths.h"
#include "app/main_loop.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_manager.h"
#include "app/view_settings.h"
#include "common/core_routines.h"
#include "common/ui/color_pick.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/point_markers.h"
#include "skeleton/ui/bone_display_controller.h"
#include "texture/ui/texture_settings_controller.h"

namespace {

enum class TDisplayValue : uint8_t {
  EditorPointsSize,
  EditorTrigsSize,
  TexturePointsSize,
  TxLinesWidth,
  TxRamkaSize,
  PickDistance,
  EditorSelPointsColor,
  EditorDeSelPointsColor,
  EditorLinesColor,
  TxPointsSelColor,
  TxPointsDeselColor,
  TxLinesColor,
  TxRamkaColor,
  BackGroundColor
};

enum class TDialogKind : uint8_t { Integer, Single, Colour };

struct TDisplayCommand {
  TDisplayValue Value;
  TDialogKind Dialog;
  const char* Caption;
  const char* Prompt;
  const char* Key;
};

// The size and colour commands, by the item's tag.
constexpr std::array<TDisplayCommand, 14> DisplayCommands{{
    {TDisplayValue::EditorPointsSize, TDialogKind::Integer, "Points size",
     "Input value:", "EditorPointsSize"},
    {TDisplayValue::EditorTrigsSize, TDialogKind::Integer, "Lines width",
     "Input value:", "EditorTrigsSize"},
    {TDisplayValue::TexturePointsSize, TDialogKind::Integer, "Texture points size",
     "Input value:", "TexturePointsSize"},
    {TDisplayValue::TxLinesWidth, TDialogKind::Integer, "Texture lines width",
     "Input value:", "TxLinesWidth"},
    {TDisplayValue::TxRamkaSize, TDialogKind::Single, "Texture rect size", "Enter a new size",
     "TxRamkaSize"},
    {TDisplayValue::PickDistance, TDialogKind::Single, "Point selection size", "Enter a new size",
     "MinDistancePointSelection"},
    {TDisplayValue::EditorSelPointsColor, TDialogKind::Colour, "", "", "EditorSelPointsColor"},
    {TDisplayValue::EditorDeSelPointsColor, TDialogKind::Colour, "", "", "EditorDeSelPointsColor"},
    {TDisplayValue::EditorLinesColor, TDialogKind::Colour, "", "", "EditorLinesColor"},
    {TDisplayValue::TxPointsSelColor, TDialogKind::Colour, "", "", "TxPointsSelColor"},
    {TDisplayValue::TxPointsDeselColor, TDialogKind::Colour, "", "", "TxPointsDeselColor"},
    {TDisplayValue::TxLinesColor, TDialogKind::Colour, "", "", "TxLinesColor"},
    {TDisplayValue::TxRamkaColor, TDialogKind::Colour, "", "", "TxRamkaColor"},
    {TDisplayValue::BackGroundColor, TDialogKind::Colour, "", "", "BackGroundColor"},
}};

// Steps a calculator edit by the wheel instead of its own one-step-per-event stepping.
class TCalcEditWheelFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Wheel) return false;
    auto* Box = qobject_cast<QDoubleSpinBox*>(Watched);
    if (Box == nullptr) return false;
    const auto* Wheel = static_cast<QWheelEvent*>(Event);
    // Some systems turn a Shift-held wheel into a horizontal one.
    const QPoint Angle = Wheel->angleDelta();
    const int32_t Delta = Angle.y() != 0 ? Angle.y() : Angle.x();
    if (const std::optional<double> Step = CalcEditWheelDelta(
            FThrottle, WheelClockNow(), Delta, ShiftStateFromQt(Wheel->modifiers(), Qt::NoButton)))
      Box->setValue(Box->value() + *Step);
    return true;
  }

 private:
  TWheelThrottle FThrottle;
};

}  // namespace

void TForm1::RxCalcEdit1MouseWheel(QDoubleSpinBox* Edit) {
  if (Edit == nullptr) return;
  Edit->installEventFilter(new TCalcEditWheelFilter(Edit));
}

void TForm1::BuildViewSettingsMenus() {
  const auto Item = [this](QMenu* Menu, QAction*& A, const char* Name, const char* Caption) {
    A = Menu->addAction(QString::fromUtf8(Caption));
    A->setObjectName(QString::fromUtf8(Name));
  };
  Options1->addSeparator();
  Item(Options1, AntiAliasing2, "AntiAliasing2", "AntiAliasing");
  Item(Options1, SetMaxFPS1, "SetMaxFPS1", "Set Max FPS");
  Item(Options1, SmoothCamera1, "SmoothCamera1", "Smooth Camera");
  Item(Options1, FocalLength1, "FocalLength1", "Focal length");
  Item(Options1, Lightsourcesize1, "Lightsourcesize1", "Light source size");
  for (QAction* A : {AntiAliasing2, SetMaxFPS1, SmoothCamera1}) A->setVisible(false);
  const auto Run = [this](QAction* A, void (TForm1::*Handler)()) {
    connect(A, &QAction::triggered, this,
            [this, Handler] { Runner->Run([this, Handler] { (this->*Handler)(); }); });
  };
  Run(AntiAliasing2, &TForm1::AntiAliasing2Click);
  Run(SetMaxFPS1, &TForm1::SetMaxFPS1Click);
  Run(SmoothCamera1, &TForm1::SmoothCamera1Click);
  Run(FocalLength1, &TForm1::FocalLength1Click);
  Run(Lightsourcesize1, &TForm1::Lightsourcesize1Click);

  Pointsvisible1 = Edit1->addAction(QStringLiteral("Points visible"));
  Pointsvisible1->setObjectName(QStringLiteral("Pointsvisible1"));
  Pointsvisible1->setCheckable(true);
  Pointsvisible1->setChecked(true);
  Pointsvisible1->setShortcut(QKeySequence(Qt::Key_F6));
  Run(Pointsvisible1, &TForm1::Pointsvisible1Click);

  Modeleditor1 = Options1->addMenu(QStringLiteral("Model editor"));
  Modeleditor1->menuAction()->setObjectName(QStringLiteral("Modeleditor1"));
  Modeleditor1->menuAction()->setVisible(false);
  Item(Modeleditor1, Pointssize1, "Pointssize1", "Points size ...");
  Item(Modeleditor1, Linessize1, "Linessize1", "Lines size ...");
  Item(Modeleditor1, Modeleditorselectedpointscolors1, "Modeleditorselectedpointscolors1",
       "Points selected colors ...");
  Item(Modeleditor1, Modeleditordeselectedpointscolors1, "Modeleditordeselectedpointscolors1",
       "Points deselected colors ...");
  Item(Modeleditor1, Modeleditorlinescolors1, "Modeleditorlinescolors1", "Lines colors ...");
  // Options > "Texture editor points", made with the texture grid settings.
  QMenu* extureeditor1 = TextureSettings_->extureeditor1;
  extureeditor1->addSeparator();
  Item(extureeditor1, exturepointssize1, "exturepointssize1", "Points size ...");
  Item(extureeditor1, exturelinessize1, "exturelinessize1", "Lines size ...");
  Item(extureeditor1, exturerectsize1, "exturerectsize1", "Rect lines size ...");
  Item(extureeditor1, Pointscolor1, "Pointscolor1", "Points selected color ...");
  Item(extureeditor1, Deselectedcolor1, "Deselectedcolor1", "Points deselected color ...");
  Item(extureeditor1, Linescolor1, "Linescolor1", "Lines color ...");
  Item(extureeditor1, Texturerectcolor1, "Texturerectcolor1", "Rect lines color ...");
  Item(Options1, Pointselectionsize1, "Pointselectionsize1", "Point selection size ...");
  Item(Options1, Backgroundcolor1, "Backgroundcolor1", "Background Color ...");
  Pointselectionsize1->setVisible(false);
  Backgroundcolor1->setVisible(false);

  const std::array<QAction*, 14> Items{Pointssize1,
                                       Linessize1,
                                       exturepointssize1,
                                       exturelinessize1,
                                       exturerectsize1,
                                       Pointselectionsize1,
                                       Modeleditorselectedpointscolors1,
                                       Modeleditordeselectedpointscolors1,
                                       Modeleditorlinescolors1,
                                       Pointscolor1,
                                       Deselectedcolor1,
                                       Linescolor1,
                                       Texturerectcolor1,
                                       Backgroundcolor1};
  for (size_t I = 0; I < Items.size(); ++I) {
    QAction* A = Items[I];
    A->setData(static_cast<int>(I));
    connect(A, &QAction::triggered, this,
            [this, A] { Runner->Run([this, A] { DisplaySetting1Click(A); }); });
  }
}

void TForm1::StoreSettingNow(const char* Key, const QString& Value) {
  FormStorage1.SetValue(QString::fromUtf8(Key), Value);
  EnsureUserDataFolder();
  FormStorage1.Save();
}

// ---- The view settings commands ----

void TForm1::AntiAliasing2Click() {
  std::string Items;
  for (const char* Name : AntiAliasingNames) Items += std::string(Name) + "\n";
  int32_t Index = ClampInt(Settings.AntiAliasing, 0, AntiAliasingModeCount - 1);
  if (!InputQueryComboIndex("AntiAliasing", "Select AntiAliasing type", Items, Index)) return;
  ApplyAntiAliasing(Index);
  StoreSettingNow("AntiAliasing1", QString::number(Settings.AntiAliasing));
}

void TForm1::SetMaxFPS1Click() {
  float Value = Settings.MaxFPS;
  if (!InputQuerySingle("Max FPS", "Enter maximum value for FPS ( [60..100000], Default = 200 )",
                        Value, MaxFPSLow, MaxFPSHigh, 1))
    return;
  ApplyMaxFPS(Value);
  StoreSettingNow("MaxFPSValue1", QString::number(static_cast<double>(Settings.MaxFPS)));
}

void TForm1::SmoothCamera1Click() {
  float Value = Settings.SmoothCamera;
  if (!InputQuerySingle("Smooth Camera", "Enter a smooth camera level ( 1..10000, Default = 10 )",
                        Value, 1, 10000, 1))
    return;
  ApplySmoothCamera(Value);
  StoreSettingNow("SmoothCamera1", QString::number(static_cast<double>(Settings.SmoothCamera)));
}

void TForm1::FocalLength1Click() {
  float Value = Settings.CamFocalLength;
  if (!InputQuerySingle("Ligth Source Size", "Enter a new size.", Value, -1000000, 1000000, 1))
    return;
  // Zero or a negative focal length leaves nothing to see and nothing to pick.
  if (!ApplyFocalLength(Value)) {
    Beep();
    SetStatusText(3, QStringLiteral("The focal length must be greater than 0."));
    return;
  }
  StoreSettingNow("CamFocalLength", QString::number(static_cast<double>(Value)));
}

void TForm1::Lightsourcesize1Click() {
  float Value = Settings.LigthSourceSize;
  if (!InputQuerySingle("Ligth Source Size", "Enter a new size", Value, -1000000, 1000000, 1))
    return;
  ApplyLigthSourceSize(Value);
  StoreSettingNow("LigthSourceSize", QString::number(static_cast<double>(Value)));
}

void TForm1::Pointsvisible1Click() {
  // The item keeps its check; the bones being posed keep the markers hidden.
  if (GLPoints01 && !BoneDisplay_->isSkelAnimEnabledAnimationEditor())
    GLPoints01->Visible = Pointsvisible1->isChecked();
  if (Scene3D) Scene3D->Viewer->update();
  Loop.RenewActivity();
}

void TForm1::ApplyAntiAliasing(int32_t Index) {
  Settings.AntiAliasing = ClampInt(Index, 0, AntiAliasingModeCount - 1);
  // Viewers whose sample count changes are made again, with their scene and cameras.
  if (Scene3D) Scene3D->SetAntiAliasing(static_cast<TGLAntiAliasing>(Settings.AntiAliasing));
}

void TForm1::ApplyMaxFPS(float Value) {
  Settings.MaxFPS = std::clamp(Value, MaxFPSLow, MaxFPSHigh);
  Loop.FrameClock.SetMinDeltaTime(Settings.MinDeltaTime());
}

void TForm1::ApplySmoothCamera(float Value) {
  Settings.SmoothCamera = std::clamp(Value, 1.0f, 10000.0f);
  if (!Scene3D) return;
  Scene3D->SmoothCamera = Settings.SmoothCamera;
  if (Scene3D->A4View) Scene3D->A4View->SmoothCamera = Settings.SmoothCamera;
}

bool TForm1::ApplyFocalLength(float Value) {
  if (!FocalLengthValid(Value)) return false;
  Settings.CamFocalLength = Value;
  if (Scene3D && !Scene3D->TextureEditorMode) {
    Scene3D->GLCamera1->FocalLength = Value;
    Scene3D->Viewer->update();
  }
  return true;
}

void TForm1::ApplyLigthSourceSize(float Value) {
  Settings.LigthSourceSize = Value;
  if (!Scene3D) return;
  Scene3D->LigthSourceSize = Value;
  Scene3D->DrawLightSourcesLines(4 * Scene3D->GLCamera1->DistanceToTarget());
  Scene3D->Viewer->update();
}

// ---- Display sizes and colours ----

void TForm1::DisplaySetting1Click(QAction* Item) {
  const int Tag = Item != nullptr ? Item->data().toInt() : -1;
  if (Tag < 0 || Tag >= static_cast<int>(DisplayCommands.size())) return;
  const TDisplayCommand& C = DisplayCommands[static_cast<size_t>(Tag)];
  using V = TDisplayValue;
  const auto Size = [this](V Value) -> float& {
    switch (Value) {
      case V::EditorPointsSize:
        return Settings.EditorPointsSize;
      case V::EditorTrigsSize:
        return Settings.EditorTrigsSize;
      case V::TexturePointsSize:
        return Settings.TexturePointsSize;
      case V::TxLinesWidth:
        return Settings.TxLinesWidth;
      case V::TxRamkaSize:
        return Settings.TxRamkaSize;
      default:
        return Settings.MinDistancePointSelection;
    }
  };
  const auto Colour = [this](V Value) -> int32_t& {
    switch (Value) {
      case V::EditorSelPointsColor:
        return Settings.EditorSelPointsColor;
      case V::EditorDeSelPointsColor:
        return Settings.EditorDeSelPointsColor;
      case V::EditorLinesColor:
        return Settings.EditorLinesColor;
      case V::TxPointsSelColor:
        return Settings.TxPointsSelColor;
      case V::TxPointsDeselColor:
        return Settings.TxPointsDeSelColor;
      case V::TxLinesColor:
        return Settings.TxLinesColor;
      case V::TxRamkaColor:
        return Settings.TxRamkaColor;
      default:
        return Settings.BackGroundColor;
    }
  };
  float NewSize = 0;
  int32_t NewColour = 0;
  switch (C.Dialog) {
    case TDialogKind::Integer: {
      int32_t Value = ClampInt(RoundToInt(Size(C.Value)), 1, 10000);
      if (!InputQueryInteger(C.Caption, C.Prompt, Value, 1, 10000)) return;
      NewSize = static_cast<float>(Value);
      break;
    }
    case TDialogKind::Single: {
      float Value = Size(C.Value);
      if (!InputQuerySingle(C.Caption, C.Prompt, Value, -1000000, 1000000, 1)) return;
      NewSize = Value;
      break;
    }
    case TDialogKind::Colour: {
      QColor Picked = QColorOfWindows(Colour(C.Value));
      if (!PickColor(this, Picked)) return;
      NewColour = WindowsOfQColor(Picked);
      break;
    }
  }
  switch (C.Value) {
    case V::EditorPointsSize:
      ApplyEditorPointsSize(NewSize);
      break;
    case V::EditorTrigsSize:
      ApplyEditorTrigsSize(NewSize);
      break;
    case V::TexturePointsSize:
      ApplyTexturePointsSize(NewSize);
      break;
    case V::TxLinesWidth:
      ApplyTxLinesWidth(NewSize);
      break;
    case V::TxRamkaSize:
      ApplyTxRamkaSize(NewSize);
      break;
    case V::PickDistance:
      ApplyPickDistance(NewSize);
      break;
    case V::EditorSelPointsColor:
      ApplyEditorSelPointsColor(NewColour);
      break;
    case V::EditorDeSelPointsColor:
      ApplyEditorDeSelPointsColor(NewColour);
      break;
    case V::EditorLinesColor:
      ApplyEditorLinesColor(NewColour);
      break;
    case V::TxPointsSelColor:
      ApplyTxPointsSelColor(NewColour);
      break;
    case V::TxPointsDeselColor:
      ApplyTxPointsDeselColor(NewColour);
      break;
    case V::TxLinesColor:
      ApplyTxLinesColor(NewColour);
      break;
    case V::TxRamkaColor:
      ApplyTxRamkaColor(NewColour);
      break;
    case V::BackGroundColor:
      ApplyBackGroundColor(NewColour);
      break;
  }
  StoreSettingNow(C.Key, C.Dialog == TDialogKind::Colour
                             ? QString::number(Colour(C.Value))
                             : QString::number(static_cast<double>(Size(C.Value))));
  Loop.RenewActivity();
}

void TForm1::ApplyEditorPointsSize(float Value) {
  Settings.EditorPointsSize = Value;
  if (GLPoints01) GLPoints01->Size = Value;
}

void TForm1::ApplyEditorTrigsSize(float Value) {
  Settings.EditorTrigsSize = Value;
  if (GLLinesTrigs) {
    GLLinesTrigs->LineWidth = Value;
    GLLinesTrigs->StructureChanged();
  }
}

void TForm1::ApplyEditorLinesColor(int32_t Color) {
  Settings.EditorLinesColor = Color;
  if (GLLinesTrigs) {
    GLLinesTrigs->LineColor = ColorFromWindows(Color);
    GLLinesTrigs->StructureChanged();
  }
}

void TForm1::ApplyEditorSelPointsColor(int32_t Color) {
  Settings.EditorSelPointsColor = Color;
  PointMarkerColors.Selected = ColorFromWindows(Color);
  // Every marker shows the new colour at once.
  Doc->Mark(TChange::RedrawPoints);
}

void TForm1::ApplyEditorDeSelPointsColor(int32_t Color) {
  Settings.EditorDeSelPointsColor = Color;
  PointMarkerColors.Plain = ColorFromWindows(Color);
  Doc->Mark(TChange::RedrawPoints);
}

void TForm1::ApplyTexturePointsSize(float Value) {
  Settings.TexturePointsSize = Value;
  if (Scene3D) Scene3D->TexturePointsTx->Size = Value;
}

void TForm1::ApplyTxLinesWidth(float Value) {
  Settings.TxLinesWidth = Value;
  if (Scene3D) {
    Scene3D->TextureTrigLines->LineWidth = Value;
    Scene3D->TextureTrigLines->StructureChanged();
  }
}

void TForm1::ApplyTxLinesColor(int32_t Color) {
  Settings.TxLinesColor = Color;
  if (Scene3D) Scene3D->TextureTrigLines->LineColor = ColorFromWindows(Color);
  Doc->Mark(TChange::RedrawTexTriangles);
}

void TForm1::ApplyTxRamkaSize(float Value) {
  Settings.TxRamkaSize = Value;
  if (Scene3D) {
    Scene3D->LinesTxRamka1->LineWidth = Value;
    Scene3D->LinesTxRamka1->StructureChanged();
  }
}

void TForm1::ApplyTxRamkaColor(int32_t Color) {
  if (!Scene3D) {
    Settings.TxRamkaColor = Color;
    return;
  }
  TGLLinesVis& Frame = *Scene3D->LinesTxRamka1;
  Frame.LineColor = ColorFromWindows(Color);
  Frame.StructureChanged();
  // The colour kept is the one the frame shows.
  Settings.TxRamkaColor = ColorToWindows(Frame.LineColor);
}

void TForm1::ApplyTxPointsSelColor(int32_t Color) {
  Settings.TxPointsSelColor = Color;
  Doc->Mark(TChange::RedrawTexPoints);
}

void TForm1::ApplyTxPointsDeselColor(int32_t Color) {
  Settings.TxPointsDeSelColor = Color;
  Doc->Mark(TChange::RedrawTexPoints);
}

void TForm1::ApplyBackGroundColor(int32_t Color) {
  Settings.BackGroundColor = Color;
  if (!Scene3D) return;
  const TVector C = ColorFromWindows(Color);
  Scene3D->Viewer->Buffer.BackgroundColor = C;
  if (Scene3D->A4View) Scene3D->A4View->SetBackgroundColor(C);
  Scene3D->Viewer->update();
}

void TForm1::ApplyPickDistance(float Value) {
  Settings.MinDistancePointSelection = Value;
}

void TForm1::ApplyDisplaySettings() {
  ApplyEditorPointsSize(Settings.EditorPointsSize);
  ApplyEditorTrigsSize(Settings.EditorTrigsSize);
  ApplyEditorLinesColor(Settings.EditorLinesColor);
  PointMarkerColors.Selected = ColorFromWindows(Settings.EditorSelPointsColor);
  PointMarkerColors.Plain = ColorFromWindows(Settings.EditorDeSelPointsColor);
  ApplyTexturePointsSize(Settings.TexturePointsSize);
  ApplyTxLinesWidth(Settings.TxLinesWidth);
  ApplyTxRamkaSize(Settings.TxRamkaSize);
  ApplyTxRamkaColor(Settings.TxRamkaColor);
  // A focal length of 0 or less from an edited settings file falls back to the default.
  if (!ApplyFocalLength(Settings.CamFocalLength)) ApplyFocalLength(50);
}
