#pragma once

// TForm2, the "Clone all faces" dialog of the clone-in-itself command: counts, step, random
// offsets and random rotations of the copies. It has no behaviour of its own; the one instance
// lives for the whole run, so the values keep what the user last entered.

#include <QDialog>
#include <array>

#include "meshedit/mesh_edit.h"

class QPushButton;
class QSpinBox;
class TAFVEdit;

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* Parent = nullptr);

  // Edit1..Edit12 with their up-downs: [0..2] "Count" X, Y, Z; [3..5] "Random rotate" "min";
  // [6..8] "Random rotate" "max"; [9..11] "Random, %".
  std::array<QSpinBox*, 12> Edits{};
  TAFVEdit* AFVEdit1 = nullptr;    // "Step"
  TAFVEdit* AFVEdit2 = nullptr;    // "Rotate position"
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "Cancel"

  // The values as the cloning reads them, and back.
  TCloneInItselfParams Params();
  void SetParams(const TCloneInItselfParams& P);
  // Shows the dialog modally; on OK the values go into P and the result is true.
  bool Execute(TCloneInItselfParams& P);
};
