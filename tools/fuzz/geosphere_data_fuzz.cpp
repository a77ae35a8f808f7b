// Feeds arbitrary bytes to the reader of the geosphere's data file. A file it accepts must hold
// only levels whose corners index their own points, no more than 256 points a level and finite
// coordinates, and every level must then build. Any crash, hang or sanitizer report is a fault;
// a refused file is not.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/binary_stream.h"
#include "primitives/geosphere_data.h"
#include "primitives/vexmo_elements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBinaryReader Reader(data, static_cast<int64_t>(size));
  TElementsGeom Store;
  if (!Store.LoadGeosphereData(Reader)) {
    if (!Store.Levels.empty()) std::abort();
    return 0;
  }
  for (const TElemGeosphereData& Level : Store.Levels) {
    if (Level.Vertices.size() > 256) std::abort();
    for (const TAffineVector& v : Level.Vertices)
      for (float c : v)
        if (!std::isfinite(c)) std::abort();
    for (const auto& t : Level.Triangles)
      for (uint8_t c : t)
        if (c >= Level.Vertices.size()) std::abort();
  }
  TVexmoElements E;
  E.Geom = &Store;
  E.RecordUndo = false;
  const int32_t Last = static_cast<int32_t>(Store.Levels.size()) - 1;
  for (int32_t k = 4; k <= std::min(Last, 256); ++k) {
    TMeshA Mesh;
    Mesh.FaceG.resize(1);
    TPrimParams P;
    P.Ints[0] = k;
    E.BuildPrimitive(static_cast<int32_t>(TPrimType::Geosphere), Mesh, 0, P, true, true);
    for (const TTrigA& t : Mesh.FaceG[0].FgTrig)
      for (int c = 0; c < 3; ++c)
        if (t.Corner(c) < 0 || static_cast<size_t>(t.Corner(c)) >= Mesh.Points.size()) std::abort();
  }
  return 0;
}
