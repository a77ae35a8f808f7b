// vxminfo --script: a script's counts, or its messages with line and column.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "vxminfo_run.h"

namespace {

struct TScriptToolRun {
  int Code = -1;
  std::string Out, Err;
};

// A crash, or no end within RunTool's 60 s, gives the default Code of -1, which matches neither
// the 0 nor the 1 the tests expect.
TScriptToolRun RunScriptTool(const QStringList& Args) {
  const TToolRun t = RunTool(QStringList{QStringLiteral("--script")} + Args);
  if (t.Crashed) return {};
  return {t.Code, t.Out.toStdString(), t.Err.toStdString()};
}

TEST(VxmInfoScriptTest, RunsAnEntryIntoAScratchMeshOrReportsWhereItFailed) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/quad.pas";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool reads it. The error position expected below depends on this layout, so an added line
  // shifts it.
  std::ofstream(file) << "procedure VXMPCreatePrimitive;\n"
                         "var i: Integer;\n"
                         "begin\n"
                         "  for i := 0 to 3 do VXMPAddPoint(i mod 2, i div 2, 0);\n"
                         "  VXMPAddTxCoord(0, 0); VXMPAddTxCoord(1, 1, 1);\n"
                         "  VXMPAddFaceInd(0, 1, 2); VXMPAddFaceInd(1, 3, 2);\n"
                         "end;\n"
                         "procedure Broken;\n"
                         "var i: Integer;\n"
                         "begin\n"
                         "  i := 0;\n"
                         "  VXMPAddPoint(1 div i);\n"
                         "end;\n";
  // Without a name the entry is VXMPCreatePrimitive. The third argument of VXMPAddTxCoord puts the
  // second texture point in layer 2, hence one point in each layer.
  TScriptToolRun r = RunScriptTool({QString::fromStdString(file)});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out.substr(0, r.Out.find("Steps:")),
            "Points: 4\nTexture points: 1\nTexture points of layer 2: 1\nFace groups: 1\n"
            "Triangles: 2\nControls: 0\n");

  r = RunScriptTool({QString::fromStdString(file), QStringLiteral("Broken")});
  EXPECT_EQ(r.Code, 1);
  // Column 18 is the div operator: two spaces, twelve letters, the bracket, the 1 and a space fill
  // the 17 columns before it.
  EXPECT_EQ(r.Err, "vxminfo: Runtime Error: Division by zero [line: 12, column: 18]\n\n");

  r = RunScriptTool({QString::fromStdString(file), QStringLiteral("Missing")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err, "vxminfo: Function 'Missing' is not exists.\n\n");
}

// A script that keeps saving where it may not stops at the first refusal: one message, exit 1.
TEST(VxmInfoScriptTest, ARefusedSaveEndsTheRunWithOneMessage) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/save.pas";
  std::ofstream(file) << "procedure VXMPCreatePrimitive;\n"
                         "var S: TVXMStr; i: Integer;\n"
                         "begin\n"
                         "  S := TVXMStr.Create; S.Add('x'); i := 0;\n"
                         "  while true do begin i := i + 1; S.SaveToFile('../out' + IntToStr(i)); "
                         "end;\n"
                         "end;\n";
  const TScriptToolRun r = RunScriptTool({QString::fromStdString(file)});
  EXPECT_EQ(r.Code, 1);
  // The 1 in out1 shows that the loop ended on its first pass; had it gone on, the script would
  // never finish and RunTool's limit would give Code -1. Column 37 is SaveToFile, just after the
  // dot.
  EXPECT_EQ(r.Err,
            "vxminfo: Runtime Error: Error saving. File name '../out1' is outside of the scripts "
            "folder. [line: 5, column: 37]\n\n");
}

}  // namespace
