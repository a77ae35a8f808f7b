/*
 * Keeps the scenarios' text references in step with renames and turns the scenario page's buttons
 * into edits of the document's scenarios. The list boxes hold the selection, so a command first
 * compares their line counts with the data, from scenarios down to scenes and parts as far as it
 * needs. On a mismatch that list is refilled and the command ends. Otherwise it takes the selected
 * index, asks the user where needed, calls BeforeChange, edits the vectors and refills the list it
 * worked on. Refilling a list reads the selection of the list above it, so lists must be refilled
 * from the outside in.
 */
#include "morph/scenarios.h"

#include <algorithm>
#include <utility>

#include "common/string_toolkit.h"
#include "engine/ascii_text.h"

namespace {

// Cuts blanks and control characters (codes up to 32) from both ends. The cast to unsigned char
// keeps bytes from 128 up from turning negative and being cut as blanks. Text of blanks alone
// gives an empty string.
std::string TrimScnBase(std::string_view S) {
  size_t First = 0, Last = S.size();
  while (First < Last && static_cast<unsigned char>(S[First]) <= ' ') ++First;
  while (Last > First && static_cast<unsigned char>(S[Last - 1]) <= ' ') --Last;
  return std::string(S.substr(First, Last - First));
}

int32_t ScnCount(size_t N) {
  return static_cast<int32_t>(N);
}

std::string ScnPairLine(const TSCColAnim& Entry) {
  return Entry.ColName + " & " + Entry.AnimName;
}

// Visits the main entry of a scene before its parts, across all scenarios. Both rename functions
// go through here, so a new place that stores a collection name belongs in this walk, or renames
// will miss it.
template <class F>
void ForEachScnEntry(TSceneBs& Scenarios, F&& Visit) {
  for (TSceneB& Scenario : Scenarios) {
    for (TSceneBItem& Scene : Scenario.Scenes) {
      Visit(Scene.Main);
      for (TSCColAnim& Part : Scene.Parts) Visit(Part);
    }
  }
}

// The selected scenario and scene as the lists show them; null when none or out of range.
const TSceneB* SelectedScnScenario(const TSceneBs& Scenarios, const TScenarioLists& Lists) {
  int32_t I = -1;
  // The count test comes first: a list that is out of step with the data could hold an index past
  // the end of Scenarios. With equal counts, an index valid for the list is valid for the vector
  // too.
  if (Lists.Count(TScenarioList::Scenarios) != ScnCount(Scenarios.size()) ||
      !GetListSelIndex(Lists, TScenarioList::Scenarios, I)) {
    return nullptr;
  }
  return &Scenarios[static_cast<size_t>(I)];
}

// Resolves the scenario first, then the scene within it. The scene index is checked against the
// scenario's own size because the scene list may still show the lines of another scenario, which
// is what SceneListIsValid has to find out.
const TSceneBItem* SelectedScnScene(const TSceneBs& Scenarios, const TScenarioLists& Lists) {
  const TSceneB* Scenario = SelectedScnScenario(Scenarios, Lists);
  int32_t J = -1;
  if (!Scenario || !GetListSelIndex(Lists, TScenarioList::Scenes, J) ||
      J >= ScnCount(Scenario->Scenes.size())) {
    return nullptr;
  }
  return &Scenario->Scenes[static_cast<size_t>(J)];
}

void FillScnLines(TScenarioLists& Lists, TScenarioList List, const std::vector<std::string>& Lines,
                  int32_t Sel) {
  const int32_t N = ScnCount(Lines.size());
  const int32_t Index = Sel >= -1 && Sel < N ? Sel : Lists.ItemIndex(List);
  Lists.SetLines(List, Lines, std::clamp(Index, -1, N - 1));
}

// The selection after deleting item I of a list that now holds N items.
int32_t ScnSelAfterDelete(int32_t I, int32_t N) {
  // The item that moved up into the gap is selected, or the new last one. Deleting item 2 of 3
  // calls this with (2, 2) and gives 1; deleting the sole item calls it with (0, 0) and gives -1.
  return I < N ? I : N - 1;
}

}  // namespace

// ---- Names ----

