// A save replaces only files the program's own saves of the same model file wrote: the user's
// picture stays whatever its name, a numbered backup keeps the pictures it names, an OBJ export
// keeps the material files of other models, what a save ended half way left goes with the next
// save, and a native file that carries its pictures writes none beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "../fake_host.h"
#include "../saved_files.h"
#include "app/file_dispatch.h"
#include "app/texture_save_names.h"
#include "common/written_files.h"
#include "formats/format_registry.h"
#include "formats/obj_export.h"

namespace {

using savedfiles::Bytes;
using savedfiles::Gradient;
using savedfiles::Reopened;

// Answers the question whether a file that is not the save's own may be replaced, and keeps
// what the folder of that file held when it was asked.
struct TReplaceHost : TFakeHost {
  bool Answer = false;
  std::vector<std::string> Asked;
  std::string FolderWhenAsked;
  bool ConfirmReplaceFile(const std::string& File) override {
    Asked.push_back(File);
    FolderWhenAsked = QDir(QString::fromStdString(std::filesystem::path(File).parent_path()))
                          .entryList(QDir::Files | QDir::Hidden, QDir::Name)
                          .join(QLatin1Char(' '))
                          .toStdString();
    return Answer;
  }
};

class SavesReplaceOnlyTheirOwn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    RegisterVectorFileFormats();
  }
  std::string At(const std::string& Rel) const {
    const std::string Path = QDir(Root.path()).filePath(QString::fromStdString(Rel)).toStdString();
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    return Path;
  }
  // The files of the folder, hidden ones included, in name order, between blanks.
  std::string Listing(const std::string& Folder) const {
    return QDir(QString::fromStdString(At(Folder)))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name)
        .join(QLatin1Char(' '))
        .toStdString();
  }
  // The user's Folder/Stem.obj and Stem.mtl: a quad of material Material showing the picture
  // Picture (written as a gradient, in the format of its name, unless it is there already).
  void UsersModel(const std::string& Folder, const std::string& Stem, const std::string& Material,
                  const std::string& Picture) const {
    if (!std::filesystem::exists(At(Folder + "/" + Picture))) {
      ASSERT_TRUE(Gradient(8, 8).save(QString::fromStdString(At(Folder + "/" + Picture))));
    }
    std::ofstream(At(Folder + "/" + Stem + ".mtl"))
        << "newmtl " << Material << "\nKd 1 1 1\nmap_Kd " << Picture << "\n";
    std::ofstream(At(Folder + "/" + Stem + ".obj"))
        << "mtllib " << Stem << ".mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl "
        << Material << "\nf 1/1 2/2 3/3\n";
  }
  // A quad of one face group whose material Material has a picture of no file (a bake, a skin
  // read from inside a model file).
  static void QuadWithoutPictureFile(TDocument& Doc, const std::string& Material) {
    TMeshA Mesh;
    Mesh.Name = "Quad";
    Mesh.Visible = true;
    for (const auto& P : {TAffineVector{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}) {
      TPointA Point;
      Point.SetPosition(P);
      Mesh.Points.push_back(Point);
      Mesh.Textr1[0].push_back({P[0], P[1], 0});
    }
    TTrigA Trig;
    Trig.P0 = 0, Trig.P1 = 1, Trig.P2 = 2;
    for (int k = 0; k < 3; ++k) Trig.TexInd[0][k] = k;
    Mesh.FaceG.resize(1);
    Mesh.FaceG[0].Name = "Group1";
    Mesh.FaceG[0].Visible = true;
    Mesh.FaceG[0].Material = Material;
    Mesh.FaceG[0].FgTrig = {Trig};
    Doc.MeshA1 = {Mesh};
    Doc.MeshCur = Doc.FaceCur = 0;
    TGLLibMaterial* M = Doc.GLMaterialLibrary.Add(Material);
    M->FrontProperties.Diffuse = {0.25f, 0.5f, 0.75f, 1};
    M->Texture.SetEnabled(true);
    M->Texture.Image = Gradient(4, 4);
  }
  static QImage& Picture(TDocument& Doc, const std::string& Material) {
    return Doc.GLMaterialLibrary.LibMaterialByName(Material)->Texture.Image;
  }

  QTemporaryDir Root;
};

