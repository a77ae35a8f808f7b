#include "primitives/script_bridge.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/face_group_script.h"
#include "primitives/vxm_string_list.h"
#include "script_folder_fixture.h"

namespace fs = std::filesystem;

namespace {

// Records VXM('print', text) calls; the other commands go to the bridge.
class TRecordingBridge final : public TDWSPrim {
 public:
  using TDWSPrim::TDWSPrim;
  std::string Printed;
  std::string ScriptCommand(const std::array<std::string, 8>& Args) override {
    if (Args[0] != "print") return TDWSPrim::ScriptCommand(Args);
    Printed += Args[1] + "|";
    return {};
  }
};

// A bridge over a scratch mesh and a temporary scripts folder.
class ScriptBridgeTest : public TScriptFolderTest<TRecordingBridge> {
 protected:
  // Runs Body (from line 4) as VXMPCreatePrimitive; the run's message (or the error) in Msg.
  bool Run(const std::string& Body, const std::string& Decls = "",
           TScriptRunKind Kind = TScriptRunKind::Full) {
    Write("t.pas",
          "procedure VXMPCreatePrimitive;\r\n" + Decls + "\r\nbegin\r\n" + Body + "\r\nend;\r\n");
    Msg.clear();
    Bridge.Printed.clear();
    return Bridge.RunScriptEntry("t.pas", "VXMPCreatePrimitive", &Msg, false, true, Kind);
  }
  std::string Msg;
};

TEST_F(ScriptBridgeTest, GeometryFunctionsFillTheScratchMeshWithTheirDefaults) {
  ASSERT_TRUE(
      Run("VXMPAddPoint(1, 2.5, -3); VXMPAddPoint;"
          "VXMPAddTxCoord(0.25, 0.75, 2); VXMPAddTxCoord(0.25, 0.75);"
          "VXMPAddFaceInd(0, 1, 1.6, -2147483648, 3, 2, 1);"))
      << Msg;
  ASSERT_EQ(Scratch.Points.size(), 2u);
  EXPECT_EQ(float{Scratch.Points[0].Y}, 2.5f);
  EXPECT_EQ(float{Scratch.Points[1].Z}, 0.0f);
  ASSERT_EQ(Scratch.Textr1[0].size(), 1u);
  ASSERT_EQ(Scratch.Textr1[1].size(), 1u);
  EXPECT_EQ(float{Scratch.Textr1[1][0].V}, 0.75f);
  ASSERT_EQ(Scratch.FaceG.size(), 1u);
  ASSERT_EQ(Scratch.FaceG[0].FgTrig.size(), 1u);
  const TTrigA t = Scratch.FaceG[0].FgTrig[0];
  EXPECT_EQ(int32_t{t.P2}, 2);
  EXPECT_EQ(uint32_t{t.SmoothGroups}, 0x80000000u);
  EXPECT_EQ(int32_t{t.TexInd[0][0]}, 3);
  EXPECT_EQ(int32_t{t.TexInd[1][2]}, 0);
  EXPECT_EQ(Msg.rfind("Script compile time: ", 0), 0u) << Msg;
  EXPECT_NE(Msg.find(" sec.  Vertex: 2, TxCoords: 1 Triangles: 1 ."), std::string::npos) << Msg;
}

TEST_F(ScriptBridgeTest, FaceIndicesGoToTheLastFaceGroupAndMakeOneWhenThereIsNone) {
  Scratch.FaceG.clear();
  Bridge.CompileScript("procedure A; begin VXMPAddFaceInd(1, 2, 3); end;", nullptr);
  ASSERT_TRUE(Bridge.CallScriptProcedure("A", nullptr, false, false));
  ASSERT_EQ(Scratch.FaceG.size(), 1u);
  Scratch.FaceG.resize(3);
  ASSERT_TRUE(Bridge.CallScriptProcedure("a", nullptr, false, false));
  EXPECT_EQ(Scratch.FaceG[0].FgTrig.size(), 1u);
  EXPECT_EQ(Scratch.FaceG[2].FgTrig.size(), 1u);
}

TEST_F(ScriptBridgeTest, TheMainBlockNeverRunsAndMissingPartsAreReported) {
  Write("m.pas",
        "procedure VXMPCreatePrimitive; begin VXMPAddPoint(1); end;\r\n"
        "begin VXMPAddPoint(2); VXMPAddPoint(3); end.");
  ASSERT_TRUE(Bridge.RunScriptEntry("m.pas", "VXMPCreatePrimitive", &Msg, false, true)) << Msg;
  EXPECT_EQ(Scratch.Points.size(), 1u);

  EXPECT_FALSE(Bridge.RunScriptEntry("m.pas", "VXMPCreateControls", &Msg, true, true));
  EXPECT_EQ(Msg, "Function 'VXMPCreateControls' is not exists.\r\n");
  EXPECT_TRUE(Scratch.Points.empty());
  ASSERT_EQ(Scratch.FaceG.size(), 1u);

  EXPECT_FALSE(Bridge.RunScriptEntry("none.pas", "VXMPCreatePrimitive", &Msg, false, true));
  EXPECT_EQ(Msg, "File '" + Folder + "none.pas' is not exist\r\n");

  Write("bad.pas", "procedure VXMPCreatePrimitive;\r\nbegin\r\n  VXMPAddPoint(1,\r\nend;");
  EXPECT_FALSE(Bridge.RunScriptEntry("bad.pas", "VXMPCreatePrimitive", &Msg, false, true));
  EXPECT_EQ(Msg, "Syntax Error: Expression expected, \"end\" found [line: 4, column: 1]\r\n");
  EXPECT_EQ(Bridge.Program, nullptr);
}

TEST_F(ScriptBridgeTest, TheNewScriptTemplateCompilesAndRunsBothEntries) {
  Write("NewScript.pas",
        "// New Script.\r\n\r\nprocedure VXMPCreateControls;\r\nbegin\r\n\r\nend;\r\n\r\n"
        "procedure VXMPCreatePrimitive;\r\nbegin\r\n\r\nend;");
  EXPECT_TRUE(Bridge.RunScriptEntry("NewScript.pas", "VXMPCreateControls", &Msg, true, true))
      << Msg;
  EXPECT_TRUE(Bridge.RunScriptEntry("NewScript.pas", "VXMPCreatePrimitive", &Msg, false, true))
      << Msg;
  EXPECT_NE(Msg.find("Vertex: 0, TxCoords: 0 Triangles: 0 ."), std::string::npos) << Msg;
}

// A face group saved as script source builds the same points, coordinates and triangles again,
// after what the primitive already holds.
TEST_F(ScriptBridgeTest, AFaceGroupSavedAsScriptRebuildsItself) {
  TMeshA m;
  for (int i = 0; i < 40; ++i)
    m.Points.push_back({static_cast<float>(i) * 0.37f, -1.2345678e-05f * static_cast<float>(i),
                        123456.7f / static_cast<float>(i + 1)});
  for (int i = 0; i < 30; ++i)
    m.Textr1[0].push_back({static_cast<float>(i) / 29.0f, 1.0f - static_cast<float>(i) * 0.01f});
  TFaceA f;
  for (int i = 0; i + 2 < 40; ++i) {
    TTrigA t;
    t.P0 = i;
    t.P1 = i + 1;
    t.P2 = i + 2;
    t.SmoothGroups = i == 5 ? 0x80000000u : static_cast<uint32_t>(i);
    for (int c = 0; c < 3; ++c) t.TexInd[0][c] = (i + c) % 30;
    f.FgTrig.push_back(t);
  }
  m.FaceG.push_back(f);
  std::string text;
  ASSERT_TRUE(FaceGroupToScriptSource(m, 0, text));
  Write("group.pas", text);

  // Two points and a coordinate already there: the script's indices move past them.
  Bridge.CompileScript(
      "procedure Pre; begin VXMPAddPoint(9); VXMPAddPoint(8); "
      "VXMPAddTxCoord(5); end;",
      nullptr);
  ASSERT_TRUE(Bridge.CallScriptProcedure("Pre", nullptr, false, true));
  ASSERT_TRUE(Bridge.RunScriptEntry("group.pas", "VXMPCreatePrimitive", &Msg, false, false)) << Msg;
  ASSERT_EQ(Scratch.Points.size(), 42u);
  for (size_t i = 0; i < 40; ++i) {
    // The text keeps 8 significant digits: a float comes back within its last bits.
    EXPECT_FLOAT_EQ(Scratch.Points[i + 2].X, m.Points[i].X) << i;
    EXPECT_FLOAT_EQ(Scratch.Points[i + 2].Y, m.Points[i].Y) << i;
    EXPECT_FLOAT_EQ(Scratch.Points[i + 2].Z, m.Points[i].Z) << i;
  }
  ASSERT_EQ(Scratch.Textr1[0].size(), 31u);
  for (size_t i = 0; i < 30; ++i) EXPECT_FLOAT_EQ(Scratch.Textr1[0][i + 1].U, m.Textr1[0][i].U);
  ASSERT_EQ(Scratch.FaceG[0].FgTrig.size(), f.FgTrig.size());
  for (size_t i = 0; i < f.FgTrig.size(); ++i) {
    const TTrigA a = Scratch.FaceG[0].FgTrig[i], b = f.FgTrig[i];
    EXPECT_EQ(int32_t{a.P0}, b.P0 + 2);
    EXPECT_EQ(int32_t{a.P2}, b.P2 + 2);
    EXPECT_EQ(uint32_t{a.SmoothGroups}, uint32_t{b.SmoothGroups});
    EXPECT_EQ(int32_t{a.TexInd[0][1]}, b.TexInd[0][1] + 1);
  }
}

TEST_F(ScriptBridgeTest, StringListsAndListsAsScriptsUseThem) {
  const std::string decls = "var S: TVXMStr; L: TList; i: Integer;";
  struct TRow {
    const char* Name;
    std::string Body;
    std::string Printed;
  };
  const std::vector<TRow> rows = {
      {"bytes as text and integers",
       "S := TVXMStr.Create; S.Add('41'); S.Add('42'); S.Add('43');"
       "VXM('print', S.GetAsStr(1, 4)); VXM('print', IntToStr(S.GetAsInt(2)));"
       "VXM('print', IntToStr(S.AsByte[0])); S.Free;",
       "BC  |67|65|"},
      {"writes never grow the list",
       "S := TVXMStr.Create; S.Text := '00'#13#10'00'#13#10'00'; S.SetAsInt(0, 258);"
       "VXM('print', S.Text); S.AsSmallInt[1] := -2; VXM('print', IntToStr(S.AsSmallInt[1]));",
       "02\r\n01\r\n00\r\n|-2|"},
      {"labelled byte lines",
       "S := TVXMStr.Create; S.Add('7=3F'); VXM('print', IntToStr(S.AsByte[0]));"
       "S.AsByte[0] := 255; VXM('print', S[0]); S.AsStr[0] := 'A'; VXM('print', S.Strings(0));",
       ""},
      {"names, values and insert",
       "S := TVXMStr.Create; S.Values['k'] := 'v'; S.Add('b=2'); S.Insert(S.Count, 'end');"
       "S.Insert(0, 'first'); VXM('print', S.Text); VXM('print', S.Values['B']);"
       "VXM('print', S.Names[1] + IntToStr(S.IndexOf('END')) + IntToStr(S.IndexOfName('b')));"
       "S.Values['k'] := ''; VXM('print', IntToStr(S.Count)); S.Sort; VXM('print', S[0]);",
       "first\r\nk=v\r\nb=2\r\nend\r\n|2|k32|3|b=2|"},
      {"list of numbers and objects",
       "L := TList.Create; S := TVXMStr.Create; L.Add(S); L.Add(TObject(7));"
       "TVXMStr(L.Get(0)).Add('x'); VXM('print', IntToStr(S.Count) + IntToStr(L.Count) +"
       " IntToStr(L[1]) + IntToStr(L.IndexOf(TObject(7))));"
       "L[1] := TObject(9); VXM('print', IntToStr(L.Remove(TObject(9))) + IntToStr(L.Count));"
       "L.Delete(0); L.Clear; L.Destroy;",
       "1271|11|"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    const bool ok = Run(r.Body, decls);
    if (r.Printed.empty()) {
      // "S[0]" reads the default property; "Strings" is no member.
      EXPECT_FALSE(ok);
      EXPECT_NE(Msg.find("has no member \"Strings\""), std::string::npos) << Msg;
      continue;
    }
    EXPECT_TRUE(ok) << Msg;
    EXPECT_EQ(Bridge.Printed, r.Printed);
  }
  ASSERT_TRUE(
      Run("S := TVXMStr.Create; S.Add('7=3F'); VXM('print', IntToStr(S.AsByte[0]));"
          "S.AsByte[0] := 255; VXM('print', S[0]);",
          decls))
      << Msg;
  EXPECT_EQ(Bridge.Printed, "63|7=FF|");
}

TEST_F(ScriptBridgeTest, FreedAndUnknownHandlesStopTheScript) {
  const std::string decls = "var S: TVXMStr; L: TList;";
  struct TRow {
    const char* Name;
    std::string Body;
    std::string Message;
  };
  const std::vector<TRow> rows = {
      {"use after free", "S := TVXMStr.Create; S.Free; S.Add('x');", "Object already freed"},
      {"freed object kept in a list",
       "L := TList.Create; S := TVXMStr.Create; L.Add(S); S.Free; TVXMStr(L[0]).Add('x');",
       "Object already freed"},
      {"number taken for an object",
       "L := TList.Create; L.Add(TObject(12345));"
       " TVXMStr(L.Get(0)).Add('x');",
       "Invalid object reference 12345"},
      {"object of another class", "L := TList.Create; L.Add(L); TVXMStr(L.Get(0)).Add('x');",
       "Object is not a TVXMStr"},
      {"nil", "S.Add('x');", "Object not instantiated (nil)"},
      {"destroy twice", "S := TVXMStr.Create; S.Destroy; S.Destroy;", "Object already freed"},
      {"list index", "L := TList.Create; L.Get(0);", "List index out of bounds (0)"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_FALSE(Run(r.Body, decls));
    EXPECT_EQ(Msg.rfind("Runtime Error: " + r.Message + " [line: 4, column: ", 0), 0u) << Msg;
  }
  // Free on nil does nothing.
  EXPECT_TRUE(Run("S := nil; S.Free;", decls)) << Msg;
}

TEST_F(ScriptBridgeTest, ScriptFilesStayInsideTheScriptsFolder) {
  Write("data.txt", "inside");
  Write("sub/inc.inc", "procedure FromInclude; begin VXM('print', 'included'); end;");
  const fs::path outside = fs::path(Dir.path().toStdString()) / "secret.txt";
  std::ofstream(outside) << "secret";
  fs::create_symlink(outside, Folder + "link.txt");
  fs::create_directory_symlink(Dir.path().toStdString(), Folder + "up");

  const std::string decls = "var S: TVXMStr;";
  ASSERT_TRUE(
      Run("S := TVXMStr.Create; S.LoadFromFile('data.txt'); VXM('print', S[0]);"
          "S.LoadFromFile('sub/../data.txt'); VXM('print', S[0]);",
          decls))
      << Msg;
  EXPECT_EQ(Bridge.Printed, "inside|inside|");
  for (const std::string name :
       {"../secret.txt", "/etc/passwd", "link.txt", "up/secret.txt", "..\\secret.txt", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Run("S := TVXMStr.Create; S.LoadFromFile('" + name + "');", decls));
    EXPECT_NE(Msg.find("Cannot open file"), std::string::npos) << Msg;
    // The binary form takes a missing file as nothing.
    EXPECT_TRUE(Run(
        "S := TVXMStr.Create; S.LoadFromFileBin('" + name + "'); VXM('print', IntToStr(S.Count));",
        decls))
        << Msg;
    EXPECT_EQ(Bridge.Printed, "0|");
  }

  // Saving out of the folder writes nothing and ends the run with the refusal, shown once (as
  // the run's error, not in a message box); inside it asks before overwriting.
  for (const std::string name : {"../evil.txt", "up/evil.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Run("S := TVXMStr.Create; S.Add('x'); S.SaveToFile('" + name + "');", decls));
    EXPECT_EQ(Msg.rfind("Runtime Error: Error saving. File name '" + name +
                            "' is outside of the scripts folder. [line: 4, column: ",
                        0),
              0u)
        << Msg;
  }
  EXPECT_FALSE(fs::exists(Dir.path().toStdString() + "/evil.txt"));
  EXPECT_TRUE(Host.Messages.empty());
  Host.YesNo.assign(4, false);
  EXPECT_FALSE(
      Run("S := TVXMStr.Create; S.Add('new'); S.SaveToFile('data.txt');"
          "S.SaveToFileBin('bytes.bin'); S.Text := '41'#13#10'7=42';"
          "S.SaveToFileBin('bytes.bin'); S.SaveToFile('nofolder/x.txt');",
          decls));
  std::ifstream in(Folder + "data.txt");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "inside");
  std::ifstream bin(Folder + "bytes.bin", std::ios::binary);
  // The first save wrote the byte of "new" ("ne": a digit it cannot read counts 0); the
  // second was refused.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bin), {}), "\x0E");
  EXPECT_EQ(Host.Questions.size(), 2u);
  EXPECT_EQ(Msg.rfind("Runtime Error: Error saving. Path '" +
                          fs::weakly_canonical(Folder).string() + "/nofolder/' is not exists.",
                      0),
            0u)
      << Msg;
  EXPECT_TRUE(Host.Messages.empty());

  // Includes resolve the same way.
  Write("i.pas", "{$I 'sub/inc.inc'}\r\nprocedure VXMPCreatePrimitive; begin FromInclude; end;");
  EXPECT_TRUE(Bridge.RunScriptEntry("i.pas", "VXMPCreatePrimitive", &Msg, false, true)) << Msg;
  EXPECT_EQ(Bridge.Printed, "included|");
  Write("j.pas", "{$I ../secret.txt}\r\nprocedure VXMPCreatePrimitive; begin end;");
  EXPECT_FALSE(Bridge.RunScriptEntry("j.pas", "VXMPCreatePrimitive", &Msg, false, true));
  EXPECT_EQ(Msg, "Syntax Error: Include file \"../secret.txt\" not found [line: 1, column: 1]\r\n");
}

TEST_F(ScriptBridgeTest, LimitsStopARunAndTheNextRunIsFine) {
  Bridge.Limits.MaxSteps = 20'000'000;
  Bridge.Limits.MaxMemory = 32 << 20;
  struct TRow {
    const char* Name;
    std::string Body;
    std::string Message;
  };
  const std::vector<TRow> rows = {
      {"endless loop", "while true do;", "Script stopped after 20000000 steps"},
      {"points without end", "while true do VXMPAddPoint(1, 2, 3);",
       "Script memory limit exceeded"},
      {"huge list", "S := TVXMStr.Create; S.Count := 2000000000;", "Script memory limit exceeded"},
      {"huge text", "S := TVXMStr.Create; S.Add('41'); VXM('print', S.GetAsStr(0, 2000000000));",
       "Script memory limit exceeded"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_FALSE(Run(r.Body, "var S: TVXMStr;"));
    EXPECT_NE(Msg.find(r.Message), std::string::npos) << Msg;
    EXPECT_TRUE(Run("VXMPAddPoint(1);")) << Msg;
    EXPECT_EQ(Scratch.Points.size(), 1u);
  }
}

// Host calls are statements like any other: an endless loop of them stops on the step budget,
// and the log they leave is charged to the run's memory.
TEST_F(ScriptBridgeTest, LoopsOfVXMCallsStopOnTheStepsAndTheMemoryOfTheirLog) {
  Bridge.Limits.MaxSteps = 30'000;
  EXPECT_FALSE(Run("while true do VXM('getppointscount');"));
  EXPECT_EQ(Msg.rfind("Runtime Error: Script stopped after 30000 steps", 0), 0u) << Msg;

  // 20,000 entries of about 45 bytes: more than the megabyte left beside the compiled code.
  Bridge.Limits.MaxSteps = 10'000'000;
  Bridge.Limits.MaxMemory = 3 << 19;
  EXPECT_FALSE(Run("for i := 1 to 20000 do VXM('getppointscount');", "var i: Integer;"));
  EXPECT_EQ(Msg.rfind("Runtime Error: Script memory limit exceeded", 0), 0u) << Msg;
  EXPECT_TRUE(Run("for i := 1 to 2000 do VXM('getppointscount');", "var i: Integer;")) << Msg;
  const std::string log = Bridge.CommandLog.Text();
  EXPECT_EQ(log.size(), 2000 * std::string("VXM('getppointscount'); // Result: '0'\r\n").size());
}

// A clock that moves on by StepMs at each reading, and a window that records its repaints and
// asks the run to stop at repaint StopAtPump; OnPump runs inside each repaint.
class TFakeRunHost final : public TScriptRunHost {
 public:
  int64_t Clock = 0;
  int64_t StepMs = 10;
  std::vector<int64_t> Pumped;
  std::string Script;
  size_t StopAtPump = 0;
  int Ended = 0;
  std::function<void()> OnPump;
  int64_t NowMs() override { return Clock += StepMs; }
  bool Pump(const std::string& Name, int64_t ElapsedMs) override {
    Script = Name;
    Pumped.push_back(ElapsedMs);
    if (OnPump) OnPump();
    return Pumped.size() == StopAtPump;
  }
  void RunEnded() override { ++Ended; }
};

// A file dialog that keeps the user (the clock) busy for ten seconds.
class TSlowDialogs final : public TScriptFileDialogs {
 public:
  explicit TSlowDialogs(TFakeRunHost& Host) : FHost(Host) {}
  bool ChooseOpenFile(const std::string&, const std::string&, const std::string&,
                      std::string&) override {
    FHost.Clock += 10'000;
    return false;
  }

 private:
  TFakeRunHost& FHost;
};

TEST_F(ScriptBridgeTest, RunsStopAfterTheirTimeBudgetAtTheLineTheyAreOn) {
  TFakeRunHost host;
  Bridge.RunHost = &host;
  struct TRow {
    TScriptRunKind Kind;
    int64_t Budget;
    std::string Message;
  };
  const std::vector<TRow> rows = {
      {TScriptRunKind::Preview, kScriptPreviewBudgetMs,
       "Runtime Error: Preview stopped after 1.5 s (\"Create\" allows 30 s)"
       " [line: 5, column: 3]\r\n"},
      {TScriptRunKind::Full, kScriptFullBudgetMs,
       "Runtime Error: Script stopped after 30 s [line: 5, column: 3]\r\n"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Budget);
    host.Pumped.clear();
    host.Ended = 0;
    EXPECT_FALSE(Run("VXMPAddPoint(1);\r\n  while true do;", "", r.Kind));
    EXPECT_EQ(Msg, r.Message);
    EXPECT_EQ(host.Ended, 1);
    EXPECT_EQ(host.Script, "t.pas");
    // The window repainted at its pace all along, and the run ended soon after its budget.
    ASSERT_FALSE(host.Pumped.empty());
    EXPECT_GE(host.Pumped.front(), kScriptPumpMs);
    for (size_t i = 1; i < host.Pumped.size(); ++i)
      EXPECT_GE(host.Pumped[i] - host.Pumped[i - 1], kScriptPumpMs);
    EXPECT_LE(host.Pumped.back(), r.Budget + host.StepMs);
    EXPECT_GT(host.Pumped.back(), r.Budget - kScriptPumpMs - host.StepMs);
    // What the stopped run built stays out of the model: the caller sees the failure only.
    EXPECT_TRUE(Run("VXMPAddPoint(2);", "", r.Kind)) << Msg;
  }

  // The time a script's dialog waits for the user does not count.
  Bridge.FileDialogs = std::make_unique<TSlowDialogs>(host);
  EXPECT_TRUE(Run("S := TVXMStr.Create; S.LoadFromFileDlg('a.txt', '');", "var S: TVXMStr;",
                  TScriptRunKind::Preview))
      << Msg;
}

TEST_F(ScriptBridgeTest, TheUserStopsARunAndItStartsNoOtherRun) {
  TFakeRunHost host;
  host.StepMs = kScriptPumpMs;
  Bridge.RunHost = &host;
  Write("other.pas", "procedure VXMPCreatePrimitive; begin VXMPAddPoint(9); end;");
  // A repaint may run a timer that asks for another run, a compile or a cleared scratch mesh:
  // none happens while the script runs.
  std::vector<std::string> refusals;
  host.OnPump = [&] {
    std::string m;
    if (!Bridge.RunScriptEntry("other.pas", "VXMPCreatePrimitive", &m, true, true))
      refusals.push_back(m);
    if (!Bridge.CompileScript("procedure X; begin end;", &m)) refusals.push_back(m);
    if (!Bridge.CallScriptProcedure("VXMPCreatePrimitive", &m, true, true)) refusals.push_back(m);
    Bridge.ClearScratchMesh();
    EXPECT_TRUE(Bridge.Running());
  };
  ASSERT_TRUE(Run("for i := 1 to 3000 do VXMPAddPoint(i);", "var i: Integer;")) << Msg;
  ASSERT_FALSE(host.Pumped.empty());
  EXPECT_EQ(refusals.size(), 3 * host.Pumped.size());
  EXPECT_EQ(refusals.front(), "A script is running already.\r\n");
  EXPECT_EQ(Scratch.Points.size(), 3000u);
  EXPECT_FALSE(Bridge.Running());

  // Cancel (or Esc) at the third repaint stops the run where it is.
  host.OnPump = nullptr;
  host.Pumped.clear();
  host.StopAtPump = 3;
  EXPECT_FALSE(Run("while true do\r\n  VXMPAddPoint(1);", "", TScriptRunKind::Full));
  EXPECT_EQ(Msg, "Runtime Error: Script stopped by the user [line: 4, column: 1]\r\n");
  EXPECT_EQ(host.Pumped.size(), 3u);
  EXPECT_TRUE(Bridge.StopRequested());
  // The next run is not stopped by the earlier request.
  EXPECT_TRUE(Run("VXMPAddPoint(1);")) << Msg;
  EXPECT_FALSE(Bridge.StopRequested());
}

// One statement that does much (a megabyte copied) still stops within the budget: its work
// counts, so the clock is read during a run of such statements rather than every 1,024 of them.
TEST_F(ScriptBridgeTest, ABudgetHoldsWhateverOneStatementDoes) {
  TFakeRunHost host;
  Bridge.RunHost = &host;
  Write("slow.pas",
        "var s: String; i, n: Integer;\r\n"
        "procedure VXMPCreatePrimitive;\r\nbegin\r\n"
        "  s := StringOfChar('a', 1000000); n := 0;\r\n"
        "  while true do begin i := Length(Copy(s, 2, 999990)); n := n + 1; end;\r\n"
        "end;\r\n"
        "procedure Report; begin VXM('print', IntToStr(n)); end;\r\n");
  EXPECT_FALSE(Bridge.RunScriptEntry("slow.pas", "VXMPCreatePrimitive", &Msg, false, true,
                                     TScriptRunKind::Preview));
  EXPECT_EQ(Msg.rfind("Runtime Error: Preview stopped after 1.5 s", 0), 0u) << Msg;
  // The clock moves 10 ms a reading: about one reading a round, so about 150 rounds ran.
  ASSERT_TRUE(Bridge.CallScriptProcedure("Report", &Msg, false, false)) << Msg;
  const int rounds = std::stoi(Bridge.Printed);
  EXPECT_GT(rounds, 0);
  EXPECT_LE(rounds, 2 * kScriptPreviewBudgetMs / host.StepMs);
  EXPECT_GE(host.Pumped.size(), 10u);
}

// What host commands build is charged to the run's memory, and checked before the command runs:
// a script doubling its mesh stops with the memory message while the mesh is within the cap.
TEST_F(ScriptBridgeTest, MeshGrowthThroughCommandsStopsAtTheMemoryCap) {
  Bridge.Limits.MaxMemory = 8 << 20;
  struct TRow {
    const char* Name;
    std::string Round;
  };
  const std::vector<TRow> rows = {
      {"triangles cloned with their points", "VXM('pselecttr', '1'); VXM('pcloneseltr', '1');"},
      {"triangles cloned on their points", "VXM('pselecttr', '1'); VXM('pcloneseltr', '0');"},
      {"points cloned", "VXM('pselectpt', '1'); VXM('pcloneselpt');"},
      {"hollowed", "VXM('pselecttr', '1'); VXM('phollow', '0.1', '2');"},
      {"controls declared",
       "for k := 1 to 1000 do VXM('addpcontrol', 'c' + IntToStr(k), 'Int',"
       " '1', 'A caption of the control', 'Its hint');"},
      {"message grown", "VXM('addpmessage', StringOfChar('m', 100000));"},
  };
  const auto held = [&] {
    int64_t n = static_cast<int64_t>(Scratch.Points.size() * sizeof(TPointA) +
                                     Scratch.Textr1[0].size() * sizeof(TTexturPoint));
    for (const TFaceA& f : Scratch.FaceG)
      n += static_cast<int64_t>(f.FgTrig.size() * sizeof(TTrigA));
    return n + static_cast<int64_t>(Bridge.Controls.size() * sizeof(TPrimMenuIt));
  };
  class TTextMemo final : public TScriptMessageMemo {
   public:
    std::string Shown;
    std::string Text() const override { return Shown; }
    void SetText(const std::string& Text) override { Shown = Text; }
  } memo;
  Bridge.MessageMemo = &memo;
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    memo.Shown.clear();
    EXPECT_FALSE(
        Run("VXMPAddPoint(0, 0, 0); VXMPAddPoint(1, 0, 0); VXMPAddPoint(0, 1, 0);"
            " VXMPAddFaceInd(0, 1, 2, 0);\r\nfor i := 1 to 24 do begin " +
                r.Round + " end;",
            "var i, k: Integer;"));
    EXPECT_EQ(Msg.rfind("Runtime Error: Script memory limit exceeded (8 MB)", 0), 0u) << Msg;
    EXPECT_LE(held(), Bridge.Limits.MaxMemory);
    EXPECT_LE(static_cast<int64_t>(memo.Shown.size()), Bridge.Limits.MaxMemory);
    EXPECT_TRUE(Run("VXMPAddPoint(1);")) << Msg;
    Bridge.Controls.clear();
  }
  Bridge.MessageMemo = nullptr;
}

// A run saves a bounded number of files and bytes, and the time its saves take is its own.
TEST_F(ScriptBridgeTest, SavesAreBoundedAndCountInTheBudget) {
  Bridge.MaxSavedFiles = 5;
  EXPECT_FALSE(
      Run("S := TVXMStr.Create; S.Add('x'); i := 0;\r\n"
          "while true do begin i := i + 1; S.SaveToFile('small' + IntToStr(i) + '.txt');"
          " end;",
          "var S: TVXMStr; i: Integer;"));
  EXPECT_EQ(Msg,
            "Runtime Error: Script stopped: a run may save at most 5 files [line: 5, column: "
            "35]\r\n");
  EXPECT_TRUE(fs::exists(Folder + "small5.txt"));
  EXPECT_FALSE(fs::exists(Folder + "small6.txt"));

  Bridge.MaxSavedFiles = 100;
  Bridge.MaxSavedBytes = 3 << 20;
  EXPECT_FALSE(
      Run("S := TVXMStr.Create; S.Add(StringOfChar('x', 1048576));\r\n"
          "for i := 1 to 10 do S.SaveToFile('big' + IntToStr(i) + '.txt');",
          "var S: TVXMStr; i: Integer;"));
  EXPECT_EQ(Msg.rfind("Runtime Error: Script stopped: a run may save at most 3 MB", 0), 0u) << Msg;
  EXPECT_TRUE(fs::exists(Folder + "big2.txt"));
  EXPECT_FALSE(fs::exists(Folder + "big3.txt"));
  // An except block does not get past the bound.
  EXPECT_FALSE(
      Run("S := TVXMStr.Create; S.Add(StringOfChar('x', 1048576));\r\n"
          "for i := 1 to 10 do try S.SaveToFile('big' + IntToStr(i) + '.txt'); except"
          " end;",
          "var S: TVXMStr; i: Integer;"));
  EXPECT_NE(Msg.find("at most 3 MB"), std::string::npos) << Msg;

  // A clock on which every file written takes a second: the run ends on its 30 seconds (and
  // not on its steps, as when the saves' time was left out like a dialog's).
  class TSaveClock final : public TScriptRunHost {
   public:
    explicit TSaveClock(std::string Folder) : FFolder(std::move(Folder)) {}
    int64_t NowMs() override {
      int64_t files = 0;
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(FFolder)) ++files;
      return files * 1000;
    }

   private:
    std::string FFolder;
  };
  Write("saves/keep.txt", "");
  TSaveClock clock(Folder + "saves");
  Bridge.RunHost = &clock;
  Bridge.MaxSavedFiles = 1000;
  Bridge.Limits.MaxSteps = 2'000;
  EXPECT_FALSE(
      Run("S := TVXMStr.Create; S.Add('x'); i := 0;\r\n"
          "while true do begin i := i + 1; S.SaveToFile('saves/' + IntToStr(i)); end;",
          "var S: TVXMStr; i: Integer;"));
  EXPECT_EQ(Msg.rfind("Runtime Error: Script stopped after 30 s", 0), 0u) << Msg;
  Bridge.RunHost = nullptr;
}

// What the heap holds: small blocks and mapped ones.
int64_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

// The cap counts what texts and the lines of lists take on the heap: when it stops a run, the
// heap holds no more than the cap for what the run made (kept here in globals).
TEST_F(ScriptBridgeTest, TheMemoryCapCountsWhatTextsAndLinesTake) {
  Bridge.Limits.MaxMemory = 32 << 20;
  struct TRow {
    const char* Name;
    std::string Body;
  };
  const std::vector<TRow> rows = {
      {"texts in an array",
       "SetLength(A, 400000); for i := 0 to High(A) do A[i] := 'abcdefghijklmnopq' + "
       "IntToStr(i);"},
      {"lines of a list", "S := TVXMStr.Create; while true do S.Add('abcdefghijklmnopq');"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    Bridge.Program.reset();
    Write("heap.pas",
          "var A: array of String; S: TVXMStr; i: Integer;\r\n"
          "procedure VXMPCreatePrimitive;\r\nbegin\r\n" +
              r.Body + "\r\nend;\r\n");
    const int64_t before = HeapInUse();
    EXPECT_FALSE(Bridge.RunScriptEntry("heap.pas", "VXMPCreatePrimitive", &Msg, false, true));
    EXPECT_EQ(Msg.rfind("Runtime Error: Script memory limit exceeded", 0), 0u) << Msg;
    EXPECT_LE(HeapInUse() - before, Bridge.Limits.MaxMemory + (1 << 20));
  }
}

// Every host method that takes or makes a text, or grows a host object, fed a long text in a
// loop: the run stops with a budget's message, the heap never holds much more than the cap,
// and where a round is slow by its texts the clock is read in every round.
TEST_F(ScriptBridgeTest, HostMethodsFedLongTextsStayWithinTheBudgets) {
  Bridge.Limits.MaxMemory = 32 << 20;
  Bridge.MaxSavedFiles = 16;
  // 256 KB of text lines, and 64 KB of bytes.
  std::string lines;
  while (lines.size() < (256 << 10)) lines += std::string(62, 'L') + "\r\n";
  Write("big.txt", lines);
  Write("big.bin", std::string(64 << 10, '\x7f'));
  Write("out/keep.txt", "");
  // Rows that grow memory run with the long budget, the others with the short one.
  const std::string memory = "Runtime Error: Script memory limit exceeded (32 MB)";
  const std::string time = "Runtime Error: Preview stopped after 1.5 s";
  const std::string saves = "Runtime Error: Script stopped: a run may save at most";
  struct TRow {
    const char* Name;
    std::string Setup;
    std::string Round;
    const std::string& Stop;
    // Rounds the run may take at most (0: not counted): a round that copies or scans a long
    // text reads the clock.
    int MaxRounds = 0;
  };
  const int timed = 2 * static_cast<int>(kScriptPreviewBudgetMs / 10);
  const std::vector<TRow> rows = {
      // TVXMStr: lines the list keeps.
      {"Add", "", "L.Add(s);", memory},
      {"Insert", "", "L.Insert(0, s);", memory},
      {"SetString", "L.Count := 1000;", "L[n mod 1000] := s;", memory},
      {"SetValueFromIndex", "for i := 0 to 999 do L.Add('v' + IntToStr(i) + '=x');",
       "L.ValueFromIndex[n mod 1000] := s;", memory},
      {"SetValues", "", "L.Values['v' + IntToStr(n)] := s;", memory},
      {"SetTextStr", "", "L := TVXMStr.Create; L.Text := s + #13#10 + s;", memory},
      {"SetCount", "", "L := TVXMStr.Create; L.Count := 100000;", memory},
      {"LoadFromFile", "", "L := TVXMStr.Create; L.LoadFromFile('big.txt');", memory},
      {"LoadFromFileBin", "", "L := TVXMStr.Create; L.LoadFromFileBin('big.bin');", memory},
      {"FindFiles", "", "L.FindFiles('*', '1'); A[n mod 1000] := L.Text + s;", memory},
      // TVXMStr: texts it makes for the script, kept.
      {"GetString", "L.Add(s);", "A[n mod 1000] := L[0];", memory},
      {"GetValueFromIndex", "L.Add('v=' + s);", "A[n mod 1000] := L.ValueFromIndex[0];", memory},
      {"GetValues", "L.Add('v=' + s);", "A[n mod 1000] := L.Values['v'];", memory},
      {"GetName", "L.Add(s + '=v');", "A[n mod 1000] := L.Names[0];", memory},
      {"GetTextStr", "L.Add(s);", "A[n mod 1000] := L.Text;", memory},
      {"GetAsStr", "L.Add('41');", "A[n mod 1000] := L.GetAsStr(0, Length(s));", memory},
      // TVXMStr: work on long texts, nothing kept.
      {"GetString dropped", "L.Add(s);", "u := L[0];", time, timed},
      {"IndexOf", "for i := 1 to 4 do L.Add(s); u := s; u[1] := 'b';", "i := L.IndexOf(u);", time,
       timed},
      {"IndexOfName", "for i := 1 to 4 do L.Add(s);", "i := L.IndexOfName('v');", time, timed},
      {"Sort", "for i := 1 to 20000 do L.Add(IntToStr(i * 7919 mod 20000));", "L.Sort;", time,
       timed},
      {"Delete", "for i := 1 to 100000 do L.Add('x');", "L.Delete(0); L.Add('x');", time, timed},
      {"SetAsStr", "for i := 1 to 16 do L.Add(s + '=3F');", "L.AsStr[0] := Copy(s, 1, 16);", time,
       timed},
      {"SetAsByte", "L.Add(s + '=');", "L.AsByte[0] := 65;", time, timed},
      {"GetAsInt", "L.Add(s);", "i := L.AsInt[0];", time, timed},
      {"SaveToFile", "L.Add(s);", "L.SaveToFile('out/' + IntToStr(n mod 4) + '.txt');", saves},
      {"SaveToFileBin", "L.LoadFromFileBin('big.bin');", "L.SaveToFileBin('out/b.bin');", saves},
      // TList.
      // Four bytes a value: the steps end it before the memory does.
      {"TList.Add", "", "T.Add(nil);", time},
      {"TList.IndexOf", "for i := 1 to 100000 do T.Add(nil);", "i := T.IndexOf(TObject(5));", time,
       timed},
      {"TList.Delete", "for i := 1 to 100000 do T.Add(nil);", "T.Delete(0); T.Add(nil);", time,
       timed},
      // The functions: VXM's arguments go into its log, results kept.
      {"VXM arguments", "", "VXM('getppointscount', s);", memory},
      {"GetVXMLog", "VXM('getppointscount', s);", "u := VXM('GetVXMLog');", memory},
      {"loadfile", "", "A[n mod 1000] := VXM('loadfile', 'big.txt');", memory},
      {"addpmessage", "", "VXM('addpmessage', s);", memory},
      {"findfiles", "", "A[n mod 1000] := VXM('findfiles', '*', '1') + s;", memory},
      {"Flt2Str", "", "u := Flt2Str(1.5, 2000000000);", time},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    Bridge.Program.reset();
    TFakeRunHost host;
    Bridge.RunHost = &host;
    int64_t peak = 0;
    const int64_t before = HeapInUse();
    host.OnPump = [&] { peak = std::max(peak, HeapInUse() - before); };
    Write("host.pas",
          "var L: TVXMStr; T: TList; A: array of String; s, u: String; i, n: Integer;\r\n"
          "procedure VXMPCreatePrimitive;\r\nbegin\r\n"
          "  s := StringOfChar('a', 262144); L := TVXMStr.Create; T := TList.Create;"
          " SetLength(A, 1000); n := 0;\r\n  " +
              r.Setup + "\r\n  while true do begin " + r.Round + " n := n + 1; end;\r\n" +
              "end;\r\nprocedure Report; begin VXM('print', IntToStr(n)); end;\r\n");
    EXPECT_FALSE(
        Bridge.RunScriptEntry("host.pas", "VXMPCreatePrimitive", &Msg, false, true,
                              &r.Stop == &time ? TScriptRunKind::Preview : TScriptRunKind::Full));
    EXPECT_EQ(Msg.rfind(r.Stop, 0), 0u) << Msg;
    peak = std::max(peak, HeapInUse() - before);
    EXPECT_LE(peak, Bridge.Limits.MaxMemory + (2 << 20));
    Bridge.RunHost = nullptr;
    Bridge.Printed.clear();
    Bridge.CommandLog.Clear();
    ASSERT_TRUE(Bridge.CallScriptProcedure("Report", &Msg, false, false)) << Msg;
    if (r.MaxRounds > 0) {
      EXPECT_LE(std::stoi(Bridge.Printed), r.MaxRounds);
    }
  }
}

// A script that keeps asking the user (a refused save, an overwrite question, a file dialog)
// cannot keep the user answering: a refused save ends the run with its message, an answer
// holds for the rest of the run, which then ends on its budget, and Cancel to an overwrite
// question ends the run there.
TEST_F(ScriptBridgeTest, AScriptCannotKeepTheUserAnswering) {
  class TCountingDialogs final : public TScriptFileDialogs {
   public:
    int Shown = 0;
    bool ChooseOpenFile(const std::string&, const std::string&, const std::string&,
                        std::string&) override {
      return ++Shown < 0;
    }
    bool ChooseSaveFile(const std::string&, const std::string&, const std::string&,
                        std::string&) override {
      return ++Shown < 0;
    }
  };
  auto owned = std::make_unique<TCountingDialogs>();
  TCountingDialogs& dialogs = *owned;
  Bridge.FileDialogs = std::move(owned);
  Bridge.Limits.MaxSteps = 100'000;
  Bridge.MaxSavedFiles = 20;
  Write("kept.txt", "kept\r\n");
  for (int i = 1; i <= 30; ++i) Write("many/" + std::to_string(i) + ".txt", "kept\r\n");
  const std::string steps = "Runtime Error: Script stopped after 100000 steps";
  using enum TYesNoCancel;
  struct TRow {
    const char* Name;
    std::string Round;
    std::deque<TYesNoCancel> Answers;
    std::string Message;
    size_t Questions;
    int Dialogs;
  };
  const std::vector<TRow> rows = {
      {"save outside the folder",
       "S.SaveToFile('../../outside' + IntToStr(i) + '.txt');",
       {},
       "Runtime Error: Error saving. File name '../../outside1.txt' is outside of the scripts "
       "folder. [line: 6, column: ",
       0,
       0},
      {"save into a missing folder",
       "S.SaveToFile('missing/' + IntToStr(i) + '.txt');",
       {},
       "Runtime Error: Error saving. Path '" + fs::weakly_canonical(Folder).string() +
           "/missing/' is not exists. [line: 6, column: ",
       0,
       0},
      {"overwrite refused", "S.SaveToFile('kept.txt');", {No}, steps, 1, 0},
      {"overwrite allowed",
       "S.SaveToFile('kept.txt');",
       {Yes},
       "Runtime Error: Script stopped: a run may save at most 20 files",
       1,
       0},
      // Cancel ends the run at the first of many questions, as the run window's Cancel does.
      {"overwrite cancelled",
       "S.SaveToFile('many/' + IntToStr(i) + '.txt');",
       {No, Cancel},
       "Runtime Error: Script stopped by the user [line: 6, column: ",
       2,
       0},
      {"open dialog cancelled", "S.LoadFromFileDlg('a.txt', '');", {}, steps, 0, 1},
      {"save dialog cancelled", "S.SaveToFileDlg('a.txt', '');", {}, steps, 0, 1},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    Host.YesNoCancel = r.Answers;
    Host.Questions.clear();
    dialogs.Shown = 0;
    EXPECT_FALSE(
        Run("S := TVXMStr.Create; S.Add('x'); i := 0;\r\nwhile true do begin\r\n"
            "  i := i + 1; " +
                r.Round + "\r\nend;",
            "var S: TVXMStr; i: Integer;"));
    EXPECT_EQ(Msg.rfind(r.Message, 0), 0u) << Msg;
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(Host.Questions.size(), r.Questions);
    EXPECT_EQ(dialogs.Shown, r.Dialogs);
    // The page leaves a run the user stopped alone: no preview starts it again.
    EXPECT_EQ(Bridge.StopRequested(), r.Answers.size() > 0 && r.Answers.back() == Cancel);
  }
  std::ifstream kept(Folder + "kept.txt");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "x\r");
}

// Reading a script is part of its run: a compilation that takes long (a long source, slow
// constants) repaints the window, can be stopped, and ends on the budget with one message.
TEST_F(ScriptBridgeTest, CompilingIsInsideTheTimeBudget) {
  TFakeRunHost host;
  Bridge.RunHost = &host;
  std::string text =
      "const Big = StringOfChar('a', 1000000);\r\n"
      "procedure VXMPCreatePrimitive;\r\nvar i: Integer;\r\nbegin\r\n";
  for (int k = 0; k < 1000; ++k) text += "  i := CompareText(Big, Big);\r\n";
  Write("slow.pas", text + "end;\r\n");
  EXPECT_FALSE(Bridge.RunScriptEntry("slow.pas", "VXMPCreatePrimitive", &Msg, true, true,
                                     TScriptRunKind::Preview));
  EXPECT_EQ(Msg.rfind("Error: Preview stopped after 1.5 s (\"Create\" allows 30 s) [line: ", 0), 0u)
      << Msg;
  EXPECT_EQ(std::count(Msg.begin(), Msg.end(), '\n'), 1);
  EXPECT_EQ(Bridge.Program, nullptr);
  EXPECT_EQ(host.Ended, 1);
  ASSERT_FALSE(host.Pumped.empty());
  for (size_t i = 1; i < host.Pumped.size(); ++i)
    EXPECT_GE(host.Pumped[i] - host.Pumped[i - 1], kScriptPumpMs);
  EXPECT_LE(host.Pumped.back(), kScriptPreviewBudgetMs + host.StepMs);

  // Cancel while it compiles stops it there; the next run is fine.
  host.Pumped.clear();
  host.StopAtPump = 2;
  EXPECT_FALSE(Bridge.RunScriptEntry("slow.pas", "VXMPCreatePrimitive", &Msg, true, true));
  EXPECT_EQ(Msg.rfind("Error: Script stopped by the user [line: ", 0), 0u) << Msg;
  EXPECT_TRUE(Run("VXMPAddPoint(1);")) << Msg;
}

TEST_F(ScriptBridgeTest, CountsAndTheLogOfVXMCalls) {
  ASSERT_TRUE(
      Run("VXMPAddPoint; VXM('print', VXM('GetPPointsCount') + VXM('getppointscount') +"
          " VXM('getpfacecount') + VXM('getvxmlog')); VXM('nothing', '', 'b');"
          "VXM('print', VXM('GetVXMLog'));"))
      << Msg;
  EXPECT_EQ(Bridge.Printed,
            "110|VXM('nothing', '', 'b'); // Result: ''\r\n"
            "VXM('getvxmlog'); // Result: ''\r\n"
            "VXM('getpfacecount'); // Result: '0'\r\n"
            "VXM('getppointscount'); // Result: '1'\r\n"
            "VXM('GetPPointsCount'); // Result: '1'\r\n|");
}

TEST(VXMStrTest, HexBytesOfLines) {
  struct TRow {
    std::string Line, Byte, Set;  // Set: the line after setting "AB"
  };
  const std::vector<TRow> rows = {
      {"", "00", "AB"},      {"7", "00", "AB"},      {"3F", "3F", "AB"},
      {"3F9", "3F", "AB9"},  {"7=3F", "3F", "7=AB"}, {"x=3Fz", "3F", "x=ABz"},
      {"x=3", "00", "x=AB"}, {"=", "00", "=AB"},     {"7=", "7=", "7=AB"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Line);
    EXPECT_EQ(HexByteOfLine(r.Line), r.Byte);
    EXPECT_EQ(SetHexByteOfLine("AB", r.Line), r.Set);
  }
  EXPECT_EQ(SetHexByteOfLine("A", "7=3F"), "7=00");
}

TEST(ScriptsFolderTest, SeedsTheShippedScriptsWithoutOverwritingTheUsers) {
  QTemporaryDir dir;
  const std::string shipped = dir.path().toStdString() + "/shipped";
  fs::create_directories(shipped + "/sub");
  std::ofstream(shipped + "/a.pas") << "shipped a";
  std::ofstream(shipped + "/sub/b.pas") << "shipped b";
  const std::string user = dir.path().toStdString() + "/home";
  fs::create_directories(user + "/scripts/primitive");
  std::ofstream(user + "/scripts/primitive/a.pas") << "mine";
  const std::string folder = PrepareScriptsFolder(user, shipped);
  EXPECT_EQ(folder, user + "/scripts/primitive/");
  std::ifstream a(folder + "a.pas"), b(folder + "sub/b.pas");
  std::string la, lb;
  std::getline(a, la);
  std::getline(b, lb);
  EXPECT_EQ(la, "mine");
  EXPECT_EQ(lb, "shipped b");

  // A user folder reached through a link gives the real folder, the one resolved names use.
  fs::create_directory_symlink(user, dir.path().toStdString() + "/link");
  TDWSPrim bridge(nullptr);
  bridge.ScriptsFolder = PrepareScriptsFolder(dir.path().toStdString() + "/link", shipped);
  EXPECT_EQ(bridge.ScriptsFolder, folder);
  std::string full;
  ASSERT_TRUE(bridge.ResolveScriptFile("a.pas", full));
  EXPECT_EQ(full, bridge.ScriptsFolder + "a.pas");
}

}  // namespace
