/*
 * Tests how lists of primitive presets are written and read as binary records, exchanged as
 * key=value text, edited by index and changed through host dialogs. The binary tests build presets
 * with Sample, turn them into bytes in memory, probe or damage those bytes at fixed offsets and
 * read them back. The text tests compare exact strings and the list that a paste leaves, including
 * the numbered names it hands out. The command tests queue answers in a TFakeHost and then check
 * what it was asked. Each test builds its own list, so no state passes between tests, but the
 * steps inside one test often build on each other.
 */
#include "primitives/primitive_presets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "../fake_host.h"
#include "engine/binary_stream.h"

namespace {

// Gives the vectors and arrays differing values, so that a field taken from the wrong offset shows
// up as a mismatch.
TPrimOptions Sample(const std::string& Name, const std::string& Type) {
  TPrimOptions P;
  P.Name = Name;
  P.Primitive = Type;
  P.Position = {1.5f, -2, 3};
  P.Scale = {2, 4, 6};
  P.Rotation = {90, 0, -45};
  for (std::size_t K = 0; K < 12; ++K) {
    P.Checks[K] = K % 3 == 0;
    // Multiples of 0.25 are exact in binary, so they survive bytes and text unchanged and can be
    // compared with ==. K = 11 gives 2.75 - 1 = 1.75.
    P.Floats[K] = 0.25f * static_cast<float>(K) - 1;
    // The cast comes before the subtraction to keep it signed: K = 0 must give -5, not a wrapped
    // unsigned value. K = 11 gives 121 - 5 = 116.
    P.Ints[K] = static_cast<int32_t>(K * K) - 5;
  }
  return P;
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs. Floats are compared
// exactly, which means a NaN on either side fails.
void ExpectSame(const TPrimOptions& A, const TPrimOptions& B) {
  EXPECT_EQ(A.Name, B.Name);
  EXPECT_EQ(A.Primitive, B.Primitive);
  EXPECT_EQ(A.Position, B.Position);
  EXPECT_EQ(A.Scale, B.Scale);
  EXPECT_EQ(A.Rotation, B.Rotation);
  EXPECT_EQ(A.Checks, B.Checks);
  EXPECT_EQ(A.Floats, B.Floats);
  EXPECT_EQ(A.Ints, B.Ints);
}

std::vector<uint8_t> Bytes(const TPrimPresets& Presets) {
  TBinaryWriter W;
  WritePrimitivePresets(W, Presets);
  return W.Take();
}

// Copies the bytes out instead of casting the pointer, which would break the aliasing rules.
// Nothing checks the range: Offset + sizeof(T) must lie within B.
template <class T>
T At(const std::vector<uint8_t>& B, std::size_t Offset) {
  T V;
  std::memcpy(&V, B.data() + Offset, sizeof V);
  return V;
}

// Overwrites in place and never grows B, so the same range rule holds as for At.
template <class T>
void Put(std::vector<uint8_t>& B, std::size_t Offset, T V) {
  std::memcpy(B.data() + Offset, &V, sizeof V);
}

// Lets EReadError pass through to the caller, which the tests of damaged files rely on.
TPrimPresets Read(const std::vector<uint8_t>& B) {
  TBinaryReader R(B);
  return ReadPrimitivePresets(R);
}

// A "PrimitiveOption1" file: 270-byte records with 8 checks, floats and integers.
std::vector<uint8_t> Version1File(const TPrimOptions& P) {
  TBinaryWriter W;
  W.WriteChars("PrimitiveOption1");
  W.WriteInt32(1);
  // A length byte followed by a field of fixed Width, so a name takes 1 + 128 bytes. The filler is
  // 'x' rather than zero so that a reader that ignored the length byte would return a wrong name.
  auto Short = [&](const std::string& S, std::size_t Width) {
    W.WriteByte(static_cast<uint8_t>(S.size()));
    W.WriteChars(S);
    for (std::size_t I = S.size(); I < Width; ++I) W.WriteByte('x');  // not significant
  };
  Short(P.Name, 128);
  Short(P.Primitive, 32);
  for (const TAffineVector* V : {&P.Position, &P.Scale, &P.Rotation})
    for (float C : *V) W.WriteSingle(C);
  // Only the first 8 of the 12 values of each kind go out: 129 + 33 + 36 + 8 + 32 + 32 = 270
  // bytes.
  for (std::size_t K = 0; K < 8; ++K) W.WriteByte(P.Checks[K] ? 1 : 0);
  for (std::size_t K = 0; K < 8; ++K) W.WriteSingle(P.Floats[K]);
  for (std::size_t K = 0; K < 8; ++K) W.WriteInt32(P.Ints[K]);
  return W.Take();
}

}  // namespace

TEST(PrimitivePresetsFile, WritesTheRecordLayoutFieldByField) {
  const TPrimPresets Presets = {Sample("Bolt", "Nut (hardware)"), Sample("Rail", "L-Beam")};
  const std::vector<uint8_t> B = Bytes(Presets);
  // 16 bytes of magic and a 4-byte count, then per record 129 + 33 for the names, 36 for the
  // vectors, 12 for the checks and 48 each for floats and integers, 306 in all. This has to be an
  // ASSERT because the lines below index into B.
  ASSERT_EQ(B.size(), 20u + 306u * 2);
  EXPECT_EQ(std::string(B.begin(), B.begin() + 16), "PrimitiveOption2");
  EXPECT_EQ(At<int32_t>(B, 16), 2);
  // Probing the second record also proves the record stride, which the first one could not show.
  const std::size_t R = 20 + 306;  // the second record
  EXPECT_EQ(B[R], 4);
  EXPECT_EQ(std::string(B.begin() + R + 1, B.begin() + R + 5), "Rail");
  EXPECT_EQ(B[R + 129], 6);
  EXPECT_EQ(std::string(B.begin() + R + 130, B.begin() + R + 136), "L-Beam");
  // The vectors start at 162 = 129 + 33 and take 12 bytes each, so scale starts at 174 and
  // rotation at 186; adding 8 reaches the third component.
  EXPECT_EQ(At<float>(B, R + 162), 1.5f);
  EXPECT_EQ(At<float>(B, R + 174 + 8), 6.0f);
  EXPECT_EQ(At<float>(B, R + 186 + 8), -45.0f);
  EXPECT_EQ(B[R + 198], 1);
  EXPECT_EQ(B[R + 199], 0);
  // The last of the 12 floats sits at 210 + 44 = 254 and ends at 258, where the integers begin.
  EXPECT_EQ(At<float>(B, R + 210 + 4 * 11), 1.75f);
  EXPECT_EQ(At<int32_t>(B, R + 258 + 4 * 11), 116);
  const TPrimPresets Back = Read(B);
  ASSERT_EQ(Back.size(), 2u);
  ExpectSame(Back[0], Presets[0]);
  ExpectSame(Back[1], Presets[1]);
  EXPECT_EQ(Bytes({}).size(), 20u);
  EXPECT_EQ(At<int32_t>(Bytes({}), 16), 0);
}

TEST(PrimitivePresetsFile, ReadsTheOlderRecordWithEightValuesOfEachKind) {
  const TPrimOptions P = Sample("Old", "Cylinder");
  const TPrimPresets Back = Read(Version1File(P));
  ASSERT_EQ(Back.size(), 1u);
  TPrimOptions Expected = P;
  // The older record has no values 8 to 11, so they must come back as false and zero.
  for (std::size_t K = 8; K < 12; ++K) {
    Expected.Checks[K] = false;
    Expected.Floats[K] = 0;
    Expected.Ints[K] = 0;
  }
  ExpectSame(Back[0], Expected);
}

TEST(PrimitivePresetsFile, RefusesCutAndHostileFiles) {
  const std::vector<uint8_t> Good = Bytes({Sample("A", "Box"), Sample("B", "Box")});
  struct TCase {
    const char* What;
    std::function<void(std::vector<uint8_t>&)> Spoil;
  };
  // Each entry damages one thing in a file of two records. Offset 16 holds the count, 20 the first
  // record's name length, 20 + 129 its type name length and 20 + 306 the second record's name
  // length. The limits are 128 and 32, so 129 and 33 are the smallest lengths to be refused.
  const std::vector<TCase> Cases = {
      {"another magic", [](auto& B) { B[15] = '3'; }},
      {"header cut", [](auto& B) { B.resize(18); }},
      {"last record cut", [](auto& B) { B.pop_back(); }},
      {"count beyond the bytes", [](auto& B) { Put<int32_t>(B, 16, 3); }},
      {"huge count", [](auto& B) { Put<int32_t>(B, 16, std::numeric_limits<int32_t>::max()); }},
      {"negative count", [](auto& B) { Put<int32_t>(B, 16, -1); }},
      {"name length 255", [](auto& B) { B[20 + 306] = 255; }},
      {"name length 129", [](auto& B) { B[20] = 129; }},
      {"type name length 33", [](auto& B) { B[20 + 129] = 33; }},
  };
  for (const TCase& C : Cases) {
    // A fresh copy per case keeps one kind of damage from hiding another.
    std::vector<uint8_t> B = Good;
    C.Spoil(B);
    EXPECT_THROW(Read(B), EReadError) << C.What;
  }
  // The longest names that fit their fields read.
  TPrimPresets Long = {Sample(std::string(128, 'n'), std::string(32, 't'))};
  ExpectSame(Read(Bytes(Long))[0], Long[0]);
}

TEST(PrimitivePresetsFile, NumbersThatAreNotFiniteTakeTheTextDefaults) {
  const float Nan = std::numeric_limits<float>::quiet_NaN();
  const float Inf = std::numeric_limits<float>::infinity();
  TPrimOptions P = Sample("N", "Box");
  // One bad component resets the whole vector: Y is NaN here, yet X = 1.5 and Z = 3 are dropped as
  // well. Scale falls back to ones, the other two vectors to zeros.
  P.Position[1] = Nan;
  P.Scale[2] = -Inf;
  P.Rotation[0] = Inf;
  P.Floats[3] = Nan;
  const TPrimOptions Back = Read(Bytes({P}))[0];
  EXPECT_EQ(Back.Position, (TAffineVector{0, 0, 0}));
  EXPECT_EQ(Back.Scale, (TAffineVector{1, 1, 1}));
  EXPECT_EQ(Back.Rotation, (TAffineVector{0, 0, 0}));
  EXPECT_EQ(Back.Floats[3], 0.0f);
  EXPECT_EQ(Back.Floats[4], P.Floats[4]);
}

TEST(PrimitivePresetsFile, SavesAndLoadsKeepingTheOldListOnFailure) {
  QTemporaryDir Dir;
  const std::string Name = QDir(Dir.path()).filePath("primitives.bin").toStdString();
  ASSERT_TRUE(SavePrimitivePresets(Name, {Sample("A", "Box")}));
  TPrimPresets Loaded = {Sample("Kept", "Torus")};
  // Loading replaces the list instead of appending, so "Kept" is gone afterwards.
  ASSERT_TRUE(LoadPrimitivePresets(Name, Loaded));
  ASSERT_EQ(Loaded.size(), 1u);
  EXPECT_EQ(Loaded[0].Name, "A");
  // An empty list is written too, so that deleting every preset sticks.
  ASSERT_TRUE(SavePrimitivePresets(Name, {}));
  ASSERT_TRUE(LoadPrimitivePresets(Name, Loaded));
  EXPECT_TRUE(Loaded.empty());

  std::vector<uint8_t> Cut = Bytes({Sample("A", "Box"), Sample("B", "Box")});
  // Leaves 632 - 100 = 532 bytes: the first record is whole and the second is cut. The load must
  // still fail as a whole and not hand over the one good record.
  Cut.resize(Cut.size() - 100);
  SaveBytesSafely(Name, Cut.data(), static_cast<int64_t>(Cut.size()));
  Loaded = {Sample("Kept", "Torus")};
  std::string Error;
  EXPECT_FALSE(LoadPrimitivePresets(Name, Loaded, &Error));
  EXPECT_FALSE(Error.empty());
  ASSERT_EQ(Loaded.size(), 1u);
  EXPECT_EQ(Loaded[0].Name, "Kept");
  // The parent directory does not exist, and saving reports that by returning false.
  EXPECT_FALSE(SavePrimitivePresets(
      QDir(Dir.path()).filePath("no/such/primitives.bin").toStdString(), Loaded, &Error));
}

TEST(PrimitivePresetsText, WritesOnePresetLineByLine) {
  // Scale is left unset and is still written as ones, the default of a new preset.
  TPrimOptions P;
  P.Name = "Box3";
  P.Primitive = "Box";
  P.Position = {0.5f, 0, -1};
  P.Checks[1] = true;
  P.Ints = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, -7};
  // Must print as 0.1 and not with the extra digits that the nearest float has.
  P.Floats[0] = 0.1f;
  P.Floats[1] = 1e-7f;
  EXPECT_EQ(PresetToText(P),
            "Name=Box3\r\nPrimitive=Box\r\nPosition=(0.5; 0; -1)\r\nScale=(1; 1; 1)\r\n"
            "Rotation=(0; 0; 0)\r\nCheckBox=0;1;0;0;0;0;0;0;0;0;0;0\r\n"
            "Integer=1;2;0;0;0;0;0;0;0;0;0;-7\r\nSingle=0.1;1e-07;0;0;0;0;0;0;0;0;0;0\r\n");
}

