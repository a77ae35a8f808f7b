// What a save decides holds for every save of the folder, whatever its data folder, and at the
// moment it acts: a picture named as it is stays while the save that names it runs; a model file
// changed since a picture took its name keeps it; two saves of one file each keep their version;
// a picture is named by its file only while the file still holds it; a step the save cannot note
// or complete leaves the files as they were, or complete in another form; a save waits telling
// the user, and says what it has to say once it has let go of its locks.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "../fake_host.h"
#include "saves_fixture.h"
#include "../saved_files.h"
#include "app/file_dispatch.h"
#include "common/model_save.h"
#include "common/written_files.h"
#include "formats/format_registry.h"

namespace {

using savedfiles::Bytes;
using savedfiles::Gradient;
using savedfiles::Reopened;

// A step of one save that another waits for: the save stops there until Go.
struct THold {
  std::promise<void> Reached;
  std::promise<void> Go;
  std::shared_future<void> GoFuture = Go.get_future().share();
  bool Used = false;
  std::function<void(TSaveStep)> At(TSaveStep Step) {
    return [this, Step](TSaveStep Now) {
      if (Now != Step || Used) return;
      Used = true;
      Reached.set_value();
      GoFuture.wait();
    };
  }
};

class SavesDecideUnderLock : public TSavesFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    RegisterVectorFileFormats();
    ASSERT_TRUE(QImage(Gradient(8, 8)).save(QString::fromStdString(At("srcA/tex.png"))));
    ASSERT_TRUE(QImage(Gradient(8, 8).mirrored(true, false))
                    .save(QString::fromStdString(At("srcB/tex.png"))));
    ASSERT_TRUE(QImage(Gradient(8, 8).mirrored(false, true))
                    .save(QString::fromStdString(At("srcC/tex.png"))));
    for (const char* Src : {"srcA", "srcB", "srcC"}) UsersModel(Src);
    A = Reopened(At("srcA/m.obj"), "skin");
    B = Reopened(At("srcB/m.obj"), "skin");
    C = Reopened(At("srcC/m.obj"), "skin");
    ASSERT_NE(A, B);
  }
  // The user's Folder/m.obj and m.mtl: a triangle of the material skin showing tex.png.
  void UsersModel(const std::string& Folder) const {
    std::ofstream(At(Folder + "/m.mtl")) << "newmtl skin\nKd 1 1 1\nmap_Kd tex.png\n";
    std::ofstream(At(Folder + "/m.obj"))
        << "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl skin\n"
           "f 1/1 2/2 3/3\n";
  }

  QImage A, B, C;
};

// Model A saved as out/a.obj; then A again as out/b.vxm, which names out/tex.png as it is, held
// right after it decided so; meanwhile model B is saved over out/a.obj, whose own tex.png it would
// replace. With one data folder the note that b.vxm names tex.png keeps it; with two, b.vxm's
// commit finds tex.png changed and writes A's picture under a free name. Either way b.vxm shows A.
TEST_F(SavesDecideUnderLock, APictureNamedAsItIsHoldsWhileItsOwnersSaveRunsMeanwhile) {
  for (const bool TwoDataFolders : {false, true}) {
    SCOPED_TRACE(TwoDataFolders ? "two data folders" : "one data folder");
    const std::string Out = TwoDataFolders ? "two/" : "one/";
    ASSERT_NO_FATAL_FAILURE(Save("home1", "srcA/m.obj", Out + "a.obj"));
    THold Hold;
    const auto Held = Run(TwoDataFolders ? "home2" : "home1", "srcA/m.obj");
    Held->Host.OnSaveStep = Hold.At(TSaveStep::Named);
    auto Saving =
        std::async(std::launch::async, [&] { return Held->Files->SaveToFile(At(Out + "b.vxm")); });
    Hold.Reached.get_future().wait();
    ASSERT_NO_FATAL_FAILURE(Save("home1", "srcB/m.obj", Out + "a.obj"));
    Hold.Go.set_value();
    ASSERT_TRUE(Saving.get()) << Held->Files->LastError;
    EXPECT_EQ(Reopened(At(Out + "b.vxm"), "skin"), A);
    EXPECT_EQ(Reopened(At(Out + "a.obj"), "skin"), B);
  }
}

