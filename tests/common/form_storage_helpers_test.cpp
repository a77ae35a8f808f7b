/*
 * Checks how stored settings become typed, bounded values, how a storage object holds them and
 * carries them through a file, and how a stored window placement is fitted to the screen. An entry
 * has to be declared before it can be set or loaded. The typed readers then parse it or fall back
 * to a default, with a message for some failures. Properties take a second path: getters are
 * collected before a save, and setters run when properties are restored after a load. The fixture
 * gathers messages from the program-wide handler, while the file tests use their own storages in
 * temporary folders.
 */
#include "common/form_storage_helpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// The handler is program-wide and captures this object, so the destructor removes it before
// Messages goes away. The path only has to appear in messages: these tests neither load nor save.
class FormStorageTest : public ::testing::Test {
 protected:
  FormStorageTest() : Storage("/cfg/vexmo3d.ini") {
    SetFormStorageMessageHandler([this](const QString& T) { Messages << T; });
  }
  ~FormStorageTest() override { SetFormStorageMessageHandler(nullptr); }
  // Declares instead of calling SetValue, which refuses names that are not declared. Declaring a
  // name again replaces its value.
  void Set(const QString& Name, const QVariant& V) { Storage.Declare(Name, V); }

  TFormStorage Storage;
  QStringList Messages;
};

}  // namespace

TEST_F(FormStorageTest, ReadStoredInteger) {
  struct Case {
    QVariant Stored;  // null: no entry
    int32_t Default;
    uint8_t Mode;
    int32_t Lo, Hi, Result;
    bool Message;
  };
  // A message is sent for a number outside the 32-bit range and for a list, not for text that is
  // no finite number. Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4. Mode 9 is none
  // of the known modes and sets no bound, so 50 stays above Hi. With crossed bounds 10 and 5 the
  // lower one is applied first: 50 passes it, then 5 cuts it.
  const Case Cases[] = {
      {QVariant(), 5000, sbClamp, 2, 1000, 1000, false},  // the default is bounded too
      {"abc", 7, sbNone, 0, 0, 7, false},
      {"twenty", 33, sbClamp, 2, 1000, 33, false},  // no number: the default, silently
      {"", 7, sbNone, 0, 0, 7, false},
      {"99999999999", 5, sbNone, 0, 0, 5, true},
      {"+250", 0, sbClamp, 1, 100, 100, false},
      {"1e20", 7, sbNone, 0, 0, 7, true},
      {"2.5", 0, sbNone, 0, 0, 2, false},
      {"3.5", 0, sbNone, 0, 0, 4, false},
      {"1e3", 0, sbNone, 0, 0, 1000, false},
      {" -12 ", 0, sbNone, 0, 0, -12, false},
      {"-2147483648", 0, sbNone, 0, 0, INT32_MIN, false},
      {"2147483648", 9, sbNone, 0, 0, 9, true},
      {"50", 0, sbLow, 100, 0, 100, false},
      {"50", 0, sbHigh, 0, 10, 10, false},
      {"50", 0, 9, 0, 10, 50, false},
      {"50", 0, sbClamp, 10, 5, 5, false},  // crossed bounds: the upper one wins
      {QStringList{"a", "b"}, 4, sbNone, 0, 0, 4, true},
      {"inf", 6, sbNone, 0, 0, 6, false},
  };
  for (const Case& C : Cases) {
    Messages.clear();
    // A new storage for each case keeps an earlier entry from standing in for a missing one. Its
    // messages still reach the fixture's list through the program-wide handler.
    TFormStorage S("/cfg/vexmo3d.ini");
    // A null value leaves the entry undeclared, which is a different case from a declared empty
    // text.
    if (!C.Stored.isNull()) S.Declare("N", C.Stored);
    EXPECT_EQ(ReadStoredInteger(S, "N", C.Default, C.Mode, C.Lo, C.Hi), C.Result)
        << C.Stored.toString().toStdString();
    EXPECT_EQ(Messages.size(), C.Message ? 1 : 0) << C.Stored.toString().toStdString();
  }
  Messages.clear();
  Storage.Declare("NoValue");  // a declared entry without a value reads as missing
  EXPECT_EQ(ReadStoredInteger(Storage, "NoValue", 5000, sbClamp, 2, 1000), 1000);
  Set("Big", "1e20");
  EXPECT_EQ(ReadStoredInteger(Storage, "Big", 1, sbNone, 0, 0), 1);
  // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an empty
  // list.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0],
            "Error on reading from file '/cfg/vexmo3d.ini' item 'Big' type: 'Integer'. Delete or "
            "correct it.");
}

