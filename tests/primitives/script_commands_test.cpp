/*
 * Drives the text commands of a primitive script against a scratch mesh and checks both the text
 * each call answers and the mesh it leaves. The fixture builds small strips of quads, passes
 * command texts straight to the bridge and reads selections, positions and corners back as plain
 * vectors that gtest can compare. Most tests share one pattern: build, select, call, compare,
 * where the optional last two arguments of a command narrow it to an inclusive index range. Two
 * tests instead write a script file and run it through the bridge, to check how commands behave in
 * the middle of a running script. Messages end up in a memo that the fixture owns.
 */
#include "primitives/script_commands.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "common/vector_text_forms.h"
#include "primitives/script_bridge.h"
#include "script_folder_fixture.h"

namespace fs = std::filesystem;

namespace {

// Keeps the message text in a plain string, so a test can read what the message commands wrote
// without a widget.
class TTextMemo final : public TScriptMessageMemo {
 public:
  std::string Value;
  std::string Text() const override { return Value; }
  void SetText(const std::string& Text) override { Value = Text; }
};

// A bridge over a scratch mesh; commands are called as a script calls VXM.
class ScriptCommandsTest : public TScriptFolderTest<> {
 protected:
  // The base set-up has to run first, as it prepares the script folder. The bridge then gets the
  // address of Memo, without which the message tests would have nothing to read.
  void SetUp() override {
    TScriptFolderTest::SetUp();
    Bridge.MessageMemo = &Memo;
  }
  // Slot 0 takes the command name and the rest its arguments. Slots left over stay empty strings,
  // which is how an omitted argument reaches a command. A call may hold at most eight texts, name
  // included; the AddPControl call uses all eight.
  std::string VXM(const std::vector<std::string>& Call) {
    std::array<std::string, 8> args;
    for (size_t i = 0; i < Call.size(); ++i) args[i] = Call[i];
    return Bridge.ScriptCommand(args);
  }
  // Puts the point straight into the mesh, bypassing the script's own VXMPAddPoint, so the
  // bridge's count of additions has to be raised here by hand.
  void AddPoint(float X, float Y, float Z) {
    TPointA p;
    p.X = X;
    p.Y = Y;
    p.Z = Z;
    Scratch.Points.push_back(p);
    ++Bridge.ScratchAdditions;
  }
  // The corner indexes are not checked against the points. The tests on missing points rely on
  // this to store a triangle whose corner does not exist yet.
  void AddTriangle(int32_t A, int32_t B, int32_t C) {
    TTrigA t;
    t.P0 = A;
    t.P1 = B;
    t.P2 = C;
    Scratch.FaceG[0].FgTrig.push_back(t);
    ++Bridge.ScratchAdditions;
  }
  // A strip of Count quads in the z = 0 plane along x, two triangles each.
  void Strip(int Count) {
    // Column i gives point 2i at y = 0 and point 2i + 1 at y = 1. Strip(2) therefore makes points
    // 0..5 and the triangles 0 2 1, 1 2 3, 2 4 3 and 3 4 5, all counter-clockwise seen from +z.
    // The expected indexes in the tests depend on this numbering.
    for (int i = 0; i <= Count; ++i) {
      AddPoint(static_cast<float>(i), 0, 0);
      AddPoint(static_cast<float>(i), 1, 0);
    }
    for (int i = 0; i < Count; ++i) {
      AddTriangle(2 * i, 2 * i + 2, 2 * i + 1);
      AddTriangle(2 * i + 1, 2 * i + 2, 2 * i + 3);
    }
  }
  // Marks points and triangles alike, because some commands read the point selection and others
  // the triangle selection.
  void SelectAll() {
    for (auto& p : Scratch.Points) p.Selected = 1;
    for (auto& t : Scratch.FaceG[0].FgTrig) t.Selected = 1;
  }
  std::vector<int> PointSelection() const {
    std::vector<int> r;
    for (const auto& p : Scratch.Points) r.push_back(p.Selected);
    return r;
  }
  std::vector<int> TriangleSelection() const {
    std::vector<int> r;
    for (const auto& t : Scratch.FaceG[0].FgTrig) r.push_back(t.Selected);
    return r;
  }

  // Takes the mesh as an argument so that a copy saved before a call can be compared with the
  // scratch mesh after it.
  static std::vector<std::array<float, 3>> PositionsOf(const TMeshA& M) {
    std::vector<std::array<float, 3>> r;
    for (const auto& p : M.Points) r.push_back({p.X, p.Y, p.Z});
    return r;
  }
  static std::vector<std::array<int32_t, 3>> CornersOf(const TMeshA& M) {
    std::vector<std::array<int32_t, 3>> r;
    for (const auto& t : M.FaceG[0].FgTrig) r.push_back({t.P0, t.P1, t.P2});
    return r;
  }
  std::vector<std::array<float, 3>> Positions() const { return PositionsOf(Scratch); }
  std::vector<std::array<int32_t, 3>> Corners() const { return CornersOf(Scratch); }
  // Clears the point selection first, so afterwards exactly the points in Which are selected.
  // Triangle selection is left alone.
  void SelectPoints(const std::vector<int>& Which) {
    for (auto& p : Scratch.Points) p.Selected = 0;
    for (int i : Which) Scratch.Points[static_cast<size_t>(i)].Selected = 1;
  }

