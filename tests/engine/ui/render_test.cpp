// Renders known scenes off screen and checks their pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>

#include "engine/render/basic_shapes.h"
#include "engine/render/camera.h"
#include "engine/render/gl_materials.h"
#include "engine/render/hud_objects.h"
#include "engine/render/light_source.h"
#include "engine/render/lines_points.h"
#include "engine/render/mesh_scene_objects.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"

namespace {

QImage Quadrants(QColor TopLeft, QColor TopRight, QColor BottomLeft, QColor BottomRight) {
  QImage I(8, 8, QImage::Format_RGB888);
  QPainter P(&I);
  P.fillRect(0, 0, 4, 4, TopLeft);
  P.fillRect(4, 0, 4, 4, TopRight);
  P.fillRect(0, 4, 4, 4, BottomLeft);
  P.fillRect(4, 4, 4, 4, BottomRight);
  return I;
}

bool Near(QRgb C, int R, int G, int B, int Tol = 40) {
  return std::abs(qRed(C) - R) <= Tol && std::abs(qGreen(C) - G) <= Tol &&
         std::abs(qBlue(C) - B) <= Tol;
}

// A scene with a camera 5 units in front of the origin looking at it, lighting off.
class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera = Scene.Objects().AddNewChild<TGLCamera>();
    Target = Scene.Objects().AddNewChild<TGLDummyCube>();
    Camera->SetPosition(0, 0, 5);
    Camera->SetTargetObject(Target);
    Camera->FocalLength = 50;
  }
  QImage Render(bool Lighting = false, int W = 64, int H = 64) {
    TGLMemoryViewer V(W, H);
    if (!V.Valid()) return {};
    V.Buffer.Camera = Camera;
    V.Buffer.Lighting = Lighting;
    V.Buffer.BackgroundColor = {0, 0, 0, 1};
    return V.Render();
  }
  TGLScene Scene;
  TGLCamera* Camera = nullptr;
  TGLDummyCube* Target = nullptr;
};

TEST_F(RenderFixture, TexturedQuadShowsItsPictureTheRightWayUp) {
  auto* Plane = Scene.Objects().AddNewChild<TGLPlane>();
  Plane->Width = 2;
  Plane->Height = 2;
  Plane->Material.Texture.Image = Quadrants(Qt::red, Qt::green, Qt::blue, Qt::white);
  Plane->Material.Texture.SetEnabled(true);
  Plane->Material.Texture.TextureMode = tmReplace;
  Plane->Material.Texture.MinFilter = miNearest;
  Plane->Material.Texture.MagFilter = maNearest;
  const QImage I = Render();
  if (I.isNull()) GTEST_SKIP() << "no off-screen GL";
  EXPECT_TRUE(Near(I.pixel(24, 24), 255, 0, 0)) << std::hex << I.pixel(24, 24);
  EXPECT_TRUE(Near(I.pixel(40, 24), 0, 255, 0));
  EXPECT_TRUE(Near(I.pixel(24, 40), 0, 0, 255));
  EXPECT_TRUE(Near(I.pixel(40, 40), 255, 255, 255));
  EXPECT_TRUE(Near(I.pixel(1, 1), 0, 0, 0));
}

