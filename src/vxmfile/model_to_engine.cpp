#include "vxmfile/model_to_engine.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/vector_geometry.h"
#include "model/smooth_normals.h"
#include "skeleton/skel_list.h"

namespace {

TAffineVector PointPos(const TMeshA& Mesh, int32_t Index) {
  const TPointA& p = Mesh.Points[static_cast<size_t>(Index)];
  return {p.X, p.Y, p.Z};
}

}  // namespace

std::vector<TAffineVector> CalcPointNormals(const TMeshA& Mesh) {
  CheckTrianglePoints(Mesh, Mesh.Points.size());
  std::vector<TAffineVector> normals(Mesh.Points.size(), TAffineVector{0, 0, 0});
  for (const TFaceA& fg : Mesh.FaceG)
    for (const TTrigA& t : fg.FgTrig) {
      const TAffineVector n =
          TriangleFaceNormal(PointPos(Mesh, t.P0), PointPos(Mesh, t.P1), PointPos(Mesh, t.P2));
      for (const int32_t p : {t.P0, t.P1, t.P2})
        CombineVector(normals[static_cast<size_t>(p)], n, 1.0f);
    }
  for (TAffineVector& n : normals) NormalizeVector(n);
  return normals;
}

TSkelBones BonesParentsFirst(const TSkelBones& Bones) {
  TSkelBones ordered;
  ordered.reserve(Bones.size());
  std::vector<bool> placed(Bones.size(), false);
  std::unordered_set<int32_t> placedIDs;
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < Bones.size(); ++i) {
      if (placed[i]) continue;
      const TSkelBone& b = Bones[i];
      if (b.Parent != -1 && !placedIDs.contains(b.Parent)) continue;
      ordered.push_back(b);
      placed[i] = true;
      placedIDs.insert(b.ID);
      progress = true;
    }
  }
  return ordered;
}

namespace {

enum class TFaceGroupKind { Indexed, LightMap };

// Texture and lightmap coordinates, face groups; the normals are given per corner.
void FillMeshObject(const TMeshA& Mesh, TMeshObject& Obj, const TSmoothNormalsA& Normals,
                    TFaceGroupKind Kind, bool BitsAsNormalIndices) {
  for (const TTexturPoint& tp : Mesh.Textr1[0]) Obj.TexCoords.Add(tp.U, tp.V, 0.0f);
  const bool lightMap = Kind == TFaceGroupKind::LightMap && !Mesh.Textr1[1].empty();
  const auto layer1Max = static_cast<int32_t>(Mesh.Textr1[1].size()) - 1;
  if (lightMap)
    for (const TTexturPoint& tp : Mesh.Textr1[1]) Obj.LightMapTexCoords.Add(tp.U, tp.V, 0.0f);

  for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
    const TFaceA& face = Mesh.FaceG[k];
    TFGVertexNormalTexIndexList* fg;
    TFGVertexNormalTexIndexListLigthMaps* lm = nullptr;
    if (Kind == TFaceGroupKind::LightMap) {
      lm = Obj.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
      lm->LightMapMaterialName = lightMap ? face.Material2 : std::string();
      fg = lm;
    } else {
      fg = Obj.FaceGroups.Add<TFGVertexNormalTexIndexList>();
    }
    fg->MaterialName = face.Material;
    const size_t corners = face.FgTrig.size() * 3;
    fg->VertexIndices.SetCapacity(static_cast<int32_t>(corners));
    fg->NormalIndices.SetCapacity(static_cast<int32_t>(corners));
    fg->TexCoordIndices.SetCapacity(static_cast<int32_t>(corners));
    const std::vector<int32_t>& normalIndices = Normals.CornerNormals[k];
    for (size_t t = 0; t < face.FgTrig.size(); ++t) {
      const TTrigA& trig = face.FgTrig[t];
      for (int c = 0; c < 3; ++c) {
        const int32_t normal = BitsAsNormalIndices ? static_cast<int32_t>(trig.SmoothGroups)
                                                   : normalIndices[t * 3 + static_cast<size_t>(c)];
        fg->Add(trig.Corner(c), normal, trig.TexInd[0][c]);
        if (lightMap) lm->LightMapIndices.Add(ClampInt(trig.TexInd[1][c], 0, layer1Max));
      }
    }
  }
}

template <class TObj>
TObj* AddMeshObject(TGLBaseMesh& Holder, const TMeshA& Mesh, size_t Index) {
  auto* obj = Holder.MeshObjects.Add<TObj>();
  obj->Mode = momFaceGroups;
  obj->Name = Mesh.Name.empty() ? "Mesh" + std::to_string(Index) : Mesh.Name;
  obj->Visible = Mesh.Visible;
  obj->Vertices.SetCapacity(static_cast<int32_t>(Mesh.Points.size()));
  for (const TPointA& p : Mesh.Points) obj->Vertices.Add(p.X, p.Y, p.Z);
  return obj;
}

void SetWeights(const TMeshA& Mesh, TSkeletonMeshObject& Obj, int32_t BoneCount,
                bool NormalizeWeights) {
  const auto points = static_cast<int32_t>(Mesh.Points.size());
  if (Mesh.BoneWeights.empty()) {
    Obj.SetBonesPerVertex(1);
    Obj.SetVerticeBoneWeightCount(points);
    for (int32_t i = 0; i < points; ++i) {
      const int32_t bone = Mesh.Points[static_cast<size_t>(i)].Bone;
      Obj.VerticesBonesWeights(i, 0) = {ValueInRange(bone, 0, BoneCount - 1) ? bone : 0, 1.0f};
    }
    return;
  }
  const auto slotCount = static_cast<int32_t>(Mesh.BoneWeights.size());
  Obj.SetBonesPerVertex(slotCount);
  Obj.SetVerticeBoneWeightCount(points);
  for (int32_t i = 0; i < points; ++i) {
    float sum = 0;
    for (int32_t j = 0; j < slotCount; ++j) {
      const TVertexBoneWeightAs& slot = Mesh.BoneWeights[static_cast<size_t>(j)];
      // A slot shorter than the points leaves the missing influences at (0, 0).
      if (static_cast<size_t>(i) >= slot.size()) continue;
      const TVertexBoneWeightA& w = slot[static_cast<size_t>(i)];
      Obj.VerticesBonesWeights(i, j) = {w.BoneID, w.Weight};
      sum += w.Weight;
    }
    if (NormalizeWeights && sum != 0)
      for (int32_t j = 0; j < slotCount; ++j) Obj.VerticesBonesWeights(i, j).Weight /= sum;
  }
}

