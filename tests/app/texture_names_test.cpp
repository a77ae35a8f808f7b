// Texture file names of an opened model: recorded while the file is read, kept through the
// native file and the exports, found beside the model whatever their letter case, and
// reported once when their pictures cannot be loaded.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../formats/format_test_support.h"
#include "app/file_dispatch.h"
#include "engine/binary_stream.h"
#include "formats/format_registry.h"
#include "formats/md2_file.h"
#include "morph/morph_records.h"
#include "vxminfo_run.h"

namespace {

using formattest::WriteText;

// One run of the program: a dispatch over its own document (model and material library) and name
// table.
struct TRun {
  TDocument Model;
  TGLMaterialLibrary& Library = Model.GLMaterialLibrary;
  TFakeHost Host;
  TFileDispatch Files{Model, Host};

  TRun() {
    RegisterVectorFileFormats();
    Files.SaveOptions.MakeBackup = false;
  }
  // Material name -> recorded texture file name.
  std::map<std::string, std::string> Names() const {
    std::map<std::string, std::string> out;
    for (const TMaterialFileNameRecord& r : Files.TextureNames->Items)
      out[r.MaterialName] = r.FileName;
    return out;
  }
  bool HasPicture(const std::string& Material) const {
    const TGLLibMaterial* m = Library.LibMaterialByName(Material);
    return m && m->Texture.HasImage();
  }
};

class TextureNamesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string Path(const std::string& name) const {
    return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
  }
  void Picture(const std::string& name, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(qRgb(40, 90, 160));
    ASSERT_TRUE(img.save(QString::fromStdString(Path(name)), "PNG"));
  }
  QTemporaryDir dir;
};

// An OBJ whose material file names four pictures: one present, one present under another letter
// case, one missing and one damaged.
void WriteObjModel(const std::string& obj) {
  std::string text =
      "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
      "vt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n";
  for (const char* m : {"Wood", "Stone", "Gone", "Broken"})
    text += std::string("usemtl ") + m + "\nf 1/1 2/2 3/3\nf 2/2 4/4 3/3\n";
  WriteText(obj, text);
}

const std::map<std::string, std::string> kObjNames = {
    {"Wood", "wood.png"}, {"Stone", "TEST.PNG"}, {"Gone", "gone.jpg"}, {"Broken", "broken.png"}};
// Saved beside its pictures, a model names each file by the spelling it has on disk.
const std::map<std::string, std::string> kSavedNames = {
    {"Wood", "wood.png"}, {"Stone", "test.png"}, {"Gone", "gone.jpg"}, {"Broken", "broken.png"}};

