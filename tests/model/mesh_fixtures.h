#pragma once

// Meshes built in code for the tests of the mesh operations.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

namespace fixtures {

inline TPointA Point(float x, float y, float z, int16_t bone = 0) {
  TPointA p;
  p.X = x;
  p.Y = y;
  p.Z = z;
  p.Bone = bone;
  return p;
}

inline TSkelBone Bone(const std::string& name, int16_t id, int16_t parent) {
  TSkelBone b;
  b.Name = name;
  b.ID = id;
  b.Parent = parent;
  return b;
}

inline TTrigA Trig(int32_t p0, int32_t p1, int32_t p2, uint32_t smooth = 0) {
  TTrigA t;
  t.P0 = p0;
  t.P1 = p1;
  t.P2 = p2;
  t.SmoothGroups = smooth;
  return t;
}

inline TFaceA Face(std::vector<TTrigA> trigs, const std::string& material = "Mat") {
  TFaceA f;
  f.FgTrig = std::move(trigs);
  f.Name = "FG";
  f.Material = material;
  f.Visible = true;
  return f;
}

// The cube [-1, 1]^3: point i has X, Y, Z = -1 or 1 by its bits 2, 1, 0. Twelve outward
// triangles in one face group, two per side; side s (-X, +X, -Y, +Y, -Z, +Z) gets the
// smoothing bits SideBits(s).
inline TMeshA Cube(const std::function<uint32_t(int)>& SideBits) {
  TMeshA m;
  m.Name = "Cube";
  m.Visible = true;
  for (int i = 0; i < 8; ++i)
    m.Points.push_back(Point(i & 4 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 1 ? 1.f : -1.f));
  std::vector<TTrigA> trigs;
  for (int s = 0; s < 6; ++s) {
    const int axis = s / 2;  // 0 X, 1 Y, 2 Z
    const int bit = 4 >> axis;
    const int side = (s % 2) ? bit : 0;
    const int u = 4 >> ((axis + 1) % 3), v = 4 >> ((axis + 2) % 3);
    const std::array<int32_t, 4> quad{side, side | u, side | u | v, side | v};
    const uint32_t bits = SideBits(s);
    for (const auto& tri : {std::array<int32_t, 3>{quad[0], quad[1], quad[2]},
                            std::array<int32_t, 3>{quad[0], quad[2], quad[3]}}) {
      TTrigA t = Trig(tri[0], tri[1], tri[2], bits);
      const TAffineVector n = CalcPlaneNormal(m.Points[t.P0].Position(), m.Points[t.P1].Position(),
                                              m.Points[t.P2].Position());
      if (n[axis] * (s % 2 ? 1 : -1) < 0) {
        // Not std::swap: it would take references to the packed, possibly misaligned fields.
        const int32_t p1 = t.P1;
        t.P1 = t.P2;
        t.P2 = p1;
      }
      trigs.push_back(t);
    }
  }
  m.FaceG.push_back(Face(std::move(trigs)));
  return m;
}

// Outward unit normal of cube side s.
inline TAffineVector CubeSideNormal(int s) {
  TAffineVector n{0, 0, 0};
  n[static_cast<size_t>(s / 2)] = s % 2 ? 1.f : -1.f;
  return n;
}

// Area of a triangle of the mesh, and of every triangle of face group 0.
inline double TriangleArea(const TMeshA& m, const TTrigA& t) {
  const auto At = [&](int32_t i) { return m.Points[static_cast<size_t>(i)].Position(); };
  return 0.5 * VectorLength(VectorCrossProduct(VectorSubtract(At(t.P1), At(t.P0)),
                                               VectorSubtract(At(t.P2), At(t.P0))));
}
inline double FaceGroupArea(const TMeshA& m) {
  double a = 0;
  for (const TTrigA& t : m.FaceG[0].FgTrig) a += TriangleArea(m, t);
  return a;
}

inline void ExpectNear(const TAffineVector& a, const TAffineVector& b, float tol = 1e-5f) {
  EXPECT_NEAR(a[0], b[0], tol);
  EXPECT_NEAR(a[1], b[1], tol);
  EXPECT_NEAR(a[2], b[2], tol);
}

// Counts the beeps while it lives.
class BeepCounter {
 public:
  BeepCounter() {
    SetBeepHandler([this] { ++Count; });
  }
  ~BeepCounter() { SetBeepHandler(nullptr); }
  int Count = 0;
};

// Point i on bone i % 3 with two weight lists (bone i % 3 at 0.75, bone 7 at 0.25).
inline TMeshA Skinned(TMeshA m) {
  m.BoneWeights.assign(2, {});
  for (size_t i = 0; i < m.Points.size(); ++i) {
    m.Points[i].Bone = static_cast<int16_t>(i % 3);
    m.BoneWeights[0].push_back({static_cast<int32_t>(i % 3), 0.75f});
    m.BoneWeights[1].push_back({7, 0.25f});
  }
  return m;
}

// One animation of two frames; frame f is the affine image FrameImage(f, p) of each point, so
// a point built from others by midpoints or centroids has the image of its base position.
inline TAffineVector FrameImage(int f, const TAffineVector& p) {
  return {2 * p[0] + p[1], 2 * p[1], 2 * p[2] + static_cast<float>(f + 1)};
}
inline TMeshA FrameAnimated(TMeshA m) {
  m.VertexAnim = true;
  m.MorphName = "Col";
  m.MAnims.assign(1, TMAnim(2));
  for (int f = 0; f < 2; ++f)
    for (const TPointA& p : m.Points)
      m.MAnims[0][static_cast<size_t>(f)].push_back(FrameImage(f, p.Position()));
  return m;
}

// The mesh with each plane of its triangles on points of its own, as models with texture seams
// load (a cube then has four points on each side, none shared with the next side).
inline TMeshA WithSeams(const TMeshA& M) {
  TMeshA R = M;
  R.Points.clear();
  std::map<std::pair<int32_t, std::array<long long, 3>>, int32_t> Copy;
  for (TFaceA& f : R.FaceG)
    for (TTrigA& t : f.FgTrig) {
      const auto At = [&M](int32_t p) { return M.Points[static_cast<size_t>(p)].Position(); };
      const TAffineVector N = CalcPlaneNormal(At(t.P0), At(t.P1), At(t.P2));
      const std::array<long long, 3> Side{std::llround(N[0] * 1000), std::llround(N[1] * 1000),
                                          std::llround(N[2] * 1000)};
      for (int c = 0; c < 3; ++c) {
        const auto [It, New] =
            Copy.try_emplace({t.Corner(c), Side}, static_cast<int32_t>(R.Points.size()));
        if (New) R.Points.push_back(M.Points[static_cast<size_t>(t.Corner(c))]);
        t.SetCorner(c, It->second);
      }
    }
  return R;
}

}  // namespace fixtures

namespace fixtures {

// A mesh of one face group "FG" whose texture point i of both layers is point i's X and Y, and
// whose corners' texture indices are their points.
inline TMeshA TexturedMesh(std::vector<TPointA> Points, std::vector<TTrigA> Trigs) {
  TMeshA m;
  m.Name = "M";
  m.Points = std::move(Points);
  for (auto& Layer : m.Textr1)
    for (const TPointA& p : m.Points) Layer.push_back({p.X, p.Y, 0});
  for (TTrigA& t : Trigs)
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) t.TexInd[l][c] = t.Corner(c);
  m.FaceG.push_back(Face(std::move(Trigs)));
  return m;
}

}  // namespace fixtures