int32_t IndexOfScenario(const TSceneBs& Scenarios, std::string_view Name) {
  for (size_t i = 0; i < Scenarios.size(); ++i)
    if (SameTextAscii(Scenarios[i].Name, Name)) return ScnCount(i);
  return -1;
}

std::string FreeScenarioName(const TSceneBs& Scenarios, std::string_view Base) {
  // Fills gaps: with "Walk1" and "Walk3" taken, the base "Walk" gives "Walk2". The loop ends after
  // at most one try more than there are scenarios, since each failed try needs a different
  // scenario bearing that name.
  for (int64_t N = 1;; ++N) {
    std::string Name = std::string(Base) + std::to_string(N);
    if (IndexOfScenario(Scenarios, Name) < 0) return Name;
  }
}

bool RenameMorphColInScenarios(TSceneBs& Scenarios, std::string_view OldName,
                               std::string_view NewName) {
  bool Changed = false;
  ForEachScnEntry(Scenarios, [&](TSCColAnim& Entry) {
    // The comparison ignores letter case but the new name is stored as given, so entries that
    // spelled the old name in different cases all end with one spelling.
    if (!SameTextAscii(Entry.ColName, OldName)) return;
    Entry.ColName = NewName;
    Changed = true;
  });
  return Changed;
}

bool RenameMorphAnimInScenarios(TSceneBs& Scenarios, std::string_view ColName,
                                std::string_view OldAnimName, std::string_view NewAnimName) {
  bool Changed = false;
  ForEachScnEntry(Scenarios, [&](TSCColAnim& Entry) {
    // Both names must match, because animations of different collections may share a name and
    // those entries have to stay as they are.
    if (!SameTextAscii(Entry.ColName, ColName) || !SameTextAscii(Entry.AnimName, OldAnimName))
      return;
    Entry.AnimName = NewAnimName;
    Changed = true;
  });
  return Changed;
}

void MakeScenarioNamesUnique(TSceneBs& Scenarios) {
  for (size_t a = 0; a < Scenarios.size(); ++a) {
    // One pass over the pairs is enough. The name given to b is checked against all scenarios,
    // later ones included, so it cannot clash with a pair already compared or one still to come.
    for (size_t b = a + 1; b < Scenarios.size(); ++b) {
      if (!SameTextAscii(Scenarios[a].Name, Scenarios[b].Name)) continue;
      // Two scenarios named "Walk 2" show the steps: stripping digits leaves "Walk ", trimming
      // leaves "Walk", and the second becomes "Walk1" if that is free. A name made of digits alone
      // leaves nothing, so the word "Scenario" takes over as the base.
      std::string Base = TrimScnBase(StripTrailingDigits(Scenarios[b].Name));
      if (Base.empty()) Base = "Scenario";
      Scenarios[b].Name = FreeScenarioName(Scenarios, Base);
    }
  }
}

// Numbers are written from 1 although the vectors count from 0. For the first of two scenarios
// named Intro the line reads "  1/2) Intro"; parts use a dot instead of the slash, as in "1.2) ".
std::string DumpScenarios(const TSceneBs& Scenarios) {
  std::string S;
  const auto Line = [&S](const std::string& Text) { S += Text + "\r\n"; };
  const std::string Count = std::to_string(Scenarios.size());
  Line("Sceneation count: " + Count);
  for (size_t s = 0; s < Scenarios.size(); ++s) {
    const TSceneB& Scenario = Scenarios[s];
    Line("  " + std::to_string(s + 1) + "/" + Count + ") " + Scenario.Name);
    Line("    Scenes count: " + std::to_string(Scenario.Scenes.size()));
    for (size_t c = 0; c < Scenario.Scenes.size(); ++c) {
      const TSceneBItem& Scene = Scenario.Scenes[c];
      Line("      " + std::to_string(c + 1) + "/" + std::to_string(Scenario.Scenes.size()) + ") " +
           ScnPairLine(Scene.Main));
      Line("      Parts count: " + std::to_string(Scene.Parts.size()));
      for (size_t p = 0; p < Scene.Parts.size(); ++p) {
        Line("        " + std::to_string(p + 1) + "." + std::to_string(Scene.Parts.size()) + ") " +
             ScnPairLine(Scene.Parts[p]));
      }
    }
  }
  return S;
}

