// Whether model files name other files: a name counts wherever its bytes occur in a file (case
// of A..Z aside), also across the pieces a file is read in and through the material files it
// names; a file that cannot be read answers nothing, at once, whatever it is.

#include "common/names_in_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/ascii_text.h"

namespace {

using namespace std::string_literals;

// How the scanner is set up: the size of its pieces and of its table (a tiny table leaves all
// but the first state to the failure links).
struct TSetup {
  const char* Label;
  std::size_t ChunkBytes;
  std::size_t TableBytes;
};

void PrintTo(const TSetup& Setup, std::ostream* Out) {
  *Out << Setup.Label;
}

class NamesInFilesScan : public ::testing::TestWithParam<TSetup> {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  std::string At(const std::string& Name) const {
    return QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  }
  std::string Write(const std::string& Name, const std::string& Bytes) const {
    const std::string Path = At(Name);
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
    return Path;
  }
  TNamesInFiles Scanner(std::vector<std::string> Names) const {
    return TNamesInFiles(std::move(Names), GetParam().ChunkBytes, GetParam().TableBytes);
  }
  QTemporaryDir Dir;
};

// Filler of an OBJ file that holds none of the tests' names.
std::string VertexLines(std::size_t Bytes) {
  std::string Text;
  for (int I = 0; Text.size() < Bytes; ++I) Text += "v " + std::to_string(I % 97) + ".25 -1.5 0\n";
  Text.resize(Bytes);
  return Text;
}

struct TFoundCase {
  const char* What;
  std::string Name;
  std::string Bytes;
  bool Found;
};

const std::vector<TFoundCase>& FoundCases() {
  static const std::vector<TFoundCase> Cases = {
      {"blank in the name", "my tex.png", "map_Kd my tex.png\r\n", true},
      {"brackets", "tex(1).png", "map_Kd tex(1).png", true},
      {"apostrophe", "it's.png", "texture 'it's.png'", true},
      {"equals and comma", "a=b,c.png", "tex=a=b,c.png,next", true},
      {"written in quotes", "quoted.png", "ImageTextureFile \"quoted.png\";", true},
      {"quotes in the name", "\"q\".png", "name=\"q\".png", true},
      {"upper case in the file", "image1.jpg", "MAPIMAGE1.JPG", true},
      {"upper case in the name", "IMAGE1.JPG", "image1.jpg", true},
      {"binary chunk", "tex.png", "\x00\xa3\x10\x00\x00\x00tex.png\x00\xff\x01"s, true},
      {"at the very start", "tex.png", "tex.png and more", true},
      {"at the very end", "tex.png", "ends with tex.png", true},
      {"inside a longer name", "tex.png", "mytex.pngs", true},
      {"path of the name", "textures/sub/tex.png", "..\\maps\\tex.png", true},
      {"folder part only", "pictures/", "in pictures", true},
      {"8-bit bytes", "bild_\xc3\xa4.png", "bild_\xc3\xa4.png", true},
      {"the whole file", "only.png", "only.png", true},
      {"another name", "tex2.png", "tex1.png tex3.png", false},
      {"a prefix only", "texture.png", "texture.pn", false},
      {"broken by a line end", "tex.png", "tex.\npng", false},
      {"a suffix only", "tex.png", "ex.png", false},
      {"no case folding beyond A..Z", "\xc3\xa9.png", "\xc3\x89.png", false},
      {"empty name", "", "anything at all", false},
      {"root only", "/", "/ / /", false},
      {"empty file", "tex.png", "", false},
  };
  return Cases;
}

TEST_P(NamesInFilesScan, FindsNamesWhateverTheBytesAround) {
  const auto& Cases = FoundCases();
  std::vector<std::string> All;
  for (const TFoundCase& C : Cases) All.push_back(C.Name);
  TNamesInFiles Together = Scanner(All);
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    const TFoundCase& C = Cases[I];
    SCOPED_TRACE(C.What);
    const std::string File = Write("case" + std::to_string(I) + ".obj", C.Bytes);
    TNamesInFiles Alone = Scanner({C.Name});
    const auto One = Alone.In(File);
    ASSERT_TRUE(One);
    EXPECT_EQ((*One)[0], C.Found);
    // Among all the names at once: the other names may occur in these bytes too.
    const auto Many = Together.In(File);
    ASSERT_TRUE(Many);
    ASSERT_EQ(Many->size(), Cases.size());
    EXPECT_EQ((*Many)[I], C.Found);
  }
}

