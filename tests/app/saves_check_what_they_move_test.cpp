// Every act of a save checks all its decision saw, and a removal is an act too: a picture rewritten
// in place with bytes of the same size and its modification time put back is not the one read; a
// file a save moves away (a removal, the old side of an exchange) is checked once moved and put
// back when it is not the file decided on, also by the next save when the one that moved it was
// killed; a file the model file in place names is never removed; every new file is flushed before
// it takes its name.

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "../saved_files.h"
#include "../test_paths.h"
#include "app/texture_save_names.h"
#include "common/model_save.h"
#include "common/written_files.h"
#include "formats/format_registry.h"
#include "saves_fixture.h"

namespace {

// The files (device, inode) this process flushed.
struct TFlushed {
  std::mutex Mutex;
  std::set<std::pair<dev_t, ino_t>> Files;
};
TFlushed& Flushed() {
  static TFlushed F;
  return F;
}

}  // namespace

// Every flush of this test program is noted on its way to the system's.
extern "C" int fsync(int Fd) {
  using TFsync = int (*)(int);
  static const auto Real = reinterpret_cast<TFsync>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat St {};
  if (::fstat(Fd, &St) == 0) {
    const std::lock_guard Lock(Flushed().Mutex);
    Flushed().Files.emplace(St.st_dev, St.st_ino);
  }
  return Real(Fd);
}

namespace {

using savedfiles::Bytes;
using savedfiles::Gradient;
using savedfiles::Reopened;
namespace fs = std::filesystem;

class SavesCheckWhatTheyMove : public TSavesFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TSavesFixture::SetUp());
    C = Gradient(8, 8).mirrored(false, true);
  }
  // The user's Folder/m.obj and m.mtl: a square of the material skin showing Picture, made of
  // Image (a BMP: every picture of one size takes as many bytes).
  void UsersModel(const std::string& Folder, const QImage& Image,
                  const std::string& Picture = "tex.bmp") const {
    ASSERT_TRUE(Image.save(QString::fromStdString(At(Folder + "/" + Picture))));
    std::ofstream(At(Folder + "/m.mtl")) << "newmtl skin\nKd 1 1 1\nmap_Kd " << Picture << "\n";
    std::ofstream(At(Folder + "/m.obj")) << "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\n"
                                            "vt 1 0\nvt 1 1\nusemtl skin\nf 1/1 2/2 3/3\n";
  }
  QImage Shown(const std::string& File) const { return Reopened(At(File), "skin"); }
  // Rewrites File in place (the same inode) with Image's bytes, its modification time put back,
  // as programs that keep a file's times do: only its change time moves.
  void SameSizeEdit(const std::string& File, const QImage& Image) const {
    const std::string Other = At("edits/" + fs::path(File).filename().string());
    ASSERT_TRUE(Image.save(QString::fromStdString(Other)));
    const std::string Bytes = savedfiles::Bytes(Other);
    ASSERT_EQ(Bytes.size(), fs::file_size(File));
    struct stat Before {};
    ASSERT_EQ(::stat(File.c_str(), &Before), 0);
    std::fstream(File, std::ios::in | std::ios::out | std::ios::binary) << Bytes;
    const timespec Times[2] = {Before.st_atim, Before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, File.c_str(), Times, 0), 0);
  }
  // The files of Folder (and below, hidden folders aside) whose pixels are Image's.
  std::vector<std::string> Holding(const std::string& Folder, const QImage& Image) const {
    std::vector<std::string> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(At(Folder)))
      if (Entry.is_regular_file() &&
          Entry.path().string().find(".~save-") == std::string::npos &&
          QImage(QString::fromStdString(Entry.path().string())).convertToFormat(QImage::Format_RGB32) ==
              Image)
        Files.push_back(Entry.path().lexically_relative(At(Folder)).string());
    return Files;
  }
  static QImage& Picture(TDocument& Doc) {
    return Doc.GLMaterialLibrary.LibMaterialByName("skin")->Texture.Image;
  }

  QImage C;
};

