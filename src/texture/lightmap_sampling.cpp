#include "texture/lightmap_sampling.h"

#include <algorithm>
#include <cmath>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"

namespace {

constexpr int32_t kProgressIntervalMs = 1000;

TAffineVector Mix(const TAffineVector& A, const TAffineVector& B, double s) {
  const double r = 1 - s;
  return {static_cast<float>(A[0] * r + B[0] * s), static_cast<float>(A[1] * r + B[1] * s),
          static_cast<float>(A[2] * r + B[2] * s)};
}

TAffineVector Weighted(const TAffineVector& W, const TAffineVector& A, const TAffineVector& B,
                       const TAffineVector& C) {
  return {W[0] * A[0] + W[1] * B[0] + W[2] * C[0], W[0] * A[1] + W[1] * B[1] + W[2] * C[1],
          W[0] * A[2] + W[1] * B[2] + W[2] * C[2]};
}

double Length2D(const TAffineVector& A, const TAffineVector& B) {
  return std::hypot(static_cast<double>(A[0]) - B[0], static_cast<double>(A[1]) - B[1]);
}

// i * Step without the 0 * infinity of a zero-length edge.
double StepAt(int64_t i, double Step) {
  return i == 0 ? 0.0 : static_cast<double>(i) * Step;
}

}  // namespace

int64_t LightmapBitmapBytes(int32_t Size) {
  return Size > 0 ? static_cast<int64_t>(Size) * Size * 3 : 0;
}

void FillLightmapBitmap(TLightmapBitmap& Bitmap, int32_t Size, int32_t Color) {
  Bitmap.Size = std::max(Size, 0);
  Bitmap.Bytes.resize(static_cast<size_t>(LightmapBitmapBytes(Bitmap.Size)));
  const uint8_t R = Color & 0xFF, G = (Color >> 8) & 0xFF, B = (Color >> 16) & 0xFF;
  for (size_t i = 0; i + 2 < Bitmap.Bytes.size(); i += 3) {
    Bitmap.Bytes[i] = B;
    Bitmap.Bytes[i + 1] = G;
    Bitmap.Bytes[i + 2] = R;
  }
}

QImage LightmapBitmapImage(const TLightmapBitmap& Bitmap) {
  QImage Image(Bitmap.Size, Bitmap.Size, QImage::Format_RGB32);
  for (int32_t Row = 0; Row < Bitmap.Size; ++Row) {
    QRgb* Line = reinterpret_cast<QRgb*>(Image.scanLine(Row));
    const uint8_t* Src = &Bitmap.Bytes[static_cast<size_t>(Row) * Bitmap.Size * 3];
    for (int32_t x = 0; x < Bitmap.Size; ++x, Src += 3) Line[x] = qRgb(Src[2], Src[1], Src[0]);
  }
  return Image;
}

