#include "formats/obj_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <set>

#include "common/engine_mesh_conversion.h"
#include "common/model_save.h"
#include "engine/binary_stream.h"
#include "format_test_support.h"
#include "formats/format_registry.h"
#include "texture/material_file_names.h"
#include "vxmfile/engine_to_model.h"

using namespace formattest;

namespace {

// One mesh: a quad of two triangles in face group "a" and one triangle in "b", texture points
// numbered apart from the points, three kinds of smoothing bits.
TMeshA QuadMesh() {
  TMeshA m;
  m.Name = "Quad";
  m.Visible = true;
  for (const auto& p : {TAffineVector{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.1f}}) {
    TPointA point;
    point.SetPosition(p);
    m.Points.push_back(point);
  }
  for (float u : {0.75f, 0.5f, 0.25f, 0.125f, 0.0625f}) m.Textr1[0].push_back({u, 1 - u, 0});
  const auto trig = [](int32_t a, int32_t b, int32_t c, std::array<int32_t, 3> t, uint32_t bits) {
    TTrigA r;
    r.P0 = a, r.P1 = b, r.P2 = c;
    for (int k = 0; k < 3; ++k) r.TexInd[0][k] = t[static_cast<size_t>(k)];
    r.SmoothGroups = bits;
    return r;
  };
  m.FaceG.resize(2);
  m.FaceG[0].Name = "Group0";
  m.FaceG[0].Material = "a";
  m.FaceG[0].FgTrig = {trig(0, 1, 2, {4, 3, 2}, 1), trig(0, 2, 3, {4, 2, 0}, 0x80000005u)};
  m.FaceG[1].Name = "Group1";
  m.FaceG[1].Material = "b";
  m.FaceG[1].FgTrig = {trig(1, 2, 3, {1, 1, 1}, 0)};
  return m;
}

// An export as the save of the OBJ file does it, with BeforeRename called right before each file
// takes its name: the material file the OBJ file names is replaced while it is as it was when the
// export began.
bool ExportWithSteps(const std::string& Obj, const std::string& Mtl, const TMeshAs& Model,
                     TGLMaterialLibrary& Library, const TObjTextureFileNameEvent& Pictures,
                     const std::function<void()>& BeforeRename,
                     TObjSaveContext* Context = nullptr, TWrittenFiles* Record = nullptr) {
  struct TStepHost : TSaveWaitingFor {
    std::function<void()> BeforeRename;
    TStepHost() : TSaveWaitingFor(20) {}
    void SaveStep(TSaveStep Step) override {
      if (Step == TSaveStep::Place || Step == TSaveStep::Commit || Step == TSaveStep::Exchange)
        BeforeRename();
    }
  } Host;
  Host.BeforeRename = BeforeRename;
  TWrittenFiles OwnRecord;
  TModelSave::TOptions Options;
  Options.Host = &Host;
  TModelSave Save(Record ? *Record : OwnRecord, Obj, Options);
  TObjSaveContext Own;
  TObjSaveContext& C = Context ? *Context : Own;
  C.Save = &Save;
  const std::string MtlFile = ObjMaterialFileName(Mtl);
  for (const std::string& Named : ObjNamedMaterialFiles(Obj))
    if (Named == MtlFile && FileStampOf(MtlFile).Size >= 0) C.MtlSeen = FileStampOf(MtlFile);
  const bool Done = ExportModelObjMtl(Obj, Mtl, Model, &Library, Pictures, &C);
  Save.Complete();
  return Done;
}

class ObjExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Obj = Dir.path().toStdString() + "/out.obj";
    Mtl = Dir.path().toStdString() + "/out.mlb";
    TGLLibMaterial* a = Library.Add("a");
    a->FrontProperties.Diffuse = {0.25f, 0.5f, 0.75f, 0.5f};
    // Drawn half transparent; an opaque material is written with d 1 whatever its alpha.
    a->BlendingMode = bmTransparency;
    a->FrontProperties.SetShininess(64);
    TGLLibMaterial* b = Library.Add("b");
    b->FrontProperties.Specular = {1, 1, 1, 1};
    b->FrontProperties.SetShininess(37);
    Model = {QuadMesh()};
  }
  QTemporaryDir Dir;
  std::string Obj, Mtl;
  TGLMaterialLibrary Library;
  TMeshAs Model;
};

