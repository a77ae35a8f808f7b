/*
 * Turns angles in radians into bar positions and degree texts, and goes between angles and
 * rotation matrices, each function working on its arguments alone.
 */
#include "common/rotation_frame_logic.h"

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"

int32_t AngleToBarPosition(float Radians) {
  // The product is formed in long double, so it is not rounded to a float before it is rounded to
  // a whole degree.
  return RoundToInt(static_cast<long double>(Radians) * DegPerRad);
}

std::string AngleLabelText(float Radians) {
  return std::to_string(AngleToBarPosition(Radians)) + " \u00B0";
}

std::string RotationPositionText(const TAffineVector& Angles) {
  std::string Text = "Position: ";
  for (size_t I = 0; I < 3; ++I) {
    if (I > 0) Text += ", ";
    Text += FormatFixed(static_cast<long double>(Angles[I]) * DegPerRad, 4) + " \u00B0";
  }
  return Text;
}

TAffineVector AnglesFromMatrix(const TMatrix& M) {
  TMatrix Copy = M;
  NormalizeMatrix(Copy);
  TAffineVector Angles{0, 0, 0};
  MatrixToAngles(Copy, Angles);
  return Angles;
}

bool QuarterTurnMatrix(const TAffineVector& Angles, int32_t Tag, TMatrix& Out) {
  TMatrix M;
  RotationMatrixXYZ(M, Angles[0], Angles[1], Angles[2]);
  // Out is reset before the tag is looked at, so an unknown tag still overwrites it; use it only
  // after a true result.
  Out = TMatrix{};
  switch (Tag) {
    case 10:
      RotateMatrixRowsX(M, Out);
      return true;
    case 11:
      RotateMatrixRowsY(M, Out);
      return true;
    case 12:
      RotateMatrixRowsZ(M, Out);
      return true;
    case 14:
      CycleMatrixRows(M, Out);
      return true;
    default:
      return false;
  }
}
