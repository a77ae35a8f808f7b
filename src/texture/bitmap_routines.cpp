#include "texture/bitmap_routines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

QRgb* RowOf(QImage& Image, int32_t Y) {
  return reinterpret_cast<QRgb*>(Image.scanLine(Y));
}
const QRgb* ConstRowOf(const QImage& Image, int32_t Y) {
  return reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
}

QRgb OpaqueRgb(TColorRef Color) {
  return qRgb(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
              static_cast<int>((Color >> 16) & 0xFF));
}

// The inclusive span First..Last of one destination pixel along an axis of Size source pixels,
// limited to the picture; an empty span takes its nearest pixel, the limited end.
void SpanOf(float Start, float End, int32_t Size, int32_t& First, int32_t& Last) {
  Last = std::min(RoundHalfUp(End), Size - 1);
  First = std::min(RoundHalfUp(Start), Last);
}

// Destination spans along one axis: steps of Source / Dest as 32-bit floats, the end of each
// span the start of the next, an end at or past the last pixel held on it.
void ResampleSpans(int32_t Source, int32_t Dest, std::vector<int32_t>& First,
                   std::vector<int32_t>& Last) {
  First.resize(static_cast<size_t>(Dest));
  Last.resize(static_cast<size_t>(Dest));
  const float Step = static_cast<float>(Source) / static_cast<float>(Dest);
  float A = 0;
  for (int32_t K = 0; K < Dest; ++K) {
    float B = A + Step;
    if (B >= static_cast<float>(Source)) B = static_cast<float>(Source - 1);
    SpanOf(A, B, Source, First[static_cast<size_t>(K)], Last[static_cast<size_t>(K)]);
    A = B;
  }
}

uint32_t MeanChannel(uint64_t Sum, uint32_t Count) {
  return static_cast<uint32_t>(RoundHalfUp(static_cast<double>(Sum) / Count));
}

void TransposeInto(const QImage& Source, QImage& Dest) {
  const int32_t W = Source.width(), H = Source.height();
  Dest = QImage(H, W, Source.format());
  const uchar* From = Source.constBits();
  const qsizetype FromStride = Source.bytesPerLine();
  uchar* To = Dest.bits();
  const qsizetype ToStride = Dest.bytesPerLine();
  // Blocks keep the rows read and the rows written in the cache; each written row is filled
  // in order.
  constexpr int32_t Block = 32;
  for (int32_t Y0 = 0; Y0 < H; Y0 += Block) {
    const int32_t Y1 = std::min(H, Y0 + Block);
    for (int32_t X0 = 0; X0 < W; X0 += Block) {
      const int32_t X1 = std::min(W, X0 + Block);
      for (int32_t X = X0; X < X1; ++X) {
        auto* Out = reinterpret_cast<QRgb*>(To + X * ToStride);
        const uchar* In = From + static_cast<qsizetype>(X) * 4;
        for (int32_t Y = Y0; Y < Y1; ++Y)
          Out[Y] = *reinterpret_cast<const QRgb*>(In + Y * FromStride);
      }
    }
  }
}

// A square picture transposes onto itself: pairs across the diagonal swap places, block by
// block, without a second picture.
void TransposeSquareInPlace(QImage& Image) {
  const int32_t N = Image.width();
  uchar* Bits = Image.bits();
  const qsizetype Stride = Image.bytesPerLine();
  auto At = [&](int32_t X, int32_t Y) -> QRgb& {
    return reinterpret_cast<QRgb*>(Bits + Y * Stride)[X];
  };
  constexpr int32_t Block = 32;
  for (int32_t Y0 = 0; Y0 < N; Y0 += Block) {
    const int32_t Y1 = std::min(N, Y0 + Block);
    for (int32_t X0 = Y0; X0 < N; X0 += Block) {
      const int32_t X1 = std::min(N, X0 + Block);
      for (int32_t Y = Y0; Y < Y1; ++Y)
        for (int32_t X = std::max(X0, Y + 1); X < X1; ++X) std::swap(At(X, Y), At(Y, X));
    }
  }
}

