#include "morph/morph_actor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/checked_index.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "model/actor_mesh_lists.h"
#include "morph/morph_records.h"

namespace {

const TMorphAnim* AnimOf(const TMorphCol& Col, int32_t Anim) {
  return ValidIndex(Col.Anims, Anim) ? &Col.Anims[static_cast<size_t>(Anim)] : nullptr;
}

// Targets an animation gives: its frames, at least one.
int32_t TargetsOf(const TMorphAnim& A) {
  return std::max(A.FramesCount, 1);
}

// The triangles whose plane normal some vertex keeps, in triangle order: a vertex keeps the
// normal of the last triangle using it, so a triangle all of whose corners are used again later
// need not be computed. Corners: the vertex indices of all face groups, three per triangle, all
// below VertexCount (FillActorMeshObject leaves out the others).
std::vector<int32_t> KeptNormalTriangles(const std::vector<int32_t>& Corners, size_t VertexCount) {
  std::vector<int32_t> last(VertexCount, -1);
  const auto triangles = Count(Corners) / 3;
  for (int32_t t = 0; t < triangles; ++t)
    for (int corner = 0; corner < 3; ++corner)
      last[static_cast<size_t>(Corners[static_cast<size_t>(3 * t + corner)])] = t;
  std::vector<int32_t> kept;
  for (int32_t t = 0; t < triangles; ++t)
    for (int corner = 0; corner < 3; ++corner)
      if (last[static_cast<size_t>(Corners[static_cast<size_t>(3 * t + corner)])] == t) {
        kept.push_back(t);
        break;
      }
  return kept;
}

// Every kept triangle's unit plane normal stored at its corners' vertices, later triangles over
// earlier ones; vertices of no triangle get (0, 0, 0). Runs once for the base and once per
// morph target when the actor is built; playback blends the stored normals.
void TriangleNormals(const std::vector<int32_t>& Corners, const std::vector<int32_t>& Kept,
                     const TAffineVectorList& Positions, TAffineVectorList& Normals) {
  const std::vector<TAffineVector>& p = Positions.Data;
  std::vector<TAffineVector>& out = Normals.Data;
  out.assign(p.size(), TAffineVector{0, 0, 0});
  for (const int32_t t : Kept) {
    const auto c = [&](int corner) {
      return static_cast<size_t>(Corners[static_cast<size_t>(3 * t + corner)]);
    };
    out[c(0)] = out[c(1)] = out[c(2)] = CalcPlaneNormal(p[c(0)], p[c(1)], p[c(2)]);
  }
}

void AddMeshObject(TGLActor& Actor, const TMeshA& Mesh, const TMorphCol& Source,
                   TGLMaterialLibrary* Library) {
  const int32_t n = Count(Mesh.Points);
  auto* object = Actor.MeshObjects.Add<TMorphableMeshObject>();
  FillActorMeshObject(Mesh, *object, Library);
  const std::vector<int32_t> corners = object->ExtractTriangleIndices().Data;
  const std::vector<int32_t> kept = KeptNormalTriangles(corners, object->Vertices.Data.size());
  TriangleNormals(corners, kept, object->Vertices, object->Normals);

  // One target per frame of each animation of the collection, in order, so that the actor's
  // frame numbers match its animation ranges; a frame the mesh lacks (or a short one) shows the
  // base positions. Each target's normals come from every face group.
  const auto addTarget = [&](int32_t k, const TMFrame* frame) {
    TMeshMorphTarget* target = object->MorphTargets.Add("Frame" + std::to_string(k));
    std::vector<TAffineVector>& v = target->Vertices.Data;
    if (frame != nullptr && frame->size() >= static_cast<size_t>(n)) {
      v.assign(frame->begin(), frame->begin() + n);
    } else {
      v = object->Vertices.Data;
      if (frame != nullptr) std::copy(frame->begin(), frame->end(), v.begin());
    }
    TriangleNormals(corners, kept, target->Vertices, target->Normals);
  };
  for (size_t a = 0; a < Source.Anims.size(); ++a) {
    const TMAnim* anim = a < Mesh.MAnims.size() ? &Mesh.MAnims[a] : nullptr;
    const int32_t frames = TargetsOf(Source.Anims[a]);
    for (int32_t k = 0; k < frames; ++k) {
      const TMFrame* frame =
          anim != nullptr && ValidIndex(*anim, k) ? &(*anim)[static_cast<size_t>(k)] : nullptr;
      addTarget(k, frame);
    }
  }
  if (Source.Anims.empty()) addTarget(0, nullptr);
}

// The actor keeps a frame numbering valid for the collection's animations without meshes.
void AddPlaceholder(TGLActor& Actor, const TMorphCol& Source) {
  auto* object = Actor.MeshObjects.Add<TMorphableMeshObject>();
  object->Mode = momFaceGroups;
  object->Vertices.Add(TAffineVector{0, 0, 0});
  object->TexCoords.Add(TAffineVector{0, 0, 0});
  object->Normals.Add(TAffineVector{0, 0, 0});
  auto* group = object->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  group->Mode = fgmmTriangles;
  for (int corner = 0; corner < 3; ++corner) {
    group->VertexIndices.Add(0);
    group->NormalIndices.Add(0);
    group->TexCoordIndices.Add(0);
  }
  for (const TMorphAnim& a : Source.Anims)
    for (int32_t k = 0; k < TargetsOf(a); ++k)
      object->MorphTargets.Add("Frame" + std::to_string(k))->Vertices = object->Vertices;
  if (Source.Anims.empty()) object->MorphTargets.Add("Frame0")->Vertices = object->Vertices;
}

}  // namespace