TEST_F(TextureNamesTest, ObjTexturesSurviveTheNativeFileAndAreReportedOnce) {
  WriteObjModel(Path("model.obj"));
  WriteText(Path("model.mtl"),
            "newmtl Wood\nKd 1 1 1\nmap_Kd wood.png\n"
            "newmtl Stone\nKd 1 1 1\nmap_Kd TEST.PNG\n"
            "newmtl Gone\nKd 1 1 1\nmap_Kd textures\\gone.jpg\n"
            "newmtl Broken\nKd 1 1 1\nmap_Kd broken.png\n");
  Picture("wood.png", {3, 2});
  Picture("test.png", {5, 4});
  WriteText(Path("broken.png"), "\x89PNG but not really");

  // A picture of the same name in the current folder must not shadow the model's own.
  QTemporaryDir launch;
  ASSERT_TRUE(launch.isValid());
  QImage other(7, 7, QImage::Format_RGB32);
  ASSERT_TRUE(other.save(launch.path() + "/wood.png", "PNG"));
  const QString savedCurrent = QDir::currentPath();
  QDir::setCurrent(launch.path());
  struct TRestore {
    QString Path;
    ~TRestore() { QDir::setCurrent(Path); }
  } restore{savedCurrent};

  TRun run;
  ASSERT_TRUE(run.Files.OpenFile1(Path("model.obj"), false, "", false)) << run.Files.LastError;
  EXPECT_EQ(run.Names(), kObjNames);
  ASSERT_TRUE(run.HasPicture("Wood"));
  EXPECT_EQ(run.Library.LibMaterialByName("Wood")->Texture.Image.size(), QSize(3, 2));
  ASSERT_TRUE(run.HasPicture("Stone"));
  EXPECT_EQ(run.Library.LibMaterialByName("Stone")->Texture.Image.size(), QSize(5, 4));
  // The missing and the damaged picture are replaced by the placeholder that names them.
  for (const char* Lost : {"Gone", "Broken"}) {
    ASSERT_TRUE(run.HasPicture(Lost)) << Lost;
    EXPECT_EQ(run.Library.LibMaterialByName(Lost)->Texture.Image.size(), QSize(128, 128));
  }
  EXPECT_EQ(run.Files.LastMissedTextures,
            (std::vector<std::string>{"textures/gone.jpg", "broken.png"}));
  ASSERT_EQ(run.Host.Errors.size(), 1u);
  EXPECT_NE(run.Host.Errors[0].find("gone.jpg"), std::string::npos);
  EXPECT_NE(run.Host.Errors[0].find("broken.png"), std::string::npos);

  ASSERT_TRUE(run.Files.SaveToFile(Path("saved.vxm"))) << run.Files.LastError;

  // A later run opens the native file with every name, and the pictures that exist.
  TRun later;
  ASSERT_TRUE(later.Files.OpenFile1(Path("saved.vxm"), false, "", false)) << later.Files.LastError;
  EXPECT_EQ(later.Names(), kSavedNames);
  EXPECT_TRUE(later.HasPicture("Wood"));
  EXPECT_TRUE(later.HasPicture("Stone"));
  EXPECT_EQ(std::set<std::string>(later.Files.LastMissedTextures.begin(),
                                  later.Files.LastMissedTextures.end()),
            (std::set<std::string>{"gone.jpg", "broken.png"}));
  EXPECT_EQ(later.Host.Errors.size(), 1u);

  // Opening it again in place of itself keeps the names of the materials the library reuses.
  later.Host.Errors.clear();
  ASSERT_TRUE(later.Files.OpenFile1(Path("model.obj"), false, "", false));
  EXPECT_EQ(later.Names(), kObjNames);
  ASSERT_TRUE(later.Files.OpenFile1(Path("saved.vxm"), false, "", false));
  EXPECT_EQ(later.Names(), kSavedNames);
}

// Pictures embedded in the native file are no loss when their files are gone.
TEST_F(TextureNamesTest, EmbeddedPictureOfAMissingFileIsNotReported) {
  WriteObjModel(Path("model.obj"));
  WriteText(Path("model.mtl"), "newmtl Wood\nmap_Kd wood.png\n");
  Picture("wood.png", {3, 2});
  TRun run;
  ASSERT_TRUE(run.Files.OpenFile1(Path("model.obj"), false, "", false));
  run.Files.SaveOptions.SaveTextures = true;
  ASSERT_TRUE(run.Files.SaveToFile(Path("embedded.vxm"))) << run.Files.LastError;
  ASSERT_TRUE(QFile::remove(QString::fromStdString(Path("wood.png"))));

  TRun later;
  ASSERT_TRUE(later.Files.OpenFile1(Path("embedded.vxm"), false, "", false));
  EXPECT_EQ(later.Names().at("Wood"), "wood.png");
  EXPECT_TRUE(later.HasPicture("Wood"));
  EXPECT_TRUE(later.Files.LastMissedTextures.empty());
  EXPECT_TRUE(later.Host.Errors.empty());
  EXPECT_TRUE(later.Host.Messages.empty());
}

// A one-triangle OBJ model Folder/Name.obj whose material Material shows the picture Picture, of
// one colour, beside it.
void WriteTexturedObj(const std::string& Folder, const std::string& Name,
                      const std::string& Material, const std::string& Picture, QRgb Colour) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Folder)));
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Colour);
  ASSERT_TRUE(img.save(QString::fromStdString(Folder + "/" + Picture), "PNG"));
  WriteText(Folder + "/" + Name + ".mtl", "newmtl " + Material + "\nmap_Kd " + Picture + "\n");
  WriteText(Folder + "/" + Name + ".obj",
            "mtllib " + Name +
                ".mtl\nv 0 0 0\nv 10 0 0\nv 0 10 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                "usemtl " +
                Material + "\nf 1/1 2/2 3/3\n");
}