// Three ordinary saves one after the other by runs of two data folders: A as a.<first> (data
// folder 1), a.<first> as b.<second> (data folder 2, naming tex.png as it is), B over a.<first>
// (data folder 1, whose record takes tex.png for a's alone). The model files of the folder changed
// since tex.png took its name tell that b names it: b keeps A's picture.
TEST_F(SavesDecideUnderLock, AModelFileOfTheFolderNamingAPictureKeepsItForEveryDataFolder) {
  for (const auto& [First, Second] : std::vector<std::pair<std::string, std::string>>{
           {"obj", "vxm"}, {"obj", "3ds"}, {"obj", "obj"}, {"3ds", "vxm"}}) {
    SCOPED_TRACE(First + " then " + Second);
    const std::string Out = "out_" + First + "_" + Second + "/";
    ASSERT_NO_FATAL_FAILURE(Save("home1", "srcA/m.obj", Out + "a." + First));
    ASSERT_NO_FATAL_FAILURE(Save("home2", Out + "a." + First, Out + "b." + Second));
    ASSERT_EQ(Reopened(At(Out + "b." + Second), "skin"), A);
    ASSERT_NO_FATAL_FAILURE(Save("home1", "srcB/m.obj", Out + "a." + First));
    EXPECT_EQ(Reopened(At(Out + "b." + Second), "skin"), A);
    EXPECT_EQ(Reopened(At(Out + "a." + First), "skin"), B);
  }
}

// Two saves of out/m.vxm (model C) with numbered backups, by runs of two data folders: B's save is
// held before its commit while A's runs to its end. Each version is in some file, each file with
// its own picture: m[001].vxm C, m[002].vxm A, m.vxm B.
TEST_F(SavesDecideUnderLock, TwoSavesOfOneFileFromTwoDataFoldersEachKeepTheirVersion) {
  const auto Keeping = [&](const std::string& Home, const std::string& Source) {
    auto R = Run(Home, Source);
    R->Files->SaveOptions.MakeBackup = true;
    return R;
  };
  ASSERT_TRUE(Keeping("home1", "srcC/m.obj")->Files->SaveToFile(At("out/m.vxm")));
  THold Hold;
  const auto Held = Keeping("home2", "srcB/m.obj");
  Held->Host.OnSaveStep = Hold.At(TSaveStep::Commit);
  auto Saving =
      std::async(std::launch::async, [&] { return Held->Files->SaveToFile(At("out/m.vxm")); });
  Hold.Reached.get_future().wait();
  ASSERT_TRUE(Keeping("home1", "srcA/m.obj")->Files->SaveToFile(At("out/m.vxm")));
  Hold.Go.set_value();
  ASSERT_TRUE(Saving.get()) << Held->Files->LastError;
  EXPECT_EQ(Reopened(At("out/m[001].vxm"), "skin"), C);
  EXPECT_EQ(Reopened(At("out/m[002].vxm"), "skin"), A);
  EXPECT_EQ(Reopened(At("out/m.vxm"), "skin"), B);
}