TLightmapSampleResult SampleFaceGroupTexels(const TMeshA& Mesh, int32_t FaceGroup,
                                            const TSmoothNormalsA& Normals,
                                            const TLightMapOptions& Options, TLightmapMarks& Marks,
                                            std::vector<TLightmapTexelSample>& Samples,
                                            TLightMapCalls& Calls, std::string& Error) {
  if (FaceGroup < 0 || FaceGroup >= static_cast<int32_t>(Mesh.FaceG.size()))
    return TLightmapSampleResult::Done;
  const std::vector<TTrigA>& Trigs = Mesh.FaceG[FaceGroup].FgTrig;
  const TTexturPoints& Layer = Mesh.Textr1[1];
  const std::vector<int32_t>* Corners =
      FaceGroup < static_cast<int32_t>(Normals.CornerNormals.size())
          ? &Normals.CornerNormals[FaceGroup]
          : nullptr;
  const int32_t S = Marks.Size;
  const double Step = Options.Draft ? 0.5 : 1.0;
  const double q = Options.Quality ? 0.25 : 1.0;
  const int32_t Points = static_cast<int32_t>(Mesh.Points.size());

  auto NormalOf = [&](size_t Trig, int c) -> TAffineVector {
    const size_t k = Trig * 3 + c;
    if (!Corners || k >= Corners->size()) return {0, 0, 0};
    const int32_t i = (*Corners)[k];
    if (i < 0 || i >= static_cast<int32_t>(Normals.Normals.size())) return {0, 0, 0};
    return Normals.Normals[i];
  };

  for (size_t t = 0; t < Trigs.size(); ++t) {
    const TTrigA& T = Trigs[t];
    const int32_t Index = static_cast<int32_t>(t);
    if (!Calls.UpdateProgress(kProgressIntervalMs, Index)) return TLightmapSampleResult::Cancelled;
    TAffineVector uv[3];
    for (int c = 0; c < 3; ++c) {
      const int32_t i = T.TexInd[1][c];
      if (i < 0 || i >= static_cast<int32_t>(Layer.size())) {
        Error = "Error ! Bad light map coords " + std::to_string(Index);
        return TLightmapSampleResult::BadCoords;
      }
      uv[c] = {Layer[i].U, Layer[i].V, 0};
    }
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 2; ++k)
        if (!(uv[c][k] >= 0 && uv[c][k] <= 1)) {
          Error = "Error ! Bad range of light map coords " + std::to_string(Index) +
                  " Must be in range 0..1 ...";
          return TLightmapSampleResult::BadRange;
        }
    // The packing has checked the points; a triangle naming a missing one gets no texel.
    if (T.P0 < 0 || T.P0 >= Points || T.P1 < 0 || T.P1 >= Points || T.P2 < 0 || T.P2 >= Points)
      continue;
    const TAffineVector A = Mesh.Points[T.P0].Position(), B = Mesh.Points[T.P1].Position(),
                        C = Mesh.Points[T.P2].Position();
    const TAffineVector nA = NormalOf(t, 0), nB = NormalOf(t, 1), nC = NormalOf(t, 2);
    const TAffineVector &a = uv[0], &b = uv[1], &c = uv[2];
    const double Longer = std::max(Length2D(a, b), Length2D(c, b));
    const double ds = q / (Longer * S * Step);

    for (int64_t i = 0;; ++i) {
      const double s = StepAt(i, ds);
      if (!(s <= 1)) break;
      const TAffineVector P1 = Mix(A, B, s), P2 = Mix(C, B, s);
      const TAffineVector u1 = Mix(a, b, s), u2 = Mix(c, b, s);
      const TAffineVector n1 = Mix(nA, nB, s), n2 = Mix(nC, nB, s);
      const double dt = q / (Length2D(u1, u2) * S * Step);
      for (int64_t j = 0;; ++j) {
        const double tt = StepAt(j, dt);
        if (!(tt <= 1)) break;
        const TAffineVector u = Mix(u1, u2, tt);
        const double su = static_cast<double>(S) * u[0], sv = static_cast<double>(S) * u[1];
        if (S < 3) continue;  // no texel inside the outermost rows and columns
        const int32_t x = std::clamp(RoundToInt(su), 1, S - 2);
        const int32_t y = std::clamp(RoundToInt(sv), 1, S - 2);
        uint8_t& Mark = Marks.At(x, y);
        if (Mark != 0) continue;
        if (Options.Quality && (std::fabs(su - x) >= 2 || std::fabs(sv - y) >= 2)) continue;
        Mark = 1;
        TLightmapTexelSample Sample;
        Sample.X = x;
        Sample.Y = y;
        Sample.FracU = static_cast<float>(FracPart(su));
        Sample.FracV = static_cast<float>(FracPart(sv));
        Sample.Triangle = Index;
        if (Options.Quality) {
          const TAffineVector Texel{static_cast<float>(x) / S, static_cast<float>(y) / S, 0};
          TAffineVector W{0, 0, 0};
          if (VectorLength(VectorSubtract(a, Texel)) > VectorLength(VectorSubtract(b, Texel))) {
            BarycentricCoords(a, b, c, Texel, W);
          } else {
            BarycentricCoords(b, a, c, Texel, W);
            std::swap(W[0], W[1]);
          }
          Sample.P = Weighted(W, A, B, C);
          Sample.N = Weighted(W, nA, nB, nC);
        } else {
          Sample.P = Mix(P1, P2, tt);
          Sample.N = Mix(n1, n2, tt);
        }
        Samples.push_back(Sample);
      }
      if (!Calls.UpdateProgress(kProgressIntervalMs, Index))
        return TLightmapSampleResult::Cancelled;
    }
  }
  return TLightmapSampleResult::Done;
}

