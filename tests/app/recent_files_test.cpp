/*
 * Checks the list of recently used files: its order and limit, its menu captions, what a click
 * does, and its text file. Most tests run on a history whose disk is a plain set of names, so a
 * file exists as soon as a test inserts it. An entry is the file name, followed by "|" and an
 * extra text when there is one. The history reports through two signals, and a listener on
 * MenuChanged is needed for more than counting: without it the list is not trimmed and clicks do
 * nothing.
 */
#include "app/recent_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>
#include <vector>

namespace {

// A history over a made-up file system: the files in Existing.
class TKnownFilesHistory : public TFilesHistory {
 public:
  // Keeps a reference and not a copy: the set must outlive the history, and names inserted later
  // count at once.
  explicit TKnownFilesHistory(const std::set<QString>& Existing) : Existing_(Existing) {}
  bool FileExists(const QString& FileName) const override { return Existing_.count(FileName) > 0; }

 private:
  const std::set<QString>& Existing_;
};

struct HistoryFixture : ::testing::Test {
  std::set<QString> Existing;
  TKnownFilesHistory History{Existing};
  int MenuBuilds = 0;
  std::vector<std::pair<QString, QString>> Opened;
  QMetaObject::Connection MenuLink;
  HistoryFixture() {
    // The connection is kept so that a test can cut it and see the history without a menu.
    MenuLink = QObject::connect(&History, &TFilesHistory::MenuChanged, [this] { ++MenuBuilds; });
    QObject::connect(&History, &TFilesHistory::OpenFileRequested,
                     [this](const QString& F, const QString& E) { Opened.emplace_back(F, E); });
  }
};

TEST_F(HistoryFixture, TwentyFirstFileDropsTheOldestAndDuplicatesMoveToTop) {
  // One more than the limit of 20, so f1 falls out and f2 becomes the oldest.
  for (int I = 1; I <= 21; ++I) History.Add(QString("/m/f%1.vxm").arg(I));
  ASSERT_EQ(History.Entries().size(), 20);
  EXPECT_EQ(History.Entries().front(), "/m/f21.vxm");
  EXPECT_EQ(History.Entries().back(), "/m/f2.vxm");
  History.Add("/m/f5.vxm");
  EXPECT_EQ(History.Entries().size(), 20);
  EXPECT_EQ(History.Entries().front(), "/m/f5.vxm");
  EXPECT_EQ(History.Entries().count("/m/f5.vxm"), 1);
  History.Add("/M/F5.VXM");  // another file on a case-sensitive file system
  EXPECT_EQ(History.Entries().count("/m/f5.vxm"), 1);
  EXPECT_EQ(History.Entries().front(), "/M/F5.VXM");
}

TEST_F(HistoryFixture, WithoutAMenuNothingIsTrimmedOrClicked) {
  // With no listener left, all 25 entries stay, and the click on /f3 opens nothing although that
  // file exists.
  QObject::disconnect(MenuLink);
  for (int I = 1; I <= 25; ++I) History.Add(QString("/f%1").arg(I));
  EXPECT_EQ(History.Entries().size(), 25);
  Existing.insert("/f3");
  History.ItemClick("/f3");
  EXPECT_TRUE(Opened.empty());
}

TEST(FilesHistoryCaptions, NumbersAcceleratorsAndShortening) {
  // 69 characters are shown whole. Path70 has 1 + 31 + 5 + 33 = 70, and its five middle characters
  // give way to " ... ", which leaves the first 32 and the last 33.
  const QString Path69 = "/" + QString(68, 'a');
  const QString Path70 = "/" + QString(31, 'b') + QString(5, 'c') + QString(33, 'd');
  EXPECT_EQ(TFilesHistory::MenuCaption(1, Path69), "&1 " + Path69);
  EXPECT_EQ(TFilesHistory::MenuCaption(9, "/x.vxm"), "&9 /x.vxm");
  EXPECT_EQ(TFilesHistory::MenuCaption(10, "/x.vxm"), "10 /x.vxm");
  EXPECT_EQ(TFilesHistory::MenuCaption(2, Path70),
            "&2 /" + QString(31, 'b') + " ... " + QString(33, 'd'));
  EXPECT_EQ(TFilesHistory::MenuCaption(3, "/m.md3|/anim.cfg"), "&3 /m.md3");
  // Qt takes a single & in a menu text as the accelerator mark, so one that belongs to the name
  // has to be doubled.
  EXPECT_EQ(TFilesHistory::MenuCaption(4, "/a&b.vxm"), "&4 /a&&b.vxm");
}

TEST_F(HistoryFixture, ClickOpensExistingFilesWithTheirExtraAndDropsMissingOnes) {
  Existing.insert("/m.md3");
  History.Add("/gone.vxm");
  History.Add("/m.md3", "/anim.cfg");
  const QList<TFilesHistory::TMenuEntry> Items = History.MenuEntries();
  ASSERT_EQ(Items.size(), 2);
  EXPECT_EQ(Items[0].Hint, "/m.md3|/anim.cfg");
  // The click takes the hint and not the caption, because the caption leaves out the extra text.
  History.ItemClick(Items[0].Hint);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], std::make_pair(QString("/m.md3"), QString("/anim.cfg")));
  EXPECT_EQ(History.Entries().front(), "/m.md3|/anim.cfg");
  // The file isn't in Existing: its entry is removed and no open is requested.
  History.ItemClick("/gone.vxm");
  EXPECT_EQ(Opened.size(), 1u);
  EXPECT_EQ(History.Entries(), QStringList{"/m.md3|/anim.cfg"});
}

