// Save as ".md2" and ".md3" through the dispatch: the questions asked, what the files hold when
// read again, and the cancelled save that writes nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "../fake_host.h"
#include "../test_paths.h"
#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "engine/binary_stream.h"
#include "engine/vector_geometry.h"
#include "formats/format_registry.h"
#include "formats/md2_file.h"
#include "formats/md3_file.h"
#include "morph/morph_records.h"

namespace {

class TRecentHost : public TFakeHost {
 public:
  std::vector<std::string> Recent;
  void RememberRecentFile(const std::string& File, const std::string&) override {
    Recent.push_back(File);
  }
};

class FileDispatchQuakeExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    RegisterVectorFileFormats();
  }
  std::string Path(const std::string& Name) const {
    return QDir(dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  }

  // Two meshes; the second, "Body", one triangle in collection "Actor" with Walk (2 frames)
  // and Run (3 frames), its face group's material "skin".
  void TwoMeshes() {
    for (const char* name : {"Static", "Body"}) {
      TMeshA m;
      m.Name = name;
      m.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      m.Textr1[0] = {{0, 0}, {1, 0}, {0, 1}};
      TFaceA f;
      f.Name = "G";
      f.Material = "skin";
      TTrigA t;
      t.P1 = 1;
      t.P2 = 2;
      for (int k = 0; k < 3; ++k) t.TexInd[0][k] = k;
      t.SmoothGroups = 1;
      f.FgTrig.push_back(t);
      m.FaceG.push_back(f);
      doc.MeshA1.push_back(m);
    }
    TMeshA& body = doc.MeshA1[1];
    body.VertexAnim = true;
    body.MorphName = "Actor";
    TMorphCol col = NewMorphCol("Actor");
    for (auto [name, count] : {std::pair{"Walk", 2}, std::pair{"Run", 3}}) {
      TMorphAnim anim = NewMorphAnim(name);
      anim.FramesCount = count;
      col.Anims.push_back(anim);
      TMAnim frames;
      for (int f = 0; f < count; ++f)
        frames.push_back({{0, 0, 0.5f * f}, {1, 0, 0}, {0, 1, static_cast<float>(count)}});
      body.MAnims.push_back(frames);
    }
    doc.MorphCols.push_back(col);
    doc.MeshCur = 0;
  }

  QTemporaryDir dir;
  TDocument doc;
  TRecentHost host;
  TFileDispatch files{doc, host};
};

TFileMD2 ReadMd2(const std::string& File) {
  const std::vector<uint8_t> bytes = ReadFileBytes(File);
  TBinaryReader r(bytes);
  TFileMD2 md2;
  md2.LoadFromStream(r);
  return md2;
}

TEST_F(FileDispatchQuakeExport, Md2TakesTheChosenMeshItsFramesAndSkins) {
  TwoMeshes();
  files.TextureNames->Add("skin", "models/body.pcx");
  host.Answers.push_back({true, "", 1});
  const std::string file = Path("body.md2");
  ASSERT_TRUE(files.SaveToFile(file)) << files.LastError;
  ASSERT_EQ(host.Asked.size(), 1u);
  EXPECT_EQ(host.Asked[0].Caption, "Mesh selection");
  EXPECT_EQ(host.Asked[0].Items, "Static\r\nBody\r\n");
  EXPECT_EQ(host.Recent, std::vector<std::string>{file});
  EXPECT_EQ(host.Title, "body.md2");
  TFileMD2 md2 = ReadMd2(file);
  EXPECT_EQ(md2.FrameCount, 5);
  EXPECT_EQ(md2.Skins, std::vector<std::string>{"models/body.pcx"});
  ASSERT_EQ(md2.AnimationNames.size(), 2u);
  EXPECT_EQ(md2.AnimationNames[0], (std::pair<std::string, int32_t>{"Walk", 0}));
  EXPECT_EQ(md2.AnimationNames[1], (std::pair<std::string, int32_t>{"Run", 2}));
  const TAffineVector want{0, 1, 3};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(md2.Frames[4][2][k], want[k], 0.02f);

  // An MD2 block of the info text offers its skins; "<Don't save>" keeps the texture's name.
  files.Document.InfoText =
      "Additional data from md2 file=old.md2\r\n  Skin=a.pcx\r\n  Skin=b.pcx\r\n"
      "  OpenGLData=00000000\r\nend\r\n";
  for (auto [answer, skins] : {std::pair{0, std::vector<std::string>{"a.pcx", "b.pcx"}},
                               std::pair{1, std::vector<std::string>{"models/body.pcx"}}}) {
    host.Asked.clear();
    host.Answers = {{true, "", 1}, {true, "", answer}};
    ASSERT_TRUE(files.SaveToFile(file)) << files.LastError;
    ASSERT_EQ(host.Asked.size(), 2u);
    EXPECT_EQ(host.Asked[1].Caption, "External Data saving");
    EXPECT_EQ(host.Asked[1].Prompt, "Eternal data to save: (File->VXMFile Info)");
    EXPECT_EQ(host.Asked[1].Items, "old.md2\r\n<Don't save>\r\n");
    EXPECT_EQ(ReadMd2(file).Skins, skins);
  }
}

