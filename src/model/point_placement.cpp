#include "model/point_placement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "common/geometry_3d.h"
#include "common/point_box_tree.h"
#include "engine/checked_index.h"
#include "engine/vector_geometry.h"
#include "model/mesh_helpers.h"
#include "model/undo_history.h"

namespace {

constexpr const char* kLineBreak = "\r\n";

// The axes each axis choice 0..6 uses.
constexpr std::array<std::array<bool, 3>, 7> kAxisChoices{{{true, true, true},
                                                           {true, false, false},
                                                           {false, true, false},
                                                           {false, false, true},
                                                           {true, true, false},
                                                           {true, false, true},
                                                           {false, true, true}}};

bool IsFinite(const TAffineVector& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Appends "%<width>.d" of a whole number.
void AppendPaddedInt(std::string& Text, int32_t Value, size_t Width) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
  const size_t length = static_cast<size_t>(end - buffer);
  if (length < Width) Text.append(Width - length, ' ');
  Text.append(buffer, length);
}

// Appends "%<width>.7f" of a float, "." as the decimal point whatever the locale, an exact
// half rounded away from zero. A report holds millions of numbers, so the usual case is done in
// integers: a float below 1e7 times 1e7 is exact in a double (24 + 17 bits), and so is the
// rounding of that product. Others go through the exact formatter.
void AppendFixed7(std::string& Text, float Value, size_t Width) {
  const double x = Value;
  std::string s;
  if (x >= 0 && x < 1e7) {
    const auto n = static_cast<int64_t>(std::floor(x * 1e7 + 0.5));
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + 16, n / 10'000'000);
    *end++ = '.';
    int64_t fraction = n % 10'000'000;
    for (int i = 6; i >= 0; --i, fraction /= 10) end[i] = static_cast<char>('0' + fraction % 10);
    s.assign(buffer, static_cast<size_t>(end + 7 - buffer));
  } else {
    s = FormatFixed(x, 7);
  }
  if (s.size() < Width) Text.append(Width - s.size(), ' ');
  Text += s;
}

TDst Entry(const TAffineVector& a, const TAffineVector& b, int32_t First, int32_t Second) {
  TDst e;
  e.DX = std::fabs(a[0] - b[0]);
  e.DY = std::fabs(a[1] - b[1]);
  e.DZ = std::fabs(a[2] - b[2]);
  e.Distance = VectorDistance(a, b);
  e.First = First;
  e.Second = Second;
  return e;
}

// One line: "%4.d : %<w>.7f [ %3.7f, %3.7f, %3.7f ]" or, for a pair,
// "%4.d - %4.d : %3.7f [ %3.7f, %3.7f, %3.7f ]", and a line break.
void AppendLine(std::string& Text, const TDst& e, size_t DistanceWidth) {
  AppendPaddedInt(Text, e.First, 4);
  if (e.Second > 0) {
    Text += " - ";
    AppendPaddedInt(Text, e.Second, 4);
  }
  Text += " : ";
  AppendFixed7(Text, e.Distance, e.Second > 0 ? 3 : DistanceWidth);
  Text += " [ ";
  AppendFixed7(Text, e.DX, 3);
  Text += ", ";
  AppendFixed7(Text, e.DY, 3);
  Text += ", ";
  AppendFixed7(Text, e.DZ, 3);
  Text += " ]";
  Text += kLineBreak;
}

// The two sections of one frame: to the work point, then between every pair. DistanceWidth is
// the width of the distance to the work point (8 in scene axes, 3 in the work point's axes).
void AppendSections(std::string& Text, const std::vector<int32_t>& Numbers,
                    const std::vector<TAffineVector>& Positions, const TAffineVector& WorkPoint,
                    int32_t Key, size_t DistanceWidth, const std::string& PointHeader,
                    const std::string& PairHeader) {
  TDsts entries;
  entries.reserve(Positions.size());
  for (size_t i = 0; i < Positions.size(); ++i)
    entries.push_back(Entry(Positions[i], WorkPoint, Numbers[i], 0));
  SortDistanceEntries(entries, Key);
  Text += PointHeader;
  for (const TDst& e : entries) AppendLine(Text, e, DistanceWidth);

  entries.clear();
  entries.reserve(Positions.size() * (Positions.size() - 1) / 2);
  for (size_t i = 0; i < Positions.size(); ++i)
    for (size_t j = i + 1; j < Positions.size(); ++j)
      entries.push_back(Entry(Positions[i], Positions[j], Numbers[i], Numbers[j]));
  SortDistanceEntries(entries, Key);
  Text += PairHeader;
  for (const TDst& e : entries) AppendLine(Text, e, DistanceWidth);
}