TEST_F(ObjExportTest, WritesMaterialLinesTextureNumbersAndBlocks) {
  ASSERT_TRUE(ExportModelObjMtl(Obj, Mtl, Model, &Library, [](const std::string& name) {
    return name == "a" ? std::string("wood.bmp") : std::string("tex\\b.bmp");
  }));
  const std::string obj = ReadText(Obj);
  EXPECT_EQ(obj.rfind("# OBJ-File exported by Vexmo 3D\r\n# ", 0), 0u);
  EXPECT_NE(obj.find("\r\n\r\nmtllib out.mlb\r\n\r\n# 4 Vertices"), std::string::npos);
  // Texture numbers are the triangles' own texture indices.
  EXPECT_NE(obj.find("g Mesh1-Group1\r\nusemtl a\r\n# 2 Faces\r\ns 1\r\nf 1/5 2/4 3/3\r\n"
                     "s 2147483685\r\nf 1/5 3/3 4/1\r\n"),
            std::string::npos);
  EXPECT_NE(obj.find("g Mesh1-Group2\r\nusemtl b\r\n# 1 Faces\r\ns off\r\nf 2/2 3/2 4/2\r\n"),
            std::string::npos);
  const std::string mtl = ReadText(Mtl);
  // The last group's material comes first.
  EXPECT_LT(mtl.find("newmtl b"), mtl.find("newmtl a"));
  EXPECT_NE(
      mtl.find("newmtl a\r\nKa 0.200000 0.200000 0.200000\r\nKd 0.250000 0.500000 0.750000\r\n"
               "Ks 0.000000 0.000000 0.000000\r\nd 0.500000\r\nillum 2\r\nNs 0.500000\r\n"
               "map_Kd wood.bmp\r\n"),
      std::string::npos);
  EXPECT_NE(mtl.find("map_Kd tex/b.bmp\r\n"), std::string::npos);
}

TEST_F(ObjExportTest, AGroupWithoutLibraryMaterialGetsNoMaterialLine) {
  Model[0].FaceG[0].Material = "missing";
  Model[0].FaceG.push_back(Model[0].FaceG[1]);  // "b" twice: one block
  ASSERT_TRUE(ExportModelObjMtl(Obj, Mtl, Model, &Library, {}));
  const std::string obj = ReadText(Obj);
  EXPECT_EQ(obj.find("usemtl missing"), std::string::npos);
  EXPECT_NE(obj.find("g Mesh1-Group3\r\nusemtl b\r\n"), std::string::npos);
  const std::string mtl = ReadText(Mtl);
  size_t blocks = 0;
  for (size_t at = mtl.find("newmtl b"); at != std::string::npos; at = mtl.find("newmtl b", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 1u);
}

// Export and open again, as the open command does: geometry, texture coordinates, face groups,
// smoothing groups and materials come back.
TEST_F(ObjExportTest, RoundTripKeepsTheModel) {
  ASSERT_TRUE(ExportModelObjMtl(Obj, Mtl, Model, &Library, {}));
  // The material file goes by the name the OBJ file names; a second library reads it.
  THolder h;
  const TVectorFileSideData side = ReadObjText(h, ReadText(Obj), Obj);
  std::string log;
  ConvertMeshToFaceGroups(h.Mesh, true, false, true, log);
  TMeshAs back;
  TMorphCols cols;
  ActorMorphToModel(h.Mesh, back, side.SmoothGroups, false, cols);
  ASSERT_EQ(back.size(), 1u);
  const TMeshA& a = Model[0];
  const TMeshA& b = back[0];
  ASSERT_EQ(b.Points.size(), a.Points.size());
  for (size_t i = 0; i < a.Points.size(); ++i)
    EXPECT_EQ(b.Points[i].Position(), a.Points[i].Position());
  // Face groups come back ordered by material, the transparent "a" last.
  ASSERT_EQ(b.FaceG.size(), a.FaceG.size());
  for (size_t g = 0; g < a.FaceG.size(); ++g) {
    const TFaceA& fb = b.FaceG[1 - g];
    EXPECT_EQ(fb.Material, a.FaceG[g].Material);
    ASSERT_EQ(fb.FgTrig.size(), a.FaceG[g].FgTrig.size());
    for (size_t t = 0; t < a.FaceG[g].FgTrig.size(); ++t) {
      const TTrigA &x = a.FaceG[g].FgTrig[t], &y = fb.FgTrig[t];
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(y.Corner(c), x.Corner(c));
        const TTexturPoint tx = a.Textr1[0][static_cast<size_t>(x.TexInd[0][c])];
        const TTexturPoint ty = b.Textr1[0][static_cast<size_t>(y.TexInd[0][c])];
        EXPECT_EQ(float{ty.U}, float{tx.U});
        EXPECT_EQ(float{ty.V}, float{tx.V});
      }
      EXPECT_EQ(uint32_t{y.SmoothGroups}, uint32_t{x.SmoothGroups});
    }
  }
  for (const char* name : {"a", "b"}) {
    const TGLLibMaterial* m = h.Library.LibMaterialByName(name);
    ASSERT_NE(m, nullptr) << name;
    const TGLLibMaterial* o = Library.LibMaterialByName(name);
    // Colours travel as red, green and blue; the diffuse alpha as the opacity.
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(m->FrontProperties.Ambient[k], o->FrontProperties.Ambient[k]) << name;
      EXPECT_EQ(m->FrontProperties.Specular[k], o->FrontProperties.Specular[k]) << name;
    }
    EXPECT_EQ(m->FrontProperties.Diffuse, o->FrontProperties.Diffuse) << name;
    EXPECT_EQ(m->FrontProperties.Shininess(), o->FrontProperties.Shininess()) << name;
  }
}

