#include "model/delaunay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <random>

namespace {

// ---- Exact orientation and in-circle signs ------------------------------------------------
// Floating-point expansions: a value is held exactly as a sum of non-overlapping doubles in
// increasing magnitude, zeros left out; its sign is the sign of the last component.

constexpr double kEpsilon = 0x1p-53;
constexpr double kOrientBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

inline void TwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

inline void FastTwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  y = b - (x - a);
}

inline void TwoProduct(double a, double b, double& x, double& y) {
  x = a * b;
#ifdef __FMA__
  y = std::fma(a, b, -x);
#else
  // Without a fused multiply-add the compiler contracts nothing, so the split is exact.
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const auto split = [](double v, double& hi, double& lo) {
    const double c = kSplitter * v;
    hi = c - (c - v);
    lo = v - hi;
  };
  double ahi, alo, bhi, blo;
  split(a, ahi, alo);
  split(b, bhi, blo);
  const double err1 = x - ahi * bhi;
  const double err2 = err1 - alo * bhi;
  const double err3 = err2 - ahi * blo;
  y = alo * blo - err3;
#endif
}

// a - b exactly, as an expansion of one or two components; the length.
int Difference(double a, double b, double* h) {
  const double x = a - b;
  const double bv = a - x;
  const double av = x + bv;
  const double y = (a - av) + (bv - b);
  if (y == 0) {
    h[0] = x;
    return 1;
  }
  h[0] = y;
  h[1] = x;
  return 2;
}

// h += f in place; h needs room for its length plus flen components.
int Grow(double* h, int hlen, const double* f, int flen) {
  for (int i = 0; i < flen; ++i) {
    double q = f[i];
    int k = 0;
    for (int j = 0; j < hlen; ++j) {
      double s, err;
      TwoSum(q, h[j], s, err);
      q = s;
      if (err != 0) h[k++] = err;
    }
    if (q != 0 || k == 0) h[k++] = q;
    hlen = k;
  }
  return hlen;
}

// h = e * b; h needs room for 2 * elen components.
int Scale(const double* e, int elen, double b, double* h) {
  double q, hh;
  TwoProduct(e[0], b, q, hh);
  int k = 0;
  if (hh != 0) h[k++] = hh;
  for (int i = 1; i < elen; ++i) {
    double p1, p0, sum;
    TwoProduct(e[i], b, p1, p0);
    TwoSum(q, p0, sum, hh);
    if (hh != 0) h[k++] = hh;
    FastTwoSum(p1, sum, q, hh);
    if (hh != 0) h[k++] = hh;
  }
  if (q != 0 || k == 0) h[k++] = q;
  return k;
}

constexpr int kMaxFactor = 16;

// h = e * f with flen, elen <= kMaxFactor; h needs room for 2 * elen * flen components.
int Multiply(const double* e, int elen, const double* f, int flen, double* h) {
  int hlen = Scale(e, elen, f[0], h);
  double t[2 * kMaxFactor];
  for (int j = 1; j < flen; ++j) hlen = Grow(h, hlen, t, Scale(e, elen, f[j], t));
  return hlen;
}

void Negate(double* h, int hlen) {
  for (int i = 0; i < hlen; ++i) h[i] = -h[i];
}

// e1 * f1 - e2 * f2 of expansions of up to two components each; h needs room for 16.
int CrossTerm(const double* e1, int e1len, const double* f1, int f1len, const double* e2, int e2len,
              const double* f2, int f2len, double* h) {
  double b[8];
  const int hlen = Multiply(e1, e1len, f1, f1len, h);
  const int blen = Multiply(e2, e2len, f2, f2len, b);
  Negate(b, blen);
  return Grow(h, hlen, b, blen);
}

