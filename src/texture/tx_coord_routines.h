#pragma once

// Plain routines on one mesh's texture-coordinate layers: counting, finding, deleting with the
// triangles renumbered, joining near coordinates, selecting in a rectangle of the texture view.
// No guard, no undo point, no refresh: the texture editor's commands add those. Each does
// nothing (false, 0 or -1) for a proxy mesh, a layer other than 0 and 1, or a face group
// outside the mesh where it takes one.
//
// Deleting renumbers the triangles of every face group in one pass, with the result of deleting
// the coordinates one by one from the last to the first: an index of a deleted coordinate
// becomes 0 in layer 0 and -1 ("none") in layer 1; a later index moves down by the number of
// deleted coordinates before it; the other layer's indices stay.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

// The selected triangles of the face group.
int32_t CountSelectedTriangles(const TMeshA& Mesh, int32_t FaceGroup);
// The coordinates of the layer that no corner of any triangle of any face group names.
int32_t CountUnusedTxCoords(const TMeshA& Mesh, int32_t Layer);
// Deletes them; true when any was deleted.
bool DeleteUnusedMeshTxCoords(TMeshA& Mesh, int32_t Layer);
// Deletes coordinate Index (clamped into the layer); an empty layer does nothing.
void DeleteMeshTxCoord(TMeshA& Mesh, int32_t Index, int32_t Layer);
// Deletes every coordinate whose Delete flag is set (flags past the layer are ignored); the
// number deleted.
int32_t DeleteMeshTxCoords(TMeshA& Mesh, int32_t Layer, const std::vector<uint8_t>& Delete);
// Layer-1 indices of the face group's triangles outside layer 1 become -1.
void ClearBadTx2Indices(TMeshA& Mesh, int32_t FaceGroup);
void SaveTrigSelection(const TMeshA& Mesh, int32_t FaceGroup, std::vector<bool>& Flags);
void RestoreTrigSelection(TMeshA& Mesh, int32_t FaceGroup, const std::vector<bool>& Flags);
// True, and nothing else, when layer 0 has coordinates (and the mesh is no proxy). Otherwise,
// with OnlyWithTriangles and no triangle in any face group, false; else layer 0 becomes one
// coordinate (0, 0), and the result is false.
bool EnsureOneTexCoord(TMeshA& Mesh, bool OnlyWithTriangles);

// Indices (ascending, inside the layer) that the selected triangles of the face group name.
std::vector<int32_t> SelectedTrianglesTxCoords(const TMeshA& Mesh, int32_t FaceGroup,
                                               int32_t Layer);

// A rectangle on the texture view's plane, X1 <= X2, Y1 <= Y2, bounds inside.
struct TTxPlaneRect {
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// How a rectangle changes the selection: add to it, remove from it, replace it.
enum class TTxRectSelect : uint8_t { Add, Remove, Replace };

// Selects the coordinates of the selected triangles of the face group by Rect, each at its
// texture view position (TextureViewPosition with Aspect). Positions and
// Selected (when given) receive each candidate's plane position and new state, in ascending
// order of index. The number of coordinates whose state changed; -1 when there is no candidate.
int64_t SelectTxCoordsInRect(TMeshA& Mesh, int32_t FaceGroup, int32_t Layer, float Aspect,
                             const TTxPlaneRect& Rect, TTxRectSelect Mode,
                             std::vector<TAffineVector>* Positions = nullptr,
                             std::vector<uint8_t>* Selected = nullptr);

// For every coordinate of the layer the lower-numbered coordinate it joins, or -1: coordinates
// i ascending that nothing joined take every later unjoined coordinate closer than Distance
// (squared distance below Distance squared). Distance <= 0, NaN or infinite joins nothing.
std::vector<int32_t> NearestTxCoordsMap(const TTexturPoints& Layer, double Distance);
// Points the triangles' indices of the layer at their joined coordinates (only counts them when
// Write is false); the number of corners changed.
int64_t ApplyTxCoordsMap(TMeshA& Mesh, int32_t Layer, const std::vector<int32_t>& Map,
                         bool Write = true);

// Value with Decimals digits after ".", whatever the locale ("%.3f").
std::string TxFixed(double Value, int Decimals);
// The coordinate list's text of a coordinate: "+ " for a selected one or three blanks, then U
// and V with three decimals ("%s %.3f %.3f").
std::string TxCoordListItemText(const TTexturPoint& Point);
