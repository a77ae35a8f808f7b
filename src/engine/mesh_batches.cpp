/*
 * Flattens a mesh object into vertex arrays and a list of triangle indices. BuildMeshBatch runs a
 * one-shot TBatchBuilder, which copies the pools whole when corners take every attribute from
 * their vertex index, and otherwise makes drawn vertices corner by corner through TGroupCorners.
 * In that second case the source lists record where each drawn vertex came from.
 * FillMeshBatchGeometry reads those lists later to refresh positions and normals without redoing
 * the topology, so the batch must have been built from the same counts and face groups.
 */
#include "engine/mesh_batches.h"

#include <cstdint>

#include "engine/face_groups.h"
#include "engine/mesh_objects.h"

namespace {

// Where one corner takes its attributes from; -1 for none.
struct TCorner {
  int32_t V, N, T, L;
  // Own texture coordinate of a TFGIndexTexCoordList corner, else null.
  const TAffineVector* OwnTex;
};

// Identity of a drawn vertex when corners are merged. OwnTex has no place here because corners
// that carry their own texture coordinate are not merged.
struct TCornerKey {
  int32_t V, N, T, L;
  bool operator==(const TCornerKey&) const = default;
};

// The corners of one face group, read on demand: a million-triangle group is never copied
// into a corner list of its own.
class TGroupCorners {
 public:
  // The casts run from the more specific type to the more general, since a lightmap group is also
  // an NT_ group and would otherwise lose its lightmap indices. A group matching no cast keeps
  // Count_ at 0, so no corner of it is ever asked for.
  explicit TGroupCorners(const TFaceGroup& G) {
    if ((LM_ = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(&G))) {
      NT_ = LM_;
      HasL_ = !LM_->LightMapIndices.Empty();
    } else if ((NT_ = dynamic_cast<const TFGVertexNormalTexIndexList*>(&G))) {
    } else if ((TC_ = dynamic_cast<const TFGIndexTexCoordList*>(&G))) {
    } else {
      VI_ = dynamic_cast<const TFGVertexIndexList*>(&G);
    }
    Count_ = NT_ ? NT_->CornerCount() : TC_ ? TC_->CornerCount() : VI_ ? VI_->CornerCount() : 0;
  }
  int32_t Count() const { return Count_; }
  // C must lie in 0..Count()-1; it is not checked here.
  TCorner operator[](int32_t C) const {
    if (NT_) {
      // Past the end of the lightmap list a corner has no lightmap coordinate (-1), unlike normals
      // and texture coordinates, which fall back to the vertex index.
      const int32_t L = HasL_ && C < LM_->LightMapIndices.Count() ? LM_->LightMapIndices[C] : -1;
      return {NT_->VertexIndices[C], Safe(NT_->NormalIndices, C), Safe(NT_->TexCoordIndices, C), L,
              nullptr};
    }
    if (TC_) {
      const int32_t V = TC_->VertexIndices[C];
      // T is -1 because the coordinate comes from the group's own list; the normal and the
      // lightmap coordinate follow the vertex index.
      return {V, V, -1, V, C < TC_->TexCoords.Count() ? &TC_->TexCoords[C] : nullptr};
    }
    const int32_t V = VI_->VertexIndices[C];
    return {V, V, V, V, nullptr};
  }

 private:
  // An index list shorter than the vertex list falls back to the vertex index past its end.
  int32_t Safe(const TIntegerList& L, int32_t C) const {
    return C < L.Count() ? L[C] : NT_->VertexIndices[C];
  }
  const TFGVertexNormalTexIndexListLigthMaps* LM_ = nullptr;
  const TFGVertexNormalTexIndexList* NT_ = nullptr;
  const TFGIndexTexCoordList* TC_ = nullptr;
  const TFGVertexIndexList* VI_ = nullptr;
  bool HasL_ = false;
  int32_t Count_ = 0;
};

// The -1 that stands for "none" fails this test too, so callers need no separate check for it.
bool InPool(int32_t I, int32_t Count) {
  return I >= 0 && I < Count;
}

// Good for one Build: the result is moved out of B_ at the end. It holds a reference to the object
// and reads the pool sizes once, so the object must outlive it and stay unchanged meanwhile.
class TBatchBuilder {
 public:
  TBatchBuilder(const TMeshObject& O, bool Invert)
      : O_(O),
        Invert_(Invert),
        NV_(O.Vertices.Count()),
        NN_(O.Normals.Count()),
        NT_(O.TexCoords.Count()),
        NL_(O.LightMapTexCoords.Count()),
        NC_(O.Colors.Count()) {}