// The bone list may be out of normal form here: parents are put first, and bones without a
// reachable parent are left out.
void BuildBones(TSkeleton& Skeleton, const TSkelBones& Bones) {
  BonesToSkeleton(BonesParentsFirst(Bones), Skeleton, nullptr);
}

void BuildAnimations(TGLActor& Holder, const TSkelAnims& Anims) {
  AnimationsToActor(Anims, Holder, false, nullptr);
  Holder.Skeleton.PrepareGlobalMatrices();
}

void ClearActor(TGLActor& Holder) {
  Holder.Animations.Clear();
  Holder.MeshObjects.Clear();
  Holder.Skeleton.Clear();
}

TSmoothNormalsA PerPointNormals(const TMeshA& Mesh, TMeshObject& Obj) {
  TSmoothNormalsA normals;
  normals.Normals = CalcPointNormals(Mesh);
  normals.CornerNormals.resize(Mesh.FaceG.size());
  for (size_t k = 0; k < Mesh.FaceG.size(); ++k)
    for (const TTrigA& t : Mesh.FaceG[k].FgTrig)
      normals.CornerNormals[k].insert(normals.CornerNormals[k].end(), {t.P0, t.P1, t.P2});
  Obj.Normals.Data = normals.Normals;
  return normals;
}

void SkeletonMeshes(const TMeshAs& Model, TGLActor& Holder, const TSkelBones& Bones,
                    const TSkelAnims& Anims, bool NormalizeWeights, TFaceGroupKind Kind,
                    bool SmoothNormals) {
  // Every normal is computed first: a bad triangle throws before the actor is touched.
  std::vector<TSmoothNormalsA> normals(Model.size());
  for (size_t i = 0; i < Model.size(); ++i)
    if (SmoothNormals)
      CalcMeshSmoothNormals(normals[i], false, Model, static_cast<int32_t>(i), false, true);
    else
      CheckTrianglePoints(Model[i], Model[i].Points.size());

  ClearActor(Holder);
  BuildBones(Holder.Skeleton, Bones);
  const auto boneCount = static_cast<int32_t>(Bones.size());
  for (size_t i = 0; i < Model.size(); ++i) {
    const TMeshA& mesh = Model[i];
    auto* obj = AddMeshObject<TSkeletonMeshObject>(Holder, mesh, i);
    SetWeights(mesh, *obj, boneCount, NormalizeWeights);
    if (SmoothNormals)
      obj->Normals.Data = normals[i].Normals;
    else
      normals[i] = PerPointNormals(mesh, *obj);
    FillMeshObject(mesh, *obj, normals[i], Kind, false);
    obj->PrepareBoneMatrixInvertedMeshes(Holder.Skeleton);
  }
  BuildAnimations(Holder, Anims);
  Holder.StructureChanged();
}

}  // namespace

void ModelToLightMapMeshes(const TMeshAs& Model, TGLBaseMesh& Holder, bool Flat) {
  std::vector<TSmoothNormalsA> normals(Model.size());
  for (size_t i = 0; i < Model.size(); ++i)
    CalcMeshSmoothNormals(normals[i], Flat, Model, static_cast<int32_t>(i), true, true);
  for (size_t i = 0; i < Model.size(); ++i) {
    auto* obj = AddMeshObject<TMeshObject>(Holder, Model[i], i);
    obj->Normals.Data = std::move(normals[i].Normals);
    FillMeshObject(Model[i], *obj, normals[i], TFaceGroupKind::LightMap, false);
  }
}

void ModelToLightMapSkeletonMeshes(const TMeshAs& Model, TGLActor& Holder, const TSkelBones& Bones,
                                   const TSkelAnims& Anims, bool NormalizeWeights) {
  SkeletonMeshes(Model, Holder, Bones, Anims, NormalizeWeights, TFaceGroupKind::LightMap, false);
}

void ModelToBaseMesh(const TMeshAs& Model, TGLBaseMesh& Holder, bool SmoothBitsAsNormalIndices) {
  std::vector<TSmoothNormalsA> normals(Model.size());
  for (size_t i = 0; i < Model.size(); ++i)
    CalcMeshSmoothNormals(normals[i], false, Model, static_cast<int32_t>(i), false, true);
  for (size_t i = 0; i < Model.size(); ++i) {
    auto* obj = AddMeshObject<TMeshObject>(Holder, Model[i], i);
    obj->Normals.Data = normals[i].Normals;
    FillMeshObject(Model[i], *obj, normals[i], TFaceGroupKind::Indexed, SmoothBitsAsNormalIndices);
  }
}

void ModelToEngineMesh(const TMeshAs& Model, TGLActor& Holder, const TSkelBones& Bones,
                       const TSkelAnims& Anims, bool NormalizeWeights, bool SmoothNormals) {
  SkeletonMeshes(Model, Holder, Bones, Anims, NormalizeWeights, TFaceGroupKind::Indexed,
                 SmoothNormals);
}
