/*
 * Checks how texture pictures are saved, loaded and decoded, and how file names and placeholders
 * are made, on small inputs built in memory or in a temporary folder. Small builders produce a
 * picture or the raw bytes of a PCX or SGI file; the tests pass these to the code and compare
 * sizes, single pixels, single bytes or the type of the exception. The damaged inputs come largely
 * from the same builders, cut short or with a few bytes changed, so a change to a builder also
 * changes what the refusal tests cover.
 */
#include "texture/texture_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Four distinct colours, the last one half transparent.
QImage Quad(int W, int H) {
  // Straight alpha keeps 250, 250, 0 as written beside alpha 128; a premultiplied format would
  // scale the colour and could round it.
  QImage I(W, H, QImage::Format_ARGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      I.setPixel(x, y,
                 x < W / 2 ? (y < H / 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 255))
                           : (y < H / 2 ? qRgba(0, 0, 255, 255) : qRgba(250, 250, 0, 128)));
  return I;
}

int MaxDiff(QRgb A, QRgb B) {
  return std::max({std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)),
                   std::abs(qBlue(A) - qBlue(B)), std::abs(qAlpha(A) - qAlpha(B))});
}

void WriteFile(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns.
  std::ofstream(Name, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()),
             static_cast<std::streamsize>(Bytes.size()));
}

struct TSaveCase {
  const char* Name;
  // Largest difference allowed in a channel: 0 for the lossless formats, 24 for JPEG.
  int Tolerance;
  bool KeepsAlpha;
};

TEST(TextureFiles, SavesByExtensionAndReadsBack) {
  QTemporaryDir Dir;
  const QImage Source = Quad(16, 16);
  for (const TSaveCase& C :
       {TSaveCase{"t.bmp", 0, false}, TSaveCase{"t.png", 0, true}, TSaveCase{"t.tga", 0, true},
        TSaveCase{"t.jpg", 24, false}, TSaveCase{"T.JPG", 24, false}}) {
    SCOPED_TRACE(C.Name);
    const std::string File = Dir.filePath(C.Name).toStdString();
    std::string Error;
    ASSERT_TRUE(SaveTextureBitmap(Source, File, 90, Error)) << Error;
    const QImage Back = LoadTexturePicture(File).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(Back.size(), Source.size());
    // One point well inside each 8 by 8 quadrant, because JPEG smears colours near the borders
    // between them.
    for (const QPoint P : {QPoint(2, 2), QPoint(13, 2), QPoint(2, 13), QPoint(13, 13)}) {
      QRgb Want = Source.pixel(P);
      // Without alpha the colour must come back unblended and opaque: 250, 250, 0, 128 is expected
      // as 250, 250, 0, 255.
      if (!C.KeepsAlpha) Want = qRgb(qRed(Want), qGreen(Want), qBlue(Want));
      EXPECT_LE(MaxDiff(Back.pixel(P), Want), C.Tolerance) << P.x() << "," << P.y();
    }
  }
}

TEST(TextureFiles, RefusesOtherExtensionsAndKeepsTheOldFile) {
  QTemporaryDir Dir;
  for (const char* Name : {"t.gif", "t.jpeg", "t", "t.bmp.txt"}) {
    const std::string File = Dir.filePath(Name).toStdString();
    // Three bytes stand in for an older file. A save that opened its target before checking the
    // extension would truncate it, and the size check below would fail.
    WriteFile(File, {1, 2, 3});
    std::string Error;
    EXPECT_FALSE(SaveTextureBitmap(Quad(4, 4), File, 80, Error)) << Name;
    EXPECT_EQ(Error, "Error! Unknown file format. Impossible to save");
    EXPECT_EQ(std::filesystem::file_size(File), 3u) << Name;
  }
  std::string Error;
  // The extension is accepted here, so it is the missing folder that makes the save fail.
  EXPECT_FALSE(
      SaveTextureBitmap(Quad(4, 4), Dir.filePath("no/such/t.png").toStdString(), 80, Error));
  EXPECT_FALSE(Error.empty());
}

TEST(TextureFiles, SmallJpegIsWritten) {
  QTemporaryDir Dir;
  const std::string File = Dir.filePath("small.jpg").toStdString();
  std::string Error;
  // 4 by 4 is smaller than the 8 by 8 block that JPEG works in.
  ASSERT_TRUE(SaveTextureBitmap(Quad(4, 4), File, 80, Error)) << Error;
  EXPECT_EQ(LoadTexturePicture(File).size(), QSize(4, 4));
}