struct TPointRange {
  int32_t First = 0;
  int32_t Last = -1;
};

// First..Last cut to the points; last below first gives an empty range.
TPointRange PlacementRange(const TMeshA& Mesh, int32_t First, int32_t Last) {
  if (Last < First) return {};
  return {std::max(First, 0), std::min(Last, Count(Mesh.Points) - 1)};
}

// ---- Nearest edges ------------------------------------------------------------------------

struct TSnapEdge {
  int32_t A, B;
};

// Squared distance from P to the segment A-B and the segment's point nearest to P.
double SegmentDistance2(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B,
                        TAffineVector& Nearest) {
  const double abx = double{B[0]} - A[0], aby = double{B[1]} - A[1], abz = double{B[2]} - A[2];
  const double apx = double{P[0]} - A[0], apy = double{P[1]} - A[1], apz = double{P[2]} - A[2];
  const double len2 = abx * abx + aby * aby + abz * abz;
  double t = 0;
  if (len2 > 0) t = std::clamp((apx * abx + apy * aby + apz * abz) / len2, 0.0, 1.0);
  const double qx = A[0] + t * abx, qy = A[1] + t * aby, qz = A[2] + t * abz;
  Nearest = {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz)};
  const double dx = P[0] - qx, dy = P[1] - qy, dz = P[2] - qz;
  return dx * dx + dy * dy + dz * dz;
}

