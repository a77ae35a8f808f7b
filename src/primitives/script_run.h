#pragma once

// How long a primitive script may run, and what the window does meanwhile. The page's own runs
// (choosing a script, its preview) stop soon, so that neither holds the window; what the user
// started ("Create", "Save and run", the command line) may run longer. During a run the window
// repaints, and the user can stop it with Esc or Cancel.

#include <cstdint>
#include <string>

enum class TScriptRunKind : uint8_t { Preview, Full };

constexpr int64_t kScriptPreviewBudgetMs = 1500;
constexpr int64_t kScriptFullBudgetMs = 30000;
// A running script lets the window repaint and take Esc or Cancel this often.
constexpr int64_t kScriptPumpMs = 50;

// The window's side of a run. The default serves a run without a window: a monotonic clock,
// nothing to repaint.
class TScriptRunHost {
 public:
  virtual ~TScriptRunHost() = default;
  // Milliseconds of a monotonic clock.
  virtual int64_t NowMs();
  // Called about every kScriptPumpMs of a run with the time it took so far (Script: the file's
  // name in the scripts folder, or the procedure's): lets the window repaint and the user ask
  // the run to stop, which the answer true does.
  virtual bool Pump(const std::string& /*Script*/, int64_t /*ElapsedMs*/) { return false; }
  // The run is over.
  virtual void RunEnded() {}
};