TEST_F(FormStorageTest, ReadStoredSingle) {
  Set("F", "12.5");
  // The arguments after the mode are default, low and high, in another order than in the integer
  // reader. Here 12.5 is raised to the low bound 20. For "Missing" below, the default 50 is itself
  // cut to 5.
  EXPECT_EQ(ReadStoredSingle(Storage, "F", sbLow, 0, 20, 0), 20.0f);
  EXPECT_EQ(ReadStoredSingle(Storage, "F", sbHigh, 0, 0, 10), 10.0f);
  EXPECT_EQ(ReadStoredSingle(Storage, "F", sbNone, 0, 0, 0), 12.5f);
  EXPECT_EQ(ReadStoredSingle(Storage, "F", sbClamp, 0, 0, 5), 5.0f);
  EXPECT_EQ(ReadStoredSingle(Storage, "Missing", sbClamp, 50, 0, 5), 5.0f);
  Set("G", "0.1");
  EXPECT_EQ(ReadStoredSingle(Storage, "G", sbNone, 0, 0, 0), 0.1f);
  Set("Padded", " 35.5 ");
  EXPECT_EQ(ReadStoredSingle(Storage, "Padded", sbNone, 0, 0, 0), 35.5f);
  Set("Big", "1e9");
  EXPECT_EQ(ReadStoredSingle(Storage, "Big", sbClamp, 0, 60, 100000), 100000.0f);
  // Texts that are no number, infinities and NaN keep the default without a message.
  for (const char* Junk : {"1.2.3", "nan", "inf", "-INF", ""}) {
    Set("Junk", QString(Junk));
    EXPECT_EQ(ReadStoredSingle(Storage, "Junk", sbNone, 3, 0, 0), 3.0f) << Junk;
  }
  EXPECT_TRUE(Messages.isEmpty());
  // 1e39 is a finite number but above the largest single, about 3.4e38. It therefore gives a
  // message along with the default, unlike the text "inf".
  Set("Huge", "1e39");
  EXPECT_EQ(ReadStoredSingle(Storage, "Huge", sbNone, 3, 0, 0), 3.0f);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0],
            "Error on reading from file '/cfg/vexmo3d.ini' item 'Huge' type: 'Single'. Delete or "
            "correct it.");
}

TEST_F(FormStorageTest, ReadStoredBoolean) {
  // Only "0" and "false" in any case read as false here. Other text, even "no" or an empty one,
  // reads as true.
  const std::pair<const char*, bool> Cases[] = {
      {"false", false}, {"FALSE", false}, {"False", false}, {"0", false},
      {"no", true},     {"", true},       {"1", true},      {"true", true},
  };
  for (const auto& [Text, Result] : Cases) {
    Set("B", QString(Text));
    // The default is the opposite of the expected result, so a reader that fell back to it would
    // fail here.
    EXPECT_EQ(ReadStoredBoolean(Storage, "B", !Result), Result) << Text;
  }
  EXPECT_TRUE(ReadStoredBoolean(Storage, "Missing", true));
  // A declared entry without a value reads as missing.
  Storage.Declare("NoValue");
  EXPECT_FALSE(ReadStoredBoolean(Storage, "NoValue", false));
  EXPECT_TRUE(ReadStoredBoolean(Storage, "NoValue", true));
  EXPECT_TRUE(Messages.isEmpty());
  // A value that cannot be read gives the default, not false.
  Set("List", QStringList{"a", "b"});
  EXPECT_TRUE(ReadStoredBoolean(Storage, "List", true));
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].endsWith("item 'List' type: 'Boolean'. Delete or correct it."));
}

TEST_F(FormStorageTest, SetValueNeverCreatesEntries) {
  EXPECT_FALSE(Storage.SetValue("Nope", 1));
  EXPECT_FALSE(Storage.WriteStoredInteger("Nope", 1));
  EXPECT_FALSE(Storage.Has("Nope"));
}