// Two triangles with a white base texture and a lightmap dark on the left, bright on the right.
TEST_F(RenderFixture, LightmappedQuadIsModulatedByTheLightmapOnUnitOne) {
  TGLMaterialLibrary Materials, Lightmaps;
  QImage White(4, 4, QImage::Format_RGB888);
  White.fill(Qt::white);
  TGLLibMaterial* Base = Materials.AddTextureMaterial("base", White);
  Base->Texture.MinFilter = miNearest;
  Base->MaterialOptions = moNoLighting;
  Base->FrontProperties.Diffuse = {1, 1, 1, 1};
  QImage Map(2, 1, QImage::Format_RGB888);
  Map.setPixel(0, 0, qRgb(40, 40, 40));
  Map.setPixel(1, 0, qRgb(255, 255, 255));
  TGLLibMaterial* LM = Lightmaps.AddTextureMaterial("lm", Map);
  LM->Texture.MinFilter = miNearest;
  LM->Texture.MagFilter = maNearest;

  auto* Form = Scene.Objects().AddNewChild<TGLSceneFreeForm>();
  Form->MaterialLibrary = &Materials;
  Form->LightmapLibrary = &Lightmaps;
  TMeshObject* O = Form->MeshObjects.Add();
  O->Mode = momFaceGroups;
  for (auto P : {TAffineVector{-2, -2, 0}, TAffineVector{2, -2, 0}, TAffineVector{2, 2, 0},
                 TAffineVector{-2, 2, 0}}) {
    O->Vertices.Add(P);
    O->Normals.Add({0, 0, 1});
    O->TexCoords.Add({(P[0] + 2) / 4, (P[1] + 2) / 4, 0});
    O->LightMapTexCoords.Add({(P[0] + 2) / 4, 0.5f, 0});
  }
  auto* G = O->FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
  G->MaterialName = "base";
  G->LightMapIndex = 0;
  for (int C : {0, 1, 2, 0, 2, 3}) {
    G->VertexIndices.Add(C);
    G->LightMapIndices.Add(C);
  }
  Form->StructureChanged();
  const QImage I = Render();
  if (I.isNull()) GTEST_SKIP() << "no off-screen GL";
  EXPECT_TRUE(Near(I.pixel(20, 32), 40, 40, 40, 20)) << std::hex << I.pixel(20, 32);
  EXPECT_TRUE(Near(I.pixel(44, 32), 255, 255, 255, 20)) << std::hex << I.pixel(44, 32);

  // Without a lightmap the second unit is off and the quad shows its base texture alone.
  G->LightMapIndex = -1;
  const QImage Plain = Render();
  EXPECT_TRUE(Near(Plain.pixel(20, 32), 255, 255, 255, 20)) << std::hex << Plain.pixel(20, 32);
}

TEST_F(RenderFixture, MeshBuffersAreBuiltOnceAndAgainOnlyAfterAStructureChange) {
  auto* Form = Scene.Objects().AddNewChild<TGLSceneFreeForm>();
  Form->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  Form->Material.MaterialOptions = moNoLighting;
  TMeshObject* O = Form->MeshObjects.Add();
  O->Mode = momTriangles;
  for (auto P : {TAffineVector{-1, -1, 0}, TAffineVector{1, -1, 0}, TAffineVector{0, 1, 0}}) {
    O->Vertices.Add(P);
  }
  Form->StructureChanged();
  TGLMemoryViewer V(32, 32);
  if (!V.Valid()) GTEST_SKIP() << "no off-screen GL";
  V.Buffer.Camera = Camera;
  V.Buffer.BackgroundColor = {0, 0, 0, 1};
  QImage I;
  for (int K = 0; K < 5; ++K) I = V.Render();
  EXPECT_EQ(Form->UploadCount(), 1u);
  EXPECT_TRUE(Near(I.pixel(16, 18), 255, 0, 0));
  O->Vertices[2] = {0, -0.5f, 0};
  Form->StructureChanged();
  I = V.Render();
  V.Render();
  EXPECT_EQ(Form->UploadCount(), 2u);
  EXPECT_TRUE(Near(I.pixel(16, 10), 0, 0, 0));
}

