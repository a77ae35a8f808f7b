/*
 * Checks the writing and reading of a scenario chunk body against bytes put together by hand. A
 * body starts with a type byte; the number of scenarios isn't in it and has to be given to the
 * reader. Read starts from a list holding one scenario named "kept", so a test can tell whether a
 * failed read touched the caller's data. The cases cover the current type 254, the older type 255,
 * refused values and bodies cut short.
 */
#include "vxmfile/scenario_chunk.h"

#include <gtest/gtest.h>

#include "vxm_fixtures.h"

namespace {

using vxmfixtures::ScenarioBytes;
using vxmfixtures::TestScenarios;

// Builds expected bodies without the writer under test. Each call returns the object, so a body
// can be written as one chain.
struct TBytes {
  std::vector<uint8_t> B;
  // The wide parameter takes negative numbers and unsigned bit patterns alike; the low 32 bits are
  // stored, lowest byte first. -4 becomes FC FF FF FF.
  TBytes& I32(int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) B.push_back(static_cast<uint8_t>(u >> (8 * k)));
    return *this;
  }
  TBytes& U8(uint8_t v) {
    B.push_back(v);
    return *this;
  }
  // Adds the characters without a length, because the format keeps lengths in the records and the
  // texts behind them.
  TBytes& S(const std::string& s) {
    B.insert(B.end(), s.begin(), s.end());
    return *this;
  }
};

// What a failed read must leave alone.
TSceneBs Sentinel() {
  TSceneBs s(1);
  s[0].Name = "kept";
  return s;
}

struct TRead {
  bool Ok = false;
  TSceneBs Scenarios = Sentinel();
  TChunkMessages Messages;
};

TRead Read(const std::vector<uint8_t>& body, int32_t count) {
  TRead r;
  TBinaryReader reader(body);
  r.Ok = ReadScenariosChunk(reader, r.Scenarios, count, &r.Messages);
  return r;
}

TEST(ScenarioChunk, GoldenBytes) {
  TSceneBs one(1);
  one[0].Name = "S";
  one[0].Scenes.resize(1);
  one[0].Scenes[0].Main = {"A", "walk", "", false, false, false, false, false};
  one[0].Scenes[0].Parts = {{"B", "run", "", true, false, false, true, false}};
  TBytes want;
  // The scenario has name length 1, one scene and the reserved 0. The scene counts 2 entries: the
  // main one and one part. Each entry is three text lengths and the option bits; 9 is bit 0 plus
  // bit 3 for the part. The texts follow without separators.
  want.U8(254).I32(1).I32(1).I32(0).I32(2);
  want.I32(1).I32(4).I32(0).I32(0).I32(1).I32(3).I32(0).I32(9).S("SAwalkBrun");
  TBinaryWriter w;
  EXPECT_EQ(WriteScenariosChunk(w, one), 1);
  EXPECT_EQ(w.Data(), want.B);

  TSceneBs empty(1);
  empty[0].Name = "Idle";
  EXPECT_EQ(ScenarioBytes(empty), TBytes().U8(254).I32(4).I32(0).I32(0).S("Idle").B);
  EXPECT_EQ(ScenarioBytes({}), TBytes().U8(254).B);
}

// Every field comes back, play once included (bit 4), the reserved integer as 0.
TEST(ScenarioChunk, RoundTripKeepsPlayOnceAndTheThirdText) {
  TSceneBs s = TestScenarios();
  // The value 7 must not reach the file. The bytes written here equal those written later from the
  // scenarios read back, where the value is 0.
  s[1].Value = 7;
  const std::vector<uint8_t> bytes = ScenarioBytes(s);
  const TRead r = Read(bytes, static_cast<int32_t>(s.size()));
  ASSERT_TRUE(r.Ok) << r.Messages.front();
  EXPECT_EQ(ScenarioBytes(r.Scenarios), bytes);
  const TSceneBItem& scene = r.Scenarios[2].Scenes[0];
  EXPECT_TRUE(scene.Main.PlayOnce);
  EXPECT_EQ(scene.Main.Extra, "x");
  EXPECT_TRUE(scene.Parts[0].PlayOnce);
  EXPECT_TRUE(scene.Parts[0].BreakOnEnd);
  EXPECT_FALSE(r.Scenarios[2].Scenes[1].Main.PlayOnce);
  EXPECT_EQ(r.Scenarios[1].Value, 0);
  EXPECT_TRUE(r.Messages.empty());
}

