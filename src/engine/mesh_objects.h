#pragma once

// Engine mesh objects: vertex, normal and texture-coordinate pools with either a plain
// triangle list, a triangle strip, or face groups indexing into the pools. Skinned objects
// add per-vertex bone weights; morphable objects add named vertex sets to blend between.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/face_groups.h"
#include "engine/vector_lists.h"

class TGLBaseMesh;
class TSkeleton;
class TMeshObjectList;

enum TMeshObjectMode : uint8_t { momTriangles, momTriangleStrip, momFaceGroups };

class TMeshObject {
 public:
  TMeshObject() = default;
  virtual ~TMeshObject() = default;
  TMeshObject(const TMeshObject&) = delete;
  TMeshObject& operator=(const TMeshObject&) = delete;

  // The list that owns the object (null for a free-standing object).
  TMeshObjectList* Owner() const { return FOwner; }

  // Empties every pool and frees the face groups; name, visibility and mode stay.
  virtual void Clear();

  // Triangles of the object as vertex indices, three per triangle, whatever the mode: the
  // vertex list itself (triangles), the strip rule over the vertices (strip), or every face
  // group's triangles in list order (face groups).
  TIntegerList ExtractTriangleIndices() const;
  int32_t TriangleCount() const;

  // Fills Tangents and Binormals (one per vertex, W = 0, unit length or zero) from the
  // triangles, their positions and the texture coordinates that their corners use. Face
  // groups with separate texture indices should be unrolled first (one vertex per corner);
  // otherwise a vertex takes the texture coordinate of its last corner.
  void BuildTangentSpace();

  std::string Name;
  bool Visible = true;
  TMeshObjectMode Mode = momTriangles;
  TAffineVectorList Vertices;
  TAffineVectorList Normals;
  // (U, V, 0) per entry.
  TAffineVectorList TexCoords;
  TAffineVectorList LightMapTexCoords;
  TVectorList Colors;
  TVectorList Tangents;
  TVectorList Binormals;
  TFaceGroups FaceGroups{this};

 private:
  friend class TMeshObjectList;
  TMeshObjectList* FOwner = nullptr;
};

// One influence of a bone on a vertex.
struct TVertexBoneWeight {
  int32_t BoneID = 0;
  float Weight = 0;

  friend bool operator==(const TVertexBoneWeight&, const TVertexBoneWeight&) = default;
};

// A mesh object skinned by a skeleton: every vertex has BonesPerVertex weight slots.
class TSkeletonMeshObject : public TMeshObject {
 public:
  TSkeletonMeshObject() = default;

  void Clear() override;

  int32_t BonesPerVertex() const { return FBonesPerVertex; }
  // Sets the slot count of every weight entry (new slots are (0, 0); values below 1 give 1).
  void SetBonesPerVertex(int32_t n);
  // Number of per-vertex weight entries; setting it adds entries of (0, 0) slots or cuts.
  int32_t VerticeBoneWeightCount() const { return FWeightCount; }
  void SetVerticeBoneWeightCount(int32_t n);
  // Slot s of entry v (unchecked); checked forms throw std::out_of_range.
  TVertexBoneWeight& VerticesBonesWeights(int32_t v, int32_t s) {
    return FWeights[static_cast<size_t>(v) * static_cast<size_t>(FBonesPerVertex) +
                    static_cast<size_t>(s)];
  }
  const TVertexBoneWeight& VerticesBonesWeights(int32_t v, int32_t s) const {
    return FWeights[static_cast<size_t>(v) * static_cast<size_t>(FBonesPerVertex) +
                    static_cast<size_t>(s)];
  }
  TVertexBoneWeight& WeightAt(int32_t v, int32_t s);

  // Appends one weight entry whose first slot is (boneID, weight); returns its index.
  int32_t AddWeightedBone(int32_t boneID, float weight);
  // Appends one weight entry from up to BonesPerVertex influences; returns its index.
  int32_t AddWeightedBones(const std::vector<TVertexBoneWeight>& bones);
  // The index of a vertex with exactly these influences, position and normal; when there is
  // none, the vertex, its normal and its weight entry are appended. Linear in the vertices.
  int32_t FindOrAdd(const std::vector<TVertexBoneWeight>& bones, const TAffineVector& vertex,
                    const TAffineVector& normal);

