/*
 * Checks the folder stack, the path and mask helpers, the directory listing and the whole-file
 * readers and writers. Tests that touch the disk share a fixture with a fresh root folder: they
 * build files below it, call the function under test, then compare bytes, text or the current
 * folder. The current folder, the folder stack and the beep handler outlive a single test. The
 * fixture restores the first two, while a test that sets the handler removes it itself. The pure
 * string functions run as tables of cases without the fixture.
 */
#include "common/files_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/core_routines.h"

namespace {

namespace fs = std::filesystem;

// Works in a fresh temporary folder and puts back the current folder and an empty folder stack.
class FilesFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = fs::current_path();
    // The random number keeps two runs of the same test apart, and the test name shows which test
    // a leftover folder belongs to.
    Root = fs::temp_directory_path() /
           ("vexmo3d_files_" + std::to_string(std::random_device{}()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Root);
    // The current folder is reported with symbolic links resolved, so comparing it with Root works
    // only if Root is resolved too. The folder must exist by then, hence the creation first.
    Root = fs::canonical(Root);
  }
  // The order matters. Each pop changes the current folder, so the stack is emptied before Saved
  // is set, and the process has to leave Root before Root is deleted. The loop ends even when a
  // pop fails, because a failed pop still drops its entry.
  void TearDown() override {
    while (FolderStackDepth() > 0) PopCurrentDir();
    fs::current_path(Saved);
    std::error_code Ec;
    // Gives back the rights that the unreadable-file test takes away. In tests without such a file
    // the call fails, and Ec takes that error instead of an exception.
    fs::permissions(Root / "locked", fs::perms::owner_all, Ec);
    fs::remove_all(Root);
  }
  std::string P(const std::string& Name) const { return (Root / Name).string(); }
  // Creates the parent folders first, so a nested name such as "top/sub/c.txt" needs no setup. The
  // stream is a temporary: it is flushed and closed at the end of the statement, before the caller
  // reads the file.
  void Write(const std::string& Name, const std::string& Bytes) const {
    fs::create_directories((Root / Name).parent_path());
    std::ofstream(Root / Name, std::ios::binary) << Bytes;
  }
  // Binary mode keeps line ends and zero bytes as stored. A missing file also reads as "", so a
  // test for an empty file has to check separately that the file exists.
  std::string Read(const std::string& Name) const {
    std::ifstream In(Root / Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  fs::path Saved, Root;
};

TEST_F(FilesFolders, PushPopRestoresFoldersInOrder) {
  fs::create_directories(Root / "A");
  fs::create_directories(Root / "B");
  fs::create_directories(Root / "C");
  fs::current_path(Root / "A");
  int Beeps = 0;
  // The lambda refers to the local counter, so the handler has to be removed before this test
  // returns.
  SetBeepHandler([&] { ++Beeps; });
  EXPECT_TRUE(PushCurrentDir(P("B")));
  EXPECT_EQ(fs::current_path(), Root / "B");
  EXPECT_TRUE(PushCurrentDir(P("C")));
  EXPECT_EQ(fs::current_path(), Root / "C");
  EXPECT_TRUE(PopCurrentDir());
  EXPECT_EQ(fs::current_path(), Root / "B");
  EXPECT_TRUE(PopCurrentDir());
  EXPECT_EQ(fs::current_path(), Root / "A");
  EXPECT_FALSE(PopCurrentDir());  // empty stack: only a beep
  EXPECT_EQ(fs::current_path(), Root / "A");
  EXPECT_EQ(Beeps, 1);
  SetBeepHandler(nullptr);

  // Pushes the current folder without changing it, so a plain change of folder afterwards is
  // undone by the next pop.
  SaveCurrentDir();
  fs::current_path(Root / "C");
  EXPECT_TRUE(PopCurrentDir());
  EXPECT_EQ(fs::current_path(), Root / "A");
}

TEST_F(FilesFolders, FailedChangesAreReportedAndStayPaired) {
  fs::current_path(Root);
  // A push that cannot enter the folder still stores an entry. Callers can therefore pop once for
  // each push, whatever the push returned.
  EXPECT_FALSE(PushCurrentDir(P("missing")));
  EXPECT_EQ(fs::current_path(), Root);
  EXPECT_EQ(FolderStackDepth(), 1);
  EXPECT_TRUE(PopCurrentDir());
  EXPECT_EQ(FolderStackDepth(), 0);

  // The folder of an entry disappears before the pop.
  fs::create_directories(Root / "gone");
  fs::current_path(Root / "gone");
  EXPECT_TRUE(PushCurrentDir(Root.string()));
  fs::remove(Root / "gone");
  // The entry is used up although its folder is gone: the result is false, the current folder
  // stays Root and the depth returns to 0.
  EXPECT_FALSE(PopCurrentDir());
  EXPECT_EQ(fs::current_path(), Root);
  EXPECT_EQ(FolderStackDepth(), 0);
}

TEST_F(FilesFolders, ScopeRestoresTheFolderHoweverItEnds) {
  fs::create_directories(Root / "A");
  fs::create_directories(Root / "B");
  fs::current_path(Root / "A");
  {
    const TCurrentDirScope Scope(P("B"));
    EXPECT_EQ(fs::current_path(), Root / "B");
    EXPECT_EQ(FolderStackDepth(), 1);
  }
  EXPECT_EQ(fs::current_path(), Root / "A");
  EXPECT_EQ(FolderStackDepth(), 0);
  // Left by an exception, and into a folder that is not there.
  try {
    const TCurrentDirScope Scope(P("B"));
    // This scope stays in B but still has its stack entry. Unwinding destroys it first, which pops
    // back to B, and then destroys Scope, which pops back to A.
    const TCurrentDirScope Missing(P("missing"));
    EXPECT_EQ(fs::current_path(), Root / "B");
    throw std::runtime_error("read failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(fs::current_path(), Root / "A");
  EXPECT_EQ(FolderStackDepth(), 0);
}

TEST(FilesFoldersPaths, TrailingSeparators) {
  // Add and Ensure differ only for empty input: Add turns "" into "/", which is the root folder,
  // while Ensure leaves it empty.
  struct Case {
    std::string In, Add, Ensure, Exclude;
  };
  // Both separators count as trailing, so "a\" gets no extra slash. Exclude strips a whole mixed
  // run, so "a/\/" becomes "a".
  const std::vector<Case> Cases = {
      {"", "/", "", ""},
      {"a", "a/", "a/", "a"},
      {"a/", "a/", "a/", "a"},
      {"a\\", "a\\", "a\\", "a"},
      {"a\\\\\\", "a\\\\\\", "a\\\\\\", "a"},
      {"a/\\/", "a/\\/", "a/\\/", "a"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(AddTrailingBackslash(C.In), C.Add) << C.In;
    EXPECT_EQ(EnsureTrailingBackslash(C.In), C.Ensure) << C.In;
    EXPECT_EQ(ExcludeTrailingBackslashes(C.In), C.Exclude) << C.In;
  }
}

TEST(FilesFoldersPaths, FilterExtension) {
  // The filter is a list of title and mask pairs, and the index counts pairs from 1. Index 3 picks
  // "*.bmp;*.jpg", which names no single extension and is refused, as is "*.*".
  const std::string Filter =
      "Bitmap files (*.bmp)|*.bmp|Jpeg files (*.jpg)|*.jpg|All graphic files "
      "(*.bmp;*.jpg)|*.bmp;*.jpg";
  struct Case {
    std::string Filter;
    int32_t Index;
    bool Ok;
    std::string Ext;
  };
  const std::vector<Case> Cases = {
      {Filter, 1, true, ".bmp"},
      {Filter, 2, true, ".jpg"},
      {Filter, 3, false, "keep"},
      {Filter, 4, false, "keep"},
      {Filter, 0, false, "keep"},
      {Filter, -1, false, "keep"},
      {"Text|*.txt", 1, true, ".txt"},
      {"All|*.*|Text|*.txt", 2, true, ".txt"},
      {"All|*.*|Text|*.txt", 1, false, "keep"},
  };
  for (const auto& C : Cases) {
    // The preset value shows that a refused index leaves the output argument untouched.
    std::string Ext = "keep";
    EXPECT_EQ(FilterExtension(C.Filter, C.Index, Ext), C.Ok) << C.Filter << " " << C.Index;
    EXPECT_EQ(Ext, C.Ext) << C.Filter << " " << C.Index;
  }
}

TEST(FilesFoldersPaths, MatchesMask) {
  struct Case {
    std::string Name, Mask;
    bool Match;
  };
  // Matching ignores case, also inside a range. "*.*" needs a real dot, so "a" does not match, and
  // a "[" that is never closed stands for itself. In "xaxb" each star takes one "x".
  const std::vector<Case> Cases = {
      {"a.txt", "*.txt", true},
      {"A.TXT", "*.txt", true},
      {"a.txt", "*.*", true},
      {"a", "*.*", false},
      {"a", "*", true},
      {"", "*", true},
      {"ab.txt", "?.txt", false},
      {"b.txt", "?.txt", true},
      {"c.txt", "[a-c].*", true},
      {"d.txt", "[a-c].*", false},
      {"d.txt", "[!a-c].*", true},
      {"C.txt", "[a-c].*", true},
      {"a[.txt", "a[.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"xaxb", "*a*b", true},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(MatchesMask(C.Name, C.Mask), C.Match) << C.Name << " " << C.Mask;
}

TEST_F(FilesFolders, ResolveDirectory) {
  fs::create_directories(Root / "d1");
  fs::create_directories(Root / "d2" / "sub");
  fs::current_path(Root);
  const std::string Cur = Root.string() + "/";
  struct Case {
    std::string FileName, Dir1, Dir2, Expected;
  };
  // Dir1 is tried before Dir2. For "sub\x.vxm" there is no d1/sub, so d2/sub is taken. If the
  // folder part is found nowhere, the current folder is the result. Backslashes in the name are
  // accepted and come back as slashes.
  const std::vector<Case> Cases = {
      {"x.vxm", P("d1"), P("d2"), P("d1") + "/"},
      {"x.vxm", P("none"), P("d2"), P("d2") + "/"},
      {"x.vxm", "", "", Cur},
      {P("d1") + "\\x.vxm", "", "", P("d1") + "/"},
      {"sub\\x.vxm", P("d1"), P("d2"), P("d2") + "/sub/"},
      {"nowhere/x.vxm", P("d1"), P("d2"), Cur},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ResolveDirectory(C.FileName, C.Dir1, C.Dir2), C.Expected) << C.FileName;
  }
  EXPECT_TRUE(DirectoryExists(P("d2") + "\\sub"));
  EXPECT_FALSE(DirectoryExists(P("none")));
  EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(FilesFolders, FileListOrderAndForms) {
  Write("top/b.txt", "b");
  Write("top/a.txt", "a");
  Write("top/sub/c.txt", "c");
  Write("top/sub/d.bin", "d");
  Write("top/.hidden.txt", "h");
  const std::string Top = P("top");
  // Files of subfolders come before the folder's own files, and the names are sorted, with the dot
  // ahead of the letters. Here the paths are relative and the separator also follows the last one.
  EXPECT_EQ(FileListText(Top, "*.txt", true, true, true, false, ";"),
            "sub/c.txt;.hidden.txt;a.txt;b.txt;");
  // The mask ignores case, and the trailing backslash of the folder becomes one slash. This form
  // gives full paths and puts the separator only between them.
  EXPECT_EQ(FileListText(Top + "\\", "*.TXT", false, false, true, true, "\n"),
            Top + "/.hidden.txt\n" + Top + "/a.txt\n" + Top + "/b.txt");
  EXPECT_EQ(FileListText(Top, "*.png", true, true, true, true, ";"), "");
  EXPECT_EQ(FileListText(P("missing"), "*", true, true, true, false, ";"), "");
  fs::current_path(Root / "top" / "sub");
  // An empty folder name stands for the current folder.
  EXPECT_EQ(FileListText("", "*", false, false, true, false, ","), "c.txt,d.bin,");
}

TEST_F(FilesFolders, FileListSkipsLinksAndBoundsDepth) {
  Write("top/a.txt", "a");
  // Following this link would lead back into "top" without end.
  fs::create_directory_symlink(Root / "top", Root / "top" / "loop");
  fs::create_symlink(Root / "top" / "a.txt", Root / "top" / "link.txt");
  EXPECT_EQ(FileListText(P("top"), "*", true, true, true, false, ";"), "a.txt;");

  // Nests 70 folders so that f.txt lies beyond the depth the listing goes down to. It is left out
  // without an error, and g.txt near the top is still found.
  std::string Deep = "deep";
  for (int I = 0; I < 70; ++I) Deep += "/d";
  Write(Deep + "/f.txt", "f");
  Write("deep/g.txt", "g");
  EXPECT_EQ(FileListText(P("deep"), "*", true, true, true, false, ";"), "g.txt;");
}

TEST_F(FilesFolders, WholeFileWriters) {
  // LF, CR LF and a lone CR each end a line and are all written as CR LF. The last line, "d", has
  // no ending and gets one; "a\n" below does not get a second.
  SaveTextToFile("a\nb\r\nc\rd", P("t.txt"));
  EXPECT_EQ(Read("t.txt"), "a\r\nb\r\nc\r\nd\r\n");
  SaveTextToFile("a\n", P("t.txt"));
  EXPECT_EQ(Read("t.txt"), "a\r\n");
  SaveTextToFile("", P("t.txt"));
  EXPECT_TRUE(fs::exists(P("t.txt")));
  EXPECT_EQ(Read("t.txt"), "");
  // The length is given because the text holds a zero byte, where a plain literal would stop. This
  // writer changes no byte, so the LF stays alone.
  WriteStringToFile(P("s.bin"), std::string("x\0y\n", 4));
  EXPECT_EQ(Read("s.bin"), std::string("x\0y\n", 4));
  WriteStringToFile(P("s.bin"), "");
  EXPECT_EQ(Read("s.bin"), "");
  EXPECT_THROW(WriteStringToFile(P("missing/s.bin"), "x"), EFileError);
}

TEST_F(FilesFolders, ReadersClampOffsetAndCount) {
  Write("f.bin", std::string("\x01\xAB\xFF", 3));
  struct Case {
    int64_t Offset, Count;
    std::string Hex;
  };
  // The offset is limited to 0 up to the last byte: in a 3-byte file, -5 becomes 0 and 7 becomes
  // 2. The count is cut to what is left, even when offset plus count would overflow 64 bits. A
  // count of 0 or less reads nothing.
  const std::vector<Case> Cases = {
      {0, 2147483647, "01,AB,FF,"},
      {1, 1, "AB,"},
      {1, 99, "AB,FF,"},
      {-5, 2, "01,AB,"},
      {7, 9, "FF,"},
      {2, INT64_MAX, "FF,"},
      {0, 0, ""},
      {0, -3, ""},
      {INT64_MAX, INT64_MAX, "FF,"},
  };
  for (const auto& C : Cases) {
    // Starts as true, so the check below passes only if the reader clears the flag itself.
    bool Failed = true;
    EXPECT_EQ(ReadFileAsHex(P("f.bin"), ",", C.Offset, C.Count, &Failed), C.Hex)
        << C.Offset << " " << C.Count;
    EXPECT_FALSE(Failed);
  }
  EXPECT_EQ(ReadFileAsHex(P("f.bin"), "", 0, 3), "01ABFF");
  EXPECT_EQ(ReadFilePart(P("f.bin"), 0, 2147483647), std::string("\x01\xAB\xFF", 3));

  bool Failed = false;
  // A missing file or a folder is reported through the flag, with an empty result and no
  // exception. An empty file, further down, is no failure.
  EXPECT_EQ(ReadFilePart(P("missing.bin"), 0, 10, &Failed), "");
  EXPECT_TRUE(Failed);
  EXPECT_EQ(ReadFilePart(Root.string(), 0, 10, &Failed), "");  // a folder is no file
  EXPECT_TRUE(Failed);
  Write("empty.bin", "");
  EXPECT_EQ(ReadFileAsHex(P("empty.bin"), ",", 0, 10, &Failed), "");
  EXPECT_FALSE(Failed);
}

// A file that exists but cannot be opened raises, unlike a missing one.
TEST_F(FilesFolders, UnreadableFileRaises) {
  // Permission bits do not stop root, so the read would succeed and the test would fail.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Write("locked", "x");
  fs::permissions(Root / "locked", fs::perms::none);
  EXPECT_THROW(ReadFilePart(P("locked"), 0, 1), EFileError);
}

TEST_F(FilesFolders, WriteHexToFile) {
  fs::current_path(Root);
  // A name without a folder is refused, even though the current folder exists and could be
  // written.
  EXPECT_FALSE(WriteHexToFile("bare.bin", "0a"));
  EXPECT_FALSE(fs::exists(Root / "bare.bin"));
  EXPECT_FALSE(WriteHexToFile(P("missing/x.bin"), "0a"));

  // Digits are taken in pairs and in either case: "0a" and "1B" give two bytes, and the single "7"
  // at the end is dropped.
  EXPECT_TRUE(WriteHexToFile(P("h.bin"), "0a1B7"));
  EXPECT_EQ(Read("h.bin"), "\x0A\x1B");
  EXPECT_TRUE(WriteHexToFile(P("h.bin"), "00ffFF"));
  EXPECT_EQ(Read("h.bin"), std::string("\0\xFF\xFF", 3));

  // A non-hex character refuses the whole text and leaves the file as it was.
  EXPECT_FALSE(WriteHexToFile(P("h.bin"), "0g"));
  // The comma is no hex digit, so text read with a separator cannot be written back. The round
  // trip below reads with an empty separator for that reason.
  EXPECT_FALSE(WriteHexToFile(P("h.bin"), "01,02,"));
  EXPECT_EQ(Read("h.bin"), std::string("\0\xFF\xFF", 3));

  EXPECT_TRUE(WriteHexToFile(P("h.bin"), ""));
  EXPECT_EQ(Read("h.bin"), "");

  // What the reader gives, the writer takes back.
  Write("f.bin", std::string("\x7F\x80", 2));
  EXPECT_TRUE(WriteHexToFile(P("g.bin"), ReadFileAsHex(P("f.bin"), "", 0, 9)));
  EXPECT_EQ(Read("g.bin"), std::string("\x7F\x80", 2));
}

}  // namespace
