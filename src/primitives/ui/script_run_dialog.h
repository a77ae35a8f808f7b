#pragma once

// The window's side of a primitive script's run: after a moment a small window names the
// running script and its time, with a "Cancel" button (Esc does the same). While it shows it
// keeps the user's input away from the other windows (so nothing starts another run or closes
// the editor under the script), and the run lets the program repaint through it at a bounded
// pace.

#include <QDialog>

#include "primitives/script_run.h"

class QLabel;
class QPushButton;

class TScriptRunDialog : public QDialog, public TScriptRunHost {
  Q_OBJECT
 public:
  // A run shorter than this shows no window (and takes no input).
  static constexpr int64_t kShowAfterMs = 300;

  // Parent null: a window of its own, shown over the window active when the run began.
  explicit TScriptRunDialog(QWidget* Parent);

  bool Pump(const std::string& Script, int64_t ElapsedMs) override;
  void RunEnded() override;

  QLabel* Label1 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  // Cancel, Esc and the window's close button ask the run to stop; the window stays until the
  // run has ended.
  void reject() override;

 private:
  bool FStop = false;
};