// A picture rewritten in place with bytes of the same size and its modification time put back,
// between the open and the save, or between the save's decision to replace its own picture and
// the exchange: the model shows the picture it showed, and the user's bytes stay in a file. A
// chmod moves the change time too, but keeps the bytes: the picture is named as it is.
TEST_F(SavesCheckWhatTheyMove, ASameSizeEditWithItsTimePutBackIsNotThePictureRead) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
  {
    SCOPED_TRACE("between the open and the save");
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "open/a.vxm"));
    const auto R = Run("home", "open/a.vxm");
    ASSERT_NO_FATAL_FAILURE(SameSizeEdit(At("open/tex.bmp"), C));
    ASSERT_TRUE(R->Files->SaveToFile(At("open/a.vxm"))) << R->Files->LastError;
    EXPECT_EQ(Shown("open/a.vxm"), A);
    EXPECT_EQ(Holding("open", C), std::vector<std::string>{"tex.bmp"});
  }
  {
    SCOPED_TRACE("between the decision and the exchange");
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "act/a.obj"));
    const auto R = Run("home", "srcB/m.obj");
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step != TSaveStep::Exchange) return;
      R->Host.OnSaveStep = nullptr;
      SameSizeEdit(At("act/tex.bmp"), C);
    };
    ASSERT_TRUE(R->Files->SaveToFile(At("act/a.obj"))) << R->Files->LastError;
    EXPECT_EQ(Shown("act/a.obj"), B);
    EXPECT_EQ(Holding("act", C).size(), 1u);
  }
  {
    SCOPED_TRACE("a chmod");
    ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "chmod/a.vxm"));
    const auto R = Run("home", "chmod/a.vxm");
    ASSERT_EQ(::chmod(At("chmod/tex.bmp").c_str(), 0604), 0);
    ASSERT_TRUE(R->Files->SaveToFile(At("chmod/b.vxm"))) << R->Files->LastError;
    EXPECT_EQ(Shown("chmod/b.vxm"), A);
    EXPECT_EQ(Holding("chmod", A), std::vector<std::string>{"tex.bmp"});
  }
}

// A save ended after its picture took its name left tex.bmp; the next complete save of the model
// file, which names another picture, removes it: the user's edit of tex.bmp made right before
// the file is moved away is kept, in place, and whatever else the save removes is checked the
// same way.
TEST_F(SavesCheckWhatTheyMove, AnEditRightBeforeARemovalIsKept) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcC", C, "other.bmp"));
  for (const bool SameSize : {false, true}) {
    SCOPED_TRACE(SameSize ? "same size, time put back" : "an edit");
    const std::string Out = SameSize ? "same" : "edit";
    {
      const auto R = Run("home", "srcA/m.obj");
      TModelSave Ended(*R->Files->WrittenFiles, At(Out + "/m.obj"),
                       R->Files->ModelSaveOptions(false));
      TTextureSaveRequest Request = R->Files->TextureSaveRequest(At(Out + "/m.obj"), false);
      Request.Save = &Ended;
      const TTextureSaveNames Left = TextureNamesForSave(Request);
      ASSERT_TRUE(fs::exists(At(Out + "/tex.bmp")));
    }
    const auto R = Run("home", "srcC/m.obj");
    bool Edited = false;
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step != TSaveStep::Remove || Edited) return;
      Edited = true;
      if (SameSize) {
        SameSizeEdit(At(Out + "/tex.bmp"), B);
      } else {
        ASSERT_TRUE(B.save(QString::fromStdString(At("edits/b.png"))));
        std::ofstream(At(Out + "/tex.bmp"), std::ios::binary) << Bytes(At("edits/b.png"));
      }
    };
    ASSERT_TRUE(R->Files->SaveToFile(At(Out + "/m.obj"))) << R->Files->LastError;
    EXPECT_TRUE(Edited);
    EXPECT_EQ(Holding(Out, B), std::vector<std::string>{"tex.bmp"});
    EXPECT_EQ(Shown(Out + "/m.obj"), C);
  }
}

