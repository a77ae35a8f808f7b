#include "model/display_mesh_builder.h"

#include <algorithm>
#include <bit>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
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

// The triangle corners of one shown face group, in the order they are drawn.
struct TCornerLists {
  const TFaceA* Face = nullptr;
  TIntegerList Vertex, Normal, Texture, LightMap;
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

  // Positions. Normals and corner angles always come from the unskinned, unmirrored shape.
  std::vector<TAffineVector> basePositions;
  std::span<const TAffineVector> shape;
  if (frame) {
    shape = *frame;
  } else {
    basePositions = PointPositions(Mesh);
    shape = basePositions;
  }
  std::vector<TAffineVector>& vertices = object->Vertices.Data;
  if (frame)
    vertices = *frame;
  else if (Skinned)
    SkinPositions(Mesh, BoneMatrices, vertices);
  else
    vertices = basePositions;
  const int mirrorAxis = Mirror == 0 ? -1 : Mirror == 1 ? 0 : Mirror == 2 ? 1 : 2;
  const auto axis = static_cast<size_t>(mirrorAxis);
  if (mirrorAxis >= 0)
    for (TAffineVector& v : vertices) v[axis] = -v[axis];

  std::vector<TAffineVector>& texCoords = object->TexCoords.Data;
  if (layer0.empty()) {
    texCoords.assign(pointCount, TAffineVector{0, 0, 0});
  } else {
    texCoords.reserve(layer0.size());
    for (const TTexturPoint& t : layer0) texCoords.push_back({t.U, t.V, 0});
  }
  const int32_t texMax = static_cast<int32_t>(texCoords.size()) - 1;
  std::vector<TAffineVector>& lightMapCoords = object->LightMapTexCoords.Data;
  if (secondLayer) {
    lightMapCoords.reserve(layer1.size());
    for (const TTexturPoint& t : layer1) lightMapCoords.push_back({t.U, t.V, 0});
  }
  object->Mode = momFaceGroups;

  // Corners and normals, face group by face group; smoothing is shared across face groups.
  std::vector<TAffineVector>& normals = object->Normals.Data;
  TSmoothGroupSlots groupSlots(static_cast<int32_t>(pointCount));
  TFaceNormalIndex flatIndex(false);
  std::vector<TCornerLists> groups;
  for (const TFaceA& face : Mesh.FaceG) {
    if (!FaceGroupShown(face)) continue;
    TCornerLists& g = groups.emplace_back();
    g.Face = &face;
    if (secondLayer) g.LightMapIndex = LibMaterialIndex(FirstLine(face.Material2), library);
    const size_t cornerCount = face.FgTrig.size() * 3;
    g.Vertex.Data.reserve(cornerCount);
    g.Normal.Data.reserve(cornerCount);
    g.Texture.Data.reserve(cornerCount);
    if (secondLayer) g.LightMap.Data.reserve(cornerCount);

    if (!FlatShaded)
      for (const TTrigA& t : face.FgTrig) {
        if (t.SmoothGroups == 0) continue;
        const TAffineVector &a = shape[t.P0], &b = shape[t.P1], &c = shape[t.P2];
        AddSmoothedTriangle(groupSlots, normals, {t.P0, t.P1, t.P2}, TriangleFaceNormal(a, b, c),
                            CornerWeights(a, b, c), t.SmoothGroups);
      }

    for (const TTrigA& t : face.FgTrig) {
      std::array<int32_t, 3> n;
      if (FlatShaded || t.SmoothGroups == 0) {
        n.fill(flatIndex.FindOrAdd(normals,
                                   TriangleFaceNormal(shape[t.P0], shape[t.P1], shape[t.P2])));
      } else {
        const int bit = std::countr_zero(t.SmoothGroups);
        for (int c = 0; c < 3; ++c) {
          int32_t& s = n[static_cast<size_t>(c)];
          s = groupSlots.Get(bit, t.Corner(c));
          if (s < 0) {  // the first pass fills every slot it reads here; kept as a guard
            Beep();
            s = flatIndex.FindOrAdd(normals,
                                    TriangleFaceNormal(shape[t.P0], shape[t.P1], shape[t.P2]));
          }
        }
      }
      for (int k = 0; k < 3; ++k) {
        const int c = mirrorAxis >= 0 ? 2 - k : k;
        g.Vertex.Data.push_back(t.Corner(c));
        g.Normal.Data.push_back(n[static_cast<size_t>(c)]);
        g.Texture.Data.push_back(ClampInt(t.TexInd[0][c], 0, texMax));
        if (secondLayer) g.LightMap.Data.push_back(ClampInt(t.TexInd[1][c], 0, lightMapMax));
      }
    }
  }
  if (mirrorAxis >= 0)
    for (TAffineVector& n : normals) n[axis] = -n[axis];

  if (!unroll) {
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
  for (const TCornerLists& g : groups) total += static_cast<size_t>(g.Vertex.Count());
  std::vector<TAffineVector> v2, n2, t2, l2;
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
    const int32_t count = g.Vertex.Count();
    fg->VertexIndices.Data.resize(static_cast<size_t>(count));
    for (int32_t c = 0; c < count; ++c) {
      v2.push_back(vertices[static_cast<size_t>(g.Vertex[c])]);
      n2.push_back(VectorNormalize(normals[static_cast<size_t>(g.Normal[c])]));
      t2.push_back(texCoords[static_cast<size_t>(g.Texture[c])]);
      if (secondLayer) l2.push_back(lightMapCoords[static_cast<size_t>(g.LightMap[c])]);
      fg->VertexIndices[c] = running++;
    }
  }
  vertices = std::move(v2);
  normals = std::move(n2);
  texCoords = std::move(t2);
  lightMapCoords = std::move(l2);
  if (withShader) object->BuildTangentSpace();
}
