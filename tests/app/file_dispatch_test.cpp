#include "app/file_dispatch.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../formats/tds_test_files.h"
#include "../test_paths.h"
#include "../vxmfile/vxm_fixtures.h"
#include "app/main_loop.h"
#include "formats/format_registry.h"
#include "model/model_statistics.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"
#include "vxminfo_run.h"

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

// A dispatch over its own document (model, undo history, material library), with the window's
// side recorded.
class FileDispatchTest : public ::testing::Test, public TEditorHost {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    RegisterVectorFileFormats();
    files.SaveOptions.MakeBackup = false;
  }
  void ShowMessage(const std::string& t) override { messages.push_back(t); }
  void RememberRecentFile(const std::string& f, const std::string&) override {
    recent.push_back(f);
  }
  void ShowDocumentTitle(const std::string& f) override { caption = CaptionForModelName(f); }
  bool ConfirmYesNo(const std::string& t) override {
    questions.push_back(t);
    return answer;
  }
  bool ChooseMaterialFileName(std::string& f) override {
    if (!askMaterialFile) return true;
    proposed.push_back(f);
    f = answerName;
    return !f.empty();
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
  // A saved skinned model of two meshes with the fixtures' physics and colliders.
  std::string SavedPhysicsModel(const std::string& name) {
    TVXMModel m;
    AddSkeleton(m, 4);
    for (const char* mesh : {"Hull", "Wheel"})
      m.Meshes.push_back(GridMesh(mesh, {.BonesPerVertex = 1, .BoneCount = 4}));
    SetModel(m);
    doc.Physics = vxmfixtures::TestPhysics("Hull", "Wheel");
    model.CollidersList = vxmfixtures::TestColliders();
    EXPECT_TRUE(files.SaveToFile(Path(name))) << files.LastError;
    return Path(name);
  }

  QTemporaryDir dir;
  TDocument doc;
  TModelState& model = doc;
  TUndoA& undo = doc.Undo;
  TGLMaterialLibrary& lib = doc.GLMaterialLibrary;
  TFileDispatch files{doc, *this};
  std::vector<std::string> messages, recent, questions, proposed;
  // The material file dialog of an OBJ save: asked when set, answered with answerName.
  bool askMaterialFile = false;
  std::string answerName;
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
    TDocument other;
    TFileDispatch reader(other);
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

// Copies of a saved native file with one 32-bit field or tag changed.
struct TDamagedNative {
  const char* Title;
  QByteArray Bytes;
  // Refused; otherwise opened with a warning that data was skipped.
  bool Refused;
  const char* Says;
};

std::vector<TDamagedNative> DamagedNativeFiles(const QByteArray& good) {
  const auto with = [&](int at, QByteArray bytes) {
    QByteArray b = good;
    b.replace(at, static_cast<int>(bytes.size()), bytes);
    return b;
  };
  const QByteArray minus1("\xFF\xFF\xFF\xFF", 4);
  // The first top-level chunk (MAL1) starts at 20.
  return {
      {"negative container count", with(16, minus1), true, "negative chunk count"},
      {"negative container size", with(12, minus1), true, "negative size"},
      {"negative count in the first chunk", with(20 + 12 + 12 + 1, minus1), true, "MAL1"},
      {"cut short", good.left(good.size() - 5), true, "cut short"},
      {"damaged top-level tag", with(20, QByteArray("M\0L1", 4)), false, "M\\x00L1. "},
  };
}

TEST_F(FileDispatchTest, DamagedNativeFilesAreRefusedOrWarnOfSkippedData) {
  const std::string good = SavedModel("good.vxm");
  const std::string before = Report(model);
  undo.AddUndoPoint("Edit");
  recent.clear();
  caption = "kept";
  for (const TDamagedNative& c : DamagedNativeFiles(ReadAll(good))) {
    SCOPED_TRACE(c.Title);
    const std::string path = Path("damaged.vxm");
    WriteAll(path, c.Bytes);
    messages.clear();
    const bool opened = files.OpenFile1(path, false, "", true);
    EXPECT_EQ(opened, !c.Refused);
    if (c.Refused) {
      EXPECT_EQ(Report(model), before);
      ASSERT_EQ(undo.UndoItems().size(), 1u);
      EXPECT_EQ(undo.UndoItems().back().Caption, "Edit");
      EXPECT_TRUE(recent.empty());
      EXPECT_EQ(caption, "kept");
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].rfind("Error! Cannot open the file", 0), 0u) << messages[0];
      EXPECT_NE(messages[0].find(c.Says), std::string::npos) << messages[0];
    } else {
      ASSERT_EQ(files.LastMessages.size(), 1u);
      EXPECT_NE(files.LastMessages[0].find(c.Says), std::string::npos) << files.LastMessages[0];
      EXPECT_NE(files.LastMessages[0].find("skipped"), std::string::npos);
    }
  }
}

