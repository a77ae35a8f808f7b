#include "engine/material_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(MaterialLibrary, FindsByExactNameAndIgnoringAsciiCase) {
  TGLMaterialLibrary lib;
  lib.Add("Stone");
  lib.Add("wood");
  lib.Add("stone");  // names are not made unique; look-ups find the first
  lib.Add("\xC4xe");

  struct Case {
    const char* name;
    int32_t exact;
    int32_t noCase;
  };
  const Case cases[] = {
      {"Stone", 0, 0},   {"stone", 2, 0}, {"STONE", -1, 0},   {"WOOD", -1, 1},
      {"wood", 1, 1},    {"woo", -1, -1}, {"\xE4xe", -1, -1},  // only A..Z and a..z fold
      {"\xC4XE", -1, 3}, {"", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lib.IndexOfName(c.name), c.exact);
    EXPECT_EQ(lib.IndexOfNameIgnoreCase(c.name), c.noCase);
    EXPECT_EQ(lib.LibMaterialByName(c.name),
              c.exact < 0 ? nullptr : lib.Materials()[c.exact].get());
    EXPECT_EQ(lib.LibMaterialByNameIgnoreCase(c.name),
              c.noCase < 0 ? nullptr : lib.Materials()[c.noCase].get());
  }
  TGLLibMaterial* wood = lib.LibMaterialByName("wood");
  lib.Delete(0);
  EXPECT_EQ(lib.IndexOf(wood), 0);  // materials keep their addresses when others go
  EXPECT_THROW(lib.Delete(5), std::out_of_range);
  EXPECT_THROW(lib.Items(-1), std::out_of_range);
}

TEST(MaterialLibrary, ShininessIsClampedAndDefaultsHoldTheStoredOrder) {
  TGLFaceProperties p;
  const std::pair<int32_t, int32_t> cases[] = {{-5, 0}, {0, 0}, {64, 64}, {128, 128}, {500, 128}};
  for (auto [in, out] : cases) {
    p.SetShininess(in);
    EXPECT_EQ(p.Shininess(), out) << in;
  }
  // The native file stores these enumerations as bytes.
  EXPECT_EQ(bmCustom, 6);
  EXPECT_EQ(tiaBottomRightPointColorTransparent, 9);
  EXPECT_EQ(tmAdd, 4);
  EXPECT_EQ(twSeparate, 4);
  EXPECT_EQ(tfExtended, 12);
  EXPECT_EQ(tmmCubeMapCamera, 7);
}

TEST(MaterialLibrary, TextureFoldersAreSplitAndTrimmed) {
  TGLMaterialLibrary lib;
  lib.TexturePaths = " /a/b ;;\t/c; ;/d/";
  EXPECT_EQ(lib.TextureFolders(), (std::vector<std::string>{"/a/b", "/c", "/d/"}));
  lib.TexturePaths = "";
  EXPECT_TRUE(lib.TextureFolders().empty());
}

class TextureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("textures"));
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(img.save(Folder() + "/wood.png", "PNG"));
    ASSERT_TRUE(img.save(Folder() + "/mislabelled.bmp", "PNG"));
    QFile bad(Folder() + "/broken.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
  }
  QString Folder() const { return dir.path() + "/textures"; }
  QTemporaryDir dir;
  TGLMaterialLibrary lib;
};

