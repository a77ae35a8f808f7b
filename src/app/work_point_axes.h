#pragma once

// The rules behind the work point's axis commands, its saved frames and its clipboard texts:
// angles in degrees to a rotation and back, the orthonormalisation that keeps the Y row, the
// alignment of one axis with a direction, quarter turns, the plane of the work point's X axis,
// the MEM1 slot with the history of frames, and the clipboard's vector text. Pure functions and
// plain data; the main window applies the results to the work point and its display.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/geometry_3d.h"
#include "engine/vector_types.h"

// The factors the angle texts and dialogs use between degrees and radians.
inline constexpr double DegreesPerRadian = 57.295780181884766;
inline constexpr double RadiansPerDegree = 0.01745329238474369;

// Degrees to radians, each rounded to a 32-bit float; with Wrap each is also brought into
// -pi..pi. The rotation about X, then Y, then Z (zero angles skipped).
TMatrix DegreesToRotation(const TAffineVector& Degrees, bool Wrap);

// Rows 0 and 1 normalised (W 0), row 2 = row 0 x row 1, row 0 = row 1 x row 2, row 3 the unit W:
// the rotation part of M, with the direction of row 1 kept.
TMatrix OrthonormalizedAxes(const TMatrix& M);

// The rotation angles about X, Y and Z, in degrees, of M orthonormalised; false (and zeros) when
// the matrix has no decomposition.
bool RotationDegrees(const TMatrix& M, TAffineVector& Degrees);

// Aligns axis 0 (X), 1 (Y) or 2 (Z) of the orthonormalised M with the unit direction V. X and Y
// end along V; Z ends along -V (the cross products of the orthonormalisation turn it over).
TMatrix AlignAxis(const TMatrix& M, int32_t Axis, const TAffineVector& V);

// A quarter turn of the rows about axis 0 (X, Y, Z) -> (X, Z, -Y), 1 -> (Z, Y, -X) or
// 2 -> (Y, -X, Z).
TMatrix QuarterTurn(const TMatrix& M, int32_t Axis);

// Where the line from Start along Direction meets the plane through PlanePoint with the normal
// Normal; false when the line runs parallel to the plane.
bool LinePlaneIntersection(const TAffineVector& Start, const TAffineVector& Direction,
                           const TAffineVector& PlanePoint, const TAffineVector& Normal,
                           TAffineVector& Hit);

// The work point as a saved frame: its rotation rows with its position in row 3 (W 1).
TMatrix MakeWorkPointFrame(const TMatrix& Rotation, const TAffineVector& Position);
// The rotation rows of a frame (row 3 the unit W) and its position.
TMatrix FrameRotation(const TMatrix& Frame);
TAffineVector FramePosition(const TMatrix& Frame);

// The MEM1 slot and the history of saved frames.
struct TWorkPointMemory {
  TMatrix MEM1 = IdentityHmgMatrix;
  std::vector<TMatrix> History;

  // MEM1 takes the frame, and a copy of it joins the history.
  void AddToHistory(const TMatrix& Frame);
  // Keeps the last of every group of identical frames (all sixteen values equal), in order.
  void RemoveDuplicates();
  // One line per entry, newest first: "x:%.5f y:%.5f z:%.5f  Axis: %0.3f°, %0.3f°, %0.3f°"
  // (the axis text empty for a frame without a decomposition), each ended by CR LF.
  std::string HistoryText() const;
  // The entry shown on line Line of HistoryText; false for a line outside the list.
  bool EntryOfLine(int32_t Line, TMatrix& Frame) const;
};

// Why a clipboard text gave no vector.
enum class TClipboardVectorError { None, NoText, Length, NotVector, NotFinite };

// Reads the vector text "(x; y; z)" of the clipboard (ReadClipboardVector of the vector edit
// frame: 7 to 70 characters, three numbers), all of them finite. V changes only on success.
TClipboardVectorError ParseClipboardVector(std::string_view Text, TAffineVector& V);
// The status text that tells the user what was wrong.
std::string ClipboardVectorMessage(TClipboardVectorError Error);

// "Work point pos: %.2f %.2f %.2f" and "Focus pos: %.2f %.2f %.2f".
std::string UserPointPosText(const TAffineVector& P);
std::string FocusPosText(const TAffineVector& P);
