#pragma once

// Two triangles of one face group that share an edge: finding the shared points and their
// texture indices, and turning the shared edge (the pair then shares the other diagonal of
// their quadrilateral). The callers add the undo point and refresh the display; the operations
// follow the mesh library's conventions (mesh_helpers.h).

#include <array>
#include <cstdint>
#include <string>

#include "engine/vector_types.h"
#include "model/model_records.h"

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

// Fills J and returns an empty text when the triangles share exactly two points; otherwise the
// reason: "Triangles must have just two jointed points !", "There is no 2 jointed points !" or
// "2 points is not defined." (a shared point names two corners of one triangle). Triangles
// outside the face group give "There is no 2 jointed points !".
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