// A uniform grid over the edges: each edge is listed in every cell its bounding box touches
// (an edge spanning many cells is looked at for every query instead). A query searches shells
// of cells around the point until no unsearched cell can hold a nearer edge, so it finds the
// same edge as a look at every edge, ties included.
class TEdgeGrid {
 public:
  TEdgeGrid(const std::vector<TPointA>& Points, const std::vector<TSnapEdge>& Edges)
      : FPoints(Points), FEdges(Edges) {
    std::array<double, 3> lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max()};
    std::array<double, 3> hi{-lo[0], -lo[1], -lo[2]};
    for (const TSnapEdge& e : Edges)
      for (int32_t p : {e.A, e.B})
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min<double>(lo[k], Points[p].Position()[k]);
          hi[k] = std::max<double>(hi[k], Points[p].Position()[k]);
        }
    FMin = lo;
    double extent = 0;
    for (int k = 0; k < 3; ++k) extent = std::max(extent, hi[k] - lo[k]);
    FSlack = extent * 1e-6;
    // About one cell per sixteen edges: an edge then touches one or two cells, which keeps the
    // lists short to build; a query looks at a few dozen edges.
    const double target = std::max<double>(1, static_cast<double>(Edges.size()) / 16);
    double size = extent > 0 ? extent / std::cbrt(target) : 1;
    for (int iteration = 0; iteration < 40; ++iteration) {
      double cells = 1;
      for (int k = 0; k < 3; ++k) cells *= std::max(1.0, std::ceil((hi[k] - lo[k]) / size));
      if (cells > 2 * target)
        size *= 1.25;
      else if (cells < target / 2 && extent / size < 1e6)
        size /= 1.25;
      else
        break;
    }
    FSize = size;
    for (int k = 0; k < 3; ++k)
      FDims[k] = std::max<int64_t>(1, static_cast<int64_t>(std::ceil((hi[k] - lo[k]) / size)) + 1);

    // Two passes, counting and then filling; the cells an edge touches are worked out again
    // rather than kept, which would take more memory than the lists.
    FStart.assign(static_cast<size_t>(FDims[0] * FDims[1] * FDims[2]) + 1, 0);
    for (size_t i = 0; i < Edges.size(); ++i) {
      const std::array<int64_t, 6> s = Span(Edges[i]);
      if (s[0] < 0)
        FLong.push_back(static_cast<int32_t>(i));
      else
        ForCells(s, [&](size_t c) { ++FStart[c + 1]; });
    }
    for (size_t c = 1; c < FStart.size(); ++c) FStart[c] += FStart[c - 1];
    FList.resize(FStart.back());
    // FStart[c] serves as the fill position of cell c and ends at the start of cell c + 1.
    for (size_t i = 0; i < Edges.size(); ++i) {
      const std::array<int64_t, 6> s = Span(Edges[i]);
      if (s[0] >= 0) ForCells(s, [&](size_t c) { FList[FStart[c]++] = static_cast<int32_t>(i); });
    }
    for (size_t c = FStart.size() - 1; c > 0; --c) FStart[c] = FStart[c - 1];
    FStart[0] = 0;
  }

  // The target of the point: the nearest point of the nearest edge not ending at it; false
  // when no edge qualifies.
  bool Nearest(int32_t Point, TAffineVector& Target) const {
    const TAffineVector p = FPoints[Point].Position();
    if (!IsFinite(p)) return false;
    double best = std::numeric_limits<double>::infinity();
    int32_t bestEdge = -1;
    const auto test = [&](int32_t i) {
      const TSnapEdge& e = FEdges[static_cast<size_t>(i)];
      if (e.A == Point || e.B == Point) return;
      TAffineVector q;
      const double d = SegmentDistance2(p, FPoints[e.A].Position(), FPoints[e.B].Position(), q);
      if (d < best || (d == best && i < bestEdge)) {
        best = d;
        bestEdge = i;
        Target = q;
      }
    };
    for (int32_t i : FLong) test(i);
    std::array<int64_t, 3> c;
    for (int k = 0; k < 3; ++k) c[k] = CellOf(p[k], k);
    for (int64_t r = 0;; ++r) {
      const std::array<int64_t, 6> box{
          std::max<int64_t>(0, c[0] - r),   std::max<int64_t>(0, c[1] - r),
          std::max<int64_t>(0, c[2] - r),   std::min(FDims[0] - 1, c[0] + r),
          std::min(FDims[1] - 1, c[1] + r), std::min(FDims[2] - 1, c[2] + r)};
      for (int64_t x = box[0]; x <= box[3]; ++x)
        for (int64_t y = box[1]; y <= box[4]; ++y)
          for (int64_t z = box[2]; z <= box[5]; ++z) {
            if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != r)
              continue;
            const size_t cell = static_cast<size_t>((x * FDims[1] + y) * FDims[2] + z);
            for (size_t k = FStart[cell]; k < FStart[cell + 1]; ++k) test(FList[k]);
          }
      // The nearest an edge outside the searched box can be.
      double reach = std::numeric_limits<double>::infinity();
      for (int k = 0; k < 3; ++k) {
        if (box[k] > 0) reach = std::min(reach, p[k] - (FMin[k] + box[k] * FSize));
        if (box[k + 3] < FDims[k] - 1)
          reach = std::min(reach, FMin[k] + (box[k + 3] + 1) * FSize - p[k]);
      }
      if (reach == std::numeric_limits<double>::infinity()) break;
      reach -= FSlack;
      if (reach > 0 && reach * reach > best) break;
    }
    return bestEdge >= 0;
  }

 private:
  int64_t CellOf(double V, int k) const {
    const double c = std::floor((V - FMin[k]) / FSize);
    if (!(c > 0)) return 0;
    return std::min<int64_t>(FDims[k] - 1, static_cast<int64_t>(std::min(c, 1e15)));
  }
  // The cells (lowest x, y, z, highest x, y, z) the edge's bounding box touches; x -1 for an
  // edge that touches too many, which every query looks at.
  std::array<int64_t, 6> Span(const TSnapEdge& Edge) const {
    constexpr int64_t kMaxCellsPerEdge = 64;
    const TAffineVector a = FPoints[Edge.A].Position(), b = FPoints[Edge.B].Position();
    std::array<int64_t, 6> s;
    int64_t cells = 1;
    for (int k = 0; k < 3; ++k) {
      s[k] = CellOf(std::min(a[k], b[k]), k);
      s[k + 3] = CellOf(std::max(a[k], b[k]), k);
      cells *= s[k + 3] - s[k] + 1;
    }
    if (cells > kMaxCellsPerEdge) s[0] = -1;
    return s;
  }
  template <typename F>
  void ForCells(const std::array<int64_t, 6>& s, F f) const {
    for (int64_t x = s[0]; x <= s[3]; ++x)
      for (int64_t y = s[1]; y <= s[4]; ++y)
        for (int64_t z = s[2]; z <= s[5]; ++z)
          f(static_cast<size_t>((x * FDims[1] + y) * FDims[2] + z));
  }

  const std::vector<TPointA>& FPoints;
  const std::vector<TSnapEdge>& FEdges;
  std::array<double, 3> FMin{};
  std::array<int64_t, 3> FDims{1, 1, 1};
  double FSize = 1;
  double FSlack = 0;
  std::vector<size_t> FStart;
  std::vector<int32_t> FList;
  std::vector<int32_t> FLong;
};

