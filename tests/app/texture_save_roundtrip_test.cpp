// A model keeps its look through "Save as" into another folder: opened, saved in the native
// format (and exported as OBJ) elsewhere, and opened from there in a new run, every material
// finds the same picture, and the groups and animations come through. Pictures with a file are
// named from the new file's folder; pictures without one are written beside it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../fake_host.h"
#include "../formats/bsp_dff_cir_files.h"
#include "../formats/quake_test_files.h"
#include "../formats/tds_test_files.h"
#include "../test_paths.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"

namespace {

// What a user sees of a model: each used material with its picture, the face groups, the
// animations.
struct TModelLook {
  std::vector<std::string> Materials;
  std::vector<QImage> Pictures;
  std::vector<size_t> GroupsPerMesh;
  size_t MorphFrames = 0;
  size_t SkelAnims = 0;
};

TModelLook LookOf(const TDocument& Doc) {
  TModelLook Look;
  for (const TMeshA& Mesh : Doc.MeshA1) {
    Look.GroupsPerMesh.push_back(Mesh.FaceG.size());
    for (const TFaceA& Face : Mesh.FaceG) {
      if (std::find(Look.Materials.begin(), Look.Materials.end(), Face.Material) !=
          Look.Materials.end())
        continue;
      Look.Materials.push_back(Face.Material);
      const TGLLibMaterial* M = Doc.GLMaterialLibrary.LibMaterialByName(Face.Material);
      Look.Pictures.push_back(M && M->Texture.Enabled() && M->Texture.HasImage()
                                  ? M->Texture.Image.convertToFormat(QImage::Format_ARGB32)
                                  : QImage());
    }
  }
  for (const TMorphCol& Col : Doc.MorphCols)
    for (const auto& Anim : Col.Anims) Look.MorphFrames += static_cast<size_t>(Anim.FramesCount);
  Look.SkelAnims = Doc.SkelAnims.size();
  return Look;
}

QImage Gradient(int W, int H, int Seed) {
  QImage Image(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) Image.setPixel(x, y, qRgb(40 * x + Seed, 60 * y, 7 * Seed));
  return Image;
}

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()),
             static_cast<std::streamsize>(Bytes.size()));
}

void WriteTextFile(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

// One readable format: writes a model (and the pictures it names) into the folder, returns
// the model's file name there.
struct TRoundTripCase {
  const char* Name;
  std::function<std::string(const QDir& Folder)> Make;
  // The model names at least one texture with a picture.
  bool Textured = true;
};

std::string ObjCase(const QDir& Folder) {
  // A texture in a sub-folder named the Windows way, and one beside the model.
  Folder.mkpath("textures");
  Gradient(4, 2, 1).save(Folder.filePath("textures/wood.png"));
  Gradient(3, 3, 2).save(Folder.filePath("stone.png"));
  WriteTextFile(Folder.filePath("crate.mtl").toStdString(),
                "newmtl wood\nKd 1 1 1\nmap_Kd textures\\wood.png\n"
                "newmtl stone\nKd 1 1 1\nmap_Kd stone.png\n");
  const std::string Obj = Folder.filePath("crate.obj").toStdString();
  WriteTextFile(Obj,
                "mtllib crate.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                "vt 1 1\ng a\nusemtl wood\nf 1/1 2/2 3/3\ng b\nusemtl stone\nf 2/2 4/4 3/3\n");
  return Obj;
}

std::string TdsCase(const QDir& Folder) {
  Gradient(2, 2, 3).save(Folder.filePath("brick.png"));
  tdsfiles::TMatSpec Brick;
  Brick.Name = "brick";
  Brick.Texture = "brick.png";
  tdsfiles::TObjSpec Box = tdsfiles::Cube("box");
  for (int i = 0; i < 8; ++i)
    Box.TexVertices.push_back({static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1)});
  Box.Groups.push_back({"brick", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}});
  const std::string File = Folder.filePath("box.3ds").toStdString();
  WriteBytes(File, tdsfiles::Make3ds({Brick}, {Box}));
  return File;
}

std::string MdlCase(const QDir& Folder) {
  // Two skins inside the file and two frames: no picture file behind either skin.
  quakefiles::TMdlLayout Layout;
  Layout.Skins = 2;
  Layout.Entries = quakefiles::MdlFrames("run", 2);
  const std::string File = Folder.filePath("ogre.mdl").toStdString();
  WriteBytes(File, quakefiles::MakeMdl(Layout));
  return File;
}

