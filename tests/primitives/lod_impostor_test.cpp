// The level-of-detail impostor without the off-screen viewer: the views around a box, the
// packing of six snapshots into one power-of-two texture image with its 24 entries, the image
// itself, and the box or crossed planes built from them.

#include "primitives/lod_impostor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "engine/vector_geometry.h"
#include "model/model_state.h"
#include "model/undo_history.h"
#include "primitive_test_support.h"

using namespace primtest;

namespace {

using TSizes = std::array<std::array<int32_t, 2>, 6>;

TSizes Square(int32_t Side) {
  TSizes s;
  s.fill({Side, Side});
  return s;
}

TImpostorLayout Pack(const TAffineVector& Min, const TAffineVector& Max, int32_t Side,
                     bool UpAxis) {
  return PackImpostor(ImpostorCameras(Min, Max), Square(Side), UpAxis);
}

TEST(LodImpostor, PowerOfTwoFloorAndSnapshotSide) {
  const std::pair<int32_t, int32_t> Floors[] = {{std::numeric_limits<int32_t>::min(), 1},
                                                {-5, 1},
                                                {0, 1},
                                                {1, 1},
                                                {2, 2},
                                                {3, 2},
                                                {64, 64},
                                                {127, 64},
                                                {128, 128},
                                                {255, 128},
                                                {std::numeric_limits<int32_t>::max(), 1 << 30}};
  for (const auto& [N, Want] : Floors) EXPECT_EQ(PowerOfTwoFloor(N), Want) << N;

  // Quality 0..5 sets the side, anything else keeps what the viewer has.
  const std::pair<int32_t, int32_t> Sides[] = {{0, 8},   {3, 64},  {5, 256},
                                               {6, 300}, {7, 300}, {-1, 300}};
  for (const auto& [Quality, Want] : Sides) EXPECT_EQ(ImpostorSnapshotSide(Quality, 300), Want);
}

TEST(LodImpostor, CamerasFrameTheBoxFromSixSides) {
  const auto C = ImpostorCameras({-1, -2, -3}, {1, 2, 3});
  // Each stands one unit off its face and looks at the centre.
  EXPECT_EQ(C[0].Position, (TAffineVector{0, -3, 0}));
  EXPECT_EQ(C[3].Position, (TAffineVector{2, 0, 0}));
  EXPECT_EQ(C[5].Position, (TAffineVector{0, 0, 4}));
  EXPECT_EQ(C[1].Direction, (TAffineVector{0, -1, 0}));
  EXPECT_EQ(C[4].Up, (TAffineVector{1, 0, 0}));
  const float Extents[6][3] = {{2, 6, 1.f / 6}, {2, 6, 1.f / 6}, {4, 6, 1.f / 6},
                               {4, 6, 1.f / 6}, {4, 2, 1.f / 4}, {4, 2, 1.f / 4}};
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(C[k].A, Extents[k][0]) << k;
    EXPECT_FLOAT_EQ(C[k].B, Extents[k][1]) << k;
    EXPECT_FLOAT_EQ(C[k].FocalLength, Extents[k][2]) << k;
  }
}

