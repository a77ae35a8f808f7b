#include "meshedit/model_lists.h"

#include <gtest/gtest.h>

#include <QBrush>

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
    for (TModelListModel* l :
         {&Lists.Meshes, &Lists.FaceGroups, &Lists.Points, &Lists.Triangles, &Lists.TexturePoints})
      l->Refresh();
  }

  TDocument Doc;
  TModelLists Lists{Doc};
};

TEST_F(ModelListsTest, RowsAreReadFromTheModel) {
  EXPECT_EQ(Lists.Meshes.RowText(0), "m Box");
  EXPECT_EQ(Lists.Meshes.RowText(1), "p Pr");
  EXPECT_EQ(Lists.FaceGroups.RowText(0), "FG - Mat - Light");
  EXPECT_EQ(Lists.Points.RowText(1), "2 + 4.00 5.00 6.00");
  EXPECT_EQ(Lists.Points.RowText(0), "1    1.00 2.00 3.00");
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
  int32_t Changed = -1;
  QObject::connect(&Lists.Meshes, &TModelListModel::CheckChanged,
                   [&](int32_t Row) { Changed = Row; });
  const QModelIndex Row0 = Lists.Meshes.index(0);
  EXPECT_EQ(Lists.Meshes.data(Row0, Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(Lists.Meshes.setData(Row0, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(Doc.MeshA1[0].Visible);
  EXPECT_EQ(Changed, 0);
  EXPECT_TRUE(
      Lists.FaceGroups.setData(Lists.FaceGroups.index(0), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(Doc.MeshA1[0].FaceG[0].Visible);
  EXPECT_FALSE(Lists.Points.flags(Lists.Points.index(0)) & Qt::ItemIsUserCheckable);
}

TEST_F(ModelListsTest, AStaleCountIsRebuiltFromTheModel) {
  int Resets = 0;
  QObject::connect(&Lists.Points, &QAbstractItemModel::modelReset, [&] { ++Resets; });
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