TEST(TextureFiles, TargaHeaderFollowsAlpha) {
  QImage Opaque(3, 2, QImage::Format_RGB32);
  Opaque.fill(qRgb(10, 20, 30));
  const std::vector<uint8_t> A = EncodeTargaImage(Opaque);
  // An 18-byte header, 3 bytes for each of 6 pixels and a 26-byte footer: 62 bytes.
  ASSERT_EQ(A.size(), 18u + 3 * 2 * 3 + 26);
  EXPECT_EQ(A[2], 2);
  EXPECT_EQ(A[12] | (A[13] << 8), 3);
  EXPECT_EQ(A[16], 24);
  // Bit 0x20 says that the top row comes first; the low four bits give the alpha depth, 0 here and
  // 8 in the 0x28 below.
  EXPECT_EQ(A[17], 0x20);
  EXPECT_EQ(A[18], 30);  // blue first
  const std::vector<uint8_t> B = EncodeTargaImage(Quad(2, 2));
  ASSERT_EQ(B.size(), 18u + 2 * 2 * 4 + 26);
  EXPECT_EQ(B[16], 32);
  EXPECT_EQ(B[17], 0x28);
  // The footer takes the last 26 bytes, so the byte before it is the last one of the pixels:
  // alpha, in the order B, G, R, A.
  EXPECT_EQ(B[B.size() - 27], 128);  // the half-transparent corner
  // The range leaves out the zero byte that closes the signature.
  EXPECT_EQ(std::string(B.end() - 18, B.end() - 1), "TRUEVISION-XFILE.");
}

// ---- PCX ----

std::vector<uint8_t> PcxHeader(int W, int H, int Planes, int BytesPerLine, int Bits = 8) {
  std::vector<uint8_t> B(128, 0);
  B[0] = 0x0A;
  B[1] = 5;
  B[2] = 1;
  B[3] = static_cast<uint8_t>(Bits);
  // The corners are inclusive and the minimum stays 0, so a width of 3 is stored as 2, low byte
  // first.
  B[8] = static_cast<uint8_t>((W - 1) & 0xFF);
  B[9] = static_cast<uint8_t>((W - 1) >> 8);
  B[10] = static_cast<uint8_t>((H - 1) & 0xFF);
  B[11] = static_cast<uint8_t>((H - 1) >> 8);
  B[65] = static_cast<uint8_t>(Planes);
  B[66] = static_cast<uint8_t>(BytesPerLine & 0xFF);
  B[67] = static_cast<uint8_t>(BytesPerLine >> 8);
  return B;
}

// 3 by 2, 256 colours: row 0 = 1 1 1 (one run of three) + pad, row 1 = 2 0xC5 2 + pad.
std::vector<uint8_t> PalettedPcx() {
  // Four bytes per line for three pixels: the reader has to drop the pad byte of each row.
  std::vector<uint8_t> B = PcxHeader(3, 2, 1, 4);
  // A byte with both top bits set is a run count, so the value 0xC5 can't stand alone and is
  // written as a run of one, 0xC1 0xC5.
  for (uint8_t V : {0xC3, 0x01, 0x00, 0x02, 0xC1, 0xC5, 0x02, 0x00}) B.push_back(V);
  B.push_back(0x0C);
  // Entry i is (10i, 10i + 1, 10i + 2), each modulo 256, so a pixel's colour tells which index was
  // read.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) B.push_back(static_cast<uint8_t>(i * 10 + c));
  return B;
}

TEST(PcxReader, ReadsPalettedAndTrueColour) {
  const QImage P = ReadPcxImage(PalettedPcx());
  ASSERT_EQ(P.size(), QSize(3, 2));
  EXPECT_EQ(P.pixel(0, 0), qRgb(10, 11, 12));
  EXPECT_EQ(P.pixel(2, 0), qRgb(10, 11, 12));
  // 0xC5 is 197, and 1970 modulo 256 is 178, so the colour is 178, 179, 180.
  EXPECT_EQ(P.pixel(1, 1), qRgb(0xC5 * 10 % 256, (0xC5 * 10 + 1) % 256, (0xC5 * 10 + 2) % 256));
  EXPECT_EQ(P.pixel(2, 1), qRgb(20, 21, 22));

  std::vector<uint8_t> T = PcxHeader(2, 1, 3, 2);
  for (uint8_t V : {0xC2, 0xFF, 0x00, 0x80, 0x01, 0x02}) T.push_back(V);  // R R, G G, B B
  const QImage C = ReadPcxImage(T);
  ASSERT_EQ(C.size(), QSize(2, 1));
  EXPECT_EQ(C.pixel(0, 0), qRgb(255, 0, 1));
  EXPECT_EQ(C.pixel(1, 0), qRgb(255, 0x80, 2));
}

