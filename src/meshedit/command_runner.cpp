#include "meshedit/command_runner.h"

#include <exception>

#include "model/document.h"
#include "model/editor_host.h"

bool TCommandRunner::Run(const std::function<void()>& Body) {
  const bool Outermost = FDepth == 0;
  const uint64_t Before = FDoc.Undo.StateId();
  if (Outermost) FFailure.clear();
  std::string Failure;
  ++FDepth;
  // One undo point for the whole command, taken before its first change.
  if (Outermost) FDoc.Undo.BeginCommand();
  try {
    Body();
  } catch (const std::exception& E) {
    Failure = E.what();
    if (Failure.empty()) Failure = "Error";
  } catch (...) {
    Failure = "Unknown error";
  }
  if (Outermost) FDoc.Undo.EndCommand();
  --FDepth;
  // An inner command's failure is the outer command's: it stops being served only at the top,
  // where the model can go back to how it was before all of it.
  if (!Failure.empty() && FFailure.empty()) FFailure = Failure;
  if (!Outermost) return Failure.empty();

  const bool Failed = !FFailure.empty();
  if (Failed) {
    // The command's undo point holds the model as it was before it: go back to it and
    // forget it. (An undo or redo inside the command changes the state without a point; the
    // loop stops where no point is left to revert.)
    while (FDoc.Undo.StateId() != Before && FDoc.Undo.RevertToLastPoint()) {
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

bool TCommandRunner::Run(const std::function<bool()>& Guard, const std::string& RefusalText,
                         const std::function<void()>& Body) {
  if (!Guard()) {
    FHost.Beep();
    if (!RefusalText.empty()) FHost.StatusText(3, RefusalText);
    return false;
  }
  return Run(Body);
}

bool TCommandRunner::Run(TCommandNeeds Needs, const std::function<void()>& Body) {
  if (Needs != TCommandNeeds::Nothing && !FHost.TestEnter(true, Needs == TCommandNeeds::FaceGroup))
    return false;
  return Run(Body);
}