// The user's texture has the very name a save gives a painted picture (<model>_<material>), or
// one of its numbered forms: painted and saved twice into its folder, it keeps its bytes, and
// the strokes go to one file of the model's own.
TEST_F(SavesReplaceOnlyTheirOwn, AUsersPictureNamedLikeASavedOneKeepsItsBytes) {
  struct TCase {
    const char* Material;
    const char* Picture;
    const char* Written;
  };
  for (const TCase& Case :
       {TCase{"wood", "box_wood.png", "box_wood_2.png"},
        TCase{"wood", "box_wood.jpg", "box_wood.png"}, TCase{"m1", "box_m1_7.png", "box_m1.png"}}) {
    SCOPED_TRACE(Case.Picture);
    const std::string Folder =
        std::filesystem::path(Case.Picture).extension().string().substr(1) + "_" + Case.Material;
    ASSERT_NO_FATAL_FAILURE(UsersModel(Folder, "box", Case.Material, Case.Picture));
    const std::string UsersPicture = At(Folder + "/" + Case.Picture);
    const std::string UsersBytes = Bytes(UsersPicture);
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Dispatch(Doc, Host);
    Dispatch.SaveOptions.MakeBackup = false;
    ASSERT_TRUE(Dispatch.OpenFile1(At(Folder + "/box.obj"), false, "", false))
        << Dispatch.LastError;
    for (int Round = 0; Round < 2; ++Round) {
      Picture(Doc, Case.Material).setPixel(Round, 3, qRgb(255, 0, 0));
      const QImage Painted = Picture(Doc, Case.Material).convertToFormat(QImage::Format_RGB32);
      ASSERT_TRUE(Dispatch.SaveToFile(At(Folder + "/box.vxm"))) << Dispatch.LastError;
      EXPECT_EQ(Bytes(UsersPicture), UsersBytes);
      EXPECT_EQ(Reopened(At(Folder + "/box.vxm"), Case.Material), Painted);
    }
    QStringList Want{"box.mtl", "box.obj", "box.vxm", Case.Picture, Case.Written};
    Want.sort();
    EXPECT_EQ(Listing(Folder), Want.join(QLatin1Char(' ')).toStdString());
  }
}

// A save that keeps the old model file as "globe[001].vxm" keeps the picture that file names;
// the pictures only the saved file names are its own again at the next save without a backup.
TEST_F(SavesReplaceOnlyTheirOwn, ANumberedBackupKeepsThePicturesItNames) {
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Dispatch(Doc, Host);
  QuadWithoutPictureFile(Doc, "Default");
  const QImage First = Picture(Doc, "Default").copy();
  Dispatch.SaveOptions.MakeBackup = true;
  ASSERT_TRUE(Dispatch.SaveToFile(At("globe.vxm"))) << Dispatch.LastError;
  Picture(Doc, "Default").setPixel(1, 1, qRgb(255, 0, 0));
  ASSERT_TRUE(Dispatch.SaveToFile(At("globe.vxm"))) << Dispatch.LastError;
  ASSERT_TRUE(std::filesystem::exists(At("globe[001].vxm")));
  Picture(Doc, "Default").setPixel(2, 2, qRgb(0, 255, 0));
  const QImage Third = Picture(Doc, "Default").copy();
  Dispatch.SaveOptions.MakeBackup = false;
  ASSERT_TRUE(Dispatch.SaveToFile(At("globe.vxm"))) << Dispatch.LastError;

  EXPECT_EQ(Reopened(At("globe[001].vxm"), "Default"), First);
  EXPECT_EQ(Reopened(At("globe.vxm"), "Default"), Third);
  EXPECT_EQ(Listing("."), "globe.vxm globe[001].vxm globe_Default.png globe_Default_2.png");
}

