#include "model/delaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../fake_host.h"

namespace {

struct TXY {
  float X, Y;
};

long double Cross(long double ax, long double ay, long double bx, long double by, long double cx,
                  long double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Area of the convex hull (monotone chain).
long double HullArea(std::vector<TXY> p) {
  std::sort(p.begin(), p.end(), [](TXY a, TXY b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
  std::vector<TXY> h(2 * p.size());
  size_t k = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const size_t start = k;
    for (const TXY& q : p) {
      while (k >= start + 2 && Cross(h[k - 2].X, h[k - 2].Y, h[k - 1].X, h[k - 1].Y, q.X, q.Y) <= 0)
        --k;
      h[k++] = q;
    }
    --k;
    std::reverse(p.begin(), p.end());
  }
  long double area = 0;
  for (size_t i = 0; i < k; ++i) {
    const TXY a = h[i], b = h[(i + 1) % k];
    area += static_cast<long double>(a.X) * b.Y - static_cast<long double>(b.X) * a.Y;
  }
  return area / 2;
}

// Runs the triangulation of the points (tag = input position) and checks what holds for every
// point set in general position: each triangle is wound clockwise and not flat, its tags name
// three different input points, no input point lies strictly inside a circumcircle, every point
// is a corner, and the triangles cover the convex hull exactly once (their areas add up to the
// hull's).
void ExpectDelaunay(const std::vector<TXY>& pts, const std::string& name) {
  SCOPED_TRACE(name);
  TDelaunay d;
  for (size_t i = 0; i < pts.size(); ++i)
    ASSERT_TRUE(d.AddPoint(static_cast<int32_t>(i), pts[i].X, pts[i].Y)) << i;
  ASSERT_TRUE(d.Triangulate());
  ASSERT_GT(d.TriangleCount(), 0);
  std::vector<bool> used(pts.size(), false);
  long double area = 0;
  for (int32_t t = 0; t < d.TriangleCount(); ++t) {
    const TDelaunayTriangle& tri = d.Triangle(t);
    const TXY a = pts[static_cast<size_t>(d.Point(tri.V0).Tag)];
    const TXY b = pts[static_cast<size_t>(d.Point(tri.V1).Tag)];
    const TXY c = pts[static_cast<size_t>(d.Point(tri.V2).Tag)];
    EXPECT_EQ(d.Point(tri.V0).X, a.X);
    const long double signedArea = Cross(a.X, a.Y, b.X, b.Y, c.X, c.Y) / 2;
    ASSERT_LT(signedArea, 0) << "triangle " << t << " not clockwise or flat";
    area -= signedArea;
    for (int32_t v : {tri.V0, tri.V1, tri.V2}) used[static_cast<size_t>(d.Point(v).Tag)] = true;
    // In-circle determinant of the counterclockwise a, c, b, in long double: strictly inside
    // beyond rounding fails.
    for (const TXY& q : pts) {
      const long double adx = a.X - q.X, ady = a.Y - q.Y, bdx = c.X - q.X, bdy = c.Y - q.Y,
                        cdx = b.X - q.X, cdy = b.Y - q.Y;
      const long double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy,
                        cl = cdx * cdx + cdy * cdy;
      const long double det = al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) +
                              cl * (adx * bdy - bdx * ady);
      const long double scale = (al + bl + cl) * (al + bl + cl);
      ASSERT_LE(det, 1e-12L * scale) << "point inside the circumcircle of triangle " << t;
    }
  }
  EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "points in no triangle";
  const long double hull = HullArea(pts);
  EXPECT_NEAR(static_cast<double>(area), static_cast<double>(hull),
              1e-9 * static_cast<double>(hull));
}

TEST(DelaunayTest, RandomAndRegularSetsGiveEmptyCircumcirclesOverTheWholeHull) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  struct TCase {
    std::string Name;
    std::vector<TXY> Points;
  };
  std::vector<TCase> cases;
  for (int size : {4, 50, 600}) {
    std::vector<TXY> p;
    for (int i = 0; i < size; ++i) p.push_back({unit(rng) * 100 - 50, unit(rng) * 10});
    cases.push_back({"uniform " + std::to_string(size), p});
  }
  {  // A regular grid: every cell's four corners lie on one circle.
    std::vector<TXY> p;
    for (int r = 0; r < 15; ++r)
      for (int c = 0; c < 17; ++c) p.push_back({c * 0.1f, r * 0.1f});
    std::shuffle(p.begin(), p.end(), rng);
    cases.push_back({"grid", p});
  }
  {  // A grid moved off by one unit in the last place here and there: the in-circle tests are
     // too close to call in floating point and need the exact arithmetic.
    std::vector<TXY> p;
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 12; ++c) {
        float x = 1000.f + c * 0.3f, y = -500.f + r * 0.7f;
        if ((r * 7 + c * 3) % 5 == 0) x = std::nextafter(x, 2000.f);
        if ((r * 5 + c) % 4 == 0) y = std::nextafter(y, -2000.f);
        p.push_back({x, y});
      }
    cases.push_back({"nearly a grid", p});
  }
  {  // Points on a circle and its centre, plus collinear runs on the hull.
    std::vector<TXY> p{{0, 0}};
    for (int i = 0; i < 24; ++i)
      p.push_back({std::cos(i * 0.2617994f) * 3, std::sin(i * 0.2617994f) * 3});
    for (int i = 0; i < 7; ++i) p.push_back({-4.f + i, -5.f});
    cases.push_back({"circle", p});
  }
  {  // A tiny cluster far from the origin and a very flat set.
    std::vector<TXY> p, q;
    std::set<std::pair<float, float>> seen;
    for (int i = 0; i < 200; ++i) {
      const TXY c{1000.f + unit(rng) * 0.01f, -2000.f + unit(rng) * 0.01f};
      if (seen.insert({c.X, c.Y}).second) p.push_back(c);
      q.push_back({unit(rng) * 1000, unit(rng) * 0.05f});
    }
    cases.push_back({"cluster", p});
    cases.push_back({"flat", q});
  }
  for (const TCase& c : cases) ExpectDelaunay(c.Points, c.Name);
}

