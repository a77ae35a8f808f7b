/*
 * These tests pin down the exact results of small numeric, timing, beep and file-name helpers at
 * their edges: crossed bounds, ties, NaN, overflow and names already taken. Most are tables of
 * inputs and expected values run through one loop, so a new edge case is usually one more row. The
 * beep tests change a handler and an option that outlive a test, so each one puts them back before
 * it ends. The numbered-name tests depend on files that really exist, and work in a temporary
 * folder created and deleted around each test.
 */
#include "common/core_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

TEST(CoreRanges, CrossedBoundsAreNeverReordered) {
  // With the bounds crossed the upper one has the last word: 5 is raised to 10, then cut to 0.
  // Swapping the bounds first would give 5 instead.
  EXPECT_EQ(ClampInt(5, 10, 0), 0);
  EXPECT_FALSE(ValueInRange(5, 10, 0));
  EXPECT_FALSE(ValueInRange(10, 10, 0));
  EXPECT_TRUE(ValueInRange(0, 0, 0));
  EXPECT_EQ(ClampFloat(5, 10, 0), 0);
  EXPECT_EQ(ClampInt(-3, 0, 9), 0);
  EXPECT_EQ(ClampInt(12, 0, 9), 9);
}

TEST(CoreRanges, NotANumber) {
  // NaN takes the lower bound and the upper bound still applies after it, so with bounds 2 and 1
  // the result is 1.
  EXPECT_EQ(ClampFloat(std::nan(""), 0, 1), 0);
  EXPECT_EQ(ClampFloat(std::nan(""), 2, 1), 1);
  EXPECT_FALSE(FloatInRange(std::nan(""), -1e300, 1e300));
  EXPECT_TRUE(FloatInRange(1, 1, 1));
}

TEST(CoreRanges, ClampByteAndPointInRect) {
  EXPECT_EQ(ClampByte(-1), 0);
  EXPECT_EQ(ClampByte(256), 255);
  EXPECT_EQ(ClampByte(77), 77);
  const TRect R{0, 0, 10, 5};
  EXPECT_TRUE(PointInRect({10, 5}, R));  // edges belong to the rectangle
  EXPECT_TRUE(PointInRect({0, 0}, R));
  EXPECT_FALSE(PointInRect({11, 5}, R));
  EXPECT_FALSE(PointInRect({5, 2}, TRect{10, 0, 0, 5}));  // crossed: contains nothing
}

