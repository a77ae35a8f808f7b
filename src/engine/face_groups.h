#pragma once

// Face groups of an engine mesh object: index lists into the object's vertex, normal and
// texture-coordinate pools, one material per group. A group lives in its owner's list
// (TFaceGroups); creating it through the list appends it, removing it frees it.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/vector_lists.h"

class TMeshObject;
class TFaceGroups;
class TBinaryReader;
class TBinaryWriter;

// Drawing mode of a face group; the numbers are those stored in the native file.
enum TFaceGroupMeshMode : uint8_t {
  fgmmTriangles = 0,
  fgmmTriangleStrip = 1,
  fgmmFlatTriangles = 2,
  fgmmTriangleFan = 3,
  fgmmQuads = 4
};

// The triangles of `cornerCount` corners drawn in `mode`, as positions into the corner lists
// (three per triangle, front faces counter-clockwise as drawn). Strips alternate the winding:
// triangle k is (k, k+1, k+2) for even k and (k+2, k+1, k) for odd k. Fans share corner 0,
// quads split along their first diagonal; an incomplete last triangle or quad is dropped.
// An unknown mode gives no triangles.
TIntegerList FaceGroupTriangleCorners(TFaceGroupMeshMode mode, int32_t cornerCount);
// Number of triangles FaceGroupTriangleCorners gives.
int32_t FaceGroupTriangleCount(TFaceGroupMeshMode mode, int32_t cornerCount);
// `indices` expanded by FaceGroupTriangleCorners: indices[c] for every corner position c.
TIntegerList ExpandIndicesToTriangles(TFaceGroupMeshMode mode, const TIntegerList& indices);

class TFaceGroup {
 public:
  virtual ~TFaceGroup() = default;
  TFaceGroup(const TFaceGroup&) = delete;
  TFaceGroup& operator=(const TFaceGroup&) = delete;

  // The list that owns the group (null for a free-standing group) and the list's mesh object.
  TFaceGroups* Owner() const { return FOwner; }
  TMeshObject* MeshObject() const;

  // Number of corners (entries of the vertex index list).
  virtual int32_t CornerCount() const = 0;
  virtual void Clear() = 0;
  int32_t TriangleCount() const { return FaceGroupTriangleCount(Mode, CornerCount()); }
  // Vertex indices of the group's triangles, three per triangle, whatever the mode.
  virtual TIntegerList TriangleVertexIndices() const = 0;
  // Corner positions of the group's triangles (see FaceGroupTriangleCorners).
  TIntegerList TriangleCorners() const { return FaceGroupTriangleCorners(Mode, CornerCount()); }
  // Reverses the corner order of every triangle (turns the group inside out). Strips and fans
  // are converted to plain triangles first, since their winding cannot be kept by reversal.
  virtual void Reverse() = 0;
  // Converts a strip, fan or quad group to plain triangles in place (every index list alike).
  virtual void ConvertToTriangles() = 0;

  // Persistence: each class writes its base class's data, then its own version number (0)
  // and its own fields. Reading another version throws EStreamError "<class> : unknown
  // archive version <n>" and reads nothing more; malformed data throws EReadError.
  virtual void WriteToFiler(TBinaryWriter& writer) const;
  virtual void ReadFromFiler(TBinaryReader& reader);

  std::string MaterialName;
  TFaceGroupMeshMode Mode = fgmmTriangles;
  // Position of the group's lightmap material in the holder's lightmap library; -1 for none.
  int32_t LightMapIndex = -1;

 protected:
  TFaceGroup() = default;

 private:
  friend class TFaceGroups;
  TFaceGroups* FOwner = nullptr;
};

// A group with one index per corner, addressing all pools of the mesh object at once.
class TFGVertexIndexList : public TFaceGroup {
 public:
  TFGVertexIndexList() = default;

  int32_t CornerCount() const override { return VertexIndices.Count(); }
  void Clear() override { VertexIndices.Clear(); }
  TIntegerList TriangleVertexIndices() const override;
  void Reverse() override;
  void ConvertToTriangles() override;
  void WriteToFiler(TBinaryWriter& writer) const override;
  void ReadFromFiler(TBinaryReader& reader) override;

