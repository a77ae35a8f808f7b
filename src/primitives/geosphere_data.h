#pragma once

// The geosphere's ready-made spheres: level k is a closed triangulated sphere with k points,
// k = 4..256. They ship as the data file "VXMdata1.dll" (a plain data file despite its name),
// which the build writes with the project's own generator below and the store reads once per
// run. File layout, little-endian: the 12 characters "VEXMO3DData1", the level count N
// (int32), then N levels: the point count V (int32), V points of three float32, the triangle
// count T (int32), T triangles of three unsigned bytes indexing the level's points.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector_types.h"

class TBinaryReader;
class TEditorHost;

inline constexpr std::string_view GeosphereFileName = "VXMdata1.dll";
inline constexpr std::string_view GeosphereSignature = "VEXMO3DData1";
// A triangle names its corners by single bytes.
inline constexpr int32_t GeosphereMaxLevel = 256;
inline constexpr int32_t GeosphereMinLevel = 4;

using TVertixPolys = std::vector<TAffineVector>;
using TVertixTrigs = std::vector<std::array<uint8_t, 3>>;

struct TElemGeosphereData {
  TVertixPolys Vertices;
  TVertixTrigs Triangles;
};
using TGeosphereLevels = std::vector<TElemGeosphereData>;

// The levels of a data file's bytes. A file that fails any check is refused whole (false,
// Levels untouched): a wrong signature, a count beyond the bytes left, more than 256 points in
// a level, a corner index outside its level, a coordinate that is not finite, a short file.
bool ReadGeosphereLevels(TBinaryReader& Reader, TGeosphereLevels& Levels);

// The store the geosphere builds from: reads its file on first use and keeps the levels for
// the rest of the run. A missing or refused file leaves it empty, so the next request tries
// again.
class TElementsGeom {
 public:
  TGeosphereLevels Levels;
  // Whether a missing file is reported (through the host given to EnsureGeosphereData).
  bool WarnIfMissing = true;
  // The data file; the program points it into its data folder at start-up.
  std::string FileName;

  bool LoadGeosphereFile(const std::string& Name);
  bool LoadGeosphereData(TBinaryReader& Reader);
  // True when the levels are (now) loaded; a missing file warns through Host when
  // WarnIfMissing is set.
  bool EnsureGeosphereData(TEditorHost& Host);
  // A level's arrays; empty below level 4, beyond the last level or without data.
  const TVertixPolys& GetGeosphereVertices(int32_t Level, TEditorHost& Host);
  const TVertixTrigs& GetGeosphereTriangles(int32_t Level, TEditorHost& Host);
  // The highest level, or -1 without data.
  int32_t LastGeosphereLevel(TEditorHost& Host);
};

// The program-wide store.
TElementsGeom& ElementsGeom();

// "Build and save geosphere": the running program never writes the data file (the build makes
// it with the generator below), so the command only warns that it is switched off.
void BuildAndSaveGeosphere(TEditorHost& Host);

// ---- The generator of the shipped file ----

// Level k for k = 4..MaxLevel (levels 0..3 empty): k well-spread points on the sphere of radius
// 0.5 (a Fibonacci spiral relaxed by mutual repulsion) triangulated as their convex hull, 2k - 4
// triangles wound anticlockwise seen from outside. Deterministic.
TGeosphereLevels GenerateGeosphereLevels(int32_t MaxLevel = GeosphereMaxLevel);

// The file's bytes for Levels.
std::vector<uint8_t> GeosphereFileBytes(const TGeosphereLevels& Levels);
