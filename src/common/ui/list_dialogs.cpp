/*
 * Builds modal windows for picking from lists, editing string lists and memos, and showing an
 * image. A dialog stacks its controls downwards from the shared bottom mark, adds the buttons,
 * anchors, sets a minimum size and then runs. That order matters: the buttons settle the client
 * height, and anchoring records whatever geometry exists at that moment. The editable list box
 * changes only its own items, so the caller's list is replaced in one step after OK.
 */
#include "common/ui/list_dialogs.h"

#include <QCollator>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "common/input_dialog_rules.h"
#include "common/ui/input_dialogs.h"

namespace {

// The style hint makes Qt fall back to a typewriter-like face where Courier is not installed.
QFont CourierFont() {
  QFont F("Courier", 10);
  F.setStyleHint(QFont::TypeWriter);
  return F;
}

// An input dialog with a resizing border whose main controls follow all four edges and whose
// buttons keep their distance to the right and bottom edges.
class TResizableDialog : public TInputDialog {
 public:
  using TInputDialog::TInputDialog;

  // Records the distances of the controls to the edges; call once the client size is final.
  void Anchor(const std::vector<QWidget*>& Stretched) {
    // The buttons are found by search, so any button created after this call would stay put when
    // the window is resized.
    Resizable = true;
    for (QWidget* W : Stretched) Anchors.push_back({W, true, W->geometry(), size()});
    for (QPushButton* B : findChildren<QPushButton*>())
      Anchors.push_back({B, false, B->geometry(), size()});
  }

 protected:
  void resizeEvent(QResizeEvent* Event) override {
    TInputDialog::resizeEvent(Event);
    // Positions are computed from the recorded start, not from the previous size, so repeated
    // resizing adds no drift. A window anchored at 300x200 and enlarged to 340x230 gives Dx 40 and
    // Dy 30: a stretched control grows by that much, a button moves by it. Before anchoring the
    // list is empty and nothing moves.
    for (const TAnchor& A : Anchors) {
      if (!A.Widget) continue;
      const int Dx = width() - A.Client.width(), Dy = height() - A.Client.height();
      if (A.Stretch) {
        A.Widget->setGeometry(A.Start.adjusted(0, 0, Dx, Dy));
      } else {
        A.Widget->move(A.Start.topLeft() + QPoint(Dx, Dy));
      }
    }
  }

 private:
  struct TAnchor {
    // Becomes null if the control is destroyed, which the resize loop checks for.
    QPointer<QWidget> Widget;
    bool Stretch;
    // Start and Client belong together: the control's geometry and the window's client size at the
    // same moment.
    QRect Start;
    QSize Client;
  };
  std::vector<TAnchor> Anchors;
};

QListWidget* AddList(TInputDialog& D, const QString& Name, const QStringList& Items, int32_t Index,
                     int32_t Rows, bool Courier, int32_t Gap = 5) {
  auto* L = new QListWidget(&D);
  L->setObjectName(Name);
  L->addItems(Items);
  if (Courier) L->setFont(CourierFont());
  // The row can be set only once the items are in; the item count goes along so that the start
  // index can be fitted to the list.
  L->setCurrentRow(ListStartIndex(Index, Items.size()));
  L->setGeometry(D.FieldLeft(), D.Bottom() + Gap, D.FieldWidth(), ListBoxHeight(Rows));
  // QRect::bottom() is the last row inside the rectangle, so a list at top 20 with height 97 gives
  // 116, and the next free row is 117.
  D.SetBottom(L->geometry().bottom() + 1);
  return L;
}

// Closes the dialog as Cancel on Enter in a read-only memo (and on Esc, which the dialog does).
class TMemoKeys : public QObject {
 public:
  // The memo is the parent, so the filter is destroyed together with it.
  TMemoKeys(QPlainTextEdit* Memo, QDialog* Dialog) : QObject(Memo), Memo(Memo), Dialog(Dialog) {}

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    // In an editable memo Enter has to reach the control to start a new line.
    if (Event->type() != QEvent::KeyPress || !Memo->isReadOnly()) return false;
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
      Dialog->reject();
      // Consumes the key press, so the memo does not handle it as well.
      return true;
    }
    return false;
  }

 private:
  QPlainTextEdit* Memo;
  QDialog* Dialog;
};