int32_t SnapToEdges(TMeshA& Mesh, int32_t FaceGroup, int32_t Mode, bool TestOnly,
                    const std::vector<int32_t>& Selected) {
  // Every side of the source triangles as (smaller, larger) point index in order of
  // appearance. A side seen again gives the same segment later in the list, so it never wins
  // a tie and needs no removal.
  std::vector<TSnapEdge> edges;
  size_t triangles = 0;
  for (const TFaceA& group : Mesh.FaceG) triangles += group.FgTrig.size();
  edges.reserve(3 * triangles);
  const auto addTriangles = [&](const TFaceA& group, bool selectedOnly) {
    for (const TTrigA& t : group.FgTrig) {
      if ((selectedOnly && !t.IsSelected()) || !CornersValid(Mesh, t)) continue;
      for (int c = 0; c < 3; ++c) {
        const int32_t a = t.Corner(c), b = t.Corner((c + 1) % 3);
        if (a == b || !IsFinite(Mesh.Points[a].Position()) || !IsFinite(Mesh.Points[b].Position()))
          continue;
        edges.push_back({std::min(a, b), std::max(a, b)});
      }
    }
  };
  if (Mode == 7 || Mode == 8) {
    for (const TFaceA& group : Mesh.FaceG)
      if (Mode == 7 || group.Visible) addTriangles(group, false);
  } else if (ValidFaceGroup(Mesh, FaceGroup)) {
    addTriangles(Mesh.FaceG[static_cast<size_t>(FaceGroup)], Mode == 10);
  }
  if (edges.empty()) return 0;

  const TEdgeGrid grid(Mesh.Points, edges);
  std::vector<std::pair<int32_t, TAffineVector>> moves;
  for (int32_t p : Selected) {
    TAffineVector target;
    if (grid.Nearest(p, target) && target != Mesh.Points[p].Position())
      moves.emplace_back(p, target);
    if (TestOnly && !moves.empty()) return 1;
  }
  for (const auto& [p, target] : moves) Mesh.Points[p].SetPosition(target);
  return static_cast<int32_t>(moves.size());
}

// Matrix made orthonormal, as the frame operations use it; false when its X and Y rows give no
// frame (a zero row, parallel rows, not numbers), which would put every point at the origin.
bool FrameMatrix(const TMatrix& Matrix, TMatrix& Frame) {
  Frame = Matrix;
  NormalizeMatrix(Frame);
  const float det = MatrixDeterminant(AffineMatrixMake(Frame));
  if (std::fabs(det - 1.0f) < 1e-3f) return true;
  Beep();
  return false;
}

// Applies F to every selected point; points whose new place is not finite stay. The number of
// selected points moved (test only: 1 at the first).
template <typename F>
int32_t MoveSelectedPoints(TMeshA& Mesh, bool TestOnly, F NewPosition) {
  if (Mesh.MeshType == mtProxy) return 0;
  int32_t count = 0;
  bool skipped = false;
  for (TPointA& p : Mesh.Points) {
    if (!p.IsSelected()) continue;
    const TAffineVector v = NewPosition(p.Position());
    if (!IsFinite(v)) {
      skipped = true;
      continue;
    }
    if (TestOnly) return 1;
    p.SetPosition(v);
    ++count;
  }
  if (skipped) Beep();
  return count;
}

}  // namespace

