// The view settings commands (anti-aliasing, frame-rate limit, camera smoothing, focal length,
// light-source marker size) and the display sizes and colours of the model and texture editors.
// Each command asks for one value, applies it and stores it at once; the options window calls
// the same apply routines.

#include "app/ui/view_settings_controller.h"

#include <QAction>
#include <QColor>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QWheelEvent>
#include <array>

#include "app/data_paths.h"
#include "app/main_loop.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "app/ui/window_services.h"
#include "app/view_settings.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "common/ui/color_pick.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/point_markers.h"

namespace {

// Names the setting a table row is about. DisplaySetting1Click uses it to find the settings field
// and the apply routine, so a new value needs a case in those switches: the two field lookups have
// a default that would quietly return another field.
enum class TViewSettingsValue : uint8_t {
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

// Selects the input window and its limits: Integer takes whole numbers from 1 to 10000, Single
// takes fractions from -1000000 to 1000000, and Colour opens the colour picker.
enum class TViewSettingsDialog : uint8_t { Integer, Single, Colour };

// Key is the name the value is stored under, so changing it would leave values saved earlier
// unread. It can differ from the enum name, as with PickDistance and "MinDistancePointSelection".
// Colour rows leave Caption and Prompt empty because the picker is given neither.
struct TViewSettingsCommand {
  TViewSettingsValue Value;
  TViewSettingsDialog Dialog;
  const char* Caption;
  const char* Prompt;
  const char* Key;
};

// The size and colour commands, by the item's tag.
constexpr std::array<TViewSettingsCommand, 14> ViewSettingsDisplayCommands{{
    {TViewSettingsValue::EditorPointsSize, TViewSettingsDialog::Integer, "Points size",
     "Input value:", "EditorPointsSize"},
    {TViewSettingsValue::EditorTrigsSize, TViewSettingsDialog::Integer, "Lines width",
     "Input value:", "EditorTrigsSize"},
    {TViewSettingsValue::TexturePointsSize, TViewSettingsDialog::Integer, "Texture points size",
     "Input value:", "TexturePointsSize"},
    {TViewSettingsValue::TxLinesWidth, TViewSettingsDialog::Integer, "Texture lines width",
     "Input value:", "TxLinesWidth"},
    {TViewSettingsValue::TxRamkaSize, TViewSettingsDialog::Single, "Texture rect size",
     "Enter a new size", "TxRamkaSize"},
    {TViewSettingsValue::PickDistance, TViewSettingsDialog::Single, "Point selection size",
     "Enter a new size", "MinDistancePointSelection"},
    {TViewSettingsValue::EditorSelPointsColor, TViewSettingsDialog::Colour, "", "",
     "EditorSelPointsColor"},
    {TViewSettingsValue::EditorDeSelPointsColor, TViewSettingsDialog::Colour, "", "",
     "EditorDeSelPointsColor"},
    {TViewSettingsValue::EditorLinesColor, TViewSettingsDialog::Colour, "", "", "EditorLinesColor"},
    {TViewSettingsValue::TxPointsSelColor, TViewSettingsDialog::Colour, "", "", "TxPointsSelColor"},
    {TViewSettingsValue::TxPointsDeselColor, TViewSettingsDialog::Colour, "", "",
     "TxPointsDeselColor"},
    {TViewSettingsValue::TxLinesColor, TViewSettingsDialog::Colour, "", "", "TxLinesColor"},
    {TViewSettingsValue::TxRamkaColor, TViewSettingsDialog::Colour, "", "", "TxRamkaColor"},
    {TViewSettingsValue::BackGroundColor, TViewSettingsDialog::Colour, "", "", "BackGroundColor"},
}};

// Steps a calculator edit by the wheel instead of its own one-step-per-event stepping.
class TViewSettingsWheelFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning true keeps an event from the box, false lets it through. Only wheel events on a
  // QDoubleSpinBox are taken.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Wheel) return false;
    auto* Box = qobject_cast<QDoubleSpinBox*>(Watched);
    if (Box == nullptr) return false;
    const auto* Wheel = static_cast<QWheelEvent*>(Event);
    // Some systems turn a Shift-held wheel into a horizontal one.
    const QPoint Angle = Wheel->angleDelta();
    // The vertical angle wins and the horizontal one is used only when it is 0: an angle of (0,
    // -120) gives -120, and (120, 0) from a Shift-held wheel gives 120.
    const int32_t Delta = Angle.y() != 0 ? Angle.y() : Angle.x();
    // No step may be due yet, as the throttle decides from the time, the delta and the modifier
    // keys; the value then stays. Otherwise the step is added: 5 with a step of -0.5 becomes 4.5.
    // setValue keeps the result within the box's range.
    if (const std::optional<double> Step = CalcEditWheelDelta(
            FThrottle, WheelClockNow(), Delta, ShiftStateFromQt(Wheel->modifiers(), Qt::NoButton)))
      Box->setValue(Box->value() + *Step);
    // Swallowed even when no step was due, or the box would add its own step to the throttled
    // ones.
    return true;
  }

