#pragma once

// Vertex normals of a mesh by its 32 smoothing-group bits. A mesh carries no normals of its
// own; whoever needs them (exporters, the native codec, lightmaps, the normals display,
// subdivision, the display mesh) computes one normal per triangle corner here, through the one
// routine CalcCornerNormals.
//
// Normals are weighted by angle: a triangle adds its unit face normal to each corner, scaled by
// the corner's angle divided by pi. At a point, the groups that some triangle there has in
// common are joined over the whole mesh, whatever face groups the triangles are in, and every
// corner of the point reads the one normal of its joined groups. A triangle adds its weighted
// normal there once for each of its groups, except for a group that a join brought in.

#include <array>
#include <cstddef>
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

// How flat face normals (flat shading, triangles without smoothing bits) share entries.
enum class TFlatNormalSharing : uint8_t {
  None,      // one entry per triangle
  BitExact,  // equal bits of the components
  Equal,     // equal as floats compare (-0 equals 0, a NaN equals nothing)
};

struct TCornerNormalsOptions {
  // Positions to use instead of the points' own; at least as long as the point list.
  const TMFrame* Frame = nullptr;
  bool Flat = false;  // every triangle its face normal, smoothing groups ignored
  bool Normalize = true;
  uint32_t BitsOverride = 0;  // replaces every triangle's SmoothGroups unless 0
  TFlatNormalSharing ShareFlat = TFlatNormalSharing::None;
  // Only face groups with Visible set take part (the display); the others get no corners and
  // smooth nothing.
  bool VisibleOnly = false;
  // The caller knows the corners' indices from a call over the same structure (a display
  // refreshed after its points moved) and wants the normals only: when every taking-part
  // triangle is smoothed, the list's layout follows from the structure alone and CornerNormals
  // is left empty. Otherwise (a flat triangle's normal is shared by value) they are filled.
  bool NormalsOnly = false;
  // Taking-part triangles from which the normals are summed on several threads when every
  // smoothed one has a single smoothing bit; the result is the same bits either way.
  size_t ParallelFrom = 65536;
};

// The normals of Mesh and each corner's index among them; the mesh is not changed. Smoothed
// normals come first in the list (in the order their point and group are first met), flat ones
// after them. Throws std::out_of_range when a triangle that takes part names a point the mesh
// does not have, or Frame is shorter than the point list. Linear in the size of the mesh.
void CalcCornerNormals(TSmoothNormalsA& Normals, const TMeshA& Mesh,
                       const TCornerNormalsOptions& Options);

// Gives back the working memory CalcCornerNormals keeps on the calling thread between calls (a
// few bytes per point of the largest mesh so far), which spares a step that computes the
// normals again its fresh pages. A whole build, which is not repeated at once, gives it back.
void ReleaseCornerNormalsWorkingMemory();

// Fills Normals for the mesh. A used vertex-animation frame (AnimIndex, FrameIndex; -1, -1 for
// the base points) whose length differs from the point count is first fitted to it, new
// entries zero; a frame asked for but absent beeps and the base points serve. BitsOverride 0
// uses each triangle's own SmoothGroups, any other value replaces them. ShareIdentical lets
// flat triangles share bit-for-bit equal face normals. Throws std::out_of_range when a
// triangle names a point the mesh does not have. Returns true.
bool CalcSmoothNormals(TSmoothNormalsA& Normals, TMeshA& Mesh, bool ShareIdentical, bool Normalize,
                       bool Flat, int32_t AnimIndex, int32_t FrameIndex, uint32_t BitsOverride);

// The normals of Meshes[MeshIndex] with its base points and own smoothing bits; false, leaving
// Normals untouched, when there is no such mesh.
bool CalcMeshSmoothNormals(TSmoothNormalsA& Normals, bool Flat, const TMeshAs& Meshes,
                           int32_t MeshIndex, bool ShareIdentical, bool Normalize);

int32_t AppendNormal(TSmoothNormalsA& Normals, const TAffineVector& V);
// Index of the first bit-for-bit equal vector of Normals, -1 when none (a linear search).
int32_t FindNormal(const TSmoothNormalsA& Normals, const TAffineVector& V);
int32_t FindOrAppendNormal(TSmoothNormalsA& Normals, const TAffineVector& V);
// Appends NormalIndex to the corner list of face group FaceGroup (which must exist); returns
// its position there.
int32_t AppendCornerNormal(TSmoothNormalsA& Normals, int32_t FaceGroup, int32_t NormalIndex);

// ---- Pieces of the computation, open to tests and to other per-triangle work ----

// Unit normal of (Q1 - Q0) x (Q2 - Q0); the zero vector for collinear corners.
TAffineVector TriangleFaceNormal(const TAffineVector& Q0, const TAffineVector& Q1,
                                 const TAffineVector& Q2);

// The angle at each corner divided by pi (0..1). A corner with a zero-length edge has no angle
// and weighs 0, so degenerate triangles never put an invalid number into a normal.
std::array<float, 3> CornerWeights(const TAffineVector& Q0, const TAffineVector& Q1,
                                   const TAffineVector& Q2);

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

// Throws std::out_of_range unless every triangle of every face group (only of the visible ones
// with VisibleOnly) names points within 0..PointCount - 1.
void CheckTrianglePoints(const TMeshA& Mesh, size_t PointCount, bool VisibleOnly = false);