// Opening a model and saving it natively reaches a fixed point at once: every later save of
// what was read gives the same bytes. An imported mesh without materials names a material that
// the library lacks; the file must not turn it into one the model never had.
TEST_F(FileDispatchTest, SavingAnOpenedModelAgainGivesTheSameBytes) {
  WriteAll(Path("plain.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
  WriteAll(Path("plain.3ds"), [] {
    const std::vector<uint8_t> b = tdsfiles::Make3ds({}, {tdsfiles::Cube("Box")});
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
  }());
  std::vector<std::string> sources = {Path("plain.obj"), Path("plain.3ds")};
  const QString root = QString::fromStdString(TestDataDir() + "/models");
  for (const char* folder : {"obj", "3ds"}) {
    QDirIterator it(root + "/" + folder, {"*.obj", "*.3ds", "*.3DS"}, QDir::Files);
    while (it.hasNext()) {
      const std::string file = it.next().toStdString();
      // Refused by the reader: "3.1+e2" is no number (the table of test data files checks it).
      if (!file.ends_with("number_formats.obj")) sources.push_back(file);
    }
  }
  if (sources.size() == 2) std::cout << "no test data: generated models only\n";
  // Each step in a fresh program: its own dispatch and document.
  const auto openAndSave = [](const std::string& from, const std::string& to) {
    TDocument m;
    TFileDispatch f(m);
    f.SaveOptions.MakeBackup = false;
    return f.OpenFile1(from, false, "", false) && f.SaveToFile(to);
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    ASSERT_TRUE(openAndSave(source, Path("a.vxm")));
    ASSERT_TRUE(openAndSave(Path("a.vxm"), Path("b.vxm")));
    ASSERT_TRUE(openAndSave(Path("b.vxm"), Path("c.vxm")));
    const QByteArray a = ReadAll(Path("a.vxm"));
    EXPECT_EQ(ReadAll(Path("b.vxm")), a);
    EXPECT_EQ(ReadAll(Path("c.vxm")), a);
  }
}

// A save that fails says why, in every writer the dispatch saves through itself.
TEST_F(FileDispatchTest, SaveFailuresNameTheirCause) {
  SavedModel("model.vxm");
  WriteAll(Path("afile"), "not a folder");
  struct Case {
    std::string File, Says;
  };
  std::vector<Case> cases;
  for (const char* ext : {".vxm", ".3ds", ".x"}) {
    cases.push_back({Path("missing/m") + ext, "No such file or directory"});
    cases.push_back({Path("afile/m") + ext, "Not a directory"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    messages.clear();
    EXPECT_FALSE(files.SaveToFile(c.File));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error! The file '", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("was not saved."), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(c.Says), std::string::npos) << messages[0];
  }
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
                                   // Registered for the folder browser only.
                                   {"model.prj", "Unknown file format"},
                                   {"model.objf", "Unknown file format"},
                                   {"model.cir", "Cannot open"},
                                   {"model.mdl", "Cannot open"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    WriteAll(Path("model.xyz"), "junk");
    messages.clear();
    for (bool add : {false, true}) {
      EXPECT_FALSE(files.OpenFile1(Path(c.File), add, "", true));
      EXPECT_EQ(Report(model), before);
      EXPECT_EQ(undo.UndoItems().size(), 1u);
      EXPECT_TRUE(recent.empty());
      EXPECT_EQ(caption, "kept");
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(c.Says), std::string::npos) << messages[0];
  }
  // Saving under an unknown extension, or one whose writer is not built, writes nothing and
  // names nothing.
  for (const char* out : {"out.xyz", "out.objf", "out.md3"}) {
    SCOPED_TRACE(out);
    messages.clear();
    EXPECT_FALSE(files.SaveToFile(Path(out)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path(out))));
    EXPECT_EQ(messages.size(), 1u);
  }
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

  // A folder that does not exist, in every format.
  model.MeshA1[0].FaceG[0].FgTrig[0].P2 = 0;
  for (const char* name :
       {"missing/keep.vxm", "missing/keep.obj", "missing/keep.3ds", "missing/keep.x"}) {
    SCOPED_TRACE(name);
    messages.clear();
    EXPECT_FALSE(files.SaveToFile(Path(name)));
    EXPECT_EQ(messages.size(), 1u);
  }
  // A 3DS file needs face groups in the first mesh; the old file stays.
  WriteAll(Path("old.3ds"), "old");
  model.MeshA1[0].FaceG.clear();
  messages.clear();
  EXPECT_FALSE(files.SaveToFile(Path("old.3ds")));
  EXPECT_EQ(ReadAll(Path("old.3ds")), QByteArray("old"));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(recent.empty());
  EXPECT_EQ(caption, "kept");
  EXPECT_EQ(*files.ModelName, "kept.vxm");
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

// The New commands ask as Open does; what they leave is a fresh document like an opened one:
// no name in the caption, unmodified, and the old model one Undo away.
TEST_F(FileDispatchTest, NewAsksLikeOpenAndStartsAFreshDocument) {
  const std::string path = SavedModel("ask.vxm");
  struct Case {
    const char* Name;
    bool (TFileDispatch::*Command)();
    size_t Meshes;
    const char* UndoCaption;
  };
  for (const Case& c : {Case{"New model", &TFileDispatch::Newdocument1Click, 1, "New document"},
                        Case{"New ( clear all )", &TFileDispatch::New1Click, 0, "New"}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(files.OpenFile1(path, false, "", true));
    EXPECT_EQ(caption, "ask.vxm - Vexmo 3D");
    questions.clear();
    undo.AddUndoPoint("Edit");
    model.MeshA1[0].Name = "Edited";

    answer = false;
    EXPECT_FALSE((files.*c.Command)());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "The model has unsaved changes. Start a new model anyway ?");
    EXPECT_EQ(model.MeshA1[0].Name, "Edited");
    EXPECT_EQ(caption, "ask.vxm - Vexmo 3D");
    EXPECT_TRUE(files.Doc.IsModified());

    answer = true;
    EXPECT_TRUE((files.*c.Command)());
    EXPECT_EQ(model.MeshA1.size(), c.Meshes);
    EXPECT_EQ(caption, "Vexmo 3D");
    EXPECT_TRUE(files.ModelName->empty());
    EXPECT_FALSE(files.Doc.IsModified());
    // A new document has nothing to lose: the next New or Open asks nothing.
    EXPECT_TRUE((files.*c.Command)());
    EXPECT_EQ(questions.size(), 2u);
    ASSERT_EQ(undo.UndoItems().back().Caption, c.UndoCaption);
    ASSERT_TRUE(undo.UndoStep());
    ASSERT_TRUE(undo.UndoStep());
    ASSERT_FALSE(model.MeshA1.empty());
    EXPECT_EQ(model.MeshA1[0].Name, "Edited");
  }
}

// A model put in place of the old one is shown anew by every list and display.
TEST_F(FileDispatchTest, AnOpenAsksEveryViewForItsRefresh) {
  const std::string path = SavedModel("views.vxm");
  std::vector<TChanges> masks;
  QObject::connect(&doc, &TDocument::Changed, [&masks](TChanges c) { masks.push_back(c); });
  ASSERT_TRUE(files.OpenFile1(path, false, "", true));
  ASSERT_FALSE(masks.empty());
  const TChanges requests = DeferredRequests(masks.back());
  for (const TChange row :
       {TChange::RebuildAll, TChange::RedrawPoints, TChange::RedrawTriangles,
        TChange::RepaintPointList, TChange::RepaintTriangleList, TChange::RepaintTexCoordList}) {
    EXPECT_TRUE(requests.testFlag(row)) << static_cast<uint32_t>(row);
  }
  EXPECT_TRUE(masks.back().testFlag(TChange::Meshes));
  EXPECT_TRUE(masks.back().testFlag(TChange::RebuildAll));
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

  // An exchange file too.
  WriteAll(Path("tri.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
  ASSERT_TRUE(files.OpenFile1(Path("tri.obj"), true, "", true)) << files.LastError;
  ASSERT_EQ(model.MeshA1.size(), 3u);
  EXPECT_EQ(undo.UndoItems().back().Caption, "Add from file");
  ASSERT_TRUE(undo.UndoStep());
  EXPECT_EQ(model.MeshA1.size(), 2u);
}

// An open needs no window and no viewport: the read materials, pictures included, land in the
// document's own library, and the native file carries them to another document.
TEST_F(FileDispatchTest, AnOpenFillsTheDocumentsMaterialLibrary) {
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(qRgb(200, 30, 10));
  ASSERT_TRUE(picture.save(QString::fromStdString(Path("rust.png")), "PNG"));
  WriteAll(Path("plate.mtl"), "newmtl Rust\nKd 0.5 0.25 1\nmap_Kd rust.png\n");
  WriteAll(Path("plate.obj"),
           "mtllib plate.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
           "usemtl Rust\nf 1/1 2/2 3/3\n");
  for (const char* file : {"plate.obj", "plate.vxm"}) {
    SCOPED_TRACE(file);
    TDocument opened;
    TFileDispatch reader(opened);
    ASSERT_TRUE(reader.OpenFile1(Path(file), false, "", false)) << reader.LastError;
    ASSERT_EQ(opened.MeshA1.size(), 1u);
    const TGLLibMaterial* rust = opened.GLMaterialLibrary.LibMaterialByName("Rust");
    ASSERT_NE(rust, nullptr);
    EXPECT_EQ(opened.MeshA1[0].FaceG[0].Material, "Rust");
    EXPECT_FLOAT_EQ(rust->FrontProperties.Diffuse[1], 0.25f);
    EXPECT_TRUE(rust->Texture.Enabled());
    EXPECT_EQ(rust->Texture.Image.pixel(0, 0), qRgb(200, 30, 10));
    reader.SaveOptions.SaveTextures = true;
    reader.SaveOptions.MakeBackup = false;
    if (FileExtensionLower(file) == ".obj") {
      ASSERT_TRUE(reader.SaveToFile(Path("plate.vxm"))) << reader.LastError;
    }
  }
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
  lib.Clear();
  lib.Add("Stone");
  lib.Add("Moss");
  files.Newdocument1Click();
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Material, "Stone");
  EXPECT_EQ(lib.Count(), 2);

  // New ( clear all ) empties the whole model; the texture layer being edited and the work
  // point stay.
  model.SkelBones.resize(2);
  model.SkelAnims.resize(1);
  model.CollidersList.resize(1);
  model.MorphCols.resize(1);
  model.MorphSel = {true};
  model.MorphPanelSel = {1, 2, 3, 4};
  model.Scenarios.resize(1);
  model.ScenarioPanelSel = {1, 2, 3};
  model.CurBoneID = 1;
  model.CurAnim = model.CurFrame = 3;
  model.TextureCur = 1;
  doc.WorkPoint.Position = {1, 2, 3};
  files.New1Click();
  EXPECT_TRUE(model.MeshA1.empty());
  EXPECT_EQ(model.MeshCur, -1);
  EXPECT_EQ(model.FaceCur, -1);
  EXPECT_TRUE(model.SkelBones.empty());
  EXPECT_TRUE(model.SkelAnims.empty());
  EXPECT_TRUE(model.CollidersList.empty());
  EXPECT_TRUE(model.MorphCols.empty());
  EXPECT_TRUE(model.MorphSel.empty());
  EXPECT_EQ(model.MorphPanelSel, TMorphPanelSel{});
  EXPECT_TRUE(model.Scenarios.empty());
  EXPECT_EQ(model.ScenarioPanelSel, TScenarioPanelSel{});
  EXPECT_EQ(model.CurBoneID, -1);
  EXPECT_EQ(model.CurAnim, 0);
  EXPECT_EQ(model.CurFrame, 0);
  EXPECT_EQ(model.TextureCur, 1);
  EXPECT_EQ(doc.WorkPoint.Position, (TAffineVector{1, 2, 3}));
  ASSERT_EQ(lib.Count(), 1);
  EXPECT_EQ(lib.Items(0).Name, "material1");
}

// Every real model file opens, or is refused with one message and nothing changed; what opens
// comes back equal from the native file.
TEST_F(FileDispatchTest, RealModelFilesOpenOrAreRefused) {
  const QString root = QString::fromStdString(TestDataDir() + "/models");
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

// One face group of the model as the exchange formats keep it: material, and per triangle its
// smoothing bits and corners (position and texture coordinate). The files may split or join
// meshes (3DS writes an object per face group, OBJ reads one mesh), so the groups are compared
// in model order across meshes.
struct TGroupShape {
  std::string Material;
  std::vector<uint32_t> Smoothing;
  std::vector<std::array<float, 5>> Corners;
};

std::vector<TGroupShape> GroupShapes(const TModelState& m) {
  std::vector<TGroupShape> out;
  for (const TMeshA& mesh : m.MeshA1) {
    for (const TFaceA& face : mesh.FaceG) {
      TGroupShape& g = out.emplace_back();
      g.Material = face.Material;
      for (const TTrigA& t : face.FgTrig) {
        g.Smoothing.push_back(uint32_t{t.SmoothGroups});
        for (int c = 0; c < 3; ++c) {
          const TPointA& p = mesh.Points.at(static_cast<size_t>(t.Corner(c)));
          const TTexturPoint& uv = mesh.Textr1[0].at(static_cast<size_t>(t.TexInd[0][c]));
          g.Corners.push_back({p.X, +p.Y, +p.Z, +uv.U, uv.V});
        }
      }
    }
  }
  return out;
}

void ExpectSameShapes(const std::vector<TGroupShape>& got, const std::vector<TGroupShape>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t g = 0; g < want.size(); ++g) {
    SCOPED_TRACE("face group " + std::to_string(g));
    EXPECT_EQ(got[g].Material, want[g].Material);
    EXPECT_EQ(got[g].Smoothing, want[g].Smoothing);
    ASSERT_EQ(got[g].Corners.size(), want[g].Corners.size());
    for (size_t c = 0; c < want[g].Corners.size(); ++c)
      for (size_t k = 0; k < 5; ++k)
        ASSERT_NEAR(got[g].Corners[c][k], want[g].Corners[c][k], 1e-5) << "corner " << c;
  }
}

// Two meshes, three face groups of two materials, and smoothing words of one, several, the
// highest and no group.
TModelState ExchangeModel(TGLMaterialLibrary& lib) {
  TModelState m;
  m.MeshA1.push_back(GridMesh("Body", {.Columns = 3, .Rows = 2, .FaceGroups = 2}));
  m.MeshA1.push_back(GridMesh("Wheel", {.Columns = 2, .Rows = 1}));
  const std::array<uint32_t, 5> words = {1, 6, 0x80000000u, 0, 0x11};
  size_t n = 0;
  for (TMeshA& mesh : m.MeshA1)
    for (TFaceA& face : mesh.FaceG)
      for (TTrigA& t : face.FgTrig) t.SmoothGroups = words[n++ % words.size()];
  m.MeshCur = 0;
  const auto add = [&lib](const char* name, TVector diffuse, int32_t shininess) {
    TGLLibMaterial* mat = lib.Add(name);
    mat->FrontProperties.Ambient = {0.2f, 0.4f, 0.6f, 1};
    mat->FrontProperties.Diffuse = diffuse;
    mat->FrontProperties.Specular = {0.6f, 0.2f, 0.4f, 1};
    mat->FrontProperties.SetShininess(shininess);
  };
  add("Mat0", {1, 0.4f, 0.2f, 1}, 64);
  add("Mat1", {0.2f, 0.8f, 0.6f, 1}, 32);
  return m;
}

TEST_F(FileDispatchTest, ExchangeFormatsKeepGroupsSmoothingAndMaterials) {
  struct Case {
    const char* File;
    // Colours stored as bytes; shininess kept.
    float ColourTolerance;
    bool Shininess;
  };
  for (const Case& c : {Case{"swap.obj", 1e-6f, true}, Case{"swap.3ds", 0.5f / 255, false},
                        Case{"SWAP.3DS", 0.5f / 255, false}}) {
    SCOPED_TRACE(c.File);
    model = ExchangeModel(lib);
    std::vector<TGroupShape> before = GroupShapes(model);
    const std::string path = Path(c.File);
    ASSERT_TRUE(files.SaveToFile(path)) << files.LastError;
    EXPECT_EQ(caption, std::string(c.File) + " - Vexmo 3D");
    EXPECT_EQ(recent.back(), path);

    TDocument other;
    const TGLMaterialLibrary& otherLib = other.GLMaterialLibrary;
    TFileDispatch reader(other);
    ASSERT_TRUE(reader.OpenFile1(path, false, "", false)) << reader.LastError;
    // The OBJ reader orders a mesh's face groups by material.
    std::vector<TGroupShape> after = GroupShapes(other);
    if (FileExtensionLower(path) == ".obj") {
      const auto byMaterial = [](const TGroupShape& a, const TGroupShape& b) {
        return a.Material < b.Material;
      };
      std::stable_sort(before.begin(), before.end(), byMaterial);
      std::stable_sort(after.begin(), after.end(), byMaterial);
    }
    ExpectSameShapes(after, before);
    // The native file is proposed for the next save.
    EXPECT_EQ(FileExtensionLower(reader.SaveFileName), ".vxm");
    for (int32_t i = 0; i < lib.Count(); ++i) {
      const TGLLibMaterial& want = lib.Items(i);
      SCOPED_TRACE(want.Name);
      const TGLLibMaterial* got = otherLib.LibMaterialByName(want.Name);
      ASSERT_NE(got, nullptr);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got->FrontProperties.Ambient[k], want.FrontProperties.Ambient[k],
                    c.ColourTolerance);
        EXPECT_NEAR(got->FrontProperties.Diffuse[k], want.FrontProperties.Diffuse[k],
                    c.ColourTolerance);
        EXPECT_NEAR(got->FrontProperties.Specular[k], want.FrontProperties.Specular[k],
                    c.ColourTolerance);
      }
      if (c.Shininess) {
        EXPECT_EQ(got->FrontProperties.Shininess(), want.FrontProperties.Shininess());
      }
    }
    lib.Clear();
  }
}

// What the readers leave beside the meshes reaches the model: OBJ group names and smoothing
// lines, the 3DS smoothing words; without them every new triangle is in group 1 (OBJ), or keeps
// the 3DS file's word 0.
TEST_F(FileDispatchTest, ImportedGroupNamesAndSmoothingReachTheModel) {
  WriteAll(Path("named.obj"),
           "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
           "g Hull\ns 2\nf 1 2 3\ns off\nf 1 3 4\n"
           "g Sail\ns 1\nf 1 2 4\n");
  ASSERT_TRUE(files.OpenFile1(Path("named.obj"), false, "", false)) << files.LastError;
  ASSERT_EQ(model.MeshA1.size(), 1u);
  ASSERT_EQ(model.MeshA1[0].FaceG.size(), 2u);
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Name, "Hull");
  EXPECT_EQ(model.MeshA1[0].FaceG[1].Name, "Sail");
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Material, "material1");
  ASSERT_EQ(model.MeshA1[0].FaceG[0].FgTrig.size(), 2u);
  EXPECT_EQ(+model.MeshA1[0].FaceG[0].FgTrig[0].SmoothGroups, 2u);
  EXPECT_EQ(+model.MeshA1[0].FaceG[0].FgTrig[1].SmoothGroups, 0u);
  EXPECT_EQ(+model.MeshA1[0].FaceG[1].FgTrig[0].SmoothGroups, 1u);

  // Added after the model: the names and words land on the new mesh only.
  WriteAll(Path("plain.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\ng Deck\nf 1 2 3\n");
  ASSERT_TRUE(files.OpenFile1(Path("plain.obj"), true, "", false)) << files.LastError;
  ASSERT_EQ(model.MeshA1.size(), 2u);
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Name, "Hull");
  EXPECT_EQ(+model.MeshA1[0].FaceG[0].FgTrig[1].SmoothGroups, 0u);
  ASSERT_EQ(model.MeshA1[1].FaceG.size(), 1u);
  EXPECT_EQ(model.MeshA1[1].FaceG[0].Name, "Deck");
  EXPECT_EQ(+model.MeshA1[1].FaceG[0].FgTrig[0].SmoothGroups, 1u);

  struct Case {
    const char* Title;
    std::vector<uint32_t> Words;
  };
  for (const Case& c : {Case{"no smoothing chunk", {}},
                        Case{"smoothing words", {1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 0, 0}}}) {
    SCOPED_TRACE(c.Title);
    const std::vector<uint8_t> bytes = tdsfiles::Make3ds({}, {tdsfiles::Cube("Box", c.Words)});
    WriteAll(Path("cube.3ds"), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size())));
    ASSERT_TRUE(files.OpenFile1(Path("cube.3ds"), false, "", false)) << files.LastError;
    ASSERT_EQ(model.MeshA1.size(), 1u);
    std::vector<uint32_t> words;
    for (const TFaceA& face : model.MeshA1[0].FaceG)
      for (const TTrigA& t : face.FgTrig) words.push_back(+t.SmoothGroups);
    EXPECT_EQ(words, c.Words.empty() ? std::vector<uint32_t>(12, 0) : c.Words);
  }
}

