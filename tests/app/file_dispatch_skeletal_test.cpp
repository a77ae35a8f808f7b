// The dispatch's skeletal and morph-animated formats: SMD models opened and saved (the model or
// one bone animation) and read back, bone animations added from SMD files, MilkShape skeletons
// kept, the MD2 and MD3 extras in the info text, and refused files that change nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "../fake_host.h"
#include "../test_paths.h"
#include "app/file_dispatch.h"
#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "formats/format_registry.h"
#include "formats/md2_file.h"
#include "model/model_statistics.h"
#include "model/undo_history.h"
#include "skeleton/skel_list.h"
#include "skeleton/skeletal_actor.h"

namespace {

std::string TestData() {
  return TestDataDir();
}

std::string ReadText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TFakeHost::TAnswer Pick(int32_t Index) {
  TFakeHost::TAnswer a;
  a.Index = Index;
  return a;
}

class TSkeletalHost : public TFakeHost {
 public:
  std::vector<bool> SkeletonSwitches;
  void SetSkeletonEnabled(bool On) override { SkeletonSwitches.push_back(On); }
  bool SkeletonEnabled(bool Default) const override { return SkeletonOn.value_or(Default); }
  void Beep() override { ++Beeps; }
  std::optional<bool> SkeletonOn;
};

// A two-bone model of two triangles over four vertices, one frame.
const char* const kModelSmd =
    "version 1\r\nnodes\r\n0 \"hip\" -1\r\n1 \"leg\" 0\r\nend\r\nskeleton\r\ntime 0\r\n"
    "0 0 0 0 0 0 0\r\n1 0 0 1 0 0 0\r\nend\r\ntriangles\r\nskin.bmp\r\n"
    "0 0 0 0 0 0 1 0 0\r\n1 1 0 0 0 0 1 1 0\r\n1 1 1 0 0 0 1 1 1 2 0 0.5 1 0.5\r\n"
    "skin.bmp\r\n0 0 0 0 0 0 1 0 0\r\n1 1 1 0 0 0 1 1 1 2 0 0.5 1 0.5\r\n"
    "0 0 1 0 0 0 1 0 1\r\nend\r\n";

std::string AnimationSmd(int32_t Frames, float Step) {
  std::string text = "version 1\nnodes\n0 \"hip\" -1\n1 \"leg\" 0\nend\nskeleton\n";
  for (int32_t f = 0; f < Frames; ++f)
    text += "time " + std::to_string(f) + "\n0 " + std::to_string(Step * f) +
            " 0 0 0 0 0\n1 0 0 1 0 0 " + std::to_string(Step) + "\n";
  return text + "end\n";
}

class FileDispatchSkeletal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    RegisterVectorFileFormats();
  }
  std::string Path(const std::string& Name) const {
    return QDir(dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  }
  std::string Write(const std::string& Name, const std::string& Text) const {
    std::ofstream(Path(Name), std::ios::binary) << Text;
    return Path(Name);
  }
  std::string Report() const {
    std::string text;
    ModelStatisticsReport(doc.MeshA1, text);
    return text;
  }
  int32_t Triangles() const {
    int32_t n = 0;
    for (const TMeshA& m : doc.MeshA1)
      for (const TFaceA& f : m.FaceG) n += static_cast<int32_t>(f.FgTrig.size());
    return n;
  }

  QTemporaryDir dir;
  TDocument doc;
  TSkeletalHost host;
  TFileDispatch files{doc, host};
};

TEST_F(FileDispatchSkeletal, OpensAnSmdModelWithBonesWeightsAndAnimation) {
  const std::string file = Write("walker.smd", kModelSmd);
  ASSERT_TRUE(files.OpenFile1(file, false, "", true)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 1u);
  const TMeshA& mesh = doc.MeshA1[0];
  EXPECT_EQ(Triangles(), 2);
  EXPECT_EQ(mesh.Points.size(), 4u);
  EXPECT_EQ(mesh.FaceG[0].Material, "skin.bmp");
  EXPECT_EQ(uint32_t{mesh.FaceG[0].FgTrig[0].SmoothGroups}, 1u);
  ASSERT_EQ(doc.SkelBones.size(), 2u);
  EXPECT_EQ(doc.SkelBones[1].Name, "leg");
  EXPECT_EQ(doc.SkelBones[1].Parent, 0);
  ASSERT_EQ(doc.SkelAnims.size(), 1u);
  EXPECT_EQ(doc.SkelAnims[0].Name, "walker");
  EXPECT_EQ(doc.SkelAnims[0].Interval, 100);
  EXPECT_EQ(doc.SkelAnims[0].Mode, 2);
  EXPECT_EQ(host.SkeletonSwitches, std::vector<bool>{true});
  // The shared two-link vertex keeps both links.
  ASSERT_FALSE(mesh.BoneWeights.empty());
  // A skeletal SMD proposes its own name for the next save.
  EXPECT_EQ(files.SaveFileName, file);
}

