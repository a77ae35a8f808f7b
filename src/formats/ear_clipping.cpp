#include "formats/ear_clipping.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Twice the signed area of the triangle (a, b, c) in the plane: above 0 when it turns left.
template <class P>
double Turn(const P& a, const P& b, const P& c) {
  return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Whether corners a and b of the polygon are in one place: the same point or the same position.
inline bool SamePlace(std::span<const TAffineVector> positions, std::span<const int32_t> polygon,
                      int32_t a, int32_t b) {
  const int32_t va = polygon[static_cast<size_t>(a)], vb = polygon[static_cast<size_t>(b)];
  return va == vb || positions[static_cast<size_t>(va)] == positions[static_cast<size_t>(vb)];
}

// The area vector of the triangle (a, b, c): twice its area along its normal. A polygon's area
// vector is the sum of those of the triangles of its fan from its first corner, whatever its
// shape (the sum over its edges); for corners a little off one plane the normal they share best.
inline std::array<double, 3> TriangleArea(const std::array<double, 3>& a,
                                          const std::array<double, 3>& b,
                                          const std::array<double, 3>& c) {
  const double u0 = b[0] - a[0], u1 = b[1] - a[1], u2 = b[2] - a[2];
  const double v0 = c[0] - a[0], v1 = c[1] - a[1], v2 = c[2] - a[2];
  return {u1 * v2 - u2 * v1, u2 * v0 - u0 * v2, u0 * v1 - u1 * v0};
}

inline double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The axis along which the area vector normal (twice a polygon's area along its normal) is
// longest: the polygon shows least foreshortened in the plane of the two others. -1 when normal
// has no direction or is not a finite number.
inline int PlaneAxis(const std::array<double, 3>& normal) {
  // From float positions the components stay far below the largest double, so their sum is
  // finite exactly when each of them is.
  if (!std::isfinite(normal[0] + normal[1] + normal[2])) return -1;
  int axis = 0;
  if (std::fabs(normal[1]) > std::fabs(normal[0])) axis = 1;
  if (std::fabs(normal[2]) > std::fabs(normal[static_cast<size_t>(axis)])) axis = 2;
  return normal[static_cast<size_t>(axis)] == 0 ? -1 : axis;
}

}  // namespace

bool TEarClipper::Project(std::span<const TAffineVector> positions,
                          std::span<const int32_t> polygon) {
  const auto n = static_cast<int32_t>(polygon.size());
  FSpace.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const TAffineVector& v = positions[static_cast<size_t>(polygon[static_cast<size_t>(k)])];
    FSpace[static_cast<size_t>(k)] = {v[0], v[1], v[2]};
  }
  // The polygon's area vector, from the triangles of its fan.
  std::array<double, 3> normal{0, 0, 0};
  for (size_t k = 2; k < static_cast<size_t>(n); ++k) {
    const std::array<double, 3> area = TriangleArea(FSpace[0], FSpace[k - 1], FSpace[k]);
    for (size_t i = 0; i < 3; ++i) normal[i] += area[i];
  }
  const int axis = PlaneAxis(normal);
  if (axis < 0) return false;
  // The axes are taken as they are, without turning, so that corners in a line stay in a line;
  // the second is mirrored when the polygon turns right in them.
  const auto u = static_cast<size_t>((axis + 1) % 3), w = static_cast<size_t>((axis + 2) % 3);
  const bool mirror = normal[static_cast<size_t>(axis)] < 0;
  FPoint.resize(static_cast<size_t>(n));
  for (size_t k = 0; k < static_cast<size_t>(n); ++k)
    FPoint[k] = {FSpace[k][u], mirror ? -FSpace[k][w] : FSpace[k][w]};
  return true;
}

int32_t TEarClipper::QuadDiagonalCorner(std::span<const TAffineVector> positions,
                                        const int32_t (&quad)[4]) {
  const auto at = [&](size_t k) -> std::array<double, 3> {
    const TAffineVector& v = positions[static_cast<size_t>(quad[k])];
    return {v[0], v[1], v[2]};
  };
  const std::array<double, 3> p0 = at(0), p1 = at(1), p2 = at(2), p3 = at(3);
  // The quad's area vector as Project sums it: from the two triangles of the fan from corner 0.
  const std::array<double, 3> a012 = TriangleArea(p0, p1, p2), a023 = TriangleArea(p0, p2, p3);
  const std::array<double, 3> normal = {a012[0] + a023[0], a012[1] + a023[1], a012[2] + a023[2]};
  if (PlaneAxis(normal) < 0) return -1;
  // Along the quad's own normal rather than in a plane of the axes, where a triangle of a quad a
  // little off its plane can turn the other way at a sharp corner.
  if (Dot(a012, normal) >= 0 && Dot(a023, normal) >= 0) return 0;
  if (Dot(TriangleArea(p1, p2, p3), normal) >= 0 && Dot(TriangleArea(p1, p3, p0), normal) >= 0)
    return 1;
  return -1;
}