void SortDistanceEntries(TDsts& Entries, int32_t Key) {
  const int32_t key = ClampInt(Key, 0, 3);
  const auto number = [key](const TDst& e) {
    return key == 0 ? e.DX : key == 1 ? e.DY : key == 2 ? e.DZ : e.Distance;
  };
  std::stable_sort(Entries.begin(), Entries.end(),
                   [&](const TDst& a, const TDst& b) { return number(a) < number(b); });
}

bool PointDistanceReport(const TMeshA& Mesh, int32_t DistanceReportKey, std::string& Text,
                         const TWorkPointState& WorkPoint, std::string& Error) {
  Text.clear();
  Error.clear();
  if (Mesh.MeshType == mtProxy) return true;
  std::vector<int32_t> numbers;
  std::vector<TAffineVector> positions;
  for (int32_t i = 0; i < Count(Mesh.Points); ++i)
    if (Mesh.Points[i].IsSelected()) {
      if (Count(numbers) == kMaxDistanceReportPoints) {
        Error = "The distance report takes at most " + std::to_string(kMaxDistanceReportPoints) +
                " selected points.";
        return false;
      }
      numbers.push_back(i + 1);
      positions.push_back(Mesh.Points[i].Position());
    }
  if (numbers.empty()) return true;
  const int32_t key = ClampInt(DistanceReportKey, 0, 3);
  const size_t count = numbers.size();
  Text.reserve(2 * (count + count * (count - 1) / 2) * 64 + 1024);
  const std::string br = kLineBreak;
  AppendSections(Text, numbers, positions, WorkPoint.Position, key, 8,
                 "Distance between Point and selected points" + br + "Format: " + br +
                     "  point1 : distance [dist by x, dist by y, dist by z]" + br,
                 br + "Distance between selected points" + br + "Format:" + br +
                     "  point 1 - point 2 : distance [dist by x, dist by y, dist by z]" + br);
  Text += br + " ------- By axis ------" + br + br;
  const TMatrix inverse = MatrixInvert(WorkPoint.Rotation);
  for (TAffineVector& p : positions) p = VectorTransform(p, inverse);
  AppendSections(Text, numbers, positions, VectorTransform(WorkPoint.Position, inverse), key, 3,
                 "Distance between Point and selected points BY AXIS" + br + "Format:" + br +
                     "  point1 : distance [dist by x, dist by y, dist by z]" + br,
                 br + "Distance between selected points BY AXIS" + br + "Format: point 1 - " + br +
                     "  point 2 : distance [dist by x, dist by y, dist by z]" + br);
  return true;
}

int32_t KeepDistanceToWorkPoint(TMeshA& Mesh, int32_t Action, int32_t Axes, float Distance,
                                bool InWorkPointAxes, bool TestOnly, int32_t First, int32_t Last,
                                const TWorkPointState& WorkPoint) {
  if (Mesh.MeshType == mtProxy || Mesh.Points.empty() || Last < First) return 0;
  const TPointRange range = PlacementRange(Mesh, First, Last);
  const int32_t action = ClampInt(Action, 0, 2);
  const std::array<bool, 3>& used = kAxisChoices[static_cast<size_t>(ClampInt(Axes, 0, 6))];
  const TMatrix inverse = MatrixInvert(WorkPoint.Rotation);
  const TAffineVector centre =
      InWorkPointAxes ? VectorTransform(WorkPoint.Position, inverse) : WorkPoint.Position;
  int32_t count = 0;
  for (int32_t i = range.First; i <= range.Last; ++i) {
    TPointA& point = Mesh.Points[i];
    if (!point.IsSelected()) continue;
    const TAffineVector p =
        InWorkPointAxes ? VectorTransform(point.Position(), inverse) : point.Position();
    TAffineVector d = VectorSubtract(p, centre), aside{0, 0, 0};
    for (size_t k = 0; k < 3; ++k)
      if (!used[k]) aside[k] = d[k], d[k] = 0;
    const float e = VectorLength(d);
    if (e <= 0) continue;
    if ((action == 1 && !(e < Distance)) || (action == 2 && !(e > Distance))) continue;
    const TAffineVector placed = VectorAdd(VectorAdd(centre, VectorScale(d, Distance / e)), aside);
    if (!IsFinite(placed)) {
      Beep();
      continue;
    }
    ++count;
    if (!TestOnly)
      point.SetPosition(InWorkPointAxes ? VectorTransform(placed, WorkPoint.Rotation) : placed);
  }
  return count;
}