TEST(PrimitivePresetsText, RoundTripsThroughTheClipboardForm) {
  const TPrimPresets Source = {Sample("Bolt2", "Nut (hardware)"), Sample("Rail", "L-Beam"),
                               Sample("Cap", "Sphere")};
  TPrimPresets List = {Sample("Rail1", "Box")};
  int32_t Inserted = 0;
  // Index 0 pastes after item 0, and a count of 10 is cut to the three presets there are.
  ASSERT_TRUE(PresetsFromText(PresetsToText(Source, 0, 10), List, 0, &Inserted));
  EXPECT_EQ(Inserted, 3);
  ASSERT_EQ(List.size(), 4u);
  // Pasted names lose their trailing digits and get the first free number: "Bolt2" becomes
  // "Bolt1", while "Rail" becomes "Rail2" because "Rail1" is in the list.
  const char* Names[] = {"Rail1", "Bolt1", "Rail2", "Cap1"};
  for (std::size_t I = 0; I < 4; ++I) EXPECT_EQ(List[I].Name, Names[I]);
  for (std::size_t I = 0; I < 3; ++I) {
    TPrimOptions Expected = Source[I];
    Expected.Name = Names[I + 1];
    ExpectSame(List[I + 1], Expected);
  }
  // Start and count pick the copied presets.
  EXPECT_EQ(PresetsToText(Source, 2, 10), "[item]\r\n" + PresetToText(Source[2]));
  EXPECT_EQ(PresetsToText(Source, 3, 1), "");
  EXPECT_EQ(PresetsToText({}, 0, 10), "");
}