QPlainTextEdit* AddMemo(TInputDialog& D, const QString& Text, int32_t Rows, bool ReadOnly,
                        bool Courier) {
  auto* M = new QPlainTextEdit(&D);
  M->setObjectName("list");
  M->setPlainText(Text);
  M->setReadOnly(ReadOnly);
  if (Courier) M->setFont(CourierFont());
  M->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  M->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  M->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The memo's height counts the font's point size as pixels per row.
  const int32_t Points = std::max(M->font().pointSize(), 1);
  // With 20 rows of a 10 point font the memo is 200 px high. A font sized in pixels reports -1
  // points, hence the lower limit of 1. The width of 284 units leaves 8 on either side of the 300
  // unit windows.
  M->setGeometry(D.FieldLeft(), D.Bottom() + 5, D.U(284), Rows * Points);
  D.SetBottom(M->geometry().bottom() + 1);
  M->installEventFilter(new TMemoKeys(M, &D));
  return M;
}

}  // namespace

bool InputQueryListIndex(const QString& Caption, const QString& Prompt, const std::string& Items,
                         int32_t& Index, int32_t Rows, bool Courier) {
  TResizableDialog D(Caption, Prompt);
  auto* L = AddList(D, "list", DialogLines(Items), Index, Rows, Courier);
  D.AddButtons(68, 122, 13);
  D.Anchor({L});
  D.setMinimumSize(D.size());
  if (!D.Run()) return false;
  // This is -1 when the list has no current row, as with an empty list, and the result is still
  // true.
  Index = L->currentRow();
  return true;
}

bool InputQueryListText(const QString& Caption, const QString& Prompt, const std::string& Items,
                        int32_t StartIndex, std::string& Text, int32_t Rows, bool Courier) {
  TResizableDialog D(Caption, Prompt);
  auto* L = AddList(D, "list", DialogLines(Items), StartIndex, Rows, Courier);
  D.AddButtons(68, 122, 8);
  D.Anchor({L});
  D.setMinimumSize(D.size());
  if (!D.Run()) return false;
  // An item can be current without being selected; OK then gives an empty text.
  Text = L->currentItem() && L->currentItem()->isSelected() ? L->currentItem()->text().toStdString()
                                                            : std::string();
  return true;
}

bool InputQueryTwoLists(const QString& Caption, const QString& Prompt, const QString& Label2,
                        const std::string& Items1, const std::string& Items2, int32_t& Index1,
                        int32_t& Index2, int32_t Rows) {
  TResizableDialog D(Caption, Prompt);
  auto* L1 = AddList(D, "list1", DialogLines(Items1), Index1, Rows, false);
  D.AddLabel(Label2, 5);
  auto* L2 = AddList(D, "list2", DialogLines(Items2), Index2, Rows, false);
  D.AddButtons(68, 122, 8);
  // The first list keeps its height; the second takes the extra height of a larger window.
  D.Anchor({L2});
  D.setMinimumSize(D.size());
  L1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (!D.Run()) return false;
  Index1 = L1->currentRow();
  Index2 = L2->currentRow();
  return true;
}

