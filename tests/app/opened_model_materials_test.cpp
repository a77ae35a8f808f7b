// The materials of a model opened after another: the model opened in place of the current one
// shows and keeps its own file's materials, also where the replaced model had materials of the
// same names; materials the user loaded from a material library file are used as they are; a
// model added to the current one keeps one material per name.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../file_dispatch_fixture.h"
#include "../formats/formats2_test_files.h"
#include "../formats/game_model_test_files.h"
#include "../formats/tds_test_files.h"
#include "engine/material_library.h"
#include "formats/fourds_file.h"
#include "model/material_states.h"
#include "vxmfile/material_library_file.h"

namespace {

// How a model's two materials, "Default" and "Shared", look: a picture of one colour (where the
// format reads pictures) or that colour alone; Glass: half transparent; Unlit: without lighting.
struct TLook {
  QRgb Colour = qRgb(255, 0, 0);
  bool Picture = true;
  bool Glass = false;
  bool Unlit = false;
};

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kGreen = qRgb(0, 255, 0);

float Channel(int Value) {
  return static_cast<float>(Value) / 255.0f;
}

void WriteText(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()),
             static_cast<std::streamsize>(Bytes.size()));
}

QImage Plain(QRgb Colour) {
  QImage Image(8, 8, QImage::Format_RGB32);
  Image.fill(Colour);
  return Image;
}

void WritePicture(const std::string& Path, QRgb Colour) {
  ASSERT_TRUE(Plain(Colour).save(QString::fromStdString(Path)));
}

// A quad of two triangles, the first drawn with "Default", the second with "Shared".
std::string WriteObj(const std::string& Folder, const TLook& Look) {
  std::string Mtl;
  for (const char* Name : {"Default", "Shared"}) {
    Mtl += std::string("newmtl ") + Name + "\nKd " + std::to_string(Channel(qRed(Look.Colour))) +
           " " + std::to_string(Channel(qGreen(Look.Colour))) + " " +
           std::to_string(Channel(qBlue(Look.Colour))) + "\n";
    if (Look.Glass) Mtl += "d 0.5\n";
    if (Look.Unlit) Mtl += "illum 0\n";
    if (Look.Picture) Mtl += "map_Kd pic.png\n";
  }
  if (Look.Picture) WritePicture(Folder + "/pic.png", Look.Colour);
  WriteText(Folder + "/model.mtl", Mtl);
  WriteText(Folder + "/model.obj",
            "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
            "usemtl Default\nf 1/1 2/2 3/3\nusemtl Shared\nf 1/1 3/3 4/4\n");
  return Folder + "/model.obj";
}

// The same model saved by the program as its native file (the picture stays beside it).
std::string WriteNative(const std::string& Folder, const TLook& Look) {
  const std::string Obj = WriteObj(Folder, Look);
  TDocument Doc;
  TFileDispatch Files(Doc);
  Files.SaveOptions.MakeBackup = false;
  EXPECT_TRUE(Files.OpenFile1(Obj, false, "", false)) << Files.LastError;
  EXPECT_TRUE(Files.SaveToFile(Folder + "/model.vxm")) << Files.LastError;
  return Folder + "/model.vxm";
}

std::string Write3ds(const std::string& Folder, const TLook& Look) {
  std::vector<tdsfiles::TMatSpec> Materials;
  for (const char* Name : {"Default", "Shared"}) {
    tdsfiles::TMatSpec M;
    M.Name = Name;
    M.Diffuse = {Channel(qRed(Look.Colour)), Channel(qGreen(Look.Colour)),
                 Channel(qBlue(Look.Colour))};
    M.Transparency = Look.Glass ? 0.5f : 0.0f;
    if (Look.Picture) M.Texture = "pic.png";
    Materials.push_back(M);
  }
  tdsfiles::TObjSpec Quad;
  Quad.Name = "Quad";
  Quad.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  Quad.TexVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Quad.Faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};
  Quad.Groups = {{"Default", {0}}, {"Shared", {1}}};
  if (Look.Picture) WritePicture(Folder + "/pic.png", Look.Colour);
  WriteBytes(Folder + "/model.3ds", tdsfiles::Make3ds(Materials, {Quad}));
  return Folder + "/model.3ds";
}