int32_t SnapSelectedPoints(TMeshA& Mesh, int32_t FaceGroup, int32_t Mode, bool TestOnly,
                           int32_t First, int32_t Last) {
  if (Mesh.MeshType == mtProxy || Last < First) return 0;
  const TPointRange range = PlacementRange(Mesh, First, Last);
  const int32_t mode = ClampInt(Mode, 0, 10);
  std::vector<int32_t> selected;
  for (int32_t i = range.First; i <= range.Last; ++i)
    if (Mesh.Points[i].IsSelected()) selected.push_back(i);
  if (selected.empty()) return 0;
  if (mode >= 7) return SnapToEdges(Mesh, FaceGroup, mode, TestOnly, selected);

  TAffineVector lo = Mesh.Points[selected[0]].Position(), hi = lo;
  for (int32_t i : selected) {
    lo = MinVector(lo, Mesh.Points[i].Position());
    hi = MaxVector(hi, Mesh.Points[i].Position());
  }
  TAffineVector centre;
  MidPoint(lo, hi, centre);

  if (mode == 0) {
    const int32_t keep = selected[0];
    std::vector<bool> merged(Mesh.Points.size(), false);
    for (size_t k = 1; k < selected.size(); ++k) merged[static_cast<size_t>(selected[k])] = true;
    if (!TestOnly && IsFinite(centre)) Mesh.Points[keep].SetPosition(centre);
    int32_t count = 0;
    for (TFaceA& group : Mesh.FaceG)
      for (TTrigA& t : group.FgTrig)
        for (int c = 0; c < 3; ++c) {
          const int32_t p = t.Corner(c);
          if (!ValidPoint(Mesh, p) || !merged[static_cast<size_t>(p)]) continue;
          if (TestOnly) return 1;
          t.SetCorner(c, keep);
          ++count;
        }
    if (!TestOnly) DeleteMeshPoints(Mesh, merged, false);
    return count;
  }

  const std::array<bool, 3>& used = kAxisChoices[static_cast<size_t>(mode)];
  for (size_t k = 0; k < 3; ++k)
    if (used[k] && !std::isfinite(centre[k])) return 0;
  if (!TestOnly)
    for (int32_t i : selected) {
      TAffineVector p = Mesh.Points[i].Position();
      for (size_t k = 0; k < 3; ++k)
        if (used[k]) p[k] = centre[k];
      Mesh.Points[i].SetPosition(p);
    }
  return Count(selected);
}

int32_t TransformSelectedPoints(TMeshA& Mesh, bool Inverse, const TMatrix& Matrix,
                                const TAffineVector& Origin, bool TestOnly) {
  TMatrix m;
  if (Mesh.MeshType == mtProxy || !FrameMatrix(Matrix, m)) return 0;
  if (Inverse) {
    const TMatrix inverse = MatrixInvert(m);
    return MoveSelectedPoints(Mesh, TestOnly, [&](const TAffineVector& p) {
      return VectorTransform(VectorSubtract(p, Origin), inverse);
    });
  }
  return MoveSelectedPoints(Mesh, TestOnly, [&](const TAffineVector& p) {
    return VectorAdd(VectorTransform(p, m), Origin);
  });
}

int32_t MirrorSelectedPoints(TMeshA& Mesh, int32_t Mode, const TMatrix& Matrix,
                             const TAffineVector& Origin, bool TestOnly) {
  TMatrix m;
  if (Mesh.MeshType == mtProxy || !FrameMatrix(Matrix, m)) return 0;
  const TMatrix inverse = MatrixInvert(m);
  return MoveSelectedPoints(Mesh, TestOnly, [&](const TAffineVector& p) {
    TAffineVector v = VectorTransform(VectorSubtract(p, Origin), inverse);
    switch (Mode) {
      case 0:
        v[0] = -v[0];
        break;
      case 1:
        v[1] = -v[1];
        break;
      case 2:
        v[2] = -v[2];
        break;
      case 3:
        std::swap(v[0], v[1]);
        break;
      case 4:
        std::swap(v[1], v[2]);
        break;
      case 5:
        std::swap(v[0], v[2]);
        break;
      default:
        break;
    }
    return VectorAdd(VectorTransform(v, m), Origin);
  });
}

