#pragma once

// What the texture view's controller needs of the view: the viewer's size, camera and pixel to
// plane conversion, its cursor, the plane with its material, the grid and the rectangle's lines,
// the material image of the texture page, the four edits and the "Visible" check box of the
// "Rect" page. The main window implements it; tests use a fake. Every method has a "no view"
// default.

#include <QImage>
#include <array>
#include <cstdint>
#include <string>

#include "common/core_routines.h"
#include "engine/vector_types.h"
#include "texture/texture_view_display.h"
#include "texture/tx_drag.h"
#include "texture/tx_rect.h"

// The texture camera: an orthographic camera showing 100 x NearPlaneBias / FocalLength plane
// units across the viewer's larger side.
struct TTxCamera {
  float FocalLength = 0.5f;
  float NearPlaneBias = 0.01f;
};

class TTxViewPort {
 public:
  virtual ~TTxViewPort() = default;

  // ---- The viewer ----
  virtual TPoint ViewerSize() const { return {0, 0}; }
  // The plane point under pixel (X, Y), Y counting rows from the bottom.
  virtual TAffineVector ScreenToPlane(float /*X*/, float /*Y*/) const { return {0, 0, 0}; }
  virtual TTxCamera Camera() const { return {}; }
  virtual TTxCursor Cursor() const { return TTxCursor::Default; }
  virtual void SetCursor(TTxCursor /*Cursor*/) {}
  // The rectangle is used: "Visible" is checked and the texture view is shown alone.
  virtual bool RamkaEnabled() const { return false; }
  // Checks "Visible", which shows the rectangle's lines.
  virtual void CheckRamkaVisible() {}

  // ---- Scene objects ----
  // The plane shows the named library material (none for an empty name) and is XScale wide.
  virtual void ShowPlaneMaterial(const std::string& /*Name*/, float /*XScale*/) {}
  virtual void ShowGrid(const TTextureGridLayout& /*Grid*/) {}
  virtual void ShowRectLines(const std::array<TAffineVector, 5>& /*Nodes*/) {}

  // ---- Widgets ----
  // The material image of the texture page.
  virtual void ShowMaterialImage(const QImage& /*Picture*/) {}
  // The "Rect" page's "Left", "Top", "Right", "Bottom", written without a change event.
  virtual void ShowRectEdits(float /*Left*/, float /*Top*/, float /*Right*/, float /*Bottom*/) {}
  virtual bool ReadRectEdits(float& /*Left*/, float& /*Top*/, float& /*Right*/,
                             float& /*Bottom*/) const {
    return false;
  }
  // Milliseconds of the program's tick count.
  virtual uint32_t TickCount() const { return GetTickCount32(); }
};

// The view's state, which the main window's handlers and the controller share.
struct TTxViewState {
  // Width / height of the shown texture (1 without one).
  float Aspect = 1;
  // The shown texture's size in pixels; (0, 0) without a picture.
  TPoint TextureSize{0, 0};
  // "TXGridX" and "TXGridY".
  int32_t GridX = 4;
  int32_t GridY = 4;
  TTxRamka Ramka;
  // Hit codes of the last cursor test (0 outside, 1 first edge, 2 second, 3 between).
  int32_t RamkaEdgeX = 0;
  int32_t RamkaEdgeY = 0;
  // A press on an edge drags it; with the middle button the whole rectangle moves.
  bool RamkaDragging = false;
  bool RamkaMoveAll = false;
  // The running Shift gesture sets the rectangle (middle button) or deselects (right button).
  bool RamkaMode = false;
  bool SelectRemoveMode = false;
  TPoint MouseDownPos{0, 0};
  TPoint MousePos{0, 0};
  TPoint ViewerSize{0, 0};
  // The pointer at the previous mouse move.
  TPoint Mouse{0, 0};
  // The edits' last accepted change (tick count), for their 50 ms throttle.
  uint32_t LastEditsTick = 0;
  bool EditsApplied = false;
  // The choice of "Type of rect", kept for the run.
  int32_t RectTypeChoice = 0;
  // The "Mouse" page's locks, for the drags.
  TTxAxisLocks Locks;
  // First-step flags of the Ctrl drags (move and rotate share one).
  bool MoveRotateFirstStep = false;
  bool ScaleFirstStep = false;
};