template <typename F>
void MapPixels(QImage& Bitmap, F&& Fn) {
  To32BitKeepAlpha(Bitmap);
  const int32_t W = Bitmap.width();
  for (int32_t Y = 0; Y < Bitmap.height(); ++Y) {
    QRgb* P = RowOf(Bitmap, Y);
    for (int32_t X = 0; X < W; ++X) {
      const QRgb C = P[X];
      P[X] = (C & 0xFF000000u) | Fn(qRed(C), qGreen(C), qBlue(C));
    }
  }
}

constexpr uint32_t Rgb(uint32_t R, uint32_t G, uint32_t B) {
  return (R << 16) | (G << 8) | B;
}

// The Quake 1 palette (gfx/palette.lmp), which id Software's John Carmack declared free to
// use (public domain); the same 768 bytes ship as a fallback palette with the GPL'd Quake
// engines.
constexpr TPalette256 Quake1Colors = {{
    {0, 0, 0},       {15, 15, 15},    {31, 31, 31},    {47, 47, 47},     // 0
    {63, 63, 63},    {75, 75, 75},    {91, 91, 91},    {107, 107, 107},  // 4
    {123, 123, 123}, {139, 139, 139}, {155, 155, 155}, {171, 171, 171},  // 8
    {187, 187, 187}, {203, 203, 203}, {219, 219, 219}, {235, 235, 235},  // 12
    {15, 11, 7},     {23, 15, 11},    {31, 23, 11},    {39, 27, 15},     // 16
    {47, 35, 19},    {55, 43, 23},    {63, 47, 23},    {75, 55, 27},     // 20
    {83, 59, 27},    {91, 67, 31},    {99, 75, 31},    {107, 83, 31},    // 24
    {115, 87, 31},   {123, 95, 35},   {131, 103, 35},  {143, 111, 35},   // 28
    {11, 11, 15},    {19, 19, 27},    {27, 27, 39},    {39, 39, 51},     // 32
    {47, 47, 63},    {55, 55, 75},    {63, 63, 87},    {71, 71, 103},    // 36
    {79, 79, 115},   {91, 91, 127},   {99, 99, 139},   {107, 107, 151},  // 40
    {115, 115, 163}, {123, 123, 175}, {131, 131, 187}, {139, 139, 203},  // 44
    {0, 0, 0},       {7, 7, 0},       {11, 11, 0},     {19, 19, 0},      // 48
    {27, 27, 0},     {35, 35, 0},     {43, 43, 7},     {47, 47, 7},      // 52
    {55, 55, 7},     {63, 63, 7},     {71, 71, 7},     {75, 75, 11},     // 56
    {83, 83, 11},    {91, 91, 11},    {99, 99, 11},    {107, 107, 15},   // 60
    {7, 0, 0},       {15, 0, 0},      {23, 0, 0},      {31, 0, 0},       // 64
    {39, 0, 0},      {47, 0, 0},      {55, 0, 0},      {63, 0, 0},       // 68
    {71, 0, 0},      {79, 0, 0},      {87, 0, 0},      {95, 0, 0},       // 72
    {103, 0, 0},     {111, 0, 0},     {119, 0, 0},     {127, 0, 0},      // 76
    {19, 19, 0},     {27, 27, 0},     {35, 35, 0},     {47, 43, 0},      // 80
    {55, 47, 0},     {67, 55, 0},     {75, 59, 7},     {87, 67, 7},      // 84
    {95, 71, 7},     {107, 75, 11},   {119, 83, 15},   {131, 87, 19},    // 88
    {139, 91, 19},   {151, 95, 27},   {163, 99, 31},   {175, 103, 35},   // 92
    {35, 19, 7},     {47, 23, 11},    {59, 31, 15},    {75, 35, 19},     // 96
    {87, 43, 23},    {99, 47, 31},    {115, 55, 35},   {127, 59, 43},    // 100
    {143, 67, 51},   {159, 79, 51},   {175, 99, 47},   {191, 119, 47},   // 104
    {207, 143, 43},  {223, 171, 39},  {239, 203, 31},  {255, 243, 27},   // 108
    {11, 7, 0},      {27, 19, 0},     {43, 35, 15},    {55, 43, 19},     // 112
    {71, 51, 27},    {83, 55, 35},    {99, 63, 43},    {111, 71, 51},    // 116
    {127, 83, 63},   {139, 95, 71},   {155, 107, 83},  {167, 123, 95},   // 120
    {183, 135, 107}, {195, 147, 123}, {211, 163, 139}, {227, 179, 151},  // 124
    {171, 139, 163}, {159, 127, 151}, {147, 115, 135}, {139, 103, 123},  // 128
    {127, 91, 111},  {119, 83, 99},   {107, 75, 87},   {95, 63, 75},     // 132
    {87, 55, 67},    {75, 47, 55},    {67, 39, 47},    {55, 31, 35},     // 136
    {43, 23, 27},    {35, 19, 19},    {23, 11, 11},    {15, 7, 7},       // 140
    {187, 115, 159}, {175, 107, 143}, {163, 95, 131},  {151, 87, 119},   // 144
    {139, 79, 107},  {127, 75, 95},   {115, 67, 83},   {107, 59, 75},    // 148
    {95, 51, 63},    {83, 43, 55},    {71, 35, 43},    {59, 31, 35},     // 152
    {47, 23, 27},    {35, 19, 19},    {23, 11, 11},    {15, 7, 7},       // 156
    {219, 195, 187}, {203, 179, 167}, {191, 163, 155}, {175, 151, 139},  // 160
    {163, 135, 123}, {151, 123, 111}, {135, 111, 95},  {123, 99, 83},    // 164
    {107, 87, 71},   {95, 75, 59},    {83, 63, 51},    {67, 51, 39},     // 168
    {55, 43, 31},    {39, 31, 23},    {27, 19, 15},    {15, 11, 7},      // 172
    {111, 131, 123}, {103, 123, 111}, {95, 115, 103},  {87, 107, 95},    // 176
    {79, 99, 87},    {71, 91, 79},    {63, 83, 71},    {55, 75, 63},     // 180
    {47, 67, 55},    {43, 59, 47},    {35, 51, 39},    {31, 43, 31},     // 184
    {23, 35, 23},    {15, 27, 19},    {11, 19, 11},    {7, 11, 7},       // 188
    {255, 243, 27},  {239, 223, 23},  {219, 203, 19},  {203, 183, 15},   // 192
    {187, 167, 15},  {171, 151, 11},  {155, 131, 7},   {139, 115, 7},    // 196
    {123, 99, 7},    {107, 83, 0},    {91, 71, 0},     {75, 55, 0},      // 200
    {59, 43, 0},     {43, 31, 0},     {27, 15, 0},     {11, 7, 0},       // 204
    {0, 0, 255},     {11, 11, 239},   {19, 19, 223},   {27, 27, 207},    // 208
    {35, 35, 191},   {43, 43, 175},   {47, 47, 159},   {47, 47, 143},    // 212
    {47, 47, 127},   {47, 47, 111},   {47, 47, 95},    {43, 43, 79},     // 216
    {35, 35, 63},    {27, 27, 47},    {19, 19, 31},    {11, 11, 15},     // 220
    {43, 0, 0},      {59, 0, 0},      {75, 7, 0},      {95, 7, 0},       // 224
    {111, 15, 0},    {127, 23, 7},    {147, 31, 7},    {163, 39, 11},    // 228
    {183, 51, 15},   {195, 75, 27},   {207, 99, 43},   {219, 127, 59},   // 232
    {227, 151, 79},  {231, 171, 95},  {239, 191, 119}, {247, 211, 139},  // 236
    {167, 123, 59},  {183, 155, 55},  {199, 195, 55},  {231, 227, 87},   // 240
    {127, 191, 255}, {171, 231, 255}, {215, 255, 255}, {103, 0, 0},      // 244
    {139, 0, 0},     {179, 0, 0},     {215, 0, 0},     {255, 0, 0},      // 248
    {255, 243, 147}, {255, 247, 199}, {255, 255, 255}, {159, 91, 83},    // 252
}};

