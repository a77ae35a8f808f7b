// Each act of a save takes place only while the file is what its decision saw, and every model
// file that names a file keeps it: model files of the folders above a picture's, names with
// blanks and brackets, model files the user wrote by hand, a picture chmod'ed after a save ended
// half way, a record that lies. A model file that is a link is saved beside the file it leads
// to; a save whose record cannot be kept replaces nothing and says why; a saved model names each
// file by the spelling it has on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../fake_host.h"
#include "../formats/bsp_dff_cir_files.h"
#include "saves_fixture.h"
#include "../saved_files.h"
#include "app/file_dispatch.h"
#include "common/model_save.h"
#include "common/names_in_files.h"
#include "common/written_files.h"
#include "formats/format_registry.h"

namespace {

using savedfiles::Bytes;
using savedfiles::Reopened;

class SavesActOnWhatTheySaw : public TSavesFixture {
 protected:
  // The user's Folder/m.obj and m.mtl: a triangle of the material skin showing the picture
  // Picture (a name of the folder), made of Image.
  void UsersModel(const std::string& Folder, const QImage& Image,
                  const std::string& Picture = "tex.png") const {
    ASSERT_TRUE(Image.save(QString::fromStdString(At(Folder + "/" + Picture))));
    HandMade(Folder + "/m.obj", Picture);
  }
  // A model file written by hand (or by another program): File and its material file (Mtl, a
  // path from File's folder; File's name with ".mtl" when none) naming Picture.
  void HandMade(const std::string& File, const std::string& Picture,
                std::string Mtl = std::string()) const {
    const std::filesystem::path Obj(At(File));
    if (Mtl.empty()) Mtl = Obj.stem().string() + ".mtl";
    std::filesystem::create_directories((Obj.parent_path() / Mtl).parent_path());
    std::ofstream((Obj.parent_path() / Mtl).string()) << "newmtl skin\nKd 1 1 1\nmap_Kd " << Picture
                                                       << "\n";
    std::ofstream(Obj.string()) << "mtllib " << Mtl
                                << "\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                   "usemtl skin\nf 1/1 2/2 3/3\n";
  }
  QImage Shown(const std::string& File) const { return Reopened(At(File), "skin"); }
  // The picture of the first material with one, whatever its name (a DFF file names its
  // materials by its own rule).
  QImage AnyShown(const std::string& File) const {
    TDocument Again;
    TFakeHost Quiet;
    TFileDispatch Reread(Again, Quiet);
    EXPECT_TRUE(Reread.OpenFile1(At(File), false, "", false)) << Reread.LastError;
    for (const auto& M : Again.GLMaterialLibrary.Materials())
      if (M->Texture.Enabled()) return M->Texture.Image.convertToFormat(QImage::Format_RGB32);
    return QImage();
  }
  static QImage& Picture(TDocument& Doc) {
    return Doc.GLMaterialLibrary.LibMaterialByName("skin")->Texture.Image;
  }
  static QImage PictureOf(const std::string& File) {
    return QImage(QString::fromStdString(File)).convertToFormat(QImage::Format_RGB32);
  }
};

// The scan meets what another user would: a folder it may not list, a file it may not read.
class TRefusedAccess final : public TScanAccess {
 public:
  // Path (a folder to list when Folder) is refused.
  TRefusedAccess(std::string Path, bool Folder)
      : FPath(std::filesystem::weakly_canonical(Path).string()), FFolder(Folder) {}
  int Open(const std::string& Path, int Flags) override {
    if (Path == FPath && ((Flags & O_DIRECTORY) != 0) == FFolder) {
      errno = EACCES;
      return -1;
    }
    return ::open(Path.c_str(), Flags);
  }

 private:
  std::string FPath;
  bool FFolder;
};

// The access the scan uses while it lives.
class TUsingScanAccess {
 public:
  explicit TUsingScanAccess(TScanAccess* Access) : FWas(UseScanAccess(Access)) {}
  ~TUsingScanAccess() { UseScanAccess(FWas); }
  TUsingScanAccess(const TUsingScanAccess&) = delete;
  TUsingScanAccess& operator=(const TUsingScanAccess&) = delete;