// Image size and the pieces' edges for models of different proportions, 64-pixel snapshots
// (quality 3).
TEST(LodImpostor, PackingTable) {
  struct TCase {
    const char* Name;
    TAffineVector Min, Max;
    bool UpAxis;
    int32_t Width, Height;
    std::array<int32_t, 5> SideEdges;  // left of views 0..3, then right of view 3
    std::array<int32_t, 3> TopEdges;   // views 4, 5
  };
  const TCase Cases[] = {
      // Tall: each side view keeps a centred band of the width.
      {"tall", {-1, -2, -3}, {1, 2, 3}, false, 128, 64, {0, 21, 42, 85, 128}, {0, 64, 128}},
      {"tall, up axis",
       {-1, -2, -3},
       {1, 2, 3},
       true,
       128,
       128,
       {0, 21, 42, 85, 128},
       {0, 64, 128}},
      // Wide: four whole snapshots side by side.
      {"wide", {-3, -3, -1}, {3, 3, 1}, false, 256, 64, {0, 64, 128, 192, 256}, {0, 64, 128}},
      {"wide, up axis",
       {-3, -3, -1},
       {3, 3, 1},
       true,
       256,
       128,
       {0, 64, 128, 192, 256},
       {0, 64, 128}},
      // A 192-pixel row squeezed into 128; the narrower second row keeps its edges.
      {"squeezed",
       {-2, -0.5f, -1},
       {2, 0.5f, 1},
       true,
       128,
       128,
       {0, 43, 85, 107, 128},
       {0, 16, 32}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    const TImpostorLayout L = Pack(c.Min, c.Max, 64, c.UpAxis);
    EXPECT_EQ(L.Width, c.Width);
    EXPECT_EQ(L.Height, c.Height);
    EXPECT_EQ(L.RowHeight, 64);
    EXPECT_EQ(L.TopRowHeight, c.UpAxis ? 64 : 0);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(L.Pieces[k].Left, c.SideEdges[k]) << k;
      EXPECT_EQ(L.Pieces[k].Right, c.SideEdges[k + 1]) << k;
    }
    for (size_t k = 4; k < 6; ++k) {
      EXPECT_EQ(L.Pieces[k].Left, c.TopEdges[k - 4]) << k;
      EXPECT_EQ(L.Pieces[k].Right, c.TopEdges[k - 3]) << k;
    }
    // Entries: u is an edge over the image width; side views span the upper row, top and
    // bottom views the lower one.
    const float Bw = static_cast<float>(L.Width), Bh = static_cast<float>(L.Height);
    for (size_t k = 0; k < 6; ++k) {
      const TImpostorPiece& p = L.Pieces[k];
      const float Hi = k < 4 ? 1 : 0;
      const float Lo = k < 4 ? static_cast<float>(L.TopRowHeight) / Bh : 64 / Bh;
      const TImpostorTexEntry Want[4] = {
          {p.Left / Bw, Hi}, {p.Left / Bw, Lo}, {p.Right / Bw, Hi}, {p.Right / Bw, Lo}};
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(L.Entries[4 * k + i].U, Want[i].U) << 4 * k + i;
        EXPECT_FLOAT_EQ(L.Entries[4 * k + i].V, Want[i].V) << 4 * k + i;
      }
    }
  }
}

TEST(LodImpostor, CropsKeepTheCentredBandThatHoldsTheModel) {
  // Tall side view (2 across, 6 up): a third of the width; wide top view (4 across, 2 up): half
  // the height.
  const TImpostorLayout L = Pack({-1, -2, -3}, {1, 2, 3}, 64, true);
  const TImpostorPiece& Side = L.Pieces[0];
  EXPECT_EQ((std::array{Side.CropLeft, Side.CropTop, Side.CropRight, Side.CropBottom}),
            (std::array{21, 0, 43, 64}));
  const TImpostorPiece& Top = L.Pieces[4];
  EXPECT_EQ((std::array{Top.CropLeft, Top.CropTop, Top.CropRight, Top.CropBottom}),
            (std::array{0, 16, 64, 48}));
  // Another snapshot size gives its own crops.
  TSizes Sizes = Square(64);
  Sizes[2] = {128, 128};
  const TImpostorLayout M = PackImpostor(ImpostorCameras({-1, -2, -3}, {1, 2, 3}), Sizes, false);
  EXPECT_EQ(M.Pieces[2].CropLeft, 21);
  EXPECT_EQ(M.Pieces[2].CropRight, 107);
  // A row of 170 squeezed into 128: 127 * 128 / 170 = 95.6.
  EXPECT_EQ(M.Width, 128);
  EXPECT_EQ(M.Pieces[3].Left, 96);
}

