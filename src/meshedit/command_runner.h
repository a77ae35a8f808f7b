#pragma once

// The one way a button or a menu command runs: its body changes the model (asking for its undo
// point before the first change and recording what it changed on the document); the runner
// keeps one undo point per command, however many its operations ask for, and then hands the
// collected change mask to the views. A body that throws is stopped there: the
// user is told why, and the model goes back to how it was before the command, so a half-done
// command never stays in the model or in the undo history. Nothing reaches Qt's event loop.

#include <functional>
#include <string>

class TDocument;
class TEditorHost;

// What a command needs of the model before it may run: nothing, a current mesh, or a current
// mesh and face group (as the user sees them in the lists: the host's TestEnter decides).
enum class TCommandNeeds : unsigned char { Nothing, Mesh, FaceGroup };

class TCommandRunner {
 public:
  TCommandRunner(TDocument& Doc, TEditorHost& Host) : FDoc(Doc), FHost(Host) {}

  // Runs Body as one command; false when it (or a command run inside it) threw. Commands
  // started by a running command run inside it: the outermost one emits the changes once, and
  // a failure anywhere undoes the whole outermost command.
  bool Run(const std::function<void()>& Body);
  // A guarded command: Guard false is a refusal (a beep and RefusalText in the status bar;
  // nothing else happens).
  bool Run(const std::function<bool()>& Guard, const std::string& RefusalText,
           const std::function<void()>& Body);
  // A command of a tool bar or menu: without what it needs it does nothing at all, as a
  // button with nothing to work on; else it runs as above.
  bool Run(TCommandNeeds Needs, const std::function<void()>& Body);

  bool Running() const { return FDepth > 0; }

 private:
  TDocument& FDoc;
  TEditorHost& FHost;
  int FDepth = 0;
  // Why the running command failed; empty while it has not.
  std::string FFailure;
};
