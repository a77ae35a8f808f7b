#include "model/display_mesh_builder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "common/parallel_ranges.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "model/record_fingerprints.h"
#include "model/smooth_normals.h"

namespace {

bool FrameShown(const TMeshA& Mesh, int32_t AnimIndex, int32_t FrameIndex) {
  return Mesh.VertexAnim && AnimIndex >= 0 && static_cast<size_t>(AnimIndex) < Mesh.MAnims.size() &&
         FrameIndex >= 0 &&
         static_cast<size_t>(FrameIndex) < Mesh.MAnims[static_cast<size_t>(AnimIndex)].size();
}

// A frame shorter than the point list takes the remaining points' positions.
void LengthenFrame(TMFrame& Frame, const TMeshA& Mesh) {
  for (size_t i = Frame.size(); i < Mesh.Points.size(); ++i)
    Frame.push_back(Mesh.Points[i].Position());
}

// A point moved by a matrix of row vectors, translation in the fourth row.
TAffineVector TransformPoint(const TAffineVector& P, const TMatrix& M) {
  return {P[0] * M[0][0] + P[1] * M[1][0] + P[2] * M[2][0] + M[3][0],
          P[0] * M[0][1] + P[1] * M[1][1] + P[2] * M[2][1] + M[3][1],
          P[0] * M[0][2] + P[1] * M[1][2] + P[2] * M[2][2] + M[3][2]};
}

bool FaceGroupShown(const TFaceA& Face) {
  return Face.Visible && !Face.FgTrig.empty();
}

void CheckShownTriangles(const TMeshA& Mesh) {
  const auto count = static_cast<int64_t>(Mesh.Points.size());
  for (const TFaceA& face : Mesh.FaceG) {
    if (!FaceGroupShown(face)) continue;
    for (const TTrigA& t : face.FgTrig)
      if (t.P0 < 0 || t.P0 >= count || t.P1 < 0 || t.P1 >= count || t.P2 < 0 || t.P2 >= count)
        throw std::out_of_range("Triangle point index out of range in face group \"" + face.Name +
                                "\" of mesh \"" + Mesh.Name + "\"");
  }
}

void SkinPositions(const TMeshA& Mesh, const std::vector<TMatrix>& Bones,
                   std::vector<TAffineVector>& Out) {
  const size_t boneCount = Bones.size();
  const size_t pointCount = Mesh.Points.size();
  Out.resize(pointCount);
  bool beep = false;
  if (Mesh.BoneWeights.empty()) {
    for (size_t i = 0; i < pointCount; ++i) {
      const TPointA& p = Mesh.Points[i];
      Out[i] = p.Bone >= 0 && static_cast<size_t>(p.Bone) < boneCount
                   ? TransformPoint(p.Position(), Bones[static_cast<size_t>(p.Bone)])
                   : p.Position();
    }
    return;
  }
  for (size_t i = 0; i < pointCount; ++i) {
    const TAffineVector rest = Mesh.Points[i].Position();
    // Lists shorter than the points are read as weight 0 for the points they lack.
    float sum = 0;
    for (const TVertexBoneWeightAs& list : Mesh.BoneWeights)
      if (i < list.size()) sum += list[i].Weight;
    // Without weight the point has no bone to follow: it stays where it is.
    if (sum == 0) {
      Out[i] = rest;
      continue;
    }
    TAffineVector pos{0, 0, 0};
    for (const TVertexBoneWeightAs& list : Mesh.BoneWeights) {
      if (i >= list.size()) continue;
      const TVertexBoneWeightA& w = list[i];
      if (w.BoneID < 0 || static_cast<size_t>(w.BoneID) >= boneCount) {
        beep = true;
        continue;
      }
      CombineVector(pos, TransformPoint(rest, Bones[static_cast<size_t>(w.BoneID)]),
                    w.Weight / sum);
    }
    Out[i] = pos;
  }
  // One beep for the whole build rather than one per point.
  if (beep) Beep();
}

// Where the shown positions come from: the shown frame, the skinned positions or the points,
// mirrored.
struct TVertexSource {
  const TMeshA& Mesh;
  const TMFrame* Frame;
  bool Skinned;
  std::vector<TAffineVector> SkinnedPositions;
  int MirrorAxis;

