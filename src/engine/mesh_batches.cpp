#include "engine/mesh_batches.h"

#include <unordered_map>

#include "engine/face_groups.h"
#include "engine/mesh_objects.h"

namespace {

// Where one corner takes its attributes from; -1 for none.
struct TCorner {
  int32_t V, N, T, L;
  // Own texture coordinate of a TFGIndexTexCoordList corner, else null.
  const TAffineVector* OwnTex;
};

struct TCornerKey {
  int32_t V, N, T, L;
  bool operator==(const TCornerKey&) const = default;
};

struct TCornerKeyHash {
  size_t operator()(const TCornerKey& K) const {
    uint64_t A =
        (static_cast<uint64_t>(static_cast<uint32_t>(K.V)) << 32) ^ static_cast<uint32_t>(K.N);
    uint64_t B =
        (static_cast<uint64_t>(static_cast<uint32_t>(K.T)) << 32) ^ static_cast<uint32_t>(K.L);
    A *= 0x9E3779B97F4A7C15ull;
    B *= 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(A ^ (B >> 29) ^ (A >> 31));
  }
};

bool InPool(int32_t I, int32_t Count) {
  return I >= 0 && I < Count;
}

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

  // The corners of a group, in its own order.
  void GroupCorners(const TFaceGroup& G, std::vector<TCorner>& Out) const {
    Out.clear();
    if (const auto* LM = dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(&G)) {
      const bool HasL = !LM->LightMapIndices.Empty();
      for (int32_t C = 0; C < LM->CornerCount(); ++C) {
        const int32_t L = HasL && C < LM->LightMapIndices.Count() ? LM->LightMapIndices[C] : -1;
        Out.push_back({LM->VertexIndices[C], Safe(*LM, LM->NormalIndices, C),
                       Safe(*LM, LM->TexCoordIndices, C), L, nullptr});
      }
    } else if (const auto* NT = dynamic_cast<const TFGVertexNormalTexIndexList*>(&G)) {
      for (int32_t C = 0; C < NT->CornerCount(); ++C) {
        Out.push_back({NT->VertexIndices[C], Safe(*NT, NT->NormalIndices, C),
                       Safe(*NT, NT->TexCoordIndices, C), -1, nullptr});
      }
    } else if (const auto* TC = dynamic_cast<const TFGIndexTexCoordList*>(&G)) {
      for (int32_t C = 0; C < TC->CornerCount(); ++C) {
        const int32_t V = TC->VertexIndices[C];
        Out.push_back({V, V, -1, V, C < TC->TexCoords.Count() ? &TC->TexCoords[C] : nullptr});
      }
    } else if (const auto* VI = dynamic_cast<const TFGVertexIndexList*>(&G)) {
      for (int32_t C = 0; C < VI->CornerCount(); ++C) {
        const int32_t V = VI->VertexIndices[C];
        Out.push_back({V, V, V, V, nullptr});
      }
    }
  }

  // An index list shorter than the vertex list falls back to the vertex index past its end.
  static int32_t Safe(const TFGVertexNormalTexIndexList& G, const TIntegerList& L, int32_t C) {
    return C < L.Count() ? L[C] : G.VertexIndices[C];
  }

