#pragma once

// Checks and repairs of the invariants every list, display copy and exporter relies on:
// finite coordinates, triangle corners naming existing points and texture points, and the
// current mesh agreeing with its point markers.

#include <cstdint>
#include <string>

#include "model/model_records.h"
#include "model/point_markers.h"

// Repairs every mesh in place: coordinates that are not a number become 0; a mesh with points
// and no texture point of layer 0 gets (0, 0); a mesh without points loses its triangles;
// corner indices are clamped into the points and texture points (layer-1 indices become 0
// when that layer is empty). With Report the first added texture point or clamped index beeps
// once. Returns the number of added texture points and clamped indices.
int32_t CorrectTriangles(TMeshAs& Meshes, bool Report);

// Compares the mesh with its markers: "" when they agree, else the status text
// ("Length(MeshA1[MeshCur].Points) <> GLPoints01.Positions.Count" or "Errors: " and the number
// of points more than 0.00001 (squared) apart); a mismatch beeps.
std::string TestPointsMeshEqu(const TMeshA& Mesh, const TPointMarkers& Markers);