 private:
  TScanAccess* FWas;
};

// A save decided on a file from one look; right before the act, the file is no longer so: the
// act does not take place, and the save's bytes take a free name.
TEST_F(SavesActOnWhatTheySaw, AnActTakesPlaceOnlyWhileTheFileIsWhatItsDecisionSaw) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
  const std::string Users = "the user's picture, edited in place";

  // The save decided to replace its own tex.png; the user writes into it while the save holds the
  // folder, right before the model file takes its place (the exchange follows it).
  {
    SCOPED_TRACE("an edit between the decision and the exchange");
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "edit/m.obj"));
    const auto R = Run("home", "srcB/m.obj");
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step != TSaveStep::Model) return;
      std::fstream(At("edit/tex.png"), std::ios::in | std::ios::out | std::ios::binary) << Users;
      R->Host.OnSaveStep = nullptr;
    };
    ASSERT_TRUE(R->Files->SaveToFile(At("edit/m.obj"))) << R->Files->LastError;
    EXPECT_EQ(Bytes(At("edit/tex.png")).substr(0, Users.size()), Users);
    EXPECT_EQ(Shown("edit/m.obj"), B);
  }
  // b.vxm is to name a.obj's tex.png as it is; right before that act a.obj's owner saves B over
  // it, which replaces tex.png. b.vxm shows A: its pixels under a free name.
  {
    SCOPED_TRACE("a picture named as it is replaced right before");
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "asis/a.obj"));
    const auto R = Run("home", "asis/a.obj");
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step != TSaveStep::AsIs) return;
      R->Host.OnSaveStep = nullptr;
      Save("home", "srcB/m.obj", "asis/a.obj");
    };
    ASSERT_TRUE(R->Files->SaveToFile(At("asis/b.vxm"))) << R->Files->LastError;
    EXPECT_EQ(PictureOf(At("asis/tex.png")), B);
    EXPECT_EQ(Shown("asis/b.vxm"), A);
    EXPECT_EQ(Shown("asis/a.obj"), B);
    // b.vxm never came to name the new tex.png: it stays a.obj's own, which its next save
    // replaces in place.
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "asis/a.obj"));
    EXPECT_EQ(PictureOf(At("asis/tex.png")), A);
    EXPECT_EQ(Shown("asis/b.vxm"), A);
  }
  // A new picture is to take the free name tex.png; right before, the user puts a file there:
  // it keeps its bytes, and the picture takes the next free name.
  {
    SCOPED_TRACE("a name taken right before a new file takes it");
    const auto R = Run("home", "srcA/m.obj");
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step != TSaveStep::Place) return;
      std::ofstream(At("new/tex.png"), std::ios::binary) << Users;
      R->Host.OnSaveStep = nullptr;
    };
    ASSERT_TRUE(R->Files->SaveToFile(At("new/m.obj"))) << R->Files->LastError;
    EXPECT_EQ(Bytes(At("new/tex.png")), Users);
    EXPECT_EQ(Shown("new/m.obj"), A);
  }
  // The save decided to replace its own tex.png; before its model file's commit the user writes a
  // model file that names tex.png: it keeps A, and the save's picture takes a free name.
  {
    SCOPED_TRACE("a model file naming the picture written before the commit");
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "named/m.obj"));
    const auto R = Run("home", "srcB/m.obj");
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step != TSaveStep::Commit) return;
      HandMade("named/u.obj", "tex.png");
      R->Host.OnSaveStep = nullptr;
    };
    ASSERT_TRUE(R->Files->SaveToFile(At("named/m.obj"))) << R->Files->LastError;
    EXPECT_EQ(Shown("named/u.obj"), A);
    EXPECT_EQ(Shown("named/m.obj"), B);
  }
}