TEST(PrimitivePresetsText, FillsWhatABlockLacksWithDefaults) {
  struct TCase {
    const char* Text;
    const char* Name;
    const char* Primitive;
    TAffineVector Position;
    TAffineVector Scale;
    std::array<bool, 3> Checks;
    std::array<int32_t, 3> Ints;
    std::array<float, 3> Floats;
  };
  // The first of two equal keys wins, and a name made only of digits has an empty stem, giving
  // "1". A vector with a missing, infinite or overflowing component (1e39 exceeds a float) takes
  // its default whole, whereas array items fall back one by one. A check of 5 is true but -1 is
  // false. The 40-character type name is cut to 32.
  const std::vector<TCase> Cases = {
      {"Primitive=Cylinder", "Unknown1", "Cylinder", {0, 0, 0}, {1, 1, 1}, {}, {}, {}},
      {"Name=Box3\r\nName=Other\r\n", "Box1", "Box", {0, 0, 0}, {1, 1, 1}, {}, {}, {}},
      {"Name=7\nPosition=(1; 2)\nScale=(1e39; 1; 1)\n",
       "1",
       "Box",
       {0, 0, 0},
       {1, 1, 1},
       {},
       {},
       {}},
      {"Position=(1; INF; 3)\nScale=(2;3;4)", "Unknown1", "Box", {0, 0, 0}, {2, 3, 4}, {}, {}, {}},
      {"CheckBox=5;-1;x\nInteger= 12 ;+3;9999999999\nSingle=1e39;nan;2.5",
       "Unknown1",
       "Box",
       {0, 0, 0},
       {1, 1, 1},
       {true, false, false},
       {12, 3, 0},
       {0, 0, 2.5f}},
      {"Name=Long\nPrimitive=0123456789012345678901234567890123456789",
       "Long1",
       "01234567890123456789012345678901",
       {0, 0, 0},
       {1, 1, 1},
       {},
       {},
       {}},
  };
  for (const TCase& C : Cases) {
    TPrimPresets List;
    ASSERT_TRUE(PresetsFromText(C.Text, List, -1)) << C.Text;
    ASSERT_EQ(List.size(), 1u) << C.Text;
    const TPrimOptions& P = List[0];
    EXPECT_EQ(P.Name, C.Name) << C.Text;
    EXPECT_EQ(P.Primitive, C.Primitive) << C.Text;
    EXPECT_EQ(P.Position, C.Position) << C.Text;
    EXPECT_EQ(P.Scale, C.Scale) << C.Text;
    EXPECT_EQ(P.Rotation, (TAffineVector{0, 0, 0})) << C.Text;
    for (std::size_t K = 0; K < 3; ++K) {
      EXPECT_EQ(P.Checks[K], C.Checks[K]) << C.Text;
      EXPECT_EQ(P.Ints[K], C.Ints[K]) << C.Text;
      EXPECT_EQ(P.Floats[K], C.Floats[K]) << C.Text;
    }
  }
}