// What the open and save commands add after a click (or without one): a file never shows
// twice, and its entry keeps the extra text it was last opened with.
TEST_F(HistoryFixture, EachFileKeepsOneEntry) {
  struct TStep {
    QString Click;  // an entry clicked first, when not empty
    QString File, Extra;
  };
  struct TCase {
    const char* What;
    std::vector<TStep> Steps;
    QStringList Expected;
  };
  // In the first case the adds give y, l, x; the click moves l to the top with its extra, and the
  // add that follows finds it there and changes nothing. The later cases show that an entry is
  // matched by file name alone: adding /l.md3 with another extra, or with none, replaces the old
  // entry.
  const std::vector<TCase> Cases = {
      {"reopened with its configuration",
       {{"", "/x.vxm", ""},
        {"", "/l.md3", "/a.cfg"},
        {"", "/y.obj", ""},
        {"/l.md3|/a.cfg", "/l.md3", "/a.cfg"}},
       {"/l.md3|/a.cfg", "/y.obj", "/x.vxm"}},
      {"reopened, its configuration cancelled",
       {{"", "/l.md3", "/a.cfg"}, {"", "/y.obj", ""}, {"/l.md3|/a.cfg", "/l.md3", ""}},
       {"/l.md3", "/y.obj"}},
      {"opened again with another configuration",
       {{"", "/l.md3", "/a.cfg"}, {"", "/y.obj", ""}, {"", "/l.md3", "/b.cfg"}},
       {"/l.md3|/b.cfg", "/y.obj"}},
      {"saved after an open with a configuration",
       {{"", "/l.md3", "/a.cfg"}, {"", "/l.md3", ""}},
       {"/l.md3"}},
      {"a plain entry reopened",
       {{"", "/m.vxm", ""}, {"", "/n.vxm", ""}, {"/m.vxm", "/m.vxm", ""}},
       {"/m.vxm", "/n.vxm"}},
  };
  // Only the files that the steps click have to exist; Add takes names that don't.
  Existing = {"/l.md3", "/m.vxm"};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TKnownFilesHistory Fresh(Existing);
    // An empty listener is enough to make clicks work; without it Requests would stay empty.
    QObject::connect(&Fresh, &TFilesHistory::MenuChanged, [] {});
    std::vector<std::pair<QString, QString>> Requests;
    QObject::connect(&Fresh, &TFilesHistory::OpenFileRequested,
                     [&](const QString& F, const QString& E) { Requests.emplace_back(F, E); });
    for (const TStep& S : C.Steps) {
      if (!S.Click.isEmpty()) {
        Fresh.ItemClick(S.Click);
        ASSERT_FALSE(Requests.empty());
        EXPECT_EQ(Requests.back().first, TFilesHistory::EntryFileName(S.Click));
        EXPECT_EQ(Requests.back().second, TFilesHistory::EntryExtra(S.Click));
        // Between the click and the open's own entry the list already holds the file once.
        EXPECT_EQ(Fresh.Entries().front(), S.Click);
        // filter() matches parts of entries, so this also finds the name in an entry with another
        // extra.
        EXPECT_EQ(Fresh.Entries().filter(TFilesHistory::EntryFileName(S.Click)).size(), 1);
      }
      Fresh.Add(S.File, S.Extra);
    }
    EXPECT_EQ(Fresh.Entries(), C.Expected);
  }
}

TEST_F(HistoryFixture, FileRoundTripReadsEveryLineEnd) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath("Vexmo3dHistory.ini");
  History.LoadFromFile(Name);  // missing: stays empty
  EXPECT_TRUE(History.Entries().isEmpty());
  {
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // Mixes CRLF, LF and a lone CR. The doubled LF gives the blank entry, while the line end after
    // the last name adds none.
    File.write("/a.vxm\r\n/b.obj\n\n/c.3ds\r/d \xC3\xA9.smd\r\n");
  }
  History.LoadFromFile(Name);
  EXPECT_EQ(History.Entries(),
            (QStringList{"/a.vxm", "/b.obj", "", "/c.3ds", QString::fromUtf8("/d \xC3\xA9.smd")}));
  // A blank entry opens nothing and vanishes when clicked.
  History.ItemClick("");
  EXPECT_TRUE(Opened.empty());
  EXPECT_EQ(History.Entries().size(), 4);
  History.SaveToFile(Name);
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // Whatever line ends were read, CRLF is written after each entry, and the name stays UTF-8.
  EXPECT_EQ(File.readAll(), QByteArray("/a.vxm\r\n/b.obj\r\n/c.3ds\r\n/d \xC3\xA9.smd\r\n"));
}

}  // namespace