// An SMD whose bones are numbered in any way: node lines in the given order, two frames with
// bone j at (j + 1 + Lift, f, 0.5), and with Triangles per bone j a triangle of points at x = j
// on bone j, one point linked to bone j (3/4) and the next bone (1/4).
struct TSmdBone {
  int32_t ID;
  std::string Name;
  int32_t Parent;  // an index into the bones, -1 for a root
};

std::string SmdWithBones(const std::vector<TSmdBone>& Bones, int32_t Lift, bool Triangles) {
  const auto id = [&](size_t j) { return std::to_string(Bones[j].ID); };
  std::string text = "version 1\nnodes\n";
  for (const TSmdBone& b : Bones)
    text += std::to_string(b.ID) + " \"" + b.Name + "\" " +
            (b.Parent < 0 ? std::string("-1")
                          : std::to_string(Bones[static_cast<size_t>(b.Parent)].ID)) +
            "\n";
  text += "end\nskeleton\n";
  for (int32_t f = 0; f < 2; ++f) {
    text += "time " + std::to_string(f) + "\n";
    for (size_t j = Bones.size(); j-- > 0;)
      text += id(j) + " " + std::to_string(j + 1 + Lift) + " " + std::to_string(f) + " 0.5 0 0 0\n";
  }
  text += "end\n";
  if (!Triangles) return text;
  text += "triangles\n";
  for (size_t j = 0; j < Bones.size(); ++j) {
    const std::string x = std::to_string(j);
    text += "m.bmp\n" + id(j) + " " + x + " 0 0 0 0 1 0 0\n" + id(j) + " " + x +
            " 1 0 0 0 1 0 0\n" + id(j) + " " + x + " 0 1 0 0 1 0 0 2 " + id(j) + " 0.75 " +
            id((j + 1) % Bones.size()) + " 0.25\n";
  }
  return text + "end\n";
}