 private:
  // Keeps its state between events. Each filter has its own, so turning the wheel over one edit
  // does not hold back another.
  TWheelThrottle FThrottle;
};

}  // namespace

// Creates the items, then gives the fourteen size and colour items a tag and one common handler.
// The commands with their own handler are connected through Run instead.
TViewSettingsController::TViewSettingsController(TWindowServices& Services, QMenu* Options1,
                                                 QMenu* Edit1, QMenu* TextureEditorPoints)
    : Services_(Services) {
  // A is a reference to the member pointer, so the call both creates the item and stores it. It
  // connects nothing; that happens through Run or the loop at the end.
  const auto Item = [](QMenu* Menu, QAction*& A, const char* Name, const char* Caption) {
    A = Menu->addAction(QString::fromUtf8(Caption));
    A->setObjectName(QString::fromUtf8(Name));
  };
  Options1->addSeparator();
  Item(Options1, AntiAliasing2, "AntiAliasing2", "AntiAliasing");
  Item(Options1, SetMaxFPS1, "SetMaxFPS1", "Set Max FPS");
  Item(Options1, SmoothCamera1, "SmoothCamera1", "Smooth Camera");
  Item(Options1, FocalLength1, "FocalLength1", "Focal length");
  Item(Options1, Lightsourcesize1, "Lightsourcesize1", "Light source size");
  // Kept out of the menu, yet created and connected like the others.
  for (QAction* A : {AntiAliasing2, SetMaxFPS1, SmoothCamera1}) A->setVisible(false);
  const auto Run = [this](QAction* A, void (TViewSettingsController::*Handler)()) {
    connect(A, &QAction::triggered, this,
            [this, Handler] { Services_.Runner().Run([this, Handler] { (this->*Handler)(); }); });
  };
  Run(AntiAliasing2, &TViewSettingsController::AntiAliasing2Click);
  Run(SetMaxFPS1, &TViewSettingsController::SetMaxFPS1Click);
  Run(SmoothCamera1, &TViewSettingsController::SmoothCamera1Click);
  Run(FocalLength1, &TViewSettingsController::FocalLength1Click);
  Run(Lightsourcesize1, &TViewSettingsController::Lightsourcesize1Click);

  Pointsvisible1 = Edit1->addAction(QStringLiteral("Points visible"));
  Pointsvisible1->setObjectName(QStringLiteral("Pointsvisible1"));
  Pointsvisible1->setCheckable(true);
  // This check is the only record of the choice: PointsVisible reads it directly.
  Pointsvisible1->setChecked(true);
  Pointsvisible1->setShortcut(QKeySequence(Qt::Key_F6));
  Run(Pointsvisible1, &TViewSettingsController::Pointsvisible1Click);

  Modeleditor1 = Options1->addMenu(QStringLiteral("Model editor"));
  Modeleditor1->menuAction()->setObjectName(QStringLiteral("Modeleditor1"));
  // Hides the submenu as a whole. Its items still take their places in the tag array below.
  Modeleditor1->menuAction()->setVisible(false);
  Item(Modeleditor1, Pointssize1, "Pointssize1", "Points size ...");
  Item(Modeleditor1, Linessize1, "Linessize1", "Lines size ...");
  Item(Modeleditor1, Modeleditorselectedpointscolors1, "Modeleditorselectedpointscolors1",
       "Points selected colors ...");
  Item(Modeleditor1, Modeleditordeselectedpointscolors1, "Modeleditordeselectedpointscolors1",
       "Points deselected colors ...");
  Item(Modeleditor1, Modeleditorlinescolors1, "Modeleditorlinescolors1", "Lines colors ...");
  TextureEditorPoints->addSeparator();
  Item(TextureEditorPoints, exturepointssize1, "exturepointssize1", "Points size ...");
  Item(TextureEditorPoints, exturelinessize1, "exturelinessize1", "Lines size ...");
  Item(TextureEditorPoints, exturerectsize1, "exturerectsize1", "Rect lines size ...");
  Item(TextureEditorPoints, Pointscolor1, "Pointscolor1", "Points selected color ...");
  Item(TextureEditorPoints, Deselectedcolor1, "Deselectedcolor1", "Points deselected color ...");
  Item(TextureEditorPoints, Linescolor1, "Linescolor1", "Lines color ...");
  Item(TextureEditorPoints, Texturerectcolor1, "Texturerectcolor1", "Rect lines color ...");
  Item(Options1, Pointselectionsize1, "Pointselectionsize1", "Point selection size ...");
  Item(Options1, Backgroundcolor1, "Backgroundcolor1", "Background Color ...");
  Pointselectionsize1->setVisible(false);
  Backgroundcolor1->setVisible(false);

  // The order must match the rows of ViewSettingsDisplayCommands, because the position becomes the
  // tag. It is not the order in the menus: exturerectsize1 stands at index 4 and so gets row 4,
  // TxRamkaSize. Swapping two entries here would make an item edit another setting.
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
    // DisplaySetting1Click reads this number back to find the row.
    A->setData(static_cast<int>(I));
    connect(A, &QAction::triggered, this,
            [this, A] { Services_.Runner().Run([this, A] { DisplaySetting1Click(A); }); });
  }
}