void TEarClipper::BuildGrid() {
  const auto n = static_cast<int32_t>(FPoint.size());
  int32_t count = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (FConvex[static_cast<size_t>(k)]) continue;
    const TPoint2& p = FPoint[static_cast<size_t>(k)];
    if (count++ == 0) {
      x0 = x1 = p.X;
      y0 = y1 = p.Y;
    }
    x0 = std::min(x0, p.X);
    x1 = std::max(x1, p.X);
    y0 = std::min(y0, p.Y);
    y1 = std::max(y1, p.Y);
  }
  FCellStart.clear();
  FCellCorners.clear();
  FCellsX = FCellsY = 0;
  if (count == 0) return;
  // About one corner a cell, the cells as square as the corners' box allows.
  const double w = x1 - x0, h = y1 - y0;
  double cell = 0;
  if (w > 0 && h > 0)
    cell = std::sqrt(w * h / count);
  else
    cell = std::max(w, h) / count;
  const auto cells = [&](double extent) {
    if (!(cell > 0) || !(extent > 0)) return int32_t{1};
    return static_cast<int32_t>(std::clamp(std::ceil(extent / cell), 1.0, double(count)));
  };
  FCellsX = cells(w);
  FCellsY = cells(h);
  FGridX = x0;
  FGridY = y0;
  FCellW = w > 0 ? w / FCellsX : 1;
  FCellH = h > 0 ? h / FCellsY : 1;
  const auto cellOf = [&](const TPoint2& p) {
    const auto cx = std::clamp(static_cast<int32_t>((p.X - FGridX) / FCellW), 0, FCellsX - 1);
    const auto cy = std::clamp(static_cast<int32_t>((p.Y - FGridY) / FCellH), 0, FCellsY - 1);
    return static_cast<size_t>(cy) * static_cast<size_t>(FCellsX) + static_cast<size_t>(cx);
  };
  // Counted into the next cell's start, placed with the own cell's start as the cursor, which
  // ends at the next cell's start: one place to the right then.
  FCellStart.assign(static_cast<size_t>(FCellsX) * static_cast<size_t>(FCellsY) + 1, 0);
  for (int32_t k = 0; k < n; ++k)
    if (!FConvex[static_cast<size_t>(k)]) ++FCellStart[cellOf(FPoint[static_cast<size_t>(k)]) + 1];
  for (size_t i = 1; i < FCellStart.size(); ++i) FCellStart[i] += FCellStart[i - 1];
  FCellCorners.resize(static_cast<size_t>(count));
  for (int32_t k = 0; k < n; ++k)
    if (!FConvex[static_cast<size_t>(k)])
      FCellCorners[static_cast<size_t>(FCellStart[cellOf(FPoint[static_cast<size_t>(k)])]++)] = k;
  std::copy_backward(FCellStart.begin(), FCellStart.end() - 1, FCellStart.end());
  FCellStart[0] = 0;
}

