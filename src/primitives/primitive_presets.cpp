/*
 * Turns lists of named primitive presets into bytes and text and back, and runs the edits a user
 * makes on such a list. Binary and text input both end in TPrimOptions values that fall back to
 * the same defaults for unusable numbers. The functions keep no state between calls: the list is
 * passed in each time, and insertions go through InsertPreset, whose returned index is the place
 * really used. The commands at the end put their questions to the host first and change the list
 * after the answers.
 */
#include "primitives/primitive_presets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "common/string_toolkit.h"
#include "common/vector_text_forms.h"
#include "engine/binary_stream.h"
#include "engine/vector_geometry.h"
#include "model/editor_host.h"

namespace {

// Fallbacks shared by the file reader and the text parser, equal to the member defaults of
// TPrimOptions, so a bad vector looks the same whichever way it arrived.
const TAffineVector kZero{0, 0, 0};
const TAffineVector kOne{1, 1, 1};

// A value that is not a number counts as unreadable: it takes the text form's default.
void ReplaceNonFinite(TPrimOptions& P) {
  // One bad component replaces the whole vector, while the floats below are replaced one at a
  // time.
  if (!VectorIsFinite(P.Position)) P.Position = kZero;
  if (!VectorIsFinite(P.Scale)) P.Scale = kOne;
  if (!VectorIsFinite(P.Rotation)) P.Rotation = kZero;
  for (float& F : P.Floats)
    if (!std::isfinite(F)) F = 0;
}

std::string Limited(std::string_view S, std::size_t Max) {
  return std::string(S.substr(0, std::min(S.size(), Max)));
}

// A length byte and Width bytes; the length may not exceed Width.
std::string ReadShortString(TBinaryReader& R, int64_t Width) {
  // Taken before the length byte is read, so that the error names the position of that byte.
  const int64_t At = R.AbsolutePosition();
  const uint8_t Length = R.ReadByte();
  if (Length > Width) throw EReadError("String length " + std::to_string(Length) + " too long", At);
  // The full field is consumed whatever the length says, which leaves the reader at the next
  // field. A name of 5 characters in the 128 field takes 129 bytes and returns 5.
  std::string Chars = R.ReadChars(Width);
  Chars.resize(Length);
  return Chars;
}

// Longer strings are cut to Width and shorter ones padded with zeros, so the field always takes
// Width + 1 bytes and the records keep their fixed size. Width must fit the length byte, as 128
// and 32 do.
void WriteShortString(TBinaryWriter& W, std::string_view S, std::size_t Width) {
  const std::size_t Length = std::min(S.size(), Width);
  W.WriteByte(static_cast<uint8_t>(Length));
  W.WriteChars(S.substr(0, Length));
  for (std::size_t I = Length; I < Width; ++I) W.WriteByte(0);
}

TAffineVector ReadVector(TBinaryReader& R) {
  TAffineVector V;
  for (float& C : V) C = R.ReadSingle();
  return V;
}

void WriteVector(TBinaryWriter& W, const TAffineVector& V) {
  for (float C : V) W.WriteSingle(C);
}

// One record with Values checks, floats and integers (12, or 8 in the older files).
TPrimOptions ReadRecord(TBinaryReader& R, std::size_t Values) {
  // The order of the reads is the file layout and must match WritePrimitivePresets. The strings
  // and vectors take 129 + 33 + 36 = 198 bytes and each value index adds 1 + 4 + 4, giving 306 for
  // 12 values and 270 for 8. With 8, slots 8 to 11 keep their defaults of false and 0.
  TPrimOptions P;
  P.Name = ReadShortString(R, kPresetNameMax);
  P.Primitive = ReadShortString(R, kPresetTypeNameMax);
  P.Position = ReadVector(R);
  P.Scale = ReadVector(R);
  P.Rotation = ReadVector(R);
  for (std::size_t K = 0; K < Values; ++K) P.Checks[K] = R.ReadByte() != 0;
  for (std::size_t K = 0; K < Values; ++K) P.Floats[K] = R.ReadSingle();
  for (std::size_t K = 0; K < Values; ++K) P.Ints[K] = R.ReadInt32();
  ReplaceNonFinite(P);
  return P;
}

std::string_view TrimBlanks(std::string_view S) {
  const std::size_t First = S.find_first_not_of(" \t");
  if (First == S.npos) return {};
  const std::size_t Last = S.find_last_not_of(" \t");
  return S.substr(First, Last - First + 1);
}

bool ReadWholeNumber(std::string_view S, int32_t& Value) {
  S = TrimBlanks(S);
  if (!S.empty() && S.front() == '+') S.remove_prefix(1);
  // The number must fill the whole part: "12x" stores 12 in Value but returns false, so callers
  // may not use Value after a failure. Numbers beyond 32 bits fail too.
  const auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), Value);
  return Ec == std::errc() && End == S.data() + S.size() && !S.empty();
}

