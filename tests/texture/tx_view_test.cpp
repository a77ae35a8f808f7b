#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "../fake_host.h"
#include "texture/tx_drag.h"
#include "texture/tx_edit.h"
#include "texture/tx_rect.h"

namespace {

// A viewer of 400 by 400 pixels whose texture camera (focal length 0.5, near-plane bias 0.01)
// shows 2 plane units across: a pixel is 0.005 units, the centre pixel (200, 200) is the origin.
struct TFakePort : TTxViewPort {
  TPoint ViewerSize() const override { return {400, 400}; }
  TAffineVector ScreenToPlane(float X, float Y) const override {
    return {(X - 200) * 0.005f, (Y - 200) * 0.005f, 0};
  }
  bool RamkaEnabled() const override { return true; }
  TTxCursor Cursor() const override { return Shown; }
  void SetCursor(TTxCursor C) override { Shown = C; }
  void ShowPlaneMaterial(const std::string& Name, float XScale) override {
    PlaneMaterial = Name;
    PlaneXScale = XScale;
  }
  void ShowGrid(const TTextureGridLayout& G) override { Grid = G; }
  void ShowMaterialImage(const QImage& P) override { Image = P; }
  void CheckRamkaVisible() override { Checked = true; }
  TTxCursor Shown = TTxCursor::Default;
  std::string PlaneMaterial = "?";
  float PlaneXScale = 0;
  TTextureGridLayout Grid;
  QImage Image;
  bool Checked = false;
};

TTrigA Trig(std::array<int32_t, 3> L0, std::array<int32_t, 3> L1, bool Selected) {
  TTrigA T;
  for (size_t C = 0; C < 3; ++C) {
    T.TexInd[0][C] = L0[C];
    T.TexInd[1][C] = L1[C];
  }
  T.Selected = Selected ? 1 : 0;
  return T;
}

class TxViewTest : public ::testing::Test {
 protected:
  TxViewTest() {
    Host.Enter = true;
    Ed.ViewPort = &Port;
    Doc.MeshA1.resize(1);
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Doc.TextureCur = 0;
    Mesh().FaceG.resize(2);
  }
  TMeshA& Mesh() { return Doc.MeshA1[0]; }
  // Coordinate 1 is shared by the selected triangle 0 and the unselected triangle 1 of face
  // group 0, and by a triangle of face group 1; coordinates 0..2 are selected.
  void SharedCorner() {
    Mesh().Textr1[0] = {{0, 0, 1}, {0.5f, 0, 1}, {0.5f, 0.5f, 1}, {0, 0.5f, 0}};
    Mesh().FaceG[0].FgTrig = {Trig({0, 1, 2}, {-1, -1, -1}, true),
                              Trig({1, 3, 2}, {-1, -1, -1}, false)};
    Mesh().FaceG[1].FgTrig = {Trig({3, 3, 3}, {-1, -1, -1}, true)};
  }
  void AddTextureMaterial(const std::string& Name, int32_t W, int32_t H, bool Enabled) {
    TGLLibMaterial* M = Doc.GLMaterialLibrary.Add(Name);
    M->Texture.Image = QImage(W, H, QImage::Format_RGB888);
    M->Texture.Image.fill(Qt::red);
    M->Texture.SetEnabled(Enabled);
  }
  int32_t Undos() const { return static_cast<int32_t>(Doc.Undo.UndoItems().size()); }

