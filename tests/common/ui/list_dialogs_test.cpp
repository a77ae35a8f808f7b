/*
 * Exercises the list choosers, the string list editor, the memo dialog and the picture dialog
 * through callbacks that act while each dialog is open. The editor works on the dialog's list box,
 * and the caller's list changes only after OK, so the tests compare the two ends of that path. Two
 * further tests drive TEditListBox directly, without a dialog, for mouse selection and for
 * scrolling during a drag.
 */
#include "common/ui/list_dialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "common/ui/input_dialogs.h"
#include "dialog_test_support.h"

TEST(ListDialogs, ChoosersReturnTheSelection) {
  int32_t Index = 1;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    auto* L = D.findChild<QListWidget*>("list");
    EXPECT_EQ(L->height(), 141);  // 10 rows
    EXPECT_EQ(L->currentRow(), 1);
    L->setCurrentRow(2);
    ClickOk(D);
  });
  EXPECT_TRUE(InputQueryListIndex("L", "Pick", "a\nb\nc", Index, 10, false));
  EXPECT_EQ(Index, 2);
  std::string Text = "keep";
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) { ClickOk(D); });
  EXPECT_TRUE(InputQueryListText("L", "Pick", "a\nb", 5, Text, 4, true));
  EXPECT_EQ(Text, "");  // a start index outside the list selects nothing
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) { PressEsc(D); });
  Index = 0;
  int32_t Index2 = 1;
  EXPECT_FALSE(InputQueryTwoLists("L", "Pick", "Second", "a\nb", "c\nd", Index, Index2, 3));
}

TEST(ListDialogs, ListEditorMovesDeletesSortsAndCancels) {
  // The numbers are attached objects that show whether an item keeps its own data when rows move.
  // The order goes from b A c d e to A c d e b by the first drop, to c d e b by the delete, to b c
  // d e by the sort and to c d b e by the last drop.
  TStringList List{{"b", 1}, {"A", 2}, {"c", 3}, {"d", 4}, {"e", 5}};
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    auto* L = D.findChild<TEditListBox*>("list");
    L->setCurrentRow(0);
    L->DropAt(QPoint(5, L->viewport()->height() - 1));  // below the items: to the end
    EXPECT_EQ(L->currentRow(), 4);
    EXPECT_EQ(L->item(4)->text(), "b");
    L->DropAt(L->visualItemRect(L->item(4)).center());  // onto itself: nothing
    EXPECT_EQ(L->item(4)->text(), "b");
    L->setCurrentRow(0);
    L->DeleteSelected();  // "A" goes
    D.findChild<QPushButton*>("Sort")->click();
    EXPECT_EQ(L->item(0)->text(), "b");
    L->setCurrentRow(0);
    L->DropAt(L->visualItemRect(L->item(2)).center());  // still free to move after sorting
    ClickOk(D);
  });
  EXPECT_TRUE(EditStringListDialog("E", "Edit", List, true));
  ASSERT_EQ(List.size(), 4u);
  EXPECT_EQ(List[0].Text, "c");
  EXPECT_EQ(List[2].Text, "b");
  EXPECT_EQ(List[2].Object.toInt(), 1);  // objects travel with their strings

  // A copy is needed because the dialog is given List itself.
  const TStringList Before = List;
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    D.findChild<TEditListBox*>("list")->setCurrentRow(0);
    D.findChild<TEditListBox*>("list")->DeleteSelected();
    PressEsc(D);
  });
  EXPECT_FALSE(EditStringListDialog("E", "Edit", List, false));
  ASSERT_EQ(List.size(), Before.size());
  EXPECT_EQ(List[0].Text, Before[0].Text);
}

TEST(ListDialogs, PressSelectsTheItemUnderThePointer) {
  TEditListBox L;
  L.addItems({"a", "b", "c"});
  L.resize(100, 97);
  L.show();
  L.setCurrentRow(0);
  // The right button selects too, so a command run afterwards acts on the item that was clicked;
  // here DeleteSelected removes c.
  QTest::mouseClick(L.viewport(), Qt::RightButton, {}, L.visualItemRect(L.item(2)).center());
  EXPECT_EQ(L.currentRow(), 2);
  L.DeleteSelected();
  EXPECT_EQ(L.count(), 2);
  EXPECT_EQ(L.item(1)->text(), "b");
}

TEST(ListDialogs, DragNearTheBottomEdgeScrollsOneLine) {
  TEditListBox L;
  for (int I = 0; I < 50; ++I) L.addItem(QString::number(I));
  L.resize(100, 97);
  L.show();
  const int Start = L.verticalScrollBar()->value();
  // Three pixels above the bottom edge counts as near it, and each drag event there scrolls by one
  // line; at y 40 the list stays still.
  L.DragOver(QPoint(5, L.viewport()->height() - 3));
  EXPECT_EQ(L.verticalScrollBar()->value(), Start + 1);
  L.DragOver(QPoint(5, L.viewport()->height() - 3));
  EXPECT_EQ(L.verticalScrollBar()->value(), Start + 2);
  L.DragOver(QPoint(5, 40));
  EXPECT_EQ(L.verticalScrollBar()->value(), Start + 2);
}

TEST(ListDialogs, MemoAndPicture) {
  std::string Text = "line 1\nline 2";
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    EXPECT_EQ(D.objectName(), "MemoForm");
    auto* M = D.findChild<QPlainTextEdit*>("list");
    M->setFocus();
    QTest::keyClick(M, Qt::Key_Return);  // read-only: Enter closes as Cancel
  });
  EXPECT_FALSE(EditMemoDialog("M", "Text", Text, 20, true, true));
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    auto* M = D.findChild<QPlainTextEdit*>("list");
    // setPlainText bypasses the read-only state, which stops only the user's editing, so the text
    // really differs when OK is pressed.
    M->setPlainText("changed");
    ClickOk(D);
  });
  EXPECT_TRUE(EditMemoDialog("M", "Text", Text, 20, true, false));
  EXPECT_EQ(Text, "line 1\nline 2");  // read-only never writes
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    D.findChild<QPlainTextEdit*>("list")->setPlainText("changed");
    ClickOk(D);
  });
  EXPECT_TRUE(EditMemoDialog("M", "Text", Text, 20, false, false));
  EXPECT_EQ(Text, "changed");

  QImage Picture(60, 40, QImage::Format_RGB888);
  Picture.fill(Qt::green);
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    EXPECT_EQ(D.objectName(), "ImageForm");
    // An empty caption leaves just the OK button, at another position than when Cancel stands
    // beside it.
    EXPECT_EQ(D.CancelButton(), nullptr);
    EXPECT_EQ(D.OkButton()->x(), D.U(142));
    // The label takes the picture's own size.
    EXPECT_EQ(D.findChild<QLabel*>("picture")->size(), QSize(60, 40));
    ClickOk(D);
  });
  EXPECT_TRUE(ShowImageDialog("I", "Picture", Picture, ""));
  WhenDialogOpens<TInputDialog>([](TInputDialog& D) {
    EXPECT_EQ(D.OkButton()->text(), "Use it");
    EXPECT_EQ(D.OkButton()->x(), D.U(88));
    D.CancelButton()->click();
  });
  EXPECT_FALSE(ShowImageDialog("I", "Picture", Picture, "Use it"));
}
