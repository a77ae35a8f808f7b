// The picture on the screen is the picture that is saved: a painted texture, a lightmap baked
// again after a save and a picture whose file went away are written with the model, the user's
// own picture files are never written, and a changed picture is an unsaved change of the model.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../fake_host.h"
#include "../saved_files.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"

namespace {

using savedfiles::Bytes;
using savedfiles::Gradient;
using savedfiles::Reopened;

class PictureSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    RegisterVectorFileFormats();
    for (const char* Sub : {"from", "other"}) QDir(Root.path()).mkpath(Sub);
    Files.SaveOptions.MakeBackup = false;
  }
  std::string At(const std::string& Rel) const {
    return QDir(Root.path()).filePath(QString::fromStdString(Rel)).toStdString();
  }
  // A quad whose material "wood" shows the user's picture from/wood.png.
  void OpenCrate() {
    ASSERT_TRUE(Gradient(8, 8).save(QString::fromStdString(At("from/wood.png"))));
    std::ofstream(At("from/crate.mtl")) << "newmtl wood\nKd 1 1 1\nmap_Kd wood.png\n";
    std::ofstream(At("from/crate.obj"))
        << "mtllib crate.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
           "usemtl wood\nf 1/1 2/2 3/3\n";
    ASSERT_TRUE(Files.OpenFile1(At("from/crate.obj"), false, "", false)) << Files.LastError;
    ASSERT_TRUE(Picture("wood").pixel(7, 7) == qRgb(140, 140, 90));
  }
  QImage& Picture(const std::string& Material) {
    return Doc.GLMaterialLibrary.LibMaterialByName(Material)->Texture.Image;
  }
  QStringList Pictures(const char* Folder) const {
    return QDir(QString::fromStdString(At(Folder))).entryList({"*.png"}, QDir::Files, QDir::Name);
  }

  QTemporaryDir Root;
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Files{Doc, Host};
};

TEST_F(PictureSave, PaintingIsAnUnsavedChangeAndIsSavedBesideTheUsersPicture) {
  ASSERT_NO_FATAL_FAILURE(OpenCrate());
  const std::string UsersPicture = Bytes(At("from/wood.png"));
  ASSERT_FALSE(Doc.IsModified());
  Picture("wood").setPixel(2, 3, qRgb(255, 0, 0));
  const QImage Painted = Picture("wood").copy();
  EXPECT_TRUE(Doc.IsModified());
  // New asks before the strokes are thrown away; No keeps them.
  Host.YesNo = {false};
  EXPECT_FALSE(Files.Newdocument1Click());
  ASSERT_EQ(Host.Questions.size(), 1u);
  EXPECT_EQ(Picture("wood"), Painted);

  ASSERT_TRUE(Files.SaveToFile(At("from/crate.vxm"))) << Files.LastError;
  EXPECT_FALSE(Doc.IsModified());
  EXPECT_EQ(Bytes(At("from/wood.png")), UsersPicture);
  EXPECT_EQ(Files.TextureNames->GetFileName("wood"), "crate_wood.png");
  EXPECT_EQ(Reopened(At("from/crate.vxm"), "wood"), Painted);

  // Painted again and saved again: the model's own copy takes the strokes, and no other copy is
  // made; "Save as" elsewhere takes the picture as it is now.
  Picture("wood").setPixel(4, 4, qRgb(0, 255, 0));
  const QImage Again = Picture("wood").copy();
  ASSERT_TRUE(Files.SaveToFile(At("from/crate.vxm"))) << Files.LastError;
  EXPECT_EQ(Reopened(At("from/crate.vxm"), "wood"), Again);
  EXPECT_EQ(Pictures("from"), (QStringList{"crate_wood.png", "wood.png"}));
  EXPECT_EQ(Bytes(At("from/wood.png")), UsersPicture);
  ASSERT_TRUE(Files.SaveToFile(At("other/crate.vxm"))) << Files.LastError;
  EXPECT_EQ(Reopened(At("other/crate.vxm"), "wood"), Again);

  // With the textures embedded the model file carries the strokes itself.
  Picture("wood").setPixel(5, 5, qRgb(0, 0, 255));
  const QImage Embedded = Picture("wood").copy();
  Files.SaveOptions.SaveTextures = true;
  ASSERT_TRUE(Files.SaveToFile(At("other/embedded.vxm"))) << Files.LastError;
  EXPECT_EQ(Reopened(At("other/embedded.vxm"), "wood"), Embedded);
}

