// Script types of the primitive page without a window: what a run reports, the controls a
// script keeps across previews, "Create" as one undo step, and the shipped scripts.

#include "primitives/script_primitive.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../test_paths.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "primitives/script_bridge.h"
#include "script_folder_fixture.h"

namespace fs = std::filesystem;

namespace {

// One triangle with texture points; point 0 selected by the script.
constexpr const char* kTriangle =
    "procedure VXMPCreateControls;\r\n"
    "begin VXM('addpcontrol', 'Size', 'Float', '1', 'Size'); end;\r\n"
    "procedure VXMPCreatePrimitive;\r\n"
    "var s: Float;\r\n"
    "begin\r\n"
    "  s := StrToFloat(VXM('getpcontrol', 'Size'));\r\n"
    "  VXMPAddPoint(0, 0, 0); VXMPAddPoint(s, 0, 0); VXMPAddPoint(0, s, 0);\r\n"
    "  VXMPAddTxCoord(0, 0); VXMPAddTxCoord(1, 0);\r\n"
    "  VXMPAddFaceInd(0, 1, 2, 1, 0, 1, 1);\r\n"
    "  VXM('pselectpt', '1', '0', '0');\r\n"
    "end;\r\n";

// Adds to the bridge and scripts folder a document with one mesh and one face group, both current,
// so that a creation has somewhere to go. tri.pas is there from the start; the tests write the
// other scripts they need.
class ScriptPrimitiveTest : public TScriptFolderTest<> {
 protected:
  void SetUp() override {
    TScriptFolderTest::SetUp();
    // An ASSERT in the base SetUp returns from that function only, so without this check the
    // set-up would go on with no folder to write into.
    if (HasFatalFailure()) return;
    Doc.MeshA1.resize(1);
    Doc.MeshA1[0].Name = "Mesh1";
    Doc.MeshA1[0].FaceG.resize(1);
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Write("tri.pas", kTriangle);
  }
  // Wraps statements in a script that has only the primitive entry. The body begins on the
  // script's third line, which matters for the positions expected in error messages.
  static std::string Primitive(const std::string& Body) {
    return "procedure VXMPCreatePrimitive;\r\nbegin\r\n" + Body + "\r\nend;\r\n";
  }
  // Runs the creation as a command and brings its result out through the captured variable. The
  // controls are used as they stand, so a script that reads one needs its VXMPCreateControls run
  // beforehand.
  bool Create(const std::string& Name) {
    Request.ScriptName = Name;
    bool Result = false;
    Runner.Run([&] { Result = CreateScriptPrimitive(Request, Ed, Bridge, Msg); });
    return Result;
  }
  TMeshA& Mesh() { return Doc.MeshA1[0]; }

  // Members are built in the order they are declared, so Doc must come before Ed and Runner, whose
  // initialisers name it. Host belongs to the base class and is ready earlier still.
  TDocument Doc;
  TMsEdit Ed{Doc, Host};
  TCommandRunner Runner{Doc, Host};
  TScriptCreateRequest Request;
  std::string Msg;
};

TEST_F(ScriptPrimitiveTest, ARunReportsItsCountsOrWhereItStopped) {
  Write("pts.pas", Primitive("VXMPAddPoint(1); VXMPAddPoint(2);"));
  Write("a.pas", Primitive("VXMPAddPoint(1);"));
  Write("sub/a.pas", Primitive("VXMPAddPoint(1); VXMPAddPoint(2); VXMPAddPoint(3); "
                               "VXMPAddPoint(4);"));
  Write("raise.pas", Primitive("VXMPAddPoint(1);\r\n  VXMPAddPoint(StrToInt('x'));"));
  struct TRow {
    const char* File;
    bool Ok;
    // Only a part of the message: the times in it differ from run to run, so just the fixed text
    // around them is compared.
    std::string Text;
  };
  const std::vector<TRow> Rows = {
      {"tri.pas", true, " sec.  Vertex: 3, TxCoords: 2 Triangles: 1 ."},
      {"pts.pas", true, " sec.  Vertex: 2, TxCoords: 0 Triangles: 0 ."},
      // The same name in a subfolder is another script.
      {"a.pas", true, "Vertex: 1,"},
      {"sub/a.pas", true, "Vertex: 4,"},
      {"raise.pas", false, "[line: 4, column: "},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.File);
    EXPECT_EQ(Bridge.RunScriptEntry(R.File, "VXMPCreatePrimitive", &Msg, false, true), R.Ok);
    EXPECT_NE(Msg.find(R.Text), std::string::npos) << Msg;
    if (R.Ok) {
      // Searching backwards from position 0 can match only at the very start, so this checks a
      // prefix.
      EXPECT_EQ(Msg.rfind("Script compile time: ", 0), 0u) << Msg;
    }
  }
}

