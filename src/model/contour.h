#pragma once

// Contour: the selected triangles of a face group move by a direction as one region, while the
// unselected ones keep the old border. The points on the region's border (its edges that only
// one selected triangle has) are doubled: the copies move with the region, and a strip of wall
// triangles joins the old border to the moved one. Points inside the region move once. In a
// vertex-animated mesh the same happens in every frame, so the region keeps its shape there.
//
// The usual conventions of the mesh library hold (mesh_helpers.h).

#include <cstdint>

#include "engine/vector_types.h"
#include "model/model_records.h"

// Extrudes the selected triangles of the face group by Direction: the number of new points
// (one per border point); 0 when refused or when the selection has no border (a beep). A
// test-only run changes nothing and gives 1 when there is a border.
int32_t BuildContour(TMeshA& Mesh, int32_t FaceGroup, const TAffineVector& Direction,
                     bool TestOnly);
