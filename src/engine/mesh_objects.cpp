/*
 * Holds the geometry side of meshes: triangle extraction, tangent vectors, skinning, morphing and
 * the list that owns the mesh objects. Skinning has two stages: PrepareBoneMatrixInvertedMeshes
 * stores the rest pose in the space of each bone, and ApplyCurrentSkeletonFrame then rebuilds
 * Vertices and Normals from that store for the current bone matrices. Morphing overwrites the same
 * two lists from stored targets. TMeshObjectList sets the owner link of an object when it enters
 * and clears it on extraction, and passes morph calls on to the objects that can morph.
 */
#include "engine/mesh_objects.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/base_mesh.h"
#include "engine/large_memory.h"
#include "engine/skeleton.h"
#include "engine/vector_geometry.h"

// --- TMeshObject ---------------------------------------------------------------------------

void TMeshObject::Clear() {
  // Empties the lists alone; Mode keeps its value.
  Vertices.Clear();
  Normals.Clear();
  TexCoords.Clear();
  LightMapTexCoords.Clear();
  Colors.Clear();
  Tangents.Clear();
  Binormals.Clear();
  FaceGroups.Clear();
}

// In the two plain modes the vertices are used in stored order, so a corner position is itself a
// vertex index. With face groups the groups' vertex indices are joined in group order.
TIntegerList TMeshObject::ExtractTriangleIndices() const {
  switch (Mode) {
    case momTriangles:
      return FaceGroupTriangleCorners(fgmmTriangles, Vertices.Count());
    case momTriangleStrip:
      return FaceGroupTriangleCorners(fgmmTriangleStrip, Vertices.Count());
    case momFaceGroups: {
      TIntegerList result;
      for (const auto& group : FaceGroups) result.Add(group->TriangleVertexIndices());
      return result;
    }
  }
  // Reached only if Mode holds a value outside the cases above; the result is then empty, and
  // TriangleCount gives 0 to match.
  return {};
}

// Follows the same cases as ExtractTriangleIndices but asks for counts, so no index list is built
// at this level.
int32_t TMeshObject::TriangleCount() const {
  switch (Mode) {
    case momTriangles:
      return FaceGroupTriangleCount(fgmmTriangles, Vertices.Count());
    case momTriangleStrip:
      return FaceGroupTriangleCount(fgmmTriangleStrip, Vertices.Count());
    case momFaceGroups: {
      int32_t n = 0;
      for (const auto& group : FaceGroups) n += group->TriangleCount();
      return n;
    }
  }
  return 0;
}