// The material file an OBJ export may replace is the one the OBJ file it replaces names (or one
// its own exports wrote); another model's material file of that name is asked about before
// anything is written, and without anybody to ask the materials go to a free name.
TEST_F(SavesReplaceOnlyTheirOwn, AnObjExportReplacesOnlyTheMaterialFileOfTheObjFileItReplaces) {
  TDocument Doc;
  TReplaceHost Host;
  TFileDispatch Dispatch(Doc, Host);
  QuadWithoutPictureFile(Doc, "paint");
  // (a) The user's own material file beside the export to a new OBJ file of its name.
  std::ofstream(At("a/model.mtl")) << "newmtl usermat\nKd 0 0 1\n# the user wrote this\n";
  const std::string UsersMtl = Bytes(At("a/model.mtl"));
  // (b) The user's other model my_model.obj beside an export to "my model.obj".
  ASSERT_NO_FATAL_FAILURE(UsersModel("b", "my_model", "m1", "old.png"));
  const std::string OtherMtl = Bytes(At("b/my_model.mtl"));
  const QImage OtherShows = Reopened(At("b/my_model.obj"), "m1");
  ASSERT_FALSE(OtherShows.isNull());

  // The export reads back with its own material.
  const auto ExportShowsItsMaterial = [&](const std::string& Obj) {
    TDocument Again;
    TFakeHost Quiet;
    TFileDispatch Reread(Again, Quiet);
    ASSERT_TRUE(Reread.OpenFile1(Obj, false, "", false)) << Reread.LastError;
    const TGLLibMaterial* M = Again.GLMaterialLibrary.LibMaterialByName("paint");
    ASSERT_NE(M, nullptr) << Obj;
    EXPECT_EQ(M->FrontProperties.Diffuse[2], 0.75f);
  };
  struct TCase {
    const char* Obj;
    const char* Mtl;
    const char* Free;
  };
  for (const TCase& Case : {TCase{"a/model.obj", "a/model.mtl", "model_2.mtl"},
                            TCase{"b/my model.obj", "b/my_model.mtl", "my_model_2.mtl"}}) {
    SCOPED_TRACE(Case.Obj);
    // Saved twice: the second export replaces what the first wrote and takes no other name.
    for (int Round = 0; Round < 2; ++Round) {
      ASSERT_TRUE(Dispatch.SaveToFile(At(Case.Obj))) << Dispatch.LastError;
      EXPECT_NE(Bytes(At(Case.Obj)).find("mtllib " + std::string(Case.Free)), std::string::npos);
      ASSERT_NO_FATAL_FAILURE(ExportShowsItsMaterial(At(Case.Obj)));
    }
    EXPECT_EQ(Host.Asked, std::vector<std::string>(2, At(Case.Mtl)));
    Host.Asked.clear();
  }
  EXPECT_EQ(Bytes(At("a/model.mtl")), UsersMtl);
  EXPECT_EQ(Bytes(At("b/my_model.mtl")), OtherMtl);
  EXPECT_EQ(Reopened(At("b/my_model.obj"), "m1"), OtherShows);
  EXPECT_EQ(Listing("a"), "model.mtl model.obj model_2.mtl model_paint.png");

  // A user who allows it is asked before anything of the export is written.
  Host.Answer = true;
  std::filesystem::remove(At("a/model.obj"));
  std::filesystem::remove(At("a/model_2.mtl"));
  const std::string Before = Listing("a");
  ASSERT_TRUE(Dispatch.SaveToFile(At("a/model.obj"))) << Dispatch.LastError;
  EXPECT_EQ(Host.Asked, std::vector<std::string>{At("a/model.mtl")});
  EXPECT_EQ(Host.FolderWhenAsked, Before);
  EXPECT_NE(Bytes(At("a/model.obj")).find("mtllib model.mtl"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(ExportShowsItsMaterial(At("a/model.obj")));
}

// An OBJ export over an earlier one, or over the user's own OBJ file and its material file,
// ended between its renames (killed, the system went down): the next export of the same OBJ
// file leaves the OBJ file, its material file and its picture, and nothing else.
TEST_F(SavesReplaceOnlyTheirOwn, AnObjExportEndedBetweenItsRenamesLeavesNothingForTheNext) {
  struct TEnded {};
  for (const bool UsersPair : {false, true})
    for (int EndedAt = 0; EndedAt < 4; ++EndedAt) {
      SCOPED_TRACE(std::string(UsersPair ? "the user's pair, " : "an export, ") + "ended at " +
                   std::to_string(EndedAt));
      const std::string Folder =
          std::string(UsersPair ? "users" : "ours") + std::to_string(EndedAt);
      TDocument Doc;
      TFakeHost Host;
      TFileDispatch Dispatch(Doc, Host);
      QuadWithoutPictureFile(Doc, "paint");
      if (UsersPair) {
        std::ofstream(At(Folder + "/model.mtl")) << "newmtl paint\nKd 0 1 0\n";
        std::ofstream(At(Folder + "/model.obj"))
            << "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nusemtl paint\nf 1 2 3\n";
      } else {
        ASSERT_TRUE(Dispatch.SaveToFile(At(Folder + "/model.obj"))) << Dispatch.LastError;
        // Other colours: the material file differs, so the export goes through its side file.
        Doc.GLMaterialLibrary.LibMaterialByName("paint")->FrontProperties.Diffuse[0] = 0.5f;
      }
      // The export ends right before its EndedAt-th rename.
      struct TEndingHost : TSaveWaitingFor {
        int EndedAt = 0;
        int Renames = 0;
        TEndingHost() : TSaveWaitingFor(20) {}
        void SaveStep(TSaveStep Step) override {
          if (Step != TSaveStep::Place && Step != TSaveStep::Commit && Step != TSaveStep::Exchange)
            return;
          if (Renames++ == EndedAt) throw TEnded{};
        }
      } Ending;
      Ending.EndedAt = EndedAt;
      TModelSave::TOptions Options;
      Options.Host = &Ending;
      std::optional<TModelSave> Ended;
      Ended.emplace(*Dispatch.WrittenFiles, At(Folder + "/model.obj"), Options);
      TObjSaveContext EndedSave;
      EndedSave.Save = &*Ended;
      // The user's OBJ file names its material file: the export replaces it, as a save does.
      if (UsersPair) EndedSave.MtlSeen = FileStampOf(At(Folder + "/model.mtl"));
      EXPECT_THROW(
          ExportModelObjMtl(
              At(Folder + "/model.obj"), At(Folder + "/model.mtl"), Doc.MeshA1,
              &Doc.GLMaterialLibrary,
              [&](const std::string& Name) { return Dispatch.TextureNames->GetFileName(Name); },
              &EndedSave),
          TEnded);
      Ended.reset();
      ASSERT_TRUE(Dispatch.SaveToFile(At(Folder + "/model.obj"))) << Dispatch.LastError;
      EXPECT_EQ(Listing(Folder), "model.mtl model.obj model_paint.png");
      EXPECT_NE(Bytes(At(Folder + "/model.obj")).find("mtllib model.mtl"), std::string::npos);
    }
}

// A save ended after it wrote a picture of no file, and a new run's export of a model whose
// skin has no file: the next save of the same model file takes the picture file that was left,
// or removes it when it needs it no more, and numbers no other.
TEST_F(SavesReplaceOnlyTheirOwn, APictureASaveLeftIsTakenByTheNextSaveOfItsModel) {
  {
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Dispatch(Doc, Host);
    Dispatch.SaveOptions.MakeBackup = false;
    QuadWithoutPictureFile(Doc, "skin");
    TGLLibMaterial* Spare = Doc.GLMaterialLibrary.Add("spare");
    Spare->Texture.SetEnabled(true);
    Spare->Texture.Image = Gradient(2, 2);
    {
      TModelSave EndedSave(*Dispatch.WrittenFiles, At("ended/out.vxm"));
      TTextureSaveRequest Ended = Dispatch.TextureSaveRequest(At("ended/out.vxm"), false);
      Ended.Save = &EndedSave;
      Ended.UsedMaterials.push_back("spare");
      // Ended right after its pictures were written: they stay, the model file was not written.
      TTextureSaveNames Left = TextureNamesForSave(Ended);
      ASSERT_EQ(Listing("ended"), "out_skin.png out_spare.png");
    }

    Picture(Doc, "skin").setPixel(0, 0, qRgb(255, 0, 0));
    const QImage Painted = Picture(Doc, "skin").copy();
    ASSERT_TRUE(Dispatch.SaveToFile(At("ended/out.vxm"))) << Dispatch.LastError;
    EXPECT_EQ(Listing("ended"), "out.vxm out_skin.png");
    EXPECT_EQ(Reopened(At("ended/out.vxm"), "skin"), Painted);
  }
  // Two runs of the headless tool, each with the record of the user data folder.
  for (int Run = 0; Run < 2; ++Run) {
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Dispatch(Doc, Host);
    Dispatch.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
    QuadWithoutPictureFile(Doc, "skin");
    // The second run's picture differs: only the record tells that the file is the model's.
    if (Run == 1) Picture(Doc, "skin").setPixel(1, 1, qRgb(255, 0, 0));
    ASSERT_TRUE(Dispatch.SaveToFile(At("runs/out.obj"))) << Dispatch.LastError;
  }
  EXPECT_EQ(Listing("runs"), "out.mtl out.obj out_skin.png");
}

// A native file that carries its pictures writes and copies none beside it; a picture painted
// before such a save is named as the PNG it would have been written as, so that the file, taken
// alone to another folder and saved there without its pictures, writes the strokes as that PNG.
TEST_F(SavesReplaceOnlyTheirOwn, AnEmbeddingSaveWritesNoPictureAndItsPaintingComesBackAsPng) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("from", "crate", "wood", "wood.jpg"));
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Dispatch(Doc, Host);
  Dispatch.SaveOptions.MakeBackup = false;
  ASSERT_TRUE(Dispatch.OpenFile1(At("from/crate.obj"), false, "", false)) << Dispatch.LastError;
  Picture(Doc, "wood").setPixel(3, 3, qRgb(255, 0, 0));
  const QImage Painted = Picture(Doc, "wood").convertToFormat(QImage::Format_RGB32);
  Dispatch.SaveOptions.SaveTextures = true;
  ASSERT_TRUE(Dispatch.SaveToFile(At("other/embedded.vxm"))) << Dispatch.LastError;
  EXPECT_EQ(Listing("other"), "embedded.vxm");

  std::filesystem::rename(At("other/embedded.vxm"), At("moved/embedded.vxm"));
  TDocument Run;
  TFakeHost Quiet;
  TFileDispatch Again(Run, Quiet);
  ASSERT_TRUE(Again.OpenFile1(At("moved/embedded.vxm"), false, "", false)) << Again.LastError;
  ASSERT_TRUE(Again.SaveToFile(At("moved/plain.vxm"))) << Again.LastError;
  const std::string Name = Again.TextureNames->GetFileName("wood");
  EXPECT_EQ(Name, "embedded_wood.png");
  EXPECT_TRUE(Bytes(At("moved/" + Name)).starts_with("\x89PNG"));
  EXPECT_EQ(Reopened(At("moved/plain.vxm"), "wood"), Painted);
}