// Model A saved by the first data folder (its picture its own); a model file that names that
// picture (written by a save of the second data folder, or by hand); then B saved over A by the
// first: the picture stays, whatever its name and wherever the naming model file is.
TEST_F(SavesActOnWhatTheySaw, EveryModelFileThatNamesAPictureKeepsIt) {
  struct TCase {
    const char* What;
    std::string Picture;
    // A's model file, and the model file that comes to name A's picture.
    std::string Owner, Namer;
    bool ByHand = false;
  };
  const TCase Cases[] = {
      {"a model file in the folder above", "tex.png", "up/sub/a.obj", "up/b.vxm"},
      {"two folders above", "tex.png", "up2/x/sub/a.obj", "up2/b.vxm"},
      {"a blank", "my tex.png", "blank/a.obj", "blank/b.vxm"},
      {"brackets", "tex(1).png", "brackets/a.obj", "brackets/b.vxm"},
      {"a quote", "it's.png", "quote/a.obj", "quote/b.obj"},
      {"a comma and =", "a,b=c.png", "comma/a.obj", "comma/b.vxm"},
      {"by hand, a blank", "my tex.png", "hand/a.obj", "hand/u.obj", true},
      {"by hand, above", "tex.png", "handup/sub/a.obj", "handup/u.obj", true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const std::string Src = "src_" + std::filesystem::path(Case.Owner).parent_path().string();
    ASSERT_NO_FATAL_FAILURE(UsersModel(Src + "A", A, Case.Picture));
    ASSERT_NO_FATAL_FAILURE(UsersModel(Src + "B", B, Case.Picture));
    ASSERT_NO_FATAL_FAILURE(Save("home1", Src + "A/m.obj", Case.Owner));
    const std::filesystem::path Owned = std::filesystem::path(At(Case.Owner)).parent_path();
    if (Case.ByHand) {
      const std::string Name =
          (Owned / Case.Picture).lexically_relative(std::filesystem::path(At(Case.Namer)).parent_path())
              .generic_string();
      HandMade(Case.Namer, Name);
    } else {
      ASSERT_NO_FATAL_FAILURE(Save("home2", Case.Owner, Case.Namer));
    }
    ASSERT_EQ(Shown(Case.Namer), A);
    ASSERT_NO_FATAL_FAILURE(Save("home1", Src + "B/m.obj", Case.Owner));
    EXPECT_EQ(Shown(Case.Namer), A);
    EXPECT_EQ(Shown(Case.Owner), B);
  }
}

// Model A saved by a data folder, then a model file that names A's picture in a way the scan
// must follow (or must take as naming it, where it cannot tell), then B saved over A by the same
// data folder: the picture stays, and the model file still shows A.
TEST_F(SavesActOnWhatTheySaw, NamersTheScanMustReachOrCannotTellKeepThePicture) {
  struct TCase {
    const char* What;
    // A's model file as the save is told it, and the picture's name.
    std::string Owner, Picture;
    // Makes the namer after A's save; returns the namer's path.
    std::function<std::string()> Namer;
    // Set while B is saved: what the scan may not open.
    std::string Refused = std::string();
    bool RefusedFolder = false;
  };
  const TCase Cases[] = {
      {"a material file in a sub-folder", "sub/P/a.obj", "tex.png",
       [&] {
         HandMade("sub/P/x.obj", "tex.png", "mats/u.mtl");
         return std::string("sub/P/x.obj");
       }},
      {"a material file in a sub-folder naming ../", "dotdot/P/a.obj", "tex.png",
       [&] {
         HandMade("dotdot/P/x.obj", "../tex.png", "mats/u.mtl");
         return std::string("dotdot/P/x.obj");
       }},
      {"a material file in a sub-folder, from the folder above", "above/P/sub/a.obj", "tex.png",
       [&] {
         HandMade("above/P/x.obj", "sub/tex.png", "mats/u.mtl");
         return std::string("above/P/x.obj");
       }},
      {"a DFF file naming the picture without its extension", "dff/a.obj", "tex.bmp",
       [&] {
         const std::vector<uint8_t> Dff =
             gamefiles::MakeDff({{{"body"}}, {gamefiles::DffQuad({{"tex"}})}, {{0, 0}}});
         std::ofstream(At("dff/car.dff"), std::ios::binary)
             .write(reinterpret_cast<const char*>(Dff.data()),
                    static_cast<std::streamsize>(Dff.size()));
         return std::string("dff/car.dff");
       }},
      {"another name of the model file (a hard link)", "hard/a.obj", "tex.png",
       [&] {
         std::filesystem::create_hard_link(At("hard/a.obj"), At("hard/keep.obj"));
         return std::string("hard/keep.obj");
       }},
      {"a model file above the path the folder was reached by", "link/proj/P/a.obj", "tex.png",
       [&] {
         HandMade("link/proj/x.obj", "P/tex.png");
         return std::string("link/proj/x.obj");
       }},
      {"a folder above that cannot be listed", "unlisted/up/sub/a.obj", "tex.png",
       [&] {
         HandMade("unlisted/up/u.obj", "sub/tex.png");
         return std::string("unlisted/up/u.obj");
       },
       "unlisted/up", true},
      {"a model file that cannot be read", "unread/a.obj", "tex.png",
       [&] {
         // Its material file lies below, where no scan of the folders above looks.
         HandMade("unread/u.obj", "tex.png", "mats/u.mtl");
         return std::string("unread/u.obj");
       },
       "unread/u.obj", false},
  };
  // The folder of "link" is reached through a link to it.
  At("link/else/P/a.obj");
  std::filesystem::create_directory_symlink(At("link/else/P"), At("link/proj/P"));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const std::string Src = "src_" + std::filesystem::path(Case.Owner).begin()->string();
    ASSERT_NO_FATAL_FAILURE(UsersModel(Src + "A", A, Case.Picture));
    ASSERT_NO_FATAL_FAILURE(UsersModel(Src + "B", B, Case.Picture));
    ASSERT_NO_FATAL_FAILURE(Save("home", Src + "A/m.obj", Case.Owner));
    const std::string Namer = Case.Namer();
    ASSERT_EQ(AnyShown(Namer), A);
    {
      TRefusedAccess Refused(At(Case.Refused), Case.RefusedFolder);
      const TUsingScanAccess Using(Case.Refused.empty() ? nullptr : &Refused);
      ASSERT_NO_FATAL_FAILURE(Save("home", Src + "B/m.obj", Case.Owner));
    }
    EXPECT_EQ(AnyShown(Namer), A);
    EXPECT_EQ(AnyShown(Case.Owner), B);
  }
}

