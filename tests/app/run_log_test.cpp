/*
 * Checks the run log in two parts. The text of a line is tested through FormatLine, which is
 * handed the time and needs no file. Opening, writing and closing are tested on a real file with a
 * fixed clock, including calls made while no file is open, which must do nothing.
 */
#include "app/run_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

TEST(RunLog, LineFormat) {
  struct Case {
    const char* Text;
    int Step, Sub, Sub2;
    bool WithTime;
    std::string Expected;
  };
  // The digits show that no part of the time is padded with zeros.
  const QTime At(9, 5, 3, 7);
  // A negative number ends the list: without a step, or without the first sub-number, the ones
  // after it are dropped too. With a time, the text is padded to 59 characters, so "FormCreate #1"
  // with its 13 gets 46 spaces.
  const std::vector<Case> Cases = {
      {"FormCreate", 1, -1, -1, true,
       "FormCreate #1" + std::string(59 - 13, ' ') + "  Time: 9:5:3.7\r\n"},
      {"FirstFormShow", 6, 3, -1, false, "FirstFormShow #6.3\r\n"},
      {"FirstFormShow", 6, -1, 2, false, "FirstFormShow #6\r\n"},
      {"X", 6, 3, 2, false, "X #6.3.2\r\n"},
      {"All okey", -1, 5, 5, false, "All okey\r\n"},
      {"Undo", -1, -1, -1, true, "Undo" + std::string(55, ' ') + "  Time: 9:5:3.7\r\n"},
      // 59 characters or more: the time follows directly.
      {"FormDestroy witho orthogonal and some more words to be long", 10, -1, -1, true,
       "FormDestroy witho orthogonal and some more words to be long #10  Time: 9:5:3.7\r\n"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(TRunLog::FormatLine(C.Text, C.Step, C.Sub, C.Sub2, C.WithTime, At), C.Expected)
        << C.Text;
  }
  // One short of the column: one space of padding and the two before "Time:" make three.
  EXPECT_EQ(TRunLog::FormatLine(std::string(58, 'a'), -1, -1, -1, true, QTime(23, 59, 59, 999)),
            std::string(58, 'a') + "   Time: 23:59:59.999\r\n");
}

TEST(RunLog, SaveModeArgumentIgnoresCaseOfAsciiLettersOnly) {
  EXPECT_TRUE(IsSaveModeArgument("/savemode1"));
  EXPECT_TRUE(IsSaveModeArgument("/SAVEMODE1"));
  EXPECT_FALSE(IsSaveModeArgument("/savemode2"));
  EXPECT_FALSE(IsSaveModeArgument("savemode1"));
  EXPECT_FALSE(IsSaveModeArgument("/savemode1 "));
}

TEST(RunLog, WritesHeaderAndLinesOnlyWhenOpen) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath("log.txt");
  struct TOneTime : TTimeSource {
    QTime TimeOfDay() const override { return QTime(1, 2, 3, 4); }
  } Time;
  TRunLog Log;
  Log.UseTimeSource(Time);
  Log.WriteLog("ignored", 1);
  EXPECT_FALSE(QFile::exists(Name));
  Log.Open(Name);
  ASSERT_TRUE(Log.LogEnabled());
  Log.WriteLog("FormCreate", 1);
  Log.AddToLog("Undo");
  Log.Close();
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QList<QByteArray> Lines = File.readAll().split('\n');
  ASSERT_EQ(Lines.size(), 4);  // three lines and the empty rest
  EXPECT_TRUE(Lines[0].startsWith("  Vexmo3D log file  Date: "));
  // Splitting at the line feed leaves the carriage return on each line.
  EXPECT_TRUE(Lines[0].endsWith("  Time: 1:2:3.4\r"));
  EXPECT_TRUE(Lines[1].startsWith("FormCreate #1 "));
  EXPECT_TRUE(Lines[2].startsWith("Undo "));
}

TEST(RunLog, FileThatCannotBeCreatedLeavesLoggingOff) {
  TRunLog Log;
  // Opening a file doesn't create its missing folders, so this fails.
  Log.Open(QDir::tempPath() + "/no/such/folder/log.txt");
  EXPECT_FALSE(Log.LogEnabled());
  Log.WriteLog("FormCreate", 1);  // no effect, no throw
}

}  // namespace