TEST_F(ScriptPrimitiveTest, ControlsStayAcrossPreviewsUntilTheNextChoice) {
  Write("c.pas",
        "procedure VXMPCreateControls;\r\nbegin\r\n"
        "  VXM('addpcontrol', 'N', 'Int', '2.5', 'Count');\r\n"
        "  VXM('addpcontrol', 'M', 'Int', '3.5', 'More');\r\nend;\r\n"
        "procedure VXMPCreatePrimitive;\r\nvar i: Integer;\r\nbegin\r\n"
        "  for i := 1 to StrToInt(VXM('getpcontrol', 'N')) do VXMPAddPoint(i);\r\nend;\r\n");
  // With true as the fourth argument the controls are declared afresh. The previews below pass
  // false and find the same two controls, with the user's value still in force.
  ASSERT_TRUE(Bridge.RunScriptEntry("c.pas", "VXMPCreateControls", &Msg, true, true)) << Msg;
  ASSERT_EQ(Bridge.Controls.size(), 2u);
  // It takes both values to show the rule: rounding halves up would give 3 and 4, cutting off the
  // fraction 2 and 3, and only rounding to even gives 2 and 4.
  EXPECT_EQ(Bridge.Controls[0].Value, 2.0f);  // halves go to the even neighbour
  EXPECT_EQ(Bridge.Controls[1].Value, 4.0f);
  // The page writes the user's value back before each preview.
  Bridge.Controls[0].Value = 7;
  for (int Preview = 0; Preview < 2; ++Preview) {
    ASSERT_TRUE(Bridge.RunScriptEntry("c.pas", "VXMPCreatePrimitive", &Msg, false, true)) << Msg;
    // Seven both times: each run starts from an empty scratch mesh, or the second preview would
    // hold 14 points.
    EXPECT_EQ(Scratch.Points.size(), 7u);
    EXPECT_EQ(Bridge.Controls.size(), 2u);
  }
  // Choosing the type again declares the controls anew.
  ASSERT_TRUE(Bridge.RunScriptEntry("c.pas", "VXMPCreateControls", &Msg, true, true)) << Msg;
  EXPECT_EQ(Bridge.Controls[0].Value, 2.0f);
}