void WriteLightmapTexel(TLightmapBitmap& Bitmap, const TLightmapTexelSample& Sample,
                        const TLightmapColor& Color, bool RadiosityPass,
                        const TLightMapOptions& Options) {
  const bool Add = RadiosityPass && !Options.RadiositySet;
  const int32_t New[3] = {Color.B, Color.G, Color.R};
  auto Value = [&](const uint8_t* Old, int k) {
    return Add ? std::min(Old[k] + New[k], 255) : std::clamp(New[k], 0, 255);
  };
  if (!Options.Blur) {
    uint8_t* Px = Bitmap.Texel(Sample.X, Sample.Y);
    for (int k = 0; k < 3; ++k) Px[k] = static_cast<uint8_t>(Value(Px, k));
    return;
  }
  const float Wx[2] = {1 - Sample.FracU, Sample.FracU};
  const float Wy[2] = {1 - Sample.FracV, Sample.FracV};
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int32_t x = Sample.X + dx, y = Sample.Y + dy;
      if (x >= Bitmap.Size || y >= Bitmap.Size) continue;
      uint8_t* Px = Bitmap.Texel(x, y);
      const float w = Wx[dx] * Wy[dy];
      const bool AtEmission =
          Px[0] <= Options.EmissionB && Px[1] <= Options.EmissionG && Px[2] <= Options.EmissionR;
      for (int k = 0; k < 3; ++k) {
        const int32_t V = Value(Px, k);
        Px[k] = AtEmission
                    ? static_cast<uint8_t>(V)
                    : static_cast<uint8_t>(std::clamp(RoundToInt(V * w + Px[k] * (1 - w)), 0, 255));
      }
    }
}

bool EdgeFillTexels(TLightmapBitmap& Bitmap, TLightmapMarks& Marks, bool Quality,
                    TLightMapCalls& Calls) {
  if (!Calls.LogStage("Calc countour ... ", 4)) return false;
  const int32_t S = std::min(Bitmap.Size, Marks.Size);
  const int32_t Rings = Quality ? 2 : 1;
  for (int32_t r = 0; r < Rings; ++r) {
    for (int32_t y = 0; y < S; ++y)
      for (int32_t x = 0; x < S; ++x) {
        if (Marks.At(x, y) != 0) continue;
        int32_t Sum[3] = {0, 0, 0};
        int32_t Count = 0;
        for (int32_t ny = y - 1; ny <= y + 1; ++ny)
          for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
            if ((nx == x && ny == y) || nx < 0 || ny < 0 || nx >= S || ny >= S) continue;
            const uint8_t M = Marks.At(nx, ny);
            if (M == 0 || M > r + 1) continue;
            const uint8_t* Px = Bitmap.Texel(nx, ny);
            for (int k = 0; k < 3; ++k) Sum[k] += Px[k];
            ++Count;
          }
        if (Count == 0) continue;
        uint8_t* Px = Bitmap.Texel(x, y);
        for (int k = 0; k < 3; ++k) Px[k] = static_cast<uint8_t>(Sum[k] / Count);
        Marks.At(x, y) = static_cast<uint8_t>(r + 2);
      }
  }
  return true;
}
