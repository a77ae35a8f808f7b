#pragma once

// Selection helpers of the mesh library: set the Selected byte of points or triangles of one mesh
// by index range, by a sphere or a box, or from the selection of the other kind. Each returns
// how many items changed (or would change) and follows the library's conventions
// (mesh_helpers.h). Items that already hold the value are neither tested nor counted.
//
// Point ranges: a mesh without points or last < first gives 0; then a negative last stands for
// the last point. Triangle ranges: a negative last stands for the last triangle (no last < first
// test first); both are then cut to the existing items.

#include <cstdint>

#include "engine/vector_types.h"
#include "model/model_records.h"

int32_t SelectPointsInRange(TMeshA& Mesh, uint8_t Value, int32_t First, int32_t Last);
// Inside: squared distance to the centre below the squared radius; outside: above it. A point on
// the sphere passes neither.
int32_t SelectPointsInSphere(TMeshA& Mesh, const TAffineVector& Centre, uint8_t Value, float Radius,
                             bool Inside, int32_t First, int32_t Last);
// The point, multiplied by the matrix when one is given, is inside when Min < coordinate < Max
// on all three axes; a point on a face is outside.
int32_t SelectPointsInBox(TMeshA& Mesh, const TAffineVector& Min, const TAffineVector& Max,
                          uint8_t Value, bool Inside, int32_t First, int32_t Last,
                          const TMatrix* Matrix);
int32_t SelectTrianglesInRange(TMeshA& Mesh, int32_t FaceGroup, uint8_t Value, int32_t First,
                               int32_t Last);
// By the distance of the triangle's centroid to the centre. A triangle naming a point the mesh
// does not have ends the run with a beep; the count so far is returned.
int32_t SelectTrianglesInSphere(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector& Centre,
                                float Radius, uint8_t Value, bool Inside, int32_t First,
                                int32_t Last);
// Selects (Value) or deselects the points of the selected triangles.
int32_t SelectPointsOfSelectedTriangles(TMeshA& Mesh, int32_t FaceGroup, bool Value,
                                        bool CountOnly);
// Select: selects the unselected triangles with at least Minimum selected corners; otherwise
// deselects the selected ones with at least Minimum selected corners.
int32_t SelectTrianglesBySelectedPoints(TMeshA& Mesh, int32_t FaceGroup, int32_t Minimum,
                                        bool Select, bool CountOnly);