TEST_P(NamesInFilesScan, FindsNamesAcrossThePiecesOfAFile) {
  // A material file beside the model, and one of another model, whose name is looked for
  // through the whole file.
  Write("m.mtl", "map_Kd via.png\n");
  Write("other.mtl", "map_Kd absent.png\n");
  const std::size_t Chunk = std::min<std::size_t>(GetParam().ChunkBytes, 1 << 20);
  for (const std::string Name : {"across.png", "m.mtl"}) {
    // The name starts at each place from wholly before the end of the first piece to wholly
    // after.
    for (std::size_t Before = 0; Before <= Name.size(); ++Before) {
      SCOPED_TRACE(Name + " " + std::to_string(Before));
      const std::size_t Start = Chunk > Before ? Chunk - Before : 0;
      const std::string File =
          Write("big.obj", VertexLines(Start) + Name + VertexLines(Chunk + 100));
      TNamesInFiles Names = Scanner({"across.png", "via.png", "absent.png"});
      EXPECT_EQ(Names.In(File), (std::vector<bool>{Name == "across.png", Name == "m.mtl", false}));
    }
  }
}

TEST_P(NamesInFilesScan, ReportsEachNameOfABatch) {
  // The same name in several spellings, an empty one, and names that end inside each other.
  const std::vector<std::string> Names = {"tex.png", "TEX.PNG", "",    "dir/tex.png", "other.png",
                                          "he",      "she",     "his", "hers",        "z.png"};
  TNamesInFiles Scanner_ = Scanner(Names);
  EXPECT_EQ(Scanner_.In(Write("a.obj", "ushers tex.png")),
            (std::vector<bool>{true, true, false, true, false, true, true, false, true, false}));
  // A second file of the same scanner starts afresh.
  EXPECT_EQ(Scanner_.In(Write("b.obj", "other.png z.pnG")),
            (std::vector<bool>{false, false, false, false, true, true, false, false, false, true}));
  EXPECT_EQ(Scanner_.In(Write("c.obj", "nothing at all")), std::vector<bool>(Names.size(), false));
}

TEST_P(NamesInFilesScan, AgreesWithAPlainSearchOnManyNames) {
  // A small alphabet makes names share prefixes and end inside one another.
  std::mt19937 Random(12345);
  const std::string Letters = "abAB.c_1";
  const auto RandomText = [&](std::size_t Length) {
    std::string Text;
    for (std::size_t I = 0; I < Length; ++I) Text += Letters[Random() % Letters.size()];
    return Text;
  };
  std::vector<std::string> Names;
  for (int I = 0; I < 300; ++I) Names.push_back(RandomText(1 + Random() % 9));
  TNamesInFiles Scanner_ = Scanner(Names);
  for (int Round = 0; Round < 20; ++Round) {
    std::string Text = RandomText(200 + Random() % 3000);
    // And bytes that are in no name.
    for (int I = 0; I < 20; ++I) Text[Random() % Text.size()] = static_cast<char>(Random() % 256);
    const auto Found = Scanner_.In(Write("random.obj", Text));
    ASSERT_TRUE(Found);
    const std::string Lower = LowerAsciiText(Text);
    for (std::size_t I = 0; I < Names.size(); ++I)
      ASSERT_EQ((*Found)[I], Lower.find(LowerAsciiText(Names[I])) != std::string::npos)
          << "round " << Round << " name " << Names[I];
  }
}