  // Takes the current vertices and normals as the rest pose of the skeleton's current bone
  // matrices: per slot, a copy moved into the influencing bone's space. The form without an
  // argument uses the owner holder's skeleton and does nothing without one.
  void PrepareBoneMatrixInvertedMeshes(const TSkeleton& skeleton);
  void PrepareBoneMatrixInvertedMeshes();
  bool BoneMatrixInvertedMeshesPrepared() const { return !FInvertedVertices.empty(); }
  // Skins Vertices and Normals by the skeleton's current bone matrices: each vertex is the
  // weighted sum of its bone-space copies moved by their bones. A vertex whose weights are
  // all 0, or which has no entry, keeps its rest position and normal. Nothing happens before
  // PrepareBoneMatrixInvertedMeshes.
  void ApplyCurrentSkeletonFrame(const TSkeleton& skeleton, bool normalizeNormals);

 private:
  int32_t FBonesPerVertex = 1;
  int32_t FWeightCount = 0;
  std::vector<TVertexBoneWeight> FWeights;
  // Rest pose and its per-slot bone-space copies (slot-major).
  TAffineVectorList FRestVertices;
  TAffineVectorList FRestNormals;
  std::vector<TAffineVectorList> FInvertedVertices;
  std::vector<TAffineVectorList> FInvertedNormals;
};

// A named set of vertex positions (and optionally normals) of a morphable mesh object.
struct TMeshMorphTarget {
  std::string Name;
  TAffineVectorList Vertices;
  TAffineVectorList Normals;
};

class TMeshMorphTargetList {
 public:
  TMeshMorphTarget* Add(const std::string& name = {});
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Checked access; throws std::out_of_range.
  TMeshMorphTarget& Items(int32_t index);
  const TMeshMorphTarget& Items(int32_t index) const;
  TMeshMorphTarget& operator[](int32_t index) { return *FItems[static_cast<size_t>(index)]; }
  const TMeshMorphTarget& operator[](int32_t index) const {
    return *FItems[static_cast<size_t>(index)];
  }
  int32_t IndexOfName(const std::string& name) const;
  void Delete(int32_t index);
  void Clear() { FItems.clear(); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TMeshMorphTarget>> FItems;
};

class TMorphableMeshObject : public TMeshObject {
 public:
  TMorphableMeshObject() = default;

  void Clear() override;

  // Copies the target's vertices (and normals, when it has as many as vertices) into the
  // object. An index outside the targets changes nothing.
  void MorphTo(int32_t index);
  // Blends two targets: (1 - t) * first + t * second, normals renormalised. Indices outside
  // the targets change nothing; targets of different sizes blend over the shorter.
  void Lerp(int32_t index1, int32_t index2, float t);

  TMeshMorphTargetList MorphTargets;
};

// The mesh objects of one holder, owned.
class TMeshObjectList {
 public:
  explicit TMeshObjectList(TGLBaseMesh* owner = nullptr) : FOwner(owner) {}
  TMeshObjectList(const TMeshObjectList&) = delete;
  TMeshObjectList& operator=(const TMeshObjectList&) = delete;

  TGLBaseMesh* Owner() const { return FOwner; }

  template <class T = TMeshObject>
  T* Add() {
    static_assert(std::is_base_of_v<TMeshObject, T>);
    auto object = std::make_unique<T>();
    T* result = object.get();
    Add(std::move(object));
    return result;
  }
  TMeshObject* Add(std::unique_ptr<TMeshObject> object);
  std::unique_ptr<TMeshObject> Extract(int32_t index);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Checked access; throws std::out_of_range.
  TMeshObject* Items(int32_t index) const;
  TMeshObject* operator[](int32_t index) const { return FItems[static_cast<size_t>(index)].get(); }
  int32_t IndexOf(const TMeshObject* object) const;
  // First object with the name (exact), null when none.
  TMeshObject* FindMeshByName(const std::string& name) const;
  void Delete(int32_t index);
  void Remove(TMeshObject* object);
  void Clear() { FItems.clear(); }

  // Largest morph-target count of the morphable objects (0 when none).
  int32_t MorphTargetCount() const;
  // MorphTo / Lerp on every morphable object.
  void MorphTo(int32_t index);
  void Lerp(int32_t index1, int32_t index2, float t);
  int32_t TriangleCount() const;
  // Bounds of all vertices; both (0, 0, 0) when there are none.
  void GetExtents(TAffineVector& min, TAffineVector& max) const;

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  TGLBaseMesh* FOwner;
  std::vector<std::unique_ptr<TMeshObject>> FItems;
};
