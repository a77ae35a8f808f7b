#pragma once

// Checks of the parallel arrays of a mesh that every mesh-library operation must keep.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "model/model_records.h"

namespace fixtures {

// Bone-weight lists and vertex-animation frames as long as the point list; when CornersInRange,
// every triangle corner names a point.
inline void ExpectConsistent(const TMeshA& m, bool CornersInRange = true) {
  const size_t n = m.Points.size();
  for (size_t k = 0; k < m.BoneWeights.size(); ++k)
    EXPECT_EQ(m.BoneWeights[k].size(), n) << "weight list " << k;
  if (m.VertexAnim) {
    for (size_t a = 0; a < m.MAnims.size(); ++a)
      for (size_t f = 0; f < m.MAnims[a].size(); ++f)
        EXPECT_EQ(m.MAnims[a][f].size(), n) << "animation " << a << " frame " << f;
  }
  if (!CornersInRange) return;
  for (size_t g = 0; g < m.FaceG.size(); ++g)
    for (size_t t = 0; t < m.FaceG[g].FgTrig.size(); ++t)
      for (int c = 0; c < 3; ++c) {
        const int32_t p = m.FaceG[g].FgTrig[t].Corner(c);
        EXPECT_TRUE(p >= 0 && static_cast<size_t>(p) < n)
            << "group " << g << " triangle " << t << " corner " << c << " = " << p;
      }
}

// A strip of Count points along X (point i at (i, 0, 0), bone i), triangles (i, i+1, i+2) in one
// face group, two weight lists (bone i weight 1; bone 0 weight 0) and one animation of two
// frames (frame f moves point i to (i, f + 1, 0)).
inline TMeshA Strip(int Count) {
  TMeshA m;
  m.Name = "Strip";
  for (int i = 0; i < Count; ++i) {
    TPointA p;
    p.X = static_cast<float>(i);
    p.Bone = static_cast<int16_t>(i);
    m.Points.push_back(p);
  }
  TFaceA f;
  f.Name = "FG";
  f.Visible = true;
  for (int i = 0; i + 2 < Count; ++i) {
    TTrigA t;
    t.P0 = i;
    t.P1 = i + 1;
    t.P2 = i + 2;
    for (int c = 0; c < 3; ++c) t.TexInd[0][c] = t.TexInd[1][c] = i + c;
    f.FgTrig.push_back(t);
  }
  m.FaceG.push_back(f);
  m.BoneWeights.resize(2);
  for (int i = 0; i < Count; ++i) {
    m.BoneWeights[0].push_back({i, 1});
    m.BoneWeights[1].push_back({0, 0});
  }
  m.VertexAnim = true;
  m.MorphName = "Col";
  m.MAnims.resize(1);
  for (int f2 = 0; f2 < 2; ++f2) {
    TMFrame frame;
    for (int i = 0; i < Count; ++i)
      frame.push_back({static_cast<float>(i), static_cast<float>(f2 + 1), 0});
    m.MAnims[0].push_back(frame);
  }
  return m;
}

// ---- The surface a mesh covers ----

// The area of every triangle of every face group, in double precision.
inline double SurfaceArea(const TMeshA& m) {
  double Sum = 0;
  for (const TFaceA& f : m.FaceG)
    for (const TTrigA& t : f.FgTrig) {
      std::array<std::array<double, 3>, 3> P;
      for (int c = 0; c < 3; ++c) {
        const TPointA& p = m.Points[static_cast<size_t>(t.Corner(c))];
        P[static_cast<size_t>(c)] = {p.X, p.Y, p.Z};
      }
      double d1[3], d2[3];
      for (size_t k = 0; k < 3; ++k) {
        d1[k] = P[1][k] - P[0][k];
        d2[k] = P[2][k] - P[0][k];
      }
      const double x = d1[1] * d2[2] - d1[2] * d2[1], y = d1[2] * d2[0] - d1[0] * d2[2],
                   z = d1[0] * d2[1] - d1[1] * d2[0];
      Sum += 0.5 * std::sqrt(x * x + y * y + z * z);
    }
  return Sum;
}

// ---- How the triangles share their edges ----

// How many triangles of all face groups have each edge (point pairs, lower first); a triangle
// naming a point twice counts for its other edges only.
inline std::map<std::pair<int32_t, int32_t>, int> EdgeUseCounts(const TMeshA& m) {
  std::map<std::pair<int32_t, int32_t>, int> Count;
  for (const TFaceA& f : m.FaceG)
    for (const TTrigA& t : f.FgTrig)
      for (int c = 0; c < 3; ++c) {
        const int32_t a = t.Corner(c), b = t.Corner((c + 1) % 3);
        if (a != b) ++Count[{std::min(a, b), std::max(a, b)}];
      }
  return Count;
}

// The edges that one triangle has and no other, sorted.
inline std::vector<std::pair<int32_t, int32_t>> OpenEdges(const TMeshA& m) {
  std::vector<std::pair<int32_t, int32_t>> Edges;
  for (const auto& [e, n] : EdgeUseCounts(m))
    if (n == 1) Edges.push_back(e);
  return Edges;
}

// The most triangles that share one edge: 2 on a sound surface.
inline int MostEdgeUses(const TMeshA& m) {
  int Most = 0;
  for (const auto& [e, n] : EdgeUseCounts(m)) Most = std::max(Most, n);
  return Most;
}

// The length of all open edges: a cut that splits a border keeps it, one that opens the surface
// adds to it.
inline double BorderLength(const TMeshA& m) {
  double Sum = 0;
  for (const auto& [a, b] : OpenEdges(m)) {
    const TPointA &p = m.Points[static_cast<size_t>(a)], &q = m.Points[static_cast<size_t>(b)];
    const double x = double{p.X} - q.X, y = double{p.Y} - q.Y, z = double{p.Z} - q.Z;
    Sum += std::sqrt(x * x + y * y + z * z);
  }
  return Sum;
}

// How many separate runs of open edges there are: the holes of a surface (a run that meets
// another at one point counts once).
inline int BorderLoops(const TMeshA& m) {
  std::map<int32_t, int32_t> Parent;
  const std::function<int32_t(int32_t)> Root = [&](int32_t p) {
    while (Parent[p] != p) p = Parent[p] = Parent[Parent[p]];
    return p;
  };
  for (const auto& [a, b] : OpenEdges(m)) {
    Parent.try_emplace(a, a);
    Parent.try_emplace(b, b);
    Parent[Root(a)] = Root(b);
  }
  int Loops = 0;
  for (const auto& [p, q] : Parent) Loops += Root(p) == p;
  return Loops;
}

// The mesh with points closer than Tolerance in every coordinate made one (the lowest index of
// them; with Tolerance 0, points at exactly the same place) and the triangles that then have no
// area (two corners at one point) left out: the surface as its positions make it, whatever
// points seams and cuts made apart.
inline TMeshA WeldedByPosition(const TMeshA& m, double Tolerance) {
  std::vector<int32_t> Same(m.Points.size());
  if (!(Tolerance > 0)) {
    std::map<std::array<float, 3>, int32_t> First;
    for (size_t i = 0; i < m.Points.size(); ++i) {
      const TPointA& p = m.Points[i];
      Same[i] = First.try_emplace({p.X + 0.0f, p.Y + 0.0f, p.Z + 0.0f}, static_cast<int32_t>(i))
                    .first->second;
    }
  }
  std::map<std::array<long long, 3>, std::vector<int32_t>> Cells;
  const auto Cell = [&](const TPointA& p) {
    return std::array<long long, 3>{static_cast<long long>(std::floor(p.X / Tolerance)),
                                    static_cast<long long>(std::floor(p.Y / Tolerance)),
                                    static_cast<long long>(std::floor(p.Z / Tolerance))};
  };
  for (size_t i = 0; i < m.Points.size() && Tolerance > 0; ++i) {
    const TPointA& p = m.Points[i];
    const std::array<long long, 3> c = Cell(p);
    auto First = static_cast<int32_t>(i);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy)
        for (long long dz = -1; dz <= 1; ++dz) {
          const auto It = Cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
          if (It == Cells.end()) continue;
          for (const int32_t j : It->second) {
            const TPointA& q = m.Points[static_cast<size_t>(j)];
            if (std::fabs(p.X - q.X) <= Tolerance && std::fabs(p.Y - q.Y) <= Tolerance &&
                std::fabs(p.Z - q.Z) <= Tolerance)
              First = std::min(First, Same[static_cast<size_t>(j)]);
          }
        }
    Same[i] = First;
    Cells[c].push_back(static_cast<int32_t>(i));
  }
  TMeshA Welded;
  Welded.Points = m.Points;
  for (const TFaceA& f : m.FaceG) {
    TFaceA g;
    for (TTrigA t : f.FgTrig) {
      for (int c = 0; c < 3; ++c) t.SetCorner(c, Same[static_cast<size_t>(t.Corner(c))]);
      if (t.P0 != t.P1 && t.P1 != t.P2 && t.P0 != t.P2) g.FgTrig.push_back(t);
    }
    Welded.FaceG.push_back(g);
  }
  return Welded;
}

// The edges that are not shared by exactly two triangles, once points closer than Tolerance in
// every coordinate count as one and the triangles that then have no area (two corners at one
// point) are left out: the open or overfull edges of a surface whose pieces were made apart,
// each with its own copies of the points along a cut.
inline int UnpairedEdgesWelded(const TMeshA& m, double Tolerance) {
  int Unpaired = 0;
  for (const auto& [e, n] : EdgeUseCounts(WeldedByPosition(m, Tolerance))) Unpaired += n != 2;
  return Unpaired;
}

// How the edges of a surface are shared once compared by position (points closer than
// Tolerance are one): edges of one triangle only, and edges of more than two.
struct TEdgesByPosition {
  int Open = 0;
  int Overfull = 0;
};
inline TEdgesByPosition EdgesByPosition(const TMeshA& m, double Tolerance) {
  TEdgesByPosition R;
  for (const auto& [e, n] : EdgeUseCounts(WeldedByPosition(m, Tolerance))) {
    R.Open += n == 1;
    R.Overfull += n > 2;
  }
  return R;
}

}  // namespace fixtures