// Sums a tangent and a binormal per triangle into its three vertices, then scales the sums to unit
// length. Vertices shared by several triangles thus get a blended direction.
void TMeshObject::BuildTangentSpace() {
  const int32_t n = Vertices.Count();
  std::vector<TAffineVector> tan(static_cast<size_t>(n), TAffineVector{0, 0, 0});
  std::vector<TAffineVector> bin(static_cast<size_t>(n), TAffineVector{0, 0, 0});
  // Texture coordinate of each vertex: the one its corners use (vertex index by default).
  std::vector<TAffineVector> uv(static_cast<size_t>(n), TAffineVector{0, 0, 0});
  // Vertices beyond the end of TexCoords keep (0, 0, 0).
  for (int32_t v = 0; v < std::min(n, TexCoords.Count()); ++v)
    uv[static_cast<size_t>(v)] = TexCoords[v];

  std::vector<int32_t> tri;
  auto addTriangle = [&](int32_t i0, int32_t i1, int32_t i2) {
    // Triangles naming a vertex outside the list are skipped, since the sums below are indexed
    // without a check.
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) return;
    const TAffineVector &p0 = Vertices[i0], &p1 = Vertices[i1], &p2 = Vertices[i2];
    const TAffineVector &t0 = uv[static_cast<size_t>(i0)], &t1 = uv[static_cast<size_t>(i1)],
                        &t2 = uv[static_cast<size_t>(i2)];
    const TAffineVector e1 = VectorSubtract(p1, p0), e2 = VectorSubtract(p2, p0);
    const float du1 = t1[0] - t0[0], dv1 = t1[1] - t0[1];
    const float du2 = t2[0] - t0[0], dv2 = t2[1] - t0[1];
    // Zero when the three texture coordinates lie on a line; no direction can be derived then, and
    // dividing would spread infinities into neighbouring vertices through the sums.
    const float det = du1 * dv2 - du2 * dv1;
    if (det == 0 || !std::isfinite(det)) return;
    const float r = 1.0f / det;
    // Solves e1 = du1*t + dv1*b and e2 = du2*t + dv2*b. With e1 = (2,0,0), e2 = (0,2,0) and
    // texture steps (1,0) and (0,1), det is 1, t is (2,0,0) and b is (0,2,0).
    const TAffineVector t = VectorScale(VectorCombine(e1, e2, dv2, -dv1), r);
    const TAffineVector b = VectorScale(VectorCombine(e2, e1, du1, -du2), r);
    for (int32_t i : {i0, i1, i2}) {
      tan[static_cast<size_t>(i)] = VectorAdd(tan[static_cast<size_t>(i)], t);
      bin[static_cast<size_t>(i)] = VectorAdd(bin[static_cast<size_t>(i)], b);
    }
  };

  if (Mode == momFaceGroups) {
    for (const auto& group : FaceGroups) {
      const TIntegerList corners = group->TriangleCorners();
      auto* fg = dynamic_cast<const TFGVertexIndexList*>(group.get());
      if (!fg) continue;
      auto* ntl = dynamic_cast<const TFGVertexNormalTexIndexList*>(group.get());
      // The group's own coordinates must be in uv before its triangles are added. There is one
      // slot per vertex, so where corners of a vertex disagree the last one visited counts, and it
      // stays in place for later groups that do not set it.
      if (ntl && !ntl->TexCoordIndices.Empty()) {
        for (int32_t c : corners) {
          const int32_t v = fg->VertexIndices[c];
          const int32_t t = c < ntl->TexCoordIndices.Count() ? ntl->TexCoordIndices[c] : -1;
          if (v >= 0 && v < n && t >= 0 && t < TexCoords.Count())
            uv[static_cast<size_t>(v)] = TexCoords[t];
        }
      }
      for (int32_t k = 0; k + 2 < corners.Count(); k += 3)
        addTriangle(fg->VertexIndices[corners[k]], fg->VertexIndices[corners[k + 1]],
                    fg->VertexIndices[corners[k + 2]]);
    }
  } else {
    const TIntegerList idx = ExtractTriangleIndices();
    for (int32_t k = 0; k + 2 < idx.Count(); k += 3) addTriangle(idx[k], idx[k + 1], idx[k + 2]);
  }

  Tangents.Clear();
  Binormals.Clear();
  Tangents.SetCapacity(n);
  Binormals.SetCapacity(n);
  // Adds one entry per vertex, used by a triangle or not, so both lists stay parallel to Vertices.
  for (int32_t v = 0; v < n; ++v) {
    TAffineVector t = tan[static_cast<size_t>(v)];
    TAffineVector b = bin[static_cast<size_t>(v)];
    if (v < Normals.Count()) {
      // Gram-Schmidt against the normal so the basis stays orthogonal on smooth surfaces.
      const TAffineVector nv = VectorNormalize(Normals[v]);
      // Takes away the part of t along the normal: with normal (0,0,1), t = (3,0,4) becomes
      // (3,0,0), and (1,0,0) once normalized.
      t = VectorSubtract(t, VectorScale(nv, VectorDotProduct(nv, t)));
    }
    NormalizeVector(t);
    NormalizeVector(b);
    Tangents.Add(t, 0);
    Binormals.Add(b, 0);
  }
}

// --- TSkeletonMeshObject -------------------------------------------------------------------

void TSkeletonMeshObject::Clear() {
  // FBonesPerVertex survives. With the inverted lists gone, ApplyCurrentSkeletonFrame does nothing
  // until they are prepared again.
  TMeshObject::Clear();
  FWeightCount = 0;
  FWeights.clear();
  FRestVertices.Clear();
  FRestNormals.Clear();
  FInvertedVertices.clear();
  FInvertedNormals.clear();
}