// The palette as three planes, so that the 256 distances of one colour are computed side by
// side.
struct TPalettePlanes {
  alignas(32) int16_t R[256];
  alignas(32) int16_t G[256];
  alignas(32) int16_t B[256];
  TPalettePlanes() {
    for (size_t I = 0; I < 256; ++I) {
      R[I] = Quake1Colors[I][0];
      G[I] = Quake1Colors[I][1];
      B[I] = Quake1Colors[I][2];
    }
  }
};
const TPalettePlanes PalettePlanes;

}  // namespace

void To32BitKeepAlpha(QImage& Bitmap) {
  if (Bitmap.isNull()) return;
  const QImage::Format Want =
      Bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  if (Bitmap.format() != Want) Bitmap.convertTo(Want);
}

int32_t RoundHalfUp(double X) {
  const float F = static_cast<float>(X);
  if (!(F < 2147483520.0f)) return F > 0 ? INT32_MAX : 0;
  if (F <= -2147483648.0f) return INT32_MIN;
  const auto Whole = static_cast<int32_t>(F);  // toward zero
  return Whole + (F - static_cast<float>(Whole) >= 0.5f ? 1 : 0);
}

bool ResampleBitmap(QImage& Bitmap, int32_t Width, int32_t Height) {
  if (Width < 1 || Height < 1 || Bitmap.isNull() || Bitmap.width() < 1 || Bitmap.height() < 1)
    return false;
  To32BitKeepAlpha(Bitmap);
  const int32_t SW = Bitmap.width(), SH = Bitmap.height();
  const bool Alpha = Bitmap.hasAlphaChannel();
  std::vector<int32_t> ColFirst, ColLast, RowFirst, RowLast;
  ResampleSpans(SW, Width, ColFirst, ColLast);
  ResampleSpans(SH, Height, RowFirst, RowLast);

  QImage Out(Width, Height, Bitmap.format());
  if (Out.isNull()) return false;
  // Per destination row, the sums of each source column over the row span first; a pixel then
  // adds up its columns.
  std::vector<uint64_t> Sums(static_cast<size_t>(SW) * 4);
  for (int32_t J = 0; J < Height; ++J) {
    const int32_t Y0 = RowFirst[static_cast<size_t>(J)], Y1 = RowLast[static_cast<size_t>(J)];
    std::fill(Sums.begin(), Sums.end(), 0);
    for (int32_t Y = Y0; Y <= Y1; ++Y) {
      const QRgb* Src = ConstRowOf(Bitmap, Y);
      uint64_t* S = Sums.data();
      for (int32_t X = 0; X < SW; ++X, S += 4) {
        const QRgb C = Src[X];
        S[0] += qRed(C);
        S[1] += qGreen(C);
        S[2] += qBlue(C);
        S[3] += qAlpha(C);
      }
    }
    QRgb* Dst = RowOf(Out, J);
    for (int32_t K = 0; K < Width; ++K) {
      const int32_t X0 = ColFirst[static_cast<size_t>(K)], X1 = ColLast[static_cast<size_t>(K)];
      uint64_t T[4] = {0, 0, 0, 0};
      for (int32_t X = X0; X <= X1; ++X)
        for (size_t C = 0; C < 4; ++C) T[C] += Sums[static_cast<size_t>(X) * 4 + C];
      const auto Count = static_cast<uint32_t>((X1 - X0 + 1) * (Y1 - Y0 + 1));
      const uint32_t A = Alpha ? MeanChannel(T[3], Count) : 255u;
      Dst[K] = qRgba(static_cast<int>(MeanChannel(T[0], Count)),
                     static_cast<int>(MeanChannel(T[1], Count)),
                     static_cast<int>(MeanChannel(T[2], Count)), static_cast<int>(A));
    }
  }
  Bitmap = std::move(Out);
  return true;
}

