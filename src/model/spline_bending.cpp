/*
 * Stacks copies of a mesh along its Y axis and then bends the stack onto a curve through a proxy's
 * nodes. TSplinePath holds the curve as runs of splines plus a table that turns a distance into a
 * global parameter, where one unit is one node interval. Bending takes each point's Y as a
 * distance, looks up its parameter, finds the run and evaluates the splines there. Repeating has
 * to come before bending, because bending replaces the Y values that the stacking relies on.
 */
#include "model/spline_bending.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "common/core_routines.h"
#include "engine/cubic_spline.h"
#include "engine/vector_geometry.h"

namespace {

// One run of nodes between bend nodes, with its three splines.
struct TPathRun {
  // Doubles as the global parameter of the run's first node: five nodes with a bend at node 2 give
  // runs starting at 0 and 2.
  int32_t Start = 0;  // node intervals before the run
  TCubicSpline Position;
  TCubicSpline Up;
  TCubicSpline ScaleTurn;  // Scale1, Scale2, rotation in radians
};

// Degrees to radians within -pi..pi, so that 170 and -170 degrees are 20 degrees apart.
float TurnAngle(float Degrees) {
  constexpr float Pi = std::numbers::pi_v<float>;
  constexpr float TwoPi = 2 * Pi;
  float a = Degrees * static_cast<float>(std::numbers::pi / 180);
  a = std::fmod(a, TwoPi);
  if (a > Pi) a -= TwoPi;
  if (a < -Pi) a += TwoPi;
  return a;
}

TPathRun MakeRun(const TProxySplineNodes& Nodes, const std::vector<int32_t>& Indices,
                 int32_t Start) {
  const size_t m = Indices.size();
  std::vector<float> px(m), py(m), pz(m), ux(m), uy(m), uz(m), s1(m), s2(m), ra(m);
  for (size_t k = 0; k < m; ++k) {
    const TProxySplineNode& n = Nodes[static_cast<size_t>(Indices[k])];
    px[k] = n.Position[0];
    py[k] = n.Position[1];
    pz[k] = n.Position[2];
    const TAffineVector u = SplineUpAxis(n.Up);
    ux[k] = u[0];
    uy[k] = u[1];
    uz[k] = u[2];
    s1[k] = n.Scale1;
    s2[k] = n.Scale2;
    ra[k] = TurnAngle(n.Rotation);
  }
  return TPathRun{Start, TCubicSpline(px, py, pz), TCubicSpline(ux, uy, uz),
                  TCubicSpline(s1, s2, ra)};
}

// Finds the parameter at a distance and the run that holds a parameter. Needs at least one node,
// which BendMeshAlongSpline checks first.
class TSplinePath {
 public:
  TSplinePath(const TProxySplineNodes& Nodes, int32_t Parts) {
    const int32_t N = static_cast<int32_t>(Nodes.size());
    // Runs: a bend node closes one run and starts the next; neighbouring runs share it.
    std::vector<int32_t> Current;
    int32_t Start = 0;
    const auto Close = [&] {
      FRuns.push_back(MakeRun(Nodes, Current, Start));
      // The shared bend node is counted in both runs but adds no interval, hence the minus one.
      Start += static_cast<int32_t>(Current.size()) - 1;
      Current.clear();
    };
    for (int32_t j = 0; j < N; ++j) {
      if (!Current.empty() && j != N - 1 && Nodes[static_cast<size_t>(j)].IsBend()) {
        Current.push_back(j);
        Close();
      }
      Current.push_back(j);
    }
    Close();

    // Samples of the cumulative distance along the path.
    const int32_t S = ClampInt(Parts, 0, 99);
    // Three nodes with 20 parts give 20 * 2 + 1 = 41 samples. Zero parts or a single node leave
    // one sample, and ParamOfDistance then answers 0 for every distance.
    const int64_t Count = static_cast<int64_t>(S) * (N - 1) + 1;
    const float Step = S > 0 ? 1.0f / static_cast<float>(S) : 0.0f;
    FDist.resize(static_cast<size_t>(Count));
    FParam.resize(static_cast<size_t>(Count));
    TAffineVector Prev{};
    for (int64_t i = 0; i < Count; ++i) {
      const float t = static_cast<float>(i) * Step;
      float u = 0;
      const TPathRun& r = RunOf(t, u);
      const TAffineVector p = r.Position.SplineAffineVector(u);
      FParam[static_cast<size_t>(i)] = t;
      // Sums straight chords between samples, so the table can fall slightly short of the curve's
      // true length and gets closer with more parts.
      FDist[static_cast<size_t>(i)] =
          i == 0 ? 0.0f : FDist[static_cast<size_t>(i - 1)] + VectorDistance(p, Prev);
      Prev = p;
    }
    FParam[0] = 0;
  }