// Below a folder the scan cannot list, or beside a model file it cannot read, every file of the
// model's folder counts as named, so no save replaces its own picture or material file there.
// Each save knows that when it decides: it writes at most one picture and one material file under
// free names (a save that found out only when it acted wrote its files again for each name it
// had hoped to reuse, left the material files of the failed tries behind, and after a few saves
// gave up, saying the files kept changing).
TEST_F(SavesActOnWhatTheySaw, WhereEveryFileCountsAsNamedASaveWritesItsFilesOnce) {
  struct TCase {
    const char* What;
    std::string Folder;
    // What the scan may not open while B is saved, and whether it is a folder.
    std::string Refused;
    bool RefusedFolder;
  };
  const TCase Cases[] = {
      {"a folder above that cannot be listed", "nolist/up/sub", "nolist/up", true},
      {"a model file beside it that cannot be read", "noread", "noread/u.obj", false},
  };
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const std::string Model = Case.Folder + "/a.obj";
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", Model));
    if (!Case.RefusedFolder) HandMade(Case.Refused, "elsewhere.png");
    const auto Count = [&] {
      const auto Files = std::filesystem::directory_iterator(At(Case.Folder));
      return std::distance(std::filesystem::begin(Files), std::filesystem::end(Files));
    };
    TRefusedAccess Refused(At(Case.Refused), Case.RefusedFolder);
    const TUsingScanAccess Using(&Refused);
    for (int Round = 0; Round < 9; ++Round) {
      SCOPED_TRACE(Round);
      const auto Before = Count();
      const auto R = Run("home", "srcB/m.obj");
      // A picture of its own each time.
      Picture(R->Doc).setPixel(0, 0, qRgb(Round, 2, 3));
      const QImage Painted = Picture(R->Doc).convertToFormat(QImage::Format_RGB32);
      ASSERT_TRUE(R->Files->SaveToFile(At(Model))) << R->Files->LastError;
      EXPECT_LE(Count(), Before + 2);
      EXPECT_EQ(Shown(Model), Painted);
      EXPECT_EQ(PictureOf(At(Case.Folder + "/tex.png")), A);
    }
  }
}

