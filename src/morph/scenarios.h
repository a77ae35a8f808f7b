#pragma once

// Scenarios: named lists of scenes that the morph preview plays one after another, each scene a
// main collection and animation pair with further pairs (parts) started together with it. The
// records (model_records_ext.h) name collections and animations only by text; a name that no
// longer matches stays and only fails at playback.
//
// Here: the name lookups, the renames that keep scenarios in step with renamed collections and
// animations, the removal of duplicate names after a merge, the text dump, and the commands of
// the scenario page's three lists (scenarios, scenes of the selected scenario, parts of the
// selected scene). The commands read and refill the lists through TScenarioLists, which the page
// implements; they ask the user through the host and add their undo point on the document right
// before they change it. Names are compared ASCII case-insensitively. Records are plain values:
// a copy is an assignment.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/editor_host.h"
#include "model/model_records_ext.h"

// ---- Names ----

// The first scenario named Name, -1 when none.
int32_t IndexOfScenario(const TSceneBs& Scenarios, std::string_view Name);
// Base followed by the first number from 1 that no scenario bears.
std::string FreeScenarioName(const TSceneBs& Scenarios, std::string_view Base);

// Every main entry and part naming collection OldName takes NewName; true when one changed.
bool RenameMorphColInScenarios(TSceneBs& Scenarios, std::string_view OldName,
                               std::string_view NewName);
// Every entry of collection ColName playing OldAnimName plays NewAnimName; true when one changed.
bool RenameMorphAnimInScenarios(TSceneBs& Scenarios, std::string_view ColName,
                                std::string_view OldAnimName, std::string_view NewAnimName);
// A scenario whose name an earlier one bears takes its name without trailing digits and blanks
// (else "Scenario") followed by the first free number. Earlier scenarios keep their names.
void MakeScenarioNamesUnique(TSceneBs& Scenarios);

// The scenarios, their scenes and parts as text lines ended by CR LF (options left out).
std::string DumpScenarios(const TSceneBs& Scenarios);

// ---- The page's lists ----

enum class TScenarioList : uint8_t { Scenarios, Scenes, Parts };

// The three list boxes of the scenario page as the commands see them.
class TScenarioLists {
 public:
  virtual ~TScenarioLists() = default;
  virtual int32_t Count(TScenarioList List) const = 0;
  // -1 when nothing is selected.
  virtual int32_t ItemIndex(TScenarioList List) const = 0;
  // Replaces the lines (without the list's click handler running) and selects Index (-1: none).
  virtual void SetLines(TScenarioList List, const std::vector<std::string>& Lines,
                        int32_t Index) = 0;
};

// Refill one list. Sel in -1 .. n-1 (n the lines listed) selects that line; any other value,
// -2 by convention, keeps the list's index; either is then clamped to the lines.
void FillScenarioList(const TSceneBs& Scenarios, TScenarioLists& Lists, int32_t Sel);
// The scenes of the selected scenario, one line "collection & animation" each.
void FillSceneList(const TSceneBs& Scenarios, TScenarioLists& Lists, int32_t Sel);
// The parts of the selected scene.
void FillScenePartList(const TSceneBs& Scenarios, TScenarioLists& Lists, int32_t Sel);

// True when the list shows as many lines as it should; otherwise it is refilled (-2) and false.
// The scene list's check needs a selected scenario, the part list's a selected scene.
bool ScenarioListIsValid(const TSceneBs& Scenarios, TScenarioLists& Lists);
bool SceneListIsValid(const TSceneBs& Scenarios, TScenarioLists& Lists);
bool ScenePartListIsValid(const TSceneBs& Scenarios, TScenarioLists& Lists);

// The list's selected line; false when none.
bool GetListSelIndex(const TScenarioLists& Lists, TScenarioList List, int32_t& Index);

// ---- Commands ----

// The commands of the scenario page on the document's scenarios. Each returns the index it
// worked on (the new, moved or deleted item), or -1 when it did nothing; with Refresh the list
// it works on is refilled with that selection. A list that no longer matches the data is
// refilled and the command does nothing (the user repeats it). Run each through the command
// runner: the undo point comes after every guard and dialog, right before the change.
class TScenarioCommands {
 public:
  TScenarioCommands(TDocument& Doc, TEditorHost& Host, TScenarioLists& Lists)
      : FDoc(Doc), FHost(Host), FLists(Lists) {}

  int32_t InsertScenario(bool Refresh = true);
  int32_t CloneScenario(bool Refresh = true);
  int32_t DeleteScenario(bool Refresh = true);
  int32_t MoveScenarioUp(bool Refresh = true);
  int32_t MoveScenarioDown(bool Refresh = true);
  // True when renamed. A name that another scenario, or this one in other letter case, bears
  // asks again.
  bool RenameScenario(bool Refresh = true);

  int32_t InsertScene(bool Refresh = true);
  int32_t DeleteScene(bool Refresh = true);
  int32_t MoveSceneUp(bool Refresh = true);
  int32_t MoveSceneDown(bool Refresh = true);

  int32_t InsertScenePart(bool Refresh = true);
  int32_t DeleteScenePart(bool Refresh = true);

  // The pairs last chosen for a new scene and a new part, kept while the program runs.
  int32_t ScenePairChoice = 0;
  int32_t PartPairChoice = 0;

 private:
  // The guards of scene and part commands; false when the command ends.
  bool SceneGuards(int32_t& Scenario);
  bool PartGuards(int32_t& Scenario, int32_t& Scene);
  // Asks for a collection and animation pair; false when there is none or the user cancels
  // (NoPairs tells which).
  bool ChoosePair(int32_t& Remembered, TSCColAnim& Pair, bool& NoPairs);
  void BeforeChange(const std::string& Caption);

  TDocument& FDoc;
  TEditorHost& FHost;
  TScenarioLists& FLists;
};
