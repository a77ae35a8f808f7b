// The texture names a save writes: found from the new file's folder by the readers' own rules,
// pictures without a file written beside the model, and nothing left behind by a failed save.

#include "app/texture_save_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>

#include "../fake_host.h"
#include "app/file_dispatch.h"
#include "engine/binary_stream.h"
#include "formats/format_registry.h"

namespace {

QImage Picture(int W, int H, QRgb Colour) {
  QImage Image(W, H, QImage::Format_RGB32);
  Image.fill(Colour);
  return Image;
}

class TextureSaveNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    QDir(Dir.path()).mkpath("from/textures");
    QDir(Dir.path()).mkpath("other");
  }
  std::string At(const std::string& Rel) const {
    return QDir(Dir.path()).filePath(QString::fromStdString(Rel)).toStdString();
  }
  // A material whose picture was read from the file Rel (recorded as the readers do: the name
  // without folder and the full path).
  void FromFile(const std::string& Material, const std::string& Rel, QRgb Colour) {
    ASSERT_TRUE(Picture(2, 2, Colour).save(QString::fromStdString(At(Rel))));
    AddMaterial(Material, Colour);
    Names.SetFilePath(Material, std::filesystem::path(Rel).filename().string(),
                      FullTexturePath(At(Rel)));
  }
  void AddMaterial(const std::string& Material, QRgb Colour) {
    TGLLibMaterial* M = Library.Add(Material);
    M->Texture.SetEnabled(true);
    M->Texture.Image = Picture(2, 2, Colour);
  }
  TTextureSaveNames Save(const std::string& NewFile, bool Embedded = false, bool Bare = false,
                         bool Short = false) {
    TTextureSaveRequest R;
    R.Library = &Library;
    R.Names = &Names;
    for (const auto& M : Library.Materials()) R.UsedMaterials.push_back(M->Name);
    R.OldModelFile = At("from/crate.obj");
    R.NewModelFile = At(NewFile);
    R.PicturesEmbedded = Embedded;
    R.BareNames = Bare;
    R.ShortNames = Short;
    return TextureNamesForSave(R);
  }

  QTemporaryDir Dir;
  TGLMaterialLibrary Library;
  TMatFileNames Names;
};

TEST_F(TextureSaveNames, EachPictureIsNamedAsTheNewFilesFolderFindsIt) {
  FromFile("stone", "from/stone.png", qRgb(1, 2, 3));
  FromFile("wood", "from/textures/wood.png", qRgb(4, 5, 6));
  struct TCase {
    const char* NewFile;
    const char* Stone;
    const char* Wood;
  };
  // Beside the model: the bare name stays, the sub-folder is named; from the folder above:
  // the path down with "/"; from a folder beside it: copies next to the new file.
  for (const TCase& C : {TCase{"from/crate.vxm", "stone.png", "textures/wood.png"},
                         TCase{"up.vxm", "from/stone.png", "from/textures/wood.png"},
                         TCase{"other/crate.vxm", "stone.png", "wood.png"}}) {
    SCOPED_TRACE(C.NewFile);
    const TTextureSaveNames Saved = Save(C.NewFile);
    EXPECT_EQ(Saved.Names.GetFileName("stone"), C.Stone);
    EXPECT_EQ(Saved.Names.GetFileName("wood"), C.Wood);
    // The readers' library finds each name from the new file's folder alone.
    TGLMaterialLibrary Reader;
    Reader.TexturePaths = std::filesystem::path(At(C.NewFile)).parent_path().string();
    for (const char* M : {"stone", "wood"}) {
      const std::string Found = Reader.FindTextureFile(Saved.Names.GetFileName(M));
      ASSERT_FALSE(Found.empty()) << M;
      EXPECT_EQ(QImage(QString::fromStdString(Found)).pixel(0, 0),
                Library.LibMaterialByName(M)->Texture.Image.pixel(0, 0));
    }
  }
  // The run's table is not touched.
  EXPECT_EQ(Names.GetFileName("wood"), "wood.png");
  // A file of bare names (3DS) beside the model gets a copy instead of the path down.
  const TTextureSaveNames Bare = Save("from/box.3ds", false, true);
  EXPECT_EQ(Bare.Names.GetFileName("stone"), "stone.png");
  EXPECT_EQ(Bare.Names.GetFileName("wood"), "wood.png");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(At("from/wood.png"))));
}

