/*
 * Checks that a material library survives being written to bytes or to a file and read back, and
 * that damaged bytes are refused. Fill builds the sample library both tests write. Where bytes are
 * read directly, the target already holds a material named "old", which shows that a good read
 * replaces the contents and a failed one leaves them alone.
 */
#include "vxmfile/material_library_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

void Fill(TGLMaterialLibrary& Lib) {
  TGLLibMaterial* A = Lib.Add("stone");
  A->FrontProperties.Diffuse = {0.25f, 0.5f, 0.75f, 1};
  A->Texture.Disabled = false;
  A->Texture.Image = QImage(3, 2, QImage::Format_RGB32);
  A->Texture.Image.fill(qRgb(10, 20, 30));
  // The name is used here and in the shader before a material called "normals" exists, so the
  // library must accept references by name that do not resolve yet.
  A->Texture2Name = "normals";
  auto Bump = std::make_shared<TGLSLBumpShader>();
  Bump->NormalTextureName = "normals";
  Bump->LightPower = 2.5f;
  A->Shader = Bump;
  Lib.Add("normals")->BlendingMode = bmAdditive;
}

std::string NoFile(const std::string&) {
  return {};
}

TEST(MaterialLibraryFile, RoundTripReplacesTheMaterials) {
  TGLMaterialLibrary Source;
  Fill(Source);
  const std::vector<uint8_t> Bytes = WriteMaterialLibraryBytes(Source, NoFile);
  ASSERT_EQ(std::string(Bytes.begin(), Bytes.begin() + 8), "VexmoML1");

  TGLMaterialLibrary Target;
  Target.Add("old");
  ReadMaterialLibraryBytes(Bytes, Target);
  ASSERT_EQ(Target.Count(), 2);
  const TGLLibMaterial& A = Target.Items(0);
  EXPECT_EQ(A.Name, "stone");
  EXPECT_EQ(A.FrontProperties.Diffuse, Source.Items(0).FrontProperties.Diffuse);
  EXPECT_EQ(A.Texture2Name, "normals");
  ASSERT_EQ(A.Texture.Image.size(), QSize(3, 2));
  EXPECT_EQ(A.Texture.Image.pixel(1, 1), qRgb(10, 20, 30));
  ASSERT_NE(A.BumpShader(), nullptr);
  EXPECT_EQ(A.BumpShader()->LightPower, 2.5f);
  // A pointer means nothing in stored bytes, so the reader has to bind the shader to the library
  // it is filling.
  EXPECT_EQ(A.BumpShader()->MaterialLibrary, &Target);
  EXPECT_EQ(Target.Items(1).BlendingMode, bmAdditive);

  QTemporaryDir Dir;
  const std::string File = Dir.filePath("lib.mlb").toStdString();
  SaveMaterialLibraryFile(File, Source, NoFile);
  TGLMaterialLibrary FromFile;
  LoadMaterialLibraryFile(File, FromFile);
  EXPECT_EQ(FromFile.Count(), 2);
}

TEST(MaterialLibraryFile, DamagedFilesChangeNothing) {
  TGLMaterialLibrary Source;
  Fill(Source);
  const std::vector<uint8_t> Bytes = WriteMaterialLibraryBytes(Source, NoFile);
  // Every cut that loses part of the material list, and a foreign signature.
  std::vector<std::vector<uint8_t>> Bad;
  for (size_t n = 0; n < 40; ++n)
    Bad.emplace_back(Bytes.begin(), Bytes.begin() + static_cast<long>(n));
  Bad.push_back(Bytes);
  Bad.back()[0] = 'X';
  // The signature takes bytes 0 to 7 and the chunk tag bytes 8 to 11, so the size field starts at
  // byte 12.
  std::vector<uint8_t> HugeSize = Bytes;
  HugeSize[8 + 4] = 0xFF;  // MAL1's size past the end
  HugeSize[8 + 5] = 0xFF;
  Bad.push_back(HugeSize);
  for (const auto& B : Bad) {
    TGLMaterialLibrary Target;
    Target.Add("old");
    EXPECT_THROW(ReadMaterialLibraryBytes(B, Target), EStreamError) << B.size();
    ASSERT_EQ(Target.Count(), 1);
    EXPECT_EQ(Target.Items(0).Name, "old");
  }
}

}  // namespace
