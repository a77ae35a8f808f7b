/*
 * Checks the default values, small lookups and fixed texts of the extended model records. The
 * static_asserts stop the build when a field of the light record moves, and a later test reads
 * some of the same offsets from raw bytes at run time. Texts of several lines go through Lines,
 * which splits them at CR LF and fails the test when the last line is not terminated.
 */
#include "model/model_records_ext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The light record's offsets are part of the "light.dat" and model file formats.
static_assert(offsetof(TLightOptA, Style) == 1 && offsetof(TLightOptA, Position) == 2 &&
              offsetof(TLightOptA, SpotDirection) == 14 && offsetof(TLightOptA, Ambient) == 26 &&
              offsetof(TLightOptA, Diffuse) == 42 && offsetof(TLightOptA, Specular) == 58 &&
              offsetof(TLightOptA, SpotCutOff) == 74 && offsetof(TLightOptA, SpotExponent) == 78 &&
              offsetof(TLightOptA, ConstAttenuation) == 82 &&
              offsetof(TLightOptA, LinearAttenuation) == 86 &&
              offsetof(TLightOptA, QuadraticAttenuation) == 90);

TEST(NewRecords, CarryTheEditorsDefaults) {
  const TSkelAnim skel = NewSkelAnim("Walk");
  EXPECT_EQ(skel.Name, "Walk");
  EXPECT_EQ(skel.Mode, 2);
  EXPECT_EQ(skel.Interval, 100);
  EXPECT_TRUE(skel.Frames.empty());

  const TMorphAnim morph = NewMorphAnim("Morph1");
  EXPECT_EQ(morph.Mode, maLoop);
  EXPECT_EQ(morph.Interval, 1000);
  EXPECT_EQ(morph.FramesCount, 0);

  const TMorphCol col = NewMorphCol("Anim1");
  EXPECT_EQ(col.SelAnim, -1);
  EXPECT_EQ(col.SelFrame, -1);
  EXPECT_EQ(col.SelThird, -1);
  EXPECT_TRUE(col.ColliderName.empty());
  EXPECT_FALSE(col.IsProxy);
}

TEST(NewRecords, ArrayGrowthGivesZeroRecords) {
  // The undo restore relies on added animations starting with mode and interval 0.
  TSkelAnims anims(1, NewSkelAnim("a"));
  // resize value-initialises the added record, so the 2 and 100 that NewSkelAnim sets must not
  // become default member values of the type.
  anims.resize(2);
  EXPECT_EQ(anims[1].Mode, 0);
  EXPECT_EQ(anims[1].Interval, 0);
  std::vector<TMorphColl> colls(2);
  EXPECT_EQ(colls[1].Radius, 0.0f);
  EXPECT_EQ(colls[1].BoxMax, (TAffineVector{0, 0, 0}));
}

TEST(ColliderTypeName, NamesTheFourTypesAndUnknown) {
  struct Case {
    uint8_t type;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{0, "Sphere"},
                                         {1, "Capsule"},
                                         {2, "cylinder"},
                                         {3, "Box"},
                                         {4, "Unknown"},
                                         {255, "Unknown"}}) {
    TSkelCollider collider;
    collider.ColliderType = c.type;
    EXPECT_STREQ(ColliderTypeName(collider), c.name) << int(c.type);
  }
}

TEST(ColliderAxis, LimitNeedsARangeWiderThanRounding) {
  struct Case {
    float min, max;
    bool limit;
  };
  // A span of 0.000005 counts as rounding. The reversed range 10 to -10 is no limit either, so the
  // signed difference matters, not its size.
  for (const Case& c :
       std::vector<Case>{{0, 0, false}, {0, 0.000005f, false}, {0, 0.1f, true}, {10, -10, false}}) {
    TColliderAxis axis;
    axis.MinAngle = c.min;
    axis.MaxAngle = c.max;
    EXPECT_EQ(axis.HasLimit(), c.limit) << c.min << ".." << c.max;
  }
}

