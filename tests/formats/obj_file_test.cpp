#include "formats/obj_file.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "common/engine_mesh_conversion.h"
#include "engine/mesh_objects.h"
#include "engine/worker_threads.h"
#include "format_test_support.h"
#include "formats/format_numbers.h"
#include "formats/format_registry.h"
#include "vxmfile/engine_to_model.h"

using namespace formattest;

namespace {

const TFGVertexNormalTexIndexList& Group(const THolder& H, int32_t I) {
  return dynamic_cast<const TFGVertexNormalTexIndexList&>(*H.Mesh.MeshObjects[0]->FaceGroups[I]);
}

TEST(ObjReader, RealFilesGiveTheReferenceTriangleCounts) {
  const std::string dir = ModelsDir("obj");
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no test data in " << dir;
  RegisterVectorFileFormats();
  const struct {
    const char* File;
    int32_t Triangles;
  } cases[] = {{"box.obj", 12},        {"cube_usemtl.obj", 12},         {"concave_polygon.obj", 64},
               {"WusonOBJ.obj", 3732}, {"box_mat_with_spaces.obj", 12}, {"empty_mat.obj", 256}};
  for (const auto& c : cases) {
    THolder h;
    ASSERT_NO_THROW(LoadVectorFile(&h.Mesh, dir + "/" + c.File)) << c.File;
    EXPECT_EQ(h.Mesh.MeshObjects.TriangleCount(), c.Triangles) << c.File;
  }
  {
    // The concave polygon's 64 triangles lie inside it.
    THolder h;
    LoadVectorFile(&h.Mesh, dir + "/concave_polygon.obj");
    const TMeshObject& o = *h.Mesh.MeshObjects[0];
    std::vector<TAffineVector> corners;
    const std::string text = ReadText(dir + "/concave_polygon.obj");
    for (size_t at = text.find("\nf "); at != std::string::npos && at < text.size();) {
      const size_t end = text.find('\n', at + 1);
      std::istringstream line(text.substr(at + 3, end - at - 3));
      for (std::string corner; line >> corner;)
        corners.push_back(o.Vertices[std::stoi(corner) - 1]);
      break;
    }
    ExpectTrianglesSplitThePolygon(o.Vertices, Group(h, 0).VertexIndices, corners);
  }
  // Numbers with a sign, a point at either end and exponents are read; "3.1+e2" is no number.
  try {
    THolder h;
    LoadVectorFile(&h.Mesh, dir + "/number_formats.obj");
    ADD_FAILURE() << "number_formats.obj read";
  } catch (const EGLOBJFileError& e) {
    EXPECT_EQ(e.Message(), "'3.1+e2' is not a valid floating-point constant.");
    EXPECT_EQ(e.LineNumber, 8);  // an empty line and its break count as one break
  }
  // Every "usemtl" after faces starts a face group; the material file beside the model gives
  // the colours (no "illum" line: no specular colour), its shininess of 200 limited to 128.
  THolder h;
  LoadVectorFile(&h.Mesh, dir + "/cube_usemtl.obj");
  EXPECT_EQ(h.Mesh.MeshObjects[0]->FaceGroups.Count(), 12);
  ASSERT_EQ(h.Library.Count(), 3);
  EXPECT_EQ(h.Library.LibMaterialByName("mtl")->FrontProperties.Shininess(), 128);
  EXPECT_EQ(h.Library.LibMaterialByName("mtl2")->FrontProperties.Shininess(), 16);
}

// Polygons of more than four corners are split inside them, whichever way their corners run;
// one that has no area keeps the fan and the triangle count n - 2.
TEST(ObjReader, ConcavePolygonsAreSplitInsideThem) {
  const std::string star =
      "v 1 0 0\nv 0.212132 0.212132 0\nv 0 1 0\nv -0.212132 0.212132 0\nv -1 0 0\n"
      "v -0.212132 -0.212132 0\nv 0 -1 0\nv 0.212132 -0.212132 0\n";
  for (const char* face : {"f 1 2 3 4 5 6 7 8\n", "f 8 7 6 5 4 3 2 1\n", "f 3 4 5 6 7 8 1 2\n"}) {
    SCOPED_TRACE(face);
    THolder h;
    ReadObjText(h, star + face);
    const TMeshObject& o = *h.Mesh.MeshObjects[0];
    std::vector<TAffineVector> corners;
    std::istringstream line(face + 2);
    for (int k; line >> k;) corners.push_back(o.Vertices[k - 1]);
    ExpectTrianglesSplitThePolygon(o.Vertices, Group(h, 0).VertexIndices, corners);
  }
  THolder h;
  ReadObjText(h, "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nf 1 2 3 4 5\n");
  EXPECT_EQ(Group(h, 0).VertexIndices, (TIntegerList{0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

TEST(ObjReader, DamagedFilesAreRefusedAndLeaveTheLibraryAlone) {
  const std::string dir = ModelsDir("invalid");
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no test data in " << dir;
  RegisterVectorFileFormats();
  for (const char* name : {"empty.obj", "malformed.obj"}) {
    THolder h;
    h.Library.Add("kept");
    TVectorFileSideData side;
    side.FaceGroupNames = {{0, "earlier"}};
    EXPECT_THROW(side = LoadVectorFile(&h.Mesh, dir + "/" + name), EGLOBJFileError) << name;
    EXPECT_EQ(h.Library.Count(), 1) << name;
    ASSERT_EQ(side.FaceGroupNames.size(), 1u);
  }
  // Damaged lines that still make sense: an empty face line, an unknown material.
  THolder h;
  LoadVectorFile(&h.Mesh, dir + "/malformed2.obj");
  EXPECT_EQ(h.Mesh.MeshObjects.TriangleCount(), 10);
}

TEST(ObjReader, MalformedLinesNameTheirLine) {
  const struct {
    const char* Text;
    const char* Message;
    int32_t Line;
  } cases[] = {
      {"v 1 2 3\r\nv 1 abc 3\n", "'abc' is not a valid floating-point constant.", 2},
      {"v 1 2 3\nq 1 2\n", "q-line without preceding t-line.", 2},
      {"v 1 2 3\n v 1 2 3\n", "Unsupported Command ''", 2},
      // A line of blanks only is empty.
      {"v 1 2 3\n \t\nf 1 1 2\n", "Face corner '2' refers to a missing vertex.", 3},
      {"# c\nv 1 2 3\nxyz 1\n", "Unsupported Command 'XYZ'", 3},
      {"v 1 2 3\nv 1 2 3\nv 1 2 3\nf 1 2 4\n", "Face corner '4' refers to a missing vertex.", 4},
      {"v 1 2 3\nv 1 2 3\nf 1 2 0\n", "Face corner '0' refers to a missing vertex.", 3},
      {"v 1 2 3\nf 1 -2 1\n", "Face corner '-2' refers to a missing vertex.", 2},
      // Vertices may be listed after the faces naming them; the first corner naming one the
      // whole file does not list is named.
      {"f 1 2 5\nf 1 9 3\nv 1 2 3\nv 1 2 3\nv 1 2 3\nv 1 2 3\n",
       "Face corner '5' refers to a missing vertex.", 1},
      {"f 1 9 3\nf 1 2 5\nv 1 2 3\nv 1 2 3\nv 1 2 3\nv 1 2 3\n",
       "Face corner '9' refers to a missing vertex.", 1},
      {"f 1 2 3\nv 1 2 3\nf 1/1 2/1 0/1\nv 1 2 3\nv 1 2 3\n",
       "Face corner '0/1' refers to a missing vertex.", 3},
      // Negative numbers count back from what is listed so far.
      {"f -1 -2 -3\nv 1 2 3\nv 1 2 3\nv 1 2 3\n", "Face corner '-1' refers to a missing vertex.",
       1},
      // A number is the whole token.
      {"v 1.5x 0 0\n", "'1.5x' is not a valid floating-point constant.", 1},
      {"v 0 0 0\nvt 1.2.3 0\n", "'1.2.3' is not a valid floating-point constant.", 2},
      {"vn 3.1+e2 0 0\n", "'3.1+e2' is not a valid floating-point constant.", 1},
      {"v 0x10 0 0\n", "'0x10' is not a valid floating-point constant.", 1},
      {"v 1 -.5e 0\n", "'-.5e' is not a valid floating-point constant.", 1},
      {"v 1 2 1e+\n", "'1e+' is not a valid floating-point constant.", 1},
      {"v 1 . 1\n", "'.' is not a valid floating-point constant.", 1},
      // A number no float holds is refused, not read as an infinity that no file takes back.
      {"v 0 0 0\nv 1e39 0 0\n", "'1e39' is beyond the range of a 32-bit float.", 2},
      {"vt 0 -3.5e38\n", "'-3.5e38' is beyond the range of a 32-bit float.", 1},
      {"v 0 0 0\nvn 0 0 1e400\n", "'1e400' is beyond the range of a 32-bit float.", 2},
      {"# nothing\n", "The file holds no vertices.", 1},
      {"", "The file holds no vertices.", 0},
      // Doubled breaks count as one.
      {"v 1 2 3\n\n\nbad\n", "Unsupported Command 'BAD'", 3},
  };
  // Behind a few megabytes of comment lines each case sits at the end of a long run of lines,
  // which the reader takes in pieces: the same line is named.
  std::string comments;
  int32_t commentLines = 0;
  for (; comments.size() < (3 << 20); ++commentLines)
    comments += "# a comment line of the kind exporters write before their data\n";
  for (const auto& c : cases) {
    for (const bool behindRun : {false, true}) {
      if (behindRun && c.Line == 0) continue;
      THolder h;
      try {
        ReadObjText(h, behindRun ? comments + c.Text : std::string(c.Text));
        ADD_FAILURE() << c.Text;
      } catch (const EGLOBJFileError& e) {
        EXPECT_EQ(e.Message(), c.Message) << c.Text;
        EXPECT_EQ(e.LineNumber, c.Line + (behindRun ? commentLines : 0)) << c.Text;
      }
    }
  }
}

// A big file's lines, with the rarer forms of each: comments, blank lines and lines of blanks,
// both line ends, four numbers for a vertex, exponents and long digits, quads and pentagons,
// indices counted back, parts left out, faces before the vertices they name. Every
// RunBreakEvery lines an "o" line (which changes nothing) is put in.
std::string ManyPlainLines(int RunBreakEvery) {
  std::string s = "g first\n";
  int lines = 0;
  const auto line = [&](const std::string& Text) {
    s += Text;
    if (RunBreakEvery > 0 && ++lines % RunBreakEvery == 0) s += "o part\n";
  };
  const int points = 40000;
  for (int i = 0; i < 500; ++i)
    line("f " + std::to_string(points - i) + " " + std::to_string(i + 1) + " " +
         std::to_string(points - 2 * i) + "\n");
  for (int i = 0; i < points; ++i) {
    const std::string end = i % 3 == 0 ? "\r\n" : "\n";
    if (i % 97 == 0) line("# vertex " + std::to_string(i) + end);
    if (i % 113 == 0) line("\n");
    if (i % 131 == 0) line(" \t " + end);
    std::string v = "v " + std::to_string(i % 173) + "." + std::to_string(i % 1000) + " " +
                    std::to_string(-0.25 * (i % 71)) + " " + std::to_string(i % 9) + "e-2";
    if (i % 17 == 0) v += " 1.000000001234567";
    line(v + end);
    line("vt " + std::to_string((i % 100) / 100.0) + " 0." + std::to_string(i % 7) + end);
    if (i % 10 == 0) line("vn 0 " + std::to_string(i % 5) + " 1\n");
  }
  for (int i = 0; i + 5 < points; ++i) {
    const std::string a = std::to_string(i + 1), b = std::to_string(i + 2),
                      c = std::to_string(i + 3), d = std::to_string(i + 4);
    if (i % 5 == 0)
      line("f " + a + " " + b + " " + c + " " + d + "\n");
    else if (i % 7 == 0)
      line("f -1 -2 -3/-1/-1\n");
    else if (i % 11 == 0)
      line("f " + a + "//1 " + b + "//2 " + c + "//3\r\n");
    else if (i % 13 == 0)
      line("f " + a + "/" + a + " " + b + "/" + b + " " + c + "/" + c + " " + d + "/" + d + " " +
           std::to_string(i + 5) + "/3\n");
    else
      line("f " + a + "/" + b + "/" + std::to_string(i / 10 + 1) + " " + b + "/" + c + "/1 " + c +
           "/" + a + "/2\n");
  }
  return s;
}

// Small objects, each listing its points and a texture coordinate and naming them counted back
// from the end of the lists, as some exporters write them: nearly every piece of a run starts
// inside an object, so its first face names points of the piece in front of it.
std::string ManyObjectsCountedBack(int RunBreakEvery) {
  std::string s = "g first\n";
  int lines = 0;
  const auto line = [&](const std::string& Text) {
    s += Text;
    if (RunBreakEvery > 0 && ++lines % RunBreakEvery == 0) s += "o part\n";
  };
  for (int i = 0; i < 32000; ++i) {
    const int points = 3 + i % 4;
    for (int k = 0; k < points; ++k)
      line("v " + std::to_string(i) + " " + std::to_string(k) + " 0.5\n");
    line("vt 0." + std::to_string(i % 10) + " 1\n");
    std::string face = "f";
    for (int k = points; k >= 1; --k) face += " -" + std::to_string(k) + "/-1";
    line(face + "\n");
  }
  return s;
}

// The lists, face groups and group names of two reads of the same lines, bit for bit.
void ExpectSameRead(const THolder& A, const TVectorFileSideData& SideA, const THolder& B,
                    const TVectorFileSideData& SideB) {
  ASSERT_EQ(A.Mesh.MeshObjects.Count(), 1);
  ASSERT_EQ(B.Mesh.MeshObjects.Count(), 1);
  const TMeshObject& p = *A.Mesh.MeshObjects[0];
  const TMeshObject& l = *B.Mesh.MeshObjects[0];
  const auto same = [](const TAffineVectorList& x, const TAffineVectorList& y) {
    return x.Count() == y.Count() &&
           std::memcmp(x.Data.data(), y.Data.data(), x.Data.size() * sizeof(TAffineVector)) == 0;
  };
  EXPECT_TRUE(same(p.Vertices, l.Vertices));
  EXPECT_TRUE(same(p.TexCoords, l.TexCoords));
  EXPECT_TRUE(same(p.Normals, l.Normals));
  ASSERT_EQ(p.FaceGroups.Count(), l.FaceGroups.Count());
  for (int32_t g = 0; g < p.FaceGroups.Count(); ++g) {
    const auto& x = dynamic_cast<const TFGVertexNormalTexIndexList&>(*p.FaceGroups[g]);
    const auto& y = dynamic_cast<const TFGVertexNormalTexIndexList&>(*l.FaceGroups[g]);
    EXPECT_EQ(x.MaterialName, y.MaterialName);
    EXPECT_EQ(x.VertexIndices, y.VertexIndices);
    EXPECT_EQ(x.TexCoordIndices, y.TexCoordIndices);
    EXPECT_EQ(x.NormalIndices, y.NormalIndices);
  }
  ASSERT_EQ(SideA.FaceGroupNames.size(), SideB.FaceGroupNames.size());
  for (size_t i = 0; i < SideA.FaceGroupNames.size(); ++i)
    EXPECT_EQ(SideA.FaceGroupNames[i].FaceGroupName, SideB.FaceGroupNames[i].FaceGroupName);
}

TEST(ObjReader, LongRunsOfLinesReadAsLineByLine) {
  // Without the "o" lines the reader takes the long runs in pieces on several threads; with them
  // every run is short and read line by line.
  for (std::string (*const lines)(int) : {ManyPlainLines, ManyObjectsCountedBack}) {
    const std::string text = lines(0);
    ASSERT_GT(text.size(), 5u << 19);
    THolder inPieces, lineByLine;
    const TVectorFileSideData a = ReadObjText(inPieces, text);
    const TVectorFileSideData b = ReadObjText(lineByLine, lines(40));
    ExpectSameRead(inPieces, a, lineByLine, b);
    ASSERT_EQ(inPieces.Mesh.MeshObjects.Count(), 1);
    const TMeshObject& p = *inPieces.Mesh.MeshObjects[0];
    // Every vertex line of the text (40,000 in the plain lines).
    int32_t vertexLines = 0;
    for (size_t at = text.find("\nv "); at != std::string::npos; at = text.find("\nv ", at + 1))
      ++vertexLines;
    if (lines == ManyPlainLines) {
      EXPECT_EQ(vertexLines, 40000);
    }
    EXPECT_EQ(p.Vertices.Count(), vertexLines);
    EXPECT_GT(p.TriangleCount(), 40000);
  }
}

// Under the tests' threaded setting a text of a few kilobytes is read in pieces of a few lines on
// several threads, as a text of megabytes is, and gives what the line-by-line read gives: the
// sections the fuzz harness obj_threads_fuzz reaches.
TEST(ObjReader, SmallRunsReadInPiecesUnderTheThreadedSetting) {
  std::string text = "g small\n";
  for (int i = 0; i < 100; ++i)
    text += "v " + std::to_string(i) + " 0." + std::to_string(i % 7) + " 1\nvt 0.5 0." +
            std::to_string(i % 10) + (i % 3 == 0 ? "\r\n" : "\n");
  for (int i = 1; i + 2 <= 100; ++i)
    text += i % 5 == 0 ? "f -1/-1 -2/-2 -3/-3\n"
                       : "f " + std::to_string(i) + "/" + std::to_string(i) + " " +
                             std::to_string(i + 1) + "/1 " + std::to_string(i + 2) + "/2\n";
  ASSERT_LT(text.size(), 8192u);
  THolder lineByLine, inPieces;
  const TVectorFileSideData a = ReadObjText(lineByLine, text);
  TVectorFileSideData b;
  std::vector<std::string> reached;
  {
    const TThreadedSectionsForTests sections(4, size_t{1} << 14);
    b = ReadObjText(inPieces, text);
    reached = sections.Reached();
  }
  ExpectSameRead(inPieces, b, lineByLine, a);
  // The pieces are read, and copied into the lists, on several threads.
  EXPECT_GE(std::count_if(reached.begin(), reached.end(),
                          [](const std::string& s) {
                            return s.find("obj_file.cpp:") != std::string::npos &&
                                   s.ends_with(" ReadRun");
                          }),
            2);
}

TEST(ObjReader, FacesCornersAndGroups) {
  {
    // Plain vertex numbers: computed normals, texture indices at the one added coordinate.
    THolder h;
    ReadObjText(h, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const TMeshObject& o = *h.Mesh.MeshObjects[0];
    ASSERT_EQ(o.FaceGroups.Count(), 1);
    const auto& g = Group(h, 0);
    EXPECT_EQ(g.VertexIndices, (TIntegerList{0, 1, 2}));
    EXPECT_EQ(g.TexCoordIndices, (TIntegerList{0, 0, 0}));
    ASSERT_EQ(o.TexCoords.Count(), 1);
    EXPECT_EQ(o.TexCoords[0], (TAffineVector{0, 1, 0}));
    for (const int32_t n : g.NormalIndices) EXPECT_EQ(o.Normals[n], (TAffineVector{0, 0, 1}));
  }
  {
    // Negative numbers count back from the last element; a quad becomes a fan, and so does this
    // pentagon (a square with a corner on the line of its left side), whose ears give the same.
    THolder h;
    ReadObjText(h,
                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 0\nf -3 -2 -1\nf 1 2 3 4\n"
                "f 1 2 3 4 5\nvt 0.5\nf\n");
    const auto& g = Group(h, 0);
    EXPECT_EQ(g.VertexIndices,
              (TIntegerList{2, 3, 4, 0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(h.Mesh.MeshObjects[0]->TexCoords[0], (TAffineVector{0.5f, 0, 0}));
  }
  {
    // A group line and a material line: the group, then the group with the material; two such
    // blocks make two face groups. The empty group is dropped.
    THolder h;
    const TVectorFileSideData side = ReadObjText(
        h, "v 0 0 0\nv 1 0 0\nv 0 1 0\ng A\nusemtl M\nf 1 2 3\ng A\nusemtl M\nf 1 2 3\n");
    ASSERT_EQ(h.Mesh.MeshObjects[0]->FaceGroups.Count(), 2);
    EXPECT_EQ(Group(h, 0).MaterialName, "M");
    ASSERT_EQ(side.FaceGroupNames.size(), 2u);
    EXPECT_EQ(side.FaceGroupNames[0].FaceGroupName, "A-M");
    EXPECT_EQ(side.FaceGroupNames[1].FaceGroupIndex, 1);
    // Face groups without a material take "material1" in the model.
    EXPECT_EQ(side.DefaultMaterialName, "material1");
  }
  {
    // Strips alternate their winding; groups are ordered by material.
    THolder h;
    const TVectorFileSideData side =
        ReadObjText(h,
                    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nusemtl b\nf 1 2 3\nt 1 2\nq 3 4\n"
                    "usemtl a\nf 3 2 1\n");
    ASSERT_EQ(h.Mesh.MeshObjects[0]->FaceGroups.Count(), 3);
    EXPECT_EQ(Group(h, 0).VertexIndices, (TIntegerList{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(Group(h, 1).MaterialName, "a");
    EXPECT_EQ(Group(h, 2).MaterialName, "b");
    EXPECT_TRUE(side.SmoothGroups.Items.empty());
  }
}

// Each material line after faces starts a group named after the last one and the material, so
// the names would grow with the file; past 255 bytes a name is cut, never inside a UTF-8
// character, and ends in a number of its own. The group names of each read are all different.
TEST(ObjReader, ManyMaterialLinesKeepGroupNamesShort) {
  const int lines = 400;
  // Group names of 1 to 8 letters move the cut over every byte of the names' pattern.
  for (int shift = 1; shift <= 8; ++shift) {
    SCOPED_TRACE(shift);
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng " + std::string(shift, 'G') + "\n";
    for (int i = 0; i < lines; ++i)
      text += i % 2 ? "usemtl b\nf 1 2 3\n" : "usemtl \xC3\xA9t\xC3\xA9\nf 1 2 3\n";
    THolder h;
    const TVectorFileSideData side = ReadObjText(h, text);
    ASSERT_EQ(h.Mesh.MeshObjects[0]->FaceGroups.Count(), lines);
    ASSERT_EQ(side.FaceGroupNames.size(), static_cast<size_t>(lines));
    std::set<std::string> names;
    for (const TOBJFgNameInd& n : side.FaceGroupNames) {
      const std::string& name = n.FaceGroupName;
      EXPECT_LE(name.size(), 255u);
      EXPECT_EQ(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toStdString(),
                name);
      names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(lines));
    const std::string head = std::string(shift, 'G') + "-\xC3\xA9t\xC3\xA9";
    EXPECT_TRUE(names.contains(head + "-b-\xC3\xA9t\xC3\xA9"));
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return name.starts_with(head + "-b-") && name.ends_with("-1") && name.size() > 250;
    }));
  }
}

// A corner part is a whole 32-bit number with an optional sign; anything else (an empty part,
// stray characters, a number beyond 32 bits, 0) is a missing index, which is an error for the
// vertex and a computed normal or the first texture coordinate otherwise. Texture coordinates
// and normals the file does not have are clamped into its lists.
TEST(ObjReader, CornerPartsAreWholeNumbers) {
  const std::string head = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\nvn 0 1 0\n";
  const struct {
    const char* Face;
    TIntegerList Vertices, TexCoords, Normals;  // normals 2 and up are computed ones
    const char* Error;
    const char* Tail = "";  // lines behind the face line
  } cases[] = {
      {"f +1 02 -1", {0, 1, 2}, {0, 0, 0}, {2, 3, 4}, ""},
      {"f 1/1/1 2/2/2 3/-1/-2", {0, 1, 2}, {0, 1, 1}, {0, 1, 0}, ""},
      // A fourth part is ignored; an empty or malformed part, or one of "+-1", is missing.
      {"f 1/2/1/9 2//2 3/x/+-1", {0, 1, 2}, {1, 0, 0}, {0, 1, 2}, ""},
      {"f\t1/1 \t 2/2\t\t3/2  ", {0, 1, 2}, {0, 1, 1}, {2, 3, 4}, ""},
      {"f 1 2 3/1/1.5", {0, 1, 2}, {0, 0, 0}, {2, 3, 4}, ""},
      // A last corner at the first is left out: the quad is a triangle.
      {"f 1 2 3 1/1/1.5", {0, 1, 2}, {0, 0, 0}, {2, 3, 4}, ""},
      {"f 1 2 2147483648", {}, {}, {}, "Face corner '2147483648' refers to a missing vertex."},
      {"f 1 2 -2147483648", {}, {}, {}, "Face corner '-2147483648' refers to a missing vertex."},
      {"f 1 2 -0", {}, {}, {}, "Face corner '-0' refers to a missing vertex."},
      {"f 1 2 3\v", {}, {}, {}, "Face corner '3\\x0B' refers to a missing vertex."},
      // Texture coordinates beyond the list take the last one, before it the first; normals
      // beyond it the last one.
      {"f 1/3 2/-3 3/9", {0, 1, 2}, {1, 0, 1}, {2, 3, 4}, ""},
      {"f 1/1/3 2/1/-3 3/1/1", {0, 1, 2}, {0, 0, 0}, {1, 2, 0}, ""},
      // Vertices, texture coordinates and normals listed after the face.
      {"f 4/3/3 5/4/4 6/4/3",
       {3, 4, 5},
       {2, 3, 3},
       {2, 3, 2},
       "",
       "v 0 0 1\nv 1 0 1\nv 0 1 1\n"
       "vt 0.5 0.5\nvt 1 1\nvn 1 0 0\nvn 0 -1 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Face);
    THolder h;
    try {
      ReadObjText(h, head + c.Face + "\n" + c.Tail);
    } catch (const EGLOBJFileError& e) {
      EXPECT_EQ(e.Message(), c.Error);
      EXPECT_EQ(e.LineNumber, 8);
      continue;
    }
    ASSERT_STREQ(c.Error, "");
    const auto& g = Group(h, 0);
    EXPECT_EQ(g.VertexIndices, c.Vertices);
    EXPECT_EQ(g.TexCoordIndices, c.TexCoords);
    EXPECT_EQ(g.NormalIndices, c.Normals);
  }
}

// Coordinates take the value the general decimal reader gives, to the bit, whichever way the
// reader takes to it.
TEST(ObjReader, CoordinatesReadAsTheDecimalReaderDoes) {
  for (const char* text : {"0", "-0", "-0.0", "+.5", "5.", "0.1", "-12.345678", "16777216",
                           "16777217", "1677721.7", "0.0000000001", "0.00000000001", "123456789",
                           "000000001.5", "1e-50", "2.5E3", "7.0000001", "0.30000001192092896"}) {
    SCOPED_TRACE(text);
    float want = 0;
    ASSERT_TRUE(ReadLeadingFloat(text, want));
    THolder h;
    ReadObjText(h, std::string("v ") + text + " 0 0\nf 1 1 1\n");
    const float got = h.Mesh.MeshObjects[0]->Vertices[0][0];
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << got << " " << want;
  }
}

TEST(ObjReader, SmoothingLinesReachTheModel) {
  THolder h;
  const TVectorFileSideData side = ReadObjText(
      h,
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\ns 1\nf 1 2 3 4\ns off\nf 1 2 3\ns 3\nf 1 2 3\n"
      "s 37\nf 1 2 3\n");
  const TSmooth3DsMeshs& smoothing = side.SmoothGroups;
  ASSERT_EQ(smoothing.Items.size(), 1u);
  ASSERT_EQ(smoothing.Items[0].Items.size(), 1u);
  EXPECT_EQ(smoothing.Items[0].Items[0].Items, (std::vector<uint32_t>{1, 1, 0, 4, 5}));
  std::string log;
  ConvertMeshToFaceGroups(h.Mesh, true, false, true, log);
  TMeshAs model;
  TMorphCols cols;
  ActorMorphToModel(h.Mesh, model, smoothing, false, cols);
  ASSERT_EQ(model.size(), 1u);
  EXPECT_EQ(uint32_t{model[0].FaceG[0].FgTrig[3].SmoothGroups}, 4u);
  for (uint32_t bits : {0u, 1u, 4u, 0x80000000u, 5u, 0xFFFFFFFFu})
    EXPECT_EQ(ObjTextToSmoothBits(SmoothBitsToObjText(bits)), bits);
}

class ObjMtlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Folder = Dir.path().toStdString() + "/";
  }
  std::string Read(THolder& H, const std::string& Mtl, const std::string& Obj) {
    WriteText(Folder + "m.mtl", Mtl);
    ReadObjText(H, "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n" + Obj + "f 1 2 3\n",
                Folder + "x.obj");
    return Folder;
  }
  QTemporaryDir Dir;
  std::string Folder;
};

TEST_F(ObjMtlTest, MaterialsTakeTheirColoursShininessAndTexture) {
  THolder h;
  std::vector<std::string> asked;
  h.Library.OnTextureNeeded = [&](TGLMaterialLibrary&, std::string& name, QImage&) {
    asked.push_back(name);
  };
  Read(h,
       "newmtl A\nKd 0.5 0.5 0.5\nillum 2\nNs 0.500000\nmap_Kd ../../etc/Tex.PNG\n"
       "newmtl B\nKa 1\nKd 0.1,0.2 0.3\nKs 1 1 1\nd 0.5\nillum 2\nNs 500\n"
       "newmtl C\nNs 96.078431\nillum 0\n"
       "newmtl D\nNs 1\nnewmtl E\nNs 1.0\nnewmtl F\nNs 2.5x\nnewmtl G\nNs 1e999\n",
       "usemtl A\nf 1 2 3\nusemtl B\nf 1 2 3\nusemtl C\nusemtl D\nusemtl E\nusemtl F\n"
       "usemtl G\n");
  ASSERT_EQ(h.Library.Count(), 7);
  const TGLLibMaterial& a = *h.Library.LibMaterialByName("A");
  EXPECT_EQ(a.FrontProperties.Diffuse, (TVector{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(a.FrontProperties.Specular, (TVector{0, 0, 0, 0}));
  EXPECT_EQ(a.FrontProperties.Shininess(), 64);
  EXPECT_TRUE(a.Texture.Enabled());
  EXPECT_EQ(a.Texture.TextureMode, tmModulate);
  // A name climbing out of the model's folder is cut to its file name; its case is kept.
  EXPECT_EQ(asked, (std::vector<std::string>{"Tex.PNG"}));
  const TGLLibMaterial& b = *h.Library.LibMaterialByName("B");
  EXPECT_EQ(b.FrontProperties.Ambient, (TVector{1, 0, 0, 0}));
  EXPECT_EQ(b.FrontProperties.Diffuse, (TVector{0.1f, 0.2f, 0.3f, 0.5f}));
  EXPECT_EQ(b.BlendingMode, bmTransparency);
  EXPECT_EQ(b.FrontProperties.Shininess(), 128);
  const TGLLibMaterial& c = *h.Library.LibMaterialByName("C");
  EXPECT_EQ(c.FrontProperties.Shininess(), 96);
  EXPECT_TRUE(c.MaterialOptions & moNoLighting);
  EXPECT_EQ(c.FrontProperties.Diffuse, (TVector{0.8f, 0.8f, 0.8f, 1}));
  // A value from 0 to 1 is a fraction of the highest shininess however it is written; a text
  // that is no number gives 1.
  for (const auto& [name, shininess] :
       {std::pair{"D", 128}, std::pair{"E", 128}, std::pair{"F", 1}, std::pair{"G", 128}})
    EXPECT_EQ(h.Library.LibMaterialByName(name)->FrontProperties.Shininess(), shininess) << name;
}

// A material file's number no float holds counts as no number, and the open says so once per
// material, naming the file, the material and the keys.
TEST_F(ObjMtlTest, NumbersBeyondTheFloatRangeAreReported) {
  THolder h;
  WriteText(Folder + "m.mtl",
            "newmtl A\nKa 0.5 0.5 0.5\nKd 0.25 1e39 0.5\nd -1e40\nillum 2\nKs 1e999 0 0\n"
            "Ns 1e50\nnewmtl B\nKd 0.25 0.5 0.75\nNs -1e50\n");
  const TVectorFileSideData side = ReadObjText(
      h, "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl A\nf 1 2 3\nusemtl B\nf 1 2 3\n",
      Folder + "x.obj");
  const TGLLibMaterial& a = *h.Library.LibMaterialByName("A");
  EXPECT_EQ(a.FrontProperties.Ambient, (TVector{0.5f, 0.5f, 0.5f, 0}));
  EXPECT_EQ(a.FrontProperties.Diffuse, (TVector{0.25f, 0, 0.5f, 1}));
  EXPECT_EQ(a.FrontProperties.Specular, (TVector{0, 0, 0, 0}));
  EXPECT_EQ(a.BlendingMode, bmOpaque);
  // Shininess is bounded by its range anyway: an exponent beyond any float lies beyond it.
  EXPECT_EQ(a.FrontProperties.Shininess(), 128);
  const TGLLibMaterial& b = *h.Library.LibMaterialByName("B");
  EXPECT_EQ(b.FrontProperties.Diffuse, (TVector{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(b.FrontProperties.Shininess(), 0);
  EXPECT_EQ(side.Messages, (std::vector<std::string>{
                               "The material file 'm.mtl' gives the material 'A' numbers (Kd, d, "
                               "Ks) beyond the range of a 32-bit float; they were read as no "
                               "numbers."}));
}

TEST_F(ObjMtlTest, AMaterialAlreadyInTheLibraryIsNotReadAgain) {
  THolder h;
  h.Library.Add("A")->FrontProperties.Diffuse = {1, 0, 0, 1};
  Read(h, "newmtl A\nKd 0 1 0\n", "usemtl A\n");
  ASSERT_EQ(h.Library.Count(), 1);
  EXPECT_EQ(h.Library.Items(0).FrontProperties.Diffuse, (TVector{1, 0, 0, 1}));
}

TEST(ObjWriter, WritesEveryMeshObjectWithOffsetNumbers) {
  TGLFreeForm mesh;
  for (int i = 0; i < 2; ++i) {
    TMeshObject* o = mesh.MeshObjects.Add<TMeshObject>();
    o->Mode = momFaceGroups;
    for (int k = 0; k < 3; ++k) o->Vertices.Add(0.1f * k, 1, 2);
    o->TexCoords.Add(0.5f, 0.25f, 0);
    auto* g = o->FaceGroups.Add<TFGVertexNormalTexIndexList>();
    g->Add(0, 0, 0);
    g->Add(1, 0, 0);
    g->Add(2, 0, 0);
  }
  TGLOBJVectorFile file(&mesh);
  TBinaryWriter w;
  file.SaveToStream(w);
  const std::string text(w.Data().begin(), w.Data().end());
  EXPECT_NE(text.find("v 0.100000001490116 1 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("vt 0.5 0.25\r\n"), std::string::npos);
  // Texture numbers are the group's own indices, offset by the earlier objects' coordinates.
  EXPECT_NE(text.find("g Mesh1-Group1\r\n# 1 Faces\r\nf 1/1 2/1 3/1\r\n"), std::string::npos);
  EXPECT_NE(text.find("g Mesh2-Group1\r\n# 1 Faces\r\nf 4/2 5/2 6/2\r\n"), std::string::npos);
}

}  // namespace