TEST(PcxReader, RefusesDamagedFiles) {
  const std::vector<uint8_t> Good = PalettedPcx();
  // Every cut: the palette is lost and the pixels run short, or the header is cut.
  for (size_t n = 0; n < 128 + 7; ++n) {
    // The longest cut, 134 bytes, has six data bytes that unpack to 6 of the 8 needed. One byte
    // more and just the pad of the last row would be absent, so the loop stops before that.
    const std::vector<uint8_t> Cut(Good.begin(), Good.begin() + static_cast<long>(n));
    EXPECT_THROW(ReadPcxImage(Cut), EStreamError) << n;
  }
  struct TCase {
    const char* What;
    std::vector<uint8_t> Bytes;
  };
  // 60000 times 60000 is 3.6 billion pixels, more than a signed 32-bit integer holds.
  std::vector<uint8_t> Huge = PcxHeader(60000, 60000, 1, 60000);
  Huge.resize(2000, 0xC1);
  std::vector<uint8_t> Claims = PcxHeader(4000, 4000, 1, 4000);  // more than the data holds
  // The 872 bytes after the header form 436 runs of 63, or 27468 bytes, against the 16 million
  // claimed.
  Claims.resize(1000, 0xFF);
  for (const TCase& C :
       {TCase{"not pcx", std::vector<uint8_t>(200, 0)}, TCase{"4 bits", PcxHeader(2, 2, 1, 2, 4)},
        TCase{"2 planes", PcxHeader(2, 2, 2, 2)}, TCase{"short lines", PcxHeader(8, 2, 1, 4)},
        TCase{"huge", Huge}, TCase{"claims too much", Claims}}) {
    std::vector<uint8_t> B = C.Bytes;
    // Padding gives the small cases enough pixel bytes, so they can't be refused merely for being
    // short of pixels.
    B.resize(std::max<size_t>(B.size(), 300), 0);
    EXPECT_THROW(ReadPcxImage(B), EStreamError) << C.What;
  }
}

// ---- SGI ----

std::vector<uint8_t> SgiHeader(int Storage, int W, int H, int Z) {
  std::vector<uint8_t> B(512, 0);
  B[0] = 0x01;
  B[1] = 0xDA;
  B[2] = static_cast<uint8_t>(Storage);
  B[3] = 1;
  B[5] = 3;
  // The size fields are two bytes, high byte first. Just the low one is written, so sizes go up to
  // 255.
  B[7] = static_cast<uint8_t>(W);
  B[9] = static_cast<uint8_t>(H);
  B[11] = static_cast<uint8_t>(Z);
  return B;
}

void PushBE32(std::vector<uint8_t>& B, uint32_t V) {
  for (int s = 24; s >= 0; s -= 8) B.push_back(static_cast<uint8_t>(V >> s));
}

// 2 by 2 grey, packed: bottom row (first) 10 10, top row 20 30.
std::vector<uint8_t> PackedSgi() {
  std::vector<uint8_t> B = SgiHeader(1, 2, 2, 1);
  // The header's 512 bytes are followed by two row offsets and two row lengths of 4 bytes each, so
  // the data begins at 528. The first row takes 3 bytes, which puts the second at 531.
  PushBE32(B, 528);
  PushBE32(B, 531);
  PushBE32(B, 3);
  PushBE32(B, 4);
  // With the top bit clear a count repeats the next byte (0x02, 10); with it set it copies that
  // many bytes (0x82, 20, 30). A zero ends the row.
  for (uint8_t V : {0x02, 10, 0x00, 0x82, 20, 30, 0x00}) B.push_back(V);
  return B;
}

TEST(SgiReader, ReadsVerbatimAndPacked) {
  std::vector<uint8_t> V = SgiHeader(0, 2, 1, 3);
  for (uint8_t C : {1, 2, 3, 4, 5, 6}) V.push_back(C);  // R plane, G plane, B plane
  const QImage A = ReadSgiImage(V);
  ASSERT_EQ(A.size(), QSize(2, 1));
  EXPECT_EQ(A.pixel(0, 0), qRgb(1, 3, 5));
  EXPECT_EQ(A.pixel(1, 0), qRgb(2, 4, 6));

  const QImage P = ReadSgiImage(PackedSgi());
  ASSERT_EQ(P.size(), QSize(2, 2));
  EXPECT_EQ(P.pixel(0, 1), qRgb(10, 10, 10));  // the file's first row is the bottom one
  EXPECT_EQ(P.pixel(0, 0), qRgb(20, 20, 20));
  EXPECT_EQ(P.pixel(1, 0), qRgb(30, 30, 30));
}