// A save that fails after its new picture took its name removes it again, unless a model file
// came to name it meanwhile: the user's model file written then keeps its picture.
TEST_F(SavesCheckWhatTheyMove, AFailedSaveRemovesOnlyWhatNothingNames) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  for (const bool Named : {false, true}) {
    SCOPED_TRACE(Named ? "named meanwhile" : "named by nothing");
    const std::string Out = Named ? "named" : "alone";
    const auto R = Run("home", "srcA/m.obj");
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step == TSaveStep::Placed && Named) {
        std::ofstream(At(Out + "/u.mtl")) << "newmtl skin\nmap_Kd tex.bmp\n";
        std::ofstream(At(Out + "/u.obj")) << "mtllib u.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\n"
                                             "vt 1 0\nvt 1 1\nusemtl skin\nf 1/1 2/2 3/3\n";
      }
      if (Step == TSaveStep::Commit) throw EFileError("Cannot replace file. A failing disk.");
    };
    EXPECT_FALSE(R->Files->SaveToFile(At(Out + "/m.obj")));
    EXPECT_FALSE(fs::exists(At(Out + "/m.obj")));
    EXPECT_EQ(fs::exists(At(Out + "/tex.bmp")), Named);
    if (Named) {
      EXPECT_EQ(Shown(Out + "/u.obj"), A);
    }
  }
}

// An OBJ re-save whose materials change puts the OBJ file naming its side file in place first;
// the last rename, of the OBJ file naming the material file, fails: the OBJ file in place names
// the side file, which stays, and the model opens with its picture.
TEST_F(SavesCheckWhatTheyMove, TheSideFileTheOBJFileInPlaceNamesStays) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
  ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "p/a.obj"));
  const auto R = Run("home", "srcB/m.obj");
  // Other materials: the material file is replaced.
  R->Doc.GLMaterialLibrary.LibMaterialByName("skin")->FrontProperties.Diffuse[0] = 0.25f;
  int Models = 0;
  R->Host.OnSaveStep = [&](TSaveStep Step) {
    if (Step == TSaveStep::Model && ++Models == 2)
      throw EFileError("Cannot replace file \"a.obj\". No such file or directory");
  };
  ASSERT_TRUE(R->Files->SaveToFile(At("p/a.obj"))) << R->Files->LastError;
  ASSERT_EQ(Models, 2);
  const std::string Obj = Bytes(At("p/a.obj"));
  ASSERT_NE(Obj.find("mtllib a-new.mtl"), std::string::npos) << Obj.substr(0, 200);
  EXPECT_TRUE(fs::exists(At("p/a-new.mtl")));
  EXPECT_EQ(Shown("p/a.obj"), B);
}

// The files in the save's hidden folders of Folder (the mark and the name of the save's record,
// which never take a name beside the model, aside).
std::vector<fs::path> StagedIn(const std::string& Folder) {
  std::vector<fs::path> Files;
  for (const auto& Entry : fs::directory_iterator(Folder))
    if (Entry.is_directory() &&
        Entry.path().filename().string().find(".~save-") != std::string::npos)
      for (const auto& File : fs::directory_iterator(Entry.path()))
        if (File.path().filename() != "vexmo3d-save" && File.path().filename() != "record")
          Files.push_back(File.path());
  return Files;
}

// Every new file (a picture, a material file, the model file) is flushed to the disk before it
// takes its name.
TEST_F(SavesCheckWhatTheyMove, EveryNewFileIsFlushedBeforeItTakesItsName) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  for (const std::string Target : {"flush/m.obj", "flush/m.vxm"}) {
    SCOPED_TRACE(Target);
    const auto R = Run("home", "srcA/m.obj");
    Picture(R->Doc).setPixel(0, 0, qRgb(1, 2, static_cast<int>(Target.size() + Target.back())));
    int Checked = 0;
    R->Host.OnSaveStep = [&](TSaveStep Step) {
      if (Step != TSaveStep::Place && Step != TSaveStep::Model) return;
      for (const fs::path& File : StagedIn(At("flush"))) {
        struct stat St {};
        ASSERT_EQ(::lstat(File.c_str(), &St), 0);
        const std::lock_guard Lock(Flushed().Mutex);
        EXPECT_TRUE(Flushed().Files.contains({St.st_dev, St.st_ino})) << File;
        ++Checked;
      }
    };
    ASSERT_TRUE(R->Files->SaveToFile(At(Target))) << R->Files->LastError;
    EXPECT_GE(Checked, 2);
  }
}

