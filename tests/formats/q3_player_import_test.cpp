// Quake III player models: the animation configuration per body part (the legs moved behind
// the shared animations, hostile numbers clamped or refused) and the tags and frame records of
// foreign MD3 files as collection bones and frame colliders.

#include "formats/q3_player_import.h"

#include <gtest/gtest.h>

#include "../fake_host.h"
#include "engine/actor.h"
#include "engine/material_library.h"
#include "format_test_support.h"
#include "formats/md3_file.h"
#include "morph/morph_records.h"
#include "quake_test_files.h"
#include "vxmfile/engine_to_model.h"

namespace {

using formattest::TActorHolder;
using quakefiles::MakeMd3;
using quakefiles::TMd3Layout;

TVectorFileSideData Load(TActorHolder& H, const std::vector<uint8_t>& Bytes) {
  return formattest::ReadModel<TGLMD3VectorFile>(H.Actor, Bytes, "/nowhere/lower.md3");
}

// "name start-end" per animation, joined by ", ".
std::string Ranges(const TActorAnimations& Anims) {
  std::string text;
  for (const auto& a : Anims)
    text += (text.empty() ? "" : ", ") + a->Name + " " + std::to_string(a->StartFrame()) + "-" +
            std::to_string(a->EndFrame());
  return text;
}

TEST(Q3PlayerCfg, BodyPartsAndHostileNumbers) {
  const std::string player = quakefiles::PlayerCfg;
  const std::string both = "BOTH_DEATH1 0-29, BOTH_DEAD1 29-29, BOTH_DEATH2 30-89";
  struct TCase {
    const char* Md3;
    std::string Cfg;
    int32_t Frames;
    int32_t Answer;  // the body part picked for "upper.md3"; -1 cancels
    bool Result;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      // The legs start right after the shared animations (153 -> 90).
      {"/players/visor/LOWER.md3", player, 200, 0, true,
       both + ", LEGS_WALKCR 90-97, LEGS_WALK 98-109"},
      {"head.md3", player, 200, 0, true, both + ", TORSO_GESTURE 90-129, TORSO_ATTACK 130-135"},
      {"upper.md3", player, 200, 0, true, both + ", TORSO_GESTURE 90-129, TORSO_ATTACK 130-135"},
      {"upper.md3", player, 200, 1, true, both + ", LEGS_WALKCR 90-97, LEGS_WALK 98-109"},
      // No animations, or a cancelled question: the reader's animation stays.
      {"upper.md3", player, 200, 2, false, "Anim1 0-199"},
      {"upper.md3", player, 200, -1, false, "Anim1 0-199"},
      // Ranges end at the file's last frame; a range wholly beyond it is left out.
      {"lower.md3", player, 100, 0, true, both + ", LEGS_WALKCR 90-97, LEGS_WALK 98-99"},
      {"lower.md3", player, 95, 0, true, both + ", LEGS_WALKCR 90-94"},
      {"head.md3",
       "0 2000000000 0 25 // BOTH_HUGE\n"
       "99999999999 5 0 1 // BOTH_BIG\n"
       "4 4294967296 0 1 // BOTH_WRAP\n"
       "5 0 0 1 // BOTH_EMPTY\n"
       "-1 5 0 1 // BOTH_SIGNED\n"
       "1 2 3 // BOTH_SHORT\n"
       "1 2 x 4 // BOTH_TEXT\n"
       "7 2 0 25 //\t// notboth BOTH_\n",
       50, 0, true, "BOTH_HUGE 0-49, BOTH_ 7-8"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Md3) + " " + std::to_string(c.Frames));
    TActorHolder h;
    TMd3Layout layout;
    layout.Frames = c.Frames;
    layout.Tags.clear();
    layout.Surfaces.resize(1);
    Load(h, MakeMd3(layout));
    TFakeHost host;
    if (c.Answer >= 0) {
      TFakeHost::TAnswer answer;
      answer.Index = c.Answer;
      host.Answers.push_back(answer);
    }
    int32_t choice = 0;
    EXPECT_EQ(LoadQ3AnimationCfgText(h.Actor.Animations, c.Md3, c.Cfg, c.Frames, host, choice),
              c.Result);
    EXPECT_EQ(Ranges(h.Actor.Animations), c.Expected);
    const bool asked = std::string(c.Md3) == "upper.md3";
    ASSERT_EQ(host.Asked.size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(host.Asked[0].Caption, "What part to load ?");
      EXPECT_EQ(host.Asked[0].Prompt, "Select body part");
      EXPECT_EQ(host.Asked[0].Items, "Torso\r\nLegs\r\nWithout animations\r\n");
      EXPECT_EQ(choice, c.Answer >= 0 ? c.Answer : 0);
    }
  }
}

