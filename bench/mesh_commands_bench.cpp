// The mesh editor's commands on big selections: triangulating selected points, unfolding
// texture coordinates over selected triangles, whole-model transforms and the script text of a
// face group.

#include <benchmark/benchmark.h>

// ---- Triangulating selected points ----

// ---- Whole-model transforms ----

// ---- Unfolding texture coordinates, the script text of a face group ----