// Up to 12 parts of a ";" list; Read fills Out[k] from part k and returns false when unreadable.
template <class T, class F>
void ReadList(std::string_view Text, std::array<T, 12>& Out, F Read) {
  std::size_t K = 0;
  while (K < Out.size()) {
    const std::size_t Semi = Text.find(';');
    // A failed Read may have written to its slot already, hence the reset. A bad part costs its
    // own slot alone: "1;x;3" gives 1, 0, 3, and the slots after the last part keep what they
    // held.
    if (!Read(Text.substr(0, Semi), Out[K])) Out[K] = T{};
    ++K;
    if (Semi == Text.npos) break;
    Text.remove_prefix(Semi + 1);
  }
}

void AppendLine(std::string& Text, std::string_view Key, std::string_view Value) {
  Text.append(Key).append("=").append(Value).append("\r\n");
}

// Separators stand between the values and not after the last, so ReadList gets exactly 12 parts
// back.
template <class T, class F>
std::string JoinList(const std::array<T, 12>& Values, F Format) {
  std::string Text;
  for (std::size_t K = 0; K < Values.size(); ++K) {
    if (K > 0) Text += ';';
    Text += Format(Values[K]);
  }
  return Text;
}

// Without a precision argument to_chars writes the fewest digits that still identify the same
// float, so 0.1f becomes "0.1" and not a longer expansion. The buffer has room for any float in
// this form.
std::string ShortestFloat(float V) {
  char Buffer[32];
  const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, V);
  return std::string(Buffer, R.ptr);
}

// The lines are views into Text, as are the blocks built from them, so Text must outlive both.
// Lines may end in LF or CR LF, and a line end at the very end of Text adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view Text) {
  std::vector<std::string_view> Lines;
  while (!Text.empty()) {
    const std::size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    Lines.push_back(Line);
    if (End == Text.npos) break;
    Text.remove_prefix(End + 1);
  }
  return Lines;
}

using TBlock = std::vector<std::string_view>;

// Blocks end after an "[item]" line, the first such line of the text excepted.
std::vector<TBlock> SplitBlocks(std::string_view Text) {
  std::vector<TBlock> Blocks;
  TBlock Block;
  bool FirstItemSeen = false;
  for (std::string_view Line : SplitLines(Text)) {
    Block.push_back(Line);
    // The separator stays as the last line of the block it closes, which does no harm because it
    // has no "=". With "[item]", A, "[item]", B the blocks are "[item]", A, "[item]" and then B.
    // Text without any separator still makes one block.
    if (TrimBlanks(Line) != "[item]") continue;
    if (!FirstItemSeen) {
      FirstItemSeen = true;
      continue;
    }
    Blocks.push_back(std::move(Block));
    Block.clear();
  }
  if (!Block.empty()) Blocks.push_back(std::move(Block));
  return Blocks;
}