  // The run of a global parameter and the local parameter in it.
  const TPathRun& RunOf(float t, float& u) const {
    // The last run that starts below t (run 0 when none does). Starts grow with the runs, so a
    // path with many bend nodes costs a bisection per point, not a walk.
    const auto After = std::lower_bound(
        FRuns.begin(), FRuns.end(), t,
        [](const TPathRun& Run, float v) { return static_cast<float>(Run.Start) < v; });
    // A parameter equal to a later run's start belongs to the run before it: with starts 0 and 2,
    // t = 2 gives run 0 at u = 2, and t = 2.5 gives run 1 at u = 0.5.
    const size_t r = After == FRuns.begin() ? 0 : static_cast<size_t>(After - FRuns.begin()) - 1;
    u = t - static_cast<float>(FRuns[r].Start);
    return FRuns[r];
  }

  // Interpolates linearly between two samples, and extends the first or last pair for distances
  // off the table. With distances 0, 2, 6 at parameters 0, 0.5, 1, d = 5 gives 0.5 + 3/4 * 0.5 =
  // 0.875 and d = 8 gives 1.25.
  float ParamOfDistance(float d) const {
    const int32_t n = static_cast<int32_t>(FDist.size());
    if (n == 0) return 0;
    if (n == 1) return FParam[0];
    int32_t a, b;
    if (d >= FDist[0] && d <= FDist[static_cast<size_t>(n - 1)]) {
      const int32_t k = Search(d);
      // At the exact end of the table Search can give the last sample, which has no successor, so
      // the pair moves back by one.
      a = k == n - 1 ? k - 1 : k;
      b = a + 1;
    } else if (d < FDist[0]) {
      a = 0;
      b = 1;
    } else {
      a = n - 2;
      b = n - 1;
    }
    const float Da = FDist[static_cast<size_t>(a)], Db = FDist[static_cast<size_t>(b)];
    const float ta = FParam[static_cast<size_t>(a)], tb = FParam[static_cast<size_t>(b)];
    // Two samples at one place (a path of zero length there) define no parameter: the first
    // one is taken, so the point lands on the path instead of at infinity.
    if (Db == Da) return ta;
    return ta + (d - Da) / (Db - Da) * (tb - ta);
  }

 private:
  // The last sample whose distance is at most d (the table grows).
  int32_t Search(float d) const {
    int32_t lo = 0, hi = static_cast<int32_t>(FDist.size()) - 1, mid = hi / 2;
    for (;;) {
      if (d > FDist[static_cast<size_t>(mid)]) {
        if (hi == mid) return mid;
        if (hi == mid + 1) return d >= FDist[static_cast<size_t>(hi)] ? hi : mid;
        lo = mid;
        mid = (mid + hi) / 2;
      } else {
        if (mid == lo) return mid;
        if (mid == lo + 1) return d >= FDist[static_cast<size_t>(mid)] ? mid : lo;
        const int32_t NewMid = (lo + mid) / 2;
        hi = mid;
        mid = NewMid;
      }
    }
  }