// Weights lie in one array, slot s of vertex v at v * FBonesPerVertex + s, so a new width means
// moving them all. Going from 2 to 3 slots, vertex 1 slot 0 moves from place 2 to place 3.
// Narrowing drops the higher slots without rescaling the rest. The inverted meshes hold one list
// per slot and must be prepared again afterwards.
void TSkeletonMeshObject::SetBonesPerVertex(int32_t n) {
  n = std::max(n, 1);
  if (n == FBonesPerVertex) return;
  std::vector<TVertexBoneWeight> weights;
  ReserveLarge(weights, static_cast<size_t>(FWeightCount) * static_cast<size_t>(n));
  weights.resize(static_cast<size_t>(FWeightCount) * static_cast<size_t>(n));
  const int32_t keep = std::min(n, FBonesPerVertex);
  for (int32_t v = 0; v < FWeightCount; ++v)
    for (int32_t s = 0; s < keep; ++s)
      weights[static_cast<size_t>(v) * static_cast<size_t>(n) + static_cast<size_t>(s)] =
          VerticesBonesWeights(v, s);
  // Replaced only after the copy, because VerticesBonesWeights still reads the old array with the
  // old width until then.
  FWeights = std::move(weights);
  FBonesPerVertex = n;
}

// Counts vertices, not single weights; negative values become 0. Added slots start as default
// weights, and shrinking drops those of the last vertices.
void TSkeletonMeshObject::SetVerticeBoneWeightCount(int32_t n) {
  n = std::max(n, 0);
  const size_t size = static_cast<size_t>(n) * static_cast<size_t>(FBonesPerVertex);
  // Growing one by one stays amortised; a big list is given huge pages.
  if (size > FWeights.capacity()) ReserveLarge(FWeights, std::max(size, 2 * FWeights.capacity()));
  FWeights.resize(size);
  FWeightCount = n;
}

TVertexBoneWeight& TSkeletonMeshObject::WeightAt(int32_t v, int32_t s) {
  if (v < 0 || v >= FWeightCount) IndexError("Vertex weight", v, FWeightCount);
  if (s < 0 || s >= FBonesPerVertex) IndexError("Bone weight slot", s, FBonesPerVertex);
  return VerticesBonesWeights(v, s);
}

// Fills slot 0 and leaves further slots at their default. The result is the place in the weight
// list, which equals the vertex index only while weights and vertices are added in step.
int32_t TSkeletonMeshObject::AddWeightedBone(int32_t boneID, float weight) {
  SetVerticeBoneWeightCount(FWeightCount + 1);
  VerticesBonesWeights(FWeightCount - 1, 0) = {boneID, weight};
  return FWeightCount - 1;
}

int32_t TSkeletonMeshObject::AddWeightedBones(const std::vector<TVertexBoneWeight>& bones) {
  SetVerticeBoneWeightCount(FWeightCount + 1);
  const int32_t v = FWeightCount - 1;
  // Bones beyond the slots per vertex are dropped in the order given, not by weight, so callers
  // should put the most important first.
  const int32_t n = std::min(static_cast<int32_t>(bones.size()), FBonesPerVertex);
  for (int32_t s = 0; s < n; ++s) VerticesBonesWeights(v, s) = bones[static_cast<size_t>(s)];
  return v;
}

// Returns the index of an identical vertex or appends a new one. The search is linear, and
// equality is exact, with bones compared slot by slot: the same bones in another order count as a
// different vertex.
int32_t TSkeletonMeshObject::FindOrAdd(const std::vector<TVertexBoneWeight>& bones,
                                       const TAffineVector& vertex, const TAffineVector& normal) {
  // Only vertices present in all three lists can be compared.
  const int32_t n = std::min({Vertices.Count(), Normals.Count(), FWeightCount});
  const int32_t given = std::min(static_cast<int32_t>(bones.size()), FBonesPerVertex);
  for (int32_t v = 0; v < n; ++v) {
    if (Vertices[v] != vertex || Normals[v] != normal) continue;
    bool same = true;
    for (int32_t s = 0; s < FBonesPerVertex && same; ++s) {
      // Slots beyond the given bones must hold the default weight, just as AddWeightedBones leaves
      // them.
      const TVertexBoneWeight want =
          s < given ? bones[static_cast<size_t>(s)] : TVertexBoneWeight{};
      same = VerticesBonesWeights(v, s) == want;
    }
    if (same) return v;
  }
  // Keep the three lists parallel before appending.
  const int32_t count = Vertices.Count();
  // Pads or cuts normals and weights to the vertex count, so the three additions below land at the
  // same index, the one returned.
  Normals.SetCount(count);
  SetVerticeBoneWeightCount(count);
  Vertices.Add(vertex);
  Normals.Add(normal);
  return AddWeightedBones(bones);
}

