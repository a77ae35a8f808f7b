/*
 * Checks the script text that FaceGroupToScriptSource writes for one face group, and the inputs it
 * refuses. Each test builds a small mesh in memory, passes a face group index and a string, then
 * looks at the returned flag and the text. One test compares a whole script, one measures how
 * calls are split into lines, and the last covers refusals and clamped indices.
 */
#include "model/face_group_script.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mesh_fixtures.h"

namespace {

using fixtures::Point;
using fixtures::Trig;

// Sets the texture indices of layer 0 only; the other layer stays as Trig made it.
TTrigA TexTrig(int32_t p0, int32_t p1, int32_t p2, std::array<int32_t, 3> Tex,
               uint32_t Smooth = 0) {
  TTrigA t = Trig(p0, p1, p2, Smooth);
  for (int c = 0; c < 3; ++c) t.TexInd[0][c] = Tex[static_cast<size_t>(c)];
  return t;
}

// Splits at each CR LF and drops the pair. Text after the last pair fails the expectation and is
// not returned, so a script must end with a line end.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = Text.find("\r\n", from)) != std::string::npos; from = at + 2)
    out.push_back(Text.substr(from, at - from));
  EXPECT_EQ(from, Text.size()) << "text after the last line end";
  return out;
}

TEST(FaceGroupScriptTest, GoldenTextOfAGroupUsingSomePoints) {
  TMeshA m;
  // The triangles leave out points 0 and 4, so points 1, 2, 3 and 5 are renumbered 0 to 3 in the
  // script: corners (5, 3, 2) become 3, 2, 1.
  m.Points = {Point(9, 9, 9),        Point(0, 0, 0),
              Point(1.5f, 0.1f, -2), Point(123456789, 1e-5f, 0.25f),
              Point(7, 7, 7),        Point(-3, 4, 0.5f)};
  m.Textr1[0] = {{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 0.25f, 0}, {0.125f, 1, 0}};
  // Texture indices outside the layer count as its nearest one.
  m.FaceG.push_back(
      fixtures::Face({TexTrig(1, 2, 3, {0, 2, 99}), TexTrig(5, 3, 2, {3, 2, 0}, 0x80000001u),
                      TexTrig(2, 1, 5, {-1, 0, -5}, 7)}));
  // The old content shows that the call replaces the string and does not append to it.
  std::string text = "old";
  ASSERT_TRUE(FaceGroupToScriptSource(m, 0, text));
  // The position is the middle of the used points' box and the scale its extent: y runs from 0 to
  // 4, giving 2 and 4, and z from -2 to 0.5, giving -0.75 and 2.5. Texture index 99 counts as 3
  // and the negative ones as 0, so coordinates 0, 2 and 3 are written as 0 to 2. Smoothing bits
  // 0x80000001 come out as a signed number, -2147483647.
  EXPECT_EQ(text,
            "procedure VXMPCreatePrimitive;\r\n"
            "// procedure AddMyPrim(Pos, Scale : TVector);\r\n"
            "var m,n:Integer;\r\n"
            "begin\r\n"
            "// MeshPos = (61728396,2,-0.75); MeshScale = (1.2345679e+08,4,2.5);\r\n"
            "// procedure p(x,y,z:Float);begin "
            "VXMPAddPoint(x*Scale[0]+Pos[0],y*Scale[1]+Pos[1],z*Scale[2]+Pos[2]);end;\r\n"
            "procedure p(x,y,z:Float);begin VXMPAddPoint(x,y,z);end;\r\n"
            "procedure t(x,y:Float);begin VXMPAddTxCoord(x,y);end;\r\n"
            "procedure f(x,y,z,s,a,b,c:Integer);begin VXMPAddFaceInd(x,y,z,s,a,b,c);end;\r\n"
            "n:=StrToInt(VXM('GetPPointsCount'));m:=StrToInt(VXM('GetPTxCoordCount'));\r\n"
            "  // Add 4 points.\r\n"
            "p(0,0,0);p(1.5,0.1,-2);p(1.2345679e+08,9.9999997e-06,0.25);p(-3,4,0.5);\r\n"
            "  // Add 3 texture coords.\r\n"
            "t(0,0);t(1,0.25);t(0.125,1);\r\n"
            "  // Add 3 faces.\r\n"
            "f(0+n,1+n,2+n,0,0+m,1+m,2+m);f(3+n,2+n,1+n,-2147483647,2+m,1+m,0+m);\r\n"
            "f(1+n,0+n,3+n,7,0+m,0+m,0+m);\r\n"
            "end;\r\n");
}

