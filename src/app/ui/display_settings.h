#pragma once

#include <cstdint>

// The display settings' apply routines, as the windows that edit the settings use them: each sets
// the value in the shell settings and in the displays that show it, and stores nothing.
class IDisplaySettings {
 public:
  virtual void ApplyAntiAliasing(int32_t Index) = 0;
  virtual void ApplySmoothCamera(float Value) = 0;
  virtual void ApplyEditorPointsSize(float Value) = 0;
  virtual void ApplyEditorTrigsSize(float Value) = 0;
  virtual void ApplyEditorLinesColor(int32_t Color) = 0;
  virtual void ApplyEditorSelPointsColor(int32_t Color) = 0;
  virtual void ApplyEditorDeSelPointsColor(int32_t Color) = 0;
  virtual void ApplyTexturePointsSize(float Value) = 0;
  virtual void ApplyTxLinesWidth(float Value) = 0;
  virtual void ApplyTxLinesColor(int32_t Color) = 0;
  virtual void ApplyTxRamkaSize(float Value) = 0;
  virtual void ApplyTxRamkaColor(int32_t Color) = 0;
  virtual void ApplyTxPointsSelColor(int32_t Color) = 0;
  virtual void ApplyTxPointsDeselColor(int32_t Color) = 0;
  virtual void ApplyBackGroundColor(int32_t Color) = 0;

 protected:
  ~IDisplaySettings() = default;
};
