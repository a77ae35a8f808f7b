#include "morph/scenario_player.h"

#include "engine/checked_index.h"
#include "model/editor_host.h"
#include "morph/morph_records.h"

namespace {

// The animations entry Entry plays: a proxy plays those of the collection it names. Null when
// the collection, the proxy's collection or the animation is missing; Col gets the collection
// (and so the actor) index.
const TMorphAnim* ScenarioEntryAnim(const TMorphCols& Cols, const TSCColAnim& Entry, int32_t& Col) {
  Col = IndexOfMorphCol(Cols, Entry.ColName);
  if (!ValidIndex(Cols, Col)) return nullptr;
  const int32_t Source = AnimSourceCol(Cols, Col);
  if (!ValidIndex(Cols, Source)) return nullptr;
  const TMorphAnims& Anims = Cols[static_cast<size_t>(Source)].Anims;
  const int32_t Anim = IndexOfMorphAnim(Anims, Entry.AnimName);
  if (!ValidIndex(Anims, Anim)) return nullptr;
  return &Anims[static_cast<size_t>(Anim)];
}

bool PlayableMode(uint8_t Mode) {
  return Mode >= maPlayOnce && Mode <= maLoopBackward;
}

// The animation's interval and mode (Fallback for none or external, with a beep), then the
// switch, then play once or loop as the entry asks.
void StartScenarioEntry(TScenarioStage& Stage, TEditorHost& Host, const TSCColAnim& Entry,
                        int32_t Actor, const TMorphAnim& Anim, uint8_t Fallback, bool Smooth) {
  Stage.SetInterval(Actor, Anim.Interval);
  uint8_t Mode = Anim.Mode;
  if (!PlayableMode(Mode)) {
    Host.Beep();
    Mode = Fallback;
  }
  Stage.SetAnimationMode(Actor, Mode);
  Stage.SwitchToAnimation(Actor, Entry.AnimName, Smooth);
  Stage.SetAnimationMode(Actor, Entry.PlayOnce ? maPlayOnce : maLoop);
}

}  // namespace

void TScenarioPlayer::Play(const TSceneBs& Scenarios, const TMorphCols& Cols, TScenarioStage& Stage,
                           TEditorHost& Host, int32_t Scenario) {
  FPlaying = Scenario;
  // Pressed while playing, or with no scenario chosen: stop. The camera goes back to where the
  // scenario's Play found it, so the place is not saved again here.
  if (FPlaying == -1 || Stage.ActorsExist()) {
    if (Stage.ActorsExist()) Stage.FreeScenarioActors();
    return;
  }
  FSaved = Stage.Camera();
  FCurrent = -1;
  // A playback follows only the actors its own scenes name.
  FPositionActor = -1;
  FFocusActor = -1;
  Stage.CreateScenarioActors();
  SwithToNextScenarioScene(Scenarios, Cols, Stage, Host, -1, false);
}

TScenarioStep TScenarioPlayer::SwithToNextScenarioScene(const TSceneBs& Scenarios,
                                                        const TMorphCols& Cols,
                                                        TScenarioStage& Stage, TEditorHost& Host,
                                                        int32_t Sender, bool FromEvent) {
  const int32_t Count = Stage.ActorCount();
  for (int32_t i = 0; i < Count; ++i) {
    if (!Stage.HasActor(i) || (FromEvent && i != Sender)) continue;
    if (!ValidIndex(Scenarios, FPlaying)) return Fail(Stage, Host, i);
    const TSceneBItems& Scenes = Scenarios[static_cast<size_t>(FPlaying)].Scenes;
    if (FCurrent < -1 || FCurrent >= static_cast<int32_t>(Scenes.size()))
      return Fail(Stage, Host, i);
    if (FCurrent == -1) return Advance(Scenarios, Cols, Stage, Host, i);
    const TSceneBItem& Scene = Scenes[static_cast<size_t>(FCurrent)];
    if (i == IndexOfMorphCol(Cols, Scene.Main.ColName))
      return Advance(Scenarios, Cols, Stage, Host, i);
    for (const TSCColAnim& Part : Scene.Parts)
      if (Part.BreakOnEnd && i == IndexOfMorphCol(Cols, Part.ColName))
        return Advance(Scenarios, Cols, Stage, Host, i);
  }
  return TScenarioStep::Ignored;
}

TScenarioStep TScenarioPlayer::Advance(const TSceneBs& Scenarios, const TMorphCols& Cols,
                                       TScenarioStage& Stage, TEditorHost& Host, int32_t Trigger) {
  const TSceneBItems& Scenes = Scenarios[static_cast<size_t>(FPlaying)].Scenes;
  ++FCurrent;
  if (FCurrent >= static_cast<int32_t>(Scenes.size())) return Stop(Stage, Trigger);
  const TSceneBItem& Scene = Scenes[static_cast<size_t>(FCurrent)];
  if (BeepOnScene) Host.Beep();
  Host.StatusText(3, "Current scene: " + std::to_string(FCurrent + 1) + "/" +
                         std::to_string(Scenes.size()) + ") " + Scene.Main.ColName + " & " +
                         Scene.Main.AnimName);

  int32_t Actor = -1;
  const TMorphAnim* Anim = ScenarioEntryAnim(Cols, Scene.Main, Actor);
  if (!ValidIndex(Cols, Actor) || Actor >= Stage.ActorCount() || !Stage.HasActor(Actor) || !Anim)
    return Fail(Stage, Host, Trigger);
  // A main entry blends only out of a range of more than one frame.
  const bool Smooth = Scene.Main.StartSmooth && Stage.StartFrame(Actor) != Stage.EndFrame(Actor) &&
                      Stage.StartFrame(Actor) >= 0;
  StartScenarioEntry(Stage, Host, Scene.Main, Actor, *Anim, maLoop, Smooth);
  bool PositionSet = false, FocusSet = false;
  if (Scene.Main.SetPosition) {
    FPositionActor = Actor;
    PositionSet = true;
  }
  if (Scene.Main.Focus) {
    FFocusActor = Actor;
    FocusSet = true;
  }

  for (const TSCColAnim& Part : Scene.Parts) {
    int32_t PartActor = -1;
    const TMorphAnim* A = ScenarioEntryAnim(Cols, Part, PartActor);
    if (!A || PartActor >= Stage.ActorCount() || !Stage.HasActor(PartActor)) continue;
    StartScenarioEntry(Stage, Host, Part, PartActor, *A, maPlayOnce, Part.StartSmooth);
    if (Part.SetPosition && !PositionSet) {
      FPositionActor = PartActor;
      PositionSet = true;
    }
    if (Part.Focus && !FocusSet) {
      FFocusActor = PartActor;
      FocusSet = true;
    }
  }
  return TScenarioStep::Advanced;
}

TScenarioStep TScenarioPlayer::Stop(TScenarioStage& Stage, int32_t Trigger) {
  Stage.SetAnimationMode(Trigger, maNone);
  Stage.ClearEndFrameEvents();
  Stage.RequestFreeActors();
  return TScenarioStep::Stopped;
}

TScenarioStep TScenarioPlayer::Fail(TScenarioStage& Stage, TEditorHost& Host, int32_t Trigger) {
  Host.Beep();
  Host.StatusText(2, "Error! Scenarion playing terminated.");
  Stop(Stage, Trigger);
  return TScenarioStep::Failed;
}
