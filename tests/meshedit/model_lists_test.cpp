/*
 * Tests the Qt list models that show a document's meshes, face groups, points, triangles and
 * texture points. The models read their rows from the document, keep a row count that follows on a
 * refresh, and leave writing to others: a check mark or a pick goes out as a signal, and the
 * connected handler changes the records. The tests play that handler, then compare the records
 * with what the list shows. The pick tests feed Pick the selection steps a view would make and
 * check the resulting records and the runs of rows announced.
 */
#include "meshedit/model_lists.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <utility>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "model/document.h"
#include "model/model_state.h"

namespace {

class ModelListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TMeshA m;
    m.Name = "Box";
    m.Visible = true;
    m.Points = {fixtures::Point(1, 2, 3), fixtures::Point(4, 5, 6)};
    m.Points[1].Selected = 1;
    m.Textr1[0] = {{0.25f, 0.5f, 0}, {1, 1, 1}};
    TTrigA t = fixtures::Trig(0, 1, 0);
    t.TexInd[0][1] = 1;
    t.Selected = 1;
    m.FaceG.push_back(fixtures::Face({t}));
    m.FaceG[0].Material2 = "Light";
    Doc.MeshA1 = {m, TMeshA{}};
    Doc.MeshA1[1].Name = "Pr";
    Doc.MeshA1[1].MeshType = mtProxy;
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    // The lists were built while Doc was still empty, so their counts must be refreshed once the
    // meshes are in place.
    for (TModelListModel* l :
         {&Lists.Meshes, &Lists.FaceGroups, &Lists.Points, &Lists.Triangles, &Lists.TexturePoints})
      l->Refresh();
  }

  // Declared before Lists, which is built from it, so Doc is constructed first and destroyed last.
  TDocument Doc;
  TModelLists Lists{Doc};
};

TEST_F(ModelListsTest, RowsAreReadFromTheModel) {
  EXPECT_EQ(Lists.Meshes.RowText(0), "m Box");
  EXPECT_EQ(Lists.Meshes.RowText(1), "p Pr");
  EXPECT_EQ(Lists.FaceGroups.RowText(0), "FG - Mat - Light");
  EXPECT_EQ(Lists.Points.RowText(1), "2 + 4.00 5.00 6.00");
  EXPECT_EQ(Lists.Points.RowText(0), "1    1.00 2.00 3.00");
  // Indices are shown counted from 1: corners 0, 1, 0 read 1 2 1, the first texture layer 0, 1, 0
  // also reads 1 2 1, and the second, left at 0, reads 1 1 1.
  EXPECT_EQ(Lists.Triangles.RowText(0), "1 +  1 2 1    1 2 1    1 1 1");
  EXPECT_EQ(Lists.TexturePoints.RowText(0), "1     0.250 0.500");
  // The markers carry the positions being dragged.
  TAffineVectorList Positions;
  TVectorList Colors;
  Positions.Add(TAffineVector{7, 8, 9});
  Lists.Points.Markers = {&Positions, &Colors};
  EXPECT_EQ(Lists.Points.RowText(0), "1    7.00 8.00 9.00");
  // Selected elements are drawn sky blue.
  const QModelIndex Row1 = Lists.Points.index(1);
  EXPECT_EQ(Lists.Points.data(Row1, Qt::BackgroundRole).value<QBrush>().color().rgb() & 0xFFFFFF,
            ListSelectedRowColor);
  EXPECT_EQ(Lists.Triangles.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "triangles");
}