TViewSettingsController::~TViewSettingsController() = default;

void TViewSettingsController::RxCalcEdit1MouseWheel(QDoubleSpinBox* Edit) {
  if (Edit == nullptr) return;
  // The edit is the filter's parent, so the filter is deleted with it. Calling this twice for one
  // edit does not double the steps: Qt asks the newest filter first, and that one swallows the
  // wheel.
  Edit->installEventFilter(new TViewSettingsWheelFilter(Edit));
}

// False while the item does not exist.
bool TViewSettingsController::PointsVisible() const {
  return Pointsvisible1 != nullptr && Pointsvisible1->isChecked();
}

// Writes the whole storage at once, so a setting is not lost if the program ends badly. The
// commands call it after the apply routine, which leaves a cancelled or refused value unsaved.
void TViewSettingsController::StoreSettingNow(const char* Key, const QString& Value) {
  Services_.Storage().SetValue(QString::fromUtf8(Key), Value);
  EnsureUserDataFolder();
  Services_.Storage().Save();
}

// ---- The view settings commands ----

void TViewSettingsController::AntiAliasing2Click() {
  TShellSettings& S = Services_.Settings();
  std::string Items;
  // The list window takes one text with a line for each name. The line number is the mode, so the
  // order of AntiAliasingNames must follow the modes.
  for (const char* Name : AntiAliasingNames) Items += std::string(Name) + "\n";
  // A stored mode outside the list, say -1, opens the window on the first entry.
  int32_t Index = ClampInt(S.AntiAliasing, 0, AntiAliasingModeCount - 1);
  if (!Services_.Host().InputQueryComboIndex("AntiAliasing", "Select AntiAliasing type", Items,
                                             Index))
    return;
  ApplyAntiAliasing(Index);
  // Takes the mode from the settings, where ApplyAntiAliasing has put the clamped one.
  StoreSettingNow("AntiAliasing1", QString::number(S.AntiAliasing));
}

