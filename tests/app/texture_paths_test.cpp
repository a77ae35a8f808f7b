// The texture folder list: the stored text's split, the text handed back, the existing part, the
// list commands and their enabling rules.
#include "app/texture_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(TexturePaths, SplitJoinAndExistingText) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString A = Dir.path() + "/a";
  ASSERT_TRUE(QDir().mkpath(A));
  const QString Missing = Dir.path() + "/missing";
  struct TCase {
    QString Text;
    QStringList Items;
    QString Existing;
  } const Cases[] = {
      {"", {}, ""},
      {" ; ;", {}, ""},
      // An empty part between two separators is dropped; each folder gets its closing "/".
      {"/x/one;;  /x/two/ ", {"/x/one/", "/x/two/"}, ""},
      {A + ";" + Missing + "/;" + A + "/", {A + "/", Missing + "/", A + "/"}, A + "/;" + A + "/;"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text.toStdString());
    EXPECT_EQ(PatchStrToStrList(C.Text), C.Items);
    EXPECT_EQ(ExistingPathsText(C.Text), C.Existing);
  }
  EXPECT_EQ(JoinPaths({"/x/one/", "/x/two/"}), "/x/one/;/x/two/;");
  EXPECT_EQ(JoinPaths({}), "");
}

TEST(TexturePaths, EnablingRules) {
  struct TCase {
    int Selected;
    QString Edit;
    bool Replace, Add, Delete;
  } const Cases[] = {
      {-1, "", false, false, false},
      {-1, "/new", false, true, false},
      {0, "  ", false, false, true},
      {0, " /x/one/ ", false, true, true},  // the same folder after trimming
      {0, "/X/One/", true, true, true},     // letter case makes another folder
      {1, "/x/one/", true, true, true},
  };
  for (const TCase& C : Cases) {
    TTexturePathList L{{"/x/one/", "/x/two/"}, C.Selected, C.Edit};
    SCOPED_TRACE(C.Edit.toStdString());
    EXPECT_EQ(L.CanReplace(), C.Replace);
    EXPECT_EQ(L.CanAdd(), C.Add);
    EXPECT_EQ(L.CanDelete(), C.Delete);
  }
}

TEST(TexturePaths, ListCommands) {
  TTexturePathList L{{"/a/", "/b/", "/c/"}, -1, ""};
  L.Select(1);
  EXPECT_EQ(L.Edit, "/b/");
  L.MoveUp();
  EXPECT_EQ(L.Items, (QStringList{"/b/", "/a/", "/c/"}));
  EXPECT_EQ(L.Selected, 0);
  L.MoveUp();  // the first stays first
  EXPECT_EQ(L.Items, (QStringList{"/b/", "/a/", "/c/"}));
  L.Select(2);
  L.MoveDown();  // the last stays last
  EXPECT_EQ(L.Items, (QStringList{"/b/", "/a/", "/c/"}));
  L.Edit = " /d ";
  L.Replace();
  EXPECT_EQ(L.Items[2], "/d");
  L.Edit = "/e";
  L.Add();  // kept as typed, selected
  EXPECT_EQ(L.Items, (QStringList{"/b/", "/a/", "/d", "/e"}));
  EXPECT_EQ(L.Selected, 3);
  L.Delete();  // the last goes: the new last is selected
  EXPECT_EQ(L.Selected, 2);
  L.Select(0);
  L.Delete();
  EXPECT_EQ(L.Items, (QStringList{"/a/", "/d"}));
  EXPECT_EQ(L.Selected, 0);
}

TEST(TexturePaths, DeleteInvalidPathsKeepsFirstOfEachExistingFolder) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString A = Dir.path() + "/a", Upper = Dir.path() + "/A";
  ASSERT_TRUE(QDir().mkpath(A));
  ASSERT_TRUE(QDir().mkpath(Upper));
  // Two folders differing in case are two folders; a repeat with or without "/" is one.
  TTexturePathList L{{Dir.path() + "/gone/", A + "/", Upper + "/", A, A + "/"}, 4, ""};
  L.DeleteInvalidPaths();
  EXPECT_EQ(L.Items, (QStringList{A + "/", Upper + "/"}));
  EXPECT_EQ(L.Selected, 1);
}

TEST(TexturePaths, ChooseFolder) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString A = Dir.path() + "/a", B = Dir.path() + "/b";
  ASSERT_TRUE(QDir().mkpath(A));
  ASSERT_TRUE(QDir().mkpath(B));
  TTexturePathList L{{"/x/", B + "/"}, -1, A};
  EXPECT_EQ(L.ChooseFolderStart(B, "/cur"), A);
  L.Edit = "/nowhere";
  EXPECT_EQ(L.ChooseFolderStart(B, " /cur "), B);
  EXPECT_EQ(L.ChooseFolderStart("/nowhere", " /cur "), "/cur");

  L.FolderChosen(B, "/cur");  // an item names it: selected
  EXPECT_EQ(L.Selected, 1);
  EXPECT_EQ(L.Edit, B);
  L.FolderChosen("", B);  // cancelled
  EXPECT_EQ(L.Edit, B);
  L.Edit = A;
  L.FolderChosen(A, A);  // the folder the dialog started in: nothing
  EXPECT_EQ(L.Selected, 1);
  L.FolderChosen(B + "x", A);
  EXPECT_EQ(L.Edit, B + "x");
}

}  // namespace