// Uses the skeleton of the mesh that owns the list. An object outside a list, or in a list without
// an owner, is left as it is.
void TSkeletonMeshObject::PrepareBoneMatrixInvertedMeshes() {
  TMeshObjectList* list = Owner();
  TGLBaseMesh* holder = list ? list->Owner() : nullptr;
  if (holder) PrepareBoneMatrixInvertedMeshes(holder->Skeleton);
}

namespace {

// Bones of the skeleton by ID, for the per-vertex look-ups of skinning: a table over the IDs'
// range when it is small (the usual case, and a hash look-up per vertex and slot would cost
// more than the skinning itself), a hash map otherwise. The first bone with an ID wins.
class TBonesByID {
 public:
  // Keeps pointers to the skeleton's bones, so it must not outlive them; both users build one for
  // the length of a call.
  explicit TBonesByID(const TSkeleton& skeleton) : Bones(skeleton.AllBones()) {
    const std::vector<TSkeletonBone*>& bones = Bones;
    // Table and map both stay empty for a skeleton without bones, and Find then gives -1 for every
    // ID.
    if (bones.empty()) return;
    const auto [lo, hi] = std::minmax_element(
        bones.begin(), bones.end(),
        [](const TSkeletonBone* a, const TSkeletonBone* b) { return a->BoneID < b->BoneID; });
    // Worked out in 64 bits, because the distance between two extreme 32-bit IDs does not fit in
    // 32. IDs 3 to 10 give a span of 8, with ID 3 in slot 0.
    const int64_t span = static_cast<int64_t>((*hi)->BoneID) - (*lo)->BoneID + 1;
    if (span <= kMaxTable) {
      FFirst = (*lo)->BoneID;
      FTable.assign(static_cast<size_t>(span), -1);
      for (size_t i = 0; i < bones.size(); ++i) {
        int32_t& slot = FTable[static_cast<size_t>(bones[i]->BoneID - FFirst)];
        // A filled slot is left alone so that the first bone with an ID wins; emplace does the
        // same for the map below.
        if (slot < 0) slot = static_cast<int32_t>(i);
      }
    } else {
      for (size_t i = 0; i < bones.size(); ++i)
        FMap.emplace(bones[i]->BoneID, static_cast<int32_t>(i));
    }
  }
  // Position in Bones of the bone with the ID, -1 for none.
  int32_t Find(int32_t id) const {
    // The map gets entries only when the table was too large, so an empty map means the table is
    // the one to ask.
    if (FMap.empty()) {
      const int64_t i = static_cast<int64_t>(id) - FFirst;
      return i >= 0 && i < static_cast<int64_t>(FTable.size()) ? FTable[static_cast<size_t>(i)]
                                                               : -1;
    }
    const auto it = FMap.find(id);
    return it == FMap.end() ? -1 : it->second;
  }

  // Every bone in depth-first order.
  const std::vector<TSkeletonBone*> Bones;

 private:
  static constexpr int64_t kMaxTable = 1 << 16;
  int32_t FFirst = 0;
  std::vector<int32_t> FTable;
  std::unordered_map<int32_t, int32_t> FMap;
};

}  // namespace

