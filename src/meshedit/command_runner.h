#pragma once

// The one way a button or a menu command runs: its body changes the model (asking for its undo
// point before the first change and recording what it changed on the document); the runner
// keeps one undo point per command, however many its operations ask for, and then hands the
// collected change mask to the views. A body that throws is stopped there: the user is told
// why, and the model goes back to how it was before the command, so a half-done command never
// stays in the model or in the undo history. Nothing reaches Qt's event loop.

#include <cstdint>
#include <exception>
#include <string>

#include "engine/message_text.h"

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
  template <class TBody>
  bool Run(TBody&& Body) {
    TLevel Level = Begin();
    try {
      Body();
    } catch (const std::exception& E) {
      Fail(Level, ExceptionText(E));
    } catch (...) {
      Fail(Level, "Unknown error");
    }
    return End(Level);
  }
  // A guarded command: Allowed false is a refusal (a beep and RefusalText in the status bar;
  // nothing else happens).
  template <class TBody>
  bool Run(bool Allowed, const std::string& RefusalText, TBody&& Body) {
    if (!Allowed) {
      Refuse(RefusalText);
      return false;
    }
    return Run(Body);
  }
  // A command of a tool bar or menu: without what it needs it does nothing at all, as a
  // button with nothing to work on; else it runs as above.
  template <class TBody>
  bool Run(TCommandNeeds Needs, TBody&& Body) {
    return Has(Needs) && Run(Body);
  }
  // A clock tick's work. Ticks come many times a second, so a failure only goes to the status
  // bar, never to a message box; what the work changed reaches the views at its end.
  template <class TBody>
  void RunTick(TBody&& Body) {
    try {
      Body();
    } catch (const std::exception& E) {
      TickFailed(ExceptionText(E));
    } catch (...) {
      TickFailed("Unknown error");
    }
    EndTick();
  }

  bool Running() const { return FDepth > 0; }

 private:
  struct TLevel {
    bool Outermost = false;
    bool Failed = false;
  };
  TLevel Begin();
  void Fail(TLevel& Level, const std::string& What);
  bool End(const TLevel& Level);
  void Refuse(const std::string& RefusalText);
  bool Has(TCommandNeeds Needs);
  void TickFailed(const std::string& What);
  void EndTick();

  TDocument& FDoc;
  TEditorHost& FHost;
  int FDepth = 0;
  // The history's state when the outermost command began.
  uint64_t FBefore = 0;
  // Why the running command failed; empty while it has not.
  std::string FFailure;
};