// Parents numbered after their children, IDs with gaps, or both: the model opens with every bone
// under its parent, its poses and its points' bones and weights, the bone list in normal form
// (bone i numbered i, parents first), and Play builds every bone without a message. An animation
// file that lists the same bones puts its poses on them.
TEST_F(FileDispatchSkeletal, SmdBonesNumberedInAnyWayOpenAndPlayWithEveryBone) {
  // 24 bones, each numbered below its parent.
  std::vector<TSmdBone> against;
  for (int32_t k = 0; k < 24; ++k)
    against.push_back({23 - k, "b" + std::to_string(k), (k - 1) / 2});
  against[0].Parent = -1;
  const struct {
    const char* Tag;
    std::vector<TSmdBone> Bones;
  } cases[] = {
      {"a parent after its child", {{0, "A", 2}, {1, "R", -1}, {2, "B", 1}}},
      {"IDs with gaps", {{0, "R", -1}, {5, "A", 0}, {9, "B", 1}}},
      {"both", {{3, "C", 1}, {12, "B", 2}, {40, "R", -1}, {7, "D", 2}, {1, "E", 0}}},
      {"24 bones numbered against the tree", against},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tag);
    const std::string file = Write("bones.smd", SmdWithBones(c.Bones, 0, true));
    ASSERT_TRUE(files.OpenFile1(file, false, "", false)) << files.LastError;
    const size_t n = c.Bones.size();
    ASSERT_EQ(doc.SkelBones.size(), n);
    const auto position = [&](const std::string& Name) {
      for (size_t i = 0; i < n; ++i)
        if (doc.SkelBones[i].Name == Name) return static_cast<int32_t>(i);
      return -1;
    };
    ASSERT_EQ(doc.SkelAnims.size(), 1u);
    ASSERT_EQ(doc.SkelAnims[0].Frames.size(), 2u);
    for (size_t j = 0; j < n; ++j) {
      const TSmdBone& b = c.Bones[j];
      SCOPED_TRACE(b.Name);
      const int32_t i = position(b.Name);
      ASSERT_GE(i, 0);
      const TSkelBone& bone = doc.SkelBones[static_cast<size_t>(i)];
      EXPECT_EQ(bone.ID, i);
      const int32_t parent =
          b.Parent < 0 ? -1 : position(c.Bones[static_cast<size_t>(b.Parent)].Name);
      EXPECT_EQ(bone.Parent, parent);
      EXPECT_LT(bone.Parent, i);
      for (size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(doc.SkelAnims[0].Frames[f].size(), n);
        EXPECT_EQ(doc.SkelAnims[0].Frames[f][static_cast<size_t>(i)].Position,
                  (TAffineVector{static_cast<float>(j + 1), static_cast<float>(f), 0.5f}));
      }
    }
    // Every point on the bone of its triangle, the linked point also on the next bone.
    ASSERT_EQ(doc.MeshA1.size(), 1u);
    const TMeshA& mesh = doc.MeshA1[0];
    ASSERT_EQ(mesh.Points.size(), 3 * n);
    ASSERT_EQ(mesh.BoneWeights.size(), 2u);
    for (size_t v = 0; v < mesh.Points.size(); ++v) {
      const auto j = static_cast<size_t>(std::lround(mesh.Points[v].Position()[0]));
      ASSERT_LT(j, n);
      EXPECT_EQ(int32_t{mesh.Points[v].Bone}, position(c.Bones[j].Name)) << v;
      EXPECT_EQ(mesh.BoneWeights[0][v].BoneID, position(c.Bones[j].Name)) << v;
      if (mesh.BoneWeights[1][v].Weight > 0) {
        EXPECT_EQ(mesh.BoneWeights[1][v].BoneID, position(c.Bones[(j + 1) % n].Name)) << v;
      }
    }

    // Play: the engine skeleton has every bone under its parent, and no message is shown.
    host.Messages.clear();
    TGLActor actor;
    TSkelListA skel(doc.Model(), &host);
    int32_t frame = 0;
    StartSkeletalActor(actor, skel, doc.MeshA1, nullptr, 0, 2, frame, &host);
    EXPECT_EQ(host.Messages, std::vector<std::string>{});
    ASSERT_EQ(actor.Skeleton.BoneCount(), static_cast<int32_t>(n));
    for (const TSmdBone& b : c.Bones) {
      const TSkeletonBone* bone = actor.Skeleton.BoneByID(position(b.Name));
      ASSERT_NE(bone, nullptr);
      EXPECT_EQ(bone->Name, b.Name);
      EXPECT_EQ(bone->Parent() ? bone->Parent()->Name : std::string(),
                b.Parent < 0 ? std::string() : c.Bones[static_cast<size_t>(b.Parent)].Name);
    }

    ASSERT_EQ(files.AddAnimationFiles({Write("moves.smd", SmdWithBones(c.Bones, 10, false))}), 1)
        << files.LastError;
    ASSERT_EQ(doc.SkelAnims.size(), 2u);
    for (size_t j = 0; j < n; ++j)
      for (size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(doc.SkelAnims[1].Frames[f].size(), n);
        EXPECT_EQ(
            doc.SkelAnims[1].Frames[f][static_cast<size_t>(position(c.Bones[j].Name))].Position,
            (TAffineVector{static_cast<float>(j + 11), static_cast<float>(f), 0.5f}))
            << c.Bones[j].Name;
      }
  }
}

TEST_F(FileDispatchSkeletal, SamplesOpen) {
  const std::string smd = TestData() + "/models/smd";
  if (!std::filesystem::exists(smd)) GTEST_SKIP() << "no test data";
  for (const auto& [file, triangles] :
       std::vector<std::pair<std::string, int32_t>>{{"smd/triangle.smd", 1},
                                                    {"smd/holy_grailref.smd", 896},
                                                    {"md2/faerie.md2", 654},
                                                    {"ms3d/twospheres.ms3d", 240},
                                                    {"ms3d/jeep1.ms3d", 2032}}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(files.OpenFile1(TestData() + "/models/" + file, false, "", false))
        << files.LastError;
    EXPECT_EQ(Triangles(), triangles);
  }
  // jeep1's texture came with it.
  const TGLLibMaterial* jeep = doc.GLMaterialLibrary.LibMaterialByName("jeep1");
  ASSERT_NE(jeep, nullptr);
  EXPECT_TRUE(jeep->Texture.HasImage());
  // faerie's frames became vertex animations.
  ASSERT_TRUE(files.OpenFile1(TestData() + "/models/md2/faerie.md2", false, "", false));
  EXPECT_TRUE(doc.MeshA1[0].VertexAnim);
  EXPECT_GT(doc.MeshA1[0].MAnims.size(), 1u);
  EXPECT_EQ(host.SkeletonSwitches.back(), false);
}

