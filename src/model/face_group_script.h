#pragma once

// A face group written as the source text of a primitive script, which adds the group's points,
// texture coordinates and triangles to the primitive being built (after the ones it holds).

#include <cstdint>
#include <string>

#include "model/model_records.h"

// Text := the script: a header with the used points' box centre and size, then the points that
// the group's triangles use, the layer-0 texture coordinates they use (both renumbered from 0 in
// index order) and the triangles, as calls p(x,y,z); t(u,v); f(...); packed into lines below 80
// characters (a longer line holds a single call), every line ending in CR LF. Numbers are
// written as "%.8g" writes them, without regard to the locale. A corner index outside its array
// is taken as its nearest valid one; an empty texture layer is written as one coordinate (0, 0).
// False, and Text empty, for a proxy mesh, an invalid face group, a mesh without points or a
// face group without triangles.
bool FaceGroupToScriptSource(const TMeshA& Mesh, int32_t FaceGroup, std::string& Text);
