#include "skeleton/skeletal_actor.h"

#include <algorithm>
#include <cmath>

#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "engine/actor.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "model/editor_host.h"
#include "skeleton/skel_list.h"

namespace {

int32_t Count(size_t N) {
  return static_cast<int32_t>(N);
}

// One slot per point: its own bone when it is a bone of the list, else bone 0, at full weight.
void BindPointsToOwnBones(TSkeletonMeshObject& Object, const TMeshA& Mesh, int32_t BoneCount) {
  const int32_t n = Count(Mesh.Points.size());
  Object.SetBonesPerVertex(1);
  Object.SetVerticeBoneWeightCount(n);
  for (int32_t v = 0; v < n; ++v) {
    const int32_t bone = Mesh.Points[static_cast<size_t>(v)].Bone;
    Object.VerticesBonesWeights(v, 0) = {bone >= 0 && bone < BoneCount ? bone : 0, 1.0f};
  }
}

// One slot per weight layer; entries naming bones outside the list stay (0, 0), the others are
// scaled so that a vertex's weights sum to 1. False when the first layer does not match the
// points.
bool BindPointsToWeightLayers(TSkeletonMeshObject& Object, const TMeshA& Mesh, int32_t BoneCount) {
  const size_t n = Mesh.Points.size();
  const TVertexBoneWeightAss& layers = Mesh.BoneWeights;
  if (layers[0].size() != n) return false;
  const int32_t layerCount = Count(layers.size());
  Object.SetBonesPerVertex(layerCount);
  Object.SetVerticeBoneWeightCount(Count(n));
  for (size_t v = 0; v < n; ++v) {
    float sum = 0;
    const auto vi = static_cast<int32_t>(v);
    for (int32_t j = 0; j < layerCount; ++j) {
      const TVertexBoneWeightAs& layer = layers[static_cast<size_t>(j)];
      // A later layer shorter than the points holds nothing for the points past its end.
      if (v >= layer.size()) continue;
      const TVertexBoneWeightA w = layer[v];
      if (w.BoneID < 0 || w.BoneID >= BoneCount) continue;
      Object.VerticesBonesWeights(vi, j) = {w.BoneID, w.Weight};
      sum += w.Weight;
    }
    if (sum != 0)
      for (int32_t j = 0; j < layerCount; ++j) Object.VerticesBonesWeights(vi, j).Weight /= sum;
  }
  return true;
}

void AddMeshObject(TGLActor& Actor, const TMeshA& Mesh, int32_t BoneCount,
                   TGLMaterialLibrary* MainLibrary, TEditorHost* Host) {
  const TTexturPoints& layer0 = Mesh.Textr1[0];
  const TTexturPoints& layer1 = Mesh.Textr1[1];
  const bool lightmapped = !layer1.empty();
  const int32_t n = Count(Mesh.Points.size());

  auto* object = Actor.MeshObjects.Add<TSkeletonMeshObject>();
  object->Mode = momFaceGroups;
  object->Name = Mesh.Name;
  object->Vertices.Data.reserve(static_cast<size_t>(n));
  for (const TPointA& p : Mesh.Points) object->Vertices.Add(p.Position());

  // With lightmap coordinates the points move with their own bones: the weight layers of
  // such meshes are not used.
  if (Mesh.BoneWeights.empty() || lightmapped) {
    BindPointsToOwnBones(*object, Mesh, BoneCount);
  } else if (!BindPointsToWeightLayers(*object, Mesh, BoneCount)) {
    if (Host)
      Host->StatusText(2, "Error! Ver cnt " + std::to_string(n) + " Bone cnt " +
                              std::to_string(Mesh.BoneWeights[0].size()));
    Beep();
  }

  if (!layer0.empty()) {
    object->TexCoords.Data.reserve(layer0.size());
    for (const TTexturPoint& t : layer0) object->TexCoords.Add(TAffineVector{t.U, t.V, 0});
  } else {
    object->TexCoords.SetCount(n);
  }
  object->Normals.SetCount(n);
  const int32_t lightmapLast = std::max(Count(layer1.size()) - 1, 0);
  if (lightmapped) {
    object->LightMapTexCoords.Data.reserve(layer1.size());
    for (const TTexturPoint& t : layer1) object->LightMapTexCoords.Add(TAffineVector{t.U, t.V, 0});
  }

  TAffineVector* normals = object->Normals.Data.data();
  const TAffineVector* positions = object->Vertices.Data.data();
  for (const TFaceA& face : Mesh.FaceG) {
    if (!face.Visible || face.FgTrig.empty()) continue;
    auto* group = object->FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
    group->Mode = fgmmTriangles;
    group->MaterialName = face.Material;
    if (lightmapped) group->LightMapIndex = LibMaterialIndex(face.Material2, MainLibrary);
    // The index lists are written in place: a big model has millions of corners.
    const size_t corners = face.FgTrig.size() * 3;
    std::vector<int32_t>& vertexIndices = group->VertexIndices.Data;
    std::vector<int32_t>& texIndices = group->TexCoordIndices.Data;
    std::vector<int32_t>& lightIndices = group->LightMapIndices.Data;
    vertexIndices.resize(corners);
    texIndices.resize(corners);
    if (lightmapped) lightIndices.resize(corners);
    size_t k = 0;
    for (const TTrigA& t : face.FgTrig) {
      const int32_t p[3] = {t.P0, t.P1, t.P2};
      // A corner outside the points would be read past the lists' ends: the triangle is left
      // out, as drawing leaves it out.
      if (std::any_of(std::begin(p), std::end(p), [n](int32_t i) { return i < 0 || i >= n; }))
        continue;
      const TAffineVector& a = positions[p[0]];
      const TAffineVector& b = positions[p[1]];
      const TAffineVector& c = positions[p[2]];
      const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
      const float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
      float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
      if (length > 0) {
        nx /= length;
        ny /= length;
        nz /= length;
      }
      for (int corner = 0; corner < 3; ++corner) {
        TAffineVector& sum = normals[p[corner]];
        sum[0] += nx;
        sum[1] += ny;
        sum[2] += nz;
        vertexIndices[k] = p[corner];
        texIndices[k] = t.TexInd[0][corner];
        if (lightmapped) lightIndices[k] = std::clamp(t.TexInd[1][corner], 0, lightmapLast);
        ++k;
      }
    }
    vertexIndices.resize(k);
    texIndices.resize(k);
    if (lightmapped) lightIndices.resize(k);
    // No normal indices: each corner takes its point's normal, by the vertex index.
  }
  object->PrepareBoneMatrixInvertedMeshes(Actor.Skeleton);
}

}  // namespace