TEST_F(FormStorageTest, NamesAreMatchedWithoutRegardToCase) {
  Set("TxPointsDeSelColor", "255");
  EXPECT_TRUE(Storage.SetValue("txpointsdeselcolor", "65280"));
  EXPECT_EQ(ReadStoredInteger(Storage, "TXPOINTSDESELCOLOR", 0, sbNone, 0, 0), 65280);
  // The value is replaced, but the entry stays a single one under the spelling that was declared
  // first.
  Set("TXPOINTSDESELCOLOR", "7");  // declaring again keeps the first spelling
  EXPECT_EQ(Storage.Names(), std::vector<QString>{"TxPointsDeSelColor"});
  EXPECT_EQ(Storage.StoredValue("txPointsDeSelColor"), "7");
}

TEST_F(FormStorageTest, OwnHookTakesTheMessageBeforeTheProgramWideHandler) {
  QStringList Own;
  Storage.OnError = [&](const QString& T) { Own << T; };
  Set("Big", "1e20");
  EXPECT_EQ(ReadStoredInteger(Storage, "Big", 3, sbNone, 0, 0), 3);
  EXPECT_EQ(Own.size(), 1);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST(FormStorage, SavesAndLoadsDeclaredValues) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath("settings.ini");
  TFormStorage A(File);
  A.Declare("UndoMaxLength", 50);
  A.Declare("GridColor", "$00FF00");
  A.Declare("NoDefault");
  A.SetValue("UndoMaxLength", 120);
  // The entry was declared with a text, and a number may still replace it. 75.25 has an exact
  // binary form, so the comparison after loading can be exact.
  A.WriteStoredSingle("GridColor", 75.25f);
  ASSERT_NO_THROW(A.Save());
  TFormStorage B(File);
  B.Declare("undomaxlength", 50);
  B.Declare("Other", "x");
  B.Declare("NoDefault");
  // Load fills declared entries only. "GridColor" is in the file but stays unknown to B, and
  // "Other" is not in the file and keeps its default. C declares "GridColor" and so gets it from
  // the same file.
  B.Load();
  EXPECT_EQ(ReadStoredInteger(B, "UndoMaxLength", 0, sbClamp, 2, 1000), 120);
  EXPECT_EQ(B.Value("Other").toString(), "x");
  EXPECT_FALSE(B.Has("GridColor"));
  EXPECT_TRUE(B.Value("NoDefault").isNull());  // an entry without a value writes nothing
  TFormStorage C(File);
  C.Declare("GridColor");
  C.Load();
  EXPECT_EQ(ReadStoredSingle(C, "GridColor", sbNone, 0, 0, 0), 75.25f);
}

TEST(FormStorage, PropertiesSurviveSaveAndLoad) {
  QTemporaryDir Dir;
  TFormStorage A(Dir.filePath("settings.ini"));
  QString Width = "250";
  // The getter is not read at binding time but when the properties are collected. Width changes to
  // "321" after this call, and that is what gets saved, not "250".
  A.BindProperty(
      "PageControl1.Width", [&] { return Width; }, [&](const QString& T) { Width = T; });
  A.SetStoredProperty("Slowmode1.Checked", "True");  // nothing uses it yet
  // The comma and the space have to come back as one text, not as a list of two values.
  A.SetStoredProperty("Edit2.Text", "a, b");
  Width = "321";
  A.CollectProperties();
  A.Save();

  TFormStorage B(A.FileName());
  QString Restored;
  B.BindProperty(
      "pagecontrol1.width", [&] { return Restored; }, [&](const QString& T) { Restored = T; });
  B.Load();
  // Load alone reads the file; this step then hands the values to the bound setters. The name was
  // bound in lower case and still finds its value.
  B.RestoreProperties();
  EXPECT_EQ(Restored, "321");
  EXPECT_EQ(B.StoredProperty("Slowmode1.Checked"), "True");
  EXPECT_EQ(B.StoredProperty("Edit2.Text"), "a, b");
}

TEST(FormStorage, SaveThatCannotWriteThrows) {
  QTemporaryDir Dir;
  // A plain file now stands where the settings path needs a folder, so the path cannot be created,
  // not even with root's rights.
  QFile Blocker(Dir.filePath("file"));
  ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
  Blocker.close();
  TFormStorage S(Dir.filePath("file/settings.ini"));
  S.Declare("A", 1);
  EXPECT_THROW(S.Save(), std::runtime_error);
  // Without a file name, saving does nothing and is no error.
  TFormStorage NoFile;
  EXPECT_NO_THROW(NoFile.Save());
}