// The value of the first line "Key=..." of the block.
bool BlockValue(const TBlock& Block, std::string_view Key, std::string_view& Value) {
  for (std::string_view Line : Block) {
    const std::size_t Eq = Line.find('=');
    // The key must match exactly, blanks and case included. The split is at the first "=", so a
    // value may itself contain that character. Value is left alone when the key is not found.
    if (Eq != Line.npos && Line.substr(0, Eq) == Key) {
      Value = Line.substr(Eq + 1);
      return true;
    }
  }
  return false;
}

TAffineVector BlockVector(const TBlock& Block, std::string_view Key, const TAffineVector& Default) {
  std::string_view Text;
  TAffineVector V;
  if (!BlockValue(Block, Key, Text) || !TryTextToVector(Text, V) || !VectorIsFinite(V))
    return Default;
  return V;
}

TPrimOptions PresetFromBlock(const TBlock& Block) {
  TPrimOptions P;
  std::string_view Value;
  // The fallback name is for a block without the line; "Name=" with nothing after it gives an
  // empty name. The cuts keep both strings within their file fields.
  P.Name = BlockValue(Block, "Name", Value) ? Limited(Value, kPresetNameMax) : "Unknown";
  P.Primitive = BlockValue(Block, "Primitive", Value) ? Limited(Value, kPresetTypeNameMax) : "Box";
  P.Position = BlockVector(Block, "Position", kZero);
  P.Scale = BlockVector(Block, "Scale", kOne);
  P.Rotation = BlockVector(Block, "Rotation", kZero);
  if (BlockValue(Block, "CheckBox", Value))
    ReadList(Value, P.Checks, [](std::string_view S, bool& Out) {
      int32_t N = 0;
      if (!ReadWholeNumber(S, N)) return false;
      // Any number from 1 up counts as checked; 0 and negative numbers do not.
      Out = N >= 1;
      return true;
    });
  if (BlockValue(Block, "Integer", Value)) ReadList(Value, P.Ints, ReadWholeNumber);
  if (BlockValue(Block, "Single", Value))
    ReadList(Value, P.Floats, [](std::string_view S, float& Out) {
      return TryReadNumberPart(TrimBlanks(S), Out) && std::isfinite(Out);
    });
  return P;
}

// Base followed by a number, shortened at the front of the number's room to fit the field.
std::string NumberedName(std::string_view Base, int32_t N) {
  const std::string Number = std::to_string(N);
  // The base gives way, not the number, so that names stay distinct at full length: a base of 128
  // characters with number 12 keeps its first 126 and ends in "12".
  return Limited(Base, kPresetNameMax - Number.size()) + Number;
}

}  // namespace

// ---- File ----

TPrimPresets ReadPrimitivePresets(TBinaryReader& Reader) {
  // Both magics have the same length, so one read serves to tell the versions apart. The version
  // sets the record size for the count check and the number of values per record.
  const std::string Magic = Reader.ReadChars(static_cast<int64_t>(kPresetsMagic.size()));
  int64_t RecordSize = 0;
  std::size_t Values = 12;
  if (Magic == kPresetsMagic) {
    RecordSize = kPresetRecordSize;
  } else if (Magic == kPresetsMagicV1) {
    RecordSize = kPresetRecordSizeV1;
    Values = 8;
  } else {
    throw EReadError("Not a primitive presets file", 0);
  }
  const int32_t Count = Reader.ReadInt32();
  // The count comes from the file, so it is checked against the bytes present before it sizes the
  // reservation below.
  Reader.CheckCount(Count, RecordSize);
  TPrimPresets Presets;
  Presets.reserve(static_cast<std::size_t>(Count));
  for (int32_t I = 0; I < Count; ++I) Presets.push_back(ReadRecord(Reader, Values));
  return Presets;
}