TEST(PrimitivePresetsText, SplitsBlocksAndRefusesWhatIsOutOfBounds) {
  TPrimPresets List = {Sample("A", "Box")};
  // The first "[item]" opens the text; every later one ends a block.
  ASSERT_TRUE(PresetsFromText("[item]\nName=X\n[item]\nName=Y\n[item]\r\nName=Z", List, 1));
  ASSERT_EQ(List.size(), 4u);
  EXPECT_EQ(List[1].Name, "X1");
  EXPECT_EQ(List[3].Name, "Z1");
  // The pasted names are unique among each other and the list.
  ASSERT_TRUE(PresetsFromText("[item]\nName=X1\n[item]\nName=X\n[item]\nName=X9", List, -1));
  EXPECT_EQ(List[0].Name, "X2");
  EXPECT_EQ(List[1].Name, "X3");
  EXPECT_EQ(List[2].Name, "X4");

  const TPrimPresets Before = List;
  std::string Many;
  // The <= makes one block more than the limit allows.
  for (int32_t I = 0; I <= kMaxPastedPresets; ++I) Many += "[item]\r\nName=M\r\n";
  EXPECT_FALSE(PresetsFromText(Many, List, 0));
  EXPECT_FALSE(PresetsFromText(std::string(kMaxPresetsTextBytes + 1, 'a'), List, 0));
  EXPECT_FALSE(PresetsFromText("Name=Q", List, -2));
  // An index equal to the size is still accepted; one more is refused.
  EXPECT_FALSE(PresetsFromText("Name=Q", List, static_cast<int32_t>(List.size()) + 1));
  EXPECT_EQ(List.size(), Before.size());
}