  TMeshBatch Build() {
    if (O_.Mode == momFaceGroups) {
      BuildFaceGroups();
    } else {
      BuildPlain();
    }
    return std::move(B_);
  }

 private:
  // Triangles or a strip over the pools themselves.
  void BuildPlain() {
    CopyPools();
    const TIntegerList Tris = O_.ExtractTriangleIndices();
    TMeshDrawRange R;
    R.First = 0;
    for (int32_t I = 0; I + 2 < Tris.Count(); I += 3) {
      if (!InPool(Tris[I], NV_) || !InPool(Tris[I + 1], NV_) || !InPool(Tris[I + 2], NV_)) {
        ++B_.DroppedTriangles;
        continue;
      }
      for (int K = 0; K < 3; ++K) B_.Indices.push_back(static_cast<uint32_t>(Tris[I + K]));
    }
    R.Count = static_cast<int32_t>(B_.Indices.size());
    B_.Ranges.push_back(R);
  }

  // True when every corner takes everything from its vertex index, so the pools can be drawn
  // as they are.
  bool PoolsAreShared() const {
    // A pool may be empty or exactly as long as the vertex list. Colours are not tested, as both
    // paths use them by vertex index and only when their count matches.
    if ((NN_ != 0 && NN_ != NV_) || (NT_ != 0 && NT_ != NV_) || (NL_ != 0 && NL_ != NV_)) {
      return false;
    }
    bool AnyLightMap = false, AnyNoLightMap = false;
    for (const auto& Group : O_.FaceGroups) {
      const TGroupCorners G(*Group);
      for (int32_t I = 0; I < G.Count(); ++I) {
        const TCorner C = G[I];
        if (C.OwnTex != nullptr || C.N != C.V || (C.T != C.V && C.T != -1)) return false;
        if (C.L == C.V) {
          AnyLightMap = true;
        } else if (C.L == -1) {
          AnyNoLightMap = true;
        } else {
          return false;
        }
      }
    }
    // Corners with and without a lightmap coordinate cannot share whole pools: the ones without
    // need (0, 0), while the pool would hand them the coordinate of their vertex.
    return !(AnyLightMap && AnyNoLightMap && NL_ != 0);
  }

  // Copies the first Width components of every item of a pool, written in place.
  template <class TList>
  static void CopyPool(const TList& From, int Width, float Scale, std::vector<float>& To) {
    To.resize(static_cast<size_t>(From.Count()) * static_cast<size_t>(Width));
    float* Out = To.data();
    for (const auto& Item : From) {
      for (int I = 0; I < Width; ++I) *Out++ = Item[static_cast<size_t>(I)] * Scale;
    }
  }

  void CopyPools() {
    B_.VertexCount = NV_;
    CopyPool(O_.Vertices, 3, 1.0f, B_.Positions);
    // A pool whose length differs from the vertex list cannot be addressed by the shared index, so
    // its array is left empty. Inverting is a sign change on every component.
    if (NN_ == NV_ && NN_ > 0) CopyPool(O_.Normals, 3, Invert_ ? -1.0f : 1.0f, B_.Normals);
    if (NT_ == NV_ && NT_ > 0) CopyPool(O_.TexCoords, 2, 1.0f, B_.TexCoords);
    if (NL_ == NV_ && NL_ > 0) CopyPool(O_.LightMapTexCoords, 2, 1.0f, B_.LightMapCoords);
    if (NC_ == NV_ && NC_ > 0) CopyPool(O_.Colors, 4, 1.0f, B_.Colors);
  }

