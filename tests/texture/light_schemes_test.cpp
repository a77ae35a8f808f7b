/*
 * Checks the byte layout of light schemes and their way through memory and through a file. Helpers
 * build the bytes by hand or with the writer, and the tests compare them, read them back or patch
 * single numbers to get damaged input. A list is a 12-byte header of tag, size and count, then one
 * record per scheme with a 12-byte header of its own, the name's length, the name and the lights.
 * Bad content makes a read return false, while file trouble throws EFileError.
 */
#include "texture/light_schemes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "../hand_bytes.h"

namespace {

using TBytes = THandBytes;

// The default scheme's lights written field by field at the documented offsets.
TBytes DefaultLightsByHand() {
  // Each light takes two bytes and 23 floats, 94 bytes in all, so eight make 752. The first two
  // are on, at (1000, 1000, 500) and (-1000, -1000, 500); the others are off at the origin.
  TBytes b;
  for (int i = 0; i < 8; ++i) {
    const float x = i == 0 ? 1000.f : i == 1 ? -1000.f : 0.f;
    const float z = i < 2 ? 500.f : 0.f;
    b.U8(i < 2 ? 1 : 0).U8(0);
    b.F(x).F(x).F(z);
    b.F(0).F(0).F(-1);
    for (int c = 0; c < 12; ++c) b.F(1);
    b.F(180).F(0).F(1).F(0).F(0);
  }
  return b;
}

TLightOptAs Scheme(const std::string& name, float x) {
  TLightOptAs s = DefaultLightScheme();
  s.Name = name;
  s.Lights[7].Position = TAffineVector{x, -x, 0.25f};
  s.Lights[7].Style = 5;  // stored as it is, whatever it means
  return s;
}

bool SameScheme(const TLightOptAs& a, const TLightOptAs& b) {
  return a.Name == b.Name && std::memcmp(a.Lights.data(), b.Lights.data(), 752) == 0;
}

std::vector<uint8_t> Written(const TLightOptAss& list) {
  TBinaryWriter w;
  EXPECT_TRUE(WriteLightSchemes(w, list));
  return w.Data();
}

TEST(LightSchemes, GoldenBytes) {
  EXPECT_EQ(Written({}), TBytes().S("LGS1").I32(12).I32(0).B);

  TBytes want;
  // The record's 763 counts what follows its 12-byte header: 4 for the name length, 7 for Default
  // and 752 for the lights. The list's 787 includes its own header: 12 + 12 + 763.
  want.S("LGS1").I32(787).I32(1).S("LIG1").I32(763).I32(8).I32(7).S("Default");
  const TBytes lights = DefaultLightsByHand();
  ASSERT_EQ(lights.B.size(), 752u);
  want.Raw(lights.B.data(), lights.B.size());
  EXPECT_EQ(Written({DefaultLightScheme()}), want.B);
}

TEST(LightSchemes, RoundTripThroughTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString();
  const std::string path = LightSchemesFilePath(folder);
  EXPECT_EQ(path, folder + "/light.dat");
  EXPECT_EQ(LightSchemesFilePath(folder + "/"), path);

  const std::vector<TLightOptAss> cases = {
      {}, {DefaultLightScheme()}, {Scheme("", 1), Scheme("Night \xE9", 2), Scheme("x", 3)}};
  for (const TLightOptAss& list : cases) {
    ASSERT_TRUE(SaveLightSchemesFile(path, list));
    // The list starts with two old schemes, so a file of none or one has to shrink it and a file
    // of three has to grow it.
    TLightOptAss back(2, Scheme("old", 9));
    ASSERT_TRUE(LoadLightSchemesFile(path, back));
    ASSERT_EQ(back.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(SameScheme(back[i], list[i]));
  }
  TLightOptAss none;
  EXPECT_THROW(LoadLightSchemesFile(folder + "/missing.dat", none), EFileError);
}

TEST(LightSchemes, FailedSaveLeavesTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = LightSchemesFilePath(dir.path().toStdString());
  ASSERT_TRUE(SaveLightSchemesFile(path, {DefaultLightScheme()}));
  // A missing folder cannot take the file; a read-only one keeps the old file.
  EXPECT_THROW(SaveLightSchemesFile(dir.path().toStdString() + "/no/such/light.dat", {}),
               EFileError);
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  // Some accounts, such as root, can write in spite of the permissions, so a probe file decides
  // whether the refusal can be tested. light.dat itself stays writable; the save fails because it
  // needs to create a file in the folder.
  const bool readOnly = !QFile(dir.path() + "/probe").open(QIODevice::WriteOnly);
  if (readOnly) {
    EXPECT_THROW(SaveLightSchemesFile(path, {}), EFileError);
  }
  // Write permission has to come back, or the temporary folder could not be emptied and removed.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TLightOptAss back;
  ASSERT_TRUE(LoadLightSchemesFile(path, back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(SameScheme(back[0], DefaultLightScheme()));
}

// Tags in any letter case are read; a refused record is skipped as a whole, so the next one is
// read from its own header; entries already in the list are kept until overwritten.
TEST(LightSchemes, ListReading) {
  TBinaryWriter w;
  w.WriteChars("lgs1");
  // The list's size is given as 0 and the read below still succeeds, so the reader goes by the
  // count.
  w.WriteInt32(0);
  w.WriteInt32(3);
  ASSERT_TRUE(WriteLightScheme(w, Scheme("first", 1)));
  const int64_t refused = w.Position();
  ASSERT_TRUE(WriteLightScheme(w, Scheme("refused", 2)));
  // Offset 8 of a record holds its light count. With 7 in place of 8 the record is refused, while
  // its size stays right for skipping to the next one.
  w.Patch32(refused + 8, 7);
  const int64_t lower = w.Position();
  ASSERT_TRUE(WriteLightScheme(w, Scheme("third", 3)));
  w.PatchBytes(lower, "lig1", 4);

  // Three entries remain either way. Five are cut to three and entry 1 keeps its old content; one
  // grows to three and entry 1 is a new scheme with an empty name.
  for (std::size_t before : {5u, 1u}) {
    SCOPED_TRACE(before);
    TLightOptAss list(before, Scheme("kept", 8));
    TBinaryReader r(w.Data());
    ASSERT_TRUE(ReadLightSchemes(r, list));
    EXPECT_TRUE(r.Eof());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Name, "first");
    EXPECT_EQ(list[1].Name, before > 1 ? "kept" : "");
    EXPECT_TRUE(SameScheme(list[2], Scheme("third", 3)));
  }

  TBinaryReader one(w.Data());
  one.Seek(refused);
  TLightOptAs s = Scheme("unchanged", 4);
  std::string error;
  EXPECT_FALSE(ReadLightScheme(one, s, &error));
  EXPECT_EQ(s.Name, "unchanged");
  EXPECT_EQ(one.Position(), lower);
  EXPECT_FALSE(error.empty());

  TLightOptAss list(1, Scheme("unchanged", 4));
  const std::vector<uint8_t> otherTag = TBytes().S("LGS2").I32(12).I32(0).B;
  TBinaryReader wrongTag(otherTag);
  EXPECT_FALSE(ReadLightSchemes(wrongTag, list));
  EXPECT_EQ(list.size(), 1u);
}

TEST(LightSchemes, CorruptListsFailCleanly) {
  const std::vector<uint8_t> good = Written({Scheme("a", 1), Scheme("bb", 2)});
  // Each shorter length is tried, 0 to 1550 of the 1551 bytes, so a cut inside a header, a name or
  // the lights has to end in false.
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    TBinaryReader r(cut);
    TLightOptAss list;
    EXPECT_FALSE(ReadLightSchemes(r, list)) << n;
    EXPECT_LE(list.size(), 2u);
  }
  // Offset 8 is the list's count, 16 the first record's size and 24 the length of its name.
  auto patched = [&](std::size_t offset, int32_t value) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + offset, &value, 4);
    return b;
  };
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"huge count", patched(8, 0x7FFFFFFF)},
      {"negative count", patched(8, -2)},
      {"record size past the end", patched(16, 100000)},
      {"negative record size", patched(16, -12)},
      {"name length past the record", patched(24, 5000)},
      {"negative name length", patched(24, -1)},
      {"record size below its lights", patched(16, 100)},
  };
  for (const auto& [title, bytes] : cases) {
    SCOPED_TRACE(title);
    TBinaryReader r(bytes);
    TLightOptAss list;
    std::string error;
    EXPECT_FALSE(ReadLightSchemes(r, list, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
