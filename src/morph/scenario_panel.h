#pragma once

// The option boxes of the scenario page: the selected scene's four (start smooth, focus,
// position, play once) and the selected part's five (the same and "Break on end frame"), shown
// from the records and stored back into them, and the whole panel refilled from the saved list
// selections (after an open, an undo or a redo). Showing never changes a record and adds no
// undo point; storing adds one.

#include <cstdint>

#include "model/document.h"
#include "model/model_records_ext.h"
#include "morph/scenarios.h"

enum class TScenarioBoxes : uint8_t { Scene, Part };

// The option check boxes as the routines see them.
class TScenarioOptionBoxes {
 public:
  virtual ~TScenarioOptionBoxes() = default;
  // Sets the boxes from the entry's options without their click handlers running. The scene's
  // boxes have no "Break on end frame".
  virtual void ShowOptions(TScenarioBoxes Boxes, const TSCColAnim& Entry) = 0;
  // The options the boxes show, in an entry's option fields (names left empty).
  virtual TSCColAnim ReadOptions(TScenarioBoxes Boxes) const = 0;
};

// The selected scene's main entry into the scene's boxes; nothing when no scene is selected (a
// stale list is refilled on the way).
void ShowSceneOptions(const TSceneBs& Scenarios, TScenarioLists& Lists,
                      TScenarioOptionBoxes& Boxes);
// The scene's boxes into the selected scene's main entry, under the undo point "Set opeions to
// scene"; false when no scene is selected.
bool SetSceneOptions(TDocument& Doc, TScenarioLists& Lists, const TScenarioOptionBoxes& Boxes);
// The selected part into the part's boxes.
void ShowScenePartOptions(const TSceneBs& Scenarios, TScenarioLists& Lists,
                          TScenarioOptionBoxes& Boxes);
// The part's boxes into the selected part, under "Set options to part of scene".
bool SetScenePartOptions(TDocument& Doc, TScenarioLists& Lists, const TScenarioOptionBoxes& Boxes);

// The three lists refilled with the saved selections (scenario, scene, part), then both groups
// of boxes shown.
void RefreshScenarioPanel(const TSceneBs& Scenarios, const TScenarioPanelSel& Sel,
                          TScenarioLists& Lists, TScenarioOptionBoxes& Boxes);
