#pragma once

// Splitting one polygon of a model file into triangles by ear clipping, for the readers whose
// files hold polygons of any number of corners (VRML, LightWave, OBJ).
//
// The polygon's turning sense is that of its area (the sum of its edges' cross products), so a
// concave polygon of any shape turns the right way. Of the ears (corners turning the polygon's
// way whose triangle holds no other corner and whose closing edge runs through none) the one
// with the shortest closing edge is cut first, an earlier corner winning a tie, which keeps the
// triangles well shaped. Only corners that do not turn the polygon's way can lie inside an ear,
// so only they are tested, through a grid over the polygon's plane; a corner that is no ear
// waits on one corner that blocks it and is tested again when that one turns the polygon's way:
// a polygon of n corners takes some n log n steps and memory for some n. A polygon of a few
// corners is split by plain scans, which cost less there. The last triangle is checked to turn
// the polygon's way too: then the triangles cover the polygon once, and a polygon they cannot
// cover so (one crossing itself) is refused rather than split wrongly.
//
// A quad is split along the diagonal whose two triangles both face along the quad's own normal
// (its area vector, taken as for larger polygons), the one from its first corner when both do: a
// convex quad keeps the fan from its first corner, a concave one is split along the diagonal
// inside it, and so is one whose corners lie a little off one plane, which a projection on a
// plane of the axes can show turning the other way at a sharp corner. A quad where neither
// diagonal does (one crossing itself, without area or bent too far) cannot be split.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/vector_lists.h"

// Polygons with more corners are not split by ear clipping: a polygon built to defeat the grid
// takes time growing with the square of its corners.
inline constexpr int32_t kMaxTessellatedCorners = 16384;

// Positions into polygon of its corners less the repeated ones: a corner at the place of the
// corner kept before it (the same index value or the same position) is dropped, and so are the
// last corners at the place of the first. Exported meshes often repeat a corner (an edge of no
// length); such a corner turns neither way, so no ear is ever cut at it and a fan from it
// covers the polygon wrongly. positions must hold every index of polygon.
void KeepDistinctCorners(std::span<const TAffineVector> positions, std::span<const int32_t> polygon,
                         std::vector<int32_t>& Kept);

// The warning of a reader that split Count polygons as fans from their first corner because
// TEarClipper::SplitPolygon could not split them.
std::string FannedPolygonsMessage(int32_t Count);

class TEarClipper {
 public:
  // Appends polygon.size() - 2 triangles to Corners as positions into polygon, three per
  // triangle, each turning the polygon's way (3 corners: the polygon itself; fewer: nothing).
  // False, with nothing appended, when a polygon of more corners has no area, holds a position
  // that is not a finite number, or cannot be split so (it crosses itself, or turns against
  // itself in a part). positions must hold every index of polygon. The clipper keeps its buffers
  // from one polygon to the next.
  bool Split(std::span<const TAffineVector> positions, std::span<const int32_t> polygon,
             TIntegerList& Corners);

  // Appends the triangles of one polygon of a model file to Corners as positions into polygon,
  // three per triangle, each turning the polygon's way. A polygon of three corners is its
  // triangle as it stands. In a bigger one repeated corners are dropped first
  // (KeepDistinctCorners); what is left gives nothing below three corners, its triangle at
  // three, the two triangles of the quad rule above at four, and is split by ear clipping above.
  // A polygon that comes back to a place it visited before (touching itself there) is split into
  // two loops at that place when both turn the polygon's way: each loop is split on its own and
  // one without area (a spike out and back) gives nothing, so such a polygon gives fewer than
  // n - 2 triangles. False when the corners left cannot be split so (they cross themselves, have
  // no area or are more than kMaxTessellatedCorners): then, when FanWhenNoEar, the corners left
  // are fanned from the first (a quad gives two triangles), else nothing is appended. positions
  // must hold every index of polygon.
  bool SplitPolygon(std::span<const TAffineVector> positions, std::span<const int32_t> polygon,
                    TIntegerList& Corners, bool FanWhenNoEar);

 private:
  struct TPoint2 {
    double X, Y;
  };
  // A corner waiting on the corner whose list holds this link, in one version of its triangle.
  struct TBlockLink {
    int32_t Candidate, Version, Next;
  };