// Takes the present vertices, normals and bone matrices as the rest pose, so it must run while
// mesh and skeleton are both in that pose. Running it on a skinned mesh would make the deformed
// shape the new rest shape.
void TSkeletonMeshObject::PrepareBoneMatrixInvertedMeshes(const TSkeleton& skeleton) {
  const TBonesByID bones(skeleton);
  // Parallel to bones.Bones, so each matrix is inverted once rather than per vertex and slot.
  std::vector<TMatrix> inverses;
  inverses.reserve(bones.Bones.size());
  for (const TSkeletonBone* bone : bones.Bones)
    inverses.push_back(MatrixInvert(bone->GlobalMatrix));

  // Copies of a big mesh's lists, each in room with huge pages.
  AssignLarge(FRestVertices.Data, Vertices.Data);
  AssignLarge(FRestNormals.Data, Normals.Data);
  const int32_t n = Vertices.Count();
  FInvertedVertices.resize(static_cast<size_t>(FBonesPerVertex));
  FInvertedNormals.resize(static_cast<size_t>(FBonesPerVertex));
  // Every slot starts as a full copy of the mesh; the loop below then moves vertices into the
  // space of the bone in that slot.
  for (TAffineVectorList& list : FInvertedVertices) AssignLarge(list.Data, Vertices.Data);
  for (TAffineVectorList& list : FInvertedNormals) AssignLarge(list.Data, Normals.Data);
  for (int32_t s = 0; s < FBonesPerVertex; ++s) {
    TAffineVectorList& iv = FInvertedVertices[static_cast<size_t>(s)];
    TAffineVectorList& in = FInvertedNormals[static_cast<size_t>(s)];
    for (int32_t v = 0; v < std::min(n, FWeightCount); ++v) {
      const int32_t bone = bones.Find(VerticesBonesWeights(v, s).BoneID);
      // With no such bone the copy stays untransformed. ApplyCurrentSkeletonFrame skips the slot
      // as well, provided the bone is still absent then.
      if (bone < 0) continue;
      const TMatrix& inverse = inverses[static_cast<size_t>(bone)];
      iv[v] = VectorTransform(iv[v], inverse);
      // Normals are directions and take no translation. There may be fewer of them than vertices.
      if (v < in.Count()) in[v] = VectorRotate(in[v], inverse);
    }
  }
}

// Computes each vertex as the weighted sum, over its slots, of the rest position in bone space
// times the bone's current matrix. It reads the prepared lists and never the previous result, so
// repeated calls do not pile up error.
void TSkeletonMeshObject::ApplyCurrentSkeletonFrame(const TSkeleton& skeleton,
                                                    bool normalizeNormals) {
  if (FInvertedVertices.empty()) return;
  const TBonesByID bones(skeleton);
  // Vertices added since the preparation have no rest data and are left untouched.
  const int32_t n = std::min(Vertices.Count(), FRestVertices.Count());
  const int32_t nn = std::min({Normals.Count(), FRestNormals.Count(), n});
  const auto slotCount = static_cast<size_t>(FBonesPerVertex);
  // A playing actor skins every vertex each frame: the sums are written out here, in floats
  // the compiler keeps in registers, rather than through the vector routines.
  std::vector<const TAffineVector*> restInBone(slotCount), normalInBone(slotCount);
  for (size_t s = 0; s < slotCount; ++s) {
    restInBone[s] = FInvertedVertices[s].Data.data();
    normalInBone[s] = FInvertedNormals[s].Data.data();
  }
  TAffineVector* outVertices = Vertices.Data.data();
  TAffineVector* outNormals = Normals.Data.data();
  for (int32_t v = 0; v < n; ++v) {
    float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
    float total = 0;
    const bool withNormal = v < nn;
    if (v < FWeightCount) {
      const TVertexBoneWeight* w = &FWeights[static_cast<size_t>(v) * slotCount];
      for (size_t s = 0; s < slotCount; ++s) {
        // With one bone per vertex the bone carries the vertex whatever its weight says.
        const float weight = slotCount == 1 ? 1.0f : w[s].Weight;
        if (weight == 0) continue;
        const int32_t bone = bones.Find(w[s].BoneID);
        if (bone < 0) continue;
        const TMatrix& m = bones.Bones[static_cast<size_t>(bone)]->GlobalMatrix;
        const TAffineVector& a = restInBone[s][v];
        // Vectors are rows, with the translation in row 3 of the matrix. Take x = 1 in the space
        // of two unrotated bones, one shifted by 5 and one by 0, at weight 0.5 each: 0.5 * 6 + 0.5
        // * 1 = 3.5. The sum is not divided by the total, so the weights of a vertex are expected
        // to add up to 1.
        px += weight * (a[0] * m[0][0] + a[1] * m[1][0] + a[2] * m[2][0] + m[3][0]);
        py += weight * (a[0] * m[0][1] + a[1] * m[1][1] + a[2] * m[2][1] + m[3][1]);
        pz += weight * (a[0] * m[0][2] + a[1] * m[1][2] + a[2] * m[2][2] + m[3][2]);
        if (withNormal) {
          const TAffineVector& b = normalInBone[s][v];
          nx += weight * (b[0] * m[0][0] + b[1] * m[1][0] + b[2] * m[2][0]);
          ny += weight * (b[0] * m[0][1] + b[1] * m[1][1] + b[2] * m[2][1]);
          nz += weight * (b[0] * m[0][2] + b[1] * m[1][2] + b[2] * m[2][2]);
        }
        total += weight;
      }
    }
    // No slot contributed: the weights are missing or zero, or their bones are unknown. The vertex
    // goes back to its rest position instead of collapsing to the origin.
    if (total == 0) {
      outVertices[v] = FRestVertices[v];
      if (withNormal) outNormals[v] = FRestNormals[v];
      continue;
    }
    outVertices[v] = {px, py, pz};
    if (!withNormal) continue;
    // Blending shortens normals: halves of (1,0,0) and (0,1,0) add up to a length of about 0.71. A
    // sum of length zero is stored as it is, which avoids a division by zero.
    if (normalizeNormals) {
      const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
      if (length > 0) {
        const float inverse = 1.0f / length;
        nx *= inverse;
        ny *= inverse;
        nz *= inverse;
      }
    }
    outNormals[v] = {nx, ny, nz};
  }
}

