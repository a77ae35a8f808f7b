/*
 * Passes each request unchanged to the matching input dialog function and returns its result.
 * Because the methods are virtual, whoever asks through a TValueDialogs reference or pointer can
 * be given other answers without a change to its own code.
 */
#include "common/ui/value_dialogs.h"

#include <utility>

#include "common/ui/input_dialogs.h"

bool TValueDialogs::QueryExtended(const QString& Caption, const QString& Prompt, long double& Value,
                                  double Min, double Max, int32_t Step) {
  return InputQueryExtended(Caption, Prompt, Value, Min, Max, Step);
}

bool TValueDialogs::QueryThreeSingles(const QString& Caption, const QString& Prompt, float& Value1,
                                      float& Value2, float& Value3, float Min1, float Max1,
                                      float Min2, float Max2, float Min3, float Max3, int32_t Step1,
                                      int32_t Step2, int32_t Step3) {
  return InputQueryThreeSingles(Caption, Prompt, Value1, Value2, Value3, Min1, Max1, Min2, Max2,
                                Min3, Max3, Step1, Step2, Step3);
}

bool TValueDialogs::QueryXYZLive(const QString& Caption, const QString& Prompt, float& X, float& Y,
                                 float& Z, const QString& HostName, TPreviewEvent Event, float MinX,
                                 float MaxX, float MinY, float MaxY, float MinZ, float MaxZ,
                                 int32_t StepX, int32_t StepY, int32_t StepZ) {
  // Event arrived by value, so it is moved on to spare a copy of the callback.
  return InputQueryXYZLive(Caption, Prompt, X, Y, Z, HostName, std::move(Event), MinX, MaxX, MinY,
                           MaxY, MinZ, MaxZ, StepX, StepY, StepZ);
}

TValueDialogs& InputDialogs() {
  // Built at the first call and kept until the program ends, so a panel may hold its address
  // without owning it.
  static TValueDialogs Dialogs;
  return Dialogs;
}