// ---- The page's lists ----

void FillScenarioList(const TSceneBs& Scenarios, TScenarioLists& Lists, int32_t Sel) {
  std::vector<std::string> Lines;
  Lines.reserve(Scenarios.size());
  for (const TSceneB& Scenario : Scenarios) Lines.push_back(Scenario.Name);
  FillScnLines(Lists, TScenarioList::Scenarios, Lines, Sel);
}

// Without a usable scenario selection the line list stays empty and the box is cleared, so scenes
// of a scenario no longer selected do not linger.
void FillSceneList(const TSceneBs& Scenarios, TScenarioLists& Lists, int32_t Sel) {
  std::vector<std::string> Lines;
  if (const TSceneB* Scenario = SelectedScnScenario(Scenarios, Lists)) {
    for (const TSceneBItem& Scene : Scenario->Scenes) Lines.push_back(ScnPairLine(Scene.Main));
  }
  FillScnLines(Lists, TScenarioList::Scenes, Lines, Sel);
}

// Depends on the selections of both outer lists. If either gives no valid index the part list is
// emptied.
void FillScenePartList(const TSceneBs& Scenarios, TScenarioLists& Lists, int32_t Sel) {
  std::vector<std::string> Lines;
  if (const TSceneBItem* Scene = SelectedScnScene(Scenarios, Lists)) {
    for (const TSCColAnim& Part : Scene->Parts) Lines.push_back(ScnPairLine(Part));
  }
  FillScnLines(Lists, TScenarioList::Parts, Lines, Sel);
}

// Counts are all that is compared, so a change that keeps the number of scenarios, such as a
// rename or a move, has to refill the list itself to show the new text.
bool ScenarioListIsValid(const TSceneBs& Scenarios, TScenarioLists& Lists) {
  if (Lists.Count(TScenarioList::Scenarios) == ScnCount(Scenarios.size())) return true;
  FillScenarioList(Scenarios, Lists, -2);
  return false;
}

bool SceneListIsValid(const TSceneBs& Scenarios, TScenarioLists& Lists) {
  // A null scenario also leads to the refill below, which then empties the scene list and makes
  // the check fail.
  const TSceneB* Scenario = SelectedScnScenario(Scenarios, Lists);
  if (Scenario && Lists.Count(TScenarioList::Scenes) == ScnCount(Scenario->Scenes.size()))
    return true;
  FillSceneList(Scenarios, Lists, -2);
  return false;
}

bool ScenePartListIsValid(const TSceneBs& Scenarios, TScenarioLists& Lists) {
  const TSceneBItem* Scene = SelectedScnScene(Scenarios, Lists);
  if (Scene && Lists.Count(TScenarioList::Parts) == ScnCount(Scene->Parts.size())) return true;
  FillScenePartList(Scenarios, Lists, -2);
  return false;
}

// Index is written even when the result is false, and may then be -1 or lie past the last line.
// Callers that go on without a selection must not rely on it.
bool GetListSelIndex(const TScenarioLists& Lists, TScenarioList List, int32_t& Index) {
  Index = Lists.ItemIndex(List);
  return Index >= 0 && Index < Lists.Count(List);
}

// ---- Commands ----

void TScenarioCommands::BeforeChange(const std::string& Caption) {
  // Has to run while the document still holds the old state; called after the edit, the undo point
  // would record the edited state and undoing would bring nothing back.
  FDoc.Undo.AddUndoPoint(Caption);
  FDoc.Mark(TChange::Morph);
}

