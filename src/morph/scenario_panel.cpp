/*
 * Moves the play options between the selected scene or part and its group of check boxes, and
 * refills the panel's three lists. The show and store routines find their record through the same
 * guards, which check each list against the records before its selection is used as an index. With
 * nothing selected, showing leaves the boxes as they are and storing returns false.
 */
#include "morph/scenario_panel.h"

namespace {

// The selected scene through the guards of the option routines (a stale list is refilled);
// null when none. TScenes is TSceneBs, const or not.
template <class TScenes>
auto GuardedScene(TScenes& Scenarios, TScenarioLists& Lists) -> decltype(&Scenarios[0].Scenes[0]) {
  int32_t I = -1, J = -1;
  if (!ScenarioListIsValid(Scenarios, Lists) ||
      !GetListSelIndex(Lists, TScenarioList::Scenarios, I) || !SceneListIsValid(Scenarios, Lists) ||
      !GetListSelIndex(Lists, TScenarioList::Scenes, J))
    return nullptr;
  return &Scenarios[static_cast<size_t>(I)].Scenes[static_cast<size_t>(J)];
}

template <class TScenes>
auto GuardedPart(TScenes& Scenarios, TScenarioLists& Lists)
    -> decltype(&Scenarios[0].Scenes[0].Parts[0]) {
  auto* Scene = GuardedScene(Scenarios, Lists);
  int32_t K = -1;
  // Scene and part are looked up in one pass, so K indexes the parts of the scene just found.
  if (!Scene || !ScenePartListIsValid(Scenarios, Lists) ||
      !GetListSelIndex(Lists, TScenarioList::Parts, K))
    return nullptr;
  return &Scene->Parts[static_cast<size_t>(K)];
}

// Copies option fields only, since the names in From are empty and would wipe the entry's.
// WithBreak is false for a scene, whose boxes lack that option, so its BreakOnEnd keeps its value.
void StoreScenarioOptions(TSCColAnim& Entry, const TSCColAnim& From, bool WithBreak) {
  Entry.StartSmooth = From.StartSmooth;
  if (WithBreak) Entry.BreakOnEnd = From.BreakOnEnd;
  Entry.PlayOnce = From.PlayOnce;
  Entry.Focus = From.Focus;
  Entry.SetPosition = From.SetPosition;
}

}  // namespace

void ShowSceneOptions(const TSceneBs& Scenarios, TScenarioLists& Lists,
                      TScenarioOptionBoxes& Boxes) {
  if (const TSceneBItem* Scene = GuardedScene(Scenarios, Lists))
    Boxes.ShowOptions(TScenarioBoxes::Scene, Scene->Main);
}

bool SetSceneOptions(TDocument& Doc, TScenarioLists& Lists, const TScenarioOptionBoxes& Boxes) {
  TSceneBItem* Scene = GuardedScene(Doc.Scenarios, Lists);
  if (!Scene) return false;
  const TSCColAnim From = Boxes.ReadOptions(TScenarioBoxes::Scene);
  // Added only once a scene is found, and before the record changes, so undo returns to the old
  // options.
  Doc.Undo.AddUndoPoint("Set opeions to scene");
  Doc.Mark(TChange::Morph);
  StoreScenarioOptions(Scene->Main, From, false);
  return true;
}

void ShowScenePartOptions(const TSceneBs& Scenarios, TScenarioLists& Lists,
                          TScenarioOptionBoxes& Boxes) {
  if (const TSCColAnim* Part = GuardedPart(Scenarios, Lists))
    Boxes.ShowOptions(TScenarioBoxes::Part, *Part);
}

bool SetScenePartOptions(TDocument& Doc, TScenarioLists& Lists, const TScenarioOptionBoxes& Boxes) {
  TSCColAnim* Part = GuardedPart(Doc.Scenarios, Lists);
  if (!Part) return false;
  const TSCColAnim From = Boxes.ReadOptions(TScenarioBoxes::Part);
  Doc.Undo.AddUndoPoint("Set options to part of scene");
  Doc.Mark(TChange::Morph);
  StoreScenarioOptions(*Part, From, true);
  return true;
}

void RefreshScenarioPanel(const TSceneBs& Scenarios, const TScenarioPanelSel& Sel,
                          TScenarioLists& Lists, TScenarioOptionBoxes& Boxes) {
  // From the outermost list inwards: the scenes shown depend on the selected scenario, and the
  // parts on the selected scene.
  FillScenarioList(Scenarios, Lists, Sel[0]);
  FillSceneList(Scenarios, Lists, Sel[1]);
  FillScenePartList(Scenarios, Lists, Sel[2]);
  ShowSceneOptions(Scenarios, Lists, Boxes);
  ShowScenePartOptions(Scenarios, Lists, Boxes);
}
