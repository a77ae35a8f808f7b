// The bytes File > Save as writes for a small model, pinned per format and save option: the
// routes that turn the model into what each writer reads may change, the files may not.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "../vxmfile/vxm_fixtures.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"
#include "model/document.h"

namespace {

using vxmfixtures::AddSkeleton;
using vxmfixtures::GridMesh;
using vxmfixtures::TVXMModel;

// FNV-1a over the file's bytes; 0 for a missing file.
uint64_t FileHash(const std::string& Path, int64_t& Size) {
  QFile F(QString::fromStdString(Path));
  Size = -1;
  if (!F.open(QIODevice::ReadOnly)) return 0;
  const QByteArray Bytes = F.readAll();
  Size = Bytes.size();
  uint64_t H = 14695981039346656037ull;
  for (const char C : Bytes) {
    H ^= static_cast<uint8_t>(C);
    H *= 1099511628211ull;
  }
  return H;
}

struct TSkeletonHost : TEditorHost {
  bool Skeleton = false;
  bool SkeletonEnabled(bool) const override { return Skeleton; }
};

// Two meshes: a skinned one in two face groups (one hidden) with lightmap coordinates and
// triangles in no, one or several smoothing groups, and a plain flat one.
void FillModel(TDocument& Doc) {
  TVXMModel M;
  AddSkeleton(M, 3);
  TMeshA Body = GridMesh("Body", {.Columns = 4,
                                  .Rows = 3,
                                  .LightMap = true,
                                  .Smoothing = true,
                                  .BonesPerVertex = 2,
                                  .BoneCount = 3,
                                  .FaceGroups = 2});
  int T = 0;
  for (TFaceA& Face : Body.FaceG)
    for (TTrigA& Trig : Face.FgTrig) {
      if (T % 5 == 0) Trig.SmoothGroups = 0b011;
      if (T % 7 == 3) Trig.SmoothGroups = 0;
      if (T % 11 == 4) Trig.SmoothGroups = 0b1101;
      ++T;
    }
  Doc.MeshA1 = {Body, GridMesh("Lid", {.Columns = 2, .Rows = 2})};
  Doc.SkelBones = M.Bones;
  Doc.SkelAnims = M.Anims;
  for (const TMeshA& Mesh : Doc.MeshA1)
    for (const TFaceA& Face : Mesh.FaceG)
      for (const std::string& Name : {Face.Material, Face.Material2})
        if (!Name.empty() && !Doc.GLMaterialLibrary.LibMaterialByName(Name))
          Doc.GLMaterialLibrary.Add(Name)->FrontProperties.Diffuse = {0.25f, 0.5f, 0.75f, 1};
}

// Points that the 3DS writer joins or keeps apart by their values: copies of one point under other
// indices, -0 beside 0, a NaN; and a group of more vertices than one 3DS object holds.
void FillSharedPointsModel(TDocument& Doc) {
  TMeshA Mesh = GridMesh("Shared", {.Columns = 3, .Rows = 2});
  const size_t First = Mesh.Points.size();
  for (size_t i = 0; i < First; ++i) Mesh.Points.push_back(Mesh.Points[i]);
  Mesh.Points[First + 1].X = -0.0f;
  Mesh.Points[First + 2].Y = std::numeric_limits<float>::quiet_NaN();
  Mesh.Textr1[0].resize(Mesh.Points.size());
  for (size_t i = 0; i < First; ++i) Mesh.Textr1[0][First + i] = Mesh.Textr1[0][i];
  TFaceA& Copy = Mesh.FaceG.emplace_back(Mesh.FaceG[0]);
  for (TTrigA& Trig : Copy.FgTrig)
    for (int C = 0; C < 3; ++C) {
      Trig.SetCorner(C, Trig.Corner(C) + static_cast<int32_t>(First));
      Trig.TexInd[0][C] = Trig.Corner(C);
    }
  // 22000 triangles of their own points.
  TFaceA& Big = Mesh.FaceG.emplace_back(Mesh.FaceG[0]);
  Big.FgTrig.clear();
  for (int T = 0; T < 22000; ++T) {
    TTrigA Trig;
    for (int C = 0; C < 3; ++C) {
      const auto P = static_cast<int32_t>(Mesh.Points.size());
      Mesh.Points.push_back({static_cast<float>(T % 700), static_cast<float>(C), 0.5f});
      Mesh.Textr1[0].push_back({0.25f * static_cast<float>(C), 0, 0});
      Trig.SetCorner(C, P);
      Trig.TexInd[0][C] = P;
    }
    Big.FgTrig.push_back(Trig);
  }
  Doc.MeshA1 = {Mesh};
  Doc.GLMaterialLibrary.Add("Mat0");
}

// A grid of more points than the writers take one by one (its lines are made in parts).
void FillBigGridModel(TDocument& Doc) {
  Doc.MeshA1 = {GridMesh("Big", {.Columns = 200, .Rows = 170, .Smoothing = true})};
  Doc.GLMaterialLibrary.Add("Mat0");
}

// A bigger grid of lightmap coordinates in three face groups, each 97th triangle in no
// smoothing group and each 89th in two, with a skeleton: the routes that take large meshes
// in ranges meet flat corners, joined groups and every list the engine mesh holds.
void FillBigMixedModel(TDocument& Doc) {
  TVXMModel M;
  AddSkeleton(M, 3);
  TMeshA Mesh = GridMesh("Mixed", {.Columns = 230,
                                   .Rows = 160,
                                   .LightMap = true,
                                   .Smoothing = true,
                                   .BonesPerVertex = 2,
                                   .BoneCount = 3,
                                   .FaceGroups = 3});
  int T = 0;
  for (TFaceA& Face : Mesh.FaceG)
    for (TTrigA& Trig : Face.FgTrig) {
      if (T % 97 == 5) Trig.SmoothGroups = 0;
      if (T % 89 == 7) Trig.SmoothGroups = 0b101;
      ++T;
    }
  Doc.MeshA1 = {Mesh, GridMesh("Lid", {.Columns = 2, .Rows = 2})};
  Doc.SkelBones = M.Bones;
  Doc.SkelAnims = M.Anims;
  for (const TMeshA& Each : Doc.MeshA1)
    for (const TFaceA& Face : Each.FaceG)
      for (const std::string& Name : {Face.Material, Face.Material2})
        if (!Name.empty() && !Doc.GLMaterialLibrary.LibMaterialByName(Name))
          Doc.GLMaterialLibrary.Add(Name);
}

// One 3DS group that runs through pieces ended by their face count (a grid, whose vertices are
// shared), by their vertex count (triangles of their own points) and by both in turn, with
// repeated and NaN points among them.
void FillBigPiecesModel(TDocument& Doc) {
  TMeshA Mesh = GridMesh("Pieces", {.Columns = 250, .Rows = 300});
  const std::vector<TTrigA> Grid = Mesh.FaceG[0].FgTrig;
  std::vector<TTrigA>& Trigs = Mesh.FaceG[0].FgTrig;
  Trigs.clear();
  const auto AddOwn = [&](int Count) {
    for (int T = 0; T < Count; ++T) {
      TTrigA Trig;
      for (int C = 0; C < 3; ++C) {
        const auto P = static_cast<int32_t>(Mesh.Points.size());
        const float Z = T % 1000 == 17 ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
        Mesh.Points.push_back({static_cast<float>(T % 911), static_cast<float>(C), Z});
        Mesh.Textr1[0].push_back({0.25f * static_cast<float>(C), 0, 0});
        Trig.SetCorner(C, P);
        Trig.TexInd[0][C] = P;
      }
      Trigs.push_back(Trig);
    }
  };
  Trigs.insert(Trigs.end(), Grid.begin(), Grid.begin() + 70000);
  AddOwn(30000);
  Trigs.insert(Trigs.end(), Grid.begin() + 20000, Grid.end());
  AddOwn(50000);
  Trigs.insert(Trigs.end(), Grid.begin(), Grid.begin() + 1000);
  Doc.MeshA1 = {Mesh};
  Doc.GLMaterialLibrary.Add("Mat0");
}

// Numbers at the edges of the number forms (-0, 1e-7, 1e7, halves at the last digit, NaN,
// infinity, huge and tiny values) in a grid of more triangles than one slice of the threaded
// text, in three face groups and an empty one, with smoothing groups in long runs (a run goes on
// across a slice's edge) and corners that name other texture points than their own (the X save
// splits those points). Finite: large finite values in place of NaN and the infinities.
void FillEdgeNumbersModel(TDocument& Doc, bool Finite) {
  TMeshA Mesh = GridMesh("Edges", {.Columns = 150, .Rows = 100, .FaceGroups = 3});
  const float Inf = Finite ? 1e30f : std::numeric_limits<float>::infinity();
  const float Values[] = {-0.0f,
                          1e-7f,
                          1e7f,
                          -1e-7f,
                          0.0078125f,
                          -0.0234375f,
                          1e20f,
                          -1e15f,
                          1e-30f,
                          std::numeric_limits<float>::denorm_min(),
                          32769.0f / 65536,
                          999999.94f,
                          Finite ? -3e38f : std::numeric_limits<float>::quiet_NaN(),
                          Inf,
                          -Inf,
                          123456.7f};
  for (size_t I = 0; I < std::size(Values); ++I) {
    TPointA& P = Mesh.Points[3 * I];
    (I % 3 == 0 ? P.X : I % 3 == 1 ? P.Y : P.Z) = Values[I];
    TTexturPoint& T = Mesh.Textr1[0][5 * I + 1];
    (I % 2 == 0 ? T.U : T.V) = Values[I];
  }
  Mesh.FaceG.insert(Mesh.FaceG.begin() + 1, TFaceA{});
  Mesh.FaceG[1].Name = "Empty";
  Mesh.FaceG[1].Material = "Mat0";
  int T = 0;
  for (TFaceA& Face : Mesh.FaceG)
    for (TTrigA& Trig : Face.FgTrig) {
      Trig.SmoothGroups = (T / 5000) % 2 == 0 ? 0b01u : 0b110u;
      if (T % 7 == 0) Trig.TexInd[0][1] = (Trig.TexInd[0][1] + 3) % 1000;
      ++T;
    }
  Doc.MeshA1 = {Mesh};
  for (const char* Name : {"Mat0", "Mat1", "Mat2"}) Doc.GLMaterialLibrary.Add(Name);
}
void FillEdgeNumbersModel(TDocument& Doc) {
  FillEdgeNumbersModel(Doc, false);
}
void FillFiniteEdgeNumbersModel(TDocument& Doc) {
  FillEdgeNumbersModel(Doc, true);
}

struct TSaveCase {
  const char* Name;
  void (*Fill)(TDocument&);
  const char* Ext;
  bool Skeleton;
  bool Flat;
  bool SaveNormals;
  // The written file's size and hash, as saved before the save routes changed.
  int64_t Size;
  uint64_t Hash;
};

TEST(FileSaveBytes, EachFormatWritesTheBytesItAlwaysWrote) {
  RegisterVectorFileFormats();
  // Flat: one normal per triangle, shared by equal ones (the native file only).
  const TSaveCase Cases[] = {
      {"native", FillModel, ".vxm", false, false, true, 2387, 13767322266203523302u},
      {"native flat", FillModel, ".vxm", false, true, true, 2099, 8649115892080651042u},
      {"native without normals", FillModel, ".vxm", false, false, false, 1787,
       1878510307016420791u},
      {"native with skeleton", FillModel, ".vxm", true, false, true, 3111, 13595643756381892440u},
      {"native with skeleton, no normals", FillModel, ".vxm", true, false, false, 2667,
       10092865934143638748u},
      {"OBJ", FillModel, ".obj", false, false, true, 5212, 12516280214617318003u},
      {"3DS", FillModel, ".3ds", false, false, true, 2116, 15195718494410347187u},
      {"X", FillModel, ".x", false, false, true, 7500, 1620684309768013760u},
      {"3DS of shared points", FillSharedPointsModel, ".3ds", false, false, true, 351489,
       18298288182029568102u},
      {"OBJ of a big grid", FillBigGridModel, ".obj", false, false, true, 9266609,
       9324858280349869586u},
      {"X of a big grid", FillBigGridModel, ".x", false, false, true, 9861890,
       7836471747292175993u},
      // Added with the saves that take large meshes in ranges, recorded before them.
      {"native of a big grid", FillBigGridModel, ".vxm", false, false, true, 3416560,
       11596570277184791523u},
      {"native flat of a big grid", FillBigGridModel, ".vxm", false, true, true, 2192536,
       14409852690788614760u},
      {"native of a big mixed grid", FillBigMixedModel, ".vxm", false, false, true, 4433637,
       6445610171603679923u},
      {"native of a big mixed grid without normals", FillBigMixedModel, ".vxm", false, false, false,
       2661633, 11951085518266301588u},
      {"native of a big mixed grid with skeleton", FillBigMixedModel, ".vxm", true, false, true,
       3922247, 11201453512603949224u},
      {"3DS of a big grid", FillBigGridModel, ".3ds", false, false, true, 1643963,
       8917835243585782024u},
      {"3DS of a big mixed grid", FillBigMixedModel, ".3ds", false, false, true, 2519248,
       4113322356518841067u},
      {"3DS of pieces of both limits", FillBigPiecesModel, ".3ds", false, false, true, 6151881,
       15806277469320041969u},
      // The text forms hold finite numbers only (TextFormatsRefuseWhatTheirReadersRefuse).
      {"OBJ of edge numbers", FillFiniteEdgeNumbersModel, ".obj", false, false, true, 2973196,
       9028367764081362055u},
      {"X of edge numbers", FillFiniteEdgeNumbersModel, ".x", false, false, true, 4154472,
       79463004432485520u},
  };
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  for (const TSaveCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDocument Doc;
    C.Fill(Doc);
    TSkeletonHost Host;
    Host.Skeleton = C.Skeleton;
    TFileDispatch Files(Doc, Host);
    Files.SaveOptions.MakeBackup = false;
    Files.SaveOptions.FlatShaded = C.Flat;
    Files.SaveOptions.SaveNormals = C.SaveNormals;
    const std::string Path = Dir.path().toStdString() + "/model" + C.Ext;
    ASSERT_TRUE(Files.SaveToFile(Path)) << Files.LastError;
    int64_t Size = 0;
    const uint64_t Hash = FileHash(Path, Size);
    EXPECT_EQ(Size, C.Size);
    EXPECT_EQ(Hash, C.Hash) << std::hex << Hash;
  }
}

// No text form writes a number its reader refuses: what a file holds opens again, and a point,
// texture coordinate or colour that is not a finite number ("INF", "NAN" to a reader) refuses
// the save with where it is, leaving the file there before as it was.
TEST(FileSaveBytes, TextFormatsRefuseWhatTheirReadersRefuse) {
  RegisterVectorFileFormats();
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const auto Path = [&](const char* Ext) { return Dir.path().toStdString() + "/model" + Ext; };
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const float Inf = std::numeric_limits<float>::infinity();
  struct TCase {
    const char* Name;
    const char* Ext;
    std::function<void(TDocument&)> Spoil;
    const char* Where;
  };
  const TCase Cases[] = {
      {"OBJ point", ".obj", [&](TDocument& D) { D.MeshA1[0].Points[7].Y = -Inf; },
       "A point of the mesh 'Edges'"},
      {"OBJ texture coordinate", ".obj", [&](TDocument& D) { D.MeshA1[0].Textr1[0][3].V = NaN; },
       "A texture coordinate of the mesh 'Edges'"},
      {"MTL colour", ".obj",
       [&](TDocument& D) { D.GLMaterialLibrary.Items(1).FrontProperties.Specular[2] = Inf; },
       "A colour of the material 'Mat1'"},
      {"X point", ".x", [&](TDocument& D) { D.MeshA1[0].Points[7].Z = NaN; },
       "A point of the mesh 'Edges'"},
      {"X texture coordinate", ".x", [&](TDocument& D) { D.MeshA1[0].Textr1[0][3].U = -Inf; },
       "A texture coordinate of the mesh 'Edges'"},
      {"X colour", ".x",
       [&](TDocument& D) { D.GLMaterialLibrary.Items(0).FrontProperties.Diffuse[0] = NaN; },
       "A colour of the material 'Mat0'"},
      {"SMD point", ".smd", [&](TDocument& D) { D.MeshA1[0].Points[7].X = Inf; },
       "A point of the mesh 'Edges'"},
      {"SMD texture coordinate", ".smd", [&](TDocument& D) { D.MeshA1[0].Textr1[0][3].V = NaN; },
       "A texture coordinate of the mesh 'Edges'"},
  };
  for (const char* Ext : {".obj", ".x", ".smd"}) {
    SCOPED_TRACE(Ext);
    TDocument Doc;
    FillFiniteEdgeNumbersModel(Doc);
    TSkeletonHost Host;
    TFileDispatch Files(Doc, Host);
    ASSERT_TRUE(Files.SaveToFile(Path(Ext))) << Files.LastError;
    // What was written opens again (the X file has no reader here).
    if (std::string(Ext) != ".x") {
      TDocument Back;
      TFileDispatch Open(Back, Host);
      ASSERT_TRUE(Open.OpenFile1(Path(Ext), false, {}, false)) << Open.LastError;
      const auto Triangles = [](const TMeshA& Mesh) {
        size_t N = 0;
        for (const TFaceA& Face : Mesh.FaceG) N += Face.FgTrig.size();
        return N;
      };
      ASSERT_EQ(Back.MeshA1.size(), 1u);
      EXPECT_EQ(Triangles(Back.MeshA1[0]), Triangles(Doc.MeshA1[0]));
    }
  }
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDocument Doc;
    FillFiniteEdgeNumbersModel(Doc);
    C.Spoil(Doc);
    TSkeletonHost Host;
    TFileDispatch Files(Doc, Host);
    int64_t OldSize = 0;
    const uint64_t OldHash = FileHash(Path(C.Ext), OldSize);
    EXPECT_FALSE(Files.SaveToFile(Path(C.Ext)));
    EXPECT_EQ(Files.LastError, std::string("Error! The file 'model") + C.Ext + "' was not saved. " +
                                   C.Where + " is not a finite number: the file cannot hold it.");
    int64_t Size = 0;
    EXPECT_EQ(FileHash(Path(C.Ext), Size), OldHash);
    EXPECT_EQ(Size, OldSize);
  }
  // The model of every edge number, infinities and NaN among them, is refused alike.
  TDocument Doc;
  FillEdgeNumbersModel(Doc);
  TSkeletonHost Host;
  TFileDispatch Files(Doc, Host);
  EXPECT_FALSE(Files.SaveToFile(Path(".obj")));
  EXPECT_EQ(Files.LastError,
            "Error! The file 'model.obj' was not saved. A point of the mesh 'Edges' is not a "
            "finite number: the file cannot hold it.");
}

}  // namespace
