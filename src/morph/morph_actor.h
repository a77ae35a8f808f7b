#pragma once

// The preview actors that play the morph animation: one engine actor per morph collection,
// filled with morph targets made from its member meshes' vertex animations; each actor that
// has a parent collection hangs on its parent's bone (tag) for the current moment of the
// parent's animation, and the camera may follow the actors while a scenario plays.
//
// The actors are the engine's data half (TGLActor); where an actor sits in the scene and the
// camera are reached through the two small interfaces below, so that all of this runs
// headless.

#include <cstdint>
#include <vector>

#include "engine/actor.h"
#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

class TGLMaterialLibrary;

// A preview actor's node in the scene.
class TMorphActorNode {
 public:
  virtual ~TMorphActorNode() = default;
  // The actor's local matrix under its parent's actor (its place on the parent's bone).
  virtual void SetLocalMatrix(const TMatrix& M) = 0;
  // Its position under its parent, and in the world.
  virtual TAffineVector PlacedPosition() const = 0;
  virtual TAffineVector WorldPosition() const = 0;
};

// The camera that follows the actors.
class TMorphCamera {
 public:
  virtual ~TMorphCamera() = default;
  virtual void SetPosition(const TAffineVector& P) = 0;
  virtual bool HasTarget() const = 0;
  virtual void SetTargetPosition(const TAffineVector& P) = 0;
};

// One preview actor; index i of the array belongs to collection i.
struct TMorphActorA {
  // None in a slot without an actor.
  TGLActor* Actor = nullptr;
  TMorphActorNode* Node = nullptr;
  // The collection whose animations the actor plays: a proxy's target when found, else its own.
  int32_t SourceCol = -1;
  // The actor of the parent collection, -1 for none.
  int32_t ParentActor = -1;
  // The actor whose current frame places this one on its bone (the parent's).
  int32_t TimingActor = -1;
  // The parent collection's bone this actor hangs on.
  int32_t ParentBone = 0;
};
using TMorphActorAs = std::vector<TMorphActorA>;

// How a collection's actor starts: its record fields and the animation, mode and interval it
// plays first.
struct TMorphActorStart {
  int32_t SourceCol = -1;
  int32_t ParentBone = 0;
  int32_t ParentActor = -1;
  int32_t Anim = 0;
  uint8_t Mode = maLoop;
  int32_t Interval = 100;
};
// The start of collection Col's actor (Col must be a valid index): the proxy's target's
// animation settings for a proxy whose target exists, else its own; loop at 100 ms on the
// first animation when the remembered animation is not one of them.
TMorphActorStart MorphActorStartOf(const TMorphCols& Cols, int32_t Col);

// The actor's mode for an index of the mode list: the index when it names a mode, else loop.
TActorAnimationMode MorphModeOrLoop(int32_t ModeIndex);

// Fills Actor for collection Col: one morphable mesh object per visible, animated, non-proxy
// member mesh with points (a placeholder of one vertex when there is none), morph targets
// "Frame0", "Frame1", ... per animation, and one actor animation per collection animation
// ("Main" when it has none) over its targets; linear interpolation, the given mode and
// interval. Meshes with a second texture layer get their lightmap coordinates and the lightmap
// material index from Library. False, the actor untouched, for an invalid index or a proxy
// whose target is missing.
bool BuildMorphActor(const TMeshAs& Meshes, const TMorphCols& Cols, int32_t Col, int32_t Interval,
                     uint8_t Mode, TGLActor& Actor, TGLMaterialLibrary* Library = nullptr);

// The bone's matrix blended between frame FrameA of animation AnimA and frame FrameB of AnimB
// (T = 0 gives the first), composed with its ancestors' blends (the bone's own first). Identity
// when the bone or a frame is not in its animation's track; an ancestor out of range ends the
// chain. Follows at most as many parents as the collection has bones.
void BoneWorldMatrixAt(const TMorphCols& Cols, int32_t Bone, int32_t Col, int32_t AnimA,
                       int32_t FrameA, int32_t AnimB, int32_t FrameB, float T, TMatrix& M);

// Once per frame: every actor with a parent takes as its local matrix its parent bone's blended
// world matrix at the parent's (timing actor's) current moment. When a timing actor has no
// animation holding its current or next frame: a beep, and the rest of this frame's update
// (further actors, the camera) is skipped; false then. With a camera, it moves to the position
// of actor PositionActor and its target to that of FocusActor (each when a valid index).
// Allocates nothing.
bool UpdateMorphActorTags(const TMorphCols& Cols, const TMorphActorAs& Actors, TMorphCamera* Camera,
                          int32_t PositionActor, int32_t FocusActor);

// One step of the frame clock for a playing actor: the clock advances by DeltaTime seconds and
// the blended morph pose is written into the mesh objects in place. True when the pose moved.
bool ProgressMorphActor(TGLActor& Actor, double DeltaTime);

// Switches the actor to animation Anim without blending and plays it in Mode at Interval ms.
void PlayMorphActorAnimation(TGLActor& Actor, int32_t Anim, TActorAnimationMode Mode,
                             int32_t Interval);
