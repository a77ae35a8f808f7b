/*
 * Builds engine mesh objects, a skeleton and actor animations from the model's records, for the
 * writers that read engine holders. The public functions work in two rounds: first each mesh has
 * its triangles checked or its normals computed into a local list, then AddMeshObject copies name
 * and points and FillMeshObject adds coordinates and face groups. With a skeleton, SkeletonMeshes
 * clears the actor between the rounds and sets bones, meshes and animations in that order. The
 * corner lists are written unchecked, so the first round has to cover every mesh before the second
 * starts.
 */
#include "vxmfile/model_to_engine.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>
#include <utility>

#include "common/core_routines.h"
#include "common/large_lists.h"
#include "common/parallel_ranges.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/large_memory.h"
#include "engine/vector_geometry.h"
#include "model/smooth_normals.h"
#include "skeleton/skel_list.h"

namespace {

// Items per thread from which the lists of a large mesh are copied on several threads.
constexpr size_t kListRangeItems = size_t{1} << 18;

// Each triangle's three values Corners(Triangle, Out) written to List, on several threads for
// a long list.
template <class F>
void FillCornerList(std::vector<int32_t>& List, const std::vector<TTrigA>& Triangles,
                    const F& Corners) {
  ReserveLarge(List, Triangles.size() * 3);
  List.resize(Triangles.size() * 3);
  int32_t* out = List.data();
  // Triangle t writes only slots 3t to 3t+2, so ranges on different threads never share a value.
  // The list needs its full size beforehand, as out would dangle after a later growth. The
  // threshold counts list items, hence the division: 262144 / 3 gives 87381 triangles per thread.
  ParallelRanges(Triangles.size(), kListRangeItems / 3, [&](size_t Begin, size_t End) {
    for (size_t t = Begin; t < End; ++t) Corners(Triangles[t], out + 3 * t);
  });
}

// Index is used unchecked; CalcPointNormals runs CheckTrianglePoints over the mesh before calling
// this.
TAffineVector PointPos(const TMeshA& Mesh, int32_t Index) {
  const TPointA& p = Mesh.Points[static_cast<size_t>(Index)];
  return {p.X, p.Y, p.Z};
}

}  // namespace

std::vector<TAffineVector> CalcPointNormals(const TMeshA& Mesh) {
  // Has to come first, since the loops below index both the points and the normals without a test
  // of their own.
  CheckTrianglePoints(Mesh, Mesh.Points.size());
  std::vector<TAffineVector> normals(Mesh.Points.size(), TAffineVector{0, 0, 0});
  for (const TFaceA& fg : Mesh.FaceG)
    for (const TTrigA& t : fg.FgTrig) {
      const TAffineVector n =
          TriangleFaceNormal(PointPos(Mesh, t.P0), PointPos(Mesh, t.P1), PointPos(Mesh, t.P2));
      // Each corner adds the face normal with weight 1, so neither the triangle's area nor its
      // angle counts. Faces along (0, 0, 1) and (1, 0, 0) that share a point sum to (1, 0, 1)
      // there, which becomes about (0.71, 0, 0.71).
      for (const int32_t p : {t.P0, t.P1, t.P2})
        CombineVector(normals[static_cast<size_t>(p)], n, 1.0f);
    }
  // A point that no triangle uses still has the sum (0, 0, 0) here.
  for (TAffineVector& n : normals) NormalizeVector(n);
  return normals;
}

