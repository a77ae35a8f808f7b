#pragma once

// Small grids of the file tests' generator for the tables of the mesh operations: a quad, a
// lightmapped grid of two face groups and a skinned grid.

#include "../vxmfile/vxm_fixtures.h"

namespace fixtures {

// One quad, two triangles; the second selected, in smoothing groups 2 and 3.
inline TMeshA QuadMesh() {
  TMeshA m = vxmfixtures::GridMesh("Quad", {1, 1});
  m.FaceG[0].FgTrig[1].Selected = 1;
  m.FaceG[0].FgTrig[1].SmoothGroups = 6;
  return m;
}

// 3 x 2 quads in two face groups (the second hidden) with smoothing bits and both texture
// layers; one corner has no lightmap coordinate (-1).
inline TMeshA LightmappedGrid() {
  vxmfixtures::TGridOptions o;
  o.Columns = 3;
  o.LightMap = true;
  o.Smoothing = true;
  o.FaceGroups = 2;
  TMeshA m = vxmfixtures::GridMesh("Grid", o);
  m.FaceG[1].FgTrig[0].TexInd[1][2] = -1;
  return m;
}

// 2 x 2 quads, three weight lists over four bones.
inline TMeshA SkinnedGrid() {
  vxmfixtures::TGridOptions o;
  o.BonesPerVertex = 3;
  o.BoneCount = 4;
  return vxmfixtures::GridMesh("Skin", o);
}

}  // namespace fixtures
