// The folder browser's listing, cache, sorting, label, child folders, favourites, the two
// "Update" variants and the thumbnail pass, without a window.

#include "app/folder_browser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../vxmfile/vxm_fixtures.h"

namespace {

void WriteFile(const QString& Path, qsizetype Size) {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Path.toStdString();
  F.write(QByteArray(Size, 'x'));
}

std::vector<QString> Names(const TFileBs& Records) {
  std::vector<QString> Result;
  for (const TFileB& R : Records) Result.push_back(R.Name);
  return Result;
}

// A GUI application for the tests that measure or draw text, unless one runs already.
class TFontsApplication {
 public:
  TFontsApplication() {
    if (!QCoreApplication::instance()) FApp = std::make_unique<QGuiApplication>(FArgc, FArgv);
  }

 private:
  int FArgc = 1;
  char FArg0[5] = "test";
  char* FArgv[2] = {FArg0, nullptr};
  std::unique_ptr<QGuiApplication> FApp;
};

TEST(FolderBrowser, ListsModelFilesWithSizesAndExtensionsInSmallLetters) {
  QTemporaryDir Dir;
  const QDir D(Dir.path());
  WriteFile(D.filePath("b.obj"), 10);
  WriteFile(D.filePath("A.VXM"), 3);
  WriteFile(D.filePath("c.md3"), 0);
  WriteFile(D.filePath("notes.txt"), 5);
  WriteFile(D.filePath("box.mtl"), 5);
  ASSERT_TRUE(D.mkdir("folder.obj"));  // a folder is no model file
  TFileBs Records;
  ASSERT_TRUE(ReadFolderFiles(Dir.path(), Records));
  ASSERT_EQ(Names(Records), (std::vector<QString>{"A.VXM", "b.obj", "c.md3"}));
  EXPECT_EQ(Records[0].Size, 3);
  EXPECT_EQ(Records[1].Size, 10);
  EXPECT_EQ(ExtColumnText(Records[0].Name), "vxm");
  for (const TFileB& R : Records) {
    EXPECT_FALSE(R.Checked || R.Loaded);
    EXPECT_EQ(R.SceneIndex, -1);
    EXPECT_EQ(R.ImageIndex, -1);
  }
  for (const char* Ext : {"x.obj", "x.VXM", "x.3ds", "x.smd", "x.md2", "x.Md3", "x.dff", "x.4DS"})
    EXPECT_TRUE(IsModelFileName(QLatin1String(Ext))) << Ext;
  for (const char* Ext : {"x.lwo", "x.mtl", "obj", "x.obj.bak"})
    EXPECT_FALSE(IsModelFileName(QLatin1String(Ext))) << Ext;

  // A folder that is gone leaves the cache as it was.
  EXPECT_FALSE(ReadFolderFiles(D.filePath("missing"), Records));
  EXPECT_EQ(Records.size(), 3u);
  EXPECT_EQ(FolderMissingStatus("/x"), "Folder '/x' is not exists");
  EXPECT_EQ(FolderReadStatus(3, 0.0125), "3 files was read. Time: 0.013 sec.");
}

TEST(FolderBrowser, ReReadKeepsChecksPreviewsAndThumbnailsOfFilesStillThereByExactName) {
  QTemporaryDir Dir;
  const QDir D(Dir.path());
  for (const char* Name : {"a.obj", "b.obj", "c.obj"}) WriteFile(D.filePath(Name), 1);
  TFileBs Records;
  ASSERT_TRUE(ReadFolderFiles(Dir.path(), Records));
  for (TFileB& R : Records) {
    R.Checked = R.Loaded = true;
    R.SceneIndex = 7;
    R.ImageIndex = 4;
  }
  ASSERT_TRUE(QFile::remove(D.filePath("b.obj")));
  ASSERT_TRUE(QFile::rename(D.filePath("c.obj"), D.filePath("C.obj")));
  WriteFile(D.filePath("a.obj"), 9);
  ASSERT_TRUE(ReadFolderFiles(Dir.path(), Records));
  ASSERT_EQ(Names(Records), (std::vector<QString>{"C.obj", "a.obj"}));
  // Renamed in letter case: another file on Linux.
  EXPECT_FALSE(Records[0].Checked || Records[0].Loaded);
  EXPECT_EQ(Records[0].ImageIndex, -1);
  EXPECT_TRUE(Records[1].Checked && Records[1].Loaded);
  EXPECT_EQ(Records[1].SceneIndex, 7);
  EXPECT_EQ(Records[1].ImageIndex, 4);
  EXPECT_EQ(Records[1].Size, 9);
}

TEST(FolderBrowser, ColumnClicksCycleTheOrderAndSizesCompareAsNumbers) {
  TFileBs Records{{"b.OBJ", 10}, {"a.vxm", 9}, {"C.3ds", 100}, {"d.obj", 9}};
  TFileSort Sort;
  const auto Order = [&] {
    std::vector<QString> Result;
    for (int32_t I : Sort.Order(Records)) Result.push_back(Records[static_cast<size_t>(I)].Name);
    return Result;
  };
  EXPECT_EQ(Order(), (std::vector<QString>{"a.vxm", "b.OBJ", "C.3ds", "d.obj"}));
  Sort.ColumnClick(TFileColumn::Size);
  EXPECT_FALSE(Sort.Descending);
  EXPECT_EQ(Order(), (std::vector<QString>{"a.vxm", "d.obj", "b.OBJ", "C.3ds"}));
  Sort.ColumnClick(TFileColumn::Size);
  EXPECT_TRUE(Sort.Descending);
  EXPECT_EQ(Order(), (std::vector<QString>{"C.3ds", "b.OBJ", "a.vxm", "d.obj"}));
  Sort.ColumnClick(TFileColumn::Size);
  EXPECT_FALSE(Sort.Descending);
  Sort.ColumnClick(TFileColumn::Ext);
  EXPECT_EQ(Sort.Column, TFileColumn::Ext);
  EXPECT_FALSE(Sort.Descending);
  EXPECT_EQ(Order(), (std::vector<QString>{"C.3ds", "b.OBJ", "d.obj", "a.vxm"}));
}

TEST(FolderBrowser, UpStopsOnlyAtTheRoot) {
  struct Case {
    const char* Folder;
    const char* Parent;
    bool Up;
  };
  for (const Case& C : {Case{"/", "/", false}, Case{"/home", "/", true}, Case{"/a/b/", "/a", true},
                        Case{"/a/b//", "/a", true}}) {
    EXPECT_EQ(ParentFolder(C.Folder), C.Parent) << C.Folder;
    EXPECT_EQ(CanGoUp(C.Folder), C.Up) << C.Folder;
  }
  EXPECT_EQ(NormalizedFolder("/a/b//"), "/a/b");
  // A file's full name: one "/" between folder and name, the root's own included.
  EXPECT_EQ(FolderFileName("/", "x.vxm"), "/x.vxm");
  EXPECT_EQ(FolderFileName("/a/b", "x.vxm"), "/a/b/x.vxm");
}

TEST(FolderBrowser, LabelKeepsHeadAndTailAroundDotsUntilItFits) {
  const TFontsApplication Fonts;
  const QFontMetrics Metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
  const auto Width = [&](const QString& S) {
    return static_cast<int32_t>(Metrics.horizontalAdvance(S));
  };
  const QString Folder = "/home/user/models/very/long/path/to/the/folder/of/models";
  ASSERT_LT(Width(Folder), 1000);
  ASSERT_GT(Width(Folder), 200);
  struct Case {
    int32_t MaxWidth;
    bool Shortened;
  };
  for (const Case& C : {Case{1000, false}, Case{200, true}, Case{120, true}}) {
    const QString Text = FitFolderLabel(Folder, C.MaxWidth, Metrics);
    if (!C.Shortened) {
      EXPECT_EQ(Text, Folder);
      continue;
    }
    EXPECT_LE(Width(Text), C.MaxWidth) << Text.toStdString();
    const qsizetype Dots = Text.indexOf("...");
    ASSERT_GT(Dots, 0) << Text.toStdString();
    EXPECT_TRUE(Folder.startsWith(Text.left(Dots)));
    EXPECT_TRUE(Folder.endsWith(Text.mid(Dots + 3)));
    // The tail is never shorter than the head: it loses its character first.
    EXPECT_GE(Text.size() - Dots - 3, Dots);
  }
  // Too narrow for anything: the shortening stops without looping forever.
  EXPECT_FALSE(FitFolderLabel(Folder, 1, Metrics).isEmpty());
}

TEST(FolderBrowser, ChildFoldersAreRealDirectoriesWithTheirCounts) {
  QTemporaryDir Dir;
  const QDir D(Dir.path());
  ASSERT_TRUE(D.mkpath("b/x") && D.mkpath("b/y") && D.mkpath("a") && D.mkpath(".hidden"));
  WriteFile(D.filePath("b/one.obj"), 1);
  WriteFile(D.filePath("b/two.VXM"), 1);
  WriteFile(D.filePath("b/readme.txt"), 1);
  WriteFile(D.filePath("file.obj"), 1);
  std::filesystem::create_directory_symlink(D.filePath("b").toStdString(),
                                            D.filePath("link").toStdString());
  const std::vector<TChildFolder> Children = ChildFolders(Dir.path() + "/");
  ASSERT_EQ(Children.size(), 2u);
  EXPECT_EQ(Children[0].Caption, "a [ 0 / 0 ]");
  EXPECT_EQ(Children[0].Path, D.filePath("a"));
  EXPECT_EQ(Children[1].Caption, "b [ 2 / 2 ]");
  EXPECT_TRUE(ChildFolders(D.filePath("missing")).empty());
}

TEST(FolderBrowser, FavouritesPutTheNewestFirstCompareExactlyAndSkipMissingFolders) {
  QTemporaryDir Dir;
  const QString Existing = Dir.path();
  TFolderFavourites F;
  F.SetText(" /nowhere/a ; ;" + Existing + ";");
  EXPECT_EQ(F.Items(), (QStringList{"/nowhere/a", Existing}));
  EXPECT_EQ(F.Text(), "/nowhere/a;" + Existing);
  ASSERT_EQ(F.MenuEntries().size(), 1u);
  EXPECT_EQ(F.MenuEntries()[0].Caption, Existing + "/");
  EXPECT_EQ(F.MenuEntries()[0].Path, Existing);

  EXPECT_TRUE(F.AddCurrent(Existing + "/"));
  EXPECT_EQ(F.Items(), (QStringList{Existing, "/nowhere/a"}));
  EXPECT_TRUE(F.AddCurrent("/NOWHERE/a"));
  EXPECT_EQ(F.Items().size(), 3);
  EXPECT_FALSE(F.AddCurrent("/"));
  EXPECT_FALSE(F.AddCurrent(""));
  EXPECT_FALSE(F.Delete(3));
  EXPECT_TRUE(F.Delete(0));
  EXPECT_EQ(F.Text(), Existing + ";/nowhere/a");
}

TEST(FolderBrowser, UpdateWithCtrlReportsListAndCache) {
  const TFileBs Records{{"a.obj", 1, true, true, 0, -1}, {"b.vxm", 2, false, false, -1, 3}};
  const QString Text = ListingReport({{1, false, "b.vxm"}, {0, true, "a.obj"}}, Records, 1);
  EXPECT_EQ(Text,
            "ListView1 Data :\r\n"
            "  00) Index:01 [0] Name:b.vxm\r\n"
            "  01) Index:00 [1] Name:a.obj\r\n"
            "FileBs1 Data :\r\n"
            "  00) FFIndex:00 [1,1,-1] Name:a.obj\r\n"
            "  01) FFIndex:-1 [0,0,3] Name:b.vxm\r\n"
            "Loaded models :\r\n1");
}

struct TFakeCopies : IPreviewCopies {
  std::vector<int32_t> Tags;
  int32_t Count() const override { return static_cast<int32_t>(Tags.size()); }
  int32_t Tag(int32_t I) const override { return Tags[static_cast<size_t>(I)]; }
  void SetTag(int32_t I, int32_t Tag) override { Tags[static_cast<size_t>(I)] = Tag; }
  void Delete(int32_t I) override { Tags.erase(Tags.begin() + I); }
};

TEST(FolderBrowser, ReReadRetagsTheCopiesWithTheirRecordsNewIndices) {
  // A file came in before "c" and "b" (now records 2 and 1), and the file of copy 2 went away.
  TFileBs Records{{"a", 0, true, false, -1},
                  {"b", 0, true, true, 1},
                  {"c", 0, true, true, 0},
                  {"d", 0, false, false, -1},
                  {"e", 0, true, true, 7}};
  TFakeCopies Copies;
  Copies.Tags = {1, 0, 2};
  RetagPreviewCopies(Records, Copies);
  EXPECT_EQ(Copies.Tags, (std::vector<int32_t>{2, 1, -1}));
  // The Shift flush then finds every copy where its record says.
  const TFlushResult R = FlushUncheckedPreviews(Records, Copies);
  EXPECT_EQ(R.Flushed, 0);
  EXPECT_EQ(R.Used, 2);
  EXPECT_EQ(Records[1].SceneIndex, 1);
  EXPECT_EQ(Records[2].SceneIndex, 0);
  EXPECT_FALSE(Records[4].Loaded);
}

TEST(FolderBrowser, RecordsFindTheirCopiesAgainByTagAfterOneWent) {
  // The copy of "b" (at 1) was freed for a fresh read: the later copies moved up. "a" keeps
  // the first of two copies tagged 0; "d" had its copy at 3, whose tag is now nowhere.
  TFileBs Records{{"a", 0, true, true, 0},
                  {"b", 0, true, false, -1},
                  {"c", 0, true, true, 2},
                  {"d", 0, true, true, 3},
                  {"e", 0, false, false, -1}};
  TFakeCopies Copies;
  Copies.Tags = {0, 2, 0};
  EXPECT_EQ(RelinkPreviewCopies(Records, Copies), 2);
  EXPECT_EQ(Records[0].SceneIndex, 0);
  EXPECT_EQ(Records[2].SceneIndex, 1);
  EXPECT_TRUE(Records[2].Loaded);
  for (size_t I : {1u, 3u, 4u}) {
    EXPECT_FALSE(Records[I].Loaded) << I;
    EXPECT_EQ(Records[I].SceneIndex, -1) << I;
  }
  EXPECT_EQ(Copies.Tags, (std::vector<int32_t>{0, 2, 0}));
}

TEST(FolderBrowser, UpdateWithShiftFreesUncheckedCopiesAndRenumbersTheRest) {
  // Record 4 says loaded at 3 but its copy is gone; record 3 points outside the list.
  TFileBs Records{{"a", 0, true, true, 0},  {"b", 0, false, true, 1}, {"c", 0, true, true, 2},
                  {"d", 0, false, true, 9}, {"e", 0, true, true, 3},  {"f", 0, false, false, -1}};
  TFakeCopies Copies;
  Copies.Tags = {0, 1, 2, 5};
  const TFlushResult R = FlushUncheckedPreviews(Records, Copies);
  EXPECT_EQ(Copies.Tags, (std::vector<int32_t>{0, 2, 5}));
  EXPECT_EQ(R.Flushed, 1);
  EXPECT_EQ(R.Used, 2);
  EXPECT_EQ(R.Errors, QStringList{"Error  FreeFormIndex. -1"});
  EXPECT_EQ(Records[0].SceneIndex, 0);
  EXPECT_EQ(Records[2].SceneIndex, 1);
  for (size_t I : {1u, 3u, 4u}) {
    EXPECT_FALSE(Records[I].Loaded) << I;
    EXPECT_EQ(Records[I].SceneIndex, -1) << I;
  }
}

TEST(FolderBrowser, CheckMarkChangesShowHideLoadOrResetTheCopy) {
  struct Case {
    bool WasChecked, Loaded;
    int32_t SceneIndex;
    bool Checked;
    TCheckAction Action;
  };
  const Case Cases[] = {
      {false, false, -1, true, TCheckAction::Load}, {false, true, 1, true, TCheckAction::Show},
      {false, true, 5, true, TCheckAction::Reset},  {true, true, 0, false, TCheckAction::Hide},
      {true, true, -1, false, TCheckAction::Reset}, {true, false, -1, false, TCheckAction::None},
      {true, true, 0, true, TCheckAction::None},
  };
  for (const Case& C : Cases) {
    TFileB R{"x.obj", 1, C.WasChecked, C.Loaded, C.SceneIndex};
    EXPECT_EQ(CheckAction(R, C.Checked, 2), C.Action)
        << C.WasChecked << C.Loaded << C.SceneIndex << C.Checked;
  }
}

TEST(FolderBrowser, ThumbnailPassReadsOneNativeFilePerTick) {
  TFileBs Records{{"a.obj"}, {"b.vxm"}, {"c.VXM", 0, false, false, -1, 5}, {"d.3ds"}, {"e.vxm"}};
  TThumbnailPass Pass;
  std::vector<QString> Read;
  std::vector<int32_t> Changed;
  // A tick as the window runs it: the native file it names gets its picture.
  const auto Tick = [&] {
    const int32_t Native = ThumbnailPassStep(Pass, Records, Changed);
    if (Native < 0) return;
    TFileB& R = Records[static_cast<size_t>(Native)];
    Read.push_back(R.Name);
    R.ImageIndex = R.Name == "b.vxm" ? 6 : 0;
  };
  Tick();
  EXPECT_TRUE(Read.empty());  // not started
  Pass.Start();
  Tick();
  EXPECT_EQ(Read, std::vector<QString>{"b.vxm"});
  EXPECT_EQ(Changed, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Records[0].ImageIndex, 0);
  EXPECT_EQ(Records[1].ImageIndex, 6);
  Tick();
  EXPECT_EQ(Changed, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(Records[2].ImageIndex, 5);  // kept
  EXPECT_EQ(Records[4].ImageIndex, 0);  // a native file without picture
  EXPECT_TRUE(Pass.Active);
  Tick();
  EXPECT_FALSE(Pass.Active);
  EXPECT_EQ(Read.size(), 2u);
}

TEST(FolderBrowser, NativeFilesGiveTheirPictureAndDamagedOnesNone) {
  QTemporaryDir Dir;
  const QDir D(Dir.path());
  vxmfixtures::TVXMModel M;
  M.Picture = vxmfixtures::TestPicture(200, 100);
  TBinaryWriter W;
  ASSERT_TRUE(vxmfixtures::SaveModel(M, W, vxmfixtures::FullOptions(false)));
  W.SaveToFile(D.filePath("pic.vxm").toStdString());
  const QImage Thumb = NativeFileThumbnail(D.filePath("pic.vxm"));
  EXPECT_EQ(Thumb.size(), QSize(100, 50));
  // Cut short, empty, missing or not a native file at all.
  QFile Whole(D.filePath("pic.vxm"));
  ASSERT_TRUE(Whole.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Whole.readAll();
  QFile Cut(D.filePath("cut.vxm"));
  ASSERT_TRUE(Cut.open(QIODevice::WriteOnly));
  Cut.write(Bytes.left(Bytes.size() / 2));
  Cut.close();
  WriteFile(D.filePath("empty.vxm"), 0);
  WriteFile(D.filePath("junk.vxm"), 64);
  for (const char* Name : {"cut.vxm", "empty.vxm", "junk.vxm", "missing.vxm"})
    EXPECT_TRUE(NativeFileThumbnail(D.filePath(Name)).isNull()) << Name;

  // Its words need the fonts of a GUI application.
  const TFontsApplication Fonts;
  const QImage None = NoPictureImage();
  EXPECT_EQ(None.size(), QSize(100, 100));
  EXPECT_EQ(None.pixelColor(50, 1), QColor(Qt::blue).toRgb());  // the frame
  EXPECT_EQ(None.pixelColor(10, 50), QColor(Qt::white));
}

}  // namespace