TEST_F(FileDispatchSkeletal, AnimationsAddedFromFiles) {
  ASSERT_TRUE(files.OpenFile1(Write("model.smd", kModelSmd), false, "", true));
  doc.SkelAnims[0].Interval = 55;
  doc.SkelAnims[0].Mode = 1;
  const std::string run = Write("b_run.smd", AnimationSmd(3, 0.5f));
  const std::string jump = Write("a_jump.smd", AnimationSmd(2, 1.0f));
  const std::string meshFile = Write("c_mesh.smd", kModelSmd);
  const size_t undoBefore = doc.Undo.UndoItems().size();
  EXPECT_EQ(files.AddAnimationFiles({run, meshFile, jump}), 2);
  ASSERT_EQ(doc.SkelAnims.size(), 3u);
  // Sorted by file name; the files with triangles are passed over.
  EXPECT_EQ(doc.SkelAnims[1].Name, "a_jump");
  EXPECT_EQ(doc.SkelAnims[1].Frames.size(), 2u);
  EXPECT_EQ(doc.SkelAnims[2].Name, "b_run");
  ASSERT_EQ(doc.SkelAnims[2].Frames.size(), 3u);
  EXPECT_FLOAT_EQ(doc.SkelAnims[2].Frames[2][0].Position[0], 1.0f);
  EXPECT_FLOAT_EQ(doc.SkelAnims[2].Frames[1][1].Rotation[2], 0.5f);
  EXPECT_EQ(doc.SkelAnims[2].Interval, 100);
  EXPECT_EQ(doc.SkelAnims[2].Mode, 2);
  // The older animation keeps what the user set.
  EXPECT_EQ(doc.SkelAnims[0].Interval, 55);
  EXPECT_EQ(doc.SkelAnims[0].Mode, 1);
  EXPECT_EQ(doc.Undo.UndoItems().size(), undoBefore + 1);
  EXPECT_EQ(doc.Undo.UndoItems().back().Caption, "Added 2 animations");
  EXPECT_EQ(host.Status[3].rfind("Added 2 animations from 3. Loaing time: ", 0), 0u);
  // Each file is reported as it is read.
  EXPECT_NE(std::find_if(host.StatusTexts.begin(), host.StatusTexts.end(),
                         [](const std::string& t) {
                           return t.rfind("1 animations added. Loaing time: ", 0) == 0 &&
                                  t.find("Current: 'a_jump.smd'") != std::string::npos;
                         }),
            host.StatusTexts.end());

  // Through Add from file: an animation file adds an animation, a model file a mesh.
  ASSERT_TRUE(files.OpenFile1(run, true, "", false)) << files.LastError;
  EXPECT_EQ(doc.SkelAnims.size(), 4u);
  EXPECT_EQ(doc.MeshA1.size(), 1u);
  ASSERT_TRUE(files.OpenFile1(meshFile, true, "", false)) << files.LastError;
  EXPECT_EQ(doc.MeshA1.size(), 2u);
  EXPECT_EQ(doc.SkelAnims.size(), 4u);

  // No file chosen: a beep and nothing else.
  const int beeps = host.Beeps;
  EXPECT_EQ(files.AddAnimationFiles({}), 0);
  EXPECT_EQ(host.Beeps, beeps + 1);
}

