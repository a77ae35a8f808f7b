#pragma once

// The bone-animation library's window: lists the library's entries and adds the current bone
// chain's animation, puts an entry onto the model, deletes entries, renames their four names
// and sorts the list. It hides instead of closing; the main window makes it once.

#include <QWidget>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBoneAnimFund;
class TEditorHost;
class TSkelViewA;

class TAnimLibForm : public QWidget {
  Q_OBJECT
 public:
  explicit TAnimLibForm(QWidget* Owner);

  // Set by the main window after creation.
  TBoneAnimFund* Fund = nullptr;
  TSkelViewA* SkelView = nullptr;
  TEditorHost* Host = nullptr;
  const std::string* ModelFileName = nullptr;

  QPushButton* Panel1 = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QPushButton *Button1 = nullptr, *Button4 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
  QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;

  void RefreshAnimList();
  void SetItemData(QTreeWidgetItem* Row, int32_t Index);
  void ListView1ColumnClick(int32_t Column);
  // Column 0 the captions, column c the sub-items c - 1, ignoring ASCII case; negated when
  // descending.
  int32_t ListView1Compare(QTreeWidgetItem* Item1, QTreeWidgetItem* Item2) const;
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Panel1Click() { RefreshAnimList(); }
  void RenameSeletedItem();

  int32_t SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FDescending; }

 signals:
  // An entry was put onto the model.
  void AnimationSet();

 protected:
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  QTreeWidgetItem* SelectedRow() const;
  bool RowIndex(QTreeWidgetItem* Row, int32_t& Index) const;
  void Beep() const;

  int32_t FSortColumn = 0;
  bool FDescending = false;
  int32_t FRenameChoice = 0;
};