// Output is always in the newer layout, so a list read from an older file grows to 12 values per
// kind when saved. Two presets take 20 + 2 * 306 = 632 bytes.
void WritePrimitivePresets(TBinaryWriter& Writer, const TPrimPresets& Presets) {
  Writer.Reserve(kPresetsHeaderSize + kPresetRecordSize * static_cast<int64_t>(Presets.size()));
  Writer.WriteChars(kPresetsMagic);
  Writer.WriteInt32(static_cast<int32_t>(Presets.size()));
  for (const TPrimOptions& P : Presets) {
    WriteShortString(Writer, P.Name, kPresetNameMax);
    WriteShortString(Writer, P.Primitive, kPresetTypeNameMax);
    WriteVector(Writer, P.Position);
    WriteVector(Writer, P.Scale);
    WriteVector(Writer, P.Rotation);
    for (bool C : P.Checks) Writer.WriteByte(C ? 1 : 0);
    for (float F : P.Floats) Writer.WriteSingle(F);
    for (int32_t N : P.Ints) Writer.WriteInt32(N);
  }
}

bool LoadPrimitivePresets(const std::string& FileName, TPrimPresets& Presets, std::string* Error) {
  try {
    const std::vector<uint8_t> Bytes = ReadFileBytes(FileName);
    TBinaryReader Reader(Bytes);
    // The records are collected in a separate list and assigned once all have been read, so an
    // exception on the way cannot leave Presets half filled.
    Presets = ReadPrimitivePresets(Reader);
    return true;
  } catch (const EStreamError& E) {
    if (Error) *Error = E.what();
    return false;
  }
}

bool SavePrimitivePresets(const std::string& FileName, const TPrimPresets& Presets,
                          std::string* Error) {
  try {
    TBinaryWriter Writer;
    // The whole image is built in memory before the file is touched.
    WritePrimitivePresets(Writer, Presets);
    Writer.SaveToFile(FileName);
    return true;
  } catch (const EStreamError& E) {
    if (Error) *Error = E.what();
    return false;
  }
}

// ---- List ----

int32_t FindPresetByName(std::string_view Name, const TPrimPresets& Presets) {
  for (std::size_t I = 0; I < Presets.size(); ++I)
    if (Presets[I].Name == Name) return static_cast<int32_t>(I);
  return -1;
}

int32_t InsertPreset(int32_t Index, TPrimPresets& Presets) {
  // Index may lie outside the list: anything below 0 inserts at the front and anything above the
  // size appends. Callers must go on with the returned index, not the one they passed.
  const int32_t At = std::clamp(Index, 0, static_cast<int32_t>(Presets.size()));
  Presets.insert(Presets.begin() + At, TPrimOptions{});
  return At;
}

bool DeletePreset(int32_t Index, TPrimPresets& Presets) {
  if (Index < 0 || Index >= static_cast<int32_t>(Presets.size())) return false;
  Presets.erase(Presets.begin() + Index);
  return true;
}

bool MovePresetDown(int32_t Index, TPrimPresets& Presets) {
  // The size is made signed before the subtraction; unsigned, an empty list or one of a single
  // preset would wrap to a huge bound. Here the bounds are -2 and -1, which refuse every index.
  if (Index < 0 || Index > static_cast<int32_t>(Presets.size()) - 2) return false;
  std::swap(Presets[static_cast<std::size_t>(Index)], Presets[static_cast<std::size_t>(Index) + 1]);
  return true;
}

bool MovePresetUp(int32_t Index, TPrimPresets& Presets) {
  // Moving up is the same swap seen from the preset above; index 0 becomes -1 and is refused
  // there.
  return MovePresetDown(Index - 1, Presets);
}

std::string FreePresetName(std::string_view Base, const TPrimPresets& Presets) {
  // The loop ends because the list is finite and can occupy only so many of the numbers tried.
  for (int32_t N = 1;; ++N) {
    std::string Name = NumberedName(Base, N);
    if (FindPresetByName(Name, Presets) < 0) return Name;
  }
}