TEST_P(NamesInFilesScan, FollowsTheMaterialFilesAModelNames) {
  Write("m.mtl", "newmtl a\nmap_Kd sub/tex.png\nmap_Bump n.mtl\n");
  Write("n.mtl", "map_Kd deeper.png\n");
  Write("lib.mlb", "Texture=libtex.jpg\n");
  Write("unused.mtl", "map_Kd unused.png\n");
  const std::vector<std::string> Names = {"tex.png", "deeper.png", "libtex.jpg", "unused.png",
                                          "m.mtl"};
  struct TCase {
    const char* What;
    std::string Obj;
    std::vector<bool> Found;
  } Cases[] = {
      {"names the material file",
       "mtllib m.mtl\nusemtl a\nf 1 2 3\n",
       {true, false, false, false, true}},
      {"in other case", "MTLLIB M.MTL\n", {true, false, false, false, true}},
      {"the library of the export", "mtllib lib.mlb\n", {false, false, true, false, false}},
      {"names none", "usemtl a\nf 1 2 3\n", {false, false, false, false, false}},
  };
  TNamesInFiles Scanner_ = Scanner(Names);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(Scanner_.In(Write("model.obj", C.Obj)), C.Found);
  }
  // Material files in a folder of their own are another model's.
  EXPECT_EQ(Scanner_.In(Write("sub/model.obj", "mtllib m.mtl\n")),
            (std::vector<bool>{false, false, false, false, true}));
}

TEST_P(NamesInFilesScan, ReadsAMaterialFileAgainWhenItChanged) {
  TNamesInFiles Scanner_ = Scanner({"tex.png", "new.png"});
  const std::string Obj = Write("model.obj", "mtllib m.mtl\n");
  Write("m.mtl", "map_Kd tex.png\n");
  EXPECT_EQ(Scanner_.In(Obj), (std::vector<bool>{true, false}));
  Write("m.mtl", "map_Kd new.png and more\n");
  EXPECT_EQ(Scanner_.In(Obj), (std::vector<bool>{false, true}));
  // A material file that can no longer be read may name anything.
  std::filesystem::remove(At("m.mtl"));
  ASSERT_EQ(::mkfifo(At("m.mtl").c_str(), 0600), 0);
  EXPECT_EQ(Scanner_.In(Obj), (std::vector<bool>{true, true}));
  std::filesystem::remove(At("m.mtl"));
  EXPECT_EQ(Scanner_.In(Obj), (std::vector<bool>{true, true}));
}

TEST_P(NamesInFilesScan, AnswersNothingForWhatCannotBeRead) {
  ASSERT_EQ(::mkfifo(At("pipe.obj").c_str(), 0600), 0);
  std::filesystem::create_directory(At("folder.obj"));
  const std::string Missing = At("missing.obj");
  for (const std::vector<std::string>& Names :
       {std::vector<std::string>{"tex.png"}, std::vector<std::string>{""}}) {
    for (const std::string& File : {At("pipe.obj"), At("folder.obj"), Missing, "/dev/zero"s, ""s}) {
      SCOPED_TRACE(File);
      auto Pending = std::async(std::launch::async, [&] { return Scanner(Names).In(File); });
      if (Pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the waiting open go before failing.
        const int Writer = ::open(At("pipe.obj").c_str(), O_WRONLY | O_NONBLOCK);
        if (Writer >= 0) ::close(Writer);
        FAIL() << "no answer";
      }
      EXPECT_EQ(Pending.get(), std::nullopt);
    }
  }
  // Without names to look for, a readable file names none of them.
  EXPECT_EQ(Scanner({"", "/"}).In(Write("x.obj", "x")), (std::vector<bool>{false, false}));
  EXPECT_EQ(Scanner({}).In(Write("x.obj", "x")), std::vector<bool>{});
}