// Two saves at once into one folder, of models whose pictures are different files named
// "tex.png": the other save takes the name after this one has written its copy, right before the
// copy takes its name. The copy goes to the next free name, the saved file names that, and the
// other save's picture keeps its bytes.
TEST_F(SavesReplaceOnlyTheirOwn, ANameTakenWhileTheSaveWroteItsPictureSendsItToTheNextFreeName) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("src", "m", "m1", "tex.png"));
  const std::string Ours = Bytes(At("src/tex.png"));
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Dispatch(Doc, Host);
  Dispatch.SaveOptions.MakeBackup = false;
  std::filesystem::create_directories(At("home"));
  std::filesystem::create_directories(At("c"));
  Dispatch.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
  ASSERT_TRUE(Dispatch.OpenFile1(At("src/m.obj"), false, "", false)) << Dispatch.LastError;
  bool Taken = false;
  Host.OnSaveStep = [&](TSaveStep Step) {
    if (Step != TSaveStep::Place || Taken) return;
    std::ofstream(At("c/tex.png"), std::ios::binary) << "the other save's picture";
    Taken = true;
  };
  ASSERT_TRUE(Dispatch.SaveToFile(At("c/a.obj"))) << Dispatch.LastError;
  ASSERT_TRUE(Taken);
  EXPECT_EQ(Bytes(At("c/tex.png")), "the other save's picture");
  EXPECT_NE(Bytes(At("c/a.mtl")).find("map_Kd tex_2.png"), std::string::npos);
  EXPECT_EQ(Bytes(At("c/tex_2.png")), Ours);
  EXPECT_EQ(Listing("c"), "a.mtl a.obj tex.png tex_2.png");
}

