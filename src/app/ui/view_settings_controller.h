#pragma once

// The view settings commands (anti-aliasing, frame-rate limit, camera smoothing, focal length,
// light-source marker size), "Points visible", and the display sizes and colours of the model and
// texture editors. Each command asks for one value, applies it and stores it at once; the options
// window applies the same values through the apply routines.

#include <QObject>
#include <QString>
#include <cstdint>

#include "app/ui/display_settings.h"

class QAction;
class QDoubleSpinBox;
class QMenu;
class TWindowServices;

class TViewSettingsController : public QObject, public IDisplaySettings {
  Q_OBJECT
 public:
  // Options1 gets the view settings items and the hidden "Model editor" menu, Edit1 "Points
  // visible", TextureEditorPoints (Options > "Texture editor points") the texture editor's sizes
  // and colours.
  TViewSettingsController(TWindowServices& Services, QMenu* Options1, QMenu* Edit1,
                          QMenu* TextureEditorPoints);
  ~TViewSettingsController() override;

  QAction* AntiAliasing2 = nullptr;  // hidden: the options window offers the same
  QAction* SetMaxFPS1 = nullptr;     // hidden
  QAction* SmoothCamera1 = nullptr;  // hidden
  QAction* FocalLength1 = nullptr;
  QAction* Lightsourcesize1 = nullptr;
  QAction* Pointsvisible1 = nullptr;  // Edit menu, F6
  QMenu* Modeleditor1 = nullptr;      // Options > "Model editor", hidden
  QAction *Pointssize1 = nullptr, *Linessize1 = nullptr;
  QAction *Modeleditorselectedpointscolors1 = nullptr,
          *Modeleditordeselectedpointscolors1 = nullptr, *Modeleditorlinescolors1 = nullptr;
  QAction *exturepointssize1 = nullptr, *exturelinessize1 = nullptr, *exturerectsize1 = nullptr;
  QAction *Pointscolor1 = nullptr, *Deselectedcolor1 = nullptr, *Linescolor1 = nullptr,
          *Texturerectcolor1 = nullptr;
  QAction *Pointselectionsize1 = nullptr, *Backgroundcolor1 = nullptr;  // hidden
  void AntiAliasing2Click();
  void SetMaxFPS1Click();
  void SmoothCamera1Click();
  void FocalLength1Click();
  void Lightsourcesize1Click();
  void Pointsvisible1Click();
  // "Points visible" is checked (the model's point markers are wanted).
  bool PointsVisible() const;
  // The wheel over a calculator edit ("bend") steps it by the modifiers' step, at most once per
  // 50 ms.
  void RxCalcEdit1MouseWheel(QDoubleSpinBox* Edit);
  // The size and colour commands, by the item that was chosen.
  void DisplaySetting1Click(QAction* Item);
  // Apply routines of the settings: each sets the value in the settings and in the displays that
  // show it, and stores nothing (the commands and the options window store it).
  void ApplyAntiAliasing(int32_t Index) override;
  void ApplyMaxFPS(float Value);
  void ApplySmoothCamera(float Value) override;
  // False (nothing changed) for a value that is not positive.
  bool ApplyFocalLength(float Value);
  void ApplyLigthSourceSize(float Value);
  void ApplyEditorPointsSize(float Value) override;
  void ApplyEditorTrigsSize(float Value) override;
  void ApplyEditorLinesColor(int32_t Color) override;
  void ApplyEditorSelPointsColor(int32_t Color) override;
  void ApplyEditorDeSelPointsColor(int32_t Color) override;
  void ApplyTexturePointsSize(float Value) override;
  void ApplyTxLinesWidth(float Value) override;
  void ApplyTxLinesColor(int32_t Color) override;
  void ApplyTxRamkaSize(float Value) override;
  void ApplyTxRamkaColor(int32_t Color) override;
  void ApplyTxPointsSelColor(int32_t Color) override;
  void ApplyTxPointsDeselColor(int32_t Color) override;
  void ApplyBackGroundColor(int32_t Color) override;
  void ApplyPickDistance(float Value);
  // All of the above from the settings, at the first show.
  void ApplyDisplaySettings();

 private:
  TWindowServices& Services_;
  // Sets the stored value of Key and writes all stored values at once.
  void StoreSettingNow(const char* Key, const QString& Value);
};
