/*
 * Checks how program settings pass between text in a storage file and typed values, guided by the
 * table StoredValueDefs. A storage is declared with the table's keys, then filled by SetValue, the
 * typed writers or Load; the ReadTable functions look a key up, convert its text and clamp the
 * number. What they return when there is no usable text depends on the table's default and on the
 * fallback passed by the caller, so the tests choose fallbacks that differ from the expected
 * result wherever the two could be confused. ReadFirstShowSettings runs the same reads for a whole
 * TShellSettings.
 */
#include "app/stored_values.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>
#include <vector>

#include "app/shell_settings.h"

namespace {

// Dir must stay ahead of Storage: members are built in declaration order, and the storage's file
// path comes from Dir. Messages are collected in Errors, so a test can check both their text and
// that none came.
struct StorageFixture : ::testing::Test {
  QTemporaryDir Dir;
  TFormStorage Storage;
  std::vector<QString> Errors;
  StorageFixture() : Storage(Dir.filePath("vexmo3d.ini")) {
    DeclareStoredValues(Storage);
    Storage.OnError = [this](const QString& E) { Errors.push_back(E); };
  }
};

TEST(StoredValueTable, KeysAreUniqueWithoutRegardToCase) {
  std::set<QString> Keys;
  for (const TStoredValueDef& Def : StoredValueDefs) {
    EXPECT_TRUE(Keys.insert(QString::fromLatin1(Def.Key).toLower()).second) << Def.Key;
  }
  // Lookup ignores case too: two spellings lead to the same table entry.
  EXPECT_EQ(FindStoredValueDef("TxPointsDeselColor"), FindStoredValueDef("TxPointsDeSelColor"));
}

TEST_F(StorageFixture, EmptyStoreGivesTheDefaultsWithTheirClamps) {
  // The fields start with values that differ from the defaults, so the expected results show that
  // the read replaced them.
  TShellSettings S;
  S.AntiAliasing = 7;  // the stored default -1 is clamped into 0..12
  S.UndoTxMaxLength = 99;
  ReadFirstShowSettings(Storage, S, nullptr);
  EXPECT_EQ(S.AntiAliasing, 0);
  EXPECT_EQ(S.UndoTxMaxLength, 5);
  EXPECT_EQ(S.MaxFPS, 200);
  // The shortest frame time follows from the frame limit: 1 / 200 = 0.005.
  EXPECT_DOUBLE_EQ(S.MinDeltaTime(), 1.0 / 200);
  EXPECT_EQ(S.BackGroundColor, 16768460);
  EXPECT_EQ(S.TXGridColor, 8388607);
  EXPECT_FLOAT_EQ(S.MinDistancePointSelection, 0.1f);
  EXPECT_TRUE(S.GridVisible);
  EXPECT_FALSE(S.FlatShaded);
  EXPECT_FALSE(S.GridPositionSet);
  EXPECT_TRUE(Errors.empty());

  // A storage that never declared the table gives the same: the table's defaults.
  TFormStorage Bare;
  TShellSettings B;
  B.AntiAliasing = 7;
  B.UndoTxMaxLength = 99;
  B.FlatShaded = true;
  ReadFirstShowSettings(Bare, B, nullptr);
  EXPECT_EQ(B.AntiAliasing, 0);
  EXPECT_EQ(B.UndoTxMaxLength, 5);
  EXPECT_FLOAT_EQ(B.MinDistancePointSelection, 0.1f);
  EXPECT_FALSE(B.FlatShaded);
  // Keys without a default keep the program's value.
  EXPECT_EQ(ReadTableInteger(Bare, "PrimEdWidth", 640), 640);
  EXPECT_EQ(ReadTableInteger(Storage, "PrimEdWidth", 640), 640);
}

TEST_F(StorageFixture, StoredValuesAreClampedIntoTheirRanges) {
  struct Case {
    const char* Key;
    const char* Text;
    double Expected;
  };
  const std::vector<Case> Cases = {
      {"MaxFPSValue1", "30", 60},
      {"MaxFPSValue1", "59.5", 60},
      {"MaxFPSValue1", "1e9", 100000},
      {"MaxFPSValue1", "75", 75},
      {"SmoothCamera1", "0", 1},
      {"UndoMaxLength", "1", 2},
      {"UndoTxMaxLength", "5000", 1000},
      {"AntiAliasing1", "13", 12},
      {"JPEGQualityRange", "0", 1},
      {"CollidersTrancparency", "-5", 0},
      {"SplineLineParts", "1", 2},
      {"AxisPicPos", "10", 9},
      {"GridAxis", "7", 2},
      {"TXGridX", "0", 1},
      {"EditorPointsSize", "0.5", 1},
      {"TxRamkaSize", "+250", 100},
      {"GridScale", "-40", -40},
      {"CamFocalLength", " 35.5 ", 35.5},
  };
  // The table's type picks the reader. No row expects -1, so a read that fell back to the passed
  // value would fail the comparison. Text may carry a plus sign or surrounding spaces: "+250" is
  // read as 250 and then cut to 100.
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Key) + "=" + C.Text);
    ASSERT_TRUE(Storage.SetValue(C.Key, C.Text));
    const TStoredValueDef* Def = FindStoredValueDef(C.Key);
    ASSERT_NE(Def, nullptr);
    const double Got = Def->Type == TStoredType::Integer ? ReadTableInteger(Storage, C.Key, -1)
                                                         : ReadTableSingle(Storage, C.Key, -1);
    EXPECT_DOUBLE_EQ(Got, C.Expected);
  }
  // Clamping is silent; only text that cannot be held by the type gives a message.
  EXPECT_TRUE(Errors.empty());
}