void TViewSettingsController::SetMaxFPS1Click() {
  TShellSettings& S = Services_.Settings();
  float Value = S.MaxFPS;
  if (!Services_.Host().InputQuerySingle(
          "Max FPS", "Enter maximum value for FPS ( [60..100000], Default = 200 )", Value,
          MaxFPSLow, MaxFPSHigh, 1))
    return;
  ApplyMaxFPS(Value);
  // Stores the clamped rate from the settings, not the number typed.
  StoreSettingNow("MaxFPSValue1", StoredSingleText(S.MaxFPS));
}

void TViewSettingsController::SmoothCamera1Click() {
  TShellSettings& S = Services_.Settings();
  // The window's limits are the same 1..10000 that ApplySmoothCamera enforces again for its other
  // callers.
  float Value = S.SmoothCamera;
  if (!Services_.Host().InputQuerySingle("Smooth Camera",
                                         "Enter a smooth camera level ( 1..10000, Default = 10 )",
                                         Value, 1, 10000, 1))
    return;
  ApplySmoothCamera(Value);
  StoreSettingNow("SmoothCamera1", StoredSingleText(S.SmoothCamera));
}

void TViewSettingsController::FocalLength1Click() {
  TShellSettings& S = Services_.Settings();
  float Value = S.CamFocalLength;
  if (!Services_.Host().InputQuerySingle("Ligth Source Size", "Enter a new size.", Value, -1000000,
                                         1000000, 1))
    return;
  // Zero or a negative focal length leaves nothing to see and nothing to pick.
  if (!ApplyFocalLength(Value)) {
    // A refused value, such as -5, changes neither the settings nor the storage, and the old focal
    // length stays in use.
    Services_.Host().Beep();
    Services_.SetStatusText(3, QStringLiteral("The focal length must be greater than 0."));
    return;
  }
  // ApplyFocalLength keeps an accepted value unchanged, so the local copy can be stored.
  StoreSettingNow("CamFocalLength", StoredSingleText(Value));
}

void TViewSettingsController::Lightsourcesize1Click() {
  TShellSettings& S = Services_.Settings();
  float Value = S.LigthSourceSize;
  if (!Services_.Host().InputQuerySingle("Ligth Source Size", "Enter a new size", Value, -1000000,
                                         1000000, 1))
    return;
  // Taken as entered: this apply routine has no clamp, so the local value equals the setting
  // stored below.
  ApplyLigthSourceSize(Value);
  StoreSettingNow("LigthSourceSize", StoredSingleText(Value));
}

void TViewSettingsController::Pointsvisible1Click() {
  TMainScene* Scene3D = Services_.Scene();
  // Gives null when there is no marker object or it is of another type, and the visibility step is
  // then skipped.
  auto* GLPoints01 = dynamic_cast<TGLPointsInVis*>(Services_.MeshEditorMarkers().Points);
  // The item keeps its check; the bones being posed keep the markers hidden.
  if (GLPoints01 && !Services_.BonesPosed()) GLPoints01->Visible = Pointsvisible1->isChecked();
  if (Scene3D) Scene3D->Viewer->update();
  Services_.Loop().RenewActivity();
}

// Clamps the index again because it is also called without the list window. The setting is kept
// even when there is no scene yet.
void TViewSettingsController::ApplyAntiAliasing(int32_t Index) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  S.AntiAliasing = ClampInt(Index, 0, AntiAliasingModeCount - 1);
  // Viewers whose sample count changes are made again, with their scene and cameras.
  if (Scene3D) Scene3D->SetAntiAliasing(static_cast<TGLAntiAliasing>(S.AntiAliasing));
}

void TViewSettingsController::ApplyMaxFPS(float Value) {
  TShellSettings& S = Services_.Settings();
  // Must come before the next line, since MinDeltaTime is worked out from the settings.
  S.MaxFPS = std::clamp(Value, MaxFPSLow, MaxFPSHigh);
  Services_.Loop().FrameClock.SetMinDeltaTime(S.MinDeltaTime());
}

void TViewSettingsController::ApplySmoothCamera(float Value) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  // Stored ahead of the scene check, so the value is kept when no scene exists.
  S.SmoothCamera = std::clamp(Value, 1.0f, 10000.0f);
  if (!Scene3D) return;
  Scene3D->SmoothCamera = S.SmoothCamera;
  // The scene and its A4View each hold a copy of this value, and both have to be set.
  if (Scene3D->A4View) Scene3D->A4View->SmoothCamera = S.SmoothCamera;
}