TEST_F(FileDispatchQuakeExport, Md2OfOneFaceGroupTakesThatGroupsNormals) {
  // Group "Up" faces +z, group "Side" faces +x; the mesh is animated, so the writer takes the
  // prepared normals of every frame.
  TMeshA m;
  m.Name = "M";
  m.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (auto [name, first] : {std::pair{"Up", 0}, std::pair{"Side", 3}}) {
    TFaceA f;
    f.Name = name;
    TTrigA t;
    t.P0 = first;
    t.P1 = first + 1;
    t.P2 = first + 2;
    f.FgTrig.push_back(t);
    m.FaceG.push_back(f);
  }
  m.VertexAnim = true;
  m.MorphName = "C";
  TMorphCol col = NewMorphCol("C");
  TMorphAnim anim = NewMorphAnim("Stand");
  anim.FramesCount = 1;
  col.Anims.push_back(anim);
  doc.MorphCols.push_back(col);
  doc.MeshA1.push_back(m);
  host.Answers.push_back({true, "", 1});
  const std::string file = Path("side.md2");
  ASSERT_TRUE(files.SaveToFile(file)) << files.LastError;
  ASSERT_EQ(host.Asked.size(), 1u);
  EXPECT_EQ(host.Asked[0].Caption, "FaceGroup selection");
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  int32_t ofsFrames = 0;
  std::memcpy(&ofsFrames, bytes.data() + 56, 4);
  // The frame's 40-byte header, then x, y, z and the normal's index per vertex.
  const uint8_t normal = bytes[static_cast<size_t>(ofsFrames) + 40 + 4 * 3 + 3];
  EXPECT_EQ(normal, NearestMD2Normal({1, 0, 0}));
  EXPECT_NE(normal, NearestMD2Normal({0, 0, 1}));
  // The drawing commands hold the triangles of the file's list only: the chosen group's.
  const TFileMD2 md2 = ReadMd2(file);
  ASSERT_EQ(md2.Triangles.size(), 1u);
  std::vector<int32_t> named;
  for (const TGlVerts& command : md2.GlCommands)
    for (const TGlVert& v : command.Verts) named.push_back(v.Index);
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<int32_t>{3, 4, 5}));
}

