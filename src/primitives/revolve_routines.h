#pragma once

// Routines that many primitive builders share: the profile that TVexmoElements::RevolveProfile
// turns about the Z axis, the alignment moves of the "Align" parameters, and a triangle's edge
// lengths. They work on the points a build appended (from Start to the end of the point list).

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

// Pi in the precision the builders' degree-to-radian conversions use.
inline constexpr long double ExtendedPi = 3.141592653589793238462643383279502884L;

// One ring of a profile, listed from the first ring to the last. A ring whose running radius is
// below 0.0001 in size is a single point on the axis (an apex).
struct TCylElement {
  // Added to the running radius and height unless the call is absolute.
  float Radius = 0;
  float Z = 0;
  // The band that starts here takes the disc texture mapping where one of its rings is a point.
  bool Cap = false;
  // Texture V of the ring's side texture points as the first ring of a band, as the second.
  float VStart = 0;
  float VEnd = 0;
  // The ring's points (and its disc texture points) lie half a segment further round.
  bool HalfStep = false;
  // Smoothing bits of the band that starts here; with SetSmooth clear it keeps 0.
  uint32_t Smooth = 0;
  bool SetSmooth = true;
  // Closes a partial sweep of the band that starts here with two faces across the cut.
  bool CloseCut = false;
};
using TCylElements = std::vector<TCylElement>;

// A ring whose band takes smoothing Smooth (SetSmooth on, no cut).
TCylElement CylElement(float Radius, float Z, bool Cap, float VStart, float VEnd, uint32_t Smooth,
                       bool HalfStep = false);

// A sphere of Radius from pole to pole as 2 * Stacks absolute rings (the poles single points),
// at equal angles in single precision; the upper half raised and the lower half lowered by
// PoleOffset (a capsule). V runs from 0 at the top pole; every band takes smoothing 1.
TCylElements SphereProfile(int32_t Stacks, float Radius, float PoleOffset, bool HalfStep);

// Moves the points Start.. that lie off the line Y = 0 (by more than 1e-6) a further Width away
// from it; nothing when Width is within 1e-6 of 0. Stretches a round shape into an oblong one.
void WidenPointsAlongY(TMeshA& Mesh, size_t Start, float Width);

// Moves points Start.. along Axis (0 X, 1 Y, 2 Z) by their own extreme coordinate: mode 2 adds
// the smallest, any other mode but 0 the largest (a shape spanning -h..h goes to 0..2h for mode
// 1, to -2h..0 for mode 2). Mode 0, an axis outside 0..2 or no such points: nothing.
void AlignPointsOnAxis(TMeshA& Mesh, int32_t Start, int32_t Mode, int32_t Axis);

// Adds Offset[Axis] to coordinate Axis of points Start.. (mode 2 subtracts it); mode 0, an axis
// outside 0..2 or no such points: nothing.
void ShiftPointsOnAxis(TMeshA& Mesh, int32_t Start, int32_t Mode, int32_t Axis,
                       const TAffineVector& Offset);

// The shortest and longest edge of triangle ABC; true when no edge has length exactly 0.
bool TriangleEdgeRange(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                       float& MinLen, float& MaxLen);