// Checks before it changes anything: on false, the settings and the camera are as before. The
// callers decide what a refusal means; the menu command beeps, while ApplyDisplaySettings falls
// back to a default.
bool TViewSettingsController::ApplyFocalLength(float Value) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  if (!FocalLengthValid(Value)) return false;
  S.CamFocalLength = Value;
  // In the texture view the camera is left alone and only the setting takes the new value.
  if (Scene3D && !Scene3D->TextureEditorMode) {
    Scene3D->GLCamera1->FocalLength = Value;
    Scene3D->Viewer->update();
  }
  return true;
}

void TViewSettingsController::ApplyLigthSourceSize(float Value) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  S.LigthSourceSize = Value;
  if (!Scene3D) return;
  Scene3D->LigthSourceSize = Value;
  // The marker lines are drawn with the size set just above, so the order matters. The length is
  // four times the camera's distance, the same as in TViewMenuController::ShowLigthSources1Click.
  Scene3D->DrawLightSourcesLines(4 * Scene3D->GLCamera1->DistanceToTarget());
  Scene3D->Viewer->update();
}

// ---- Display sizes and colours ----

void TViewSettingsController::DisplaySetting1Click(QAction* Item) {
  TShellSettings& S = Services_.Settings();
  // No item gives -1 and is refused below. An item without data would read as 0, the tag of
  // "Points size", so only items tagged in the constructor may be passed in.
  const int Tag = Item != nullptr ? Item->data().toInt() : -1;
  if (Tag < 0 || Tag >= static_cast<int>(ViewSettingsDisplayCommands.size())) return;
  const TViewSettingsCommand& C = ViewSettingsDisplayCommands[static_cast<size_t>(Tag)];
  using V = TViewSettingsValue;
  // Returns a reference into the settings, so the same lookup reads the value before the dialog
  // and again after the apply. The default case stands for PickDistance; a colour value would end
  // up there too, so it is called only for size rows.
  const auto Size = [&S](V Value) -> float& {
    switch (Value) {
      case V::EditorPointsSize:
        return S.EditorPointsSize;
      case V::EditorTrigsSize:
        return S.EditorTrigsSize;
      case V::TexturePointsSize:
        return S.TexturePointsSize;
      case V::TxLinesWidth:
        return S.TxLinesWidth;
      case V::TxRamkaSize:
        return S.TxRamkaSize;
      default:
        return S.MinDistancePointSelection;
    }
  };
  // The counterpart for colours, with BackGroundColor as the default case. It must be called only
  // for Colour rows.
  const auto Colour = [&S](V Value) -> int32_t& {
    switch (Value) {
      case V::EditorSelPointsColor:
        return S.EditorSelPointsColor;
      case V::EditorDeSelPointsColor:
        return S.EditorDeSelPointsColor;
      case V::EditorLinesColor:
        return S.EditorLinesColor;
      case V::TxPointsSelColor:
        return S.TxPointsSelColor;
      case V::TxPointsDeselColor:
        return S.TxPointsDeSelColor;
      case V::TxLinesColor:
        return S.TxLinesColor;
      case V::TxRamkaColor:
        return S.TxRamkaColor;
      default:
        return S.BackGroundColor;
    }
  };
  float NewSize = 0;
  int32_t NewColour = 0;
  switch (C.Dialog) {
    case TViewSettingsDialog::Integer: {
      // The setting is a float but this window edits whole numbers: 2.7 is offered as 3, and 0 as
      // 1 because of the lower limit.
      int32_t Value = ClampInt(RoundToInt(Size(C.Value)), 1, 10000);
      if (!Services_.Host().InputQueryInteger(C.Caption, C.Prompt, Value, 1, 10000)) return;
      NewSize = static_cast<float>(Value);
      break;
    }
    case TViewSettingsDialog::Single: {
      float Value = Size(C.Value);
      // Every cancelled dialog leaves the method here or in the sibling cases, before anything is
      // applied or stored.
      if (!Services_.Host().InputQuerySingle(C.Caption, C.Prompt, Value, -1000000, 1000000, 1))
        return;
      NewSize = Value;
      break;
    }
    case TViewSettingsDialog::Colour: {
      // Settings keep colours as Windows colour numbers, so they are converted for the picker and
      // back again.
      QColor Picked = QColorOfWindows(Colour(C.Value));
      if (!PickColor(Services_.Window(), Picked)) return;
      NewColour = WindowsOfQColor(Picked);
      break;
    }
  }
  // Only one of NewSize and NewColour was filled above, the one the row's dialog belongs to. Each
  // case must pass on the matching one, or the setting would become 0.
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
  // Reads the setting again after the apply, so what is saved is what the routine kept;
  // ApplyTxRamkaColor, for one, keeps a converted colour. Colours are written as decimal numbers,
  // sizes through StoredSingleText.
  StoreSettingNow(C.Key, C.Dialog == TViewSettingsDialog::Colour ? QString::number(Colour(C.Value))
                                                                 : StoredSingleText(Size(C.Value)));
  Services_.Loop().RenewActivity();
}