double OrientExact(double ax, double ay, double bx, double by, double cx, double cy) {
  double acx[2], acy[2], bcx[2], bcy[2], det[16];
  const int acxl = Difference(ax, cx, acx), acyl = Difference(ay, cy, acy);
  const int bcxl = Difference(bx, cx, bcx), bcyl = Difference(by, cy, bcy);
  const int len = CrossTerm(acx, acxl, bcy, bcyl, acy, acyl, bcx, bcxl, det);
  return det[len - 1];
}

// Positive when c lies to the left of a -> b, negative to the right, 0 on the line.
double Orient(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double det = left - right;
  const double bound = kOrientBound * (std::fabs(left) + std::fabs(right));
  if (det > bound || -det > bound) return det;
  return OrientExact(ax, ay, bx, by, cx, cy);
}

double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                     double dy) {
  double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
  const int adxl = Difference(ax, dx, adx), adyl = Difference(ay, dy, ady);
  const int bdxl = Difference(bx, dx, bdx), bdyl = Difference(by, dy, bdy);
  const int cdxl = Difference(cx, dx, cdx), cdyl = Difference(cy, dy, cdy);
  // lift(u) * (v x w) for (u, v, w) = (a, b, c), (b, c, a), (c, a, b).
  const auto term = [](const double* ux, int uxl, const double* uy, int uyl, const double* vx,
                       int vxl, const double* vy, int vyl, const double* wx, int wxl,
                       const double* wy, int wyl, double* h) {
    double lift[16], yy[8], cross[16];
    int liftl = Multiply(ux, uxl, ux, uxl, lift);
    liftl = Grow(lift, liftl, yy, Multiply(uy, uyl, uy, uyl, yy));
    const int crossl = CrossTerm(vx, vxl, wy, wyl, wx, wxl, vy, vyl, cross);
    return Multiply(lift, liftl, cross, crossl, h);
  };
  double det[3 * 512], part[512];
  int len = term(adx, adxl, ady, adyl, bdx, bdxl, bdy, bdyl, cdx, cdxl, cdy, cdyl, det);
  len = Grow(det, len, part,
             term(bdx, bdxl, bdy, bdyl, cdx, cdxl, cdy, cdyl, adx, adxl, ady, adyl, part));
  len = Grow(det, len, part,
             term(cdx, cdxl, cdy, cdyl, adx, adxl, ady, adyl, bdx, bdxl, bdy, bdyl, part));
  return det[len - 1];
}