  TVertexSource(const TMeshA& M, const TMFrame* F, bool S, const std::vector<TMatrix>& Bones,
                uint8_t Mirror)
      : Mesh(M),
        Frame(F),
        Skinned(!F && S),
        MirrorAxis(Mirror == 0   ? -1
                   : Mirror == 1 ? 0
                   : Mirror == 2 ? 1
                                 : 2) {
    if (Skinned) SkinPositions(Mesh, Bones, SkinnedPositions);
  }
  TAffineVector operator()(size_t p) const {
    TAffineVector v = Frame     ? (*Frame)[p]
                      : Skinned ? SkinnedPositions[p]
                                : Mesh.Points[p].Position();
    if (MirrorAxis >= 0) v[static_cast<size_t>(MirrorAxis)] = -v[static_cast<size_t>(MirrorAxis)];
    return v;
  }
};

// The normals of the shown shape (never skinned or mirrored); the unrolled form takes them of
// unit length.
TCornerNormalsOptions DisplayNormalsOptions(const TMFrame* Frame, bool FlatShaded, bool Unroll) {
  TCornerNormalsOptions options;
  options.Frame = Frame;
  options.Flat = FlatShaded;
  options.Normalize = Unroll;
  options.ShareFlat = TFlatNormalSharing::Equal;
  options.VisibleOnly = true;
  return options;
}

struct THash {
  uint64_t H = 0x84222325CBF29CE4ull;
  void Add(uint64_t V) {
    H ^= V;
    H *= 0x100000001B3ull;
    H ^= H >> 29;
  }
  void Add2(uint32_t A, uint32_t B) { Add((static_cast<uint64_t>(A) << 32) | B); }
  void Add(const std::string& S) {
    Add(S.size());
    for (const char c : S) Add(static_cast<uint8_t>(c));
  }
};

// The corners of one shown face group in the order they are drawn: normal indices, and for
// the indexed form also vertex and texture indices.
struct TCornerLists {
  const TFaceA* Face = nullptr;
  TIntegerList Vertex, Normal, Texture;
  int32_t LightMapIndex = -1;
};

// The text before the first line break (the whole text without one).
std::string_view FirstLine(std::string_view S) {
  return S.substr(0, S.find_first_of("\r\n"));
}

bool AnyMaterialWithShader(const TMeshA& Mesh, const TGLMaterialLibrary* Library) {
  if (!Library) return false;
  for (const TFaceA& face : Mesh.FaceG) {
    const TGLLibMaterial* m = Library->LibMaterialByName(face.Material);
    if (m && m->Shader) return true;
  }
  return false;
}

// Which normal and texture coordinate each point's corners name, where they name one each.
struct TPointAttributes {
  bool Lean = false;
  std::vector<int32_t> Normal, Texture;
};

TPointAttributes OneAttributeEachPoint(const TMeshA& Mesh, const TSmoothNormalsA& Corners,
                                       int32_t TexMax, bool Textured) {
  TPointAttributes a;
  const size_t pointCount = Mesh.Points.size();
  a.Normal.assign(pointCount, -1);
  if (Textured) a.Texture.assign(pointCount, -1);
  for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
    const TFaceA& face = Mesh.FaceG[k];
    if (!FaceGroupShown(face)) continue;
    const std::vector<int32_t>& n = Corners.CornerNormals[k];
    if (n.size() != face.FgTrig.size() * 3) return {};
    const int32_t* normal = n.data();
    for (const TTrigA& t : face.FgTrig)
      for (int c = 0; c < 3; ++c, ++normal) {
        const auto p = static_cast<size_t>(t.Corner(c));
        int32_t& own = a.Normal[p];
        if (own != *normal && own >= 0) return {};
        own = *normal;
        if (!Textured) continue;
        const int32_t tex = ClampInt(t.TexInd[0][c], 0, TexMax);
        int32_t& ownTex = a.Texture[p];
        if (ownTex != tex && ownTex >= 0) return {};
        ownTex = tex;
      }
    a.Lean = true;
  }
  return a;
}

