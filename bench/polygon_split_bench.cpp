// Splitting big polygons into triangles: 2,000 polygons of 1,023 corners each, as model files
// of CAD exports and outlines hold them. The routine the VRML and LightWave readers share, alone,
// on four shapes (convex, a wavy rosette, a comb, a spiral band), and a whole VRML 1.0 file of
// rosettes read into the engine holder. items/s is corners per second, which stays level when
// the time grows with the corners: the second size splits polygons of 16,383 corners, about as
// many corners in all.
//
// Reading files of a million triangles given as polygons of 4, 5 and 8 corners (OBJ, VRML 1.0
// and LightWave, from the bytes in memory into the engine holder): the polygons of more corners
// must read as fast per triangle as the quads; and the LightWave quads as 5,000 surfaces. items/s
// is triangles per second.
//
// Splitting a million quads alone, as the readers hand them over one after the other into one
// list: the cells of a wavy grid, all convex, or each with one corner pushed in (darts, the
// inward corner going round the four places). items/s is quads per second.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../tests/formats/formats2_test_files.h"
#include "../tests/formats/polygon_outlines.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "formats/ear_clipping.h"
#include "formats/lwo_file.h"
#include "formats/obj_file.h"
#include "formats/vrml_file.h"
#include "page_faults.h"