// Positive when d lies inside the circle through a, b, c (counterclockwise), 0 on it.
double InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                double dy) {
  const double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx,
               cdy = cy - dy;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy, alift = adx * adx + ady * ady;
  const double cdxady = cdx * ady, adxcdy = adx * cdy, blift = bdx * bdx + bdy * bdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady, clift = cdx * cdx + cdy * cdy;
  const double det =
      alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = kInCircleBound * permanent;
  if (det > bound || -det > bound) return det;
  return InCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

// ---- The triangulation under construction ---------------------------------------------------

// Instead of a finite enclosing triangle, whose corners can take hull triangles away from a
// flat or far-off set however large it is made, the hull is closed by outer triangles: each
// hull edge (u, v) has one (u, v, Outer) with a corner standing for all points beyond it. A
// point conflicts with an outer triangle when it lies beyond its hull edge, or on the edge
// itself.
struct TMesher {
  std::vector<double> X, Y;
  int32_t Outer = 0;  // the corner of the outer triangles: one past the last point
  // Per triangle: corners counterclockwise, the neighbour across edge i (corner i to i + 1),
  // the stamps of the hole being grown and of the triangles kept out of it. A removed triangle
  // has corner 0 at -1.
  std::vector<int32_t> V, N, Mark, Ban;
  std::vector<int32_t> Free;
  std::vector<int32_t> Cavity, Protected, Boundary, StartOf;
  int32_t Stamp = 0, BanStamp = 0;
  int32_t Last = 0;

  int32_t Corner(int32_t t, int i) const { return V[3 * static_cast<size_t>(t) + i]; }
  int32_t& Neighbour(int32_t t, int i) { return N[3 * static_cast<size_t>(t) + i]; }
  bool IsOuter(int32_t t) const {
    return Corner(t, 0) == Outer || Corner(t, 1) == Outer || Corner(t, 2) == Outer;
  }
  double OrientPoints(int32_t a, int32_t b, int32_t p) const {
    return Orient(X[a], Y[a], X[b], Y[b], X[p], Y[p]);
  }
  double OrientEdge(int32_t t, int i, int32_t p) const {
    return OrientPoints(Corner(t, i), Corner(t, (i + 1) % 3), p);
  }
  bool CircleHolds(int32_t t, int32_t p) const {
    const int32_t a = Corner(t, 0), b = Corner(t, 1), c = Corner(t, 2);
    if (a != Outer && b != Outer && c != Outer)
      return InCircle(X[a], Y[a], X[b], Y[b], X[c], Y[c], X[p], Y[p]) > 0;
    // The hull edge u -> v, the outer corner following it.
    const int32_t u = a == Outer ? b : b == Outer ? c : a;
    const int32_t v = a == Outer ? c : b == Outer ? a : b;
    const double side = OrientPoints(u, v, p);
    if (side != 0) return side > 0;
    const long double ux = X[u], uy = Y[u], vx = X[v], vy = Y[v], px = X[p], py = Y[p];
    return (px - ux) * (vx - ux) + (py - uy) * (vy - uy) > 0 &&
           (px - vx) * (ux - vx) + (py - vy) * (uy - vy) > 0;
  }

  int32_t NewTriangle(int32_t a, int32_t b, int32_t c) {
    int32_t t;
    if (!Free.empty()) {
      t = Free.back();
      Free.pop_back();
    } else {
      t = static_cast<int32_t>(Mark.size());
      V.resize(V.size() + 3);
      N.resize(N.size() + 3);
      Mark.push_back(0);
      Ban.push_back(0);
    }
    const size_t k = 3 * static_cast<size_t>(t);
    V[k] = a, V[k + 1] = b, V[k + 2] = c;
    N[k] = N[k + 1] = N[k + 2] = -1;
    return t;
  }

  // The first triangle, counterclockwise, closed by three outer triangles.
  void Start(int32_t a, int32_t b, int32_t c) {
    if (OrientPoints(a, b, c) < 0) std::swap(b, c);
    const int32_t t = NewTriangle(a, b, c);
    const int32_t corners[3] = {a, b, c};
    int32_t outer[3];
    for (int i = 0; i < 3; ++i) {
      outer[i] = NewTriangle(corners[(i + 1) % 3], corners[i], Outer);
      Neighbour(t, i) = outer[i];
      Neighbour(outer[i], 0) = t;
    }
    // Outer triangle i (v, u, Outer): edge 1 (u, Outer) meets edge 2 (Outer, u) of the outer
    // triangle of the edge before.
    for (int i = 0; i < 3; ++i) {
      const int32_t before = outer[(i + 2) % 3];
      Neighbour(outer[i], 1) = before;
      Neighbour(before, 2) = outer[i];
    }
    Last = t;
  }

  // The triangle holding p (inside or on its border), or the outer triangle of a hull edge
  // that p lies beyond, by a walk from the last new triangle.
  int32_t Locate(int32_t p) {
    int32_t t = Last;
    if (IsOuter(t)) {
      int32_t inner = t;
      for (int i = 0; i < 3; ++i)
        if (Corner(t, i) != Outer && Corner(t, (i + 1) % 3) != Outer) inner = Neighbour(t, i);
      t = inner;
    }
    const size_t limit = 4 * Mark.size() + 16;
    for (size_t step = 0; step < limit; ++step) {
      int32_t next = -1;
      for (int k = 0; k < 3 && next < 0; ++k) {
        const int i = static_cast<int>((k + step) % 3);
        if (OrientEdge(t, i, p) < 0) next = Neighbour(t, i);
      }
      if (next < 0) return t;
      if (IsOuter(next)) return next;
      t = next;
    }
    // A walk that does not arrive (it should not happen): look at every triangle.
    for (int32_t s = 0; s < static_cast<int32_t>(Mark.size()); ++s) {
      if (Corner(s, 0) < 0) continue;
      if (IsOuter(s)) {
        if (CircleHolds(s, p)) return s;
        continue;
      }
      bool in = true;
      for (int i = 0; i < 3 && in; ++i) in = OrientEdge(s, i, p) >= 0;
      if (in) return s;
    }
    return -1;
  }

  // The triangles to replace: those whose circumcircle holds p, grown through neighbours from
  // the protected ones and without the banned ones.
  void GrowCavity(int32_t p) {
    ++Stamp;
    Cavity.clear();
    for (int32_t t : Protected) {
      Mark[t] = Stamp;
      Cavity.push_back(t);
    }
    for (size_t k = 0; k < Cavity.size(); ++k) {
      const int32_t t = Cavity[k];
      for (int i = 0; i < 3; ++i) {
        const int32_t nb = Neighbour(t, i);
        if (Mark[nb] == Stamp || Ban[nb] == BanStamp || !CircleHolds(nb, p)) continue;
        Mark[nb] = Stamp;
        Cavity.push_back(nb);
      }
    }
  }

  void Insert(int32_t p) {
    const int32_t seed = Locate(p);
    if (seed < 0) return;
    Protected.assign(1, seed);
    if (!IsOuter(seed))
      for (int i = 0; i < 3; ++i)
        if (OrientEdge(seed, i, p) == 0) Protected.push_back(Neighbour(seed, i));
    // Every edge of the hole's border must see p, so that the fan of new triangles is valid. With
    // exact tests the hole always does; should a sign ever be wrong, the triangle behind an edge
    // that does not see p stays, rather than new triangles overlapping old ones.
    ++BanStamp;
    for (;;) {
      GrowCavity(p);
      int32_t blocked = -1;
      for (int32_t t : Cavity) {
        for (int i = 0; i < 3 && blocked < 0; ++i) {
          const int32_t a = Corner(t, i), b = Corner(t, (i + 1) % 3);
          if (Mark[Neighbour(t, i)] != Stamp && a != Outer && b != Outer &&
              OrientPoints(a, b, p) <= 0)
            blocked = t;
        }
        if (blocked >= 0) break;
      }
      if (blocked < 0 || std::find(Protected.begin(), Protected.end(), blocked) != Protected.end())
        break;
      Ban[blocked] = BanStamp;
    }
    Boundary.clear();
    for (int32_t t : Cavity)
      for (int i = 0; i < 3; ++i) {
        const int32_t nb = Neighbour(t, i);
        if (Mark[nb] != Stamp) {
          Boundary.push_back(Corner(t, i));
          Boundary.push_back(Corner(t, (i + 1) % 3));
          Boundary.push_back(nb);
        }
      }
    for (int32_t t : Cavity) {
      V[3 * static_cast<size_t>(t)] = -1;
      Free.push_back(t);
    }
    for (size_t k = 0; k < Boundary.size(); k += 3) {
      const int32_t a = Boundary[k], b = Boundary[k + 1], nb = Boundary[k + 2];
      const int32_t t = NewTriangle(a, b, p);
      Neighbour(t, 0) = nb;
      for (int j = 0; j < 3; ++j)
        if (Corner(nb, j) == b && Corner(nb, (j + 1) % 3) == a) Neighbour(nb, j) = t;
      StartOf[static_cast<size_t>(a)] = t;
      Last = t;
    }
    for (size_t k = 0; k < Boundary.size(); k += 3) {
      const int32_t t = StartOf[static_cast<size_t>(Boundary[k])];
      const int32_t next = StartOf[static_cast<size_t>(Boundary[k + 1])];
      Neighbour(t, 1) = next;
      Neighbour(next, 2) = t;
    }
  }
};

// Position of (X, Y), each 0..65535, along a Hilbert curve over that square.
uint64_t HilbertIndex(uint32_t X, uint32_t Y) {
  constexpr uint32_t kSide = 1u << 16;
  uint64_t d = 0;
  for (uint32_t half = kSide / 2; half > 0; half /= 2) {
    const uint32_t rx = (X & half) ? 1 : 0, ry = (Y & half) ? 1 : 0;
    d += uint64_t{half} * half * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        X = kSide - 1 - X;
        Y = kSide - 1 - Y;
      }
      std::swap(X, Y);
    }
  }
  return d;
}

