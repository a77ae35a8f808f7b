/*
 * Turns one face group into script text in two passes over its triangles. The first pass marks the
 * points and texture coordinates the corners name, and the marks then become new consecutive
 * numbers. The second writes the faces through those numbers, after the marked entries themselves
 * have been written in the same index order, so a number matches its call's position. Each call is
 * built in a small stack buffer and then appended to the text, either as a line of its own or
 * through a packer that joins short calls.
 */
#include "model/face_group_script.h"

#include <charconv>
#include <vector>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "model/mesh_helpers.h"

namespace {

// Appends Value as printf's "%.8g" writes it.
char* PutG8(char* Out, char* End, float Value) {
  // Widening a float to double is exact, so the eight digits are those of the float itself: 0.1f
  // comes out as 0.1.
  return std::to_chars(Out, End, static_cast<double>(Value), std::chars_format::general, 8).ptr;
}

char* PutInt(char* Out, char* End, int64_t Value) {
  return std::to_chars(Out, End, Value).ptr;
}

// Returns the place after the last character, so calls nest and the innermost writes first.
// Nothing is terminated or checked against the buffer's end: the caller keeps the pieces short
// enough.
char* PutText(char* Out, std::string_view Text) {
  for (const char c : Text) *Out++ = c;
  return Out;
}

// Joins calls into lines: a call that would make its line 80 characters or longer starts the
// next one.
class TScriptLinePacker {
 public:
  explicit TScriptLinePacker(std::string& Out) : FOut(Out) {}
  void Add(const char* Call, size_t Length) {
    // 60 characters and a call of 19 share a line; with a call of 20 the sum is 80 and the line
    // ends first. The test for an empty line keeps an oversized call from leaving a blank line
    // before it.
    if (FLength > 0 && FLength + Length >= 80) End();
    FOut.append(Call, Length);
    FLength += Length;
  }
  void End() {
    if (FLength == 0) return;
    FOut += "\r\n";
    FLength = 0;
  }

 private:
  std::string& FOut;
  size_t FLength = 0;
};

// Numbers the used entries (those set to 0, the others are -1) 0, 1, ... in index order; their
// count.
int32_t NumberUsed(std::vector<int32_t>& Numbers) {
  // For example -1, 0, -1, 0 becomes -1, 0, -1, 1 and the count is 2.
  int32_t next = 0;
  for (int32_t& n : Numbers)
    if (n >= 0) n = next++;
  return next;
}

}  // namespace

