#pragma once

// The morph preview's actors in the scene: one actor per morph collection under a root object of
// their own, each hung under its parent collection's actor, played by the frame clock and placed
// on its parent's bone every frame. The morph page's Play and Stop all and the scenario playback
// start, steer and free them through this class; the main window locks itself around them.

#include <QObject>
#include <cstdint>
#include <memory>

#include "app/ui/viewport_objects.h"
#include "morph/morph_actor.h"

class TGLCamera;
class TGLMaterialLibrary;
class TScenarioPlayer;

// A preview actor: drawn in every view but the stored one, placed by the matrix of its parent's
// bone.
class TMorphPreviewActor : public TGLActorInVis, public TMorphActorNode {
 public:
  TMatrix Placement = IdentityHmgMatrix;
  TMatrix LocalMatrix() const override { return Placement; }
  void SetLocalMatrix(const TMatrix& M) override { Placement = M; }
  TAffineVector PlacedPosition() const override {
    return {Placement[3][0], Placement[3][1], Placement[3][2]};
  }
  TAffineVector WorldPosition() const override { return AbsolutePosition(); }
};

// The main camera, and its target object when it has one, as the actors move them.
class TMorphSceneCamera : public TMorphCamera {
 public:
  explicit TMorphSceneCamera(TGLCamera& Camera) : FCamera(Camera) {}
  void SetPosition(const TAffineVector& P) override;
  bool HasTarget() const override;
  void SetTargetPosition(const TAffineVector& P) override;

 private:
  TGLCamera& FCamera;
};

class TMorphPreview : public QObject {
  Q_OBJECT
 public:
  // The actors hang under Root (absent without viewports: then the actors live here, unseen).
  explicit TMorphPreview(TGLBaseSceneObject* Root);
  ~TMorphPreview();
  TMorphPreview(const TMorphPreview&) = delete;
  TMorphPreview& operator=(const TMorphPreview&) = delete;

  // The actors exist (the animation mode of the morph page).
  bool Active() const { return !FActors.empty(); }
  // They were made for a scenario.
  bool ScenarioPlaying() const { return Active() && FForScenario; }

  // One actor per collection, index i for collection i, each playing its remembered animation
  // in its mode and interval. The model's vertex animations and bone lists are repaired first.
  // False (nothing made) when there is no collection or the actors exist already.
  bool Create(TMeshAs& Meshes, TMorphCols& Cols, TGLMaterialLibrary* Library, bool ForScenario);
  // Frees every actor and what hangs on them; the free request is dropped.
  void Free();

  // Switches actor Actor to animation Anim (its index in the collection the actor plays) without
  // blending, in Mode at Interval ms; false for an actor index
  // outside the actors or a slot without an actor.
  bool PlayAnimation(int32_t Actor, int32_t Anim, TActorAnimationMode Mode, int32_t Interval);
  // The live mode or interval of one actor (ignored outside the actors).
  void SetActorMode(int32_t Actor, TActorAnimationMode Mode);
  void SetActorInterval(int32_t Actor, int32_t Interval);
  const TMorphActorAs& Actors() const { return FActors; }
  // The engine actor of slot Actor; null outside the actors.
  TMorphPreviewActor* ActorObject(int32_t Actor) const;

  // Asks for the actors to be freed at the next tick of the deferred-update timer.
  void RequestFree() { FFreeRequested = true; }
  bool FreeRequested() const { return FFreeRequested; }

  // One step of the frame clock: the actors play on and take their places on their parents'
  // bones (Cols: the collections they were made from); the camera (when given) follows the
  // actors Leader names as they are after the actors' end-frame events of this step (none
  // without Leader). True when something moved.
  bool Step(const TMorphCols& Cols, double DeltaTime, TMorphCamera* Camera,
            const TScenarioPlayer* Leader = nullptr);

 signals:
  // While a scenario plays: actor Actor's animation reached its end frame, sent from within the
  // frame step. A receiver may switch animations and modes, and ask for the actors to be freed
  // (RequestFree), never free them itself.
  void ActorEndFrame(int32_t Actor);

 private:
  TGLBaseSceneObject* FRoot;
  // Root's own stand-in without viewports.
  std::unique_ptr<TGLDummyCube> FOwnRoot;
  std::shared_ptr<TGLBaseSceneObject* const> FRootAlive;
  TMorphActorAs FActors;
  bool FForScenario = false;
  bool FFreeRequested = false;
};