// Slot of a cell of the duplicate index; whole-number cells differ in their high bits only, so
// the bits are mixed down.
size_t CellHash(double X, double Y) {
  uint64_t h = std::bit_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull;
  h ^= std::bit_cast<uint64_t>(Y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<size_t>(h);
}

}  // namespace

// The duplicate index's cells are two tolerances wide: a point within the tolerance of another
// lies in its cell or in the neighbour on the nearer side (both near the middle, for rounding).
constexpr double kCellSize = 2 * TDelaunay::kTolerance;

bool TDelaunay::HasPointNear(double X, double Y) const {
  if (FIndex.empty()) return false;
  const size_t mask = FIndex.size() - 1;
  const double fx = X / kCellSize, fy = Y / kCellSize;
  const double cx = std::floor(fx), cy = std::floor(fy);
  double xs[3] = {cx, 0, 0}, ys[3] = {cy, 0, 0};
  int nx = 1, ny = 1;
  // Far from zero the neighbouring cells are the same cell; it is looked at once.
  if (fx - cx < 0.51 && cx - 1 != cx) xs[nx++] = cx - 1;
  if (fx - cx > 0.49 && cx + 1 != cx) xs[nx++] = cx + 1;
  if (fy - cy < 0.51 && cy - 1 != cy) ys[ny++] = cy - 1;
  if (fy - cy > 0.49 && cy + 1 != cy) ys[ny++] = cy + 1;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      for (size_t slot = CellHash(xs[i], ys[j]);; ++slot) {
        const int32_t k = FIndex[slot & mask];
        if (k < 0) break;
        const TDelaunayPoint& q = FPoints[static_cast<size_t>(k)];
        if (std::fabs(q.X - X) < kTolerance && std::fabs(q.Y - Y) < kTolerance) return true;
      }
  return false;
}

