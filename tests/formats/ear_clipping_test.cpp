// Polygons of model files split into triangles: every shape must come out as n - 2 triangles
// that turn the polygon's way, lie inside it and cover exactly its area, in whichever sense its
// corners run and on whichever plane it lies.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "formats/vrml_file.h"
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

}  // namespace
