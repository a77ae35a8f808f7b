#pragma once

// Shared by the format tests: the folder of real model files (VEXMO3D_TEST_DATA_DIR overrides
// the built-in path), a temporary folder, reading OBJ text into a free form, and an actor with
// its material library for the readers of animated models.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../test_paths.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "formats/obj_file.h"

namespace formattest {

inline std::string ModelsDir(const std::string& Sub) {
  return TestDataDir() + "/models/" + Sub;
}

inline void WriteText(const std::string& FileName, const std::string& Text) {
  std::ofstream(FileName, std::ios::binary) << Text;
}

inline std::string ReadText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A free form over its own material library.
struct THolder {
  TGLMaterialLibrary Library;
  TGLFreeForm Mesh;
  THolder() { Mesh.MaterialLibrary = &Library; }
};

// Reads OBJ text as if from ResourceName (whose folder holds the side files); returns the
// reader's side data.
inline TVectorFileSideData ReadObjText(THolder& H, const std::string& Text,
                                       const std::string& ResourceName = "model.obj") {
  TGLOBJVectorFile file(&H.Mesh);
  file.ResourceName = ResourceName;
  TBinaryReader reader(Text);
  return file.LoadFromStream(reader);
}

// An actor over its own material library, what the readers of animated models fill.
struct TActorHolder {
  TGLMaterialLibrary Library;
  TGLActor Actor;
  TActorHolder() { Actor.MaterialLibrary = &Library; }
};

// Reads Bytes (a byte vector or a text) with the reader TFile into Holder as if from
// ResourceName; returns the reader's side data.
template <class TFile, class TBytes>
TVectorFileSideData ReadModel(TGLBaseMesh& Holder, const TBytes& Bytes,
                              const std::string& ResourceName) {
  TFile file(&Holder);
  file.ResourceName = ResourceName;
  TBinaryReader reader(Bytes);
  return file.LoadFromStream(reader);
}

// Expects the triangles (vertex indices into Vertices, three each) to split the polygon of the
// given corners as a reader must: n - 2 of them, each turning the polygon's way, covering its
// area once. Checked in the polygon's own plane, so any plane and either sense will do.
inline void ExpectTrianglesSplitThePolygon(const TAffineVectorList& Vertices,
                                           const TIntegerList& Triangles,
                                           const std::vector<TAffineVector>& Corners) {
  using TVec = std::array<double, 3>;
  const auto vec = [](const TAffineVector& v) { return TVec{v[0], v[1], v[2]}; };
  const auto cross = [](const TVec& a, const TVec& b, const TVec& c) {
    const TVec u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return TVec{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  };
  TVec normal{0, 0, 0};
  const TVec origin = vec(Corners[0]);
  for (size_t k = 1; k + 1 < Corners.size(); ++k) {
    const TVec e = cross(origin, vec(Corners[k]), vec(Corners[k + 1]));
    for (size_t i = 0; i < 3; ++i) normal[i] += e[i];
  }
  const double area =
      std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]) / 2;
  ASSERT_GT(area, 0);
  ASSERT_EQ(Triangles.Count(), 3 * (static_cast<int32_t>(Corners.size()) - 2));
  double covered = 0;
  for (int32_t t = 0; t < Triangles.Count(); t += 3) {
    const TVec e = cross(vec(Vertices[Triangles[t]]), vec(Vertices[Triangles[t + 1]]),
                         vec(Vertices[Triangles[t + 2]]));
    const double along = (e[0] * normal[0] + e[1] * normal[1] + e[2] * normal[2]) / (4 * area);
    EXPECT_GE(along, -1e-6 * area) << "triangle " << t / 3 << " turns against the polygon";
    covered += std::fabs(along);
  }
  EXPECT_NEAR(covered, area, 1e-5 * area) << "the triangles overlap or leave the polygon";
}

}  // namespace formattest
