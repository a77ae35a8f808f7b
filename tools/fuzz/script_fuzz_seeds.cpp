// Writes the seed corpus of script_fuzz: the scripts the tests run, scripts calling the mesh
// commands, and a face group written as script source.
// Usage: script_fuzz_seeds <folder>

#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "model/face_group_script.h"

// Gathers every source in one list before writing, so a file's number is its place in that list: 0
// to 2 the free-standing scripts, 3 to 6 those built on the grid, 7 the face group's source.
// Putting a script in earlier renumbers the files after it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: script_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  // The folder has to exist before the loop at the end, since std::ofstream creates files but no
  // folders.
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  // Empty entry procedures come first, then a tour of the language, then the TVXMStr and TList
  // objects. In the second script s is still three characters long after s[2] is replaced, so the
  // case takes its branch 3 and adds a face instead of raising; the division by zero then raises
  // inside the try, which brings the except branch into play.
  std::vector<std::string> seeds = {
      "// New Script.\r\n\r\nprocedure VXMPCreateControls;\r\nbegin\r\n\r\nend;\r\n\r\n"
      "procedure VXMPCreatePrimitive;\r\nbegin\r\n\r\nend;",
      "type TP = record X, Y: Float; end;\nconst N = 4;\n"
      "function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else"
      " Result := n * Fact(n - 1); end;\n"
      "procedure VXMPCreatePrimitive; var a: array of TP; i: Integer; s: String;\n"
      "begin SetLength(a, N); for i := 0 to High(a) do begin a[i].X := i * 0.5;"
      " VXMPAddPoint(a[i].X, Sin(i), Fact(i)); end; s := 'abc'; s[2] := 'x';"
      " case Length(s) of 1..2: exit; 3: VXMPAddFaceInd(0, 1, 2); else raise"
      " Exception.Create(s); end; try i := i div 0; except on E: Exception do"
      " VXM('setpmessage', E.Message); end; repeat Dec(i) until i < 0; end;",
      "var S: TVXMStr; L: TList;\nprocedure Main; begin S := TVXMStr.Create; S.Add('41');"
      " S.Values['k'] := 'v'; S.AsInt[0] := 258; L := TList.Create; L.Add(S);"
      " TVXMStr(L[0]).Sort; S.Free; L.Destroy; VXM('GetVXMLog'); end;",
  };
  // Scripts that build a small mapped grid and work on it with the mesh commands: selection,
  // editing, texturing, and all of them over a triangle naming a missing point.
  const std::string grid =
      "procedure Grid(n: Integer);\r\n"
      "var i, j, a: Integer;\r\n"
      "begin\r\n"
      "  for j := 0 to n do for i := 0 to n do begin\r\n"
      "    VXMPAddPoint(i / n, j / n, 0.1 * (i mod 2)); VXMPAddTxCoord(i / n, j / n);\r\n"
      "  end;\r\n"
      "  for j := 0 to n - 1 do for i := 0 to n - 1 do begin\r\n"
      "    a := j * (n + 1) + i;\r\n"
      "    VXMPAddFaceInd(a, a + 1, a + n + 2, 1, a, a + 1, a + n + 2);\r\n"
      "    VXMPAddFaceInd(a, a + n + 2, a + n + 1, 1, a, a + n + 2, a + n + 1);\r\n"
      "  end;\r\n"
      "end;\r\n";
  // Each block follows the text of Grid, because Pascal needs a procedure declared before its use.
  // Grid(n) adds (n + 1) * (n + 1) points and 2 * n * n triangles: Grid(4) gives 25 and 32, so the
  // ranges up to 23 stay inside, while Grid(2) gives 9 points, so corner 99 names none. The second
  // block asks for the point count after its deletions, which makes n to n + 3 the four points it
  // adds next.
  for (const char* commands :
       {"procedure VXMPCreatePrimitive;\r\n"
        "begin\r\n"
        "  Grid(4);\r\n"
        "  VXM('pselectpt', '1', '0', '12');\r\n"
        "  VXM('pselectptsphere', '(0.5;0.5;0)', '0.3', '0', '1');\r\n"
        "  VXM('pselectptbox', '(1;1;0;0;-1;1;0;0)', '(0;0.7;0)', '(0.2;0.4;0.2)', '1', '1',"
        " '2');\r\n"
        "  VXM('pselecttr', '1', '3', '20');\r\n"
        "  VXM('pselecttrsphere', '(0;0;0)', '0.5', '0', '1');\r\n"
        "  VXM('pselectptofseltr', '1', '0', '10');\r\n"
        "  VXM('pselecttrwithselpt', '1', '2', '0', '15');\r\n"
        "  VXM('setpmessage', VXM('getppointspos', '0', '5') + VXM('getppointsscale'));\r\n"
        "end;\r\n",
        "procedure VXMPCreatePrimitive;\r\n"
        "var n: Integer;\r\n"
        "begin\r\n"
        "  Grid(3);\r\n"
        "  VXM('pselecttr', '1'); VXM('pselectpt', '1');\r\n"
        "  VXM('pcloneseltr', '1', '0', '3'); VXM('pcloneselpt', '2', '4');\r\n"
        "  VXM('pinvselnormal', '0', '5');\r\n"
        "  VXM('pstretchtr', '(0;0;1)', '0.5', '0', '5');\r\n"
        "  VXM('phollow', '0.1', '1'); VXM('pautosmooth', '45');\r\n"
        "  VXM('pcombnearselpt', '0.01'); VXM('pkeepptdist', '1', '0', '3');\r\n"
        "  VXM('pselpttomatrix', '(0;1;0;0;-1;0;0;0;0;0;1;0;1;2;3;1)', '1');\r\n"
        "  VXM('pselptmirror', '(1;0;0;0;0;1;0;0)', '3');\r\n"
        "  VXM('pptsaddvector', '(1;2)', '0', '3'); VXM('pptsscalevector', '(2;2;2)');\r\n"
        "  VXM('pptstransform', '(0;1;0;0;-1;0;0;0)'); VXM('pfaceinvert', '2', '4');\r\n"
        "  VXM('pdeleteseltr', '0', '4');\r\n"
        "  VXM('pselectpt', '0'); VXM('pselectpt', '1', '5', '6'); VXM('pdeleteselpt');\r\n"
        "  n := StrToInt(VXM('getppointscount'));\r\n"
        "  VXMPAddPoint(5, 5, 0); VXMPAddPoint(6, 5, 0); VXMPAddPoint(5, 6, 0); VXMPAddPoint(6, 6, "
        "0);\r\n"
        "  VXM('pselectpt', '0'); VXM('pselectpt', '1', IntToStr(n));\r\n"
        "  VXM('ptriangulate', '(0;0;1)', IntToStr(n), IntToStr(n + 3));\r\n"
        "  VXM('setpmessage', VXM('getpfacecount'));\r\n"
        "end;\r\n",
        "procedure VXMPCreatePrimitive;\r\n"
        "begin\r\n"
        "  Grid(4);\r\n"
        "  VXM('pselecttr', '1');\r\n"
        "  VXM('pcovertxplane', '(1;0;0)', '(0;1;0)', '1', '0', '7');\r\n"
        "  VXM('pcovertxcyl', '(0;0;1)', '(1;0;0)', '1', '8', '15');\r\n"
        "  VXM('pcovertxbox', '0.01', '16', '23');\r\n"
        "  VXM('pselecttr', '0', '0', '3'); VXM('pcovertxnear');\r\n"
        "  VXM('setpmessage', VXM('getptxcoordcount'));\r\n"
        "end;\r\n",
        "procedure VXMPCreatePrimitive;\r\n"
        "begin\r\n"
        "  Grid(2);\r\n"
        "  VXMPAddFaceInd(0, 1, 99);\r\n"
        "  VXM('pselecttr', '1'); VXM('pdeleteselpt'); VXM('pcovertxnear');\r\n"
        "  VXM('setpmessage', VXM('pautosmooth'));\r\n"
        "end;\r\n"}) {
    seeds.push_back(grid + commands);
  }
  // A small mesh built directly, so that the script source comes from the program's own writer
  // rather than from hand-written text.
  TMeshA m;
  // Three columns by three rows: i = 5 gives X = 2 and Y = 1. The division i / 3 is done in
  // integers before the cast, which keeps Y a whole row number.
  for (int i = 0; i < 9; ++i)
    m.Points.push_back({static_cast<float>(i % 3), static_cast<float>(i / 3), 0.125f});
  // Two texture points, so 0 and 1 are the valid indices for the corners below.
  m.Textr1[0] = {{0, 0, 0}, {1, 0.5f, 0}};
  TFaceA f;
  // Triangle i joins points i, i + 1 and i + 3; the last one uses 3, 4 and 6, so four triangles
  // stay within the nine points.
  for (int i = 0; i < 4; ++i) {
    TTrigA t;
    t.P0 = i;
    t.P1 = i + 1;
    t.P2 = i + 3;
    // The first triangle has only the top bit set, 2147483648, which is more than a signed 32-bit
    // integer can hold; the others have only the lowest bit. The writer thus meets both ends of
    // the mask.
    t.SmoothGroups = i == 0 ? 0x80000000u : 1u;
    t.TexInd[0][1] = 1;
    f.FgTrig.push_back(t);
  }
  // The group is copied into the mesh, so its triangles must be complete by now. It becomes group
  // 0, the index passed to the writer.
  m.FaceG.push_back(f);
  std::string text;
  // The source joins the corpus only if the writer reports success; otherwise the corpus ends with
  // the grid scripts.
  if (FaceGroupToScriptSource(m, 0, text)) seeds.push_back(text);
  // Binary mode keeps the mix of \r\n and \n line ends as written above. Each stream is a
  // temporary, closed at the end of its statement before the next file is opened.
  for (size_t i = 0; i < seeds.size(); ++i)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(i) + ".pas", std::ios::binary)
        << seeds[i];
  return 0;
}