// A run has out/a.obj open (model A, its picture out/tex.png); another run saves model B over
// out/a.obj, which replaces that model file's own tex.png. The first run's Save as out/b.vxm shows
// what it showed: A, its pixels written under a free name.
TEST_F(SavesDecideUnderLock, APictureIsNamedByItsFileOnlyWhileTheFileStillHoldsIt) {
  ASSERT_NO_FATAL_FAILURE(Save("home1", "srcA/m.obj", "out/a.obj"));
  const auto Open = Run("home1", "out/a.obj");
  ASSERT_NO_FATAL_FAILURE(Save("home1", "srcB/m.obj", "out/a.obj"));
  ASSERT_EQ(Bytes(At("out/tex.png")), Bytes(At("srcB/tex.png")));
  ASSERT_TRUE(Open->Files->SaveToFile(At("out/b.vxm"))) << Open->Files->LastError;
  EXPECT_EQ(Reopened(At("out/b.vxm"), "skin"), A);
  EXPECT_EQ(QImage(QString::fromStdString(At("out/tex_2.png"))).convertToFormat(A.format()), A);
  EXPECT_EQ(Reopened(At("out/a.obj"), "skin"), B);
}

// A re-save of out/m.obj whose picture changed: right before the exchange of tex.png with its new
// bytes, the user puts other bytes there. The exchange goes back: the user's bytes stay, the
// save's picture takes a free name that the material file names, and no hidden file is left.
TEST_F(SavesDecideUnderLock, AnExchangeGoesBackWhenTheFileIsNoLongerTheOneChecked) {
  struct TCase {
    const char* What;
    std::function<void(const std::string&)> Meanwhile;
  };
  const TCase Cases[] = {
      {"another file renamed over it",
       [](const std::string& File) {
         std::ofstream(File + ".u", std::ios::binary) << "the user's";
         std::filesystem::rename(File + ".u", File);
       }},
      {"written in place",
       [](const std::string& File) {
         std::fstream(File, std::ios::in | std::ios::out | std::ios::binary) << "THE USER'S";
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const std::string Out = std::string("x_") + (Case.What[0] == 'a' ? "renamed/" : "inplace/");
    ASSERT_NO_FATAL_FAILURE(Save("home1", "srcA/m.obj", Out + "m.obj"));
    const auto R = Run("home1", "srcB/m.obj");
    bool Reached = false;
    std::string Users;
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step != TSaveStep::Exchange || Reached) return;
      Reached = true;
      Case.Meanwhile(At(Out + "tex.png"));
      Users = Bytes(At(Out + "tex.png"));
    };
    ASSERT_TRUE(R->Files->SaveToFile(At(Out + "m.obj"))) << R->Files->LastError;
    ASSERT_TRUE(Reached);
    EXPECT_EQ(Bytes(At(Out + "tex.png")), Users);
    EXPECT_NE(Bytes(At(Out + "m.mtl")).find("map_Kd tex_2.png"), std::string::npos);
    EXPECT_EQ(Reopened(At(Out + "m.obj"), "skin"), B);
    for (const auto& Entry : std::filesystem::directory_iterator(At(Out)))
      EXPECT_NE(Entry.path().filename().string().front(), '.') << Entry.path();
  }
}

// B saved over out/m.obj (model A), whose material file m.mtl holds other materials: the export
// puts its OBJ file in place naming the side file m-new.mtl, then m.mtl cannot be replaced (the
// exchange fails as a failing disk or a file another user owns makes it fail). The export is
// complete in its side form: m.obj shows B from m-new.mtl with its picture, and the user is told
// where the materials went.
TEST_F(SavesDecideUnderLock, AnObjExportWhoseMaterialFileCannotBeReplacedIsCompleteInItsSideForm) {
  ASSERT_NO_FATAL_FAILURE(Save("home1", "srcA/m.obj", "out/m.obj"));
  std::ofstream(At("srcB/m.mtl")) << "newmtl skin\nKd 1 0 0\nmap_Kd big.png\n";
  std::filesystem::copy_file(At("srcB/tex.png"), At("srcB/big.png"));
  const auto R = Run("home1", "srcB/m.obj");
  R->Host.OnSaveStep = [](TSaveStep Step) {
    if (Step == TSaveStep::Exchange) throw EFileError("Cannot replace file \"m.mtl\". Input/output error");
  };
  ASSERT_TRUE(R->Files->SaveToFile(At("out/m.obj"))) << R->Files->LastError;
  EXPECT_NE(Bytes(At("out/m.obj")).find("mtllib m-new.mtl"), std::string::npos);
  EXPECT_EQ(Reopened(At("out/m.obj"), "skin"), B);
  EXPECT_TRUE(std::filesystem::exists(At("out/big.png")));
  ASSERT_FALSE(R->Host.Messages.empty());
  EXPECT_NE(R->Host.Messages.back().find("m-new.mtl"), std::string::npos)
      << R->Host.Messages.back();
}

