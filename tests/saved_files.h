#pragma once

// What the save tests read back: a file's bytes, a picture whose pixels all differ, and what a
// new run shows of a saved model's picture.

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <iterator>
#include <string>

#include "app/file_dispatch.h"
#include "fake_host.h"

namespace savedfiles {

// The file's bytes; empty when it cannot be read.
inline std::string Bytes(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

inline QImage Gradient(int W, int H) {
  QImage Image(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) Image.setPixel(x, y, qRgb(20 * x, 20 * y, 90));
  return Image;
}

// What a new run shows of the material's enabled texture after opening File (every picture
// found); null when the material has none.
inline QImage Reopened(const std::string& File, const std::string& Material) {
  TDocument Again;
  TFakeHost Quiet;
  TFileDispatch Reread(Again, Quiet);
  EXPECT_TRUE(Reread.OpenFile1(File, false, "", false)) << Reread.LastError;
  EXPECT_TRUE(Reread.LastMissedTextures.empty()) << File;
  const TGLLibMaterial* M = Again.GLMaterialLibrary.LibMaterialByName(Material);
  return M && M->Texture.Enabled() ? M->Texture.Image.convertToFormat(QImage::Format_RGB32)
                                   : QImage();
}

}  // namespace savedfiles