// Each read brings its own side data: a 3DS file added after an OBJ file gets neither the OBJ
// file's group names, nor its default material, nor its smoothing words.
TEST_F(FileDispatchTest, SideDataOfOneReadDoesNotReachTheNext) {
  const std::vector<uint8_t> bytes = tdsfiles::Make3ds({}, {tdsfiles::Cube("Box")});
  WriteAll(Path("cube.3ds"), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qsizetype>(bytes.size())));
  ASSERT_TRUE(files.OpenFile1(Path("cube.3ds"), false, "", false)) << files.LastError;
  ASSERT_EQ(model.MeshA1.size(), 1u);
  const TFaceAs alone = model.MeshA1[0].FaceG;
  ASSERT_FALSE(alone.empty());
  ASSERT_TRUE(alone[0].Material.empty());

  WriteAll(Path("named.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\ng Hull\ns 2\nf 1 2 3\n");
  ASSERT_TRUE(files.OpenFile1(Path("named.obj"), false, "", false)) << files.LastError;
  ASSERT_TRUE(files.OpenFile1(Path("cube.3ds"), true, "", false)) << files.LastError;
  ASSERT_EQ(model.MeshA1.size(), 2u);
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Name, "Hull");
  EXPECT_EQ(model.MeshA1[0].FaceG[0].Material, "material1");
  const TFaceAs& added = model.MeshA1[1].FaceG;
  ASSERT_EQ(added.size(), alone.size());
  for (size_t g = 0; g < added.size(); ++g) {
    EXPECT_EQ(added[g].Name, alone[g].Name);
    EXPECT_EQ(added[g].Material, alone[g].Material);
    ASSERT_EQ(added[g].FgTrig.size(), alone[g].FgTrig.size());
    for (size_t t = 0; t < added[g].FgTrig.size(); ++t)
      EXPECT_EQ(+added[g].FgTrig[t].SmoothGroups, +alone[g].FgTrig[t].SmoothGroups);
  }
}

