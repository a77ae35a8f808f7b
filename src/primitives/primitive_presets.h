#pragma once

// Primitive presets: a built-in primitive type with its placement and all its parameter values
// under a name. The list lives in "primitives.bin" between runs and travels through the
// clipboard as text blocks beginning with "[item]".
//
// File: the 16 characters "PrimitiveOption2", an Int32 count N, then N records of 306 bytes
// (older files: "PrimitiveOption1" and records of 270 bytes with 8 values of each kind). A record
// is a short string of 128 characters (name), one of 32 (type name), position, scale and the
// rotation angles in degrees (3 Singles each), 12 check bytes, 12 Singles and 12 Int32.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector_types.h"

class TBinaryReader;
class TBinaryWriter;
class TEditorHost;

struct TPrimOptions {
  std::string Name;       // up to kPresetNameMax characters
  std::string Primitive;  // the type's name in the parameter table, up to kPresetTypeNameMax
  TAffineVector Position{0, 0, 0};
  TAffineVector Scale{1, 1, 1};
  TAffineVector Rotation{0, 0, 0};  // the rotation editor's three angles in whole degrees
  std::array<bool, 12> Checks{};
  std::array<float, 12> Floats{};
  std::array<int32_t, 12> Ints{};
};
using TPrimPresets = std::vector<TPrimOptions>;

inline constexpr std::size_t kPresetNameMax = 128;
inline constexpr std::size_t kPresetTypeNameMax = 32;
inline constexpr int64_t kPresetRecordSize = 306;
inline constexpr int64_t kPresetRecordSizeV1 = 270;
inline constexpr int64_t kPresetsHeaderSize = 20;
inline constexpr std::string_view kPresetsMagic = "PrimitiveOption2";
inline constexpr std::string_view kPresetsMagicV1 = "PrimitiveOption1";
inline constexpr std::string_view kPresetsFileName = "primitives.bin";
// A clipboard text is read only up to these bounds; beyond them the paste is refused whole.
inline constexpr std::size_t kMaxPresetsTextBytes = 1 << 20;
inline constexpr int32_t kMaxPastedPresets = 1000;

// ---- File ----

// Reads a whole presets file (either version). Throws EReadError for another magic, a count
// beyond the bytes present, a name length beyond its field or a cut record. A number that is
// not finite takes the value the text form gives a missing one.
TPrimPresets ReadPrimitivePresets(TBinaryReader& Reader);
void WritePrimitivePresets(TBinaryWriter& Writer, const TPrimPresets& Presets);
// The file into Presets; on any failure Presets stays as it was and Error (when given) says why.
bool LoadPrimitivePresets(const std::string& FileName, TPrimPresets& Presets,
                          std::string* Error = nullptr);
// Replaces the file only when everything was written; false, with Error, otherwise.
bool SavePrimitivePresets(const std::string& FileName, const TPrimPresets& Presets,
                          std::string* Error = nullptr);

// ---- List ----

// Index of the first preset named exactly Name; -1 when none.
int32_t FindPresetByName(std::string_view Name, const TPrimPresets& Presets);
// Inserts a default slot at Index limited to 0..new count - 1; that index.
int32_t InsertPreset(int32_t Index, TPrimPresets& Presets);
bool DeletePreset(int32_t Index, TPrimPresets& Presets);
// Swap Index with Index + 1 / Index - 1; false when one of them is outside the list.
bool MovePresetDown(int32_t Index, TPrimPresets& Presets);
bool MovePresetUp(int32_t Index, TPrimPresets& Presets);
// Base followed by the first number n = 1, 2, ... that no preset is named (Base shortened
// when the name would not fit its field).
std::string FreePresetName(std::string_view Base, const TPrimPresets& Presets);
// The list's item text: the name, a blank and the type name.
std::string PresetCaption(const TPrimOptions& Preset);

// ---- Text form ----

// "Name=", "Primitive=", "Position=", "Scale=", "Rotation=", "CheckBox=", "Integer=" and
// "Single=" lines, each ended by CR LF.
std::string PresetToText(const TPrimOptions& Preset);
// "[item]" and the text form of each preset from Start, at most Count of them; empty when the
// list is empty or Start lies outside it.
std::string PresetsToText(const TPrimPresets& Presets, int32_t Start, int32_t Count);
// Parses the blocks of Text into presets inserted after InsertAfter (-1: at the front), each
// renamed to its name without trailing digits and the first free number. False, with the list
// unchanged, when InsertAfter is outside -1..count or the text exceeds the bounds above.
// Inserted (when given) receives the number of presets inserted.
bool PresetsFromText(std::string_view Text, TPrimPresets& Presets, int32_t InsertAfter,
                     int32_t* Inserted = nullptr);

// ---- Commands of the presets list (questions through Host) ----

// Asks for a name, proposing LastName without its trailing digits and the first free number,
// and stores Current under it: replacing a preset of that name when the user agrees, else in a
// new slot after ItemIndex. The index of the stored preset; -1 when cancelled.
int32_t AddPresetAsking(TPrimPresets& Presets, std::string& LastName, int32_t ItemIndex,
                        const TPrimOptions& Current, TEditorHost& Host);
// Asks for a new name that no other preset has; true when the name changed.
bool RenamePresetAsking(TPrimPresets& Presets, int32_t Index, TEditorHost& Host);
// Asks before deleting; true when deleted.
bool DeletePresetAsking(TPrimPresets& Presets, int32_t Index, TEditorHost& Host);
// Pastes Text as the list's Ctrl+V does with ItemIndex selected; the index to select after it,
// -1 when nothing was pasted.
int32_t PastePresetsText(TPrimPresets& Presets, int32_t ItemIndex, std::string_view Text);