TEST_F(FileDispatchSkeletal, SavesTheModelOrOneAnimationAndReadsThemBack) {
  ASSERT_TRUE(files.OpenFile1(Write("model.smd", kModelSmd), false, "", true));
  ASSERT_TRUE(files.AddAnimationFiles({Write("run.smd", AnimationSmd(3, 0.5f))}) == 1);
  const TSkelBones bones = doc.SkelBones;
  const TSkelAnims anims = doc.SkelAnims;
  const std::string report = Report();

  // The model: bones, its first frame and the triangles.
  host.Answers.push_back(Pick(0));
  const std::string out = Path("out.smd");
  ASSERT_TRUE(files.SaveToFile(out)) << files.LastError;
  ASSERT_EQ(host.Asked.size(), 1u);
  EXPECT_EQ(host.Asked[0].Caption, "Save to SMD type");
  EXPECT_EQ(host.Asked[0].Prompt, "Select what to save in 'out.smd'");
  EXPECT_EQ(host.Asked[0].Items, "< model >\r\nmodel\r\nrun\r\n");
  EXPECT_EQ(host.Asked[0].Rows, 16);
  const std::string text = ReadText(out);
  EXPECT_NE(text.find("skin.bmp\r\n"), std::string::npos);
  // One of the animation: no triangles.
  host.Answers.push_back(Pick(2));
  const std::string anim = Path("run_out.smd");
  ASSERT_TRUE(files.SaveToFile(anim)) << files.LastError;
  EXPECT_EQ(ReadText(anim).find("triangles"), std::string::npos);

  // Read back: the same bones, frames and triangles.
  ASSERT_TRUE(files.OpenFile1(out, false, "", false)) << files.LastError;
  EXPECT_EQ(Report(), report);
  ASSERT_EQ(doc.SkelBones.size(), bones.size());
  for (size_t i = 0; i < bones.size(); ++i) EXPECT_EQ(doc.SkelBones[i].Name, bones[i].Name);
  ASSERT_EQ(doc.SkelAnims.size(), 1u);
  EXPECT_EQ(doc.SkelAnims[0].Frames.size(), 1u);
  ASSERT_TRUE(files.OpenFile1(anim, true, "", false)) << files.LastError;
  ASSERT_EQ(doc.SkelAnims.size(), 2u);
  ASSERT_EQ(doc.SkelAnims[1].Frames.size(), anims[1].Frames.size());
  for (size_t f = 0; f < anims[1].Frames.size(); ++f)
    for (size_t b = 0; b < bones.size(); ++b) {
      for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(doc.SkelAnims[1].Frames[f][b].Position[c], anims[1].Frames[f][b].Position[c],
                    1e-6f);
        EXPECT_NEAR(doc.SkelAnims[1].Frames[f][b].Rotation[c], anims[1].Frames[f][b].Rotation[c],
                    1e-6f);
      }
    }

  // Cancelled: a beep, nothing written.
  const int beeps = host.Beeps;
  EXPECT_FALSE(files.SaveToFile(Path("cancelled.smd")));
  EXPECT_FALSE(std::filesystem::exists(Path("cancelled.smd")));
  EXPECT_EQ(host.Beeps, beeps + 1);

  // The skeleton off: one bone "Bone1", the model in one frame, no question.
  host.SkeletonOn = false;
  const size_t asked = host.Asked.size();
  ASSERT_TRUE(files.SaveToFile(Path("plain.smd"))) << files.LastError;
  EXPECT_EQ(host.Asked.size(), asked);
  const std::string plain = ReadText(Path("plain.smd"));
  EXPECT_EQ(
      plain.rfind("version 1\r\nnodes\r\n  0 \"Bone1\"  -1\r\nend\r\nskeleton\r\ntime 0\r\n", 0),
      0u)
      << plain;
}

TEST_F(FileDispatchSkeletal, MilkShapeSkeletonsStayWithTheModel) {
  // Built by the reader test's layout: two joints, two key frames at 24 frames a second.
  TBinaryWriter w;
  w.WriteChars("MS3D000000");
  w.WriteInt32(4);
  w.WriteUInt16(3);
  for (int v = 0; v < 3; ++v) {
    w.WriteByte(0);
    for (float c : {float(v), float(v == 2), 0.0f}) w.WriteSingle(c);
    w.WriteByte(static_cast<uint8_t>(v == 2));
    w.WriteByte(1);
  }
  w.WriteUInt16(1);
  w.WriteUInt16(0);
  for (uint16_t i : {0, 1, 2}) w.WriteUInt16(i);
  for (int i = 0; i < 9 + 6; ++i) w.WriteSingle(0);
  w.WriteByte(1);
  w.WriteByte(0);
  w.WriteUInt16(1);
  w.WriteByte(0);
  w.WriteChars(std::string(32, '\0'));
  w.WriteUInt16(1);
  w.WriteUInt16(0);
  w.WriteByte(255);
  w.WriteUInt16(0);
  w.WriteSingle(24);
  w.WriteSingle(0);
  w.WriteInt32(2);
  w.WriteUInt16(2);
  for (const char* parent : {"", "root"}) {
    w.WriteByte(0);
    std::string name(32, '\0'), p(32, '\0');
    name.replace(0, std::strlen(parent[0] ? "tip" : "root"), parent[0] ? "tip" : "root");
    p.replace(0, std::strlen(parent), parent);
    w.WriteChars(name);
    w.WriteChars(p);
    for (int i = 0; i < 6; ++i) w.WriteSingle(0);
    w.WriteUInt16(2);
    w.WriteUInt16(2);
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 4; ++i) w.WriteSingle(0);
  }
  const std::string file = Path("rig.ms3d");
  w.SaveToFile(file);
  ASSERT_TRUE(files.OpenFile1(file, false, "", false)) << files.LastError;
  ASSERT_EQ(doc.SkelBones.size(), 2u);
  EXPECT_EQ(doc.SkelBones[1].Parent, 0);
  ASSERT_EQ(doc.SkelAnims.size(), 1u);
  EXPECT_EQ(doc.SkelAnims[0].Frames.size(), 3u);
  EXPECT_EQ(doc.SkelAnims[0].Interval, 41);
  EXPECT_EQ(int16_t{doc.MeshA1[0].Points[2].Bone}, 1);
  EXPECT_EQ(host.SkeletonSwitches, std::vector<bool>{true});
}