// ---- Nearest points and the grid ------------------------------------------------------------

namespace {

// A point's position in a mesh, for the box tree.
struct TMeshPointPosition {
  const std::vector<TPointA>* Points;
  TAffineVector operator()(int32_t Id) const {
    return (*Points)[static_cast<size_t>(Id)].Position();
  }
};

// The nearest other point of each point of a box tree, the lowest index winning among equally
// near ones, as a look at every pair would give, in about log n steps a query.
class TNearestPointTree {
 public:
  TNearestPointTree(const std::vector<TPointA>& Points, std::vector<int32_t> Ids)
      : FPoints(Points), FTree(std::move(Ids), TMeshPointPosition{&Points}) {
    // The lowest id below each node, so that a box as near as the best point but holding only
    // higher ids is passed over.
    FMinId.resize(FTree.Nodes.size());
    for (size_t i = 0; i < FTree.Nodes.size(); ++i) {
      const auto& n = FTree.Nodes[i];
      FMinId[i] = *std::min_element(FTree.Ids.begin() + n.Lo, FTree.Ids.begin() + n.Hi);
    }
  }

  // The nearest point other than Point with its squared distance; -1 when the tree holds no
  // other point.
  int32_t Nearest(int32_t Point, double& Best2) const {
    const TAffineVector p = FPoints[static_cast<size_t>(Point)].Position();
    int32_t Best = -1;
    Best2 = std::numeric_limits<double>::infinity();
    if (!FTree.Nodes.empty()) Visit(0, Point, p, Best, Best2);
    return Best;
  }

 private:
  using TTree = TPointBoxTree<TMeshPointPosition>;

  double Distance2(const TAffineVector& p, int32_t Id) const {
    const TAffineVector& q = FPoints[static_cast<size_t>(Id)].Position();
    const double x = double{q[0]} - p[0], y = double{q[1]} - p[1], z = double{q[2]} - p[2];
    return x * x + y * y + z * z;
  }
  static double BoxDistance2(const TTree::TNode& n, const TAffineVector& p) {
    double d2 = 0;
    for (size_t k = 0; k < 3; ++k) {
      const double d = std::max({double{n.Min[k]} - p[k], double{p[k]} - n.Max[k], 0.0});
      d2 += d * d;
    }
    return d2;
  }

  void Visit(int32_t Node, int32_t Point, const TAffineVector& p, int32_t& Best,
             double& Best2) const {
    const TTree::TNode& n = FTree.Nodes[static_cast<size_t>(Node)];
    const double Box2 = BoxDistance2(n, p);
    if (Box2 > Best2 || (Box2 == Best2 && FMinId[static_cast<size_t>(Node)] > Best)) return;
    if (n.Left < 0) {
      for (int32_t i = n.Lo; i < n.Hi; ++i) {
        const int32_t Id = FTree.Ids[static_cast<size_t>(i)];
        if (Id == Point) continue;
        const double d2 = Distance2(p, Id);
        if (d2 < Best2 || (d2 == Best2 && Id < Best)) {
          Best2 = d2;
          Best = Id;
        }
      }
      return;
    }
    // The nearer box first, so that the farther one is mostly passed over.
    const TTree::TNode& l = FTree.Nodes[static_cast<size_t>(n.Left)];
    const TTree::TNode& r = FTree.Nodes[static_cast<size_t>(n.Right)];
    const bool LeftFirst = BoxDistance2(l, p) <= BoxDistance2(r, p);
    Visit(LeftFirst ? n.Left : n.Right, Point, p, Best, Best2);
    Visit(LeftFirst ? n.Right : n.Left, Point, p, Best, Best2);
  }