// The texture names the model holds reach the material file and come back with the pictures
// when the export is opened again.
TEST_F(ObjExportTest, TextureNamesComeBackWithTheirPictures) {
  TMatFileNames names;
  names.Add("a", "wood.png");
  names.Add("b", "tex\\b.png");
  ASSERT_TRUE(QDir(Dir.path()).mkdir("tex"));
  ASSERT_TRUE(QImage(2, 3, QImage::Format_RGB32).save(Dir.filePath("wood.png")));
  ASSERT_TRUE(QImage(5, 1, QImage::Format_RGB32).save(Dir.filePath("tex/b.png")));
  Mtl = Dir.path().toStdString() + "/out.mtl";
  ASSERT_TRUE(ExportModelObjMtl(Obj, Mtl, Model, &Library,
                                [&](const std::string& name) { return names.GetFileName(name); }));
  const std::string mtl = ReadText(Mtl);
  EXPECT_NE(mtl.find("map_Kd wood.png\r\n"), std::string::npos);
  EXPECT_NE(mtl.find("map_Kd tex/b.png\r\n"), std::string::npos);

  RegisterVectorFileFormats();
  THolder h;
  LoadVectorFile(&h.Mesh, Obj);
  const struct {
    const char* Material;
    int Width, Height;
  } cases[] = {{"a", 2, 3}, {"b", 5, 1}};
  for (const auto& c : cases) {
    const TGLLibMaterial* m = h.Library.LibMaterialByName(c.Material);
    ASSERT_NE(m, nullptr) << c.Material;
    EXPECT_TRUE(m->Texture.Enabled()) << c.Material;
    EXPECT_EQ(m->Texture.Image.size(), QSize(c.Width, c.Height)) << c.Material;
  }
}