// The user's m.obj names m.mtl, a link to a material library other models share, and links
// beside it have the names a save gives the model's picture (one leads nowhere). An export over
// m.obj keeps every link as it is (a link is the user's, whatever it names), writes its materials
// into a material file beside it, and writes nothing through any of them.
TEST_F(SavesReplaceOnlyTheirOwn, ALinkBesideTheModelIsNotWrittenThrough) {
  std::ofstream(At("lib/shared.mtl")) << "newmtl shared\nKd 0 0 1\n";
  ASSERT_TRUE(Gradient(4, 4).save(QString::fromStdString(At("lib/shared.png"))));
  const std::string SharedMtl = Bytes(At("lib/shared.mtl"));
  const std::string SharedPng = Bytes(At("lib/shared.png"));
  std::ofstream(At("out/m.obj"))
      << "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl shared\nf 1 2 3\n";
  std::filesystem::create_symlink(At("lib/shared.mtl"), At("out/m.mtl"));
  std::filesystem::create_symlink(At("lib/shared.png"), At("out/m_paint.png"));
  std::filesystem::create_symlink(At("lib/gone.png"), At("out/m_paint_2.png"));
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Dispatch(Doc, Host);
  QuadWithoutPictureFile(Doc, "paint");
  ASSERT_TRUE(Dispatch.SaveToFile(At("out/m.obj"))) << Dispatch.LastError;
  EXPECT_EQ(Bytes(At("lib/shared.mtl")), SharedMtl);
  EXPECT_EQ(Bytes(At("lib/shared.png")), SharedPng);
  EXPECT_FALSE(std::filesystem::exists(At("lib/gone.png")));
  EXPECT_TRUE(std::filesystem::is_symlink(At("out/m.mtl")));
  EXPECT_NE(Bytes(At("out/m.obj")).find("mtllib m-new.mtl"), std::string::npos);
  EXPECT_NE(Bytes(At("out/m-new.mtl")).find("newmtl paint"), std::string::npos);
  EXPECT_NE(Bytes(At("out/m-new.mtl")).find("map_Kd m_paint_3.png"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(At("out/m_paint.png")));
  EXPECT_TRUE(std::filesystem::is_symlink(At("out/m_paint_2.png")));
  EXPECT_EQ(Reopened(At("out/m.obj"), "paint"), Picture(Doc, "paint"));
}

// With numbered backups: a save of old.vxm ended right after its new picture took its name, the
// model file not yet replaced. The next complete save keeps the model file as a backup, which
// does not name that picture: the save takes it for its own, and no file is left that no model
// file names.
TEST_F(SavesReplaceOnlyTheirOwn, APictureOfASaveEndedBeforeItsModelFileIsNotKeptForTheBackup) {
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Dispatch(Doc, Host);
  Dispatch.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
  Dispatch.SaveOptions.MakeBackup = true;
  QuadWithoutPictureFile(Doc, "Default");
  const QImage First = Picture(Doc, "Default").copy();
  ASSERT_TRUE(Dispatch.SaveToFile(At("old.vxm"))) << Dispatch.LastError;
  {
    // The ended save: its picture in place, then nothing more.
    Picture(Doc, "Default").setPixel(0, 0, qRgb(255, 0, 0));
    TModelSave EndedSave(*Dispatch.WrittenFiles, At("old.vxm"), Dispatch.ModelSaveOptions(true));
    TTextureSaveRequest Request = Dispatch.TextureSaveRequest(At("old.vxm"), false);
    Request.Save = &EndedSave;
    TTextureSaveNames Ended = TextureNamesForSave(Request);
    ASSERT_EQ(Listing("."), "old.vxm old_Default.png old_Default_2.png");
  }
  Picture(Doc, "Default").setPixel(1, 1, qRgb(0, 0, 255));
  const QImage Last = Picture(Doc, "Default").copy();
  ASSERT_TRUE(Dispatch.SaveToFile(At("old.vxm"))) << Dispatch.LastError;
  EXPECT_EQ(Reopened(At("old[001].vxm"), "Default"), First);
  EXPECT_EQ(Reopened(At("old.vxm"), "Default"), Last);
  EXPECT_EQ(Listing("."), "old.vxm old[001].vxm old_Default.png old_Default_2.png");
}

// Two models whose pictures are different files of one name, tex.png. Model A is saved into a
// folder as a.<first>, then again from its own folder as b.<second> beside it (the tex.png there
// already holds its picture, so b names it as it is); then model B is saved over a.<first>. b keeps
// A's picture, and a.<first> shows B's from another name.
TEST_F(SavesReplaceOnlyTheirOwn, APictureASavedModelNamesAsItIsIsNotReplacedForAnother) {
  ASSERT_TRUE(QImage(Gradient(8, 8).mirrored(true, false))
                  .save(QString::fromStdString(At("srcB/tex.png"))));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", "m", "skin", "tex.png"));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", "m", "skin", "tex.png"));
  const QImage A = Reopened(At("srcA/m.obj"), "skin");
  const QImage B = Reopened(At("srcB/m.obj"), "skin");
  ASSERT_NE(A, B);
  const auto SaveAs = [&](const std::string& Source, const std::string& Target) {
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Dispatch(Doc, Host);
    Dispatch.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
    ASSERT_TRUE(Dispatch.OpenFile1(At(Source), false, "", false)) << Dispatch.LastError;
    ASSERT_TRUE(Dispatch.SaveToFile(At(Target))) << Dispatch.LastError;
  };
  for (const auto& [First, Second] : std::vector<std::pair<std::string, std::string>>{
           {"obj", "vxm"}, {"obj", "3ds"}, {"vxm", "obj"}, {"obj", "obj"}}) {
    SCOPED_TRACE(First + " then " + Second);
    const std::string Folder = "out_" + First + "_" + Second + "/";
    ASSERT_NO_FATAL_FAILURE(SaveAs("srcA/m.obj", Folder + "a." + First));
    ASSERT_NO_FATAL_FAILURE(SaveAs("srcA/m.obj", Folder + "b." + Second));
    ASSERT_EQ(Reopened(At(Folder + "b." + Second), "skin"), A);
    ASSERT_NO_FATAL_FAILURE(SaveAs("srcB/m.obj", Folder + "a." + First));
    EXPECT_EQ(Reopened(At(Folder + "b." + Second), "skin"), A);
    EXPECT_EQ(Reopened(At(Folder + "a." + First), "skin"), B);
  }
}

