#include "texture/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t MaxBlurSide = 1000001;

int32_t BytesPerBlurPixel(QImage::Format Format) {
  switch (Format) {
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
      return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
      return 4;
    default:
      return 0;
  }
}

uint8_t TruncToByte(double S) {
  if (S >= 0 && S <= 255) return static_cast<uint8_t>(S);
  return S > 255 ? 255 : 0;
}

// Four lanes of doubles, read and written at any alignment; the compiler keeps the sums in
// vector registers whatever the target's vector width.
using TLanes = double __attribute__((vector_size(32), aligned(8)));
using TByteLanes = uint8_t __attribute__((vector_size(4), aligned(1)));

// Acc[i] += Weight * Src[i] for i < Count (a multiple of 4; the buffers are padded).
__attribute__((target_clones("avx2", "default"))) void AddWeighted(double* Acc, const double* Src,
                                                                   double Weight, int32_t Count) {
  for (int32_t I = 0; I < Count; I += 4) {
    auto& A = *reinterpret_cast<TLanes*>(Acc + I);
    A += Weight * *reinterpret_cast<const TLanes*>(Src + I);
  }
}
__attribute__((target_clones("avx2", "default"))) void AddWeighted(double* Acc, const uint8_t* Src,
                                                                   double Weight, int32_t Count) {
  for (int32_t I = 0; I < Count; I += 4) {
    auto& A = *reinterpret_cast<TLanes*>(Acc + I);
    A += Weight * __builtin_convertvector(*reinterpret_cast<const TByteLanes*>(Src + I), TLanes);
  }
}

int32_t RoundUp4(int32_t N) {
  return (N + 3) & ~3;
}

// The row pass of one row: its three colour channels become planes padded with Size copies
// of their edge values on either side and are filtered there, into three byte rows of Out
// (Stride apart). The sums run over the taps in the order -Size..Size for every pixel alike,
// so the outer loop is the tap and the inner one runs along the row.
void BlurRow(const uint8_t* Row, int32_t W, int32_t N, const TGaussKernel& K, uint8_t* Out,
             int32_t Stride, std::vector<double>& Padded, std::vector<double>& Acc) {
  const int32_t S = K.Size, W4 = RoundUp4(W);
  Padded.resize(static_cast<size_t>(W4 + 2 * S));
  Acc.resize(static_cast<size_t>(W4));
  for (int32_t C = 0; C < 3; ++C) {
    for (int32_t I = 0; I < W + 2 * S; ++I)
      Padded[static_cast<size_t>(I)] = Row[std::clamp(I - S, 0, W - 1) * N + C];
    std::fill(Acc.begin(), Acc.end(), 0.0);
    for (int32_t J = -S; J <= S; ++J)
      AddWeighted(Acc.data(), Padded.data() + (S - J), K.Weight(J), W4);
    uint8_t* Dst = Out + static_cast<size_t>(C) * Stride;
    for (int32_t X = 0; X < W; ++X) Dst[X] = TruncToByte(Acc[static_cast<size_t>(X)]);
  }
}

}  // namespace

void MakeGaussianKernel(TGaussKernel& Kernel, double Radius, double MaxData, double Granularity) {
  if (Radius == 0 || std::isnan(Radius))
    throw EGBlurError("Error. GBlur needs a blur level other than 0.");
  const double R = std::fabs(Radius);
  for (int32_t J = -100; J <= 100; ++J) {
    const double T = J / R;
    Kernel.Weights[static_cast<size_t>(J + 100)] = static_cast<float>(std::exp(-T * T / 2));
  }
  double Sum = 0;
  for (float W : Kernel.Weights) Sum += W;
  for (float& W : Kernel.Weights) W = static_cast<float>(W / Sum);

  int32_t J = 100;
  double Trimmed = 0;
  while (Trimmed < Granularity / (2 * MaxData) && J > 1) {
    Trimmed += 2.0 * Kernel.Weight(J);
    --J;
  }
  Kernel.Size = J;

  Sum = 0;
  for (int32_t I = -J; I <= J; ++I) Sum += Kernel.Weight(I);
  for (int32_t I = -J; I <= J; ++I) {
    float& W = Kernel.Weights[static_cast<size_t>(I + 100)];
    W = static_cast<float>(W / Sum);
  }
}

void GBlur(QImage& Bitmap, double Radius) {
  const int32_t N = BytesPerBlurPixel(Bitmap.format());
  if (N == 0 || Bitmap.isNull())
    throw EGBlurError("Error. GBlur can works with 24 bit images only.");
  const int32_t W = Bitmap.width(), H = Bitmap.height();
  if (W > MaxBlurSide || H > MaxBlurSide)
    throw EGBlurError("Error. GBlur can works with images up to 1000001 pixels a side only.");
  TGaussKernel K;
  MakeGaussianKernel(K, Radius, 255, 1);
  if (W < 1 || H < 1) return;

  // The column pass of output row Y needs the row pass of rows Y - Size..Y + Size (held at the
  // edges): a ring of 2 Size + 1 row results, three byte planes each (padded to whole lanes),
  // is filled ahead of Y. Row Y + Size + 1 is read only after row Y was written, so the
  // picture is written in place.
  const int32_t S = K.Size, Ring = 2 * S + 1;
  const int32_t Stride = RoundUp4(W);
  std::vector<uint8_t> Rows(static_cast<size_t>(Ring) * 3 * Stride);
  auto Slot = [&](int32_t Y, int32_t C) {
    return Rows.data() + (static_cast<size_t>(Y % Ring) * 3 + static_cast<size_t>(C)) * Stride;
  };
  std::vector<double> Padded, Acc;
  int32_t Ready = 0;  // rows 0..Ready - 1 have their row pass in the ring
  for (int32_t Y = 0; Y < H; ++Y) {
    for (; Ready <= std::min(Y + S, H - 1); ++Ready)
      BlurRow(Bitmap.constScanLine(Ready), W, N, K, Slot(Ready, 0), Stride, Padded, Acc);
    // The fourth byte of a pixel (alpha or padding) is kept.
    uint8_t* Dst = Bitmap.scanLine(Y);
    Acc.resize(static_cast<size_t>(Stride));
    for (int32_t C = 0; C < 3; ++C) {
      std::fill(Acc.begin(), Acc.end(), 0.0);
      for (int32_t J = -S; J <= S; ++J)
        AddWeighted(Acc.data(), Slot(std::clamp(Y - J, 0, H - 1), C), K.Weight(J), Stride);
      for (int32_t X = 0; X < W; ++X) Dst[X * N + C] = TruncToByte(Acc[static_cast<size_t>(X)]);
    }
  }
}
