/*
 * Reads the geosphere levels from a data file, generates them from scratch, turns them back into
 * file bytes and inserts one level into the mesh. On the reading side a request goes through
 * EnsureGeosphereData, which fills the store's Levels from the file on first need, and the getters
 * then index that shared vector by level number. On the generating side SpreadPoints places the
 * points, SphereHull triangulates them, and GeosphereFileBytes writes the same field order that
 * ReadGeosphereLevels expects, so these two must change together.
 */
#include "primitives/geosphere_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/core_routines.h"
#include "engine/binary_stream.h"
#include "model/editor_host.h"
#include "primitives/vexmo_elements.h"

// Two kinds of failure end in the same false: the explicit checks return it directly, and an
// EReadError from the reader is caught below. The signature length is compared with the remaining
// bytes first, so a very short file fails before its characters are read.
bool ReadGeosphereLevels(TBinaryReader& Reader, TGeosphereLevels& Levels) {
  try {
    if (Reader.Remaining() < static_cast<int64_t>(GeosphereSignature.size()) ||
        Reader.ReadChars(static_cast<int64_t>(GeosphereSignature.size())) != GeosphereSignature)
      return false;
    const int32_t N = Reader.ReadInt32();
    // Every level takes at least its two counts.
    Reader.CheckCount(N, 8);
    // Everything is read into a local vector, so a failure halfway through a level cannot leave
    // the caller with half a set.
    TGeosphereLevels Read(static_cast<size_t>(N));
    for (TElemGeosphereData& Level : Read) {
      const int32_t V = Reader.ReadInt32();
      // Corners are single bytes, so 255 is the highest index and 256 points the most that a
      // triangle can reach.
      if (V > GeosphereMaxLevel) return false;
      Reader.CheckCount(V, 12);
      Level.Vertices.resize(static_cast<size_t>(V));
      for (TAffineVector& p : Level.Vertices)
        for (float& c : p) {
          c = Reader.ReadSingle();
          if (!std::isfinite(c)) return false;
        }
      const int32_t T = Reader.ReadInt32();
      Reader.CheckCount(T, 3);
      Level.Triangles.resize(static_cast<size_t>(T));
      for (auto& t : Level.Triangles)
        for (uint8_t& c : t) {
          c = Reader.ReadByte();
          // In a level without points every index fails here, so an empty level can only have an
          // empty triangle list.
          if (c >= V) return false;
        }
    }
    Levels = std::move(Read);
    return true;
  } catch (const EReadError&) {
    return false;
  }
}

bool TElementsGeom::LoadGeosphereData(TBinaryReader& Reader) {
  return ReadGeosphereLevels(Reader, Levels);
}

bool TElementsGeom::LoadGeosphereFile(const std::string& Name) {
  std::vector<uint8_t> Bytes;
  try {
    // The shipped file is about 80 KB; anything far larger is not ours.
    Bytes = ReadFileBytes(Name, int64_t{64} << 20);
  } catch (const EStreamError&) {
    return false;
  }
  TBinaryReader Reader(Bytes);
  return LoadGeosphereData(Reader);
}

// Loaded levels short-circuit everything, so changing FileName later has no effect while Levels is
// filled. An empty name, a directory or a failed file query counts as missing and may show the
// message; a file that exists but is refused returns false without one.
bool TElementsGeom::EnsureGeosphereData(TEditorHost& Host) {
  if (!Levels.empty()) return true;
  std::error_code Error;
  if (!FileName.empty() && std::filesystem::is_regular_file(FileName, Error))
    return LoadGeosphereFile(FileName);
  if (WarnIfMissing)
    Host.ShowMessage(
        "File 'VXMdata1.dll' is not found.\r\nDownload it from program's site, and place it in "
        "program's folder.");
  return false;
}

namespace {
// These live as long as the program, so the getters can return a reference even when there is no
// level to refer to.
const TVertixPolys kNoVertices;
const TVertixTrigs kNoTriangles;
}  // namespace

