/*
 * Filters QImage pixels in place and turns pictures into previews, glyphs and icon cells. The
 * channel filters convert to 24-bit RGB first, then walk scan lines byte by byte, since rows may
 * carry padding at their end. Sharpening reads from one image and writes to another, while the
 * preview's closing pass works in place. On the icon side, a strip is checked for its size, masked
 * once by its lower-left colour and then cut into cells.
 */
#include "common/bitmap_helpers.h"

#include <algorithm>

#include "common/core_routines.h"
#include "engine/random_generator.h"

namespace {

constexpr int32_t Cell = 24;

void To24Bit(QImage& Image) {
  if (Image.format() != QImage::Format_RGB888) Image.convertTo(QImage::Format_RGB888);
}

// Applies F to every channel byte of a 24-bit image, row by row.
template <typename F>
void ForEachChannel(QImage& Image, F&& Fn) {
  To24Bit(Image);
  const int32_t Bytes = Image.width() * 3;
  for (int32_t Y = 0; Y < Image.height(); ++Y) {
    uint8_t* Row = Image.scanLine(Y);
    for (int32_t I = 0; I < Bytes; ++I) Row[I] = Fn(Row[I]);
  }
}

int32_t HoldByte(int32_t V) {
  return V < 0 ? 0 : (V > 255 ? 255 : V);
}

// Source ranges of the destination cells along one axis: box ranges when reducing, the nearest
// single source pixel when enlarging, so that no cell is ever empty.
std::vector<std::pair<int32_t, int32_t>> CellRanges(int32_t SourceSize, int32_t DestSize) {
  // Example for reducing 300 to 100: the scale is 3, so cell 1 starts at pixel 3 and takes 3
  // pixels. Example for enlarging 2 to 4: the cell centres fall on 0.25, 0.75, 1.25 and 1.75,
  // which picks pixels 0, 0, 1, 1. DestSize must be above zero because it divides here.
  std::vector<std::pair<int32_t, int32_t>> R(static_cast<size_t>(DestSize));
  const long double Scale = static_cast<long double>(SourceSize) / DestSize;
  for (int32_t X = 0; X < DestSize; ++X) {
    if (DestSize <= SourceSize) {
      const int32_t First = TruncToInt(X * Scale);
      R[X] = {First, std::max(TruncToInt((X + 1) * Scale) - First, 1)};
    } else {
      R[X] = {std::min(TruncToInt((X + 0.5L) * Scale), SourceSize - 1), 1};
    }
  }
  return R;
}

}  // namespace

void AddBitmapNoise(QImage& Bitmap, int32_t Amount, bool Mono, bool DoRandomize) {
  To24Bit(Bitmap);
  if (DoRandomize) Randomize();
  // With an Amount of 20 the draws 0..19 become offsets -10..9.
  const int32_t Half = static_cast<int32_t>(static_cast<uint32_t>(Amount) >> 1);
  for (int32_t Y = 0; Y < Bitmap.height(); ++Y) {
    uint8_t* P = Bitmap.scanLine(Y);
    for (int32_t X = 0; X < Bitmap.width(); ++X, P += 3) {
      if (Mono) {
        // One draw serves all three channels, so the pixel changes in brightness and not in hue.
        const int32_t D = Random(Amount) - Half;
        for (int C = 0; C < 3; ++C) P[C] = ClampByte(P[C] + D);
      } else {
        for (int C = 0; C < 3; ++C) P[C] = ClampByte(P[C] + Random(Amount) - Half);
      }
    }
  }
}

std::array<uint8_t, 256> GammaTable(double Gamma) {
  if (Gamma == 0) Gamma = 0.01;
  std::array<uint8_t, 256> T{};
  // Entry 0 keeps its initial zero, so black stays black for every Gamma. With a Gamma of 2, entry
  // 64 is 255 x sqrt(64 / 255), about 127.7, and becomes 128.
  for (int32_t V = 1; V < 256; ++V) {
    // A negative or odd Gamma gives entries outside the byte range; they are held in it.
    const long double E = 255 * PowerExp2(V / 255.0L, 1 / static_cast<long double>(Gamma));
    const int32_t R = RoundToInt(E);
    // INT32_MIN is taken as the mark of a value too large to round, so the sign of E, not R,
    // chooses the end of the range.
    T[V] = static_cast<uint8_t>(R == INT32_MIN ? (E > 0 ? 255 : 0) : HoldByte(R));
  }
  return T;
}