TEST_F(FileDispatchSkeletal, Md2ExtrasGoToTheInfoText) {
  TGLActor actor;
  auto* m = actor.MeshObjects.Add<TMorphableMeshObject>();
  m->Mode = momFaceGroups;
  auto* g = m->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  for (int i = 0; i < 3; ++i) {
    g->Add(i, i, i);
    m->TexCoords.Add(0.1f * i, 0, 0);
  }
  m->MorphTargets.Add("f")->Vertices.Data = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m->MorphTo(0);
  auto* a = actor.Animations.Add("stand");
  a->Reference = aarMorph;
  TGLMD2VectorFile md2(&actor);
  md2.SaveData.MD2Skins = {"models/a/skin.pcx", "b.pcx"};
  md2.SaveData.MD2GlCommands = {{1, {{0, 0, 1}}}};
  TBinaryWriter bytes;
  md2.SaveToStream(bytes);
  const std::string file = Path("guard.md2");
  bytes.SaveToFile(file);
  files.Document.InfoText = "kept";
  ASSERT_TRUE(files.OpenFile1(file, true, "", false)) << files.LastError;
  EXPECT_EQ(files.Document.InfoText,
            "kept\r\nAdditional data from md2 file=guard.md2\r\n  Skin=models/a/skin.pcx\r\n"
            "  Skin=b.pcx\r\n  OpenGLData=\r\n    00000001 00000000 00000000 00000001 "
            "\r\n    00000000\r\nend\r\n");
}

TEST_F(FileDispatchSkeletal, BadFilesChangeNothing) {
  ASSERT_TRUE(files.OpenFile1(Write("model.smd", kModelSmd), false, "", true));
  const std::string report = Report();
  const size_t anims = doc.SkelAnims.size();
  std::vector<std::string> bad = {Write("empty.smd", ""), Write("anim.smd", AnimationSmd(2, 1)),
                                  Write("bones.smd",
                                        "version 1\nnodes\n0 \"a\" -1\nend\nskeleton\n"
                                        "time 0\n5 0 0 0 0 0 0\nend\ntriangles\nend\n"),
                                  Write("bad.md2", "IDP2"), Write("bad.ms3d", "MS3D000000\x03")};
  const std::string invalid = TestData() + "/models/invalid";
  if (std::filesystem::exists(invalid)) {
    bad.push_back(invalid + "/empty.smd");
    bad.push_back(invalid + "/malformed_zero_numvertices.md2");
  }
  for (const std::string& file : bad) {
    SCOPED_TRACE(file);
    host.Errors.clear();
    // The animation file opened in place of the model is an animation without a model.
    EXPECT_FALSE(files.OpenFile1(file, false, "", false));
    EXPECT_EQ(Report(), report);
    EXPECT_EQ(doc.SkelAnims.size(), anims);
    ASSERT_EQ(host.Errors.size(), 1u);
    EXPECT_EQ(host.Errors[0].rfind("Error! Cannot open", 0), 0u) << host.Errors[0];
  }
  // An animation for a model without bones is refused too.
  doc.SkelBones.clear();
  EXPECT_FALSE(files.OpenFile1(bad[1], true, "", false));
  EXPECT_EQ(files.AddAnimationFiles({bad[1]}), 0);
  EXPECT_EQ(Report(), report);
}

}  // namespace