  // FPoint and FSpace of the polygon, in its plane.
  bool Project(std::span<const TAffineVector> positions, std::span<const int32_t> polygon);
  // The corner of the quad (points into positions, four distinct places) from which its
  // diagonal runs by the quad rule above, 0 or 1; -1 for a quad that rule cannot split.
  static int32_t QuadDiagonalCorner(std::span<const TAffineVector> positions,
                                    const int32_t (&quad)[4]);
  // Split for the polygon that Project left in FPoint and FSpace.
  bool Clip(TIntegerList& Corners);
  // Clip for a polygon of at most kSmallPolygon corners: the ears by the same rules, by plain
  // scans instead of the grid and the heap, which cost more than they save on a few corners.
  static constexpr int32_t kSmallPolygon = 16;
  bool ClipSmall(TIntegerList& Corners);
  // Clip's end: appends the triangle of the last three corners, or takes the triangles from
  // start on back out and gives false when it turns against the polygon.
  bool AddLastTriangle(int32_t a, int32_t b, int32_t c, int32_t start, TIntegerList& Corners) const;
  // FPlace of every corner of FSpace: the same number for corners in one place. Whether two
  // share a place.
  bool FindPlaces();
  // SplitPolygon's split of a polygon that visits a place twice (FPlace): its loops, each by
  // Clip.
  bool SplitLoops(TIntegerList& Corners);
  // The ears in a heap, each corner at most once: shortest closing edge, then the earlier
  // corner, on top.
  bool Before(int32_t a, int32_t b) const;
  void HeapMove(size_t at, int32_t k);
  void HeapUp(size_t at);
  void HeapDown(size_t at);
  void HeapSet(int32_t k, bool ear);
  int32_t HeapPop();
  void BuildGrid();
  void Evaluate(int32_t k);
  void Release(int32_t v);
  // Whether the corner at p keeps the triangle (pa, pb, pc) from being an ear: strictly inside
  // it or, when Strict, on its closing edge (pc, pa) between the two.
  static bool Blocks(const TPoint2& pa, const TPoint2& pb, const TPoint2& pc, const TPoint2& p,
                     bool Strict);
  // The first corner of the grid, still there and not turning the polygon's way, in the cells
  // the triangle (a, b, c) reaches, other than a, b and c, for which Test holds; -1 for none.
  template <class F>
  int32_t FindGridCorner(int32_t a, int32_t b, int32_t c, F&& Test) const;
  // The ear to cut when every corner is blocked under the strict rule: corners on a closing
  // edge are let through (a polygon that touches itself); -1 when none is left.
  int32_t LooseEar() const;
  void Cut(int32_t k, TIntegerList& Corners);

  // SplitPolygon's corners left: their positions into the polygon and their index values.
  std::vector<int32_t> FKept, FKeptValues;
  TIntegerList FKeptSplit, FLoopSplit;
  // SplitLoops' state: see there. FWholePoint and FWholeSpace keep the polygon while its loops
  // take FPoint and FSpace.
  std::vector<int32_t> FOrder, FPlace, FPlaceTop, FStack, FStackBelow, FLoopCorners, FLoopStarts;
  std::vector<double> FStackPath;
  std::vector<TPoint2> FWholePoint;
  std::vector<std::array<double, 3>> FWholeSpace;
  std::vector<TPoint2> FPoint;
  std::vector<std::array<double, 3>> FSpace;
  std::vector<double> FDist;
  // FLinkHead: per corner the first link of the corners waiting on it; FFreeLink the first
  // link free for use again.
  std::vector<int32_t> FPrev, FNext, FVersion, FLinkHead, FHeap, FHeapAt;
  int32_t FFreeLink = -1;
  std::vector<uint8_t> FAlive, FConvex;
  std::vector<TBlockLink> FLinks;
  // The grid of the corners that did not turn the polygon's way at the start (the others never
  // can block): cell i = y * FCellsX + x holds FCellCorners[FCellStart[i] .. FCellStart[i + 1]).
  std::vector<int32_t> FCellStart, FCellCorners;
  int32_t FCellsX = 0, FCellsY = 0;
  double FGridX = 0, FGridY = 0, FCellW = 1, FCellH = 1;
  int32_t FHead = 0, FLeft = 0;
};
