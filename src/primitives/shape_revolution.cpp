// The rings and solids of revolution: annulus, cone, bobbin, both washers, capsule, bushing and
// torus describe a profile for the ring builder; the sphere builds its own latitude and
// longitude mesh.

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/flat_index_map.h"
#include "primitives/revolve_routines.h"
#include "primitives/vexmo_elements.h"

namespace {

// The unique vertices of the sphere: a vertex within a squared distance of 1e-8 of one already
// listed is that one (the first such), so the seam and the poles share their points. Found
// through a grid of cells much wider than that distance, so that a look-up mostly reads one
// cell (two on an axis only near a cell's border) instead of the whole list.
class TSphereVertexList {
 public:
  std::vector<TAffineVector> Vertices;

  explicit TSphereVertexList(size_t Expected) {
    Vertices.reserve(Expected);
    FPrevious.reserve(Expected);
    // A few vertices share a cell.
    FCells.Reserve(Expected / 2);
  }

  int32_t FindOrAdd(const TAffineVector& v) {
    int32_t Best = -1;
    const int64_t x0 = Cell(v[0] - kRadius), x1 = Cell(v[0] + kRadius);
    const int64_t y0 = Cell(v[1] - kRadius), y1 = Cell(v[1] + kRadius);
    const int64_t z0 = Cell(v[2] - kRadius), z1 = Cell(v[2] + kRadius);
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t z = z0; z <= z1; ++z) {
          const int32_t* Last = FCells.Find(Key(x, y, z));
          if (!Last) continue;
          for (int32_t i = *Last; i >= 0; i = FPrevious[static_cast<size_t>(i)]) {
            if (Best >= 0 && i > Best) continue;
            const TAffineVector& w = Vertices[static_cast<size_t>(i)];
            const double dx = double{w[0]} - v[0], dy = double{w[1]} - v[1],
                         dz = double{w[2]} - v[2];
            if (dx * dx + dy * dy + dz * dz < 1e-8) Best = i;
          }
        }
    if (Best >= 0) return Best;
    const int32_t Index = static_cast<int32_t>(Vertices.size());
    Vertices.push_back(v);
    int32_t& Last = *FCells.TryEmplace(Key(Cell(v[0]), Cell(v[1]), Cell(v[2])), -1).first;
    FPrevious.push_back(Last);
    Last = Index;
    return Index;
  }

 private:
  // The distance within which vertices are one, and the width of a cell.
  static constexpr double kRadius = 1e-4;
  static constexpr double kCellWidth = 1e-2;
  static int64_t Cell(double Value) {
    return static_cast<int64_t>(std::floor(std::clamp(Value / kCellWidth, -1e15, 1e15)));
  }
  static uint64_t Key(int64_t X, int64_t Y, int64_t Z) {
    return (static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull) ^
           (static_cast<uint64_t>(Y) * 0xC2B2AE3D27D4EB4Full) ^ static_cast<uint64_t>(Z);
  }
  TFlatIndexMap FCells;
  std::vector<int32_t> FPrevious;
};

// One entry of a cap or band being emitted: the vertex and its texture point.
struct TSphereStripEntry {
  int32_t Vertex;
  int32_t Tex;
};

}  // namespace