TEST(PrimitivePresetsList, InsertsMovesAndDeletesWithinBounds) {
  TPrimPresets L = {Sample("A", "Box"), Sample("B", "Box"), Sample("C", "Box")};
  auto Names = [&] {
    std::string S;
    for (const TPrimOptions& P : L) S += P.Name.empty() ? "_" : P.Name;
    return S;
  };
  EXPECT_FALSE(MovePresetUp(0, L));
  EXPECT_FALSE(MovePresetDown(2, L));
  EXPECT_FALSE(MovePresetDown(-1, L));
  EXPECT_TRUE(MovePresetDown(0, L));
  EXPECT_TRUE(MovePresetUp(2, L));
  // ABC becomes BAC by the first move and BCA by the second.
  EXPECT_EQ(Names(), "BCA");
  // Inserting clamps the index to the list and returns the place used, while moving and deleting
  // refuse a bad index.
  EXPECT_EQ(InsertPreset(99, L), 3);
  EXPECT_EQ(InsertPreset(-5, L), 0);
  EXPECT_EQ(Names(), "_BCA_");
  EXPECT_FALSE(DeletePreset(5, L));
  EXPECT_TRUE(DeletePreset(0, L));
  EXPECT_EQ(FindPresetByName("C", L), 1);
  EXPECT_EQ(FindPresetByName("c", L), -1);
  EXPECT_EQ(FreePresetName("B", L), "B1");
  L[0].Name = "B1";
  EXPECT_EQ(FreePresetName("B", L), "B2");
  // The stem is cut to 127 characters so that the name with its number still fits the 128 of the
  // file field.
  EXPECT_EQ(FreePresetName(std::string(130, 'x'), L), std::string(127, 'x') + "1");
}