// LightWave surfaces carry colours only (the reader applies no image maps).
std::string WriteLwo(const std::string& Folder, const TLook& Look) {
  using namespace formats2files;
  std::vector<TLwoSurface> Surfaces;
  for (const char* Name : {"Default", "Shared"}) {
    TLwoSurface S{Name};
    S.Params = {{"COLR", BE().Vec(Channel(qRed(Look.Colour)), Channel(qGreen(Look.Colour)),
                                  Channel(qBlue(Look.Colour)))},
                {"DIFF", BE().F4(1)}};
    if (Look.Glass) S.Params.push_back({"TRAN", BE().F4(0.5f)});
    Surfaces.push_back(S);
  }
  TLwoLayer Layer{"Layer"};
  Layer.Points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  Layer.Polygons = {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}};
  WriteBytes(Folder + "/model.lwo", MakeLwo({"Default", "Shared"}, Surfaces, {Layer}));
  return Folder + "/model.lwo";
}

// VRML materials carry colours only; their DEF names are read in lower case.
std::string WriteWrl(const std::string& Folder, const TLook& Look) {
  const std::string Colour = std::to_string(Channel(qRed(Look.Colour))) + " " +
                             std::to_string(Channel(qGreen(Look.Colour))) + " " +
                             std::to_string(Channel(qBlue(Look.Colour)));
  std::string Text = "#VRML V1.0 ascii\n";
  for (const char* Part : {"Default|0, 1, 2, -1", "Shared|0, 2, 3, -1"}) {
    const std::string P = Part;
    const size_t Bar = P.find('|');
    Text += "Separator {\nDEF " + P.substr(0, Bar) + " Material { diffuseColor " + Colour +
            (Look.Glass ? " transparency 0.5" : "") +
            " }\nCoordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
            "IndexedFaceSet { coordIndex [ " +
            P.substr(Bar + 1) + " ] }\n}\n";
  }
  WriteText(Folder + "/model.wrl", Text);
  return Folder + "/model.wrl";
}

// 4DS materials are named after their texture files (DEFAULT.BMP, SHARED.BMP).
constexpr uint32_t k4dsFlags = 0x01800400;
std::string FourDsName(const char* Texture, int32_t Material) {
  return A4DSMaterialName(Texture, Material, k4dsFlags, 0);
}

std::string Write4ds(const std::string& Folder, const TLook& Look) {
  using namespace gamefiles;
  std::vector<T4dsMaterial> Materials;
  for (const char* Texture : {"DEFAULT.BMP", "SHARED.BMP"}) {
    T4dsMaterial M;
    M.Flags = k4dsFlags;
    M.Names = {Texture};
    M.Diffuse = {Channel(qRed(Look.Colour)), Channel(qGreen(Look.Colour)),
                 Channel(qBlue(Look.Colour))};
    M.Opacity = Look.Glass ? 0.5f : 1.0f;
    Materials.push_back(M);
    WritePicture(Folder + "/" + Texture, Look.Colour);
  }
  T4dsLod Lod = FourDsTriangleLod(1);
  Lod.Groups.push_back({{{0, 2, 1}}, 2});
  WriteBytes(Folder + "/model.4ds", MakeFourDs(Materials, {FourDsVisual({}, 0, {Lod})}));
  return Folder + "/model.4ds";
}

using TWriter = std::function<std::string(const std::string& Folder, const TLook& Look)>;

// What a user sees of a material and what a save of it writes: its settings, its picture, and
// the texture file name recorded for it.
struct TShown {
  bool Found = false;
  TGLLibMaterial Material;
  QImage Picture;
  std::string TextureFile;
};

TShown Shown(const TDocument& Doc, const TFileDispatch& Files, const std::string& Name) {
  TShown S;
  const TGLLibMaterial* M = Doc.GLMaterialLibrary.LibMaterialByName(Name);
  if (!M) return S;
  S.Found = true;
  S.Material = *M;
  if (M->Texture.HasImage()) S.Picture = M->Texture.Image.convertToFormat(QImage::Format_RGB32);
  S.TextureFile = Files.TextureNames->GetFileName(Name);
  return S;
}