bool FlipTransposeBitmap(QImage& Bitmap, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                         int32_t Mode) {
  if (Bitmap.isNull() || Bitmap.width() < 1 || Bitmap.height() < 1) return false;
  const int32_t W = Bitmap.width(), H = Bitmap.height();
  Left = std::clamp(Left, 0, W - 1);
  Right = std::clamp(Right, Left, W - 1);
  Top = std::clamp(Top, 0, H - 1);
  Bottom = std::clamp(Bottom, Top, H - 1);
  if (Right == Left || Bottom == Top) return false;
  Mode = std::clamp(Mode, 0, 6);
  To32BitKeepAlpha(Bitmap);

  if (Mode >= 3) {
    if (W == H) {
      // A square picture transposes onto its own size; resampling it would only blur it.
      TransposeSquareInPlace(Bitmap);
    } else {
      QImage T;
      TransposeInto(Bitmap, T);
      ResampleBitmap(T, W, H);
      Bitmap = std::move(T);
    }
  }
  if (Mode == 0 || Mode == 2 || Mode == 4 || Mode == 6) {
    for (int32_t Y = 0; Y < H; ++Y) {
      QRgb* Row = RowOf(Bitmap, Y);
      std::reverse(Row, Row + W);
    }
  }
  if (Mode == 1 || Mode == 2 || Mode == 5 || Mode == 6) {
    for (int32_t Y = 0; Y < H / 2; ++Y) {
      QRgb* A = RowOf(Bitmap, Y);
      std::swap_ranges(A, A + W, RowOf(Bitmap, H - 1 - Y));
    }
  }
  return true;
}