// A hidden folder a save ended in left holds files the record does not show as a save's own in a
// state noted: named as the save's staged files are ("f7", "gone3") but noted nowhere, they may
// be the user's for all the next save can tell. The next save of the folder gives each back
// beside the model (under the next free name when the name is taken) and removes the rest of the
// folder, the temporary model file.
TEST_F(SavesCheckWhatTheyMove, AHiddenFolderLeftGivesBackWhatTheRecordDoesNotShowAsTheSavesOwn) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  const std::string Left = At("p/.a.vxm.~save-Left01");
  {
    // Made as a save makes it, mark and all.
    const TSaveStage Stage(At("p/a.vxm"), "a.vxm");
    fs::copy(Stage.Path(), Left);
  }
  struct TLeft {
    const char* Name;
    const char* Back;
  };
  const TLeft Files[] = {{"f7", "f7_2"}, {"f12", "f12"}, {"gone3", "gone3"}};
  std::ofstream(At("p/f7")) << "the user's f7 beside the model";
  for (const TLeft& F : Files) std::ofstream(Left + "/" + F.Name) << "left " << F.Name;
  std::ofstream(Left + "/file") << "half a model file";
  const timespec Old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Left.c_str(), Old, 0), 0);
  ASSERT_NO_FATAL_FAILURE(Save("home", "srcA/m.obj", "p/a.vxm"));
  EXPECT_FALSE(fs::exists(Left));
  for (const TLeft& F : Files) {
    SCOPED_TRACE(F.Name);
    ASSERT_TRUE(fs::exists(At(std::string("p/") + F.Back)));
    EXPECT_EQ(Bytes(At(std::string("p/") + F.Back)), std::string("left ") + F.Name);
  }
  EXPECT_EQ(Bytes(At("p/f7")), "the user's f7 beside the model");
  EXPECT_EQ(Shown("p/a.vxm"), A);
}

// vxminfo with the data folder Home and the rename library: Args, with Env set.
std::unique_ptr<QProcess> StartVxmInfo(const std::string& Home, const QStringList& Args,
                                       const std::vector<std::pair<QString, QString>>& Env) {
  auto P = std::make_unique<QProcess>();
  QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
  E.insert("VEXMO3D_HOME", QString::fromStdString(Home));
  E.insert("QT_QPA_PLATFORM", "offscreen");
  E.insert("LD_PRELOAD", QString::fromStdString(RenameShimLibrary()));
  // A sanitizer build refuses to start with another library loaded before its own.
  const QString Asan = E.value("ASAN_OPTIONS");
  E.insert("ASAN_OPTIONS", (Asan.isEmpty() ? QString() : Asan + ":") + "verify_asan_link_order=0");
  for (const auto& [Name, Value] : Env) E.insert(Name, Value);
  P->setProcessEnvironment(E);
  P->setProcessChannelMode(QProcess::MergedChannels);
  P->start(QString::fromStdString(VxmInfoTool()), Args);
  EXPECT_TRUE(P->waitForStarted(30000));
  return P;
}