// The normals of a lean display (one per point) from the corner normals of the same structure:
// with the corners listed, each point takes its corners' normal; without (every taking-part
// triangle smoothed), the points hold the normals in the order they are first met. False, with
// Normals as they were, when a point would take two or the counts differ.
bool LeanPointNormals(const TMeshA& Mesh, const TSmoothNormalsA& Corners,
                      std::vector<TAffineVector>& Normals) {
  const size_t pointCount = Mesh.Points.size();
  if (Normals.size() != pointCount) return false;
  if (!Corners.CornerNormals.empty()) {
    std::vector<int32_t> own(pointCount, -1);
    for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
      const TFaceA& face = Mesh.FaceG[k];
      if (!FaceGroupShown(face)) continue;
      if (k >= Corners.CornerNormals.size()) return false;
      const std::vector<int32_t>& n = Corners.CornerNormals[k];
      if (n.size() != face.FgTrig.size() * 3) return false;
      for (size_t i = 0; i < n.size(); ++i) {
        int32_t& o = own[static_cast<size_t>(face.FgTrig[i / 3].Corner(static_cast<int>(i % 3)))];
        if (o >= 0 && o != n[i]) return false;
        o = n[i];
      }
    }
    for (size_t p = 0; p < pointCount; ++p)
      if (own[p] >= 0) Normals[p] = Corners.Normals[static_cast<size_t>(own[p])];
    return true;
  }
  // The shown triangles, numbered across their groups; corner 3 i + c is corner c of the i-th.
  std::vector<const TTrigA*> starts;
  std::vector<size_t> firsts;
  size_t total = 0;
  for (const TFaceA& face : Mesh.FaceG) {
    if (!FaceGroupShown(face)) continue;
    starts.push_back(face.FgTrig.data());
    firsts.push_back(total);
    total += face.FgTrig.size();
  }
  firsts.push_back(total);
  if (total * 3 >= std::numeric_limits<uint32_t>::max()) return false;
  // Each point's first corner, then the points ranked by it: on several threads, since a step
  // of a big mesh waits for it.
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> first(pointCount, kNone);
  ParallelRanges(total, 65536, [&](size_t Begin, size_t End) {
    size_t g = static_cast<size_t>(std::upper_bound(firsts.begin(), firsts.end(), Begin) -
                                   firsts.begin()) -
               1;
    for (size_t i = Begin; i < End; ++i) {
      while (i >= firsts[g + 1]) ++g;
      const TTrigA& t = starts[g][i - firsts[g]];
      const int32_t c[3] = {t.P0, t.P1, t.P2};
      for (uint32_t k = 0; k < 3; ++k) {
        std::atomic_ref<uint32_t> f(first[static_cast<size_t>(c[k])]);
        const auto corner = static_cast<uint32_t>(i * 3 + k);
        uint32_t known = f.load(std::memory_order_relaxed);
        while (corner < known && !f.compare_exchange_weak(known, corner, std::memory_order_relaxed)) {
        }
      }
    }
  });
  std::vector<uint64_t> isFirst((total * 3 + 63) / 64, 0);
  ParallelRanges(pointCount, 65536, [&](size_t Begin, size_t End) {
    for (size_t p = Begin; p < End; ++p)
      if (first[p] != kNone)
        std::atomic_ref<uint64_t>(isFirst[first[p] / 64])
            .fetch_or(uint64_t{1} << (first[p] % 64), std::memory_order_relaxed);
  });
  std::vector<uint32_t> before(isFirst.size() + 1, 0);
  for (size_t w = 0; w < isFirst.size(); ++w)
    before[w + 1] = before[w] + static_cast<uint32_t>(std::popcount(isFirst[w]));
  if (before.back() != Corners.Normals.size()) return false;
  ParallelRanges(pointCount, 65536, [&](size_t Begin, size_t End) {
    for (size_t p = Begin; p < End; ++p) {
      const uint32_t f = first[p];
      if (f == kNone) continue;
      const uint64_t below = isFirst[f / 64] & ((uint64_t{1} << (f % 64)) - 1);
      Normals[p] = Corners.Normals[before[f / 64] + static_cast<uint32_t>(std::popcount(below))];
    }
  });
  return true;
}