std::string BspCase(const QDir& Folder) {
  // The map's wall texture lives inside the file.
  gamefiles::TBspLayout Layout = gamefiles::BspPolygon(4);
  Layout.Textures[0].Pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::string File = Folder.filePath("e1m1.bsp").toStdString();
  WriteBytes(File, gamefiles::MakeBsp(Layout));
  return File;
}

std::string Md3Case(const QDir& Folder) {
  Gradient(4, 4, 4).save(Folder.filePath("legs.png"));
  quakefiles::TMd3Layout Layout;
  Layout.Shaders = {"models/players/visor/legs.png", ""};
  const std::string File = Folder.filePath("lower.md3").toStdString();
  WriteBytes(File, quakefiles::MakeMd3(Layout));
  return File;
}

std::string DffCase(const QDir& Folder) {
  // The file names "brick"; the reader tries the picture extensions.
  Gradient(2, 4, 5).save(Folder.filePath("brick.bmp"));
  const std::string File = Folder.filePath("wall.dff").toStdString();
  WriteBytes(File, gamefiles::MakeDff({{{"wall"}}, {gamefiles::DffQuad({{"brick"}})}, {{0, 0}}}));
  return File;
}

std::string CirCase(const QDir& Folder) {
  Gradient(4, 2, 6).save(Folder.filePath("skin.png"));
  gamefiles::TCirLayout Layout = gamefiles::CirTwoBones();
  for (gamefiles::TCirMaterialLayout& M : Layout.Materials) M.Texture = "skin.png";
  const std::string File = Folder.filePath("april.cir").toStdString();
  WriteBytes(File, gamefiles::MakeCir(Layout));
  return File;
}

std::string SmdCase(const QDir& Folder) {
  Gradient(2, 2, 7).save(Folder.filePath("hide.png"));
  const std::string File = Folder.filePath("cow.smd").toStdString();
  WriteTextFile(File,
                "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n"
                "triangles\nhide.png\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 1 0\n0 0 1 0 0 0 1 0 1\n"
                "end\n");
  return File;
}

void PrintTo(const TRoundTripCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

const std::vector<TRoundTripCase>& RoundTripCases() {
  static const std::vector<TRoundTripCase> Cases = {
      {"obj", ObjCase}, {"3ds", TdsCase}, {"mdl", MdlCase}, {"bsp", BspCase},
      {"md3", Md3Case}, {"dff", DffCase}, {"cir", CirCase}, {"smd", SmdCase},
  };
  return Cases;
}

class TextureSaveRoundTrip : public ::testing::TestWithParam<TRoundTripCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    RegisterVectorFileFormats();
    for (const char* Sub : {"from", "native", "export"}) QDir(Root.path()).mkpath(Sub);
  }
  QDir Sub(const char* Name) const { return QDir(QDir(Root.path()).filePath(Name)); }

  // Opens the file in a new run (a document and a texture-name table of its own).
  TModelLook Reopen(const std::string& File) const {
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Files(Doc, Host);
    EXPECT_TRUE(Files.OpenFile1(File, false, "", false)) << Files.LastError;
    EXPECT_TRUE(Files.LastMissedTextures.empty()) << Files.LastMissedTextures.front();
    return LookOf(Doc);
  }

  QTemporaryDir Root;
};

void ExpectSamePictures(const TModelLook& Before, const TModelLook& After) {
  ASSERT_EQ(After.Materials, Before.Materials);
  for (size_t i = 0; i < Before.Pictures.size(); ++i) {
    SCOPED_TRACE(Before.Materials[i]);
    ASSERT_EQ(After.Pictures[i].isNull(), Before.Pictures[i].isNull());
    EXPECT_EQ(After.Pictures[i], Before.Pictures[i]);
  }
}

