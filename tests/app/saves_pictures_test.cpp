// What a save does with the pictures of a model and what it says of them: materials that show
// one picture share it, read once and saved to one file; a re-save whose first picture name
// another model file holds replaces its own earlier picture instead of writing one more; a
// picture whose file changed since it was read is saved under a new name and the save says so;
// what a save without a record replaces it names; a save refused by another save's hold of the
// folder names the model file; the user's Yes to replacing an OBJ file's material file holds
// whatever else names it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../saved_files.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"
#include "saves_fixture.h"

namespace {

using savedfiles::Bytes;
using savedfiles::Gradient;
using savedfiles::Reopened;

class SavesPictures : public TSavesFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    RegisterVectorFileFormats();
  }
  // Folder/Name.obj and Name.mtl written by hand: Materials quads, material k ("skin", then
  // "skin1", ...) showing Picture.
  void HandMade(const std::string& Folder, const std::string& Name, const std::string& Picture,
                int Materials = 1) const {
    std::ofstream Mtl(At(Folder + "/" + Name + ".mtl"));
    std::ofstream Obj(At(Folder + "/" + Name + ".obj"));
    Obj << "mtllib " << Name << ".mtl\nvt 0 0\nvt 1 0\nvt 1 1\n";
    for (int k = 0; k < Materials; ++k) {
      const std::string Material = k == 0 ? "skin" : "skin" + std::to_string(k);
      Mtl << "newmtl " << Material << "\nKd 1 1 1\nmap_Kd " << Picture << "\n";
      Obj << "v " << k << " 0 0\nv " << k + 1 << " 0 0\nv " << k + 1 << " 1 0\nusemtl "
          << Material << "\nf " << 3 * k + 1 << "/1 " << 3 * k + 2 << "/2 " << 3 * k + 3
          << "/3\n";
    }
  }
  // Folder/m.obj showing Image as Folder/tex.png.
  void Model(const std::string& Folder, const QImage& Image, int Materials = 1) const {
    ASSERT_TRUE(Image.save(QString::fromStdString(At(Folder + "/tex.png"))));
    HandMade(Folder, "m", "tex.png", Materials);
  }
  // The picture files of the folder.
  int Pictures(const std::string& Folder) const {
    return static_cast<int>(QDir(QDir(Root.path()).filePath(QString::fromStdString(Folder)))
                                .entryList({QStringLiteral("*.png")}, QDir::Files)
                                .size());
  }
};

// The host of a save that another save's hold of a folder refuses at once.
struct TNoWaitHost : TFakeHost {
  bool KeepWaitingForSave(const std::string& /*What*/, double /*Seconds*/) override {
    return false;
  }
};

// Materials naming one picture file share one picture when read (not one copy each), and a save
// writes that picture to one file, named by every one of them.
TEST_F(SavesPictures, MaterialsNamingOnePictureShareItAndASaveWritesItOnce) {
  const QImage Shown = Gradient(16, 16);
  ASSERT_NO_FATAL_FAILURE(Model("src", Shown, 6));
  for (const char* Target : {"out/m.obj", "vxm/m.vxm"}) {
    SCOPED_TRACE(Target);
    const auto R = Run("home", "src/m.obj");
    const TGLMaterialLibrary& Library = R->Doc.GLMaterialLibrary;
    const TGLLibMaterial* First = Library.LibMaterialByName("skin");
    ASSERT_NE(First, nullptr);
    for (int k = 1; k < 6; ++k) {
      const TGLLibMaterial* M = Library.LibMaterialByName("skin" + std::to_string(k));
      ASSERT_NE(M, nullptr);
      EXPECT_EQ(M->Texture.Image.constBits(), First->Texture.Image.constBits()) << k;
    }
    ASSERT_TRUE(R->Files->SaveToFile(At(Target))) << R->Files->LastError;
    const std::string Folder = std::filesystem::path(Target).parent_path().string();
    EXPECT_EQ(Pictures(Folder), 1);
    for (const char* Material : {"skin", "skin3", "skin5"})
      EXPECT_EQ(Reopened(At(Target), Material), Shown.convertToFormat(QImage::Format_RGB32))
          << Material;
  }
}