TEST_F(TextureFiles, TextureMaterialLoadsThroughTheFolderList) {
  lib.TexturePaths = "/no/such/folder; " + Folder().toStdString();
  std::vector<std::string> needed;
  lib.OnTextureNeeded = [&](TGLMaterialLibrary& sender, std::string& fileName, QImage&) {
    // The material is already in the library, so a handler can record the name for it.
    EXPECT_EQ(sender.Items(sender.Count() - 1).Name, needed.empty() ? "Wood" : "Label");
    needed.push_back(fileName);
  };
  TGLLibMaterial* m = lib.AddTextureMaterial("Wood", "wood.png");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(needed, std::vector<std::string>{"wood.png"});
  EXPECT_FALSE(m->Texture.Disabled);
  EXPECT_EQ(m->Texture.TextureMode, tmModulate);
  EXPECT_EQ(m->Texture.MinFilter, miLinearMipmapLinear);
  ASSERT_TRUE(m->Texture.HasImage());
  EXPECT_EQ(m->Texture.Image.size(), QSize(3, 2));
  EXPECT_EQ(m->Texture.Image.pixel(2, 1), qRgb(10, 200, 30));

  // The content decides when the extension is wrong.
  EXPECT_EQ(lib.AddTextureMaterial("Label", "mislabelled.bmp")->Texture.Image.size(), QSize(3, 2));

  // Names written on Windows use back-slashes.
  lib.TexturePaths = dir.path().toStdString();
  EXPECT_EQ(lib.FindTextureFile("textures\\wood.png"),
            dir.path().toStdString() + "/textures/wood.png");
  EXPECT_TRUE(lib.FindTextureFile("textures").empty());  // a folder is no texture

  // A name from a file never leads outside the texture folders: absolute names and names
  // that climb with ".." are looked up by their bare file name only.
  const std::string wood = dir.path().toStdString() + "/textures/wood.png";
  lib.TexturePaths = dir.path().toStdString() + "/textures";
  EXPECT_EQ(lib.FindTextureFile("/somewhere/else/wood.png"), wood);
  EXPECT_EQ(lib.FindTextureFile("C:\\maps\\wood.png"), wood);
  EXPECT_EQ(lib.FindTextureFile("../../wood.png"), wood);
  lib.TexturePaths = dir.path().toStdString();
  EXPECT_TRUE(lib.FindTextureFile(wood).empty());  // absolute: not in the top folder itself
  EXPECT_TRUE(lib.FindTextureFile("textures/../textures/wood.png").empty());
  EXPECT_TRUE(lib.FindTextureFile("..").empty());
}

TEST_F(TextureFiles, MissingFileCallsTheMissedHookWithoutThrowing) {
  lib.TexturePaths = Folder().toStdString();
  TGLLibMaterial* plain = lib.AddTextureMaterial("Plain", "gone.bmp");
  EXPECT_EQ(lib.Count(), 1);
  EXPECT_FALSE(plain->Texture.HasImage());

  std::vector<std::string> missed;
  lib.OnTextureMissed = [&](TGLMaterialLibrary&, const std::string& fileName, QImage& picture) {
    missed.push_back(fileName);
    picture = QImage(128, 128, QImage::Format_RGB32);
  };
  TGLLibMaterial* m = lib.AddTextureMaterial("Gone", "gone.bmp");
  EXPECT_EQ(missed, std::vector<std::string>{"gone.bmp"});
  EXPECT_EQ(m->Texture.Image.size(), QSize(128, 128));

  // Reloading an existing material from a missing file keeps its picture.
  lib.OnTextureMissed = nullptr;
  EXPECT_FALSE(lib.LoadTexture(*m, "gone.bmp"));
  EXPECT_EQ(m->Texture.Image.size(), QSize(128, 128));
}

TEST_F(TextureFiles, NeededHookMaySupplyTheImageOrRename) {
  lib.TexturePaths = Folder().toStdString();
  lib.OnTextureNeeded = [](TGLMaterialLibrary&, std::string& fileName, QImage& image) {
    if (fileName == "from-memory") image = QImage(5, 7, QImage::Format_ARGB32);
    if (fileName == "old.png") fileName = "wood.png";
  };
  EXPECT_EQ(lib.AddTextureMaterial("A", "from-memory")->Texture.Image.size(), QSize(5, 7));
  EXPECT_EQ(lib.AddTextureMaterial("B", "old.png")->Texture.Image.size(), QSize(3, 2));
}

TEST_F(TextureFiles, UndecodableFileThrowsAndAddsNothing) {
  lib.TexturePaths = Folder().toStdString();
  EXPECT_THROW(lib.AddTextureMaterial("Broken", "broken.png"), ETextureLoadError);
  EXPECT_EQ(lib.Count(), 0);
}