// A lightmap has no file of the user's: the first save writes it beside the model, and every
// later bake replaces that file, only once the model file is written.
TEST_F(PictureSave, ALightmapBakedAgainAfterASaveIsWrittenOverTheFirstBake) {
  ASSERT_NO_FATAL_FAILURE(OpenCrate());
  TMeshA& Mesh = Doc.MeshA1[0];
  Mesh.Textr1[1] = Mesh.Textr1[0];
  Mesh.FaceG[0].Material2 = "LightMap1";
  for (int c = 0; c < 3; ++c) Mesh.FaceG[0].FgTrig[0].TexInd[1][c] = c;
  TGLLibMaterial* LightMap = Doc.GLMaterialLibrary.Add("LightMap1");
  LightMap->Texture.SetEnabled(true);
  LightMap->Texture.Image = Gradient(16, 16);
  ASSERT_TRUE(Files.SaveToFile(At("other/lit.vxm"))) << Files.LastError;
  ASSERT_EQ(Pictures("other"), (QStringList{"lit_LightMap1.png", "wood.png"}));
  const std::string FirstBake = Bytes(At("other/lit_LightMap1.png"));

  // Baked again with other settings.
  Picture("LightMap1") = Gradient(16, 16).mirrored(true, false);
  const QImage Second = Picture("LightMap1").copy();
  EXPECT_TRUE(Doc.IsModified());
  // A save whose model file cannot be written (a folder took its name) leaves the first bake,
  // and no temporary file.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(At("other/lit.vxm"))));
  ASSERT_TRUE(QDir(Root.path()).mkpath("other/lit.vxm"));
  EXPECT_FALSE(Files.SaveToFile(At("other/lit.vxm")));
  EXPECT_EQ(QDir(QString::fromStdString(At("other"))).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"lit_LightMap1.png", "wood.png"}));
  EXPECT_EQ(Bytes(At("other/lit_LightMap1.png")), FirstBake);
  ASSERT_TRUE(QDir(QString::fromStdString(At("other/lit.vxm"))).removeRecursively());

  ASSERT_TRUE(Files.SaveToFile(At("other/lit.vxm"))) << Files.LastError;
  EXPECT_EQ(Pictures("other"), (QStringList{"lit_LightMap1.png", "wood.png"}));
  EXPECT_EQ(Reopened(At("other/lit.vxm"), "LightMap1"), Second);
  ASSERT_TRUE(Files.SaveToFile(At("from/lit.vxm"))) << Files.LastError;
  EXPECT_EQ(Reopened(At("from/lit.vxm"), "LightMap1"), Second);
}

// The folder of a model's picture renamed away after the open: the picture on the screen is
// written beside the next "Save as" under the name the model gives it.
TEST_F(PictureSave, APictureWhoseFileHasGoneIsWrittenWithTheModel) {
  ASSERT_NO_FATAL_FAILURE(OpenCrate());
  const QImage Shown = Picture("wood").convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(
      QDir().rename(QString::fromStdString(At("from")), QString::fromStdString(At("gone"))));
  ASSERT_TRUE(Files.SaveToFile(At("other/crate.vxm"))) << Files.LastError;
  EXPECT_EQ(Files.TextureNames->GetFileName("wood"), "wood.png");
  ASSERT_TRUE(
      QDir().rename(QString::fromStdString(At("other")), QString::fromStdString(At("third"))));
  EXPECT_EQ(Reopened(At("third/crate.vxm"), "wood"), Shown);
}