  void Add(int32_t vertexIndex) { VertexIndices.Add(vertexIndex); }
  void AddTriangle(int32_t i0, int32_t i1, int32_t i2);

  TIntegerList VertexIndices;

 protected:
  // Applies `corners` (positions from TriangleCorners) to every per-corner list of the class.
  virtual void Reorder(const TIntegerList& corners);
};

// Separate vertex, normal and texture-coordinate indices per corner. An empty normal or
// texture index list means "use the vertex index".
class TFGVertexNormalTexIndexList : public TFGVertexIndexList {
 public:
  TFGVertexNormalTexIndexList() = default;

  void Clear() override;
  void WriteToFiler(TBinaryWriter& writer) const override;
  void ReadFromFiler(TBinaryReader& reader) override;

  void Add(int32_t vertexIndex, int32_t normalIndex, int32_t texCoordIndex);

  // Index of corner c in the normal or texture pool, with the vertex-index fallback.
  int32_t NormalIndexAt(int32_t c) const {
    return NormalIndices.Empty() ? VertexIndices[c] : NormalIndices[c];
  }
  int32_t TexCoordIndexAt(int32_t c) const {
    return TexCoordIndices.Empty() ? VertexIndices[c] : TexCoordIndices[c];
  }

  TIntegerList NormalIndices;
  TIntegerList TexCoordIndices;

 protected:
  void Reorder(const TIntegerList& corners) override;
};

// Vertex indices with the group's own texture coordinates, one per corner.
class TFGIndexTexCoordList : public TFGVertexIndexList {
 public:
  TFGIndexTexCoordList() = default;

  void Clear() override;
  void WriteToFiler(TBinaryWriter& writer) const override;
  void ReadFromFiler(TBinaryReader& reader) override;

  void Add(int32_t vertexIndex, const TAffineVector& texCoord);
  void Add(int32_t vertexIndex, float s, float t) { Add(vertexIndex, TAffineVector{s, t, 0}); }

  TAffineVectorList TexCoords;

 protected:
  void Reorder(const TIntegerList& corners) override;
};

// The indexed group with one more per-corner index list into the mesh object's lightmap
// texture coordinates, and the name of its lightmap material (kept by the native file, not
// by the group's own persistence).
class TFGVertexNormalTexIndexListLigthMaps : public TFGVertexNormalTexIndexList {
 public:
  TFGVertexNormalTexIndexListLigthMaps() = default;

  void Clear() override;
  void WriteToFiler(TBinaryWriter& writer) const override;
  void ReadFromFiler(TBinaryReader& reader) override;

  TIntegerList LightMapIndices;
  std::string LightMapMaterialName;

 protected:
  void Reorder(const TIntegerList& corners) override;
};

// The face groups of one mesh object, owned.
class TFaceGroups {
 public:
  explicit TFaceGroups(TMeshObject* owner = nullptr) : FOwner(owner) {}
  TFaceGroups(const TFaceGroups&) = delete;
  TFaceGroups& operator=(const TFaceGroups&) = delete;

  TMeshObject* Owner() const { return FOwner; }

  // Creates a group of class T at the end of the list and returns it.
  template <class T>
  T* Add() {
    static_assert(std::is_base_of_v<TFaceGroup, T>);
    auto group = std::make_unique<T>();
    T* result = group.get();
    Add(std::move(group));
    return result;
  }
  // Appends a group made elsewhere (it must not belong to a list yet).
  TFaceGroup* Add(std::unique_ptr<TFaceGroup> group);
  // Takes a group out of the list without freeing it.
  std::unique_ptr<TFaceGroup> Extract(int32_t index);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Checked access; throws std::out_of_range.
  TFaceGroup* Items(int32_t index) const;
  TFaceGroup* operator[](int32_t index) const { return FItems[static_cast<size_t>(index)].get(); }
  int32_t IndexOf(const TFaceGroup* group) const;
  // Frees the group at the index (checked) or the given group (ignored when not in the list).
  void Delete(int32_t index);
  void Remove(TFaceGroup* group);
  void Clear() { FItems.clear(); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  TMeshObject* FOwner;
  std::vector<std::unique_ptr<TFaceGroup>> FItems;
};