template <class F>
int32_t TEarClipper::FindGridCorner(int32_t a, int32_t b, int32_t c, F&& Test) const {
  if (FCellsX == 0) return -1;
  const TPoint2 &pa = FPoint[static_cast<size_t>(a)], &pb = FPoint[static_cast<size_t>(b)],
                &pc = FPoint[static_cast<size_t>(c)];
  // A hair of margin keeps corners on the triangle's edges and the grid's border in.
  const double marginX = 1e-9 * FCellW * FCellsX, marginY = 1e-9 * FCellH * FCellsY;
  const double left = FGridX - marginX, right = FGridX + FCellW * FCellsX + marginX;
  const double bottom = FGridY - marginY, top = FGridY + FCellH * FCellsY + marginY;
  const double x0 = std::min({pa.X, pb.X, pc.X}), x1 = std::max({pa.X, pb.X, pc.X});
  const double y0 = std::min({pa.Y, pb.Y, pc.Y}), y1 = std::max({pa.Y, pb.Y, pc.Y});
  if (x1 < left || x0 > right || y1 < bottom || y0 > top) return -1;
  // Cell numbers as doubles first: a place far outside the grid gives no int overflow.
  const auto cellOf = [](double v, double origin, double size, int32_t cells) {
    return static_cast<int32_t>(std::clamp(std::floor((v - origin) / size), 0.0, cells - 1.0));
  };
  const auto findInRow = [&](int32_t r, int32_t c0, int32_t c1) {
    const size_t row = static_cast<size_t>(r) * static_cast<size_t>(FCellsX);
    for (int32_t i = FCellStart[row + static_cast<size_t>(c0)];
         i < FCellStart[row + static_cast<size_t>(c1) + 1]; ++i) {
      const int32_t v = FCellCorners[static_cast<size_t>(i)];
      if (FAlive[static_cast<size_t>(v)] && !FConvex[static_cast<size_t>(v)] && v != a && v != b &&
          v != c && Test(v))
        return v;
    }
    return int32_t{-1};
  };
  const int32_t cx0 = cellOf(x0 - marginX, FGridX, FCellW, FCellsX);
  const int32_t cx1 = cellOf(x1 + marginX, FGridX, FCellW, FCellsX);
  const int32_t cy0 = cellOf(y0 - marginY, FGridY, FCellH, FCellsY);
  const int32_t cy1 = cellOf(y1 + marginY, FGridY, FCellH, FCellsY);
  // Most triangles are small, and their few cells are taken whole.
  if (int64_t{cx1 - cx0 + 1} * (cy1 - cy0 + 1) <= 16) {
    for (int32_t r = cy0; r <= cy1; ++r)
      if (const int32_t v = findInRow(r, cx0, cx1); v >= 0) return v;
    return -1;
  }
  // A big one is cut to the grid's rectangle and then taken row by row, only the cells it
  // reaches within each row's band: a long thin triangle across the grid meets few of the
  // cells of its bounding box.
  std::array<TPoint2, 8> buffers[2] = {{pa, pb, pc}, {}};
  int32_t count = 3, current = 0;
  const auto clip = [&](auto inside, auto cross) {
    const std::array<TPoint2, 8>& in = buffers[current];
    std::array<TPoint2, 8>& out = buffers[1 - current];
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
      const TPoint2 &u = in[static_cast<size_t>(i)], &w = in[static_cast<size_t>((i + 1) % count)];
      const bool inU = inside(u), inW = inside(w);
      if (inU) out[static_cast<size_t>(kept++)] = u;
      if (inU != inW) out[static_cast<size_t>(kept++)] = cross(u, w);
    }
    current = 1 - current;
    count = kept;
  };
  const auto atX = [](double x) {
    return [x](const TPoint2& u, const TPoint2& w) {
      return TPoint2{x, u.Y + (w.Y - u.Y) * (x - u.X) / (w.X - u.X)};
    };
  };
  const auto atY = [](double y) {
    return [y](const TPoint2& u, const TPoint2& w) {
      return TPoint2{u.X + (w.X - u.X) * (y - u.Y) / (w.Y - u.Y), y};
    };
  };
  if (x0 < left) clip([&](const TPoint2& u) { return u.X >= left; }, atX(left));
  if (count > 0 && x1 > right) clip([&](const TPoint2& u) { return u.X <= right; }, atX(right));
  if (count > 0 && y0 < bottom) clip([&](const TPoint2& u) { return u.Y >= bottom; }, atY(bottom));
  if (count > 0 && y1 > top) clip([&](const TPoint2& u) { return u.Y <= top; }, atY(top));
  if (count == 0) return -1;
  const std::array<TPoint2, 8>& poly = buffers[current];
  double py0 = poly[0].Y, py1 = poly[0].Y;
  for (int32_t i = 1; i < count; ++i) {
    py0 = std::min(py0, poly[static_cast<size_t>(i)].Y);
    py1 = std::max(py1, poly[static_cast<size_t>(i)].Y);
  }
  const int32_t r0 = cellOf(py0 - marginY, FGridY, FCellH, FCellsY);
  const int32_t r1 = cellOf(py1 + marginY, FGridY, FCellH, FCellsY);
  for (int32_t r = r0; r <= r1; ++r) {
    const double lo = std::max(py0, FGridY + FCellH * r) - marginY;
    const double hi = std::min(py1, FGridY + FCellH * (r + 1)) + marginY;
    double rx0 = std::numeric_limits<double>::infinity(), rx1 = -rx0;
    const auto take = [&](double x) {
      rx0 = std::min(rx0, x);
      rx1 = std::max(rx1, x);
    };
    for (int32_t i = 0; i < count; ++i) {
      const TPoint2 &u = poly[static_cast<size_t>(i)],
                    &w = poly[static_cast<size_t>((i + 1) % count)];
      if (u.Y >= lo && u.Y <= hi) take(u.X);
      // Where the edge crosses the band's two borders.
      for (const double y : {lo, hi})
        if ((u.Y < y) != (w.Y < y)) take(u.X + (w.X - u.X) * (y - u.Y) / (w.Y - u.Y));
    }
    if (!(rx0 <= rx1)) continue;
    const int32_t v = findInRow(r, cellOf(rx0 - marginX, FGridX, FCellW, FCellsX),
                                cellOf(rx1 + marginX, FGridX, FCellW, FCellsX));
    if (v >= 0) return v;
  }
  return -1;
}

