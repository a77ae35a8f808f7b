// Every save writes a temporary file beside its target and first removes what killed saves of the
// same target left there. Files of the user's own that only look like such leftovers (a backup,
// an original, a name of the same length) must survive every save, however old they are.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../vxmfile/vxm_fixtures.h"
#include "app/file_dispatch.h"
#include "app/recent_files.h"
#include "app/screenshots.h"
#include "common/files_folders.h"
#include "engine/binary_stream.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "primitives/primitive_presets.h"
#include "skeleton/bone_anim_library.h"
#include "texture/light_schemes.h"
#include "texture/texture_files.h"
#include "vxmfile/material_library_file.h"
#include "vxmfile/plugin_list.h"

namespace {

using vxmfixtures::GridMesh;

// Names of the user's that a save of Target must leave alone: the names of Target + "." + six
// letters or digits that saves once took for their own leftovers, and names near the pattern
// of today's temporary files (too short, too long, without the leading dot).
std::vector<std::string> LookAlikes(const std::string& Target) {
  return {Target + ".backup",
          Target + ".orig01",
          Target + ".Backup",
          Target + ".a1B2c3",
          Target + ".~save-a1B2c3",
          "." + Target + ".~save-a1B2",
          "." + Target + ".~save-a1B2c3d",
          "." + Target + ".~save-a1-2c3",
          "." + Target + ".a1B2c3",
          "." + Target + "~save-a1B2c3",
          // Of the very form of a save's own folder, but no folder a save made.
          "." + Target + ".~save-Mine01"};
}

class SaveKeepsUserFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    RegisterVectorFileFormats();
  }
  std::string Path(const std::string& Name) const {
    return QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  }
  // A file of some minutes ago, as a leftover of a killed save would be.
  void MakeOld(const std::string& Name, const std::string& Content) const {
    QFile f(QString::fromStdString(Path(Name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Content.data(), static_cast<qint64>(Content.size()));
    f.close();
    std::filesystem::last_write_time(
        Path(Name), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  }
  std::string Content(const std::string& Name) const {
    QFile f(QString::fromStdString(Path(Name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
  }
  QStringList Files() const {
    QStringList list = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
    list.sort();
    return list;
  }
  QTemporaryDir Dir;
};

TEST_F(SaveKeepsUserFiles, LookAlikesOfTheTemporaryFilesSurviveEverySave) {
  TDocument Doc;
  Doc.MeshA1 = {GridMesh("Plate", {.Columns = 3, .Rows = 2})};
  for (const TMeshA& Mesh : Doc.MeshA1)
    for (const TFaceA& Face : Mesh.FaceG)
      if (!Face.Material.empty() && !Doc.GLMaterialLibrary.LibMaterialByName(Face.Material))
        Doc.GLMaterialLibrary.Add(Face.Material);
  TFakeHost Host;
  TFileDispatch Dispatch(Doc, Host);
  const auto dispatch = [&](const std::string& File) {
    ASSERT_TRUE(Dispatch.SaveToFile(File)) << Dispatch.LastError;
  };
  QImage Picture(8, 8, QImage::Format_RGB32);
  Picture.fill(Qt::darkCyan);

  struct TSaver {
    const char* What;
    std::string Target;
    std::function<void(const std::string&)> Save;
  };
  const std::vector<TSaver> savers = {
      {"native", "model.vxm", dispatch},
      {"native with a backup", "kept.vxm",
       [&](const std::string& File) {
         Dispatch.SaveOptions.MakeBackup = true;
         dispatch(File);
         Dispatch.SaveOptions.MakeBackup = false;
       }},
      {"3DS export", "model.3ds", dispatch},
      {"X export", "model.x", dispatch},
      // The material file goes beside it as "model.mtl"; its look-alikes are checked below.
      {"OBJ export", "model.obj", dispatch},
      // MD3 and SMD ask their questions first, and save through the same routine.
      {"MD2 export", "model.md2", dispatch},
      {"material library", "model.mlb",
       [&](const std::string& File) { SaveMaterialLibraryFile(File, Doc.GLMaterialLibrary, {}); }},
      {"bone animation library", "anims.bal",
       [&](const std::string& File) {
         TBoneSkelAnims Fund;
         SaveBoneAnimFundFile(File, Fund, &Host);
       }},
      {"primitive presets", "presets.prs",
       [&](const std::string& File) {
         std::string Error;
         ASSERT_TRUE(SavePrimitivePresets(File, TPrimPresets(1), &Error)) << Error;
       }},
      {"light schemes", "schemes.lsc",
       [&](const std::string& File) { ASSERT_TRUE(SaveLightSchemesFile(File, {})); }},
      {"plug-in list", "pluglist.ini", [&](const std::string& File) { SavePluginList(File, {}); }},
      {"script text", "script.pas",
       [&](const std::string& File) { SaveTextToFile("begin end.", File); }},
      {"PNG texture", "wood.png",
       [&](const std::string& File) {
         std::string Error;
         ASSERT_TRUE(SaveTextureBitmap(Picture, File, 90, Error)) << Error;
       }},
      {"TGA texture", "wood.tga",
       [&](const std::string& File) {
         std::string Error;
         ASSERT_TRUE(SaveTextureBitmap(Picture, File, 90, Error)) << Error;
       }},
      {"screenshot", "shot.jpg",
       [&](const std::string& File) {
         QString Error;
         ASSERT_TRUE(
             SaveRenderedPicture(Picture, QString::fromStdString(File), true, 80, nullptr, Error))
             << Error.toStdString();
       }},
      {"recent files", "history.txt",
       [&](const std::string& File) {
         TFilesHistory History;
         History.SaveToFile(QString::fromStdString(File));
       }},
  };
  for (const TSaver& saver : savers) {
    SCOPED_TRACE(saver.What);
    std::vector<std::string> names = LookAlikes(saver.Target);
    if (saver.Target == "model.obj")
      for (const std::string& Name : LookAlikes("model.mtl")) names.push_back(Name);
    for (const std::string& Name : names) MakeOld(Name, "mine: " + Name);
    // A leftover of a killed save of this target (its marked folder), which does go.
    const std::string leftover = "." + saver.Target + ".~save-Zz9Aa0";
    {
      const TSaveStage stage(Path(saver.Target), saver.Target);
      std::filesystem::copy(stage.Path(), Path(leftover));
    }
    // What a killed save of a file on its own leaves there: its file, half written.
    MakeOld(leftover + "/file", "half");
    std::filesystem::last_write_time(
        Path(leftover), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    // Saved over a file of that name, and once more over the file just written.
    MakeOld(saver.Target, "old");
    saver.Save(Path(saver.Target));
    saver.Save(Path(saver.Target));
    EXPECT_NE(Content(saver.Target), "old");
    for (const std::string& Name : names) EXPECT_EQ(Content(Name), "mine: " + Name) << Name;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path(leftover))));
  }
  // No folder of any save stays.
  for (const QString& Folder : QDir(Dir.path()).entryList(QDir::Dirs | QDir::Hidden |
                                                          QDir::NoDotAndDotDot))
    EXPECT_FALSE(QFile::exists(Dir.filePath(Folder + "/vexmo3d-save"))) << Folder.toStdString();
}

}  // namespace
