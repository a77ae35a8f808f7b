#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "app/stored_values.h"
#include "engine/vector_types.h"

// A colour setting (Windows order: red in the low byte) as RGBA.
inline TVector ColorFromWindows(int32_t C) {
  return {static_cast<float>(C & 0xFF) / 255.0f, static_cast<float>((C >> 8) & 0xFF) / 255.0f,
          static_cast<float>((C >> 16) & 0xFF) / 255.0f, 1};
}

// The editor and view settings the main window reads from its settings store at the first show.
// The initial values are the store's defaults; colours are Windows colours (red in the low byte).
struct TShellSettings {
  int32_t AntiAliasing = 0;
  float SmoothCamera = 10;
  float MaxFPS = 200;
  int32_t UndoMaxLength = 20;
  int32_t UndoTxMaxLength = 5;
  QString TexturePaths;
  float EditorTrigsSize = 2;
  float EditorPointsSize = 4;
  int32_t EditorSelPointsColor = 255;
  int32_t EditorDeSelPointsColor = 16777215;
  int32_t EditorLinesColor = 255;
  float TxLinesWidth = 1;
  float TexturePointsSize = 5;
  int32_t TxPointsSelColor = 255;
  int32_t TxPointsDeSelColor = 16777215;
  int32_t TxLinesColor = 16777215;
  int32_t TxRamkaColor = 16711680;
  float TxRamkaSize = 2;
  int32_t TXGridX = 4;
  int32_t TXGridY = 4;
  int32_t TXGridColor = 8388607;
  int32_t BackGroundColor = 16768460;
  int32_t JPEGQualityRange = 80;
  float UserPointSize = 1;
  float LigthSourceSize = 1;
  float CamFocalLength = 50;
  float MinDistancePointSelection = 0.1f;
  int32_t CollidersTrancparency = 30;
  float SplineNodeSize = 0.5f;
  int32_t SplineLineWidth = 1;
  int32_t SplineLineParts = 20;
  int32_t SplineLineColor = 16777215;
  int32_t AxisPicPos = 8;
  bool GridVisible = true;
  bool GridPositionSet = false;
  TAffineVector GridPosition{0, 0, 0};
  int32_t GridAxis = 1;
  int32_t GridScale = 10;
  bool GridAxisVisible = true;
  bool SceneLighting = true;
  bool FlatShaded = false;

  // The frame clock's minimum time step for the frame-rate setting.
  double MinDeltaTime() const { return 1.0 / MaxFPS; }
};

// Reads the settings in the first show's order, each value clamped as the store's table says.
// Log(step, sub-step) is called where the start-up log marks its steps (5, 6, 6.1 to 6.17 with
// 6.10 only when the grid position was taken, 7 and 8); AfterGridRows runs before step 7.
void ReadFirstShowSettings(const TFormStorage& Storage, TShellSettings& Settings,
                           const std::function<void(int, int)>& Log,
                           const std::function<void()>& AfterGridRows = nullptr);

// Typed readers that take the key's clamp from the store's table. A key the storage holds no
// value for gives the table's default, else Value; a stored text that is no number keeps Value.
int32_t ReadTableInteger(const TFormStorage& Storage, const char* Key, int32_t Value);
float ReadTableSingle(const TFormStorage& Storage, const char* Key, float Value);
bool ReadTableBoolean(const TFormStorage& Storage, const char* Key, bool Value);