TEST_F(ScriptPrimitiveTest, CreateIsOneUndoStepPlacedByTheBox) {
  Request.Placement.Position = {10, 0, 0};
  Request.Placement.Scale = {2, 2, 2};
  ASSERT_TRUE(Bridge.RunScriptEntry("tri.pas", "VXMPCreateControls", &Msg, true, true));
  // Creation must use the value now in the control and not the declared default of 1, which would
  // put point 1 at 1 * 2 + 10 = 12.
  Bridge.Controls[0].Value = 3;
  ASSERT_TRUE(Create("tri.pas")) << Msg;
  ASSERT_EQ(Doc.Undo.UndoItems().size(), 1u);
  EXPECT_EQ(Doc.Undo.UndoItems().back().Caption, "Create primitive 'tri.pas'");
  // Request still has its default for NewFaceGroup, which adds a group and makes it current; that
  // is why the triangle is looked up through Doc.FaceCur.
  ASSERT_EQ(Mesh().FaceG.size(), 2u);
  EXPECT_EQ(Mesh().FaceG[static_cast<size_t>(Doc.FaceCur)].FgTrig.size(), 1u);
  ASSERT_EQ(Mesh().Points.size(), 3u);
  EXPECT_FLOAT_EQ(Mesh().Points[1].X, 16.0f);  // 3 scaled by 2, moved by 10
  // The script's own selection is kept.
  EXPECT_EQ(Mesh().Points[0].Selected, 1);
  EXPECT_EQ(Mesh().Points[1].Selected, 0);
  EXPECT_EQ(Host.Status[3], "Added points: 3  Added trianlges 1");
  // The script's points pass through the scratch mesh on their way to the model, and none may stay
  // behind.
  EXPECT_TRUE(Scratch.Points.empty());

  // A script may keep its points where it put them.
  Write("still.pas", Primitive("VXM('setpcubeignore', '1', '1');\r\n"
                               "VXMPAddPoint(1, 0, 0); VXMPAddPoint(0, 1, 0); "
                               "VXMPAddPoint(0, 0, 1); VXMPAddFaceInd(0, 1, 2);"));
  Request.NewFaceGroup = false;
  ASSERT_TRUE(Create("still.pas")) << Msg;
  EXPECT_EQ(Doc.Undo.UndoItems().size(), 2u);
  ASSERT_EQ(Mesh().Points.size(), 6u);
  // Index 3 is the first point after the three of tri.pas. The request still carries the shift and
  // scale, which would give 1 * 2 + 10 = 12, so 1 shows that the script's setpcubeignore call
  // overrode them.
  EXPECT_FLOAT_EQ(Mesh().Points[3].X, 1.0f);
}

TEST_F(ScriptPrimitiveTest, AFailedRunOrAGuardLeavesTheModelAsItWas) {
  // This limit is what ends the endless loop in loop.pas. The number is repeated in the expected
  // message, so the two must change together.
  Bridge.Limits.MaxSteps = 1'000'000;
  Write("syntax.pas", "procedure VXMPCreatePrimitive;\r\nbegin\r\n  VXMPAddPoint(1,\r\nend;");
  // Adds a point before it hangs, so the scratch mesh is partly filled when the run is stopped and
  // has to be emptied afterwards.
  Write("loop.pas", Primitive("VXMPAddPoint(1);\r\n  while true do;"));
  Write("noentry.pas", "procedure Other; begin end;");
  struct TRow {
    const char* File;
    std::string Text;
  };
  const std::vector<TRow> Rows = {
      {"syntax.pas", "[line: 4, column: 1]"},
      {"loop.pas", "Script stopped after 1000000 steps"},
      {"noentry.pas", "Function 'VXMPCreatePrimitive' is not exists."},
      {"gone.pas", "' is not exist"},
  };
  // With one point already present, a failed run that cleared the mesh would be noticed as well as
  // one that added to it.
  Mesh().Points.resize(1);
  const TMeshA Before = Mesh();
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.File);
    EXPECT_FALSE(Create(R.File));
    EXPECT_NE(Msg.find(R.Text), std::string::npos) << Msg;
    EXPECT_TRUE(Doc.Undo.UndoItems().empty());
    EXPECT_EQ(Mesh().Points.size(), Before.Points.size());
    EXPECT_EQ(Mesh().FaceG.size(), 1u);
    EXPECT_TRUE(Scratch.Points.empty());
  }
  // Without "Create new facegroup" a current face group is needed before anything runs.
  Request.NewFaceGroup = false;
  Doc.FaceCur = -1;
  EXPECT_FALSE(Create("tri.pas"));
  ASSERT_FALSE(Host.Messages.empty());
  EXPECT_EQ(Host.Messages.back(), "Error ! Facegroup is not selected. Do: Model->Face->Insert.");
  // The rows above left their errors in Msg. Finding it empty shows that it is cleared even when
  // the guard turns the request away, and that the refusal is told through the host instead.
  EXPECT_TRUE(Msg.empty());
  EXPECT_TRUE(Doc.Undo.UndoItems().empty());
}