TEST(FormStorage, StoredIntegers) {
  // A leading "$" marks hexadecimal, and all 32 bits may be used, so "$FFFFFFFF" gives -1. Decimal
  // text has to fit the signed range. "12.5" is refused here, while ReadStoredInteger would round
  // it.
  const std::tuple<const char*, bool, int32_t> Cases[] = {
      {"640", true, 640}, {"-1", true, -1}, {"$10", true, 16}, {"$FFFFFFFF", true, -1},
      {"12.5", false, 0}, {"", false, 0},   {"$", false, 0},   {"99999999999", false, 0},
      {"abc", false, 0},  {"+7", true, 7},
  };
  for (const auto& [Text, Ok, Value] : Cases) {
    int32_t N = 0;
    EXPECT_EQ(TryParseStoredInteger(Text, N), Ok) << Text;
    if (Ok) {
      EXPECT_EQ(N, Value) << Text;
    }
  }
}

TEST(FormStorage, PlacementKeepsTheWholeFrameInTheFreeArea) {
  // A 1366 x 768 screen with a 40-pixel panel at the bottom; frames 4 wide with a 24 title bar.
  const TScreenArea Area{0, 0, 1366, 728};
  // The sides take 4 + 4 = 8 pixels and the title bar with the lower edge 24 + 4 = 28. The largest
  // inner size in this area is therefore 1358 x 700.
  const TFrameMargins Frame{4, 24, 4, 4};
  const TFormGeometry Start{100, 50, 800, 600};
  using O = std::optional<int32_t>;
  struct TCase {
    const char* What;
    O L, T, W, H;
    int32_t MinW;
    TFormGeometry Want;
  };
  // An empty value or -1 keeps the designed one, while -30 and -500 are real positions and are
  // pulled back to 0. For the window below the area, the left limit is 1366 - 408 = 958 and the
  // top limit is 728 - 328 = 400. Size is settled before position, and the free room outranks the
  // minimum width.
  const TCase Cases[] = {
      {"nothing stored keeps the designed placement", {}, {}, {}, {}, 200, {100, 50, 800, 600}},
      {"-1 keeps a property", -1, -1, 1000, -1, 200, {100, 50, 1000, 600}},
      {"too wide: the width the frame leaves, from the left",
       300,
       {},
       5000,
       {},
       200,
       {0, 50, 1358, 600}},
      {"a minimum above the room gives way", {}, {}, 500, {}, 3000, {0, 50, 1358, 600}},
      // Stored on a 1920 x 1200 screen: the lower edge and the status bar come into sight.
      {"below the free area", 1800, 1000, 400, 300, 200, {958, 400, 400, 300}},
      {"taller than the free area", 10, 0, 1200, 1100, 200, {10, 0, 1200, 700}},
      // The title bar never goes above the top.
      {"above the top", 40, -30, 400, 300, 200, {40, 0, 400, 300}},
      {"left of the screen", -500, 100, 400, 300, 200, {0, 100, 400, 300}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    const TFormGeometry G = PlaceFormOnScreen(Start, C.L, C.T, C.W, C.H, C.MinW, 100, Area, Frame);
    EXPECT_EQ(G.Left, C.Want.Left);
    EXPECT_EQ(G.Top, C.Want.Top);
    EXPECT_EQ(G.Width, C.Want.Width);
    EXPECT_EQ(G.Height, C.Want.Height);
    // The whole frame lies in the area.
    EXPECT_GE(G.Left, Area.Left);
    EXPECT_GE(G.Top, Area.Top);
    // Width and Height are the inner size without the frame, so both margins are added before
    // comparing with the edge.
    EXPECT_LE(G.Left + Frame.Left + G.Width + Frame.Right, Area.Left + Area.Width);
    EXPECT_LE(G.Top + Frame.Top + G.Height + Frame.Bottom, Area.Top + Area.Height);
  }
  // An area that does not start at the origin (a panel on the left or top).
  const TFormGeometry G =
      PlaceFormOnScreen(Start, 0, 0, {}, {}, 100, 100, TScreenArea{64, 30, 1302, 738}, Frame);
  // Position 0, 0 lies outside this area and moves to its corner, not to the screen's origin.
  EXPECT_EQ(G.Left, 64);
  EXPECT_EQ(G.Top, 30);
}
