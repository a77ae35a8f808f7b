#pragma once

// One mesh as an undo snapshot holds it. The big arrays are split into columns (positions,
// selection bytes, bones, triangle corners, smoothing groups, texture coordinates, weight
// slots, vertex-animation frames), and every column is an immutable shared array. Taking a
// mesh compares each array with the matching column of the snapshot taken or restored before
// and shares that column when the bytes are equal, so a snapshot costs only what the command
// before it changed: a move the new positions, a selection change the selection bytes.
//
// Columns compare and copy the records' bytes, never their values: a NaN, a negative zero and
// any nonzero flag byte come back exactly as they were.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

// An immutable array shared by the snapshots that hold the same bytes; null when empty. A field
// that most models hold with one value throughout (selection bytes, smoothing groups, bones,
// texture indices) keeps a null column while every record holds the same value, and the value
// beside it.
template <class T>
using TUndoColumn = std::shared_ptr<const std::vector<T>>;

template <class T>
size_t ColumnSize(const TUndoColumn<T>& Column) {
  return Column ? Column->size() : 0;
}

// The corner point indices of a triangle: the first 12 bytes of a TTrigA.
struct TTrigCorners {
  int32_t V[3];
};
static_assert(sizeof(TTrigCorners) == 12);

// Both layers' texture indices of a triangle's corners: the 24 bytes after its point indices.
struct TTrigTexIndices {
  int32_t V[6];
};
static_assert(sizeof(TTrigTexIndices) == 24);

// The coordinates of a texture point, without its selection byte.
struct TTexUV {
  float U;
  float V;
};
static_assert(sizeof(TTexUV) == 8);

struct TUndoFaceG {
  TUndoColumn<TTrigCorners> Corners;
  // Null while every texture index of the group is 0 (a mesh without texture coordinates),
  // else one entry per triangle.
  TUndoColumn<TTrigTexIndices> TexIndices;
  TUndoColumn<uint8_t> Selected;
  TUndoColumn<uint32_t> SmoothGroups;
  // What every triangle holds while the column is null.
  uint8_t SelectedAll = 0;
  uint32_t SmoothGroupsAll = 0;
  std::string Name;
  std::string Material;
  std::string Material2;
  bool Visible = false;
};

struct TUndoTexLayer {
  TUndoColumn<TTexUV> UV;
  TUndoColumn<uint8_t> Selected;
};

struct TUndoMesh {
  std::string Name;
  // One entry per point in each of the three.
  TUndoColumn<TAffineVector> Positions;
  TUndoColumn<uint8_t> Selected;
  TUndoColumn<int16_t> Bones;
  // What every point holds while the column is null.
  uint8_t SelectedAll = 0;
  int16_t BonesAll = 0;
  std::array<TUndoTexLayer, 2> Textr1;
  std::vector<TUndoFaceG> FaceG;
  bool Visible = false;
  std::vector<TUndoColumn<TVertexBoneWeightA>> BoneWeights;
  TMeshType MeshType = mtMesh;
  TProxyList Proxies;
  int32_t ProxyInd = 0;
  bool VertexAnim = false;
  std::string MorphName;
  // Per animation, one column per frame.
  std::vector<std::vector<TUndoColumn<TAffineVector>>> MAnims;

  size_t PointCount() const { return ColumnSize(Positions); }
};
using TUndoMeshes = std::vector<TUndoMesh>;

// Takes Mesh into a snapshot mesh. Positions, when given, replace the points' own positions
// (one per point). Every column equal to the matching one of Prev (null for none) is shared;
// the bytes of the columns made new are added to AddedBytes.
TUndoMesh TakeUndoMesh(const TMeshA& Mesh, const TAffineVector* Positions, const TUndoMesh* Prev,
                       size_t& AddedBytes);
// Makes Mesh what S holds, reusing Mesh's arrays.
void RestoreUndoMesh(TMeshA& Mesh, const TUndoMesh& S);

// Byte-exact comparisons of the skeletal animations and the morph collections, and the bytes
// of their frames and tracks.
bool SameSkelAnims(const TSkelAnims& A, const TSkelAnims& B);
size_t SkelAnimsBytes(const TSkelAnims& Anims);
bool SameMorphCols(const TMorphCols& A, const TMorphCols& B);
size_t MorphColsBytes(const TMorphCols& Cols);

// Known when it holds the same as Value, else a new copy of Value (its bytes added to Added);
// null when Value is empty.
template <class T>
std::shared_ptr<const T> ShareOrCopy(const T& Value, const std::shared_ptr<const T>& Known,
                                     bool (*Same)(const T&, const T&), size_t (*Bytes)(const T&),
                                     size_t& Added) {
  if (Value.empty()) return nullptr;
  if (Known && Same(*Known, Value)) return Known;
  Added += Bytes(Value);
  return std::make_shared<const T>(Value);
}