TEST_F(TextureSaveNames, ACopyNeverReplacesAnotherPictureOfTheSameName) {
  FromFile("wood", "from/textures/wood.png", qRgb(4, 5, 6));
  ASSERT_TRUE(Picture(1, 1, qRgb(200, 0, 0)).save(QString::fromStdString(At("other/wood.png"))));
  const TTextureSaveNames Saved = Save("other/crate.vxm");
  EXPECT_EQ(Saved.Names.GetFileName("wood"), "wood_2.png");
  EXPECT_EQ(QImage(QString::fromStdString(At("other/wood.png"))).pixel(0, 0), qRgb(200, 0, 0));
  // A second save finds its own copy and makes no other.
  const TTextureSaveNames Again = Save("other/crate.vxm");
  EXPECT_EQ(Again.Names.GetFileName("wood"), "wood_2.png");
  EXPECT_TRUE(Again.Written.empty());
}

TEST_F(TextureSaveNames, PicturesWithoutAFileAreWrittenBesideTheModel) {
  AddMaterial("skin 0", qRgb(9, 8, 7));
  AddMaterial("skin/1", qRgb(6, 5, 4));
  // A file of the first name is taken: the picture gets the next number.
  ASSERT_TRUE(
      Picture(1, 1, qRgb(0, 0, 0)).save(QString::fromStdString(At("other/ogre_skin 0.png"))));
  const TTextureSaveNames Saved = Save("other/ogre.vxm");
  EXPECT_EQ(Saved.Names.GetFileName("skin 0"), "ogre_skin 0_2.png");
  EXPECT_EQ(Saved.Names.GetFileName("skin/1"), "ogre_skin_1.png");
  EXPECT_EQ(Saved.Written.size(), 2u);
  EXPECT_EQ(QImage(QString::fromStdString(At("other/ogre_skin 0_2.png"))).pixel(1, 1),
            qRgb(9, 8, 7));
  EXPECT_EQ(QImage(QString::fromStdString(At("other/ogre_skin 0.png"))).pixel(0, 0), qRgb(0, 0, 0));

  // The native file that embeds its pictures writes none; a name without its file (the model
  // showed the placeholder) is kept as it was and nothing is written for it.
  Library.Clear();
  Names.Items.clear();
  AddMaterial("skin", qRgb(1, 1, 1));
  EXPECT_TRUE(Save("other/embedded.vxm", true).Written.empty());
  Names.SetFileName("skin", "gone.png");
  const TTextureSaveNames Missing = Save("other/missing.vxm");
  EXPECT_EQ(Missing.Names.GetFileName("skin"), "gone.png");
  EXPECT_TRUE(Missing.Written.empty());
}

