#pragma once

// The editor's line-like objects: polylines and segments through coloured nodes (optionally a
// cubic spline through them), segments between the points of one position list, point clouds
// and XYZ grids. They are drawn unlit; lines and grids from client arrays, straight from their
// node lists; the objects that grow with the model (a marker per model point, the edges of every
// selected triangle: millions in a big model) from buffers of their own.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/scene_graph.h"
#include "engine/vector_lists.h"

// Base of lines and grids: colour, width, stipple pattern (no material).
class TGLLineBase : public TGLBaseSceneObject {
 public:
  TVector LineColor{1, 1, 1, 1};
  float LineWidth = 2;
  // Stipple pattern and factor; 0xFFFF draws solid lines.
  uint16_t LinePattern = 0xFFFF;
  int32_t LineFactor = 1;
  bool AntiAliased = false;

 protected:
  // Sets width, stipple and smoothing, lighting and texturing off; restored by EndLines.
  void BeginLines(TGLRenderContextInfo& Rci) const;
  void EndLines() const;
};

enum TLineNodesAspect : uint8_t { lnaInvisible, lnaAxes, lnaCube, lnaDodecahedron };
enum TLineSplineMode : uint8_t {
  lsmLines,
  lsmCubicSpline,
  lsmBezierSpline,
  lsmNURBSCurve,
  lsmSegments,
  lsmLoop
};
// Option bits.
inline constexpr uint8_t loUseNodeColorForLines = 1;

struct TGLLinesNode {
  TAffineVector Position{0, 0, 0};
  TVector Color{1, 1, 1, 1};
};

class TGLLines : public TGLLineBase {
 public:
  std::vector<TGLLinesNode> Nodes;
  TLineNodesAspect NodesAspect = lnaAxes;
  float NodeSize = 1;
  TLineSplineMode SplineMode = lsmLines;
  // Pieces per node interval of a spline.
  int32_t Division = 10;
  uint8_t Options = 0;

  void AddNode(float X, float Y, float Z) { Nodes.push_back({{X, Y, Z}, LineColor}); }
  void AddNode(const TAffineVector& P) { Nodes.push_back({P, LineColor}); }
  void AddNode(const TAffineVector& P, const TVector& Color) { Nodes.push_back({P, Color}); }
  void ClearNodes() { Nodes.clear(); }

  void BuildList(TGLRenderContextInfo& Rci) override;
};

// Segments between points of one position list (GL_LINES through point-index pairs), in the line
// colour. Positions and indices live in a vertex and an index buffer per context group, written
// only when told: StructureChanged writes both anew, PositionsChanged and IndicesChanged only
// that half (in place while its count stays, else in a buffer of the new size). A frame draws
// from the buffers and allocates nothing.
class TGLIndexedLines : public TGLLineBase {
 public:
  TGLIndexedLines() = default;
  ~TGLIndexedLines() override;
  TGLIndexedLines(const TGLIndexedLines&) = delete;
  TGLIndexedLines& operator=(const TGLIndexedLines&) = delete;

  std::vector<TAffineVector> Positions;
  // Two indices into Positions per segment. Nothing is drawn while one of them lies outside.
  std::vector<uint32_t> Indices;

  void StructureChanged() override;
  void PositionsChanged();
  void IndicesChanged();
  void Clear();

  // Times each half was written into a buffer (anew or in place), over all context groups.
  uint64_t PositionWrites() const { return FPositionWrites; }
  uint64_t IndexWrites() const { return FIndexWrites; }

  void BuildList(TGLRenderContextInfo& Rci) override;

 private:
  struct TGpuHalf {
    uint32_t Buffer = 0;
    size_t Count = 0;
    uint64_t Stamp = 0;
  };
  struct TGpuLines {
    TGpuHalf Vertices, Elements;
    uint64_t Structure = 0;
    // The largest index written, checked against the positions' count before drawing.
    uint32_t MaxIndex = 0;
  };
  // The buffers of the current group, up to date and bound; null without a context.
  const TGpuLines* Prepare();

  std::map<uint64_t, TGpuLines> FGpu;
  uint64_t FStructure = 1, FPositionsStamp = 1, FIndicesStamp = 1;
  uint64_t FPositionWrites = 0, FIndexWrites = 0;
};

enum TGLPointStyle : uint8_t { psSquare, psRound, psSmooth, psSmoothAdditive, psSquareAdditive };