// Without a window nobody picks "<All groups as one>": the headless answer takes it, so the
// export keeps every face group the dialog could keep.
TEST_F(FileDispatchQuakeExport, HeadlessMd2KeepsEveryFaceGroup) {
  TMeshA m;
  m.Name = "M";
  m.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (auto [name, corners] :
       {std::pair{"A", std::array{0, 1, 2}}, std::pair{"B", std::array{0, 2, 3}},
        std::pair{"C", std::array{0, 3, 1}}}) {
    TFaceA f;
    f.Name = name;
    TTrigA t;
    t.P0 = corners[0];
    t.P1 = corners[1];
    t.P2 = corners[2];
    f.FgTrig.push_back(t);
    m.FaceG.push_back(f);
  }
  doc.MeshA1.push_back(m);
  THeadlessHost headless;
  TFileDispatch quiet(doc, headless);
  const std::string file = Path("all.md2");
  ASSERT_TRUE(quiet.SaveToFile(file)) << quiet.LastError;
  EXPECT_EQ(ReadMd2(file).Triangles.size(), 3u);
  EXPECT_EQ(quiet.MD2FaceGroupChoice, 3);

  // Other drop-downs keep the item they show first.
  struct TCase {
    const char* Items;
    int32_t Shown, Answer;
  };
  for (const TCase& c : {TCase{"a\r\nb\r\n<All groups as one>\r\n", 0, 2},
                         TCase{"a\r\nb\r\n<Don't save>\r\n", 1, 1}, TCase{"a\r\n", 5, 0}}) {
    int32_t index = c.Shown;
    EXPECT_TRUE(headless.InputQueryComboIndex("Q", "P", c.Items, index));
    EXPECT_EQ(index, c.Answer) << c.Items;
  }
}

// A skin name is held by a 64-byte slot with its ending zero: a texture whose name is longer is
// copied beside the file under a name that fits, apart from the files there, the user is told
// as for the 8.3 names of a 3DS file, and the file reopens with its picture.
TEST_F(FileDispatchQuakeExport, LongTextureNamesAreCopiedUnderNamesTheSkinSlotHolds) {
  const std::string longName = std::string(70, 'L') + ".png";
  const std::string cut = std::string(59, 'L') + ".png";
  const std::string cutOther = std::string(57, 'L') + "_2.png";
  ASSERT_EQ(cut.size(), kMD2SkinNameMaxLength);
  ASSERT_EQ(cutOther.size(), kMD2SkinNameMaxLength);
  ASSERT_TRUE(QDir(dir.path()).mkpath("pics"));
  ASSERT_TRUE(
      QImage(3, 2, QImage::Format_RGB32).save(QString::fromStdString(Path("pics/" + longName))));
  struct TCase {
    const char* Name;
    const char* File;
    bool Taken;  // a different picture already lies beside the file under the cut name
    std::string Skin;
  };
  const TCase cases[] = {{"MD2", "a/m.md2", false, cut},
                         {"MD2 beside a picture of the cut name", "b/m.md2", true, cutOther},
                         {"MD3", "c/m.md3", false, cut}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    doc.MeshA1.clear();
    doc.MorphCols.clear();
    TwoMeshes();
    const std::string file = Path(c.File);
    const QString folder = QFileInfo(QString::fromStdString(file)).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    if (c.Taken) {
      ASSERT_TRUE(
          QImage(1, 1, QImage::Format_RGB32).save(folder + "/" + QString::fromStdString(cut)));
    }
    struct TTold : THeadlessHost {
      std::vector<std::string> Messages;
      void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
    } told;
    TFileDispatch save(doc, told);
    save.TextureNames->SetFilePath("skin", longName, Path("pics/" + longName));
    ASSERT_TRUE(save.SaveToFile(file)) << save.LastError;
    EXPECT_EQ(told.Messages,
              std::vector<std::string>{"Skin names must have at most 63 characters.\r\nThey were "
                                       "converted:\r\n  " +
                                       longName + " to " + c.Skin + "\r\n"});
    const QImage copy(folder + "/" + QString::fromStdString(c.Skin));
    EXPECT_EQ(copy.size(), QSize(3, 2));
    if (c.Taken) {
      EXPECT_EQ(QImage(folder + "/" + QString::fromStdString(cut)).size(), QSize(1, 1));
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), c.Skin.begin(), c.Skin.end()), bytes.end());
    // Reopened, the picture is found.
    TDocument back;
    TFakeHost backHost;
    TFileDispatch open(back, backHost);
    ASSERT_TRUE(open.OpenFile1(file, false, "", false)) << open.LastError;
    EXPECT_TRUE(open.LastMissedTextures.empty());
    bool found = false;
    for (int32_t i = 0; i < back.GLMaterialLibrary.Count(); ++i)
      found = found || back.GLMaterialLibrary.Items(i).Texture.Image.size() == QSize(3, 2);
    EXPECT_TRUE(found);
  }
}