  void BuildFaceGroups() {
    const bool Shared = PoolsAreShared();
    if (Shared) CopyPools();
    // These flags are settled before the first vertex is added and hold for the whole batch.
    // Changing one midway would leave an attribute array shorter than Positions and shift its
    // later entries.
    const bool WantNormals = NN_ > 0, WantColors = NC_ == NV_ && NC_ > 0;
    bool WantTex = NT_ > 0, WantLightMap = false;
    size_t TotalCorners = 0;
    for (const auto& Group : O_.FaceGroups) {
      const TGroupCorners G(*Group);
      TotalCorners += static_cast<size_t>(G.Count());
      // Stops scanning as soon as both answers are yes.
      for (int32_t I = 0; I < G.Count() && !(WantTex && WantLightMap); ++I) {
        const TCorner C = G[I];
        WantTex = WantTex || C.OwnTex != nullptr;
        WantLightMap = WantLightMap || (C.L >= 0 && NL_ > 0);
      }
    }
    // Exact for groups of separate triangles. Strips and fans can need more, up to 12 indices for
    // a strip of 6 corners, and then the vector simply grows.
    B_.Indices.reserve(TotalCorners);
    if (!Shared) {
      ReserveVertices(static_cast<size_t>(NV_), WantNormals, WantTex, WantLightMap, WantColors);
    }
    // Corners that agree in every index share one drawn vertex: the drawn vertices made from a
    // vertex index are chained from Head[V], each keeping the indices it was made from.
    std::vector<int32_t> Head, Next;
    // Keys and Next are indexed by drawn vertex, so every AddVertex must be followed by one push
    // to both, or the chains point at the wrong entries.
    std::vector<TCornerKey> Keys;
    if (!Shared) Head.assign(static_cast<size_t>(NV_), -1);
    std::vector<uint32_t> CornerIndex;
    std::vector<uint8_t> Valid;
    for (int32_t I = 0; I < O_.FaceGroups.Count(); ++I) {
      const TFaceGroup& Group = *O_.FaceGroups[I];
      const TGroupCorners Corners(Group);
      const auto Count = static_cast<size_t>(Corners.Count());
      TMeshDrawRange R;
      R.First = static_cast<int32_t>(B_.Indices.size());
      R.MaterialName = Group.MaterialName;
      R.LightMapIndex = Group.LightMapIndex;
      CornerIndex.assign(Count, 0);
      Valid.assign(Count, 1);
      for (size_t C = 0; C < Count; ++C) {
        const TCorner K = Corners[static_cast<int32_t>(C)];
        // Only a bad vertex index spoils a corner. A bad normal, texture or lightmap index is
        // kept, and AddVertex writes zeros for it.
        if (!InPool(K.V, NV_)) {
          Valid[C] = 0;
          continue;
        }
        if (Shared) {
          CornerIndex[C] = static_cast<uint32_t>(K.V);
          continue;
        }
        if (K.OwnTex != nullptr) {
          CornerIndex[C] = AddVertex(K, WantNormals, WantTex, WantLightMap, WantColors);
          // A placeholder that keeps Keys and Next in step. It is never linked from Head, so no
          // later corner can find this vertex.
          Keys.push_back({-1, -1, -1, -1});
          Next.push_back(-1);
          continue;
        }
        const TCornerKey Key{K.V, K.N, K.T, K.L};
        // Say vertex 5 comes with normal 2, then 7, then 2 again, all else equal. The first makes
        // drawn vertex 0, the second makes 1 with Next[1] = 0 and Head[5] = 1; the third starts at
        // 1, differs, moves on to 0 and reuses it.
        int32_t At = Head[static_cast<size_t>(K.V)];
        while (At >= 0 && !(Keys[static_cast<size_t>(At)] == Key)) {
          At = Next[static_cast<size_t>(At)];
        }
        if (At < 0) {
          At = static_cast<int32_t>(AddVertex(K, WantNormals, WantTex, WantLightMap, WantColors));
          Keys.push_back(Key);
          Next.push_back(Head[static_cast<size_t>(K.V)]);
          Head[static_cast<size_t>(K.V)] = At;
        }
        CornerIndex[C] = static_cast<uint32_t>(At);
      }
      // Takes corner positions within the group, not vertex indices. One invalid corner drops the
      // whole triangle, so the index list stays a multiple of three.
      const auto Emit = [&](size_t A, size_t Bc, size_t C) {
        if (!Valid[A] || !Valid[Bc] || !Valid[C]) {
          ++B_.DroppedTriangles;
          return;
        }
        B_.Indices.push_back(CornerIndex[A]);
        B_.Indices.push_back(CornerIndex[Bc]);
        B_.Indices.push_back(CornerIndex[C]);
      };
      // Separate triangles need no corner list of their own. Leftover corners are ignored: 7
      // corners give 2 triangles.
      if (Group.Mode == fgmmTriangles) {
        for (size_t T = 0; T + 2 < Count; T += 3) Emit(T, T + 1, T + 2);
      } else {
        const TIntegerList Tri = FaceGroupTriangleCorners(Group.Mode, Corners.Count());
        for (int32_t T = 0; T + 2 < Tri.Count(); T += 3) {
          Emit(static_cast<size_t>(Tri[T]), static_cast<size_t>(Tri[T + 1]),
               static_cast<size_t>(Tri[T + 2]));
        }
      }
      R.Count = static_cast<int32_t>(B_.Indices.size()) - R.First;
      // Pushed even when the group gave no triangles, so Ranges[I] belongs to FaceGroups[I].
      B_.Ranges.push_back(R);
    }
  }