// The display of a mesh whose points each have one normal and one texture coordinate: positions,
// normals and texture coordinates one per point (a point no shown triangle uses gets zeros), one
// TFGVertexIndexList per shown face group.
template <class TVertexAt>
void BuildLeanRenderMesh(const TMeshA& Mesh, TMeshObject& Object, const TSmoothNormalsA& Corners,
                         const TPointAttributes& PerPoint, const TVertexAt& VertexAt,
                         const TTexturPoints& Layer0, int MirrorAxis) {
  const size_t pointCount = Mesh.Points.size();
  std::vector<TAffineVector>& normals = Object.Normals.Data;
  normals.assign(pointCount, TAffineVector{0, 0, 0});
  for (size_t p = 0; p < pointCount; ++p)
    if (PerPoint.Normal[p] >= 0) normals[p] = Corners.Normals[static_cast<size_t>(PerPoint.Normal[p])];
  if (MirrorAxis >= 0)
    for (TAffineVector& n : normals) n[static_cast<size_t>(MirrorAxis)] = -n[static_cast<size_t>(MirrorAxis)];
  std::vector<TAffineVector>& texCoords = Object.TexCoords.Data;
  texCoords.assign(pointCount, TAffineVector{0, 0, 0});
  if (!Layer0.empty())
    for (size_t p = 0; p < pointCount; ++p)
      if (PerPoint.Texture[p] >= 0) {
        const TTexturPoint& t = Layer0[static_cast<size_t>(PerPoint.Texture[p])];
        texCoords[p] = {t.U, t.V, 0};
      }
  std::vector<TAffineVector>& vertices = Object.Vertices.Data;
  vertices.reserve(pointCount);
  for (size_t p = 0; p < pointCount; ++p) vertices.push_back(VertexAt(p));
  for (const TFaceA& face : Mesh.FaceG) {
    if (!FaceGroupShown(face)) continue;
    auto* fg = Object.FaceGroups.Add<TFGVertexIndexList>();
    fg->Mode = fgmmTriangles;
    fg->MaterialName = face.Material;
    std::vector<int32_t>& v = fg->VertexIndices.Data;
    v.reserve(face.FgTrig.size() * 3);
    for (const TTrigA& t : face.FgTrig)
      for (int k = 0; k < 3; ++k) v.push_back(t.Corner(MirrorAxis >= 0 ? 2 - k : k));
  }
}

}  // namespace

bool PrepareMeshAnimFrame(TMeshAs& Meshes, int32_t MeshIndex, int32_t AnimIndex,
                          int32_t FrameIndex) {
  if (MeshIndex < 0 || static_cast<size_t>(MeshIndex) >= Meshes.size()) return false;
  TMeshA& mesh = Meshes[static_cast<size_t>(MeshIndex)];
  if (!FrameShown(mesh, AnimIndex, FrameIndex)) return false;
  LengthenFrame(mesh.MAnims[static_cast<size_t>(AnimIndex)][static_cast<size_t>(FrameIndex)], mesh);
  return true;
}