TEST_F(FileDispatchQuakeExport, ACancelledQuestionWritesNothingAndKeepsRecentFilesAndCaption) {
  TwoMeshes();
  doc.MorphCols.push_back(NewMorphCol("Second"));
  host.Title = "before";
  for (const char* name : {"old.md2", "old.md3"}) {
    SCOPED_TRACE(name);
    const std::string file = Path(name);
    {
      QFile f(QString::fromStdString(file));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("old");
    }
    host.Asked.clear();
    EXPECT_FALSE(files.SaveToFile(file));
    // The first question (mesh, collection) was asked and cancelled.
    ASSERT_EQ(host.Asked.size(), 1u);
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_TRUE(host.Recent.empty());
    EXPECT_EQ(host.Title, "before");
    EXPECT_TRUE(files.LastError.empty());
  }
  // No collection at all: the export's message, a beep, nothing written.
  doc.MorphCols.clear();
  host.Errors.clear();
  const int beeps = host.Beeps;
  EXPECT_FALSE(files.SaveToFile(Path("none.md3")));
  EXPECT_FALSE(std::filesystem::exists(Path("none.md3")));
  ASSERT_EQ(host.Errors.size(), 1u);
  EXPECT_EQ(host.Errors[0].rfind("Error! Morph collection is not exists.", 0), 0u);
  EXPECT_EQ(host.Beeps, beeps + 1);
  EXPECT_TRUE(host.Recent.empty());
}

// A mesh joined to a collection that has no animation yet goes out as one frame of its points,
// which reopens as the mesh; a collection without a mesh is refused with a message and nothing
// written. No export writes a file of no frame.
TEST_F(FileDispatchQuakeExport, ACollectionWithoutFramesGoesOutAsOneFrameOfItsPoints) {
  TMeshA m;
  m.Name = "Body";
  m.Points = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0.5f}, {0, 1, 0.5f}};
  m.VertexAnim = true;
  m.MorphName = "Actor";
  TFaceA f;
  f.Name = "G";
  for (const auto& [a, b, c] : {std::array{0, 1, 2}, std::array{0, 2, 3}}) {
    TTrigA t;
    t.P0 = a;
    t.P1 = b;
    t.P2 = c;
    f.FgTrig.push_back(t);
  }
  m.FaceG.push_back(f);
  doc.MeshA1.push_back(m);
  doc.MeshCur = 0;
  doc.MorphCols.push_back(NewMorphCol("Actor"));
  const TMeshA mesh = doc.MeshA1[0];

  for (const char* name : {"z.md2", "z.md3"}) {
    SCOPED_TRACE(name);
    const std::string file = Path(name);
    ASSERT_TRUE(files.SaveToFile(file)) << files.LastError;
    EXPECT_TRUE(host.Errors.empty());
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    TBinaryReader r(bytes);
    if (std::string(name).ends_with(".md2")) {
      TFileMD2 md2;
      md2.LoadFromStream(r);
      EXPECT_EQ(md2.FrameCount, 1);
    } else {
      TFileMD3 md3;
      md3.LoadFromStream(r);
      EXPECT_EQ(md3.FrameCount, 1);
    }
    TDocument back;
    TFakeHost backHost;
    TFileDispatch open(back, backHost);
    ASSERT_TRUE(open.OpenFile1(file, false, "", false)) << open.LastError;
    ASSERT_EQ(back.MeshA1.size(), 1u);
    const TMeshA& got = back.MeshA1[0];
    size_t triangles = 0;
    for (const TFaceA& g : got.FaceG) triangles += g.FgTrig.size();
    EXPECT_EQ(triangles, 2u);
    ASSERT_EQ(got.Points.size(), mesh.Points.size());
    for (const TPointA& p : mesh.Points)
      EXPECT_TRUE(std::any_of(got.Points.begin(), got.Points.end(),
                              [&p](const TPointA& q) {
                                return std::abs(q.X - p.X) < 0.02f && std::abs(q.Y - p.Y) < 0.02f &&
                                       std::abs(q.Z - p.Z) < 0.02f;
                              }))
          << p.X << " " << p.Y << " " << p.Z;
  }

  // A collection no mesh is joined to: an MD3 file of it would hold nothing.
  doc.MeshA1[0].MorphName = "Other";
  doc.MeshA1[0].VertexAnim = false;
  const std::string none = Path("none.md3");
  EXPECT_FALSE(files.SaveToFile(none));
  EXPECT_FALSE(std::filesystem::exists(none));
  ASSERT_EQ(host.Errors.size(), 1u);
  EXPECT_EQ(host.Errors[0],
            "Error! No mesh with face groups is connected to the morph collection 'Actor'.\r\n"
            "Try to connect meshes to it.");
  EXPECT_EQ(host.Title, "z.md3");
}