TMorphActorStart MorphActorStartOf(const TMorphCols& Cols, int32_t Col) {
  const TMorphCol& c = Cols[static_cast<size_t>(Col)];
  TMorphActorStart s;
  const int32_t source = AnimSourceCol(Cols, Col);
  s.SourceCol = source >= 0 ? source : Col;
  s.ParentBone = c.ParentBone;
  s.ParentActor = c.ParentName.empty() ? -1 : IndexOfMorphCol(Cols, c.ParentName);
  // A proxy whose target is missing plays nothing: its defaults stand.
  if (c.IsProxy && s.SourceCol == Col) return s;
  if (const TMorphAnim* a = AnimOf(Cols[static_cast<size_t>(s.SourceCol)], c.SelAnim)) {
    s.Interval = a->Interval;
    s.Mode = a->Mode;
    s.Anim = c.SelAnim;
  }
  return s;
}

TActorAnimationMode MorphModeOrLoop(int32_t ModeIndex) {
  return ModeIndex >= aamNone && ModeIndex <= aamExternal
             ? static_cast<TActorAnimationMode>(ModeIndex)
             : aamLoop;
}

bool BuildMorphActor(const TMeshAs& Meshes, const TMorphCols& Cols, int32_t Col, int32_t Interval,
                     uint8_t Mode, TGLActor& Actor, TGLMaterialLibrary* Library) {
  if (!ValidIndex(Cols, Col)) return false;
  const int32_t c = AnimSourceCol(Cols, Col);
  if (c < 0) return false;
  const TMorphCol& source = Cols[static_cast<size_t>(c)];

  Actor.MeshObjects.Clear();
  bool anyLightmap = false;
  for (const TMeshA& mesh : Meshes) {
    if (!mesh.Visible || !mesh.VertexAnim || mesh.MeshType == mtProxy || mesh.Points.empty())
      continue;
    if (IndexOfMorphCol(Cols, mesh.MorphName) != c) continue;
    AddMeshObject(Actor, mesh, source, Library);
    anyLightmap = anyLightmap || !mesh.Textr1[1].empty();
  }
  if (Actor.MeshObjects.Empty()) AddPlaceholder(Actor, source);
  // The lightmap materials are those of the model's library.
  Actor.LightmapLibrary = anyLightmap ? Library : nullptr;

  // One actor animation per collection animation over its targets: an animation without frames
  // still owns its one target, so the next one starts after it.
  Actor.SetReference(aarMorph);
  Actor.Animations.Clear();
  int32_t start = 0;
  for (const TMorphAnim& a : source.Anims) {
    TActorAnimation* animation = Actor.Animations.Add(a.Name);
    animation->Reference = aarMorph;
    animation->SetStartFrame(start);
    animation->SetEndFrame(std::max(start + a.FramesCount - 1, start));
    start += TargetsOf(a);
  }
  if (source.Anims.empty()) {
    TActorAnimation* animation = Actor.Animations.Add("Main");
    animation->Reference = aarMorph;
    animation->SetStartFrame(0);
    animation->SetEndFrame(0);
  }
  Actor.FrameInterpolation = afpLinear;
  Actor.SetAnimationMode(MorphModeOrLoop(Mode));
  Actor.Interval = Interval;
  Actor.SwitchToAnimation(std::string("Main"));
  Actor.StructureChanged();
  return true;
}

namespace {

// The bones of one collection blended between frame FrameA of animation A and FrameB of B.
struct TBoneBlender {
  const TMorphCol& Col;
  const TMorphAnim& A;
  const TMorphAnim& B;
  int32_t FrameA;
  int32_t FrameB;
  float T;