bool WaitForFile(const std::string& File) {
  for (int i = 0; i < 1500 && !fs::exists(File); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(File);
}

// Saves of vxminfo runs, each with the rename library loaded, to kill a save at one of its
// renames as a user's kill or a power cut would.
class SavesKilled : public SavesCheckWhatTheyMove {
 protected:
  void SetUp() override {
    if (VxmInfoTool().empty() || RenameShimLibrary().empty()) GTEST_SKIP() << "no vxminfo";
    ASSERT_NO_FATAL_FAILURE(SavesCheckWhatTheyMove::SetUp());
  }
  // vxminfo saving Source to Target with the data folder Home, Env set.
  std::unique_ptr<QProcess> Start(const std::string& Home, const std::string& Source,
                                  const std::string& Target,
                                  const std::vector<std::pair<QString, QString>>& Env) const {
    fs::create_directories(At(Home));
    return StartVxmInfo(
        At(Home),
        {QString::fromStdString(At(Source)), "--save", QString::fromStdString(At(Target))}, Env);
  }
  void Saved(const std::string& Home, const std::string& Source, const std::string& Target) const {
    auto P = Start(Home, Source, Target, {});
    EXPECT_TRUE(P->waitForFinished(60000));
    EXPECT_EQ(P->exitCode(), 0) << P->readAll().toStdString();
  }
  // The number of the first rename that gives File (a path in the test's folder) its name in
  // the save of Source to Target with the data folder Home: a dry run of the save to be killed.
  int RenameTo(const std::string& Home, const std::string& Source, const std::string& Target,
               const std::string& File) const {
    const std::string Report = At(Home + ".txt");
    auto P =
        Start(Home, Source, Target, {{"VEXMO3D_TEST_REPORT_FILE", QString::fromStdString(Report)}});
    EXPECT_TRUE(P->waitForFinished(60000));
    std::ifstream In(Report);
    for (std::string Line; std::getline(In, Line);) {
      std::istringstream Words(Line);
      std::string Word, To;
      int Number = 0;
      if (Words >> Word >> Number >> To && Word == "rename" && To == At(File)) return Number;
    }
    return 0;
  }
  // The user's OBJ model A in dry/ and p/, each m.obj naming the user's own m.mtl, and model B
  // in srcB/ to save over it.
  static constexpr const char* kUsersMaterials =
      "newmtl skin\nKd 1 1 1\nmap_Kd tex.bmp\n# the user's own\n";
  void UsersMaterialFiles() {
    ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
    for (const std::string Folder : {"dry", "p"}) {
      ASSERT_NO_FATAL_FAILURE(UsersModel(Folder, A));
      std::ofstream(At(Folder + "/m.mtl")) << kUsersMaterials;
    }
  }
  // The names of the files of Folder that hold Text.
  std::vector<std::string> FilesHolding(const std::string& Folder, const std::string& Text) const {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(At(Folder)))
      if (Entry.is_regular_file() && Bytes(Entry.path().string()) == Text)
        Names.push_back(Entry.path().filename().string());
    return Names;
  }
  // The hidden folders of Folder made a minute old: a running save's folder is never swept.
  void Aged(const std::string& Folder) const {
    for (const auto& Entry : fs::directory_iterator(At(Folder)))
      if (Entry.path().filename().string().find(".~save-") != std::string::npos) {
        const timespec Old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ::utimensat(AT_FDCWD, Entry.path().c_str(), Old, 0);
      }
  }
};

// An OBJ re-save (A, then B over it, its own tex.bmp replaced) is killed right after the exchange
// of tex.bmp, into which the user wrote their own picture right before: the user's picture is
// then in the save's hidden folder alone. The next save of the folder gives it back beside the
// model, also one that keeps another record than the killed save; nothing is left hidden.
TEST_F(SavesKilled, AUsersFileAKilledSaveTookOutComesBack) {
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcA", A));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcB", B));
  ASSERT_NO_FATAL_FAILURE(UsersModel("srcC", C));
  // The rename that exchanges tex.bmp, from the same saves elsewhere.
  Saved("dryhome", "srcA/m.obj", "dry/a.obj");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const int Exchange = RenameTo("dryhome", "srcB/m.obj", "dry/a.obj", "dry/tex.bmp");
  ASSERT_GT(Exchange, 0);
  // The next save of the folder keeps the same record, or another (a second user data folder),
  // which knows nothing of what the killed save took out.
  for (const std::string NextHome : {"home", "home2"}) {
    SCOPED_TRACE("the next save with " + NextHome);
    const std::string P = "p" + NextHome;
    Saved("home", "srcA/m.obj", P + "/a.obj");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::string Hold = At("hold" + NextHome);
    auto Held = Start("home", "srcB/m.obj", P + "/a.obj",
                      {{"VEXMO3D_TEST_HOLD_AT_RENAME", QString::number(Exchange)},
                       {"VEXMO3D_TEST_KILL_AT_RENAME", QString::number(Exchange)},
                       {"VEXMO3D_TEST_HOLD_FILE", QString::fromStdString(Hold)}});
    ASSERT_TRUE(WaitForFile(Hold + ".held"));
    // The user's picture, written in place.
    std::ofstream(At(P + "/tex.bmp"), std::ios::binary | std::ios::in | std::ios::out)
        << Bytes(At("srcC/tex.bmp"));
    std::ofstream(Hold + ".go") << "";
    ASSERT_TRUE(Held->waitForFinished(60000));
    ASSERT_EQ(Held->exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(StagedIn(At(P)).empty());
    Aged(P);
    Saved(NextHome, "srcB/m.obj", P + "/a.obj");
    EXPECT_EQ(Holding(P, C).size(), 1u);
    EXPECT_TRUE(StagedIn(At(P)).empty());
    EXPECT_EQ(Shown(P + "/a.obj"), B);
  }
}