  TTextMemo Memo;
};

// Declares one control per case and checks what is stored, then reads values back by name, first
// from the stored number and then through a live control.
TEST_F(ScriptCommandsTest, ControlsKeepKindValueAndBoundsAsDeclared) {
  struct TCase {
    std::string Kind, Value;
    uint8_t WantKind;
    float WantValue;
  };
  // Integers round halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  // Blanks around the kind are ignored but its case counts, so "int" is no integer; like the
  // unknown "Slider" it becomes a boolean. A boolean stores 1 for 3 or 5, and the unreadable "x"
  // gives 0.
  const std::vector<TCase> cases = {
      {"Int", "2.5", pkInteger, 2},     {"Integer", "3.5", pkInteger, 4},
      {" Int ", "-2.5", pkInteger, -2}, {"int", "3", pkBoolean, 1},
      {"Bool", "5", pkBoolean, 1},      {"Boolean", "0", pkBoolean, 0},
      {"Float", "0.1", pkFloat, 0.1f},  {"Combo", "2", pkCombo, 2},
      {"Slider", "x", pkBoolean, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.Kind + " " + c.Value);
    // The answer is the index of the new control, so it counts up from 0 along with the cases.
    EXPECT_EQ(
        VXM({"AddPControl", "n" + std::to_string(i), c.Kind, c.Value, "Cap", "Hint", "-1", "7.5"}),
        std::to_string(i));
    const TPrimMenuIt& e = Bridge.Controls.back();
    EXPECT_EQ(e.Kind, c.WantKind);
    EXPECT_EQ(e.Value, c.WantValue);
    EXPECT_EQ(e.Caption, "Cap");
    EXPECT_EQ(e.Hint, "Hint");
    // The last two arguments are bounds for integer and float controls only. A combo takes the
    // first of them as its item text, hence "-1" in Items, and a boolean drops both.
    const bool bounded = c.WantKind == pkInteger || c.WantKind == pkFloat;
    EXPECT_EQ(e.MinValue, bounded ? -1.0f : 0.0f);
    EXPECT_EQ(e.MaxValue, bounded ? 7.5f : 0.0f);
    EXPECT_EQ(e.Items, c.WantKind == pkCombo ? "-1" : "");
  }
  // Without a live control the stored 32-bit value answers, the name compared exactly.
  EXPECT_EQ(VXM({"getpcontrol", "n6"}), "0.100000001490116");
  EXPECT_EQ(VXM({"getpcontrol", "N6"}), "0");
  EXPECT_EQ(VXM({"getpcontrol", "n1"}), "4");
  // A live control answers through the panel.
  Bridge.Controls[6].Control = reinterpret_cast<QObject*>(&Memo);
  // The panel's text differs from the stored 0.1, so "2.25" can only have come from here. The
  // control pointer set above is the memo's address and merely has to be non-null; code reached in
  // this test must not use it as a QObject.
  struct TLiveValues : TScriptControlValues {
    std::string ControlText(const TPrimMenuIt&) const override { return "2.25"; }
  } Live;
  Bridge.ControlValues = &Live;
  EXPECT_EQ(VXM({"getpcontrol", "n6"}), "2.25");
  // Live is local to this test, so the bridge must let go of it before it goes out of scope.
  Bridge.ControlValues = nullptr;
}

TEST_F(ScriptCommandsTest, MessagesFlagsAndPreviewScale) {
  // Setting replaces the memo's text and adding appends to it with no separator, which makes "ab".
  VXM({"setpmessage", "a"});
  VXM({"addpmessage", "b"});
  EXPECT_EQ(Memo.Value, "ab");
  // The three arguments stand for position, scale and rotation in that order. "1", "true", "x" and
  // "2" set a flag; "0", "false", an empty text and an omitted argument clear it. The second case
  // follows one that set all three, so it shows that flags are cleared and not just left unset.
  struct TCase {
    std::vector<std::string> Call;
    bool Position, Scale, Rotation;
  };
  for (const TCase& c :
       std::vector<TCase>{{{"setpcubeignore", "1", "true", "x"}, true, true, true},
                          {{"setpcubeignore", "0"}, false, false, false},
                          {{"setpcubeignore", "1", "false", "0"}, true, false, false},
                          {{"setpcubeignore", "", "2"}, false, true, false}}) {
    EXPECT_EQ(VXM(c.Call), "");
    EXPECT_EQ(Bridge.PrimIgnorePosition, c.Position);
    EXPECT_EQ(Bridge.PrimIgnoreScale, c.Scale);
    EXPECT_EQ(Bridge.PrimIgnoreRotation, c.Rotation);
  }
  // The scale is the length of each of the first three rows: (0, 2, 0) gives 2, (3, 0, 4) gives 5
  // and (0, 0, 0.5) gives 0.5. The fourth row holds the translation, and its nines must not show
  // in the answer.
  Bridge.PreviewMatrix = TMatrix{{{0, 2, 0, 0}, {3, 0, 4, 0}, {0, 0, 0.5f, 0}, {9, 9, 9, 1}}};
  EXPECT_EQ(VXM({"getppreviewscale"}), "(2; 5; 0.5; 0)");
  const std::string language = VXM({"getlanguage"});
  EXPECT_EQ(language, std::to_string(SystemPrimaryLanguageId()));
}

TEST_F(ScriptCommandsTest, FilesOfTheScriptsFolderOnly) {
  fs::create_directories(Bridge.ScriptsFolder + "sub");
  std::ofstream(Bridge.ScriptsFolder + "b.pas", std::ios::binary) << "AB\x01";
  std::ofstream(Bridge.ScriptsFolder + "sub/a.pas", std::ios::binary) << "x";
  EXPECT_EQ(VXM({"loadfile", "b.pas"}), "AB\x01");
  // The hex form writes two digits per byte, so A, B and the byte 1 become 414201. The option is
  // matched with its case: "hex" in small letters is ignored and the raw bytes come back.
  EXPECT_EQ(VXM({"loadfile", "b.pas", "HEX"}), "414201");
  EXPECT_EQ(VXM({"loadfile", "b.pas", "hex"}), "AB\x01");
  EXPECT_EQ(VXM({"loadfile", "missing.pas"}), "");
  // This path steps out of the folder and back in by the folder's own name. It is accepted because
  // the place it ends at counts, not the presence of "..".
  EXPECT_EQ(
      VXM({"loadfile", "../" + fs::path(Folder).parent_path().filename().string() + "/b.pas"}),
      "AB\x01");
  // A path that ends outside the folder answers like a missing file, with an empty text.
  EXPECT_EQ(VXM({"loadfile", "/etc/passwd"}), "");
  EXPECT_EQ(VXM({"findfiles", "*.pas"}), "b.pas");
  // The third argument extends the search to subfolders. Their files are listed ahead of those of
  // the folder itself, with paths relative to it, CR LF between names and none after the last.
  EXPECT_EQ(VXM({"findfiles", "*.pas", "1"}), "sub/a.pas\r\nb.pas");
}

TEST_F(ScriptCommandsTest, QueriesAndPointTransforms) {
  // An empty mesh has no bounds to measure, yet the queries must still answer zeros.
  EXPECT_EQ(VXM({"getpfacecount"}), "0");
  EXPECT_EQ(VXM({"getppointspos"}), "(0; 0; 0; 0)");
  Strip(2);  // x 0..2, y 0..1
  EXPECT_EQ(VXM({"getppointspos"}), "(1; 0.5; 0; 0)");
  // The scale is half the extent: points 0..3 span one unit in x and in y, which gives 0.5 for
  // both.
  EXPECT_EQ(VXM({"getppointsscale", "0", "3"}), "(0.5; 0.5; 0; 0)");
  EXPECT_EQ(VXM({"getpfacecount"}), "4");
  // A vector text without z moves by 0 there; only the range moves.
  VXM({"pptsaddvector", "(1; 2)", "4"});
  // Points 4 and 5 went from (2, 0) and (2, 1) to (3, 2) and (3, 3), whose centre is (3, 2.5). The
  // next query shows that points 0..3 stayed.
  EXPECT_EQ(VXM({"getppointspos", "4", "5"}), "(3; 2.5; 0; 0)");
  EXPECT_EQ(VXM({"getppointspos", "0", "3"}), "(0.5; 0.5; 0; 0)");
  VXM({"pptsscalevector", "(2; -1; 5)", "0", "1"});
  EXPECT_EQ(float{Scratch.Points[1].Y}, -1.0f);
  // A quarter turn about z; a matrix without two independent rows changes nothing.
  VXM({"pptstransform", "(0; 1; 0; 0; -1; 0; 0; 0; 0; 0; 1; 0; 5; 5; 5; 1)", "2", "2"});
  // Point 2 was (1, 0, 0), so the result is the matrix's first row, (0, 1, 0). The fours row's
  // translation of 5 is not applied; with it x would be 5 and y 6.
  EXPECT_EQ(float{Scratch.Points[2].X}, 0.0f);
  EXPECT_EQ(float{Scratch.Points[2].Y}, 1.0f);
  for (const char* bad : {"(0; 0; 0; 0; 1; 0; 0; 0)", "(1; 0; 0; 0; 2; 0; 0; 0)"}) {
    const auto before = Scratch.Points[3].X;
    VXM({"pptstransform", bad});
    EXPECT_EQ(float{Scratch.Points[3].X}, before) << bad;
  }
  // Inverting swaps the second and third corner, so triangle 1 goes from 1 2 3 to 1 3 2. The
  // texture indexes must swap along with the corners, which the marker 7 shows by moving from slot
  // 1 to slot 2.
  Scratch.FaceG[0].FgTrig[1].TexInd[1][1] = 7;
  VXM({"pfaceinvert", "1", "1"});
  EXPECT_EQ(int32_t{Scratch.FaceG[0].FgTrig[1].P1}, 3);
  EXPECT_EQ(int32_t{Scratch.FaceG[0].FgTrig[1].TexInd[1][2]}, 7);
  EXPECT_EQ(int32_t{Scratch.FaceG[0].FgTrig[0].P1}, 2);
}

TEST_F(ScriptCommandsTest, VectorsOfOneCallShareTheirComponents) {
  Strip(1);
  AddPoint(0, 3.5f, 5.5f);  // inside only when the half size takes y and z from the centre
  // The half size "(0.5)" names x alone and keeps y = 2 and z = 3 from the centre read before it.
  // The box then spans y 0..4 and z 0..6, which takes in (0, 3.5, 5.5). Points 0 and 1 lie exactly
  // on its face z = 0 and do not count as inside.
  EXPECT_EQ(VXM({"pselectptbox", "", "(0; 2; 3)", "(0.5)", "1", "1"}), "1");
  EXPECT_EQ(PointSelection(), (std::vector<int>{0, 0, 0, 0, 1}));
  // A turned box: the point multiplied by the rotation is tested.
  EXPECT_EQ(
      VXM({"pselectptbox", "(0; 1; 0; 0; -1; 0; 0; 0)", "(-1; 1; 0)", "(0.5; 0.5; 0.5)", "1", "1"}),
      "1");
  EXPECT_EQ(Scratch.Points[3].Selected, 1);  // (1, 1, 0) turned to (-1, 1, 0)
}

TEST_F(ScriptCommandsTest, AnEmptyRangeDoesNothing) {
  Strip(3);
  SelectAll();
  // The range 5..3 used below is empty by its order alone, since both numbers are valid point and
  // triangle indexes here. Everything is selected beforehand, so a command that ignored the range
  // would leave a trace against this copy.
  const TMeshA before = Scratch;
  for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
           {"pselectpt", "0", "5", "3"},
           {"pselecttr", "0", "5", "3"},
           {"pselectptsphere", "(0;0;0)", "9", "0", "1", "5", "3"},
           {"pdeleteseltr", "5", "3"},
           {"pdeleteselpt", "5", "3"},
           {"pcloneselpt", "5", "3"},
           {"pinvselnormal", "5", "3"},
           {"pautosmooth", "30", "5", "3"},
           {"phollow", "1", "0", "5", "3"},
           {"ptriangulate", "(0;0;1)", "5", "3"},
           {"pselpttomatrix", "(1;0;0;0;0;1;0;0)", "0", "5", "3"},
           {"pcovertxplane", "(1;0;0)", "(0;1;0)", "1", "5", "3"},
           {"pcovertxbox", "0", "5", "3"},
           {"pcombnearselpt", "9", "5", "3"},
           {"pkeepptdist", "1", "5", "3"},
           {"pselptmirror", "(1;0;0;0;0;1;0;0)", "0", "5", "3"},
           {"pcovertxnear", "5", "3"},
       }) {
    EXPECT_EQ(VXM(call), "0") << call[0];
  }
  EXPECT_EQ(Scratch.Points.size(), before.Points.size());
  EXPECT_EQ(Scratch.FaceG[0].FgTrig.size(), before.FaceG[0].FgTrig.size());
  EXPECT_EQ(Scratch.Textr1[0].size(), 0u);
  EXPECT_EQ(Scratch.Textr1[1].size(), 0u);
  EXPECT_EQ(PointSelection(), std::vector<int>(8, 1));
  for (const auto& t : Scratch.FaceG[0].FgTrig) EXPECT_EQ(uint32_t{t.SmoothGroups}, 0u);
  // No point moved and no corner was redirected.
  EXPECT_EQ(Positions(), PositionsOf(before));
  EXPECT_EQ(Corners(), CornersOf(before));
}

