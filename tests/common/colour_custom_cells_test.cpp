/*
 * Checks how two groups of 48 custom colours are kept in an ini file and how their cells are
 * placed and drawn. The storage tests write through one QSettings object, let it go out of scope,
 * and read the same file through a second one, so they cover the stored form and not just a cached
 * value. A group is stored as 192 bytes, four for an entry, and a read reports its state beside
 * the entries. The drawing tests compare single pixels of a cell image.
 */
#include "common/colour_custom_cells.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

#include "common/colour_shapes.h"

namespace {

// Builds the expected stored form: little-endian 32-bit values in a buffer of exactly Bytes bytes.
// Values that do not fit are cut off in mid-entry, and room left over stays zero.
QByteArray Entries(std::initializer_list<int32_t> Values, int32_t Bytes) {
  QByteArray Out(Bytes, '\0');
  int32_t I = 0;
  for (int32_t V : Values) {
    for (int32_t K = 0; K < 4 && 4 * I + K < Bytes; ++K) {
      // Shifting the unsigned form keeps negative entries well defined: -1 becomes four 0xFF
      // bytes, and 0x123456 becomes 56 34 12 00.
      Out[4 * I + K] = static_cast<char>((static_cast<uint32_t>(V) >> (8 * K)) & 0xFF);
    }
    ++I;
  }
  return Out;
}

TEST(CustomColourValues, ReadAsStoredOrRefused) {
  struct TCase {
    const char* Name;
    std::function<void(QSettings&)> Write;
    TCustomRead State;
    std::vector<int32_t> Head;  // the first entries read
    size_t Count;
  };
  const TCase Cases[] = {
      {"exact",
       [](QSettings& S) {
         S.setValue("Gen", Entries({0x123456, -1, 0xFF}, 192));
       },
       TCustomRead::Read,
       {0x123456, -1, 0xFF},
       48},
      // Only whole entries count; the rest of the group stays empty.
      {"short",
       [](QSettings& S) {
         // Ten bytes hold two entries and half of the third, so the 7 is dropped and the count is
         // 2.
         S.setValue("Gen", Entries({0x0000FF, 0x00FF00, 7}, 10));
       },
       TCustomRead::Read,
       {0x0000FF, 0x00FF00},
       2},
      {"long",
       [](QSettings& S) { S.setValue("Gen", QByteArray(196, '\x01')); },
       TCustomRead::Invalid,
       {},
       0},
      {"text",
       [](QSettings& S) { S.setValue("Gen", QStringLiteral("FF00FF")); },
       TCustomRead::Invalid,
       {},
       0},
      {"number", [](QSettings& S) { S.setValue("Gen", 42); }, TCustomRead::Invalid, {}, 0},
      {"none", [](QSettings&) {}, TCustomRead::Missing, {}, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    QTemporaryDir Dir;
    const QString File = Dir.filePath("colours.ini");
    {
      // The inner scope matters: the QSettings destructor writes pending changes to disk, and the
      // reader below depends on that.
      QSettings Writer(File, QSettings::IniFormat);
      C.Write(Writer);
    }
    // Read back from the file, as the next run does.
    const QSettings Reader(File, QSettings::IniFormat);
    const TCustomColoursValue Value = ReadCustomColours(Reader, "Gen");
    EXPECT_EQ(Value.State, C.State);
    // This has to be an ASSERT, because the loop below indexes Entries and would run past the end
    // of a shorter result.
    ASSERT_EQ(Value.Entries.size(), C.Count);
    for (size_t I = 0; I < C.Head.size(); ++I) EXPECT_EQ(Value.Entries[I], C.Head[I]) << I;
  }
}

TEST(CustomColourValues, WrittenAs192BytesEachUnderTheTwoNames) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath("colours.ini");
  TCustomColours General{}, Specific{};
  General.fill(kEmptyCell);
  Specific.fill(kEmptyCell);
  General[0] = 0x00FF8000;
  Specific[47] = 0x00000001;
  {
    QSettings Writer(File, QSettings::IniFormat);
    WriteCustomColours(Writer, "vexmo3d", General, Specific);
  }
  const QSettings Reader(File, QSettings::IniFormat);
  // The first entry is stored as 00 80 FF 00, and the other 47 empty cells give 47 x 4 = 188 bytes
  // of 0xFF.
  EXPECT_EQ(Reader.value("Gen").toByteArray(), Entries({0x00FF8000}, 4) + QByteArray(188, '\xFF'));
  const TCustomColoursValue Own = ReadCustomColours(Reader, "vexmo3d");
  ASSERT_EQ(Own.State, TCustomRead::Read);
  EXPECT_EQ(Own.Entries, std::vector<int32_t>(Specific.begin(), Specific.end()));
}

TEST(CustomColourValues, SettingsFollowTheHomeFolder) {
  QTemporaryDir Home;
  qputenv("VEXMO3D_HOME", Home.path().toLocal8Bit());
  EXPECT_EQ(OpenCustomColourSettings()->fileName(), Home.filePath("Brimvane/DizarEdizavi.ini"));
  // The variable belongs to the whole process, so it is removed again, both for the default path
  // checked next and for later tests.
  qunsetenv("VEXMO3D_HOME");
  EXPECT_TRUE(OpenCustomColourSettings()->fileName().endsWith("/Brimvane/DizarEdizavi.ini"));
}

TEST(CustomColourCells, DrawnWithBevelAndSelectionFrame) {
  const QRgb Face = qRgb(0xF0, 0xF0, 0xF0), Fill = qRgb(10, 200, 30);
  QImage Cell(kCellWidth, kCellHeight, QImage::Format_RGB32);
  const int32_t W = kCellWidth, H = kCellHeight;
  struct TPixel {
    int32_t X, Y;
    QRgb Colour;
  };
  const TPixel Pixels[] = {{1, 5, qRgb(0x80, 0x80, 0x80)},
                           {W - 2, 5, qRgb(0xFF, 0xFF, 0xFF)},
                           {W - 3, 5, qRgb(0xC8, 0xD0, 0xD4)},
                           {2, 5, qRgb(0x40, 0x40, 0x40)},
                           {3, 3, Fill},
                           {W - 4, H - 4, Fill},
                           {W - 3, H - 3, qRgb(0xC8, 0xD0, 0xD4)}};
  // The same image is drawn over twice. The bevel and fill must be equal in both states, with just
  // the outermost frame changing from the face colour to black.
  for (bool Selected : {false, true}) {
    DrawCustomCell(Cell, Fill, Selected, Face);
    for (const auto& P : Pixels) EXPECT_EQ(Cell.pixel(P.X, P.Y), P.Colour) << P.X << "," << P.Y;
    const QRgb Frame = Selected ? qRgb(0, 0, 0) : Face;
    EXPECT_EQ(Cell.pixel(0, 0), Frame);
    EXPECT_EQ(Cell.pixel(W - 1, H - 1), Frame);
  }
}

TEST(CustomColourCells, PlacedInFourRowsOfTwelve) {
  // Entries 11 and 23 share the last column of their rows, yet the lower one sits one pixel
  // further right; entries 6 and 18 show the same shift.
  EXPECT_EQ(CustomCellPlace(TCellGroup::Fixed, 11).X, 319);
  EXPECT_EQ(CustomCellPlace(TCellGroup::Fixed, 23).X, 320);
  EXPECT_EQ(CustomCellPlace(TCellGroup::General, 6).X, 177);
  EXPECT_EQ(CustomCellPlace(TCellGroup::Specific, 18).X, 178);
  EXPECT_EQ(CustomCellPlace(TCellGroup::General, 47).Y, 96);
  EXPECT_EQ(kFixedPalette[4], 0x0000FF);  // red
  EXPECT_EQ(kFixedPalette[36], kFixedPalette[37]);
}

}  // namespace
