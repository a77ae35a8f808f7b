// Screenshot and render names, the free-name rule, the model picture's square and the refusal of
// renders that cannot be held.
#include "app/screenshots.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

// The base name loses its folder and only its last suffix, so "a.b.obj" keeps "a.b". Where nothing
// remains, as with an empty name or ".vxm", "scr" stands in.
TEST(ScreenshotNames, FromTheModelFileName) {
  const struct {
    const char* Model;
    const char* Ext;
    const char* Name;
  } Cases[] = {
      {"", ".bmp", "scr.bmp"},
      {"robot.vxm", ".bmp", "robot.bmp"},
      {"robot.vxm", ".jpg", "robot.jpg"},
      {"a.b.obj", ".bmp", "a.b.bmp"},
      {"noext", ".bmp", "noext.bmp"},
      {".vxm", ".bmp", "scr.bmp"},
      {"dir/x.vxm", ".bmp", "x.bmp"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ScreenshotFileName(C.Model, C.Ext), C.Name) << C.Model;
}

TEST(ScreenshotNames, NeverNameAnExistingFile) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QStringList Expected{"scr.bmp", "scr[001].bmp", "scr[002].bmp"};
  // Each pass must leave a file behind: opening it for writing creates it, so the next call finds
  // that name taken and moves on to the next number. Without that, every pass would get "scr.bmp"
  // again.
  for (const QString& Name : Expected) {
    const QString Path = FreeScreenshotPath(Dir.path(), "scr.bmp");
    EXPECT_EQ(QFileInfo(Path).fileName(), Name);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  }
}

// The side is the shorter of the two lengths, and the offset is half of what is left over, rounded
// down: 483 x 480 leaves 3, so X is 1; 1 x 5 leaves 4, so Y is 2.
TEST(ModelPicture, CentreSquareOfTheViewport) {
  const struct {
    int W, H;
    QRect Square;
  } Cases[] = {
      {640, 480, {80, 0, 480, 480}}, {481, 480, {0, 0, 480, 480}}, {483, 480, {1, 0, 480, 480}},
      {480, 640, {0, 80, 480, 480}}, {300, 300, {0, 0, 300, 300}}, {1, 5, {0, 2, 1, 1}},
  };
  for (const auto& C : Cases) EXPECT_EQ(CentreSquare(C.W, C.H), C.Square) << C.W << "x" << C.H;
}

TEST(ModelPicture, TakenFromTheCentreAs100By100) {
  // A 640 x 480 image: red outside the central 480 x 480 square, green inside.
  QImage Image(640, 480, QImage::Format_RGB888);
  Image.fill(Qt::red);
  // Columns 80 to 559 are the central square: (640 - 480) / 2 = 80 and 80 + 480 = 560.
  for (int Y = 0; Y < 480; ++Y)
    for (int X = 80; X < 560; ++X) Image.setPixelColor(X, Y, Qt::green);
  const QImage Picture = ModelPictureFromScreenshot(Image);
  ASSERT_EQ(Picture.size(), QSize(100, 100));
  EXPECT_EQ(Picture.format(), QImage::Format_RGB888);
  // Corners are sampled because a square cut off centre would bring red in there first. The colour
  // bounds are loose since scaling may blend neighbouring pixels.
  for (const QPoint P : {QPoint(0, 0), QPoint(99, 99), QPoint(50, 50), QPoint(0, 99)}) {
    const QColor C = Picture.pixelColor(P);
    EXPECT_LT(C.red(), 30) << P.x() << "," << P.y();
    EXPECT_GT(C.green(), 200) << P.x() << "," << P.y();
  }
  EXPECT_TRUE(ModelPictureFromScreenshot(QImage()).isNull());
}

TEST(RenderSize, RefusedBeyondTheLimitsOrTheMemory) {
  constexpr uint64_t GiB = 1ull << 30;
  const struct {
    int W, H;
    float Scale;
    uint64_t Free;
    bool Refused;
  } Cases[] = {
      {1024, 768, 6.25f, 4 * GiB, false},  // 6400 x 4800: 88 MiB
      {1024, 768, 6.25f, 80ull << 20, true},
      {1024, 768, 1000000, 1ull << 62, true},  // what used to end the program
      {1024, 768, 64, 1ull << 62, true},       // 65536 wide
      {1000, 768, 65.5f, 1ull << 62, false},   // 65500 wide
      {1024, 768, 0.0001f, 4 * GiB, true},     // nothing left to draw
  };
  // With 1ull << 62 bytes free, memory cannot be the reason for a refusal, so those rows test the
  // size alone: a width of 65500 passes, 65536 does not. The first two rows share one size, 6400 *
  // 4800 * 3 = 92160000 bytes, which fits in 4 GiB but not in 80 MiB.
  for (const auto& C : Cases) {
    const QSize Size = RenderedSize(C.W, C.H, C.Scale);
    EXPECT_EQ(RenderSizeRefusal(Size, C.Free).has_value(), C.Refused) << C.W << " x" << C.Scale;
  }
  EXPECT_EQ(RenderedSize(1024, 768, 3.125f), QSize(3200, 2400));
}

TEST(RenderedPicture, WrittenAsBmpOrJpeg) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  QImage Picture(64, 48, QImage::Format_RGB888);
  Picture.fill(QColor(10, 200, 30));
  const struct {
    const char* Name;
    bool Jpeg;
    int Quality;
    QByteArray Format;
  } Cases[] = {
      {"a.bmp", false, 80, "bmp"}, {"b.jpg", true, 80, "jpeg"}, {"c.jpg", true, 100, "jpeg"}};
  for (const auto& C : Cases) {
    const QString Path = QDir(Dir.path()).filePath(C.Name);
    // Starts as true so that false afterwards can only come from the call.
    bool Failed = true;
    QString Error;
    ASSERT_TRUE(SaveRenderedPicture(Picture, Path, C.Jpeg, C.Quality, &Failed, Error)) << C.Name;
    EXPECT_FALSE(Failed);
    QImageReader Reader(Path);
    EXPECT_EQ(Reader.format(), C.Format) << C.Name;
    EXPECT_EQ(Reader.size(), Picture.size()) << C.Name;
  }
  QString Error;
  // The folder "missing" does not exist, so the write fails. The failure flag is optional: with a
  // null pointer the result and the error text still tell.
  EXPECT_FALSE(
      SaveRenderedPicture(Picture, Dir.path() + "/missing/x.bmp", false, 80, nullptr, Error));
  EXPECT_FALSE(Error.isEmpty());
}

TEST(ScreenshotStatus, TextIsLocaleFree) {
  EXPECT_EQ(ScreenshotStatusText(640, 480, 12.34, "Copied to clipboard"),
            "Render to bitmap 640x480 - 12.3 ms  Copied to clipboard");
}

}  // namespace