bool DrawChessboard(QImage& Bitmap, int32_t CellWidth, int32_t CellHeight, TColorRef Color1,
                    TColorRef Color2, bool Centred) {
  if (Bitmap.isNull() || (CellWidth == 0 && CellHeight == 0) || CellWidth < 0 || CellHeight < 0)
    return false;
  To32BitKeepAlpha(Bitmap);
  const int32_t W = Bitmap.width(), H = Bitmap.height();
  int32_t OX = 0, OY = 0;
  if (Centred) {
    if (CellWidth != 0) OX = CellWidth - (W % CellWidth) / 2;
    if (CellHeight != 0) OY = CellHeight - (H % CellHeight) / 2;
  }
  // The parity of each column's cell, then each row flips it or not.
  std::vector<uint8_t> ColOdd(static_cast<size_t>(W));
  for (int32_t X = 0; X < W; ++X)
    ColOdd[static_cast<size_t>(X)] = CellWidth == 0 ? 0 : ((X + OX) / CellWidth) & 1;
  const QRgb C1 = OpaqueRgb(Color1), C2 = OpaqueRgb(Color2);
  for (int32_t Y = 0; Y < H; ++Y) {
    const int32_t RowOdd = CellHeight == 0 ? 0 : ((Y + OY) / CellHeight) & 1;
    QRgb* Row = RowOf(Bitmap, Y);
    for (int32_t X = 0; X < W; ++X) Row[X] = (ColOdd[static_cast<size_t>(X)] ^ RowOdd) ? C1 : C2;
  }
  return true;
}

void MixChannels(QImage& Bitmap, int32_t Kind) {
  if (Bitmap.isNull() || Kind < 0 || Kind > 10) return;
  switch (Kind) {
    case 0:
      MapPixels(Bitmap, [](uint32_t R, uint32_t G, uint32_t B) { return Rgb(G, R, B); });
      break;
    case 1:
      MapPixels(Bitmap, [](uint32_t R, uint32_t G, uint32_t B) { return Rgb(B, G, R); });
      break;
    case 2:
      MapPixels(Bitmap, [](uint32_t R, uint32_t G, uint32_t B) { return Rgb(R, B, G); });
      break;
    case 3:
      MapPixels(Bitmap, [](uint32_t R, uint32_t G, uint32_t B) { return Rgb(B, R, G); });
      break;
    case 4:
      MapPixels(Bitmap, [](uint32_t R, uint32_t G, uint32_t B) { return Rgb(G, B, R); });
      break;
    case 5:
      MapPixels(Bitmap, [](uint32_t R, uint32_t, uint32_t B) { return Rgb(R, R, B); });
      break;
    case 6:
      MapPixels(Bitmap, [](uint32_t R, uint32_t G, uint32_t) { return Rgb(R, G, R); });
      break;
    case 7:
      MapPixels(Bitmap, [](uint32_t, uint32_t G, uint32_t B) { return Rgb(B, G, B); });
      break;
    case 8:
      MapPixels(Bitmap, [](uint32_t R, uint32_t, uint32_t B) { return Rgb(R, B, B); });
      break;
    case 9:
      MapPixels(Bitmap, [](uint32_t, uint32_t G, uint32_t B) { return Rgb(G, G, B); });
      break;
    default:
      MapPixels(Bitmap, [](uint32_t R, uint32_t G, uint32_t) { return Rgb(R, G, G); });
      break;
  }
}