void BuildRenderMesh(TMeshA& Mesh, TGLBaseMesh& FreeForm, int32_t MeshObjectIndex,
                     const std::vector<TMatrix>& BoneMatrices, bool Skinned, bool FlatShaded,
                     int32_t AnimIndex, int32_t FrameIndex, uint8_t Mirror) {
  CheckShownTriangles(Mesh);
  const size_t pointCount = Mesh.Points.size();

  TMFrame* frame = nullptr;
  if (FrameShown(Mesh, AnimIndex, FrameIndex)) {
    frame = &Mesh.MAnims[static_cast<size_t>(AnimIndex)][static_cast<size_t>(FrameIndex)];
    LengthenFrame(*frame, Mesh);
  }
  const TTexturPoints& layer0 = Mesh.Textr1[0];
  const TTexturPoints& layer1 = Mesh.Textr1[1];
  const bool secondLayer = !layer1.empty();
  const int32_t texMax = static_cast<int32_t>(layer0.empty() ? pointCount : layer0.size()) - 1;
  const int32_t lightMapMax = static_cast<int32_t>(layer1.size()) - 1;
  const TGLMaterialLibrary* library = FreeForm.MaterialLibrary;
  const bool withShader = AnyMaterialWithShader(Mesh, library);
  const bool unroll = secondLayer || withShader;

  TMeshObject* object;
  if (MeshObjectIndex >= 0 && MeshObjectIndex < FreeForm.MeshObjects.Count()) {
    object = FreeForm.MeshObjects[MeshObjectIndex];
    object->Clear();
  } else {
    object = FreeForm.MeshObjects.Add<TMeshObject>();
  }
  object->Mode = momFaceGroups;

  // The points and texture layers are read where they are; a large mesh costs its fresh memory
  // mostly.
  const TVertexSource vertexAt(Mesh, frame, Skinned, BoneMatrices, Mirror);
  const int mirrorAxis = vertexAt.MirrorAxis;
  const auto axis = static_cast<size_t>(mirrorAxis);
  const auto texCoordAt = [](const TTexturPoints& layer, int32_t i) -> TAffineVector {
    if (layer.empty()) return {0, 0, 0};
    const TTexturPoint& t = layer[static_cast<size_t>(i)];
    return {t.U, t.V, 0};
  };
  // A corner's place k (0..2) in the drawn order names the triangle's corner c.
  const auto cornerAt = [&](int k) { return mirrorAxis >= 0 ? 2 - k : k; };

  // The normals, computed in the memory of the list they end in.
  const TCornerNormalsOptions options = DisplayNormalsOptions(frame, FlatShaded, unroll);
  std::vector<TAffineVector> unrolledNormals;
  std::vector<TAffineVector>& normals = unroll ? unrolledNormals : object->Normals.Data;
  TSmoothNormalsA corners;
  corners.Normals.swap(normals);
  CalcCornerNormals(corners, Mesh, options);
  ReleaseCornerNormalsWorkingMemory();
  normals.swap(corners.Normals);
  if (!unroll) {
    // Where every point has one normal and one texture coordinate, the lists are made one per
    // point and a single index per corner names all of them.
    const TPointAttributes perPoint = OneAttributeEachPoint(Mesh, corners, texMax, !layer0.empty());
    if (perPoint.Lean && (!frame || frame->size() == pointCount)) {
      corners.Normals.swap(normals);
      BuildLeanRenderMesh(Mesh, *object, corners, perPoint, vertexAt, layer0, mirrorAxis);
      return;
    }
  }
  std::vector<TCornerLists> groups;
  for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
    const TFaceA& face = Mesh.FaceG[k];
    if (!FaceGroupShown(face)) continue;
    TCornerLists& g = groups.emplace_back();
    g.Face = &face;
    if (secondLayer) g.LightMapIndex = LibMaterialIndex(FirstLine(face.Material2), library);
    std::vector<int32_t>& n = g.Normal.Data;
    n = std::move(corners.CornerNormals[k]);
    if (mirrorAxis >= 0)
      for (size_t i = 0; i + 2 < n.size(); i += 3) std::swap(n[i], n[i + 2]);
    if (unroll) continue;
    const size_t cornerCount = face.FgTrig.size() * 3;
    g.Vertex.Data.reserve(cornerCount);
    g.Texture.Data.reserve(cornerCount);
    for (const TTrigA& t : face.FgTrig)
      for (int k = 0; k < 3; ++k) {
        const int c = cornerAt(k);
        g.Vertex.Data.push_back(t.Corner(c));
        g.Texture.Data.push_back(ClampInt(t.TexInd[0][c], 0, texMax));
      }
  }
  if (mirrorAxis >= 0)
    for (TAffineVector& n : normals) n[axis] = -n[axis];

  if (!unroll) {
    // Positions one per point (all of a shown frame's), texture coordinates one per entry of
    // layer 0 or one zero per point.
    std::vector<TAffineVector>& vertices = object->Vertices.Data;
    const size_t vertexCount = frame ? frame->size() : pointCount;
    vertices.reserve(vertexCount);
    for (size_t p = 0; p < vertexCount; ++p) vertices.push_back(vertexAt(p));
    std::vector<TAffineVector>& texCoords = object->TexCoords.Data;
    texCoords.reserve(static_cast<size_t>(texMax + 1));
    for (int32_t i = 0; i <= texMax; ++i) texCoords.push_back(texCoordAt(layer0, i));
    for (TCornerLists& g : groups) {
      auto* fg = object->FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
      fg->Mode = fgmmTriangles;
      fg->MaterialName = g.Face->Material;
      fg->VertexIndices = std::move(g.Vertex);
      fg->NormalIndices = std::move(g.Normal);
      fg->TexCoordIndices = std::move(g.Texture);
    }
    return;
  }

  // One vertex per corner, so that a single index addresses all four lists.
  size_t total = 0;
  for (const TCornerLists& g : groups) total += static_cast<size_t>(g.Normal.Count());
  std::vector<TAffineVector>& v2 = object->Vertices.Data;
  std::vector<TAffineVector>& n2 = object->Normals.Data;
  std::vector<TAffineVector>& t2 = object->TexCoords.Data;
  std::vector<TAffineVector>& l2 = object->LightMapTexCoords.Data;
  v2.reserve(total);
  n2.reserve(total);
  t2.reserve(total);
  if (secondLayer) l2.reserve(total);
  int32_t running = 0;
  for (const TCornerLists& g : groups) {
    auto* fg = object->FaceGroups.Add<TFGVertexIndexList>();
    fg->Mode = fgmmTriangles;
    fg->MaterialName = g.Face->Material;
    if (secondLayer) fg->LightMapIndex = g.LightMapIndex;
    fg->VertexIndices.AddSerie(running, 1, g.Normal.Count());
    running += g.Normal.Count();
    const int32_t* normal = g.Normal.List();
    for (const TTrigA& t : g.Face->FgTrig)
      for (int k = 0; k < 3; ++k) {
        const int c = cornerAt(k);
        v2.push_back(vertexAt(static_cast<size_t>(t.Corner(c))));
        n2.push_back(normals[static_cast<size_t>(*normal++)]);
        t2.push_back(texCoordAt(layer0, ClampInt(t.TexInd[0][c], 0, texMax)));
        if (secondLayer) l2.push_back(texCoordAt(layer1, ClampInt(t.TexInd[1][c], 0, lightMapMax)));
      }
  }
  if (withShader) object->BuildTangentSpace();
}