void GammaCorrectBitmap(QImage& Bitmap, double Gamma) {
  const auto T = GammaTable(Gamma);
  ForEachChannel(Bitmap, [&](uint8_t V) { return T[V]; });
}

void InvertBitmap(QImage& Bitmap) {
  ForEachChannel(Bitmap, [](uint8_t V) { return static_cast<uint8_t>(255 - V); });
}

TColorRef GrayColor(TColorRef Color) {
  const long double R = Color & 0xFF, G = (Color >> 8) & 0xFF, B = (Color >> 16) & 0xFF;
  // The weights add up to 1, so a colour that is already grey keeps its value: 100, 100, 100 gives
  // 100.
  const uint32_t Grey = ClampByte(RoundToInt(0.3L * R + 0.59L * G + 0.11L * B));
  return Grey | (Grey << 8) | (Grey << 16);
}

void GrayscaleBitmap(QImage& Bitmap) {
  To24Bit(Bitmap);
  for (int32_t Y = 0; Y < Bitmap.height(); ++Y) {
    uint8_t* P = Bitmap.scanLine(Y);
    for (int32_t X = 0; X < Bitmap.width(); ++X, P += 3) {
      // RGB888 stores red first, so packing the bytes in this order forms a colour reference.
      const uint8_t G = GrayColor(P[0] | (P[1] << 8) | (P[2] << 16)) & 0xFF;
      P[0] = P[1] = P[2] = G;
    }
  }
}

void SharpenBitmapTo(const QImage& Source, QImage& Dest, float Amount) {
  long double A = Amount;
  // The negated test also sends NaN to the lower limit.
  if (!(A > 1)) A = 1.01L;
  if (A >= 6) A = 5.99L;
  // The centre pixel weighs A - B and each neighbour -B. These sum to A - 5B = 1, so flat areas
  // keep their brightness. An Amount of 2 gives B = 0.2, and a flat 100 becomes 200 - 100 = 100.
  const long double B = (A - 1) / 5;
  const int64_t KA = RoundToInt(A * 65536);
  const int64_t KB = RoundToInt(B * 65536);
  QImage S = Source.convertToFormat(QImage::Format_RGB888);
  // Dest starts as a full copy because the loops skip the outermost pixels. Reading from S keeps
  // sharpened values out of their neighbours' sums.
  Dest = S.copy();
  const int32_t W = S.width(), H = S.height();
  for (int32_t Y = 1; Y < H - 1; ++Y) {
    const uint8_t* Up = S.constScanLine(Y - 1);
    const uint8_t* Mid = S.constScanLine(Y);
    const uint8_t* Down = S.constScanLine(Y + 1);
    uint8_t* Out = Dest.scanLine(Y);
    for (int32_t I = 3; I < (W - 1) * 3; ++I) {
      const int64_t S5 = Mid[I] + Mid[I - 3] + Mid[I + 3] + Up[I] + Down[I];
      const int64_t V = ((Mid[I] * KA + 32767) >> 16) - ((S5 * KB + 32767) >> 16);
      Out[I] = static_cast<uint8_t>(V < 0 ? 0 : (V > 255 ? 255 : V));
    }
  }
}

void SharpenBitmap(QImage& Bitmap, float Amount) {
  const QImage Copy = Bitmap;
  SharpenBitmapTo(Copy, Bitmap, Amount);
}