TEST_F(ModelListsTest, CheckMarksAreTheVisibleFlags) {
  // A click on a check mark is handed on; the list itself writes nothing, and the row shows
  // the flag as the model then holds it.
  std::vector<std::pair<int32_t, bool>> Clicked;
  bool Follow = false;
  // List is captured by value because the loop variable changes; the remaining captures are
  // references that must outlive the clicks.
  for (TModelListModel* List : {&Lists.Meshes, &Lists.FaceGroups})
    QObject::connect(List, &TModelListModel::CheckClicked, [&, List](int32_t Row, bool Checked) {
      Clicked.emplace_back(Row, Checked);
      if (!Follow) return;
      if (List == &Lists.Meshes)
        Doc.MeshA1[static_cast<size_t>(Row)].Visible = Checked;
      else
        Doc.MeshA1[0].FaceG[static_cast<size_t>(Row)].Visible = Checked;
    });
  int Repaints = 0;
  QObject::connect(&Lists.Meshes, &QAbstractItemModel::dataChanged, [&] { ++Repaints; });
  const QModelIndex Row0 = Lists.Meshes.index(0);
  EXPECT_EQ(Lists.Meshes.data(Row0, Qt::CheckStateRole).toInt(), Qt::Checked);
  // With Follow off the flag stays as it was, so setData returns false. It still emits dataChanged
  // once, which makes a view redraw the mark from the model.
  EXPECT_FALSE(Lists.Meshes.setData(Row0, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_TRUE(Doc.MeshA1[0].Visible);
  EXPECT_EQ(Lists.Meshes.data(Row0, Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(Repaints, 1);
  Follow = true;
  EXPECT_TRUE(Lists.Meshes.setData(Row0, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(Lists.Meshes.data(Row0, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(
      Lists.FaceGroups.setData(Lists.FaceGroups.index(0), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(Doc.MeshA1[0].FaceG[0].Visible);
  const std::vector<std::pair<int32_t, bool>> Expected{{0, false}, {0, false}, {0, false}};
  EXPECT_EQ(Clicked, Expected);
  EXPECT_FALSE(Lists.Points.flags(Lists.Points.index(0)) & Qt::ItemIsUserCheckable);
  // Points have no check mark: the call fails and emits no click, so the count below stays at 3.
  EXPECT_FALSE(Lists.Points.setData(Lists.Points.index(0), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(Clicked.size(), 3u);
}

TEST_F(ModelListsTest, AStaleCountIsRebuiltFromTheModel) {
  int Resets = 0;
  QObject::connect(&Lists.Points, &QAbstractItemModel::modelReset, [&] { ++Resets; });
  // Row 1 still exists after the first refresh, so the index is kept; with no rows left it falls
  // back to -1 below.
  Lists.Points.SetItemIndex(1);
  Doc.MeshA1[0].Points.push_back(fixtures::Point(0, 0, 0));
  EXPECT_EQ(Lists.Points.Count(), 2);  // only a refresh follows the model
  Lists.Points.Refresh();
  EXPECT_EQ(Lists.Points.Count(), 3);
  EXPECT_EQ(Doc.MeshA1[0].Points.size(), 3u);
  EXPECT_EQ(Lists.Points.ItemIndex(), 1);
  EXPECT_EQ(Resets, 1);
  Doc.MeshCur = 1;  // a proxy mesh shows no rows
  Lists.Points.Refresh();
  EXPECT_EQ(Lists.Points.Count(), 0);
  EXPECT_EQ(Lists.Points.ItemIndex(), -1);
}

}  // namespace

namespace {

using S = QItemSelectionModel;

// Ten triangles in one face group; what the user picks is written into them at once, as the
// window's command does.
class RowPicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TMeshA m;
    m.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(0, 1, 0)};
    m.FaceG.push_back(fixtures::Face(std::vector<TTrigA>(10, fixtures::Trig(0, 1, 2))));
    Doc.MeshA1 = {m};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Rows.Refresh();
    WritePicks(Rows);
  }
  void WritePicks(TModelListModel& List) {
    // With a functor and no other thread involved, the handler runs inside the emit, so the
    // records are already changed when Pick goes on.
    QObject::connect(&List, &TModelListModel::RowsPicked,
                     [this](const TRowRuns& On, const TRowRuns& Off) {
                       ++Picks;
                       LastOn = On;
                       LastOff = Off;
                       if (Refuse) return;
                       // Runs include both ends. Off is written before On, so a row in both would
                       // end up selected.
                       for (const auto& [From, To] : Off)
                         for (int32_t r = From; r <= To; ++r) Trigs()[size_t(r)].Selected = 0;
                       for (const auto& [From, To] : On)
                         for (int32_t r = From; r <= To; ++r) Trigs()[size_t(r)].Selected = 1;
                     });
  }
  std::vector<TTrigA>& Trigs() { return Doc.MeshA1[0].FaceG[0].FgTrig; }
  void Select(const std::vector<int>& Which) {
    for (size_t i = 0; i < Trigs().size(); ++i)
      Trigs()[i].Selected = std::count(Which.begin(), Which.end(), int(i)) ? 1 : 0;
  }
  std::vector<int> Selected() {
    std::vector<int> r;
    for (size_t i = 0; i < Trigs().size(); ++i)
      if (Trigs()[i].IsSelected()) r.push_back(int(i));
    return r;
  }

  TDocument Doc;
  TModelListModel Rows{TModelListKind::Triangles, Doc};
  int Picks = 0;
  TRowRuns LastOn, LastOff;
  // The command that writes the picks refuses them.
  bool Refuse = false;
};

// Last is inclusive: 8 to 20 over ten rows means rows 8 and 9, and 0 to -1 is an empty range, used
// for a click off the rows.
struct TPickStep {
  int32_t First, Last;
  S::SelectionFlags Command;
};

// LastOn and LastOff describe the final signal, not the sum of the steps. In the Shift-click case
// that picks 2, then 2 to 6, then 2 to 4, the last signal turns off 5 to 6 and turns on nothing.
// Picks counts signals, so a step that changes no record adds none.
struct TPickCase {
  const char* Name;
  std::vector<int> Before;
  std::vector<TPickStep> Steps;
  std::vector<int> After;
  TRowRuns LastOn, LastOff;
  int Picks;
};

// The steps the view makes for clicks, Ctrl-clicks, Shift-clicks, drags and keys, and what an
// extended-selection list shows after them.
const TPickCase PickCases[] = {
    {"ClickSelectsTheRowAlone",
     {1, 5},
     {{3, 3, S::ClearAndSelect}},
     {3},
     {{3, 3}},
     {{1, 1}, {5, 5}},
     1},
    {"CtrlClickOnASelectedRowDeselectsIt", {1, 5}, {{5, 5, S::Deselect}}, {1}, {}, {{5, 5}}, 1},
    {"ShiftClickReplacesTheRangeBeforeIt",
     {},
     {{2, 2, S::ClearAndSelect}, {2, 6, S::SelectCurrent}, {2, 4, S::SelectCurrent}},
     {2, 3, 4},
     {},
     {{5, 6}},
     3},
    {"ShiftClickKeepsTheRowsPickedBeforeTheAnchor",
     {8},
     {{2, 2, S::Select}, {2, 4, S::SelectCurrent}, {2, 3, S::SelectCurrent}},
     {2, 3, 8},
     {},
     {{4, 4}},
     3},
    {"DragSpansThePassedRowsAndGivesBackTheLeftOnes",
     {8},
     {{2, 2, S::ClearAndSelect},
      {2, 4, S::Clear | S::SelectCurrent},
      {1, 2, S::Clear | S::SelectCurrent}},
     {1, 2},
     {{1, 1}},
     {{3, 4}},
     3},
    {"CtrlDragDeselectsAndRestoresTheRowsItLeaves",
     {1, 2, 3, 4, 5, 6},
     {{3, 3, S::Deselect}, {3, 5, S::Deselect | S::Current}, {3, 4, S::Deselect | S::Current}},
     {1, 2, 5, 6},
     {{5, 5}},
     {},
     3},
    {"ToggleOverMixedRowsFlipsEachFromItsState",
     {2, 4},
     {{1, 5, S::ToggleCurrent}, {1, 2, S::ToggleCurrent}},
     {1, 4},
     {{4, 4}},
     {{3, 3}, {5, 5}},
     2},
    {"SelectAllAnnouncesOnlyTheNewRows",
     {1, 5},
     {{0, 9, S::ClearAndSelect}},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     {{0, 0}, {2, 4}, {6, 9}},
     {},
     1},
    {"ClickOffTheRowsClearsAll", {1, 5}, {{0, -1, S::ClearAndSelect}}, {}, {}, {{1, 1}, {5, 5}}, 1},
    {"RowsPastTheEndAreNone", {}, {{8, 20, S::Select}}, {8, 9}, {{8, 9}}, {}, 1},
    {"NoChangeNoReport", {3}, {{3, 3, S::Select}, {0, 9, S::NoUpdate}}, {3}, {}, {}, 0},
};

class PickCasesTest : public RowPicksTest, public ::testing::WithParamInterface<TPickCase> {};

// A step with the Current flag replaces the range of the step before, starting from the state
// before that range. With 2 and 4 selected, toggling 1 to 5 leaves 1, 3, 5; toggling 1 to 2 next
// restarts from 2 and 4 and gives 1, 4, so row 4 goes on again and rows 3 and 5 go off.
TEST_P(PickCasesTest, StepsChangeTheRecordsAsAnExtendedSelectionList) {
  const TPickCase& Case = GetParam();
  Select(Case.Before);
  for (const TPickStep& Step : Case.Steps) Rows.Pick(Step.First, Step.Last, Step.Command);
  EXPECT_EQ(Selected(), Case.After);
  EXPECT_EQ(Picks, Case.Picks);
  if (Case.Picks > 0) {
    EXPECT_EQ(LastOn, Case.LastOn);
    EXPECT_EQ(LastOff, Case.LastOff);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, PickCasesTest, ::testing::ValuesIn(PickCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RowPicksTest, AStepAfterACommandStartsFromTheRecords) {
  Rows.Pick(2, 2, S::ClearAndSelect);
  Rows.Pick(2, 4, S::SelectCurrent);
  // A command selects row 6 and deselects row 3 between the two Shift-clicks: the next range
  // adds to what the records hold then, it does not give row 4 back.
  Trigs()[3].Selected = 0;
  Trigs()[6].Selected = 1;
  // The records now hold 2, 4, 6 instead of the 2, 3, 4 left by the last step, so that step's
  // range is not undone; adding 2 to 3 gives 2, 3, 4, 6.
  Rows.Pick(2, 3, S::SelectCurrent);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 6}));
  // A pick that the command refused (the records unchanged) is no step either: the next one
  // does not take rows 2 to 4 back.
  Refuse = true;
  Rows.Pick(7, 7, S::SelectCurrent);
  Refuse = false;
  Rows.Pick(8, 8, S::SelectCurrent);
  EXPECT_EQ(LastOn, (TRowRuns{{8, 8}}));
  EXPECT_TRUE(LastOff.empty());
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 6, 8}));
}

TEST_F(RowPicksTest, ShownSelectionIsTheRecordsThroughChangesOfCountAndSelection) {
  // This list belongs to a TModelLists, because the test relies on changes emitted by Doc reaching
  // it without a call to Refresh.
  TModelLists Lists(Doc);
  TModelListModel& List = Lists.Triangles;
  List.Refresh();
  WritePicks(List);
  int Repaints = 0;
  QObject::connect(&List, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& From, const QModelIndex& To) {
                     ++Repaints;
                     EXPECT_EQ(From.row(), 0);
                     EXPECT_EQ(To.row(), List.Count() - 1);
                   });
  // A failed ASSERT_EQ leaves just this lambda, which keeps the loop from reading past the shorter
  // side; the test itself goes on.
  const auto ShownIsRecords = [&] {
    ASSERT_EQ(List.Count(), static_cast<int32_t>(Trigs().size()));
    for (int32_t r = 0; r < List.Count(); ++r) {
      const bool Record = Trigs()[size_t(r)].IsSelected();
      EXPECT_EQ(List.RowSelected(r), Record) << r;
      const QColor Fill = List.data(List.index(r), Qt::BackgroundRole).value<QBrush>().color();
      EXPECT_EQ((Fill.rgb() & 0xFFFFFF) == ListSelectedRowColor, Record) << r;
    }
  };
  // A scattered selection: one repaint of the whole list, no per-row work.
  for (size_t i = 0; i < Trigs().size(); i += 3) Trigs()[i].Selected = 1;
  Doc.Mark(TChange::Selection);
  Doc.EmitChanges();
  // Rows 0, 3, 6 and 9 are four separate runs, yet one signal covers the list from its first row
  // to its last.
  EXPECT_EQ(Repaints, 1);
  ShownIsRecords();
  // More triangles, some selected: the count follows and the new rows show their bytes.
  Trigs().resize(14, fixtures::Trig(0, 1, 2));
  Trigs()[12].Selected = 1;
  Doc.Mark(TChange::Triangles);
  Doc.EmitChanges();
  ShownIsRecords();
  // Fewer: a step in progress ends with the rows it was over.
  List.Pick(10, 10, S::ClearAndSelect);
  Trigs().resize(6);
  Doc.Mark(TChange::Triangles);
  Doc.EmitChanges();
  ShownIsRecords();
  // Row 10 went with the resize, so this step has no earlier range to give back and selects just
  // rows 2 and 3.
  List.Pick(2, 3, S::SelectCurrent);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
  ShownIsRecords();
}

}  // namespace