// Positions and per-point colours live in one vertex buffer per context group. StructureChanged
// (or a new point count) builds it anew; PositionsChanged and ColorsChanged write only that half
// again, in place, so that a selection change or a step costs one copy of what changed. The
// object draws its own lists, or lists its owner keeps (DrawFrom), which are then held once.
class TGLPoints : public TGLBaseSceneObject {
 public:
  TGLPoints() = default;
  ~TGLPoints() override;
  TGLPoints(const TGLPoints&) = delete;
  TGLPoints& operator=(const TGLPoints&) = delete;

  TAffineVectorList Positions;
  // One colour per point, or one for all (the first), or white when empty.
  TVectorList Colors;
  float Size = 1;
  TGLPointStyle Style = psSquare;
  bool NoZWrite = false;

  // Draws from the owner's lists instead of Positions and Colors (both null: its own again).
  // The owner keeps them alive while the object lives and tells it what changed, as above.
  void DrawFrom(const TAffineVectorList* OwnerPositions, const TVectorList* OwnerColors);
  // The lists that are drawn.
  const TAffineVectorList& DrawnPositions() const { return FPositions ? *FPositions : Positions; }
  const TVectorList& DrawnColors() const { return FColors ? *FColors : Colors; }

  void StructureChanged() override;
  // Only the values changed, not the count.
  void PositionsChanged();
  void ColorsChanged();
  // Buffers built anew, and halves written again in place, over all context groups.
  uint64_t UploadCount() const { return FUploadCount; }
  uint64_t RefillCount() const { return FRefillCount; }

  void BuildList(TGLRenderContextInfo& Rci) override;

 private:
  const TAffineVectorList* FPositions = nullptr;
  const TVectorList* FColors = nullptr;
  struct TGpuPoints {
    uint32_t Buffer = 0;
    int32_t Count = 0;
    bool PerPointColors = false;
    uint64_t Structure = 0, PositionsStamp = 0, ColorsStamp = 0;
  };
  // The buffer of the current group, up to date; null when there is nothing to draw from one.
  const TGpuPoints* Prepare();

  std::map<uint64_t, TGpuPoints> FGpu;
  uint64_t FStructure = 1, FPositionsStamp = 1, FColorsStamp = 1;
  uint64_t FUploadCount = 0, FRefillCount = 0;
};

// Sampling of one axis of a grid: lines at Origin + k Step within Min..Max.
struct TGLSamplingScale {
  float Min = 0;
  float Max = 1;
  float Step = 0.1f;
  float Origin = 0;
  bool operator==(const TGLSamplingScale&) const = default;
};

// Grid parts (bits): which line families are drawn.
inline constexpr uint8_t gpX = 1;
inline constexpr uint8_t gpY = 2;
inline constexpr uint8_t gpZ = 4;

enum TXYZGridLinesStyle : uint8_t { glsLine, glsSegments };

// The power of two by which a grid step that spans StepPixels pixels on screen is multiplied so
// that its lines lie at least MinPixels apart: 1 when they do already, or when either value is
// not a positive number.
int32_t GridStepMultiple(float StepPixels, float MinPixels);

class TGLXYZGrid : public TGLLineBase {
 public:
  TGLXYZGrid();

  TGLSamplingScale XSamplingScale;
  TGLSamplingScale YSamplingScale;
  TGLSamplingScale ZSamplingScale;
  uint8_t Parts = gpX | gpY;
  TXYZGridLinesStyle LinesStyle = glsSegments;

  // Lines of an axis that would lie closer than this many pixels on screen are thinned: only
  // every 2nd, 4th, 8th ... of them is drawn, so that a fine grid (one line every few texels of a
  // large texture seen whole) does not cover what lies under it. 0 draws every line.
  float MinLineSpacing = 0;

  // The line segments the grid draws (two points each), at most MaxGridLines of them.
  std::vector<TAffineVector> GridSegments() const;
  static constexpr int32_t MaxGridLines = 200000;

  void BuildList(TGLRenderContextInfo& Rci) override;

 private:
  static std::vector<TAffineVector> SegmentsOf(const std::array<TGLSamplingScale, 3>& Scales,
                                               uint8_t Parts);
  // The segments of the last frame and what they were made from: a frame that finds the scales
  // and parts unchanged draws them again without making them anew.
  std::vector<TAffineVector> FSegments;
  std::array<TGLSamplingScale, 3> FSegmentScales{};
  uint8_t FSegmentParts = 0;
  bool FSegmentsMade = false;
};