// A model wider than the float range: its MD2 frame could hold no finite scale. The save is
// refused with the reason, and the user's file stays.
TEST_F(FileDispatchQuakeExport, AModelWiderThanTheFloatRangeIsNoMd2) {
  TMeshA m;
  m.Name = "Wide";
  m.Points = {{-3.4e38f, 0, 0}, {3.4e38f, 1, 0}, {0, 3.4e38f, 0}};
  TFaceA f;
  TTrigA t;
  t.P1 = 1;
  t.P2 = 2;
  f.FgTrig.push_back(t);
  m.FaceG.push_back(f);
  doc.MeshA1.push_back(m);
  doc.MeshCur = 0;
  const std::string file = Path("wide.md2");
  {
    QFile old(QString::fromStdString(file));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  EXPECT_FALSE(files.SaveToFile(file));
  EXPECT_EQ(files.LastError,
            "Error! The file 'wide.md2' was not saved. The extent of the frame 'Vexmo3D01' is not "
            "a finite number: the file cannot hold it.");
  ASSERT_EQ(host.Errors.size(), 1u);
  EXPECT_EQ(host.Errors[0], files.LastError);
  QFile kept(QString::fromStdString(file));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("old"));
  EXPECT_TRUE(host.Recent.empty());
}

TEST_F(FileDispatchQuakeExport, Md3KeepsBoneMatricesAndFrameCollidersWhenReopened) {
  TwoMeshes();
  TMorphCol& col = doc.MorphCols[0];
  col.BonesCount = 2;
  col.BonesNames = {{"Root", "", -1}, {"Arm", "Root", -1}};
  CheckMorphColBones(doc.MorphCols);
  // Each bone, animation and frame its own turn, scale and place, so a matrix or collider
  // taken from the wrong record, or an axis converted wrongly, shows.
  const auto matrixOf = [](size_t a, size_t b, size_t f) {
    const float k = static_cast<float>(10 * a + 3 * b + f);
    TMatrix m = CreateRotationMatrix(TAffineVector{1, 2 + k, 3}, 0.1f + 0.2f * k);
    for (int c = 0; c < 3; ++c) m[0][c] *= 1 + 0.25f * static_cast<float>(b);
    m[3] = {k - 9, 20 + 0.5f * k, -3 * k, 1};
    return m;
  };
  const auto colliderOf = [](size_t a, size_t f) {
    const float k = static_cast<float>(10 * a + f);
    return TMorphColl{{-1 - k, -2, -3 - 0.5f * k}, {1 + k, 2 + k, 3}, {0.5f * k, -k, 7}, 2 + k};
  };
  for (size_t a = 0; a < col.Anims.size(); ++a) {
    TMorphAnim& anim = col.Anims[a];
    for (size_t b = 0; b < 2; ++b)
      for (size_t f = 0; f < anim.Bones[b].size(); ++f) anim.Bones[b][f] = matrixOf(a, b, f);
    for (size_t f = 0; f < anim.Colliders.size(); ++f) anim.Colliders[f] = colliderOf(a, f);
  }

  const std::string file = Path("actor.md3");
  ASSERT_TRUE(files.SaveToFile(file)) << files.LastError;
  EXPECT_TRUE(host.Asked.empty());
  ASSERT_TRUE(files.OpenFile1(file, false, "", false)) << files.LastError;
  EXPECT_TRUE(files.LastMessages.empty());
  // The file is marked as this program's: no configuration is asked for.
  EXPECT_TRUE(host.Asked.empty());

  ASSERT_EQ(doc.MorphCols.size(), 1u);
  const TMorphCol& got = doc.MorphCols[0];
  ASSERT_EQ(got.BonesCount, 2);
  ASSERT_EQ(got.BonesNames.size(), 2u);
  EXPECT_EQ(got.BonesNames[0].Name, "Root");
  EXPECT_EQ(got.BonesNames[1].Name, "Arm");
  ASSERT_EQ(got.Anims.size(), 2u);
  for (size_t a = 0; a < 2; ++a) {
    const TMorphAnim& anim = got.Anims[a];
    SCOPED_TRACE(anim.Name);
    EXPECT_EQ(anim.Name, a == 0 ? "Walk" : "Run");
    ASSERT_EQ(anim.FramesCount, a == 0 ? 2 : 3);
    ASSERT_EQ(anim.Bones.size(), 2u);
    ASSERT_EQ(anim.Colliders.size(), static_cast<size_t>(anim.FramesCount));
    for (size_t f = 0; f < static_cast<size_t>(anim.FramesCount); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      for (size_t b = 0; b < 2; ++b) {
        ASSERT_EQ(anim.Bones[b].size(), static_cast<size_t>(anim.FramesCount));
        const TMatrix want = matrixOf(a, b, f);
        for (size_t r = 0; r < 4; ++r)
          for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(anim.Bones[b][f][r][c], want[r][c], 1e-5f)
                << "bone " << b << " [" << r << "][" << c << "]";
      }
      const TMorphColl want = colliderOf(a, f);
      const TMorphColl& k = anim.Colliders[f];
      for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(k.BoxMin[c], want.BoxMin[c]) << c;
        EXPECT_FLOAT_EQ(k.BoxMax[c], want.BoxMax[c]) << c;
        EXPECT_FLOAT_EQ(k.Position[c], want.Position[c]) << c;
      }
      EXPECT_FLOAT_EQ(k.Radius, want.Radius);
    }
  }
}