// Two OBJ files of the user's share one material file; a model of other materials saved over one
// of them writes its materials beside it, and the other keeps its materials.
TEST_F(SavesActOnWhatTheySaw, AMaterialFileAnotherObjFileNamesKeepsItsMaterials) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
  ASSERT_TRUE(A.save(QString::fromStdString(At("out/tex.png"))));
  HandMade("out/b.obj", "tex.png", "a.mtl");
  HandMade("out/a.obj", "tex.png", "a.mtl");
  const std::string Materials = Bytes(At("out/a.mtl"));
  ASSERT_EQ(Shown("out/b.obj"), A);
  ASSERT_NO_FATAL_FAILURE(Save("home", "srcB/m.obj", "out/a.obj"));
  EXPECT_EQ(Bytes(At("out/a.mtl")), Materials);
  EXPECT_EQ(Shown("out/b.obj"), A);
  EXPECT_EQ(Shown("out/a.obj"), B);
}

// A save of a.obj ended after its picture took its name; b.vxm names the picture as it is; some
// seconds later the picture is chmod'ed (its change time moves on, its bytes do not); the next
// save of a.obj keeps it. The record that notes the picture as a.obj's alone once more, falsely
// for a model file of the user's, keeps no model file from being read either.
TEST_F(SavesActOnWhatTheySaw, NeitherAChmodNorALyingRecordHidesAModelFile) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
  {
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Files(Doc, Host);
    Files.WrittenFiles->SetRecordFolder(At("home1/writtenfiles"));
    ASSERT_TRUE(Files.OpenFile1(At("srcA/m.obj"), false, "", false));
    // Ended right after its pictures took their names: a.obj shows A from its user's copy.
    TModelSave Ended(*Files.WrittenFiles, At("p/a.obj"), Files.ModelSaveOptions(false));
    TTextureSaveRequest Request = Files.TextureSaveRequest(At("p/a.obj"), false);
    Request.Save = &Ended;
    const TTextureSaveNames Left = TextureNamesForSave(Request);
    ASSERT_TRUE(std::filesystem::exists(At("p/tex.png")));
  }
  HandMade("p/a.obj", "tex.png");
  ASSERT_NO_FATAL_FAILURE(Save("home2", "p/a.obj", "p/b.vxm"));
  // Past the slack a save gives file times.
  std::this_thread::sleep_for(std::chrono::milliseconds(2300));
  ASSERT_EQ(::chmod(At("p/tex.png").c_str(), 0664), 0);
  // The record says the user's own a.mtl and b.vxm are files a.obj's saves wrote and left.
  {
    TWrittenFiles::TEntry Lie;
    Lie.Models = {WrittenModelKey(At("p/a.obj"))};
    Lie.Left = true;
    std::vector<TWrittenFiles::TEntry> Entries;
    for (const char* Name : {"b.vxm", "a.mtl"}) {
      Lie.Name = Name;
      Lie.States = {FileStampOf(At(std::string("p/") + Name))};
      Entries.push_back(Lie);
    }
    const std::string Shard = WrittenFilesShardFile(At("home1/writtenfiles"), At("p/a.obj"));
    std::string Record = Bytes(Shard);
    const std::vector<uint8_t> Block = WrittenFilesBlockBytes(Entries);
    Record.append(Block.begin(), Block.end());
    std::ofstream(Shard, std::ios::binary) << Record;
  }
  ASSERT_NO_FATAL_FAILURE(Save("home1", "srcB/m.obj", "p/a.obj"));
  EXPECT_EQ(Shown("p/b.vxm"), A);
  EXPECT_EQ(Shown("p/a.obj"), B);
  EXPECT_TRUE(std::filesystem::exists(At("p/a.mtl")));
}

