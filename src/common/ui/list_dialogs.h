#pragma once

// The resizable input dialogs: list choosers, the string-list editor, the memo dialogs and the
// picture viewer. Same construction and result rule as the input dialogs: true only on OK, and
// in/out arguments written only then.

#include <QImage>
#include <QListWidget>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>
#include <vector>

// A caller's string list: each string with the object attached to it.
struct TStringListItem {
  std::string Text;
  QVariant Object;
};
using TStringList = std::vector<TStringListItem>;

bool InputQueryListIndex(const QString& Caption, const QString& Prompt, const std::string& Items,
                         int32_t& Index, int32_t Rows, bool Courier);
bool InputQueryListText(const QString& Caption, const QString& Prompt, const std::string& Items,
                        int32_t StartIndex, std::string& Text, int32_t Rows, bool Courier);
bool InputQueryTwoLists(const QString& Caption, const QString& Prompt, const QString& Label2,
                        const std::string& Items1, const std::string& Items2, int32_t& Index1,
                        int32_t& Index2, int32_t Rows);
// Lets the user reorder (drag and drop), rename, delete and, with SortButton, sort the entries.
bool EditStringListDialog(const QString& Caption, const QString& Prompt, TStringList& List,
                          bool SortButton);
bool EditMemoDialog(const QString& Caption, const QString& Prompt, std::string& Text, int32_t Rows,
                    bool ReadOnly, bool Courier);
bool ShowMemoDialog(const QString& Caption, const QString& Prompt, const QString& Text,
                    int32_t Rows, bool ReadOnly, bool Courier);
// Without an action caption only OK is shown; with one, OK bears it and Cancel stands beside.
bool ShowImageDialog(const QString& Caption, const QString& Prompt, const QImage& Bitmap,
                     const std::string& ActionCaption);

// The list box of the string-list editor: a press selects the item under the pointer with any
// button; a left-button drag moves the selected item onto the item where it is released (below
// the items: to the end), scrolling when the pointer nears the top or bottom edge.
class TEditListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TEditListBox(QWidget* Parent = nullptr);
  // One drag-over notification at Pos: scrolls one line near the edges.
  void DragOver(const QPoint& Pos);
  // Drops the selected item at Pos.
  void DropAt(const QPoint& Pos);
  void DeleteSelected();
  // Asks for a new text of the selected item.
  void RenameSelected();
  // Sorts the items once, without regard to case, in the user's locale order.
  void SortOnce();

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

 private:
  bool Dragging = false;
};
