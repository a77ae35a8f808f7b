#pragma once

// Two triangles of one face group that share an edge: which points they share and which corner
// of each is free. The main window offers these to the mesh library (FindJointPoints,
// FindJointPointsInd, FindJointTexture) for the operations that turn, split or join such pairs.

#include <cstdint>
#include <string>

#include "model/model_records.h"

struct TTriangleJoint {
  // The shared points, in the order the first triangle's corners meet them, and the point of
  // each triangle's free corner.
  int32_t S1 = -1, S2 = -1, U1 = -1, U2 = -1;
  // Corner numbers 0..2: of S1, S2 and the free point, in the first and in the second triangle.
  int32_t FirstS1 = -1, FirstS2 = -1, FirstFree = -1;
  int32_t SecondS1 = -1, SecondS2 = -1, SecondFree = -1;
};

// Compares every corner of First (in corner order) with every corner of Second. Empty when they
// share exactly two points at two distinct corners of each and each has a third corner naming
// another point; otherwise the message of the failure: "Triangles must have just two jointed
// points !" (a third shared pair), "There is no 2 jointed points !" (fewer than two, or a
// triangle naming one point twice), "2 points is not defined." (no free corner).
std::string FindTriangleJoint(const TTrigA& First, const TTrigA& Second, TTriangleJoint& Joint);

// Exchanges corners 0 and 2 of the triangle (points and the texture indices of both layers):
// its front side turns over. Index is clamped to the face group; nothing for an empty or
// invalid face group or a proxy mesh.
void InvertTriangleNormal(TMeshA& Mesh, int32_t FaceGroup, int32_t Index);
