#include "meshedit/ui/record_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "../../main_window_fixture.h"
#include "app/ui/main_window.h"
#include "meshedit/model_lists.h"
#include "model/document.h"

namespace {

// Twelve triangles in one face group.
TMeshA Strip() {
  TMeshA m;
  m.Name = "Strip";
  m.Visible = true;
  m.Points.resize(14);
  for (size_t i = 0; i < m.Points.size(); ++i) {
    m.Points[i].X = static_cast<float>(i / 2);
    m.Points[i].Y = static_cast<float>(i % 2);
  }
  m.Textr1[0].resize(1);
  TFaceA f;
  f.Name = "FG";
  f.Visible = true;
  for (int i = 0; i < 12; ++i) {
    TTrigA t;
    t.P0 = i;
    t.P1 = i + 1;
    t.P2 = i + 2;
    f.FgTrig.push_back(t);
  }
  m.FaceG.push_back(f);
  return m;
}

// The triangles list of the shown window, driven by the mouse and the keys; every pick is
// recorded as the list reported it, and the window's command writes it into the triangles.
struct RecordListViewTest : TOneMeshWindow {
  TMeshA StartMesh() override { return Strip(); }
  void SetUp() override {
    TOneMeshWindow::SetUp();
    if (HasFatalFailure()) return;
    QCoreApplication::processEvents();
    View = Child<QListView>("ListView2");
    ASSERT_EQ(View->model()->rowCount(), 12);
    // Every row in sight, so that the painting of each can be seen.
    View->setMinimumHeight(View->visualRect(View->model()->index(0, 0)).height() * 13 +
                           2 * View->frameWidth());
    QCoreApplication::processEvents();
    QObject::connect(&Form->MeshEditor().MeshLists->Triangles, &TModelListModel::RowsPicked,
                     [this](const TRowRuns& On, const TRowRuns& Off) {
                       Picks.push_back({On, Off});
                     });
  }
  std::vector<TTrigA>& Trigs() { return Mesh().FaceG[0].FgTrig; }
  std::vector<int> Selected() {
    std::vector<int> r;
    for (size_t i = 0; i < Trigs().size(); ++i)
      if (Trigs()[i].IsSelected()) r.push_back(static_cast<int>(i));
    return r;
  }
  QPoint At(int Row) { return View->visualRect(View->model()->index(Row, 0)).center(); }
  void Send(QEvent::Type Type, int Row, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Keys) {
    const QPoint P = At(Row);
    QMouseEvent E(Type, P, View->viewport()->mapToGlobal(P),
                  Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Keys);
    QApplication::sendEvent(View->viewport(), &E);
  }
  void Click(int Row, Qt::KeyboardModifiers Keys = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, Row, Qt::LeftButton, Keys);
    Send(QEvent::MouseButtonRelease, Row, Qt::NoButton, Keys);
  }
  void Drag(int From, int To, Qt::KeyboardModifiers Keys = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, From, Qt::LeftButton, Keys);
    const int Step = To >= From ? 1 : -1;
    for (int r = From + Step; r != To + Step; r += Step)
      Send(QEvent::MouseMove, r, Qt::LeftButton, Keys);
    Send(QEvent::MouseButtonRelease, To, Qt::NoButton, Keys);
  }
  bool RowInSight(int Row) {
    return View->viewport()->rect().contains(View->visualRect(View->model()->index(Row, 0)));
  }
  std::vector<int> InSight(std::vector<int> Rows) {
    std::erase_if(Rows, [this](int Row) { return !RowInSight(Row); });
    return Rows;
  }
  // The rows in sight painted in the selected colour.
  std::vector<int> PaintedSelected() {
    QCoreApplication::processEvents();
    const QImage Shot = View->viewport()->grab().toImage();
    std::vector<int> r;
    for (int Row = 0; Row < 12; ++Row) {
      if (!RowInSight(Row)) continue;
      const QRect R = View->visualRect(View->model()->index(Row, 0));
      int Blue = 0;
      for (int x = R.left(); x <= R.right(); ++x)
        Blue += (Shot.pixel(x, R.center().y()) & 0xFFFFFF) == ListSelectedRowColor;
      if (Blue > R.width() / 2) r.push_back(Row);
    }
    return r;
  }

  QListView* View = nullptr;
  std::vector<std::pair<TRowRuns, TRowRuns>> Picks;
};