// Segments through point-index pairs look exactly like the same segments drawn from a node list.
// A frame writes nothing; a change of one half writes only that half (in place or, with a new
// count, anew) and draws what a fresh upload draws.
TEST_F(RenderFixture, IndexedLinesWriteOnlyTheHalfThatChangedAndDrawLikeNodeLines) {
  auto* Indexed = Scene.Objects().AddNewChild<TGLIndexedLines>();
  auto* Nodes = Scene.Objects().AddNewChild<TGLLines>();
  Nodes->SplineMode = lsmSegments;
  Nodes->NodesAspect = lnaInvisible;
  for (TGLLineBase* L : {static_cast<TGLLineBase*>(Indexed), static_cast<TGLLineBase*>(Nodes)}) {
    L->LineWidth = 3;
    L->LineColor = {0, 1, 0, 1};
    L->LinePattern = 0x33FF;
    L->LineFactor = 2;
  }
  Indexed->Positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0.5f}};
  Indexed->Indices = {0, 1, 1, 2, 2, 0, 3, 0};
  Indexed->StructureChanged();
  TGLMemoryViewer V(64, 64);
  if (!V.Valid()) GTEST_SKIP() << "no off-screen GL";
  V.Buffer.Camera = Camera;
  V.Buffer.BackgroundColor = {0, 0, 0, 1};
  const auto Picture = [&](const TGLBaseSceneObject* Shown) {
    Indexed->Visible = Shown == Indexed;
    Nodes->Visible = Shown == Nodes;
    return V.Render();
  };
  // The indexed picture, checked against the node lines of the same segments.
  const auto Drawn = [&] {
    Nodes->ClearNodes();
    for (uint32_t I : Indexed->Indices) Nodes->AddNode(Indexed->Positions[I]);
    const QImage I = Picture(Indexed);
    EXPECT_EQ(I, Picture(Nodes));
    return I;
  };
  const auto Writes = [&] { return std::pair{Indexed->PositionWrites(), Indexed->IndexWrites()}; };
  const QImage First = Drawn();
  EXPECT_NE(First, Picture(nullptr));
  EXPECT_EQ(Writes(), std::pair(uint64_t{1}, uint64_t{1}));
  Picture(Indexed);
  EXPECT_EQ(Writes(), std::pair(uint64_t{1}, uint64_t{1}));

  // Each change: the writes it costs (positions, indices), then the same picture from buffers
  // written anew.
  struct TStep {
    const char* What;
    std::function<void()> Change;
    std::pair<uint64_t, uint64_t> Cost;
  };
  const TStep Steps[] = {
      {"a point moved",
       [&] {
         Indexed->Positions[2] = {0.5f, 1.5f, 0};
         Indexed->PositionsChanged();
       },
       {1, 0}},
      {"other segments, as many",
       [&] {
         Indexed->Indices = {0, 2, 1, 3, 2, 3, 3, 0};
         Indexed->IndicesChanged();
       },
       {0, 1}},
      {"fewer segments",
       [&] {
         Indexed->Indices = {1, 3};
         Indexed->IndicesChanged();
       },
       {0, 1}},
      {"a point more",
       [&] {
         Indexed->Positions.push_back({0, 0, 0});
         Indexed->Indices = {1, 3, 4, 0};
         Indexed->PositionsChanged();
         Indexed->IndicesChanged();
       },
       {1, 1}},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.What);
    const auto [P, I] = Writes();
    Step.Change();
    const QImage InPlace = Drawn();
    EXPECT_EQ(Writes(), std::pair(P + Step.Cost.first, I + Step.Cost.second));
    Indexed->StructureChanged();
    EXPECT_EQ(Picture(Indexed), InPlace);
    EXPECT_EQ(Writes(), std::pair(P + Step.Cost.first + 1, I + Step.Cost.second + 1));
  }

  // An index outside the positions draws nothing rather than reading past them.
  Indexed->Indices = {0, 1, 2, 9};
  Indexed->IndicesChanged();
  EXPECT_EQ(Picture(Indexed), Picture(nullptr));
  Indexed->Clear();
  EXPECT_EQ(Picture(Indexed), Picture(nullptr));
}

// The grid keeps its segments from frame to frame; a frame after its scales or parts changed
// draws the new lines.
TEST_F(RenderFixture, GridFramesFollowChangesOfItsScalesAndParts) {
  auto* G = Scene.Objects().AddNewChild<TGLXYZGrid>();
  G->Parts = gpX | gpY;
  G->XSamplingScale = {-2, 2, 1, 0};
  G->YSamplingScale = {-2, 2, 1, 0};
  TGLMemoryViewer V(64, 64);
  if (!V.Valid()) GTEST_SKIP() << "no off-screen GL";
  V.Buffer.Camera = Camera;
  V.Buffer.BackgroundColor = {0, 0, 0, 1};
  const auto Lit = [&V] {
    const QImage I = V.Render();
    int Count = 0;
    for (int Y = 0; Y < I.height(); ++Y)
      for (int X = 0; X < I.width(); ++X) Count += qGreen(I.pixel(X, Y)) > 100;
    return Count;
  };
  const int Sparse = Lit();
  ASSERT_GT(Sparse, 0);
  EXPECT_EQ(Lit(), Sparse);
  G->XSamplingScale.Step = 0.5f;
  const int Dense = Lit();
  EXPECT_GT(Dense, Sparse);
  G->XSamplingScale.Step = 1;
  EXPECT_EQ(Lit(), Sparse);
  G->Parts = gpX;
  EXPECT_LT(Lit(), Sparse);
}

