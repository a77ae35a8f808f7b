/*
 * Checks a table that pairs material names with texture file names, and the cutting of those file
 * names to 8.3 form. The table stores names in full; short ones are made while its text is built,
 * when asked for, and reported through a message callback. Dialogs are callbacks that the tests
 * replace to catch what would be shown. Entries can also come from a material library, whose
 * texture-needed event fires during a load and tells which material the file is for.
 */
#include "texture/material_file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/material_library.h"

namespace {

// 3D Studio files hold 8.3 names: a base of at most 8, one ".", an extension of at most 3.
TEST(MatFileNames, ShortFormsAreEightDotThreeNames) {
  // The base ends at the first dot and the extension starts after the last, so "a.b.c.d.e.f.bmp"
  // gives "a.bmp"; a leading dot and folders are dropped first. A number above 0 takes its room
  // from the base: "~1" leaves 6 characters of "water_caustics", "~12" leaves 5, and the base
  // stays at 8.
  const std::vector<std::tuple<std::string, int32_t, std::string>> cases = {
      {"verylongtexturename.bmp", 0, "verylong.bmp"},
      {"stone_wall_01.jpg", 0, "stone_wa.jpg"},
      {"water_caustics.tga", 0, "water_ca.tga"},
      {"water_caustics.tga", 1, "water_~1.tga"},
      {"water_caustics.tga", 12, "water~12.tga"},
      {"longnamewithoutdot1", 0, "longname"},
      {"twelve_chars", 0, "twelve_c"},
      {"glass.tga.tga", 0, "glass.tga"},
      {"a.b.c.d.e.f.bmp", 0, "a.bmp"},
      {"xyz.abcdefghij", 0, "xyz.abc"},
      {"picture.jpeg", 0, "picture.jpe"},
      {".hidden.png", 0, "hidden.png"},
      {"textures/stone_wall.png", 0, "stone_wa.png"},
      {"ok.bmp", 0, "ok.bmp"},
      {"ok.bmp", 2, "ok~2.bmp"},
      {"NOEXT", 0, "NOEXT"},
  };
  for (const auto& [name, number, want] : cases) {
    SCOPED_TRACE(name + " " + std::to_string(number));
    const std::string got = ShortTextureFileName(name, number);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(IsShortTextureFileName(got));
  }
  // Each name breaks one rule: two dots, a base of nine, an extension of four, no base, a folder,
  // nothing at all. The first is 12 characters long, so a length check alone would accept it.
  for (const char* name : {"glas.tga.tga", "ninechars.bmp", "a.jpeg", ".png", "dir/a.bmp", ""})
    EXPECT_FALSE(IsShortTextureFileName(name)) << name;
}

TEST(MatFileNames, LookupsIgnoreAsciiCaseAndKeepPositions) {
  TMatFileNames t;
  t.Add("stone", "stone.bmp");
  t.Add("Wood", "wood.jpg");
  EXPECT_EQ(t.GetFileName("STONE"), "stone.bmp");
  EXPECT_EQ(t.GetFileName("missing"), "");
  EXPECT_EQ(t.SetFileName("WOOD", "oak.jpg"), 1);
  // An unknown material is appended and its new position returned, while a known one is changed in
  // place.
  EXPECT_EQ(t.SetFileName("Metal", "steel.png"), 2);
  EXPECT_EQ(t.Rename("metal", "Iron"), 2);
  EXPECT_EQ(t.Rename("nothing", "X"), -1);
  t.Delete("Stone");
  t.Delete("nothing");
  // Deleting closes the gap and keeps the order of the rest. The separator also follows the last
  // pair.
  EXPECT_EQ(t.GetText("=", ";", false), "Wood=oak.jpg;Iron=steel.png;");
  t.Clear();
  EXPECT_EQ(t.GetText("=", "\r\n", false), "");
}

TEST(MatFileNames, ConversionReportsAndKeepsShortNamesApart) {
  TMatFileNames t;
  std::vector<std::string> messages;
  t.Dialogs.ShowMessage = [&](const std::string& m) { messages.push_back(m); };
  t.Add("A", "stone_wall_01.jpg");
  t.Add("B", "stone_wall_02.jpg");
  t.Add("C", "stone_wall_01.jpg");  // the same file keeps its short name
  t.Add("D", "Stone_~1.JPG");       // a short name of the table is never handed out again
  t.Add("E", "ok.bmp");
  t.Add("F", "glass.tga.tga");  // not 8.3 although 12 long
  t.Add("G", "glass.tga");
  t.Add("H", "Glass.x.tga");

  // Names that are already short are reserved before any is converted, even those further down. B
  // finds "stone_wa.jpg" used by A and "stone_~1.jpg" held by D in other case, so it gets ~2. F
  // has to avoid G's "glass.tga" and becomes "glass~1.tga"; H then finds both used and gets ~2.
  EXPECT_EQ(t.GetText("=", "\r\n", true),
            "A=stone_wa.jpg\r\nB=stone_~2.jpg\r\nC=stone_wa.jpg\r\nD=Stone_~1.JPG\r\n"
            "E=ok.bmp\r\nF=glass~1.tga\r\nG=glass.tga\r\nH=Glass~2.tga\r\n");
  // One message covers the whole conversion, with a line for each converted entry, so the file
  // shared by A and C is listed twice.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Texture names must be in format 8.3 bytes.\r\nThey was converted:\r\n"
            "  stone_wall_01.jpg to stone_wa.jpg\r\n  stone_wall_02.jpg to stone_~2.jpg\r\n"
            "  stone_wall_01.jpg to stone_wa.jpg\r\n  glass.tga.tga to glass~1.tga\r\n"
            "  Glass.x.tga to Glass~2.tga\r\n");
  // Conversion shapes the text alone; the table still holds the long name.
  EXPECT_EQ(t.Items[0].FileName, "stone_wall_01.jpg");