bool TEarClipper::Before(int32_t a, int32_t b) const {
  const double da = FDist[static_cast<size_t>(a)], db = FDist[static_cast<size_t>(b)];
  return da != db ? da < db : a < b;
}

void TEarClipper::HeapMove(size_t at, int32_t k) {
  FHeap[at] = k;
  FHeapAt[static_cast<size_t>(k)] = static_cast<int32_t>(at);
}

void TEarClipper::HeapUp(size_t at) {
  const int32_t k = FHeap[at];
  while (at > 0) {
    const size_t parent = (at - 1) / 2;
    if (!Before(k, FHeap[parent])) break;
    HeapMove(at, FHeap[parent]);
    at = parent;
  }
  HeapMove(at, k);
}

void TEarClipper::HeapDown(size_t at) {
  const int32_t k = FHeap[at];
  for (;;) {
    size_t child = 2 * at + 1;
    if (child >= FHeap.size()) break;
    if (child + 1 < FHeap.size() && Before(FHeap[child + 1], FHeap[child])) ++child;
    if (!Before(FHeap[child], k)) break;
    HeapMove(at, FHeap[child]);
    at = child;
  }
  HeapMove(at, k);
}

// Puts corner k into the heap (its closing edge may have changed) or takes it out.
void TEarClipper::HeapSet(int32_t k, bool ear) {
  const int32_t at = FHeapAt[static_cast<size_t>(k)];
  if (ear) {
    if (at < 0) {
      FHeap.push_back(k);
      HeapUp(FHeap.size() - 1);
    } else {
      HeapUp(static_cast<size_t>(at));
      HeapDown(static_cast<size_t>(FHeapAt[static_cast<size_t>(k)]));
    }
    return;
  }
  if (at < 0) return;
  FHeapAt[static_cast<size_t>(k)] = -1;
  const int32_t last = FHeap.back();
  FHeap.pop_back();
  if (last == k) return;
  HeapMove(static_cast<size_t>(at), last);
  HeapUp(static_cast<size_t>(at));
  HeapDown(static_cast<size_t>(FHeapAt[static_cast<size_t>(last)]));
}

int32_t TEarClipper::HeapPop() {
  const int32_t top = FHeap.front();
  HeapSet(top, false);
  return top;
}

bool TEarClipper::Blocks(const TPoint2& pa, const TPoint2& pb, const TPoint2& pc, const TPoint2& p,
                         bool Strict) {
  // A corner at the place of one of the triangle's (a polygon with a seam, such as a ring cut
  // open, visits points twice) gives 0 on two sides and blocks nothing.
  if (!(Turn(pa, pb, p) > 0) || !(Turn(pb, pc, p) > 0)) return false;
  const double closing = Turn(pc, pa, p);
  return Strict ? closing >= 0 : closing > 0;
}

void TEarClipper::Evaluate(int32_t k) {
  const auto i = static_cast<size_t>(k);
  ++FVersion[i];
  const int32_t a = FPrev[i], c = FNext[i];
  const bool wasConvex = FConvex[i] != 0;
  FConvex[i] = Turn(FPoint[static_cast<size_t>(a)], FPoint[i], FPoint[static_cast<size_t>(c)]) > 0;
  // Cutting a neighbour only narrows a corner: one that turns the polygon's way now blocks
  // nothing any more.
  if (!wasConvex && FConvex[i]) Release(k);
  const auto& sa = FSpace[static_cast<size_t>(a)];
  const auto& sc = FSpace[static_cast<size_t>(c)];
  FDist[i] = (sa[0] - sc[0]) * (sa[0] - sc[0]) + (sa[1] - sc[1]) * (sa[1] - sc[1]) +
             (sa[2] - sc[2]) * (sa[2] - sc[2]);
  const int32_t blocker =
      FConvex[i] ? FindGridCorner(a, k, c,
                                  [&](int32_t v) {
                                    return Blocks(FPoint[static_cast<size_t>(a)], FPoint[i],
                                                  FPoint[static_cast<size_t>(c)],
                                                  FPoint[static_cast<size_t>(v)], true);
                                  })
                 : -1;
  HeapSet(k, FConvex[i] && blocker < 0);
  if (blocker < 0) return;
  // The corner waits on its blocker: it is tested again when that one turns the polygon's way.
  int32_t l = FFreeLink;
  if (l >= 0) {
    FFreeLink = FLinks[static_cast<size_t>(l)].Next;
  } else {
    l = static_cast<int32_t>(FLinks.size());
    FLinks.emplace_back();
  }
  FLinks[static_cast<size_t>(l)] = {k, FVersion[i], FLinkHead[static_cast<size_t>(blocker)]};
  FLinkHead[static_cast<size_t>(blocker)] = l;
}