  TDocument Doc;
  TFakeHost Host;
  TFakePort Port;
  TTxEdit Ed{Doc, Host};
};

TEST(RamkaPixelRectTest, RoundsHalvesToEvenAndClampsToThePicture) {
  struct TCase {
    TTxRect Rect;
    int32_t W, H;
    TPixelRect Want;
  };
  const std::vector<TCase> Cases = {
      // The whole texture of a 256 by 128 picture.
      {{-0.5f, -0.5f, 0.5f, 0.5f}, 256, 128, {0, 0, 256, 128}},
      // Corners at 0.5 and 1.5 texels: 0 and 2 (halves to even); rows from the top.
      {{-0.375f, 0.375f, -0.125f, 0.125f}, 4, 4, {0, 0, 2, 2}},
      // The same with the corners exchanged.
      {{-0.125f, 0.125f, -0.375f, 0.375f}, 4, 4, {0, 0, 2, 2}},
      // Beyond the texture: clamped to it.
      {{-2, -2, 2, 2}, 10, 20, {0, 0, 10, 20}},
  };
  for (const TCase& C : Cases) {
    const TPixelRect R = RamkaPixelRect(C.Rect, C.W, C.H);
    EXPECT_EQ(R.Left, C.Want.Left);
    EXPECT_EQ(R.Top, C.Want.Top);
    EXPECT_EQ(R.Width, C.Want.Width);
    EXPECT_EQ(R.Height, C.Want.Height);
  }
}

TEST(RamkaPixelRectTest, ClickIsAReleaseWithinTwoPixels) {
  struct TCase {
    TPoint Up;
    bool Click;
  };
  for (const TCase& C : std::vector<TCase>{
           {{100, 100}, true}, {{102, 98}, true}, {{103, 100}, false}, {{100, 97}, false}})
    EXPECT_EQ(IsTxViewClick({100, 100}, C.Up), C.Click) << C.Up.X << " " << C.Up.Y;
}

TEST_F(TxViewTest, DragCornersDoNotDependOnTheDragDirection) {
  Ed.TxView.ViewerSize = {400, 400};
  const TPlaneRect A = Ed.CalcTxRamka({100, 50}, {20, 200});
  const TPlaneRect B = Ed.CalcTxRamka({20, 200}, {100, 50});
  EXPECT_FLOAT_EQ(A.X1, B.X1);
  EXPECT_FLOAT_EQ(A.Y1, B.Y1);
  EXPECT_FLOAT_EQ(A.X2, B.X2);
  EXPECT_FLOAT_EQ(A.Y2, B.Y2);
  EXPECT_FLOAT_EQ(A.X1, -0.9f);  // left
  EXPECT_FLOAT_EQ(A.Y1, 0.0f);   // bottom (pixel row 200)
  EXPECT_FLOAT_EQ(A.X2, -0.5f);
  EXPECT_FLOAT_EQ(A.Y2, 0.75f);  // top (pixel row 50)
  // Set as the rectangle on a 2 : 1 texture: corner 1 is left top, so V1 > V2, and the edits
  // still show "Top" above "Bottom".
  Ed.TxView.Aspect = 2;
  Ed.TxSetRamkaOnSelection({100, 50}, {20, 200}, false);
  const TTxRect& R = Ed.TxView.Ramka.Rect;
  EXPECT_FLOAT_EQ(R.U1, -0.45f);
  EXPECT_FLOAT_EQ(R.V1, 0.75f);
  EXPECT_FLOAT_EQ(R.U2, -0.25f);
  EXPECT_FLOAT_EQ(R.V2, 0.0f);
  EXPECT_FLOAT_EQ(Ed.TxView.Ramka.Size[0], 0.2f);
}

TEST_F(TxViewTest, AClickSelectsInANinePixelBoxADragInTheDraggedRectangle) {
  // One selected triangle; coordinate 0 lies 3.5 pixels right of the press at the origin.
  Mesh().Textr1[0] = {{0.5175f, 0.5f, 0}, {0.9f, 0.9f, 0}};
  Mesh().FaceG[0].FgTrig = {Trig({0, 1, 1}, {0, 0, 0}, true)};
  struct TCase {
    int32_t ReleaseX;
    bool Selected;
  };
  for (const TCase& C : std::vector<TCase>{{202, true}, {203, false}}) {
    Mesh().Textr1[0][0].Selected = 0;
    Ed.TxViewShiftPress(200, 200, false, false);
    Ed.TxView.MousePos = {C.ReleaseX, 200};
    Ed.TxViewMouseUp();
    EXPECT_EQ(Mesh().Textr1[0][0].IsSelected(), C.Selected) << C.ReleaseX;
    EXPECT_FALSE(Mesh().Textr1[0][1].IsSelected());
  }
}

TEST_F(TxViewTest, MiddleDragSetsTheRectangleAndItsReport) {
  AddTextureMaterial("boxuv", 256, 128, true);
  Mesh().FaceG[0].Material = "boxuv";
  Ed.SetMaterialToImageAndPlaneFromCurFG(false, false);
  Ed.TxViewShiftPress(200, 200, true, false);
  Ed.TxView.MousePos = {300, 100};
  Ed.TxViewMouseUp();
  // Plane x 0..0.5 is u 0.5..0.75 on the 2 : 1 texture; plane y 0..0.5 is v 0.5..1.
  EXPECT_TRUE(Port.Checked);
  EXPECT_EQ(Host.Status[2], "LT:128 0 WH:64 64");
}

TEST_F(TxViewTest, ScreenPointToTexturePixel) {
  struct TCase {
    TPoint TexSize;
    float X, Y, Aspect;
    bool Ok;
    TPoint Pixel;
  };
  const std::vector<TCase> Cases = {
      {{256, 256}, 200, 200, 1, true, {128, 127}},  // the centre
      {{256, 256}, 101, 101, 1, true, {1, 1}},      // near the top left corner
      {{256, 128}, 101, 101, 2, true, {64, 0}},     // a 2 : 1 texture is 2 wide
      {{0, 128}, 200, 200, 1, false, {-7, -7}},     // no texture: pixel unchanged
      {{256, 256}, 200, 200, 0, false, {-7, -7}},
  };
  for (const TCase& C : Cases) {
    TPoint P{-7, -7};
    EXPECT_EQ(Ed.GetTXPointFromScreenCoord(C.TexSize, P, C.X, C.Y, C.Aspect), C.Ok);
    EXPECT_EQ(P.X, C.Pixel.X) << C.X;
    EXPECT_EQ(P.Y, C.Pixel.Y) << C.Y;
  }
}

TEST_F(TxViewTest, EdgesUnderThePointerAndTheirDrag) {
  // The default rectangle's right edge is plane x 0.5, pixel 300; 3 pixels is the tolerance.
  struct TCase {
    int32_t X, Y, EdgeX, EdgeY;
    TTxCursor Cursor;
  };
  const std::vector<TCase> Cases = {
      {302, 200, 2, 3, TTxCursor::SizeWE},   {304, 200, 0, 3, TTxCursor::Default},
      {200, 101, 3, 2, TTxCursor::SizeNS},   {99, 299, 1, 1, TTxCursor::SizeNESW},
      {301, 299, 2, 1, TTxCursor::SizeNWSE}, {200, 200, 3, 3, TTxCursor::Default},
  };
  for (const TCase& C : Cases) {
    Ed.TestCursorOnRect(C.X, C.Y, false);
    EXPECT_EQ(Ed.TxView.RamkaEdgeX, C.EdgeX) << C.X << " " << C.Y;
    EXPECT_EQ(Ed.TxView.RamkaEdgeY, C.EdgeY) << C.X << " " << C.Y;
    EXPECT_EQ(Port.Shown, C.Cursor) << C.X << " " << C.Y;
  }
  // Dragging the right edge 20 pixels left moves only U2, by 20 pixels of plane.
  ASSERT_TRUE(Ed.TxViewEdgePress(300, 200, false));
  Ed.DragTxRamka(280, 200);
  EXPECT_FLOAT_EQ(Ed.TxView.Ramka.Rect.U2, 0.4f);
  EXPECT_FLOAT_EQ(Ed.TxView.Ramka.Rect.U1, -0.5f);
  Ed.TxViewRelease();
  // A middle press inside moves the whole rectangle.
  EXPECT_FALSE(Ed.TxViewEdgePress(200, 200, true));
}

TEST_F(TxViewTest, MaterialOnThePlaneAndItsGrid) {
  struct TCase {
    int32_t W, H;
    bool Enabled;
    float Aspect;
    TPoint Size;
    float XStep, YStep, XMax, YMin, OffsetX, OffsetY;
  };
  const std::vector<TCase> Cases = {
      {256, 128, true, 2, {256, 128}, 4.0f / 128, 4.0f / 128, 1, -0.5f, 0, 0},
      {255,
       255,
       true,
       1,
       {255, 255},
       4.0f / 255,
       4.0f / 255,
       0.5f + 2.0f / 255,
       -0.5f - 4.0f / 255,
       -0.5f / 255,
       0.5f / 255},
      {256, 128, false, 1, {0, 0}, 0, 0, 0.5f, -0.5f, 0, 0},
  };
  for (const TCase& C : Cases) {
    Doc.GLMaterialLibrary.Clear();
    AddTextureMaterial("m", C.W, C.H, C.Enabled);
    Ed.SetMaterialToImageAndPlane("m");
    EXPECT_FLOAT_EQ(Ed.TxView.Aspect, C.Aspect);
    EXPECT_FLOAT_EQ(Port.PlaneXScale, C.Aspect);
    EXPECT_EQ(Port.PlaneMaterial, "m");
    EXPECT_EQ(Ed.TxView.TextureSize.X, C.Size.X);
    EXPECT_EQ(Ed.TxView.TextureSize.Y, C.Size.Y);
    EXPECT_FLOAT_EQ(Port.Grid.XStep, C.XStep);
    EXPECT_FLOAT_EQ(Port.Grid.YStep, C.YStep);
    EXPECT_FLOAT_EQ(Port.Grid.XMax, C.XMax);
    EXPECT_FLOAT_EQ(Port.Grid.YMin, C.YMin);
    EXPECT_FLOAT_EQ(Port.Grid.Offset[0], C.OffsetX);
    EXPECT_FLOAT_EQ(Port.Grid.Offset[1], C.OffsetY);
    EXPECT_FLOAT_EQ(Port.Grid.Offset[2], 0.1f);
    // A disabled texture shows the grey placeholder.
    EXPECT_EQ(Port.Image.width(), C.Enabled ? C.W : 128);
    if (!C.Enabled) {
      EXPECT_EQ(Port.Image.pixelColor(5, 5), QColor(128, 128, 128));
    }
  }
  // A proxy mesh empties the plane.
  Mesh().MeshType = mtProxy;
  Ed.SetMaterialToImageAndPlaneFromCurFG(false, false);
  EXPECT_EQ(Port.PlaneMaterial, "");
  EXPECT_FLOAT_EQ(Ed.TxView.Aspect, 1);
}

TEST_F(TxViewTest, FirstDragStepSplitsSharedCoordinates) {
  SharedCorner();
  bool First = false;
  ASSERT_TRUE(Ed.MoveTxCoords({10, 0}, 0, 0.01f, 0, 0, First, -1));
  EXPECT_TRUE(First);
  EXPECT_EQ(Undos(), 1);
  const TTexturPoints& L = Mesh().Textr1[0];
  // Coordinates 1 and 2 (shared with the unselected triangle) were copied to 4 and 5, which
  // moved; 0 belongs to the selected triangle alone and moved in place.
  ASSERT_EQ(L.size(), 6u);
  EXPECT_EQ(int32_t{Mesh().FaceG[0].FgTrig[0].TexInd[0][1]}, 4);
  EXPECT_EQ(int32_t{Mesh().FaceG[0].FgTrig[0].TexInd[0][2]}, 5);
  EXPECT_EQ(int32_t{Mesh().FaceG[0].FgTrig[1].TexInd[0][0]}, 1);
  EXPECT_FLOAT_EQ(L[1].U, 0.5f);
  EXPECT_FALSE(L[1].IsSelected());
  EXPECT_FLOAT_EQ(L[4].U, 0.6f);
  EXPECT_TRUE(L[4].IsSelected());
  EXPECT_FLOAT_EQ(L[0].U, 0.1f);
  EXPECT_FLOAT_EQ(L[3].U, 0.0f);  // not selected: stays
  // The next step of the drag adds no undo point and copies nothing.
  ASSERT_TRUE(Ed.MoveTxCoords({10, 0}, 0, 0.01f, 0, 0, First, -1));
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(L.size(), 6u);
}

TEST_F(TxViewTest, SplitSkipsLayerOneCornersWithoutACoordinate) {
  SharedCorner();
  Mesh().Textr1[1] = {{0.2f, 0.2f, 1}, {0.4f, 0.4f, 1}};
  Mesh().FaceG[0].FgTrig[0].TexInd[1][0] = 0;
  Mesh().FaceG[0].FgTrig[0].TexInd[1][1] = 1;
  Mesh().FaceG[0].FgTrig[1].TexInd[1][2] = 1;  // shared with the unselected triangle
  EXPECT_TRUE(SplitSharedTxCoords(Mesh(), 0, 1));
  ASSERT_EQ(Mesh().Textr1[1].size(), 3u);
  EXPECT_EQ(int32_t{Mesh().FaceG[0].FgTrig[0].TexInd[1][1]}, 2);
  EXPECT_EQ(int32_t{Mesh().FaceG[0].FgTrig[0].TexInd[1][2]}, -1);
  // A layer-1 drag moves the layer-1 coordinates of the selected triangle.
  bool First = true;
  Doc.TextureCur = 1;
  ASSERT_TRUE(Ed.MoveTxCoords({0, 10}, 0, 0.01f, 0, 1, First, -1));
  EXPECT_FLOAT_EQ(Mesh().Textr1[1][0].V, 0.3f);
  EXPECT_FLOAT_EQ(Mesh().Textr1[1][1].V, 0.4f);
  EXPECT_FLOAT_EQ(Mesh().Textr1[1][2].V, 0.5f);
}

// The triangles at odd places of the array (41 bytes each) have their texture indices at
// misaligned addresses: the moving set, the rectangle fit and the split reach them by value.
TEST_F(TxViewTest, TexturePointEditsReachTrianglesAtEveryPlaceOfTheArray) {
  TTexturPoints& L = Mesh().Textr1[1];
  L = {{0.1f, 0.1f, 1}, {0.2f, 0.3f, 1}, {0.6f, 0.4f, 1}, {0.9f, 0.8f, 1}, {0.5f, 0.5f, 0}};
  std::vector<TTrigA>& Trigs = Mesh().FaceG[0].FgTrig;
  // Coordinate 1 is shared by the selected triangle 1 and the unselected triangle 2; corner 2
  // of triangle 1 points past the layer.
  Trigs = {Trig({0, 0, 0}, {4, 4, 4}, false), Trig({0, 0, 0}, {0, 1, 9}, true),
           Trig({0, 0, 0}, {1, 4, 4}, false), Trig({0, 0, 0}, {2, 3, -1}, true)};
  EXPECT_EQ(TxMovingSet(Mesh(), 0, 1), (std::vector<int32_t>{0, 1, 2, 3}));

  TTxRamka Ramka;
  ASSERT_TRUE(FitTxRectToSelection(0, Mesh(), 0, 1, Ramka));
  EXPECT_FLOAT_EQ(Ramka.Rect.U1, -0.4f);
  EXPECT_FLOAT_EQ(Ramka.Rect.V1, -0.4f);
  EXPECT_FLOAT_EQ(Ramka.Rect.U2, 0.4f);
  EXPECT_FLOAT_EQ(Ramka.Rect.V2, 0.3f);
  EXPECT_EQ(Trigs[1].TexCorners(1), (std::array<int32_t, 3>{0, 1, -1}));

  ASSERT_TRUE(SplitSharedTxCoords(Mesh(), 0, 1));
  ASSERT_EQ(L.size(), 6u);
  EXPECT_FLOAT_EQ(L[5].V, 0.3f);
  EXPECT_TRUE(L[5].IsSelected());
  EXPECT_FALSE(L[1].IsSelected());
  EXPECT_EQ(Trigs[1].TexCorners(1), (std::array<int32_t, 3>{0, 5, -1}));
  EXPECT_EQ(Trigs[2].TexCorners(1), (std::array<int32_t, 3>{1, 4, 4}));
  EXPECT_EQ(Trigs[3].TexCorners(1), (std::array<int32_t, 3>{2, 3, -1}));
}

TEST_F(TxViewTest, LockCodesOfTheMove) {
  struct TCase {
    int32_t Code;
    bool U, V;
  };
  const std::vector<TCase> Cases = {{0, true, true},  {1, false, true},  {2, true, false},
                                    {3, true, true},  {4, false, false}, {5, false, true},
                                    {6, true, false}, {7, false, false}};
  for (const TCase& C : Cases) {
    Mesh().Textr1[0] = {{0.5f, 0.5f, 1}};
    Mesh().FaceG[0].FgTrig = {Trig({0, 0, 0}, {0, 0, 0}, true)};
    Ed.TxView.Locks.Code = C.Code;
    const int32_t Before = Undos();
    bool First = false;
    const bool Changed = Ed.MoveTxCoords({10, 10}, 0, 0.01f, 0, 0, First, -1);
    EXPECT_EQ(Changed, C.U || C.V) << C.Code;
    EXPECT_FLOAT_EQ(Mesh().Textr1[0][0].U, C.U ? 0.6f : 0.5f) << C.Code;
    EXPECT_FLOAT_EQ(Mesh().Textr1[0][0].V, C.V ? 0.6f : 0.5f) << C.Code;
    // Both axes locked: no undo point either.
    EXPECT_EQ(Undos() - Before, C.U || C.V ? 1 : 0) << C.Code;
  }
}

TEST_F(TxViewTest, ScaleAndRotateSteps) {
  struct TCase {
    float F;
    double Base;
  };
  for (const TCase& C : std::vector<TCase>{{0, 1.0218972},
                                           {1, 1.0108893},
                                           {2, 1.0054299},
                                           {3, 1.0027113},
                                           {4, 1.0013547},
                                           {7, 1.0006771}})
    EXPECT_NEAR(TxScaleBase(C.F), C.Base, 1e-7) << C.F;
  // f = 0 and 32 pixels to the right doubles the U spread round the middle.
  Mesh().Textr1[0] = {{0.4f, 0.4f, 1}, {0.6f, 0.6f, 1}};
  Mesh().FaceG[0].FgTrig = {Trig({0, 1, 1}, {0, 0, 0}, true)};
  bool First = false;
  ASSERT_TRUE(Ed.ScaleTxCoords({0, 0}, {32, 0}, First, 0, 0, 0, 0));
  EXPECT_NEAR(Mesh().Textr1[0][0].U, 0.3f, 1e-5);
  EXPECT_NEAR(Mesh().Textr1[0][1].U, 0.7f, 1e-5);
  EXPECT_FLOAT_EQ(Mesh().Textr1[0][0].V, 0.4f);
  // Both scale locks refuse.
  Ed.TxView.Locks = {4, true, true};
  First = false;
  EXPECT_FALSE(Ed.ScaleTxCoords({0, 0}, {32, 0}, First, 0, 0, 0, 0));
  // A purely vertical rotation drag does nothing and adds no undo point.
  const int32_t Before = Undos();
  First = false;
  EXPECT_FALSE(Ed.RotateTxCoords({5, 0}, {5, 40}, First, 0, 0, 0, 0.01f));
  EXPECT_EQ(Undos(), Before);
  // A quarter turn round the middle (0.5, 0.5).
  ASSERT_TRUE(Ed.RotateTxCoords({0, 0}, {-1, 0}, First, 0, 0, 0, static_cast<float>(M_PI / 2)));
  EXPECT_NEAR(Mesh().Textr1[0][0].U, 0.4f, 1e-5);
  EXPECT_NEAR(Mesh().Textr1[0][0].V, 0.7f, 1e-5);
}

TEST_F(TxViewTest, BadFaceGroupsAndProxiesRefuseTheDrags) {
  SharedCorner();
  bool First = false;
  EXPECT_FALSE(Ed.MoveTxCoords({1, 1}, 0, 0.01f, 5, 0, First, -1));
  EXPECT_FALSE(Ed.MoveTxCoords({1, 1}, 3, 0.01f, 0, 0, First, -1));
  Mesh().MeshType = mtProxy;
  EXPECT_FALSE(Ed.ScaleTxCoords({0, 0}, {3, 3}, First, 0, 0, 0, 0));
  EXPECT_FALSE(First);
  EXPECT_EQ(Undos(), 0);
}

}  // namespace