  std::vector<TPathRun> FRuns;
  std::vector<float> FDist;
  std::vector<float> FParam;
};

}  // namespace

TAffineVector SplineUpAxis(int32_t Up) {
  switch (ClampInt(Up, 0, 5)) {
    case 0:
      return {1, 0, 0};
    case 1:
      return {0, 1, 0};
    case 2:
      return {0, 0, 1};
    case 3:
      return {-1, 0, 0};
    case 4:
      return {0, -1, 0};
    default:
      return {0, 0, -1};
  }
}

bool MeshExtentOnAxis(const TMeshA& Mesh, int32_t Axis, float& Min, float& Max) {
  if (Axis < 0 || Axis > 2 || Mesh.Points.empty()) return false;
  const auto Coord = [Axis](const TPointA& p) { return Axis == 0 ? p.X : Axis == 1 ? p.Y : p.Z; };
  Min = Max = Coord(Mesh.Points[0]);
  for (size_t i = 1; i < Mesh.Points.size(); ++i) {
    const float c = Coord(Mesh.Points[i]);
    if (Min > c) Min = c;
    if (!(Max >= c)) Max = c;
  }
  return true;
}

void RepeatMeshForSpline(TMeshA& Mesh, int32_t Count, std::vector<TAffineVector>& Saved, float Step,
                         float Scale) {
  const size_t n = Mesh.Points.size();
  // Checked before anything changes, so that a refused call leaves the mesh as it was.
  constexpr int64_t MaxIndex = std::numeric_limits<int32_t>::max();
  if (Count >= 2) {
    if (static_cast<int64_t>(n) * Count > MaxIndex)
      throw std::length_error("Too many spline copies: " + std::to_string(Count) + " copies of " +
                              std::to_string(n) + " points");
    for (const TFaceA& f : Mesh.FaceG)
      if (static_cast<int64_t>(f.FgTrig.size()) * Count > MaxIndex)
        throw std::length_error("Too many spline copies: " + std::to_string(Count) + " copies of " +
                                std::to_string(f.FgTrig.size()) + " triangles");
  }
  Saved.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Saved[i] = Mesh.Points[i].Position();
    Mesh.Points[i].Y *= Scale;
  }
  if (Count < 2) return;
  // One resize before the loop keeps the references s and d valid while copying.
  Mesh.Points.resize(n * static_cast<size_t>(Count));
  for (int32_t k = 1; k < Count; ++k)
    for (size_t i = 0; i < n; ++i) {
      const TPointA& s = Mesh.Points[i];
      TPointA& d = Mesh.Points[static_cast<size_t>(k) * n + i];
      d = TPointA{};
      d.X = s.X;
      d.Y = s.Y + static_cast<float>(k) * Step;
      d.Z = s.Z;
    }
  for (TFaceA& f : Mesh.FaceG) {
    const size_t c = f.FgTrig.size();
    f.FgTrig.resize(c * static_cast<size_t>(Count));
    for (int32_t k = 1; k < Count; ++k) {
      // With 100 points, triangle (0, 1, 2) becomes (200, 201, 202) in copy 2. The check at the
      // top keeps the shift within 32 bits.
      const int32_t Shift = static_cast<int32_t>(static_cast<size_t>(k) * n);
      for (size_t j = 0; j < c; ++j) {
        TTrigA t = f.FgTrig[j];
        t.P0 += Shift;
        t.P1 += Shift;
        t.P2 += Shift;
        f.FgTrig[static_cast<size_t>(k) * c + j] = t;
      }
    }
  }
}

// Relies on the copies lying behind the originals, so cutting the tail leaves the originals. Count
// has to be the one given to RepeatMeshForSpline: 60 points with Count 3 go back to 20.
bool MeshDecForSplines(TMeshA& Mesh, int32_t Count, const std::vector<TAffineVector>& Saved) {
  if (Count > 1) {
    Mesh.Points.resize(Mesh.Points.size() / static_cast<size_t>(Count));
    for (TFaceA& f : Mesh.FaceG) f.FgTrig.resize(f.FgTrig.size() / static_cast<size_t>(Count));
  }
  const size_t n = std::min(Mesh.Points.size(), Saved.size());
  for (size_t i = 0; i < n; ++i) Mesh.Points[i].SetPosition(Saved[i]);
  return Saved.size() == Mesh.Points.size();
}