void TViewSettingsController::ApplyEditorPointsSize(float Value) {
  TShellSettings& S = Services_.Settings();
  auto* GLPoints01 = dynamic_cast<TGLPointsInVis*>(Services_.MeshEditorMarkers().Points);
  // The setting is written whether or not the markers exist. ApplyDisplaySettings can hand it to
  // them later.
  S.EditorPointsSize = Value;
  if (GLPoints01) GLPoints01->Size = Value;
}

void TViewSettingsController::ApplyEditorTrigsSize(float Value) {
  TShellSettings& S = Services_.Settings();
  auto* GLLinesTrigs =
      dynamic_cast<TGLIndexedLinesInVis*>(Services_.MeshEditorMarkers().TriangleEdges);
  S.EditorTrigsSize = Value;
  if (GLLinesTrigs) {
    GLLinesTrigs->LineWidth = Value;
    // Tells the line object that its look has changed; the width is assigned before this call.
    GLLinesTrigs->StructureChanged();
  }
}

void TViewSettingsController::ApplyEditorLinesColor(int32_t Color) {
  TShellSettings& S = Services_.Settings();
  auto* GLLinesTrigs =
      dynamic_cast<TGLIndexedLinesInVis*>(Services_.MeshEditorMarkers().TriangleEdges);
  S.EditorLinesColor = Color;
  if (GLLinesTrigs) {
    // The object wants the colour as a vector, while the settings keep the Windows number.
    GLLinesTrigs->LineColor = ColorFromWindows(Color);
    GLLinesTrigs->StructureChanged();
  }
}

void TViewSettingsController::ApplyEditorSelPointsColor(int32_t Color) {
  TShellSettings& S = Services_.Settings();
  S.EditorSelPointsColor = Color;
  // PointMarkerColors is shared state outside this class. It has to hold the new colour before the
  // redraw is marked, since the markers are coloured from it.
  PointMarkerColors.Selected = ColorFromWindows(Color);
  // Every marker shows the new colour at once.
  Services_.Document().Mark(TChange::RedrawPoints);
}

void TViewSettingsController::ApplyEditorDeSelPointsColor(int32_t Color) {
  TShellSettings& S = Services_.Settings();
  S.EditorDeSelPointsColor = Color;
  // Plain is the colour of the points that are not selected, paired with Selected above.
  PointMarkerColors.Plain = ColorFromWindows(Color);
  Services_.Document().Mark(TChange::RedrawPoints);
}

void TViewSettingsController::ApplyTexturePointsSize(float Value) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  S.TexturePointsSize = Value;
  // Only the size changes here, so the points need not be built again.
  if (Scene3D) Scene3D->TexturePointsTx->Size = Value;
}

void TViewSettingsController::ApplyTxLinesWidth(float Value) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  S.TxLinesWidth = Value;
  if (Scene3D) {
    Scene3D->TextureTrigLines->LineWidth = Value;
    Scene3D->TextureTrigLines->StructureChanged();
  }
}