// Calls of 9 characters ("p(k,k,k);") fill a line with eight (72); a ninth would make 81.
// After seven, a call of 16 characters makes 79 and stays, one of 17 would make 80 and moves.
TEST(FaceGroupScriptTest, CallsArePackedIntoLinesBelowEighty) {
  struct TRow {
    TPointA Eighth;
    std::vector<size_t> Lengths;
  };
  // In the second row the 17-character call moves down and the ninth call joins it: 17 + 9 = 26.
  const std::vector<TRow> rows = {{Point(1.5f, 2.5f, 3.25f), {79, 9}},
                                  {Point(1.5f, 2.5f, -3.25f), {63, 26}},
                                  {Point(1, 2, 3), {72, 9}}};
  for (const TRow& r : rows) {
    TMeshA m;
    for (int i = 0; i < 9; ++i) m.Points.push_back(Point(1, 2, 3));
    m.Points[7] = r.Eighth;
    m.Textr1[0].push_back({});
    // The three triangles use all nine points, so nine calls are written.
    m.FaceG.push_back(fixtures::Face({Trig(0, 1, 2), Trig(3, 4, 5), Trig(6, 7, 8)}));
    std::string text;
    ASSERT_TRUE(FaceGroupToScriptSource(m, 0, text));
    const std::vector<std::string> lines = Lines(text);
    std::vector<size_t> lengths;
    // Ten header lines and the point count come first, so the calls start at index 11; the next
    // count line begins with a space and ends the loop.
    for (size_t i = 11; i < lines.size() && lines[i][0] == 'p'; ++i)
      lengths.push_back(lines[i].size());
    EXPECT_EQ(lengths, r.Lengths) << float{r.Eighth.Z};
  }
}

TEST(FaceGroupScriptTest, RefusesWhatHasNothingToWrite) {
  TMeshA m;
  m.Points = {Point(0, 0, 0)};
  m.FaceG.push_back(fixtures::Face({}));
  std::string text = "old";
  EXPECT_FALSE(FaceGroupToScriptSource(m, 0, text));
  EXPECT_TRUE(text.empty());
  // With a triangle in group 0, the next refusal can only come from group index 1, which is past
  // the end.
  m.FaceG[0].FgTrig.push_back(Trig(0, 0, 0));
  text = "old";
  EXPECT_FALSE(FaceGroupToScriptSource(m, 1, text));
  EXPECT_TRUE(text.empty());
  // An empty texture layer is written as one coordinate at (0, 0); corner points outside the
  // points count as the nearest one.
  m.FaceG[0].FgTrig[0] = Trig(-2, 0, 7);
  ASSERT_TRUE(FaceGroupToScriptSource(m, 0, text));
  EXPECT_NE(text.find("  // Add 1 points.\r\np(0,0,0);\r\n  // Add 1 texture coords.\r\nt(0,0);\r\n"
                      "  // Add 1 faces.\r\nf(0+n,0+n,0+n,0,0+m,0+m,0+m);\r\nend;\r\n"),
            std::string::npos)
      << text;
  m.MeshType = mtProxy;
  EXPECT_FALSE(FaceGroupToScriptSource(m, 0, text));
  // Back to a mesh type that was accepted above, so that the missing points alone cause the last
  // refusal.
  m.MeshType = mtMesh;
  m.Points.clear();
  EXPECT_FALSE(FaceGroupToScriptSource(m, 0, text));
}

}  // namespace