// A one-triangle OBJ model in Folder whose material "skin" shows the picture Picture beside it.
void WriteSkinnedObj(const std::string& Folder, const std::string& Picture) {
  WriteTexturedObj(Folder, "m", "skin", Picture, qRgb(250, 120, 0));
}

bool FileHolds(const std::string& File, const std::string& Text) {
  QFile f(QString::fromStdString(File));
  return f.open(QIODevice::ReadOnly) && f.readAll().contains(QByteArray::fromStdString(Text));
}

// An export whose file holds names of its own form (8.3 names, the skin slots of Quake models)
// writes those forms and copies of the pictures under them; the model keeps the user's names,
// and every later save names the user's file.
TEST_F(TextureNamesTest, AnExportThatShortensNamesLeavesTheModelItsNames) {
  struct TCase {
    const char* Export;
    std::string Picture;
    std::string Short;
  };
  const TCase Cases[] = {
      {"m.3ds", "long_picture_name.png", "long_pic.png"},
      {"m.md2", std::string(60, 'p') + "_long_tail.png", std::string(59, 'p') + ".png"}};
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Export);
    const std::string Folder = Path(c.Export) + "_model";
    WriteSkinnedObj(Folder, c.Picture);
    TRun run;
    ASSERT_TRUE(run.Files.OpenFile1(Folder + "/m.obj", false, "", false)) << run.Files.LastError;
    ASSERT_TRUE(run.Files.SaveToFile(Folder + "/" + c.Export)) << run.Files.LastError;
    EXPECT_TRUE(FileHolds(Folder + "/" + c.Export, c.Short));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Folder + "/" + c.Short)));
    EXPECT_EQ(run.Names().at("skin"), c.Picture);

    // (The MD2 file's own form of a name too long for its skin slot is the short one again.)
    for (const std::string Later : {"b.vxm", "b.obj", "b.md2"}) {
      SCOPED_TRACE(Later);
      if (Later == "b.md2" && c.Picture.size() > kMD2SkinNameMaxLength) continue;
      ASSERT_TRUE(run.Files.SaveToFile(Folder + "/" + Later)) << run.Files.LastError;
      const std::string Names = Folder + "/" + (Later == "b.obj" ? "b.mtl" : Later);
      EXPECT_TRUE(FileHolds(Names, c.Picture));
      EXPECT_FALSE(FileHolds(Names, c.Short));
    }
  }
}

// With its texture off a material names no picture in a 3DS file, and none is copied beside it;
// an export that names the picture all the same (OBJ) copies it.
TEST_F(TextureNamesTest, AnExportCopiesOnlyThePicturesItNames) {
  struct TCase {
    const char* Export;
    bool TextureOn;
    bool Copied;
  };
  const TCase Cases[] = {{"e.3ds", false, false}, {"e.3ds", true, true}, {"e.obj", false, true}};
  int n = 0;
  for (const TCase& c : Cases) {
    SCOPED_TRACE(std::string(c.Export) + (c.TextureOn ? " on" : " off"));
    const std::string Folder = Path("case" + std::to_string(++n));
    WriteSkinnedObj(Folder, "tex.png");
    TRun run;
    ASSERT_TRUE(run.Files.OpenFile1(Folder + "/m.obj", false, "", false)) << run.Files.LastError;
    run.Library.LibMaterialByName("skin")->Texture.SetEnabled(c.TextureOn);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Folder + "/out")));
    ASSERT_TRUE(run.Files.SaveToFile(Folder + "/out/" + c.Export)) << run.Files.LastError;
    EXPECT_EQ(QFile::exists(QString::fromStdString(Folder + "/out/tex.png")), c.Copied);
    EXPECT_EQ(FileHolds(Folder + "/out/" + (std::string(c.Export) == "e.obj" ? "e.mtl" : c.Export),
                        "tex.png"),
              c.Copied);
  }
}

// The texture names in the exports, as another tool would find them.
std::set<std::string> XTextureNames(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromLatin1(f.readAll());
  std::set<std::string> out;
  static const QRegularExpression re(QStringLiteral("TextureFilename \\{\\s*\"([^\"]*)\";"));
  for (auto it = re.globalMatch(text); it.hasNext();)
    out.insert(it.next().captured(1).toStdString());
  return out;
}

