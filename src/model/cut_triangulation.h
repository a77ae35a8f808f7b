#pragma once

// A triangle split into pieces along segments that lie in it, each segment a part of the line
// where the plane of a cutting triangle crosses it. The pieces cover the triangle once and turn
// as it does; every segment, and every point given on the triangle's edges, is made of their
// edges; where segments cross, both are split at the point where the three planes meet. Every
// decision is an exact test on the points' exact places (exact_geometry.h), so the pieces of the
// triangles on both sides of an edge meet at the same points.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/exact_geometry.h"

// The triangle with corners Corners split at points strictly inside its edges (EdgePoints[k]:
// those of the edge from corner k to corner k + 1, in order from corner k) by a fan along each
// edge in turn from the corner opposite it: pieces that turn as the triangle does. Only the
// points' order along each edge counts.
std::vector<std::array<int32_t, 3>> FanAlongEdges(
    const std::array<int32_t, 3>& Corners, const std::array<std::vector<int32_t>, 3>& EdgePoints);

// The triangles of a closed cutter: every edge between two places is run as often one way as
// the other. Which side of it a piece of a cut triangle lies on, told by a ray from a point
// strictly inside the piece. A piece on the cutter's surface (a face of the cutter in the cut
// triangle's plane) lies as the points just behind the cut triangle do: as if the cutter were
// moved a hair along the cut triangle's normal.
class TClosedCutter {
 public:
  // Triangles: none flat. Inward: they face inwards (the volume they enclose is negative).
  TClosedCutter(std::vector<TExactPlane> Triangles, bool Inward);
  // -1 behind the surface (inside it when its triangles face outwards), 1 in front of it; 0
  // when no ray told: the piece's middle lies on a face of the cutter that crosses Face's plane,
  // or every ray tried passed through the border of a cutter's triangle.
  int Side(const TExactPlane& Face, const std::array<TExactPoint, 3>& Piece) const;

 private:
  std::vector<TExactPlane> FTriangles;
  // Each triangle's bounds: the lowest coordinates, then the highest.
  std::vector<std::array<float, 6>> FBounds;
  bool FInward;
};

class TCutTriangulation {
 public:
  // One piece: its corners (vertex numbers) and which side of the cutting planes it lies on, as
  // the segments along its region's border tell, each plane once (1 in front, -1 behind; 0 when
  // as many say one as the other, as for a segment that ends inside the region, or none
  // borders it). With a closed cutter, only segments where a cutting triangle passes through
  // the triangle's plane tell; a region that none borders (a cutter touching the plane along
  // its edges or lying in it) is told by the cutter.
  struct TPiece {
    std::array<int32_t, 3> V;
    int8_t Side;
  };

  // Starts over with the triangle (not flat): vertices 0, 1, 2 are its corners, then come the
  // points strictly inside its edges (EdgePoints[k] on the edge from corner k to k + 1, in order
  // from corner k), numbered on in that order.
  void Reset(const TExactPlane& Triangle,
             const std::array<std::vector<TExactPoint>, 3>& EdgePoints);
  // The vertex at P, a point in the triangle (made when there is none there yet); -1 when P lies
  // outside it.
  int32_t AddPoint(const TExactPoint& P);
  // Makes the segment from vertex A to vertex B, which lies where Plane crosses the triangle's
  // plane, a run of the pieces' edges. False only when the geometry is inconsistent, which
  // exact tests rule out; the pieces are then not to be used.
  bool AddSegment(int32_t A, int32_t B, const TExactPlane& Plane);

  std::vector<TPiece> Pieces(const TClosedCutter* Cutter = nullptr) const;
  const TExactPoint& Vertex(int32_t V) const { return FVerts[static_cast<size_t>(V)]; }
  size_t VertexCount() const { return FVerts.size(); }

 private:
  // A piece: its corners anticlockwise (as the triangle turns), across each edge i (corner i to
  // i + 1) the piece there (-1 at the border) and the segment along it: the index of its plane,
  // kNone or kBorder; Mixed when segments of several planes run along it.
  struct TTri {
    std::array<int32_t, 3> V{}, N{}, C{};
    std::array<bool, 3> Mixed{};
  };
  static constexpr int32_t kNone = -1, kBorder = -2;

  int Turn(int32_t A, int32_t B, int32_t C) const;
  int32_t NewVertex(const TExactPoint& P);
  // Sets piece T and points the pieces beyond its edges back at it.
  void Make(int32_t T, const std::array<int32_t, 3>& V, const std::array<int32_t, 3>& N,
            const std::array<int32_t, 3>& C, const std::array<bool, 3>& Mixed);
  void LinkBack(int32_t T, int I);
  int EdgeIn(int32_t T, int32_t A, int32_t B) const;
  bool FindEdge(int32_t A, int32_t B, int32_t& T, int& I) const;
  void SplitPiece(int32_t T, int32_t P);
  void SplitEdge(int32_t T, int I, int32_t P);
  void Flip(int32_t T, int I);
  void Constrain(int32_t T, int I, int32_t Plane);
  bool MayHold(int32_t T, const std::array<double, 3>& Box) const;

  TExactPlane FTriangle;
  // The projection that drops this axis, and the sign that makes the triangle anticlockwise.
  int FAxis = 2, FTurn = 1;
  std::vector<TExactPoint> FVerts;
  // Each vertex's place in the projection and a bound on its error.
  std::vector<std::array<double, 3>> FBoxes;
  std::vector<TTri> FTris;
  std::vector<TExactPlane> FPlanes;
};