int32_t TScenarioCommands::InsertScenario(bool Refresh) {
  TSceneBs& S = FDoc.Scenarios;
  if (!ScenarioListIsValid(S, FLists)) return -1;
  int32_t I = -1;
  TSceneB New;
  if (GetListSelIndex(FLists, TScenarioList::Scenarios, I)) {
    // The digits are dropped before a number is searched, so inserting after "Walk7" tries
    // "Walk1", "Walk2" and so on rather than "Walk71".
    New.Name = FreeScenarioName(S, StripTrailingDigits(S[static_cast<size_t>(I)].Name));
  } else {
    // Without a selection the new one goes first, whatever names are taken.
    New.Name = "Scenario1";
  }
  // The new scenario goes right behind the selected one: index 2 gives 3. An index of -1 gives 0,
  // the front.
  const int32_t At = I + 1;
  BeforeChange("Insert scenario");
  S.insert(S.begin() + At, std::move(New));
  if (Refresh) FillScenarioList(S, FLists, At);
  return At;
}

int32_t TScenarioCommands::CloneScenario(bool Refresh) {
  TSceneBs& S = FDoc.Scenarios;
  int32_t I = -1;
  if (!ScenarioListIsValid(S, FLists) || !GetListSelIndex(FLists, TScenarioList::Scenarios, I))
    return -1;
  BeforeChange("Clone scenario");
  S.insert(S.begin() + I, S[static_cast<size_t>(I)]);
  // The renamed copy takes the selected place; the original follows it.
  TSceneB& Copy = S[static_cast<size_t>(I)];
  // The copy still bears the original's name during the search, which does no harm because the
  // result must differ from all present names. Cloning "Walk1" in a list that holds no other
  // "Walk" name gives "Walk2".
  Copy.Name = FreeScenarioName(S, StripTrailingDigits(Copy.Name));
  if (Refresh) FillScenarioList(S, FLists, I);
  return I;
}

int32_t TScenarioCommands::DeleteScenario(bool Refresh) {
  TSceneBs& S = FDoc.Scenarios;
  int32_t I = -1;
  if (!ScenarioListIsValid(S, FLists) || !GetListSelIndex(FLists, TScenarioList::Scenarios, I))
    return -1;
  BeforeChange("Delete scenario");
  S.erase(S.begin() + I);
  if (Refresh) FillScenarioList(S, FLists, ScnSelAfterDelete(I, ScnCount(S.size())));
  return I;
}

int32_t TScenarioCommands::MoveScenarioUp(bool Refresh) {
  TSceneBs& S = FDoc.Scenarios;
  int32_t I = -1;
  if (!ScenarioListIsValid(S, FLists) || !GetListSelIndex(FLists, TScenarioList::Scenarios, I))
    return -1;
  // The edge is tested before BeforeChange, so a move that cannot be made beeps without leaving an
  // empty undo step or marking the document changed.
  if (I == 0) {
    FHost.Beep();
    return -1;
  }
  BeforeChange("Move scenario up");
  std::swap(S[static_cast<size_t>(I)], S[static_cast<size_t>(I - 1)]);
  if (Refresh) FillScenarioList(S, FLists, I - 1);
  return I - 1;
}

int32_t TScenarioCommands::MoveScenarioDown(bool Refresh) {
  TSceneBs& S = FDoc.Scenarios;
  int32_t I = -1;
  if (!ScenarioListIsValid(S, FLists) || !GetListSelIndex(FLists, TScenarioList::Scenarios, I))
    return -1;
  if (I + 1 >= ScnCount(S.size())) {
    FHost.Beep();
    return -1;
  }
  BeforeChange("Move scenario down");
  std::swap(S[static_cast<size_t>(I)], S[static_cast<size_t>(I + 1)]);
  if (Refresh) FillScenarioList(S, FLists, I + 1);
  return I + 1;
}

bool TScenarioCommands::RenameScenario(bool Refresh) {
  TSceneBs& S = FDoc.Scenarios;
  int32_t I = -1;
  if (!ScenarioListIsValid(S, FLists) || !GetListSelIndex(FLists, TScenarioList::Scenarios, I))
    return false;
  const std::string Old = S[static_cast<size_t>(I)].Name;
  std::string Name = Old;
  for (;;) {
    // Name is passed in and out, so after a refused name the dialog opens again with what the user
    // typed last. Cancel, an empty text or the unchanged name ends the command before an undo
    // point is made.
    if (!FHost.InputQuery("Rename scenario", "Enter a new name", Name)) return false;
    if (Name.empty() || Name == Old) return false;
    // A name taken in any letter case, this scenario's own included, is asked for again.
    if (IndexOfScenario(S, Name) < 0) break;
  }
  BeforeChange("Rename scenario");
  S[static_cast<size_t>(I)].Name = Name;
  if (Refresh) FillScenarioList(S, FLists, I);
  return true;
}

