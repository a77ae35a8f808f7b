/*
 * Checks painting at two levels. The first tests call the stamping, blending and brush-making
 * routines directly on small pictures; the later ones send mouse presses and moves to a TTxEdit
 * whose views, viewport and image host are stubs. The fixture joins these stubs to a document with
 * one material and keeps a copy of the unpainted picture to compare with after an undo or a
 * refused press. Colours go in with red in the low byte and are read back as QRgb.
 */
#include "texture/brush_painting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../fake_host.h"
#include "model/document.h"
#include "model/texture_undo.h"
#include "texture/tx_edit.h"

namespace {

// A one-pixel brush at full strength: every stamp shows as one white pixel on black.
QImage DotBrush() {
  QImage B(1, 1, QImage::Format_Grayscale8);
  B.fill(255);
  return B;
}

// Reads only the red channel of row 0. A column stamped twice at full strength looks like one
// stamped once, so this tells where stamps fell, not how many.
std::vector<int> StampedColumns(const QImage& I) {
  std::vector<int> X;
  for (int i = 0; i < I.width(); ++i)
    if (qRed(I.pixel(i, 0)) != 0) X.push_back(i);
  return X;
}

TEST(BrushPainting, StrokeStampsEveryStepWithTheCarryAcrossMoves) {
  struct TCase {
    int Step;
    std::vector<int> Moves;  // mouse X after the press at 0, one segment each
    std::vector<int> Stamps;
  };
  const TCase Cases[] = {
      {2, {10}, {0, 2, 4, 6, 8, 10}},
      {2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 2, 4, 6, 8, 10}},
      {3, {10}, {0, 3, 6, 9}},
      {3, {2, 4, 5, 7, 10}, {0, 3, 6, 9}},
      {2, {0, 0}, {0}},  // moves that go nowhere stamp nothing more
  };
  const QImage Brush = DotBrush();
  for (const TCase& C : Cases) {
    QImage T(12, 1, QImage::Format_RGB32);
    T.fill(Qt::black);
    // Carry lives outside the call, so a stroke split into short moves stamps at the same places
    // as one long move. With step 3 and moves to 2, 4 and 5, the move to 2 is too short for a
    // stamp and the one to 4 stamps at 3.
    float Carry = static_cast<float>(C.Step + 1);
    TPoint Last{0, 0};
    BrushStroke(0, 0, Last, 0xFFFFFF, Carry, T, Brush, C.Step, 100, true);
    for (int X : C.Moves) {
      BrushStroke(X, 0, Last, 0xFFFFFF, Carry, T, Brush, C.Step, 100, false);
      // The caller moves the start of the next segment on; otherwise each segment would begin at 0
      // again.
      Last = {X, 0};
    }
    EXPECT_EQ(StampedColumns(T), C.Stamps) << "step " << C.Step;
  }
}

// The first colour is weighted by alpha and the second by 255 - alpha: 10 over 20 at 128 gives
// (1280 + 2540) / 255 = 14.98, so 15, where truncation would give 14.
TEST(BrushPainting, BlendKeepsAColourLaidOverItselfAndRounds) {
  struct TCase {
    uint8_t A, B, Alpha, Expected;
  };
  const TCase Cases[] = {{200, 200, 1, 200},   {200, 200, 127, 200}, {200, 200, 254, 200},
                         {255, 255, 128, 255}, {0, 0, 77, 0},        {255, 0, 127, 127},
                         {0, 255, 127, 128},   {255, 0, 0, 0},       {255, 0, 255, 255},
                         {10, 20, 128, 15}};
  for (const TCase& C : Cases)
    EXPECT_EQ(BlendChannel(C.A, C.B, C.Alpha), C.Expected)
        << int{C.A} << " over " << int{C.B} << " at " << int{C.Alpha};
}

