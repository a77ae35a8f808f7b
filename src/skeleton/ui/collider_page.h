#pragma once

// The "colliders" tab of the skeleton page: the "Enabled" and "Visible" boxes, the collider
// lists and the colliders of the current list with their tool bars, and the property controls
// of the selected collider. The two views and the property controls exist only while the page
// is shown (BuildControls .. FreeControls); the page only shows and reports, the main window
// runs the collider editor's commands.

#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "common/keyboard_helpers.h"
#include "skeleton/coll_edit.h"
#include "skeleton/skel_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolBar;
class QToolButton;
class TAFVEdit;
class TRotateFrame1;
class TRxCalcEdit;

// The rows of a one-column tree view. Changes are quiet.
class TColliderRows : public TSkelRowList {
 public:
  explicit TColliderRows(QTreeWidget* View) : FView(View) {}
  int32_t Count() const override { return FView->topLevelItemCount(); }
  std::string Caption(int32_t Row) const override;
  void SetCaption(int32_t Row, const std::string& Caption) override;
  bool Selected(int32_t Row) const override;
  void SetSelected(int32_t Row, bool On) override;
  void Insert(int32_t Row, const std::string& Caption) override;
  void Remove(int32_t Row) override;
  void Clear() override;
  int32_t ItemIndex() const override;
  void SetItemIndex(int32_t Row) override;

 private:
  QTreeWidget* FView;
};

class TColliderPage : public QWidget, public TColliderControlsView {
  Q_OBJECT
 public:
  explicit TColliderPage(QWidget* Parent = nullptr);
  ~TColliderPage() override;

  void BuildControls();
  void FreeControls();
  bool ControlsBuilt() const { return ListView1 != nullptr; }
  TSkelRowList* ListsRows() const { return FListsRows.get(); }
  TSkelRowList* CollidersRows() const { return FCollidersRows.get(); }
  bool ListsViewFocused() const;
  bool CollidersViewFocused() const;
  // The tool button of the page with this object name.
  QToolButton* Button(const char* Name) const;

  // TColliderControlsView
  void Show(const TColliderControls& Values) override;
  TColliderControls Read() const override;
  void SetSizeRows(const TColliderSizeRows& Rows) override;
  bool Axis1Checked() const override;
  void SetBoneItems(const std::vector<std::string>& Names, int32_t Index) override;
  int32_t BoneItemIndex() const override;

  QCheckBox* CheckBox10;  // "Enabled"
  QCheckBox* CheckBox11;  // "Visible"
  QWidget* Panel3;        // the lists
  QWidget* Panel21;       // the colliders
  QWidget* Panel32;       // the selected collider's properties
  QToolBar* ListsToolBar;
  QToolBar* CollidersToolBar;

  // Made at run time.
  QTreeWidget* ListView1 = nullptr;  // the lists view
  QTreeWidget* ListView2 = nullptr;  // the colliders view
  TAFVEdit* PositionEdit = nullptr;
  TAFVEdit* SizeEdit = nullptr;
  TRotateFrame1* RotationFrame = nullptr;
  QSpinBox* TagEdit = nullptr;
  TRxCalcEdit* TagFloatEdit = nullptr;
  QCheckBox* VisibleBox = nullptr;
  QComboBox* BoneBox = nullptr;
  QComboBox* TypeBox = nullptr;
  QRadioButton* Axis1Button = nullptr;
  QRadioButton* Axis2Button = nullptr;
  TAFVEdit* AxisEdit = nullptr;
  TRxCalcEdit* MinEdit = nullptr;
  TRxCalcEdit* MaxEdit = nullptr;

 signals:
  void ToolClicked(const QString& Name);
  void EnabledClicked();
  void VisibleClicked();
  void FieldChanged(TColliderField Field);
  void AxisClicked();
  void ListsRowChanged(int Row);
  void CollidersRowChanged(int Row);
  // A press with the middle button alone on a collider row.
  void ColliderMiddlePressed(int Row);
  // A wheel notch over one of the three calculator edits.
  void CalcEditWheel(TRxCalcEdit* Edit, TShiftState Shift, int Delta);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QTreeWidget* MakeView(QWidget* Panel, const char* Name, const char* Header);
  std::unique_ptr<TColliderRows> FListsRows;
  std::unique_ptr<TColliderRows> FCollidersRows;
  QWidget* FProps = nullptr;  // parent of the run-time property controls
};