// --- Morph targets -------------------------------------------------------------------------

TMeshMorphTarget* TMeshMorphTargetList::Add(const std::string& name) {
  // Targets are held by pointer, so the returned address stays valid while the list grows, until
  // the target itself is removed.
  FItems.push_back(std::make_unique<TMeshMorphTarget>());
  FItems.back()->Name = name;
  return FItems.back().get();
}

TMeshMorphTarget& TMeshMorphTargetList::Items(int32_t index) {
  if (index < 0 || index >= Count()) IndexError("Morph target", index, Count());
  return *FItems[static_cast<size_t>(index)];
}

const TMeshMorphTarget& TMeshMorphTargetList::Items(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError("Morph target", index, Count());
  return *FItems[static_cast<size_t>(index)];
}

int32_t TMeshMorphTargetList::IndexOfName(const std::string& name) const {
  // Names need not be unique; the first match is returned, or -1 for none.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name == name) return static_cast<int32_t>(i);
  return -1;
}

void TMeshMorphTargetList::Delete(int32_t index) {
  // Called for its range check alone, before the iterator is formed.
  Items(index);
  FItems.erase(FItems.begin() + index);
}

void TMorphableMeshObject::Clear() {
  TMeshObject::Clear();
  MorphTargets.Clear();
}

// An index out of range is ignored, which lets TMeshObjectList::MorphTo send one index to objects
// with different numbers of targets.
void TMorphableMeshObject::MorphTo(int32_t index) {
  if (index < 0 || index >= MorphTargets.Count()) return;
  const TMeshMorphTarget& target = MorphTargets[index];
  Vertices = target.Vertices;
  // Normals are taken over only when the target has one per vertex; otherwise the object keeps its
  // present ones.
  if (!target.Normals.Empty() && target.Normals.Count() == target.Vertices.Count())
    Normals = target.Normals;
}

void TMorphableMeshObject::Lerp(int32_t index1, int32_t index2, float t) {
  if (index1 < 0 || index1 >= MorphTargets.Count() || index2 < 0 || index2 >= MorphTargets.Count())
    return;
  const TMeshMorphTarget& a = MorphTargets[index1];
  const TMeshMorphTarget& b = MorphTargets[index2];
  // Targets of unequal length are blended over the shorter: 100 and 80 vertices leave the object
  // with 80.
  const int32_t nv = std::min(a.Vertices.Count(), b.Vertices.Count());
  Vertices.SetCount(nv);
  for (int32_t i = 0; i < nv; ++i) Vertices[i] = VectorLerp(a.Vertices[i], b.Vertices[i], t);
  const int32_t nn = std::min(a.Normals.Count(), b.Normals.Count());
  // Without a full set in both targets the normals are left alone. Blended normals are scaled back
  // to unit length, since interpolation shortens them.
  if (nn > 0 && nn == nv) {
    Normals.SetCount(nn);
    for (int32_t i = 0; i < nn; ++i)
      Normals[i] = VectorNormalize(VectorLerp(a.Normals[i], b.Normals[i], t));
  }
}