TEST_P(NamesInFilesScan, FollowsTheMaterialFilesAnObjFileNamesByAPath) {
  Write("p/mats/u.mtl", "newmtl a\nmap_Kd ../deep.png\n");
  Write("p/my mats/v.mtl", "map_Kd blank.png\n");
  Write("lib/w.mtl", "map_Kd up.png\n");
  const std::vector<std::string> Names = {"deep.png", "blank.png", "up.png"};
  struct TCase {
    const char* What;
    std::string File, Bytes;
    std::vector<bool> Found;
  } Cases[] = {
      {"into a sub-folder",
       "p/m.obj",
       "v 0 0 0\nmtllib mats/u.mtl\nusemtl a\n",
       {true, false, false}},
      {"in other case, with backslashes",
       "p/m.obj",
       "MtlLib mats\\u.mtl\r\n",
       {true, false, false}},
      {"with a blank", "p/m.obj", "mtllib my mats/v.mtl\n", {false, true, false}},
      {"into the folder above", "p/m.obj", "mtllib ../lib/w.mtl", {false, false, true}},
      {"several on a line",
       "p/m.obj",
       "mtllib none.mtl ../lib/w.mtl mats/u.mtl\n",
       {true, false, true}},
      {"several lines", "p/m.obj", "mtllib mats/u.mtl\nmtllib ../lib/w.mtl\n", {true, false, true}},
      {"a file that is not there", "p/m.obj", "mtllib gone/x.mtl\n", {false, false, false}},
      {"from the file's own folder", "p/mats/m.obj", "mtllib u.mtl\n", {true, false, false}},
      {"not an OBJ file", "p/m.3ds", "mtllib mats/u.mtl\n", {false, false, false}},
  };
  TNamesInFiles Scanner_ = Scanner(Names);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(Scanner_.In(Write(C.File, VertexLines(300) + C.Bytes)), C.Found);
  }
  // Beyond what the scan follows, it cannot tell what the file names: every name.
  std::string Many;
  for (std::size_t I = 0; I <= kNamesInFilesMaterialPaths; ++I)
    Many += "mtllib m" + std::to_string(I) + "/x.mtl\n";
  EXPECT_EQ(Scanner_.In(Write("p/many.obj", Many)), std::vector<bool>(Names.size(), true));
  EXPECT_EQ(
      Scanner_.In(Write("p/long.obj", "mtllib " + std::string(kNamesInFilesMaterialLine, 'a'))),
      std::vector<bool>(Names.size(), true));
}

TEST_P(NamesInFilesScan, FindsAPictureByTheNameWithoutTheExtensionItsReaderAdds) {
  const std::vector<std::string> Names = {"tex.jpg", "sub/tex.TGA", "tex.bmp", "tex.png",
                                          "other.jpg"};
  TNamesInFiles Scanner_ = Scanner(Names);
  const std::string Chunk = "\x02\0\0\0\x04\0\0\0tex\0"s;
  EXPECT_EQ(Scanner_.In(Write("car.dff", Chunk)),
            (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(Scanner_.In(Write("CAR.DFF", Chunk)),
            (std::vector<bool>{true, true, true, false, false}));
  // A reader that adds no extension: the whole name only.
  EXPECT_EQ(Scanner_.In(Write("car.obj", Chunk)), std::vector<bool>(Names.size(), false));
}

INSTANTIATE_TEST_SUITE_P(
    NamesInFiles, NamesInFilesScan,
    ::testing::Values(TSetup{"Defaults", kNamesInFilesChunkBytes, kNamesInFilesTableBytes},
                      TSetup{"SmallPieces", 7, kNamesInFilesTableBytes},
                      TSetup{"OneBytePieces", 1, kNamesInFilesTableBytes},
                      TSetup{"FailureLinks", 64, 1}, TSetup{"SomeRows", 13, 600}),
    [](const ::testing::TestParamInfo<TSetup>& Info) { return std::string(Info.param.Label); });

// A file is read only as far as the size it had when opened: one of the system's files that tells
// no size and never ends, or one that grows while read, names every file, at once.
TEST(NamesInFilesBounds, AFileThatNeverEndsOrChangesWhileReadNamesEveryFile) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const std::string Endless = Dir.filePath("p.obj").toStdString();
  std::filesystem::create_symlink("/proc/self/pagemap", Endless);
  const std::string Growing = Dir.filePath("g.obj").toStdString();
  std::ofstream(Growing) << VertexLines(std::size_t{4} << 20);
  std::atomic<bool> Done = false;
  std::thread Writer([&] {
    std::ofstream Out(Growing, std::ios::app);
    while (!Done) Out << VertexLines(4096) << std::flush;
  });
  for (const std::string& File : {Endless, Growing}) {
    SCOPED_TRACE(File);
    auto Pending = std::async(std::launch::async, [&] {
      TNamesInFiles Names({"tex.png"}, std::size_t{64} << 10);
      return Names.In(File);
    });
    if (Pending.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // The read would go on for minutes: no test after this one would run.
      std::fprintf(stderr, "%s: still read after 20 s\n", File.c_str());
      std::_Exit(1);
    }
    EXPECT_EQ(Pending.get(), std::nullopt);
  }
  Done = true;
  Writer.join();
  // The same file, no longer written: read whole.
  EXPECT_EQ(TNamesInFiles({"tex.png"}).In(Growing), std::vector<bool>{false});
}

// The scan's access refused as another user's would be: a folder that cannot be listed names
// every file (its model files cannot be told), and so does a model file that cannot be read.
TEST(NamesInFilesBounds, WhatCannotBeListedOrReadNamesEveryFile) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const std::string Folder = std::filesystem::canonical(Dir.path().toStdString()).string();
  std::ofstream(Folder + "/a.obj") << "nothing";
  std::ofstream(Folder + "/b.OBJ") << "nothing";
  std::ofstream(Folder + "/tex.png") << "picture";
  std::filesystem::create_directory(Folder + "/dir.obj");
  ASSERT_TRUE(ListModelFiles(Folder));
  std::vector<std::string> Listed = *ListModelFiles(Folder);
  std::sort(Listed.begin(), Listed.end());
  EXPECT_EQ(Listed, (std::vector<std::string>{"a.obj", "b.OBJ"}));

  class TRefused final : public TScanAccess {
   public:
    explicit TRefused(std::string Path) : FPath(std::move(Path)) {}
    int Open(const std::string& Path, int Flags) override {
      if (Path == FPath) {
        errno = EACCES;
        return -1;
      }
      return ::open(Path.c_str(), Flags);
    }
    std::string FPath;
  };
  for (const std::string& Refused : {Folder, Folder + "/a.obj"}) {
    SCOPED_TRACE(Refused);
    TRefused Access(Refused);
    TScanAccess* Was = UseScanAccess(&Access);
    EXPECT_EQ(ListModelFiles(Folder).has_value(), Refused != Folder);
    EXPECT_EQ(TNamesInFiles({"tex.png"}).In(Folder + "/a.obj"), std::nullopt);
    UseScanAccess(Was);
  }
  EXPECT_EQ(TNamesInFiles({"tex.png"}).In(Folder + "/a.obj"), std::vector<bool>{false});
}

