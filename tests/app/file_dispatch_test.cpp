#include "app/file_dispatch.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "../vxmfile/vxm_fixtures.h"
#include "model/model_statistics.h"
#include "model/undo_history.h"

namespace {

using vxmfixtures::AddProxies;
using vxmfixtures::AddSkeleton;
using vxmfixtures::GridMesh;
using vxmfixtures::TVXMModel;

std::string Report(const TModelState& m) {
  std::string text;
  ModelStatisticsReport(m.MeshA1, text);
  return text;
}

QByteArray ReadAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const std::string& path, const QByteArray& bytes) {
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A dispatch over its own model, undo history and material library, with the window's side
// recorded.
class FileDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    files.Model = &model;
    files.Undo = &undo;
    files.Materials = &lib;
    files.Hooks.ShowMessage = [this](const std::string& t) { messages.push_back(t); };
    files.Hooks.AddToRecentFiles = [this](const std::string& f, const std::string&) {
      recent.push_back(f);
    };
    files.Hooks.SetCaption = [this](const std::string& c) { caption = c; };
    files.Hooks.ConfirmYesNo = [this](const std::string& t) {
      questions.push_back(t);
      return answer;
    };
    files.Hooks.ClearMeshAll = [this] {
      model.MeshA1.clear();
      model.MeshCur = model.FaceCur = -1;
    };
    // Changes are counted as the window counts them: through the undo menu updates.
    undo.Hooks.SetUndo1 = [this](const TUndoMenuItem&) { files.NoteChange(); };
    files.SaveOptions.MakeBackup = false;
  }
  std::string Path(const std::string& name) const {
    return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
  }
  void SetModel(const TVXMModel& m) {
    model.MeshA1 = m.Meshes;
    model.SkelBones = m.Bones;
    model.SkelAnims = m.Anims;
    model.MeshCur = model.MeshA1.empty() ? -1 : 0;
  }
  // A saved two-mesh model and its report.
  std::string SavedModel(const std::string& name) {
    TVXMModel m;
    m.Meshes.push_back(GridMesh("First", {.Columns = 2, .Rows = 1, .FaceGroups = 2}));
    m.Meshes.push_back(GridMesh("Second", {.Smoothing = true}));
    SetModel(m);
    EXPECT_TRUE(files.SaveToFile(Path(name))) << files.LastError;
    return Path(name);
  }

  QTemporaryDir dir;
  TModelState model;
  TUndoA undo{&model};
  TGLMaterialLibrary lib;
  TFileDispatch files;
  std::vector<std::string> messages, recent, questions;
  std::string caption = "before";
  bool answer = true;
};

TEST_F(FileDispatchTest, NativeRoundTripKeepsTheReport) {
  struct Case {
    const char* Title;
    TVXMModel Model;
  };
  std::vector<Case> cases;
  {
    Case c{"face groups and smoothing", {}};
    c.Model.Meshes.push_back(GridMesh("Flat", {.Columns = 3, .Rows = 2, .FaceGroups = 2}));
    c.Model.Meshes.push_back(GridMesh("Smooth", {.Smoothing = true}));
    cases.push_back(c);
  }
  {
    Case c{"skinned with skeleton", {}};
    AddSkeleton(c.Model, 3);
    c.Model.Meshes.push_back(
        GridMesh("Skin", {.Columns = 2, .Rows = 2, .BonesPerVertex = 2, .BoneCount = 3}));
    cases.push_back(c);
  }
  {
    Case c{"proxies", {}};
    AddProxies(c.Model);
    cases.push_back(c);
  }
  {
    Case c{"lightmap layer", {}};
    c.Model.Meshes.push_back(GridMesh("Lit", {.LightMap = true}));
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    SetModel(c.Model);
    files.Document.InfoText = "info";
    const std::string before = Report(model);
    const std::string path = Path("round.VXM");
    ASSERT_TRUE(files.SaveToFile(path)) << files.LastError;
    EXPECT_EQ(caption, "round.VXM - Vexmo 3D");
    EXPECT_EQ(recent.back(), path);

    // A second document opens it: capitals in the extension still mean the native file.
    TModelState other;
    TUndoA otherUndo(&other);
    TGLMaterialLibrary otherLib;
    TFileDispatch reader;
    reader.Model = &other;
    reader.Undo = &otherUndo;
    reader.Materials = &otherLib;
    ASSERT_TRUE(reader.OpenFile1(path, false, "", true)) << reader.LastError;
    EXPECT_EQ(Report(other), before);
    EXPECT_EQ(other.SkelBones.size(), c.Model.Bones.size());
    EXPECT_EQ(other.SkelAnims.size(), c.Model.Anims.size());
    EXPECT_EQ(reader.Document.InfoText, "info");
    EXPECT_EQ(*reader.ModelName, "round.VXM");
    EXPECT_EQ(reader.SaveFileName, path);
    EXPECT_EQ(other.MeshCur, 0);
  }
}

