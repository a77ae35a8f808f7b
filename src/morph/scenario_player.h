#pragma once

// Scenario playback: the scenes of one scenario played in turn by the morph preview actors (one
// actor per collection, actor i playing collection i). A scene switches its main entry's actor
// and its parts' actors to their animations; the next scene starts when the main entry's actor,
// or the actor of a part marked "Break on end frame", reaches the end frame of its animation.
// After the last scene or on a failure the actors are freed on the next timer tick (never inside
// the end-frame event that ended the scenario); "Stop" frees them at once. Play keeps where the
// camera was, for the stage to put it back when the actors are freed.
//
// The player only sequences: it reaches the actors and the camera through TScenarioStage,
// which the main window implements over the preview actors and a test implements with fakes.

#include <cstdint>
#include <string>

#include "engine/vector_types.h"
#include "model/model_records_ext.h"

class TEditorHost;

// The camera's place as Play saw it.
struct TScenarioCamera {
  TAffineVector Position{};
  TAffineVector Target{};
  bool HasTarget = false;
};

// What playback needs of the preview actors and the camera.
class TScenarioStage {
 public:
  virtual ~TScenarioStage() = default;

  // The preview actors exist (for the morph page's preview or for a scenario).
  virtual bool ActorsExist() const = 0;
  // Creates the actors for a scenario: their end-frame events reach the player, the page locks.
  virtual void CreateScenarioActors() = 0;
  // Frees the actors at once (a button press, never an end-frame event) and unlocks the page.
  virtual void FreeScenarioActors() = 0;
  // Asks the deferred-update timer to free the actors on its next tick.
  virtual void RequestFreeActors() = 0;

  // Actor slots: one per collection; a slot may hold no actor.
  virtual int32_t ActorCount() const = 0;
  virtual bool HasActor(int32_t Actor) const = 0;
  // The range the actor plays now.
  virtual int32_t StartFrame(int32_t Actor) const = 0;
  virtual int32_t EndFrame(int32_t Actor) const = 0;
  virtual void SetInterval(int32_t Actor, int32_t Interval) = 0;
  // One of maNone .. maExternal.
  virtual void SetAnimationMode(int32_t Actor, uint8_t Mode) = 0;
  // Plays the actor's animation of that name (ASCII case-insensitive) from its start; with
  // Smooth it blends into it.
  virtual void SwitchToAnimation(int32_t Actor, const std::string& Name, bool Smooth) = 0;
  // No actor reports its end frame any more.
  virtual void ClearEndFrameEvents() = 0;

  virtual TScenarioCamera Camera() const = 0;
};

// How one scenario step ended.
enum class TScenarioStep : uint8_t {
  Ignored,   // the event did not end the current scene (or no actor exists)
  Advanced,  // the next scene started
  Stopped,   // the last scene ended: the actors are freed on the next tick
  Failed     // a scene could not start: the user is told, the actors are freed on the next tick
};

class TScenarioPlayer {
 public:
  // "Play" pressed with Scenario selected in the list (-1: none). Starts the scenario when no
  // actors exist; stops the playing one (or the morph page's preview) when they do.
  void Play(const TSceneBs& Scenarios, const TMorphCols& Cols, TScenarioStage& Stage,
            TEditorHost& Host, int32_t Scenario);

  // The scenario step: Sender is the actor whose end frame was reached (FromEvent) or -1 with
  // FromEvent false for the first scene.
  TScenarioStep SwithToNextScenarioScene(const TSceneBs& Scenarios, const TMorphCols& Cols,
                                         TScenarioStage& Stage, TEditorHost& Host, int32_t Sender,
                                         bool FromEvent);

  // "Beep" on the page: a beep at every scene start.
  bool BeepOnScene = false;

  int32_t PlayingScenario() const { return FPlaying; }
  int32_t CurrentScene() const { return FCurrent; }
  // The actors the camera's position and target follow while "Move camera" is on; -1: the
  // camera keeps its place.
  int32_t PositionActor() const { return FPositionActor; }
  int32_t FocusActor() const { return FFocusActor; }
  // Where the camera was when the scenario started.
  const TScenarioCamera& SavedCamera() const { return FSaved; }

 private:
  TScenarioStep Advance(const TSceneBs& Scenarios, const TMorphCols& Cols, TScenarioStage& Stage,
                        TEditorHost& Host, int32_t Trigger);
  TScenarioStep Stop(TScenarioStage& Stage, int32_t Trigger);
  TScenarioStep Fail(TScenarioStage& Stage, TEditorHost& Host, int32_t Trigger);

  int32_t FPlaying = -1;
  int32_t FCurrent = -1;
  int32_t FPositionActor = -1;
  int32_t FFocusActor = -1;
  TScenarioCamera FSaved;
};