TEST(CoreMinMax, TiesAndIndices) {
  // Ties do not go to one fixed position. Three equal values give index 2, as does a tie of the
  // first and last, but when only the last two tie for the minimum the middle index 1 is returned.
  EXPECT_EQ(MinIndex3(1, 1, 1), 2);
  EXPECT_EQ(MinIndex3(2, 1, 1), 1);
  EXPECT_EQ(MinIndex3(1, 2, 1), 2);
  EXPECT_EQ(MinIndex3(1, 2, 3), 0);
  EXPECT_EQ(MinIndex3(3, 2, 1), 2);
  EXPECT_EQ(IntMin(-4, 3), -4);
  EXPECT_EQ(IntMax(-4, 3), 3);
  EXPECT_EQ(Int64Min(INT64_MIN, 0), INT64_MIN);
  // B is returned on a tie: visible with signed zeros.
  EXPECT_TRUE(std::signbit(ExtMin(0.0L, -0.0L)));
  EXPECT_TRUE(std::signbit(ExtMax(0.0L, -0.0L)));
  EXPECT_TRUE(std::signbit(SingleMin(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(SingleMax(-0.0f, 0.0f)));
}

TEST(CoreSigns, SignAndNan) {
  EXPECT_EQ(SignSingle(-2), -1);
  EXPECT_EQ(SignSingle(3), 1);
  EXPECT_EQ(SignSingle(-0.0f), 0);
  // NaN counts as negative here, while negative zero gives 0 like any other zero.
  EXPECT_EQ(SignSingle(std::nanf("")), -1);
  EXPECT_TRUE(IsNanSingle(std::nanf("")));
  EXPECT_FALSE(IsNanSingle(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(IsNanSingle(1.5f));
  int32_t A = 1, B = 2;
  SwapInt(A, B);
  // Both variables are checked in one number: 21 needs A to be 2 and B to be 1.
  EXPECT_EQ(A * 10 + B, 21);
  float X = 1, Y = 2;
  SwapSingle(X, Y);
  EXPECT_EQ(X, 2);
  EXPECT_EQ(Y, 1);
  bool Flag = true;
  EXPECT_TRUE(FetchAndClearFlag(Flag));
  EXPECT_FALSE(Flag);
  EXPECT_FALSE(FetchAndClearFlag(Flag));
}

TEST(CoreBits, ChangeBitModes) {
  struct Case {
    int32_t Value;
    uint8_t Bit, Mode;
    int32_t Expected;
  };
  // Mode 0 sets the bit, 1 clears it and 2 toggles it; the unknown mode 9 leaves 5 as it was. The
  // bit number wraps at 32, so toggling bit 33 of 5 toggles bit 1 and gives 7.
  const std::vector<Case> Cases = {
      {5, 33, 2, 7},         {5, 9, 9, 5}, {5, 0, 1, 4},
      {0, 31, 0, INT32_MIN}, {5, 2, 2, 1}, {-1, 31, 1, INT32_MAX},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ChangeBit(C.Value, C.Bit, C.Mode), C.Expected) << C.Value << " bit " << int(C.Bit);
  }
  EXPECT_TRUE(IsBitSet(INT32_MIN, 31));
  EXPECT_TRUE(IsBitSet(2, 33));
  EXPECT_FALSE(IsBitSet(2, 32));
}

TEST(CoreBits, ChangeByteBitRefusesBitsBeyondAByte) {
  EXPECT_EQ(ChangeByteBit(0, 7, 0), 128);
  EXPECT_EQ(ChangeByteBit(255, 7, 2), 127);
  // What matters is whether the result fits a byte, not the bit number alone: clearing bit 9 of
  // 255 changes nothing and passes, while setting or toggling bit 8 of 0 would give 256 and
  // throws.
  EXPECT_EQ(ChangeByteBit(255, 9, 1), 255);
  EXPECT_THROW(ChangeByteBit(0, 8, 0), EIntOverflow);
  EXPECT_THROW(ChangeByteBit(0, 8, 2), EIntOverflow);
}

TEST(CoreTicks, ElapsedTimeSurvivesCounterWrap) {
  // The difference is taken modulo 2^32: from 0xFFFFFFF0 it takes 0x10 ticks to reach zero and
  // 0x10 more to reach the end, 0x20 together.
  EXPECT_EQ(TicksBetween(0xFFFFFFF0u, 0x10u), 0x20u);
  EXPECT_EQ(TicksBetween(100, 250), 150u);
  StartTicks();
  StartTicks2();
  EXPECT_LT(ElapsedTicks(), 10000u);
  EXPECT_LT(ElapsedTicks2(), 10000u);
}

struct IntCase {
  long double X;
  int32_t Expected;
};

TEST(CoreRounding, RoundToIntHalfToEvenAndChecked) {
  // INT32_MIN doubles as the answer for anything that does not fit, NaN and infinities included.
  // The tie at 2147483647.5 goes to the even 2147483648, which is too large, while -2147483648.5
  // goes to -2147483648 and is a true result. The nextafter rows catch rounding done by adding 0.5
  // and cutting, which in double arithmetic turns the value just below 0.5 into 1.
  const std::vector<IntCase> Cases = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {-3.5L, -4},
      {-0.5L, 0},
      {2.49L, 2},
      {-2.51L, -3},
      {2147483647.4L, INT32_MAX},
      {2147483647.5L, INT32_MIN},
      {-2147483648.5L, INT32_MIN},
      {-2147483648.6L, INT32_MIN},
      {1e30L, INT32_MIN},
      {-1e30L, INT32_MIN},
      {kInf, INT32_MIN},
      {-kInf, INT32_MIN},
      {kNaN, INT32_MIN},
      {std::nextafter(0.5, 0.0), 0},
      {std::nextafter(2.5, 3.0), 3},
      {std::nextafter(-3.5, 0.0), -3},
      {2147483646.5, INT32_MAX - 1},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(RoundToInt(C.X), C.Expected) << double(C.X);
    // Every case is a double too, and the double version agrees.
    EXPECT_EQ(RoundDoubleToInt(static_cast<double>(C.X)), C.Expected) << double(C.X);
  }
  EXPECT_EQ(RoundToInt(2.5), 2);  // double arguments take the same path
}

TEST(CoreRounding, TruncAndFloor) {
  // The range is judged after the fraction is dropped, so 2147483647.9 still fits and 2147483648.0
  // does not.
  const std::vector<IntCase> Trunc = {
      {-2.7L, -2},
      {2.7L, 2},
      {2147483647.9L, INT32_MAX},
      {-2147483648.9L, INT32_MIN},
      {2147483648.0L, INT32_MIN},
      {kNaN, INT32_MIN},
      {-kInf, INT32_MIN},
  };
  for (const auto& C : Trunc) EXPECT_EQ(TruncToInt(C.X), C.Expected) << double(C.X);
  const std::vector<IntCase> Floor = {
      {-0.5L, -1}, {-1, -1}, {2.9L, 2}, {0, 0}, {-2147483647.5L, INT32_MIN}};
  for (const auto& C : Floor) EXPECT_EQ(FloorInt(C.X), C.Expected) << double(C.X);
  // Floor reports overflow by throwing where rounding and truncation return INT32_MIN:
  // -2147483648.5 goes down to -2147483649, one below the range.
  EXPECT_THROW(FloorInt(-2147483648.5L), EIntOverflow);
  // Both parts keep the sign of the value, so that they add up to it again: -2 + -0.25 = -2.25.
  EXPECT_EQ(FracPart(-2.25L), -0.25L);
  EXPECT_EQ(IntPart(-2.25L), -2.0L);
}

TEST(CorePowers, RealPowerPaths) {
  EXPECT_EQ(RealPower(0, 0), 1);
  EXPECT_EQ(RealPower(0, 3), 0);
  EXPECT_EQ(RealPower(2, -2), 0.25L);
  // A negative base works with a whole exponent; with a fractional one there is no real result and
  // NaN comes back.
  EXPECT_EQ(RealPower(-2, 3), -8);
  EXPECT_NEAR(double(RealPower(2, 0.5L)), std::sqrt(2.0), 1e-15);
  EXPECT_TRUE(std::isnan(RealPower(-2, 0.5L)));
  EXPECT_EQ(RealPower(0, -0.5L), kInf);
  EXPECT_EQ(RealPower(0, -2), kInf);
  EXPECT_EQ(IntPowerExt(3, 0), 1);
  EXPECT_EQ(IntPowerExt(3, 5), 243);
  // INT32_MIN has no positive counterpart in 32 bits, so this exponent catches code that simply
  // negates a negative one.
  EXPECT_EQ(IntPowerExt(1, INT32_MIN), 1);
  EXPECT_NEAR(double(PowerExp2(9, 0.5L)), 3.0, 1e-15);
}

TEST(CoreBeep, HandlerIsOptional) {
  Beep();  // nothing installed: does nothing
  int Count = 0;
  SetBeepHandler([&] { ++Count; });
  Beep();
  // The handler refers to the local Count, so it has to be removed before the test returns. The
  // Beep after it also shows that removal works, as the count stays at 1.
  SetBeepHandler(nullptr);
  Beep();
  EXPECT_EQ(Count, 1);
}

TEST(CoreBeep, SilentWhileTheOptionIsClear) {
  int Count = 0;
  SetBeepHandler([&] { ++Count; });
  // The flag cleared through BeepOption is read and set again through BeepEnabled, so both names
  // must stand for one state. Setting it back to true also leaves sound on for later tests.
  BeepOption = false;
  Beep();
  EXPECT_FALSE(BeepEnabled);
  BeepEnabled = true;
  Beep();
  SetBeepHandler(nullptr);
  EXPECT_EQ(Count, 1);
}

TEST(CoreFileNames, FolderAndExtensionParts) {
  struct Case {
    const char* In;
    const char* WithoutFolder;
    const char* Name;
    const char* Ext;
  };
  // Both slash kinds separate folders, and only a dot after the last separator starts an
  // extension: "a.b/c" has none. A name that begins with its only dot, such as ".hidden", is all
  // extension.
  const std::vector<Case> Cases = {
      {"/m/player.mdl", "player.mdl", "/m/player", ".mdl"},
      {"C:\\q\\lower.MD3", "lower.MD3", "C:\\q\\lower", ".MD3"},
      {"a.b/c", "c", "a.b/c", ""},
      {"plain", "plain", "plain", ""},
      {"dir/.hidden", ".hidden", "dir/", ".hidden"},
      {"two.dots.txt", "two.dots.txt", "two.dots", ".txt"},
      {"folder/", "", "folder/", ""},
      {"", "", "", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.In);
    EXPECT_EQ(FileNameWithoutFolder(C.In), C.WithoutFolder);
    // The outputs start with junk so that a part which should be empty must really be overwritten.
    std::string Name = "x", Ext = "y";
    SplitExtension(C.In, Name, Ext);
    EXPECT_EQ(Name, C.Name);
    EXPECT_EQ(Ext, C.Ext);
  }
}

namespace fs = std::filesystem;

// A fresh folder per test; the names under test are built inside it.
class NumberedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number and the test name keep runs that go on at the same time out of each
    // other's folders.
    Dir = fs::temp_directory_path() /
          ("vexmo3d_names_" + std::to_string(std::random_device{}()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string P(const std::string& Name) const { return (Dir / Name).string(); }
  // The temporary stream is closed at the end of the statement, so the file is on disk when the
  // caller goes on.
  void Touch(const std::string& Name) const { std::ofstream(Dir / Name) << "x"; }
  fs::path Dir;
};

TEST_F(NumberedNames, FreeNameIsReturnedUnchanged) {
  for (int32_t Digits : {-1, 0, 1, 2, 6, 9}) {
    EXPECT_EQ(BracketNumberedFileName(P("a.txt"), Digits), P("a.txt"));
  }
}

TEST_F(NumberedNames, BracketNumbers) {
  Touch("a.txt");
  Touch("a[01].txt");
  Touch("pic[07].bmp");
  Touch("a[x1].txt");
  Touch("n[123456789012].txt");
  Touch("m[99999].txt");
  struct Case {
    std::string In;
    int32_t Digits;
    std::string Expected;
  };
  // Candidates are compared as names, not as numbers: with one digit "a[1].txt" is free although
  // "a[01].txt" exists. Counting starts at the number already in the brackets, so "pic[07]"
  // written with three digits gives the free "pic[007]", and with two digits has to move on to 08.
  // Seven digits are cut to six.
  const std::vector<Case> Cases = {
      {"a.txt", 2, "a[02].txt"},
      {"a.txt", 1, "a[1].txt"},
      {"a.txt", 3, "a[001].txt"},
      {"a.txt", 7, "a[000001].txt"},
      {"pic[07].bmp", 2, "pic[08].bmp"},
      {"pic[07].bmp", 3, "pic[007].bmp"},
      {"a[x1].txt", 2, "a[x1][01].txt"},
      // Too long for an Integer: the brackets stay part of the name.
      {"n[123456789012].txt", 2, "n[123456789012][01].txt"},
      {"m[99999].txt", 2, "m[100000].txt"},  // a longer number is written whole
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(BracketNumberedFileName(P(C.In), C.Digits), P(C.Expected)) << C.In << " " << C.Digits;
  }
}

TEST_F(NumberedNames, BackslashesAreFolderSeparators) {
  Touch("b.txt");
  std::string Win = P("b.txt");
  Win[Win.rfind('/')] = '\\';
  // The file is found although its name is given with a backslash, since a number is added, and
  // the result keeps the caller's separator.
  EXPECT_EQ(BracketNumberedFileName(Win, 2), Win.substr(0, Win.size() - 4) + "[01].txt");
}

TEST_F(NumberedNames, TrailingDigitsAreReplaced) {
  Touch("model3");
  EXPECT_EQ(NumberedFileName(P("model"), 3), P("model4"));
  // The digits 05 are dropped and counting starts at the second argument, without padding. Once
  // "shot1.png" exists the same call moves on to 2.
  EXPECT_EQ(NumberedFileName(P("shot05.png"), 1), P("shot1.png"));
  Touch("shot1.png");
  EXPECT_EQ(NumberedFileName(P("shot05.png"), 1), P("shot2.png"));
}

TEST_F(NumberedNames, CounterOverflowThrows) {
  Touch("z2147483647.txt");
  // The largest 32-bit number is taken, so the search would need one more; it throws rather than
  // wrap to a negative number.
  EXPECT_THROW(NumberedFileName(P("z.txt"), INT32_MAX), EIntOverflow);
  Touch("y[2147483647].txt");
  EXPECT_THROW(BracketNumberedFileName(P("y[2147483647].txt"), 2), EIntOverflow);
}

}  // namespace