void TDelaunay::IndexPoint(int32_t Index) {
  const TDelaunayPoint& p = FPoints[static_cast<size_t>(Index)];
  const size_t mask = FIndex.size() - 1;
  size_t slot = CellHash(std::floor(p.X / kCellSize), std::floor(p.Y / kCellSize));
  while (FIndex[slot & mask] >= 0) ++slot;
  FIndex[slot & mask] = Index;
}

void TDelaunay::GrowIndex() {
  FIndex.assign(std::max<size_t>(64, std::bit_ceil(FPoints.size() * 2 + 2)), -1);
  for (int32_t i = 0; i < static_cast<int32_t>(FPoints.size()); ++i) IndexPoint(i);
}

bool TDelaunay::AddPoint(int32_t Tag, float X, float Y) {
  if (!std::isfinite(X) || !std::isfinite(Y) || PointCount() >= kMaxPoints) return false;
  if (HasPointNear(X, Y)) return false;
  FPoints.push_back({X, Y, Tag});
  if (FIndex.size() < FPoints.size() * 2)
    GrowIndex();
  else
    IndexPoint(PointCount() - 1);
  return true;
}

bool TDelaunay::Triangulate() {
  SortPoints();
  if (PointCount() < 3) return true;
  try {
    BuildTriangles();
  } catch (const std::bad_alloc&) {
    FTriangles.clear();
    FTriangles.shrink_to_fit();
    return false;
  }
  return true;
}