// --- TMeshObjectList -----------------------------------------------------------------------

TMeshObject* TMeshObjectList::Add(std::unique_ptr<TMeshObject> object) {
  if (!object) throw std::invalid_argument("TMeshObjectList::Add: no mesh object");
  // FOwner marks membership of a list, so an object that still has an owner is refused rather than
  // held by two lists.
  if (object->FOwner) throw std::logic_error("TMeshObjectList::Add: mesh object already owned");
  object->FOwner = this;
  FItems.push_back(std::move(object));
  return FItems.back().get();
}

// Hands ownership to the caller and clears the owner link, so the object can be added to a list
// again. Objects after it move down by one index.
std::unique_ptr<TMeshObject> TMeshObjectList::Extract(int32_t index) {
  Items(index);
  auto it = FItems.begin() + index;
  std::unique_ptr<TMeshObject> object = std::move(*it);
  FItems.erase(it);
  object->FOwner = nullptr;
  return object;
}

TMeshObject* TMeshObjectList::Items(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError("Mesh object", index, Count());
  return FItems[static_cast<size_t>(index)].get();
}

int32_t TMeshObjectList::IndexOf(const TMeshObject* object) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == object) return static_cast<int32_t>(i);
  return -1;
}

TMeshObject* TMeshObjectList::FindMeshByName(const std::string& name) const {
  for (const auto& object : FItems)
    if (object->Name == name) return object.get();
  return nullptr;
}

void TMeshObjectList::Delete(int32_t index) {
  // The returned pointer is dropped at once, which destroys the object.
  Extract(index);
}

void TMeshObjectList::Remove(TMeshObject* object) {
  // An object that is not in the list is ignored. After a removal the caller's pointer no longer
  // refers to a live object.
  const int32_t i = IndexOf(object);
  if (i >= 0) Delete(i);
}

// The largest count among the morphable objects, not the sum: objects with 3 and 5 targets give 5.
// An index up to there may be out of range for some objects, which then stay as they are.
int32_t TMeshObjectList::MorphTargetCount() const {
  int32_t n = 0;
  for (const auto& object : FItems)
    if (auto* m = dynamic_cast<const TMorphableMeshObject*>(object.get()))
      n = std::max(n, m->MorphTargets.Count());
  return n;
}

void TMeshObjectList::MorphTo(int32_t index) {
  for (const auto& object : FItems)
    if (auto* m = dynamic_cast<TMorphableMeshObject*>(object.get())) m->MorphTo(index);
}

void TMeshObjectList::Lerp(int32_t index1, int32_t index2, float t) {
  for (const auto& object : FItems)
    if (auto* m = dynamic_cast<TMorphableMeshObject*>(object.get())) m->Lerp(index1, index2, t);
}

int32_t TMeshObjectList::TriangleCount() const {
  int32_t n = 0;
  for (const auto& object : FItems) n += object->TriangleCount();
  return n;
}

// Gives the box around the vertices of all objects, or zeros for both corners when there are none.
void TMeshObjectList::GetExtents(TAffineVector& min, TAffineVector& max) const {
  bool any = false;
  min = max = {0, 0, 0};
  for (const auto& object : FItems) {
    if (object->Vertices.Empty()) continue;
    TAffineVector lo, hi;
    object->Vertices.GetExtents(lo, hi);
    // The first box found replaces the zeros instead of merging with them; otherwise a mesh
    // spanning 5 to 7 would be reported as 0 to 7.
    min = any ? MinVector(min, lo) : lo;
    max = any ? MaxVector(max, hi) : hi;
    any = true;
  }
}
