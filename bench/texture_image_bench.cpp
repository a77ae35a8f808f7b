// The texture image commands' raster routines on a 2048 x 2048 texture.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>

#include "engine/texture_image.h"
#include "model/document.h"
#include "model/texture_undo.h"
#include "texture/bitmap_routines.h"
#include "texture/gaussian_blur.h"
#include "texture/tx_edit.h"

namespace {

constexpr int kSide = 2048;

// A photograph-like texture: smooth gradients with fine noise, so that neighbouring pixels
// differ a little and most colours repeat somewhere.
const QImage& Texture() {
  static const QImage I = [] {
    QImage T(kSide, kSide, QImage::Format_RGB32);
    uint32_t Seed = 12345;
    for (int Y = 0; Y < kSide; ++Y) {
      auto* Row = reinterpret_cast<QRgb*>(T.scanLine(Y));
      for (int X = 0; X < kSide; ++X) {
        Seed = Seed * 1103515245u + 12345u;
        const int N = static_cast<int>((Seed >> 16) & 15);
        Row[X] = qRgb((X / 8 + N) & 255, (Y / 8 + N) & 255, ((X + Y) / 16 + N) & 255);
      }
    }
    return T;
  }();
  return I;
}

void BM_BlurRadius10(benchmark::State& State) {
  for (auto _ : State) {
    QImage I = Texture().copy();
    GBlur(I, 10);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_BlurRadius10)->Unit(benchmark::kMillisecond);

void BM_ResampleHalfAndBack(benchmark::State& State) {
  for (auto _ : State) {
    QImage I = Texture().copy();
    ResampleBitmap(I, kSide / 2, kSide / 2);
    ResampleBitmap(I, kSide, kSide);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_ResampleHalfAndBack)->Unit(benchmark::kMillisecond);

// Mode 2 mirrors both ways, 4 is a quarter turn (a transposition and a mirror).
void BM_Flip(benchmark::State& State) {
  const auto Mode = static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    QImage I = Texture().copy();
    FlipTransposeBitmap(I, 0, 0, kSide, kSide, Mode);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_Flip)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_MixChannels(benchmark::State& State) {
  for (auto _ : State) {
    QImage I = Texture().copy();
    MixChannels(I, 3);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_MixChannels)->Unit(benchmark::kMillisecond);

void BM_Quake1Palette(benchmark::State& State) {
  for (auto _ : State) {
    QImage I = Texture().copy();
    ApplyQuake1Palette(I);
    benchmark::DoNotOptimize(I.constBits());
  }
}
BENCHMARK(BM_Quake1Palette)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- Painting ----

// The material list shows material 0; screen pixel (X, Y) is texture pixel (X, Y).
class TListViews : public TTxEditViews {
 public:
  bool MaterialViewShown() const override { return true; }
  int32_t MaterialListIndex() const override { return 0; }
};
class TPixelPort : public TTxViewPort {
 public:
  TPoint ViewerSize() const override { return {kSide, kSide}; }
  TAffineVector ScreenToPlane(float X, float YUp) const override {
    const float Y = kSide - YUp;
    return {(X + 0.5f) / kSide - 0.5f, 0.5f + (-Y - 0.5f) / kSide, 0};
  }
};
class TUndoHost : public TTxImageHost {
 public:
  TUndoTx* Undo = nullptr;
  TUndoTx* TextureUndoList() const override { return Undo; }
};

// One mouse move of a stroke (8 pixels) on a 2048 x 2048 texture, with the preparation of the
// changed part for its upload: Arg 0 pen, 1 brush (size 40, step 2).
void BM_PaintStrokeStep(benchmark::State& State) {
  TDocument Doc;
  TUndoTx Undo(Doc.GLMaterialLibrary);
  TUndoHost Host;
  Host.Undo = &Undo;
  TPixelPort Port;
  TTxEdit Tx(Doc);
  Tx.Views = std::make_unique<TListViews>();
  Tx.ViewPort = &Port;
  Tx.SetImageHost(Host);
  TGLLibMaterial* M = Doc.GLMaterialLibrary.AddTextureMaterial("paint", Texture());
  Tx.PaintSettings.Brush = State.range(0) == 1;
  Tx.PaintSettings.Size = 40;
  Tx.DrawOnTextureMouseDown(ssLeft, 100, 100);
  int X = 100, Y = 100, D = 8;
  // The part a renderer holding the previous step's picture sends again.
  qint64 Shown = M->Texture.Image.cacheKey();
  for (auto _ : State) {
    X += D;
    if (X > kSide - 100 || X < 100) {
      D = -D;
      Y = Y + 16 > kSide - 100 ? 100 : Y + 16;
    }
    Tx.DrawOnTextureMouseMove(ssLeft, X, Y);
    const QImage Part = PrepareTextureImageRect(M->Texture, M->Texture.ChangedSince(Shown));
    Shown = M->Texture.Image.cacheKey();
    benchmark::DoNotOptimize(Part.constBits());
  }
}
BENCHMARK(BM_PaintStrokeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
