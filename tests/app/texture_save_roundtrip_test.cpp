// A model keeps its look through "Save as" into another folder: opened, saved in the native
// format (and exported as OBJ) elsewhere, and opened from there in a new run, every material
// finds the same picture, and the groups and animations come through. Pictures with a file are
// named from the new file's folder; pictures without one, painted on since they were read, or
// whose folder was renamed away before the save, are written beside it. Saved in every
// format the program writes and the saved files moved on to a third folder (the source's own
// folder gone), each reopens with every picture of its source that its format keeps: both
// texture layers in the native file, the first layer in the exchange formats.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "../fake_host.h"
#include "../formats/bsp_dff_cir_files.h"
#include "../formats/format_test_support.h"
#include "../formats/quake_test_files.h"
#include "../formats/tds_test_files.h"
#include "../test_paths.h"
#include "app/file_dispatch.h"
#include "app/headless_host.h"
#include "engine/ascii_text.h"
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
  // What the user did to the model before saving it; may be empty.
  std::function<void(TDocument& Doc)> Edit = {};
  // The folder the model was opened from is renamed away before the saves.
  bool SourceGoneBeforeSave = false;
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

// A quad of two face groups whose 3DS materials are named the way 3D Studio names them
// ("01 - Default") and whose texture files have long names that shorten alike.
std::string LightmappedCase(const QDir& Folder) {
  Gradient(4, 2, 8).save(Folder.filePath("water_caustics.png"));
  Gradient(2, 4, 9).save(Folder.filePath("water_calm.png"));
  tdsfiles::TMatSpec First, Second;
  First.Name = "01 - Default";
  First.Texture = "water_caustics.png";
  Second.Name = "02 - Default";
  Second.Texture = "water_calm.png";
  tdsfiles::TObjSpec Quad;
  Quad.Name = "quad";
  Quad.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  Quad.TexVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Quad.Faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};
  Quad.Groups = {{"01 - Default", {0}}, {"02 - Default", {1}}};
  const std::string File = Folder.filePath("quad.3ds").toStdString();
  WriteBytes(File, tdsfiles::Make3ds({First, Second}, {Quad}));
  return File;
}

// A lightmap baked in the editor: a second texture layer whose picture has no file.
void AddLightmap(TDocument& Doc) {
  TGLLibMaterial* LightMap = Doc.GLMaterialLibrary.Add("LightMap1");
  LightMap->Texture.SetEnabled(true);
  LightMap->Texture.Image = Gradient(8, 8, 10);
  for (TMeshA& Mesh : Doc.MeshA1) {
    Mesh.Textr1[1] = Mesh.Textr1[0];
    for (TFaceA& Face : Mesh.FaceG) {
      Face.Material2 = LightMap->Name;
      for (TTrigA& Trig : Face.FgTrig)
        for (int c = 0; c < 3; ++c) Trig.TexInd[1][c] = Trig.TexInd[0][c];
    }
  }
}

// Painting on every picture the face groups show: the saves must keep the strokes.
void Paint(TDocument& Doc) {
  for (const TMeshA& Mesh : Doc.MeshA1)
    for (const TFaceA& Face : Mesh.FaceG)
      if (TGLLibMaterial* M = Doc.GLMaterialLibrary.LibMaterialByName(Face.Material);
          M && M->Texture.HasImage() && M->Texture.Image.pixel(0, 0) != qRgb(1, 254, 3))
        M->Texture.Image.setPixel(0, 0, qRgb(1, 254, 3));
}