// As above, but the save of b ends right after it wrote its model file, before it is complete:
// the picture b names is still no other model's to replace.
TEST_F(SavesReplaceOnlyTheirOwn, APictureAnEndedSaveNamedAsItIsIsNotReplacedForAnother) {
  ASSERT_TRUE(QImage(Gradient(8, 8).mirrored(true, false))
                  .save(QString::fromStdString(At("srcB/tex.png"))));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", "m", "skin", "tex.png"));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", "m", "skin", "tex.png"));
  const std::string Tex = Bytes(At("srcA/tex.png"));
  const auto Dispatch = [&](TDocument& Doc, TFakeHost& Host, const std::string& Source) {
    auto Files = std::make_unique<TFileDispatch>(Doc, Host);
    Files->WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
    EXPECT_TRUE(Files->OpenFile1(At(Source), false, "", false)) << Files->LastError;
    return Files;
  };
  {
    TDocument Doc;
    TFakeHost Host;
    const auto A = Dispatch(Doc, Host, "srcA/m.obj");
    ASSERT_TRUE(A->SaveToFile(At("out/a.obj"))) << A->LastError;
    // The save of b as far as its texture names: the model file comes next.
    TModelSave Ended(*A->WrittenFiles, At("out/b.vxm"));
    TTextureSaveRequest Request = A->TextureSaveRequest(At("out/b.vxm"), false);
    Request.Save = &Ended;
    const TTextureSaveNames Names = TextureNamesForSave(Request);
    ASSERT_EQ(Names.Names.GetFileName("skin"), "tex.png");
  }
  TDocument Doc;
  TFakeHost Host;
  const auto B = Dispatch(Doc, Host, "srcB/m.obj");
  ASSERT_TRUE(B->SaveToFile(At("out/a.obj"))) << B->LastError;
  EXPECT_EQ(Bytes(At("out/tex.png")), Tex);
  EXPECT_EQ(Reopened(At("out/a.obj"), "skin"), Reopened(At("srcB/m.obj"), "skin"));
}

// A save of the user's model into a folder ended right after its copy of the picture took its
// name; the same save run again to its end names that copy as it is, and keeps it.
TEST_F(SavesReplaceOnlyTheirOwn, TheSaveAfterAnEndedOneKeepsThePictureItNames) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("src", "m", "skin", "big.png"));
  for (const std::string Ext : {"obj", "vxm", "3ds"}) {
    SCOPED_TRACE(Ext);
    const std::string Model = At("k_" + Ext + "/m." + Ext);
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Dispatch(Doc, Host);
    Dispatch.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
    ASSERT_TRUE(Dispatch.OpenFile1(At("src/m.obj"), false, "", false)) << Dispatch.LastError;
    {
      TModelSave Ended(*Dispatch.WrittenFiles, Model);
      TTextureSaveRequest Request = Dispatch.TextureSaveRequest(Model, false);
      Request.Save = &Ended;
      Request.BareNames = Request.ShortNames = Ext == "3ds";
      TTextureSaveNames Left = TextureNamesForSave(Request);
      ASSERT_EQ(Listing("k_" + Ext), "big.png");
    }
    ASSERT_TRUE(Dispatch.SaveToFile(Model)) << Dispatch.LastError;
    EXPECT_EQ(Reopened(Model, "skin"), Reopened(At("src/m.obj"), "skin"));
    EXPECT_NE(Listing("k_" + Ext).find("big.png"), std::string::npos);
  }
}

