/*
 * Shows a library of bone animations as a sortable four-column list and carries out the user's
 * add, set, delete and rename actions on it. A row does not hold its entry: it keeps the entry's
 * index into Fund->Data.Items under Qt::UserRole of column 0, so the rows can be sorted while the
 * library keeps its own order. The handlers turn the selected row into that index with RowIndex,
 * let SkelView or Host do the work, then bring the rows into line. Fund, SkelView and Host are
 * assigned after construction, so these handlers test the ones they use and beep when one is null.
 */
#include "skeleton/ui/anim_lib_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/core_routines.h"
#include "common/ui/control_helpers.h"
#include "engine/ascii_text.h"
#include "model/editor_host.h"
#include "skeleton/bone_anim_library.h"
#include "skeleton/skel_view.h"

namespace {

// Reads the bytes as UTF-8; ListView1Compare gets UTF-8 back from the cells through toStdString.
QString Text(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

// Returns -1, 0 or 1 by the first byte that differs after LowerAscii; when the shared part is
// equal, the shorter text comes first. "Run" against "run2" agrees for three bytes, then 3 < 4
// gives -1.
int32_t CompareAscii(const std::string& A, const std::string& B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    // The unsigned cast puts bytes from 0x80 up, as in multi-byte UTF-8, after ASCII; as signed
    // values they would sort before it.
    const auto a = static_cast<unsigned char>(LowerAscii(A[i]));
    const auto b = static_cast<unsigned char>(LowerAscii(B[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

}  // namespace

TAnimLibForm::TAnimLibForm(QWidget* Owner) : QWidget(Owner, Qt::Tool) {
  setObjectName(QStringLiteral("AnimLibForm"));
  setWindowTitle(QStringLiteral("Animation repositary - 'animcoll.dat'"));
  setMinimumSize(331, 150);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);

  Panel1 = new QPushButton(QStringLiteral("Experemental feature"), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFlat(true);
  QFont bold = Panel1->font();
  bold.setBold(true);
  Panel1->setFont(bold);
  layout->addWidget(Panel1);

  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With in-place editing off, the list leaves F2 unhandled and the key reaches keyPressEvent of
  // this window.
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setToolTip(
      QStringLiteral("[Number of frames, number of bones]\nF2 or Duble Click - edit"));
  ListView1->setHeaderLabels({QStringLiteral("model"), QStringLiteral("animation"),
                              QStringLiteral("bone"), QStringLiteral("info")});
  ListView1->setColumnWidth(0, 110);
  ListView1->setColumnWidth(1, 60);
  ListView1->setColumnWidth(3, 70);
  // The header emits sectionClicked only while its sections are clickable, and the sort depends on
  // that signal.
  ListView1->header()->setSectionsClickable(true);
  layout->addWidget(ListView1, 1);

  // The bottom panel's controls in three rows, so that the window stays narrow.
  auto* panel2 = new QWidget(this);
  panel2->setObjectName(QStringLiteral("Panel2"));
  auto* rows = new QVBoxLayout(panel2);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  auto* options = new QHBoxLayout;
  auto* frames = new QHBoxLayout;
  for (QHBoxLayout* r : {buttons, options, frames}) rows->addLayout(r);
  QHBoxLayout* row = buttons;
  // Adds to the first row whatever row points to at the time, so Button3, made last, still lands
  // beside the other buttons.
  const auto button = [&](const char* Name, const char* Caption, const char* Hint) {
    auto* b = new QPushButton(QString::fromLatin1(Caption), panel2);
    b->setObjectName(QString::fromLatin1(Name));
    b->setToolTip(QString::fromLatin1(Hint));
    buttons->addWidget(b);
    return b;
  };
  Button1 = button("Button1", "add", "Add all frames of selected \nanimation in repositary");
  Button4 = button("Button4", "del", "Delete selected item \nfrom repositary");
  Button2 = button("Button2", "set",
                   "Set selected item (animation)\nfrom repositary to model's animation");
  row = options;
  CheckBox1 = new QCheckBox(QStringLiteral("Loop"), panel2);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  row->addWidget(CheckBox1);
  CheckBox2 = new QCheckBox(QStringLiteral("keep bone length"), panel2);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setChecked(true);
  CheckBox2->setToolTip(QStringLiteral("Don't change bones length"));
  row->addWidget(CheckBox2);
  row->addStretch();
  row = frames;
  row->addWidget(new QLabel(QStringLiteral("Destanation frames"), panel2));
  // Both radio buttons have panel2 as parent, which makes Qt treat them as exclusive. Button2Click
  // therefore needs to read just RadioButton2.
  RadioButton1 = new QRadioButton(QStringLiteral("all"), panel2);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setChecked(true);
  row->addWidget(RadioButton1);
  RadioButton2 = new QRadioButton(QStringLiteral("selected"), panel2);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  row->addWidget(RadioButton2);
  row->addStretch();
  Button3 = button("Button3", "hide", "");
  layout->addWidget(panel2);
  // Never smaller than the controls and the title need.
  FitWindowToTitle(*this);
  setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));

  connect(Panel1, &QPushButton::clicked, this, [this] { Panel1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int Column) { ListView1ColumnClick(Column); });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { RenameSeletedItem(); });
}

// Prefers the host's beep. The :: in the fallback is needed: a plain Beep() there would call this
// method again without end.
void TAnimLibForm::Beep() const {
  if (Host)
    Host->Beep();
  else
    ::Beep();
}

// Single selection mode allows at most one item here; the result is null when nothing is selected.
QTreeWidgetItem* TAnimLibForm::SelectedRow() const {
  const QList<QTreeWidgetItem*> items = ListView1->selectedItems();
  return items.isEmpty() ? nullptr : items.first();
}

// Gives the library index stored in the row, which after a sort differs from the row's position.
// Index may be used only when the result is true: an out-of-range value is still written to it.
bool TAnimLibForm::RowIndex(QTreeWidgetItem* Row, int32_t& Index) const {
  if (!Row || !Fund) return false;
  Index = Row->data(0, Qt::UserRole).toInt();
  return Index >= 0 && Index < static_cast<int32_t>(Fund->Data.Items.size());
}

// Rebuilds the rows in library order, so row i starts out with index i. Without a Fund the list
// ends up empty. Painting is held back until the rows are complete.
void TAnimLibForm::RefreshAnimList() {
  ListView1->setUpdatesEnabled(false);
  ListView1->clear();
  if (Fund)
    for (size_t i = 0; i < Fund->Data.Items.size(); ++i)
      SetItemData(new QTreeWidgetItem(ListView1), static_cast<int32_t>(i));
  ListView1->setUpdatesEnabled(true);
}

// Ties the row to entry Index and refreshes its four texts. A null row or an index outside the
// library leaves the row untouched.
void TAnimLibForm::SetItemData(QTreeWidgetItem* Row, int32_t Index) {
  if (!Row || !Fund || Index < 0 || Index >= static_cast<int32_t>(Fund->Data.Items.size())) return;
  const TBoneSkelAnim& e = Fund->Data.Items[static_cast<size_t>(Index)];
  Row->setData(0, Qt::UserRole, Index);
  Row->setText(0, Text(BoneAnimRowCaption(e)));
  Row->setText(1, Text(e.AnimName));
  Row->setText(2, Text(e.BoneName));
  Row->setText(3, Text(e.Info));
}

// A click on the current sort column flips the direction; another column starts ascending.
// FSortColumn starts at 0, so a first click on column 0 already counts as a repeat and sorts
// descending.
void TAnimLibForm::ListView1ColumnClick(int32_t Column) {
  if (Column == FSortColumn) {
    FDescending = !FDescending;
  } else {
    FSortColumn = Column;
    FDescending = false;
  }
  ListView1->header()->setSortIndicatorShown(true);
  ListView1->header()->setSortIndicator(FSortColumn,
                                        FDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  // takeTopLevelItem passes ownership to the caller, so the rows belong to nobody else until
  // addTopLevelItems gives them back; a return in between would leak them.
  QList<QTreeWidgetItem*> rows;
  while (ListView1->topLevelItemCount() > 0) rows.append(ListView1->takeTopLevelItem(0));
  // The stable sort keeps the former order among equal rows: sorting by animation and then by
  // model leaves the animations ordered within a model.
  std::stable_sort(rows.begin(), rows.end(), [this](QTreeWidgetItem* A, QTreeWidgetItem* B) {
    return ListView1Compare(A, B) < 0;
  });
  ListView1->addTopLevelItems(rows);
}

int32_t TAnimLibForm::ListView1Compare(QTreeWidgetItem* Item1, QTreeWidgetItem* Item2) const {
  const int32_t c = std::clamp(FSortColumn, 0, 3);
  const int32_t r = CompareAscii(Item1->text(c).toStdString(), Item2->text(c).toStdString());
  return FDescending ? -r : r;
}

// Saves first and touches the list only on success. The new row goes above the selected one, or at
// the end when none is selected.
void TAnimLibForm::Button1Click() {
  if (!SkelView || !Fund) {
    Beep();
    return;
  }
  if (!SkelView->SaveToFund(ModelFileName ? *ModelFileName : std::string("Unkonwn"))) return;
  QTreeWidgetItem* sel = SelectedRow();
  auto* row = new QTreeWidgetItem();
  if (sel)
    ListView1->insertTopLevelItem(ListView1->indexOfTopLevelItem(sel), row);
  else
    ListView1->addTopLevelItem(row);
  // The new entry is taken to be the library's last one, whatever the row's position: with 5
  // entries after the save, the row stores index 4.
  SetItemData(row, static_cast<int32_t>(Fund->Data.Items.size()) - 1);
  ListView1->clearSelection();
  row->setSelected(true);
  ListView1->setCurrentItem(row);
}

// Removes the entry first, then its row, then renumbers the rest, so that stored indexes keep
// matching the library.
void TAnimLibForm::Button4Click() {
  int32_t index = -1;
  QTreeWidgetItem* sel = SelectedRow();
  if (!SkelView || !RowIndex(sel, index)) {
    Beep();
    return;
  }
  SkelView->DeleteFromFund(index);
  const int32_t pos = ListView1->indexOfTopLevelItem(sel);
  delete ListView1->takeTopLevelItem(pos);
  // Entries behind the deleted one move down by one. After deleting index 2 of 0 to 4, stored 3
  // becomes 2 and 4 becomes 3; the loop visits all rows because a sort can put them anywhere.
  for (int32_t r = 0; r < ListView1->topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = ListView1->topLevelItem(r);
    const int32_t d = it->data(0, Qt::UserRole).toInt();
    if (d > index) it->setData(0, Qt::UserRole, d - 1);
  }
  ListView1->clearSelection();
  const int32_t n = ListView1->topLevelItemCount();
  if (n == 0) return;
  // Selects the row that moved into the gap, or the new last row when the last was deleted: pos 4
  // with 4 rows left gives row 3.
  QTreeWidgetItem* now = ListView1->topLevelItem(std::min(pos, n - 1));
  now->setSelected(true);
  ListView1->setCurrentItem(now);
}

// On failure the window stays open with its settings; on success the signal goes out before the
// window hides.
void TAnimLibForm::Button2Click() {
  int32_t index = -1;
  if (!SkelView || !RowIndex(SelectedRow(), index)) {
    Beep();
    return;
  }
  if (!SkelView->SetFromFund(index, CheckBox2->isChecked(), CheckBox1->isChecked(),
                             RadioButton2->isChecked()))
    return;
  emit AnimationSet();
  hide();
}

void TAnimLibForm::Button3Click() {
  hide();
}

// Asks which of the four texts to edit, then for the new text. Leaving the first question beeps,
// leaving the second returns silently, and the chosen field is remembered as the next default.
void TAnimLibForm::RenameSeletedItem() {
  int32_t index = -1;
  QTreeWidgetItem* sel = SelectedRow();
  if (!SkelView || !Host || !RowIndex(sel, index)) {
    Beep();
    return;
  }
  int32_t choice = FRenameChoice;
  if (!Host->InputQueryComboIndex("Question", "What to edit?", "model\r\nanimation\r\nbone\r\ninfo",
                                  choice) ||
      choice < 0 || choice > 3) {
    Beep();
    return;
  }
  FRenameChoice = choice;
  TBoneSkelAnim& e = Fund->Data.Items[static_cast<size_t>(index)];
  // The order must match the choices offered above, as choice indexes this array directly.
  std::string* fields[] = {&e.ModelName, &e.AnimName, &e.BoneName, &e.Info};
  std::string text = *fields[choice];
  if (!Host->InputQuery("Renaming", "Rename", text)) return;
  *fields[choice] = text;
  for (int32_t c = 1; c < 4; ++c) sel->setText(c, QString());
  // Refreshes the whole row, since the caption in column 0 is built from the entry too.
  SetItemData(sel, index);
}

// Accepting Escape and F2 keeps them from travelling on to the parent widget; other keys get the
// default handling.
void TAnimLibForm::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    hide();
    Event->accept();
    return;
  }
  if (Event->key() == Qt::Key_F2) {
    RenameSeletedItem();
    Event->accept();
    return;
  }
  QWidget::keyPressEvent(Event);
}