TEST(LightScheme, EightLightsStoredAsOneBlock) {
  TLightOptAs scheme;
  ASSERT_EQ(scheme.Lights.size(), 8u);
  // The last light is used because an error in the record size adds up over the seven records
  // before it.
  scheme.Lights[7].Shining = 1;
  scheme.Lights[7].Position = TAffineVector{1000, -1000, 500};
  scheme.Lights[7].Diffuse = TVector{1, 0.5f, 0.25f, 1};
  scheme.Lights[7].QuadraticAttenuation = 0.125f;

  // 752 is 8 records of 94 bytes: the last field is a 4-byte float at offset 90, so no padding may
  // follow it.
  unsigned char block[752];
  std::memcpy(block, scheme.Lights.data(), sizeof block);
  const unsigned char* light7 = block + 7 * 94;
  EXPECT_EQ(light7[0], 1);
  float x, g, q;
  std::memcpy(&x, light7 + 2, 4);
  std::memcpy(&g, light7 + 42 + 4, 4);
  std::memcpy(&q, light7 + 90, 4);
  EXPECT_EQ(x, 1000.0f);
  EXPECT_EQ(g, 0.5f);
  EXPECT_EQ(q, 0.125f);

  TLightOptAs back;
  std::memcpy(back.Lights.data(), block, sizeof block);
  EXPECT_EQ(TAffineVector(back.Lights[7].Position), (TAffineVector{1000, -1000, 500}));
  EXPECT_EQ(TVector(back.Lights[7].Diffuse), (TVector{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(back.Lights[0].Shining, 0);
}

// Splits text at each CR LF and drops the terminators. start stays just past the last one found,
// so it equals the size only when nothing follows: "a\r\nb" gives the single line "a" and a
// failure, as start is 3 and the size 4. Empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
    lines.push_back(text.substr(start, p - start));
  EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
  return lines;
}

TEST(FixedTexts, ProjectionChoicesMatchTheirAxes) {
  const std::vector<std::string> lines = Lines(ProjectionAxisList);
  ASSERT_EQ(lines.size(), ProjectionAxes.size());
  EXPECT_EQ(lines[0], " + X");
  EXPECT_EQ(lines[5], " \x96 Z");  // the en dash of Windows-1252
  for (size_t i = 0; i < lines.size(); ++i) {
    const TProjectionAxes& a = ProjectionAxes[i];
    // The label names the direction: its axis and its sign.
    const int axis = lines[i][3] - 'X';
    // Character 3 of a label is its axis letter, so " + X" gives 0. The assertion ends the test
    // before another character could index outside the vectors.
    ASSERT_TRUE(axis >= 0 && axis < 3) << lines[i];
    EXPECT_EQ(a.Direction[axis], lines[i][1] == '+' ? 1.0f : -1.0f) << lines[i];
    // A right-handed frame: Third = Direction x Second.
    const TAffineVector& d = a.Direction;
    const TAffineVector& s = a.Second;
    const TAffineVector cross{d[1] * s[2] - d[2] * s[1], d[2] * s[0] - d[0] * s[2],
                              d[0] * s[1] - d[1] * s[0]};
    EXPECT_EQ(cross, a.Third) << lines[i];
  }
  EXPECT_EQ(Lines(PlaneCutAxisList), (std::vector<std::string>{" X", " Y", " Z"}));
}

TEST(FixedTexts, StatusPiecesAndFormulaPresets) {
  EXPECT_STREQ(AxisLockNames[0], "...");
  // The index works as a bit mask with a dot for each axis not set: 5 is binary 101 and gives x.z,
  // 7 sets all three.
  EXPECT_STREQ(AxisLockNames[5], "x.z");
  EXPECT_STREQ(AxisLockNames[7], "xyz");
  EXPECT_STREQ(KeepGridNames[1], "g");
  EXPECT_STREQ(RotateAxisNames[3], "s");
  const char* channels[] = {"PosX", "PosY", "PosZ", "RotX", "RotY", "RotZ"};
  for (int i = 0; i < 6; ++i) {
    const std::vector<std::string> lines = Lines(BoneFormulaPresets[i]);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], channels[i]);
    // Each preset refers to bone 1's value of its own channel.
    EXPECT_NE(std::string(BoneFormulaPresets[i]).find(std::string(channels[i]) + "B1\r\n"),
              std::string::npos);
  }
  // The line with bone 1's value has no fixed place, last here and second in the RotY preset,
  // which is why the loop above searches the whole text for it.
  EXPECT_EQ(Lines(BoneFormulaPresets[2]),
            (std::vector<std::string>{"PosZ", "Sin(Pi/4 *SN +0 *Pi/4)", "0 *Pi/4", "PosZB1"}));
  EXPECT_EQ(Lines(BoneFormulaPresets[4]),
            (std::vector<std::string>{"RotY", "RotYB1", "Sin(Pi/8 *SN +0 *Pi/8) *Pi/8"}));
}

}  // namespace
