#pragma once

// The value dialogs that the edit frames and panels ask. The program asks the input dialogs; a
// test hands a frame answers of its own, so that no modal window opens.

#include <QString>
#include <cstdint>

#include "common/ui/live_preview_dialog.h"

class TValueDialogs {
 public:
  virtual ~TValueDialogs() = default;
  // InputQueryExtended: one value (caption, prompt, in/out value, bounds, wheel step).
  virtual bool QueryExtended(const QString& Caption, const QString& Prompt, long double& Value,
                             double Min, double Max, int32_t Step);
  // InputQueryThreeSingles: three values, each with its bounds and wheel step.
  virtual bool QueryThreeSingles(const QString& Caption, const QString& Prompt, float& Value1,
                                 float& Value2, float& Value3, float Min1, float Max1, float Min2,
                                 float Max2, float Min3, float Max3, int32_t Step1, int32_t Step2,
                                 int32_t Step3);
  // InputQueryXYZLive: X, Y and Z previewed through the host window named HostName.
  virtual bool QueryXYZLive(const QString& Caption, const QString& Prompt, float& X, float& Y,
                            float& Z, const QString& HostName, TPreviewEvent Event, float MinX,
                            float MaxX, float MinY, float MaxY, float MinZ, float MaxZ,
                            int32_t StepX, int32_t StepY, int32_t StepZ);
};

// The input dialogs themselves.
TValueDialogs& InputDialogs();
