/*
 * Works out what the texture view needs from its selection rectangle: centre and size, the picture
 * pixels it covers, and the cursor for a pointer near its edges. The corners may come in either
 * order, so bounds are sorted by min and max where order matters. RamkaEdgeCode classifies one
 * pointer coordinate at a time, and RamkaCursor joins the two codes. Centre and Size follow Rect
 * when Recalc runs; writing Rect alone leaves them as they were.
 */
#include "texture/tx_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void TTxRamka::Recalc() {
  Centre = {(Rect.U1 + Rect.U2) / 2, (Rect.V1 + Rect.V2) / 2, 0, 0};
  Size = {std::fabs(Rect.U1 - Rect.U2), std::fabs(Rect.V1 - Rect.V2), 0, 0};
}

void MakeDefaultTxRect(TTxRamka& Ramka) {
  Ramka.Rect = TTxRect{};
  Ramka.Recalc();
}

// Parts beyond the texture are clamped off before scaling. For {-0.25, 0, 0.25, 0.5} on 256 by
// 128, columns run from 64 to 192 and rows from 64 to 0, giving Left 64, Top 0, Width 128, Height
// 64.
TPixelRect RamkaPixelRect(const TTxRect& Rect, int32_t W, int32_t H) {
  const auto Unit = [](float X) { return std::clamp(X + 0.5f, 0.0f, 1.0f); };
  const float U1 = Unit(Rect.U1), U2 = Unit(Rect.U2);
  // Rows count from the top.
  const float V1 = 1 - Unit(Rect.V1), V2 = 1 - Unit(Rect.V2);
  const auto Px = [](float C, int32_t N) {
    return RoundToInt(static_cast<long double>(C) * static_cast<long double>(N));
  };
  const int32_t X1 = Px(U1, W), X2 = Px(U2, W), Y1 = Px(V1, H), Y2 = Px(V2, H);
  TPixelRect R;
  R.Left = std::min(X1, X2);
  R.Top = std::min(Y1, Y2);
  R.Width = std::max(X1, X2) - R.Left;
  R.Height = std::max(Y1, Y2) - R.Top;
  return R;
}

int32_t RamkaEdgeCode(float P, float Edge1, float Edge2, float Tolerance) {
  // The near tests come before the between test, so a point just outside still grabs the edge:
  // with edges -0.5 and 0.5 and tolerance 0.01, 0.505 gives 2.
  if (Tolerance > std::fabs(P - Edge1)) return 1;
  if (Tolerance > std::fabs(P - Edge2)) return 2;
  if (std::min(Edge1, Edge2) <= P && P <= std::max(Edge1, Edge2)) return 3;
  return 0;
}

TTxCursor RamkaCursor(int32_t EdgeX, int32_t EdgeY, const TTxRect& Rect) {
  const bool OnX = EdgeX == 1 || EdgeX == 2;
  const bool OnY = EdgeY == 1 || EdgeY == 2;
  if (OnX && OnY) {
    // Corner 1 lies lower left of corner 2 (or upper right): its diagonal rises.
    const bool Rising =
        (Rect.U1 < Rect.U2 && Rect.V1 < Rect.V2) || (Rect.U1 > Rect.U2 && Rect.V1 > Rect.V2);
    const bool SameCorner = EdgeX == EdgeY;
    // Equal codes mean corner 1 or corner 2 itself, which lie on the rectangle's own diagonal;
    // unequal codes mean the other diagonal, so the cursor flips.
    return SameCorner == Rising ? TTxCursor::SizeNESW : TTxCursor::SizeNWSE;
  }
  if (OnY && EdgeX == 3) return TTxCursor::SizeNS;
  if (OnX && EdgeY == 3) return TTxCursor::SizeWE;
  return TTxCursor::Default;
}

bool IsTxViewClick(TPoint Down, TPoint Up) {
  return std::abs(Up.X - Down.X) <= 2 && std::abs(Up.Y - Down.Y) <= 2;
}

bool TexturePixelOfPlanePoint(float X, float Y, TPoint TexSize, float Aspect, TPoint& Pixel) {
  // Written as !(Aspect > 0) so that a NaN aspect is refused too.
  if (TexSize.X <= 0 || TexSize.Y <= 0 || !(Aspect > 0)) return false;
  const long double A = Aspect;
  // Nothing is clamped: with Aspect 2 and 256 by 128 pixels, X = 1 gives column 256 and Y = 0.5
  // gives row -1, so the caller must check the range.
  const long double PX = std::floor((A * 0.5L + X) * TexSize.X / A);
  const long double PY = -std::floor((static_cast<long double>(Y) - 0.5L) * TexSize.Y + 1);
  Pixel.X = TruncToInt(PX);
  Pixel.Y = TruncToInt(PY);
  return true;
}

bool FitTxRectToSelection(int32_t Mode, TMeshA& Mesh, int32_t FaceGroup, int32_t Layer,
                          TTxRamka& Ramka) {
  if (FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size() ||
      Mesh.MeshType == mtProxy || (Layer != 0 && Layer != 1))
    return false;
  TTexturPoints& Points = Mesh.Textr1[static_cast<size_t>(Layer)];
  const auto Count = static_cast<int32_t>(Points.size());
  float MinX = 1e9f, MinY = 1e9f, MaxX = -1e9f, MaxY = -1e9f;
  bool Found = false;
  // The layer 1 cleanup reaches unselected triangles as well, and it stays done even when the fit
  // then fails.
  for (TTrigA& T : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    if (Layer == 1) {
      for (int C = 0; C < 3; ++C)
        if (T.TexInd[1][C] < 0 || T.TexInd[1][C] >= Count) T.TexInd[1][C] = -1;
    }
    if (!T.IsSelected()) continue;
    for (const int32_t I : T.TexCorners(Layer)) {
      // Layer 0 never points outside in a sound model; such an index is skipped, not read.
      if (I < 0 || I >= Count) continue;
      const TTexturPoint& P = Points[static_cast<size_t>(I)];
      if (Mode == 1 && !P.IsSelected()) continue;
      MinX = std::min(MinX, P.U - 0.5f);
      MinY = std::min(MinY, P.V - 0.5f);
      MaxX = std::max(MaxX, P.U - 0.5f);
      MaxY = std::max(MaxY, P.V - 0.5f);
      Found = true;
    }
  }
  if (!Found) return false;
  Ramka.Rect = {MinX, MinY, MaxX, MaxY};
  Ramka.Recalc();
  return true;
}
