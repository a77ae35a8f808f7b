/*
 * Turns mouse and key events into selection changes over whole rows of the list model. Each
 * handler asks Command which selection flags apply, works out the rows, and passes both through
 * PickRows or PickBetween to the list's Pick, while the base view is left the current row,
 * scrolling and signals. The pressed position, range start and Ctrl direction are kept between
 * events, so a move or release continues what the press began. The Current flag in a command asks
 * for a range from the range start; without it a single row is meant.
 */
#include "meshedit/ui/record_list_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

#include "meshedit/model_lists.h"

using S = QItemSelectionModel;

TRecordListView::TRecordListView(TModelListModel& List, QWidget* Parent)
    : QListView(Parent), FList(List) {
  setModel(&List);
  // Must follow setModel, which installs a new selection model of its own and would replace the
  // shared one.
  setSelectionModel(List.Selection());
  setUniformItemSizes(true);
  // The base view selects nothing itself; this view's handlers take its place.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The event's own modifiers win over the application's. The result also depends on state(), so
// callers ask before the base handler changes it.
S::SelectionFlags TRecordListView::Command(const QModelIndex& Index, const QEvent* Event) const {
  Qt::KeyboardModifiers Keys = QGuiApplication::keyboardModifiers();
  if (Event && Event->isInputEvent()) Keys = static_cast<const QInputEvent*>(Event)->modifiers();
  const bool Shift = Keys & Qt::ShiftModifier;
  const bool Ctrl = Keys & Qt::ControlModifier;
  switch (Event ? Event->type() : QEvent::None) {
    case QEvent::MouseMove:
      if (Ctrl) return S::ToggleCurrent | S::Rows;
      break;
    case QEvent::MouseButtonPress: {
      // A press on a selected row leaves it to the release: the press may begin a drag.
      const bool Right = static_cast<const QMouseEvent*>(Event)->button() == Qt::RightButton;
      if ((Shift || Ctrl) && Right) return S::NoUpdate;
      if (!Shift && !Ctrl && Index.isValid() && FList.RowSelected(Index.row())) return S::NoUpdate;
      // In the empty area only a plain press clears; with the right button or a modifier the
      // selection stays.
      if (!Index.isValid()) return !Right && !Shift && !Ctrl ? S::Clear : S::NoUpdate;
      break;
    }
    case QEvent::MouseButtonRelease: {
      const bool Right = static_cast<const QMouseEvent*>(Event)->button() == Qt::RightButton;
      // Completes a press that Command left alone: with rows 2 to 5 selected, a plain left click
      // on 3 changes nothing at the press and leaves just row 3 at the release.
      const bool OnPressed =
          Index.isValid() && Index == FPressedIndex && FList.RowSelected(Index.row());
      if ((OnPressed || !Index.isValid()) && state() != DragSelectingState && !Shift && !Ctrl &&
          (!Right || !Index.isValid()))
        return S::ClearAndSelect | S::Rows;
      return S::NoUpdate;
    }
    case QEvent::KeyPress:
      switch (static_cast<const QKeyEvent*>(Event)->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
          // Ctrl moves the current row alone.
          if (Ctrl) return S::NoUpdate;
          break;
        case Qt::Key_Select:
          return S::Toggle | S::Rows;
        case Qt::Key_Space:
          return (Ctrl ? S::Toggle : S::Select) | S::Rows;
        default:
          break;
      }
      break;
    default:
      break;
  }
  if (Shift) return S::SelectCurrent | S::Rows;
  if (Ctrl) return S::Toggle | S::Rows;
  if (state() == DragSelectingState) return S::Clear | S::SelectCurrent | S::Rows;
  return S::ClearAndSelect | S::Rows;
}

// Both ends are inclusive; 0, -1 means no rows, so a command such as Clear can still be passed on.
void TRecordListView::PickRows(int First, int Last, S::SelectionFlags Command) {
  FList.Pick(First, Last, Command);
}

// Takes two viewport points in either order. With ten rows of 20 pixels from y 0, points at y 35
// and y 70 give rows 1 to 3.
void TRecordListView::PickBetween(QPoint From, QPoint To, S::SelectionFlags Command) {
  const int n = model()->rowCount();
  if (n <= 0) {
    PickRows(0, -1, Command);
    return;
  }
  // The rows span the list's width, one under the other.
  const QRect FirstRow = visualRect(model()->index(0, 0));
  const QRect LastRow = visualRect(model()->index(n - 1, 0));
  const int Top = std::min(From.y(), To.y()), Bottom = std::max(From.y(), To.y());
  const int Left = std::min(From.x(), To.x()), Right = std::max(From.x(), To.x());
  if (Bottom < FirstRow.top() || Top > LastRow.bottom() || Right < FirstRow.left() ||
      Left > FirstRow.right()) {
    PickRows(0, -1, Command);
    return;
  }
  // Probes at the middle of the first row's width, so only the height of a point decides its row.
  const auto RowAt = [&](int y, int Otherwise) {
    const QModelIndex i = indexAt(QPoint(FirstRow.center().x(), y));
    return i.isValid() ? i.row() : Otherwise;
  };
  const int First = Top < FirstRow.top() ? 0 : RowAt(Top, 0);
  const int Last = Bottom > LastRow.bottom() ? n - 1 : RowAt(Bottom, n - 1);
  PickRows(First, Last, Command);
}

void TRecordListView::dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                                  const QList<int>& Roles) {
  if (TopLeft == BottomRight)
    QAbstractItemView::dataChanged(TopLeft, BottomRight, Roles);
  else
    viewport()->update();
}

void TRecordListView::selectAll() {
  PickRows(0, model()->rowCount() - 1, S::ClearAndSelect | S::Rows);
}