// Sets the colour on the existing lines and marks the triangles for a redraw as well.
// TViewMenuController::UpdateTxTrigs reads the colour from the settings, so the setting must be
// written first.
void TViewSettingsController::ApplyTxLinesColor(int32_t Color) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  S.TxLinesColor = Color;
  if (Scene3D) Scene3D->TextureTrigLines->LineColor = ColorFromWindows(Color);
  Services_.Document().Mark(TChange::RedrawTexTriangles);
}

void TViewSettingsController::ApplyTxRamkaSize(float Value) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  S.TxRamkaSize = Value;
  if (Scene3D) {
    Scene3D->LinesTxRamka1->LineWidth = Value;
    Scene3D->LinesTxRamka1->StructureChanged();
  }
}

void TViewSettingsController::ApplyTxRamkaColor(int32_t Color) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  // Without a frame to ask, the number is kept as given.
  if (!Scene3D) {
    S.TxRamkaColor = Color;
    return;
  }
  TGLLinesVis& Frame = *Scene3D->LinesTxRamka1;
  Frame.LineColor = ColorFromWindows(Color);
  Frame.StructureChanged();
  // The colour kept is the one the frame shows.
  S.TxRamkaColor = ColorToWindows(Frame.LineColor);
}

// There is no single object colour to set: each texture point carries its own, given when
// TViewMenuController::UpdateTxPointsDraw builds them from this setting. Marking the points is
// therefore what makes the change visible.
void TViewSettingsController::ApplyTxPointsSelColor(int32_t Color) {
  TShellSettings& S = Services_.Settings();
  S.TxPointsSelColor = Color;
  Services_.Document().Mark(TChange::RedrawTexPoints);
}

// Works as for the selected colour, with the other of the two settings.
void TViewSettingsController::ApplyTxPointsDeselColor(int32_t Color) {
  TShellSettings& S = Services_.Settings();
  S.TxPointsDeSelColor = Color;
  Services_.Document().Mark(TChange::RedrawTexPoints);
}

void TViewSettingsController::ApplyBackGroundColor(int32_t Color) {
  TShellSettings& S = Services_.Settings();
  TMainScene* Scene3D = Services_.Scene();
  S.BackGroundColor = Color;
  if (!Scene3D) return;
  const TVector C = ColorFromWindows(Color);
  // The main viewer and the A4View keep separate backgrounds, so both are set for a change to show
  // in every view.
  Scene3D->Viewer->Buffer.BackgroundColor = C;
  if (Scene3D->A4View) Scene3D->A4View->SetBackgroundColor(C);
  Scene3D->Viewer->update();
}

void TViewSettingsController::ApplyPickDistance(float Value) {
  TShellSettings& S = Services_.Settings();
  // The setting is all there is to change; no scene object holds a copy here.
  S.MinDistancePointSelection = Value;
}

// Pushes the settings already in memory out to the markers and the scene, and stores nothing.
// Routines that find no scene or marker object just write the setting back to itself, so this can
// be called again once the objects exist.
void TViewSettingsController::ApplyDisplaySettings() {
  TShellSettings& S = Services_.Settings();
  ApplyEditorPointsSize(S.EditorPointsSize);
  ApplyEditorTrigsSize(S.EditorTrigsSize);
  ApplyEditorLinesColor(S.EditorLinesColor);
  // Set directly instead of through the two apply routines, which would also mark the document for
  // a redraw.
  PointMarkerColors.Selected = ColorFromWindows(S.EditorSelPointsColor);
  PointMarkerColors.Plain = ColorFromWindows(S.EditorDeSelPointsColor);
  ApplyTexturePointsSize(S.TexturePointsSize);
  // The texture line colour is not pushed along with the width, because UpdateTxTrigs takes it
  // from the settings at each build.
  ApplyTxLinesWidth(S.TxLinesWidth);
  ApplyTxRamkaSize(S.TxRamkaSize);
  ApplyTxRamkaColor(S.TxRamkaColor);
  // A focal length of 0 or less from an edited settings file falls back to the default.
  if (!ApplyFocalLength(S.CamFocalLength)) ApplyFocalLength(50);
}