TEST(BrushPainting, OpacityAtTheBrushCentreAndTheAlphaChannelKept) {
  const QImage Brush = MakeBrushBitmap({20, 20}, 1);
  ASSERT_FALSE(Brush.isNull());
  EXPECT_EQ(qGray(Brush.pixel(10, 10)), 255);
  EXPECT_EQ(qGray(Brush.pixel(0, 0)), 0);
  struct TCase {
    int Opacity;
    // At opacity 50 the weight is 127 of 255: red becomes 127, and blue 200 * 128 / 255 = 100.4,
    // so 100.
    QRgb Centre;
  };
  // Red over (0, 0, 200) with alpha 99.
  for (const TCase& C : {TCase{100, qRgba(255, 0, 0, 99)}, TCase{50, qRgba(127, 0, 100, 99)}}) {
    QImage T(30, 30, QImage::Format_ARGB32);
    T.fill(qRgba(0, 0, 200, 99));
    const QRect R = StampBrush(T, Brush, {10, 10}, C.Opacity, 0x0000FF);
    EXPECT_EQ(T.pixel(10, 10), C.Centre) << C.Opacity;
    EXPECT_EQ(T.pixel(0, 0), qRgba(0, 0, 200, 99));
    // The rectangle spans the whole brush, even its corners where the strength is 0.
    EXPECT_EQ(R, QRect(0, 0, 20, 20));
  }
  // A stamp over the picture's corner changes only the pixels inside.
  QImage T(4, 4, QImage::Format_RGB32);
  T.fill(Qt::black);
  // Centred on (0, 0), the 20-pixel brush covers -10 to 9; cut to the picture, the returned
  // rectangle is 4 x 4.
  EXPECT_EQ(StampBrush(T, Brush, {0, 0}, 100, 0xFFFFFF), QRect(0, 0, 10, 10).intersected(T.rect()));
}

TEST(BrushPainting, BrushSizesOutsideOneTo1024GiveNoBrush) {
  struct TCase {
    TPoint Size;
    bool Made;
  };
  // Both limits are inclusive, and one side out of range is enough to refuse the brush.
  const TCase Cases[] = {{{1, 1}, true},     {{1024, 1024}, true}, {{0, 5}, false}, {{5, 0}, false},
                         {{1025, 4}, false}, {{4, 1025}, false},   {{-3, 5}, false}};
  for (const TCase& C : Cases) {
    const QImage B = MakeBrushBitmap(C.Size, 1);
    EXPECT_EQ(!B.isNull(), C.Made) << C.Size.X << "x" << C.Size.Y;
    if (C.Made) {
      EXPECT_EQ(B.size(), QSize(C.Size.X, C.Size.Y));
    }
  }
  // Strokes with no brush draw nothing.
  QImage T(8, 8, QImage::Format_RGB32);
  T.fill(Qt::black);
  float Carry = 3;
  EXPECT_TRUE(BrushStroke(5, 5, {0, 0}, 0xFFFFFF, Carry, T, QImage(), 2, 100, true).isEmpty());
}

// ---- Strokes through the controller ----

// The material list shows material 0.
class TListViews : public TTxEditViews {
 public:
  bool MaterialViewShown() const override { return true; }
  int32_t MaterialListIndex() const override { return 0; }
};

// Screen pixel (X, Y) of a 100 x 100 viewer is texture pixel (X, Y) of a 32 x 32 picture.
class TPixelPort : public TTxViewPort {
 public:
  TPoint ViewerSize() const override { return {100, 100}; }
  TAffineVector ScreenToPlane(float X, float YUp) const override {
    // YUp counts from the bottom of the viewer, so it is turned back into a row from the top. The
    // picture spans -0.5 to 0.5 on the plane, and the half pixel aims at pixel centres: column 4
    // gives 4.5 / 32 - 0.5 = -0.36.
    const float Y = 100 - YUp;
    return {(X + 0.5f) / 32 - 0.5f, 0.5f + (-Y - 0.5f) / 32, 0};
  }
};

class TColorHost : public TTxImageHost {
 public:
  TUndoTx* Undo = nullptr;
  // The notices in order: 1 for the primary colour, 2 for the secondary, 0 for a swap of both.
  std::vector<int32_t> Parts;
  TColorRef Answer = 0;
  bool Ok = false;
  TUndoTx* TextureUndoList() const override { return Undo; }
  bool PickDrawColor(TColorRef& C) override {
    if (Ok) C = Answer;
    return Ok;
  }
  void DrawColorsChanged(int32_t Part) override { Parts.push_back(Part); }
};

class TxPainting : public ::testing::Test {
 protected:
  TDocument Doc;
  TFakeHost Host;
  TColorHost Image;
  TPixelPort Port;
  // Built from Doc, as Tx is from Doc and Host, so both must stay declared below them.
  TUndoTx Undo{Doc.GLMaterialLibrary};
  TTxEdit Tx{Doc, Host};
  TGLLibMaterial* Wall = nullptr;
  QImage Before;

  void SetUp() override {
    Before = QImage(32, 32, QImage::Format_ARGB32);
    // Red is 0 everywhere, so any red is paint; green tells the rows apart, and alpha 180 must
    // survive painting.
    for (int Y = 0; Y < 32; ++Y)
      for (int X = 0; X < 32; ++X) Before.setPixel(X, Y, qRgba(0, 8 * Y, 100, 180));
    Wall = Doc.GLMaterialLibrary.AddTextureMaterial("wall", Before);
    Tx.Views = std::make_unique<TListViews>();
    Tx.ViewPort = &Port;
    Image.Undo = &Undo;
    Tx.SetImageHost(Image);
    Tx.PrimaryColor = 0x0000FF;
  }
};