// The record's file of the folder cannot be written when the save comes to note its model file
// (here it became a folder): the save goes on without the record, replacing nothing (its own
// tex.png keeps its bytes, the new picture takes a free name), and says once it ended that the
// record could not be kept, naming it.
TEST_F(SavesDecideUnderLock, ASaveWhoseNotesCannotBeWrittenReplacesNothingAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(Save("home1", "srcA/m.obj", "out/m.obj"));
  const std::string Picture = Bytes(At("out/tex.png"));
  const auto R = Run("home1", "srcB/m.obj");
  const std::string Shard = WrittenFilesShardFile(At("home1/writtenfiles"), At("out/m.obj"));
  R->Host.OnSaveStep = [&](TSaveStep Step) {
    if (Step != TSaveStep::Commit) return;
    std::filesystem::remove(Shard);
    std::filesystem::create_directory(Shard);
  };
  ASSERT_TRUE(R->Files->SaveToFile(At("out/m.obj"))) << R->Files->LastError;
  EXPECT_EQ(Bytes(At("out/tex.png")), Picture);
  EXPECT_EQ(Reopened(At("out/m.obj"), "skin"), B);
  ASSERT_EQ(R->Host.Messages.size(), 1u);
  EXPECT_EQ(R->Host.Messages.front().find("Cannot write the record of saved files"), 0u)
      << R->Host.Messages.front();
  EXPECT_NE(R->Host.Messages.front().find(Shard), std::string::npos);
}

// A second save of a file another save holds waits, telling the user what for, who may cancel it:
// it is refused then with nothing written. A save's messages come once it has let go of the file.
TEST_F(SavesDecideUnderLock, ASaveWaitsTellingTheUserAndSpeaksOnceItHasLetGo) {
  struct TWaitingHost : TFakeHost {
    std::vector<std::string> WaitedFor;
    bool KeepWaitingForSave(const std::string& What, double) override {
      WaitedFor.push_back(What);
      return WaitedFor.size() < 3;
    }
  };
  ASSERT_NO_FATAL_FAILURE(Save("home1", "srcA/m.obj", "out/m.vxm"));
  const std::string Model = Bytes(At("out/m.vxm"));
  THold Hold;
  const auto Held = Run("home1", "srcB/m.obj");
  Held->Host.OnSaveStep = Hold.At(TSaveStep::Commit);
  auto Saving =
      std::async(std::launch::async, [&] { return Held->Files->SaveToFile(At("out/m.vxm")); });
  Hold.Reached.get_future().wait();
  TDocument Doc;
  TWaitingHost Host;
  TFileDispatch Second(Doc, Host);
  Second.WrittenFiles->SetRecordFolder(At("home1/writtenfiles"));
  ASSERT_TRUE(Second.OpenFile1(At("srcC/m.obj"), false, "", false));
  EXPECT_FALSE(Second.SaveToFile(At("out/m.vxm")));
  EXPECT_EQ(Host.WaitedFor.size(), 3u);
  ASSERT_FALSE(Host.WaitedFor.empty());
  EXPECT_NE(Host.WaitedFor.front().find(At("out/m.vxm")), std::string::npos)
      << Host.WaitedFor.front();
  ASSERT_FALSE(Host.Errors.empty());
  EXPECT_NE(Host.Errors.back().find("Another save of the file"), std::string::npos);
  EXPECT_EQ(Bytes(At("out/m.vxm")), Model);
  Hold.Go.set_value();
  ASSERT_TRUE(Saving.get()) << Held->Files->LastError;
  EXPECT_EQ(Reopened(At("out/m.vxm"), "skin"), B);

  // Messages of a save (the material file's name changed): said once the save holds nothing.
  struct TCheckingHost : TFakeHost {
    std::string Model;
    TWrittenFiles* Record = nullptr;
    bool Free = true;
    bool ChooseMaterialFileName(std::string& FileName) override {
      FileName = std::filesystem::path(FileName).replace_filename("my model.mtl").string();
      return true;
    }
    void ShowMessage(const std::string& Text) override {
      TFakeHost::ShowMessage(Text);
      TSaveWaitingFor NoWait(0);
      TModelSave::TOptions Options;
      Options.Host = &NoWait;
      try {
        TModelSave Other(*Record, Model, Options);
      } catch (const EFileError&) {
        Free = false;
      }
    }
  };
  TDocument Doc2;
  TCheckingHost Checking;
  TFileDispatch Third(Doc2, Checking);
  Third.WrittenFiles->SetRecordFolder(At("home1/writtenfiles"));
  Checking.Model = At("out/said.obj");
  Checking.Record = Third.WrittenFiles;
  ASSERT_TRUE(Third.OpenFile1(At("srcC/m.obj"), false, "", false));
  ASSERT_TRUE(Third.SaveToFile(At("out/said.obj"))) << Third.LastError;
  EXPECT_FALSE(Checking.Messages.empty());
  EXPECT_TRUE(Checking.Free);
}