const TPalette256& Quake1Palette() {
  return Quake1Colors;
}

QImage Quake1PalettePicture(const uint8_t* Pixels, int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) return {};
  QImage Image(Width, Height, QImage::Format_RGB32);
  if (Image.isNull()) return {};
  for (int32_t Y = 0; Y < Height; ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    const uint8_t* Src = Pixels + static_cast<size_t>(Y) * static_cast<size_t>(Width);
    for (int32_t X = 0; X < Width; ++X) {
      const auto& C = Quake1Colors[Src[X]];
      Line[X] = qRgb(C[0], C[1], C[2]);
    }
  }
  return Image;
}

int32_t NearestQuake1Entry(uint8_t R, uint8_t G, uint8_t B) {
  // Distances first, then their minimum, then its first entry: the first two loops run on
  // whole vectors. Every distance is at most 765, below the limit of 768.
  alignas(32) int16_t D[256];
  const int16_t r = R, g = G, b = B;
  for (size_t I = 0; I < 256; ++I) {
    const int16_t dr = static_cast<int16_t>(PalettePlanes.R[I] - r);
    const int16_t dg = static_cast<int16_t>(PalettePlanes.G[I] - g);
    const int16_t db = static_cast<int16_t>(PalettePlanes.B[I] - b);
    D[I] = static_cast<int16_t>((dr < 0 ? -dr : dr) + (dg < 0 ? -dg : dg) + (db < 0 ? -db : db));
  }
  int16_t Best = D[0];
  for (size_t I = 1; I < 256; ++I) Best = std::min(Best, D[I]);
  for (int32_t I = 0; I < 256; ++I)
    if (D[I] == Best) return I;
  return 0;
}

bool ApplyQuake1Palette(QImage& Bitmap) {
  if (Bitmap.isNull()) return false;
  To32BitKeepAlpha(Bitmap);
  const int32_t W = Bitmap.width(), H = Bitmap.height();
  // Pictures repeat their colours: in a large picture each colour is looked up once (the
  // table of entries is filled only where the seen bit is set).
  const bool Cache = static_cast<int64_t>(W) * H > 65536;
  std::unique_ptr<uint8_t[]> Entries;
  std::vector<uint64_t> Seen;
  if (Cache) {
    Entries.reset(new uint8_t[size_t{1} << 24]);
    Seen.assign(size_t{1} << 18, 0);
  }
  for (int32_t Y = 0; Y < H; ++Y) {
    QRgb* Row = RowOf(Bitmap, Y);
    for (int32_t X = 0; X < W; ++X) {
      const QRgb C = Row[X];
      const uint32_t Key = C & 0xFFFFFFu;
      int32_t E = 0;
      if (Cache && (Seen[Key >> 6] >> (Key & 63)) & 1) {
        E = Entries[Key];
      } else {
        E = NearestQuake1Entry(static_cast<uint8_t>(qRed(C)), static_cast<uint8_t>(qGreen(C)),
                               static_cast<uint8_t>(qBlue(C)));
        if (Cache) {
          Entries[Key] = static_cast<uint8_t>(E);
          Seen[Key >> 6] |= uint64_t{1} << (Key & 63);
        }
      }
      const auto& P = Quake1Colors[static_cast<size_t>(E)];
      Row[X] = (C & 0xFF000000u) | Rgb(P[0], P[1], P[2]);
    }
  }
  return true;
}
