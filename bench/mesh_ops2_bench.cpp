// The rest of the mesh library on generated inputs: Delaunay triangulation of random points,
// auto smooth and contour of a million-triangle grid, a plane cut across it and snapping points
// to its edges. Three sizes each show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"