std::set<std::string> FileNames(const std::map<std::string, std::string>& names) {
  std::set<std::string> out;
  for (const auto& [material, file] : names) out.insert(file);
  return out;
}

// test1.3ds names three pictures that are not beside it; the names survive every round trip.
TEST_F(TextureNamesTest, RealThreeDsKeepsItsTexturesThroughEveryFormat) {
  const std::string file = formattest::ModelsDir("3ds") + "/test1.3ds";
  if (!QFile::exists(QString::fromStdString(file))) GTEST_SKIP() << "no test data";
  const std::set<std::string> want = {"IMAGE1.JPG", "CWALL02.JPG", "IMAGE2.JPG"};

  TRun run;
  ASSERT_TRUE(run.Files.OpenFile1(file, false, "", false)) << run.Files.LastError;
  EXPECT_EQ(FileNames(run.Names()), want);
  // Opened again in its own place, the reader reuses the library's materials as they are.
  ASSERT_TRUE(run.Files.OpenFile1(file, false, "", false)) << run.Files.LastError;
  EXPECT_EQ(FileNames(run.Names()), want);

  ASSERT_TRUE(run.Files.SaveToFile(Path("test1.vxm"))) << run.Files.LastError;
  ASSERT_TRUE(run.Files.SaveToFile(Path("test1.3ds"))) << run.Files.LastError;
  ASSERT_TRUE(run.Files.SaveToFile(Path("test1.x"))) << run.Files.LastError;
  EXPECT_EQ(XTextureNames(Path("test1.x")), want);

  for (const char* saved : {"test1.vxm", "test1.3ds"}) {
    SCOPED_TRACE(saved);
    TRun later;
    ASSERT_TRUE(later.Files.OpenFile1(Path(saved), false, "", false)) << later.Files.LastError;
    EXPECT_EQ(FileNames(later.Names()), want);
  }
}

// Every reader's missing texture gets the placeholder and is named in the open's list, the
// window's and the headless tool's alike: a model with a texture file that is not there is not
// shown black without a word.
TEST_F(TextureNamesTest, EveryReadersMissingTexturesGetThePlaceholderAndAreListed) {
  // Made here: an SMD that names default.bmp, as exporters write it.
  WriteText(Path("default.smd"),
            "version 1\nnodes\n  0 \"root\" -1\nend\nskeleton\ntime 0\n  0 0 0 0 0 0 0\nend\n"
            "triangles\ndefault.bmp\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 1 0\n0 0 1 0 0 0 1 0 1\n"
            "end\n");
  struct TCase {
    std::string File;  // in the test folder, or a model of the test data copied there alone
    std::vector<std::string> Missed;
    std::string Material;  // a material that must show the placeholder
  };
  std::vector<TCase> Cases = {{"default.smd", {"default.bmp"}, "default.bmp"}};
  const std::string Models = formattest::ModelsDir("");
  const std::pair<const char*, TCase> RealFiles[] = {
      {"ms3d/jeep1.ms3d", {"jeep1.ms3d", {"jeep1.jpg"}, ""}},
      {"3ds/cube_with_diffuse_texture.3DS", {"cube_with_diffuse_texture.3DS", {"TEST.PNG"}, ""}},
  };
  for (const auto& [From, Case] : RealFiles) {
    const QString Source = QString::fromStdString(Models + "/" + From);
    if (!QFile::exists(Source)) continue;
    ASSERT_TRUE(QFile::copy(Source, QString::fromStdString(Path(Case.File))));
    Cases.push_back(Case);
  }
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File);
    TRun run;
    ASSERT_TRUE(run.Files.OpenFile1(Path(C.File), false, "", false)) << run.Files.LastError;
    EXPECT_EQ(run.Files.LastMissedTextures, C.Missed);
    ASSERT_EQ(run.Host.Errors.size(), 1u);
    for (const std::string& Name : C.Missed)
      EXPECT_NE(run.Host.Errors[0].find(Name), std::string::npos) << run.Host.Errors[0];
    // Every face group whose material names a picture shows one: the placeholder.
    int Placeholders = 0;
    for (const TMeshA& Mesh : run.Model.MeshA1)
      for (const TFaceA& Group : Mesh.FaceG) {
        const TGLLibMaterial* M = run.Library.LibMaterialByName(Group.Material);
        if (M == nullptr || !M->Texture.Enabled()) continue;
        ASSERT_TRUE(M->Texture.HasImage()) << Group.Material;
        Placeholders += M->Texture.Image.size() == QSize(128, 128);
      }
    EXPECT_GT(Placeholders, 0);
    if (!C.Material.empty()) {
      ASSERT_TRUE(run.HasPicture(C.Material));
      EXPECT_EQ(run.Library.LibMaterialByName(C.Material)->Texture.Image.size(), QSize(128, 128));
    }

    // The headless tool prints the same list.
    const TToolRun Tool = RunTool({QString::fromStdString(Path(C.File))});
    ASSERT_FALSE(Tool.Crashed);
    EXPECT_EQ(Tool.Code, 0) << Tool.Err.toStdString();
    EXPECT_TRUE(Tool.Err.contains("These textures could not be loaded:")) << Tool.Err.toStdString();
    for (const std::string& Name : C.Missed)
      EXPECT_TRUE(Tool.Err.contains(QString::fromStdString(Name))) << Tool.Err.toStdString();
  }
}

