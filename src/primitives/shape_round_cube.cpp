// The round cube: a unit cube whose edges and corners are rounded. Type 0 builds it from six
// flat faces, twelve quarter-cylinder edges and eight sphere octants that share their points
// by exact coordinates; type 1 inflates a small sphere out to the box faces.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "common/core_routines.h"
#include "common/flat_index_map.h"
#include "primitives/revolve_routines.h"
#include "primitives/vexmo_elements.h"

namespace {

// The vertices of the explicit construction: one is reused only when all three coordinates
// are bit for bit the same, so exactly where faces, edges and corners meet. Found through an
// open-addressing table keyed by a hash of the bits.
class TExactVertexList {
 public:
  std::vector<TAffineVector> Vertices;

  explicit TExactVertexList(size_t Expected) {
    Vertices.reserve(Expected);
    FIndex.Reserve(Expected);
  }

  int32_t FindOrAdd(const TAffineVector& v) {
    const TBits Bits{std::bit_cast<uint32_t>(v[0]), std::bit_cast<uint32_t>(v[1]),
                     std::bit_cast<uint32_t>(v[2])};
    const int32_t Next = static_cast<int32_t>(Vertices.size());
    const auto [At, Added] = FIndex.TryEmplace(KeyOf(Bits), Next);
    if (!Added) {
      if (BitsOf(Vertices[static_cast<size_t>(*At)]) == Bits) return *At;
      // Two different vertices with one 64-bit key: vanishingly rare, kept aside.
      const auto [Other, New] = FCollisions.try_emplace(Bits, Next);
      if (!New) return Other->second;
    }
    Vertices.push_back(v);
    return Next;
  }

 private:
  using TBits = std::array<uint32_t, 3>;
  static TBits BitsOf(const TAffineVector& v) {
    return {std::bit_cast<uint32_t>(v[0]), std::bit_cast<uint32_t>(v[1]),
            std::bit_cast<uint32_t>(v[2])};
  }
  static uint64_t KeyOf(const TBits& b) {
    uint64_t h = (uint64_t{b[0]} << 32 | b[1]) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ (uint64_t{b[2]} * 0xC2B2AE3D27D4EB4Full);
    return h ^ (h >> 32);
  }
  TFlatIndexMap FIndex;
  std::map<TBits, int32_t> FCollisions;
};

struct TStripEntry {
  int32_t Vertex;
  int32_t Tex;
};

}  // namespace