  // Bones that can have a blend: below this.
  size_t Tracks() const { return std::min(A.Bones.size(), B.Bones.size()); }
  // False when the bone or a frame is out of its track.
  bool Blend(int32_t Bone, TMatrix& Out) const {
    if (Bone < 0 || static_cast<size_t>(Bone) >= Tracks()) return false;
    const TMorphBone& ta = A.Bones[static_cast<size_t>(Bone)];
    const TMorphBone& tb = B.Bones[static_cast<size_t>(Bone)];
    if (!ValidIndex(ta, FrameA) || !ValidIndex(tb, FrameB)) return false;
    InterpolateMatrix(ta[static_cast<size_t>(FrameA)], tb[static_cast<size_t>(FrameB)], Out, T);
    return true;
  }
  int32_t ParentOf(int32_t Bone) const {
    return ValidIndex(Col.BonesNames, Bone) ? Col.BonesNames[static_cast<size_t>(Bone)].ParentIndex
                                            : -1;
  }
  // A parent cycle cannot run away: no chain is longer than the bone list.
  int32_t ChainLimit() const { return std::max({Col.BonesCount, Count(A.Bones), Count(B.Bones)}); }
};

}  // namespace

void BoneWorldMatrixAt(const TMorphCols& Cols, int32_t Bone, int32_t Col, int32_t AnimA,
                       int32_t FrameA, int32_t AnimB, int32_t FrameB, float T, TMatrix& M) {
  M = IdentityHmgMatrix;
  if (!ValidIndex(Cols, Col)) return;
  const TMorphCol& col = Cols[static_cast<size_t>(Col)];
  const TMorphAnim* a = AnimOf(col, AnimA);
  const TMorphAnim* b = AnimOf(col, AnimB);
  if (a == nullptr || b == nullptr) return;
  const TBoneBlender blender{col, *a, *b, FrameA, FrameB, T};
  // The bone's blend, then its ancestors' while each has one.
  TMatrix local;
  if (!blender.Blend(Bone, local)) return;
  M = local;
  const int32_t limit = blender.ChainLimit();
  int32_t bone = blender.ParentOf(Bone);
  for (int32_t step = 0; bone >= 0 && step < limit; ++step) {
    if (!blender.Blend(bone, local)) break;
    M = MatrixMultiply(M, local);
    bone = blender.ParentOf(bone);
  }
}

bool UpdateMorphActorTags(const TMorphCols& Cols, const TMorphActorAs& Actors, TMorphCamera* Camera,
                          int32_t PositionActor, int32_t FocusActor) {
  // The animation of the actor whose range holds the frame; null when none.
  const auto animationAt = [](const TGLActor& actor, int32_t frame) -> const TActorAnimation* {
    for (const auto& a : actor.Animations)
      if (frame >= a->StartFrame() && frame <= a->EndFrame()) return a.get();
    return nullptr;
  };
  for (const TMorphActorA& rec : Actors) {
    if (!ValidIndex(Actors, rec.ParentActor) || !ValidIndex(Actors, rec.TimingActor) ||
        rec.Node == nullptr)
      continue;
    const TGLActor* timing = Actors[static_cast<size_t>(rec.TimingActor)].Actor;
    if (timing == nullptr) continue;
    const int32_t c = timing->CurrentFrame();
    const int32_t n = timing->NextFrameIndex();
    const float t = timing->CurrentFrameDelta();
    if (timing->Animations.Empty()) {
      Beep();
      return false;
    }
    const TActorAnimation* a = animationAt(*timing, c);
    const TActorAnimation* b = a != nullptr ? animationAt(*timing, n) : nullptr;
    if (a == nullptr || b == nullptr) {
      Beep();
      return false;
    }
    TMatrix M;
    BoneWorldMatrixAt(Cols, rec.ParentBone, Actors[static_cast<size_t>(rec.ParentActor)].SourceCol,
                      a->Index(), c - a->StartFrame(), b->Index(), n - b->StartFrame(), t, M);
    rec.Node->SetLocalMatrix(M);
  }
  if (Camera == nullptr) return true;
  if (ValidIndex(Actors, PositionActor)) {
    if (const TMorphActorNode* node = Actors[static_cast<size_t>(PositionActor)].Node)
      Camera->SetPosition(node->PlacedPosition());
  }
  if (Camera->HasTarget() && ValidIndex(Actors, FocusActor)) {
    if (const TMorphActorNode* node = Actors[static_cast<size_t>(FocusActor)].Node)
      Camera->SetTargetPosition(node->WorldPosition());
  }
  return true;
}

bool ProgressMorphActor(TGLActor& Actor, double DeltaTime) {
  if (Actor.MeshObjects.Empty()) return false;
  return ProgressActorPose(Actor, DeltaTime);
}

void PlayMorphActorAnimation(TGLActor& Actor, int32_t Anim, TActorAnimationMode Mode,
                             int32_t Interval) {
  Actor.SwitchToAnimation(Anim, false);
  Actor.SetAnimationMode(Mode);
  Actor.Interval = Interval;
  Actor.ApplyCurrentPose();
  Actor.GeometryChanged();
}
