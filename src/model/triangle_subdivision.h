#pragma once

// Cutting triangles of one face group through new points: one triangle into three through its
// centroid, and two triangles sharing an edge into four through a point on that edge.
//
// Positions are read from the point markers (the display of the mesh's points) where they hold
// the point, else from the mesh; a new point gets its position in both, and in a
// vertex-animated mesh the same construction on each frame's positions there. New points are copies
// of an existing point made by ClonePoint (the editor's clone, which keeps the markers, the
// bone weights and the animation frames as long as the points); without one the mesh library's
// own copy is used and a marker appended. The callers add the undo point and refresh.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/flat_index_map.h"
#include "model/model_records.h"
#include "model/point_markers.h"
#include "model/undo_history.h"

// Appends a copy of point Index; the new index, or -1.
using TClonePointFn = std::function<int32_t(int32_t Index)>;

// Finds the texture point of a layer within a tolerance of (U, V) as FindOrAddTxCoord does (the
// lowest index with both coordinates strictly within it, else a new one appended), through a
// grid of the layer's texture points, for callers that look up many in a row (tolerance 0: equal
// values). Texture points appended by others meanwhile are taken in at the next lookup. The
// grid's cells are sized to the layer (about two texture points a cell, never narrower than the
// look-up's window) and sized again each time the layer has doubled, so that a look-up costs
// about the same in a layer of a thousand texture points as in one of millions.
class TTexturePointFinder {
 public:
  explicit TTexturePointFinder(float Tolerance) : Tolerance_(Tolerance) {}
  int32_t FindOrAdd(TMeshA& Mesh, int32_t Layer, float U, float V);
  // How many texture points the look-ups so far compared with the one looked for.
  int64_t Compared() const { return Compared_; }

 private:
  // The texture points of a cell are a chain in index order: the cell names its first one, each
  // point the next one in its cell (-1 ends it), and the first one the last, where a new point
  // joins. So indexing a big layer allocates no list per cell, and a look-up stops in each cell
  // at its first point within the tolerance, the lowest there.
  struct TGrid {
    const TMeshA* Mesh = nullptr;
    size_t Indexed = 0;
    // The layer's size when the cells were sized, and one over their width.
    size_t SizedFor = 0;
    double PerWidth = 1;
    // Each cell's first point: in a table of Nx by Ny cells from cell (X0, Y0) when the layer's
    // cells fit one (Heads, -1 for none), else in the hash map.
    std::vector<int32_t> Heads;
    int64_t X0 = 0, Y0 = 0, Nx = 0, Ny = 0;
    TFlatIndexMap Cells;
    std::vector<int32_t> Next, Last;
  };
  static int32_t* FirstOf(TGrid& G, int64_t X, int64_t Y);
  static uint64_t Key(int64_t X, int64_t Y);
  int64_t Cell(const TGrid& G, float Value) const;
  void SizeCells(TGrid& G, const TTexturPoints& Tx) const;
  float Tolerance_;
  TGrid Grids_[2];
  int64_t Compared_ = 0;
};

// Adds a point at the centroid of the triangle (a copy of the corner whose bone most corners
// share, with that bone and unselected), appends the three triangles (P0, P1, C), (P0, C, P2)
// and (C, P1, P2), selected, with the cut triangle's smoothing bits and texture indices and, per
// layer, the texture point at the centroid of the three (found within 0.0001 or appended), then
// deletes the cut triangle. A layer whose three indices are not all valid gets -1 at C.
// Returns the new point, -1 when nothing changed. Message (when given) receives "Error in
// FindCenterOfTriangle" when the two forms of the texture centroid disagree. Without
// DeleteCut the cut triangle stays (a caller cutting many deletes them at once afterwards); a
// Finder of tolerance 0.0001 makes the texture lookups of many calls fast.
int32_t FindCenterOfTriangle(TMeshA& Mesh, int32_t FaceGroup, int32_t Triangle,
                             const TPointMarkers& Markers, const TClonePointFn& ClonePoint,
                             std::string* Message, bool DeleteCut = true,
                             TTexturePointFinder* Finder = nullptr);

// Cuts two triangles that share an edge S1-S2 into four through a new point M at the edge's
// midpoint (a copy of S1, unselected): (F1, S1, M), (F1, M, S2) from the first and (F2, M, S1),
// (F2, S2, M) from the second, each with its source's selection and smoothing bits and turned
// to face like its source; then deletes the two sources. M's texture point in each layer is the
// midpoint of the source triangle's own texture points at S1 and S2 (found within 0.001 or
// appended; -1 when they are not valid). With AsCross, M moves to the point of S1-S2
// closest to the segment between the free corners. Returns M, -1 when the triangles do not
// share exactly one edge (nothing changes).
int32_t SplitTrianglePairToFour(TMeshA& Mesh, int32_t FaceGroup, const TPointMarkers& Markers,
                                int32_t First, int32_t Second, bool AsCross,
                                const TClonePointFn& ClonePoint);

// The point of segment A0-A1 closest to segment B0-B1 (the first of two equally close ones for
// parallel segments).
TAffineVector ClosestPointOfSegmentToSegment(const TAffineVector& A0, const TAffineVector& A1,
                                             const TAffineVector& B0, const TAffineVector& B1);

// The offset smooth subdivision gives the midpoint of an edge from A to B whose ends have the
// normals nA and nB: 0 for equal normals or a zero-length edge.
float EdgeBulge(const TAffineVector& A, const TAffineVector& B, const TAffineVector& nA,
                const TAffineVector& nB);

struct TSubdivideCounts {
  int32_t Points = 0;     // new points
  int32_t Triangles = 0;  // new triangles (three per cut one)
};

// Cuts every selected triangle of the face group into four through new points on its edge
// midpoints, walking from the last triangle to the first: the cut triangle becomes the middle
// piece (mA, mB, mC) and (P2, mB, mA), (mC, P1, mA), (mC, mB, P0) are appended selected, all
// with its smoothing bits and facing. Neighbouring selected triangles share the new point and
// texture point of their common edge. A new point copies the triangle's corner whose bone most
// corners share (ClonePoint as in FindCenterOfTriangle), unselected; with Smooth it is pushed
// out along the corners' smooth normals (Flat: flat shading) by EdgeBulge times Scale. A new
// texture point is the midpoint of the edge's two, found within 0.001 or appended; -1 where
// either index is not valid. In a vertex-animated mesh each frame places the new points by the
// same construction on its own positions. Undo takes its point right before the first change.
// Returns an empty text, or why nothing changed: a result beyond 32-bit indices or the memory
// available.
std::string SubdivideTrianglesTo4(TMeshA& Mesh, int32_t FaceGroup, const TPointMarkers& Markers,
                                  bool Smooth, float Scale, bool Flat,
                                  const TClonePointFn& ClonePoint, TUndoPointOnce& Undo,
                                  TSubdivideCounts& Counts);