void BuildActorMeshObjects(TGLActor& Actor, const TMeshAs& Meshes, int32_t BoneCount,
                           TGLMaterialLibrary* MainLibrary, TEditorHost* Host) {
  Actor.MeshObjects.Clear();
  for (const TMeshA& mesh : Meshes) {
    if (!mesh.Visible || mesh.Points.empty()) continue;
    AddMeshObject(Actor, mesh, BoneCount, MainLibrary, Host);
  }
  Actor.LightmapLibrary =
      !Meshes.empty() && !Meshes.back().Textr1[1].empty() ? MainLibrary : nullptr;

  const bool anyVertex = std::any_of(Actor.MeshObjects.begin(), Actor.MeshObjects.end(),
                                     [](const auto& o) { return !o->Vertices.Empty(); });
  if (!anyVertex) {
    // The actor always has something to pose and to pick.
    auto* object = Actor.MeshObjects.Add<TSkeletonMeshObject>();
    object->Mode = momTriangles;
    object->Vertices.Add(TAffineVector{0, 0, 0});
    object->Normals.Add(TAffineVector{0, 0, 0});
    object->TexCoords.Add(TAffineVector{0, 0, 0});
    object->AddWeightedBone(0, 1.0f);
    object->PrepareBoneMatrixInvertedMeshes(Actor.Skeleton);
  }
  Actor.StructureChanged();
}

bool CreateAnActor(TGLActor& Actor, TSkelListA& Skel, const TMeshAs& Meshes,
                   TGLMaterialLibrary* MainLibrary, int32_t& Frame, TEditorHost* Host) {
  const bool bonesAdded = EnsureActorBones(Actor, Skel);
  UpdateActorAnimations(Actor, Skel, Frame);
  // The meshes are at rest in the reference frame: the bones take it before the mesh objects
  // are bound to them.
  Actor.Skeleton.SetCurrentFrame(0);
  Actor.Skeleton.PrepareGlobalMatrices();
  BuildActorMeshObjects(Actor, Meshes, Count(Skel.Bones.size()), MainLibrary, Host);
  return bonesAdded;
}

bool StartSkeletalActor(TGLActor& Actor, TSkelListA& Skel, const TMeshAs& Meshes,
                        TGLMaterialLibrary* MainLibrary, int32_t AnimIndex, int32_t ModeIndex,
                        int32_t& Frame, TEditorHost* Host) {
  Actor.Skeleton.Clear();
  Skel.BonesToSkeleton(Actor.Skeleton);
  Skel.AnimationsToActor(Actor, true);
  const bool bonesAdded = CreateAnActor(Actor, Skel, Meshes, MainLibrary, Frame, Host);
  Actor.SetAnimationMode(ModeIndex >= aamNone && ModeIndex <= aamExternal
                             ? static_cast<TActorAnimationMode>(ModeIndex)
                             : aamLoop);
  if (AnimIndex >= 0 && AnimIndex < Actor.Animations.Count()) {
    TActorAnimation* animation = Actor.Animations[AnimIndex];
    animation->Reference = aarSkeleton;
    Actor.SwitchToAnimation(animation);
  }
  Actor.SetReference(aarSkeleton);
  Actor.ApplyCurrentPose();
  Actor.GeometryChanged();
  return bonesAdded;
}

void StopSkeletalActor(TGLActor& Actor) {
  Actor.Skeleton.Clear();
  Actor.Animations.Clear();
  Actor.MeshObjects.Clear();
  Actor.StructureChanged();
}

bool ProgressSkeletalActor(TGLActor& Actor, double DeltaTime) {
  if (Actor.MeshObjects.Empty() || Actor.Skeleton.Frames.Empty()) return false;
  const int32_t frame = Actor.CurrentFrame();
  const float delta = Actor.CurrentFrameDelta();
  Actor.DoProgress(DeltaTime);
  if (frame == Actor.CurrentFrame() && delta == Actor.CurrentFrameDelta()) return false;
  Actor.ApplyCurrentPose();
  Actor.GeometryChanged();
  return true;
}

std::string ActorEndFrameText(const TGLActor& Actor) {
  if (Actor.AnimationMode() != aamNone || Actor.EndFrame() == 0) return {};
  return "End frame = " + std::to_string(Actor.EndFrame());
}
