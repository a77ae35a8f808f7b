#pragma once

// Two triangles of one face group that share an edge: finding the shared points and their
// texture indices, and turning the shared edge (the pair then shares the other diagonal of
// their quadrilateral). The callers add the undo point and refresh the display; the operations
// follow the mesh library's conventions (mesh_helpers.h).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/undo_history.h"

// The shared edge of two triangles. S1 is the first point of the first triangle, in corner
// order, that the second triangle also has; S2 the second one.
struct TJointPoints {
  int32_t S1 = -1;
  int32_t S2 = -1;
  int32_t U1 = -1;  // the first triangle's free point
  int32_t U2 = -1;  // the second triangle's free point
  // Corner numbers 0..2 of S1, S2 and the free point in the first and in the second triangle.
  std::array<int32_t, 3> FirstCorners{-1, -1, -1};
  std::array<int32_t, 3> SecondCorners{-1, -1, -1};
};

// Distance between the segments A0-A1 and B0-B1 (a point is a segment of length 0).
float SegmentDistance(const TAffineVector& A0, const TAffineVector& A1, const TAffineVector& B0,
                      const TAffineVector& B1);

// Fills J and returns an empty text when the triangles share exactly two points; otherwise the
// reason: "Triangles must have just two jointed points !", "There is no 2 jointed points !" or
// "2 points is not defined." (a shared point names two corners of one triangle). Triangles
// outside the face group give "There is no 2 jointed points !". The corners make this the main
// window's FindJointPointsInd as well.
std::string FindJointPoints(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second,
                            TJointPoints& J);

// The layer's texture indices of the first triangle at S1 (T1), S2 (T2) and its free corner
// (TU1), and of the second triangle at its free corner (TU2). False when FindJointPoints fails
// or the layer is not 0 or 1.
bool FindJointTexture(const TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second,
                      int32_t Layer, int32_t& T1, int32_t& T2, int32_t& TU1, int32_t& TU2);

// Turns the edge shared by the two triangles: S1 becomes U1, S2 becomes U2, U1 becomes S1 and
// U2 becomes S2 in both, each corner taking the texture indices of its new point (S1 and S2 as
// the first triangle has them), then corners 0 and 2 change places so that both keep their
// facing. Returns an empty text on success, else "Error. Points of triangles is different. Joint
// them before." or "Error. Texture coords of triangles is different. Joint them before.";
// nothing changes then. TestOnly checks without changing.
std::string TurnEdge(TMeshA& Mesh, int32_t FaceGroup, int32_t First, int32_t Second, bool TestOnly);

// Reverses the winding of a triangle: corners 0 and 2 change places with their texture indices.
void TurnTriangleOver(TTrigA& t);

// The unit normal of a triangle from the mesh's point positions; its corners must name points.
TAffineVector TriangleMeshNormal(const TMeshA& Mesh, const TTrigA& t);

// ---- Joining selected triangles of one face group into fewer ----
//
// Both joins append or change triangles in place and report through BeforeChange right before
// their first change (the command's undo point); BeforeChange may be empty.

enum class TJoinOutcome : uint8_t {
  TooFew,   // fewer than two triangles selected
  Nothing,  // no rule applied: nothing changed
  Joined,
};

// Joins the selected triangles by their outline: a triangle outline (three border edges, or
// three points used by one triangle only) gives one triangle, two triangles sharing an edge give
// one that drops the shared point lying nearer the line between the free corners, and a
// quadrilateral of more points gives two triangles split along its shorter diagonal. New
// triangles are appended selected, with the first selected triangle's smoothing bits; the
// selected ones are deleted. A new triangle of rule 3 or 4 that does not face a viewer at
// Camera is turned over; without a camera none is turned. Undo takes its point right before the
// first change, captioned "Join triangles" or "Join triangles to plane".
TJoinOutcome JoinTriangles(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector* Camera,
                           TUndoPointOnce& Undo);

// Which pair of used points lies farthest apart (squared distance above 0.0001), the first
// pair (by position in Points, lower first) of equal distance winning; Skip lists positions
// left out. False when no pair is far enough apart. Points far from the others first, and a
// tree of boxes, keep a large set from being compared pair by pair.
bool FarthestPointPair(const std::vector<TAffineVector>& Points, const std::vector<bool>& Skip,
                       int32_t& First, int32_t& Second);

struct TAngleJoinResult {
  int32_t Joined = 0;     // triangles deleted
  bool Examined = false;  // at least one pair of selected triangles was looked at
  bool Turned = false;    // the joins came from the pass that turns shared edges first
};

// Removes shared points of selected neighbours that lie on a straight line (within SideDegrees,
// seen from both ends of the line) or inside a fan of three triangles, where neighbours' normals
// differ by less than NormalsDegrees; when none goes directly, shared edges are turned and the
// joins tried again. A point goes only together with every triangle that uses it: all are
// selected triangles of the face group, and it lies on the line between two of its neighbouring
// points (a point of the border: between its two border neighbours, unless another point lies
// at its place, a seam that would open), or it has three triangles. Their outline is covered
// again by two triangles fewer (one fewer at a border), cut along that line, each facing within
// the normals angle of the triangles it grows from, each outline point keeping its texture
// point. So no triangle ever ends at a point that went and no edge gains a triangle: a closed
// surface stays closed, an open one keeps its holes. The flattest points go first, so that wider
// limits join no less. Joined triangles are deleted at the end; the others keep their order, the
// first of each fan taking the new triangles.
// Undo takes its point once the join is done, showing the triangles as they were.
TAngleJoinResult JoinTrianglesByAngles(TMeshA& Mesh, int32_t FaceGroup, float NormalsDegrees,
                                       float SideDegrees, TUndoPointOnce& Undo);