TEST_F(RenderFixture, LightsLightTheFacesTheyShineOn) {
  auto* Light = Scene.Objects().AddNewChild<TGLLightSource>();
  Light->SetPosition(0, 0, 10);
  Light->LightStyle = TLightStyle::lsOmni;
  auto* Plane = Scene.Objects().AddNewChild<TGLPlane>();
  Plane->Width = 4;
  Plane->Height = 4;
  Plane->Material.FrontProperties.Diffuse = {0, 1, 0, 1};
  Plane->Material.FrontProperties.Ambient = {0, 0, 0, 1};
  const QImage Lit = Render(true);
  if (Lit.isNull()) GTEST_SKIP() << "no off-screen GL";
  EXPECT_GT(qGreen(Lit.pixel(32, 32)), 200);
  Light->Shining = false;
  const QImage Dark = Render(true);
  EXPECT_LT(qGreen(Dark.pixel(32, 32)), 60);
}

TEST_F(RenderFixture, PickingFindsTheObjectUnderThePixel) {
  auto* Left = Scene.Objects().AddNewChild<TGLCube>();
  Left->SetPosition(-1, 0, 0);
  auto* Right = Scene.Objects().AddNewChild<TGLSphere>();
  Right->SetPosition(1, 0, 0);
  TGLMemoryViewer V(64, 64);
  if (!V.Valid()) GTEST_SKIP() << "no off-screen GL";
  V.Buffer.Camera = Camera;
  V.Render();
  EXPECT_EQ(V.GetPickedObject(16, 32), Left);
  EXPECT_EQ(V.GetPickedObject(48, 32), Right);
  EXPECT_EQ(V.GetPickedObject(32, 2), nullptr);
  Left->Pickable = false;
  EXPECT_EQ(V.GetPickedObject(16, 32), nullptr);
  const TAffineVector L = V.Buffer.WorldToScreen({-1, 0, 0});
  const TAffineVector R = V.Buffer.WorldToScreen({1, 0, 0});
  EXPECT_NEAR(L[1], 32, 1);
  EXPECT_LT(L[0], R[0]);
  const TAffineVector Back = V.Buffer.ScreenToWorld(L[0], L[1], L[2]);
  EXPECT_NEAR(Back[0], -1, 1e-3);
  EXPECT_NEAR(Back[2], 0, 1e-3);
}

TEST(RenderCamera, OrthographicCameraShowsAHundredBiasOverFocalUnitsAcross) {
  TGLScene Scene;
  auto* C = Scene.Objects().AddNewChild<TGLCamera>();
  C->CameraStyle = csOrthogonal;
  C->SetPosition(10000, 0, 0);
  C->SetDirection({-1, 0, 0});
  C->SetUp({0, 0, 1});
  C->FocalLength = 5;
  C->DepthOfView = 200004;
  TGLSceneBuffer B;
  B.Camera = C;
  B.SetSize(200, 100);
  const TAffineVector A = B.ScreenToWorld(0, 0, 0.5f);
  const TAffineVector Z = B.ScreenToWorld(200, 100, 0.5f);
  // Looking along -X with Z up, the screen's right is +Y.
  EXPECT_NEAR(Z[1] - A[1], 20, 1e-3);
  EXPECT_NEAR(Z[2] - A[2], 10, 1e-3);
  EXPECT_NEAR(Z[0] - A[0], 0, 1e-2);
}

TEST(RenderCamera, MoveAroundTargetKeepsTheDistanceAndAdjustDistanceScalesIt) {
  TGLScene Scene;
  auto* T = Scene.Objects().AddNewChild<TGLDummyCube>();
  T->SetPosition(1, 2, 3);
  auto* C = Scene.Objects().AddNewChild<TGLCamera>();
  C->SetPosition(1, 2, 13);
  C->SetTargetObject(T);
  C->MoveAroundTarget(30, 45);
  EXPECT_NEAR(C->DistanceToTarget(), 10, 1e-3);
  C->AdjustDistanceToTarget(0.5f);
  EXPECT_NEAR(C->DistanceToTarget(), 5, 1e-3);
  Scene.Objects().DeleteChild(T);
  EXPECT_EQ(C->TargetObject(), nullptr);
  EXPECT_EQ(C->DistanceToTarget(), 0);
}