void TDelaunay::SortPoints() {
  std::sort(FPoints.begin(), FPoints.end(), [](const TDelaunayPoint& a, const TDelaunayPoint& b) {
    if (a.X != b.X) return a.X < b.X;
    if (a.Y != b.Y) return a.Y < b.Y;
    return a.Tag < b.Tag;
  });
  if (!FIndex.empty()) GrowIndex();
}

void TDelaunay::BuildTriangles() {
  const int32_t n = PointCount();
  const size_t s = static_cast<size_t>(n);
  TMesher m;
  m.X.resize(s);
  m.Y.resize(s);
  for (size_t i = 0; i < s; ++i) m.X[i] = FPoints[i].X, m.Y[i] = FPoints[i].Y;
  m.Outer = n;
  const size_t expected = 2 * s + 2;
  m.V.reserve(3 * expected);
  m.N.reserve(3 * expected);
  m.Mark.reserve(expected);
  m.Ban.reserve(expected);
  m.StartOf.assign(s + 1, -1);

  // Insertion order: random rounds of doubling size, each along a space-filling curve. The
  // random rounds keep the triangles of each stage spread evenly, so a new point's hole stays
  // small (an order along x lets a straight hull side or a fan of long triangles reach every
  // new point); the curve keeps each point near the last one, so the walk to it stays short.
  // The random order is fixed, so the same points give the same triangles.
  std::vector<int32_t> order(s);
  for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  std::mt19937 random(20260101u);
  for (size_t i = s - 1; i > 0; --i)
    std::swap(order[i], order[std::uniform_int_distribution<size_t>(0, i)(random)]);
  double xmin = m.X[0], xmax = xmin, ymin = m.Y[0], ymax = ymin;
  for (size_t i = 0; i < s; ++i) {
    xmin = std::min(xmin, m.X[i]), xmax = std::max(xmax, m.X[i]);
    ymin = std::min(ymin, m.Y[i]), ymax = std::max(ymax, m.Y[i]);
  }
  const double xscale = xmax > xmin ? 65535 / (xmax - xmin) : 0;
  const double yscale = ymax > ymin ? 65535 / (ymax - ymin) : 0;
  std::vector<std::pair<uint64_t, int32_t>> keyed;
  for (size_t first = 0, last = std::min<size_t>(s, 64); first < s;
       first = last, last = std::min(s, 2 * last)) {
    keyed.clear();
    for (size_t k = first; k < last; ++k) {
      const auto i = static_cast<size_t>(order[k]);
      keyed.emplace_back(HilbertIndex(static_cast<uint32_t>((m.X[i] - xmin) * xscale),
                                      static_cast<uint32_t>((m.Y[i] - ymin) * yscale)),
                         order[k]);
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t k = first; k < last; ++k) order[k] = keyed[k - first].second;
  }
  // The first triangle: the first two points and the next one off their line.
  FTriangles.clear();
  size_t third = 2;
  while (third < s && m.OrientPoints(order[0], order[1], order[third]) == 0) ++third;
  if (third < s) {
    std::rotate(order.begin() + 2, order.begin() + static_cast<ptrdiff_t>(third),
                order.begin() + static_cast<ptrdiff_t>(third) + 1);
    m.Start(order[0], order[1], order[2]);
    for (size_t k = 3; k < s; ++k) m.Insert(order[k]);
  }

  std::vector<uint8_t> used(s, 0);
  for (int32_t t = 0; t < static_cast<int32_t>(m.Mark.size()); ++t) {
    if (m.Corner(t, 0) < 0 || m.IsOuter(t)) continue;
    const int32_t a = m.Corner(t, 0), b = m.Corner(t, 1), c = m.Corner(t, 2);
    FTriangles.push_back({a, c, b});
    used[static_cast<size_t>(a)] = used[static_cast<size_t>(b)] = used[static_cast<size_t>(c)] = 1;
  }
  if (std::find(used.begin(), used.end(), 0) != used.end())
    Host->ShowMessage("INCIRCUM - F - Points are coincident !!");
}