void PrintTo(const TRoundTripCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

const std::vector<TRoundTripCase>& RoundTripCases() {
  static const std::vector<TRoundTripCase> Cases = {
      {"obj", ObjCase},
      {"3ds", TdsCase},
      {"mdl", MdlCase},
      {"bsp", BspCase},
      {"md3", Md3Case},
      {"dff", DffCase},
      {"cir", CirCase},
      {"smd", SmdCase},
      {"lightmapped", LightmappedCase, true, AddLightmap},
      {"obj_painted", ObjCase, true, Paint},
      {"3ds_painted", TdsCase, true, Paint},
      {"obj_folder_gone", ObjCase, true, {}, true},
      {"lightmapped_folder_gone", LightmappedCase, true, AddLightmap, true},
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
  if (Case.Edit) Case.Edit(Doc);
  if (Case.SourceGoneBeforeSave) {
    ASSERT_TRUE(QDir().rename(Sub("from").path(), QDir(Root.path()).filePath("moved")));
  }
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
    // The OBJ file names materials without blanks, which its reader would cut.
    for (size_t i = 0; i < Expected.Materials.size(); ++i) {
      std::string Written = Expected.Materials[i];
      std::replace(Written.begin(), Written.end(), ' ', '_');
      Sorted.emplace_back(Written, Expected.Pictures[i]);
    }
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

// A picture as a key that compares its size and pixels.
std::string PictureKey(const QImage& Image) {
  const QImage P = Image.convertToFormat(QImage::Format_ARGB32);
  std::string Key = std::to_string(P.width()) + "x" + std::to_string(P.height()) + ":";
  Key.append(reinterpret_cast<const char*>(P.constBits()), static_cast<size_t>(P.sizeInBytes()));
  return Key;
}

// Which face groups (mesh, group) count, and which materials (a texture that did not load
// shows a placeholder, which no save keeps).
using TGroupFilter = std::function<bool(size_t Mesh, size_t Group)>;
using TMaterialFilter = std::function<bool(const std::string& Material)>;

// The pictures the face groups show on texture layer Layer.
std::set<std::string> PicturesShown(const TDocument& Doc, int Layer,
                                    const TGroupFilter& Groups = {},
                                    const TMaterialFilter& Materials = {}) {
  std::set<std::string> Keys;
  for (size_t m = 0; m < Doc.MeshA1.size(); ++m) {
    const TMeshA& Mesh = Doc.MeshA1[m];
    if (Mesh.Textr1[static_cast<size_t>(Layer)].empty()) continue;
    for (size_t g = 0; g < Mesh.FaceG.size(); ++g) {
      if (Groups && !Groups(m, g)) continue;
      const std::string& Name = Layer == 0 ? Mesh.FaceG[g].Material : Mesh.FaceG[g].Material2;
      if (Materials && !Materials(Name)) continue;
      const TGLLibMaterial* M = Doc.GLMaterialLibrary.LibMaterialByName(Name);
      if (M && M->Texture.Enabled() && M->Texture.HasImage())
        Keys.insert(PictureKey(M->Texture.Image));
    }
  }
  return Keys;
}

// The pictures an X file names, as a reader beside it finds them.
std::set<std::string> XPictures(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  static const std::regex Name("TextureFilename \\{\\s*\"([^\"]*)\";");
  TGLMaterialLibrary Reader;
  Reader.TexturePaths = std::filesystem::path(File).parent_path().string();
  std::set<std::string> Keys;
  for (auto it = std::sregex_iterator(Text.begin(), Text.end(), Name); it != std::sregex_iterator();
       ++it) {
    TGLLibMaterial* M = Reader.Add("m" + std::to_string(Reader.Count()));
    if (Reader.LoadTexture(*M, (*it)[1].str()) && M->Texture.HasImage())
      Keys.insert(PictureKey(M->Texture.Image));
  }
  return Keys;
}

// Every format the program writes. The native file keeps both texture layers; MD2 keeps the
// skin of the mesh and face group it exports; MD3 the surfaces of the collection it exports.
struct TExportFormat {
  const char* Ext;
  bool SecondLayer = false;
};
const std::vector<TExportFormat>& ExportFormats() {
  static const std::vector<TExportFormat> Formats = {{".vxm", true}, {".3ds"}, {".obj"}, {".smd"},
                                                     {".md2"},       {".md3"}, {".x"}};
  return Formats;
}

// The face groups whose pictures a file of the format keeps, of the model Doc saved headless.
TGroupFilter GroupsKept(const TDocument& Doc, const std::string& Ext) {
  if (Ext == ".md2") return [](size_t Mesh, size_t Group) { return Mesh == 0 && Group == 0; };
  if (Ext == ".md3") {
    const std::string Col = Doc.MorphCols.empty() ? std::string() : Doc.MorphCols[0].Name;
    return
        [&Doc, Col](size_t Mesh, size_t) { return SameTextAscii(Doc.MeshA1[Mesh].MorphName, Col); };
  }
  return {};
}

// The host of the saving run: no window, every question answered as vxminfo answers it.
struct TSavingHost : THeadlessHost {
  std::vector<std::string> Messages;
  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
};

// Saves the opened model in every format into Out, moves Out to Third and Source (the source's
// folder) out of the way, and opens each file from Third in a new run: every picture the
// source showed (Counted) that the format keeps is shown again.
void ExpectEveryExportFindsItsPictures(TDocument& Doc, TFileDispatch& Files, TSavingHost& Host,
                                       const std::string& Stem, const QDir& Out,
                                       const QString& Third, const QString& Source,
                                       const TMaterialFilter& Counted, bool FixtureOfOurOwn) {
  // The names of texture files the source holds that are no 8.3 names.
  bool LongNames = false;
  for (const TMaterialFileNameRecord& R : Files.TextureNames->Items)
    LongNames = LongNames || (!R.FileName.empty() && !IsShortTextureFileName(R.FileName));
  std::map<std::string, std::set<std::string>> Expected[2];
  std::vector<std::string> Saved;
  for (const TExportFormat& Format : ExportFormats()) {
    SCOPED_TRACE(Format.Ext);
    const std::string File = Out.filePath(QString::fromStdString(Stem + Format.Ext)).toStdString();
    Host.Messages.clear();
    const bool Ok = Files.SaveToFile(File);
    if (!Ok && std::string(Format.Ext) == ".md3" && Doc.MorphCols.empty()) {
      // MD3 holds a morph collection; a model without one is refused with a message.
      EXPECT_FALSE(QFile::exists(QString::fromStdString(File)));
      continue;
    }
    ASSERT_TRUE(Ok) << Files.LastError;
    if (std::string(Format.Ext) == ".3ds" && LongNames) {
      EXPECT_TRUE(std::any_of(Host.Messages.begin(), Host.Messages.end(), [](const auto& M) {
        return M.starts_with("Texture names must be in format 8.3 bytes.");
      }));
    }
    Expected[0][Format.Ext] = PicturesShown(Doc, 0, GroupsKept(Doc, Format.Ext), Counted);
    if (Format.SecondLayer) Expected[1][Format.Ext] = PicturesShown(Doc, 1, {}, Counted);
    Saved.push_back(Format.Ext);
  }
  // The files go on to a third folder; the source's own folder is gone.
  ASSERT_TRUE(QDir().rename(Out.path(), Third));
  ASSERT_TRUE(QDir().rename(Source, Source + "-gone"));
  for (const std::string& Ext : Saved) {
    SCOPED_TRACE(Ext);
    const std::string File = QDir(Third).filePath(QString::fromStdString(Stem + Ext)).toStdString();
    if (Ext == ".x") {
      // No reader of ours: the names it holds find the pictures beside it.
      const std::set<std::string> Found = XPictures(File);
      EXPECT_TRUE(std::includes(Found.begin(), Found.end(), Expected[0][Ext].begin(),
                                Expected[0][Ext].end()));
      continue;
    }
    TDocument Again;
    TFakeHost Quiet;
    TFileDispatch Reread(Again, Quiet);
    ASSERT_TRUE(Reread.OpenFile1(File, false, "", false)) << Reread.LastError;
    if (FixtureOfOurOwn) {
      EXPECT_TRUE(Reread.LastMissedTextures.empty());
    }
    for (int Layer : {0, 1}) {
      const std::set<std::string>& Want = Expected[Layer][Ext];
      const std::set<std::string> Got = PicturesShown(Again, Layer);
      EXPECT_TRUE(std::includes(Got.begin(), Got.end(), Want.begin(), Want.end()))
          << "layer " << Layer << ": " << Want.size() << " pictures expected, " << Got.size()
          << " shown";
    }
    if (Ext == ".3ds") {
      for (const TMaterialFileNameRecord& R : Reread.TextureNames->Items)
        EXPECT_TRUE(R.FileName.empty() || IsShortTextureFileName(R.FileName)) << R.FileName;
    }
  }
  ASSERT_TRUE(QDir().rename(Source + "-gone", Source));
}

TEST_P(TextureSaveRoundTrip, EveryExportFromAThirdFolderFindsTheSourcesPictures) {
  const TRoundTripCase& Case = GetParam();
  TDocument Doc;
  TSavingHost Host;
  TFileDispatch Files(Doc, Host);
  const std::string Model = Case.Make(Sub("from"));
  ASSERT_TRUE(Files.OpenFile1(Model, false, "", false)) << Files.LastError;
  ASSERT_TRUE(Files.LastMissedTextures.empty());
  if (Case.Edit) Case.Edit(Doc);
  if (Case.Textured) {
    ASSERT_FALSE(PicturesShown(Doc, 0).empty());
  }
  QString Source = Sub("from").path();
  if (Case.SourceGoneBeforeSave) {
    const QString Moved = QDir(Root.path()).filePath("moved");
    ASSERT_TRUE(QDir().rename(Source, Moved));
    Source = Moved;
  }
  ExpectEveryExportFindsItsPictures(Doc, Files, Host, std::filesystem::path(Model).stem().string(),
                                    Sub("export"), QDir(Root.path()).filePath("third"), Source, {},
                                    true);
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

// Real models with the pictures beside them (copied into a folder of our own, which goes away
// before the reopen) and a lightmap baked in the editor: every export, moved on to a third
// folder, shows every picture that loaded from the source and that its format keeps.
TEST(TextureSaveRealFiles, EveryExportFromAThirdFolderFindsThePicturesThatLoaded) {
  const std::string Data = TestDataDir() + "/models/";
  if (!QFile::exists(QString::fromStdString(Data))) GTEST_SKIP() << Data;
  RegisterVectorFileFormats();
  int32_t Opened = 0;
  for (const char* Format : {"3ds", "b3d", "lwo", "md2", "ms3d", "obj", "smd"}) {
    const QDir Folder(QString::fromStdString(Data + Format));
    for (const QString& Entry : Folder.entryList(QDir::Files, QDir::Name)) {
      const std::string Ext = FileExtensionLower(Entry.toStdString());
      if (Ext != "." + std::string(Format)) continue;
      SCOPED_TRACE(Entry.toStdString());
      QTemporaryDir Root;
      ASSERT_TRUE(Root.isValid());
      const QDir Top(Root.path());
      Top.mkpath("from");
      Top.mkpath("export");
      for (const QString& Side : Folder.entryList(QDir::Files))
        QFile::copy(Folder.filePath(Side), Top.filePath("from/" + Side));
      const std::string Model = Top.filePath("from/" + Entry).toStdString();
      TDocument Doc;
      TSavingHost Host;
      TFileDispatch Files(Doc, Host);
      if (!Files.OpenFile1(Model, false, "", false)) continue;
      ++Opened;
      AddLightmap(Doc);
      // The pictures that loaded: from a file that was found, or from inside the model.
      const TMatFileNames Names = *Files.TextureNames;
      const TMaterialFilter Loaded = [Names](const std::string& M) {
        return Names.GetFileName(M).empty() || !Names.GetPath(M).empty();
      };
      ExpectEveryExportFindsItsPictures(
          Doc, Files, Host, std::filesystem::path(Model).stem().string(),
          QDir(Top.filePath("export")), Top.filePath("third"), Top.filePath("from"), Loaded, false);
    }
  }
  if (Opened == 0) GTEST_SKIP() << "no real model opened in " << Data;
}

}  // namespace
