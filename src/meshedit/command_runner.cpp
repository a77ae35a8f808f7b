#include "meshedit/command_runner.h"

#include "model/document.h"
#include "model/editor_host.h"

TCommandRunner::TLevel TCommandRunner::Begin() {
  TLevel Level;
  Level.Outermost = FDepth == 0;
  if (Level.Outermost) {
    FFailure.clear();
    FBefore = FDoc.Undo.StateId();
    // One undo point for the whole command, taken before its first change.
    FDoc.Undo.BeginCommand();
  }
  ++FDepth;
  return Level;
}

void TCommandRunner::Fail(TLevel& Level, const std::string& What) {
  Level.Failed = true;
  // An inner command's failure is the outer command's: it stops being served only at the top,
  // where the model can go back to how it was before all of it.
  if (FFailure.empty()) FFailure = What.empty() ? "Error" : What;
}

bool TCommandRunner::End(const TLevel& Level) {
  --FDepth;
  if (!Level.Outermost) return !Level.Failed;
  FDoc.Undo.EndCommand();
  const bool Failed = !FFailure.empty();
  if (Failed) {
    // The command's undo point holds the model as it was before it: go back to it and
    // forget it. (An undo or redo inside the command changes the state without a point; the
    // loop stops where no point is left to revert.)
    while (FDoc.Undo.StateId() != FBefore && FDoc.Undo.RevertToLastPoint()) {
    }
    FDoc.Mark(TChange::RebuildAll | TChange::Meshes | TChange::Selection);
    const std::string Message = FFailure;
    FFailure.clear();
    FHost.StatusText(3, Message);
    FHost.ShowError(Message);
  }
  FDoc.EmitChanges();
  return !Failed;
}

void TCommandRunner::Refuse(const std::string& RefusalText) {
  FHost.Beep();
  if (!RefusalText.empty()) FHost.StatusText(3, RefusalText);
}

bool TCommandRunner::Has(TCommandNeeds Needs) {
  return Needs == TCommandNeeds::Nothing ||
         FHost.TestEnter(true, Needs == TCommandNeeds::FaceGroup);
}

void TCommandRunner::TickFailed(const std::string& What) {
  FHost.StatusText(3, What.empty() ? "Error" : What);
}

void TCommandRunner::EndTick() {
  FDoc.EmitChanges();
}