// Where orbit steps must put the camera, worked out on the sphere round the target: each step
// adds the pitch to the angle from the up axis (kept 0.025 rad from either pole) and the turn to
// the angle round the up axis (right-hand rule); the distance stays.
TAffineVector OrbitedOffset(const TAffineVector& Offset, const TAffineVector& Up, float Pitch,
                            float Turn, int Steps) {
  const auto Dot = [](const std::array<double, 3>& A, const std::array<double, 3>& B) {
    return A[0] * B[0] + A[1] * B[1] + A[2] * B[2];
  };
  const auto Unit = [&](std::array<double, 3> A) {
    const double L = std::sqrt(Dot(A, A));
    for (double& C : A) C /= L;
    return A;
  };
  const std::array<double, 3> U = Unit({Up[0], Up[1], Up[2]});
  std::array<double, 3> O{Offset[0], Offset[1], Offset[2]};
  const double Dist = std::sqrt(Dot(O, O));
  const double Deg = std::numbers::pi / 180;
  for (int Step = 0; Step < Steps; ++Step) {
    const double Along = Dot(O, U);
    const std::array<double, 3> E1 =
        Unit({O[0] - Along * U[0], O[1] - Along * U[1], O[2] - Along * U[2]});
    const std::array<double, 3> E2{U[1] * E1[2] - U[2] * E1[1], U[2] * E1[0] - U[0] * E1[2],
                                   U[0] * E1[1] - U[1] * E1[0]};
    const double Polar = std::clamp(std::acos(std::clamp(Along / Dist, -1.0, 1.0)) + Pitch * Deg,
                                    0.025, std::numbers::pi - 0.025);
    const double Azimuth = Turn * Deg;
    for (size_t I = 0; I < 3; ++I) {
      O[I] = Dist * (std::cos(Polar) * U[I] +
                     std::sin(Polar) * (std::cos(Azimuth) * E1[I] + std::sin(Azimuth) * E2[I]));
    }
  }
  return {static_cast<float>(O[0]), static_cast<float>(O[1]), static_cast<float>(O[2])};
}

// A camera offset at a given angle from the up axis Y, round it from +Z towards +X.
TAffineVector OffsetFromY(float Dist, float PolarRad, float AzimuthDeg) {
  const float A = AzimuthDeg * std::numbers::pi_v<float> / 180;
  return {Dist * std::sin(PolarRad) * std::sin(A), Dist * std::cos(PolarRad),
          Dist * std::sin(PolarRad) * std::cos(A)};
}

struct TOrbitCase {
  const char* Name;
  TAffineVector Target;
  TAffineVector Offset;  // camera minus target
  TAffineVector Up;
  float Pitch, Turn;
  int Steps;
};

TEST(RenderCamera, OrbitStepsTurnTheCameraByTheirAnglesOnItsOwnSide) {
  const float NearPole = 0.05f;
  const std::vector<TOrbitCase> Cases = {
      {"slow turn", {0, 0, 0}, {2.0763f, 1.3842f, 2.7684f}, {0, 1, 0}, 0, 0.3f, 3},
      {"slow pitch", {0, 0, 0}, {2.0763f, 1.3842f, 2.7684f}, {0, 1, 0}, 0.3f, 0, 3},
      {"pitch up and turn back", {0, 0, 0}, {2.0763f, 1.3842f, 2.7684f}, {0, 1, 0}, -5, -7, 2},
      {"below and behind", {1, 2, 3}, {-4, -1, -2}, {0, 1, 0}, 10, 20, 1},
      {"up along Z", {1, 2, 3}, {4, -2, 1}, {0, 0, 1}, -3, 45, 2},
      {"near the top", {0, 0, 0}, OffsetFromY(5, NearPole, 30), {0, 1, 0}, -1, 2, 1},
      {"past the top", {0, 0, 0}, OffsetFromY(5, NearPole, 30), {0, 1, 0}, -10, 0, 1},
      {"past the bottom",
       {0, 0, 0},
       OffsetFromY(5, std::numbers::pi_v<float> - NearPole, -120),
       {0, 1, 0},
       10,
       1,
       1},
      {"far down from the side", {0, 0, 0}, OffsetFromY(3, 1.5f, 200), {0, 1, 0}, 120, 0, 1},
  };
  for (const TOrbitCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    TGLScene Scene;
    auto* T = Scene.Objects().AddNewChild<TGLDummyCube>();
    T->SetPosition(K.Target[0], K.Target[1], K.Target[2]);
    auto* C = Scene.Objects().AddNewChild<TGLCamera>();
    C->SetUp(K.Up);
    ASSERT_LT(VectorDistance(C->Up, K.Up), 1e-6f);
    C->SetAbsolutePosition(VectorAdd(K.Target, K.Offset));
    C->SetTargetObject(T);
    for (int Step = 0; Step < K.Steps; ++Step) C->MoveAroundTarget(K.Pitch, K.Turn);
    const TAffineVector Got = VectorSubtract(C->AbsolutePosition(), K.Target);
    const TAffineVector Want = OrbitedOffset(K.Offset, K.Up, K.Pitch, K.Turn, K.Steps);
    const float Tol = 1e-3f * VectorLength(K.Offset);
    for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(Got[I], Want[I], Tol) << "axis " << I;
  }
}

