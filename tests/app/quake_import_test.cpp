// Opening Quake models through the file dispatch: a foreign player MD3 with its animation
// configuration (asked for, kept in the recent entry, passed again on reopening) and its tags,
// and Quake I MDL models; damaged files leave the model as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <deque>

#include "../fake_host.h"
#include "../formats/quake_test_files.h"
#include "app/file_dispatch.h"
#include "engine/binary_stream.h"
#include "formats/format_registry.h"
#include "model/model_statistics.h"

namespace {

using quakefiles::MakeMd3;
using quakefiles::MakeMdl;
using quakefiles::TMd3Layout;
using quakefiles::TMdlLayout;

// Plays the user who is asked for an animation configuration. Answers are taken from the front of
// CfgAnswers, and an empty queue or an empty answer counts as a cancelled question. CfgAsked also
// counts cancelled questions, so a test can tell that none was put at all.
class TQuakeHost : public TFakeHost {
 public:
  std::deque<std::string> CfgAnswers;
  int32_t CfgAsked = 0;
  std::vector<std::pair<std::string, std::string>> Recent;

  bool ChooseAnimationConfigFile(std::string& FileName) override {
    ++CfgAsked;
    FileName.clear();
    if (CfgAnswers.empty()) return false;
    FileName = CfgAnswers.front();
    CfgAnswers.pop_front();
    return !FileName.empty();
  }
  void RememberRecentFile(const std::string& FileName, const std::string& Extra) override {
    Recent.emplace_back(FileName, Extra);
  }
};

class QuakeImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    RegisterVectorFileFormats();
  }
  std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) {
    const std::string path = QDir(dir.path()).filePath(QString::fromStdString(Name)).toStdString();
    SaveBytesSafely(path, Bytes.data(), static_cast<int64_t>(Bytes.size()));
    return path;
  }
  std::string Write(const std::string& Name, const std::string& Text) {
    return Write(Name, std::vector<uint8_t>(Text.begin(), Text.end()));
  }
  // Lists the first collection's animations as name:frames, separated by spaces, for example
  // "stand:2 walk:3". Without a collection, at(0) throws and the test fails.
  std::string AnimNames() const {
    std::string text;
    for (const TMorphAnim& a : doc.MorphCols.at(0).Anims)
      text += (text.empty() ? "" : " ") + a.Name + ":" + std::to_string(a.FramesCount);
    return text;
  }
  // A text to compare before and after a failed open: the mesh statistics, the number of morph
  // collections and the info text. A change that shows in none of these goes unnoticed.
  std::string Report() const {
    std::string text;
    ModelStatisticsReport(doc.MeshA1, text);
    return text + std::to_string(doc.MorphCols.size()) + files.Document.InfoText;
  }

  QTemporaryDir dir;
  // The dispatch is built from doc and host, so both must stay declared before it: members are
  // constructed in this order and destroyed in reverse.
  TDocument doc;
  TQuakeHost host;
  TFileDispatch files{doc, host};
};

TEST_F(QuakeImportTest, LowerBodyAsksForItsConfigurationOnceAndKeepsIt) {
  TMd3Layout layout;
  layout.Frames = 120;
  const std::string md3 = Write("lower.md3", MakeMd3(layout));
  const std::string cfg = Write("animation.cfg", std::string(quakefiles::PlayerCfg));
  const std::string expected =
      "BOTH_DEATH1:30 BOTH_DEAD1:1 BOTH_DEATH2:60 LEGS_WALKCR:8 LEGS_WALK:12";

  // Just one answer is queued, so a second question would be counted and would come back as
  // cancelled.
  host.CfgAnswers.push_back(cfg);
  ASSERT_TRUE(files.OpenFile1(md3, false, "", true)) << files.LastError;
  EXPECT_EQ(host.CfgAsked, 1);
  ASSERT_EQ(doc.MeshA1.size(), 2u);
  ASSERT_EQ(doc.MorphCols.size(), 1u);
  EXPECT_EQ(AnimNames(), expected);
  const TMorphCol& col = doc.MorphCols[0];
  ASSERT_EQ(col.BonesCount, 2);
  EXPECT_EQ(col.BonesNames[1].Name, "tag_weapon");
  // The legs' first animation lies at the file's frame 90: its tags and bounds come from there.
  const TMorphAnim& walk = col.Anims[3];
  EXPECT_FLOAT_EQ(walk.Bones[1][0][3][0], -901);
  EXPECT_FLOAT_EQ(walk.Colliders[0].BoxMin[0], -90);
  EXPECT_EQ(col.ColliderName, "frame0");
  // The 90 is the frame in the file: -(64 + 90) / 64 = -2.40625, which a float holds exactly, so
  // plain equality is enough.
  EXPECT_EQ(doc.MeshA1[0].MAnims[3][0][1][0], -(64 + 90) / 64.0f);
  ASSERT_EQ(host.Recent.size(), 1u);
  EXPECT_EQ(host.Recent[0], std::make_pair(md3, cfg));
  EXPECT_NE(files.Document.InfoText.find("Additional data from md3 file=lower.md3\r\n"
                                         "  HeaderFileName=models/players/visor/lower.md3\r\n"
                                         "  Mesh:Shader:Skin=0:0:models/players/visor/legs.tga"),
            std::string::npos)
      << files.Document.InfoText;

  // The recent entry's configuration is taken without asking.
  ASSERT_TRUE(files.OpenFile1(md3, false, cfg, true)) << files.LastError;
  EXPECT_EQ(host.CfgAsked, 1);
  EXPECT_EQ(AnimNames(), expected);
  EXPECT_EQ(host.Recent.back(), std::make_pair(md3, cfg));

  // A configuration that is gone is asked for again; no answer keeps the reader's animation.
  ASSERT_TRUE(files.OpenFile1(md3, false, cfg + ".gone", true)) << files.LastError;
  EXPECT_EQ(host.CfgAsked, 2);
  EXPECT_EQ(AnimNames(), "Anim1:120");
  EXPECT_EQ(host.Recent.back(), std::make_pair(md3, std::string()));
}