using TRuns = std::pair<TRowRuns, TRowRuns>;

TEST_F(RecordListViewTest, ClicksPickTheRowsOfAnExtendedSelectionList) {
  Trigs()[9].Selected = 1;
  Click(2);
  EXPECT_EQ(Picks.back(), (TRuns{{{2, 2}}, {{9, 9}}}));
  Click(5, Qt::ControlModifier);
  EXPECT_EQ(Picks.back(), (TRuns{{{5, 5}}, {}}));
  EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));
  // Shift extends from the last clicked row, and a second Shift-click replaces that range.
  Click(8, Qt::ShiftModifier);
  EXPECT_EQ(Picks.back(), (TRuns{{{6, 8}}, {}}));
  Click(6, Qt::ShiftModifier);
  EXPECT_EQ(Picks.back(), (TRuns{{}, {{7, 8}}}));
  EXPECT_EQ(Selected(), (std::vector<int>{2, 5, 6}));
  // Ctrl-click on a selected row deselects it; the hint names the current row.
  Click(2, Qt::ControlModifier);
  EXPECT_EQ(Picks.back(), (TRuns{{}, {{2, 2}}}));
  EXPECT_EQ(Selected(), (std::vector<int>{5, 6}));
  EXPECT_EQ(Form->MeshEditor().MeshLists->Triangles.ItemIndex(), 2);
  EXPECT_EQ(Form->MeshEditor().MeshLists->Triangles.Hint, "ItemIndex : 2");
  // A plain click on a selected row selects it alone, on the release.
  const size_t Before = Picks.size();
  Send(QEvent::MouseButtonPress, 6, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(Picks.size(), Before);
  Send(QEvent::MouseButtonRelease, 6, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(Picks.back(), (TRuns{{}, {{5, 5}}}));
  EXPECT_EQ(Selected(), (std::vector<int>{6}));
  ASSERT_TRUE(RowInSight(6));
  EXPECT_EQ(PaintedSelected(), (std::vector<int>{6}));
}

TEST_F(RecordListViewTest, DragsSpanTheRowsPassed) {
  Trigs()[0].Selected = 1;
  Drag(3, 7);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5, 6, 7}));
  // Back over the rows: those left are deselected again.
  Send(QEvent::MouseButtonPress, 7, Qt::LeftButton, Qt::NoModifier);
  Send(QEvent::MouseMove, 6, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(Picks.back(), (TRuns{{}, {{3, 5}}}));
  Send(QEvent::MouseMove, 5, Qt::LeftButton, Qt::NoModifier);
  Send(QEvent::MouseButtonRelease, 5, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 7}));
  // Ctrl-drag from a selected row deselects the rows it passes and keeps the others.
  Drag(6, 9, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{5}));
  // Ctrl-drag from an unselected row selects.
  Drag(1, 2, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(PaintedSelected(), InSight(Selected()));
  EXPECT_EQ(Form->MeshEditor().MeshLists->Triangles.ItemIndex(), 2);
}

TEST_F(RecordListViewTest, KeysMoveAndSelect) {
  Click(4);
  View->setFocus();
  QTest::keyClick(View, Qt::Key_Down);
  EXPECT_EQ(Selected(), (std::vector<int>{5}));
  QTest::keyClick(View, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(View, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 7}));
  // Ctrl moves the current row alone; Ctrl+Space toggles it.
  QTest::keyClick(View, Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(View, Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(View, Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(View, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{4, 5, 6, 7}));
  QTest::keyClick(View, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Selected().size(), 12u);
  EXPECT_EQ(Picks.back(), (TRuns{{{0, 3}, {8, 11}}, {}}));
  QTest::keyClick(View, Qt::Key_End);
  EXPECT_EQ(Selected(), (std::vector<int>{11}));
  EXPECT_EQ(PaintedSelected(), InSight(Selected()));
}

}  // namespace