bool TScenarioCommands::SceneGuards(int32_t& Scenario) {
  const TSceneBs& S = FDoc.Scenarios;
  // The order matters: the scenario index must be known to fit the data before the scene list is
  // checked against that scenario's scenes. The call leaves the index in Scenario for the caller.
  return ScenarioListIsValid(S, FLists) &&
         GetListSelIndex(FLists, TScenarioList::Scenarios, Scenario) && SceneListIsValid(S, FLists);
}

bool TScenarioCommands::PartGuards(int32_t& Scenario, int32_t& Scene) {
  // Builds on SceneGuards in the same way, one level deeper. A scene must be selected, or there is
  // nothing to check the part list against.
  return SceneGuards(Scenario) && GetListSelIndex(FLists, TScenarioList::Scenes, Scene) &&
         ScenePartListIsValid(FDoc.Scenarios, FLists);
}

bool TScenarioCommands::ChoosePair(int32_t& Remembered, TSCColAnim& Pair, bool& NoPairs) {
  // Runs parallel to the text in Lines, so the row the dialog returns indexes this vector
  // directly. A collection without animations adds no row. The pointers refer to names in the
  // document, which this method does not alter.
  std::vector<std::pair<const std::string*, const std::string*>> Pairs;
  std::string Lines;
  for (const TMorphCol& Col : FDoc.MorphCols) {
    for (const TMorphAnim& Anim : Col.Anims) {
      Pairs.emplace_back(&Col.Name, &Anim.Name);
      Lines += Col.Name + " & " + Anim.Name + "\r\n";
    }
  }
  NoPairs = Pairs.empty();
  if (NoPairs) {
    FHost.Beep();
    FHost.ShowMessage("Error! No vertex collections or no animations in it.");
    return false;
  }
  // The remembered row may come from a time with more pairs: a stored 9 with 4 pairs now opens the
  // dialog on row 3. It is updated only after a valid choice, so cancelling keeps it.
  int32_t Index = std::clamp(Remembered, 0, ScnCount(Pairs.size()) - 1);
  if (!FHost.InputQueryComboIndex("Collection, animation selection",
                                  "Select collection and animation", Lines, Index)) {
    return false;
  }
  // A dialog that gives back no line of the list chose nothing.
  if (Index < 0 || Index >= ScnCount(Pairs.size())) return false;
  Remembered = Index;
  Pair.ColName = *Pairs[static_cast<size_t>(Index)].first;
  Pair.AnimName = *Pairs[static_cast<size_t>(Index)].second;
  return true;
}

int32_t TScenarioCommands::InsertScene(bool Refresh) {
  int32_t I = -1;
  if (!SceneGuards(I)) return -1;
  int32_t J = -1;
  // GetListSelIndex may have written an index that does not fit, so it is reset; J + 1 then puts
  // the new scene at the front.
  if (!GetListSelIndex(FLists, TScenarioList::Scenes, J)) J = -1;
  TSCColAnim Pair;
  bool NoPairs = false;
  if (!ChoosePair(ScenePairChoice, Pair, NoPairs)) return NoPairs ? std::max(J, 0) : -1;
  BeforeChange("Insert scene");
  TSceneBItems& Scenes = FDoc.Scenarios[static_cast<size_t>(I)].Scenes;
  // The new scene keeps the options of the scene it follows (or of the former first scene).
  TSceneBItem New =
      J >= 0 ? Scenes[static_cast<size_t>(J)] : (Scenes.empty() ? TSceneBItem{} : Scenes.front());
  // The names of the copied scene are replaced and its parts dropped; the other fields stay as
  // copied. New is a separate value, so inserting into Scenes cannot disturb it.
  New.Main.ColName = Pair.ColName;
  New.Main.AnimName = Pair.AnimName;
  New.Parts.clear();
  Scenes.insert(Scenes.begin() + (J + 1), std::move(New));
  if (Refresh) FillSceneList(FDoc.Scenarios, FLists, J + 1);
  return J + 1;
}