TEST(SgiReader, RefusesDamagedFiles) {
  const std::vector<uint8_t> Good = PackedSgi();
  // The longest cut lacks just the zero that ends the last row. It is refused too, since the
  // length table claims 4 bytes there.
  for (size_t n = 0; n < Good.size(); ++n) {
    const std::vector<uint8_t> Cut(Good.begin(), Good.begin() + static_cast<long>(n));
    EXPECT_THROW(ReadSgiImage(Cut), EStreamError) << n;
  }
  std::vector<uint8_t> PastRow = PackedSgi();
  PastRow[528] = 0x05;  // a run of five in a row of two
  std::vector<uint8_t> FarOffset = PackedSgi();
  // This is the high byte of the first row offset, which now points about 2 billion bytes into the
  // file.
  FarOffset[512] = 0x7F;
  std::vector<uint8_t> FiveChannels = SgiHeader(0, 1, 1, 5);
  FiveChannels.resize(600);
  std::vector<uint8_t> Huge = SgiHeader(1, 0, 0, 1);
  // Width and height both become 65535.
  Huge[6] = Huge[7] = Huge[8] = Huge[9] = 0xFF;
  Huge.resize(1000);
  for (const auto& B : {PastRow, FarOffset, FiveChannels, Huge})
    EXPECT_THROW(ReadSgiImage(B), EStreamError);
}

// ---- Loading through Qt, names, placeholder ----

TEST(TextureFiles, LoadRefusesMissingDamagedAndHugePictures) {
  QTemporaryDir Dir;
  const std::string Missing = Dir.filePath("none.png").toStdString();
  // EXPECT_THROW can't look at the message, which has to name the file.
  try {
    LoadTexturePicture(Missing);
    ADD_FAILURE();
  } catch (const ETextureFileError& E) {
    EXPECT_NE(std::string(E.what()).find("none.png"), std::string::npos);
  }
  const std::string Good = Dir.filePath("good.png").toStdString();
  std::string Error;
  ASSERT_TRUE(SaveTextureBitmap(Quad(64, 64), Good, 80, Error));
  std::vector<uint8_t> Bytes;
  {
    QFile F(QString::fromStdString(Good));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray A = F.readAll();
    Bytes.assign(A.begin(), A.end());
  }
  // 40 bytes hold the PNG signature and the whole IHDR chunk (33 bytes), then break off inside the
  // next chunk.
  std::vector<uint8_t> Cut(Bytes.begin(), Bytes.begin() + 40);
  std::vector<uint8_t> Huge = Bytes;  // IHDR claims 100000 x 100000
  // Width is at byte 16 and height at byte 20, high byte first: 0x000186A0 is 100000.
  for (int i : {16, 20}) {
    Huge[i] = 0;
    Huge[i + 1] = 0x01;
    Huge[i + 2] = 0x86;
    Huge[i + 3] = 0xA0;
  }
  for (const auto& B : {Cut, Huge}) {
    const std::string File = Dir.filePath("bad.png").toStdString();
    WriteFile(File, B);
    EXPECT_THROW(LoadTexturePicture(File), ETextureFileError);
  }
}

TEST(TextureFiles, SafeNamesStayInTheFolder) {
  // Each replaced character gives one underscore, so "../up" becomes "___up". Letters beyond ASCII
  // stay, and an empty name still yields a usable one.
  const std::pair<const char*, const char*> Cases[] = {
      {"stone", "stone"},
      {"a*b", "a_b"},
      {"../up", "___up"},
      {"a/b\\c", "a_b_c"},
      {"x..y", "x__y"},
      {"", "_"},
      {"C:", "C_"},
      {".hidden", "_hidden"},
      {"wall 2-a", "wall 2-a"},
      {"q?<>|\"", "q_____"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& [In, Want] : Cases) EXPECT_EQ(SafeTextureFileName(In), Want) << In;
}

TEST(TextureFiles, MissingTexturePlaceholder) {
  // QGuiApplication keeps references to these, so they are declared before App and outlive it.
  int Argc = 1;
  char Arg0[] = "test";
  char* Argv[] = {Arg0, nullptr};
  std::unique_ptr<QGuiApplication> App;
  // Qt allows one application object at a time, so an existing one is used.
  if (!QCoreApplication::instance()) App = std::make_unique<QGuiApplication>(Argc, Argv);
  // The flags decide whether the given size counts: 5 by 5 is ignored here, 300 by 20 is used
  // below.
  EXPECT_EQ(MakeMissingTextureBitmap("x.bmp", true, false, 5, 5).size(), QSize(128, 128));
  EXPECT_EQ(MakeMissingTextureBitmap("x.bmp", false, true, 300, 20).size(), QSize(300, 20));
  QImage Slot;
  EXPECT_TRUE(ReplaceMissedTexture("gone.jpg", &Slot));
  EXPECT_EQ(Slot.size(), QSize(128, 128));
  EXPECT_FALSE(ReplaceMissedTexture("gone.jpg", nullptr));
}

}  // namespace