// Material names with blanks (3DS files name theirs "01 - Default") are written so that the
// reader, which takes a name up to its first blank, finds each group's own material and
// picture; a name so made never meets another material's.
TEST_F(ObjExportTest, MaterialNamesWithBlanksReopenWithTheirPictures) {
  struct TCase {
    const char* Material;
    const char* Written;
    QRgb Colour;
  };
  const std::vector<TCase> cases = {
      {"01 - Default", "01_-_Default_2", qRgb(10, 20, 30)},
      {"01_-_DEFAULT", "01_-_DEFAULT", qRgb(40, 50, 60)},
      {"tab\tand\x01"
       "control",
       "tab_and_control", qRgb(70, 80, 90)},
  };
  Library.Clear();
  TMatFileNames names;
  Model[0].FaceG.resize(cases.size(), Model[0].FaceG[1]);
  for (size_t i = 0; i < cases.size(); ++i) {
    Model[0].FaceG[i].Material = cases[i].Material;
    TGLLibMaterial* m = Library.Add(cases[i].Material);
    m->Texture.SetEnabled(true);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(cases[i].Colour);
    const std::string file = "t" + std::to_string(i) + ".png";
    ASSERT_TRUE(picture.save(Dir.filePath(QString::fromStdString(file))));
    names.Add(cases[i].Material, file);
  }
  ASSERT_TRUE(ExportModelObjMtl(Obj, Mtl, Model, &Library,
                                [&](const std::string& name) { return names.GetFileName(name); }));
  const std::string obj = ReadText(Obj);
  const std::string mtl = ReadText(Mtl);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    EXPECT_NE(obj.find(std::string("usemtl ") + c.Written + "\r\n"), std::string::npos);
    EXPECT_NE(mtl.find(std::string("newmtl ") + c.Written + "\r\n"), std::string::npos);
  }

  RegisterVectorFileFormats();
  THolder h;
  LoadVectorFile(&h.Mesh, Obj);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    const TGLLibMaterial* m = h.Library.LibMaterialByName(c.Written);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->Texture.Enabled());
    ASSERT_FALSE(m->Texture.Image.isNull());
    EXPECT_EQ(m->Texture.Image.pixel(1, 1), c.Colour);
  }
  // Every face group names a material of its own, as the model did.
  std::set<std::string> groupMaterials;
  for (const auto& object : h.Mesh.MeshObjects)
    for (const auto& group : object->FaceGroups) groupMaterials.insert(group->MaterialName);
  EXPECT_EQ(groupMaterials.size(), cases.size());
}

// An export over an earlier one (same OBJ and material file names, other materials) that ends
// between the renames of its files, as a killed save does, leaves a pair that opens with its
// materials: the old OBJ file finds the colours and pictures of its materials, or the new one
// those of its own. Here the save ends by a throw before the chosen rename.
TEST_F(ObjExportTest, AnExportEndedBetweenItsRenamesLeavesAPairThatOpensWithItsMaterials) {
  ASSERT_TRUE(QImage(2, 3, QImage::Format_RGB32).save(Dir.filePath("old.png")));
  ASSERT_TRUE(QImage(5, 1, QImage::Format_RGB32).save(Dir.filePath("new.png")));
  // The new model keeps the name "a" for other colours and no picture, and has "new_b" where
  // the old one had "b": the old OBJ file must not meet the new "a", nor the new one the old.
  TGLMaterialLibrary newLibrary;
  TMeshAs newModel = Model;
  newModel[0].FaceG[1].Material = "new_b";
  for (const TFaceA& face : newModel[0].FaceG) {
    TGLLibMaterial* m = newLibrary.Add(face.Material);
    m->FrontProperties.Diffuse = {0.125f, 0.375f, face.Material == "a" ? 0.5f : 0.625f, 1};
  }
  const auto oldPictures = [](const std::string& Material) {
    return Material == "a" ? std::string("old.png") : std::string();
  };
  const auto newPictures = [](const std::string& Material) {
    return Material == "new_b" ? std::string("new.png") : std::string();
  };
  const auto sideFiles = [&] {
    return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).filter("-new");
  };
  struct TKilled {};
  // The program's record of what its saves wrote, kept across every save as a data folder keeps it.
  TWrittenFiles record;
  for (int killedAt = 0;; ++killedAt) {
    SCOPED_TRACE(killedAt);
    for (const QString& name : sideFiles()) QFile::remove(Dir.filePath(name));
    ASSERT_TRUE(ExportWithSteps(Obj, Mtl, Model, Library, oldPictures, [] {}, nullptr, &record));
    int renames = 0;
    bool completed = true;
    try {
      ExportWithSteps(Obj, Mtl, newModel, newLibrary, newPictures, [&] {
        if (renames++ == killedAt) throw TKilled{};
      }, nullptr, &record);
    } catch (const TKilled&) {
      completed = false;
    }
    RegisterVectorFileFormats();
    THolder h;
    LoadVectorFile(&h.Mesh, Obj);
    const TFaceGroups& groups = h.Mesh.MeshObjects[0]->FaceGroups;
    ASSERT_EQ(groups.Count(), 2);
    bool isNew = false;
    for (int32_t g = 0; g < groups.Count(); ++g)
      isNew = isNew || groups[g]->MaterialName == "new_b";
    // The new material file comes beside the old one first, then the OBJ file naming it, the
    // material file and the OBJ file naming that.
    EXPECT_EQ(isNew, completed || killedAt >= 2);
    const TGLMaterialLibrary& source = isNew ? newLibrary : Library;
    const auto& pictures = isNew ? newPictures : oldPictures;
    for (int32_t g = 0; g < groups.Count(); ++g) {
      const std::string& name = groups[g]->MaterialName;
      SCOPED_TRACE(name);
      const TGLLibMaterial* read = h.Library.LibMaterialByName(name);
      const TGLLibMaterial* wrote = source.LibMaterialByName(name);
      ASSERT_NE(read, nullptr);
      ASSERT_NE(wrote, nullptr);
      for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(read->FrontProperties.Diffuse[k], wrote->FrontProperties.Diffuse[k]);
      EXPECT_EQ(read->Texture.Enabled(), !pictures(name).empty());
    }
    if (completed) {
      // Done: the material file holds the new materials alone, and nothing else stays.
      EXPECT_EQ(ReadText(Mtl).find("newmtl b\r\n"), std::string::npos);
      EXPECT_EQ(ReadText(Obj).find("-new"), std::string::npos);
      EXPECT_EQ(sideFiles(), QStringList());
      EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".~save-"),
                QStringList());
      break;
    }
  }
}

