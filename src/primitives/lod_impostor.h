#pragma once

// The level-of-detail impostor's headless half: the six orthographic views around a model's
// box, the crop and placement of their snapshots in one texture image, the 24 texture entries
// and the picture itself. The snapshots are taken by the window's off-screen viewer; the
// geometry is TVexmoElements::BuildImpostorGeometry.

#include <QColor>
#include <QImage>
#include <array>
#include <cstdint>

#include "engine/vector_types.h"

// One photograph: where the camera stands and looks, its focal length, and the world extent the
// model shows across (A) and up (B).
struct TImpostorCamera {
  TAffineVector Position{0, 0, 0};
  TAffineVector Direction{0, 0, 0};
  TAffineVector Up{0, 0, 0};
  float FocalLength = 1;
  float A = 0;
  float B = 0;
};

// Views 0..3 look at the sides (from -Y, +Y, -X, +X), 4 and 5 from below and above.
std::array<TImpostorCamera, 6> ImpostorCameras(const TAffineVector& Min, const TAffineVector& Max);

// The largest power of two not above N; 1 for N < 2.
int32_t PowerOfTwoFloor(int32_t N);

// The off-screen viewer's side for a quality: 2^(Quality + 3) for 0..5, otherwise the side it
// already has.
int32_t ImpostorSnapshotSide(int32_t Quality, int32_t CurrentSide);

// One texture entry (u, v).
struct TImpostorTexEntry {
  float U = 0;
  float V = 0;
};
using TImpostorTexEntries = std::array<TImpostorTexEntry, 24>;

// Where one snapshot goes: its size, the part that holds the model, and its left and right
// edges in the texture image.
struct TImpostorPiece {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t CropLeft = 0;
  int32_t CropTop = 0;
  int32_t CropRight = 0;
  int32_t CropBottom = 0;
  int32_t Left = 0;
  int32_t Right = 0;
};

struct TImpostorLayout {
  std::array<TImpostorPiece, 6> Pieces;
  // The side row's height and the top/bottom row's (0 without the up axis).
  int32_t RowHeight = 0;
  int32_t TopRowHeight = 0;
  // The texture image's size: powers of two.
  int32_t Width = 1;
  int32_t Height = 1;
  TImpostorTexEntries Entries;
};

// Packs six snapshots of the given sizes (Sizes[k] = {width, height}) taken by Cameras.
// Without UpAxis the second row takes no room, but all 24 entries are still made.
TImpostorLayout PackImpostor(const std::array<TImpostorCamera, 6>& Cameras,
                             const std::array<std::array<int32_t, 2>, 6>& Sizes, bool UpAxis);

// The texture image: the background colour with each crop stretched into its place (views 4
// and 5 only with UpAxis). Snapshots of another size than the layout's are drawn as they are.
QImage ComposeImpostorImage(const TImpostorLayout& Layout, const std::array<QImage, 6>& Snapshots,
                            const QColor& BackColor, bool UpAxis);
