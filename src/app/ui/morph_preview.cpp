/*
 * Builds one scene actor per morph collection and steps them all by the frame clock. Create fills
 * FActors, and a non-empty FActors is what counts as active, so a second Create fails until Free
 * has cleared it. Later calls reach an actor through ActorObject, which turns a bad index into
 * null. Step first plays every actor on, then places the actors and the camera.
 */
#include "app/ui/morph_preview.h"

#include <string>
#include <vector>

#include "engine/checked_index.h"
#include "engine/render/camera.h"
#include "morph/morph_records.h"
#include "morph/scenario_player.h"

void TMorphSceneCamera::SetPosition(const TAffineVector& P) {
  FCamera.Position = P;
}

bool TMorphSceneCamera::HasTarget() const {
  return FCamera.TargetObject() != nullptr;
}

void TMorphSceneCamera::SetTargetPosition(const TAffineVector& P) {
  if (TGLBaseSceneObject* Target = FCamera.TargetObject()) Target->Position = P;
}

TMorphPreview::TMorphPreview(TGLBaseSceneObject* Root) : FRoot(Root) {
  if (FRoot == nullptr) {
    FOwnRoot = std::make_unique<TGLDummyCube>();
    FRoot = FOwnRoot.get();
  }
  // Free asks this token before it touches FRoot, since a root passed in belongs to the scene and
  // can be destroyed first.
  FRootAlive = FRoot->LifeToken();
}

TMorphPreview::~TMorphPreview() {
  // The scene may outlive this object: its actors must not call back into it.
  Free();
}

namespace {

// True when Ancestor is Node or one of its parents.
bool IsAncestorOrSelf(const TGLBaseSceneObject* Ancestor, const TGLBaseSceneObject* Node) {
  for (; Node != nullptr; Node = Node->Parent())
    if (Node == Ancestor) return true;
  return false;
}

}  // namespace

bool TMorphPreview::Create(TMeshAs& Meshes, TMorphCols& Cols, TGLMaterialLibrary* Library,
                           bool ForScenario) {
  if (Active() || Cols.empty()) return false;
  CheckMeshVertexAnims(Meshes, Cols);
  CheckMorphColBones(Cols);
  const int32_t Count = static_cast<int32_t>(Cols.size());
  FActors.assign(Cols.size(), TMorphActorA());
  std::vector<TMorphPreviewActor*> Objects;
  // All actors are made before any is hung, because a parent may have the higher index: collection
  // 0 can name collection 2 as its parent.
  for (int32_t i = 0; i < Count; ++i) {
    auto* Actor = FRoot->AddNewChild<TMorphPreviewActor>();
    Actor->Name = "MorphActor" + std::to_string(i);
    Actor->Interval = 100;
    Actor->MaterialLibrary = Library;
    Actor->OverlaySkeleton = false;
    Actor->Tag = i;
    Actor->Pickable = false;
    Objects.push_back(Actor);
    FActors[static_cast<size_t>(i)].Actor = Actor;
    FActors[static_cast<size_t>(i)].Node = Actor;
  }
  for (int32_t i = 0; i < Count; ++i) {
    TMorphActorA& R = FActors[static_cast<size_t>(i)];
    TMorphPreviewActor* Actor = Objects[static_cast<size_t>(i)];
    const TMorphActorStart S = MorphActorStartOf(Cols, i);
    R.SourceCol = S.SourceCol;
    R.ParentBone = S.ParentBone;
    int32_t V = S.ParentActor;
    // A collection that is its own ancestor would make a loop in the scene: it hangs on the
    // root instead.
    if (V >= 0 && !IsAncestorOrSelf(Actor, Objects[static_cast<size_t>(V)])) {
      Actor->MoveTo(Objects[static_cast<size_t>(V)]);
    } else {
      // With 0 under 1 and 1 under 0, actor 0 is moved under 1 first; for i = 1 the walk up from
      // actor 0 then meets actor 1, so actor 1 stays on the root.
      V = -1;
    }
    // The records take the corrected V, not S.ParentActor, so they agree with the scene tree.
    R.ParentActor = V;
    R.TimingActor = V;
    BuildMorphActor(Meshes, Cols, i, S.Interval, S.Mode, *Actor, Library);
    PlayMorphActorAnimation(*Actor, S.Anim, MorphModeOrLoop(S.Mode), S.Interval);
    BreakMorphBoneCycles(Cols[static_cast<size_t>(i)]);
    ResolveMorphBoneParents(Cols, i);
  }
  // Without a scenario no handler is set, so a plain preview emits no ActorEndFrame.
  if (ForScenario) {
    for (int32_t i = 0; i < Count; ++i)
      Objects[static_cast<size_t>(i)]->OnEndFrameReached = [this, i](TGLActor&) {
        emit ActorEndFrame(i);
      };
  }
  FForScenario = ForScenario;
  FFreeRequested = false;
  return true;
}

void TMorphPreview::Free() {
  // The records go before the actors, so none is left pointing at a deleted one.
  FActors.clear();
  // The scene may already be gone when the window closes.
  if (FRootAlive && *FRootAlive) FRoot->DeleteChildren();
  FForScenario = false;
  FFreeRequested = false;
}

TMorphPreviewActor* TMorphPreview::ActorObject(int32_t Actor) const {
  if (!ValidIndex(FActors, Actor)) return nullptr;
  // The cast holds because Create puts only TMorphPreviewActor objects into the records.
  return static_cast<TMorphPreviewActor*>(FActors[static_cast<size_t>(Actor)].Actor);
}

bool TMorphPreview::PlayAnimation(int32_t Actor, int32_t Anim, TActorAnimationMode Mode,
                                  int32_t Interval) {
  TMorphPreviewActor* A = ActorObject(Actor);
  if (A == nullptr) return false;
  PlayMorphActorAnimation(*A, Anim, Mode, Interval);
  return true;
}

void TMorphPreview::SetActorMode(int32_t Actor, TActorAnimationMode Mode) {
  if (TMorphPreviewActor* A = ActorObject(Actor)) A->SetAnimationMode(Mode);
}

void TMorphPreview::SetActorInterval(int32_t Actor, int32_t Interval) {
  if (TMorphPreviewActor* A = ActorObject(Actor)) A->Interval = Interval;
}

bool TMorphPreview::Step(const TMorphCols& Cols, double DeltaTime, TMorphCamera* Camera,
                         const TScenarioPlayer* Leader) {
  if (!Active()) return false;
  // ProgressMorphActor stands on the left of the || below so that it runs for each actor; the
  // other way round, the actors after the first moving one would stand still.
  bool Moved = false;
  // By index: an end-frame event may switch another actor's animation, never free the actors.
  for (size_t i = 0; i < FActors.size(); ++i)
    if (TGLActor* A = FActors[i].Actor) Moved = ProgressMorphActor(*A, DeltaTime) || Moved;
  UpdateMorphActorTags(Cols, FActors, Camera, Leader ? Leader->PositionActor() : -1,
                       Leader ? Leader->FocusActor() : -1);
  // With a camera the step counts as movement even if no animation advanced.
  return Moved || Camera != nullptr;
}