// The material file changes while an export over it runs (the user saved it from another
// program): it keeps the user's bytes, and the OBJ file names the new materials in the side file.
TEST_F(ObjExportTest, AMaterialFileChangedWhileTheExportRunsKeepsItsBytes) {
  ASSERT_TRUE(ExportModelObjMtl(Obj, Mtl, Model, &Library, {}));
  Library.LibMaterialByName("a")->FrontProperties.Diffuse[0] = 0.125f;
  const std::string Users = "newmtl a\nKd 0 1 0\n# the user's\n";
  int renames = 0;
  TObjSaveContext context;
  ASSERT_TRUE(ExportWithSteps(
      Obj, Mtl, Model, Library, {},
      [&] {
        // Right before the material file would be replaced.
        if (renames++ == 2) {
          std::FILE* f = std::fopen(Mtl.c_str(), "wb");
          ASSERT_NE(f, nullptr);
          std::fputs(Users.c_str(), f);
          std::fclose(f);
        }
      },
      &context));
  EXPECT_EQ(ReadText(Mtl), Users);
  EXPECT_EQ(context.MtlNamed, Dir.path().toStdString() + "/out-new.mlb");
  EXPECT_NE(ReadText(Obj).find("mtllib out-new.mlb"), std::string::npos);
  RegisterVectorFileFormats();
  THolder h;
  LoadVectorFile(&h.Mesh, Obj);
  const TGLLibMaterial* read = h.Library.LibMaterialByName("a");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FrontProperties.Diffuse[0], 0.125f);
}