uint64_t RenderMeshStructureHash(const TMeshA& Mesh, int32_t AnimIndex, int32_t FrameIndex) {
  THash h;
  h.Add(Mesh.Points.size());
  h.Add(FrameShown(Mesh, AnimIndex, FrameIndex)
            ? Mesh.MAnims[static_cast<size_t>(AnimIndex)][static_cast<size_t>(FrameIndex)].size()
            : ~uint64_t{0});
  for (const TTexturPoints& layer : Mesh.Textr1) {
    h.Add(layer.size());
    h.Add(TexturePointFingerprint(layer));
  }
  h.Add(Mesh.FaceG.size());
  for (const TFaceA& face : Mesh.FaceG) {
    h.Add2(face.Visible ? 1 : 0, static_cast<uint32_t>(face.FgTrig.size()));
    h.Add(face.Material);
    h.Add(face.Material2);
    h.Add(TriangleStructureFingerprint(face.FgTrig));
  }
  return h.H;
}

TRenderMeshRefresh RefreshRenderMeshPositions(TMeshA& Mesh, TGLBaseMesh& FreeForm,
                                              int32_t MeshObjectIndex,
                                              const std::vector<TMatrix>& BoneMatrices,
                                              bool Skinned, bool FlatShaded, int32_t AnimIndex,
                                              int32_t FrameIndex, uint8_t Mirror) {
  using enum TRenderMeshRefresh;
  if (MeshObjectIndex < 0 || MeshObjectIndex >= FreeForm.MeshObjects.Count()) return Rebuild;
  TMeshObject& object = *FreeForm.MeshObjects[MeshObjectIndex];
  if (object.Mode != momFaceGroups) return Rebuild;
  const size_t pointCount = Mesh.Points.size();
  const TMFrame* frame = nullptr;
  if (FrameShown(Mesh, AnimIndex, FrameIndex)) {
    frame = &Mesh.MAnims[static_cast<size_t>(AnimIndex)][static_cast<size_t>(FrameIndex)];
    if (frame->size() < pointCount) return Rebuild;
  }
  // Tangents follow the positions: a shader's mesh is built anew.
  if (AnyMaterialWithShader(Mesh, FreeForm.MaterialLibrary)) return Rebuild;
  const bool unroll = !Mesh.Textr1[1].empty();
  const TVertexSource vertexAt(Mesh, frame, Skinned, BoneMatrices, Mirror);
  const auto cornerAt = [&](int k) { return vertexAt.MirrorAxis >= 0 ? 2 - k : k; };

  std::vector<TAffineVector>& vertices = object.Vertices.Data;
  // One position per point (or frame entry), or one per shown corner when unrolled.
  const size_t count = frame ? frame->size() : pointCount;
  if (!unroll) {
    if (count != vertices.size()) return Rebuild;
    // A selection or any other change that left the positions as they are is found without
    // working lists. Skinned positions may stay while the points under them (which the
    // normals use) move.
    if (!vertexAt.Skinned) {
      size_t p = 0;
      while (p < count && vertexAt(p) == vertices[p]) ++p;
      if (p == count) return Unchanged;
    }
  }
  CheckShownTriangles(Mesh);
  // The unrolled positions the object would get, in its own order. The list keeps its memory
  // from one step to the next: fresh pages for a large mesh cost more than the work. Positions
  // per point are read where they are and written at the end.
  static thread_local std::vector<TAffineVector> unrolled;
  static thread_local TSmoothNormalsA corners;
  if (unroll) {
    unrolled.clear();
    for (const TFaceA& face : Mesh.FaceG) {
      if (!FaceGroupShown(face)) continue;
      for (const TTrigA& t : face.FgTrig)
        for (int k = 0; k < 3; ++k)
          unrolled.push_back(vertexAt(static_cast<size_t>(t.Corner(cornerAt(k)))));
    }
    if (unrolled.size() != vertices.size()) return Rebuild;
    if (!vertexAt.Skinned && std::equal(unrolled.begin(), unrolled.end(), vertices.begin()))
      return Unchanged;
  }

  TCornerNormalsOptions options = DisplayNormalsOptions(frame, FlatShaded, unroll);
  // The structure is the built one's: where the normals' layout follows from it alone, the
  // corners need not be made and compared again.
  options.NormalsOnly = !unroll;
  CalcCornerNormals(corners, Mesh, options);
  if (vertexAt.MirrorAxis >= 0) {
    const auto axis = static_cast<size_t>(vertexAt.MirrorAxis);
    for (TAffineVector& n : corners.Normals) n[axis] = -n[axis];
  }
  std::vector<TAffineVector>& normals = object.Normals.Data;
  // The lean form (one index per corner for every list) was built where each point has one
  // normal and one texture coordinate.
  const bool lean = !unroll && object.FaceGroups.Count() > 0 &&
                    dynamic_cast<const TFGVertexNormalTexIndexList*>(object.FaceGroups[0]) == nullptr;
  if (lean) {
    if (!LeanPointNormals(Mesh, corners, normals)) return Rebuild;
  } else if (!unroll && corners.CornerNormals.empty()) {
    if (corners.Normals.size() != normals.size()) return Rebuild;
    std::copy(corners.Normals.begin(), corners.Normals.end(), normals.begin());
  } else if (!unroll) {
    // The corners must name the same normals as before: the face groups stay as built.
    if (corners.Normals.size() != normals.size()) return Rebuild;
    int32_t g = 0;
    for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
      if (!FaceGroupShown(Mesh.FaceG[k])) continue;
      if (g >= object.FaceGroups.Count()) return Rebuild;
      const auto* fg =
          dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(object.FaceGroups[g++]);
      if (!fg) return Rebuild;
      const std::vector<int32_t>& n = corners.CornerNormals[k];
      const std::vector<int32_t>& built = fg->NormalIndices.Data;
      if (n.size() != built.size()) return Rebuild;
      for (size_t i = 0; i < n.size(); i += 3)
        for (size_t c = 0; c < 3 && i + c < n.size(); ++c)
          if (n[i + static_cast<size_t>(cornerAt(static_cast<int>(c)))] != built[i + c])
            return Rebuild;
    }
    if (g != object.FaceGroups.Count()) return Rebuild;
    std::copy(corners.Normals.begin(), corners.Normals.end(), normals.begin());
  } else {
    if (normals.size() != unrolled.size()) return Rebuild;
    // The lightmaps are looked up in the library, which may have changed since the build.
    int32_t g = 0;
    for (const TFaceA& face : Mesh.FaceG) {
      if (!FaceGroupShown(face)) continue;
      if (g >= object.FaceGroups.Count()) return Rebuild;
      const TFaceGroup& fg = *object.FaceGroups[g++];
      if (fg.LightMapIndex != LibMaterialIndex(FirstLine(face.Material2), FreeForm.MaterialLibrary))
        return Rebuild;
    }
    if (g != object.FaceGroups.Count()) return Rebuild;
    size_t at = 0;
    for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
      if (!FaceGroupShown(Mesh.FaceG[k])) continue;
      const std::vector<int32_t>& n = corners.CornerNormals[k];
      for (size_t i = 0; i < n.size(); i += 3)
        for (size_t c = 0; c < 3 && i + c < n.size(); ++c)
          normals[at++] = corners.Normals[static_cast<size_t>(
              n[i + static_cast<size_t>(cornerAt(static_cast<int>(c)))])];
    }
  }
  if (unroll)
    std::copy(unrolled.begin(), unrolled.end(), vertices.begin());
  else
    for (size_t p = 0; p < count; ++p) vertices[p] = vertexAt(p);
  return Moved;
}