  void ReserveVertices(size_t Count, bool WantNormals, bool WantTex, bool WantLightMap,
                       bool WantColors) {
    B_.Positions.reserve(Count * 3);
    if (WantNormals) B_.Normals.reserve(Count * 3);
    if (WantTex) B_.TexCoords.reserve(Count * 2);
    if (WantLightMap) B_.LightMapCoords.reserve(Count * 2);
    if (WantColors) B_.Colors.reserve(Count * 4);
  }

  // Appends N floats; element by element, since a ranged insert of three floats costs a
  // library call each time, a million times over.
  static void Append(std::vector<float>& To, const float* From, int N) {
    for (int I = 0; I < N; ++I) To.push_back(From[I]);
  }
  static void Append2(std::vector<float>& To, float A, float B) {
    To.push_back(A);
    To.push_back(B);
  }

  // K.V must already be known to be in the vertex pool. Every wanted array grows by one item, with
  // zeros where the corner has no value, which keeps the arrays parallel; the result is the index
  // of the new vertex.
  uint32_t AddVertex(const TCorner& K, bool WantNormals, bool WantTex, bool WantLightMap,
                     bool WantColors) {
    Append(B_.Positions, O_.Vertices[K.V].data(), 3);
    B_.SourceVertex.push_back(K.V);
    // The -1 makes FillMeshBatchGeometry write the same zero normal that is written below.
    B_.SourceNormal.push_back(WantNormals && InPool(K.N, NN_) ? K.N : -1);
    if (WantNormals) {
      const float S = Invert_ ? -1.0f : 1.0f;
      const TAffineVector N = InPool(K.N, NN_) ? O_.Normals[K.N] : TAffineVector{0, 0, 0};
      const float Scaled[3] = {N[0] * S, N[1] * S, N[2] * S};
      Append(B_.Normals, Scaled, 3);
    }
    if (WantTex) {
      if (K.OwnTex != nullptr) {
        Append2(B_.TexCoords, (*K.OwnTex)[0], (*K.OwnTex)[1]);
      } else if (InPool(K.T, NT_)) {
        Append2(B_.TexCoords, O_.TexCoords[K.T][0], O_.TexCoords[K.T][1]);
      } else {
        Append2(B_.TexCoords, 0, 0);
      }
    }
    if (WantLightMap) {
      if (InPool(K.L, NL_)) {
        Append2(B_.LightMapCoords, O_.LightMapTexCoords[K.L][0], O_.LightMapTexCoords[K.L][1]);
      } else {
        Append2(B_.LightMapCoords, 0, 0);
      }
    }
    if (WantColors) Append(B_.Colors, O_.Colors[K.V].data(), 4);
    return static_cast<uint32_t>(B_.VertexCount++);
  }

  const TMeshObject& O_;
  bool Invert_;
  int32_t NV_, NN_, NT_, NL_, NC_;
  TMeshBatch B_;
};

}  // namespace

TMeshBatch BuildMeshBatch(const TMeshObject& Object, bool InvertNormals) {
  return TBatchBuilder(Object, InvertNormals).Build();
}

void FillMeshBatchGeometry(const TMeshObject& Object, bool InvertNormals, int32_t VertexCount,
                           const std::vector<int32_t>& SourceVertex,
                           const std::vector<int32_t>& SourceNormal, std::vector<float>& Positions,
                           std::vector<float>* Normals) {
  const auto Count = static_cast<size_t>(VertexCount);
  // Without sources the drawn vertices are the object's own. The indices are used unchecked, so
  // the object must still have every vertex and normal the batch was built from.
  const bool Own = SourceVertex.empty();
  const TAffineVector* V = Object.Vertices.List();
  Positions.resize(Count * 3);
  for (size_t I = 0; I < Count; ++I) {
    const TAffineVector& P = V[Own ? I : static_cast<size_t>(SourceVertex[I])];
    float* Out = &Positions[I * 3];
    Out[0] = P[0];
    Out[1] = P[1];
    Out[2] = P[2];
  }
  if (Normals == nullptr) return;
  const float S = InvertNormals ? -1.0f : 1.0f;
  const TAffineVector* N = Object.Normals.List();
  Normals->resize(Count * 3);
  for (size_t I = 0; I < Count; ++I) {
    const int32_t K = Own ? static_cast<int32_t>(I) : SourceNormal[I];
    float* Out = &(*Normals)[I * 3];
    if (K < 0) {
      Out[0] = Out[1] = Out[2] = 0;
      continue;
    }
    const TAffineVector& M = N[static_cast<size_t>(K)];
    Out[0] = M[0] * S;
    Out[1] = M[1] * S;
    Out[2] = M[2] * S;
  }
}