// Two meshes opened from OBJ files in Folder, each of its own material showing its own picture
// there: "Red" (red.png) in the collection "RedCol" and "Blue" (blue.png) in "BlueCol"; one bone
// with one animation "Idle" of one frame.
void OpenTwoPictureModel(TRun& Run, const std::string& Folder) {
  WriteTexturedObj(Folder, "red", "Red", "red.png", qRgb(200, 0, 0));
  WriteTexturedObj(Folder, "blue", "Blue", "blue.png", qRgb(0, 0, 200));
  ASSERT_TRUE(Run.Files.OpenFile1(Folder + "/red.obj", false, "", false)) << Run.Files.LastError;
  ASSERT_TRUE(Run.Files.OpenFile1(Folder + "/blue.obj", true, "", false)) << Run.Files.LastError;
  TModelState& M = Run.Model.Model();
  ASSERT_EQ(M.MeshA1.size(), 2u);
  const char* Cols[] = {"RedCol", "BlueCol"};
  for (size_t m = 0; m < 2; ++m) {
    M.MorphCols.push_back(NewMorphCol(Cols[m]));
    M.MeshA1[m].MorphName = Cols[m];
  }
  TSkelBone Root;
  Root.Name = "root";
  Root.Parent = -1;
  M.SkelBones = {Root};
  TSkelAnim Idle = NewSkelAnim("Idle");
  Idle.Frames = {{TAniFrame{}}};
  M.SkelAnims = {Idle};
}

// The picture names a written file holds, as our own readers find them (the X file, which has no
// reader, by its text).
std::set<std::string> NamedPictures(const std::string& File) {
  if (File.ends_with(".x")) return XTextureNames(File);
  TRun Back;
  if (!Back.Files.OpenFile1(File, false, "", false)) {
    // An SMD file of an animation alone holds no triangles, and so no material.
    EXPECT_TRUE(Back.Files.LastError.ends_with(". SMD is an animation, load model SMD first."))
        << Back.Files.LastError;
    return {};
  }
  return FileNames(Back.Names());
}

std::set<std::string> FilesIn(const std::string& Folder) {
  std::set<std::string> Out;
  for (const QString& Name : QDir(QString::fromStdString(Folder)).entryList(QDir::Files))
    Out.insert(Name.toStdString());
  return Out;
}

