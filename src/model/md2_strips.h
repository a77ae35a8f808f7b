#pragma once

// What the MD2 writer stores as a mesh's drawing commands: triangle strips with their texture
// coordinates, and the smooth normals of every vertex-animation frame. Built from the model
// here, so that the writer in the formats layer and the mesh editor share one definition.

#include <cstdint>
#include <vector>

#include "model/model_records.h"
#include "model/smooth_normals.h"

// One vertex of a drawing command: texture s, t and the point's index.
struct TGlVert {
  float S = 0;
  float T = 0;
  int32_t Index = 0;
};

// One drawing command: Count vertices (positive: a triangle strip).
struct TGlVerts {
  int32_t Count = 0;
  std::vector<TGlVert> Verts;
};

// The normals of one frame: its normal vectors and, per face group, the normal index of every
// triangle corner.
using TMD2NormAn = std::vector<TSmoothNormalsA>;
// One entry per vertex animation of the mesh, in it one per frame.
using TMD2NormAns = std::vector<TMD2NormAn>;

// The triangle strips of the mesh, face group by face group (a strip never crosses face
// groups). Each free triangle in order starts a strip, tried with its corners as (P1, P0, P2),
// (P2, P1, P0), then (P0, P2, P1); a start that grows no further than the triangle itself gives
// way to the next, and the last one stands alone. A strip grows by the first free triangle in
// group order holding its open edge in the winding the strip needs next, the scan going on
// from there and starting again at the top while it finds any. A vertex's s, t are u and 1 - v
// of the corner's texture point in layer 0 (an index outside the layer is taken as its nearest
// valid one, an empty layer as (0, 0)).
void BuildMD2Strips(const TMeshA& Mesh, std::vector<TGlVerts>& Strips);

// The strips and, for each frame of each vertex animation, the mesh's smooth normals at the
// frame's positions by its smoothing groups (equal flat normals shared). A frame of another
// length than the points is fitted to them first. With FaceGroup naming one of the mesh's face
// groups, the strips and the corner normals are that group's only (its normals still smoothed
// with the whole mesh); any other value takes all groups. Throws std::out_of_range when a
// triangle names a point the mesh does not have.
void PrepareMD2Vertices(TMeshA& Mesh, std::vector<TGlVerts>& Strips, TMD2NormAns& Normals,
                        int32_t FaceGroup = -1);