TEST_F(FileDispatchQuakeExport, FaerieSavesAsMd2AndMd3AndReopensWithItsAnimations) {
  const std::string faerie = TestDataDir() + "/models/md2/faerie.md2";
  if (!std::filesystem::exists(faerie)) GTEST_SKIP() << "no " << faerie;
  ASSERT_TRUE(files.OpenFile1(faerie, false, "", false)) << files.LastError;
  ASSERT_EQ(doc.MeshA1.size(), 1u);
  ASSERT_EQ(doc.MorphCols.size(), 1u);
  const TMorphCol before = doc.MorphCols[0];
  const TMeshA mesh = doc.MeshA1[0];
  ASSERT_GT(before.Anims.size(), 1u);
  const auto sameAnimations = [&](const char* What) {
    SCOPED_TRACE(What);
    ASSERT_EQ(doc.MorphCols.size(), 1u);
    const TMorphCol& col = doc.MorphCols[0];
    ASSERT_EQ(col.Anims.size(), before.Anims.size());
    for (size_t a = 0; a < col.Anims.size(); ++a) {
      EXPECT_EQ(col.Anims[a].Name, before.Anims[a].Name);
      EXPECT_EQ(col.Anims[a].FramesCount, before.Anims[a].FramesCount);
    }
    ASSERT_EQ(doc.MeshA1.size(), 1u);
    const TMeshA& m = doc.MeshA1[0];
    ASSERT_EQ(m.Points.size(), mesh.Points.size());
    const TMFrame& got = m.MAnims.back().back();
    const TMFrame& want = mesh.MAnims.back().back();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i += 37)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 0.2f) << i;
  };

  // The open left an MD2 block; it is offered when saving.
  host.Answers.push_back({true, "", 0});
  const std::string md2 = Path("faerie_out.md2");
  ASSERT_TRUE(files.SaveToFile(md2)) << files.LastError;
  ASSERT_EQ(host.Asked.size(), 1u);
  EXPECT_EQ(host.Asked[0].Items, "faerie.md2\r\n<Don't save>\r\n");
  ASSERT_TRUE(files.OpenFile1(md2, false, "", false)) << files.LastError;
  sameAnimations("md2");

  const std::string md3 = Path("faerie_out.md3");
  host.Asked.clear();
  ASSERT_TRUE(files.SaveToFile(md3)) << files.LastError;
  EXPECT_TRUE(host.Asked.empty());
  ASSERT_TRUE(files.OpenFile1(md3, false, "", false)) << files.LastError;
  sameAnimations("md3");
}