int32_t TScenarioCommands::DeleteScene(bool Refresh) {
  int32_t I = -1, J = -1;
  if (!SceneGuards(I) || !GetListSelIndex(FLists, TScenarioList::Scenes, J)) return -1;
  BeforeChange("Delete scene");
  TSceneBItems& Scenes = FDoc.Scenarios[static_cast<size_t>(I)].Scenes;
  Scenes.erase(Scenes.begin() + J);
  // Scenes is measured after the erase, as ScnSelAfterDelete expects the number of items left.
  if (Refresh) FillSceneList(FDoc.Scenarios, FLists, ScnSelAfterDelete(J, ScnCount(Scenes.size())));
  return J;
}

int32_t TScenarioCommands::MoveSceneUp(bool Refresh) {
  int32_t I = -1, J = -1;
  if (!SceneGuards(I) || !GetListSelIndex(FLists, TScenarioList::Scenes, J)) return -1;
  if (J == 0) {
    FHost.Beep();
    return -1;
  }
  BeforeChange("Move scene up");
  TSceneBItems& Scenes = FDoc.Scenarios[static_cast<size_t>(I)].Scenes;
  std::swap(Scenes[static_cast<size_t>(J)], Scenes[static_cast<size_t>(J - 1)]);
  if (Refresh) FillSceneList(FDoc.Scenarios, FLists, J - 1);
  return J - 1;
}

int32_t TScenarioCommands::MoveSceneDown(bool Refresh) {
  int32_t I = -1, J = -1;
  if (!SceneGuards(I) || !GetListSelIndex(FLists, TScenarioList::Scenes, J)) return -1;
  TSceneBItems& Scenes = FDoc.Scenarios[static_cast<size_t>(I)].Scenes;
  if (J + 1 >= ScnCount(Scenes.size())) {
    FHost.Beep();
    return -1;
  }
  BeforeChange("Move scene down");
  std::swap(Scenes[static_cast<size_t>(J)], Scenes[static_cast<size_t>(J + 1)]);
  if (Refresh) FillSceneList(FDoc.Scenarios, FLists, J + 1);
  return J + 1;
}

int32_t TScenarioCommands::InsertScenePart(bool Refresh) {
  int32_t I = -1, J = -1;
  if (!PartGuards(I, J)) return -1;
  int32_t K = -1;
  if (!GetListSelIndex(FLists, TScenarioList::Parts, K)) K = -1;
  TSCColAnim Pair;
  bool NoPairs = false;
  if (!ChoosePair(PartPairChoice, Pair, NoPairs)) return NoPairs ? std::max(K, 0) : -1;
  BeforeChange("Set part of scene");
  TSCColAnims& Parts = FDoc.Scenarios[static_cast<size_t>(I)].Scenes[static_cast<size_t>(J)].Parts;
  TSCColAnim New =
      K >= 0 ? Parts[static_cast<size_t>(K)] : (Parts.empty() ? TSCColAnim{} : Parts.front());
  New.ColName = Pair.ColName;
  New.AnimName = Pair.AnimName;
  // With part 1 selected the new one becomes part 2; without a selection K is -1 and it becomes
  // part 0.
  Parts.insert(Parts.begin() + (K + 1), std::move(New));
  if (Refresh) FillScenePartList(FDoc.Scenarios, FLists, K + 1);
  return K + 1;
}

int32_t TScenarioCommands::DeleteScenePart(bool Refresh) {
  int32_t I = -1, J = -1, K = -1;
  if (!PartGuards(I, J) || !GetListSelIndex(FLists, TScenarioList::Parts, K)) return -1;
  BeforeChange("Delete part of scene");
  TSCColAnims& Parts = FDoc.Scenarios[static_cast<size_t>(I)].Scenes[static_cast<size_t>(J)].Parts;
  Parts.erase(Parts.begin() + K);
  if (Refresh)
    FillScenePartList(FDoc.Scenarios, FLists, ScnSelAfterDelete(K, ScnCount(Parts.size())));
  return K;
}