TEST(LodImpostor, ImageHoldsEachCropInItsPlace) {
  // Each snapshot: its own colour inside the crop, black outside it.
  const TImpostorLayout L = Pack({-2, -0.5f, -1}, {2, 0.5f, 1}, 64, true);
  const QColor Colours[6] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
  std::array<QImage, 6> Shots;
  for (size_t k = 0; k < 6; ++k) {
    Shots[k] = QImage(64, 64, QImage::Format_RGB32);
    Shots[k].fill(Qt::black);
    const TImpostorPiece& p = L.Pieces[k];
    for (int y = p.CropTop; y < p.CropBottom; ++y)
      for (int x = p.CropLeft; x < p.CropRight; ++x) Shots[k].setPixelColor(x, y, Colours[k]);
  }
  const QColor Back(10, 20, 30);
  for (bool UpAxis : {false, true}) {
    const QImage Image = ComposeImpostorImage(L, Shots, Back, UpAxis);
    ASSERT_EQ(Image.size(), QSize(L.Width, L.Height));
    for (size_t k = 0; k < 6; ++k) {
      const TImpostorPiece& p = L.Pieces[k];
      const int Top = k < 4 ? 0 : L.RowHeight;
      for (int x = p.Left; x < p.Right; ++x)
        for (int y : {Top, Top + 31, Top + 63}) {
          const QColor Want = k < 4 || UpAxis ? Colours[k] : Back;
          ASSERT_EQ(Image.pixelColor(x, y), Want) << k << " at " << x << "," << y;
        }
    }
    // Right of the narrow second row: background.
    EXPECT_EQ(Image.pixelColor(100, 100), Back);
  }
}

// A generator building into a fresh one-face-group mesh, with a history.
struct TImpostorBuild {
  TModelState Model;
  TUndoA Undo{&Model};
  TVexmoElements E;
  TMeshA Mesh = NewTarget();
  TImpostorBuild() { E.Undo = &Undo; }
  void Build(const TAffineVector& Min, const TAffineVector& Max, const TImpostorTexEntries& T,
             bool AsCube, bool UpAxis) {
    E.SetTarget(Mesh, 0);
    E.BuildImpostorGeometry(Min, Max, T, AsCube, UpAxis);
  }
  std::vector<std::string> UndoCaptions() const {
    std::vector<std::string> c;
    for (const TUndoItem& i : Undo.UndoItems())
      if (i.Valid) c.push_back(i.Caption);
    return c;
  }
};

TAffineVector NormalOf(const TMeshA& Mesh, const TTrigA& t) {
  return CalcPlaneNormal(Mesh.Points[static_cast<size_t>(t.P0)].Position(),
                         Mesh.Points[static_cast<size_t>(t.P1)].Position(),
                         Mesh.Points[static_cast<size_t>(t.P2)].Position());
}

TEST(LodImpostor, GeometryCountsAndSharedTexturePoints) {
  const TAffineVector Min{-1, -2, -3}, Max{1, 2, 3};
  struct TCase {
    bool AsCube, UpAxis;
    size_t Points, Triangles;
  };
  const TCase Cases[] = {
      {false, false, 24, 8}, {false, true, 24, 12}, {true, false, 8, 8}, {true, true, 8, 12}};
  for (const TCase& c : Cases) {
    SCOPED_TRACE(testing::Message() << "as cube " << c.AsCube << ", up axis " << c.UpAxis);
    const TImpostorLayout L = Pack(Min, Max, 64, c.UpAxis);
    TImpostorBuild B;
    B.Build(Min, Max, L.Entries, c.AsCube, c.UpAxis);
    EXPECT_EQ(B.Mesh.Points.size(), c.Points);
    EXPECT_EQ(B.Mesh.FaceG[0].FgTrig.size(), c.Triangles);
    EXPECT_EQ(B.UndoCaptions(), std::vector<std::string>{"Create LOD"});
    const TBounds Box = BoundsOf(B.Mesh);
    EXPECT_EQ(Box.Min, Min);
    EXPECT_EQ(Box.Max, Max);

    // All 24 entries become texture points, equal ones one point.
    std::set<std::pair<float, float>> Distinct;
    for (const TImpostorTexEntry& t : L.Entries) Distinct.insert({t.U, t.V});
    EXPECT_EQ(B.Mesh.Textr1[0].size(), Distinct.size());
    EXPECT_LT(Distinct.size(), 24u);
    for (const TImpostorTexEntry& t : L.Entries)
      EXPECT_EQ(std::count_if(B.Mesh.Textr1[0].begin(), B.Mesh.Textr1[0].end(),
                              [&](const TTexturPoint& p) { return p.U == t.U && p.V == t.V; }),
                1);
  }
}

