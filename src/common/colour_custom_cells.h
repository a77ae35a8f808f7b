#pragma once

// The colour picker's custom colours page without its widgets: the fixed palette, where the
// cells stand, how a cell is drawn, and the two groups of custom colours kept between runs.
//
// The custom colours are two values of 192 bytes each (48 signed 32-bit little-endian colour
// references, -1 for an empty cell) in an INI settings file shared by every program that uses
// this picker: "Gen" for the general group and one named after the program's executable for the
// program's own group.

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QSettings;

constexpr int32_t kCellsPerGroup = 48;
constexpr int32_t kCellWidth = 22;
constexpr int32_t kCellHeight = 19;
constexpr int32_t kCustomValueBytes = 4 * kCellsPerGroup;
constexpr int32_t kEmptyCell = -1;

using TCustomColours = std::array<int32_t, kCellsPerGroup>;

// The fixed palette as colour references, row by row.
extern const TCustomColours kFixedPalette;

enum class TCellGroup : uint8_t { Fixed, General, Specific };

// A cell's top-left corner within its group box; Index 0..47, row by row.
struct TCellPlace {
  int32_t X = 0, Y = 0;
};
TCellPlace CustomCellPlace(TCellGroup Group, int32_t Index);

// Draws a cell of Picture's size: the button-face frame (black when selected), the bevel and the
// fill colour inside.
void DrawCustomCell(QImage& Picture, QRgb Fill, bool Selected, QRgb Face);

// The settings file: <$VEXMO3D_HOME>/Brimvane/DizarEdizavi.ini when that variable is set, else
// the user's configuration place for organisation "Brimvane", application "DizarEdizavi".
std::unique_ptr<QSettings> OpenCustomColourSettings();
// The value of the program's own group: the executable's file name.
QString SpecificColoursValueName();

// The value of the general group.
inline constexpr char kGeneralColoursValue[] = "Gen";

// One value as read: Missing, Read with the entries it holds (a value shorter than 192 bytes
// holds only its whole entries), or Invalid for a value longer than 192 bytes or one that is not
// raw bytes.
enum class TCustomRead : uint8_t { Missing, Read, Invalid };
struct TCustomColoursValue {
  TCustomRead State = TCustomRead::Missing;
  std::vector<int32_t> Entries;
};
TCustomColoursValue ReadCustomColours(const QSettings& Settings, const QString& Name);
// Writes both groups; nothing when the settings cannot be written.
void WriteCustomColours(QSettings& Settings, const QString& SpecificName,
                        const TCustomColours& General, const TCustomColours& Specific);
