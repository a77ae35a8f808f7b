// Writes the seed corpus of script_fuzz: the scripts the tests run and a face group written as
// script source.
// Usage: script_fuzz_seeds <folder>

#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "model/face_group_script.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: script_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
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
  TMeshA m;
  for (int i = 0; i < 9; ++i)
    m.Points.push_back({static_cast<float>(i % 3), static_cast<float>(i / 3), 0.125f});
  m.Textr1[0] = {{0, 0, 0}, {1, 0.5f, 0}};
  TFaceA f;
  for (int i = 0; i < 4; ++i) {
    TTrigA t;
    t.P0 = i;
    t.P1 = i + 1;
    t.P2 = i + 3;
    t.SmoothGroups = i == 0 ? 0x80000000u : 1u;
    t.TexInd[0][1] = 1;
    f.FgTrig.push_back(t);
  }
  m.FaceG.push_back(f);
  std::string text;
  if (FaceGroupToScriptSource(m, 0, text)) seeds.push_back(text);
  for (size_t i = 0; i < seeds.size(); ++i)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(i) + ".pas", std::ios::binary)
        << seeds[i];
  return 0;
}