  const std::vector<TPointA>& FPoints;
  TTree FTree;
  std::vector<int32_t> FMinId;
};

// Nearest half to even, for any size of quotient (RoundToInt covers 32-bit results only).
double RoundHalfToEven(double X) {
  const double Floor = std::floor(X);
  const double Fraction = X - Floor;
  if (Fraction > 0.5) return Floor + 1;
  if (Fraction < 0.5) return Floor;
  return std::fmod(Floor, 2.0) == 0 ? Floor : Floor + 1;
}

}  // namespace

int32_t MoveSelectedPointsToNearest(TMeshA& Mesh, TUndoPointOnce& Undo) {
  if (Mesh.MeshType == mtProxy) return 0;
  std::vector<int32_t> Selected;
  for (int32_t i = 0; i < Count(Mesh.Points); ++i) {
    const TPointA& p = Mesh.Points[static_cast<size_t>(i)];
    if (p.IsSelected() && IsFinite(p.Position())) Selected.push_back(i);
  }
  if (Selected.size() < 2) return 0;
  // Farther than this counts as not found.
  constexpr double kFarthest = 2147483648.0;
  std::vector<int32_t> Target(Mesh.Points.size(), -1);
  int32_t Found = 0;
  {
    const TNearestPointTree Tree(Mesh.Points, Selected);
    for (const int32_t i : Selected) {
      double d2 = 0;
      const int32_t j = Tree.Nearest(i, d2);
      if (j >= 0 && std::sqrt(d2) < kFarthest) {
        Target[static_cast<size_t>(i)] = j;
        ++Found;
      }
    }
  }
  if (Found == 0) return 0;

  // Where each point ends: the place of the point its chain of nearest points comes to rest
  // at. A chain ends in a loop (two points, each the other's nearest); the loop's lowest index
  // stays.
  std::vector<int32_t> Root(Mesh.Points.size(), -1);
  std::vector<uint8_t> OnPath(Mesh.Points.size(), 0);
  std::vector<int32_t> Path;
  for (const int32_t Start : Selected) {
    if (Root[static_cast<size_t>(Start)] >= 0) continue;
    Path.clear();
    int32_t i = Start;
    int32_t Rest = -1;
    while (true) {
      if (Root[static_cast<size_t>(i)] >= 0) {
        Rest = Root[static_cast<size_t>(i)];
        break;
      }
      const int32_t j = Target[static_cast<size_t>(i)];
      if (j < 0) {
        Rest = i;
        Path.push_back(i);
        break;
      }
      if (OnPath[static_cast<size_t>(i)]) {
        Rest = i;
        for (size_t k = Path.size(); k-- > 0 && Path[k] != i;) Rest = std::min(Rest, Path[k]);
        break;
      }
      OnPath[static_cast<size_t>(i)] = 1;
      Path.push_back(i);
      i = j;
    }
    for (const int32_t k : Path) {
      Root[static_cast<size_t>(k)] = Rest;
      OnPath[static_cast<size_t>(k)] = 0;
    }
  }
  Undo.BeforeChange();
  for (const int32_t i : Selected) {
    const int32_t r = Root[static_cast<size_t>(i)];
    if (r != i)
      Mesh.Points[static_cast<size_t>(i)].SetPosition(
          Mesh.Points[static_cast<size_t>(r)].Position());
  }
  return Found;
}

int32_t SnapSelectedPointsToGrid(TMeshA& Mesh, int32_t Axes, double Step, TUndoPointOnce& Undo) {
  if (Mesh.MeshType == mtProxy || !(Step > 0) || !std::isfinite(Step)) return 0;
  const std::array<bool, 3>& Used = kAxisChoices[static_cast<size_t>(ClampInt(Axes, 0, 6))];
  int32_t Snapped = 0;
  for (TPointA& Point : Mesh.Points) {
    if (!Point.IsSelected()) continue;
    TAffineVector p = Point.Position();
    bool Changed = false;
    for (size_t k = 0; k < 3; ++k) {
      if (!Used[k]) continue;
      const float v = static_cast<float>(RoundHalfToEven(p[k] / Step) * Step);
      if (std::isfinite(v) && v != p[k]) {
        p[k] = v;
        Changed = true;
      }
    }
    if (!Changed) continue;
    Undo.BeforeChange();
    Point.SetPosition(p);
    ++Snapped;
  }
  return Snapped;
}