TEST(ScenarioChunk, OlderLayoutAndUnknownBitsAreRead) {
  // The low five bits are clear, so the option bits under test can be combined with it freely.
  const uint32_t junk = 0xFFFFFFE0u;  // bits no writer sets
  // Type 255: 12-byte records without the third text; bit 4 is no option there.
  TBytes old;
  // The same bit 4 that means play once in type 254 is set here and has to be ignored. The
  // reserved integer is 5, which the reader accepts.
  old.U8(255).I32(1).I32(1).I32(5).I32(1).I32(1).I32(4).I32(junk | 0x10 | 9).S("SAwalk");
  TRead r = Read(old.B, 1);
  ASSERT_TRUE(r.Ok);
  TSCColAnim e = r.Scenarios[0].Scenes[0].Main;
  EXPECT_EQ(e.ColName + "|" + e.AnimName + "|" + e.Extra, "A|walk|");
  EXPECT_TRUE(e.StartSmooth && e.Focus);
  EXPECT_FALSE(e.PlayOnce || e.BreakOnEnd || e.SetPosition);

  TBytes cur;
  // 0x16 is 0x10 + 4 + 2: play once and the two options that 9 leaves off.
  cur.U8(254).I32(1).I32(1).I32(0).I32(1).I32(1).I32(4).I32(0).I32(junk | 0x16).S("SAwalk");
  r = Read(cur.B, 1);
  ASSERT_TRUE(r.Ok);
  e = r.Scenarios[0].Scenes[0].Main;
  EXPECT_TRUE(e.PlayOnce && e.BreakOnEnd && e.SetPosition);
  EXPECT_FALSE(e.StartSmooth || e.Focus);
}

// A refused or damaged body leaves the scenarios as they were and says why.
TEST(ScenarioChunk, RefusedBodiesKeepNothing) {
  const int64_t big = 0x7FFFFFFF;
  struct Case {
    const char* Title;
    std::vector<uint8_t> Body;
    int32_t Count;
    std::string Message;
  };
  // The reported scene count is the entry count minus one, since the main entry is included: 0
  // gives -1 and -4 gives -5. The lengths -8 and 8 add up to 0, so checking the sum alone would
  // miss them. Three lengths of 0x7FFFFFFF overflow a 32-bit sum. An empty message means that the
  // exact wording isn't fixed.
  const std::vector<Case> cases = {
      {"unknown type", TBytes().U8(7).B, 0,
       "SCN1. Error Wrong scenario type: 7 Update the program"},
      {"entry count 0", TBytes().U8(254).I32(1).I32(1).I32(0).I32(0).S("S").B, 1,
       "SCN1. Error 1 in scenario ! Scenes count: -1"},
      {"negative entry count", TBytes().U8(254).I32(0).I32(1).I32(0).I32(-4).B, 1,
       "SCN1. Error 1 in scenario ! Scenes count: -5"},
      {"negative scenario count", TBytes().U8(254).B, -1, ""},
      {"scenario count past the body", TBytes().U8(254).I32(1).I32(0).I32(0).B, big, ""},
      {"scene count past the body", TBytes().U8(254).I32(0).I32(big).I32(0).B, 1, ""},
      {"entry count past the body", TBytes().U8(254).I32(0).I32(1).I32(0).I32(big).B, 1, ""},
      {"name length past the body", TBytes().U8(254).I32(big).I32(0).I32(0).S("S").B, 1, ""},
      {"negative name length", TBytes().U8(254).I32(-1).I32(0).I32(0).B, 1, ""},
      {"negative part name length",
       TBytes().U8(254).I32(0).I32(1).I32(0).I32(1).I32(-8).I32(8).I32(0).I32(0).S("12345678").B, 1,
       ""},
      {"lengths summing past the body",
       TBytes().U8(254).I32(1).I32(1).I32(0).I32(1).I32(big).I32(big).I32(big).I32(0).S("S").B, 1,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    const TRead r = Read(c.Body, c.Count);
    EXPECT_FALSE(r.Ok);
    ASSERT_EQ(r.Scenarios.size(), 1u);
    EXPECT_EQ(r.Scenarios[0].Name, "kept");
    ASSERT_EQ(r.Messages.size(), 1u);
    if (!c.Message.empty()) {
      EXPECT_EQ(r.Messages[0], c.Message);
    } else {
      // Searching backwards from position 0 can match at the start alone, which makes this a
      // prefix test.
      EXPECT_EQ(r.Messages[0].rfind("SCN1. ", 0), 0u) << r.Messages[0];
    }
  }
}

TEST(ScenarioChunk, BodyCutAtEveryLengthFailsCleanly) {
  const TSceneBs s = TestScenarios();
  const std::vector<uint8_t> bytes = ScenarioBytes(s);
  // The scenario count stays the full one while the body shrinks. Even when whole scenarios
  // precede the cut, none may show up in the caller's list, so the reader can't fill that list as
  // it goes.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const TRead r = Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n),
                         static_cast<int32_t>(s.size()));
    EXPECT_FALSE(r.Ok) << n;
    EXPECT_EQ(r.Scenarios[0].Name, "kept") << n;
  }
}

}  // namespace
