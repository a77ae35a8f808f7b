/*
 * Exercises the script editor's text logic without a window: searching a list of lines, reading a
 * position out of a compiler message, testing a file's extension, and choosing names for backups
 * and new scripts. The search works in place on a TScriptEditorText, so its tests set a caret and
 * selection, call once and read the moved caret back. The naming tests depend on what is on disk
 * and therefore create files between calls. The last test runs the template for new scripts
 * through a real bridge over a fake host.
 */
#include "primitives/script_editor_logic.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "../fake_host.h"
#include "common/files_folders.h"
#include "primitives/script_bridge.h"
#include "script_folder_fixture.h"

namespace fs = std::filesystem;

namespace {

// One search: the caret and selection before it, then the expected outcome. Lines and columns
// count from 0. For a miss the expected caret repeats the starting one, since a failed search must
// not move it.
struct TFindCase {
  const char* Name;
  QString Text;
  int32_t Line, Column, SelLength;
  bool IgnoreCase, Forward;
  bool Found;
  int32_t FoundLine, FoundColumn;
};

TEST(ScriptEditorLogicTest, FindTextInEditorSearchesBothWaysAndWraps) {
  const QStringList Lines = {QStringLiteral("begin"), QStringLiteral("  x := 1; X := 2;"),
                             QStringLiteral("end; x")};
  // The pattern stands at 1:2 (x), 1:10 (X) and 2:5 (x). From the selected x at 1:2, ignoring case
  // reaches 1:10, while counting case passes over the X and lands on 2:5.
  const TFindCase Cases[] = {
      {"forward from the start", QStringLiteral("x"), 0, 0, 0, true, true, true, 1, 2},
      {"forward skips the selection", QStringLiteral("x"), 1, 2, 1, true, true, true, 1, 10},
      {"case counts", QStringLiteral("x"), 1, 2, 1, false, true, true, 2, 5},
      {"forward wraps to the top", QStringLiteral("x"), 2, 5, 1, false, true, true, 1, 2},
      {"backward on the caret's line", QStringLiteral("x"), 1, 10, 1, true, false, true, 1, 2},
      {"backward wraps to the bottom", QStringLiteral("X"), 1, 2, 1, true, false, true, 2, 5},
      {"backward finds the last of a line", QStringLiteral("x"), 2, 0, 0, true, false, true, 1, 10},
      {"upper case pattern, ignore case", QStringLiteral("BEGIN"), 2, 0, 0, true, true, true, 0, 0},
      {"missing", QStringLiteral("zz"), 1, 0, 0, true, true, false, 1, 0},
      {"empty text", QString(), 1, 0, 0, true, true, false, 1, 0},
  };
  for (const TFindCase& C : Cases) {
    TScriptEditorText E{Lines, C.Line, C.Column, C.SelLength};
    EXPECT_EQ(FindTextInEditor(C.Text, E, C.IgnoreCase, C.Forward), C.Found) << C.Name;
    EXPECT_EQ(E.CaretLine, C.FoundLine) << C.Name;
    EXPECT_EQ(E.CaretColumn, C.FoundColumn) << C.Name;
    // A hit selects the found text, so the length becomes the pattern's; a miss keeps the old
    // selection.
    EXPECT_EQ(E.SelLength, C.Found ? C.Text.size() : C.SelLength) << C.Name;
  }
}

TEST(ScriptEditorLogicTest, FindTextInEditorWrapsToTheOnlyOccurrence) {
  // The selected occurrence is the only one: both ways come back to it.
  for (bool Forward : {true, false}) {
    TScriptEditorText E{{QStringLiteral("abc"), QStringLiteral("")}, 0, 1, 1};
    EXPECT_TRUE(FindTextInEditor(QStringLiteral("b"), E, false, Forward));
    EXPECT_EQ(E.CaretLine, 0);
    EXPECT_EQ(E.CaretColumn, 1);
  }
  // A caret and a selection past the text's end are held inside it.
  TScriptEditorText E{{QStringLiteral("ab")}, 7, 40, 9};
  EXPECT_TRUE(FindTextInEditor(QStringLiteral("a"), E, false, true));
  EXPECT_EQ(E.CaretColumn, 0);
  TScriptEditorText Empty;
  EXPECT_FALSE(FindTextInEditor(QStringLiteral("a"), Empty, false, true));
}

TEST(ScriptEditorLogicTest, MessagePositionIsReadFromTheLastLineTag) {
  struct TCase {
    const char* Message;
    bool Ok;
    int32_t Line, Column;
  } const Cases[] = {
      {"Syntax Error: Unknown name \"y\" [line: 3, column: 7]", true, 3, 7},
      {"Error: in [line: 1, column: 2] called from [line: 12, column: 5]", true, 12, 5},
      {"[line: 40, column: 1] trailing text", true, 40, 1},
      {"Script compile time: 0.001 sec.", false, 0, 0},
      {"[line: x, column: 2]", false, 0, 0},
      {"[line: 4, column: 9", false, 0, 0},
      {"[line: 4 column: 9]", false, 0, 0},
      {"ok [line: 2, column: 3] then [line: 5]", false, 0, 0},
  };
  for (const TCase& C : Cases) {
    int32_t Line = 0, Column = 0;
    // The last tag decides even when it is incomplete: the row ending in [line: 5] fails although
    // a whole tag stands before it. Failing rows also expect both numbers to be still 0.
    EXPECT_EQ(ScriptMessagePosition(QString::fromUtf8(C.Message), Line, Column), C.Ok) << C.Message;
    EXPECT_EQ(Line, C.Line) << C.Message;
    EXPECT_EQ(Column, C.Column) << C.Message;
  }
}

TEST(ScriptEditorLogicTest, ScriptExtensionMustBeLowerCasePas) {
  EXPECT_TRUE(HasScriptExtension("/s/a.pas"));
  EXPECT_TRUE(HasScriptExtension("/s/a.b.pas"));
  // The suffix is taken from the file name alone, so the folder x.pas does not make a script of
  // the file a inside it.
  for (const char* Name : {"/s/a.PAS", "/s/a.Pas", "/s/a", "/s/a.pas.txt", "/s/x.pas/a"}) {
    EXPECT_FALSE(HasScriptExtension(Name)) << Name;
  }
}

TEST(ScriptEditorLogicTest, BackupAndNewScriptNamesSkipExistingFiles) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const std::string Folder = Dir.path().toStdString() + "/";
  const std::string Script = Folder + "a.pas";
  // The test writes each proposed name to disk before asking again, which pushes the answer on
  // from a.~pas to a[001].~pas and then a[002].~pas.
  EXPECT_EQ(ScriptBackupFileName(Script), Folder + "a.~pas");
  std::ofstream(Folder + "a.~pas") << "1";
  EXPECT_EQ(ScriptBackupFileName(Script), Folder + "a[001].~pas");
  std::ofstream(Folder + "a[001].~pas") << "2";
  EXPECT_EQ(ScriptBackupFileName(Script), Folder + "a[002].~pas");

  // A new script's name comes back without its folder, unlike the backup name, which is a full
  // path.
  EXPECT_EQ(NewScriptFileName(Folder), "NewScript1.pas");
  std::ofstream(Folder + "NewScript1.pas") << "";
  EXPECT_EQ(NewScriptFileName(Folder), "NewScript2.pas");
}

using ScriptEditorTemplateTest = TScriptFolderTest<>;

TEST_F(ScriptEditorTemplateTest, NewScriptTemplateCompilesAndRuns) {
  // Saved into the bridge's own folder because RunScriptEntry is given a name relative to
  // ScriptsFolder.
  SaveTextToFile(kNewScriptTemplate, Bridge.ScriptsFolder + "NewScript1.pas");
  EXPECT_FALSE(kNewScriptTemplate.ends_with('\n'));
  std::string Msg;
  for (const char* Entry : {"VXMPCreateControls", "VXMPCreatePrimitive"}) {
    EXPECT_TRUE(Bridge.RunScriptEntry("NewScript1.pas", Entry, &Msg, true, true)) << Msg;
  }
}

}  // namespace