TEST(LodImpostor, BoxIsClosedAndConsistentlyWound) {
  const TImpostorLayout L = Pack({-1, -2, -3}, {1, 2, 3}, 64, true);
  TImpostorBuild B;
  B.Build({-1, -2, -3}, {1, 2, 3}, L.Entries, true, true);
  EXPECT_TRUE(IsClosed(B.Mesh));
  EXPECT_NEAR(std::abs(SignedVolume(B.Mesh)), 48, 1e-3);
  // One smoothing group per face, each face's two triangles textured from one view's entries.
  std::map<uint32_t, int> Groups;
  for (const TTrigA& t : B.Mesh.FaceG[0].FgTrig) ++Groups[uint32_t{t.SmoothGroups}];
  EXPECT_EQ(Groups, (std::map<uint32_t, int>{{1, 2}, {2, 2}, {4, 2}, {8, 2}, {16, 2}, {32, 2}}));
}

TEST(LodImpostor, CrossedPlanesShowOneViewOnEachSide) {
  const TAffineVector Min{-1, -2, -3}, Max{1, 2, 3};
  const TImpostorLayout L = Pack(Min, Max, 64, true);
  TImpostorBuild Planes, Box;
  Planes.Build(Min, Max, L.Entries, false, true);
  Box.Build(Min, Max, L.Entries, true, true);
  std::map<uint32_t, TAffineVector> Normal;
  for (const TTrigA& t : Planes.Mesh.FaceG[0].FgTrig) {
    const TAffineVector n = NormalOf(Planes.Mesh, t);
    const auto [It, New] = Normal.try_emplace(uint32_t{t.SmoothGroups}, n);
    if (New) continue;
    for (size_t a = 0; a < 3; ++a)
      EXPECT_NEAR(It->second[a], n[a], 1e-6) << uint32_t{t.SmoothGroups};
  }
  ASSERT_EQ(Normal.size(), 6u);
  // The two sides of a plane face away from each other and use their own points.
  for (uint32_t s : {1u, 4u, 16u})
    for (size_t a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(Normal[s][a], -Normal[2 * s][a]) << s;
  std::map<uint32_t, std::set<int32_t>> Used;
  for (const TTrigA& t : Planes.Mesh.FaceG[0].FgTrig)
    Used[uint32_t{t.SmoothGroups}].insert({t.P0, t.P1, t.P2});
  for (uint32_t s : {1u, 4u, 16u})
    for (int32_t p : Used[s]) EXPECT_EQ(Used[2 * s].count(p), 0u) << s;
  // A plane side faces the way the box's face of the same view does (box groups by view: 4 ->
  // 1, 0 -> 2, 2 -> 4, 5 -> 8, 3 -> 16, 1 -> 32; planes: 5 -> 1, 4 -> 2, 0 -> 4, 1 -> 8, 2 -> 16,
  // 3 -> 32).
  std::map<uint32_t, TAffineVector> BoxNormal;
  for (const TTrigA& t : Box.Mesh.FaceG[0].FgTrig)
    BoxNormal[uint32_t{t.SmoothGroups}] = NormalOf(Box.Mesh, t);
  const std::pair<uint32_t, uint32_t> SameView[] = {{1, 8},  {2, 1},  {4, 2},
                                                    {8, 32}, {16, 4}, {32, 16}};
  for (const auto& [PlaneGroup, BoxGroup] : SameView)
    for (size_t a = 0; a < 3; ++a)
      EXPECT_NEAR(Normal[PlaneGroup][a], BoxNormal[BoxGroup][a], 1e-6) << PlaneGroup;
}

// Each face looks at the camera that photographed it, and its picture runs as that camera saw
// it: u grows to the camera's right, v upwards (the texture's v = 1 is the image's top row).
TEST(LodImpostor, FacesLookAtTheirCameraWithThePictureUpright) {
  const TAffineVector Min{-1, -2, -3}, Max{1, 2, 3};
  const auto Cameras = ImpostorCameras(Min, Max);
  const TImpostorLayout L = Pack(Min, Max, 64, true);
  // The view behind each smoothing group.
  const std::map<uint32_t, size_t> BoxViews{{1, 4}, {2, 0}, {4, 2}, {8, 5}, {16, 3}, {32, 1}};
  const std::map<uint32_t, size_t> PlaneViews{{1, 5}, {2, 4}, {4, 0}, {8, 1}, {16, 2}, {32, 3}};
  for (bool AsCube : {true, false}) {
    SCOPED_TRACE(AsCube ? "box" : "planes");
    TImpostorBuild B;
    B.Build(Min, Max, L.Entries, AsCube, true);
    if (AsCube) {
      EXPECT_NEAR(SignedVolume(B.Mesh), 48, 1e-3);
    }
    const auto& Views = AsCube ? BoxViews : PlaneViews;
    for (const TTrigA& t : B.Mesh.FaceG[0].FgTrig) {
      const TImpostorCamera& C = Cameras[Views.at(uint32_t{t.SmoothGroups})];
      EXPECT_LT(VectorDotProduct(NormalOf(B.Mesh, t), C.Direction), -0.99f)
          << uint32_t{t.SmoothGroups};
      const TAffineVector Right = VectorCrossProduct(C.Direction, C.Up);
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
          const TAffineVector D =
              VectorSubtract(B.Mesh.Points[static_cast<size_t>(t.Corner(a))].Position(),
                             B.Mesh.Points[static_cast<size_t>(t.Corner(b))].Position());
          const TTexturPoint& Ta = B.Mesh.Textr1[0][static_cast<size_t>(t.TexInd[0][a])];
          const TTexturPoint& Tb = B.Mesh.Textr1[0][static_cast<size_t>(t.TexInd[0][b])];
          const float dr = VectorDotProduct(D, Right), du = VectorDotProduct(D, C.Up);
          if (std::abs(dr) > 1e-3f) {
            EXPECT_EQ(dr > 0, Ta.U > Tb.U) << uint32_t{t.SmoothGroups};
          }
          if (std::abs(du) > 1e-3f) {
            EXPECT_EQ(du > 0, Ta.V > Tb.V) << uint32_t{t.SmoothGroups};
          }
        }
    }
  }
}