void TEarClipper::Release(int32_t v) {
  int32_t l = FLinkHead[static_cast<size_t>(v)];
  FLinkHead[static_cast<size_t>(v)] = -1;
  while (l >= 0) {
    const TBlockLink link = FLinks[static_cast<size_t>(l)];
    FLinks[static_cast<size_t>(l)].Next = FFreeLink;
    FFreeLink = l;
    // A corner whose triangle changed since was tested again then.
    const auto k = static_cast<size_t>(link.Candidate);
    if (FAlive[k] && FVersion[k] == link.Version) Evaluate(link.Candidate);
    l = link.Next;
  }
}

int32_t TEarClipper::LooseEar() const {
  int32_t chosen = -1;
  for (int32_t k = FHead, m = 0; m < FLeft; k = FNext[static_cast<size_t>(k)], ++m) {
    const auto i = static_cast<size_t>(k);
    if (!FConvex[i] || (chosen >= 0 && !(FDist[i] < FDist[static_cast<size_t>(chosen)]))) continue;
    const int32_t a = FPrev[i], c = FNext[i];
    if (FindGridCorner(a, k, c, [&](int32_t v) {
          return Blocks(FPoint[static_cast<size_t>(a)], FPoint[i], FPoint[static_cast<size_t>(c)],
                        FPoint[static_cast<size_t>(v)], false);
        }) < 0)
      chosen = k;
  }
  return chosen;
}

void TEarClipper::Cut(int32_t k, TIntegerList& Corners) {
  const auto i = static_cast<size_t>(k);
  HeapSet(k, false);
  const int32_t a = FPrev[i], c = FNext[i];
  Corners.Add(a);
  Corners.Add(k);
  Corners.Add(c);
  FNext[static_cast<size_t>(a)] = c;
  FPrev[static_cast<size_t>(c)] = a;
  FAlive[i] = 0;
  if (FHead == k) FHead = c;
  --FLeft;
  Evaluate(a);
  Evaluate(c);
}

bool TEarClipper::Split(std::span<const TAffineVector> positions, std::span<const int32_t> polygon,
                        TIntegerList& Corners) {
  const auto n = static_cast<int32_t>(polygon.size());
  if (n < 3) return true;
  if (n == 3) {
    for (const int32_t k : {0, 1, 2}) Corners.Add(k);
    return true;
  }
  return Project(positions, polygon) && Clip(Corners);
}

bool TEarClipper::Clip(TIntegerList& Corners) {
  const auto n = static_cast<int32_t>(FPoint.size());
  if (n <= kSmallPolygon) return ClipSmall(Corners);
  const auto size = static_cast<size_t>(n);
  FPrev.resize(size);
  FNext.resize(size);
  for (int32_t k = 0; k < n; ++k) {
    FPrev[static_cast<size_t>(k)] = k == 0 ? n - 1 : k - 1;
    FNext[static_cast<size_t>(k)] = k + 1 == n ? 0 : k + 1;
  }
  FAlive.assign(size, 1);
  FConvex.resize(size);
  for (size_t k = 0; k < size; ++k)
    FConvex[k] = Turn(FPoint[static_cast<size_t>(FPrev[k])], FPoint[k],
                      FPoint[static_cast<size_t>(FNext[k])]) > 0;
  BuildGrid();
  FVersion.assign(size, 0);
  FLinkHead.assign(size, -1);
  FFreeLink = -1;
  FDist.resize(size);
  FLinks.clear();
  FHeap.clear();
  FHeapAt.assign(size, -1);
  FHead = 0;
  FLeft = n;
  for (int32_t k = 0; k < n; ++k) Evaluate(k);

  // Corners grows by push_back only: callers append polygon after polygon to one list.
  const int32_t start = Corners.Count();
  while (FLeft > 3) {
    int32_t chosen = FHeap.empty() ? LooseEar() : HeapPop();
    if (chosen < 0) {
      Corners.Data.resize(static_cast<size_t>(start));
      return false;
    }
    Cut(chosen, Corners);
  }
  const int32_t b = FNext[static_cast<size_t>(FHead)];
  return AddLastTriangle(FHead, b, FNext[static_cast<size_t>(b)], start, Corners);
}

bool TEarClipper::AddLastTriangle(int32_t a, int32_t b, int32_t c, int32_t start,
                                  TIntegerList& Corners) const {
  // Every ear cut turned the polygon's way; the last three corners were never tested. Where the
  // polygon crosses itself, or turns against itself in a part, they turn the other way: then no
  // triangles cover the polygon once, and the split fails rather than lay a triangle outside.
  if (Turn(FPoint[static_cast<size_t>(a)], FPoint[static_cast<size_t>(b)],
           FPoint[static_cast<size_t>(c)]) < 0) {
    Corners.Data.resize(static_cast<size_t>(start));
    return false;
  }
  Corners.Add(a);
  Corners.Add(b);
  Corners.Add(c);
  return true;
}

