/*
 * Tests the reading of VRML 1.0 text, from tokens and the node tree to the finished mesh. Most
 * tests build a small text, often with Shape, run it through LoadWrl into a fresh holder and then
 * look at the mesh objects, face groups and welded vertices. Tables of cases share one loop, with
 * the case's title in the trace. The last tests feed in bad and cut texts, where EVRMLError is the
 * accepted way to refuse.
 */
#include "formats/vrml_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "format_test_support.h"
#include "formats/vrml_parser.h"

using formattest::THolder;

namespace {

// Reads from memory and lets the reader's errors through, which the tests of bad input depend on.
void LoadWrl(THolder& h, const std::string& text) {
  TGLVRMLVectorFile file(&h.Mesh);
  file.ResourceName = "model.wrl";
  TBinaryReader r(text);
  file.LoadFromStream(r);
}

// Rotations and normals come out of float arithmetic, so each component may be off by 1e-5.
void ExpectVec(const TAffineVector& got, TAffineVector want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

// A face set over points, inside a Separator.
std::string Shape(const std::string& points, const std::string& indices,
                  const std::string& before = "") {
  return "#VRML V1.0 ascii\nSeparator {\n" + before + "Coordinate3 { point [ " + points +
         " ] }\nIndexedFaceSet { coordIndex [ " + indices + " ] }\n}\n";
}

const std::string kHinge = "0 0 0, 1 0 0, 1 1 0, 0 0 1";
// Triangles (0, 1, 2) in z = 0 and (1, 0, 3) in y = 0: a right angle at the edge 0-1.
const std::string kHingeFaces = "0, 1, 2, -1, 1, 0, 3, -1";

}  // namespace

TEST(VrmlParser, TokensAndTree) {
  EXPECT_EQ(CreateVRMLTokenList("point[0 0 0,1 0 0]"),
            (std::vector<std::string>{"point", "[", "0", "0", "0", "1", "0", "0", "]"}));
  // Repeated commas give no empty tokens, and a quote inside a comment opens no string. Within a
  // string a doubled quote stands for one, and the outer quotes are dropped.
  EXPECT_EQ(CreateVRMLTokenList("a,, b # note \"x\nc{ \"q \"\"u\" ,\n"),
            (std::vector<std::string>{"a", "b", "c", "{", "q \"u"}));

  TVRMLParser p;
  p.Parse(
      "#VRML V1.0 ascii\n"
      "DEF Red MATERIAL { diffuseColor 1 0 0 }\n"
      "Transform { } USE Red\n"
      "normal { vector [ 1 2 3 ] }\n"
      "Separator { Normal { vector [ 1 2 3 ] } Unknown { x [ 1 } ] y { } } }\n"
      "] }\n");
  TVRMLNode& root = p.RootNode();
  // The four are the MATERIAL, the Transform, the USE and the Separator. The header counts as a
  // comment, and the loose brackets at the end add no node.
  ASSERT_EQ(root.Count(), 4);
  const auto& m = dynamic_cast<const TVRMLMaterial&>(root[0]);
  // DEF and USE names come out in lower case, so Red and red mean the same material.
  EXPECT_EQ(m.DefName, "red");
  EXPECT_TRUE(m.HasDiffuse);
  // The flags tell a field the file gave from one left at its default.
  EXPECT_FALSE(m.HasAmbient || m.HasSpecular || m.HasEmissive || m.HasTransparency ||
               m.HasShininess);
  EXPECT_EQ(m.DiffuseColor, (std::array<float, 3>{1, 0, 0}));
  const auto& t = dynamic_cast<const TVRMLTransform&>(root[1]);
  // An empty Transform has to change nothing, so the scale factors start at 1, while an angle of 0
  // turns nothing about whatever axis.
  EXPECT_EQ(t.Rotation, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(t.ScaleFactor, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(dynamic_cast<const TVRMLUse&>(root[2]).Value, "red");
  // A Normal node at the top level is skipped; inside a Separator it is read, and unknown
  // nodes are skipped by their brackets.
  ASSERT_EQ(root[3].Count(), 1);
  EXPECT_EQ(root[3][0].Name, "Normal");
  EXPECT_EQ(dynamic_cast<const TVRMLSingleArray&>(root[3][0][0]).Values,
            (std::vector<float>{1, 2, 3}));

  TVRMLParser empty;
  // A text without nodes still gives a root, only without children.
  empty.Parse("# only a comment\n");
  EXPECT_EQ(empty.RootNode().Count(), 0);
}

TEST(VrmlFile, MaterialsByNameShininessAndTransparency) {
  THolder h;
  // Number 1 is taken beforehand, so the two unnamed materials get 0 and 2. The material with a
  // DEF name uses up no number.
  h.Library.Add("UntitledMaterial1");
  // The shape goes inside another Separator here, so substr(17) cuts off its header line.
  LoadWrl(h,
          "Material { }\n"
          "Separator { Material { shininess 0.5 transparency 0.25 } }\n"
          "Separator { DEF Red Material { diffuseColor 1 0 0 shininess 3 } }\n"
          "Separator { USE red " +
              Shape(kHinge, kHingeFaces).substr(17) + " }\n");
  // Names: "UntitledMaterial" counting from 0, passing over names the library holds.
  const TGLLibMaterial* plain = h.Library.LibMaterialByName("UntitledMaterial0");
  const TGLLibMaterial* glass = h.Library.LibMaterialByName("UntitledMaterial2");
  const TGLLibMaterial* red = h.Library.LibMaterialByName("red");
  ASSERT_TRUE(plain && glass && red);
  // The file's shininess is scaled by 128, so 0.5 becomes 64. A material that gives none gets 16.
  EXPECT_EQ(plain->FrontProperties.Shininess(), 16);
  EXPECT_EQ(glass->FrontProperties.Shininess(), 64);
  // Transparency is the opposite of alpha: 0.25 becomes 1 - 0.25 = 0.75 in all four colours, and
  // blending is switched on.
  EXPECT_EQ(glass->BlendingMode, bmTransparency);
  for (const TVector& c : {glass->FrontProperties.Diffuse, glass->FrontProperties.Ambient,
                           glass->FrontProperties.Specular, glass->FrontProperties.Emission})
    EXPECT_FLOAT_EQ(c[3], 0.75f);
  // Shininess beyond 1 stays at the lighting's 128.
  EXPECT_EQ(red->FrontProperties.Shininess(), 128);
  EXPECT_EQ(red->FrontProperties.Diffuse, (TVector{1, 0, 0, 1}));
  // USE makes the DEF material current again.
  ASSERT_EQ(h.Mesh.MeshObjects.Count(), 1);
  // Red was defined in a Separator that had closed by then, so a DEF name must outlive the
  // Separator it stands in.
  EXPECT_EQ(h.Mesh.MeshObjects[0]->FaceGroups[0]->MaterialName, "red");

  // Without a material library: no materials, groups without one.
  TGLFreeForm bare;
  TGLVRMLVectorFile file(&bare);
  const std::string text = Shape(kHinge, kHingeFaces, "Material { }\n");
  TBinaryReader r(text);
  file.LoadFromStream(r);
  EXPECT_EQ(bare.MeshObjects[0]->FaceGroups[0]->MaterialName, "");
}

TEST(VrmlFile, PolygonsAreSplitAndWelded) {
  struct TCase {
    const char* Title;
    std::string Points, Indices;
    TIntegerList Triangles;  // in the mesh's welded numbering
    int32_t Vertices;
  };
  // Welded numbers follow the order in which corners are first met. The hexagon's first triangle
  // has the file's corners 1, 2, 3, which become 0, 1, 2; the second has 0, 1, 3, so corner 0
  // becomes 3 and the triangle reads 3, 0, 2.
  const std::vector<TCase> cases = {
      {"square: a fan, four welded vertices",
       "0 0 0, 1 0 0, 1 1 0, 0 1 0",
       "0, 1, 2, 3, -1",
       {0, 1, 2, 0, 2, 3},
       4},
      {"one- and two-index polygons give nothing", "0 0 0, 1 0 0, 1 1 0", "0, -1, 0, 1, -1", {}, 0},
      {"a last polygon without -1 is closed", "0 0 0, 1 0 0, 1 1 0", "0 1 2", {0, 1, 2}, 3},
      // Corners 2 and 4 tie on the first round; the earlier wins.
      {"hexagon in z = 1",
       "0 0 1, 2 0 1, 2 1 1, 1 1 1, 1 2 1, 0 2 1",
       "0 1 2 3 4 5 -1",
       {0, 1, 2, 3, 0, 2, 4, 3, 2, 2, 5, 4},
       6},
      {"the same hexagon in z = 0, through the origin",
       "0 0 0, 2 0 0, 2 1 0, 1 1 0, 1 2 0, 0 2 0",
       "0 1 2 3 4 5 -1",
       {0, 1, 2, 3, 0, 2, 4, 3, 2, 2, 5, 4},
       6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    THolder h;
    LoadWrl(h, Shape(c.Points, c.Indices));
    ASSERT_EQ(h.Mesh.MeshObjects.Count(), 1);
    const TMeshObject& m = *h.Mesh.MeshObjects[0];
    ASSERT_EQ(m.FaceGroups.Count(), 1);
    // A cast to a reference throws when the group is of another class, which fails the test, so no
    // null check is needed.
    const auto& g = dynamic_cast<const TFGVertexIndexList&>(*m.FaceGroups[0]);
    EXPECT_EQ(g.VertexIndices, c.Triangles);
    // Where no triangle comes out the vertices are not looked at, but the mesh object and its
    // empty group must still be there.
    if (c.Vertices > 0) {
      EXPECT_EQ(m.Vertices.Count(), c.Vertices);
      EXPECT_EQ(m.Normals.Count(), c.Vertices);
      // All these shapes run counter-clockwise seen from +z, so each computed normal is (0, 0, 1).
      for (const TAffineVector& n : m.Normals) ExpectVec(n, {0, 0, 1});
    }
  }
  // The hexagon's triangles by their original corners.
  TAffineVectorList hexagon;
  for (TAffineVector v :
       std::vector<TAffineVector>{{0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}, {1, 2, 1}, {0, 2, 1}})
    hexagon.Add(v);
  TIntegerList out;
  const std::vector<int32_t> poly = {0, 1, 2, 3, 4, 5};
  TessellatePolygon(hexagon, poly, out);
  // Every triangle has corner 3, the concave one at (1, 1), and all keep the polygon's
  // counter-clockwise direction.
  EXPECT_EQ(out, (TIntegerList{1, 2, 3, 0, 1, 3, 5, 0, 3, 3, 4, 5}));
  // Corners on one line leave no ear.
  TAffineVectorList line;
  for (int i = 0; i < 5; ++i) line.Add(float(i), 0, 0);
  const std::vector<int32_t> flat = {0, 1, 2, 3, 4};
  // Five points in a row enclose no area. The list still holds the hexagon's triangles at this
  // point; only the error is checked.
  EXPECT_THROW(TessellatePolygon(line, flat, out), EVRMLError);
}

// A star of eight corners, concave at every other one, opens with its six triangles inside it,
// whichever way its corners run.
TEST(VrmlFile, ConcaveStarOpensWithItsSixTriangles) {
  // 0.212132 is 0.3 / sqrt(2), so the inner corners lie 0.3 from the middle. The line between two
  // neighbouring tips passes at 0.707, which makes the inner corners concave.
  const std::vector<TAffineVector> star = {
      {1, 0, 0},  {0.212132f, 0.212132f, 0},   {0, 1, 0},  {-0.212132f, 0.212132f, 0},
      {-1, 0, 0}, {-0.212132f, -0.212132f, 0}, {0, -1, 0}, {0.212132f, -0.212132f, 0}};
  std::string points;
  for (const TAffineVector& v : star)
    points += std::to_string(v[0]) + " " + std::to_string(v[1]) + " 0, ";
  // Clockwise corners turn the polygon's normal to -z, so concave corners have to be told by the
  // polygon's own direction, not by a fixed one.
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
    THolder h;
    ASSERT_NO_THROW(
        LoadWrl(h, Shape(points, reversed ? "7 6 5 4 3 2 1 0 -1" : "0 1 2 3 4 5 6 7 -1")));
    ASSERT_EQ(h.Mesh.MeshObjects.Count(), 1);
    const TMeshObject& m = *h.Mesh.MeshObjects[0];
    const auto& g = dynamic_cast<const TFGVertexIndexList&>(*m.FaceGroups[0]);
    // A polygon of n corners splits into n - 2 triangles: 8 corners give 6, with 18 indexes.
    EXPECT_EQ(g.VertexIndices.Count(), 18);
    formattest::ExpectTrianglesSplitThePolygon(
        m.Vertices, g.VertexIndices,
        reversed ? std::vector<TAffineVector>(star.rbegin(), star.rend()) : star);
  }
}

TEST(VrmlFile, CreaseAngleDecidesSharedNormals) {
  // These are the normals of the hinge's two triangles, and their sum brought to length 1.
  const TAffineVector up{0, 0, 1}, side{0, 1, 0};
  const TAffineVector mean{0, std::sqrt(0.5f), std::sqrt(0.5f)};
  struct TCase {
    const char* Title;
    std::string Before;
    TAffineVector Corner0;  // the shared corner's normal in triangle 0
  };
  // The two faces are 90 degrees apart, about 1.57 radians. That is more than 0.5, so each keeps
  // its own normal, and less than 2, so the corners on the shared edge get the mean.
  const std::vector<TCase> cases = {
      {"start angle 0.5: face normals", "", up},
      {"angle 2: averaged", "ShapeHints { creaseAngle 2 }\n", mean},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    THolder h;
    LoadWrl(h, Shape(kHinge, kHingeFaces, c.Before));
    const TMeshObject& m = *h.Mesh.MeshObjects[0];
    const auto& g = dynamic_cast<const TFGVertexIndexList&>(*m.FaceGroups[0]);
    // Index 0 is a corner on the shared edge. Indexes 2 and 5 are points 2 and 3, which one
    // triangle each uses, so they keep the face normal at either angle.
    ExpectVec(m.Normals[g.VertexIndices[0]], c.Corner0);
    ExpectVec(m.Normals[g.VertexIndices[2]], up);
    ExpectVec(m.Normals[g.VertexIndices[5]], side);
  }
  // A triangle without area keeps a zero normal and leaves its neighbours' alone.
  THolder h;
  // Point 4 lies in line with points 0 and 1, so the second triangle has no direction to
  // normalise. The angle of 2 would allow sharing, so only the missing area keeps the two apart.
  LoadWrl(h, Shape(kHinge + ", 2 0 0", "0 1 2 -1 0 1 4 -1", "ShapeHints { creaseAngle 2 }\n"));
  const TMeshObject& m = *h.Mesh.MeshObjects[0];
  const auto& g = dynamic_cast<const TFGVertexIndexList&>(*m.FaceGroups[0]);
  ExpectVec(m.Normals[g.VertexIndices[0]], up);
  // This is point 0 again, as in the check above: its two normals differ, so it must stay two
  // vertices.
  ExpectVec(m.Normals[g.VertexIndices[3]], {0, 0, 0});
}

TEST(VrmlFile, TransformsCarryPointsAndNormals) {
  const std::string pi2 = "1.5707963";
  struct TCase {
    const char* Title;
    std::string Nodes;
    TAffineVector Want;  // where the point (1, 0, 0) goes
  };
  // Scaling comes before moving, and the center is the fixed point: scaling by 3 about x = 2 takes
  // 1 to 2 + 3 * (1 - 2) = -1. With two nodes the later acts first: (1, 0, 0) turns to (0, 1, 0)
  // and then moves to (5, 1, 0). The other way round it would end at (0, 6, 0).
  const std::vector<TCase> cases = {
      {"translation", "Transform { translation 1 2 3 }", {2, 2, 3}},
      {"a center alone moves nothing", "Transform { center 1 2 3 }", {1, 0, 0}},
      {"rotation about z", "Transform { rotation 0 0 1 " + pi2 + " }", {0, 1, 0}},
      {"rotation by 0 turns nothing", "Transform { rotation 0 0 1 0 }", {1, 0, 0}},
      {"rotation about the center",
       "Transform { rotation 0 0 1 3.14159265 center 2 0 0 }",
       {3, 0, 0}},
      {"scale factor, then translation",
       "Transform { scaleFactor 2 3 4 translation 0 1 0 }",
       {2, 1, 0}},
      {"scale about the center", "Transform { scaleFactor 3 1 1 center 2 0 0 }", {-1, 0, 0}},
      {"later transforms act first",
       "Transform { translation 5 0 0 } Transform { rotation 0 0 1 " + pi2 + " }",
       {5, 1, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    THolder h;
    LoadWrl(h, "Separator { " + c.Nodes + " Coordinate3 { point [ 1 0 0 ] } }");
    // Points without a face set still make a mesh object, so the moved point can be read straight
    // from it.
    ASSERT_EQ(h.Mesh.MeshObjects.Count(), 1);
    ExpectVec(h.Mesh.MeshObjects[0]->Vertices[0], c.Want);
  }
  // A Transform listed after the Coordinate3 node still applies; nothing outlasts its Separator.
  THolder h;
  LoadWrl(h,
          "Separator { Coordinate3 { point [ 1 0 0 ] } Transform { translation 0 0 7 } }\n"
          "Separator { Coordinate3 { point [ 1 0 0 ] } Normal { vector [ 0 1 0 ] } }");
  ASSERT_EQ(h.Mesh.MeshObjects.Count(), 2);
  ExpectVec(h.Mesh.MeshObjects[0]->Vertices[0], {1, 0, 7});
  ExpectVec(h.Mesh.MeshObjects[1]->Vertices[0], {1, 0, 0});
  EXPECT_EQ(h.Mesh.MeshObjects[1]->Normals.Count(), 1);
}

TEST(VrmlFile, FileNormalsAndTextureCoordinatesFollowTheirIndexLists) {
  THolder h;
  LoadWrl(h,
          "IndexedFaceSet { coordIndex [ 0 1 2 -1 ] }\n"
          "Separator { Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
          "Normal { vector [ 0 0 1, 0 0 -1 ] }\n"
          "TextureCoordinate2 { point [ 0 0, 1 1 ] }\n"
          "IndexedFaceSet { coordIndex [ 0 1 2 3 -1 ] normalIndex [ 1 1 1 1 -1 ]\n"
          "  textureCoordIndex [ 0 1 0 1 -1 ] } }");
  // A face set before any Coordinate3 node adds nothing.
  ASSERT_EQ(h.Mesh.MeshObjects.Count(), 1);
  const TMeshObject& m = *h.Mesh.MeshObjects[0];
  const auto& g = dynamic_cast<const TFGVertexIndexList&>(*m.FaceGroups[0]);
  ASSERT_EQ(g.VertexIndices.Count(), 6);
  // The square itself faces +z, but its normalIndex picks normal 1 for every corner: normals from
  // the file win over computed ones.
  for (int32_t k = 0; k < 6; ++k) ExpectVec(m.Normals[g.VertexIndices[k]], {0, 0, -1});
  // Corner 2 has texture index 0. Taking the coordinate index in its place would ask for a third
  // texture point, and the file has two.
  ExpectVec(m.TexCoords[g.VertexIndices[1]], {1, 1, 0});
  ExpectVec(m.TexCoords[g.VertexIndices[2]], {0, 0, 0});
}

TEST(VrmlFile, BadIndexesAreRefusedNamingTheNode) {
  const std::string square = "0 0 0, 1 0 0, 1 1 0, 0 1 0";
  struct TCase {
    const char* Title;
    std::string Text;
    const char* Names;
  };
  // The Separators are never closed. That alone is no error, since the end of the text closes open
  // nodes, so the refusal has to come from the depth.
  std::string nested;
  for (int i = 0; i < 1100; ++i) nested += "Separator { ";
  const std::vector<TCase> cases = {
      {"not a whole number", Shape(square, "0 1 2.5 -1"), "'2.5'"},
      {"coordinate beyond the points", Shape(square, "0 1 4 -1"), "coordinate index 4"},
      {"negative coordinate", Shape(square, "0 -2 1 -1"), "coordinate index -2"},
      {"normal beyond the normals",
       "Separator { Coordinate3 { point [ " + square +
           " ] } Normal { vector [ 0 0 1 ] } IndexedFaceSet { coordIndex [ 0 1 2 -1 ] } }",
       "normal index 1"},
      {"short normal index list",
       "Separator { Coordinate3 { point [ " + square +
           " ] } Normal { vector [ 0 0 1 ] } IndexedFaceSet { coordIndex [ 0 1 2 -1 ] "
           "normalIndex [ 0 0 -1 ] } }",
       "normalIndex"},
      {"texture coordinate beyond the list",
       "Separator { Coordinate3 { point [ " + square +
           " ] } TextureCoordinate2 { point [ 0 0 ] } IndexedFaceSet { coordIndex [ 0 1 2 -1 ] "
           "textureCoordIndex [ 0 0 3 -1 ] } }",
       "texture coordinate index 3"},
      {"nodes nested too deep", nested, "nested"},
      // A number no float holds, named with its line (comments do not count it out).
      {"point beyond the float range", Shape("0 0 0, 1e39 0 0, 0 1 0", "0 1 2 -1"),
       "'1e39' is beyond the range of a 32-bit float. (line 3)"},
      {"material beyond the float range",
       Shape(square, "0 1 2 -1", "# comment\nMaterial {\n diffuseColor 1 -2e40 0 }\n"),
       "'-2e40' is beyond the range of a 32-bit float. (line 5)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    THolder h;
    try {
      LoadWrl(h, c.Text);
      // Reaching this line means the bad text was accepted. An exception of another type is not
      // caught below and fails the test by itself.
      ADD_FAILURE() << "read";
    } catch (const EVRMLError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Names), std::string::npos) << e.what();
    }
  }
}

TEST(VrmlFile, CutFilesNeverReadOutsideTheirLists) {
  // A cut text may still be a whole file (the end of the text ends every open node); what is
  // read must hold together.
  const std::string text =
      Shape("0 0 0, 2 0 0, 2 1 0, 1 1 0, 1 2 0, 0 2 0", "0 1 2 3 4 5 -1 0 1 2 -1",
            "DEF M Material { diffuseColor 1 0 0 } Transform { rotation 0 0 1 1 } "
            "ShapeHints { creaseAngle 1 }\n");
  int refused = 0;
  for (size_t n = 0; n <= text.size(); ++n) {
    SCOPED_TRACE(n);
    // A new holder for each length, so nothing of an earlier, perhaps half-done, read is left in
    // the mesh.
    THolder h;
    try {
      LoadWrl(h, text.substr(0, n));
    } catch (const EVRMLError&) {
      ++refused;
      continue;
    }
    for (int32_t i = 0; i < h.Mesh.MeshObjects.Count(); ++i) {
      const TMeshObject& m = *h.Mesh.MeshObjects[i];
      for (int32_t v : m.ExtractTriangleIndices()) ASSERT_TRUE(v >= 0 && v < m.Vertices.Count());
    }
  }
  // If no cut were refused, the loop would have tested nothing but good files.
  EXPECT_GT(refused, 0);
}
