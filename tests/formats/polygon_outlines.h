#pragma once

// Outlines of polygons in their own plane for the tests and benchmarks of polygon splitting:
// convex, wavy, star, comb and spiral shapes, their corners running counter-clockwise.

#include <cmath>
#include <numbers>
#include <vector>

namespace polygonoutlines {

struct TPoint {
  double X, Y;
};
using TOutline = std::vector<TPoint>;

// Corners on a circle.
inline TOutline Regular(int corners, double radius) {
  TOutline p;
  for (int k = 0; k < corners; ++k) {
    const double a = 2 * std::numbers::pi * k / corners;
    p.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return p;
}

// A circle whose radius waves the given number of times round: concave between the waves.
inline TOutline Rosette(int corners, int waves) {
  TOutline p;
  for (int k = 0; k < corners; ++k) {
    const double a = 2 * std::numbers::pi * k / corners, r = 1 + 0.2 * std::sin(waves * a);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// Tips on radius 1, the corners between them on the inner radius.
inline TOutline Star(int tips, double inner) {
  TOutline p;
  for (int k = 0; k < 2 * tips; ++k) {
    const double a = std::numbers::pi * k / tips, r = k % 2 == 0 ? 1 : inner;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// A bar of height 1 with teeth of height 3 standing on it, gaps as wide as the teeth: four
// corners a tooth, three for the first and the last, two for the bar.
inline TOutline Comb(int teeth) {
  TOutline p{{0, 0}, {2.0 * teeth - 1, 0}};
  for (int t = teeth - 1; t >= 0; --t) {
    const double x = 2.0 * t;
    if (t < teeth - 1) p.push_back({x + 1, 1});
    p.push_back({x + 1, 4});
    p.push_back({x, 4});
    if (t > 0) p.push_back({x, 1});
  }
  return p;
}

// A band wound turns times around the centre in steps + 1 corners along each edge: out along
// its outer edge, back along its inner one.
inline TOutline Spiral(int steps, double turns) {
  TOutline outer, inner;
  for (int k = 0; k <= steps; ++k) {
    const double a = 2 * std::numbers::pi * turns * k / steps, r = 1 + a / (2 * std::numbers::pi);
    outer.push_back({(r + 0.4) * std::cos(a), (r + 0.4) * std::sin(a)});
    inner.push_back({r * std::cos(a), r * std::sin(a)});
  }
  outer.insert(outer.end(), inner.rbegin(), inner.rend());
  return outer;
}

}  // namespace polygonoutlines