// The material file of an OBJ save: proposed beside it, its name as the user picks it, and a
// cancelled question saves nothing.
TEST_F(FileDispatchTest, ObjSaveAsksForItsMaterialFile) {
  model = ExchangeModel(lib);
  files.TextureNames->SetFileName("mat0", "stone.bmp");
  askMaterialFile = true;
  EXPECT_FALSE(files.SaveToFile(Path("ship.obj")));
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(proposed[0], Path("ship.mtl"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("ship.obj"))));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(recent.empty());
  EXPECT_EQ(caption, "before");

  answerName = Path("materials.mtl");
  ASSERT_TRUE(files.SaveToFile(Path("ship.obj"))) << files.LastError;
  const QByteArray obj = ReadAll(Path("ship.obj"));
  const QByteArray mtl = ReadAll(Path("materials.mtl"));
  EXPECT_TRUE(obj.contains("mtllib materials.mtl"));
  EXPECT_TRUE(mtl.contains("newmtl Mat0"));
  EXPECT_TRUE(mtl.contains("map_Kd stone.bmp\r\n"));
  EXPECT_EQ(recent.back(), Path("ship.obj"));

  // Without anyone to ask, the material file takes the OBJ file's name.
  askMaterialFile = false;
  ASSERT_TRUE(files.SaveToFile(Path("plain.obj"))) << files.LastError;
  EXPECT_TRUE(ReadAll(Path("plain.obj")).contains("mtllib plain.mtl"));
  EXPECT_TRUE(ReadAll(Path("plain.mtl")).contains("newmtl Mat1"));
  // The X file names the recorded texture too.
  ASSERT_TRUE(files.SaveToFile(Path("ship.x"))) << files.LastError;
  EXPECT_TRUE(ReadAll(Path("ship.x")).contains("\"stone.bmp\";"));
}

