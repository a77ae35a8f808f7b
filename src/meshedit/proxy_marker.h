#pragma once

// Where the proxy marker sits: the selected item's world matrix and its selected spline node,
// and the marker's own matrix (the item's rotation without its scale).

#include <cstdint>

#include "engine/vector_types.h"
#include "model/model_records.h"

// The placement of item Item with spline node Node selected: Matrix the item's world matrix,
// Point the node's position (an item of another type, or a node outside its nodes: the origin),
// in the item's own space. False for an index outside the list: Matrix is then the identity.
bool ProxyMarkerPlacement(const TProxyList& List, int32_t Item, int32_t Node, TMatrix& Matrix,
                          TAffineVector& Point);

// Matrix with its rotation rows made orthonormal (row 0 and row 1 normalised, row 2 = row 0 x
// row 1 normalised, row 0 = row 1 x row 2) and its row 3 kept; Scales the lengths of rows 0, 1
// and 2. A point p of the item lies at (p scaled by Scales) x the result when the item's axes
// are perpendicular. Degenerate rows fall back to the identity's.
TMatrix ProxyMarkerMatrix(const TMatrix& Matrix, TAffineVector& Scales);