// Bend each point only once: the result overwrites Y, so a second pass would read bent positions
// as distances.
void BendMeshAlongSpline(const TProxyItem& Item, TMeshA& Mesh, int32_t First, int32_t Parts) {
  if (Item.SplineNodes.empty()) return;
  const TSplinePath Path(Item.SplineNodes, Parts);
  const float StartIndent = Item.SplineIndent[1];
  // Without a scale along the path the copies keep the world axes.
  const bool FollowPath = Item.SplineIndent[0] != 0;
  for (size_t i = static_cast<size_t>(std::max(First, 0)); i < Mesh.Points.size(); ++i) {
    TPointA& p = Mesh.Points[i];
    const float t = Path.ParamOfDistance(p.Y + StartIndent);
    float u = 0;
    const TPathRun& r = Path.RunOf(t, u);
    TAffineVector R{1, 0, 0}, U{0, 0, 1};
    if (FollowPath) {
      const TAffineVector T = VectorNormalize(r.Position.SplineSlopeVector(u));
      const TAffineVector A = VectorNormalize(r.Up.SplineAffineVector(u));
      // The interpolated up axis need not be square to the slope, so the right axis is derived
      // first and the up axis rebuilt from it. A slope of +Y with up +Z gives R = +X and U = +Z,
      // which keeps the mesh's own orientation.
      R = VectorNormalize(VectorCrossProduct(T, A));
      U = VectorNormalize(VectorCrossProduct(R, T));
    }
    const TAffineVector O = r.Position.SplineAffineVector(u);
    const TAffineVector st = r.ScaleTurn.SplineAffineVector(u);
    const float x1 = p.X * st[0], z1 = p.Z * st[1];
    const float c = std::cos(st[2]), s = std::sin(st[2]);
    // Turning after scaling keeps the scales on the mesh's own X and Z. At 90 degrees a point at
    // x1 = 1, z1 = 0 moves to x2 = 0, z2 = -1.
    const float x2 = c * x1 + s * z1;
    const float z2 = c * z1 - s * x1;
    p.SetPosition(VectorAdd(O, VectorAdd(VectorScale(R, x2), VectorScale(U, z2))));
  }
}

bool IsSplineCopy(const TProxyItem& Item, const TMeshA& Source) {
  return Item.ProxyType == ptSpline && Item.SplineNodes.size() >= 2 && !Source.Points.empty();
}

// Saved is dropped on return, so MeshDecForSplines cannot undo this repeat; pass a mesh that may
// change for good.
bool RepeatForSpline(TMeshA& Mesh, const TProxyItem& Item) {
  float Min = 0, Max = 0;
  if (!IsSplineCopy(Item, Mesh) || !MeshExtentOnAxis(Mesh, 1, Min, Max)) return false;
  const float Scale = Item.SplineIndent[0] > 0 ? Item.SplineIndent[0] : 1.0f;
  std::vector<TAffineVector> Saved;
  // The extent was measured before scaling, so it is scaled here. An extent of 10, scale 2 and
  // indent 1 give a step of 21, and the third copy starts 42 further along.
  RepeatMeshForSpline(Mesh, Item.SplineMeshCount, Saved, (Max - Min) * Scale + Item.SplineIndent[2],
                      Scale);
  return true;
}

bool PrepareSplineCopy(TMeshA& Mesh, const TProxyItem& Item, int32_t Parts) {
  if (!RepeatForSpline(Mesh, Item)) return false;
  BendMeshAlongSpline(Item, Mesh, 0, Parts);
  return true;
}
