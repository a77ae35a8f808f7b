#include "engine/picture_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryDir>
#include <fstream>

#include "picture_test_files.h"

namespace {

using picturefiles::MakeTarga;
using picturefiles::TestPicture;
using picturefiles::TTargaKind;

// Every pixel of Got equals Want (colour and alpha), with the first difference named.
::testing::AssertionResult SamePixels(const QImage& Got, const QImage& Want) {
  if (Got.size() != Want.size())
    return ::testing::AssertionFailure() << "size " << Got.width() << " x " << Got.height();
  for (int y = 0; y < Want.height(); ++y)
    for (int x = 0; x < Want.width(); ++x)
      if (Got.pixel(x, y) != Want.pixel(x, y))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex
                                             << Got.pixel(x, y) << " not " << Want.pixel(x, y);
  return ::testing::AssertionSuccess();
}

std::span<const uint8_t> Span(const std::vector<uint8_t>& B) {
  return {B.data(), B.size()};
}

// Every kind of Targa file comes out with its top row first and every pixel right, through the
// routine every texture load takes. Qt's reader refused the files without footer and the coded
// ones, and turned the bottom-up ones (the common layout) upside down.
TEST(PictureFiles, EveryKindOfTargaReadsItsPixelsTheRightWayUp) {
  const TTargaKind Kinds[] = {
      {"plain bottom-up, no footer", 2, 24, false, false},
      {"plain top-down, no footer", 2, 24, true, false},
      {"plain bottom-up with footer", 2, 24, false, true},
      {"plain 32-bit with alpha", 2, 32, false, false},
      {"coded bottom-up", 10, 24, false, false},
      {"coded top-down with footer", 10, 32, true, true},
      {"colour-mapped", 1, 8, false, false},
      {"colour-mapped coded", 9, 8, true, false},
      {"grey", 3, 8, false, false},
      {"grey coded", 11, 8, true, false},
      {"right to left", 2, 24, false, false, true},
  };
  for (const TTargaKind& K : Kinds) {
    SCOPED_TRACE(K.Name);
    const bool Grey = (K.Type & 7) == 3;
    const QImage Want = TestPicture(Grey, K.Bits == 32);
    const std::vector<uint8_t> File = MakeTarga(K, Want);
    EXPECT_TRUE(SamePixels(ReadTargaImage(Span(File)), Want));
    EXPECT_TRUE(SamePixels(DecodeTexturePicture(Span(File), "skin.TGA"), Want));
    EXPECT_EQ(DecodeTexturePicture(Span(File), "skin.tga").hasAlphaChannel(), K.Bits == 32);
  }
}

TEST(PictureFiles, TargaColourMapBesideTrueColourPixelsIsSkipped) {
  const QImage Want = TestPicture();
  std::vector<uint8_t> File = MakeTarga({"plain", 2, 24, false, false}, Want);
  // A map of two 24-bit entries after the 3-byte id, which the pixels do not use.
  File[1] = 1;
  File[5] = 2;
  File[7] = 24;
  File.insert(File.begin() + 18 + 3, {9, 9, 9, 8, 8, 8});
  EXPECT_TRUE(SamePixels(ReadTargaImage(Span(File)), Want));
}

TEST(PictureFiles, TargaAlphaThatWasNeverWrittenIsOpaque) {
  // 32 bits, no alpha bits declared, every alpha byte 0: an opaque picture, not an invisible one.
  QImage Clear = TestPicture();
  std::vector<uint8_t> File = MakeTarga({"clear", 2, 32, true, false}, Clear);
  File[17] = 0x20;
  for (size_t i = 18 + 3 + 3; i < File.size(); i += 4) File[i] = 0;
  EXPECT_TRUE(SamePixels(ReadTargaImage(Span(File)), TestPicture()));
  // With alpha bits declared, alpha 0 stays.
  File[17] = 0x28;
  EXPECT_EQ(qAlpha(ReadTargaImage(Span(File)).pixel(0, 0)), 0);
}

TEST(PictureFiles, DamagedTargaFilesAreRefusedBeforeAllocating) {
  const std::vector<uint8_t> Good = MakeTarga({"plain", 2, 24, false, false}, TestPicture());
  struct TBad {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  std::vector<TBad> Cases;
  Cases.push_back({"header only", std::vector<uint8_t>(Good.begin(), Good.begin() + 18)});
  Cases.push_back({"pixels cut", std::vector<uint8_t>(Good.begin(), Good.end() - 5)});
  std::vector<uint8_t> Big = Good;  // 4000 x 4000 claimed by a file of 60 bytes
  Big[12] = Big[14] = 0xA0;
  Big[13] = Big[15] = 0x0F;
  Cases.push_back({"big", Big});
  std::vector<uint8_t> BigCoded = Big;
  BigCoded[2] = 10;
  Cases.push_back({"big coded", BigCoded});
  std::vector<uint8_t> Huge = Good;  // 40000 x 40000: over any texture's size
  Huge[12] = Huge[14] = 0x40;
  Huge[13] = Huge[15] = 0x9C;
  Cases.push_back({"huge", Huge});
  std::vector<uint8_t> Bits = Good;
  Bits[16] = 12;
  Cases.push_back({"12 bits", Bits});
  std::vector<uint8_t> Offset = MakeTarga({"mapped", 1, 8, false, false}, TestPicture());
  Offset[3] = 1;  // the colour map starts at entry 1
  Cases.push_back({"map offset", Offset});
  for (const TBad& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_THROW(ReadTargaImage(Span(C.Bytes)), EStreamError);
    EXPECT_THROW(DecodeTexturePicture(Span(C.Bytes), "bad.tga"), EStreamError);
  }
}

TEST(PictureFiles, DdsPicturesOfDxtBlocksAndPlainPixels) {
  const QImage Plain = ReadDdsImage(Span(picturefiles::PlainDds()));
  ASSERT_EQ(Plain.size(), QSize(2, 2));
  EXPECT_EQ(Plain.pixel(0, 0), qRgba(255, 0, 0, 255));
  EXPECT_EQ(Plain.pixel(1, 0), qRgba(0, 255, 0, 255));
  EXPECT_EQ(Plain.pixel(0, 1), qRgba(0, 0, 255, 255));
  EXPECT_EQ(Plain.pixel(1, 1), qRgba(255, 255, 255, 128));

  const QImage Dxt1 = DecodeTexturePicture(Span(picturefiles::Dxt1Dds()), "skin.dds");
  ASSERT_EQ(Dxt1.size(), QSize(4, 4));
  EXPECT_FALSE(Dxt1.hasAlphaChannel());
  EXPECT_EQ(Dxt1.pixel(3, 1), qRgb(255, 0, 0));
  EXPECT_EQ(Dxt1.pixel(0, 2), qRgb(0, 0, 255));

  const QImage Dxt3 = ReadDdsImage(Span(picturefiles::Dxt3Dds()));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Dxt3.pixel(k % 4, k / 4), qRgba(255, 255, 255, k * 17));

  std::vector<uint8_t> Cut = picturefiles::Dxt1Dds();
  Cut.pop_back();
  std::vector<uint8_t> Unknown = picturefiles::Dxt1Dds();
  Unknown[87] = '9';  // "DXT9"
  for (const auto& B : {Cut, Unknown}) EXPECT_THROW(ReadDdsImage(Span(B)), EStreamError);
}

// The extension is tried first; a picture whose extension lies or is missing is read by its
// content, and a file of no known kind names the reason.
TEST(PictureFiles, TheContentDecidesWhenTheExtensionLies) {
  const QImage Want = TestPicture();
  QByteArray Png;
  QBuffer Buffer(&Png);
  Buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(Want.save(&Buffer, "PNG"));
  const std::vector<uint8_t> PngBytes(Png.begin(), Png.end());
  const std::vector<uint8_t> Tga = MakeTarga({"footer", 2, 24, false, true}, Want);
  const std::vector<uint8_t> Pcx = picturefiles::Pcx256(Want);
  const std::pair<const std::vector<uint8_t>*, const char*> Cases[] = {
      {&PngBytes, "skin.tga"}, {&PngBytes, "skin"}, {&Tga, "skin.png"},
      {&Tga, "skin.bmp"},      {&Pcx, "skin.jpg"},  {&Pcx, "skin.pcx"},
  };
  for (const auto& [Bytes, Name] : Cases) {
    SCOPED_TRACE(Name);
    EXPECT_TRUE(SamePixels(DecodeTexturePicture(Span(*Bytes), Name), Want));
  }
  const std::vector<uint8_t> Noise = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_THROW(DecodeTexturePicture(Span(Noise), "noise.png"), ETextureFileError);
}

TEST(PictureFiles, LoadNamesTheFileItCannotRead) {
  QTemporaryDir Dir;
  const std::string Missing = Dir.filePath("none.tga").toStdString();
  try {
    LoadTexturePicture(Missing);
    ADD_FAILURE();
  } catch (const ETextureFileError& E) {
    EXPECT_NE(std::string(E.what()).find("none.tga"), std::string::npos);
  }
  const std::string Cut = Dir.filePath("cut.tga").toStdString();
  const std::vector<uint8_t> Tga = MakeTarga({"plain", 2, 24, false, false}, TestPicture());
  std::ofstream(Cut, std::ios::binary).write(reinterpret_cast<const char*>(Tga.data()), 30);
  EXPECT_THROW(LoadTexturePicture(Cut), ETextureFileError);
}

}  // namespace