// Triangles that name points the script never added stay inside the mesh, and the mesh gets
// the texture point its new triangles index.
TEST_F(ScriptPrimitiveTest, BadIndicesAndMissingTexturePointsStayInsideTheMesh) {
  Write("bad.pas", Primitive("VXMPAddPoint(1); VXMPAddPoint(2); VXMPAddFaceInd(0, 1, 99, 0, 5);"));
  ASSERT_TRUE(Create("bad.pas")) << Msg;
  const TTrigA& T = Mesh().FaceG[static_cast<size_t>(Doc.FaceCur)].FgTrig.at(0);
  // Only two points exist, so corner 99 comes back as 1, the last valid index. The script adds no
  // texture point either, so exactly one is supplied and the corner refers to it as 0.
  EXPECT_EQ(int32_t{T.P2}, 1);
  ASSERT_EQ(Mesh().Textr1[0].size(), 1u);
  EXPECT_EQ(int32_t{T.TexInd[0][0]}, 0);
}

TEST(ShippedScriptsTest, EveryShippedScriptBuildsValidTriangles) {
  const std::string Shipped = TestSourceDir() + "/scripts/primitive";
  QTemporaryDir Home;
  TFakeHost Host;
  TDWSPrim Bridge(&Host);
  TMeshA Scratch;
  Bridge.ScratchMesh = &Scratch;
  // The names are listed from the shipped folder, but the scripts run from the folder returned
  // here, so each must be found there under the same relative name.
  Bridge.ScriptsFolder = PrepareScriptsFolder(Home.path().toStdString(), Shipped);
  int Scripts = 0;
  for (const auto& E : fs::recursive_directory_iterator(Shipped)) {
    if (E.path().extension() != ".pas") continue;
    // Gives forward slashes on every platform, the form in which a script in a subfolder is named,
    // as in sub/a.pas.
    const std::string Name = fs::relative(E.path(), Shipped).generic_string();
    SCOPED_TRACE(Name);
    ++Scripts;
    std::string Msg;
    ASSERT_TRUE(Bridge.RunScriptEntry(Name, "VXMPCreateControls", &Msg, true, true)) << Msg;
    EXPECT_FALSE(Bridge.Controls.empty());
    ASSERT_TRUE(Bridge.RunScriptEntry(Name, "VXMPCreatePrimitive", &Msg, false, true)) << Msg;
    ASSERT_EQ(Scratch.FaceG.size(), 1u);
    const auto& Trigs = Scratch.FaceG[0].FgTrig;
    EXPECT_GT(Trigs.size(), 20u);
    EXPECT_FALSE(Scratch.Textr1[0].empty());
    const int32_t Points = static_cast<int32_t>(Scratch.Points.size());
    const int32_t Tex = static_cast<int32_t>(Scratch.Textr1[0].size());
    for (const TTrigA& T : Trigs) {
      for (int C = 0; C < 3; ++C) {
        ASSERT_TRUE(T.Corner(C) >= 0 && T.Corner(C) < Points);
        ASSERT_TRUE(T.TexInd[0][C] >= 0 && T.TexInd[0][C] < Tex);
      }
    }
    for (const TPointA& P : Scratch.Points) {
      ASSERT_TRUE(std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z));
      // X and Z must stay within 0.6 of the origin, while Y only has to be finite.
      EXPECT_LE(std::fabs(P.X), 0.6f);
      EXPECT_LE(std::fabs(P.Z), 0.6f);
    }
  }
  // An empty folder would skip the loop altogether and pass with nothing checked; this floor
  // prevents that.
  EXPECT_GE(Scripts, 3);
}

}  // namespace
