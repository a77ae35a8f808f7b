#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "common/form_storage_helpers.h"

// The named values and control properties the main window keeps in its form storage.
enum class TStoredType : uint8_t { Integer, Single, Boolean, Text };

struct TStoredValueDef {
  const char* Key;
  TStoredType Type;
  const char* Default;  // nullptr: no default, the program keeps its own value
  uint8_t Mode;         // bound mode of the typed readers (sbNone, sbClamp, ...)
  double Min;
  double Max;
};

// Every named value the program keeps, with its default and clamp.
extern const std::array<TStoredValueDef, 84> StoredValueDefs;
const TStoredValueDef* FindStoredValueDef(const QString& Key);

// The control properties kept between runs ("Control.Property").
extern const std::array<const char*, 41> StoredPropertyNames;

// The lowest and highest frame rate the frame clock may be limited to ("MaxFPSValue1").
constexpr float MaxFPSLow = 60.0f;
constexpr float MaxFPSHigh = 100000.0f;

// Declares every named value with its default (entries without one get no value) and the
// stored control properties' names, so that the file keeps their spelling.
void DeclareStoredValues(TFormStorage& Storage);