TEST_F(FileDispatchTest, DamagedFileLeavesModelAndHistoryUntouched) {
  const std::string good = SavedModel("good.vxm");
  const QByteArray bytes = ReadAll(good);
  ASSERT_GT(bytes.size(), 64);
  const std::string before = Report(model);
  undo.AddUndoPoint("Edit");
  const size_t undoCount = undo.UndoItems().size();
  recent.clear();
  caption = "kept";

  struct Case {
    const char* Title;
    QByteArray Bytes;
  };
  QByteArray flipped = bytes;
  for (int i = 8; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(0xFF);
  const std::vector<Case> cases = {
      {"empty file", {}},
      {"wrong signature", QByteArray("Vexmo3D9") + bytes.mid(8)},
      {"truncated", bytes.left(bytes.size() / 2)},
      {"bytes overwritten", flipped},
      {"text", QByteArray("solid cube\nfacet normal 0 0 1\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    const std::string path = Path("bad.vxm");
    WriteAll(path, c.Bytes);
    messages.clear();
    EXPECT_FALSE(files.OpenFile1(path, false, "", true));
    EXPECT_EQ(Report(model), before);
    EXPECT_EQ(undo.UndoItems().size(), undoCount);
    EXPECT_EQ(undo.UndoItems().back().Caption, "Edit");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Error"), std::string::npos) << messages[0];
    EXPECT_TRUE(recent.empty());
    EXPECT_EQ(caption, "kept");
  }
  // A missing file too.
  EXPECT_FALSE(files.OpenFile1(Path("missing.vxm"), false, "", true));
  EXPECT_EQ(Report(model), before);
}

TEST_F(FileDispatchTest, UnknownFormatsAreRefusedBeforeAnythingChanges) {
  SavedModel("model.vxm");
  const std::string before = Report(model);
  undo.AddUndoPoint("Edit");
  recent.clear();
  caption = "kept";
  struct Case {
    const char* File;
    const char* Says;
  };
  const std::vector<Case> cases = {{"model.xyz", "Unknown file format"},
                                   {"noextension", "Unknown file format"},
                                   {"folder.d/noext", "Unknown file format"},
                                   {"model.3ds", "cannot be opened yet"},
                                   {"model.smd", "cannot be opened yet"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    WriteAll(Path("model.xyz"), "junk");
    messages.clear();
    for (bool add : {false, true}) {
      EXPECT_FALSE(files.OpenFile1(Path(c.File), add, "", true));
      EXPECT_EQ(Report(model), before);
      EXPECT_EQ(undo.UndoItems().size(), 1u);
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(c.Says), std::string::npos) << messages[0];
  }
  // Saving under an unknown extension writes nothing and names nothing.
  EXPECT_FALSE(files.SaveToFile(Path("out.xyz")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("out.xyz"))));
  EXPECT_TRUE(recent.empty());
  EXPECT_EQ(caption, "kept");
  // An empty model has nothing to save.
  model.MeshA1.clear();
  messages.clear();
  EXPECT_FALSE(files.SaveToFile(Path("empty.vxm")));
  EXPECT_EQ(messages, std::vector<std::string>{"Error! Nothing to save. Mesh count = 0."});
}

TEST_F(FileDispatchTest, FailedSaveLeavesOldFileAndNames) {
  const std::string path = SavedModel("keep.vxm");
  const QByteArray old = ReadAll(path);
  recent.clear();
  caption = "kept";
  *files.ModelName = "kept.vxm";
  files.SaveOptions.MakeBackup = true;
  // A triangle naming a missing point cannot be converted: the save fails on the way.
  model.MeshA1[0].FaceG[0].FgTrig[0].P2 = 999;
  messages.clear();
  EXPECT_FALSE(files.SaveToFile(path));
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("keep[001].vxm"))));
  EXPECT_TRUE(recent.empty());
  EXPECT_EQ(caption, "kept");
  EXPECT_EQ(*files.ModelName, "kept.vxm");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("was not saved"), std::string::npos) << messages[0];

  // A folder that does not exist.
  model.MeshA1[0].FaceG[0].FgTrig[0].P2 = 0;
  EXPECT_FALSE(files.SaveToFile(Path("missing/keep.vxm")));
  EXPECT_TRUE(recent.empty());
}

