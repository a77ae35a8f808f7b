// The mesh library's editing operations on generated grids of up to a million triangles, with a
// full selection: subdivision, hollow, triangle joining, proxy baking and spline bending. Sizes
// from 250,000 triangles up show the growth.

#include <benchmark/benchmark.h>

#include "../tests/vxmfile/vxm_fixtures.h"
