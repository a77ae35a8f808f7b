/*
 * Tests how edited values reach the model and how a picture position maps to texture coordinates.
 * The 3D part is table driven: a case sets a selection, a list row and a mesh index, then every
 * point and its marker position are compared with the state before the call. The texture part
 * tries an empty layer and an index past the end before a valid write. The picker part converts
 * both ways and needs a click's marker to match the one computed from its coordinates.
 */
#include "meshedit/point_editors.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "../model/mesh_fixtures.h"

namespace {

struct OnePointCase {
  const char* Name;
  std::vector<int> Selected;  // selected points
  // A row must exist for the write to go through, but it does not choose the point: case One has
  // row 2 and moves point 5.
  int32_t ItemIndex;
  int32_t MeshCur;
  int32_t Moved;  // the point that takes the position, -1 for a refusal
};

class OnePointEditor : public ::testing::TestWithParam<OnePointCase> {};

TEST_P(OnePointEditor, WritesOnlyTheOneSelectedPoint) {
  const OnePointCase& c = GetParam();
  TModelState Model;
  Model.MeshA1.push_back(fixtures::Cube([](int) { return 0u; }));
  Model.MeshCur = c.MeshCur;
  for (int i : c.Selected) Model.MeshA1[0].Points[static_cast<size_t>(i)].Selected = 1;
  TAffineVectorList Positions;
  TVectorList Colors;
  // One marker per point keeps index i on the same point in the mesh and in both lists.
  for (const TPointA& p : Model.MeshA1[0].Points) {
    Positions.Add(p.Position());
    Colors.Add(TVector{1, 1, 1, 1});
  }
  const TMeshA Before = Model.MeshA1[0];
  const TAffineVector To{7, 8, 9};
  EXPECT_EQ(SetOneSelectedPoint(Model, {&Positions, &Colors}, c.ItemIndex, To), c.Moved >= 0);
  for (int32_t i = 0; i < 8; ++i) {
    const TAffineVector Want = i == c.Moved ? To : Before.Points[static_cast<size_t>(i)].Position();
    EXPECT_EQ(Model.MeshA1[0].Points[static_cast<size_t>(i)].Position(), Want) << i;
    EXPECT_EQ(Positions[i], Want) << i;
  }
}

// Row 8 is one past the last of the eight points, and mesh 1 is one past the only mesh.
INSTANTIATE_TEST_SUITE_P(Cases, OnePointEditor,
                         ::testing::Values(OnePointCase{"One", {5}, 2, 0, 5},
                                           OnePointCase{"None", {}, 2, 0, -1},
                                           OnePointCase{"Two", {1, 5}, 1, 0, -1},
                                           OnePointCase{"RowOutside", {5}, 8, 0, -1},
                                           OnePointCase{"NoRow", {5}, -1, 0, -1},
                                           OnePointCase{"NoMesh", {5}, 2, 1, -1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TexturePointEditor, WritesTheFocusedPointOfTheCurrentLayer) {
  TModelState Model;
  Model.MeshA1.resize(1);
  Model.MeshCur = 0;
  Model.MeshA1[0].Textr1[1].resize(3);
  Model.TextureCur = 0;
  EXPECT_FALSE(SetFocusedTexturePoint(Model, 1, 0.5f, 0.25f));  // layer 0 is empty
  Model.TextureCur = 1;
  EXPECT_FALSE(SetFocusedTexturePoint(Model, 3, 0.5f, 0.25f));
  ASSERT_TRUE(SetFocusedTexturePoint(Model, 1, 0.5f, 0.25f));
  EXPECT_EQ(float{Model.MeshA1[0].Textr1[1][1].U}, 0.5f);
  EXPECT_EQ(float{Model.MeshA1[0].Textr1[1][1].V}, 0.25f);
}

TEST(TexturePicker, MarkerAndClicksMapTheUnitSquare) {
  const QRect Image(8, 8, 128, 128);
  const QSize Marker(9, 9);
  // (0, 0) is the bottom-left corner; values outside 0..1 are clamped.
  EXPECT_EQ(TexturePickerMarkerPos(0, 0, Image, Marker), QPoint(8 - 4, 8 - 4 + 128));
  EXPECT_EQ(TexturePickerMarkerPos(1, 1, Image, Marker), QPoint(8 + 128 - 4, 8 - 4));
  EXPECT_EQ(TexturePickerMarkerPos(2, -1, Image, Marker), QPoint(8 + 128 - 4, 8 - 4 + 128));
  // A NaN coordinate lands where 0 does, at x = 8 - 4 = 4.
  EXPECT_EQ(TexturePickerMarkerPos(std::numeric_limits<float>::quiet_NaN(), 0.5f, Image, Marker),
            QPoint(4, 8 - 4 + 64));

  struct Click {
    QPoint At;
    float U, V;
  };
  // Clicks count from the picture's own corner, not from where Image starts: (64, 32) gives U = 64
  // / 128 = 0.5 and V = 1 - 32 / 128 = 0.75.
  for (const Click& c : {Click{{0, 0}, 0, 1}, Click{{128, 128}, 1, 0}, Click{{64, 32}, 0.5f, 0.75f},
                         Click{{-20, 500}, 0, 0}, Click{{500, -20}, 1, 1}, Click{{128, 0}, 1, 1},
                         Click{{0, 128}, 0, 0}}) {
    // Starting at -1, outside 0..1, shows an output that was left unwritten.
    float U = -1, V = -1;
    QPoint At;
    TexturePickerClick(c.At, Image, Marker, U, V, At);
    EXPECT_EQ(U, +c.U) << c.At.x() << "," << c.At.y();
    EXPECT_EQ(V, +c.V) << c.At.x() << "," << c.At.y();
    EXPECT_EQ(TexturePickerMarkerPos(U, V, Image, Marker), At);
  }
  // A picture of no size gives the bottom-left corner, never a division by zero.
  float U = -1, V = -1;
  QPoint At;
  TexturePickerClick({40, 40}, QRect(8, 8, 0, 0), Marker, U, V, At);
  EXPECT_EQ(U, 0.0f);
  EXPECT_EQ(V, 0.0f);
  EXPECT_EQ(At, QPoint(8 - 4, 8 - 4));
}

}  // namespace
