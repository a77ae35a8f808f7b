#include "morph/morph_actor.h"

#include <algorithm>
#include <string>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "model/actor_mesh_lists.h"
#include "morph/morph_records.h"

namespace {

int32_t Count(size_t N) {
  return static_cast<int32_t>(N);
}

const TMorphAnim* AnimOf(const TMorphCol& Col, int32_t Anim) {
  return Anim >= 0 && Anim < Count(Col.Anims.size()) ? &Col.Anims[static_cast<size_t>(Anim)]
                                                     : nullptr;
}

// The collection whose animations Col plays; -1 for a proxy whose target is missing.
int32_t SourceColOf(const TMorphCols& Cols, int32_t Col) {
  const TMorphCol& c = Cols[static_cast<size_t>(Col)];
  return c.IsProxy ? IndexOfMorphCol(Cols, c.ProxyName) : Col;
}

// Targets an animation gives: its frames, at least one.
int32_t TargetsOf(const TMorphAnim& A) {
  return std::max(A.FramesCount, 1);
}

// Every triangle's plane normal stored at its corners' vertices (the last triangle at a vertex
// wins). Corners: the vertex indices of all face groups, three per triangle, all within the
// positions (FillActorMeshObject leaves out the others).
void TriangleNormals(const std::vector<int32_t>& Corners, const TAffineVectorList& Positions,
                     TAffineVectorList& Normals) {
  Normals.Data.assign(Positions.Data.size(), TAffineVector{0, 0, 0});
  const TAffineVector* p = Positions.Data.data();
  TAffineVector* out = Normals.Data.data();
  for (size_t k = 0; k + 2 < Corners.size(); k += 3) {
    const int32_t a = Corners[k], b = Corners[k + 1], c = Corners[k + 2];
    out[a] = out[b] = out[c] = CalcPlaneNormal(p[a], p[b], p[c]);
  }
}

void AddMeshObject(TGLActor& Actor, const TMeshA& Mesh, const TMorphCol& Source,
                   TGLMaterialLibrary* Library) {
  const int32_t n = Count(Mesh.Points.size());
  auto* object = Actor.MeshObjects.Add<TMorphableMeshObject>();
  FillActorMeshObject(Mesh, *object, Library);
  const std::vector<int32_t> corners = object->ExtractTriangleIndices().Data;
  TriangleNormals(corners, object->Vertices, object->Normals);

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
    TriangleNormals(corners, target->Vertices, target->Normals);
  };
  for (size_t a = 0; a < Source.Anims.size(); ++a) {
    const TMAnim* anim = a < Mesh.MAnims.size() ? &Mesh.MAnims[a] : nullptr;
    const int32_t frames = TargetsOf(Source.Anims[a]);
    for (int32_t k = 0; k < frames; ++k) {
      const TMFrame* frame =
          anim != nullptr && k < Count(anim->size()) ? &(*anim)[static_cast<size_t>(k)] : nullptr;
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
  s.SourceCol = Col;
  if (c.IsProxy) {
    const int32_t target = IndexOfMorphCol(Cols, c.ProxyName);
    if (target >= 0) s.SourceCol = target;
  }
  s.SelAnim = std::max(c.SelAnim, 0);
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
  if (Col < 0 || Col >= Count(Cols.size())) return false;
  const int32_t c = SourceColOf(Cols, Col);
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
  Actor.SetAnimationMode(MorphModeOrLoop(Mode <= maExternal ? Mode : -1));
  Actor.Interval = Interval;
  Actor.SwitchToAnimation(std::string("Main"));
  Actor.StructureChanged();
  return true;
}

void BoneWorldMatrixAt(const TMorphCols& Cols, int32_t Bone, int32_t Col, int32_t AnimA,
                       int32_t FrameA, int32_t AnimB, int32_t FrameB, float T, TMatrix& M) {
  M = IdentityHmgMatrix;
  if (Col < 0 || Col >= Count(Cols.size())) return;
  const TMorphCol& col = Cols[static_cast<size_t>(Col)];
  const TMorphAnim* a = AnimOf(col, AnimA);
  const TMorphAnim* b = AnimOf(col, AnimB);
  if (a == nullptr || b == nullptr) return;
  // The blend of one bone; false when the bone or a frame is out of its track.
  const auto blend = [&](int32_t bone, TMatrix& out) {
    if (bone < 0 || bone >= Count(a->Bones.size()) || bone >= Count(b->Bones.size())) return false;
    const TMorphBone& ta = a->Bones[static_cast<size_t>(bone)];
    const TMorphBone& tb = b->Bones[static_cast<size_t>(bone)];
    if (FrameA < 0 || FrameA >= Count(ta.size()) || FrameB < 0 || FrameB >= Count(tb.size()))
      return false;
    InterpolateMatrix(ta[static_cast<size_t>(FrameA)], tb[static_cast<size_t>(FrameB)], out, T);
    return true;
  };
  const auto parentOf = [&](int32_t bone) {
    return bone < Count(col.BonesNames.size())
               ? col.BonesNames[static_cast<size_t>(bone)].ParentIndex
               : -1;
  };
  TMatrix local;
  if (!blend(Bone, local)) return;
  M = local;
  // A parent cycle cannot run away: no chain is longer than the bone list.
  const int32_t limit = std::max({col.BonesCount, Count(a->Bones.size()), Count(b->Bones.size())});
  int32_t bone = parentOf(Bone);
  for (int32_t step = 0; bone >= 0 && step < limit; ++step) {
    if (!blend(bone, local)) break;
    M = MatrixMultiply(M, local);
    bone = parentOf(bone);
  }
}

bool UpdateMorphActorTags(const TMorphCols& Cols, const TMorphActorAs& Actors, TMorphCamera* Camera,
                          int32_t PositionActor, int32_t FocusActor) {
  const int32_t count = Count(Actors.size());
  // The animation of the actor whose range holds the frame; null when none.
  const auto animationAt = [](const TGLActor& actor, int32_t frame) -> const TActorAnimation* {
    for (const auto& a : actor.Animations)
      if (frame >= a->StartFrame() && frame <= a->EndFrame()) return a.get();
    return nullptr;
  };
  for (const TMorphActorA& rec : Actors) {
    if (rec.ParentActor < 0 || rec.TimingActor < 0) continue;
    if (rec.ParentActor >= count || rec.TimingActor >= count || rec.Node == nullptr) continue;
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
    const int32_t m = Actors[static_cast<size_t>(rec.ParentActor)].SourceCol;
    TMatrix M = IdentityHmgMatrix;
    const int32_t ia = a->Index(), ib = b->Index();
    if (m >= 0 && m < Count(Cols.size()) && ia < Count(Cols[static_cast<size_t>(m)].Anims.size()) &&
        ib < Count(Cols[static_cast<size_t>(m)].Anims.size()))
      BoneWorldMatrixAt(Cols, rec.ParentBone, m, ia, c - a->StartFrame(), ib, n - b->StartFrame(),
                        t, M);
    rec.Node->SetLocalMatrix(M);
  }
  if (Camera == nullptr) return true;
  if (PositionActor >= 0 && PositionActor < count) {
    if (const TMorphActorNode* node = Actors[static_cast<size_t>(PositionActor)].Node)
      Camera->SetPosition(node->PlacedPosition());
  }
  if (Camera->HasTarget() && FocusActor >= 0 && FocusActor < count) {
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