// A 3DS file holds 8.3 names: each picture lies beside it under the short name it stores,
// long names that shorten alike get names of their own, and a file already there of another
// picture is never replaced.
TEST_F(TextureSaveNames, EightDotThreeNamesNameTheirOwnPictures) {
  FromFile("water", "from/water_caustics.png", qRgb(1, 2, 3));
  FromFile("calm", "from/water_calm.png", qRgb(4, 5, 6));
  FromFile("glass", "from/glass.png.png", qRgb(7, 8, 9));
  FromFile("stone", "other/stone.png", qRgb(10, 11, 12));
  AddMaterial("painted skin", qRgb(13, 14, 15));
  AddMaterial("gone", qRgb(16, 17, 18));
  Names.SetFileName("gone", "verylongtexturename.bmp");
  ASSERT_TRUE(
      Picture(1, 1, qRgb(200, 0, 0)).save(QString::fromStdString(At("other/water_ca.png"))));

  const TTextureSaveNames Saved = Save("other/ogre_model.3ds", false, true, true);
  const std::vector<std::pair<const char*, const char*>> want = {
      {"water", "water_~1.png"}, {"calm", "water_~2.png"},         {"glass", "glass.png"},
      {"stone", "stone.png"},    {"painted skin", "ogre_mod.png"}, {"gone", "verylong.bmp"}};
  TGLMaterialLibrary Reader;
  Reader.TexturePaths = At("other");
  for (const auto& [Material, Short] : want) {
    SCOPED_TRACE(Material);
    const std::string Name = Saved.Names.GetFileName(Material);
    EXPECT_EQ(Name, Short);
    EXPECT_TRUE(IsShortTextureFileName(Name));
    if (std::string(Material) == "gone") continue;
    const std::string Found = Reader.FindTextureFile(Name);
    ASSERT_FALSE(Found.empty());
    EXPECT_EQ(QImage(QString::fromStdString(Found)).pixel(0, 0),
              Library.LibMaterialByName(Material)->Texture.Image.pixel(0, 0));
  }
  EXPECT_EQ(QImage(QString::fromStdString(At("other/water_ca.png"))).pixel(0, 0), qRgb(200, 0, 0));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(At("other/verylong.bmp"))));
  EXPECT_EQ(Saved.Written.size(), 4u);
  EXPECT_EQ(Saved.ShortNamesReport,
            "  water_caustics.png to water_~1.png\r\n  water_calm.png to water_~2.png\r\n"
            "  glass.png.png to glass.png\r\n  verylongtexturename.bmp to verylong.bmp\r\n");
  // The run's table is not touched; once the save took the names, the next save keeps them.
  EXPECT_EQ(Names.GetFileName("water"), "water_caustics.png");
  Names.Items = Saved.Names.Items;
  const TTextureSaveNames Again = Save("other/ogre_model.3ds", false, true, true);
  EXPECT_TRUE(Again.Written.empty());
  EXPECT_EQ(Again.ShortNamesReport, "");
  for (const auto& [Material, Short] : want) EXPECT_EQ(Again.Names.GetFileName(Material), Short);
}

TEST_F(TextureSaveNames, AFailedSaveLeavesNoPictureBehind) {
  RegisterVectorFileFormats();
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Files(Doc, Host);
  ASSERT_TRUE(Files.Newdocument1Click());
  TGLLibMaterial& M = Doc.GLMaterialLibrary.Items(0);
  M.Texture.SetEnabled(true);
  M.Texture.Image = Picture(2, 2, qRgb(3, 3, 3));
  // The model file cannot be written (a folder holds its name); the picture could.
  for (const char* Blocked : {"other/blocked.vxm", "other/blocked.obj"}) {
    SCOPED_TRACE(Blocked);
    ASSERT_TRUE(QDir(Dir.path()).mkpath(Blocked));
    EXPECT_FALSE(Files.SaveToFile(At(Blocked)));
    EXPECT_EQ(QDir(QString::fromStdString(At("other"))).entryList({"*.png"}, QDir::Files),
              QStringList());
  }
  EXPECT_EQ(Files.TextureNames->GetFileName(M.Name), "");

  // Saved, the table names the written picture, so the next save keeps it.
  ASSERT_TRUE(Files.SaveToFile(At("other/plain.vxm"))) << Files.LastError;
  const std::string Name = Files.TextureNames->GetFileName(M.Name);
  EXPECT_EQ(Name, "plain_" + M.Name + ".png");
  ASSERT_TRUE(Files.SaveToFile(At("other/plain.vxm"))) << Files.LastError;
  EXPECT_EQ(Files.TextureNames->GetFileName(M.Name), Name);
  EXPECT_EQ(QDir(QString::fromStdString(At("other"))).entryList({"*.png"}, QDir::Files).size(), 1);
}

}  // namespace
