/*
 * Works out which pixels belong to simple shapes and writes them into a QImage. Ellipse questions
 * go through one pixel-centre test, used both for hit testing and for finding an outline. The
 * outline builders only return pixel lists, which XorPixels then inverts, so a list must name each
 * pixel once. The drawing routines write colours directly, later outlines covering earlier ones,
 * and clip to the picture so that shapes may hang over its edges.
 */
#include "common/colour_shapes.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pixel centre (X + 0.5, Y + 0.5) within the ellipse of W x H pixels whose corner is (L, T).
bool InEllipse(int32_t L, int32_t T, int32_t W, int32_t H, int32_t X, int32_t Y) {
  // An empty box holds no pixel, and returning here also keeps the radii below from being zero
  // divisors. EllipseRegionContains gets here with a box one pixel wide, whose width becomes 0.
  if (W <= 0 || H <= 0) return false;
  const double A = W / 2.0, B = H / 2.0;
  const double Dx = (X + 0.5 - L - A) / A, Dy = (Y + 0.5 - T - B) / B;
  return Dx * Dx + Dy * Dy <= 1.0;
}

// Sorting by row and then column brings equal points together, which std::unique needs because it
// drops only adjacent repeats.
void SortUnique(std::vector<QPoint>& Pixels) {
  std::sort(Pixels.begin(), Pixels.end(), [](const QPoint& P, const QPoint& Q) {
    return P.y() != Q.y() ? P.y() < Q.y() : P.x() < Q.x();
  });
  Pixels.erase(std::unique(Pixels.begin(), Pixels.end()), Pixels.end());
}

}  // namespace

bool RectRegionContains(const TBox& Box, int32_t X, int32_t Y) {
  return X >= Box.Left && X < Box.Right && Y >= Box.Top && Y < Box.Bottom;
}

bool EllipseRegionContains(const TBox& Box, int32_t X, int32_t Y) {
  return InEllipse(Box.Left, Box.Top, Box.Right - Box.Left - 1, Box.Bottom - Box.Top - 1, X, Y);
}

std::vector<QPoint> EllipseOutline(const TBox& Box) {
  const int32_t W = Box.Right - Box.Left, H = Box.Bottom - Box.Top;
  auto Inside = [&](int32_t X, int32_t Y) { return InEllipse(Box.Left, Box.Top, W, H, X, Y); };
  std::vector<QPoint> Pixels;
  for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y) {
    for (int32_t X = Box.Left; X < Box.Right; ++X) {
      // An outline pixel lies inside while at least one of its four direct neighbours lies
      // outside. Diagonal neighbours are not asked, which keeps the line thin.
      if (Inside(X, Y) &&
          (!Inside(X - 1, Y) || !Inside(X + 1, Y) || !Inside(X, Y - 1) || !Inside(X, Y + 1))) {
        Pixels.emplace_back(X, Y);
      }
    }
  }
  return Pixels;
}

// Walks each segment with Bresenham's integer line steps and joins the last point back to the
// first. An empty list skips the loop, so the modulo never sees a zero size, and a single point
// yields no pixels because its segment has no length.
std::vector<QPoint> ClosedPolylinePixels(const std::vector<QPoint>& Points) {
  std::vector<QPoint> Pixels;
  for (size_t I = 0; I < Points.size(); ++I) {
    // Each segment leaves out its end point, which the next segment starts with.
    int32_t X = Points[I].x(), Y = Points[I].y();
    const QPoint& End = Points[(I + 1) % Points.size()];
    const int32_t Dx = std::abs(End.x() - X), Dy = -std::abs(End.y() - Y);
    const int32_t Sx = X < End.x() ? 1 : -1, Sy = Y < End.y() ? 1 : -1;
    int32_t Err = Dx + Dy;
    while (X != End.x() || Y != End.y()) {
      Pixels.emplace_back(X, Y);
      // Both tests use the same doubled error, so one pass may step in X and Y together. From
      // (0,0) to (5,5), Dx is 5, Dy is -5 and Err starts at 0, so each pass moves diagonally.
      const int32_t E2 = 2 * Err;
      if (E2 >= Dy) {
        Err += Dy;
        X += Sx;
      }
      if (E2 <= Dx) {
        Err += Dx;
        Y += Sy;
      }
    }
  }
  SortUnique(Pixels);
  return Pixels;
}

void XorPixels(QImage& Picture, const std::vector<QPoint>& Pixels) {
  for (const QPoint& P : Pixels) {
    if (!Picture.valid(P)) continue;
    // The mask flips red, green and blue but leaves alpha alone. Applying it twice restores the
    // pixel, so a repeated point would vanish from the mark.
    Picture.setPixel(P, Picture.pixel(P) ^ 0x00FFFFFF);
  }
}

QRgb ColorToRgb(uint32_t Color) {
  return qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QRgb BytesToRgb(const TRGBBytes& C) {
  return qRgb(C[0], C[1], C[2]);
}

void PutPixel(QImage& Picture, int32_t X, int32_t Y, QRgb C) {
  if (Picture.valid(X, Y)) Picture.setPixel(X, Y, C);
}

void DrawRectOutline(QImage& Picture, const TBox& Box, QRgb Pen) {
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return;
  for (int32_t X = Box.Left; X < Box.Right; ++X) {
    PutPixel(Picture, X, Box.Top, Pen);
    PutPixel(Picture, X, Box.Bottom - 1, Pen);
  }
  for (int32_t Y = Box.Top; Y < Box.Bottom; ++Y) {
    PutPixel(Picture, Box.Left, Y, Pen);
    PutPixel(Picture, Box.Right - 1, Y, Pen);
  }
}

void DrawFilledRect(QImage& Picture, const TBox& Box, QRgb Pen, QRgb Brush) {
  const int32_t L = std::max(Box.Left, 0), R = std::min(Box.Right, Picture.width());
  const int32_t T = std::max(Box.Top, 0), B = std::min(Box.Bottom, Picture.height());
  for (int32_t Y = T; Y < B; ++Y) {
    for (int32_t X = L; X < R; ++X) Picture.setPixel(X, Y, Brush);
  }
  DrawRectOutline(Picture, Box, Pen);
}

// The order matters because each outline overwrites part of the one before. What remains is grey
// then black on the left and top, and black then white on the right and bottom. Columns A..C and
// rows B..D stay untouched.
void DrawSunkenFrame(QImage& Picture, int32_t A, int32_t B, int32_t C, int32_t D) {
  DrawRectOutline(Picture, {A - 2, B - 2, C + 3, D + 3}, 0xFFFFFFFF);
  DrawRectOutline(Picture, {A - 2, B - 2, C + 2, D + 2}, kFrameGreyColour);
  DrawRectOutline(Picture, {A - 1, B - 1, C + 3, D + 3}, 0xFFFFFFFF);
  DrawRectOutline(Picture, {A - 1, B - 1, C + 2, D + 2}, 0xFF000000);
}

void DrawGroupFrameLines(QImage& Picture, const TBox& Box) {
  DrawRectOutline(Picture, {Box.Left + 1, Box.Top + 7, Box.Right, Box.Bottom}, 0xFFFFFFFF);
  DrawRectOutline(Picture, {Box.Left, Box.Top + 6, Box.Right - 1, Box.Bottom - 1},
                  kAppWorkSpaceColour);
}