bool TEarClipper::ClipSmall(TIntegerList& Corners) {
  const auto n = static_cast<int32_t>(FPoint.size());
  const TPoint2* point = FPoint.data();
  const std::array<double, 3>* space = FSpace.data();
  // Per corner whether it is an ear, tested only when it is the candidate: an ear stays one
  // until its triangle changes, a blocked corner until then or until a blocker turns the
  // polygon's way.
  enum class TEar : uint8_t { Unknown, Yes, Blocked };
  int32_t prev[kSmallPolygon], next[kSmallPolygon], reflex[kSmallPolygon];
  double dist[kSmallPolygon];
  bool alive[kSmallPolygon], convex[kSmallPolygon];
  TEar ear[kSmallPolygon];
  // The closing edge's length counts only at corners that turn the polygon's way.
  const auto evaluate = [&](int32_t k) {
    const int32_t a = prev[k], c = next[k];
    convex[k] = Turn(point[a], point[k], point[c]) > 0;
    ear[k] = TEar::Unknown;
    if (!convex[k]) return;
    const std::array<double, 3>&sa = space[a], &sc = space[c];
    dist[k] = (sa[0] - sc[0]) * (sa[0] - sc[0]) + (sa[1] - sc[1]) * (sa[1] - sc[1]) +
              (sa[2] - sc[2]) * (sa[2] - sc[2]);
  };
  for (int32_t k = 0; k < n; ++k) {
    prev[k] = k == 0 ? n - 1 : k - 1;
    next[k] = k + 1 == n ? 0 : k + 1;
    alive[k] = true;
  }
  // As in the grid: only the corners that did not turn the polygon's way at the start, and do
  // not now, can block an ear.
  int32_t reflexCount = 0;
  for (int32_t k = 0; k < n; ++k) {
    evaluate(k);
    if (!convex[k]) reflex[reflexCount++] = k;
  }
  const auto blocked = [&](int32_t k, bool strict) {
    const int32_t a = prev[k], c = next[k];
    for (int32_t i = 0; i < reflexCount; ++i) {
      const int32_t v = reflex[i];
      if (alive[v] && !convex[v] && v != a && v != k && v != c &&
          Blocks(point[a], point[k], point[c], point[v], strict))
        return true;
    }
    return false;
  };

  const int32_t start = Corners.Count();
  int32_t head = 0;
  for (int32_t left = n; left > 3; --left) {
    // The ear of the shortest closing edge, the earlier corner on a tie, found by testing the
    // candidates in that order; without one, the loose ear as LooseEar chooses it, walking
    // from the head.
    int32_t chosen = -1;
    for (;;) {
      int32_t best = -1;
      for (int32_t k = 0; k < n; ++k)
        if (alive[k] && convex[k] && ear[k] != TEar::Blocked && (best < 0 || dist[k] < dist[best]))
          best = k;
      if (best < 0) break;
      if (ear[best] == TEar::Unknown) ear[best] = blocked(best, true) ? TEar::Blocked : TEar::Yes;
      if (ear[best] == TEar::Yes) {
        chosen = best;
        break;
      }
    }
    if (chosen < 0)
      for (int32_t k = head, m = 0; m < left; k = next[k], ++m)
        if (convex[k] && (chosen < 0 || dist[k] < dist[chosen]) && !blocked(k, false)) chosen = k;
    if (chosen < 0) {
      Corners.Data.resize(static_cast<size_t>(start));
      return false;
    }
    const int32_t a = prev[chosen], c = next[chosen];
    Corners.Add(a);
    Corners.Add(chosen);
    Corners.Add(c);
    next[a] = c;
    prev[c] = a;
    alive[chosen] = false;
    if (head == chosen) head = c;
    const bool released = !convex[a] || !convex[c];
    evaluate(a);
    evaluate(c);
    // A corner that now turns the polygon's way blocks nothing any more.
    if (released && (convex[a] || convex[c]))
      for (int32_t k = 0; k < n; ++k)
        if (ear[k] == TEar::Blocked) ear[k] = TEar::Unknown;
  }
  return AddLastTriangle(head, next[head], next[next[head]], start, Corners);
}

