#pragma once

// Bringing the whole model into view after it was opened or added to: the bounding sphere of
// every mesh point, the perspective camera's distance at which that sphere fills the view with
// a small margin, and the zoom of an orthographic axis view that does the same.

#include <cstdint>

#include "engine/vector_types.h"
#include "model/model_records.h"

// The part of the view's shorter side the framed sphere leaves free around itself.
constexpr float FramingMargin = 1.1f;

struct TViewFraming {
  TAffineVector Centre{0, 0, 0};
  // Radius of the bounding sphere; a model of one point gets a small positive one.
  float Radius = 0;
};

// The sphere round the box of every point of every mesh; points with a non-finite coordinate
// are left out. False when no point is left (the cameras then stay where they are).
bool FramingOfModel(const TMeshAs& Meshes, TViewFraming& Framing);

// The distance from the centre at which a perspective camera of FocalLength shows the sphere
// whole in a viewer of Width x Height pixels.
float PerspectiveFramingDistance(float Radius, float FocalLength, int32_t Width, int32_t Height);

// The perspective camera framed: it looks at the centre from the direction it looked at its
// target before, at Distance.
TAffineVector FramedCameraPosition(const TAffineVector& Camera, const TAffineVector& Target,
                                   const TAffineVector& Centre, float Distance);

// The focal length at which an orthographic camera with NearPlaneBias shows the sphere whole in
// a viewer of Width x Height pixels, within the axis views' zoom range.
float OrthoFramingFocalLength(float Radius, float NearPlaneBias, int32_t Width, int32_t Height);