// "Reposit rect ...": Ctrl moves the rectangle's centre, Shift sets its half size round the
// centre, a plain click fits it to the choice of the "Type of rect" dialog; a cancel keeps it.
TEST_F(TxViewTest, RepositRect) {
  TTxRect& R = Ed.TxView.Ramka.Rect;
  R = {-0.25f, -0.25f, 0.25f, 0.25f};
  Ed.TxView.Ramka.Recalc();
  Host.Ctrl = true;
  TFakeHost::TAnswer Move;
  Move.Vector = {0.1f, 0.2f, 0};
  Host.Answers.push_back(Move);
  Ed.PlaceTxRamka();
  EXPECT_NEAR((R.U1 + R.U2) / 2, 0.1f, 1e-6f);
  EXPECT_NEAR((R.V1 + R.V2) / 2, 0.2f, 1e-6f);
  EXPECT_NEAR(std::fabs(R.U2 - R.U1), 0.5f, 1e-6f);

  TFakeHost::TAnswer Cancel;
  Cancel.Ok = false;
  Host.Answers.push_back(Cancel);
  const TTxRect Before = R;
  Ed.PlaceTxRamka();
  EXPECT_EQ(R.U1, Before.U1);
  EXPECT_EQ(R.V2, Before.V2);

  Host.Ctrl = false;
  Host.Answers.push_back(TFakeHost::TAnswer{});
  Ed.PlaceTxRamka();
  EXPECT_EQ(R.U1, -0.5f);
  EXPECT_EQ(R.V1, -0.5f);
  EXPECT_EQ(R.U2, 0.5f);
  EXPECT_EQ(R.V2, 0.5f);
}