void TVexmoElements::BuildAnnulus(const TAffineVector& C, const TPrimParams& P) {
  const size_t First = Mesh->Points.size();
  const int32_t Slices = std::max(P.Ints[0], 2), n = std::max(P.Ints[1], 1);
  const float Ro = P.Floats[2], Ri = P.Floats[3], Do = P.Floats[4], Di = P.Floats[5];
  const float W = P.Floats[6];
  const float fn = static_cast<float>(n);
  TCylElements Profile;
  Profile.reserve(2 * static_cast<size_t>(n) + 2);
  // The top ring, the outer wall down, the bottom ring, the inner wall up (closing at the top).
  Profile.push_back(CylElement(Ri, 0.5f, false, 0, 0, 1));
  Profile.push_back(CylElement(Ro - Ri, 0, false, 0, 1, 2));
  for (int32_t k = 1; k <= n; ++k) {
    const float v = static_cast<float>(k) / fn;
    Profile.push_back(CylElement((Do - Ro) / fn, -1 / fn, true, v, v, k < n ? 2 : 4));
  }
  Profile.push_back(CylElement(Di - Do, 0, false, 1, 0, 8));
  for (int32_t k = 1; k < n; ++k) {
    const float v = 1 - static_cast<float>(k) / fn;
    Profile.push_back(CylElement((Ri - Di) / fn, 1 / fn, true, v, v, 8));
  }
  RevolveProfile(C, FaceIndex, Slices, Profile, true, "Add annulus", false, P.Floats[0],
                 P.Floats[1]);
  WidenPointsAlongY(*Mesh, First, W);
  AlignPointsOnAxis(*Mesh, static_cast<int32_t>(First), P.Ints[2], 2);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildCone(const TPrimParams& P) {
  const bool NoTop = P.Checks[1], NoBottom = P.Checks[2];
  if (NoTop && NoBottom) return;
  const size_t First = Mesh->Points.size();
  const int32_t Slices = std::max(P.Ints[0], 2), U = std::max(P.Ints[1], 1),
                D = std::max(P.Ints[2], 1);
  const float fu = static_cast<float>(U), fd = static_cast<float>(D);
  TCylElements Profile;
  Profile.reserve(static_cast<size_t>(U) + static_cast<size_t>(D) + 1);
  float Radius = 0;
  if (!NoTop) {
    Profile.push_back(CylElement(0, 0.5f, true, 0, 1, 1));
    for (int32_t k = 1; k <= U; ++k) {
      const float v = static_cast<float>(k) / fu;
      Profile.push_back(CylElement(0.5f / fu, -1 / fu, true, k == U ? 0 : v, v, k < U ? 1 : 2));
      Radius += 0.5f / fu;
    }
  } else {
    Profile.push_back(CylElement(0.5f, -0.5f, true, 0, 0, 2));
    Radius = 0.5f;
  }
  if (!NoBottom) {
    for (int32_t k = 1; k <= D - 1; ++k) {
      const float v = static_cast<float>(k) / fd;
      Profile.push_back(CylElement(-0.5f / fd, 0, k != D - 1, v, v, 2));
      Radius += -0.5f / fd;
    }
    // Back to the axis.
    Profile.push_back(CylElement(-Radius, 0, false, 1, 1, 2));
  }
  RevolveProfile(TAffineVector{0, 0, 0}, FaceIndex, Slices, Profile, false, "Add cone", false,
                 P.Floats[0], P.Floats[1]);
  ShiftAlignPoints(First, P, 3);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildBobbin(const TAffineVector& C, int32_t Slices, const TPrimParams& P) {
  const size_t First = Mesh->Points.size();
  const auto& F = P.Floats;
  const float wu = F[2], wd = F[3], r1 = F[4], r2 = F[5], r3 = F[6], r4 = F[7];
  // A spool: bore r1, top flange r2, core r3, bottom flange r4, from height 0.5 to -0.5.
  const TCylElements Profile = {
      CylElement(r1, 0.5f, false, 0, 0, 1),
      CylElement(r2 - r1, 0, false, 1, 1, 2),
      CylElement(0, -wu, false, 0, 0, 4),
      CylElement(r3 - r2, 0, false, 1, 1, 2),
      CylElement(0, -(1 - wu - wd), false, 0, 0, 1),
      CylElement(r4 - r3, 0, false, 1, 1, 2),
      CylElement(0, -wd, false, 0, 0, 4),
      CylElement(r1 - r4, 0, false, 1, 1, 8),
  };
  RevolveProfile(C, FaceIndex, Slices, Profile, true, "Add bobbin", false, F[0], F[1]);
  ShiftAlignPoints(First, P, 1);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildWasher(const TPrimParams& P) {
  const size_t First = Mesh->Points.size();
  const int32_t Slices = std::max(P.Ints[0], 2);
  const auto& F = P.Floats;
  const float h1 = F[2], h2 = F[3], h3 = F[4], h4 = F[5];
  const float r1 = F[6], r2 = F[7], r3 = F[8], r4 = F[9];
  // Rings at (r1, h1), (r2, h1), (r2, h2), (r3, h2), (r3, h3), (r4, h3), (r4, h4), (r1, h4).
  const TCylElements Profile = {
      CylElement(r1, h1, false, 0, 0, 1),     CylElement(r2 - r1, 0, false, 1, 1, 2),
      CylElement(0, h2 - h1, false, 0, 0, 1), CylElement(r3 - r2, 0, false, 1, 1, 4),
      CylElement(0, h3 - h2, false, 0, 0, 1), CylElement(r4 - r3, 0, false, 1, 1, 2),
      CylElement(0, h4 - h3, false, 0, 0, 8), CylElement(r1 - r4, 0, false, 1, 1, 16),
  };
  RevolveProfile(TAffineVector{0, 0, 0}, FaceIndex, Slices, Profile, true, "Add washer", false,
                 F[0], F[1]);
  ShiftAlignPoints(First, P, 1);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildWasherDoubleSide(const TPrimParams& P) {
  const size_t First = Mesh->Points.size();
  const int32_t Slices = std::max(P.Ints[0], 2);
  const auto& F = P.Floats;
  const float h1 = F[2], h2 = F[3], h3 = F[4], S = 5 * F[5];
  const float r1 = F[6], r2 = F[7], r3 = F[8], r4 = F[9];
  // The washer's upper steps, mirrored about height 0.
  const TCylElements Profile = {
      CylElement(r1, h1 * S, false, 0, 0, 1),       CylElement(r2 - r1, 0, false, 1, 1, 2),
      CylElement(0, (h2 - h1) * S, false, 0, 0, 1), CylElement(r3 - r2, 0, false, 1, 1, 4),
      CylElement(0, (h3 - h2) * S, false, 0, 0, 1), CylElement(r4 - r3, 0, false, 1, 1, 2),
      CylElement(0, -2 * h3 * S, false, 0, 0, 8),   CylElement(-(r4 - r3), 0, false, 1, 1, 4),
      CylElement(0, (h3 - h2) * S, false, 0, 0, 8), CylElement(-(r3 - r2), 0, false, 1, 1, 2),
      CylElement(0, (h2 - h1) * S, false, 0, 0, 8), CylElement(-(r2 - r1), 0, false, 1, 1, 16),
  };
  RevolveProfile(TAffineVector{0, 0, 0}, FaceIndex, Slices, Profile, true, "Add washer double side",
                 false, F[0], F[1]);
  ShiftAlignPoints(First, P, 1);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildCapsule(const TAffineVector& C, const TPrimParams& P, float Radius,
                                  float Height) {
  const size_t First = Mesh->Points.size();
  const int32_t Slices = std::max(P.Ints[0], 2), St = std::max(P.Ints[1], 2);
  const bool Invert = P.Checks[0];
  // Two half spheres about heights +-1.5 * Height, from pole to pole; the rings' radii are 0 or
  // below (each ring starts on the far side of the axis), the poles single points.
  // "Invert" also turns the rings half a segment.
  const TCylElements Profile = SphereProfile(St, Radius, 1.5f * Height, Invert);
  RevolveProfile(C, FaceIndex, Slices, Profile, false, "Add capsule", true, P.Floats[0],
                 P.Floats[1]);
  AlignPointsOnAxis(*Mesh, static_cast<int32_t>(First), P.Ints[2], 2);
  if (Invert) FlipNewTriangles();
}

void TVexmoElements::BuildBushing(const TAffineVector& C, const TPrimParams& P, float RadiusScale,
                                  float HeightScale) {
  const size_t First = Mesh->Points.size();
  const int32_t Slices = std::max(P.Ints[0], 2);
  const float r = RadiusScale, h = HeightScale;
  // A shaft of radius 0.35 over a flange of radius 0.5, with a bore of radius 0.15.
  const TCylElements Profile = {
      CylElement(0.3f * r, 0.5f * h, false, 0, 0, 1), CylElement(0.4f * r, 0, false, 1, 1, 2),
      CylElement(0, -0.8f * h, false, 0, 0, 1),       CylElement(0.3f * r, 0, false, 1, 1, 2),
      CylElement(0, -0.2f * h, false, 0, 0, 4),       CylElement(-0.7f * r, 0, false, 1, 1, 8),
  };
  RevolveProfile(C, FaceIndex, Slices, Profile, true, "Add bushing", false, P.Floats[0],
                 P.Floats[1]);
  AlignPointsOnAxis(*Mesh, static_cast<int32_t>(First), P.Ints[1], 2);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildTorus(const TAffineVector& C, const std::array<bool, 12>& Checks,
                                const std::array<int32_t, 12>& Ints, float RingStart,
                                float RingSweep, float TubeStart, float TubeSweep, float R,
                                int32_t Style, bool SkipAlign) {
  const size_t First = Mesh->Points.size();
  const int32_t Rings = std::max(Ints[0], 3), Sides = std::max(Ints[1], 3);
  double Start = 0, Sweep = double{6.2831855f};
  if (TubeStart != 0 || TubeSweep != 0) {
    Start = static_cast<double>(TubeStart * ExtendedPi / 180);
    Sweep = static_cast<double>(TubeSweep * ExtendedPi / 180);
  }
  // The tube: a circle of radius R / 2 about radius 0.5 (style 0), touching radius 0.5 from
  // inside (1) or from outside (2). A full arc repeats its first ring at the end.
  const float Half = R / 2;
  const float Offset = Style == 1 ? -Half : Style == 2 ? Half : 0;
  TCylElements Profile;
  Profile.reserve(static_cast<size_t>(Sides) + 1);
  for (int32_t i = 0; i <= Sides; ++i) {
    const double a = i * (Sweep / Sides) + Start;
    const float v = static_cast<float>(i) / static_cast<float>(Sides);
    Profile.push_back(CylElement(static_cast<float>(0.5 - Half * std::cos(a)) + Offset,
                                 static_cast<float>(Half * std::sin(a)), false, v, v, 1,
                                 Checks[1]));
  }
  RevolveProfile(C, FaceIndex, Rings, Profile, false, "Add torus", true, RingStart, RingSweep);
  if (SkipAlign) return;
  AlignPointsOnAxis(*Mesh, static_cast<int32_t>(First), Ints[3], 2);
  if (Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildSphere(const TPrimParams& P) {
  AddUndoPoint("Create sphere");
  const int32_t S = std::max(P.Ints[0], 1), T = std::max(P.Ints[1], 1);
  const int32_t TopType = P.Ints[5], BottomType = P.Ints[6], ScaleType = P.Ints[7];
  const int32_t First = static_cast<int32_t>(Mesh->Points.size());
  const long double ToRad = ExtendedPi / 180;
  // Longitudes L0 .. L1 (an end angle, not a sweep), latitudes B0 down to B1.
  const double L0 = static_cast<double>(P.Floats[0] * ToRad),
               L1 = static_cast<double>(P.Floats[1] * ToRad),
               B0 = static_cast<double>(P.Floats[2] * ToRad),
               B1 = static_cast<double>(P.Floats[3] * ToRad);
  const double dL = (L1 - L0) / S, dB = (B0 - B1) / T;

  TSphereVertexList List((static_cast<size_t>(S) + 1) * (static_cast<size_t>(T) + 1) + 4);
  // The sphere's own Y-up working frame.
  const auto Vertex = [&List](double b, double l) {
    const double cb = std::cos(b);
    return List.FindOrAdd(TAffineVector{static_cast<float>(cb * std::sin(l)),
                                        static_cast<float>(std::sin(b)),
                                        static_cast<float>(cb * std::cos(l))});
  };
  std::vector<TSphereStripEntry> Strip;
  const auto Corner = [&](const TSphereStripEntry& e) { return First + e.Vertex; };
  const auto EmitFan = [&](bool ConeCap) {
    for (size_t i = 1; i + 1 < Strip.size(); ++i)
      AddTriangle(Corner(Strip[0]), Corner(Strip[i]), Corner(Strip[i + 1]), Strip[0].Tex,
                  Strip[i].Tex, Strip[i + 1].Tex, ConeCap ? 2 : 0);
  };
  const auto EmitBand = [&] {
    for (size_t i = 0; i + 2 < Strip.size(); ++i) {
      const TSphereStripEntry &a = Strip[i], &b = Strip[i + 1], &c = Strip[i + 2];
      // Corners that meet at a pole make no triangle.
      if (a.Vertex == b.Vertex || b.Vertex == c.Vertex || a.Vertex == c.Vertex) continue;
      if (i % 2 == 0)
        AddTriangle(Corner(a), Corner(b), Corner(c), a.Tex, b.Tex, c.Tex, 1);
      else
        AddTriangle(Corner(b), Corner(a), Corner(c), b.Tex, a.Tex, c.Tex, 1);
    }
  };
  const auto Cap = [&](int32_t Type, double b, double l, double Step) {
    Strip.clear();
    Strip.push_back(
        {List.FindOrAdd(TAffineVector{0, Type == 2 ? static_cast<float>(std::sin(b)) : 0, 0}),
         TexPoint(0.5f, 0.5f)});
    for (int32_t k = 0; k <= S; ++k) {
      Strip.push_back({Vertex(b, l), TexPoint(static_cast<float>(0.5 + 0.5 * std::sin(l)),
                                              static_cast<float>(0.5 + 0.5 * std::cos(l)))});
      l += Step;
    }
    EmitFan(Type == 1);
  };

  if (P.Floats[2] < 90 && (TopType == 1 || TopType == 2)) Cap(TopType, B0, L0, dL);
  // Bands from the top latitude down. The lower row of a band is the upper row of the next:
  // the same vertices and texture points, looked up once.
  std::vector<TSphereStripEntry> Lower;
  double bA = B0;
  for (int32_t j = 0; j < T; ++j) {
    const double bB = bA - dB;
    const float vA = static_cast<float>(1 - static_cast<double>(j) / T),
                vB = static_cast<float>(1 - static_cast<double>(j + 1) / T);
    Strip.clear();
    Strip.reserve(2 * (static_cast<size_t>(S) + 1));
    std::vector<TSphereStripEntry> Upper = std::move(Lower);
    Lower.clear();
    Lower.reserve(static_cast<size_t>(S) + 1);
    for (int32_t k = 0; k <= S; ++k) {
      const double l = L0 + k * dL;
      const float u = static_cast<float>(static_cast<double>(k) / S);
      if (Upper.empty() || j == 0)
        Strip.push_back({Vertex(bA, l), TexPoint(u, vA)});
      else
        Strip.push_back(Upper[static_cast<size_t>(k)]);
      Lower.push_back({Vertex(bB, l), TexPoint(u, vB)});
      Strip.push_back(Lower.back());
    }
    EmitBand();
    bA = bB;
  }
  // The bottom ring runs backwards, so that the cap faces down.
  if (P.Floats[3] > -90 && (BottomType == 1 || BottomType == 2)) Cap(BottomType, B1, L1, -dL);

  // Into the builder frame: turned -90 degrees about X ((x, y, z) to (x, -z, y)), the pole axis
  // becoming Z, and scaled to pass through the box's faces, edges or corners.
  const double f = ScaleType == 0   ? 0.5
                   : ScaleType == 1 ? 0.5 * std::sqrt(2.0)
                                    : 0.5 * std::sqrt(3.0);
  Mesh->Points.reserve(Mesh->Points.size() + List.Vertices.size());
  for (const TAffineVector& v : List.Vertices) AddPoint(v[0] * f, -double{v[2]} * f, v[1] * f);
  ShiftAlignPoints(static_cast<size_t>(First), P, 2);
  if (P.Checks[0]) FlipNewTriangles();
}