// An export copies beside itself exactly the pictures the file it writes names: those of the
// mesh, the collection or the animation the user chose, of the materials whose texture is on in
// a 3DS file. The model keeps its texture names.
TEST_F(TextureNamesTest, AnExportPlacesExactlyThePicturesItsFileNames) {
  struct TCase {
    std::string Export;
    // The answer to the export's one question (which mesh, collection or part); -1: none.
    int32_t Answer;
    bool BlueTextureOff;
    std::set<std::string> Pictures;
  };
  const std::set<std::string> Both = {"red.png", "blue.png"};
  const TCase Cases[] = {
      {"e.3ds", -1, true, {"red.png"}},  {"e.3ds", -1, false, Both},
      {"e.obj", -1, true, Both},         {"e.x", -1, false, Both},
      {"e.smd", 0, false, Both},         {"e.smd", 1, false, {}},
      {"e.md2", 1, false, {"blue.png"}}, {"e.md2", 0, true, {"red.png"}},
      {"e.md3", 1, false, {"blue.png"}},
  };
  int n = 0;
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Export + " answer " + std::to_string(c.Answer) +
                 (c.BlueTextureOff ? " blue off" : ""));
    const std::string Folder = Path("export" + std::to_string(++n));
    TRun run;
    OpenTwoPictureModel(run, Folder);
    if (c.BlueTextureOff) run.Library.LibMaterialByName("Blue")->Texture.SetEnabled(false);
    if (c.Answer >= 0) run.Host.Answers.push_back({true, "", c.Answer});
    const std::map<std::string, std::string> Names = run.Names();
    const std::string Out = Folder + "/out";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Out)));

    ASSERT_TRUE(run.Files.SaveToFile(Out + "/" + c.Export)) << run.Files.LastError;
    EXPECT_TRUE(run.Host.Answers.empty());
    std::set<std::string> Written = FilesIn(Out);
    EXPECT_EQ(Written.erase(c.Export), 1u);
    if (c.Export == "e.obj") {
      EXPECT_EQ(Written.erase("e.mtl"), 1u);
    }
    EXPECT_EQ(Written, c.Pictures);
    EXPECT_EQ(NamedPictures(Out + "/" + c.Export), c.Pictures);
    EXPECT_EQ(run.Names(), Names);
  }
}

// A question of an export cancelled writes nothing: no model file, no picture.
TEST_F(TextureNamesTest, ACancelledExportQuestionWritesNothing) {
  struct TCase {
    std::string Export;
    // Answered before the question cancelled.
    std::vector<int32_t> Answers;
  };
  const TCase Cases[] = {
      {"c.md2", {}}, {"c.md2", {1}}, {"c.md3", {}}, {"c.md3", {1}}, {"c.smd", {}}};
  int n = 0;
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Export + " after " + std::to_string(c.Answers.size()));
    const std::string Folder = Path("cancel" + std::to_string(++n));
    TRun run;
    OpenTwoPictureModel(run, Folder);
    // A second question follows the first: which extra data to write back.
    run.Files.Document.InfoText =
        "Additional data from md2 file=old.md2\r\n  Skin=old.pcx\r\nend\r\n"
        "Additional data from md3 file=a.md3\r\nend\r\n"
        "Additional data from md3 file=b.md3\r\nend\r\n";
    for (int32_t Answer : c.Answers) run.Host.Answers.push_back({true, "", Answer});
    const std::map<std::string, std::string> Names = run.Names();
    const std::string Out = Folder + "/out";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Out)));

    EXPECT_FALSE(run.Files.SaveToFile(Out + "/" + c.Export));
    EXPECT_EQ(run.Host.Asked.size(), c.Answers.size() + 1);
    EXPECT_TRUE(FilesIn(Out).empty());
    EXPECT_EQ(run.Names(), Names);
  }
}

// An export changes nothing of the model: the native file saved right before it and the one
// saved right after hold the same bytes.
TEST_F(TextureNamesTest, AnExportLeavesTheModelAsItWas) {
  int n = 0;
  for (const char* Export : {"e.3ds", "e.obj", "e.x", "e.smd", "e.md2", "e.md3"}) {
    SCOPED_TRACE(Export);
    const std::string Folder = Path("same" + std::to_string(++n));
    TRun run;
    OpenTwoPictureModel(run, Folder);
    const std::string Out = Folder + "/out";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Out)));
    ASSERT_TRUE(run.Files.SaveToFile(Folder + "/before.vxm")) << run.Files.LastError;
    // The second mesh or collection; the SMD file of the model.
    const std::string Ext = FileExtensionLower(Export);
    if (Ext == ".md2" || Ext == ".md3" || Ext == ".smd")
      run.Host.Answers.push_back({true, "", Ext == ".smd" ? 0 : 1});
    ASSERT_TRUE(run.Files.SaveToFile(Out + "/" + Export)) << run.Files.LastError;
    ASSERT_TRUE(run.Files.SaveToFile(Folder + "/after.vxm")) << run.Files.LastError;
    EXPECT_EQ(ReadFileBytes(Folder + "/before.vxm"), ReadFileBytes(Folder + "/after.vxm"));
  }
}

}  // namespace
