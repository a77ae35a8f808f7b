#pragma once

// Texture-coordinate projections: the selected triangles of a face group get new coordinates in
// a layer, computed from their points (as stored, no transform) and fitted into a target
// rectangle of texture space: centre (Centre[0], Centre[1]) and size (Size[0], Size[1]) in
// centred texture space, so the rectangle covers u from Centre[0] + 0.5 - Size[0] / 2 to
// Centre[0] + 0.5 + Size[0] / 2 (v likewise).
//
// No projection moves an existing coordinate: every corner is pointed at a coordinate found
// within Tol (in both directions; equal values for 0) or appended, so equal values are shared
// and the coordinates used before stay in the layer. Each routine checks everything before its
// first change and then calls Undo (when given) right before it; a proxy mesh, a layer other
// than 0 and 1, a face group outside the mesh, an affected triangle naming a missing point or a
// point, axis, centre or size that is not a finite number changes nothing. A zero extent along
// an axis puts the coordinates at the middle of the rectangle along it.

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

class TUndoPointOnce;

// The axes of the re-projection dialog and the sides of the box: +X, +Y, +Z, -X, -Y, -Z.
inline constexpr TAffineVector TxProjectionAxes[6] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},
                                                      {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};

// Planar: u along Axis1, v along AxisV (zero, equal or opposite axes are replaced by
// FixDirectionPair), the bounding box of the selected triangles' points filling the rectangle.
// True when any triangle got coordinates.
bool CoverTxByPlane(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, TAffineVector Axis1,
                    TAffineVector AxisV, float Tol, const TVector& Centre, const TVector& Size,
                    TUndoPointOnce* Undo = nullptr);

// Cylindrical round AxisV: v along AxisV, u the angle round it, Axis1 landing in the middle of
// the rectangle and the opposite direction at its ends; the cross-section is scaled to a circle
// by the extents. With UsePosition the axis passes through Position, else through the middle
// of the bounding box. A triangle across the seam has its lone corner moved by one rectangle
// width. True when any triangle got coordinates.
bool CoverTxByCylinder(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, TAffineVector Axis1,
                       TAffineVector AxisV, float Tol, const TAffineVector& Position,
                       bool UsePosition, const TVector& Centre, const TVector& Size,
                       TUndoPointOnce* Undo = nullptr);

// Per triangle of the face group (only the selected ones with OnlySelected) the index of the
// axis of TxProjectionAxes nearest to its unit normal, the lower index winning ties; Sides gets
// one entry per triangle (0 for one not classified: unselected, or naming a missing point). True
// when any triangle was classified; false for a proxy mesh or a face group outside the mesh.
bool ClassifyBoxSides(const TMeshA& Mesh, int32_t FaceGroup, std::vector<int32_t>& Sides,
                      bool OnlySelected);

// Box: the selected triangles of each side are projected by CoverTxByPlane with that side's
// axes, each side filling the whole rectangle (+X: u along +Y, v along +Z; +Y: u along -X, v
// along +Z; +Z: u along +X, v along +Y; -X: u along -Y; -Y: u along +X; -Z: u along -X, v
// along +Y). The selection is left as it was. Always false (whether anything changed: Undo).
bool CoverTxByBox(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, float Tol, const TVector& Centre,
                  const TVector& Size, TUndoPointOnce* Undo = nullptr);

// Every selected triangle gets the same three coordinates, a pattern (clamped to 0..2) of the
// rectangle: 0 corners at (0, 0), (0, 1), (1, 0); 1 at (0, 0), (0.5, 1), (1, 0); 2 at (1, 0.5),
// (0.25, 1), (0.25, 0) (its centroid in the middle), as fractions of the rectangle. True when
// any triangle got them.
bool CoverTxByTrianglePattern(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, int32_t Pattern,
                              float Tol, const TVector& Centre, const TVector& Size,
                              TUndoPointOnce* Undo = nullptr);
