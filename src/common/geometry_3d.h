#pragma once

// Raz3D: the small geometry routines that the mesh operations, the editors and the edit frames
// share: rotation matrices from three angles and back, blending of two transforms, quarter-turn
// row shuffles, triangle measures, bounding boxes and a few helpers. Plain functions without
// state; angles in radians; row vectors with the translation in row 3 (see
// engine/vector_geometry.h). Degenerate input gives IEEE values (infinities, NaN), never traps.

#include <cstdint>
#include <span>

#include "engine/vector_types.h"

// Rotations and transforms.

// Degrees to radians, as the dialogs and step panels convert their angles.
inline constexpr float DegToRad = 0.017453292f;

// M = RotX(AngleX) x RotY(AngleY) x RotZ(AngleZ): turned about X first, then Y, then Z.
void RotationMatrixXYZ(TMatrix& M, float AngleX, float AngleY, float AngleZ);
// The same product from Angles; a zero angle contributes no factor.
void AnglesToMatrix(const TAffineVector& Angles, TMatrix& M);
// AnglesToMatrix, then X, Y, Z of row 3 set to Position.
void AnglesPosToMatrix(const TAffineVector& Angles, const TAffineVector& Position, TMatrix& M);
// The X, Y, Z rotation angles of M (scale and shear removed first). A matrix without
// decomposition (M[3][3] = 0 or a singular 3 x 3 part) gives (0, 0, 0).
void MatrixToAngles(const TMatrix& M, TAffineVector& Angles);
// Blend of two transforms, M1 at T = 0 and M2 at T = 1: rotation by slerp, row lengths and
// translation linearly. T is not clamped.
void InterpolateMatrix(const TMatrix& M1, const TMatrix& M2, TMatrix& M, float T);
// Lengths of the X, Y, Z parts of rows 0, 1, 2.
void MatrixRowScales(const TMatrix& M, TAffineVector& Scale);
// W of rows 0 and 1 set to 0, both normalised; row 2 = normalise(row 0 x row 1);
// row 1 = row 2 x row 0; row 3 = (0, 0, 0, 1).
void OrthonormalizeMatrix(TMatrix& M);
// V turned by A (radians) about the X, Y or Z axis (Axis 0, 1, 2):
// about X y' = c y + s z, z' = c z - s y, and likewise.
TAffineVector RotateAboutAxis(const TAffineVector& V, int32_t Axis, float A);
// The same with C = cos A and S = sin A given, for loops over many points.
TAffineVector RotateAboutAxis(const TAffineVector& V, int32_t Axis, float C, float S);
// Quarter turns of the rows. The W of the negated row keeps what Out held.
void RotateMatrixRowsX(const TMatrix& M, TMatrix& Out);
void RotateMatrixRowsY(const TMatrix& M, TMatrix& Out);
void RotateMatrixRowsZ(const TMatrix& M, TMatrix& Out);
// Out rows = (M row 1, M row 2, M row 0, M row 3).
void CycleMatrixRows(const TMatrix& M, TMatrix& Out);
// Replaces a zero, equal or opposite pair by usable axis vectors (exact comparisons only).
void FixDirectionPair(TAffineVector& Dir, TAffineVector& Up);
// FixDirectionPair on X, Y, Z of M row 0 and of Up; both W stay.
void FixMatrixDirection(TMatrix& M, TVector& Up);

// Points, triangles and angles.

void MidPoint(const TAffineVector& A, const TAffineVector& B, TAffineVector& P);
// P = A + normalise(B - A) * Distance; P = A when A = B.
void PointTowards(const TAffineVector& A, const TAffineVector& B, TAffineVector& P, float Distance);
// M = (A + B) / 2, P = M + (C - M) * 0.33333334.
void TriangleCentroid(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                      TAffineVector& P);
void TriangleCentroid2D(TAffineVector& P, float X1, float Y1, float X2, float Y2, float X3,
                        float Y3);
// Dominant axis of the unit normal: 1 for X, 2 for Y, 0 for Z (ties go to X, then Y).
int32_t TriangleNormalAxis(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C);
// 0, 1 or 2 for X, Y or Z; ties go to the later axis.
int32_t DominantAxis(const TAffineVector& V);
int32_t DominantAxis4(const TVector& V);
// Distance from P to the closest point of segment S-E; NaN for a zero-length segment.
float DistanceToSegment(const TAffineVector& P, const TAffineVector& S, const TAffineVector& E);
// True when a corner lies within Tolerance of the segment of the other two (a zero-length
// segment counts as within).
bool IsDegenerateTriangle(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                          float Tolerance);
// The smallest interior angle; 0 when two corners are equal.
double TriangleMinAngle(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C);
// Weights of P (projected into the triangle's plane) with respect to A, B, C; NaN weights when
// P - A is parallel to C - B (P = A among them).
void BarycentricCoords(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                       const TAffineVector& P, TAffineVector& W);
// BarycentricCoords retried with the corners in other orders while the first weight is NaN;
// W holds the weights of A, B, C in X, Y, Z whatever the order used.
void BarycentricCoordsSafe(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                           const TAffineVector& P, TAffineVector& W);
// An angle in radians without its whole turns, within -pi..pi (the 32-bit value of pi itself lies
// just above pi, so it comes out as -3.1415925).
float WrapAngle(float A);
// Distance between the unit vectors at angle 0 and at Angle: 2 * abs(sin(Angle / 2)).
float AngleChordLength(float Angle);

// Bounds.

// Component-wise minimum and maximum of the points; an empty array beeps and leaves Min and
// Max unchanged.
void PointsBounds(std::span<const TAffineVector> Points, TAffineVector& Min, TAffineVector& Max);
// Min = (MinStart, ...), Max = (MaxStart, ...), *Changed = false when given: with the usual
// starts an empty box is inverted.
void InitBounds(TAffineVector& Min, TAffineVector& Max, bool* Changed, float MaxStart = -1e9f,
                float MinStart = 1e9f);
// Per component: Min = P when P is not >= Min (NaN included), Max = P when P > Max;
// *Changed becomes true on any change.
void IncludeInBounds(const TAffineVector& P, TAffineVector& Min, TAffineVector& Max, bool* Changed);
void CenterAndSize(const TAffineVector& Min, const TAffineVector& Max, TAffineVector& Center,
                   TAffineVector& Size);

// Helpers.

// C = (r, g, b, 1) drawn one after the other from the program's random generator, in [0, 1).
void RandomColor(TVector& C);
// A when B >= A, otherwise B.
double DoubleMin(double A, double B);
bool SingleIsNan(float X);