TEST_F(FileDispatchTest, BackupCopiesTheOldFileToTheFirstFreeNumber) {
  files.SaveOptions.MakeBackup = true;
  const std::string path = SavedModel("m.vxm");  // no old file: no backup
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("m[001].vxm"))));
  const QByteArray first = ReadAll(path);
  model.MeshA1[0].Name = "Renamed";
  ASSERT_TRUE(files.SaveToFile(path));
  EXPECT_EQ(ReadAll(Path("m[001].vxm")), first);
  const QByteArray second = ReadAll(path);
  EXPECT_NE(second, first);
  ASSERT_TRUE(files.SaveToFile(path));
  EXPECT_EQ(ReadAll(Path("m[002].vxm")), second);

  // A name that already ends in a bracketed number counts on from it.
  ASSERT_TRUE(files.SaveToFile(Path("n[007].vxm")));
  ASSERT_TRUE(files.SaveToFile(Path("n[007].vxm")));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("n[008].vxm"))));

  // Without the switch the file is replaced in place.
  files.SaveOptions.MakeBackup = false;
  ASSERT_TRUE(files.SaveToFile(path));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("m[003].vxm"))));
}

TEST_F(FileDispatchTest, UnsavedChangesAreAskedAbout) {
  const std::string path = SavedModel("ask.vxm");
  ASSERT_TRUE(files.OpenFile1(path, false, "", true));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(undo.UndoItems().size(), 0u);

  undo.AddUndoPoint("Edit");
  model.MeshA1[0].Name = "Edited";
  answer = false;
  EXPECT_FALSE(files.OpenFile1(path, false, "", true));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The model has unsaved changes. Open 'ask.vxm' anyway ?");
  EXPECT_EQ(model.MeshA1[0].Name, "Edited");

  answer = true;
  EXPECT_TRUE(files.OpenFile1(path, false, "", true));
  EXPECT_EQ(model.MeshA1[0].Name, "First");
  // After a save nothing is asked.
  undo.AddUndoPoint("Edit");
  ASSERT_TRUE(files.SaveToFile(path));
  EXPECT_TRUE(files.OpenFile1(path, false, "", true));
  EXPECT_EQ(questions.size(), 2u);
}

TEST_F(FileDispatchTest, AddFromFileIsOneUndoPoint) {
  const std::string path = SavedModel("add.vxm");
  ASSERT_TRUE(files.OpenFile1(path, false, "", true));
  undo.AddUndoPoint("Edit");
  ASSERT_TRUE(files.OpenFile1(path, true, "", true));
  ASSERT_EQ(model.MeshA1.size(), 4u);
  // Added meshes whose names the model bears take free "Mesh" names.
  EXPECT_EQ(model.MeshA1[2].Name, "Mesh1");
  EXPECT_EQ(model.MeshA1[3].Name, "Mesh2");
  ASSERT_EQ(undo.UndoItems().size(), 2u);
  EXPECT_EQ(undo.UndoItems().back().Caption, "Add from file");
  EXPECT_TRUE(questions.empty());
  ASSERT_TRUE(undo.UndoStep());
  EXPECT_EQ(model.MeshA1.size(), 2u);
}

