// The texture names a save writes: found from the new file's folder by the readers' own rules,
// pictures without a file written beside the model, and nothing left behind by a failed save.

#include "app/texture_save_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "../fake_host.h"
#include "../saved_files.h"
#include "app/file_dispatch.h"
#include "common/model_save.h"
#include "common/written_files.h"
#include "engine/binary_stream.h"
#include "formats/format_registry.h"
#include "texture/texture_files.h"

namespace {

using savedfiles::Bytes;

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
  // A material whose picture the library read from the file Rel, as the readers read it.
  void Read(const std::string& Material, const std::string& Rel, const QImage& Image) {
    ASSERT_TRUE(Image.save(QString::fromStdString(At(Rel))));
    TGLLibMaterial* M = Library.Add(Material);
    M->Texture.SetEnabled(true);
    Library.TexturePaths = std::filesystem::path(At(Rel)).parent_path().string();
    const std::string File = std::filesystem::path(Rel).filename().string();
    ASSERT_TRUE(Library.LoadTexture(*M, File));
    Library.TexturePaths.clear();
    ASSERT_TRUE(M->Texture.HoldsFilePicture());
    Names.SetFilePath(Material, File, FullTexturePath(At(Rel)));
  }
  QImage& Image(const std::string& Material) {
    return Library.LibMaterialByName(Material)->Texture.Image;
  }
  QStringList Files(const char* Folder) const {
    return QDir(QString::fromStdString(At(Folder)))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  void AddMaterial(const std::string& Material, QRgb Colour) {
    TGLLibMaterial* M = Library.Add(Material);
    M->Texture.SetEnabled(true);
    M->Texture.Image = Picture(2, 2, Colour);
  }
  // A material whose texture file File was nowhere when the model was read: it shows the
  // placeholder, as the readers leave it.
  void ReadMissing(const std::string& Material, const std::string& File) {
    TGLLibMaterial* M = Library.LibMaterialByName(Material);
    if (!M) M = Library.Add(Material);
    M->Texture.SetEnabled(true);
    Library.OnTextureMissed = [](TGLMaterialLibrary&, const std::string& Name, QImage& Image) {
      ReplaceMissedTexture(Name, &Image);
    };
    ASSERT_TRUE(Library.LoadTexture(*M, File));
    Library.OnTextureMissed = nullptr;
    ASSERT_TRUE(M->Texture.ShowsPlaceholder());
    Names.SetFileName(Material, File);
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
    // One save of a model file at a time: the one before ends here.
    Saving.reset();
    Saving = std::make_unique<TModelSave>(Written, At(NewFile));
    R.Save = Saving.get();
    return TextureNamesForSave(R);
  }

  QTemporaryDir Dir;
  TGLMaterialLibrary Library;
  TMatFileNames Names;
  // What the saves of the test wrote, and the save of the last Save.
  TWrittenFiles Written;
  std::unique_ptr<TModelSave> Saving;
};

// The model file is written: the save ends as the dispatch ends it (the model file, which is
// no picture, goes again so that the folder lists pictures only).
void Complete(TTextureSaveNames& Saved) {
  {
    TSafeSaveFile Model(Saved.Save->Model());
    Model.Write("model", 5);
    Model.Commit();
  }
  EXPECT_TRUE(Saved.Save->Placed());
  EXPECT_TRUE(Saved.Save->TakeChanged().empty());
  Saved.Save->Complete();
  std::filesystem::remove(Saved.Save->Model());
}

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
  ReadMissing("skin", "gone.png");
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
  ReadMissing("gone", "verylongtexturename.bmp");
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

// A changed picture gets a file of its own beside the model, named after the model and the
// material; the user's picture file it came from is never written. The next save of the same
// model replaces that file (only once the model file is written), another model gets its own.
TEST_F(TextureSaveNames, AChangedPictureGetsAFileOfItsOwnThatTheModelsNextSaveReplaces) {
  struct TCase {
    const char* Kind;
    // Gives the material its first picture; returns the user's file it came from (or none).
    std::function<std::string()> Make;
  };
  const TCase Cases[] = {
      {"a picture of the user's, painted on",
       [this] {
         Read("wood", "from/wood.png", Picture(4, 4, qRgb(10, 20, 30)));
         Image("wood").setPixel(1, 1, qRgb(255, 0, 0));
         return At("from/wood.png");
       }},
      {"a picture of no file (a bake)",
       [this] {
         AddMaterial("wood", qRgb(40, 50, 60));
         return std::string();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Kind);
    Library.Clear();
    Names.Clear();
    for (const QString& F : Files("from")) QFile::remove(QString::fromStdString(At("from/")) + F);
    const std::string UsersFile = Case.Make();
    const std::string UsersBytes = UsersFile.empty() ? std::string() : Bytes(UsersFile);

    TTextureSaveNames First = Save("from/crate.vxm");
    ASSERT_EQ(First.Names.GetFileName("wood"), "crate_wood.png");
    EXPECT_EQ(First.Written, std::vector<std::string>{At("from/crate_wood.png")});
    EXPECT_EQ(QImage(QString::fromStdString(At("from/crate_wood.png"))), Image("wood"));
    if (!UsersFile.empty()) {
      EXPECT_EQ(Bytes(UsersFile), UsersBytes);
    }
    // The save is done: the picture is that file's now.
    Complete(First);
    NoteSavedPictures(First, Library);
    Names.Items = First.Names.Items;
    EXPECT_TRUE(Save("from/crate.vxm").Written.empty());

    // Changed again: the file of the first save takes the new pixels once the model is written;
    // a save that fails leaves it as it was, and no temporary file behind.
    Image("wood").setPixel(1, 0, qRgb(0, 255, 0));
    const QImage Second = Image("wood").copy();
    {
      TTextureSaveNames Failed = Save("from/crate.vxm");
      EXPECT_EQ(Failed.Names.GetFileName("wood"), "crate_wood.png");
      RemoveWrittenPictures(Failed);
    }
    TTextureSaveNames Again = Save("from/crate.vxm");
    EXPECT_EQ(Again.Names.GetFileName("wood"), "crate_wood.png");
    EXPECT_TRUE(Again.Written.empty());
    EXPECT_NE(QImage(QString::fromStdString(At("from/crate_wood.png"))).pixel(1, 0),
              qRgb(0, 255, 0));
    Complete(Again);
    NoteSavedPictures(Again, Library);
    EXPECT_EQ(QImage(QString::fromStdString(At("from/crate_wood.png"))).pixel(1, 0),
              qRgb(0, 255, 0));
    QStringList Want{"crate_wood.png"};
    if (!UsersFile.empty()) Want << "wood.png";
    EXPECT_EQ(Files("from"), Want);
    if (!UsersFile.empty()) {
      EXPECT_EQ(Bytes(UsersFile), UsersBytes);
    }

    // Changed and saved as another model beside it: a file of that model's own; the first
    // model's picture stays as that model saved it.
    Image("wood").setPixel(0, 1, qRgb(0, 0, 255));
    TTextureSaveNames Other = Save("from/barrel.vxm");
    Complete(Other);
    EXPECT_EQ(Other.Names.GetFileName("wood"), "barrel_wood.png");
    EXPECT_EQ(QImage(QString::fromStdString(At("from/barrel_wood.png"))).pixel(0, 1),
              qRgb(0, 0, 255));
    EXPECT_EQ(QImage(QString::fromStdString(At("from/crate_wood.png"))), Second);
  }
}

// A picture whose file has gone since it was read is written from memory under its name, in
// the format the name says; a file of that name beside the new model is not replaced. A name
// whose picture the model never had (the placeholder shows) stays and nothing is written, but
// the placeholder painted on is the user's work and gets a file of its own.
TEST_F(TextureSaveNames, APictureWhoseFileHasGoneIsWrittenFromMemory) {
  QImage Jeep(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) Jeep.setPixel(x, y, qRgb(30 * x, 30 * y, 128));
  Read("jeep", "from/jeep1.jpg", Jeep);
  Read("stone", "from/stone.png", Picture(2, 2, qRgb(7, 7, 7)));
  const QImage Shown = Image("jeep");
  ReadMissing("gone", "gone.tga");
  ReadMissing("scribbled", "scribbled.png");
  Image("scribbled").setPixel(0, 0, qRgb(1, 2, 3));
  ASSERT_TRUE(QDir(QString::fromStdString(At("from"))).removeRecursively());
  ASSERT_TRUE(Picture(1, 1, qRgb(200, 0, 0)).save(QString::fromStdString(At("other/stone.png"))));

  TTextureSaveNames Saved = Save("other/jeep.vxm");
  EXPECT_EQ(Saved.Names.GetFileName("jeep"), "jeep1.jpg");
  EXPECT_EQ(Saved.Names.GetFileName("stone"), "stone_2.png");
  EXPECT_EQ(Saved.Names.GetFileName("gone"), "gone.tga");
  EXPECT_EQ(Saved.Names.GetFileName("scribbled"), "jeep_scribbled.png");
  EXPECT_EQ(Files("other"),
            (QStringList{"jeep1.jpg", "jeep_scribbled.png", "stone.png", "stone_2.png"}));
  EXPECT_TRUE(Bytes(At("other/jeep1.jpg")).starts_with("\xFF\xD8"));  // a JPEG file
  const QImage Written(QString::fromStdString(At("other/jeep1.jpg")));
  ASSERT_EQ(Written.size(), Shown.size());
  EXPECT_LT(std::abs(qRed(Written.pixel(5, 3)) - qRed(Shown.pixel(5, 3))), 8);
  EXPECT_EQ(QImage(QString::fromStdString(At("other/stone.png"))).pixel(0, 0), qRgb(200, 0, 0));
  EXPECT_EQ(QImage(QString::fromStdString(At("other/stone_2.png"))).pixel(0, 0), qRgb(7, 7, 7));
}

}  // namespace
