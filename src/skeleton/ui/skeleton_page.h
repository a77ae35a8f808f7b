#pragma once

// The "skeleton" page of the animation page: the skeleton switch, the bone tree, the list of
// bone animations and the play controls (the "Play"/"Stop" button and the animation mode).

#include <QWidget>
#include <cstdint>

#include "model/model_records_ext.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

class TSkeletonPage : public QWidget {
  Q_OBJECT
 public:
  explicit TSkeletonPage(QWidget* Parent = nullptr);

  // One row per animation, in order, named after it; the selected row stays selected while it
  // exists. No change signal is sent.
  void UpdateAnimations(const TSkelAnims& Anims);
  // The selected row of the animation list; -1 when none is.
  int32_t SelectedAnimation() const;
  // The mode combo on Mode (an index outside the items leaves it), without its change signal.
  void SetAnimModeCombo(int32_t Mode);

  // The controls for the skeleton switch: the bone and animation areas follow Enabled; with
  // Enabled, the animation controls are on outside "create" mode.
  void EnableSkelControls(bool Enabled, bool CreateMode);
  // While the actor plays the editing controls are off and the button says "Stop"; stopping
  // turns them on again as the mode allows (AnimateMode) and the button says "Play".
  void ShowPlaying(bool Playing, bool AnimateMode);

  QCheckBox* CheckBox1;  // "enabled"
  QWidget* Panel14;      // the bone area
  QTreeWidget* TreeView1;
  QWidget* Panel20;  // the animation area
  QLabel* Label20;   // "animations"
  QListWidget* ListBox2;
  QWidget* Panel24;      // the play controls
  QPushButton* Button1;  // "Play" / "Stop"
  QComboBox* ComboBox1;  // the animation mode

 signals:
  void EnabledClicked();
  void AnimationClicked();
  void PlayClicked();
};