TEST(Q3PlayerCfg, DigitsAndFile) {
  EXPECT_TRUE(IsAllDigits("0123456789"));
  for (const char* text : {"", "-1", "+1", "1.5", " 1", "1e3"}) EXPECT_FALSE(IsAllDigits(text));
  // The configuration is read from its file; a missing one fails the way file reads fail.
  TActorHolder h;
  TMd3Layout layout;
  layout.Frames = 40;
  Load(h, MakeMd3(layout));
  TFakeHost host;
  int32_t choice = 0;
  EXPECT_THROW(
      LoadQ3AnimationCfg(h.Actor.Animations, "lower.md3", "/nowhere/animation.cfg", host, choice),
      EFileError);
  EXPECT_EQ(Ranges(h.Actor.Animations), "Anim1 0-39");
}

// The foreign lower body file of TMd3Layout converted into a model as the open command does.
struct TConverted {
  TActorHolder H;
  TMeshAs Meshes;
  TMorphCols Cols;
  // The frame records and tags the reader returned.
  TVectorFileSideData Side;

  explicit TConverted(const TMd3Layout& L, const char* Cfg = nullptr) {
    Side = Load(H, MakeMd3(L));
    if (Cfg) {
      TFakeHost host;
      int32_t choice = 0;
      LoadQ3AnimationCfgText(H.Actor.Animations, "head.md3", Cfg, L.Frames, host, choice);
    }
    ActorMorphToModel(H.Actor, Meshes, {}, false, Cols);
    CheckMorphColBones(Cols);
    CheckMeshVertexAnims(Meshes, Cols);
  }
};

void ExpectMatrix(const TMatrix& M, const TMatrix& Expected) {
  for (size_t r = 0; r < 4; ++r)
    for (size_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(M[r][c], Expected[r][c]) << r << "," << c;
}

TEST(Md3Tags, TagsBecomeBonesAfterTheCollectionsOwnAndFramesColliders) {
  // Two animations from a configuration: the second starts at the file's frame 2.
  TConverted m(TMd3Layout(), "0 2 0 10 // BOTH_A\n2 2 0 10 // BOTH_B\n");
  ASSERT_EQ(m.Meshes.size(), 2u);
  ASSERT_EQ(m.Cols.size(), 1u);
  TMorphCol& col = m.Cols[0];
  col.BonesCount = 2;
  CheckMorphColBones(m.Cols);
  std::vector<std::string> messages;
  ASSERT_TRUE(ImportMD3Tags(m.Meshes, m.Cols, m.H.Actor.Animations, m.Side, messages));
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(col.BonesCount, 4);
  ASSERT_EQ(col.BonesNames.size(), 4u);
  EXPECT_EQ(col.BonesNames[2].Name, "tag_torso");
  EXPECT_EQ(col.BonesNames[3].Name, "tag_weapon");
  EXPECT_EQ(col.BonesNames[3].ParentName, "");
  EXPECT_EQ(col.ColliderName, "frame0");
  ASSERT_EQ(col.Anims.size(), 2u);
  for (size_t a = 0; a < 2; ++a)
    for (size_t f = 0; f < 2; ++f) {
      SCOPED_TRACE(std::to_string(a) + ":" + std::to_string(f));
      const auto file = static_cast<float>(2 * a + f);
      ASSERT_EQ(col.Anims[a].Bones.size(), 4u);
      ExpectMatrix(col.Anims[a].Bones[0][f], IdentityHmgMatrix);
      for (size_t t = 0; t < 2; ++t)
        ExpectMatrix(
            col.Anims[a].Bones[2 + t][f],
            TMatrix{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {-(10 * file + t), 3, 2, 1}}});
      const TMorphColl& c = col.Anims[a].Colliders[f];
      EXPECT_EQ(c.BoxMin, (TAffineVector{-file, 2, 1}));
      EXPECT_EQ(c.BoxMax, (TAffineVector{-(file + 10), 12, 11}));
      EXPECT_EQ(c.Position, (TAffineVector{-file, 6, 5}));
      EXPECT_FLOAT_EQ(c.Radius, file + 0.5f);
    }
}