TEST(LodImpostor, BuildsAfterWhatTheFaceGroupHolds) {
  const TAffineVector Min{0, 0, 0}, Max{1, 1, 1};
  const TImpostorLayout L = Pack(Min, Max, 64, false);
  TImpostorBuild B;
  B.Build(Min, Max, L.Entries, true, false);
  const TMeshA First = B.Mesh;
  B.E.RecordUndo = false;
  B.Build(Min, Max, L.Entries, true, false);
  EXPECT_EQ(B.Mesh.Points.size(), 16u);
  EXPECT_EQ(B.Mesh.Textr1[0].size(), First.Textr1[0].size());
  ASSERT_EQ(B.Mesh.FaceG[0].FgTrig.size(), 16u);
  for (size_t i = 0; i < 8; ++i) {
    const TTrigA &a = B.Mesh.FaceG[0].FgTrig[i], &b = B.Mesh.FaceG[0].FgTrig[i + 8];
    EXPECT_EQ((std::array{b.P0, b.P1, b.P2}), (std::array{a.P0 + 8, a.P1 + 8, a.P2 + 8}));
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(int32_t{a.TexInd[0][k]}, int32_t{b.TexInd[0][k]});
  }
  EXPECT_EQ(B.UndoCaptions().size(), 1u);
}

}  // namespace