// A drag to the right (a negative turn) takes the camera to its left, so the model turns the way
// the mouse goes; a drag down (a negative pitch) lifts the camera towards the up axis.
TEST(RenderCamera, OrbitGoesTheWayOfTheDrag) {
  TGLScene Scene;
  auto* T = Scene.Objects().AddNewChild<TGLDummyCube>();
  auto* C = Scene.Objects().AddNewChild<TGLCamera>();
  C->SetPosition(0, 0, 10);
  C->SetTargetObject(T);
  TGLSceneBuffer B;
  B.Camera = C;
  B.SetSize(100, 100);
  // The screen's right and up as the camera sees them before the step.
  const TAffineVector Right =
      VectorSubtract(B.ScreenToWorld(60, 50, 0.5f), B.ScreenToWorld(50, 50, 0.5f));
  const TAffineVector Up =
      VectorSubtract(B.ScreenToWorld(50, 60, 0.5f), B.ScreenToWorld(50, 50, 0.5f));
  C->MoveAroundTarget(0, -1);
  EXPECT_LT(VectorDotProduct(C->AbsolutePosition(), Right), 0);
  EXPECT_GT(C->AbsolutePosition()[2], 9.9f);
  C->SetPosition(0, 0, 10);
  C->MoveAroundTarget(-1, 0);
  EXPECT_GT(VectorDotProduct(C->AbsolutePosition(), Up), 0);
  EXPECT_GT(C->AbsolutePosition()[2], 9.9f);
}

TEST(RenderSceneGraph, AbsoluteMatricesChainTheParents) {
  TGLScene Scene;
  auto* A = Scene.Objects().AddNewChild<TGLDummyCube>();
  A->SetPosition(10, 0, 0);
  A->SetScale(2);
  auto* B = A->AddNewChild<TGLDummyCube>();
  B->SetPosition(1, 1, 0);
  const TAffineVector P = B->AbsolutePosition();
  EXPECT_FLOAT_EQ(P[0], 12);
  EXPECT_FLOAT_EQ(P[1], 2);
  B->SetAbsolutePosition({0, 0, 0});
  EXPECT_FLOAT_EQ(B->Position[0], -5);
  EXPECT_EQ(B->Scene(), &Scene);
  // Cannot hang an object under its own child.
  auto* C = B->AddNewChild<TGLDummyCube>();
  A->MoveTo(C);
  EXPECT_EQ(A->Parent(), &Scene.Objects());
}

TEST(RenderGrid, GridDrawsOneFamilyOfLinesPerPartAndRefusesOverDenseGrids) {
  TGLXYZGrid G;
  G.Parts = gpX | gpZ;
  G.XSamplingScale = {-2, 2, 1, 0};
  G.YSamplingScale = {-2, 2, 1, 0};
  G.ZSamplingScale = {-1, 1, 1, 0};
  const auto S = G.GridSegments();
  // Lines along X at z = -1, 0, 1 and lines along Z at x = -2..2, all at y = 0.
  EXPECT_EQ(S.size(), 2u * (3 + 5));
  for (const auto& P : S) EXPECT_EQ(P[1], 0);
  G.XSamplingScale.Step = 1e-7f;
  EXPECT_TRUE(G.GridSegments().empty());
}

TEST(RenderGrid, DenseLinesAreThinnedByPowersOfTwo) {
  const float Nan = std::numeric_limits<float>::quiet_NaN();
  const float Inf = std::numeric_limits<float>::infinity();
  const struct {
    float StepPixels, MinPixels;
    int32_t Multiple;
  } Cases[] = {{10, 4, 1}, {4, 4, 1},  {3.9f, 4, 2}, {1.2f, 4, 4}, {0.3f, 4, 16},
               {0, 4, 1},  {-2, 4, 1}, {5, 0, 1},    {Nan, 4, 1},  {Inf, 4, 1}};
  for (const auto& C : Cases)
    EXPECT_EQ(GridStepMultiple(C.StepPixels, C.MinPixels), C.Multiple)
        << C.StepPixels << " " << C.MinPixels;
}