bool TEarClipper::FindPlaces() {
  const size_t n = FSpace.size();
  FPlace.resize(n);
  // A few corners are compared pair by pair.
  if (n <= static_cast<size_t>(kSmallPolygon)) {
    bool repeated = false;
    for (size_t k = 0; k < n; ++k) {
      const std::array<double, 3>& p = FSpace[k];
      size_t j = 0;
      while (FSpace[j][0] != p[0] || FSpace[j][1] != p[1] || FSpace[j][2] != p[2]) ++j;
      FPlace[k] = static_cast<int32_t>(j);
      repeated |= j != k;
    }
    return repeated;
  }
  FOrder.resize(n);
  for (size_t k = 0; k < n; ++k) FOrder[k] = static_cast<int32_t>(k);
  const auto at = [&](int32_t k) -> const std::array<double, 3>& {
    return FSpace[static_cast<size_t>(k)];
  };
  // Finite values only (Project refused the others), -0 and 0 alike.
  std::sort(FOrder.begin(), FOrder.end(), [&](int32_t a, int32_t b) { return at(a) < at(b); });
  bool repeated = false;
  int32_t place = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i == 0 || at(FOrder[i]) != at(FOrder[i - 1]))
      place = FOrder[i];
    else
      repeated = true;
    FPlace[static_cast<size_t>(FOrder[i])] = place;
  }
  return repeated;
}

bool TEarClipper::SplitLoops(TIntegerList& Corners) {
  const auto n = static_cast<int32_t>(FPoint.size());
  // Twice the signed area of the triangle from the first corner to the edge (a, b): the areas of
  // the polygon and of its loops are sums of them.
  const TPoint2 origin = FPoint[0];
  const auto sector = [&](int32_t a, int32_t b) {
    return Turn(origin, FPoint[static_cast<size_t>(a)], FPoint[static_cast<size_t>(b)]);
  };
  double total = 0, scale = 0;
  for (int32_t k = 0; k < n; ++k) {
    const double s = sector(k, k + 1 == n ? 0 : k + 1);
    total += s;
    scale += std::fabs(s);
  }
  // A loop whose area is within the rounding of these sums has none.
  const double tolerance = 1e-9 * scale;

  // The corners walked and not yet split off, with the area of the path along them; a loop is
  // closed when a corner comes back to the place of one of them. FPlaceTop: per place its last
  // corner on the stack (-1 for none); FStackBelow: the one it hid.
  FStack.clear();
  FStackPath.clear();
  FStackBelow.clear();
  FPlaceTop.assign(static_cast<size_t>(n), -1);
  FLoopCorners.clear();
  FLoopStarts.clear();
  const auto addLoop = [&](size_t from) {
    FLoopStarts.push_back(static_cast<int32_t>(FLoopCorners.size()));
    FLoopCorners.insert(FLoopCorners.end(), FStack.begin() + static_cast<ptrdiff_t>(from),
                        FStack.end());
  };
  double splitOff = 0;
  for (int32_t k = 0; k < n; ++k) {
    const auto place = static_cast<size_t>(FPlace[static_cast<size_t>(k)]);
    const int32_t s = FPlaceTop[place];
    if (s >= 0) {
      // The loop from the stack's corner s round to k, which stands in the same place.
      const auto from = static_cast<size_t>(s), top = FStack.size() - 1;
      const double area = FStackPath[top] - FStackPath[from] + sector(FStack[top], FStack[from]);
      // Split off only where both parts turn the polygon's way (or have no area): a loop turning
      // the other way is a hole, reached along a bridge of two edges, which the clipper cuts
      // round as a whole.
      if (area >= -tolerance && total - splitOff - area >= -tolerance) {
        if (area > tolerance) addLoop(from);
        splitOff += area;
        for (size_t i = top; i > from; --i)
          FPlaceTop[static_cast<size_t>(FPlace[static_cast<size_t>(FStack[i])])] = FStackBelow[i];
        FStack.resize(from + 1);
        FStackPath.resize(from + 1);
        FStackBelow.resize(from + 1);
        continue;
      }
    }
    FStackPath.push_back(FStack.empty() ? 0 : FStackPath.back() + sector(FStack.back(), k));
    FStackBelow.push_back(s);
    FPlaceTop[place] = static_cast<int32_t>(FStack.size());
    FStack.push_back(k);
  }
  if (total - splitOff > tolerance) addLoop(0);
  if (FLoopStarts.empty()) return false;

  // Each loop on its own, in the polygon's plane.
  std::swap(FPoint, FWholePoint);
  std::swap(FSpace, FWholeSpace);
  const int32_t start = Corners.Count();
  FLoopStarts.push_back(static_cast<int32_t>(FLoopCorners.size()));
  for (size_t l = 0; l + 1 < FLoopStarts.size(); ++l) {
    const std::span<const int32_t> loop(FLoopCorners.data() + FLoopStarts[l],
                                        static_cast<size_t>(FLoopStarts[l + 1] - FLoopStarts[l]));
    FPoint.clear();
    FSpace.clear();
    for (const int32_t k : loop) {
      FPoint.push_back(FWholePoint[static_cast<size_t>(k)]);
      FSpace.push_back(FWholeSpace[static_cast<size_t>(k)]);
    }
    FLoopSplit.Clear();
    if (loop.size() == 3) {
      for (const int32_t k : {0, 1, 2}) FLoopSplit.Add(k);
    } else if (!Clip(FLoopSplit)) {
      Corners.Data.resize(static_cast<size_t>(start));
      return false;
    }
    for (const int32_t c : FLoopSplit) Corners.Add(loop[static_cast<size_t>(c)]);
  }
  return true;
}