TSkelBones BonesParentsFirst(const TSkelBones& Bones) {
  TSkelBones ordered;
  ordered.reserve(Bones.size());
  // Placement is tracked by list position and parents are looked up by ID, so two bones with the
  // same ID are both kept.
  std::vector<bool> placed(Bones.size(), false);
  std::unordered_set<int32_t> placedIDs;
  // Passes repeat until one places nothing. Bones 2 (parent 1), 1 (parent 0) and 0 (parent -1) in
  // that order take three placing passes and come out as 0, 1, 2. A list already in order needs
  // one, because a bone placed earlier in a pass counts at once.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < Bones.size(); ++i) {
      if (placed[i]) continue;
      const TSkelBone& b = Bones[i];
      // Only -1 marks a root. The ID of a missing parent never enters placedIDs and the bones of a
      // cycle wait for each other, so such bones are passed over each time and drop out.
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

// Where the corners' normal indices come from.
enum class TCornerNormals {
  None,        // no normal indices: the file stores no normals
  Smoothed,    // the smoothed normals' corner indices
  Points,      // one normal per point: the corner's point
  SmoothBits,  // the triangle's smoothing bits (the 3DS writer reads the groups from there)
};

// Texture and lightmap coordinates, face groups; Smoothed takes the corner indices out of
// Normals.
void FillMeshObject(const TMeshA& Mesh, TMeshObject& Obj, TCornerNormals Source,
                    TSmoothNormalsA* Normals, TFaceGroupKind Kind) {
  const auto layerCoords = [](std::vector<TAffineVector>& List, const TTexturPoints& Layer) {
    MakeLargeList(List, Layer.size(), kListRangeItems, [&](size_t i) {
      return TAffineVector{Layer[i].U, Layer[i].V, 0.0f};
    });
  };
  layerCoords(Obj.TexCoords.Data, Mesh.Textr1[0]);
  // Lightmap data needs both the lightmap kind and a filled second layer. With the kind alone the
  // groups get an empty lightmap material and no lightmap indices.
  const bool lightMap = Kind == TFaceGroupKind::LightMap && !Mesh.Textr1[1].empty();
  const auto layer1Max = static_cast<int32_t>(Mesh.Textr1[1].size()) - 1;
  if (lightMap) layerCoords(Obj.LightMapTexCoords.Data, Mesh.Textr1[1]);

  for (size_t k = 0; k < Mesh.FaceG.size(); ++k) {
    const TFaceA& face = Mesh.FaceG[k];
    TFGVertexNormalTexIndexList* fg;
    TFGVertexNormalTexIndexListLigthMaps* lm = nullptr;
    // WriteMeshesChunk throws for any other face group class, so this one is used even when the
    // mesh has no second layer.
    if (Kind == TFaceGroupKind::LightMap) {
      lm = Obj.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
      lm->LightMapMaterialName = lightMap ? face.Material2 : std::string();
      fg = lm;
    } else {
      fg = Obj.FaceGroups.Add<TFGVertexNormalTexIndexList>();
    }
    fg->MaterialName = face.Material;
    // Each list gets its room once and is written once: a large mesh has millions of corners.
    std::vector<int32_t>& vertices = fg->VertexIndices.Data;
    FillCornerList(vertices, face.FgTrig, [](const TTrigA& Trig, int32_t* Out) {
      Out[0] = Trig.P0;
      Out[1] = Trig.P1;
      Out[2] = Trig.P2;
    });
    FillCornerList(fg->TexCoordIndices.Data, face.FgTrig, [](const TTrigA& Trig, int32_t* Out) {
      const std::array<int32_t, 3> Tex = Trig.TexCorners(0);
      std::copy(Tex.begin(), Tex.end(), Out);
    });
    std::vector<int32_t>& normals = fg->NormalIndices.Data;
    switch (Source) {
      case TCornerNormals::None:
        break;
      case TCornerNormals::Smoothed:
        // The corner list is moved out, so an entry of Normals serves a single fill; it must hold
        // one list per face group.
        normals = std::move(Normals->CornerNormals[k]);
        break;
      case TCornerNormals::Points:
        // With one normal per point the normal index equals the point index, so the vertex list
        // filled above is copied as it is.
        AssignLarge(normals, vertices);
        break;
      case TCornerNormals::SmoothBits:
        // All three corners get the same bit mask: a triangle with bits 5 stores 5, 5, 5. These
        // are not positions in a normal list and must not be used to look one up.
        FillCornerList(normals, face.FgTrig, [](const TTrigA& Trig, int32_t* Out) {
          std::fill_n(Out, 3, static_cast<int32_t>(Trig.SmoothGroups));
        });
        break;
    }
    if (lightMap)
      FillCornerList(lm->LightMapIndices.Data, face.FgTrig,
                     [layer1Max](const TTrigA& Trig, int32_t* Out) {
                       // Indices outside the second layer are pulled to its ends, since the chunk
                       // writer throws for an index outside its pool. With 4 coordinates layer1Max
                       // is 3, so 9 becomes 3 and -1 becomes 0.
                       for (size_t c = 0; c < 3; ++c)
                         Out[c] = ClampInt(Trig.TexInd[1][c], 0, layer1Max);
                     });
  }
}

template <class TObj>
TObj* AddMeshObject(TGLBaseMesh& Holder, const TMeshA& Mesh, size_t Index) {
  auto* obj = Holder.MeshObjects.Add<TObj>();
  obj->Mode = momFaceGroups;
  // An unnamed mesh is named by its place in the model, so the first one becomes Mesh0.
  obj->Name = Mesh.Name.empty() ? "Mesh" + std::to_string(Index) : Mesh.Name;
  obj->Visible = Mesh.Visible;
  MakeLargeList(obj->Vertices.Data, Mesh.Points.size(), kListRangeItems, [&](size_t i) {
    const TPointA& p = Mesh.Points[i];
    return TAffineVector{p.X, p.Y, p.Z};
  });
  return obj;
}

void SetWeights(const TMeshA& Mesh, TSkeletonMeshObject& Obj, int32_t BoneCount,
                bool NormalizeWeights) {
  const auto points = static_cast<int32_t>(Mesh.Points.size());
  // Without weight slots each point follows its single bone with full weight.
  if (Mesh.BoneWeights.empty()) {
    Obj.SetBonesPerVertex(1);
    Obj.SetVerticeBoneWeightCount(points);
    for (int32_t i = 0; i < points; ++i) {
      const int32_t bone = Mesh.Points[static_cast<size_t>(i)].Bone;
      // A bone outside the skeleton falls back to bone 0: with 3 bones, 0 to 2 are kept while -1
      // and 3 become 0.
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
      // Bone IDs pass through as given; WriteMeshesChunk stores those outside the skeleton as 0
      // and notes a message.
      Obj.VerticesBonesWeights(i, j) = {w.BoneID, w.Weight};
      sum += w.Weight;
    }
    // Weights 0.5 and 0.25 sum to 0.75 and become about 0.67 and 0.33. A zero sum is left alone,
    // as it would divide by zero.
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

void SkeletonMeshes(const TMeshAs& Model, TGLActor& Holder, const TSkelBones& Bones,
                    const TSkelAnims& Anims, bool NormalizeWeights, TFaceGroupKind Kind,
                    bool SmoothNormals, bool WithNormals) {
  // Every normal is computed first: a bad triangle throws before the actor is touched.
  std::vector<TSmoothNormalsA> normals(Model.size());
  // Without smoothing the indices are still checked here, so that CalcPointNormals, which runs
  // after the actor has been cleared, does not meet a bad one.
  for (size_t i = 0; i < Model.size(); ++i)
    if (SmoothNormals && WithNormals)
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
    TCornerNormals source = TCornerNormals::None;
    if (WithNormals && SmoothNormals) {
      // Only the normals are taken here; FillMeshObject still needs the corner lists of the same
      // entry.
      obj->Normals.Data = std::move(normals[i].Normals);
      source = TCornerNormals::Smoothed;
    } else if (WithNormals) {
      obj->Normals.Data = CalcPointNormals(mesh);
      source = TCornerNormals::Points;
    }
    FillMeshObject(mesh, *obj, source, &normals[i], Kind);
    // Takes the skeleton, so BuildBones has to run before this loop, and the object has its
    // vertices, normals and weights by now.
    obj->PrepareBoneMatrixInvertedMeshes(Holder.Skeleton);
  }
  BuildAnimations(Holder, Anims);
  Holder.StructureChanged();
}

}  // namespace

void ModelToLightMapMeshes(const TMeshAs& Model, TGLBaseMesh& Holder, bool Flat, bool WithNormals) {
  std::vector<TSmoothNormalsA> normals(Model.size());
  for (size_t i = 0; i < Model.size(); ++i)
    if (WithNormals)
      CalcMeshSmoothNormals(normals[i], Flat, Model, static_cast<int32_t>(i), true, true);
    else
      CheckTrianglePoints(Model[i], Model[i].Points.size());
  // Objects are added only once all meshes have passed, so a throw in the first loop leaves Holder
  // unchanged.
  for (size_t i = 0; i < Model.size(); ++i) {
    auto* obj = AddMeshObject<TMeshObject>(Holder, Model[i], i);
    // Without WithNormals the entry was never filled, so this moves an empty list.
    obj->Normals.Data = std::move(normals[i].Normals);
    FillMeshObject(Model[i], *obj, WithNormals ? TCornerNormals::Smoothed : TCornerNormals::None,
                   &normals[i], TFaceGroupKind::LightMap);
  }
}

void ModelToLightMapSkeletonMeshes(const TMeshAs& Model, TGLActor& Holder, const TSkelBones& Bones,
                                   const TSkelAnims& Anims, bool NormalizeWeights,
                                   bool WithNormals) {
  // The false turns smoothing off, which gives one normal per point.
  SkeletonMeshes(Model, Holder, Bones, Anims, NormalizeWeights, TFaceGroupKind::LightMap, false,
                 WithNormals);
}

void ModelToBaseMesh(const TMeshAs& Model, TGLBaseMesh& Holder, bool SmoothBitsAsNormalIndices) {
  // With the bits in their place the writer reads no normals, and none are computed.
  std::vector<TSmoothNormalsA> normals(Model.size());
  for (size_t i = 0; i < Model.size(); ++i)
    if (SmoothBitsAsNormalIndices)
      CheckTrianglePoints(Model[i], Model[i].Points.size());
    else
      CalcMeshSmoothNormals(normals[i], false, Model, static_cast<int32_t>(i), false, true);
  for (size_t i = 0; i < Model.size(); ++i) {
    auto* obj = AddMeshObject<TMeshObject>(Holder, Model[i], i);
    obj->Normals.Data = std::move(normals[i].Normals);
    // With the smoothing bits the object has an empty normal list but filled normal indices, so
    // only a reader that takes them as bits can use it.
    FillMeshObject(
        Model[i], *obj,
        SmoothBitsAsNormalIndices ? TCornerNormals::SmoothBits : TCornerNormals::Smoothed,
        &normals[i], TFaceGroupKind::Indexed);
  }
}

void ModelToEngineMesh(const TMeshAs& Model, TGLActor& Holder, const TSkelBones& Bones,
                       const TSkelAnims& Anims, bool NormalizeWeights, bool SmoothNormals) {
  // Normals are wanted in either case here; SmoothNormals only chooses between smoothed ones and
  // one per point.
  SkeletonMeshes(Model, Holder, Bones, Anims, NormalizeWeights, TFaceGroupKind::Indexed,
                 SmoothNormals, true);
}