bool FaceGroupToScriptSource(const TMeshA& Mesh, int32_t FaceGroup, std::string& Text) {
  Text.clear();
  if (!ValidFaceGroup(Mesh, FaceGroup) || Mesh.Points.empty()) return false;
  const auto& trigs = Triangles(Mesh, FaceGroup);
  if (trigs.empty()) return false;

  const TTexturPoints& layer = Mesh.Textr1[0];
  const int32_t lastPoint = static_cast<int32_t>(Mesh.Points.size()) - 1;
  // An empty layer gives 0 here, so txNo still has one entry and every texture index clamps to it.
  const int32_t lastTx = std::max(static_cast<int32_t>(layer.size()) - 1, 0);
  const auto PointOf = [&](int32_t p) { return ClampInt(p, 0, lastPoint); };
  const auto TxOf = [&](int32_t i) { return ClampInt(i, 0, lastTx); };
  std::vector<int32_t> pointNo(Mesh.Points.size(), -1), txNo(static_cast<size_t>(lastTx) + 1, -1);
  for (const TTrigA& t : trigs)
    for (int c = 0; c < 3; ++c) {
      // Marking clamps exactly as the face loop below does; otherwise a face could look up an
      // entry still at -1.
      pointNo[static_cast<size_t>(PointOf(t.Corner(c)))] = 0;
      txNo[static_cast<size_t>(TxOf(t.TexInd[0][c]))] = 0;
    }
  const int32_t points = NumberUsed(pointNo), coords = NumberUsed(txNo);

  TAffineVector min, max, centre, size;
  InitBounds(min, max, nullptr, -10000000.0f, 10000000.0f);
  for (size_t i = 0; i < pointNo.size(); ++i)
    if (pointNo[i] >= 0) IncludeInBounds(Mesh.Points[i].Position(), min, max, nullptr);
  CenterAndSize(min, max, centre, size);

  // Room for the longest calls (a "%.8g" number takes at most 15 characters), each with a line
  // end: the text is never copied while it grows.
  const auto Digits = [](int32_t n) { return std::to_string(n).size(); };
  const size_t faceCall = 2 + 3 * (Digits(points) + 3) + 12 + 3 * (Digits(coords) + 3) + 2;
  // A point call takes 2 + 3 * 15 + 4 characters and a line end, 53; a coordinate call 2 + 2 * 15
  // + 3 and a line end, 37.
  Text.reserve(1024 + static_cast<size_t>(points) * 53 + static_cast<size_t>(coords) * 37 +
               trigs.size() * faceCall);
  char buf[256];
  char* const end = buf + sizeof buf;
  const auto Line = [&](char* upTo) {
    Text.append(buf, static_cast<size_t>(upTo - buf)) += "\r\n";
  };

  Text +=
      "procedure VXMPCreatePrimitive;\r\n"
      "// procedure AddMyPrim(Pos, Scale : TVector);\r\n"
      "var m,n:Integer;\r\n"
      "begin\r\n";
  char* o = PutText(buf, "// MeshPos = (");
  for (int k = 0; k < 6; ++k) {
    o = PutG8(o, end, k < 3 ? centre[static_cast<size_t>(k)] : size[static_cast<size_t>(k - 3)]);
    o = PutText(o, k == 2 ? "); MeshScale = (" : k == 5 ? ");" : ",");
  }
  Line(o);
  // The script reads n and m before its first p or t call, so they hold the counts from before its
  // own additions, and "+n" and "+m" in the faces shift past those.
  Text +=
      "// procedure p(x,y,z:Float);begin "
      "VXMPAddPoint(x*Scale[0]+Pos[0],y*Scale[1]+Pos[1],z*Scale[2]+Pos[2]);end;\r\n"
      "procedure p(x,y,z:Float);begin VXMPAddPoint(x,y,z);end;\r\n"
      "procedure t(x,y:Float);begin VXMPAddTxCoord(x,y);end;\r\n"
      "procedure f(x,y,z,s,a,b,c:Integer);begin VXMPAddFaceInd(x,y,z,s,a,b,c);end;\r\n"
      "n:=StrToInt(VXM('GetPPointsCount'));m:=StrToInt(VXM('GetPTxCoordCount'));\r\n";

  TScriptLinePacker packer(Text);
  Line(PutText(PutInt(PutText(buf, "  // Add "), end, points), " points."));
  for (size_t i = 0; i < pointNo.size(); ++i) {
    if (pointNo[i] < 0) continue;
    const TPointA& p = Mesh.Points[i];
    o = PutText(buf, "p(");
    o = PutText(PutG8(o, end, p.X), ",");
    o = PutText(PutG8(o, end, p.Y), ",");
    o = PutText(PutG8(o, end, p.Z), ");");
    packer.Add(buf, static_cast<size_t>(o - buf));
  }
  // The packer and Line append to the same text, so the pending line must end before the next
  // heading is written.
  packer.End();

  Line(PutText(PutInt(PutText(buf, "  // Add "), end, coords), " texture coords."));
  for (size_t i = 0; i < txNo.size(); ++i) {
    if (txNo[i] < 0) continue;
    // With an empty layer txNo still has its one entry, but there is no layer[0] to read.
    const TTexturPoint tx = layer.empty() ? TTexturPoint{} : layer[i];
    o = PutText(buf, "t(");
    o = PutText(PutG8(o, end, tx.U), ",");
    o = PutText(PutG8(o, end, tx.V), ");");
    packer.Add(buf, static_cast<size_t>(o - buf));
  }
  packer.End();

  Line(PutText(PutInt(PutText(buf, "  // Add "), end, static_cast<int64_t>(trigs.size())),
               " faces."));
  for (const TTrigA& t : trigs) {
    o = PutText(buf, "f(");
    for (int c = 0; c < 3; ++c)
      o = PutText(PutInt(o, end, pointNo[static_cast<size_t>(PointOf(t.Corner(c)))]), "+n,");
    // The 32 bits are written as a signed number because f takes an Integer: with only the top bit
    // set, -2147483648.
    o = PutText(PutInt(o, end, static_cast<int32_t>(uint32_t{t.SmoothGroups})), ",");
    for (int c = 0; c < 3; ++c)
      o = PutText(PutInt(o, end, txNo[static_cast<size_t>(TxOf(t.TexInd[0][c]))]),
                  c < 2 ? "+m," : "+m);");
    packer.Add(buf, static_cast<size_t>(o - buf));
  }
  packer.End();
  Text += "end;\r\n";
  return true;
}
