/*
 * Drives the animation library form and the spline picture form through their widgets and checks
 * rows, stored entries and dialogs. The fixture links the form to a fund of three entries, a
 * skeleton view and a fake host, then fills the list. Dialog answers are queued in the host before
 * the click that asks for them. The list and the fund are ordered independently, so the tests
 * compare both.
 */
#include "skeleton/ui/anim_lib_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "../weights_fixture.h"
#include "skeleton/bone_anim_library.h"
#include "skeleton/ui/spline_picture_form.h"

namespace {

struct AnimLibForm : ::testing::Test, WeightsFixture {
  TBoneAnimFund fund;
  TAnimLibForm form{nullptr};
  std::string modelName = "robot.vxm";

  void SetUp() override {
    Chain(3);
    Anim("walk", 12);
    Show(0);
    view.Fund = &fund;
    form.Fund = &fund;
    form.SkelView = &view;
    form.Host = &host;
    form.ModelFileName = &modelName;
    // The order b, A, c is neither ascending nor descending, so a sort has to move rows.
    for (const char* info : {"b", "A", "c"}) {
      TBoneSkelAnim e;
      e.ModelName = std::string("m_") + info;
      e.Info = info;
      e.Tracks.assign(2, TFramesSkelPos{TAniFrames(4)});
      fund.Data.Items.push_back(e);
    }
    form.RefreshAnimList();
  }
  // Each row keeps the index of its entry in fund.Data.Items as user data; this reads those
  // indices in display order.
  std::vector<int> Data() const {
    std::vector<int> d;
    for (int r = 0; r < form.ListView1->topLevelItemCount(); ++r)
      d.push_back(form.ListView1->topLevelItem(r)->data(0, Qt::UserRole).toInt());
    return d;
  }
  void SelectRow(int r) {
    // The old selection is cleared first so that exactly this row is selected, whatever the
    // selection mode.
    form.ListView1->clearSelection();
    form.ListView1->topLevelItem(r)->setSelected(true);
  }
  int SelectedRow() const {
    const auto items = form.ListView1->selectedItems();
    return items.isEmpty() ? -1 : form.ListView1->indexOfTopLevelItem(items.first());
  }
};

TEST_F(AnimLibForm, AddDeleteAndRowData) {
  EXPECT_EQ(form.windowTitle(), "Animation repositary - 'animcoll.dat'");
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), "m_b [ 4: 1]");

  // "add" with the second row selected: the row goes in second, its entry is the last.
  SelectRow(1);
  SelectBone(1);
  host.Answers.push_back({.Text = "new", .Index = 1});
  form.Button1->click();
  EXPECT_EQ(Data(), (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(form.ListView1->topLevelItem(1)->text(0), "robot.vxm [12: 2]");

  // Deleting the second row renumbers the rows after it and selects the row now second.
  form.Button4->click();
  EXPECT_EQ(Data(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(fund.Data.Items.size(), 3u);
  // With the last row deleted there is no row at its place, so the selection moves up to row 1.
  SelectRow(2);
  form.Button4->click();
  EXPECT_EQ(SelectedRow(), 1);
  form.ListView1->clearSelection();
  const int beeps = host.Beeps;
  // With nothing selected, delete only beeps.
  form.Button4->click();
  EXPECT_EQ(host.Beeps, beeps + 1);
}

TEST_F(AnimLibForm, SortAndRename) {
  form.ListView1ColumnClick(3);
  // The second call on the same column reverses the order.
  form.ListView1ColumnClick(3);
  EXPECT_TRUE(form.SortDescending());
  std::vector<std::string> infos;
  for (int r = 0; r < 3; ++r)
    infos.push_back(form.ListView1->topLevelItem(r)->text(3).toStdString());
  EXPECT_EQ(infos, (std::vector<std::string>{"c", "b", "A"}));
  EXPECT_EQ(form.ListView1->header()->sortIndicatorOrder(), Qt::DescendingOrder);

  SelectRow(0);
  // The first answer picks the field, index 1 being the animation name, and the second gives the
  // new text.
  host.Answers.push_back({.Text = "", .Index = 1});
  host.Answers.push_back({.Text = "run"});
  form.RenameSeletedItem();
  // Row 0 now shows "c", which is still entry 2: sorting moves the rows, not the entries, and
  // renaming must go through the row's stored index.
  EXPECT_EQ(fund.Data.Items[2].AnimName, "run");
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(1), "run");
}

TEST_F(AnimLibForm, SetPutsTheEntryOnAndHides) {
  // The form has to be visible first, or the check that it hides would prove nothing.
  form.show();
  SelectBone(1);
  SelectRow(0);
  fund.Data.Items[0].Tracks.assign(3, TFramesSkelPos{TAniFrames(4)});
  form.Button2->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(LastUndo(), "Set animation from fund");
}

TEST(SplinePictureForm, ShowsTheChannelAndKeepsItsSettings) {
  // The settings outlive a form, so without a reset the result would depend on which tests ran
  // before.
  TSplinePictureForm::ResetSettings();
  TSplinePictureForm form(nullptr);
  TBnDrawDataA bone;
  bone.Name = "hip ( 0 )";
  bone.Data[3] = {-3, -3};
  form.Bones = {bone};
  form.show();
  EXPECT_EQ(form.Picture().width(), 350);
  EXPECT_FALSE(form.Panel2->isHidden());
  EXPECT_EQ(form.Edit2->text(), "-3");
  // This choice doubles the picture width from 350 to 700, and the second form must start with it.
  form.ComboBox2->setCurrentIndex(4);
  EXPECT_EQ(form.Picture().width(), 700);
  form.hide();
  TSplinePictureForm again(nullptr);
  again.Bones = {bone};
  again.show();
  EXPECT_EQ(again.ComboBox2->currentIndex(), 4);
  EXPECT_EQ(again.ComboBox3->currentIndex(), 3);
}

}  // namespace