TEST_F(QuakeImportTest, MdlOpensAndAddsAsAMorphModel) {
  TMdlLayout layout;
  layout.Entries = quakefiles::MdlFrames("stand", 2);
  // One entry that holds three frames, beside the two entries made above; it comes out as the
  // single animation "walk:3".
  layout.Entries.push_back({true, {{"walk1"}, {"walk2"}, {"walk3"}}});
  const std::string mdl = Write("knight.mdl", MakeMdl(layout));
  ASSERT_TRUE(files.CanOpen(mdl));
  ASSERT_TRUE(files.OpenFile1(mdl, false, "", true)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 1u);
  EXPECT_EQ(AnimNames(), "stand:2 walk:3");
  const TGLLibMaterial* skin = doc.GLMaterialLibrary.LibMaterialByName("knight1");
  ASSERT_NE(skin, nullptr);
  EXPECT_TRUE(skin->Texture.HasImage());
  EXPECT_EQ(uint32_t{doc.MeshA1[0].FaceG[0].FgTrig[0].SmoothGroups}, 1u);
  EXPECT_EQ(host.Recent.back(), std::make_pair(mdl, std::string()));

  // Added to the model: a second mesh and collection beside the first.
  ASSERT_TRUE(files.OpenFile1(mdl, true, "", false)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 2u);
  ASSERT_EQ(doc.MorphCols.size(), 2u);
  EXPECT_EQ(doc.MorphCols[1].Name, "knight2");
  EXPECT_EQ(doc.MeshA1[1].MorphName, "knight2");
  EXPECT_EQ(doc.MeshA1[1].Name, "knight1");
}

TEST_F(QuakeImportTest, DamagedFilesLeaveTheModel) {
  // A good model is opened first, so that a failed open has something to destroy and the
  // comparison means more than empty against empty.
  const std::string good = Write("knight.mdl", MakeMdl(TMdlLayout()));
  ASSERT_TRUE(files.OpenFile1(good, false, "", true)) << files.LastError;
  const std::string before = Report();
  const size_t recent = host.Recent.size();

  TMdlLayout group;
  group.LastSkinGroup = 1;
  TMd3Layout tags;
  // Claims far more tags than the file holds; the reader has to refuse the count.
  tags.TagCountField = 100000000;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Write("group.mdl", MakeMdl(group)), "Error! Unkonw file format. Skins group count: 1"},
      {Write("short.mdl", std::vector<uint8_t>{'I', 'D', 'P', 'O', 6, 0, 0, 0, 1, 2}),
       "Error! Cannot open"},
      {Write("upper.md3", MakeMd3(tags)), "Error! Cannot open"}};
  for (const auto& [file, says] : cases) {
    SCOPED_TRACE(file);
    // Each damaged file is tried both as a replacement and as an addition, as either could leave
    // the model half changed.
    for (bool add : {false, true}) {
      host.Errors.clear();
      EXPECT_FALSE(files.OpenFile1(file, add, "", true));
      ASSERT_EQ(host.Errors.size(), 1u);
      // rfind from position 0 matches at the start only, so this is a prefix test; the message may
      // go on after the expected words.
      EXPECT_EQ(host.Errors[0].rfind(says, 0), 0u) << host.Errors[0];
      EXPECT_EQ(Report(), before);
      EXPECT_EQ(host.Recent.size(), recent);
    }
  }
  // The damaged upper.md3 is refused before the host is asked for a configuration.
  EXPECT_EQ(host.CfgAsked, 0);
}

}  // namespace
