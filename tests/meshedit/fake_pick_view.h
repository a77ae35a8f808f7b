#pragma once

// A view for picking tests: a camera on the +Z side looking down -Z with +Y up, either a pinhole
// of Focal pixels (the perspective view) or Scale pixels per unit (an axis view), and a fixed
// answer to "what lies under this pixel".

#include <cmath>

#include "engine/vector_geometry.h"
#include "meshedit/viewport_picking.h"

class FakePickView : public TPickView {
 public:
  int32_t Viewport = 0;
  TPoint Size{400, 300};
  TAffineVector Camera{0, 0, 10};
  bool HasTarget = true;
  TAffineVector Target{0, 0, 0};
  float Focal = 300;  // perspective: pixels at distance 1
  float Scale = 20;   // axis view: pixels per unit
  float Near = 0.5f;
  float Far = 1000;
  TPickedObject Picked;

  int32_t ActiveViewport() const override { return Viewport; }
  bool HasCamera() const override { return true; }
  TPoint ViewerSize() const override { return Size; }
  TAffineVector CameraPosition() const override { return Camera; }
  bool CameraTarget(TAffineVector& T) const override {
    T = Target;
    return HasTarget && Viewport == 0;
  }
  TAffineVector CameraDirection() const override { return {0, 0, -1}; }
  bool Orthogonal() const override { return Viewport != 0; }
  TAffineVector WorldToScreen(const TAffineVector& P) const override {
    const float Depth = Camera[2] - P[2];
    const float Cx = static_cast<float>(Size.X) / 2, Cy = static_cast<float>(Size.Y) / 2;
    if (Orthogonal())
      return {Cx + Scale * (P[0] - Camera[0]), Cy + Scale * (P[1] - Camera[1]),
              (Depth - Near) / (Far - Near)};
    if (Depth == 0) return {0, 0, 0};
    return {Cx + Focal * (P[0] - Camera[0]) / Depth, Cy + Focal * (P[1] - Camera[1]) / Depth,
            (Depth - Near) / (Far - Near)};
  }
  TAffineVector ScreenToWorld(float X, float Y, float Depth) const override {
    const float D = Near + Depth * (Far - Near);
    const float Cx = static_cast<float>(Size.X) / 2, Cy = static_cast<float>(Size.Y) / 2;
    if (Orthogonal())
      return {Camera[0] + (X - Cx) / Scale, Camera[1] + (Y - Cy) / Scale, Camera[2] - D};
    return {Camera[0] + (X - Cx) / Focal * D, Camera[1] + (Y - Cy) / Focal * D, Camera[2] - D};
  }
  TAffineVector ScreenToVector(float X, float Y) const override {
    if (Orthogonal()) return {0, 0, -1};
    const float Cx = static_cast<float>(Size.X) / 2, Cy = static_cast<float>(Size.Y) / 2;
    return VectorNormalize(TAffineVector{(X - Cx) / Focal, (Y - Cy) / Focal, -1});
  }
  TAffineVector OrthoScreenToWorld(float X, float Y) const override {
    const TAffineVector P = ScreenToWorld(X, Y, 0);
    return {P[0], P[1], Target[2]};
  }
  TPickedObject PickObject(int32_t, int32_t) override { return Picked; }

  // The window pixel (rows from the top) where a world point shows.
  TPoint PixelOf(const TAffineVector& P) const {
    const TAffineVector S = WorldToScreen(P);
    return {static_cast<int32_t>(std::lround(S[0])),
            static_cast<int32_t>(std::lround(static_cast<float>(Size.Y) - S[1]))};
  }
};
