/*
 * Places and draws the cells of the colour dialog and keeps the custom colours in an INI file.
 * Colours travel as 32-bit references, which are packed into one byte array per value on writing
 * and rebuilt from it on reading. Reading tells a missing value from an invalid one, so the caller
 * can treat the two differently.
 */
#include "common/colour_custom_cells.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "common/colour_shapes.h"

namespace {

constexpr int32_t Ref(uint32_t RGB) {
  // Swaps the outer bytes: 0xFF8000 becomes 0x0080FF, with red in the low byte.
  return static_cast<int32_t>(((RGB >> 16) & 0xFF) | (RGB & 0xFF00) | ((RGB & 0xFF) << 16));
}

constexpr std::array<int32_t, 12> kCellX{8, 36, 64, 93, 121, 149, 178, 206, 234, 263, 291, 320};
constexpr std::array<int32_t, 4> kCellY{16, 42, 69, 96};

QByteArray Pack(const TCustomColours& Entries) {
  QByteArray Bytes(kCustomValueBytes, '\0');
  for (int32_t I = 0; I < kCellsPerGroup; ++I) {
    const auto V = static_cast<uint32_t>(Entries[I]);
    // The low byte goes first whatever the machine's byte order, matching the shifts in
    // ReadCustomColours.
    for (int32_t K = 0; K < 4; ++K) Bytes[4 * I + K] = static_cast<char>((V >> (8 * K)) & 0xFF);
  }
  return Bytes;
}

}  // namespace

// Written red, green, blue as the palette is usually read; stored as colour references.
const TCustomColours kFixedPalette{
    Ref(0x000000), Ref(0x400000), Ref(0x800000), Ref(0x804040), Ref(0xFF0000), Ref(0xFF8080),
    Ref(0x808000), Ref(0x804000), Ref(0xFF8000), Ref(0xFF8040), Ref(0xFFFF00), Ref(0xFFFF80),
    Ref(0x808040), Ref(0x004000), Ref(0x008000), Ref(0x00FF00), Ref(0x80FF00), Ref(0x80FF80),
    Ref(0x808080), Ref(0x004040), Ref(0x008040), Ref(0x008080), Ref(0x00FF40), Ref(0x00FF80),
    Ref(0x408080), Ref(0x000080), Ref(0x0000FF), Ref(0x004080), Ref(0x00FFFF), Ref(0x80FFFF),
    Ref(0xC0C0C0), Ref(0x000040), Ref(0x0000A0), Ref(0x8080FF), Ref(0x0080C0), Ref(0x0080FF),
    Ref(0x400040), Ref(0x400040), Ref(0x800080), Ref(0x800040), Ref(0x8080C0), Ref(0xFF80C0),
    Ref(0xFFFFFF), Ref(0x400080), Ref(0x8000FF), Ref(0xFF0080), Ref(0xFF00FF), Ref(0xFF80FF)};

TCellPlace CustomCellPlace(TCellGroup Group, int32_t Index) {
  // Index must lie in 0..47, as both tables are read unchecked. Index 30 is row 2, column 6, at X
  // 178 and Y 69.
  const int32_t Row = Index / 12, Column = Index % 12;
  TCellPlace Place{kCellX[Column], kCellY[Row]};
  // The first rows were laid out by hand a pixel off.
  if (Row == 0 && Group == TCellGroup::Fixed && Column == 11) Place.X = 319;
  if (Row == 0 && Group != TCellGroup::Fixed && Column == 6) Place.X = 177;
  return Place;
}

void DrawCustomCell(QImage& Picture, QRgb Fill, bool Selected, QRgb Face) {
  const int32_t W = Picture.width(), H = Picture.height();
  // Each rectangle lies within the one before and paints over it, so the order of the calls forms
  // the bevel. Selection changes only the outermost colour.
  DrawFilledRect(Picture, {0, 0, W, H}, Selected ? qRgb(0, 0, 0) : Face, Face);
  DrawFilledRect(Picture, {1, 1, W - 1, H - 1}, qRgb(0xFF, 0xFF, 0xFF), Face);
  DrawFilledRect(Picture, {1, 1, W - 2, H - 2}, qRgb(0x80, 0x80, 0x80), Face);
  DrawFilledRect(Picture, {2, 2, W - 2, H - 2}, qRgb(0xC8, 0xD0, 0xD4), Face);
  DrawFilledRect(Picture, {2, 2, W - 3, H - 3}, qRgb(0x40, 0x40, 0x40), Face);
  DrawFilledRect(Picture, {3, 3, W - 3, H - 3}, Fill, Fill);
}

std::unique_ptr<QSettings> OpenCustomColourSettings() {
  // A home folder set in the environment takes precedence over the user's own settings location.
  // Both branches use the INI format.
  const QString Home = qEnvironmentVariable("VEXMO3D_HOME");
  if (!Home.isEmpty()) {
    return std::make_unique<QSettings>(
        QDir(Home).absoluteFilePath(QStringLiteral("Brimvane/DizarEdizavi.ini")),
        QSettings::IniFormat);
  }
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Brimvane"), QStringLiteral("DizarEdizavi"));
}

QString SpecificColoursValueName() {
  // The key is the executable's file name, so programs with different names keep separate colours,
  // and a renamed one starts without any. The application object must exist by then.
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

TCustomColoursValue ReadCustomColours(const QSettings& Settings, const QString& Name) {
  const QVariant Value = Settings.value(Name);
  if (!Value.isValid()) return {};
  if (Value.typeId() != QMetaType::QByteArray) return {TCustomRead::Invalid, {}};
  const QByteArray Bytes = Value.toByteArray();
  if (Bytes.size() > kCustomValueBytes) return {TCustomRead::Invalid, {}};
  // A shorter value is accepted and gives fewer entries; spare bytes are dropped, so 10 bytes
  // yield 2 colours.
  std::vector<int32_t> Entries(static_cast<size_t>(Bytes.size() / 4));
  for (size_t I = 0; I < Entries.size(); ++I) {
    uint32_t V = 0;
    for (int32_t K = 0; K < 4; ++K) {
      // The step through uint8_t prevents sign extension, which would fill the higher bytes with
      // ones for bytes from 0x80 up.
      V |= static_cast<uint32_t>(static_cast<uint8_t>(Bytes[static_cast<qsizetype>(4 * I) + K]))
           << (8 * K);
    }
    Entries[I] = static_cast<int32_t>(V);
  }
  return {TCustomRead::Read, std::move(Entries)};
}

void WriteCustomColours(QSettings& Settings, const QString& SpecificName,
                        const TCustomColours& General, const TCustomColours& Specific) {
  // Read-only settings are skipped silently; the caller gets no sign of it.
  if (!Settings.isWritable()) return;
  Settings.setValue(QLatin1String(kGeneralColoursValue), Pack(General));
  Settings.setValue(SpecificName, Pack(Specific));
  // Writes the file now instead of leaving it to the event loop or the destructor.
  Settings.sync();
}