void ExpectSameShown(const TShown& Got, const TShown& Want, const std::string& Name) {
  SCOPED_TRACE(Name);
  ASSERT_TRUE(Got.Found);
  ASSERT_TRUE(Want.Found);
  EXPECT_TRUE(SameMaterialSettings(Got.Material, Want.Material));
  EXPECT_EQ(Got.Picture.isNull(), Want.Picture.isNull());
  EXPECT_TRUE(Got.Picture == Want.Picture);
  EXPECT_EQ(Got.TextureFile, Want.TextureFile);
}

int32_t CountNamed(const TGLMaterialLibrary& Library, const std::string& Name) {
  int32_t N = 0;
  for (const auto& M : Library.Materials()) N += M->Name == Name;
  return N;
}

struct TCase {
  const char* Title;
  TWriter First;
  TLook FirstLook;
  TWriter Second;
  TLook SecondLook;
  // The names the two files give "Default" and "Shared".
  std::string DefaultName;
  std::string SharedName;
  // A native file among the two: it puts its own picture and settings on a material of its
  // name, also on one loaded from a material library file.
  bool Native = false;
};

std::vector<TCase> Cases() {
  const TLook Red{kRed};
  const TLook Blue{kBlue};
  const TLook RedGlass{kRed, false, true};
  const TLook BlueColour{kBlue, false};
  return {
      {"OBJ after OBJ", WriteObj, Red, WriteObj, Blue, "Default", "Shared"},
      {"OBJ after an OBJ of half transparent materials", WriteObj, TLook{kRed, true, true},
       WriteObj, Blue, "Default", "Shared"},
      {"LWO after LWO", WriteLwo, RedGlass, WriteLwo, BlueColour, "Default", "Shared"},
      {"3DS after 3DS", Write3ds, Red, Write3ds, Blue, "Default", "Shared"},
      {"VRML after VRML", WriteWrl, RedGlass, WriteWrl, BlueColour, "default", "shared"},
      {"4DS after 4DS", Write4ds, Red, Write4ds, Blue, FourDsName("DEFAULT.BMP", 0),
       FourDsName("SHARED.BMP", 1)},
      // The native file sets the picture, the colours and the texture settings of a material
      // of its name; a material without a picture, and what the file does not keep, were the
      // replaced model's.
      {"native file without pictures after a native file", WriteNative, Red, WriteNative,
       BlueColour, "Default", "Shared", true},
      {"native file after an OBJ of unlit materials", WriteObj, TLook{kRed, true, false, true},
       WriteNative, Blue, "Default", "Shared", true},
      {"OBJ after a native file", WriteNative, Red, WriteObj, Blue, "Default", "Shared", true},
  };
}

// The two models of a case, and the second as it opens alone.
struct TModels {
  std::string First;
  std::string Second;
  TDocument AloneDoc;
  TFileDispatch Alone{AloneDoc};
};

class OpenedModelMaterials : public TFileDispatchTest {
 protected:
  // A fresh folder under the test's own for one model.
  std::string Folder(const std::string& Name) const {
    EXPECT_TRUE(QDir(dir.path()).mkpath(QString::fromStdString(Name)));
    return QDir(dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  }
  // Writes the case's models into folders of their own (Tag tells the case) and opens the
  // second alone.
  void WriteModels(const TCase& C, const std::string& Tag, TModels& M) const {
    M.First = C.First(Folder(Tag + "a"), C.FirstLook);
    M.Second = C.Second(Folder(Tag + "b"), C.SecondLook);
    ASSERT_TRUE(M.Alone.OpenFile1(M.Second, false, "", false)) << M.Alone.LastError;
  }
};

}  // namespace