TEST_F(TxPainting, PenAndBrushStrokesAreOneTextureUndoStepEach) {
  for (const bool Brush : {false, true}) {
    Tx.PaintSettings.Brush = Brush;
    Tx.PaintSettings.Size = 4;
    // No release is sent: the press of the second pass has to start a new undo step by itself.
    Tx.DrawOnTextureMouseDown(ssLeft, 4, 10);
    for (int X = 5; X <= 20; ++X) Tx.DrawOnTextureMouseMove(ssLeft, X, 10);
    // Outside the picture the stroke waits; back inside it goes on from the last pixel.
    Tx.DrawOnTextureMouseMove(ssLeft, 60, 10);
    Tx.DrawOnTextureMouseMove(ssLeft, 20, 20);
    const QImage& P = Wall->Texture.Image;
    EXPECT_EQ(P.pixel(12, 10), qRgba(255, 0, 0, 180)) << Brush;
    // This pixel lies between (20, 10), the last one inside, and (20, 20). A line drawn from the
    // outside point would miss it.
    EXPECT_GT(qRed(P.pixel(20, 15)), 100) << Brush;
    EXPECT_EQ(P.pixel(12, 25), Before.pixel(12, 25)) << Brush;
    ASSERT_TRUE(Undo.UndoTexture("wall"));
    // QImage equality also compares formats, hence the conversion. The undo leaves the second pass
    // an unpainted picture.
    EXPECT_EQ(Wall->Texture.Image.convertToFormat(QImage::Format_ARGB32), Before) << Brush;
  }
}

TEST_F(TxPainting, PressesOutsideOrWithShiftLeaveThePicture) {
  const int32_t Beeps = Host.Beeps;
  Tx.DrawOnTextureMouseDown(ssLeft, 40, 10);  // right of the picture
  EXPECT_EQ(Host.Beeps, Beeps + 1);
  Tx.DrawOnTextureMouseDown(ssLeft | ssShift, 4, 4);
  // A move after a refused press must not paint, even with Shift no longer held.
  Tx.DrawOnTextureMouseMove(ssLeft, 8, 8);
  Wall->Texture.SetEnabled(false);
  Tx.DrawOnTextureMouseDown(ssLeft, 4, 4);
  Wall->Texture.SetEnabled(true);
  EXPECT_EQ(Wall->Texture.Image, Before);
  EXPECT_TRUE(Undo.TxUndoItems().empty());
}

TEST_F(TxPainting, RightPressPicksThePrimaryColourAndTheButtonSwapsOrChooses) {
  Tx.DrawOnTextureMouseDown(ssRight, 3, 5);
  EXPECT_EQ(Tx.PrimaryColor, 0x642800u);  // (0, 40, 100)
  EXPECT_EQ(Image.Parts, std::vector<int32_t>{1});
  EXPECT_EQ(Wall->Texture.Image, Before);
  Tx.PrimaryColor = 0x000000;
  // Ctrl swaps the two colours without asking the host; the white that arrives is the secondary
  // colour's initial value.
  Tx.PickDrawColors(ssCtrl);
  EXPECT_EQ(Tx.PrimaryColor, 0xFFFFFFu);
  EXPECT_EQ(Tx.SecondaryColor, 0x000000u);
  Image.Ok = true;
  Image.Answer = 0x123456;
  Tx.PickDrawColors(ssShift);
  EXPECT_EQ(Tx.SecondaryColor, 0x123456u);
  Image.Ok = false;
  Tx.PickDrawColors(0);  // cancelled
  EXPECT_EQ(Tx.PrimaryColor, 0xFFFFFFu);
  // The cancelled choice adds no notice.
  EXPECT_EQ(Image.Parts, (std::vector<int32_t>{1, 0, 2}));
}

TEST(BrushPainting, ColourGlyphHalves) {
  QImage G(16, 16, QImage::Format_ARGB32);
  G.fill(Qt::transparent);
  // Part 1 fills the left half and part 2 the right; the second call must keep the first one's
  // pixels.
  DrawColorGlyph(G, 0x0000FF, 1);
  DrawColorGlyph(G, 0x00FF00, 2);
  EXPECT_EQ(G.pixel(3, 8), qRgb(255, 0, 0));
  EXPECT_EQ(G.pixel(12, 8), qRgb(0, 255, 0));
  EXPECT_EQ(qAlpha(G.pixel(3, 2)), 0);
}

}  // namespace