// P/a.obj saved with its own tex.png, which the user's x.obj then names too: each re-save with
// another picture goes to a free name once, and later re-saves replace that picture of their own
// instead of writing one more.
TEST_F(SavesPictures, ReSavesReplaceTheirOwnFreeNamedPictureInsteadOfPilingUp) {
  const std::vector<QImage> Colours{Gradient(8, 8), Gradient(8, 8).mirrored(true, false),
                                    Gradient(8, 8).mirrored(false, true)};
  for (size_t i = 0; i < Colours.size(); ++i)
    ASSERT_NO_FATAL_FAILURE(Model("src" + std::to_string(i), Colours[i]));
  ASSERT_NO_FATAL_FAILURE(Save("home", "src0/m.obj", "P/a.obj"));
  ASSERT_NO_FATAL_FAILURE(HandMade("P", "x", "tex.png"));
  const int Before = Pictures("P");
  size_t Last = 0;
  for (int k = 1; k <= 5; ++k) {
    Last = 1 + k % 2;
    ASSERT_NO_FATAL_FAILURE(Save("home", "src" + std::to_string(Last) + "/m.obj", "P/a.obj"));
  }
  EXPECT_LE(Pictures("P"), Before + 1);
  EXPECT_EQ(Reopened(At("P/x.obj"), "skin"), Colours[0]);
  EXPECT_EQ(Reopened(At("P/a.obj"), "skin"), Colours[Last]);
}

// The picture file changed on disk between the open and the save: the picture shown is saved
// under a new name, and the save says so once it ended, naming both files.
TEST_F(SavesPictures, APictureFileChangedSinceItWasReadIsSaidToBeSavedUnderANewName) {
  ASSERT_NO_FATAL_FAILURE(Model("P", Gradient(8, 8)));
  const auto R = Run("home", "P/m.obj");
  ASSERT_TRUE(Gradient(12, 12).save(QString::fromStdString(At("P/tex.png"))));
  ASSERT_TRUE(R->Files->SaveToFile(At("P/m.vxm"))) << R->Files->LastError;
  EXPECT_EQ(Reopened(At("P/m.vxm"), "skin"), Gradient(8, 8));
  std::vector<std::string> Said;
  for (const std::string& M : R->Host.Messages)
    if (M.find(At("P/tex.png")) != std::string::npos) Said.push_back(M);
  ASSERT_EQ(Said.size(), 1u);
  EXPECT_NE(Said[0].find(At("P/tex_2.png")), std::string::npos) << Said[0];
}

// Without a record (the data folder lies under a regular file) an OBJ re-save replaces the
// material file its OBJ file names: what it says after the save names that file.
TEST_F(SavesPictures, ASaveWithoutARecordNamesTheMaterialFileItReplaced) {
  ASSERT_NO_FATAL_FAILURE(Model("P", Gradient(8, 8)));
  std::ofstream(At("P/m.mtl"), std::ios::app) << "# the user's own line\n";
  const std::string Users = Bytes(At("P/m.mtl"));
  std::ofstream(At("afile")) << "x";
  TDocument Doc;
  TFakeHost Host;
  TFileDispatch Files(Doc, Host);
  Files.WrittenFiles->SetRecordFolder(At("afile") + "/home/writtenfiles");
  ASSERT_TRUE(Files.OpenFile1(At("P/m.obj"), false, "", false)) << Files.LastError;
  ASSERT_TRUE(Files.SaveToFile(At("P/m.obj"))) << Files.LastError;
  ASSERT_NE(Bytes(At("P/m.mtl")), Users);
  std::string Said;
  for (const std::string& M : Host.Messages)
    if (M.find("record of saved files") != std::string::npos) Said += M;
  EXPECT_EQ(Said.find("replaces or removes no file"), std::string::npos) << Said;
  EXPECT_NE(Said.find("It replaced 'm.mtl'."), std::string::npos) << Said;
}