TEST_P(TextureSaveRoundTrip, SavedElsewhereAndReopenedTheModelLooksTheSame) {
  const TRoundTripCase& Case = GetParam();
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Files(Doc, Host);
  const std::string Model = Case.Make(Sub("from"));
  ASSERT_TRUE(Files.OpenFile1(Model, false, "", false)) << Files.LastError;
  ASSERT_TRUE(Files.LastMissedTextures.empty());
  const TModelLook Before = LookOf(Doc);
  ASSERT_FALSE(Before.Materials.empty());
  if (Case.Textured) {
    ASSERT_TRUE(std::any_of(Before.Pictures.begin(), Before.Pictures.end(),
                            [](const QImage& P) { return !P.isNull(); }));
  }

  const std::string Stem = std::filesystem::path(Model).stem().string();
  const std::string Native =
      Sub("native").filePath(QString::fromStdString(Stem + ".vxm")).toStdString();
  ASSERT_TRUE(Files.SaveToFile(Native)) << Files.LastError;
  {
    SCOPED_TRACE("native");
    const TModelLook After = Reopen(Native);
    ExpectSamePictures(Before, After);
    EXPECT_EQ(After.GroupsPerMesh, Before.GroupsPerMesh);
    EXPECT_EQ(After.MorphFrames, Before.MorphFrames);
    EXPECT_EQ(After.SkelAnims, Before.SkelAnims);
  }

  // The OBJ export from the saved model: one mesh of its own per model mesh; the pictures
  // follow the materials.
  const std::string Obj =
      Sub("export").filePath(QString::fromStdString(Stem + ".obj")).toStdString();
  ASSERT_TRUE(Files.SaveToFile(Obj)) << Files.LastError;
  {
    SCOPED_TRACE("obj");
    TModelLook After = Reopen(Obj);
    TModelLook Expected = Before;
    // The OBJ file keeps the materials its face groups use, in the order the reader meets them.
    std::vector<std::pair<std::string, QImage>> Sorted, Got;
    for (size_t i = 0; i < Expected.Materials.size(); ++i)
      Sorted.emplace_back(Expected.Materials[i], Expected.Pictures[i]);
    for (size_t i = 0; i < After.Materials.size(); ++i)
      Got.emplace_back(After.Materials[i], After.Pictures[i]);
    const auto ByName = [](const auto& A, const auto& B) { return A.first < B.first; };
    std::sort(Sorted.begin(), Sorted.end(), ByName);
    std::sort(Got.begin(), Got.end(), ByName);
    ASSERT_EQ(Got.size(), Sorted.size());
    for (size_t i = 0; i < Got.size(); ++i) {
      SCOPED_TRACE(Sorted[i].first);
      EXPECT_EQ(Got[i].first, Sorted[i].first);
      EXPECT_EQ(Got[i].second, Sorted[i].second);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTexturedReader, TextureSaveRoundTrip,
                         ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Real models with their texture files: every picture that loaded is found again after a save
// into a folder of our own.
TEST(TextureSaveRealFiles, TexturedModelsSavedElsewhereFindTheirPictures) {
  const std::string Data = TestDataDir() + "/models/";
  if (!QFile::exists(QString::fromStdString(Data))) GTEST_SKIP() << Data;
  RegisterVectorFileFormats();
  QTemporaryDir Out;
  ASSERT_TRUE(Out.isValid());
  for (const char* Rel : {"3ds/cube_with_diffuse_texture.3DS", "md2/faerie.md2", "ms3d/jeep1.ms3d",
                          "lwo/boxuv.lwo", "obj/cube_usemtl.obj"}) {
    SCOPED_TRACE(Rel);
    const std::string Model = Data + Rel;
    if (!QFile::exists(QString::fromStdString(Model))) continue;
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Files(Doc, Host);
    ASSERT_TRUE(Files.OpenFile1(Model, false, "", false)) << Files.LastError;
    // The pictures that loaded: from a file that was found, or from inside the model.
    const TModelLook Before = LookOf(Doc);
    std::vector<bool> Loaded;
    for (const std::string& M : Before.Materials)
      Loaded.push_back(Files.TextureNames->GetFileName(M).empty() ||
                       !Files.TextureNames->GetPath(M).empty());
    const std::string Saved =
        QDir(Out.path())
            .filePath(QString::fromStdString(std::filesystem::path(Model).stem().string() + ".vxm"))
            .toStdString();
    ASSERT_TRUE(Files.SaveToFile(Saved)) << Files.LastError;

    TDocument Again;
    TFileDispatch Reread(Again, Host);
    ASSERT_TRUE(Reread.OpenFile1(Saved, false, "", false)) << Reread.LastError;
    const TModelLook After = LookOf(Again);
    ASSERT_EQ(After.Materials, Before.Materials);
    EXPECT_EQ(After.GroupsPerMesh, Before.GroupsPerMesh);
    EXPECT_EQ(After.MorphFrames, Before.MorphFrames);
    for (size_t i = 0; i < Before.Materials.size(); ++i) {
      if (Loaded[i] && !Before.Pictures[i].isNull()) {
        EXPECT_EQ(After.Pictures[i], Before.Pictures[i]) << Before.Materials[i];
      }
    }
  }
}

}  // namespace
