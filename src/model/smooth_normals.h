#pragma once

// Vertex normals of a mesh by its 32 smoothing-group bits. A mesh carries no normals of its
// own; whoever needs them (exporters, the native codec, lightmaps, the normals display,
// subdivision) computes one normal per triangle corner here. The display-mesh builder uses the
// same rules through the shared pieces below.
//
// Normals are weighted by angle: a triangle adds its unit face normal to each corner, scaled by
// the corner's angle divided by pi; triangles that share a point and a smoothing group add into
// one normal, and a triangle in several groups joins those groups at its points.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

struct TSmoothNormalsA {
  std::vector<TAffineVector> Normals;
  // Per face group (FaceG order), per triangle and corner 0, 1, 2: the index in Normals.
  std::vector<std::vector<int32_t>> CornerNormals;
};

void ClearSmoothNormals(TSmoothNormalsA& Normals);

// Fills Normals for the mesh. A used vertex-animation frame (AnimIndex, FrameIndex; -1, -1 for
// the base points) whose length differs from the point count is first fitted to it, new
// entries zero; a frame asked for but absent beeps and the base points serve. BitsOverride 0
// uses each triangle's own SmoothGroups, any other value replaces them. ShareIdentical lets
// flat triangles share bit-for-bit equal face normals. Throws std::out_of_range when a
// triangle names a point the mesh does not have. Returns true.
bool CalcSmoothNormals(TSmoothNormalsA& Normals, TMeshA& Mesh, bool ShareIdentical, bool Normalize,
                       bool Flat, int32_t AnimIndex, int32_t FrameIndex, uint32_t BitsOverride);

// CalcSmoothNormals on Meshes[MeshIndex] with its base points and own smoothing bits; false,
// leaving Normals untouched, when there is no such mesh.
bool CalcMeshSmoothNormals(TSmoothNormalsA& Normals, bool Flat, TMeshAs& Meshes, int32_t MeshIndex,
                           bool ShareIdentical, bool Normalize);

int32_t AppendNormal(TSmoothNormalsA& Normals, const TAffineVector& V);
// Index of the first bit-for-bit equal vector of Normals, -1 when none (a linear search).
int32_t FindNormal(const TSmoothNormalsA& Normals, const TAffineVector& V);
int32_t FindOrAppendNormal(TSmoothNormalsA& Normals, const TAffineVector& V);
// Appends NormalIndex to the corner list of face group FaceGroup (which must exist); returns
// its position there.
int32_t AppendCornerNormal(TSmoothNormalsA& Normals, int32_t FaceGroup, int32_t NormalIndex);

// ---- Pieces shared with the display-mesh builder ----

// Unit normal of (Q1 - Q0) x (Q2 - Q0); the zero vector for collinear corners.
TAffineVector TriangleFaceNormal(const TAffineVector& Q0, const TAffineVector& Q1,
                                 const TAffineVector& Q2);

// The angle at each corner divided by pi (0..1). A corner with a zero-length edge has no angle
// and weighs 0, so degenerate triangles never put an invalid number into a normal.
std::array<float, 3> CornerWeights(const TAffineVector& Q0, const TAffineVector& Q1,
                                   const TAffineVector& Q2);

// Per smoothing bit and point: the index of the point's normal in that group, -1 while unset.
// A bit's table is made on its first use, so meshes with few groups stay cheap.
class TSmoothGroupSlots {
 public:
  explicit TSmoothGroupSlots(int32_t PointCount) : PointCount(PointCount) {}
  int32_t Get(int Bit, int32_t Point) const {
    return Tables[Bit].empty() ? -1 : Tables[Bit][static_cast<size_t>(Point)];
  }
  int32_t& Slot(int Bit, int32_t Point);

 private:
  int32_t PointCount;
  std::array<TNormalsArrA, 32> Tables;
};

// The first pass for one triangle with nonzero Bits: adds the weighted face normal to its
// corners' normals in every set group, joining the groups that meet at the triangle.
void AddSmoothedTriangle(TSmoothGroupSlots& Slots, std::vector<TAffineVector>& Normals,
                         const std::array<int32_t, 3>& Points, const TAffineVector& FaceNormal,
                         const std::array<float, 3>& Weights, uint32_t Bits);

// Index of the flat face normals appended so far, so that equal ones are shared in constant
// time. BitExact compares the bits of the components; otherwise values compare as floats do
// (-0 equals 0, a NaN equals nothing). Only normals that went through FindOrAdd are known.
class TFaceNormalIndex {
 public:
  explicit TFaceNormalIndex(bool BitExact) : BitExact(BitExact) {}
  // The index in Normals of an equal normal added through this index, else V appended.
  int32_t FindOrAdd(std::vector<TAffineVector>& Normals, const TAffineVector& V);

 private:
  std::array<uint32_t, 3> Key(const TAffineVector& V) const;
  void Grow(const std::vector<TAffineVector>& Normals);

  bool BitExact;
  std::vector<int32_t> Slots;  // indices into Normals, -1 empty; size a power of two
  size_t Used = 0;
};

// Throws std::out_of_range unless every triangle of every face group names points within
// 0..PointCount - 1.
void CheckTrianglePoints(const TMeshA& Mesh, size_t PointCount);
