// The start handler of the Plugins menu: entry 0 exports a real model and reads it back
// without differences; entry 1 takes a plug-in's file back as one undoable command, and
// refuses a damaged one without changing the model.

#include "app/plugin_start.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../fake_host.h"
#include "../test_paths.h"
#include "../vxmfile/vxm_fixtures.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"
#include "meshedit/command_runner.h"
#include "model/undo_history.h"

namespace {

class PluginStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    RegisterVectorFileFormats();
    host.Files = &files;
    doc.Undo.Host = &host;
  }
  std::string Exchange() const { return QDir(dir.path()).filePath("temp100.vxm").toStdString(); }
  void Click(int32_t Index) {
    TPluginStartContext context{doc, files, runner, host, Exchange(), true};
    OnPluginStartClick(context, items, Index);
  }

  QTemporaryDir dir;
  TDocument doc;
  // Passes the undo history's restores on to the file dispatch, as the main window does.
  struct TRestoringHost : TFakeHost {
    TFileDispatch* Files = nullptr;
    void UndoStateRestored(uint64_t From, uint64_t To) override {
      if (Files) Files->RestoreMaterials(From, To);
    }
  } host;
  TFileDispatch files{doc, host};
  TCommandRunner runner{doc, host};
  TPlugMenuItems items = {{"export", "/bin/true", 0, false},
                          {"import", "/bin/true", 0, false},
                          {"other", "/bin/true", 0, false}};
};

}  // namespace

TEST_F(PluginStart, ExportOfARealModelReadsBackWithoutDifferences) {
  const std::string model = TestDataDir() + "/models/3ds/test1.3ds";
  if (!QFile::exists(QString::fromStdString(model))) GTEST_SKIP() << model;
  ASSERT_TRUE(files.OpenFile1(model, false, "", false)) << files.LastError;
  ASSERT_FALSE(doc.MeshA1.empty());
  // The open reports the model's missing texture files; only the export's reports count here.
  host.Errors.clear();
  host.Messages.clear();
  Click(0);
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  EXPECT_TRUE(host.Errors.empty());
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_EQ(host.Status[2], "File 'temp100.vxm' saved 2.");
}

TEST_F(PluginStart, ImportIsOneUndoableCommand) {
  doc.MeshA1 = {vxmfixtures::GridMesh("First", {.Columns = 3, .Rows = 2}),
                vxmfixtures::GridMesh("Second", {})};
  Click(0);
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  ASSERT_TRUE(QFile::exists(QString::fromStdString(Exchange())));

  // The plug-in's result replaces the model; one Undo brings the model before it back.
  doc.MeshA1.resize(1);
  doc.MeshA1[0].Name = "Changed";
  const int32_t pointsBefore = doc.Undo.UndoPos();
  Click(1);
  EXPECT_TRUE(host.Errors.empty()) << host.Errors.front();
  EXPECT_EQ(host.Status[2], "File 'temp100.vxm' loaded 3.");
  ASSERT_EQ(doc.MeshA1.size(), 2u);
  EXPECT_EQ(doc.MeshA1[0].Name, "First");
  EXPECT_EQ(doc.MeshA1[0].FaceG[0].FgTrig.size(), 12u);
  EXPECT_EQ(doc.Undo.UndoPos(), pointsBefore + 1);
  ASSERT_TRUE(doc.Undo.UndoStep());
  ASSERT_EQ(doc.MeshA1.size(), 1u);
  EXPECT_EQ(doc.MeshA1[0].Name, "Changed");
}

TEST_F(PluginStart, DamagedFileIsRefusedAndOtherEntriesOnlyReport) {
  doc.MeshA1.resize(2);
  doc.MeshA1[0].Name = "Kept";
  Click(0);
  QFile file(QString::fromStdString(Exchange()));
  ASSERT_TRUE(file.resize(file.size() - 5));
  const int32_t pointsBefore = doc.Undo.UndoPos();
  Click(1);
  ASSERT_EQ(host.Errors.size(), 1u);
  EXPECT_NE(host.Errors[0].find("cannot be taken"), std::string::npos) << host.Errors[0];
  EXPECT_EQ(doc.MeshA1.size(), 2u);
  EXPECT_EQ(doc.MeshA1[0].Name, "Kept");
  EXPECT_EQ(doc.Undo.UndoPos(), pointsBefore);

  host.Messages.clear();
  Click(2);
  Click(9);
  EXPECT_EQ(host.Messages,
            (std::vector<std::string>{"Plugin 2 ready to run.\r\nFileName: /bin/true",
                                      "Plugin unknown index 9 clicked."}));
}

TEST_F(PluginStart, PicturesWithoutAFileTravelWithTheExchangeAndUndoBringsTheOldOnesBack) {
  doc.MeshA1 = {vxmfixtures::GridMesh("Floor", {.Columns = 2, .Rows = 2})};
  for (TFaceA& Face : doc.MeshA1[0].FaceG) Face.Material = "lightmap";
  const auto Paint = [&](QRgb Colour) {
    TGLLibMaterial* M = doc.GLMaterialLibrary.LibMaterialByName("lightmap");
    if (!M) M = doc.GLMaterialLibrary.Add("lightmap");
    QImage Baked(4, 4, QImage::Format_RGB32);
    Baked.fill(Colour);
    M->Texture.SetEnabled(true);
    M->Texture.Image = Baked;
  };
  const auto PixelNow = [&] {
    const TGLLibMaterial* M = doc.GLMaterialLibrary.LibMaterialByName("lightmap");
    return M && M->Texture.HasImage() ? M->Texture.Image.pixel(1, 1) : QRgb(0);
  };
  // A baked picture: no file behind it. The export writes it beside the exchange file.
  Paint(qRgb(10, 20, 30));
  Click(0);
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("temp100_lightmap.png")));
  EXPECT_EQ(files.TextureNames->GetFileName("lightmap"), "");

  // The user bakes again; the plug-in's result brings the exported picture back, and Undo the
  // later one.
  Paint(qRgb(40, 50, 60));
  Click(1);
  ASSERT_TRUE(host.Errors.empty()) << host.Errors.front();
  EXPECT_EQ(PixelNow(), qRgb(10, 20, 30));
  ASSERT_TRUE(doc.Undo.UndoStep());
  EXPECT_EQ(PixelNow(), qRgb(40, 50, 60));
  EXPECT_EQ(files.TextureNames->GetFileName("lightmap"), "");
  ASSERT_TRUE(doc.Undo.RedoStep());
  EXPECT_EQ(PixelNow(), qRgb(10, 20, 30));
  EXPECT_EQ(files.TextureNames->GetFileName("lightmap"), "temp100_lightmap.png");
}