// A picture larger than one off-screen tile is drawn in tiles: each tile shows its own part of
// the view, so the large picture is the small one scaled up.
TEST_F(RenderFixture, RenderInTilesMatchesTheSmallPicture) {
  auto* Plane = Scene.Objects().AddNewChild<TGLPlane>();
  Plane->Width = 2;
  Plane->Height = 2;
  Plane->Material.Texture.Image = Quadrants(Qt::red, Qt::green, Qt::blue, Qt::white);
  Plane->Material.Texture.SetEnabled(true);
  Plane->Material.Texture.TextureMode = tmReplace;
  Plane->Material.Texture.MinFilter = miNearest;
  Plane->Material.Texture.MagFilter = maNearest;
  TGLSceneBuffer Viewport;
  Viewport.Camera = Camera;
  Viewport.Lighting = false;
  Viewport.BackgroundColor = {0, 0, 0, 1};
  Viewport.SetSize(64, 48);
  const QImage Small = Viewport.RenderToImage(1);
  if (Small.isNull()) GTEST_SKIP() << "no off-screen GL";
  // 100 x: 6400 x 4800, several tiles each way.
  const QImage Large = Viewport.RenderToImage(100);
  ASSERT_EQ(Large.size(), QSize(6400, 4800));
  ASSERT_GT(Large.width(), 2 * TGLSceneBuffer::RenderTileSize);
  int Different = 0;
  for (int Y = 0; Y < 48; ++Y) {
    for (int X = 0; X < 64; ++X) {
      const QRgb A = Small.pixel(X, Y), B = Large.pixel(X * 100 + 50, Y * 100 + 50);
      if (!Near(B, qRed(A), qGreen(A), qBlue(A))) ++Different;
    }
  }
  // Only pixels on the plane's edges may fall either way.
  EXPECT_LT(Different, 48) << Different;
  EXPECT_TRUE(Near(Large.pixel(2900, 2200), 255, 0, 0));
  EXPECT_TRUE(Near(Large.pixel(3500, 2600), 255, 255, 255));
}

// A render larger than the view is the view at more pixels: lines, points and the edges of a
// wire frame widen with the picture, so at three times the size each covers about nine times
// the pixels, as a filled face does.
TEST_F(RenderFixture, LargerRenderWidensLinesAndPointsWithThePicture) {
  struct TCase {
    const char* Name;
    std::function<void(TGLBaseSceneObject&)> Add;
  };
  const std::vector<TCase> Cases = {
      {"lines",
       [](TGLBaseSceneObject& Root) {
         auto* L = Root.AddNewChild<TGLLines>();
         L->LineWidth = 2;
         L->LineColor = {1, 1, 1, 1};
         L->AddNode(-1.5f, -1, 0);
         L->AddNode(1.5f, 1, 0);
       }},
      {"points",
       [](TGLBaseSceneObject& Root) {
         auto* P = Root.AddNewChild<TGLPoints>();
         P->Size = 3;
         for (int I = -2; I <= 2; ++I) P->Positions.Add({0.4f * static_cast<float>(I), 0, 0});
       }},
      {"wire frame",
       [](TGLBaseSceneObject& Root) {
         auto* Plane = Root.AddNewChild<TGLPlane>();
         Plane->Width = 2;
         Plane->Height = 1;
         Plane->Material.PolygonMode = pmLines;
       }},
      {"filled face",
       [](TGLBaseSceneObject& Root) {
         auto* Plane = Root.AddNewChild<TGLPlane>();
         Plane->Width = 1;
         Plane->Height = 0.5f;
       }},
  };
  const auto Ink = [](const QImage& I) {
    int N = 0;
    for (int Y = 0; Y < I.height(); ++Y)
      for (int X = 0; X < I.width(); ++X) N += qGray(I.pixel(X, Y)) > 60;
    return N;
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    auto* Root = Scene.Objects().AddNewChild<TGLDummyCube>();
    K.Add(*Root);
    TGLSceneBuffer Viewport;
    Viewport.Camera = Camera;
    Viewport.Lighting = false;
    Viewport.BackgroundColor = {0, 0, 0, 1};
    Viewport.FaceCulling = false;
    Viewport.SetSize(64, 48);
    const QImage Small = Viewport.RenderToImage(1);
    if (Small.isNull()) GTEST_SKIP() << "no off-screen GL";
    const QImage Large = Viewport.RenderToImage(3);
    ASSERT_EQ(Large.size(), QSize(192, 144));
    const int InSmall = Ink(Small), InLarge = Ink(Large);
    ASSERT_GT(InSmall, 10);
    const double Ratio = static_cast<double>(InLarge) / InSmall;
    EXPECT_GT(Ratio, 6.5) << InSmall << " -> " << InLarge;
    EXPECT_LT(Ratio, 12.0) << InSmall << " -> " << InLarge;
    Scene.Objects().DeleteChild(Root);
  }
}