// A skin of a model read from a Quake file is named by the file's own extra data; painted, it is
// saved under the model's own name, and the extra data written back names that file, so that the
// strokes come back wherever the model goes.
TEST_F(FileDispatchQuakeExport, APaintedSkinOfAReadQuakeModelIsNamedByTheFileItsSaveWrote) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("pics"));
  QImage skin(4, 4, QImage::Format_RGB32);
  skin.fill(qRgb(10, 120, 200));
  ASSERT_TRUE(skin.save(QString::fromStdString(Path("pics/skin.png"))));
  for (const char* ext : {".md2", ".md3"}) {
    SCOPED_TRACE(ext);
    const std::string first = Path(std::string("read") + ext + "/m" + ext);
    const std::string second = Path(std::string("painted") + ext + "/m" + ext);
    for (const std::string& file : {first, second})
      ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(file)).path()));
    {
      doc.MeshA1.clear();
      doc.MorphCols.clear();
      TwoMeshes();
      THeadlessHost quiet;
      TFileDispatch save(doc, quiet);
      save.TextureNames->SetFilePath("skin", "skin.png", Path("pics/skin.png"));
      ASSERT_TRUE(save.SaveToFile(first)) << save.LastError;
    }
    // Read back, painted and saved elsewhere.
    TDocument read;
    THeadlessHost quiet;
    TFileDispatch files(read, quiet);
    ASSERT_TRUE(files.OpenFile1(first, false, "", false)) << files.LastError;
    ASSERT_NE(files.Document.InfoText.find("skin.png"), std::string::npos)
        << files.Document.InfoText;
    QImage* picture = nullptr;
    for (int32_t i = 0; i < read.GLMaterialLibrary.Count(); ++i)
      if (read.GLMaterialLibrary.Items(i).Texture.Image.size() == QSize(4, 4))
        picture = &read.GLMaterialLibrary.Items(i).Texture.Image;
    ASSERT_NE(picture, nullptr);
    picture->setPixel(1, 2, qRgb(255, 0, 0));
    const QImage painted = picture->convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(files.SaveToFile(second)) << files.LastError;

    // A new run finds the strokes beside the second file alone.
    std::filesystem::remove_all(Path(std::string("read") + ext));
    std::filesystem::rename(Path("pics"), Path("pics_away"));
    TDocument back;
    TFakeHost backHost;
    TFileDispatch open(back, backHost);
    ASSERT_TRUE(open.OpenFile1(second, false, "", false)) << open.LastError;
    EXPECT_TRUE(open.LastMissedTextures.empty());
    bool found = false;
    for (int32_t i = 0; i < back.GLMaterialLibrary.Count(); ++i)
      found = found || back.GLMaterialLibrary.Items(i).Texture.Image.convertToFormat(
                           QImage::Format_RGB32) == painted;
    EXPECT_TRUE(found);
    std::filesystem::rename(Path("pics_away"), Path("pics"));
  }
}

}  // namespace
