#pragma once

// Checks of the parallel arrays of a mesh that every mesh-library operation must keep.

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace fixtures