// The load must come first in the condition, because the upper bound is taken from Levels after it
// has been filled. The result refers into the store and is valid only until Levels is replaced.
const TVertixPolys& TElementsGeom::GetGeosphereVertices(int32_t Level, TEditorHost& Host) {
  if (!EnsureGeosphereData(Host) || Level < GeosphereMinLevel ||
      Level > static_cast<int32_t>(Levels.size()) - 1)
    return kNoVertices;
  return Levels[static_cast<size_t>(Level)].Vertices;
}

const TVertixTrigs& TElementsGeom::GetGeosphereTriangles(int32_t Level, TEditorHost& Host) {
  if (!EnsureGeosphereData(Host) || Level < GeosphereMinLevel ||
      Level > static_cast<int32_t>(Levels.size()) - 1)
    return kNoTriangles;
  return Levels[static_cast<size_t>(Level)].Triangles;
}

int32_t TElementsGeom::LastGeosphereLevel(TEditorHost& Host) {
  // The size is made signed before 1 is taken off, so an empty set of levels gives -1 instead of
  // wrapping round.
  return EnsureGeosphereData(Host) ? static_cast<int32_t>(Levels.size()) - 1 : -1;
}

TElementsGeom& ElementsGeom() {
  static TElementsGeom Store;
  return Store;
}

void BuildAndSaveGeosphere(TEditorHost& Host) {
  Host.ShowError("Disabled ! Use unit UElementsGeosphere");
}

// ---- Generator ----