namespace {

constexpr int kPolygons = 2000;
constexpr int kCorners = 1023;
// Every run splits as many corners as 2,000 polygons of 1,023.
constexpr int64_t kAllCorners = int64_t{kPolygons} * kCorners;

using TOutline = polygonoutlines::TOutline;

TOutline Round(int corners) {
  return polygonoutlines::Regular(corners, 1);
}

TOutline Rosette(int corners) {
  return polygonoutlines::Rosette(corners, corners / 11);
}

// Teeth enough for the corners, the first tooth cut to a slope to end on the count.
TOutline Comb(int corners) {
  TOutline p = polygonoutlines::Comb((corners - 2) / 4 + 1);
  p.resize(static_cast<size_t>(corners));
  p.back() = {0, 4};
  return p;
}

// Three turns; the inner edge ends one corner short for an odd count.
TOutline Spiral(int corners) {
  TOutline p = polygonoutlines::Spiral(corners / 2, 3);
  p.resize(static_cast<size_t>(corners));
  return p;
}

void Split(benchmark::State& state, TOutline (*shape)(int)) {
  const auto corners = static_cast<int>(state.range(0));
  const TOutline outline = shape(corners);
  // Every polygon on a plane of its own, tilted a little more than the one before.
  const auto count = static_cast<int>(kAllCorners / corners);
  std::vector<TAffineVectorList> polygons(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float tilt = 1.0f * i / count, c = std::cos(tilt), s = std::sin(tilt);
    for (const auto& p : outline) {
      const auto x = static_cast<float>(p.X), y = static_cast<float>(p.Y);
      polygons[i].Add(x, c * y, s * y + 0.01f * i);
    }
  }
  std::vector<int32_t> indices(static_cast<size_t>(corners));
  for (int k = 0; k < corners; ++k) indices[k] = k;
  for (auto _ : state) {
    int64_t triangles = 0;
    for (const TAffineVectorList& p : polygons)
      triangles += TessellatePolygonCorners(p, indices).Count() / 3;
    if (triangles != int64_t{count} * (corners - 2)) state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * count * corners);
}

void BM_SplitRound(benchmark::State& state) {
  Split(state, Round);
}
void BM_SplitRosette(benchmark::State& state) {
  Split(state, Rosette);
}
void BM_SplitComb(benchmark::State& state) {
  Split(state, Comb);
}
void BM_SplitSpiral(benchmark::State& state) {
  Split(state, Spiral);
}

void Number(std::string& out, float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
  out.append(buf, r.ptr);
}

// One face set of rosettes side by side, each with its own corners.
std::vector<uint8_t> RosettesWrl() {
  const TOutline outline = Rosette(kCorners);
  std::string s = "#VRML V1.0 ascii\nSeparator {\n Coordinate3 { point [\n";
  for (int i = 0; i < kPolygons; ++i)
    for (const auto& p : outline) {
      Number(s, static_cast<float>(p.X) + 3.0f * static_cast<float>(i % 50));
      s += ' ';
      Number(s, static_cast<float>(p.Y) + 3.0f * static_cast<float>(i / 50));
      s += " 0,\n";
    }
  s += "] }\n IndexedFaceSet { coordIndex [\n";
  for (int i = 0, c = 0; i < kPolygons; ++i) {
    for (int k = 0; k < kCorners; ++k, ++c) s += std::to_string(c) + ",";
    s += "-1,\n";
  }
  s += "] }\n}\n";
  return {s.begin(), s.end()};
}

void BM_ReadVrmlRosettes(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = RosettesWrl();
  for (auto _ : state) {
    TGLMaterialLibrary library;
    TGLFreeForm holder;
    holder.MaterialLibrary = &library;
    TGLVRMLVectorFile file(&holder);
    TBinaryReader r(bytes);
    file.LoadFromStream(r);
    if (holder.MeshObjects[0]->TriangleCount() != int64_t{kPolygons} * (kCorners - 2))
      state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * kPolygons * kCorners);
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_SplitQuads(benchmark::State& state) {
  const bool darts = state.range(0) == 1;
  constexpr int kSide = 1001;
  TAffineVectorList points;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      points.Add(x * 0.01f, y * 0.01f, 0.05f * std::sin(x * 0.1f) * std::cos(y * 0.1f));
  std::vector<int32_t> quads;
  std::vector<TAffineVector> dartPoints;
  for (int y = 0; y + 1 < kSide; ++y)
    for (int x = 0; x + 1 < kSide; ++x) {
      const int32_t a = y * kSide + x;
      int32_t q[4] = {a, a + 1, a + kSide + 1, a + kSide};
      if (darts) {
        // The corner (x + y) % 4 moves to a new point a little past the cell's middle.
        const int k = (x + y) % 4;
        const TAffineVector &p = points[q[k]], &o = points[q[(k + 2) % 4]];
        q[k] = points.Count() + static_cast<int32_t>(dartPoints.size());
        dartPoints.push_back(
            {0.4f * p[0] + 0.6f * o[0], 0.4f * p[1] + 0.6f * o[1], 0.4f * p[2] + 0.6f * o[2]});
      }
      quads.insert(quads.end(), q, q + 4);
    }
  for (const TAffineVector& p : dartPoints) points.Add(p);
  const auto count = static_cast<int64_t>(quads.size() / 4);
  TEarClipper clipper;
  TIntegerList corners;
  // The list's memory is touched once before: each run measures the splitting alone.
  const auto split = [&] {
    corners.Clear();
    for (size_t i = 0; i < quads.size(); i += 4)
      clipper.SplitPolygon(points.Data, {quads.data() + i, 4}, corners, true);
  };
  split();
  for (auto _ : state) {
    split();
    if (corners.Count() != 6 * count) state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// A wavy grid of rows of polygons of the given corners, side by side: each takes (corners - 1) / 2
// cells of its row, all the points of the cells' lower edge and, for an odd count, all but the
// second of the upper one (a polygon of 5: three below, two above). Every other column of points
// stands a little higher, so that polygons of more than four corners are concave at every other
// corner of their lower edge. A million triangles, (corners - 2) a polygon, and a texture
// coordinate per point.
struct TPolygonGrid {
  int Corners = 0;
  int64_t Triangles = 0;
  std::vector<std::array<float, 3>> Points;
  // Corners of every polygon, Corners a polygon.
  std::vector<uint32_t> Polygons;

  explicit TPolygonGrid(int corners) : Corners(corners) {
    constexpr int kRows = 500;
    constexpr int64_t kTriangles = 1000000;
    const int cells = (corners - 1) / 2;
    const int64_t polygons = (kTriangles + corners - 3) / (corners - 2);
    const auto perRow = static_cast<int>((polygons + kRows - 1) / kRows);
    const int columns = perRow * cells;
    for (int y = 0; y <= kRows; ++y)
      for (int x = 0; x <= columns; ++x)
        Points.push_back({x * 0.01f, (y + (x % 2 ? 0.3f : 0.0f)) * 0.01f,
                          0.05f * std::sin(x * 0.1f) * std::cos(y * 0.1f)});
    const auto at = [&](int x, int y) { return static_cast<uint32_t>(y * (columns + 1) + x); };
    for (int y = 0; y < kRows; ++y)
      for (int p = 0; p < perRow && Triangles < kTriangles; ++p) {
        const int x0 = p * cells;
        for (int x = x0; x <= x0 + cells; ++x) Polygons.push_back(at(x, y));
        for (int x = x0 + cells; x >= x0; --x)
          if (corners % 2 == 0 || x != x0 + 1) Polygons.push_back(at(x, y + 1));
        Triangles += corners - 2;
      }
  }
  size_t PolygonCount() const { return Polygons.size() / static_cast<size_t>(Corners); }
};

enum class TPolygonFormat { Obj, Vrml, LightWave };

std::vector<uint8_t> PolygonFile(const TPolygonGrid& g, TPolygonFormat format) {
  std::string s;
  const auto number = [&](float v) {
    char buf[32];
    s.append(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5).ptr);
  };
  const auto integer = [&](uint32_t v) {
    char buf[16];
    s.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  };
  const auto n = static_cast<size_t>(g.Corners);
  if (format == TPolygonFormat::Obj) {
    s += "# generated polygon grid\no grid\n";
    for (const auto& p : g.Points) {
      s += "v ";
      number(p[0]), s += ' ', number(p[1]), s += ' ', number(p[2]), s += '\n';
    }
    for (const auto& p : g.Points) {
      s += "vt ";
      number(p[0]), s += ' ', number(p[1]), s += '\n';
    }
    s += "vn 0 0 1\ng grid\nusemtl stone\ns 1\n";
    for (size_t i = 0; i < g.Polygons.size(); i += n) {
      s += 'f';
      for (size_t k = 0; k < n; ++k) {
        s += ' ', integer(g.Polygons[i + k] + 1), s += '/', integer(g.Polygons[i + k] + 1);
        s += "/1";
      }
      s += '\n';
    }
    return {s.begin(), s.end()};
  }
  if (format == TPolygonFormat::Vrml) {
    s += "#VRML V1.0 ascii\nSeparator {\n Coordinate3 { point [\n";
    for (const auto& p : g.Points) {
      number(p[0]), s += ' ', number(p[1]), s += ' ', number(p[2]), s += ",\n";
    }
    s += "] }\n TextureCoordinate2 { point [\n";
    for (const auto& p : g.Points) {
      number(p[0]), s += ' ', number(p[1]), s += ",\n";
    }
    s += "] }\n IndexedFaceSet { coordIndex [\n";
    for (size_t i = 0; i < g.Polygons.size(); i += n) {
      for (size_t k = 0; k < n; ++k) integer(g.Polygons[i + k]), s += ',';
      s += "-1,\n";
    }
    s += "] }\n}\n";
    return {s.begin(), s.end()};
  }
  formats2files::TLwoLayer layer{"Grid", g.Points};
  layer.Polygons.reserve(g.PolygonCount());
  for (size_t i = 0; i < g.Polygons.size(); i += n)
    layer.Polygons.push_back({{g.Polygons.begin() + static_cast<ptrdiff_t>(i),
                               g.Polygons.begin() + static_cast<ptrdiff_t>(i + n)}});
  for (uint32_t i = 0; i < g.Points.size(); ++i)
    layer.UV.push_back({i, {g.Points[i][0], g.Points[i][1]}});
  return formats2files::MakeLwo({"stone"}, {{"stone"}}, {layer});
}

// Arguments: the format and the polygons' corners. page_faults is the mean per read: fresh
// memory costs a fault per 4 KiB page, a good part of a read on a virtual machine.
void BM_ReadPolygonFile(benchmark::State& state) {
  const auto format = static_cast<TPolygonFormat>(state.range(0));
  const auto corners = static_cast<int>(state.range(1));
  // One file at a time: the nine together would take some 600 MB.
  static std::pair<int64_t, int64_t> made{-1, -1};
  static std::unique_ptr<TPolygonGrid> grid;
  static std::vector<uint8_t> bytes;
  if (made != std::pair{state.range(0), state.range(1)}) {
    bytes.clear();
    if (!grid || grid->Corners != corners) grid = std::make_unique<TPolygonGrid>(corners);
    bytes = PolygonFile(*grid, format);
    made = {state.range(0), state.range(1)};
  }
  int64_t faults = 0;
  for (auto _ : state) {
    const int64_t faultsBefore = PageFaults();
    TGLMaterialLibrary library;
    TGLFreeForm holder;
    holder.MaterialLibrary = &library;
    TBinaryReader r(bytes);
    if (format == TPolygonFormat::Obj) {
      TGLOBJVectorFile file(&holder);
      file.ResourceName = "/nonexistent-bench-folder/grid.obj";
      file.LoadFromStream(r);
    } else if (format == TPolygonFormat::Vrml) {
      TGLVRMLVectorFile(&holder).LoadFromStream(r);
    } else {
      TGLLWOVectorFile(&holder).LoadFromStream(r);
    }
    if (holder.MeshObjects.TriangleCount() != grid->Triangles) {
      state.SkipWithError(
          ("wrong triangle count " + std::to_string(holder.MeshObjects.TriangleCount())).c_str());
      break;
    }
    faults += PageFaults() - faultsBefore;
  }
  state.SetItemsProcessed(state.iterations() * grid->Triangles);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// The quads of the LightWave file above, every 100 polygons of another surface (5,000 surfaces,
// a face group each): the reader's lists must grow by doubling across the groups.
void BM_ReadLwoManySurfaces(benchmark::State& state) {
  static const TPolygonGrid grid(4);
  static const std::vector<uint8_t> bytes = [] {
    formats2files::TLwoLayer layer{"Grid", grid.Points};
    std::vector<std::string> tags;
    std::vector<formats2files::TLwoSurface> surfaces;
    for (size_t i = 0; i < grid.Polygons.size(); i += 4) {
      const size_t p = i / 4;
      if (p % 100 == 0) {
        tags.push_back("S" + std::to_string(p / 100));
        surfaces.push_back({tags.back()});
      }
      layer.Polygons.push_back({{grid.Polygons.begin() + static_cast<ptrdiff_t>(i),
                                 grid.Polygons.begin() + static_cast<ptrdiff_t>(i + 4)},
                                static_cast<uint16_t>(p / 100)});
    }
    return formats2files::MakeLwo(tags, surfaces, {layer});
  }();
  for (auto _ : state) {
    TGLMaterialLibrary library;
    TGLFreeForm holder;
    holder.MaterialLibrary = &library;
    TBinaryReader r(bytes);
    TGLLWOVectorFile(&holder).LoadFromStream(r);
    if (holder.MeshObjects.TriangleCount() != grid.Triangles) state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * grid.Triangles);
}

BENCHMARK(BM_SplitRound)->Arg(kCorners)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitRosette)->Arg(kCorners)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitComb)->Arg(kCorners)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitSpiral)->Arg(kCorners)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitQuads)->ArgName("darts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVrmlRosettes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPolygonFile)
    ->ArgNames({"format", "corners"})
    ->ArgsProduct({{int(TPolygonFormat::Obj), int(TPolygonFormat::Vrml),
                    int(TPolygonFormat::LightWave)},
                   {4, 5, 8}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_ReadLwoManySurfaces)->Unit(benchmark::kMillisecond);

}  // namespace