TEST_F(FileDispatchTest, NewModel) {
  files.Newdocument1Click();
  ASSERT_EQ(model.MeshA1.size(), 1u);
  EXPECT_EQ(model.MeshA1[0].Name, "Mesh1");
  EXPECT_TRUE(model.MeshA1[0].Visible);
  EXPECT_EQ(model.MeshA1[0].ProxyInd, -1);
  ASSERT_EQ(model.MeshA1[0].FaceG.size(), 1u);
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Name, "Group1");
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Material, "material1");
  EXPECT_EQ(lib.Count(), 1);
  EXPECT_EQ(model.MeshCur, 0);
  EXPECT_EQ(undo.UndoItems().back().Caption, "New document");

  // A library that lists materials gives its first one; none is created.
  TGLMaterialLibrary stones;
  stones.Add("Stone");
  stones.Add("Moss");
  files.Materials = &stones;
  files.Newdocument1Click();
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Material, "Stone");
  EXPECT_EQ(stones.Count(), 2);

  files.New1Click();
  EXPECT_TRUE(model.MeshA1.empty());
  ASSERT_EQ(stones.Count(), 1);
  EXPECT_EQ(stones.Items(0).Name, "material1");
}

// Every real model file opens, or is refused with one message and nothing changed; what opens
// comes back equal from the native file.
TEST_F(FileDispatchTest, RealModelFilesOpenOrAreRefused) {
  const QString root = QStringLiteral(VEXMO3D_TEST_DATA "/models");
  if (!QDir(root).exists()) GTEST_SKIP() << "no test data";
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  int files_seen = 0;
  while (it.hasNext()) {
    const std::string file = it.next().toStdString();
    const std::string ext = FileExtensionLower(file);
    if (ext == ".mtl" || ext == ".bmp" || ext == ".jpg" || ext == ".png") continue;
    SCOPED_TRACE(file);
    ++files_seen;
    model = TModelState{};
    messages.clear();
    if (!files.OpenFile1(file, false, "", false)) {
      EXPECT_EQ(messages.size(), 1u);
      EXPECT_TRUE(model.MeshA1.empty());
      continue;
    }
    if (model.MeshA1.empty()) continue;
    const std::string before = Report(model);
    ASSERT_TRUE(files.SaveToFile(Path("real.vxm"))) << files.LastError;
    ASSERT_TRUE(files.OpenFile1(Path("real.vxm"), false, "", false)) << files.LastError;
    EXPECT_EQ(Report(model), before);
  }
  EXPECT_GT(files_seen, 0);
}

#ifdef VEXMO3D_VXMINFO
struct TToolRun {
  int Code = -1;
  bool Crashed = true;
  QString Out, Err;
};

TToolRun RunTool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(VEXMO3D_VXMINFO), args);
  TToolRun r;
  if (!p.waitForFinished(60000)) return r;
  r.Crashed = p.exitStatus() != QProcess::NormalExit;
  r.Code = p.exitCode();
  r.Out = QString::fromUtf8(p.readAllStandardOutput());
  r.Err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

TEST_F(FileDispatchTest, VxmInfoPrintsTheReportAndSaves) {
  const std::string path = SavedModel("tool.vxm");
  const std::string expected = [&] {
    std::string t = Report(model);
    std::erase(t, '\r');
    return t;
  }();
  TToolRun r = RunTool({QString::fromStdString(path)});
  EXPECT_FALSE(r.Crashed);
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_EQ(r.Out.toStdString(), expected);

  const QString out = QString::fromStdString(Path("copy.vxm"));
  r = RunTool({QString::fromStdString(path), QStringLiteral("--save"), out});
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  r = RunTool({out});
  EXPECT_EQ(r.Out.toStdString(), expected);

  WriteAll(Path("bad.vxm"), ReadAll(path).left(40));
  WriteAll(Path("junk.vxm"), "Vexmo3D1\xff\xff\xff\xff");
  const std::vector<QStringList> bad = {
      {},
      {QString::fromStdString(Path("missing.vxm"))},
      {QString::fromStdString(Path("bad.vxm"))},
      {QString::fromStdString(Path("junk.vxm"))},
      {QString::fromStdString(path), QStringLiteral("--save"),
       QString::fromStdString(Path("out.xyz"))},
      {QString::fromStdString(path), QStringLiteral("--save")},
  };
  for (const QStringList& args : bad) {
    SCOPED_TRACE(args.join(' ').toStdString());
    r = RunTool(args);
    EXPECT_FALSE(r.Crashed);
    EXPECT_EQ(r.Code, 1);
    EXPECT_FALSE(r.Err.isEmpty());
  }
}
#endif

}  // namespace