namespace {

struct TVec {
  double X, Y, Z;
};
TVec Sub(const TVec& a, const TVec& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
TVec Cross(const TVec& a, const TVec& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Dot(const TVec& a, const TVec& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
// The vector must not have length zero, as there is no guard on the division.
TVec Unit(const TVec& a) {
  const double l = std::sqrt(Dot(a, a));
  return {a.X / l, a.Y / l, a.Z / l};
}

// k points on the unit sphere: the Fibonacci spiral, then a few steps of mutual repulsion
// along the sphere, which evens out the spiral's poles.
std::vector<TVec> SpreadPoints(int32_t k) {
  std::vector<TVec> p(static_cast<size_t>(k));
  const double Golden = M_PI * (3 - std::sqrt(5.0));
  for (int32_t i = 0; i < k; ++i) {
    // Heights are the middles of k equal slices, so no point lands on a pole and r stays above
    // zero: k = 4 gives z = 0.75, 0.25, -0.25 and -0.75. Each point turns by the golden angle,
    // about 137.5 degrees, from the one before.
    const double z = 1 - (2.0 * i + 1) / k, r = std::sqrt(1 - z * z), a = Golden * i;
    p[static_cast<size_t>(i)] = {r * std::cos(a), r * std::sin(a), z};
  }
  std::vector<TVec> Force(p.size());
  // A step of a fraction of the mean spacing keeps the relaxation stable.
  const double Step = 0.1 * std::sqrt(4 * M_PI / k);
  for (int Round = 0; Round < 8; ++Round) {
    // All directions are worked out from the old positions before any point moves, so the result
    // does not depend on the order of the points. The cost is k * k pairs a round.
    for (size_t i = 0; i < p.size(); ++i) {
      TVec f{0, 0, 0};
      for (size_t j = 0; j < p.size(); ++j) {
        if (i == j) continue;
        const TVec d = Sub(p[i], p[j]);
        // The small addend keeps the division finite if two points coincide. The weight 1 / l^3
        // times d gives a push that falls with the square of the distance.
        const double l2 = Dot(d, d) + 1e-12;
        const double w = 1 / (l2 * std::sqrt(l2));
        f = {f.X + d.X * w, f.Y + d.Y * w, f.Z + d.Z * w};
      }
      // Only the part along the sphere moves the point.
      const double n = Dot(f, p[i]);
      f = {f.X - n * p[i].X, f.Y - n * p[i].Y, f.Z - n * p[i].Z};
      const double l = std::sqrt(Dot(f, f));
      // Only the direction of the push is kept, so every moved point goes the same distance, Step,
      // before Unit puts it back on the sphere. For k = 256 that is about 0.022.
      Force[i] = l > 0 ? TVec{f.X / l, f.Y / l, f.Z / l} : TVec{0, 0, 0};
    }
    for (size_t i = 0; i < p.size(); ++i)
      p[i] = Unit(
          {p[i].X + Step * Force[i].X, p[i].Y + Step * Force[i].Y, p[i].Z + Step * Force[i].Z});
  }
  return p;
}

// The convex hull of points that all lie on a sphere (each is a corner of it), built point by
// point: the faces a new point sees are replaced by a fan from the point to their horizon.
std::vector<std::array<int32_t, 3>> SphereHull(const std::vector<TVec>& p) {
  const int32_t n = static_cast<int32_t>(p.size());
  // Positive when d lies on the side that the normal of a, b, c points to. With faces wound
  // anticlockwise from outside, that means the face sees d.
  const auto Orient = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    const TVec& A = p[static_cast<size_t>(a)];
    return Dot(Cross(Sub(p[static_cast<size_t>(b)], A), Sub(p[static_cast<size_t>(c)], A)),
               Sub(p[static_cast<size_t>(d)], A));
  };
  std::vector<std::array<int32_t, 3>> Faces;
  std::vector<bool> Alive;
  // Edge[a * n + b]: the live face holding the directed edge a -> b.
  std::vector<int32_t> Edge(static_cast<size_t>(n) * static_cast<size_t>(n), -1);
  const auto AddFace = [&](int32_t a, int32_t b, int32_t c) {
    const int32_t f = static_cast<int32_t>(Faces.size());
    Faces.push_back({a, b, c});
    Alive.push_back(true);
    Edge[static_cast<size_t>(a * n + b)] = f;
    Edge[static_cast<size_t>(b * n + c)] = f;
    Edge[static_cast<size_t>(c * n + a)] = f;
  };
  // Points 0, 1, 2 of a spiral are never in line; the first point off their plane closes the
  // starting tetrahedron.
  int32_t d = 3;
  while (d < n && std::fabs(Orient(0, 1, 2, d)) < 1e-9) ++d;
  // With fewer than four points, or all of them in one plane, there is no solid and the result is
  // empty.
  if (d >= n) return {};
  int32_t a = 0, b = 1, c = 2;
  // The fourth point must lie behind the first face. If it lies in front, swapping b and c turns
  // the face round; the other three faces then run its edges backwards, so all four look outwards.
  if (Orient(a, b, c, d) > 0) std::swap(b, c);
  AddFace(a, b, c);
  AddFace(a, d, b);
  AddFace(b, d, c);
  AddFace(c, d, a);
  for (int32_t q = 3; q < n; ++q) {
    if (q == d) continue;
    std::vector<int32_t> Seen;
    for (size_t f = 0; f < Faces.size(); ++f)
      if (Alive[f] && Orient(Faces[f][0], Faces[f][1], Faces[f][2], q) > 1e-12)
        Seen.push_back(static_cast<int32_t>(f));
    if (Seen.empty()) continue;
    std::vector<bool> IsSeen(Faces.size(), false);
    for (int32_t f : Seen) IsSeen[static_cast<size_t>(f)] = true;
    std::vector<std::array<int32_t, 2>> Horizon;
    // An edge u -> v of a seen face has its neighbour under v -> u. If that neighbour is not seen,
    // the edge is on the horizon. This needs the Edge table intact, so it is finished before the
    // seen faces are removed.
    for (int32_t f : Seen) {
      const auto& t = Faces[static_cast<size_t>(f)];
      for (int k = 0; k < 3; ++k) {
        const int32_t u = t[static_cast<size_t>(k)], v = t[static_cast<size_t>((k + 1) % 3)];
        const int32_t Other = Edge[static_cast<size_t>(v * n + u)];
        if (Other < 0 || !IsSeen[static_cast<size_t>(Other)]) Horizon.push_back({u, v});
      }
    }
    for (int32_t f : Seen) {
      Alive[static_cast<size_t>(f)] = false;
      const auto& t = Faces[static_cast<size_t>(f)];
      for (int k = 0; k < 3; ++k) {
        const size_t e = static_cast<size_t>(t[static_cast<size_t>(k)] * n +
                                             t[static_cast<size_t>((k + 1) % 3)]);
        if (Edge[e] == f) Edge[e] = -1;
      }
    }
    // Keeping the direction of the horizon edge gives the new face the winding of the one it
    // replaces. A point that sees s faces has s + 2 horizon edges, so each adds two faces net: 4
    // points have 4 faces, 256 points have 508.
    for (const auto& h : Horizon) AddFace(h[0], h[1], q);
  }
  std::vector<std::array<int32_t, 3>> Out;
  for (size_t f = 0; f < Faces.size(); ++f)
    if (Alive[f]) Out.push_back(Faces[f]);
  return Out;
}

}  // namespace

TGeosphereLevels GenerateGeosphereLevels(int32_t MaxLevel) {
  // A larger request is cut to 256, as the corner indices below are narrowed to bytes. A negative
  // one gives an empty vector.
  MaxLevel = std::min(MaxLevel, GeosphereMaxLevel);
  TGeosphereLevels Levels(static_cast<size_t>(std::max(MaxLevel + 1, 0)));
  for (int32_t k = GeosphereMinLevel; k <= MaxLevel; ++k) {
    const std::vector<TVec> p = SpreadPoints(k);
    TElemGeosphereData& Level = Levels[static_cast<size_t>(k)];
    for (const TVec& v : p)
      Level.Vertices.push_back({static_cast<float>(v.X * 0.5), static_cast<float>(v.Y * 0.5),
                                static_cast<float>(v.Z * 0.5)});
    // The hull is taken from the unit-sphere doubles, not the halved floats; uniform scaling
    // leaves its triangles the same.
    for (const auto& t : SphereHull(p))
      Level.Triangles.push_back(
          {static_cast<uint8_t>(t[0]), static_cast<uint8_t>(t[1]), static_cast<uint8_t>(t[2])});
  }
  return Levels;
}

std::vector<uint8_t> GeosphereFileBytes(const TGeosphereLevels& Levels) {
  TBinaryWriter W;
  W.WriteChars(GeosphereSignature);
  W.WriteInt32(static_cast<int32_t>(Levels.size()));
  for (const TElemGeosphereData& Level : Levels) {
    W.WriteInt32(static_cast<int32_t>(Level.Vertices.size()));
    for (const TAffineVector& v : Level.Vertices)
      for (float c : v) W.WriteSingle(c);
    W.WriteInt32(static_cast<int32_t>(Level.Triangles.size()));
    for (const auto& t : Level.Triangles)
      for (uint8_t c : t) W.WriteByte(c);
  }
  return W.Take();
}

void TVexmoElements::BuildGeosphere(const TPrimParams& P, bool ShowWarnings) {
  const int32_t Level = ClampInt(P.Ints[0], GeosphereMinLevel, GeosphereMaxLevel);
  TElementsGeom& Store = *Geom;
  // A preview never reports the missing file; Create does.
  Store.WarnIfMissing = ShowWarnings;
  // Also where the file is read on first use. Without the level nothing changes.
  if (Store.LastGeosphereLevel(*Host) < Level) return;
  // Placed after the level check, so a request that cannot be met leaves no undo entry.
  AddUndoPoint("Create geosphere");
  // The level's indices start at 0, so they are shifted by the number of points already in the
  // mesh, taken before the new ones go in.
  const int32_t First = static_cast<int32_t>(Mesh->Points.size());
  const TElemGeosphereData& Data = Store.Levels[static_cast<size_t>(Level)];
  for (const TAffineVector& v : Data.Vertices) AddPoint(v[0], v[1], v[2]);
  // Every triangle shares these three texture points, which lie around (0.5, 0.5), so each face
  // shows the same part of the texture.
  const int32_t T0 = TexPoint(1.0f, 0.5f), T1 = TexPoint(0.25f, 1.0f), T2 = TexPoint(0.25f, 0.0f);
  for (const auto& t : Data.Triangles)
    AddTriangle(First + t[0], First + t[1], First + t[2], T0, T1, T2, 1);
  // Runs last, when all the triangles to be turned are in the mesh.
  if (P.Checks[0]) FlipNewTriangles();
}
