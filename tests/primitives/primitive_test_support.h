#pragma once

// Builds primitives into a fresh mesh and measures what came out: bounds, closedness, the
// signed volume (positive when every face points outwards), texture-coordinate ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "../model/mesh_fixtures.h"
#include "../model/mesh_invariants.h"
#include "model/model_records.h"
#include "primitives/vexmo_elements.h"

namespace primtest {

// A mesh with one empty face group, as the page's scratch mesh is at rest.
inline TMeshA NewTarget() {
  TMeshA Mesh;
  Mesh.FaceG.resize(1);
  return Mesh;
}

inline TMeshA Build(TPrimType Type, const TPrimParams& Params, bool YUp = false) {
  TVexmoElements E;
  TMeshA Mesh = NewTarget();
  EXPECT_TRUE(E.BuildPrimitive(static_cast<int32_t>(Type), Mesh, 0, Params, false, YUp))
      << E.LastError;
  return Mesh;
}

inline TPrimParams Defaults(TPrimType Type) {
  return PrimitiveDefaultParams(static_cast<int32_t>(Type));
}

struct TBounds {
  TAffineVector Min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
  TAffineVector Max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                    std::numeric_limits<float>::lowest()};
};

inline TBounds BoundsOf(const TMeshA& Mesh, size_t First = 0) {
  TBounds B;
  for (size_t i = First; i < Mesh.Points.size(); ++i)
    for (size_t a = 0; a < 3; ++a) {
      B.Min[a] = std::min(B.Min[a], Mesh.Points[i].Position()[a]);
      B.Max[a] = std::max(B.Max[a], Mesh.Points[i].Position()[a]);
    }
  return B;
}

// Point index -> the lowest index at the same position (within 1e-5): welds repeated seams.
inline std::vector<int32_t> WeldMap(const TMeshA& Mesh) {
  std::map<std::array<long long, 3>, int32_t> First;
  std::vector<int32_t> Map(Mesh.Points.size());
  for (size_t i = 0; i < Mesh.Points.size(); ++i) {
    const TAffineVector p = Mesh.Points[i].Position();
    const std::array<long long, 3> Key{std::llround(p[0] * 1e5), std::llround(p[1] * 1e5),
                                       std::llround(p[2] * 1e5)};
    Map[i] = First.try_emplace(Key, static_cast<int32_t>(i)).first->second;
  }
  return Map;
}

// Every directed edge occurs once and its reverse once: a closed surface, consistently wound.
inline ::testing::AssertionResult IsClosed(const TMeshA& Mesh, bool Weld = false) {
  const std::vector<int32_t> Map = Weld ? WeldMap(Mesh) : std::vector<int32_t>();
  const auto At = [&](int32_t p) { return Weld ? Map[static_cast<size_t>(p)] : p; };
  std::map<std::pair<int32_t, int32_t>, int> Edges;
  for (const TFaceA& g : Mesh.FaceG)
    for (const TTrigA& t : g.FgTrig) {
      const int32_t c[3] = {At(t.P0), At(t.P1), At(t.P2)};
      for (int k = 0; k < 3; ++k) ++Edges[{c[k], c[(k + 1) % 3]}];
    }
  if (Edges.empty()) return ::testing::AssertionFailure() << "no triangles";
  for (const auto& [Edge, Count] : Edges) {
    const auto Reverse = Edges.find({Edge.second, Edge.first});
    if (Count != 1 || Reverse == Edges.end() || Reverse->second != 1)
      return ::testing::AssertionFailure()
             << "edge " << Edge.first << "-" << Edge.second << " occurs " << Count
             << " times, its reverse " << (Reverse == Edges.end() ? 0 : Reverse->second);
  }
  return ::testing::AssertionSuccess();
}

// Sum of the tetrahedra from the origin: positive when the faces wind anticlockwise seen from
// outside.
inline double SignedVolume(const TMeshA& Mesh) {
  double V = 0;
  for (const TFaceA& g : Mesh.FaceG)
    for (const TTrigA& t : g.FgTrig) {
      const TAffineVector a = Mesh.Points[static_cast<size_t>(t.P0)].Position(),
                          b = Mesh.Points[static_cast<size_t>(t.P1)].Position(),
                          c = Mesh.Points[static_cast<size_t>(t.P2)].Position();
      V += (double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) -
            double{a[1]} * (double{b[0]} * c[2] - double{b[2]} * c[0]) +
            double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0])) /
           6;
    }
  return V;
}

// A closed surface cut with "don't cut" is the same surface: no edge by position (points at
// the same place are one: seams keep copies of points apart) of one triangle or of more than
// two, and its area and volume to rounding.
inline void ExpectSameClosedSurface(const TMeshA& M, double Area, double Volume) {
  const fixtures::TEdgesByPosition Edges = fixtures::EdgesByPosition(M, 0);
  EXPECT_EQ(Edges.Open, 0);
  EXPECT_EQ(Edges.Overfull, 0);
  EXPECT_NEAR(fixtures::SurfaceArea(M), Area, 1e-6 * Area);
  EXPECT_NEAR(SignedVolume(M), Volume, 1e-6 * std::fabs(Volume));
  fixtures::ExpectConsistent(M);
}

inline size_t TriangleCount(const TMeshA& Mesh) {
  size_t n = 0;
  for (const TFaceA& g : Mesh.FaceG) n += g.FgTrig.size();
  return n;
}

using fixtures::BeepCounter;

}  // namespace primtest