void TVexmoElements::BuildRoundCube(const TAffineVector& C, const TPrimParams& P) {
  const float r = static_cast<float>(ClampFloat(P.Floats[0], 0.001, 0.5));
  if (P.Ints[5] == 0) {
    AddUndoPoint("Create round cube");
    const int32_t First = static_cast<int32_t>(Mesh->Points.size());
    const int32_t n = std::max(P.Ints[3], 1);
    const size_t N = static_cast<size_t>(n);
    const float s = 0.5f - r;

    const int32_t TF0 = TexPoint(0, 0), TF1 = TexPoint(1, 0), TF2 = TexPoint(1, 1),
                  TF3 = TexPoint(0, 1);
    const auto Frac = [n](int32_t k) { return static_cast<float>(k) / static_cast<float>(n); };
    std::vector<int32_t> E(2 * N + 2);
    for (int32_t k = 0; k <= n; ++k) {
      E[2 * static_cast<size_t>(k)] = TexPoint(0, Frac(k));
      E[2 * static_cast<size_t>(k) + 1] = TexPoint(1, Frac(k));
    }
    // The rows of the corner bands b = 0..n - 1, in normal and in reversed order (a row for
    // b = n would only add texture points above V = 1 that no triangle uses).
    std::vector<std::vector<int32_t>> CT(2 * N + 2, std::vector<int32_t>(2 * N + 2));
    for (int32_t b = 0; b < n; ++b)
      for (int32_t a = 0; a <= n; ++a) {
        const size_t A2 = 2 * static_cast<size_t>(a), B = static_cast<size_t>(b);
        CT[B][A2] = TexPoint(1 - Frac(a), Frac(b));
        CT[B][A2 + 1] = TexPoint(1 - Frac(a), Frac(b + 1));
        CT[N + 1 + B][A2] = TexPoint(Frac(a), Frac(b + 1));
        CT[N + 1 + B][A2 + 1] = TexPoint(Frac(a), Frac(b));
      }

    // Angle tables in single precision: the corners' tips then meet where the float cosine of
    // a right angle puts them.
    std::vector<float> COS(N + 1), SIN(N + 1);
    const float Quarter = static_cast<float>(ExtendedPi / 2);
    for (size_t k = 0; k <= N; ++k) {
      const float t = static_cast<float>(k) * Quarter / static_cast<float>(n);
      COS[k] = std::cos(t);
      SIN[k] = std::sin(t);
    }

    TExactVertexList List(24 + 12 * (2 * N + 2) + 8 * N * (2 * N + 2));
    const auto Vertex = [&List](float x, float y, float z) { return List.FindOrAdd({x, y, z}); };
    const auto Quad = [&](const TAffineVector& A, const TAffineVector& B, const TAffineVector& Cc,
                          const TAffineVector& D) {
      const int32_t a = Vertex(A[0], A[1], A[2]), b = Vertex(B[0], B[1], B[2]),
                    c = Vertex(Cc[0], Cc[1], Cc[2]), d = Vertex(D[0], D[1], D[2]);
      AddTriangle(First + a, First + b, First + c, TF0, TF1, TF2, 0);
      AddTriangle(First + a, First + c, First + d, TF0, TF2, TF3, 0);
    };
    const float h = 0.5f;
    Quad({-s, s, h}, {-s, -s, h}, {s, -s, h}, {s, s, h});
    Quad({-s, s, -h}, {s, s, -h}, {s, -s, -h}, {-s, -s, -h});
    Quad({-s, h, s}, {s, h, s}, {s, h, -s}, {-s, h, -s});
    Quad({-s, -h, -s}, {s, -h, -s}, {s, -h, s}, {-s, -h, s});
    Quad({h, s, s}, {h, -s, s}, {h, -s, -s}, {h, s, -s});
    Quad({-h, s, -s}, {-h, -s, -s}, {-h, -s, s}, {-h, s, s});

    std::vector<TStripEntry> Strip;
    Strip.reserve(2 * N + 2);
    const auto EmitStrip = [&] {
      for (size_t i = 0; i + 2 < Strip.size(); ++i) {
        const TStripEntry &e0 = Strip[i], &e1 = Strip[i + 1], &e2 = Strip[i + 2];
        if (e0.Vertex == e1.Vertex || e1.Vertex == e2.Vertex || e0.Vertex == e2.Vertex) continue;
        if (i % 2 == 0)
          AddTriangle(First + e0.Vertex, First + e1.Vertex, First + e2.Vertex, e0.Tex, e1.Tex,
                      e2.Tex, 1);
        else
          AddTriangle(First + e1.Vertex, First + e0.Vertex, First + e2.Vertex, e1.Tex, e0.Tex,
                      e2.Tex, 1);
      }
    };

    // The edges: for each k the two ends of a generator line, which differ only along the
    // edge (Axis); Along gives the first end's coordinate there, the second is its negation.
    struct TEdge {
      int Axis;
      float Along;
      float S1, S2;   // signs of the two other coordinates (y, z / x, y / x, z)
      bool SinFirst;  // the sine offsets the first of the two other coordinates
    };
    const TEdge Edges[12] = {
        {0, -s, 1, 1, true},  {0, s, -1, 1, true},   {0, -s, -1, -1, true}, {0, s, 1, -1, true},
        {2, s, 1, 1, false},  {2, -s, 1, -1, false}, {2, -s, -1, 1, false}, {2, s, -1, -1, false},
        {1, -s, 1, 1, false}, {1, s, 1, -1, false},  {1, s, -1, 1, false},  {1, -s, -1, -1, false},
    };
    for (const TEdge& Ed : Edges) {
      Strip.clear();
      for (size_t k = 0; k <= N; ++k) {
        const float Sk = r * SIN[k], Ck = r * COS[k];
        // The two coordinates across the edge.
        const float o1 = Ed.SinFirst ? Ed.S1 * (s + Sk) : Ed.S1 * (s + Ck);
        const float o2 = Ed.SinFirst ? Ed.S2 * (s + Ck) : Ed.S2 * (s + Sk);
        TAffineVector v1{}, v2{};
        if (Ed.Axis == 0) {
          v1 = {Ed.Along, o1, o2};
          v2 = {-Ed.Along, o1, o2};
        } else if (Ed.Axis == 2) {
          v1 = {o1, o2, Ed.Along};
          v2 = {o1, o2, -Ed.Along};
        } else {
          v1 = {o1, Ed.Along, o2};
          v2 = {o1, -Ed.Along, o2};
        }
        Strip.push_back({List.FindOrAdd(v1), E[2 * k]});
        Strip.push_back({List.FindOrAdd(v2), E[2 * k + 1]});
      }
      EmitStrip();
    }

    struct TCorner {
      float Sx, Sy, Sz;
    };
    const TCorner Corners[8] = {{1, 1, 1},  {-1, 1, 1},  {1, 1, -1},  {-1, 1, -1},
                                {1, -1, 1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    for (const TCorner& Co : Corners) {
      const bool Reversed = (Co.Sx < 0) + (Co.Sy < 0) + (Co.Sz < 0) == 1 ||
                            (Co.Sx < 0) + (Co.Sy < 0) + (Co.Sz < 0) == 3;
      const auto G = [&](size_t b, size_t a) {
        return List.FindOrAdd({Co.Sx * (s + r * (COS[b] * COS[a])), Co.Sy * (s + r * SIN[b]),
                               Co.Sz * (s + r * (COS[b] * SIN[a]))});
      };
      for (size_t b = 0; b < N; ++b) {
        const std::vector<int32_t>& Row = CT[Reversed ? N + 1 + b : b];
        Strip.clear();
        for (size_t a = 0; a <= N; ++a) {
          const int32_t Lo = G(b, a), Hi = G(b + 1, a);
          Strip.push_back({Reversed ? Hi : Lo, Row[2 * a]});
          Strip.push_back({Reversed ? Lo : Hi, Row[2 * a + 1]});
        }
        EmitStrip();
      }
    }

    // Turned a quarter about X into the builder frame: (x, y, z) -> (x, -z, y).
    Mesh->Points.reserve(Mesh->Points.size() + List.Vertices.size());
    for (const TAffineVector& v : List.Vertices) AddPoint(v[0], -v[2], v[1]);
    if (P.Checks[0]) FlipNewTriangles();
    ShiftAlignPoints(static_cast<size_t>(First), P, 0);
    return;
  }

  // Type 1: a sphere of radius r with half-step rings, pushed apart to the box faces.
  const size_t First = Mesh->Points.size();
  const int32_t Segments = std::max(4 * std::max(P.Ints[3], 1), 2);
  const int32_t St = std::max(P.Ints[4], 3);
  const TCylElements Profile = SphereProfile(St, r, 0, true);
  RevolveProfile(C, FaceIndex, Segments, Profile, false, "Add round cube", true, 0, 360);
  std::vector<TPointA>& Pts = Mesh->Points;
  if (Pts.size() > First) {
    // Per axis the largest and smallest value, then the largest below it and the smallest
    // above it; the top and bottom poles are the first points at the extreme heights.
    float Max[3], Min[3], Max2[3], Min2[3];
    size_t Top = First, Bottom = First;
    for (int Pass = 0; Pass < 2; ++Pass) {
      float* Hi = Pass == 0 ? Max : Max2;
      float* Lo = Pass == 0 ? Min : Min2;
      for (int a = 0; a < 3; ++a) {
        Hi[a] = std::numeric_limits<float>::lowest();
        Lo[a] = std::numeric_limits<float>::max();
      }
      for (size_t i = First; i < Pts.size(); ++i) {
        const TAffineVector p = Pts[i].Position();
        for (int a = 0; a < 3; ++a) {
          const float c = p[static_cast<size_t>(a)];
          if (c > Hi[a] && (Pass == 0 || c < Max[a])) {
            Hi[a] = c;
            if (Pass == 0 && a == 2) Top = i;
          }
          if (c < Lo[a] && (Pass == 0 || c > Min[a])) {
            Lo[a] = c;
            if (Pass == 0 && a == 2) Bottom = i;
          }
        }
      }
    }
    // The poles flatten onto their neighbouring rings.
    Pts[Top].Z = Max2[2];
    Pts[Bottom].Z = Min2[2];
    for (size_t i = First; i < Pts.size(); ++i) {
      TAffineVector p = Pts[i].Position();
      for (size_t a = 0; a < 3; ++a) {
        if (p[a] - 0.001f > C[a])
          p[a] = p[a] + 0.5f - Max2[a];
        else if (p[a] + 0.001f < C[a])
          p[a] = p[a] - 0.5f - Min2[a];
      }
      Pts[i].SetPosition(p);
    }
  }
  ShiftAlignPoints(First, P, 0);
  if (P.Checks[0]) FlipNewTriangles();
}
