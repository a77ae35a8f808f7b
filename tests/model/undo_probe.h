#pragma once

// An undo point that records what a library operation asks of it instead of adding a point to a
// history: the captions, and what the model looks like at that moment.

#include <functional>
#include <string>
#include <vector>

#include "model/undo_history.h"

namespace fixtures {

struct TUndoProbe : TUndoPointOnce {
  TUndoProbe() : TUndoPointOnce(nullptr, "") {}
  std::vector<std::string> Captions;
  // Runs when the point is taken, before the first change.
  std::function<void()> OnTake;

 protected:
  void Take(const std::string& Caption) override {
    Captions.push_back(Caption);
    if (OnTake) OnTake();
  }
};

// For a run outside any history (it never adds a point, however often it is asked).
inline TUndoPointOnce& NoUndo() {
  static TUndoPointOnce None(nullptr, "");
  return None;
}

}  // namespace fixtures