TEST_F(StorageFixture, BadTextKeepsTheValueAndNamesFileKeyAndType) {
  // These three are numbers, but too large for their type: 1e20 and 99999999999 exceed a 32-bit
  // integer, and 1e39 exceeds the largest float, about 3.4e38.
  Storage.SetValue("UndoMaxLength", "1e20");
  Storage.SetValue("SmoothCamera1", "1e39");
  Storage.SetValue("EditorLinesColor", "99999999999");
  Storage.SetValue("SplineNodeSize", "");
  Storage.SetValue("UndoTxMaxLength", "twenty");
  Storage.SetValue("CamFocalLength", "nan");
  EXPECT_EQ(ReadTableInteger(Storage, "UndoMaxLength", 33), 33);
  EXPECT_EQ(ReadTableSingle(Storage, "SmoothCamera1", 12), 12);
  EXPECT_EQ(ReadTableInteger(Storage, "EditorLinesColor", 5), 5);
  // No number at all (empty, a word, NaN): the value is kept without a message.
  EXPECT_EQ(ReadTableSingle(Storage, "SplineNodeSize", 0.25f), 0.25f);
  EXPECT_EQ(ReadTableInteger(Storage, "UndoTxMaxLength", 44), 44);
  EXPECT_EQ(ReadTableSingle(Storage, "CamFocalLength", 35), 35);
  // Six bad texts give three messages, in the order of the reads, one for each number out of its
  // type's range.
  ASSERT_EQ(Errors.size(), 3u);
  EXPECT_EQ(Errors[0], "Error on reading from file '" + Storage.FileName() +
                           "' item 'UndoMaxLength' type: 'Integer'. Delete or correct it.");
  EXPECT_TRUE(Errors[1].endsWith("item 'SmoothCamera1' type: 'Single'. Delete or correct it."));
  EXPECT_TRUE(Errors[2].endsWith("item 'EditorLinesColor' type: 'Integer'. Delete or correct it."));
}

TEST_F(StorageFixture, BooleansFollowTheStoredTextOrTheTable) {
  Storage.SetValue("FlatShaded", "0");
  EXPECT_FALSE(ReadTableBoolean(Storage, "FlatShaded", true));
  // The text "no" counts as true. Neither the passed false nor the table's default, also false,
  // could give that result.
  Storage.SetValue("FlatShaded", "no");
  EXPECT_TRUE(ReadTableBoolean(Storage, "FlatShaded", false));
  EXPECT_FALSE(ReadStoredBoolean(Storage, "PrimEdOnTop", false));  // no default
  EXPECT_FALSE(ReadTableBoolean(Storage, "PrimEdOnTop", false));
  TFormStorage Bare;
  // On a storage without declarations the table's default wins over the passed value, which is the
  // opposite in both lines.
  EXPECT_TRUE(ReadTableBoolean(Bare, "GridVisible", false));
  EXPECT_FALSE(ReadTableBoolean(Bare, "BackImage0Show", true));
}