TEST_F(TextureFiles, DamagedFileIsMissedWhileTheMissedHookListens) {
  lib.TexturePaths = Folder().toStdString();
  std::vector<std::string> missed;
  lib.OnTextureMissed = [&](TGLMaterialLibrary& sender, const std::string& fileName, QImage&) {
    ASSERT_NE(sender.TextureMaterial(), nullptr);
    missed.push_back(sender.TextureMaterial()->Name + ":" + fileName);
  };
  TGLLibMaterial* m = lib.Add("Broken");
  m->Texture.Image = QImage(2, 2, QImage::Format_RGB32);
  EXPECT_FALSE(lib.LoadTexture(*m, "broken.png"));
  EXPECT_EQ(missed, std::vector<std::string>{"Broken:broken.png"});
  EXPECT_EQ(m->Texture.Image.size(), QSize(2, 2));  // kept as it was
  EXPECT_EQ(lib.TextureMaterial(), nullptr);
}

// Texture names are looked up in the texture folders only, never in the current folder, whose
// file of the same name would shadow the model's own; on a miss a file whose name differs only
// in ASCII case is taken, from the same folders and by bare name.
TEST_F(TextureFiles, LookUpIgnoresTheCurrentFolderAndFindsOtherCase) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  QImage other(9, 9, QImage::Format_RGB32);
  other.fill(Qt::red);
  ASSERT_TRUE(other.save(elsewhere.path() + "/wood.png", "PNG"));
  ASSERT_TRUE(other.save(elsewhere.path() + "/only_here.png", "PNG"));
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  struct TRestore {
    QString Path;
    ~TRestore() { QDir::setCurrent(Path); }
  } restore{saved};

  const std::string folder = Folder().toStdString();
  lib.TexturePaths = "/no/such/folder;" + folder;
  EXPECT_EQ(lib.FindTextureFile("wood.png"), folder + "/wood.png");
  EXPECT_TRUE(lib.FindTextureFile("only_here.png").empty());
  EXPECT_EQ(lib.AddTextureMaterial("Wood", "wood.png")->Texture.Image.size(), QSize(3, 2));

  struct Case {
    const char* Name;
    const char* Found;  // under the texture folder; empty: none
  };
  const Case cases[] = {
      {"WOOD.PNG", "wood.png"},
      {"Wood.Png", "wood.png"},
      {"maps\\WOOD.PNG", "wood.png"},  // by bare name in the folder itself
      {"C:\\maps\\WOOD.PNG", "wood.png"},
      {"../WOOD.PNG", "wood.png"},
      {"WOOD.PNG.bak", ""},
  };
  lib.TexturePaths = folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(lib.FindTextureFile(c.Name), *c.Found ? folder + "/" + c.Found : std::string());
  }
  // The case-insensitive match stays inside the folders: the parent's own folder "textures" and
  // files beside it are not reached.
  lib.TexturePaths = Folder().toStdString() + "/..";
  EXPECT_TRUE(lib.FindTextureFile("WOOD.PNG").empty());
  EXPECT_EQ(lib.AddTextureMaterial("Upper", "textures/WOOD.PNG")->Texture.HasImage(), false);
}

TEST(MaterialLibrary, BumpShaderIsFoundThroughTheMaterial) {
  TGLMaterialLibrary lib;
  TGLLibMaterial* m = lib.Add("Wall");
  EXPECT_EQ(m->BumpShader(), nullptr);
  auto shader = std::make_shared<TGLSLBumpShader>();
  shader->MaterialLibrary = &lib;
  shader->NormalTextureName = "WallNormal";
  m->Shader = shader;
  ASSERT_EQ(m->BumpShader(), shader.get());
  EXPECT_EQ(m->BumpShader()->LightPower, 1.0f);
  EXPECT_EQ(m->BumpShader()->SpecularPower, 6.0f);
  m->Shader = std::make_shared<TGLShader>();
  EXPECT_EQ(m->BumpShader(), nullptr);
}

}  // namespace