// Each model opened in place of another shows what it shows opened alone, also where both name
// a material alike; a model then added to it takes the materials of those names as they are.
TEST_F(OpenedModelMaterials, AModelOpenedAfterAnotherShowsItsOwnMaterials) {
  int32_t N = 0;
  for (const TCase& C : Cases()) {
    SCOPED_TRACE(C.Title);
    const std::string Tag = std::to_string(N++);
    TModels M;
    ASSERT_NO_FATAL_FAILURE(WriteModels(C, Tag, M));
    const std::string& First = M.First;
    const std::string& Second = M.Second;

    TDocument Doc;
    TFileDispatch Files(Doc);
    ASSERT_TRUE(Files.OpenFile1(First, false, "", false)) << Files.LastError;
    ASSERT_TRUE(Files.OpenFile1(Second, false, "", false)) << Files.LastError;
    for (const std::string& Name : {C.DefaultName, C.SharedName})
      ExpectSameShown(Shown(Doc, Files, Name), Shown(M.AloneDoc, M.Alone, Name), Name);
    if (C.SecondLook.Picture) {
      const TShown Default = Shown(Doc, Files, C.DefaultName);
      ASSERT_FALSE(Default.Picture.isNull());
      EXPECT_EQ(Default.Picture.pixel(4, 4), kBlue);
    }

    // Added, the first model's meshes take the materials of those names: one each.
    ASSERT_TRUE(Files.OpenFile1(First, true, "", false)) << Files.LastError;
    for (const std::string& Name : {C.DefaultName, C.SharedName})
      EXPECT_EQ(CountNamed(Doc.GLMaterialLibrary, Name), 1) << Name;
    for (const TMeshA& Mesh : Doc.MeshA1)
      for (const TFaceA& Face : Mesh.FaceG)
        EXPECT_TRUE(Face.Material == C.DefaultName || Face.Material == C.SharedName)
            << Face.Material;
  }
}

// A material the user loaded from a material library file is no model's: the models opened one
// after the other both use it as the library has it, and show their own for the others.
TEST_F(OpenedModelMaterials, AMaterialLoadedFromALibraryFileStaysForTheNextModel) {
  int32_t N = 0;
  for (const TCase& C : Cases()) {
    if (C.Native) continue;
    SCOPED_TRACE(C.Title);
    const std::string Tag = std::to_string(N++);
    TModels M;
    ASSERT_NO_FATAL_FAILURE(WriteModels(C, Tag, M));
    const std::string& First = M.First;
    const std::string& Second = M.Second;

    TGLMaterialLibrary Made;
    Made.AddTextureMaterial(C.SharedName, Plain(kGreen));
    const std::string LibraryFile = Folder(Tag + "lib") + "/shared.mlb";
    SaveMaterialLibraryFile(LibraryFile, Made, {});

    // The library loaded before the first model, or while it is open (its material then shows
    // on the model, which counts as changed: the second open lets that change go).
    for (const bool LoadedFirst : {true, false}) {
      SCOPED_TRACE(LoadedFirst ? "library loaded first" : "library loaded on the first model");
      TDocument Doc;
      TFileDispatch Files(Doc);
      if (LoadedFirst) LoadMaterialLibraryFile(LibraryFile, Doc.GLMaterialLibrary);
      ASSERT_TRUE(Files.OpenFile1(First, false, "", false)) << Files.LastError;
      if (!LoadedFirst) {
        LoadMaterialLibraryFile(LibraryFile, Doc.GLMaterialLibrary);
        ASSERT_TRUE(Doc.IsModified());
      }
      ASSERT_TRUE(Files.OpenFile1(Second, false, "", false)) << Files.LastError;
      ExpectSameShown(Shown(Doc, Files, C.DefaultName), Shown(M.AloneDoc, M.Alone, C.DefaultName),
                      C.DefaultName);
      const TShown Shared = Shown(Doc, Files, C.SharedName);
      ASSERT_TRUE(Shared.Found);
      ASSERT_FALSE(Shared.Picture.isNull());
      EXPECT_EQ(Shared.Picture.pixel(4, 4), kGreen);
      EXPECT_EQ(CountNamed(Doc.GLMaterialLibrary, C.SharedName), 1);
      EXPECT_TRUE(Doc.GLMaterialLibrary.LibMaterialByName(C.SharedName)->FromLibraryFile);
    }
  }
}