  // True when every corner takes everything from its vertex index, so the pools can be drawn
  // as they are.
  bool PoolsAreShared(const std::vector<std::vector<TCorner>>& Groups) const {
    if ((NN_ != 0 && NN_ != NV_) || (NT_ != 0 && NT_ != NV_) || (NL_ != 0 && NL_ != NV_)) {
      return false;
    }
    bool AnyLightMap = false, AnyNoLightMap = false;
    for (const auto& G : Groups) {
      for (const TCorner& C : G) {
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
    return !(AnyLightMap && AnyNoLightMap && NL_ != 0);
  }

  void CopyPools() {
    B_.VertexCount = NV_;
    B_.Positions.reserve(static_cast<size_t>(NV_) * 3);
    for (const auto& P : O_.Vertices) B_.Positions.insert(B_.Positions.end(), P.begin(), P.end());
    if (NN_ == NV_ && NN_ > 0) {
      B_.Normals.reserve(static_cast<size_t>(NV_) * 3);
      const float S = Invert_ ? -1.0f : 1.0f;
      for (const auto& N : O_.Normals) {
        B_.Normals.insert(B_.Normals.end(), {N[0] * S, N[1] * S, N[2] * S});
      }
    }
    if (NT_ == NV_ && NT_ > 0) {
      B_.TexCoords.reserve(static_cast<size_t>(NV_) * 2);
      for (const auto& T : O_.TexCoords) B_.TexCoords.insert(B_.TexCoords.end(), {T[0], T[1]});
    }
    if (NL_ == NV_ && NL_ > 0) {
      B_.LightMapCoords.reserve(static_cast<size_t>(NV_) * 2);
      for (const auto& T : O_.LightMapTexCoords) {
        B_.LightMapCoords.insert(B_.LightMapCoords.end(), {T[0], T[1]});
      }
    }
    if (NC_ == NV_ && NC_ > 0) {
      B_.Colors.reserve(static_cast<size_t>(NV_) * 4);
      for (const auto& C : O_.Colors) B_.Colors.insert(B_.Colors.end(), C.begin(), C.end());
    }
  }

  void BuildFaceGroups() {
    std::vector<std::vector<TCorner>> Groups(static_cast<size_t>(O_.FaceGroups.Count()));
    for (int32_t I = 0; I < O_.FaceGroups.Count(); ++I) {
      GroupCorners(*O_.FaceGroups[I], Groups[static_cast<size_t>(I)]);
    }
    const bool Shared = PoolsAreShared(Groups);
    if (Shared) CopyPools();
    const bool WantNormals = NN_ > 0, WantColors = NC_ == NV_ && NC_ > 0;
    bool WantTex = NT_ > 0, WantLightMap = false;
    for (const auto& G : Groups) {
      for (const TCorner& C : G) {
        WantTex = WantTex || C.OwnTex != nullptr;
        WantLightMap = WantLightMap || (C.L >= 0 && NL_ > 0);
      }
    }
    std::unordered_map<TCornerKey, uint32_t, TCornerKeyHash> Map;
    std::vector<uint32_t> CornerIndex;
    for (int32_t I = 0; I < O_.FaceGroups.Count(); ++I) {
      const TFaceGroup& G = *O_.FaceGroups[I];
      const std::vector<TCorner>& Corners = Groups[static_cast<size_t>(I)];
      TMeshDrawRange R;
      R.First = static_cast<int32_t>(B_.Indices.size());
      R.MaterialName = G.MaterialName;
      R.LightMapIndex = G.LightMapIndex;
      CornerIndex.assign(Corners.size(), 0);
      std::vector<bool> Valid(Corners.size(), true);
      for (size_t C = 0; C < Corners.size(); ++C) {
        const TCorner& K = Corners[C];
        if (!InPool(K.V, NV_)) {
          Valid[C] = false;
          continue;
        }
        if (Shared) {
          CornerIndex[C] = static_cast<uint32_t>(K.V);
        } else if (K.OwnTex != nullptr) {
          CornerIndex[C] = AddVertex(K, WantNormals, WantTex, WantLightMap, WantColors);
        } else {
          const TCornerKey Key{K.V, K.N, K.T, K.L};
          const auto [It, New] = Map.try_emplace(Key, 0u);
          if (New) It->second = AddVertex(K, WantNormals, WantTex, WantLightMap, WantColors);
          CornerIndex[C] = It->second;
        }
      }
      const TIntegerList Tri =
          FaceGroupTriangleCorners(G.Mode, static_cast<int32_t>(Corners.size()));
      for (int32_t T = 0; T + 2 < Tri.Count(); T += 3) {
        const auto A = static_cast<size_t>(Tri[T]), Bc = static_cast<size_t>(Tri[T + 1]),
                   C = static_cast<size_t>(Tri[T + 2]);
        if (!Valid[A] || !Valid[Bc] || !Valid[C]) {
          ++B_.DroppedTriangles;
          continue;
        }
        B_.Indices.insert(B_.Indices.end(), {CornerIndex[A], CornerIndex[Bc], CornerIndex[C]});
      }
      R.Count = static_cast<int32_t>(B_.Indices.size()) - R.First;
      B_.Ranges.push_back(R);
    }
  }

  uint32_t AddVertex(const TCorner& K, bool WantNormals, bool WantTex, bool WantLightMap,
                     bool WantColors) {
    const TAffineVector& P = O_.Vertices[K.V];
    B_.Positions.insert(B_.Positions.end(), P.begin(), P.end());
    B_.SourceVertex.push_back(K.V);
    B_.SourceNormal.push_back(WantNormals && InPool(K.N, NN_) ? K.N : -1);
    if (WantNormals) {
      const float S = Invert_ ? -1.0f : 1.0f;
      if (InPool(K.N, NN_)) {
        const TAffineVector& N = O_.Normals[K.N];
        B_.Normals.insert(B_.Normals.end(), {N[0] * S, N[1] * S, N[2] * S});
      } else {
        B_.Normals.insert(B_.Normals.end(), {0, 0, 0});
      }
    }
    if (WantTex) {
      if (K.OwnTex != nullptr) {
        B_.TexCoords.insert(B_.TexCoords.end(), {(*K.OwnTex)[0], (*K.OwnTex)[1]});
      } else if (InPool(K.T, NT_)) {
        B_.TexCoords.insert(B_.TexCoords.end(), {O_.TexCoords[K.T][0], O_.TexCoords[K.T][1]});
      } else {
        B_.TexCoords.insert(B_.TexCoords.end(), {0, 0});
      }
    }
    if (WantLightMap) {
      if (InPool(K.L, NL_)) {
        const TAffineVector& L = O_.LightMapTexCoords[K.L];
        B_.LightMapCoords.insert(B_.LightMapCoords.end(), {L[0], L[1]});
      } else {
        B_.LightMapCoords.insert(B_.LightMapCoords.end(), {0, 0});
      }
    }
    if (WantColors) {
      const TVector& C = O_.Colors[K.V];
      B_.Colors.insert(B_.Colors.end(), C.begin(), C.end());
    }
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
