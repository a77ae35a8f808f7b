// A model opened from its file finds the textures it names in every picture format the texture
// page reads: Quake 2 skins in PCX, Targa files of every kind, DDS pictures.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "../engine/picture_test_files.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"

namespace {

struct TSkinCase {
  const char* File;
  std::vector<uint8_t> Bytes;
  QImage Want;
};

// The host collects the messages the open shows.
struct TMessageHost : TEditorHost {
  std::vector<std::string> Messages;
  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  void ShowError(const std::string& Text) override { Messages.push_back(Text); }
};

void WriteBytes(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  std::ofstream(Name, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()),
             static_cast<std::streamsize>(Bytes.size()));
}

void WriteText(const std::string& Name, const std::string& Text) {
  WriteBytes(Name, std::vector<uint8_t>(Text.begin(), Text.end()));
}

TEST(TexturePicturesOpen, AnObjNamingPcxTargaAndDdsSkinsOpensWithItsTextures) {
  RegisterVectorFileFormats();
  QTemporaryDir Dir;
  const auto Path = [&](const std::string& Name) {
    return QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  };
  const QImage Picture = picturefiles::TestPicture();
  QImage Dxt1Want(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) Dxt1Want.setPixel(x, y, y < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  std::vector<TSkinCase> Skins;
  Skins.push_back({"skin.pcx", picturefiles::Pcx256(Picture), Picture});
  Skins.push_back(
      {"plain.tga", picturefiles::MakeTarga({"plain", 2, 24, false, false}, Picture), Picture});
  Skins.push_back(
      {"coded.TGA", picturefiles::MakeTarga({"coded", 10, 24, false, false}, Picture), Picture});
  Skins.push_back({"block.dds", picturefiles::Dxt1Dds(), Dxt1Want});

  std::string Mtl, Obj = "mtllib skins.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n";
  for (size_t i = 0; i < Skins.size(); ++i) {
    WriteBytes(Path(Skins[i].File), Skins[i].Bytes);
    const std::string Material = "m" + std::to_string(i);
    Mtl += "newmtl " + Material + "\nKd 1 1 1\nmap_Kd " + Skins[i].File + "\n";
    Obj += "g g" + std::to_string(i) + "\nusemtl " + Material + "\nf 1/1 2/2 3/3\n";
  }
  WriteText(Path("skins.mtl"), Mtl);
  WriteText(Path("skins.obj"), Obj);

  TDocument Doc;
  TMessageHost Host;
  TFileDispatch Files(Doc, Host);
  ASSERT_TRUE(Files.OpenFile1(Path("skins.obj"), false, "", false)) << Files.LastError;
  EXPECT_TRUE(Files.LastMissedTextures.empty());
  for (const std::string& M : Host.Messages)
    EXPECT_EQ(M.find("These textures could not be loaded"), std::string::npos) << M;
  for (size_t i = 0; i < Skins.size(); ++i) {
    SCOPED_TRACE(Skins[i].File);
    const TGLLibMaterial* M = Doc.GLMaterialLibrary.LibMaterialByName("m" + std::to_string(i));
    ASSERT_NE(M, nullptr);
    EXPECT_TRUE(M->Texture.Enabled());
    const QImage& Got = M->Texture.Image;
    ASSERT_EQ(Got.size(), Skins[i].Want.size());
    for (int y = 0; y < Got.height(); ++y)
      for (int x = 0; x < Got.width(); ++x)
        EXPECT_EQ(Got.pixel(x, y), Skins[i].Want.pixel(x, y)) << x << "," << y;
  }
}

}  // namespace