// The OBJ file names its material file up to the first blank: the name proposed has none, a
// name chosen with blanks is written without them (and the user told), and the pair reopens
// with its materials either way.
TEST_F(FileDispatchTest, ObjMaterialFileNamesHaveNoBlanks) {
  struct TCase {
    const char* Obj;
    const char* Chosen;  // empty: the proposal is taken
    const char* Proposed;
    const char* Written;
    std::vector<std::string> Told;
  };
  const TCase Cases[] = {
      {"my model.obj", "", "my_model.mtl", "my_model.mtl", {}},
      {"plain.obj", "", "plain.mtl", "plain.mtl", {}},
      {"ship.obj",
       "ship mats\tv2.mlb",
       "ship.mtl",
       "ship_mats_v2.mlb",
       {"Material file names of OBJ files must have no blanks.\r\nIt was converted:\r\n  ship "
        "mats\tv2.mlb to ship_mats_v2.mlb\r\n"}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Obj);
    model = ExchangeModel(lib);
    TGLLibMaterial* m = lib.LibMaterialByName("Mat0");
    ASSERT_NE(m, nullptr);
    m->FrontProperties.Diffuse = {0.25f, 0.5f, 0.75f, 1};
    // Asked and cancelled: the proposal.
    askMaterialFile = true;
    proposed.clear();
    answerName.clear();
    EXPECT_FALSE(files.SaveToFile(Path(c.Obj)));
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(proposed[0], Path(c.Proposed));
    // Saved under the name chosen, or the proposal when none is.
    messages.clear();
    answerName = *c.Chosen ? Path(c.Chosen) : std::string();
    askMaterialFile = *c.Chosen != '\0';
    ASSERT_TRUE(files.SaveToFile(Path(c.Obj))) << files.LastError;
    EXPECT_EQ(messages, c.Told);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path(c.Written))));
    EXPECT_TRUE(ReadAll(Path(c.Obj)).contains(QByteArray("\r\nmtllib ") + c.Written + "\r\n"));
    TDocument back;
    TEditorHost quiet;
    TFileDispatch open(back, quiet);
    ASSERT_TRUE(open.OpenFile1(Path(c.Obj), false, "", false)) << open.LastError;
    const TGLLibMaterial* read = back.GLMaterialLibrary.LibMaterialByName("Mat0");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FrontProperties.Diffuse, (TVector{0.25f, 0.5f, 0.75f, 1}));
  }
}

