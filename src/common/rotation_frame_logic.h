#pragma once

// The rotation edit frame without widgets: angles in radians against whole-degree bar
// positions, the texts of its labels and hints, angles out of a matrix and the quarter turns.

#include <cstdint>
#include <string>

#include "engine/vector_types.h"

// The Single nearest to 180 / pi; degrees are radians times this.
constexpr float DegPerRad = 57.29578f;

// The bars' range in whole degrees.
constexpr int32_t RotationBarMin = -180;
constexpr int32_t RotationBarMax = 180;

// A bar position of an angle: its degrees rounded to the nearest integer.
int32_t AngleToBarPosition(float Radians);

// The angle label: the degrees rounded, then " °" ("45 °").
std::string AngleLabelText(float Radians);

// The line the bars' hints end with: "Position: %.4f °, %.4f °, %.4f °" in degrees.
std::string RotationPositionText(const TAffineVector& Angles);

// The angles of a matrix: a copy is made orthonormal as the engine does, then its X, Y, Z
// angles are taken out.
TAffineVector AnglesFromMatrix(const TMatrix& M);

// The menu's quarter turns by item tag: 10 about X, 11 about Y, 12 about Z, 14 the exchange of
// the axes, applied to the rotation of Angles. False for any other tag.
bool QuarterTurnMatrix(const TAffineVector& Angles, int32_t Tag, TMatrix& Out);