// A model file that is a link into another folder: the save writes through it and puts its
// material file and pictures beside the file the link leads to, where that file finds them.
TEST_F(SavesActOnWhatTheySaw, AModelFileThatIsALinkIsSavedBesideItsFile) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
  for (const std::string Ext : {"obj", "vxm"}) {
    SCOPED_TRACE(Ext);
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "real_" + Ext + "/m." + Ext));
    std::filesystem::create_symlink(At("real_" + Ext + "/m." + Ext), At("links/m." + Ext));
    const auto R = Run("home", "srcB/m.obj");
    Picture(R->Doc).setPixel(0, 0, qRgb(1, 2, 3));
    const QImage Painted = Picture(R->Doc).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(R->Files->SaveToFile(At("links/m." + Ext))) << R->Files->LastError;
    EXPECT_TRUE(std::filesystem::is_symlink(At("links/m." + Ext)));
    EXPECT_EQ(Shown("real_" + Ext + "/m." + Ext), Painted);
    EXPECT_EQ(Shown("links/m." + Ext), Painted);
    for (const auto& Entry : std::filesystem::directory_iterator(At("links")))
      EXPECT_EQ(Entry.path().filename(), "m." + Ext);
    std::filesystem::remove(At("links/m." + Ext));
  }
}

// The record of the data folder cannot be kept (the data folder is a file here): saves go on,
// replace and remove nothing, write what they must under free names, and say once, after they
// ended, why the record could not be kept, naming it first.
TEST_F(SavesActOnWhatTheySaw, ASaveWithoutItsRecordReplacesNothingAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  std::ofstream(At("blocked")) << "a file where the data folder would be";
  const std::string Record = QDir(Root.path()).filePath("blocked/home/writtenfiles").toStdString();
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Files(Doc, Host);
  Files.WrittenFiles->SetRecordFolder(Record);
  ASSERT_TRUE(Files.OpenFile1(At("srcA/m.obj"), false, "", false)) << Files.LastError;
  for (int Save = 0; Save < 2; ++Save) {
    SCOPED_TRACE(Save);
    Host.Messages.clear();
    Picture(Doc).setPixel(0, 0, qRgb(Save, 2, 3));
    const QImage Painted = Picture(Doc).convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(Files.SaveToFile(At("out/m.obj"))) << Files.LastError;
    EXPECT_EQ(Shown("out/m.obj"), Painted);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages.front().find("Cannot use the record of saved files \"" + Record + "\"."),
              0u)
        << Host.Messages.front();
  }
  // The second save's picture took a new name: the first one's stays as the user's.
  EXPECT_TRUE(std::filesystem::exists(At("out/m_skin.png")));
  EXPECT_TRUE(std::filesystem::exists(At("out/m_skin_2.png")));
}

// A model that names its picture in another case than the file has it ("TEX.PNG" for tex.png,
// as 3DS files name them) names it, saved beside it, by the spelling on disk; an OBJ re-save
// whose materials change replaces its own material file each time.
TEST_F(SavesActOnWhatTheySaw, ASavedModelNamesEachFileByItsSpellingOnDisk) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("case", A));
  HandMade("case/m.obj", "TEX.PNG");
  ASSERT_NO_FATAL_FAILURE(Save("home", "case/m.obj", "case/n.obj"));
  EXPECT_NE(Bytes(At("case/n.mtl")).find("map_Kd tex.png"), std::string::npos) << Bytes(At("case/n.mtl"));
  EXPECT_EQ(Shown("case/n.obj"), A);
  const auto R = Run("home", "case/n.obj");
  for (int Save = 0; Save < 2; ++Save) {
    R->Doc.GLMaterialLibrary.LibMaterialByName("skin")->FrontProperties.Diffuse[0] = 0.25f * Save;
    ASSERT_TRUE(R->Files->SaveToFile(At("case/n.obj"))) << R->Files->LastError;
    EXPECT_NE(Bytes(At("case/n.obj")).find("mtllib n.mtl"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(At("case/n-new.mtl")));
  }
}

}  // namespace