// The texture-name table and the texture undo list name the materials of the model shown: a new
// document and a model opened in its place empty them; a failed open and an added file do not.
TEST_F(FileDispatchTest, NewAndOpenEmptyTheTextureLists) {
  const std::string path = SavedModel("tex.vxm");
  TUndoTx textureUndo(lib);
  files.TextureUndo = &textureUndo;
  const auto fill = [&] {
    if (!lib.LibMaterialByName("Painted")) {
      TGLLibMaterial* painted = lib.Add("Painted");
      painted->Texture.Image = QImage(4, 4, QImage::Format_RGB32);
      painted->Texture.SetEnabled(true);
    }
    files.TextureNames->SetFileName("Painted", "paint.png");
    textureUndo.AddTextureUndoPoint("Painted");
    ASSERT_EQ(textureUndo.TxUndoItems().size(), 1u);
  };
  const auto filled = [&] {
    return files.TextureNames->Items.size() == 1 && textureUndo.TxUndoItems().size() == 1;
  };
  const auto empty = [&] {
    return files.TextureNames->Items.empty() && textureUndo.TxUndoItems().empty();
  };

  fill();
  files.Newdocument1Click();
  EXPECT_TRUE(empty());
  fill();
  files.New1Click();
  EXPECT_TRUE(empty());

  SavedModel("tex.vxm");
  fill();
  WriteAll(Path("bad.vxm"), "Vexmo3D1garbage");
  EXPECT_FALSE(files.OpenFile1(Path("bad.vxm"), false, "", false));
  EXPECT_TRUE(filled());
  ASSERT_TRUE(files.OpenFile1(path, true, "", false)) << files.LastError;
  EXPECT_TRUE(filled());
  ASSERT_TRUE(files.OpenFile1(path, false, "", false)) << files.LastError;
  EXPECT_TRUE(empty());
}

// Data of other subsystems leaves with the model it belongs to: an exchange file opened in its
// place keeps only the physics description, "New model" drops the colliders, the meshes'
// vertex animations and the geoms' links to the meshes that went (the morph collections stay),
// "New ( clear all )" drops everything. Undoing a new model leaves the physics and the
// colliders as they are.
TEST_F(FileDispatchTest, OldModelDataLeavesWithItsModel) {
  const auto fill = [this] {
    model.MorphCols = {NewMorphCol("Legs")};
    files.Document.InfoText = "old";
    files.Document.Picture = QImage(2, 2, QImage::Format_RGB32);
    doc.Physics = vxmfixtures::TestPhysics("mesh1", "Tri");
    model.CollidersList = vxmfixtures::TestColliders();
  };
  const auto links = [this] { return doc.Physics.Bodies.GetItem(2).MeshLinks; };
  WriteAll(Path("tri.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
  fill();
  ASSERT_TRUE(files.OpenFile1(Path("tri.obj"), true, "", false)) << files.LastError;
  EXPECT_EQ(model.MorphCols.size(), 1u);
  EXPECT_EQ(files.Document.InfoText, "old");
  EXPECT_EQ(model.CollidersList.size(), 2u);
  ASSERT_TRUE(files.OpenFile1(Path("tri.obj"), false, "", false)) << files.LastError;
  EXPECT_TRUE(model.MorphCols.empty());
  EXPECT_TRUE(files.Document.InfoText.empty());
  EXPECT_TRUE(files.Document.Picture.isNull());
  EXPECT_TRUE(model.CollidersList.empty());
  EXPECT_EQ(doc.Physics.Bodies.Count(), 4);

  fill();
  files.Newdocument1Click();
  EXPECT_EQ(model.MorphCols.size(), 1u);
  EXPECT_TRUE(model.CollidersList.empty());
  EXPECT_EQ(doc.Physics.Bodies.Count(), 4);
  EXPECT_EQ(doc.Physics.MeshNames, "Mesh1\r\n");
  EXPECT_EQ(links(), "mesh1\r\n");
  model.CollidersList = vxmfixtures::TestColliders();
  while (undo.UndoStep()) {
  }
  EXPECT_EQ(model.CollidersList.size(), 2u);
  EXPECT_EQ(links(), "mesh1\r\n");
  EXPECT_EQ(doc.Physics.Joints.Count(), 2);

  files.New1Click();
  EXPECT_TRUE(doc.Physics.Empty());
  EXPECT_TRUE(model.CollidersList.empty());
  EXPECT_TRUE(model.MorphCols.empty());
}

// The physics and the colliders are saved whenever the model holds them (the colliders with
// the skeleton that carries them); adding the file appends both, with the added geoms linked
// to the added meshes and the added joints on the added bodies.
TEST_F(FileDispatchTest, PhysicsAndCollidersAreSavedReopenedAndAdded) {
  const std::string path = SavedPhysicsModel("physics.vxm");

  doc.Physics.Clear();
  model.CollidersList.clear();
  ASSERT_TRUE(files.OpenFile1(path, false, "", false)) << files.LastError;
  ASSERT_EQ(doc.Physics.Bodies.Count(), 4);
  EXPECT_EQ(doc.Physics.Bodies.GetItem(2).MeshLinks, "Hull\r\nWheel\r\n");
  ASSERT_EQ(model.CollidersList.size(), 2u);
  EXPECT_EQ(model.CollidersList[0].Colliders[0].BoneName, "Bone1");
  EXPECT_EQ(model.CollidersList[0].Colliders[1].BoneName, "Bone3");

  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(files.OpenFile1(path, true, "", false)) << files.LastError;
    const int32_t n = 4 * (round + 1);
    ASSERT_EQ(doc.Physics.Bodies.Count(), n);
    ASSERT_EQ(model.MeshA1.size(), 2u * static_cast<std::size_t>(round + 1));
    const std::string hull = model.MeshA1[2 * static_cast<std::size_t>(round)].Name;
    const std::string wheel = model.MeshA1[2 * static_cast<std::size_t>(round) + 1].Name;
    EXPECT_EQ(doc.Physics.Bodies.GetItem(n - 2).MeshLinks, hull + "\r\n" + wheel + "\r\n");
    EXPECT_EQ(doc.Physics.Bodies.GetItem(n - 1).MeshLinks, wheel + "\r\n");
    // The earlier records keep their links.
    EXPECT_EQ(doc.Physics.Bodies.GetItem(2).MeshLinks, "Hull\r\nWheel\r\n");
    const TPhysJointRec& j = doc.Physics.Joints.GetItem(2 * round);
    EXPECT_EQ(doc.Physics.Bodies.BodyIndexOf(j.Body1), 2 * round);
    EXPECT_EQ(doc.Physics.Bodies.BodyIndexOf(j.Body2), 2 * round + 1);
    EXPECT_EQ(doc.Physics.Joints.GetItem(2 * round + 1).Body2, NoBody);
    EXPECT_EQ(model.CollidersList.size(), 2u * static_cast<std::size_t>(round + 1));
  }
}

// Each file of the bad-input folder is refused with a message; the model, its history, the
// recent files and the caption stay. The one file whose only damage is an empty face line
// (which the OBJ rules skip) may be read instead, with its ten triangles.
TEST_F(FileDispatchTest, InvalidFilesAreRefused) {
  const QString root = QString::fromStdString(TestDataDir() + "/models/invalid");
  if (!QDir(root).exists()) GTEST_SKIP() << "no test data";
  SavedModel("kept.vxm");
  const std::string before = Report(model);
  undo.AddUndoPoint("Edit");
  recent.clear();
  caption = "kept";
  int seen = 0;
  for (const QString& name : QDir(root).entryList(QDir::Files)) {
    SCOPED_TRACE(name.toStdString());
    ++seen;
    if (name == QStringLiteral("malformed2.obj")) {
      TDocument read;
      TFileDispatch reader(read);
      if (reader.OpenFile1(QDir(root).filePath(name).toStdString(), false, "", false)) {
        ASSERT_EQ(read.MeshA1.size(), 1u);
        size_t triangles = 0;
        for (const TFaceA& face : read.MeshA1[0].FaceG) triangles += face.FgTrig.size();
        EXPECT_EQ(triangles, 10u);
        continue;
      }
    }
    for (bool add : {false, true}) {
      messages.clear();
      EXPECT_FALSE(files.OpenFile1(QDir(root).filePath(name).toStdString(), add, "", true));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("Error"), std::string::npos) << messages[0];
      EXPECT_EQ(Report(model), before);
      ASSERT_EQ(undo.UndoItems().size(), 1u);
      EXPECT_EQ(undo.UndoItems().back().Caption, "Edit");
      EXPECT_TRUE(recent.empty());
      EXPECT_EQ(caption, "kept");
    }
  }
  EXPECT_GT(seen, 0);
}