void TRecordListView::mousePressEvent(QMouseEvent* Event) {
  const QPoint Pos = Event->position().toPoint();
  // Persistent, because the base handler below reports the press and a receiver may change the
  // model before the index is used again.
  const QPersistentModelIndex Index = indexAt(Pos);
  FPressedIndex = Index;
  S::SelectionFlags Cmd = Command(Index, Event);
  FNoSelectionOnPress = Cmd == S::NoUpdate || !Index.isValid();
  // A press without Current starts a new range. The position is stored with Offset() added and the
  // move subtracts the present one: y 50 at offset 100 is kept as 150 and becomes 10 at offset
  // 140.
  if (!(Cmd & S::Current)) {
    FPressedPosition = Pos + Offset();
    FRangeStart = Index;
  } else if (!FRangeStart.isValid()) {
    // Read before the base handler moves the current row; later it would be the pressed row itself
    // and the range would shrink to that.
    FRangeStart = currentIndex();
  }
  // The base view makes the row current and reports the press; it selects nothing.
  QListView::mousePressEvent(Event);
  if (!Index.isValid()) {
    // Ends the step in progress, as any press does.
    PickRows(0, -1, S::Select);
    return;
  }
  // Toggle is settled once by the pressed row and kept for the drag: Ctrl pressed on selected row
  // 4 and dragged to 7 deselects 4 to 7 instead of inverting each.
  if (Cmd & S::Toggle) {
    Cmd &= ~S::Toggle;
    FCtrlDrag = FList.RowSelected(Index.row()) ? S::Deselect : S::Select;
    Cmd |= FCtrlDrag;
  }
  if (!(Cmd & S::Current))
    PickRows(Index.row(), Index.row(), Cmd);
  else
    PickBetween(visualRect(FRangeStart).center(), Pos, Cmd);
}

void TRecordListView::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint Pos = Event->position().toPoint();
  const QModelIndex Index = indexAt(Pos);
  if ((Event->buttons() & Qt::LeftButton) && Index.isValid()) {
    // From the first move on the press is a drag: its rows replace the pressed row.
    setState(DragSelectingState);
    // Needs the state set above: only then does a plain move yield a command with Current, and so
    // a range.
    S::SelectionFlags Cmd = Command(Index, Event);
    if (FCtrlDrag != S::NoUpdate && Cmd.testFlag(S::Toggle)) {
      Cmd &= ~S::Toggle;
      Cmd |= FCtrlDrag;
    }
    PickBetween(FPressedPosition - Offset(), Pos, Cmd);
  }
  // The current row follows the mouse, and the list scrolls at its edges.
  QListView::mouseMoveEvent(Event);
}

void TRecordListView::mouseReleaseEvent(QMouseEvent* Event) {
  const QModelIndex Index = indexAt(Event->position().toPoint());
  FCtrlDrag = S::NoUpdate;
  // Only a press that left the selection undecided, or hit no row, is finished here.
  if (FNoSelectionOnPress) {
    FNoSelectionOnPress = false;
    const S::SelectionFlags Cmd = Command(Index, Event);
    if (Index.isValid())
      PickRows(Index.row(), Index.row(), Cmd);
    else
      PickRows(0, -1, Cmd);
  }
  QListView::mouseReleaseEvent(Event);
}

void TRecordListView::keyPressEvent(QKeyEvent* Event) {
  if (Event == QKeySequence::SelectAll) {
    selectAll();
    Event->accept();
    return;
  }
  static constexpr std::pair<int, CursorAction> Moves[] = {
      {Qt::Key_Down, MoveDown},     {Qt::Key_Up, MoveUp},
      {Qt::Key_Left, MoveLeft},     {Qt::Key_Right, MoveRight},
      {Qt::Key_Home, MoveHome},     {Qt::Key_End, MoveEnd},
      {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown}};
  const auto Move = std::find_if(std::begin(Moves), std::end(Moves),
                                 [Event](const auto& m) { return m.first == Event->key(); });
  if (Move != std::end(Moves)) {
    const QPersistentModelIndex Old = currentIndex();
    const QPersistentModelIndex New = moveCursor(Move->second, Event->modifiers());
    if (New != Old && New.isValid() && (model()->flags(New) & Qt::ItemIsEnabled)) {
      const S::SelectionFlags Cmd = Command(New, Event);
      // A Ctrl move, which selects nothing, is handled here only if the style allows it; otherwise
      // the base view gets the key.
      if (Cmd != S::NoUpdate ||
          style()->styleHint(QStyle::SH_ItemView_MovementWithoutUpdatingSelection, nullptr, this)) {
        selectionModel()->setCurrentIndex(New, S::NoUpdate);
        if (Cmd & S::Current) {
          // Successive Shift moves keep the same start: from row 3, Shift+Down twice gives 3 to 4,
          // then 3 to 5. A move without Shift, even with Ctrl, resets it.
          if (!FRangeStart.isValid()) FRangeStart = Old;
          PickBetween(visualRect(FRangeStart).center(), visualRect(New).center(), Cmd);
        } else {
          FRangeStart = New;
          PickRows(New.row(), New.row(), Cmd);
        }
        Event->accept();
        return;
      }
    }
  }
  if (Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Select) {
    const QModelIndex Current = currentIndex();
    const S::SelectionFlags Cmd = Command(Current, Event);
    if (Current.isValid())
      PickRows(Current.row(), Current.row(), Cmd);
    else
      PickRows(0, -1, Cmd);
    Event->accept();
    return;
  }
  // Also reached by a move that leads nowhere, such as Down on the last row.
  QListView::keyPressEvent(Event);
}