std::string PresetCaption(const TPrimOptions& Preset) {
  return Preset.Name + " " + Preset.Primitive;
}

// ---- Text form ----

std::string PresetToText(const TPrimOptions& Preset) {
  std::string Text;
  AppendLine(Text, "Name", Preset.Name);
  AppendLine(Text, "Primitive", Preset.Primitive);
  AppendLine(Text, "Position", FormatVector(Preset.Position));
  AppendLine(Text, "Scale", FormatVector(Preset.Scale));
  AppendLine(Text, "Rotation", FormatVector(Preset.Rotation));
  AppendLine(Text, "CheckBox", JoinList(Preset.Checks, [](bool C) { return C ? "1" : "0"; }));
  AppendLine(Text, "Integer", JoinList(Preset.Ints, [](int32_t N) { return std::to_string(N); }));
  AppendLine(Text, "Single", JoinList(Preset.Floats, ShortestFloat));
  return Text;
}

std::string PresetsToText(const TPrimPresets& Presets, int32_t Start, int32_t Count) {
  const int64_t Size = static_cast<int64_t>(Presets.size());
  if (Start < 0 || Start >= Size) return {};
  // Computed in 64 bits so that a large Count, meant as "all the rest", cannot overflow when added
  // to Start. A Count of zero or less gives empty text.
  const int64_t End = std::min<int64_t>(int64_t{Start} + Count, Size);
  std::string Text;
  for (int64_t I = Start; I < End; ++I)
    Text.append("[item]\r\n").append(PresetToText(Presets[static_cast<std::size_t>(I)]));
  return Text;
}

bool PresetsFromText(std::string_view Text, TPrimPresets& Presets, int32_t InsertAfter,
                     int32_t* Inserted) {
  if (Inserted) *Inserted = 0;
  // Every refusal comes before the first insertion, which is what keeps the list unchanged when
  // false is returned.
  if (InsertAfter < -1 || InsertAfter > static_cast<int32_t>(Presets.size())) return false;
  if (Text.size() > kMaxPresetsTextBytes) return false;
  const std::vector<TBlock> Blocks = SplitBlocks(Text);
  if (Blocks.size() > static_cast<std::size_t>(kMaxPastedPresets)) return false;

  // Names in use, counted, and per base the lowest number that may still be free: names are
  // only added while pasting, except a pasted name replaced by its numbered form.
  std::unordered_map<std::string, int32_t> Taken;
  // Remembering the number per base saves each pasted block from searching again from 1 and from
  // scanning the list for every candidate.
  std::unordered_map<std::string, int32_t> NextFree;
  for (const TPrimOptions& P : Presets) ++Taken[P.Name];
  int32_t At = InsertAfter;
  for (const TBlock& Block : Blocks) {
    TPrimOptions P = PresetFromBlock(Block);
    // The pasted name counts as taken while its own number is sought. Pasting "Box1" into an empty
    // list therefore finds 1 in use and gives "Box2".
    ++Taken[P.Name];
    const std::string Base = StripTrailingDigits(P.Name);
    int32_t& N = NextFree.try_emplace(Base, 1).first->second;
    std::string Name = NumberedName(Base, N);
    while (Taken.count(Name) != 0) Name = NumberedName(Base, ++N);
    // The pasted name gives way to the numbered one. When no other preset holds it, its number is
    // free again and may be lower than N, so the search for this base restarts at 1; otherwise N
    // would skip it.
    if (--Taken[P.Name] == 0) {
      Taken.erase(P.Name);
      N = 1;
    }
    ++Taken[Name];
    P.Name = std::move(Name);
    // At follows the index really used, so the blocks keep their order in the list even when
    // InsertAfter equals the count and the first insertion is limited to the end.
    At = InsertPreset(At + 1, Presets);
    Presets[static_cast<std::size_t>(At)] = std::move(P);
  }
  if (Inserted) *Inserted = static_cast<int32_t>(Blocks.size());
  return true;
}