// Another widely used importer reads the files the exporters write.
TEST_F(FileDispatchTest, ExportsOpenInAnotherTool) {
  const QString assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
  if (assimp.isEmpty()) GTEST_SKIP() << "assimp is not installed";
  model = ExchangeModel(lib);
  // Names as other tools write them.
  model.MeshA1[1].Name = "Front wheel";
  lib.Items(1).Name = "01 - Default";
  model.MeshA1[0].FaceG[1].Material = "01 - Default";
  size_t triangles = 0;
  for (const TMeshA& mesh : model.MeshA1)
    for (const TFaceA& face : mesh.FaceG) triangles += face.FgTrig.size();
  for (const char* name : {"tool.x", "tool.obj", "tool.3ds"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(files.SaveToFile(Path(name))) << files.LastError;
    QProcess p;
    p.start(assimp, {QStringLiteral("info"), QString::fromStdString(Path(name))});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    const QRegularExpressionMatch faces =
        QRegularExpression(QStringLiteral("\\nFaces:\\s+(\\d+)")).match(out);
    ASSERT_TRUE(faces.hasMatch()) << out.toStdString();
    EXPECT_EQ(faces.captured(1).toULongLong(), triangles);
    EXPECT_TRUE(out.contains(QStringLiteral("'Mat0'"))) << out.toStdString();
  }
}

// The counts, each geom's meshes and each joint's bodies (a joint without a second body shows
// "(none)").
TEST_F(FileDispatchTest, VxmInfoPrintsPhysicsAndColliderCounts) {
  const TToolRun r = RunTool({QString::fromStdString(SavedPhysicsModel("counts.vxm"))});
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(
      r.Out.endsWith(QStringLiteral("Physics: 2 bodies, 2 geoms, 2 joints\n"
                                    "  geom Geom1: meshes Hull, Wheel\n"
                                    "  geom : meshes Wheel\n"
                                    "  joint: Body1 - Body2\n"
                                    "  joint: Body1 - (none)\n"
                                    "Colliders: 2 lists, 2 colliders\n")))
      << r.Out.toStdString();
}

TEST_F(FileDispatchTest, VxmInfoPrintsTheScenarios) {
  TVXMModel m;
  m.Meshes.push_back(GridMesh("Only", {}));
  SetModel(m);
  model.Scenarios = vxmfixtures::TestScenarios();
  model.Scenarios.resize(2);
  ASSERT_TRUE(files.SaveToFile(Path("scenarios.vxm"))) << files.LastError;
  const TToolRun r = RunTool({QString::fromStdString(Path("scenarios.vxm"))});
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(
      r.Out.endsWith(QStringLiteral("Scenarios: 2\n"
                                    "Sceneation count: 2\n"
                                    "  1/2) S\n"
                                    "    Scenes count: 1\n"
                                    "      1/1) A & walk\n"
                                    "      Parts count: 1\n"
                                    "        1.1) B & run\n"
                                    "  2/2) Idle2\n"
                                    "    Scenes count: 0\n")))
      << r.Out.toStdString();
}

TEST_F(FileDispatchTest, VxmInfoPrintsMorphCounts) {
  TVXMModel m;
  vxmfixtures::AddMorph(m);
  SetModel(m);
  model.MorphCols = m.MorphCols;
  ASSERT_TRUE(files.SaveToFile(Path("morph.vxm"))) << files.LastError;
  const TToolRun r = RunTool({QString::fromStdString(Path("morph.vxm"))});
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(
      r.Out.endsWith(QStringLiteral("Morph collections: 3 (1 proxies), 3 animations, 3 bones\n"
                                    "Vertex animations: 2 meshes, 9 frames\n")))
      << r.Out.toStdString();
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

  // Every writer: the saved file opens again with the same triangles.
  for (const char* name : {"copy.obj", "copy.3ds"}) {
    SCOPED_TRACE(name);
    const QString saved = QString::fromStdString(Path(name));
    r = RunTool({QString::fromStdString(path), QStringLiteral("--save"), saved});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    r = RunTool({saved});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    const auto total = [](const QString& text) {
      return QRegularExpression(QStringLiteral("\\n  Triangles     : (\\d+)"))
          .match(text)
          .captured(1);
    };
    EXPECT_EQ(total(r.Out), total(QString::fromStdString(expected)));
  }
  r = RunTool({QString::fromStdString(path), QStringLiteral("--save"),
               QString::fromStdString(Path("copy.x"))});
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("copy.x"))));
}

