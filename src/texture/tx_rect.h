#pragma once

// The texture view's selection rectangle and the spaces it lives in. Texture space is (u, v)
// with v growing upwards; centred texture space is (u - 0.5, v - 0.5), in which the rectangle is
// kept; plane space is centred texture space with x stretched by the texture's aspect, so the
// texture plane is Aspect wide and 1 high around the origin.

#include <cstdint>

#include "common/core_routines.h"
#include "engine/vector_types.h"
#include "model/model_records.h"
#include "texture/tx_coord_routines.h"

// Two opposite corners in centred texture space; the corner order is kept as it comes.
struct TTxRect {
  float U1 = -0.5f;
  float V1 = -0.5f;
  float U2 = 0.5f;
  float V2 = 0.5f;
};

// A rectangle in plane space with X1 <= X2 and Y1 <= Y2.
using TPlaneRect = TTxPlaneRect;

// The rectangle with its centre and size (abs of the corner differences).
struct TTxRamka {
  TTxRect Rect;
  TVector Centre{0, 0, 0, 0};
  TVector Size{1, 1, 0, 0};
  void Recalc();
};

// The whole texture.
void MakeDefaultTxRect(TTxRamka& Ramka);

// Pixels of a W by H picture covered by the rectangle; rows count from the top.
struct TPixelRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};
TPixelRect RamkaPixelRect(const TTxRect& Rect, int32_t W, int32_t H);

// Where a pointer coordinate lies across two bounds: 1 near the first, 2 near the second (the
// first wins when both are near), 3 between them, 0 outside. Near is strictly within Tolerance.
int32_t RamkaEdgeCode(float P, float Edge1, float Edge2, float Tolerance);

enum class TTxCursor : uint8_t { Default, SizeNESW, SizeNWSE, SizeNS, SizeWE, SizeAll };
// The sizing cursor for the hit codes; Default for none. A corner's diagonal follows the corner
// order of the rectangle.
TTxCursor RamkaCursor(int32_t EdgeX, int32_t EdgeY, const TTxRect& Rect);

// A release within 2 pixels of the press in both directions is a click.
bool IsTxViewClick(TPoint Down, TPoint Up);

// The texture pixel under plane point (X, Y) for a texture of TexSize pixels shown with Aspect;
// false (Pixel unchanged) for an empty texture or an aspect not above 0.
bool TexturePixelOfPlanePoint(float X, float Y, TPoint TexSize, float Aspect, TPoint& Pixel);

// Fits the rectangle around the selected triangles' coordinates (Mode 0) or around their
// selected coordinates only (Mode 1) of the layer; false, rectangle kept, when none is found.
// In layer 1 indices outside the layer are cleared to -1 first.
bool FitTxRectToSelection(int32_t Mode, TMeshA& Mesh, int32_t FaceGroup, int32_t Layer,
                          TTxRamka& Ramka);