TEST_F(ScriptCommandsTest, SelectionOutsideTheRangeIsKept) {
  Strip(3);  // points 0..7, triangles 0..5
  for (int i : {0, 1, 2, 3, 6}) Scratch.Points[static_cast<size_t>(i)].Selected = 1;
  // Only points 0..3 count: triangles 0 and 1 use 0..3 alone.
  EXPECT_EQ(VXM({"pselecttrwithselpt", "1", "3", "0", "3"}), "2");
  // Triangle 2 has corners 2, 4 and 3, of which two are selected, so it misses the minimum of
  // three.
  EXPECT_EQ(TriangleSelection(), (std::vector<int>{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(PointSelection(), (std::vector<int>{1, 1, 1, 1, 0, 0, 1, 0}));
  // Points of the selected triangles 4..5 only; the triangle selection comes back.
  Scratch.FaceG[0].FgTrig[5].Selected = 1;
  // Triangle 5 has corners 5, 6 and 7. Point 6 was selected already, so the answer counts the two
  // points that were newly selected.
  EXPECT_EQ(VXM({"pselectptofseltr", "1", "4"}), "2");  // points 5 and 7
  EXPECT_EQ(PointSelection(), (std::vector<int>{1, 1, 1, 1, 0, 1, 1, 1}));
  EXPECT_EQ(TriangleSelection(), (std::vector<int>{1, 1, 0, 0, 0, 1}));
  // Moved through a frame: only the range's selected points, the rest untouched.
  EXPECT_EQ(VXM({"pselpttomatrix", "(1;0;0;0; 0;1;0;0; 0;0;1;0; 10;0;0;1)", "0", "6", "7"}), "2");
  EXPECT_EQ(float{Scratch.Points[6].X}, 13.0f);
  EXPECT_EQ(float{Scratch.Points[0].X}, 0.0f);
  // An empty matrix text gives no frame to move through, so nothing is moved.
  EXPECT_EQ(VXM({"pselpttomatrix", ""}), "0");
}

TEST_F(ScriptCommandsTest, ArgumentsHeldInTheirRanges) {
  Strip(1);  // triangle 0: 0, 2, 1; triangle 1: 1, 2, 3
  Scratch.Points[1].Selected = Scratch.Points[2].Selected = 1;
  // Both triangles have exactly two selected corners, points 1 and 2. A minimum of 5 is therefore
  // met by neither, while 2, 0 and an empty text select both.
  struct TCase {
    std::string Minimum;
    std::vector<int> Want;
  };
  for (const TCase& c :
       std::vector<TCase>{{"5", {0, 0}}, {"2", {1, 1}}, {"0", {1, 1}}, {"", {1, 1}}}) {
    for (auto& t : Scratch.FaceG[0].FgTrig) t.Selected = 0;
    VXM({"pselecttrwithselpt", "1", c.Minimum});
    EXPECT_EQ(TriangleSelection(), c.Want) << c.Minimum;
  }
  Scratch.Points[2].Selected = 0;
  // Point 0 gets different x and z values, 2 and 7, so that the swap can be seen.
  Scratch.Points[0].X = 2;
  Scratch.Points[0].Z = 7;
  // Mode 9 mirrors as mode 5: x and z swap in the frame.
  for (auto& p : Scratch.Points) p.Selected = 0;
  Scratch.Points[0].Selected = 1;
  EXPECT_EQ(VXM({"pselptmirror", "(1;0;0;0; 0;1;0;0)", "9"}), "1");
  EXPECT_EQ(float{Scratch.Points[0].X}, 7.0f);
  EXPECT_EQ(float{Scratch.Points[0].Z}, 2.0f);
}

TEST_F(ScriptCommandsTest, TriangulateNeedsThreePoints) {
  AddPoint(0, 0, 0);
  AddPoint(1, 0, 0);
  AddPoint(0, 1, 0);
  AddPoint(1, 1, 0);
  for (auto& p : Scratch.Points) p.Selected = 1;
  // Two points make no triangle, and a zero vector gives no direction to work with. Both calls
  // answer 0 and must add no triangle.
  EXPECT_EQ(VXM({"ptriangulate", "(0;0;1)", "0", "1"}), "0");
  EXPECT_EQ(VXM({"ptriangulate", "(0;0;0)"}), "0");
  EXPECT_EQ(Scratch.FaceG[0].FgTrig.size(), 0u);
  EXPECT_EQ(VXM({"ptriangulate", "(0;0;1)", "0", "2"}), "1");
  EXPECT_EQ(Scratch.FaceG[0].FgTrig.size(), 1u);  // point 3 was outside the range
  EXPECT_EQ(PointSelection(), std::vector<int>(4, 1));
}

TEST_F(ScriptCommandsTest, EditingCommandsOnTheRange) {
  Strip(2);
  SelectAll();
  // Here the first and third corner are swapped, turning 0 2 1 into 1 2 0, unlike pfaceinvert,
  // which keeps the first corner in place.
  EXPECT_EQ(VXM({"pinvselnormal", "0", "0"}), "1");
  EXPECT_EQ(int32_t{Scratch.FaceG[0].FgTrig[0].P0}, 1);
  // With mode 0 the copies share the corners of their originals, so the mesh stays at 6 points.
  // Mode 1 below gives the copied triangle three points of its own, which makes 9.
  EXPECT_EQ(VXM({"pcloneseltr", "0", "0", "1"}), "2");
  EXPECT_EQ(Scratch.Points.size(), 6u);
  EXPECT_EQ(VXM({"pcloneseltr", "1", "2", "2"}), "1");
  EXPECT_EQ(Scratch.Points.size(), 9u);
  EXPECT_EQ(VXM({"pcloneselpt", "0", "0"}), "1");
  // The 4 original triangles and 3 copies make 7, so deleting from index 4 on removes the copies.
  // They must have taken over the selection for the answer to be 3.
  EXPECT_EQ(VXM({"pdeleteseltr", "4"}), "3");
  EXPECT_EQ(VXM({"getpfacecount"}), "4");
  // A bend below the angle: one smooth group over both quads (a flat one would get no bit).
  Scratch.Points[4].Z = Scratch.Points[5].Z = 0.3f;
  VXM({"pfaceinvert", "0", "0"});  // the flipped triangle faces the others again
  // The second quad rises 0.3 over a run of 1, a bend of about 17 degrees, which lies under the
  // limit of 30.
  EXPECT_EQ(VXM({"pautosmooth", "30", "0", "0"}), "1");
  for (const auto& t : Scratch.FaceG[0].FgTrig) EXPECT_NE(uint32_t{t.SmoothGroups}, 0u);
  // Zero steps and a zero direction each leave nothing to stretch.
  EXPECT_EQ(VXM({"pstretchtr", "(0;0;1)", "0"}), "0");
  EXPECT_EQ(VXM({"pstretchtr", "(0;0;0)", "2"}), "0");
  EXPECT_EQ(VXM({"pstretchtr", "(0;0;3)", "2", "0", "1"}), "4");  // the first quad's border
  // The vector (0, 0, 3) gives the direction only, and the distance is the 2 passed after it. Had
  // its length counted, z would be 6.
  EXPECT_EQ(float{Scratch.Points.back().Z}, 2.0f);
}

TEST_F(ScriptCommandsTest, TextureCommandsAnswerMinusOneOrZero) {
  Strip(2);
  SelectAll();
  // The plane and cylinder commands and pcovertxnear answer -1 when they did their work and 0 when
  // they did not. A zero factor or a zero axis is refused before any texture coordinate is added.
  EXPECT_EQ(VXM({"pcovertxplane", "(1;0;0)", "(0;1;0)", "0"}), "0");
  EXPECT_EQ(VXM({"pcovertxplane", "(0;0;0)", "(0;1;0)", "1"}), "0");
  EXPECT_TRUE(Scratch.Textr1[0].empty());
  EXPECT_EQ(VXM({"pcovertxplane", "(2;0;0)", "(0;1;0)", "1", "0", "1"}), "-1");
  ASSERT_FALSE(Scratch.Textr1[0].empty());
  // Only the first quad filled the rectangle.
  float maxU = -9;
  for (const auto& t : Scratch.Textr1[0]) maxU = std::max(maxU, float{t.U});
  EXPECT_FLOAT_EQ(maxU, 1.0f);
  // The two triangles outside the range 0..1 are still selected, so narrowing the command to a
  // range leaves the caller's selection as it was.
  EXPECT_EQ(TriangleSelection(), std::vector<int>(4, 1));
  EXPECT_EQ(VXM({"pcovertxnear", "2", "3"}), "-1");
  EXPECT_EQ(VXM({"pcovertxcyl", "(1;0;0)", "(0;1;0)", "1"}), "-1");
  EXPECT_EQ(VXM({"pcovertxbox", "0"}), "0");  // the box reports no result of its own
}

TEST_F(ScriptCommandsTest, LanguagesGiveTheirPrimaryIdentifier) {
  // The lookup goes by language alone, and a language without an entry gives 0 instead of some
  // default language.
  struct TCase {
    QLocale::Language Language;
    int32_t Want;
  };
  for (const TCase& c : std::vector<TCase>{
           {QLocale::English, 9},
           {QLocale::German, 7},
           {QLocale::French, 12},
           {QLocale::Russian, 25},
           {QLocale::Spanish, 10},
           {QLocale::Japanese, 17},
           {QLocale::Vietnamese, 42},
           // Languages that share one primary identifier.
           {QLocale::Croatian, 26},
           {QLocale::Serbian, 26},
           {QLocale::Bosnian, 26},
           {QLocale::NorwegianBokmal, 20},
           {QLocale::NorwegianNynorsk, 20},
           // None of their own.
           {QLocale::AnyLanguage, 0},
           {QLocale::C, 0},
           {QLocale::Esperanto, 0},
       }) {
    EXPECT_EQ(PrimaryLanguageId(c.Language), c.Want)
        << QLocale::languageToString(c.Language).toStdString();
  }
  // The expected value comes from the system's own locale, so the test holds on a machine set to
  // any language.
  EXPECT_EQ(VXM({"getlanguage"}), std::to_string(PrimaryLanguageId(QLocale::system().language())));
}

TEST_F(ScriptCommandsTest, TextureCoordinateCountIsLayerZeros) {
  // Layer 1 is filled in some cases to show that it never adds to the count: 2 and 5 give 2, and 0
  // and 4 give 0.
  struct TCase {
    size_t Layer0, Layer1;
    std::string Want;
  };
  for (const TCase& c : std::vector<TCase>{{0, 0, "0"}, {0, 4, "0"}, {3, 0, "3"}, {2, 5, "2"}}) {
    Scratch.Textr1[0].assign(c.Layer0, TTexturPoint{});
    Scratch.Textr1[1].assign(c.Layer1, TTexturPoint{});
    EXPECT_EQ(VXM({"getptxcoordcount"}), c.Want) << c.Layer0 << " " << c.Layer1;
  }
  // A script reads the count of what it added so far, texture commands included.
  std::ofstream(Bridge.ScriptsFolder + "t.pas", std::ios::binary)
      << "procedure VXMPCreatePrimitive;\r\nbegin\r\n"
         "VXM('setpmessage', VXM('GetPTxCoordCount'));\r\n"
         "VXMPAddTxCoord(0, 0); VXMPAddTxCoord(1, 0.5);\r\n"
         "VXM('addpmessage', ' ' + VXM('getptxcoordcount'));\r\n"
         "VXMPAddPoint(0, 0, 0); VXMPAddPoint(1, 0, 0); VXMPAddPoint(0, 1, 0);\r\n"
         "VXMPAddFaceInd(0, 1, 2); VXM('pselecttr', '1');\r\n"
         "VXM('pcovertxplane', '(1;0;0)', '(0;1;0)', '1');\r\n"
         "VXM('addpmessage', ' ' + VXM('getptxcoordcount'));\r\nend;\r\n";
  std::string msg;
  ASSERT_TRUE(Bridge.RunScriptEntry("t.pas", "VXMPCreatePrimitive", &msg, false, true)) << msg;
  // The script reports the count three times: 0 at the start, 2 after its own two additions, and
  // the final size after the plane command. Spelling the command as GetPTxCoordCount also works,
  // since command names are matched without regard to case.
  EXPECT_EQ(Memo.Value, "0 2 " + std::to_string(Scratch.Textr1[0].size()));
  EXPECT_GT(Scratch.Textr1[0].size(), 2u);
}

TEST_F(ScriptCommandsTest, CombiningWeldsTheSelectedPointsOfTheRangeWithinTheTolerance) {
  // The strip's points 0..5 lie a unit apart. Point 6 lies 0.05 from point 2, point 7 0.3 from
  // point 3, point 8 exactly on point 4; triangles 4 and 5 use them.
  const auto build = [this] {
    // Welding redirects corners for good, so every case needs a freshly built mesh.
    Bridge.ClearScratchMesh();
    Strip(2);
    AddPoint(1.05f, 0, 0);
    AddPoint(1, 1.3f, 0);
    AddPoint(2, 0, 0);
    AddTriangle(6, 8, 7);
    AddTriangle(8, 5, 7);
    SelectAll();
  };
  // Want counts the redirected corners, not the welded points. In triangles 4 and 5 point 6 is
  // named once and points 7 and 8 twice each: tolerance 0.1 welds 6 and 8 for 1 + 2 = 3, and 0.5
  // welds 7 too for 5. The point with the lower index is the one that is kept.
  struct TCase {
    std::vector<std::string> Call;
    std::vector<int> Unselected;
    std::string Want;
    std::map<int32_t, int32_t> Welded;  // point -> the point its corners name afterwards
  };
  const std::vector<TCase> cases = {
      {{"pcombnearselpt", "0.1"}, {}, "3", {{6, 2}, {8, 4}}},
      {{"pcombnearselpt", "0.5"}, {}, "5", {{6, 2}, {7, 3}, {8, 4}}},
      // Tolerance 0 (also the default) welds coincident points only.
      {{"pcombnearselpt", "0"}, {}, "2", {{8, 4}}},
      {{"pcombnearselpt"}, {}, "2", {{8, 4}}},
      // Only the selected points of the range take part, as keepers or as welded ones.
      {{"pcombnearselpt", "0.5", "0", "5"}, {}, "0", {}},
      {{"pcombnearselpt", "0.5", "3", "8"}, {}, "4", {{7, 3}, {8, 4}}},
      {{"pcombnearselpt", "0.5", "0", "7"}, {}, "3", {{6, 2}, {7, 3}}},
      {{"pcombnearselpt", "0.5"}, {2, 8}, "2", {{7, 3}}},
      {{"pcombnearselpt", "0.5", "8", "3"}, {}, "0", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Call.size() > 1 ? c.Call[1] : "default");
    build();
    for (int i : c.Unselected) Scratch.Points[static_cast<size_t>(i)].Selected = 0;
    const auto corners = Corners();
    const auto positions = Positions();
    EXPECT_EQ(VXM(c.Call), c.Want);
    // The expected corners are the old ones with each welded index replaced. One pass is enough,
    // as no kept point is itself welded to another.
    auto want = corners;
    for (auto& t : want)
      for (int32_t& p : t)
        if (const auto w = c.Welded.find(p); w != c.Welded.end()) p = w->second;
    EXPECT_EQ(Corners(), want);
    // Welded points stay in the mesh where they were.
    EXPECT_EQ(Positions(), positions);
  }
}

TEST_F(ScriptCommandsTest, SnappingMergesOrAlignsTheSelectedPointsOfTheRange) {
  // The strip x 0..2, y 0..1, with point 0 lifted to z = 2.
  using TPositions = std::vector<std::array<float, 3>>;
  const TPositions start = {{0, 0, 2}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  // The mode is a case number, not a set of axis bits: 1 aligns x, 3 aligns z, 4 aligns x and y,
  // and 6 aligns y and z. For mode 3 with points 0 and 5, z runs from 0 to 2, so both get z = 1
  // and keep x and y.
  struct TCase {
    std::vector<std::string> Call;
    std::vector<int> Selected;
    std::string Want;
    std::map<int, std::array<float, 3>> Moved;  // by index before the call
  };
  const std::vector<TCase> cases = {
      // Alignment to the centre of the selection's bounds on the chosen axes.
      {{"pkeepptdist", "1"}, {0, 4}, "2", {{0, {1, 0, 2}}, {4, {1, 0, 0}}}},
      {{"pkeepptdist", "3"}, {0, 5}, "2", {{0, {0, 0, 1}}, {5, {2, 1, 1}}}},
      {{"pkeepptdist", "6"}, {0, 3}, "2", {{0, {0, 0.5f, 1}}, {3, {1, 0.5f, 1}}}},
      {{"pkeepptdist", "4"}, {1, 4}, "2", {{1, {1, 0.5f, 0}}, {4, {1, 0.5f, 0}}}},
      // Only the range's selected points count for the centre and move.
      {{"pkeepptdist", "1", "2", "5"}, {0, 2, 5}, "2", {{2, {1.5f, 0, 0}}, {5, {1.5f, 1, 0}}}},
      // Nothing selected in the range, or an empty range: nothing moves.
      {{"pkeepptdist", "1"}, {}, "0", {}},
      {{"pkeepptdist", "1", "1", "5"}, {0}, "0", {}},
      {{"pkeepptdist", "1", "5", "3"}, {0, 4}, "0", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Call.size() > 2 ? c.Call[1] + " " + c.Call[2] : c.Call[1]);
    Bridge.ClearScratchMesh();
    Strip(2);
    Scratch.Points[0].Z = 2;
    SelectPoints(c.Selected);
    EXPECT_EQ(VXM(c.Call), c.Want);
    // Points not listed in Moved have to match the start exactly, so a stray change to an
    // unselected point fails the case too.
    TPositions want = start;
    for (const auto& [i, p] : c.Moved) want[static_cast<size_t>(i)] = p;
    EXPECT_EQ(Positions(), want);
  }
  // Mode 0 (also the default, and what -1 is held to) merges: the first selected point goes to
  // the centre, the corners naming the others name it, and the others are deleted.
  for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
           {"pkeepptdist"}, {"pkeepptdist", "0"}, {"pkeepptdist", "-1"}}) {
    SCOPED_TRACE(call.size());
    Bridge.ClearScratchMesh();
    Strip(2);  // triangles 0 2 1, 1 2 3, 2 4 3, 3 4 5
    Scratch.Points[0].Z = 2;
    SelectPoints({1, 3});
    // Points 1 and 3 merge at (0.5, 1, 0). The answer counts the corners that named point 3, one
    // in each of the triangles 1, 2 and 3.
    EXPECT_EQ(VXM(call), "3");
    EXPECT_EQ(Positions(), (TPositions{{0, 0, 2}, {0.5f, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}));
    // Deleting point 3 moves the later indexes down, 4 to 3 and 5 to 4, and the corners must
    // follow. Triangle 1 turns into 1 2 1 and stays in the mesh although two of its corners are
    // now the same.
    EXPECT_EQ(Corners(),
              (std::vector<std::array<int32_t, 3>>{{0, 2, 1}, {1, 2, 1}, {2, 3, 1}, {1, 3, 4}}));
  }
}

TEST_F(ScriptCommandsTest, TrianglesNamingMissingPointsStopTheMeshCommands) {
  Strip(1);
  // The mesh has points 0..3, so corner 9 names nothing. This one triangle is enough to make the
  // commands below answer 0 and leave the mesh alone, even though the other two are sound.
  AddTriangle(0, 1, 9);
  SelectAll();
  const size_t triangles = Scratch.FaceG[0].FgTrig.size();
  for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
           {"pselecttr", "1"},
           {"pselecttrsphere", "(0;0;0)", "99", "1", "1"},
           {"pdeleteselpt"},
           {"phollow"},
           {"pautosmooth"},
           {"pstretchtr", "(0;0;1)", "1"},
           {"pcovertxnear"},
           {"pcovertxplane", "(1;0;0)", "(0;1;0)", "1"},
       }) {
    EXPECT_EQ(VXM(call), "0") << call[0];
  }
  EXPECT_EQ(Scratch.Points.size(), 4u);
  EXPECT_EQ(Scratch.FaceG[0].FgTrig.size(), triangles);
  EXPECT_TRUE(Scratch.Textr1[0].empty());
  // Once the point exists the same commands work.
  for (int i = 0; i < 6; ++i) AddPoint(0, 0, 5);
  Scratch.Points[9].Selected = 1;
  // With ten points corner 9 exists. Deleting that point takes the triangle using it along, which
  // brings the count from 3 to 2.
  EXPECT_EQ(VXM({"pdeleteselpt", "9", "9"}), "1");
  EXPECT_EQ(VXM({"getpfacecount"}), "2");
}

TEST_F(ScriptCommandsTest, ANumberThatDoesNotReadStopsTheScript) {
  std::ofstream(Bridge.ScriptsFolder + "t.pas", std::ios::binary)
      << "procedure VXMPCreatePrimitive;\r\nbegin\r\nVXMPAddPoint(1, 2, 3);\r\n"
         "VXMPAddPoint(1, 2, 3); VXMPAddPoint(1, 2, 3); VXMPAddFaceInd(0, 1, 7);\r\n"
         "VXMPAddPoint(0, 0, 0);\r\n"
         "if VXM('pselecttr', '1') <> '0' then VXM('setpmessage', 'checked too early');\r\n"
         "VXM('pselectpt', '1', 'x');\r\nVXMPAddPoint(0, 0, 0);\r\nend;\r\n";
  std::string msg;
  // The script must stop at the pselectpt call, whose range start 'x' is no number. The message
  // quotes that text so the script's writer can find it.
  EXPECT_FALSE(Bridge.RunScriptEntry("t.pas", "VXMPCreatePrimitive", &msg, false, true));
  EXPECT_NE(msg.find("'x'"), std::string::npos) << msg;
  // Four points were added before the failing call. A fifth would mean that the script ran on past
  // the error.
  EXPECT_EQ(Scratch.Points.size(), 4u);
  // The face names point 7 while only four points exist, so pselecttr answers '0' and the branch
  // that writes a message is not taken.
  EXPECT_EQ(Memo.Value, "");
  // The log has to begin with this command and its result, so the earlier VXMPAddPoint and
  // VXMPAddFaceInd calls leave no entry ahead of it.
  EXPECT_EQ(Bridge.CommandLog.Text().find("VXM('pselecttr', '1'); // Result: '0'"), 0u)
      << Bridge.CommandLog.Text();
}

}  // namespace