// The tool refuses a damaged native file with exit code 1 and opens one with skipped data with
// a warning; messages quoting bytes of a file arrive whole, escaped, and a carriage return of a
// message ends a line.
TEST_F(FileDispatchTest, VxmInfoOnDamagedFilesAndQuotedBytes) {
  const std::string good = SavedModel("tool.vxm");
  for (const TDamagedNative& c : DamagedNativeFiles(ReadAll(good))) {
    SCOPED_TRACE(c.Title);
    WriteAll(Path("damaged.vxm"), c.Bytes);
    const TToolRun r = RunTool({QString::fromStdString(Path("damaged.vxm"))});
    EXPECT_FALSE(r.Crashed);
    EXPECT_EQ(r.Code, c.Refused ? 1 : 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(QString::fromLatin1(c.Says))) << r.Err.toStdString();
    EXPECT_EQ(r.Err.startsWith(QStringLiteral("vxminfo: warning: ")), !c.Refused);
  }

  // A token holding NUL bytes, and a file in UTF-16.
  WriteAll(Path("nul.obj"), QByteArray("v 0 0 0\nv 1 a\0b 0\n", 19));
  QByteArray utf16("\xFF\xFE", 2);
  for (char ch : std::string("v 0 0 0\n")) utf16.append(ch).append('\0');
  WriteAll(Path("utf16.obj"), utf16);
  // A 3DS material with a chunk that does not belong there, used by an object whose name holds
  // control bytes.
  tdsfiles::TChunkWriter c;
  c.Chunk(0x4D4D, [&] {
    c.Chunk(0x3D3D, [&] {
      c.Chunk(0xAFFF, [&] {
        c.Chunk(0xA000, [&] { c.Str("M"); });
        c.Empty(0x1234);
      });
      tdsfiles::TObjSpec cube = tdsfiles::Cube("Cube\x01");
      cube.Groups.push_back({"M", {0}});
      tdsfiles::WriteObject(c, cube);
    });
  });
  const std::vector<uint8_t> tds = c.Bytes();
  WriteAll(Path("bad.3ds"),
           QByteArray(reinterpret_cast<const char*>(tds.data()), static_cast<int>(tds.size())));
  struct Case {
    const char* File;
    QString Says;
  };
  const std::vector<Case> cases = {
      {"nul.obj", QStringLiteral("'a\\x00b' is not a valid floating-point constant. (line 2)\n")},
      {"utf16.obj", QStringLiteral("Unsupported Command '\\xFF\\xFEV\\x00' (line 1)\n")},
      {"bad.3ds", QStringLiteral("An invalid Chunk structure was encountered while reading\n"
                                 "the database.")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.File);
    const TToolRun r = RunTool({QString::fromStdString(Path(k.File))});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains(k.Says)) << r.Err.toStdString();
    EXPECT_FALSE(r.Err.contains(QLatin1Char('\r')));
  }
}

// vxminfo on every OBJ and 3DS file of the test data gives the triangle count of the data's
// own table.
TEST(VxmInfo, TriangleCountsOfTheTestDataTable) {
  const QString root = QString::fromStdString(TestDataDir());
  QFile readme(root + QStringLiteral("/README.md"));
  if (!readme.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no test data";
  // "| models/obj/box.obj | notes | 1 | 12 |": the file and the last column.
  const QRegularExpression row(QStringLiteral(
      "^\\|\\s*(models/(?:obj|3ds|lwo|b3d)/\\S+)[^|]*\\|.*\\|\\s*(\\d+)\\s*\\|\\s*$"));
  std::map<QString, int> expected;
  for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = row.match(line.trimmed());
    if (m.hasMatch()) expected[m.captured(1)] = m.captured(2).toInt();
  }
  ASSERT_FALSE(expected.empty());
  int seen = 0;
  for (const char* folder : {"models/obj", "models/3ds", "models/lwo", "models/b3d"}) {
    const QDir dir(root + QLatin1Char('/') + QLatin1String(folder));
    for (const QString& name : dir.entryList({QStringLiteral("*.obj"), QStringLiteral("*.3ds"),
                                              QStringLiteral("*.lwo"), QStringLiteral("*.b3d")},
                                             QDir::Files)) {
      const QString key = QLatin1String(folder) + QLatin1Char('/') + name;
      SCOPED_TRACE(key.toStdString());
      ++seen;
      ASSERT_TRUE(expected.count(key)) << "not in the table";
      const TToolRun r = RunTool({dir.filePath(name)});
      ASSERT_FALSE(r.Crashed);
      // Its "3.1+e2" is no number: the file is refused, naming the token.
      if (key == QLatin1String("models/obj/number_formats.obj")) {
        EXPECT_NE(r.Code, 0);
        EXPECT_TRUE(r.Err.contains(QStringLiteral("'3.1+e2' is not a valid")))
            << r.Err.toStdString();
        continue;
      }
      ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
      const QRegularExpressionMatch m =
          QRegularExpression(QStringLiteral("\\n  Triangles     : (\\d+)")).match(r.Out);
      ASSERT_TRUE(m.hasMatch()) << r.Out.toStdString();
      EXPECT_EQ(m.captured(1).toInt(), expected[key]);
    }
  }
  EXPECT_EQ(static_cast<size_t>(seen), expected.size());
}

// The save dialog's proposed name for a chosen file type (the entries of the window's dialog).
TEST(NameForSaveFilter, TakesTheChosenTypesExtensionWhenItHasOne) {
  const char* Filter =
      "Vexmo3D files (*.vxm)|*.vxm|DirectX (*.x)|*.x|All files (*.vxm;*.x)|*.vxm;*.x";
  const struct {
    const char* Name;
    int32_t Index;
    const char* Proposed;
  } Cases[] = {{"/m/doc.vxm", 2, "/m/doc.x"},
               {"/m/doc.3ds", 1, "/m/doc.vxm"},
               {"/m/DOC.X", 2, "/m/DOC.X"},
               {"/m/doc.3ds", 3, "/m/doc.3ds"},
               {"/m/doc.3ds", 9, "/m/doc.3ds"},
               {"/m.d/doc", 2, "/m.d/doc.x"},
               {"", 2, ""}};
  for (const auto& C : Cases)
    EXPECT_EQ(NameForSaveFilter(C.Name, Filter, C.Index), C.Proposed) << C.Name << " " << C.Index;
}

}  // namespace