TEST(Md3Tags, MissingRecordsGiveIdentityMatricesAndOneMessage) {
  // An animation the actor does not have.
  {
    TConverted m{TMd3Layout()};
    TMorphAnim extra;
    extra.Name = "Extra";
    extra.FramesCount = 3;
    m.Cols[0].Anims.push_back(extra);
    std::vector<std::string> messages;
    ASSERT_TRUE(ImportMD3Tags(m.Meshes, m.Cols, m.H.Actor.Animations, m.Side, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error in md3 bones. Wrong bones count 2. Identity matrices: 6.");
    ExpectMatrix(m.Cols[0].Anims[1].Bones[1][2], IdentityHmgMatrix);
  }
  // Records missing from the file: only its first frame's tags are there.
  {
    TConverted m{TMd3Layout()};
    m.Side.MD3Tags.resize(2);
    std::vector<std::string> messages;
    ASSERT_TRUE(ImportMD3Tags(m.Meshes, m.Cols, m.H.Actor.Animations, m.Side, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error in md3 bones. Wrong bones count 1. Identity matrices: 6.");
    EXPECT_FLOAT_EQ(m.Cols[0].Anims[0].Bones[1][0][3][0], -1);
    ExpectMatrix(m.Cols[0].Anims[0].Bones[1][3], IdentityHmgMatrix);
  }
  // Both at once: each kind with its own count, records beyond the file first. The actor's
  // animation lacks the file's frames 1 to 3 (2 tags x 3 frames); the extra animation lacks
  // all of its 2 x 5 matrices.
  {
    TConverted m{TMd3Layout()};
    m.Side.MD3Tags.resize(2);
    TMorphAnim extra;
    extra.Name = "Extra";
    extra.FramesCount = 5;
    m.Cols[0].Anims.push_back(extra);
    std::vector<std::string> messages;
    ASSERT_TRUE(ImportMD3Tags(m.Meshes, m.Cols, m.H.Actor.Animations, m.Side, messages));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Error in md3 bones. Wrong bones count 1. Identity matrices: 6.",
                            "Error in md3 bones. Wrong bones count 2. Identity matrices: 10."}));
  }
}

TEST(Md3Tags, NothingToAddAndHostileCounts) {
  // A file without tags, or a last mesh without animation, adds nothing.
  TMd3Layout noTags;
  noTags.Tags.clear();
  TConverted m(noTags);
  std::vector<std::string> messages;
  EXPECT_FALSE(ImportMD3Tags(m.Meshes, m.Cols, m.H.Actor.Animations, m.Side, messages));
  EXPECT_EQ(m.Cols[0].BonesCount, 0);
  EXPECT_TRUE(m.Cols[0].Anims[0].Colliders[0].BoxMax == (TAffineVector{0, 0, 0}));
  TConverted still{TMd3Layout()};
  still.Meshes.back().VertexAnim = false;
  EXPECT_FALSE(
      ImportMD3Tags(still.Meshes, still.Cols, still.H.Actor.Animations, still.Side, messages));
  // A collection that is not there: nothing to add to.
  TConverted gone{TMd3Layout()};
  gone.Meshes.back().MorphName = "Gone";
  EXPECT_TRUE(ImportMD3Tags(gone.Meshes, gone.Cols, gone.H.Actor.Animations, gone.Side, messages));
  EXPECT_EQ(gone.Cols[0].BonesCount, 0);
  EXPECT_TRUE(messages.empty());

  // Header counts beyond the file's bytes are refused before anything is allocated.
  for (auto [frames, tags] : {std::pair{2000000000, -1}, std::pair{-1, 100000000},
                              std::pair{65536, 65536}, std::pair{2000000000, 2000000000}}) {
    TMd3Layout bad;
    bad.FrameCountField = frames;
    bad.TagCountField = tags;
    const std::vector<uint8_t> bytes = MakeMd3(bad);
    TBinaryReader r(bytes);
    TFileMD3 file;
    EXPECT_THROW(file.LoadFromStream(r), EStreamError) << frames << " " << tags;
  }
}

}  // namespace
