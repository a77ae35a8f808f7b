#include "meshedit/command_runner.h"

#include <exception>

#include "model/document.h"
#include "model/editor_host.h"

bool TCommandRunner::Run(const std::function<void()>& Body) {
  if (FDepth > 0) {
    // A command run from inside another one is part of it.
    Body();
    return true;
  }
  const uint64_t before = FDoc.Undo.StateId();
  std::string failure;
  ++FDepth;
  try {
    Body();
  } catch (const std::exception& E) {
    failure = E.what();
    if (failure.empty()) failure = "Error";
  } catch (...) {
    failure = "Unknown error";
  }
  --FDepth;
  if (!failure.empty()) {
    // The command's undo point holds the model as it was: go back to it and forget it.
    if (FDoc.Undo.StateId() != before) FDoc.Undo.RevertToLastPoint();
    FDoc.Mark(TChange::RebuildAll | TChange::Meshes | TChange::Selection);
    FHost.StatusText(3, failure);
    FHost.ShowError(failure);
  }
  FDoc.EmitChanges();
  return failure.empty();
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