TEditListBox::TEditListBox(QWidget* Parent) : QListWidget(Parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

// The base handler is not called, so selection and dragging rest on this class alone. A press on
// empty space keeps the current item.
void TEditListBox::mousePressEvent(QMouseEvent* Event) {
  // Select first, so that the popup menu acts on the item under the pointer.
  if (QListWidgetItem* Item = itemAt(Event->position().toPoint())) setCurrentItem(Item);
  Dragging = Event->button() == Qt::LeftButton;
}

void TEditListBox::mouseMoveEvent(QMouseEvent* Event) {
  if (Dragging && (Event->buttons() & Qt::LeftButton)) DragOver(Event->position().toPoint());
}

void TEditListBox::mouseReleaseEvent(QMouseEvent* Event) {
  if (Dragging && Event->button() == Qt::LeftButton) DropAt(Event->position().toPoint());
  Dragging = false;
}

void TEditListBox::DragOver(const QPoint& Pos) {
  QScrollBar* Bar = verticalScrollBar();
  // Scrolling is per item, so each mouse move within 15 px of an edge scrolls one row. In a
  // viewport 95 px high that means y below 15 or above 80. Holding the pointer still does not
  // scroll.
  if (Pos.y() < 15) {
    Bar->setValue(Bar->value() - 1);
  } else if (Pos.y() > viewport()->height() - 15) {
    Bar->setValue(Bar->value() + 1);
  }
}

void TEditListBox::DropAt(const QPoint& Pos) {
  const QListWidgetItem* Over = itemAt(Pos);
  const int32_t From = currentItem() && currentItem()->isSelected() ? currentRow() : -1;
  // A negative target means there is nothing to move.
  const int32_t To = ListDropTarget(count(), From, Over ? row(Over) : -1);
  if (To < 0) return;
  // Taking the item out shifts the later rows up, so To counts in the shortened list: moving A
  // from 0 to 2 in A, B, C leaves B, C and then gives B, C, A. The same item goes back in, keeping
  // its attached data.
  QListWidgetItem* Item = takeItem(From);
  insertItem(To, Item);
  setCurrentRow(To);
}

void TEditListBox::DeleteSelected() {
  // takeItem hands ownership to the caller, so the item must be deleted here.
  if (currentItem() && currentItem()->isSelected()) delete takeItem(currentRow());
}

void TEditListBox::RenameSelected() {
  QListWidgetItem* Item = currentItem();
  if (!Item || !Item->isSelected()) return;
  QString Text = Item->text();
  if (AskTextLine(this, "Переименовывание итема", "Введите новый текст", Text)) Item->setText(Text);
}

void TEditListBox::SortOnce() {
  // Items are taken out and put back rather than copied, so their attached data follows the text.
  // The sort is stable and ignores case: b, A, a becomes A, a, b. The order is not kept up
  // afterwards, so rows can still be dragged.
  std::vector<QListWidgetItem*> Items;
  while (count() > 0) Items.push_back(takeItem(0));
  QCollator Order;
  Order.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(Items.begin(), Items.end(), [&](QListWidgetItem* A, QListWidgetItem* B) {
    return Order.compare(A->text(), B->text()) < 0;
  });
  for (QListWidgetItem* Item : Items) addItem(Item);
}

void TEditListBox::contextMenuEvent(QContextMenuEvent* Event) {
  QMenu Menu(this);
  Menu.addAction("DeleteItem", this, &TEditListBox::DeleteSelected);
  Menu.addAction("RenameItem", this, &TEditListBox::RenameSelected);
  Menu.exec(Event->globalPos());
}

bool EditStringListDialog(const QString& Caption, const QString& Prompt, TStringList& List,
                          bool SortButton) {
  TResizableDialog D(Caption, Prompt);
  auto* L = new TEditListBox(&D);
  L->setObjectName("list");
  for (const TStringListItem& Entry : List) {
    auto* Item = new QListWidgetItem(QString::fromStdString(Entry.Text), L);
    // The object travels with its item through moves, renames and sorting, and is read back after
    // OK.
    Item->setData(Qt::UserRole, Entry.Object);
  }
  L->setGeometry(D.FieldLeft(), D.Bottom() + 5, D.FieldWidth(), 97);
  D.SetBottom(L->geometry().bottom() + 1);
  D.AddButtons(68, 122, 13);
  if (SortButton) {
    auto* Sort = new QPushButton("Sort", &D);
    Sort->setObjectName("Sort");
    // Buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // trigger sorting while Sort has the focus.
    Sort->setAutoDefault(false);
    // Spans units 14 to 64, ending 4 units before OK at 68. It must exist before anchoring to
    // follow the bottom right corner.
    Sort->setGeometry(D.U(14), D.OkButton()->y(), D.U(50), D.VU(14));
    QWidget::setTabOrder(D.OkButton(), Sort);
    QObject::connect(Sort, &QPushButton::clicked, L, &TEditListBox::SortOnce);
  }
  D.Anchor({L});
  D.setMinimumSize(D.frameGeometry().size());
  if (!D.Run()) return false;
  TStringList Result;
  for (int32_t I = 0; I < L->count(); ++I)
    Result.push_back({L->item(I)->text().toStdString(), L->item(I)->data(Qt::UserRole)});
  List = std::move(Result);
  return true;
}

bool EditMemoDialog(const QString& Caption, const QString& Prompt, std::string& Text, int32_t Rows,
                    bool ReadOnly, bool Courier) {
  TResizableDialog D(Caption, Prompt, 300);
  D.setObjectName("MemoForm");
  auto* M = AddMemo(D, QString::fromStdString(Text), Rows, ReadOnly, Courier);
  D.AddButtons(188, 242, 8);
  D.Anchor({M});
  D.setMinimumSize(D.size());
  if (!D.Run()) return false;
  // A read-only memo leaves Text untouched, yet OK still returns true.
  if (!ReadOnly) Text = M->toPlainText().toStdString();
  return true;
}

// Reports only whether OK was pressed; changes typed into an editable memo are dropped.
bool ShowMemoDialog(const QString& Caption, const QString& Prompt, const QString& Text,
                    int32_t Rows, bool ReadOnly, bool Courier) {
  TResizableDialog D(Caption, Prompt, 300);
  D.setObjectName("MemoForm");
  auto* M = AddMemo(D, Text, Rows, ReadOnly, Courier);
  D.AddButtons(188, 242, 8);
  D.Anchor({M});
  D.setMinimumSize(D.size());
  return D.Run();
}

bool ShowImageDialog(const QString& Caption, const QString& Prompt, const QImage& Bitmap,
                     const std::string& ActionCaption) {
  TResizableDialog D(Caption, Prompt, 200);
  D.setObjectName("ImageForm");
  auto* Picture = new QLabel(&D);
  Picture->setObjectName("picture");
  // The pixmap is scaled to the label, so the picture stretches with the window without keeping
  // its proportions.
  Picture->setScaledContents(true);
  Picture->setPixmap(QPixmap::fromImage(Bitmap));
  Picture->setGeometry(0, D.Bottom() + 5, Bitmap.width(), Bitmap.height());
  D.SetBottom(Picture->geometry().bottom() + 1);
  if (ActionCaption.empty()) {
    // The empty Cancel caption leaves OK as the only button, placed where Cancel stands in the
    // other case.
    D.AddButtons(142, 0, 8, "OK", QString());
  } else {
    D.AddButtons(88, 142, 8, QString::fromStdString(ActionCaption), "Cancel");
  }
  D.Anchor({Picture});
  // The window shrinks with its picture, never so far that the buttons, which keep their
  // distance to the right and bottom edges, leave it.
  int32_t ButtonsLeft = D.width();
  for (const QPushButton* B : D.findChildren<QPushButton*>())
    ButtonsLeft = std::min(ButtonsLeft, B->x());
  const int32_t Smallest = std::min(Picture->height(), 16);
  // A 400 px wide window whose leftmost button is at 176 may shrink by 168, which puts that button
  // at x 8. A 400 px high window with a 300 px picture may shrink to 116, leaving 16 px of
  // picture; a picture lower than 16 px gives up no height.
  D.setMinimumSize(D.width() - std::max(0, ButtonsLeft - 8),
                   D.height() - Picture->height() + Smallest);
  return D.Run();
}