// A re-save that replaces many pictures of its own keeps their new bytes in files of its hidden
// folder until the model file's commit, not in memory.
TEST_F(SavesDecideUnderLock, PicturesToReplaceWaitInFilesNotInMemory) {
  constexpr int Pictures = 40;
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Files(Doc, Host);
  Files.WrittenFiles->SetRecordFolder(At("home1/writtenfiles"));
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
  for (int k = 0; k < Pictures; ++k) {
    TFaceA Group;
    Group.Name = "Group" + std::to_string(k);
    Group.Visible = true;
    Group.Material = "m" + std::to_string(k);
    Group.FgTrig = {Trig};
    Mesh.FaceG.push_back(Group);
    TGLLibMaterial* M = Doc.GLMaterialLibrary.Add(Group.Material);
    M->Texture.SetEnabled(true);
    M->Texture.Image = Gradient(16, 16);
    M->Texture.Image.setPixel(0, 0, qRgb(k, 0, 0));
  }
  Doc.MeshA1 = {Mesh};
  Doc.MeshCur = Doc.FaceCur = 0;
  ASSERT_TRUE(Files.SaveToFile(At("many/m.obj"))) << Files.LastError;
  for (int k = 0; k < Pictures; ++k)
    Doc.GLMaterialLibrary.LibMaterialByName("m" + std::to_string(k))
        ->Texture.Image.setPixel(1, 1, qRgb(0, 255, 0));
  // The most files one of the save's folders holds (its mark and the name of its record aside).
  int Waiting = -1;
  Host.OnSaveStep = [&](TSaveStep Step) {
    if (Step != TSaveStep::Commit || Waiting >= 0) return;
    Waiting = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(At("many")))
      if (Entry.is_directory() && Entry.path().filename().string().starts_with(".m.obj.~save-"))
        Waiting = std::max(
            Waiting, static_cast<int>(std::distance(std::filesystem::directory_iterator(Entry.path()),
                                                    std::filesystem::directory_iterator())) -
                         2);
  };
  ASSERT_TRUE(Files.SaveToFile(At("many/m.obj"))) << Files.LastError;
  EXPECT_EQ(Waiting, Pictures);
  EXPECT_EQ(Reopened(At("many/m.obj"), "m7"),
            Doc.GLMaterialLibrary.LibMaterialByName("m7")->Texture.Image);
}

}  // namespace