std::string FannedPolygonsMessage(int32_t Count) {
  return std::to_string(Count) +
         (Count == 1 ? " polygon crosses itself, has no area or more than "
                     : " polygons cross themselves, have no area or more than ") +
         std::to_string(kMaxTessellatedCorners) +
         (Count == 1 ? " corners and was split into triangles from its first corner."
                     : " corners and were split into triangles from their first corners.");
}

void KeepDistinctCorners(std::span<const TAffineVector> positions, std::span<const int32_t> polygon,
                         std::vector<int32_t>& Kept) {
  Kept.clear();
  const auto n = static_cast<int32_t>(polygon.size());
  for (int32_t k = 0; k < n; ++k)
    if (Kept.empty() || !SamePlace(positions, polygon, Kept.back(), k)) Kept.push_back(k);
  while (Kept.size() > 1 && SamePlace(positions, polygon, Kept.back(), Kept.front()))
    Kept.pop_back();
}

bool TEarClipper::SplitPolygon(std::span<const TAffineVector> positions,
                               std::span<const int32_t> polygon, TIntegerList& Corners,
                               bool FanWhenNoEar) {
  static constexpr int32_t kTriangle[] = {0, 1, 2};
  // The two triangles of a quad from its corner 0 or 1.
  static constexpr int32_t kQuad[2][6] = {{0, 1, 2, 0, 2, 3}, {1, 2, 3, 1, 3, 0}};
  if (polygon.size() == 3) {
    Corners.Data.insert(Corners.Data.end(), std::begin(kTriangle), std::end(kTriangle));
    return true;
  }
  // Most quads repeat no corner: split at once, without the clipper's lists.
  if (polygon.size() == 4 && !SamePlace(positions, polygon, 0, 1) &&
      !SamePlace(positions, polygon, 1, 2) && !SamePlace(positions, polygon, 2, 3) &&
      !SamePlace(positions, polygon, 3, 0)) {
    const int32_t quad[4] = {polygon[0], polygon[1], polygon[2], polygon[3]};
    const int32_t from = QuadDiagonalCorner(positions, quad);
    if (from < 0 && !FanWhenNoEar) return false;
    const auto& split = kQuad[from > 0 ? 1 : 0];
    Corners.Data.insert(Corners.Data.end(), std::begin(split), std::end(split));
    return from >= 0;
  }
  KeepDistinctCorners(positions, polygon, FKept);
  const auto n = static_cast<int32_t>(FKept.size());
  const auto fan = [&] {
    for (int32_t k = 2; k < n; ++k)
      for (const int32_t c : {0, k - 1, k}) Corners.Add(FKept[static_cast<size_t>(c)]);
  };
  if (n <= 3) {
    fan();
    return true;
  }
  if (n == 4) {
    const int32_t quad[4] = {
        polygon[static_cast<size_t>(FKept[0])], polygon[static_cast<size_t>(FKept[1])],
        polygon[static_cast<size_t>(FKept[2])], polygon[static_cast<size_t>(FKept[3])]};
    const int32_t from = QuadDiagonalCorner(positions, quad);
    if (from < 0 && !FanWhenNoEar) return false;
    for (const int32_t c : kQuad[from > 0 ? 1 : 0]) Corners.Add(FKept[static_cast<size_t>(c)]);
    return from >= 0;
  }
  FKeptValues.resize(FKept.size());
  for (size_t k = 0; k < FKept.size(); ++k) FKeptValues[k] = polygon[static_cast<size_t>(FKept[k])];
  FKeptSplit.Clear();
  if (n <= kMaxTessellatedCorners && Project(positions, FKeptValues) &&
      (FindPlaces() ? SplitLoops(FKeptSplit) : Clip(FKeptSplit))) {
    // Corners grows by push_back only: the readers append the polygons of a whole face group to
    // one list, and room reserved for each polygon would move the whole list each time.
    for (const int32_t c : FKeptSplit) Corners.Add(FKept[static_cast<size_t>(c)]);
    return true;
  }
  if (FanWhenNoEar) fan();
  return false;
}
