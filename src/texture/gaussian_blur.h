#pragma once

// The separable Gaussian blur of the texture editor: every row, then every column, filtered
// with the same one-dimensional kernel, edge pixels repeated beyond the border. Colour channels
// are blurred alike; an alpha channel is kept as it is.

#include <QImage>
#include <array>
#include <cstdint>
#include <stdexcept>

// Weights indexed from -100 to 100; only -Size..Size are used and they sum to 1.
struct TGaussKernel {
  int32_t Size = 1;
  std::array<float, 201> Weights{};
  float Weight(int32_t J) const { return Weights[static_cast<size_t>(J + 100)]; }
};

// Weights exp(-(j / Radius)^2 / 2) normalised, then trimmed from the tails while the trimmed
// mass stays below Granularity / (2 MaxData), keeping 1..99 taps a side, and normalised again.
// A negative radius gives the kernel of its magnitude. Radius 0 (or not a number) has no
// kernel: EGBlurError.
void MakeGaussianKernel(TGaussKernel& Kernel, double Radius, double MaxData, double Granularity);

class EGBlurError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Blurs a picture of 3 or 4 bytes per pixel (RGB888, RGB32, ARGB32, RGBX8888, RGBA8888) in
// place with the kernel of (Radius, 255, 1); each weighted sum is truncated to a byte, so a
// uniform white area stays white. Throws EGBlurError, with the picture unchanged, for another
// format, a radius of 0 and a side longer than 1000001 pixels.
void GBlur(QImage& Bitmap, double Radius);
