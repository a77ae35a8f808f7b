// Polygons of model files split into triangles: every shape must come out as n - 2 triangles
// that turn the polygon's way, lie inside it and cover exactly its area, in whichever sense its
// corners run and on whichever plane it lies.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/mesh_objects.h"
#include "format_test_support.h"
#include "formats/lwo_file.h"
#include "formats/obj_file.h"
#include "formats/vrml_file.h"
#include "formats2_test_files.h"
#include "polygon_outlines.h"

namespace {

using namespace polygonoutlines;

TOutline Reversed(TOutline p) {
  return {p.rbegin(), p.rend()};
}

double Cross2(const TPoint& a, const TPoint& b, const TPoint& c) {
  return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

bool Inside(const TOutline& poly, TPoint q) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const TPoint &a = poly[i], &b = poly[j];
    if ((a.Y > q.Y) != (b.Y > q.Y) && q.X < (b.X - a.X) * (q.Y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
  }
  return in;
}

// A plane of the model: the outline's X and Y along two of its directions, from its origin.
struct TPlane {
  const char* Title;
  std::array<double, 3> Origin, U, V;
};

using TVec = std::array<double, 3>;
TVec Sub(const TVec& a, const TVec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
TVec Cross(const TVec& a, const TVec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const TVec& a, const TVec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST(EarClipping, EveryShapeGivesItsAreaInsideInNMinusTwoTriangles) {
  struct TShape {
    std::string Title;
    TOutline Outline;
  };
  std::vector<TShape> shapes = {
      {"triangle of five corners, three on its base", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1.5, 2}}},
      {"square with corners halfway along its sides",
       {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
      {"L of six corners", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
      {"U with corners in line on its inner sides",
       {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {1, 3}, {0, 3}}},
      {"convex of 5", Regular(5, 1)},
      {"convex of 64", Regular(64, 10)},
      {"star of 8 corners", Star(4, 0.3)},
      {"sharp star of 8 corners", Star(4, 0.05)},
      {"star of 40 corners", Star(20, 0.2)},
      {"star of 1022 corners", Star(511, 0.9)},
      {"comb of 12 teeth", Comb(12)},
      {"spiral of two turns", Spiral(60, 2)},
  };
  const size_t forward = shapes.size();
  for (size_t s = 0; s < forward; ++s)
    shapes.push_back({shapes[s].Title + ", clockwise", Reversed(shapes[s].Outline)});

  const double c = std::cos(0.7), si = std::sin(0.7);
  const std::vector<TPlane> planes = {
      {"z = 0", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"x = 5, seen from behind", {5, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {"tilted, off the origin", {3, -2, 7}, {c, si, 0}, {-si * 0.6, c * 0.6, 0.8}},
      {"tilted, through the origin", {0, 0, 0}, {0.6, 0, -0.8}, {0.48, 0.6, 0.36}},
  };
  for (const TPlane& plane : planes) {
    for (const TShape& shape : shapes) {
      SCOPED_TRACE(shape.Title + " in the plane " + plane.Title);
      const TOutline& outline = shape.Outline;
      const auto n = static_cast<int32_t>(outline.size());
      TAffineVectorList positions;
      std::vector<int32_t> polygon;
      for (const TPoint& p : outline) {
        TAffineVector v;
        for (size_t i = 0; i < 3; ++i)
          v[i] = static_cast<float>(plane.Origin[i] + p.X * plane.U[i] + p.Y * plane.V[i]);
        polygon.push_back(positions.Add(v));
      }
      TIntegerList corners;
      ASSERT_NO_THROW(corners = TessellatePolygonCorners(positions, polygon));
      ASSERT_EQ(corners.Count(), 3 * (n - 2));

      const auto at = [&](int32_t k) {
        const TAffineVector& v = positions[polygon[static_cast<size_t>(k)]];
        return TVec{v[0], v[1], v[2]};
      };
      TVec normal{0, 0, 0};
      for (int32_t k = 0; k < n; ++k) {
        const TVec e = Cross(at(k), at((k + 1) % n));
        for (size_t i = 0; i < 3; ++i) normal[i] += e[i];
      }
      const double area = std::sqrt(Dot(normal, normal)) / 2;
      for (double& v : normal) v /= 2 * area;
      double covered = 0;
      for (int32_t t = 0; t < corners.Count(); t += 3) {
        const int32_t a = corners[t], b = corners[t + 1], d = corners[t + 2];
        ASSERT_TRUE(a >= 0 && a < n && b >= 0 && b < n && d >= 0 && d < n);
        const double signedArea = Dot(Cross(Sub(at(b), at(a)), Sub(at(d), at(a))), normal) / 2;
        EXPECT_GE(signedArea, -1e-6 * area) << "triangle " << t / 3 << " turns against the polygon";
        covered += std::fabs(signedArea);
        const TPoint &pa = outline[static_cast<size_t>(a)], &pb = outline[static_cast<size_t>(b)],
                     &pd = outline[static_cast<size_t>(d)];
        if (std::fabs(Cross2(pa, pb, pd)) > 1e-9 * area) {
          EXPECT_TRUE(Inside(outline, {(pa.X + pb.X + pd.X) / 3, (pa.Y + pb.Y + pd.Y) / 3}))
              << "triangle " << t / 3 << " lies outside";
        }
      }
      EXPECT_NEAR(covered, area, 1e-5 * area);
    }
  }
}

// A polygon folded onto a line has nothing to split; one of too many corners is refused before
// any work.
TEST(EarClipping, PolygonsWithoutAreaOrOfTooManyCornersAreRefused) {
  TAffineVectorList line;
  for (int i = 0; i < 5; ++i) line.Add(float(i), 0, 0);
  const std::vector<int32_t> flat = {0, 1, 2, 3, 4};
  EXPECT_THROW(TessellatePolygonCorners(line, flat), EVRMLError);
  TAffineVectorList huge;
  huge.Add(0, 0, 0);
  const std::vector<int32_t> many(kMaxTessellatedCorners + 1, 0);
  EXPECT_THROW(TessellatePolygonCorners(huge, many), EVRMLError);
}

// The shortest text that reads back as the same float.
std::string Num(float v) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, v).ptr};
}

// Exported meshes repeat corners (edges of no length), at the same point or at another point in
// the same place, the last corner also at the first. Every reader leaves them out before it
// splits a polygon of more than three corners: the corners left give their n - 2 triangles,
// inside the polygon and turning its way, each corner keeping its own texture coordinate, and
// no warning. A triangle stands as the file gives it.
TEST(EarClipping, RepeatedCornersAreLeftOutByEveryReader) {
  using TPoints = std::vector<std::array<float, 2>>;
  TPoints star;
  for (const TPoint& p : Star(4, 0.3)) star.push_back({float(p.X), float(p.Y)});
  // Points 8 and 9 in the places of 2 and 5.
  TPoints starTwice = star;
  starTwice.push_back(star[2]);
  starTwice.push_back(star[5]);
  const TPoints ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  struct TCase {
    const char* Title;
    TPoints Points;
    std::vector<int32_t> Polygon;  // points
    std::vector<int32_t> Kept;     // corners: positions into Polygon
  };
  const std::vector<TCase> cases = {
      {"square, two corners repeated by other points",
       {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}},
       {0, 1, 2, 3, 4, 5},
       {0, 1, 3, 4}},
      {"star of eight, two corners repeated by other points",
       starTwice,
       {0, 1, 2, 8, 3, 4, 5, 9, 6, 7},
       {0, 1, 2, 4, 5, 6, 8, 9}},
      {"star of eight, clockwise, a point twice in a row and the last at the first",
       star,
       {0, 7, 6, 6, 5, 4, 3, 2, 1, 0},
       {0, 1, 2, 4, 5, 6, 7, 8}},
      {"L, its concave corner three times", ell, {0, 1, 2, 3, 3, 3, 4, 5}, {0, 1, 2, 3, 6, 7}},
      {"L, the first point repeated at the end by another point",
       {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}},
       {0, 1, 2, 3, 4, 5, 6},
       {0, 1, 2, 3, 4, 5}},
      {"quad with a repeated corner: a triangle",
       {{0, 0}, {1, 0}, {1, 0}, {0, 1}},
       {0, 1, 2, 3},
       {0, 1, 3}},
      {"quad whose last corner is its first: a triangle",
       {{0, 0}, {1, 0}, {0, 1}},
       {0, 1, 2, 0},
       {0, 1, 2}},
      {"five corners in two places: nothing", {{0, 0}, {1, 0}}, {0, 0, 1, 1, 0}, {0, 2}},
      {"triangle with a repeated corner: as the file gives it",
       {{0, 0}, {1, 0}},
       {0, 1, 1},
       {0, 1, 2}},
  };
  for (const TCase& c : cases) {
    const auto n = static_cast<int32_t>(c.Polygon.size());
    const auto kept = static_cast<int32_t>(c.Kept.size());
    const int32_t triangles = n == 3 ? 1 : std::max(kept - 2, 0);
    TAffineVectorList points;
    for (const auto& p : c.Points) points.Add(p[0], p[1], 0);
    // The triangles a reader gave, three corners each as positions into the polygon, and the
    // warnings it gave.
    const auto check = [&](const char* format, const std::vector<int32_t>& corners,
                           const std::vector<std::string>& messages) {
      SCOPED_TRACE(std::string(c.Title) + ", " + format);
      EXPECT_TRUE(messages.empty()) << messages.front();
      ASSERT_EQ(static_cast<int32_t>(corners.size()), 3 * triangles);
      TIntegerList used;
      for (const int32_t k : corners) {
        ASSERT_NE(std::find(c.Kept.begin(), c.Kept.end(), k), c.Kept.end())
            << "the repeated corner " << k << " is used";
        used.Add(c.Polygon[static_cast<size_t>(k)]);
      }
      for (const int32_t k : c.Kept) {
        if (triangles == 0) break;
        EXPECT_GE(used.IndexOf(c.Polygon[static_cast<size_t>(k)]), 0)
            << "corner " << k << " left out";
      }
      if (n == 3 || kept < 3) return;
      std::vector<TAffineVector> outline;
      for (const int32_t k : c.Kept) outline.push_back(points[c.Polygon[static_cast<size_t>(k)]]);
      formattest::ExpectTrianglesSplitThePolygon(points, used, outline);
    };

    // VRML: each corner has a texture coordinate of its own, (k, 0).
    [&] {
      std::string text = "#VRML V1.0 ascii\nSeparator {\nCoordinate3 { point [";
      for (const auto& p : c.Points) text += " " + Num(p[0]) + " " + Num(p[1]) + " 0,";
      text += " ] }\nTextureCoordinate2 { point [";
      for (int32_t k = 0; k < n; ++k) text += " " + std::to_string(k) + " 0,";
      text += " ] }\nIndexedFaceSet { coordIndex [";
      for (const int32_t v : c.Polygon) text += " " + std::to_string(v);
      text += " -1 ] textureCoordIndex [";
      for (int32_t k = 0; k < n; ++k) text += " " + std::to_string(k);
      text += " -1 ] }\n}\n";
      formattest::THolder h;
      TVectorFileSideData side;
      ASSERT_NO_THROW(side = formattest::ReadModel<TGLVRMLVectorFile>(h.Mesh, text, "m.wrl"))
          << c.Title;
      const TMeshObject& m = *h.Mesh.MeshObjects[0];
      std::vector<int32_t> corners;
      for (const int32_t i :
           dynamic_cast<const TFGVertexIndexList&>(*m.FaceGroups[0]).VertexIndices) {
        const auto k = static_cast<int32_t>(m.TexCoords[i][0]);
        corners.push_back(k);
        EXPECT_EQ(m.Vertices[i], points[c.Polygon[static_cast<size_t>(k)]]) << c.Title;
      }
      check("VRML", corners, side.Messages);
    }();
    // OBJ: corner k names the texture coordinate k + 1. A polygon of no triangles leaves no
    // empty face group behind.
    [&] {
      std::string text;
      for (const auto& p : c.Points) text += "v " + Num(p[0]) + " " + Num(p[1]) + " 0\n";
      for (int32_t k = 0; k < n; ++k) text += "vt " + std::to_string(k) + " 0\n";
      text += "f";
      for (int32_t k = 0; k < n; ++k)
        text += " " + std::to_string(c.Polygon[static_cast<size_t>(k)] + 1) + "/" +
                std::to_string(k + 1);
      formattest::THolder h;
      const TVectorFileSideData side = formattest::ReadObjText(h, text + "\n");
      const TMeshObject& m = *h.Mesh.MeshObjects[0];
      std::vector<int32_t> corners;
      EXPECT_EQ(m.FaceGroups.Count(), triangles > 0 ? 1 : 0) << c.Title;
      if (m.FaceGroups.Count() > 0) {
        const auto& g = dynamic_cast<const TFGVertexNormalTexIndexList&>(*m.FaceGroups[0]);
        for (int32_t i = 0; i < g.VertexIndices.Count(); ++i) {
          corners.push_back(g.TexCoordIndices[i]);
          EXPECT_EQ(g.VertexIndices[i], c.Polygon[static_cast<size_t>(g.TexCoordIndices[i])])
              << c.Title;
        }
      }
      check("OBJ", corners, side.Messages);
    }();
    // LightWave: texture coordinates belong to the points, so a corner is told by its point (the
    // first corner at that point).
    [&] {
      formats2files::TLwoLayer layer{"L"};
      for (const auto& p : c.Points) layer.Points.push_back({p[0], p[1], 0});
      layer.Polygons.push_back({std::vector<uint32_t>(c.Polygon.begin(), c.Polygon.end())});
      formattest::THolder h;
      const TVectorFileSideData side = formattest::ReadModel<TGLLWOVectorFile>(
          h.Mesh, formats2files::MakeLwo({"S"}, {{"S"}}, {layer}), "m.lwo");
      const TMeshObject& m = *h.Mesh.MeshObjects[0];
      std::vector<int32_t> corners;
      for (const int32_t v :
           dynamic_cast<const TFGVertexNormalTexIndexList&>(*m.FaceGroups[0]).VertexIndices)
        corners.push_back(static_cast<int32_t>(std::find(c.Polygon.begin(), c.Polygon.end(), v) -
                                               c.Polygon.begin()));
      check("LightWave", corners, side.Messages);
    }();
  }
}

// The readers that split polygons of any size.
enum class TPolygonReader { Obj, Vrml, LightWave };

const char* ReaderName(TPolygonReader Reader) {
  return Reader == TPolygonReader::Obj    ? "OBJ"
         : Reader == TPolygonReader::Vrml ? "VRML"
                                          : "LightWave";
}

// One polygon of the given points read by a reader: the mesh object's vertices and its triangles
// as vertex indices, with the reader's warnings, or the message that refused the file.
struct TReadPolygon {
  TAffineVectorList Vertices;
  TIntegerList Triangles;
  std::vector<std::string> Messages;
  std::string Refusal;
};

TReadPolygon ReadPolygon(TPolygonReader Reader, const std::vector<TAffineVector>& Points,
                         const std::vector<int32_t>& Polygon) {
  formattest::THolder h;
  TReadPolygon read;
  try {
    TVectorFileSideData side;
    if (Reader == TPolygonReader::Obj) {
      std::string text;
      for (const TAffineVector& p : Points)
        text += "v " + Num(p[0]) + " " + Num(p[1]) + " " + Num(p[2]) + "\n";
      text += "f";
      for (const int32_t v : Polygon) text += " " + std::to_string(v + 1);
      side = formattest::ReadObjText(h, text + "\n");
    } else if (Reader == TPolygonReader::Vrml) {
      std::string text = "#VRML V1.0 ascii\nSeparator {\nCoordinate3 { point [";
      for (const TAffineVector& p : Points)
        text += " " + Num(p[0]) + " " + Num(p[1]) + " " + Num(p[2]) + ",";
      text += " ] }\nIndexedFaceSet { coordIndex [";
      for (const int32_t v : Polygon) text += " " + std::to_string(v) + ",";
      side = formattest::ReadModel<TGLVRMLVectorFile>(h.Mesh, text + " -1 ] }\n}\n", "m.wrl");
    } else {
      formats2files::TLwoLayer layer{"L"};
      for (const TAffineVector& p : Points) layer.Points.push_back({p[0], p[1], p[2]});
      layer.Polygons.push_back({std::vector<uint32_t>(Polygon.begin(), Polygon.end())});
      side = formattest::ReadModel<TGLLWOVectorFile>(
          h.Mesh, formats2files::MakeLwo({"S"}, {{"S"}}, {layer}), "m.lwo");
    }
    read.Messages = side.Messages;
  } catch (const std::exception& e) {
    read.Refusal = e.what();
    return read;
  }
  const TMeshObject& m = *h.Mesh.MeshObjects[0];
  read.Vertices = m.Vertices;
  for (int32_t g = 0; g < m.FaceGroups.Count(); ++g)
    read.Triangles.Add(dynamic_cast<const TFGVertexIndexList&>(*m.FaceGroups[g]).VertexIndices);
  return read;
}

// A polygon that touches itself, at a corner it visits twice (two shapes meeting at a point, a
// spike of no width out and back, a hole reached along a bridge), is split by every reader
// into triangles that all turn the polygon's way and cover its area once, without a warning:
// the shapes meeting at a point are split apart there and the spikes give nothing.
TEST(EarClipping, PolygonsTouchingThemselvesAreSplitInsideByEveryReader) {
  struct TCase {
    std::string Title;
    std::vector<std::array<float, 2>> Points;
    std::vector<int32_t> Polygon;
    double Area;
  };
  const std::vector<std::array<float, 2>> squares = {{0, 0}, {1, 0}, {1, 1}, {2, 1},
                                                     {2, 2}, {1, 2}, {0, 1}, {1, 1}};
  std::vector<TCase> cases = {
      {"two squares meeting at a corner, visited twice", squares, {0, 1, 2, 3, 4, 5, 2, 6}, 2},
      {"two squares meeting at a corner, by two points", squares, {0, 1, 2, 3, 4, 5, 7, 6}, 2},
      {"two squares meeting at the first corner", squares, {2, 3, 4, 5, 2, 6, 0, 1}, 2},
      {"three squares meeting at two corners",
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {2, 3}, {1, 2}, {0, 1}},
       {0, 1, 2, 3, 4, 5, 6, 7, 4, 8, 2, 9},
       3},
      {"square with a spike out and back",
       {{0, 0}, {1, 0}, {1, 0.5f}, {3, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}},
       {0, 1, 2, 3, 4, 5, 6},
       1},
      {"square with a spike of three corners out and back",
       {{0, 0}, {1, 0}, {1, 0.5f}, {2, 0.5f}, {3, 0.5f}, {1, 1}, {0, 1}},
       {0, 1, 2, 3, 4, 3, 2, 5, 6},
       1},
      {"square with a spike into it",
       {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {2, 2}, {0, 2}},
       {0, 1, 2, 3, 2, 4, 5},
       4},
      {"square with a square hole reached along a bridge",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}},
       {0, 1, 2, 3, 0, 4, 5, 6, 7, 4},
       12},
      {"square with a hole touching its corner",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {3, 2}, {2, 3}},
       {0, 1, 2, 4, 5, 2, 3},
       14.5},
  };
  const size_t forward = cases.size();
  for (size_t c = 0; c < forward; ++c) {
    TCase reversed = cases[c];
    reversed.Title += ", clockwise";
    std::reverse(reversed.Polygon.begin(), reversed.Polygon.end());
    cases.push_back(reversed);
  }
  for (const TCase& c : cases)
    for (const bool upright : {false, true}) {
      // In the plane z = 0, or upright in the plane x = 5.
      std::vector<TAffineVector> points;
      for (const auto& p : c.Points)
        points.push_back(upright ? TAffineVector{5, p[0], p[1]} : TAffineVector{p[0], p[1], 0});
      const TAffineVector normal = upright ? TAffineVector{1, 0, 0} : TAffineVector{0, 0, 1};
      // The polygon's own sense along that normal.
      double sense = 0;
      for (size_t k = 0; k < c.Polygon.size(); ++k) {
        const auto& a = c.Points[static_cast<size_t>(c.Polygon[k])];
        const auto& b = c.Points[static_cast<size_t>(c.Polygon[(k + 1) % c.Polygon.size()])];
        sense += double(a[0]) * b[1] - double(a[1]) * b[0];
      }
      for (const TPolygonReader reader :
           {TPolygonReader::Obj, TPolygonReader::Vrml, TPolygonReader::LightWave}) {
        SCOPED_TRACE(c.Title + (upright ? ", upright, " : ", ") + ReaderName(reader));
        const TReadPolygon read = ReadPolygon(reader, points, c.Polygon);
        if (!read.Refusal.empty()) {
          ADD_FAILURE() << read.Refusal;
          continue;
        }
        EXPECT_TRUE(read.Messages.empty()) << read.Messages.front();
        double covered = 0;
        for (int32_t t = 0; t < read.Triangles.Count(); t += 3) {
          const TAffineVector& a = read.Vertices[read.Triangles[t]];
          const TAffineVector& b = read.Vertices[read.Triangles[t + 1]];
          const TAffineVector& d = read.Vertices[read.Triangles[t + 2]];
          const TVec e = Cross(Sub({b[0], b[1], b[2]}, {a[0], a[1], a[2]}),
                               Sub({d[0], d[1], d[2]}, {a[0], a[1], a[2]}));
          const double along = Dot(e, {normal[0], normal[1], normal[2]}) / 2 * (sense > 0 ? 1 : -1);
          EXPECT_GE(along, -1e-9) << "triangle " << t / 3 << " turns against the polygon";
          covered += std::fabs(along);
        }
        EXPECT_NEAR(covered, c.Area, 1e-6) << "the triangles overlap or leave the polygon";
      }
    }
}