void MakeThumbnail(const QImage& Source, QImage& Dest) {
  const QImage S = Source.convertToFormat(QImage::Format_RGB888);
  // Dest's size is an input and must be read before Dest is replaced below.
  const int32_t DW = Dest.width(), DH = Dest.height();
  if (S.width() <= 150 && S.height() <= 150) {
    Dest = S.copy();
    return;
  }
  Dest = QImage(DW, DH, QImage::Format_RGB888);
  // This must come before CellRanges, which divides by the size.
  if (DW <= 0 || DH <= 0) return;
  const auto Cols = CellRanges(S.width(), DW);
  const auto Rows = CellRanges(S.height(), DH);
  for (int32_t Y = 0; Y < DH; ++Y) {
    uint8_t* Out = Dest.scanLine(Y);
    const auto [Y0, BH] = Rows[Y];
    for (int32_t X = 0; X < DW; ++X, Out += 3) {
      const auto [X0, BW] = Cols[X];
      uint64_t Sum[3] = {0, 0, 0};
      for (int32_t Yy = Y0; Yy < Y0 + BH; ++Yy) {
        const uint8_t* P = S.constScanLine(Yy) + X0 * 3;
        for (int32_t Xx = 0; Xx < BW; ++Xx, P += 3)
          for (int C = 0; C < 3; ++C) Sum[C] += P[C];
      }
      // K is the reciprocal of the box area in 16.16 fixed point, which saves a division per
      // channel. It is rounded down: a 3 x 3 box gives 7281, and nine values of 200 average to
      // 199.
      const uint64_t K = 65535 / (static_cast<uint64_t>(BW) * BH);
      for (int C = 0; C < 3; ++C)
        Out[C] = static_cast<uint8_t>(std::min<uint64_t>((Sum[C] * K) >> 16, 255));
    }
  }
  // Rows above are read after their own sharpening, rows below before it.
  for (int32_t Y = 1; Y < DH - 1; ++Y) {
    const uint8_t* Up = Dest.constScanLine(Y - 1);
    const uint8_t* Down = Dest.constScanLine(Y + 1);
    uint8_t* Mid = Dest.scanLine(Y);
    for (int32_t I = 3; I < (DW - 1) * 3; ++I) {
      // The weights 12 and four times -1 sum to 8, so flat areas stay as they are, while a 200
      // among 100s becomes 250. Only diagonal neighbours are read, so writing into Mid does not
      // disturb later pixels of the same row.
      const int32_t V = (12 * Mid[I] - Up[I - 3] - Up[I + 3] - Down[I - 3] - Down[I + 3]) / 8;
      Mid[I] = static_cast<uint8_t>(HoldByte(V));
    }
  }
}

QImage MakeColorGlyph(TColorRef Color, int32_t Width, int32_t Height) {
  QImage G(std::max(Width, 0), std::max(Height, 0), QImage::Format_RGB888);
  G.fill(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF));
  if (Width > 0 && Height > 0)
    G.setPixelColor(0, Height - 1, (Color & 0xFFFFFF) == 0 ? Qt::white : Qt::black);
  return G;
}

QImage MaskGlyph(const QImage& Glyph) {
  QImage M = Glyph.convertToFormat(QImage::Format_ARGB32);
  if (M.isNull() || M.width() == 0 || M.height() == 0) return M;
  // Alpha is forced to opaque on both sides of the comparison, so only red, green and blue decide
  // a match.
  const QRgb Key = M.pixel(0, M.height() - 1) | 0xFF000000u;
  for (int32_t Y = 0; Y < M.height(); ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(M.scanLine(Y));
    for (int32_t X = 0; X < M.width(); ++X)
      if ((Row[X] | 0xFF000000u) == Key) Row[X] = 0;
  }
  return M;
}

QString ImageStripError(const QImage& Strip, const QString& FileName, int32_t MinCount) {
  const int32_t W = Strip.width(), H = Strip.height();
  // A 48 x 72 strip holds 2 x 3 = 6 cells. A null strip measures 0 x 0 and passes this test with a
  // count of 0.
  if (W % Cell == 0 && H % Cell == 0) {
    const int32_t Count = (W / Cell) * (H / Cell);
    if (MinCount >= 0 && Count < MinCount)
      return QString(
                 "Error loading pictures from file '%1' !\r\n Picture count: %2\r\n Minimum "
                 "picture count: %3")
          .arg(FileName, QString::number(Count), QString::number(MinCount));
    return QString();
  }
  return QString(
             "Error loading pictures from file '%1' !\r\n Picture width  / 24 = %2\r\n "
             "Picture height / 24 = %3")
      .arg(FileName, QString::number(W / 24.0, 'f', 2), QString::number(H / 24.0, 'f', 2));
}

std::vector<QImage> CutImageStrip(const QImage& Strip) {
  std::vector<QImage> Cells;
  if (Strip.isNull()) return Cells;
  // Masking comes before cutting so that all cells share the strip's key colour instead of each
  // taking its own corner pixel.
  const QImage Masked = MaskGlyph(Strip);
  // Incomplete cells at the right and bottom edges are left out.
  for (int32_t Y = 0; Y + Cell <= Strip.height(); Y += Cell)
    for (int32_t X = 0; X + Cell <= Strip.width(); X += Cell)
      Cells.push_back(Masked.copy(X, Y, Cell, Cell));
  return Cells;
}
