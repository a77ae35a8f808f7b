#pragma once

// The move, scale and rotate step panels' operations (MoveAll, ScaleAll, RotateAll of the main
// window): one pending step applied to the selected points of the current mesh, to every point
// of the (visible) meshes, to the marked vertices of a morph frame, or, on the "Texture coord"
// page, to the selected texture coordinates through the texture editor. Each applied step adds
// one undo point and records the change on the document; the display is rebuilt on the next
// tick.

#include <QPoint>
#include <cstdint>

#include "engine/time_source.h"
#include "engine/vector_types.h"

class TMsEdit;

class TStepTransforms {
 public:
  explicit TStepTransforms(TMsEdit& Editor) : Ed(Editor) {}

  // The clock that spaces the steps (the system's unless set); Time must outlive its use.
  void UseTimeSource(const TTimeSource& Time) { FTime = &Time; }
  // The "Texture coord" page of the step panels is shown (else "Points"): the steps go to the
  // texture editor's commands through the editor host. The morph page and the work axes (the
  // document's work point) come from the controller.
  bool TexturePage = false;

  // ---- State kept while the program runs ----
  uint32_t LastStepTime = 0;
  bool AnyStepTaken = false;
  bool TxMoveRotateFirstStep = false;
  bool TxScaleFirstStep = false;

  // Index -1: moves the targets by the pending step (along the work axes with WorkAxes);
  // 0..2: sets that coordinate of every target to Value (in the work axes' frame with WorkAxes).
  void MoveAll(int32_t Index, float Value, TAffineVector& Pending, bool WorkAxes);
  // Scales by the pending step along Axis (0..2, 3 all, -1 none); Repeat takes the step's
  // values as the factors, otherwise ScaleStepFactor of them.
  void ScaleAll(TAffineVector& Pending, int32_t& Axis, bool Repeat, bool PivotAtWorkPoint,
                bool WorkAxes);
  // Rotates by the pending step, read as degrees about X, then Y, then Z.
  void RotateAll(TAffineVector& Pending, bool PivotAtWorkPoint, bool WorkAxes);

  // The factor of a key or wheel step: 2^(1/2), 2^(1/8), 2^(1/32), 2^(1/128) for the modifier
  // steps 10, 1, 0.1, 0.01 (the reciprocal for a negative step); a step of 0 beeps and gives 1.
  static float ScaleStepFactor(float Step);

 private:
  bool TooSoon();
  void StepDone();
  // The flags every 3D step sets, and the last-step time.
  void StepFinished(uint8_t Scope, bool Morph, bool Changed);
  bool TextureMode() const;
  void MoveTexture(int32_t Index, float Value, TAffineVector& Pending);
  void ScaleTexture(TAffineVector& Pending, int32_t Axis, bool Repeat);
  void RotateTexture(TAffineVector& Pending);

  TMsEdit& Ed;
  const TTimeSource* FTime = &SystemTime();
};