TEST(PrimitivePresetsCommands, AddProposesAFreeNameAndReplacesOnlyWhenAgreed) {
  TPrimPresets L = {Sample("Default1", "Box"), Sample("Wheel", "Torus")};
  std::string Last = "Default";
  TFakeHost Host;
  const TPrimOptions Current = Sample("", "Sphere");

  // Empty answer asks again from the proposal; a taken name refused asks again.
  Host.Answers = {{true, ""}, {true, "Wheel"}, {true, "Hub"}};
  Host.YesNo = {false};
  // The new preset goes in after index 0, hence 1, and "Wheel" shifts to 2. The accepted name is
  // stored in Last.
  EXPECT_EQ(AddPresetAsking(L, Last, 0, Current, Host), 1);
  ASSERT_EQ(Host.Asked.size(), 3u);
  EXPECT_EQ(Host.Asked[0].Caption, "Input name");
  EXPECT_EQ(Host.Asked[0].Prompt, "Enter a name");
  EXPECT_EQ(Host.Asked[0].Text, "Default2");
  EXPECT_EQ(Host.Asked[1].Text, "Default2");
  ASSERT_EQ(Host.Questions.size(), 1u);
  EXPECT_EQ(Host.Questions[0], "Name 'Wheel' ia already exist. Replace it?");
  EXPECT_EQ(Last, "Hub");
  ASSERT_EQ(L.size(), 3u);
  EXPECT_EQ(L[1].Name, "Hub");
  EXPECT_EQ(L[1].Primitive, "Sphere");

  // Yes replaces in place.
  Host.Answers = {{true, "Wheel"}};
  Host.YesNo = {true};
  EXPECT_EQ(AddPresetAsking(L, Last, 0, Current, Host), 2);
  EXPECT_EQ(L.size(), 3u);
  EXPECT_EQ(L[2].Primitive, "Sphere");
  EXPECT_EQ(Last, "Wheel");

  // Cancelling returns -1 and leaves the list as it was.
  Host.Answers = {{false, ""}};
  EXPECT_EQ(AddPresetAsking(L, Last, 0, Current, Host), -1);
  EXPECT_EQ(L.size(), 3u);
}

TEST(PrimitivePresetsCommands, RenameDeleteAndPaste) {
  TPrimPresets L = {Sample("A", "Box"), Sample("B", "Box")};
  TFakeHost Host;
  // "B" belongs to the other preset and is not accepted, so the second answer decides.
  Host.Answers = {{true, "B"}, {true, "C"}};
  EXPECT_TRUE(RenamePresetAsking(L, 0, Host));
  EXPECT_EQ(L[0].Name, "C");
  EXPECT_EQ(Host.Asked[0].Caption, "Speedsetting renaming");
  EXPECT_EQ(Host.Asked[0].Prompt, "Enter a new speedsetting name");
  EXPECT_EQ(Host.Asked[0].Text, "A");
  Host.Answers = {{true, "B"}};
  Host.Answers.push_back({false, ""});
  EXPECT_FALSE(RenamePresetAsking(L, 1, Host));  // unchanged
  EXPECT_FALSE(RenamePresetAsking(L, 2, Host));

  // Answering no keeps the preset; only the second call removes it.
  Host.YesNo = {false, true};
  EXPECT_FALSE(DeletePresetAsking(L, 0, Host));
  EXPECT_TRUE(DeletePresetAsking(L, 0, Host));
  EXPECT_EQ(Host.Questions.back(), "Delete item 'C' ?");
  ASSERT_EQ(L.size(), 1u);

  // Past the end pastes after the last; into an empty list at the front.
  EXPECT_EQ(PastePresetsText(L, 1, "Name=P"), 1);
  EXPECT_EQ(L[1].Name, "P1");
  EXPECT_EQ(PastePresetsText(L, 3, "Name=P"), -1);
  EXPECT_EQ(PastePresetsText(L, -1, ""), -1);
  TPrimPresets Empty;
  EXPECT_EQ(PastePresetsText(Empty, -1, "Name=Q"), 0);
  EXPECT_EQ(Empty[0].Name, "Q1");
}