// ---- Commands ----

int32_t AddPresetAsking(TPrimPresets& Presets, std::string& LastName, int32_t ItemIndex,
                        const TPrimOptions& Current, TEditorHost& Host) {
  const std::string Proposal = FreePresetName(StripTrailingDigits(LastName), Presets);
  // Stored before the question, so the proposal is remembered even when the user cancels.
  LastName = Proposal;
  std::string Name = Proposal;
  int32_t Replace = -1;
  for (;;) {
    if (!Host.InputQuery("Input name", "Enter a name", Name)) return -1;
    if (Name.empty()) {
      Name = Proposal;
      continue;
    }
    Replace = -1;
    bool AskAgain = false;
    // The search goes on after a yes, so with several presets of this name each is asked about and
    // the last one agreed to is replaced. One no drops the choice and returns to the name input,
    // which still shows the typed name.
    for (std::size_t I = 0; I < Presets.size() && !AskAgain; ++I) {
      if (Presets[I].Name != Name) continue;
      if (Host.ConfirmYesNo("Name '" + Name + "' ia already exist. Replace it?"))
        Replace = static_cast<int32_t>(I);
      else
        AskAgain = true;
    }
    if (!AskAgain) break;
  }
  LastName = Name;
  const int32_t Slot = Replace >= 0 ? Replace : InsertPreset(ItemIndex + 1, Presets);
  TPrimOptions& P = Presets[static_cast<std::size_t>(Slot)];
  // Current is read after the insertion, which can move the presets in memory, so it must not
  // refer to an element of Presets. The name copied from it is overwritten next.
  P = Current;
  P.Name = Limited(Name, kPresetNameMax);
  P.Primitive = Limited(Current.Primitive, kPresetTypeNameMax);
  return Slot;
}

bool RenamePresetAsking(TPrimPresets& Presets, int32_t Index, TEditorHost& Host) {
  if (Index < 0 || Index >= static_cast<int32_t>(Presets.size())) return false;
  // A reference into the list: the assignment at the end renames the preset itself.
  std::string& Old = Presets[static_cast<std::size_t>(Index)].Name;
  std::string Name = Old;
  for (;;) {
    if (!Host.InputQuery("Speedsetting renaming", "Enter a new speedsetting name", Name) ||
        Name == Old)
      return false;
    const int32_t Other = FindPresetByName(Name, Presets);
    // A name held by another preset leads back to the input with the typed text kept, without a
    // message.
    if (Other < 0 || Other == Index) break;
  }
  Old = Limited(Name, kPresetNameMax);
  return true;
}

bool DeletePresetAsking(TPrimPresets& Presets, int32_t Index, TEditorHost& Host) {
  if (Index < 0 || Index >= static_cast<int32_t>(Presets.size())) return false;
  if (!Host.ConfirmYesNo("Delete item '" + Presets[static_cast<std::size_t>(Index)].Name + "' ?"))
    return false;
  return DeletePreset(Index, Presets);
}

int32_t PastePresetsText(TPrimPresets& Presets, int32_t ItemIndex, std::string_view Text) {
  const int32_t Count = static_cast<int32_t>(Presets.size());
  if (ItemIndex < -1 || ItemIndex > Count) return -1;
  // An index one past the end stands for the last preset: with 3 presets, 3 becomes 2 and the
  // first pasted one lands at 3.
  const int32_t After = (Count > 0 && ItemIndex == Count) ? Count - 1 : ItemIndex;
  int32_t Inserted = 0;
  if (!PresetsFromText(Text, Presets, After, &Inserted) || Inserted == 0) return -1;
  // The first pasted preset normally sits at After + 1. In an empty list with ItemIndex 0 that
  // would be 1, so after pasting a single preset the limit brings it back to 0.
  return std::min(After + 1, static_cast<int32_t>(Presets.size()) - 1);
}