// A picture copied beside the new file goes through a temporary file: a full disk (a file size
// limit here) stops the save with the system's reason, and no cut picture stays behind; with
// room again the copy is whole, under the picture's own name.
TEST_F(PictureSave, ACopyCutByAFullDiskLeavesNothingAndNamesTheReason) {
  ASSERT_NO_FATAL_FAILURE(OpenCrate());
  QImage Noise(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) Noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) & 255, x, y));
  ASSERT_TRUE(Noise.save(QString::fromStdString(At("from/big.bmp"))));
  TGLLibMaterial* Big = Doc.GLMaterialLibrary.Add("big");
  Big->Texture.SetEnabled(true);
  Doc.GLMaterialLibrary.TexturePaths = At("from");
  Files.TextureNames->SetFileName("big", "big.bmp");
  ASSERT_TRUE(Doc.GLMaterialLibrary.LoadTexture(*Big, "big.bmp"));
  Doc.GLMaterialLibrary.TexturePaths.clear();
  Doc.MeshA1[0].FaceG[0].Material = "big";
  rlimit Old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Limit = Old;
  Limit.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(At("from/big.bmp")) / 2);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
  const bool Saved = Files.SaveToFile(At("other/model.vxm"));
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldSignal);
  EXPECT_FALSE(Saved);
  EXPECT_NE(Files.LastError.find("File too large"), std::string::npos) << Files.LastError;
  EXPECT_EQ(QDir(QString::fromStdString(At("other"))).entryList(QDir::Files | QDir::Hidden),
            QStringList());
  ASSERT_TRUE(Files.SaveToFile(At("other/model.vxm"))) << Files.LastError;
  EXPECT_EQ(Files.TextureNames->GetFileName("big"), "big.bmp");
  EXPECT_TRUE(Bytes(At("other/big.bmp")) == Bytes(At("from/big.bmp")));
}

// A native file with its pictures embedded: reopened and saved without them, a picture the file
// embedded as its texture file holds it is named by that file, one painted before it was
// embedded gets a file of its own.
TEST_F(PictureSave, EmbeddedPicturesAreSavedAsTheyWereEmbedded) {
  ASSERT_NO_FATAL_FAILURE(OpenCrate());
  Files.SaveOptions.SaveTextures = true;
  ASSERT_TRUE(Files.SaveToFile(At("from/same.vxm"))) << Files.LastError;
  Picture("wood").setPixel(6, 1, qRgb(255, 255, 0));
  const QImage Painted = Picture("wood").convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(Files.SaveToFile(At("from/painted.vxm"))) << Files.LastError;
  struct TCase {
    const char* Stem;
    const char* Name;
  };
  for (const TCase& Case : {TCase{"same", "wood.png"}, TCase{"painted", "painted_wood.png"}}) {
    SCOPED_TRACE(Case.Stem);
    TDocument Run;
    TFakeHost Quiet;
    TFileDispatch Again(Run, Quiet);
    Again.SaveOptions.MakeBackup = false;
    const std::string Stem = Case.Stem;
    ASSERT_TRUE(Again.OpenFile1(At("from/" + Stem + ".vxm"), false, "", false)) << Again.LastError;
    ASSERT_TRUE(Again.SaveToFile(At("other/" + Stem + ".vxm"))) << Again.LastError;
    EXPECT_EQ(Again.TextureNames->GetFileName("wood"), Case.Name);
    EXPECT_EQ(Reopened(At("other/" + Stem + ".vxm"), "wood"),
              Stem == "same" ? Gradient(8, 8) : Painted);
  }
  EXPECT_EQ(Pictures("other"), (QStringList{"painted_wood.png", "wood.png"}));

  // The texture file gone, the embedded picture is written under the name the model gives it.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(At("from/wood.png"))));
  QDir(Root.path()).mkpath("third");
  TDocument Run;
  TFakeHost Quiet;
  TFileDispatch Again(Run, Quiet);
  ASSERT_TRUE(Again.OpenFile1(At("from/same.vxm"), false, "", false)) << Again.LastError;
  ASSERT_TRUE(Again.SaveToFile(At("third/same.vxm"))) << Again.LastError;
  EXPECT_EQ(Again.TextureNames->GetFileName("wood"), "wood.png");
  EXPECT_EQ(Reopened(At("third/same.vxm"), "wood"), Gradient(8, 8));
}

}  // namespace