// The user's OBJ file m.obj names their m.mtl; a save of another model over m.obj replaces m.mtl
// (the OBJ file it replaces names it) and is killed right after the exchange took the user's
// m.mtl out: noted before the move as the user's, it comes back beside the model under a free
// name with the next save of the folder.
TEST_F(SavesKilled, AUsersMaterialFileAnExchangeTookOutComesBackUnderAFreeName) {
  ASSERT_NO_FATAL_FAILURE(UsersMaterialFiles());
  const int Exchange = RenameTo("dryhome", "srcB/m.obj", "dry/m.obj", "dry/m.mtl");
  ASSERT_GT(Exchange, 0);
  ASSERT_EQ(Bytes(At("dry/m.mtl")).find("the user's"), std::string::npos);
  auto P = Start("home", "srcB/m.obj", "p/m.obj",
                 {{"VEXMO3D_TEST_KILL_AT_RENAME", QString::number(Exchange)}});
  ASSERT_TRUE(P->waitForFinished(60000));
  ASSERT_EQ(P->exitStatus(), QProcess::CrashExit);
  Aged("p");
  Saved("home", "srcB/m.obj", "p/m.obj");
  EXPECT_TRUE(StagedIn(At("p")).empty());
  const std::vector<std::string> Kept = FilesHolding("p", kUsersMaterials);
  EXPECT_EQ(Kept, std::vector<std::string>{"m_2.mtl"});
  EXPECT_EQ(Shown("p/m.obj"), B);
}

// The same, with the record's note failing right before the exchange (the record's file cannot
// be written: here made immutable): the save goes on without noting what the exchange takes out,
// and its hidden folder then names no record, so that the next save keeping that record gives the
// user's m.mtl back instead of taking it for a file the save wrote.
TEST_F(SavesKilled, AUsersMaterialFileTakenOutWithoutANoteComesBack) {
  ASSERT_NO_FATAL_FAILURE(UsersMaterialFiles());
  const int Exchange = RenameTo("dryhome", "srcB/m.obj", "dry/m.obj", "dry/m.mtl");
  ASSERT_GT(Exchange, 1);
  const std::string Hold = At("hold");
  auto P = Start("home", "srcB/m.obj", "p/m.obj",
                 {{"VEXMO3D_TEST_HOLD_AT_RENAME", QString::number(Exchange - 1)},
                  {"VEXMO3D_TEST_KILL_AT_RENAME", QString::number(Exchange)},
                  {"VEXMO3D_TEST_HOLD_FILE", QString::fromStdString(Hold)}});
  ASSERT_TRUE(WaitForFile(Hold + ".held"));
  std::vector<std::string> Record;
  for (const auto& Entry : fs::directory_iterator(At("home/writtenfiles")))
    if (Entry.path().extension() == ".dat") Record.push_back(Entry.path().string());
  const auto Immutable = [&Record](bool On) {
    bool Done = !Record.empty();
    for (const std::string& File : Record) {
      const int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
      int Flags = 0;
      Done = Done && Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
      Flags = On ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
      Done = Done && ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
      if (Fd >= 0) ::close(Fd);
    }
    return Done;
  };
  const bool Made = Immutable(true);
  std::ofstream(Hold + ".go") << "";
  ASSERT_TRUE(P->waitForFinished(60000));
  Immutable(false);
  if (!Made) GTEST_SKIP() << "the record's file cannot be made immutable here";
  ASSERT_EQ(P->exitStatus(), QProcess::CrashExit);
  Aged("p");
  Saved("home", "srcB/m.obj", "p/m.obj");
  EXPECT_TRUE(StagedIn(At("p")).empty());
  const std::vector<std::string> Kept = FilesHolding("p", kUsersMaterials);
  EXPECT_EQ(Kept.size(), 1u);
  EXPECT_EQ(Shown("p/m.obj"), B);
}

}  // namespace