// Painting changes pixels in place and records each changed rectangle, so only that part is
// sent again, step after step of a stroke. A large picture drawn small shows its smaller mipmap
// levels: they show the paint too, for every filter.
TEST_F(RenderFixture, PaintedPartsOfALargeTextureAreSentAloneAndShowAtEveryFilter) {
  struct TCase {
    TGLMinFilter Filter;
    const char* Name;
  };
  for (const TCase& C :
       {TCase{miLinearMipmapLinear, "linear mipmap linear"},
        TCase{miNearestMipmapNearest, "nearest mipmap nearest"}, TCase{miLinear, "linear"}}) {
    SCOPED_TRACE(C.Name);
    TGLScene Own;
    auto* Cam = Own.Objects().AddNewChild<TGLCamera>();
    auto* Aim = Own.Objects().AddNewChild<TGLDummyCube>();
    Cam->SetPosition(0, 0, 5);
    Cam->SetTargetObject(Aim);
    Cam->FocalLength = 50;
    auto* Plane = Own.Objects().AddNewChild<TGLPlane>();
    Plane->Width = 2;
    Plane->Height = 2;
    TGLTexture& T = Plane->Material.Texture;
    T.Image = QImage(1024, 1024, QImage::Format_RGB32);
    T.Image.fill(Qt::white);
    T.SetEnabled(true);
    T.TextureMode = tmReplace;
    T.MinFilter = C.Filter;
    TGLMemoryViewer V(64, 64);
    if (!V.Valid()) GTEST_SKIP() << "no off-screen GL";
    V.Buffer.Camera = Cam;
    V.Buffer.Lighting = false;
    V.Buffer.BackgroundColor = {0, 0, 0, 1};
    const QImage Before = V.Render();
    ASSERT_TRUE(Near(Before.pixel(26, 26), 255, 255, 255)) << std::hex << Before.pixel(26, 26);
    // Two steps of a stroke, as the brush records them, each followed by a frame: the top-left
    // quarter red, then the bottom-right quarter blue.
    const std::pair<QRect, QColor> Steps[] = {{QRect(0, 0, 512, 512), Qt::red},
                                              {QRect(512, 512, 512, 512), Qt::blue}};
    QImage After;
    for (const auto& [Rect, Colour] : Steps) {
      const qint64 OldKey = T.Image.cacheKey();
      {
        QPainter P(&T.Image);
        P.fillRect(Rect, Colour);
      }
      T.NoteImageChanged(OldKey, Rect);
      const TTextureUploads Was = TextureUploads();
      After = V.Render();
      EXPECT_EQ(TextureUploads().Whole, Was.Whole);
      EXPECT_EQ(TextureUploads().Parts, Was.Parts + 1);
      EXPECT_EQ(TextureUploads().LastPart, Rect);
    }
    EXPECT_TRUE(Near(After.pixel(26, 26), 255, 0, 0)) << std::hex << After.pixel(26, 26);
    EXPECT_TRUE(Near(After.pixel(38, 38), 0, 0, 255)) << std::hex << After.pixel(38, 38);
    EXPECT_TRUE(Near(After.pixel(38, 26), 255, 255, 255)) << std::hex << After.pixel(38, 26);
    // A change made without a record breaks the chain: the whole picture goes again.
    T.Image.fill(Qt::green);
    const TTextureUploads Was = TextureUploads();
    After = V.Render();
    EXPECT_EQ(TextureUploads().Whole, Was.Whole + 1);
    EXPECT_TRUE(Near(After.pixel(26, 26), 0, 255, 0)) << std::hex << After.pixel(26, 26);
  }
}

}  // namespace