// Another save of the same model file is running (held here): a save waits for it and writes
// nothing meanwhile; once the other has ended, it keeps the model file as it was in a numbered
// backup and saves.
TEST_F(SavesReplaceOnlyTheirOwn, ASaveOfAModelFileWaitsForTheOtherSaveOfIt) {
  for (const bool WithRecord : {false, true}) {
    SCOPED_TRACE(WithRecord ? "the record of the user data folder" : "a record in memory");
    const std::string Folder = WithRecord ? "held_record" : "held_memory";
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Dispatch(Doc, Host);
    if (WithRecord) Dispatch.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
    Dispatch.SaveOptions.MakeBackup = true;
    QuadWithoutPictureFile(Doc, "skin");
    const std::string Model = At(Folder + "/m.vxm");
    ASSERT_TRUE(Dispatch.SaveToFile(Model)) << Dispatch.LastError;
    const std::string Before = Bytes(Model);
    const std::string Listed = Listing(Folder);
    Picture(Doc, "skin").setPixel(0, 0, qRgb(255, 0, 0));
    std::optional<TModelSave> Other;
    Other.emplace(*Dispatch.WrittenFiles, Model);
    auto Saved = std::async(std::launch::async, [&] { return Dispatch.SaveToFile(Model); });
    EXPECT_EQ(Saved.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    EXPECT_EQ(Listing(Folder), Listed);
    Other.reset();
    ASSERT_TRUE(Saved.get()) << Dispatch.LastError;
    EXPECT_EQ(Bytes(At(Folder + "/m[001].vxm")), Before);
    EXPECT_EQ(Reopened(Model, "skin"), Picture(Doc, "skin"));
  }
}

// The user edits a picture of the model's own while the save writes the model file (here right
// before the model file's commit): the edit stays, the new picture goes to a free name, and the
// model file, written again, names that one. What the export says of the material file's name
// comes once the save has ended.
TEST_F(SavesReplaceOnlyTheirOwn, APictureChangedWhileTheSaveRunsKeepsTheChange) {
  struct TBlankNameHost : TFakeHost {
    bool ChooseMaterialFileName(std::string& FileName) override {
      // A blank in the name: the export tells of it.
      FileName = std::filesystem::path(FileName).replace_filename("my model.mtl").string();
      return true;
    }
  };
  TDocument Doc;
  TBlankNameHost Host;
  TFileDispatch Dispatch(Doc, Host);
  QuadWithoutPictureFile(Doc, "paint");
  ASSERT_TRUE(Dispatch.SaveToFile(At("edit/m.obj"))) << Dispatch.LastError;
  ASSERT_EQ(Listing("edit"), "m.obj m_paint.png my_model.mtl");
  Picture(Doc, "paint").setPixel(0, 0, qRgb(255, 0, 0));
  const std::string Users = "the user's edit";
  bool Said = false;
  Host.OnSaveStep = [&](TSaveStep Step) {
    if (Step != TSaveStep::Commit) return;
    Said = Said || !Host.Messages.empty();
    std::ofstream(At("edit/m_paint.png"), std::ios::binary) << Users;
    Host.OnSaveStep = nullptr;
  };
  Host.Messages.clear();
  ASSERT_TRUE(Dispatch.SaveToFile(At("edit/m.obj"))) << Dispatch.LastError;
  EXPECT_FALSE(Said);
  EXPECT_FALSE(Host.Messages.empty());
  EXPECT_EQ(Bytes(At("edit/m_paint.png")), Users);
  EXPECT_NE(Bytes(At("edit/my_model.mtl")).find("map_Kd m_paint_2.png"), std::string::npos);
  EXPECT_EQ(Reopened(At("edit/m.obj"), "paint"), Picture(Doc, "paint"));
  EXPECT_EQ(Listing("edit"), "m.obj m_paint.png m_paint_2.png my_model.mtl");
}

// A target that is no file, or an OBJ file naming a material file that is none: the save is
// refused at once (or takes another name for the material file), and nothing waits on a pipe or
// reads a device.
TEST_F(SavesReplaceOnlyTheirOwn, AnObjExportOverSomethingThatIsNoFileEndsAtOnce) {
  ASSERT_EQ(::mkfifo(At("odd/pipe.obj").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(At("odd/named.mtl").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", At("odd/zero.obj"));
  std::ofstream(At("odd/named.obj")) << "mtllib named.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  struct TCase {
    const char* Target;
    bool Saves;
    const char* Said;
  };
  for (const TCase& Case : {TCase{"odd/pipe.obj", false, "It is a pipe, not a file."},
                            TCase{"odd/zero.obj", false, "It is a device, not a file."},
                            TCase{"odd/named.obj", true, ""}}) {
    SCOPED_TRACE(Case.Target);
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Dispatch(Doc, Host);
    QuadWithoutPictureFile(Doc, "paint");
    auto Saved =
        std::async(std::launch::async, [&] { return Dispatch.SaveToFile(At(Case.Target)); });
    if (Saved.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // A save waiting on a pipe: a writer that comes and goes ends its wait.
      for (const char* Pipe : {"odd/pipe.obj", "odd/named.mtl"}) {
        const int Fd = ::open(At(Pipe).c_str(), O_WRONLY | O_NONBLOCK);
        if (Fd >= 0) ::close(Fd);
      }
      ADD_FAILURE() << "the save waited";
    }
    EXPECT_EQ(Saved.get(), Case.Saves) << Dispatch.LastError;
    EXPECT_NE(Dispatch.LastError.find(Case.Said), std::string::npos) << Dispatch.LastError;
  }
  EXPECT_EQ(std::filesystem::status(At("odd/pipe.obj")).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(std::filesystem::status(At("odd/named.mtl")).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(Reopened(At("odd/named.obj"), "paint").isNull(), false);
}

// A model of more pictures than the files a process may hold open: a save holds a bounded number
// of them open at a time, whatever the number of pictures, and writes them all.
TEST_F(SavesReplaceOnlyTheirOwn, ASaveOfManyPicturesHoldsFewFilesOpen) {
  constexpr int Pictures = 300;
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Dispatch(Doc, Host);
  Dispatch.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
  QuadWithoutPictureFile(Doc, "m0");
  TMeshA& Mesh = Doc.MeshA1[0];
  for (int k = 1; k < Pictures; ++k) {
    TFaceA Group = Mesh.FaceG[0];
    Group.Name = "Group" + std::to_string(k);
    Group.Material = "m" + std::to_string(k);
    Mesh.FaceG.push_back(Group);
    TGLLibMaterial* M = Doc.GLMaterialLibrary.Add(Group.Material);
    M->Texture.SetEnabled(true);
    M->Texture.Image = Gradient(2, 2);
    M->Texture.Image.setPixel(0, 0, qRgb(k % 256, k / 256, 7));
  }
  for (const std::string Ext : {"obj", "vxm"}) {
    SCOPED_TRACE(Ext);
    const auto Open = [] {
      return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                           std::filesystem::directory_iterator());
    };
    rlimit Old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &Old), 0);
    rlimit Limit = Old;
    Limit.rlim_cur = static_cast<rlim_t>(Open() + 100);
    ASSERT_LT(Limit.rlim_cur, static_cast<rlim_t>(Pictures));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &Limit), 0);
    const bool Saved = Dispatch.SaveToFile(At("many_" + Ext + "/m." + Ext));
    ::setrlimit(RLIMIT_NOFILE, &Old);
    ASSERT_TRUE(Saved) << Dispatch.LastError;
    const std::string Listed = Listing("many_" + Ext);
    EXPECT_EQ(std::count(Listed.begin(), Listed.end(), ' ') + 1, Pictures + (Ext == "obj" ? 2 : 1));
    for (const int k : {0, Pictures / 2, Pictures - 1})
      EXPECT_EQ(Reopened(At("many_" + Ext + "/m." + Ext), "m" + std::to_string(k)),
                Picture(Doc, "m" + std::to_string(k)));
  }
}