TEST(DelaunayTest, SmallSetsAndTheirEdgeCases) {
  struct TCase {
    std::string Name;
    std::vector<TXY> Points;
    int32_t Triangles;
  };
  const std::vector<TCase> cases{
      {"three points", {{0, 0}, {1, 0}, {0, 1}}, 1},
      // The middle of y from -1 to -0.5 is -0.75; a middle cut to a whole number put the
      // enclosing triangle beside the set.
      {"small extent", {{0.1f, -1}, {0.3f, -0.5f}, {0.4f, -0.9f}, {0.2f, -0.6f}}, 2},
      {"tiny square", {{1e-3f, 1e-3f}, {2e-3f, 1e-3f}, {2e-3f, 2e-3f}, {1e-3f, 2e-3f}}, 2},
      {"added in any order", {{5, 5}, {-3, 1}, {2, -4}, {0, 0}, {4, -1}}, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDelaunay d;
    for (size_t i = 0; i < c.Points.size(); ++i)
      d.AddPoint(static_cast<int32_t>(i) + 100, c.Points[i].X, c.Points[i].Y);
    d.Triangulate();
    EXPECT_EQ(d.TriangleCount(), c.Triangles);
    // The table is sorted by x; tags still name the caller's points.
    for (int32_t i = 0; i < d.PointCount(); ++i) {
      const TXY& p = c.Points[static_cast<size_t>(d.Point(i).Tag - 100)];
      EXPECT_EQ(d.Point(i).X, p.X);
      EXPECT_EQ(d.Point(i).Y, p.Y);
      if (i > 0) {
        EXPECT_LE(d.Point(i - 1).X, d.Point(i).X);
      }
    }
    ExpectDelaunay(c.Points, c.Name);
  }
}

TEST(DelaunayTest, MorePointsAndTrianglesThanAFixedTableHeld) {
  // 520,000 points and over a million triangles: past 500,000 points and 1,000,000 triangles.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  TDelaunay d;
  int32_t added = 0;
  while (added < 520'000)
    if (d.AddPoint(added, unit(rng), unit(rng))) ++added;
  ASSERT_TRUE(d.Triangulate());
  EXPECT_GT(d.TriangleCount(), 1'000'000);
  // Euler: a triangulation of n points with h on the hull has 2n - 2 - h triangles.
  std::vector<uint8_t> used(520'000, 0);
  for (int32_t t = 0; t < d.TriangleCount(); ++t)
    for (int32_t v : {d.Triangle(t).V0, d.Triangle(t).V1, d.Triangle(t).V2})
      used[static_cast<size_t>(v)] = 1;
  EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
  EXPECT_LE(d.TriangleCount(), 2 * 520'000 - 5);
  EXPECT_GE(d.TriangleCount(), 2 * 520'000 - 2 - 200);
}

TEST(DelaunayTest, RefusesDuplicatesAndNonNumbers) {
  TDelaunay d;
  EXPECT_TRUE(d.AddPoint(1, 1.0f, 2.0f));
  EXPECT_FALSE(d.AddPoint(2, 1.0f, 2.0f));
  EXPECT_FALSE(d.AddPoint(3, 1.0000005f, 1.9999995f));  // within 1e-6 in x and in y
  EXPECT_TRUE(d.AddPoint(4, 1.0f, 2.00001f));           // close in x only
  EXPECT_FALSE(d.AddPoint(5, NAN, 0.f));
  EXPECT_FALSE(d.AddPoint(6, 0.f, INFINITY));
  EXPECT_EQ(d.PointCount(), 2);

  // Many points in a small area: the index finds duplicates among them all, also after a
  // triangulation reordered the table.
  TDelaunay g;
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(g.AddPoint(i, (i % 50) * 1e-5f, (i / 50) * 1e-5f));
  g.Triangulate();
  for (int i = 0; i < 2000; i += 37)
    EXPECT_FALSE(g.AddPoint(-1, (i % 50) * 1e-5f + 4e-7f, (i / 50) * 1e-5f - 4e-7f)) << i;
  EXPECT_EQ(g.PointCount(), 2000);
}

TEST(DelaunayTest, FewerThanThreePointsKeepTheLastTriangles) {
  TDelaunay d;
  d.AddPoint(0, 0, 0);
  d.AddPoint(1, 1, 0);
  d.Triangulate();
  EXPECT_EQ(d.TriangleCount(), 0);
  d.AddPoint(2, 0, 1);
  d.Triangulate();
  EXPECT_EQ(d.TriangleCount(), 1);
  TDelaunay e;
  e.AddPoint(0, 0, 0);
  e.Triangulate();
  EXPECT_EQ(e.TriangleCount(), 0);
}

TEST(DelaunayTest, PointsOnOneLineGiveNoTrianglesAndOneMessage) {
  struct TCase {
    std::string Name;
    float DX, DY;
  };
  for (const TCase& c :
       std::vector<TCase>{{"horizontal", 1, 0}, {"vertical", 0, 2}, {"slanted", 0.5f, 0.25f}}) {
    SCOPED_TRACE(c.Name);
    TFakeHost host;
    TDelaunay d;
    d.Host = &host;
    for (int i = 0; i < 40; ++i)
      d.AddPoint(i, 3 + c.DX * ((i * 7) % 40), -1 + c.DY * ((i * 7) % 40));
    EXPECT_TRUE(d.Triangulate());
    EXPECT_EQ(d.TriangleCount(), 0);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"INCIRCUM - F - Points are coincident !!"});
  }
  // One point off the line: everything is used, no message.
  TFakeHost host;
  TDelaunay d;
  d.Host = &host;
  for (int i = 0; i < 10; ++i) d.AddPoint(i, static_cast<float>(i), 0);
  d.AddPoint(10, 4.5f, 0.001f);
  d.Triangulate();
  EXPECT_EQ(d.TriangleCount(), 9);
  EXPECT_TRUE(host.Messages.empty());
}

}  // namespace