// A folder reached by a link to it: the path used leads to it too; a path that leads elsewhere,
// or nowhere, is no other path of it.
TEST(NamesInFilesBounds, TellsTheOtherPathsOfAFolder) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const std::string Root = std::filesystem::canonical(Dir.path().toStdString()).string();
  std::filesystem::create_directories(Root + "/else/P");
  std::filesystem::create_directories(Root + "/proj");
  std::filesystem::create_directory_symlink("../else/P", Root + "/proj/P");
  EXPECT_EQ(OtherPathsOfFolder(Root + "/else/P", Root + "/proj/P"),
            std::vector<std::string>{Root + "/proj/P"});
  EXPECT_TRUE(OtherPathsOfFolder(Root + "/else/P", Root + "/proj").empty());
  EXPECT_TRUE(OtherPathsOfFolder(Root + "/else/P", Root + "/gone/P").empty());
  EXPECT_TRUE(OtherPathsOfFolder(Root + "/else/P", Root + "/else/P").empty());
}

TEST(NamesInFilesModelFileName, TellsModelAndMaterialFilesByExtension) {
  struct TCase {
    const char* Name;
    bool Model;
  } Cases[] = {
      {"a.vxm", true},      {"A.OBJ", true},         {"m.Mtl", true},  {"lib.mlb", true},
      {"b.3ds", true},      {"p.prj", true},         {"s.objf", true}, {"c.smd", true},
      {"d.x", true},        {"e.md2", true},         {"f.MD3", true},  {"g.lwo", true},
      {"h.ms3d", true},     {"i.b3d", true},         {"j.wrl", true},  {"k.4ds", true},
      {"l.dff", true},      {"m.cir", true},         {"n.ani", true},  {"o.dcx", true},
      {"q.bsp", true},      {"r.mdl", true},         {"s.fbx", true},  {"t.dae", true},
      {"u.gltf", true},     {"v.glb", true},         {"w.ase", true},  {"x.blend", true},
      {"dir/y.obj", true},  {"tex.png", false},      {"obj", false},   {"a.objx", false},
      {"a.obj.png", false}, {"dir.obj/file", false}, {"", false},      {"a.xx", false},
  };
  for (const TCase& C : Cases) EXPECT_EQ(IsModelFileName(C.Name), C.Model) << C.Name;
}

}  // namespace