// The export chose to replace its own material file, and the user wrote the file before the
// export came to it: the user's bytes stay, and the OBJ file names the materials in the side file.
TEST_F(SavesReplaceOnlyTheirOwn, AMaterialFileTheUserWroteAfterTheChoiceKeepsItsBytes) {
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Dispatch(Doc, Host);
  Dispatch.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
  QuadWithoutPictureFile(Doc, "paint");
  ASSERT_TRUE(Dispatch.SaveToFile(At("late/m.obj"))) << Dispatch.LastError;
  ASSERT_TRUE(Dispatch.WrittenFiles->Owned(At("late/m.mtl"), At("late/m.obj")));
  Doc.GLMaterialLibrary.LibMaterialByName("paint")->FrontProperties.Diffuse[0] = 0.5f;
  // Chosen as the export's own; then the user's editor saves it.
  const std::string Users = "newmtl paint\nKd 0 1 0\n# the user's\n";
  std::ofstream(At("late/m.mtl"), std::ios::binary) << Users;
  TModelSave Save(*Dispatch.WrittenFiles, At("late/m.obj"));
  TObjSaveContext Context;
  Context.Save = &Save;
  ASSERT_TRUE(ExportModelObjMtl(
      At("late/m.obj"), At("late/m.mtl"), Doc.MeshA1, &Doc.GLMaterialLibrary,
      [&](const std::string& Name) { return Dispatch.TextureNames->GetFileName(Name); },
      &Context));
  EXPECT_EQ(Bytes(At("late/m.mtl")), Users);
  EXPECT_EQ(Context.MtlNamed, At("late/m-new.mtl"));
  EXPECT_NE(Bytes(At("late/m.obj")).find("mtllib m-new.mtl"), std::string::npos);
}

}  // namespace
