#pragma once

// The selection mode and insert mode of the main tool bar and the Edit menu.
//
// Selection mode: 0 points and all, 1 points and only visible, 2 triangles and all, 3 triangles
// and only visible.

#include <cstdint>

#include "model/model_records.h"

inline constexpr uint8_t SelectionModeFromFlags(bool Points, bool All) {
  return static_cast<uint8_t>((Points ? 0 : 2) + (All ? 0 : 1));
}
inline constexpr bool SelectionModePoints(uint8_t Mode) {
  return Mode == 0 || Mode == 1;
}
inline constexpr bool SelectionModeAll(uint8_t Mode) {
  return Mode == 0 || Mode == 2;
}

// The mode after a press of a selection control by its tag: 0 points, 1 triangles (the
// visibility part kept), 2 and 3 toggle "only visible". False for any other tag.
bool SelectionModeAfterClick(int Tag, uint8_t Mode, uint8_t& NewMode);

// The texture painting panel shows while the texture view and the insert mode are on and the
// first viewport is active.
inline constexpr bool PaintingPanelVisible(bool TextureView, bool InsertMode,
                                           int32_t ActiveViewport) {
  return TextureView && InsertMode && ActiveViewport == 0;
}

// Corners 0 and 2 change places, in the point indices and in both texture layers, for every
// triangle of face group Group from First to its end; nothing when either is out of range.
void InverseNormalsForPrim(TMeshA& Mesh, int32_t Group, int32_t First);