// A polygon that no triangles can cover once, turning its way (one crossing itself, one without
// area), or of more corners than are split, is split as a fan from its first corner and counted
// in a warning by the OBJ and LightWave readers; the VRML reader refuses the file.
TEST(EarClipping, PolygonsThatCannotBeSplitAreFannedWithAWarningOrRefused) {
  struct TCase {
    const char* Title;
    std::vector<TAffineVector> Points;
  };
  std::vector<TAffineVector> star;
  for (const TPoint& p : Star(kMaxTessellatedCorners / 2 + 1, 0.5))
    star.push_back({float(p.X), float(p.Y), 0});
  star.pop_back();
  const std::vector<TCase> cases = {
      {"corners on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
      {"crossing itself", {{0, 0, 0}, {2, 2, 0}, {2, 1, 0}, {2, -2, 0}, {0, 2, 0}}},
      {"star of more corners than are split", star},
  };
  for (const TCase& c : cases) {
    std::vector<int32_t> polygon(c.Points.size());
    std::iota(polygon.begin(), polygon.end(), 0);
    const auto n = static_cast<int32_t>(polygon.size());
    for (const TPolygonReader reader :
         {TPolygonReader::Obj, TPolygonReader::Vrml, TPolygonReader::LightWave}) {
      // A LightWave polygon holds at most 1023 corners.
      if (reader == TPolygonReader::LightWave && n > 1023) continue;
      SCOPED_TRACE(std::string(c.Title) + ", " + ReaderName(reader));
      const TReadPolygon read = ReadPolygon(reader, c.Points, polygon);
      if (reader == TPolygonReader::Vrml) {
        EXPECT_NE(read.Refusal, "");
        continue;
      }
      EXPECT_EQ(read.Refusal, "");
      EXPECT_EQ(read.Triangles.Count(), 3 * (n - 2));
      for (int32_t t = 0; t < read.Triangles.Count(); t += 3)
        EXPECT_EQ(read.Triangles[t], 0) << "triangle " << t / 3 << " is not of the fan";
      EXPECT_EQ(read.Messages.size(), 1u);
      if (!read.Messages.empty()) {
        EXPECT_EQ(read.Messages[0].find("1 polygon "), 0u) << read.Messages[0];
      }
    }
  }
}

// A dart of 4 across turning inward at its corner 3, (2, notchY), on a plane tilted against the
// model's axes, its corners in turn above and below the plane by the share of its size given
// (which leaves its area vector as the flat dart's).
std::vector<TAffineVector> BentDart(double notchY, double share) {
  const double flat[4][2] = {{0, 0}, {4, 0}, {3, 2}, {2, notchY}};
  const TVec tilted = {0.3, -0.5, 0.8};
  const double length = std::sqrt(Dot(tilted, tilted));
  const TVec n = {tilted[0] / length, tilted[1] / length, tilted[2] / length};
  TVec u = Cross({1, 0, 0}, n);
  const double uLength = std::sqrt(Dot(u, u));
  for (double& c : u) c /= uLength;
  const TVec v = Cross(n, u);
  std::vector<TAffineVector> points;
  for (size_t k = 0; k < 4; ++k) {
    const double h = (k % 2 == 0 ? 4 : -4) * share;
    TAffineVector p;
    for (size_t i = 0; i < 3; ++i)
      p[i] = static_cast<float>(flat[k][0] * u[i] + flat[k][1] * v[i] + h * n[i]);
    points.push_back(p);
  }
  return points;
}

// A quad is split along the diagonal that lies inside it, wherever its inward corner is, by
// every reader: two triangles that turn its way and cover its area once, on a plane of the
// model's axes or off them, bent out of its plane (also where a sharp corner turns the other way
// seen along an axis), in either sense, and the same for a polygon whose repeated corners leave
// four. A quad that crosses itself keeps its fan from the first
// corner, counted in the warning the readers give for larger polygons that cannot be split.
TEST(EarClipping, QuadsAreSplitAlongTheirInsideDiagonalByEveryReader) {
  struct TCase {
    std::string Title;
    std::vector<TAffineVector> Points;
    std::vector<int32_t> Polygon;
    double Area;  // along the quad's normal; 0 for one that crosses itself
  };
  // A dart turning inward at its corner 3.
  const std::vector<TAffineVector> dart = {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {0.5f, 1, 0}};
  // The inward corner first, second, third and fourth.
  const std::vector<int32_t> listings[] = {{3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}, {0, 1, 2, 3}};
  const char* const places[] = {"first", "second", "third", "fourth"};
  std::vector<TCase> cases = {
      {"convex", {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {0, 1, 0}}, {0, 1, 2, 3}, 3.5},
      {"inward at the first corner", dart, listings[0], 1.5},
      {"inward at the second corner", dart, listings[1], 1.5},
      {"inward at the third corner", dart, listings[2], 1.5},
      {"inward at the fourth corner", dart, listings[3], 1.5},
      // The area vector (1, 0, 3) / 2.
      {"inward at the second corner, bent out of its plane",
       {{0, 2, 0}, {0.5f, 1, 0.5f}, {0, 0, 0}, {2, 1, 0}},
       {0, 1, 2, 3},
       std::sqrt(10.0) / 2},
      {"inward at the second corner of four left from six",
       {{0, 2, 0}, {0.5f, 1, 0}, {0.5f, 1, 0}, {0, 0, 0}, {2, 1, 0}},
       {0, 1, 2, 3, 4, 0},
       1.5},
      {"crossing itself", {{0, 0, 0}, {2, 1, 0}, {2, 0, 0}, {0, 3, 0}}, {0, 1, 2, 3}, 0},
  };
  // Darts bent out of their plane, whose inward corner or a sharp corner beside it turns the
  // other way in the projection on a plane of the axes: a needle at corner 0, where the edges
  // from the inward corner and to corner 1 nearly fold onto each other, or an inward corner that
  // is nearly straight.
  const std::pair<double, const char*> bends[] = {{0.001, "0.1 %"}, {0.01, "1 %"}, {0.05, "5 %"}};
  for (const auto& [share, percent] : bends)
    for (const bool needle : {true, false}) {
      const double notchY = needle ? share / 2 : 4.0 / 3 - share / 2;
      for (size_t place = 0; place < 4; ++place)
        cases.push_back({std::string(needle ? "needle beside the inward corner"
                                            : "nearly straight inward corner") +
                             ", " + percent + " of its size off its plane, inward at the " +
                             places[place] + " corner",
                         BentDart(notchY, share), listings[place], (4 + 3 * notchY) / 2});
    }
  for (const TCase& c : cases)
    for (const bool clockwise : {false, true})
      for (const bool upright : {false, true}) {
        std::vector<int32_t> polygon = c.Polygon;
        if (clockwise) std::reverse(polygon.begin(), polygon.end());
        // As given, or turned onto the plane x = 5.
        std::vector<TAffineVector> points;
        for (const TAffineVector& p : c.Points)
          points.push_back(upright ? TAffineVector{p[2] + 5, p[0], p[1]} : p);
        const auto at = [&](const TAffineVector& p) { return TVec{p[0], p[1], p[2]}; };
        // The quad's area vector, from its edges.
        TVec normal{0, 0, 0};
        for (size_t k = 0; k < polygon.size(); ++k) {
          const TVec e = Cross(at(points[static_cast<size_t>(polygon[k])]),
                               at(points[static_cast<size_t>(polygon[(k + 1) % polygon.size()])]));
          for (size_t i = 0; i < 3; ++i) normal[i] += e[i] / 2;
        }
        const double length = std::sqrt(Dot(normal, normal));
        for (const TPolygonReader reader :
             {TPolygonReader::Obj, TPolygonReader::Vrml, TPolygonReader::LightWave}) {
          SCOPED_TRACE(c.Title + (clockwise ? ", clockwise" : "") +
                       (upright ? ", upright, " : ", ") + ReaderName(reader));
          const TReadPolygon read = ReadPolygon(reader, points, polygon);
          ASSERT_EQ(read.Refusal, "");
          ASSERT_EQ(read.Triangles.Count(), 6);
          if (c.Area == 0) {
            for (int32_t t = 0; t < 6; t += 3)
              EXPECT_EQ(read.Vertices[read.Triangles[t]], points[static_cast<size_t>(polygon[0])])
                  << "triangle " << t / 3 << " is not of the fan";
            ASSERT_EQ(read.Messages.size(), 1u);
            EXPECT_EQ(read.Messages[0], FannedPolygonsMessage(1));
            continue;
          }
          EXPECT_TRUE(read.Messages.empty()) << read.Messages.front();
          double covered = 0;
          for (int32_t t = 0; t < 6; t += 3) {
            const TVec a = at(read.Vertices[read.Triangles[t]]);
            const TVec e = Cross(Sub(at(read.Vertices[read.Triangles[t + 1]]), a),
                                 Sub(at(read.Vertices[read.Triangles[t + 2]]), a));
            const double along = Dot(e, normal) / length / 2;
            EXPECT_GE(along, -1e-6) << "triangle " << t / 3 << " turns against the quad";
            covered += std::fabs(along);
          }
          EXPECT_NEAR(length, c.Area, 1e-6);
          EXPECT_NEAR(covered, c.Area, 1e-6) << "the triangles overlap or leave the quad";
        }
      }
}

// Quads of random shapes (convex, or pushed in at a corner, down to needle-sharp corners) turned
// to random directions and bent off their plane by up to 5 % of their size: wherever a diagonal
// gives two triangles that face along the quad's normal, the split is along such a diagonal.
TEST(EarClipping, BentQuadsAtAnyRotationSplitAlongTheirNormal) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> any(-1, 1), share(0, 0.05);
  const double pi = std::acos(-1.0);
  const auto unit = [](TVec v) {
    const double length = std::sqrt(Dot(v, v));
    for (double& c : v) c /= length;
    return v;
  };
  TEarClipper clipper;
  int split = 0;
  for (int i = 0; i < 20000; ++i) {
    // Corners round the origin at rising angles, at radii whose ratio reaches 1 : 1000.
    double angle[4];
    for (double& a : angle) a = pi * (any(random) + 1);
    std::sort(std::begin(angle), std::end(angle));
    const TVec n = unit({any(random), any(random), any(random)});
    const TVec u = unit(Cross(n, {any(random), any(random), any(random)}));
    const TVec v = Cross(n, u);
    double flat[4][2], size = 0;
    for (size_t k = 0; k < 4; ++k) {
      const double r = std::pow(10.0, -3 * (any(random) + 1) / 2);
      flat[k][0] = r * std::cos(angle[k]);
      flat[k][1] = r * std::sin(angle[k]);
      for (size_t j = 0; j < k; ++j)
        size = std::max(size, std::hypot(flat[k][0] - flat[j][0], flat[k][1] - flat[j][1]));
    }
    const double bend = share(random) * size;
    std::vector<TAffineVector> points;
    for (size_t k = 0; k < 4; ++k) {
      const double h = k % 2 == 0 ? bend : -bend;
      TAffineVector p;
      for (size_t c = 0; c < 3; ++c)
        p[c] = static_cast<float>(flat[k][0] * u[c] + flat[k][1] * v[c] + h * n[c]);
      points.push_back(p);
    }
    const auto at = [&](int32_t k) {
      const TAffineVector& p = points[static_cast<size_t>(k)];
      return TVec{p[0], p[1], p[2]};
    };
    TVec normal{0, 0, 0};
    for (int32_t k = 0; k < 4; ++k) {
      const TVec e = Cross(at(k), at((k + 1) % 4));
      for (size_t c = 0; c < 3; ++c) normal[c] += e[c];
    }
    const double length = std::sqrt(Dot(normal, normal));
    // Twice a triangle's area along the quad's normal.
    const auto along = [&](int32_t a, int32_t b, int32_t c) {
      return Dot(Cross(Sub(at(b), at(a)), Sub(at(c), at(a))), normal) / length;
    };
    const double margin = 1e-6 * length;
    const bool either = std::min(along(0, 1, 2), along(0, 2, 3)) > margin ||
                        std::min(along(1, 2, 3), along(1, 3, 0)) > margin;
    if (!either) continue;
    ++split;
    SCOPED_TRACE("quad " + std::to_string(i));
    TIntegerList corners;
    EXPECT_TRUE(clipper.SplitPolygon(points, std::vector<int32_t>{0, 1, 2, 3}, corners, true));
    ASSERT_EQ(corners.Count(), 6);
    for (int32_t t = 0; t < 6; t += 3)
      EXPECT_GE(along(corners[t], corners[t + 1], corners[t + 2]), -margin)
          << "triangle " << t / 3 << " turns against the quad";
    // The two triangles keep the quad's border, each edge once and in its turn, and meet along
    // one diagonal, so a closed surface of such quads stays closed.
    int edges[4][4] = {};
    for (int32_t t = 0; t < 6; t += 3)
      for (int32_t k = 0; k < 3; ++k) ++edges[corners[t + k]][corners[t + (k + 1) % 3]];
    int inner = 0;
    for (int32_t a = 0; a < 4; ++a) {
      EXPECT_EQ(edges[a][(a + 1) % 4], 1) << "border edge " << a;
      EXPECT_EQ(edges[(a + 1) % 4][a], 0) << "border edge " << a << " turned";
      inner += edges[a][(a + 2) % 4];
    }
    EXPECT_EQ(inner, 2) << "the diagonal, once each way";
  }
  EXPECT_GT(split, 15000);
}

// The readers append the triangles of a whole face group to one list. Splitting one polygon must
// let that list grow by doubling: room reserved for each polygon alone moved the whole list at
// every polygon, and a file of polygons of more than four corners read in a time growing with
// the square of its polygons.
TEST(EarClipping, PolygonAfterPolygonIntoOneListMovesItAFewTimesOnly) {
  TAffineVectorList points;
  for (const TPoint& p : Star(4, 0.3)) points.Add(float(p.X), float(p.Y), 0);
  const std::vector<int32_t> polygon = {0, 1, 2, 3, 4, 5, 6, 7};
  TEarClipper clipper;
  TIntegerList corners;
  int moves = 0;
  for (int i = 0; i < 10000; ++i) {
    const int32_t capacity = corners.Capacity();
    ASSERT_TRUE(clipper.SplitPolygon(points.Data, polygon, corners, false));
    if (corners.Capacity() != capacity) ++moves;
  }
  EXPECT_EQ(corners.Count(), 10000 * 18);
  EXPECT_LT(moves, 40);
}

}  // namespace
