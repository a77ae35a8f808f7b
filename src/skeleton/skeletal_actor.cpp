#include "skeleton/skeletal_actor.h"

#include <algorithm>
#include <cmath>

#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "engine/actor.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "model/actor_mesh_lists.h"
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
  const bool lightmapped = !Mesh.Textr1[1].empty();
  const int32_t n = Count(Mesh.Points.size());

  auto* object = Actor.MeshObjects.Add<TSkeletonMeshObject>();
  FillActorMeshObject(Mesh, *object, MainLibrary);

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

  // Each point's normal: the sum of the plane normals of the triangles at it.
  object->Normals.SetCount(n);
  TAffineVector* normals = object->Normals.Data.data();
  const TAffineVector* positions = object->Vertices.Data.data();
  for (int32_t g = 0; g < object->FaceGroups.Count(); ++g) {
    const std::vector<int32_t>& v =
        static_cast<const TFGVertexIndexList*>(object->FaceGroups[g])->VertexIndices.Data;
    for (size_t k = 0; k + 2 < v.size(); k += 3) {
      const TAffineVector& a = positions[v[k]];
      const TAffineVector& b = positions[v[k + 1]];
      const TAffineVector& c = positions[v[k + 2]];
      const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
      const float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
      float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
      if (length > 0) {
        nx /= length;
        ny /= length;
        nz /= length;
      }
      for (size_t corner = k; corner < k + 3; ++corner) {
        TAffineVector& sum = normals[v[corner]];
        sum[0] += nx;
        sum[1] += ny;
        sum[2] += nz;
      }
    }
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
  return ProgressActorPose(Actor, DeltaTime);
}

std::string ActorEndFrameText(const TGLActor& Actor) {
  if (Actor.AnimationMode() != aamNone || Actor.EndFrame() == 0) return {};
  return "End frame = " + std::to_string(Actor.EndFrame());
}
