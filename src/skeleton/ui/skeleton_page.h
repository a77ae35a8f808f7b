#pragma once

// The "skeleton" page of the animation page: the skeleton switch and the create/animate mode,
// the bone tree with its tool bar, the list of bone animations with its tool bar and the play
// controls, the frame list with its tool bar, and the pose of the current bone (rotation and
// position frames, "Rotate all"). The page only shows; the main window runs the commands.

#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "model/model_records_ext.h"
#include "skeleton/skel_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;
class QSpinBox;
class QToolBar;
class QToolButton;
class TAFVEdit;
class TAllEditPanel1;
class TRotateFrame1;

// The bone tree: a drag of a bone node onto another node (or the top node) is handed to the
// owner as a drop, never carried out by the tree itself; a middle press is reported too.
class TBoneTreeWidget : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TBoneTreeWidget(QWidget* Parent = nullptr);
  // Whether a drag may start (the page's "create" mode).
  bool DragAllowed = false;

 signals:
  // Target: the node under the drop (null when none); Dragged: the selected node.
  void BoneDropped(QTreeWidgetItem* Target, QTreeWidgetItem* Dragged);
  void MiddlePressed(QTreeWidgetItem* Item);

 protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
};

// The editor's list interfaces over the page's widgets; every change is made without the
// widgets' change signals.
class TListWidgetRows : public TSkelRowList {
 public:
  explicit TListWidgetRows(QListWidget* List) : FList(List) {}
  int32_t Count() const override { return FList->count(); }
  std::string Caption(int32_t Row) const override;
  void SetCaption(int32_t Row, const std::string& Caption) override;
  bool Selected(int32_t Row) const override;
  void SetSelected(int32_t Row, bool On) override;
  void Insert(int32_t Row, const std::string& Caption) override;
  void Remove(int32_t Row) override;
  void Clear() override;
  int32_t ItemIndex() const override { return FList->currentRow(); }
  void SetItemIndex(int32_t Row) override;

 private:
  QListWidget* FList;
};

class TTreeWidgetBones : public TBoneTreeList {
 public:
  explicit TTreeWidgetBones(QTreeWidget* Tree) : FTree(Tree) {}
  bool HasSelection() const override;
  int32_t SelectedData() const override;
  int32_t NodeCount() const override;
  void Fill(const TSkelBones& Bones) override;
  void SelectTop() override;
  bool SelectData(int32_t Data) override;
  bool SelectBoneName(const std::string& Name) override;
  void SetSelectedText(const std::string& Text) override;

 private:
  void Select(QTreeWidgetItem* Item);
  QTreeWidget* FTree;
};

class TComboModes : public TSkelModeCombo {
 public:
  explicit TComboModes(QComboBox* Combo) : FCombo(Combo) {}
  int32_t Count() const override;
  int32_t Index() const override;
  void SetIndex(int32_t Index) override;

 private:
  QComboBox* FCombo;
};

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
  // Rows "1" .. "n" of the frame list, without its change signal; the row Selected alone
  // selected (-1 none).
  void FillFrames(int32_t Count, int32_t Selected);
  // The selected state of every frame row.
  std::vector<bool> FrameSelection() const;

  // The controls for the skeleton switch and the mode: "create" edits the bone structure (bone
  // buttons on, animation controls off), "animate" edits frames.
  void EnableSkelControls(bool Enabled, bool CreateMode);
  // While the actor plays the editing controls are off and the button says "Stop"; stopping
  // turns them on again as the mode allows (AnimateMode) and the button says "Play".
  void ShowPlaying(bool Playing, bool AnimateMode);
  // The pose frames follow the tree's selection (and "Rotate all" also the animate mode).
  void EnablePoseEdits(bool AnimateMode);
  // No bone to pose (a model without a skeleton): the pose area empty, its edits off.
  void ShowNoPose();
  // The heights of the bone (0) and animation (1) areas, as stored between runs.
  int32_t PanelHeight(int32_t Index) const;
  void SetPanelHeight(int32_t Index, int32_t Height);
  // The tool button of the page with this object name.
  QToolButton* Button(const char* Name) const;

  QCheckBox* CheckBox1;         // "enabled"
  QRadioButton* RadioButton11;  // "create"
  QRadioButton* RadioButton12;  // "animate"
  QCheckBox* CheckBox8;         // "bones"
  QSplitter* Splitter;
  QWidget* Panel14;  // the bone area
  QToolBar* ToolBar10;
  TBoneTreeWidget* TreeView1;
  QWidget* Panel20;  // the animation area
  QWidget* Panel22;
  QLabel* Label20;  // "animations"
  QListWidget* ListBox2;
  QToolBar* ToolBar11;
  QWidget* Panel24;      // interval and play controls
  QSpinBox* Edit3;       // the interval with its up-down
  QPushButton* Button1;  // "Play" / "Stop"
  QComboBox* ComboBox1;  // the animation mode
  QWidget* Panel21;      // the frame area
  QListWidget* ListView4;
  QToolBar* ToolBar12;
  QWidget* Panel11;  // the pose of the current bone
  QLabel* Label14;   // "Animation:%d Frame:%d"
  TRotateFrame1* RotFr1;
  TAFVEdit* AFVEdit3;
  TAllEditPanel1* AllEditPanel14;
  QPushButton* Button3;

 signals:
  void EnabledClicked();
  void ModeClicked(bool Animate);
  void BonesClicked();
  void AnimationClicked();
  void PlayClicked();
  void ToolClicked(const QString& Name);
  void FramesChanged();
  void TreeChanged();
  void PoseEdited();
  void IntervalChanged();
  void ModeChanged();
  void MatrixCheckClicked();

 private:
  QToolBar* MakeToolBar(const char* Name, QWidget* Parent,
                        std::initializer_list<std::array<const char*, 3>> Buttons);
};