// A text of several write blocks arrives whole, in order.
TEST_F(ObjExportTest, ALargeModelIsWrittenWhole) {
  TMeshA& m = Model[0];
  const int n = 120;  // 120 x 120 points, about 28,000 triangles: some megabytes of text
  m.Points.clear();
  m.Textr1[0].clear();
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      TPointA p;
      p.SetPosition({x * 0.25f, y * 0.5f, 0.001f * x * y});
      m.Points.push_back(p);
      m.Textr1[0].push_back({x / float(n), y / float(n), 0});
    }
  m.FaceG.resize(1);
  m.FaceG[0].FgTrig.clear();
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      const int a = y * n + x;
      for (const auto& t : {std::array{a, a + 1, a + n + 1}, std::array{a, a + n + 1, a + n}}) {
        TTrigA r;
        r.P0 = t[0], r.P1 = t[1], r.P2 = t[2];
        for (int k = 0; k < 3; ++k) r.TexInd[0][k] = t[static_cast<size_t>(k)];
        m.FaceG[0].FgTrig.push_back(r);
      }
    }
  ASSERT_TRUE(ExportModelObjMtl(Obj, Mtl, Model, &Library, {}));
  const std::string obj = ReadText(Obj);
  ASSERT_GT(obj.size(), 2 * TTextBlockWriter::kBlockBytes);
  EXPECT_TRUE(obj.ends_with("# 28322 Faces\r\n"));
  THolder h;
  ReadObjText(h, obj, Obj);
  const TMeshObject& o = *h.Mesh.MeshObjects[0];
  ASSERT_EQ(o.Vertices.Count(), n * n);
  for (int i = 0; i < n * n; ++i)
    ASSERT_EQ(o.Vertices[i], m.Points[static_cast<size_t>(i)].Position()) << i;
  EXPECT_EQ(h.Mesh.MeshObjects.TriangleCount(), 28322);
}

// A failed save names the file and the system's reason and leaves the file that was there.
class ObjExportFailureTest : public ObjExportTest {
 protected:
  std::string Failure(const std::string& ObjName, const std::string& MtlName) {
    try {
      ExportModelObjMtl(ObjName, MtlName, Model, &Library, {});
    } catch (const EFileError& e) {
      return e.what();
    }
    return "saved";
  }
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(ObjExportFailureTest, AMissingFolderIsNamed) {
  const std::string missing = Dir.path().toStdString() + "/missing";
  // The material file comes first: nothing is written.
  EXPECT_EQ(Failure(missing + "/out.obj", missing + "/out.mtl"),
            "Cannot create file \"" + missing + "/out.mtl\". No such file or directory");
  EXPECT_TRUE(Files().isEmpty());
  // Neither file replaces its target before both were written.
  EXPECT_EQ(Failure(missing + "/out.obj", Mtl),
            "Cannot create file \"" + missing + "/out.obj\". No such file or directory");
  EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ObjExportFailureTest, AReadOnlyFolderIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  const QString folder = Dir.filePath("ro");
  ASSERT_TRUE(QDir(Dir.path()).mkdir("ro"));
  ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  const std::string ro = folder.toStdString();
  EXPECT_EQ(Failure(ro + "/out.obj", ro + "/out.mtl"),
            "Cannot create file \"" + ro + "/out.mtl\". Permission denied");
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A full disk shows as a file size limit here: the writes fail part way.
TEST_F(ObjExportFailureTest, AFullDiskIsNamedAndTheOldFilesStay) {
  ASSERT_TRUE(ExportModelObjMtl(Obj, Mtl, Model, &Library, {}));
  const auto mtlBytes = static_cast<rlim_t>(ReadText(Mtl).size());
  ASSERT_LT(mtlBytes + 100, ReadText(Obj).size());
  WriteText(Obj, "old obj");
  WriteText(Mtl, "old mtl");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  const auto limit = [&](rlim_t bytes) {
    rlimit r = old;
    r.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
  };
  // The material file fails; then, with room for it, the OBJ file: neither replaces its target
  // before both were written.
  limit(100);
  const std::string mtlFailure = Failure(Obj, Mtl);
  limit(mtlBytes + 100);
  const std::string objFailure = Failure(Obj, Mtl);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_TRUE(mtlFailure.starts_with("Cannot write file \"" + Mtl + "\". File too large"))
      << mtlFailure;
  EXPECT_TRUE(objFailure.starts_with("Cannot write file \"" + Obj + "\". File too large"))
      << objFailure;
  EXPECT_EQ(ReadText(Obj), "old obj");
  EXPECT_EQ(ReadText(Mtl), "old mtl");
  EXPECT_EQ(Files(), (QStringList{"out.mlb", "out.obj"}));  // no temporary file stays
}

}  // namespace