TEST_F(StorageFixture, ValuesSurviveSaveAndLoadInTheTablesSpelling) {
  // The comma, space and semicolon could be taken for list or comment marks in an INI file, so the
  // text must come back unsplit.
  Storage.SetValue("TexturePaths01", "/a, b;/c");
  Storage.WriteStoredSingle("MaxFPSValue1", 75.25f);
  Storage.WriteStoredBoolean("GridVisible", false);
  Storage.SetValue("txpointsdeselcolor", "65280");         // another window's spelling
  Storage.SetStoredProperty("slowmode1.checked", "True");  // nothing uses it yet
  Storage.Save();

  // A second storage on the same file plays the next run: it declares the keys, then loads, and
  // shares nothing with the first but the file.
  TFormStorage Again(Storage.FileName());
  DeclareStoredValues(Again);
  Again.Load();
  EXPECT_EQ(Again.StoredValue("TexturePaths01"), "/a, b;/c");
  // 75.25 has an exact binary form, so exact equality holds after the trip through text.
  EXPECT_EQ(ReadTableSingle(Again, "MaxFPSValue1", 0), 75.25f);
  EXPECT_FALSE(ReadStoredBoolean(Again, "GridVisible", true));
  EXPECT_EQ(ReadTableInteger(Again, "TxPointsDeSelColor", 0), 65280);
  EXPECT_EQ(Again.StoredProperty("Slowmode1.Checked"), "True");

  // The file keeps the table's spelling, whatever spelling wrote the value.
  QFile File(Storage.FileName());
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QByteArray Text = File.readAll();
  EXPECT_TRUE(Text.contains("TxPointsDeSelColor=65280"));
  EXPECT_TRUE(Text.contains("Slowmode1.Checked=True"));
  EXPECT_FALSE(Text.contains("PrimEdWidth"));  // no default, never written: not in the file
}

TEST_F(StorageFixture, HandWrittenListTextReadsBackWhole) {
  QFile File(Storage.FileName());
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write("[StoredValues]\nTexturePaths01=/a, /b\nUndoMaxLength=7\n");
  // Closing flushes the buffered text to disk before Load reads the file.
  File.close();
  Storage.Load();
  EXPECT_EQ(Storage.StoredValue("TexturePaths01"), "/a, /b");
  EXPECT_EQ(ReadTableInteger(Storage, "UndoMaxLength", 0), 7);
}

TEST_F(StorageFixture, LogStepsOfTheFirstShowSkipTenWithoutAGridPosition) {
  // Runs one complete read into fresh settings and returns the (step, sub-step) pairs reported; a
  // sub-step of -1 marks a step reported as a whole.
  auto Steps = [&] {
    std::vector<std::pair<int, int>> Marks;
    TShellSettings S;
    ReadFirstShowSettings(Storage, S, [&](int Step, int Sub) { Marks.emplace_back(Step, Sub); });
    return Marks;
  };
  auto Without = Steps();
  // Two marks come before (6, 1), which is therefore at index 2; sixteen sub-steps and two closing
  // marks make 20.
  ASSERT_EQ(Without.size(), 2u + 16u + 2u);
  EXPECT_EQ(Without.front(), std::make_pair(5, -1));
  EXPECT_EQ(Without[2], std::make_pair(6, 1));
  EXPECT_EQ(std::count(Without.begin(), Without.end(), std::make_pair(6, 10)), 0);
  EXPECT_EQ(Without.back(), std::make_pair(8, -1));

  // A stored position adds exactly the mark (6, 10), 21 in all. Its parts are separated by
  // semicolons, so index 1 holds 2.5.
  Storage.SetValue("GridPosition", "(1; 2.5; -3)");
  auto With = Steps();
  EXPECT_EQ(With.size(), Without.size() + 1);
  EXPECT_EQ(std::count(With.begin(), With.end(), std::make_pair(6, 10)), 1);
  TShellSettings S;
  ReadFirstShowSettings(Storage, S, nullptr);
  EXPECT_TRUE(S.GridPositionSet);
  EXPECT_FLOAT_EQ(S.GridPosition[1], 2.5f);
}

}  // namespace