  messages.clear();
  EXPECT_EQ(t.GetText("=", "\r\n", false).find("stone_wa.jpg"), std::string::npos);
  EXPECT_TRUE(messages.empty());
}

TEST(MatFileNames, ShowListPicksTheDialogByLength) {
  TMatFileNames t;
  // The starting value differs from an empty text, so the check below proves that the memo was
  // shown for an empty table.
  std::string memo = "none";
  std::vector<std::string> lines;
  t.Dialogs.ShowMemo = [&](const std::string& caption, const std::string& text, int32_t rows) {
    EXPECT_EQ(caption, "Material-texture names");
    EXPECT_EQ(rows, 48);
    memo = text;
  };
  t.Dialogs.ShowLines = [&](const std::string&, const std::vector<std::string>& l, int32_t rows) {
    EXPECT_EQ(rows, 24);
    lines = l;
  };
  t.ShowList();
  EXPECT_EQ(memo, "");

  for (int i = 0; i < 1000; ++i) t.Add("Material" + std::to_string(i), "texture.bmp");
  t.ShowList();
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(lines[999], "Material999 - texture.bmp");
}

// The library's texture-needed event names the file as the model wrote it; the table keeps it
// without folder, for the material being loaded, also when the file is missing.
TEST(MatFileNames, RecordTextureFileNameKeepsTheBareNameOfTheLoadingMaterial) {
  TMatFileNames t;
  TGLMaterialLibrary lib;
  std::vector<bool> recorded;
  // The handler records the name but leaves the image empty, so the loads below return false
  // although their names are kept.
  lib.OnTextureNeeded = [&](TGLMaterialLibrary& sender, std::string& fileName, QImage&) {
    recorded.push_back(RecordTextureFileName(t, sender, fileName));
  };
  lib.Add("Wood");
  TGLLibMaterial* stone = lib.Add("Stone");
  lib.Add("Last");
  EXPECT_FALSE(lib.LoadTexture(*stone, "C:\\maps\\Stone Wall.JPG"));
  EXPECT_FALSE(lib.LoadTexture(lib.Items(0), "textures/wood.png"));
  // A second load for the same material replaces its file name, which is why three recorded loads
  // leave two entries.
  EXPECT_FALSE(lib.LoadTexture(*stone, "stone2.bmp"));
  EXPECT_EQ(recorded, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(t.Items.size(), 2u);
  EXPECT_EQ(t.GetFileName("STONE"), "stone2.bmp");
  EXPECT_EQ(t.GetFileName("wood"), "wood.png");
  EXPECT_EQ(t.IndexOf("Last"), -1);

  // Outside a load the library names no material: nothing is recorded.
  EXPECT_FALSE(RecordTextureFileName(t, lib, "other.png"));
  EXPECT_EQ(t.Items.size(), 2u);
}

}  // namespace