// Another save holds the folder the picture goes into, and the host does not wait: the refusal
// names the model file and the other save, not the picture.
TEST_F(SavesPictures, ASaveRefusedByAnotherSavesHoldOfTheFolderNamesTheModelFile) {
  ASSERT_NO_FATAL_FAILURE(Model("src", Gradient(8, 8)));
  std::filesystem::create_directories(At("P"));
  TDocument Doc;
  TNoWaitHost Host;
  TFileDispatch Files(Doc, Host);
  Files.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
  ASSERT_TRUE(Files.OpenFile1(At("src/m.obj"), false, "", false)) << Files.LastError;
  const int Held = ::open(At("P").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(Held, 0);
  ASSERT_EQ(::flock(Held, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(Files.SaveToFile(At("P/m.vxm")));
  ::close(Held);
  EXPECT_EQ(Files.LastError.rfind("Error! The file 'm.vxm' was not saved. Another save in the "
                                  "folder",
                                  0),
            0u)
      << Files.LastError;
  EXPECT_FALSE(std::filesystem::exists(At("P/m.vxm")));
}

// The user answered Yes to replacing m.mtl in the material file's dialog: the export replaces it,
// whether the OBJ file it replaces names it or not, and whatever other OBJ file names it too; with
// nobody asked, the other OBJ file's materials stay and the export's go to a side file.
TEST_F(SavesPictures, TheUsersYesToReplacingTheMaterialFileHoldsInEveryCase) {
  struct TAllowing : TFakeHost {
    bool Allowed = false;
    std::string Mtl;
    std::vector<std::string> Confirms;
    bool ChooseMaterialFileName(std::string& FileName) override {
      FileName = Mtl;
      return true;
    }
    bool MaterialFileReplaceAllowed(const std::string& FileName) override {
      return Allowed && FileName == Mtl;
    }
    bool ConfirmReplaceFile(const std::string& FileName) override {
      Confirms.push_back(FileName);
      return false;
    }
  };
  struct TCase {
    const char* Obj;
    bool Allowed;
    bool Replaced;
  };
  for (const TCase& Case : {TCase{"m.obj", true, true}, TCase{"n.obj", true, true},
                            TCase{"m.obj", false, false}}) {
    SCOPED_TRACE(std::string(Case.Obj) + (Case.Allowed ? ", allowed" : ", nobody asked"));
    const std::string Folder = std::string("c") + Case.Obj + (Case.Allowed ? "y" : "n");
    ASSERT_NO_FATAL_FAILURE(Model(Folder, Gradient(8, 8)));
    std::ofstream(At(Folder + "/b.obj")) << "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\n"
                                             "usemtl skin\nf 1 2 3\n";
    const std::string Users = Bytes(At(Folder + "/m.mtl"));
    TDocument Doc;
    TAllowing Host;
    Host.Allowed = Case.Allowed;
    Host.Mtl = At(Folder + "/m.mtl");
    TFileDispatch Files(Doc, Host);
    Files.WrittenFiles->SetRecordFolder(At("home/writtenfiles"));
    ASSERT_TRUE(Files.OpenFile1(At(Folder + "/m.obj"), false, "", false)) << Files.LastError;
    ASSERT_TRUE(Files.SaveToFile(At(Folder + "/" + Case.Obj))) << Files.LastError;
    EXPECT_EQ(Bytes(At(Folder + "/m.mtl")) != Users, Case.Replaced);
    EXPECT_EQ(std::filesystem::exists(At(Folder + "/m-new.mtl")), !Case.Replaced);
    EXPECT_TRUE(Host.Confirms.empty());
  }
}

}  // namespace
