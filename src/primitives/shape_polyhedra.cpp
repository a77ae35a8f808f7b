// The flat-faced shapes: box, tetrahedron, pyramid and the four polyhedra read from tables.

#include <cmath>

#include "common/core_routines.h"
#include "primitives/revolve_routines.h"
#include "primitives/vexmo_elements.h"

namespace {

// Builds seven flat-faced solids by appending points, texture points and triangles to the mesh.
// Each builder records an undo step, notes how many points the mesh already holds, then adds its
// own, so the corner numbers in the tables are local and need that count added. Texture corners
// are local too, going through a small array of the indices TexPoint returned. Box and tetrahedron
// can drop single faces and carry a second set of triangles for the inverted form, while the other
// five build one set and flip it afterwards.
struct TPolyTri {
  // Corners counted from the shape's first point, not mesh indices.
  int P[3];
  // Slots in the builder's local texture array, one for each corner in P.
  int T[3];
};

// One face of the box or the tetrahedron: the check that leaves it out, its smoothing bit, and
// its two triangles (one for the tetrahedron) as built normally and with "Invert".
struct TPolyFace {
  // Index into TPrimParams::Checks; entry 0 there is the "Invert" switch, so faces use 1 and up.
  int SkipCheck;
  uint32_t Smooth;
  TPolyTri Normal[2];
  TPolyTri Inverted[2];
};

// The inverted rows do more than reverse the winding: corners can also change texture slots. In
// the Z = -0.5 face, point 2 takes slot 1 normally and slot 2 inverted, so flipping the normal
// rows would not give the same mapping.
constexpr TPolyFace kCubeFaces[6] = {
    // Z = -0.5
    {2,
     1,
     {{{2, 1, 0}, {1, 2, 3}}, {{2, 3, 1}, {1, 0, 2}}},
     {{{2, 1, 3}, {2, 1, 0}}, {{2, 0, 1}, {2, 3, 1}}}},
    // Y = -0.5
    {5,
     2,
     {{{0, 1, 4}, {0, 2, 1}}, {{1, 5, 4}, {2, 3, 1}}},
     {{{5, 1, 4}, {0, 1, 2}}, {{1, 0, 4}, {1, 3, 2}}}},
    // X = -0.5
    {4,
     4,
     {{{0, 4, 2}, {2, 3, 0}}, {{4, 6, 2}, {3, 1, 0}}},
     {{{6, 4, 2}, {0, 2, 1}}, {{4, 0, 2}, {2, 3, 1}}}},
    // Z = +0.5
    {1,
     8,
     {{{4, 5, 6}, {2, 3, 0}}, {{5, 7, 6}, {3, 1, 0}}},
     {{{7, 5, 6}, {3, 2, 1}}, {{5, 4, 6}, {2, 0, 1}}}},
    // X = +0.5
    {3,
     16,
     {{{1, 3, 5}, {0, 2, 1}}, {{3, 7, 5}, {2, 3, 1}}},
     {{{7, 3, 5}, {1, 0, 3}}, {{3, 1, 5}, {0, 2, 3}}}},
    // Y = +0.5
    {6,
     32,
     {{{6, 7, 3}, {3, 1, 0}}, {{3, 2, 6}, {0, 2, 3}}},
     {{{6, 2, 3}, {3, 2, 0}}, {{3, 7, 6}, {0, 1, 3}}}},
};

// Only the first triangle of each pair is filled in. The second is all zeros, a degenerate
// triangle that must not be emitted. Here each corner keeps its texture slot when inverted.
constexpr TPolyFace kTetraFaces[4] = {
    {4, 1, {{{2, 1, 0}, {2, 1, 0}}}, {{{2, 0, 1}, {2, 0, 1}}}},
    {3, 2, {{{2, 3, 1}, {2, 3, 1}}}, {{{2, 1, 3}, {2, 1, 3}}}},
    {2, 4, {{{3, 2, 0}, {3, 1, 0}}}, {{{3, 0, 2}, {3, 0, 1}}}},
    {5, 8, {{{1, 3, 0}, {2, 3, 0}}}, {{{1, 0, 3}, {2, 0, 3}}}},
};

// (0, 0), (0, 1), (1, 0), (1, 1): the corners of the texture square as the box, the tetrahedron,
// the pyramid and the steps number them.
constexpr float kSquareTex[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

// Corners of three golden rectangles, 1 by 0.618, so the solid spans -0.5 to 0.5 on each axis and
// Size is its full extent.
constexpr float kIcosaVertices[12][3] = {
    {0, -0.309017f, -0.5f}, {0, -0.309017f, 0.5f}, {0, 0.309017f, -0.5f}, {0, 0.309017f, 0.5f},
    {-0.5f, 0, -0.309017f}, {-0.5f, 0, 0.309017f}, {0.5f, 0, -0.309017f}, {0.5f, 0, 0.309017f},
    {-0.309017f, -0.5f, 0}, {-0.309017f, 0.5f, 0}, {0.309017f, -0.5f, 0}, {0.309017f, 0.5f, 0},
};
constexpr int kIcosaFaces[20][3] = {
    {2, 9, 11}, {3, 11, 9}, {3, 5, 1}, {3, 1, 7},  {2, 6, 0},  {2, 0, 4},  {1, 8, 10},
    {0, 10, 8}, {9, 4, 5},  {8, 5, 4}, {11, 7, 6}, {10, 6, 7}, {3, 9, 5},  {3, 7, 11},
    {2, 4, 9},  {2, 11, 6}, {0, 8, 4}, {0, 6, 10}, {1, 5, 8},  {1, 10, 7},
};
// Every face of the icosahedron and the octahedron takes these three.
constexpr float kTriangleTex[3][2] = {{1, 0.5f}, {0.25f, 1}, {0.25f, 0}};

// Eight cube corners at 0.3, and twelve points at 0.3 times and 0.3 divided by the golden ratio.
// The widest coordinate is 0.485, so a Size of 1 gives about 0.97 across.
constexpr float kDodecaVertices[20][3] = {
    {-0.48541018f, 0, 0.1854102f}, {-0.48541018f, 0, -0.1854102f},
    {0.48541018f, 0, -0.1854102f}, {0.48541018f, 0, 0.1854102f},
    {0.1854102f, -0.48541018f, 0}, {-0.1854102f, -0.48541018f, 0},
    {-0.1854102f, 0.48541018f, 0}, {0.1854102f, 0.48541018f, 0},
    {0, 0.1854102f, -0.48541018f}, {0, -0.1854102f, -0.48541018f},
    {0, -0.1854102f, 0.48541018f}, {0, 0.1854102f, 0.48541018f},
    {-0.3f, -0.3f, 0.3f},          {-0.3f, -0.3f, -0.3f},
    {0.3f, -0.3f, -0.3f},          {0.3f, -0.3f, 0.3f},
    {-0.3f, 0.3f, 0.3f},           {-0.3f, 0.3f, -0.3f},
    {0.3f, 0.3f, -0.3f},           {0.3f, 0.3f, 0.3f},
};
// Corners must follow the pentagon's edge in order, because the faces are cut as fans and texture
// corner k goes to position k.
constexpr int kDodecaPentagons[12][5] = {
    {0, 12, 10, 11, 16}, {1, 17, 8, 9, 13}, {2, 14, 9, 8, 18},  {3, 19, 11, 10, 15},
    {4, 14, 2, 3, 15},   {5, 12, 0, 1, 13}, {6, 17, 1, 0, 16},  {7, 19, 3, 2, 18},
    {8, 17, 6, 7, 18},   {9, 14, 4, 5, 13}, {10, 12, 5, 4, 15}, {11, 19, 7, 6, 16},
};
// A regular pentagon on the circle of radius 0.5 about (0.5, 0.5), from the top.
constexpr float kPentagonTex[5][2] = {
    {0.5f, 1},
    {0.97552824f, 0.6545085f},
    {0.7938926f, 0.095491506f},
    {0.20610738f, 0.095491506f},
    {0.024471741f, 0.6545085f},
};

// Every edge has length 1: the square's sides, and apex to corner as sqrt(0.5 + 0.25 + 0.25). At
// Size 1 the solid is therefore 1 wide but 1.414 tall.
constexpr float kOctaVertices[6][3] = {
    {0, 0, 0.70710677f}, {0, 0, -0.70710677f}, {0.5f, 0.5f, 0},
    {0.5f, -0.5f, 0},    {-0.5f, -0.5f, 0},    {-0.5f, 0.5f, 0},
};
// The four faces around the upper apex (point 0) come first; BuildOctahedron picks the smoothing
// by position in this table.
constexpr int kOctaFaces[8][3] = {
    {0, 3, 2}, {0, 4, 3}, {0, 5, 4}, {0, 2, 5}, {1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 2},
};

// Coordinates run from -1 to 1, so one unit of Size spans 2 here, against 1 in the icosahedron
// table.
constexpr float kCubOctaVertices[12][3] = {
    {1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {-1, 1, 0},  {1, 0, 1},   {0, -1, 1},
    {-1, 0, 1}, {0, 1, 1},  {1, 0, -1},  {0, -1, -1}, {-1, 0, -1}, {0, 1, -1},
};
// Slots 0 to 3 map the squares, slots 4 to 6 the triangular faces.
constexpr float kCubOctaTex[7][2] = {{0, 0},    {1, 0},     {1, 1},    {0, 1},
                                     {1, 0.5f}, {0.25f, 1}, {0.25f, 0}};
// The six squares (smoothing 2) first, then the eight triangular faces (smoothing 1).
constexpr TPolyTri kCubOctaFaces[20] = {
    {{4, 1, 0}, {0, 1, 3}},   {{5, 2, 1}, {0, 1, 3}},  {{6, 3, 2}, {0, 1, 3}},
    {{7, 0, 3}, {0, 1, 3}},   {{8, 0, 1}, {2, 3, 1}},  {{9, 1, 2}, {2, 3, 1}},
    {{10, 2, 3}, {2, 3, 1}},  {{11, 3, 0}, {2, 3, 1}}, {{4, 6, 5}, {0, 2, 1}},
    {{6, 4, 7}, {2, 0, 3}},   {{8, 9, 10}, {0, 1, 2}}, {{10, 11, 8}, {2, 3, 0}},
    {{4, 5, 1}, {4, 5, 6}},   {{5, 6, 2}, {4, 5, 6}},  {{6, 7, 3}, {4, 5, 6}},
    {{7, 4, 0}, {4, 5, 6}},   {{9, 8, 1}, {4, 5, 6}},  {{10, 9, 2}, {4, 5, 6}},
    {{11, 10, 3}, {4, 5, 6}}, {{8, 11, 0}, {4, 5, 6}},
};

// Appends the table's points, scaled by Size and moved to C; the index of the first.
template <size_t N>
int32_t AddTablePoints(TVexmoElements& E, const float (&Table)[N][3], const TAffineVector& C,
                       const TAffineVector& Size) {
  // Must be read before the loop adds anything, since table entry k becomes mesh point L + k.
  const int32_t L = static_cast<int32_t>(E.Mesh->Points.size());
  for (const auto& v : Table)
    E.AddPoint(v[0] * Size[0] + C[0], v[1] * Size[1] + C[1], v[2] * Size[2] + C[2]);
  return L;
}

}  // namespace

// Checks[0] selects the inverted triangles and Checks[1] to [6] each leave out one face. All eight
// corners are added even when some faces are skipped, which keeps the table's numbering valid.
void TVexmoElements::BuildCube(const TAffineVector& C, const TPrimParams& P) {
  const auto& K = P.Checks;
  if (K[1] && K[2] && K[3] && K[4] && K[5] && K[6]) {
    // Every face left out: nothing to build.
    ::Beep();
    return;
  }
  // Placed after the early return, so a request that builds nothing records no undo step.
  AddUndoPoint("Create cube");
  const int32_t L = static_cast<int32_t>(Mesh->Points.size());
  // Point x + 2y + 4z: each coordinate -0.5 (0) or +0.5 (1).
  for (int k = 0; k < 8; ++k)
    AddPoint(C[0] + ((k & 1) ? 0.5 : -0.5), C[1] + ((k & 2) ? 0.5 : -0.5),
             C[2] + ((k & 4) ? 0.5 : -0.5));
  int32_t T[4];
  for (int k = 0; k < 4; ++k) T[k] = TexPoint(kSquareTex[k][0], kSquareTex[k][1]);
  for (const TPolyFace& f : kCubeFaces) {
    if (K[static_cast<size_t>(f.SkipCheck)]) continue;
    for (const TPolyTri& t : K[0] ? f.Inverted : f.Normal)
      AddTriangle(L + t.P[0], L + t.P[1], L + t.P[2], T[t.T[0]], T[t.T[1]], T[t.T[2]], f.Smooth);
  }
  // L still marks the first new point, so geometry that was already in the mesh lies before the
  // range handed over.
  ShiftAlignPoints(static_cast<size_t>(L), P, 0);
}

// Checks[1] chooses between two poses, and Checks[2] to [5] each leave out a face. Both poses
// share one face table, so their points must be listed with the same handedness: face {2, 1, 0}
// looks outward in either, and in the second it is the base facing -Z.
void TVexmoElements::BuildTetrahedron(const TAffineVector& C, const TPrimParams& P) {
  const auto& K = P.Checks;
  if (K[2] && K[3] && K[4] && K[5]) {
    ::Beep();
    return;
  }
  AddUndoPoint("Create tetraedr");
  const int32_t L = static_cast<int32_t>(Mesh->Points.size());
  if (!K[1]) {
    // Alternate corners of the unit cube.
    AddPoint(C[0] - 0.5, C[1] - 0.5, C[2] - 0.5);
    AddPoint(C[0] + 0.5, C[1] + 0.5, C[2] - 0.5);
    AddPoint(C[0] - 0.5, C[1] + 0.5, C[2] + 0.5);
    AddPoint(C[0] + 0.5, C[1] - 0.5, C[2] + 0.5);
  } else {
    // On its side: the base on Z = -0.5, the apex over the centre.
    const long double a = 0.36602540378443865L, b = 0.4330127018922193L;
    // About 0.866 * 0.756 = 0.655, which puts the apex at C[2] + 0.155.
    const long double h = 0.8660254037844386L * std::sqrt(0.5713672050459182L);
    AddPoint(C[0] + 0.5, C[1], C[2] - 0.5);
    AddPoint(static_cast<double>(C[0] - a), static_cast<double>(C[1] + b), C[2] - 0.5);
    AddPoint(static_cast<double>(C[0] - a), static_cast<double>(C[1] - b), C[2] - 0.5);
    AddPoint(C[0], C[1], static_cast<double>(C[2] - 0.5L + h));
  }
  int32_t T[4];
  for (int k = 0; k < 4; ++k) T[k] = TexPoint(kSquareTex[k][0], kSquareTex[k][1]);
  for (const TPolyFace& f : kTetraFaces) {
    if (K[static_cast<size_t>(f.SkipCheck)]) continue;
    // Entry 0 only, as the other one is zero-filled.
    const TPolyTri& t = K[0] ? f.Inverted[0] : f.Normal[0];
    AddTriangle(L + t.P[0], L + t.P[1], L + t.P[2], T[t.T[0]], T[t.T[1]], T[t.T[2]], f.Smooth);
  }
}

void TVexmoElements::BuildPyramid(const TAffineVector& C, const TPrimParams& P) {
  AddUndoPoint("Create pyramid");
  const int32_t L = static_cast<int32_t>(Mesh->Points.size());
  // Base corners are numbered 2x + y, unlike the box's x + 2y, which matches the order of
  // kSquareTex. Corner 1 at (-0.5, +0.5) thus takes texture (0, 1), and the sides are mapped as a
  // plan view.
  AddPoint(C[0] - 0.5, C[1] - 0.5, C[2] - 0.5);
  AddPoint(C[0] - 0.5, C[1] + 0.5, C[2] - 0.5);
  AddPoint(C[0] + 0.5, C[1] - 0.5, C[2] - 0.5);
  AddPoint(C[0] + 0.5, C[1] + 0.5, C[2] - 0.5);
  AddPoint(C[0], C[1], C[2] + 0.5);
  int32_t T[5];
  for (int k = 0; k < 4; ++k) T[k] = TexPoint(kSquareTex[k][0], kSquareTex[k][1]);
  // The apex takes the middle of the texture, where the four sides meet in that plan view.
  T[4] = TexPoint(0.5f, 0.5f);
  // The base swaps slots 0 with 1 and 2 with 3, mirroring V relative to the sides.
  AddTriangle(L + 0, L + 1, L + 2, T[1], T[0], T[3], 1);
  AddTriangle(L + 1, L + 3, L + 2, T[0], T[2], T[3], 1);
  // Each side corner Pk takes Tk.
  constexpr int kSides[4][3] = {{4, 1, 0}, {4, 3, 1}, {4, 2, 3}, {4, 0, 2}};
  // Bit 1 belongs to the base; the sides take 2, 4, 8 and 16, so no two faces share a smoothing
  // bit.
  uint32_t Smooth = 2;
  for (const auto& s : kSides) {
    AddTriangle(L + s[0], L + s[1], L + s[2], T[s[0]], T[s[1]], T[s[2]], Smooth);
    Smooth <<= 1;
  }
  if (P.Checks[0]) FlipNewTriangles();
  // The parameter is captioned "Align X" but places the pyramid on Z.
  AlignPointsOnAxis(*Mesh, L, P.Ints[0], 2);
}

void TVexmoElements::BuildIcosahedron(const TAffineVector& C, const TPrimParams& P,
                                      const TAffineVector& Size) {
  AddUndoPoint("Create icosahedron");
  const int32_t L = AddTablePoints(*this, kIcosaVertices, C, Size);
  int32_t T[3];
  for (int k = 0; k < 3; ++k) T[k] = TexPoint(kTriangleTex[k][0], kTriangleTex[k][1]);
  // One smoothing bit for all twenty faces, so nothing marks an edge between them as hard.
  for (const auto& f : kIcosaFaces) AddTriangle(L + f[0], L + f[1], L + f[2], T[0], T[1], T[2], 1);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildDodecahedron(const TAffineVector& C, const TPrimParams& P,
                                       const TAffineVector& Size) {
  AddUndoPoint("Create dodecahedron");
  const int32_t L = AddTablePoints(*this, kDodecaVertices, C, Size);
  int32_t T[5];
  // All five are needed before the fans: {0, 12, 10, 11, 16} becomes (0, 12, 10), (0, 10, 11) and
  // (0, 11, 16), using texture slots (0, 1, 2), (0, 2, 3) and (0, 3, 4).
  for (int k = 0; k < 5; ++k) T[k] = TexPoint(kPentagonTex[k][0], kPentagonTex[k][1]);
  // Each pentagon a fan of three triangles from its first corner.
  for (const auto& b : kDodecaPentagons)
    for (int k = 1; k <= 3; ++k)
      AddTriangle(L + b[0], L + b[k], L + b[k + 1], T[0], T[k], T[k + 1], 1);
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildOctahedron(const TAffineVector& C, const TPrimParams& P,
                                     const TAffineVector& Size) {
  AddUndoPoint("Create octaedr");
  const int32_t L = AddTablePoints(*this, kOctaVertices, C, Size);
  int32_t T[3];
  for (int k = 0; k < 3; ++k) T[k] = TexPoint(kTriangleTex[k][0], kTriangleTex[k][1]);
  for (int i = 0; i < 8; ++i) {
    const int* f = kOctaFaces[i];
    // Upper and lower halves get different bits, which separates them along the square at
    // mid-height.
    AddTriangle(L + f[0], L + f[1], L + f[2], T[0], T[1], T[2], i < 4 ? 1 : 2);
  }
  if (P.Checks[0]) FlipNewTriangles();
}

void TVexmoElements::BuildCuboctahedron(const TAffineVector& C, const TPrimParams& P,
                                        const TAffineVector& Size) {
  AddUndoPoint("Create cuboctahedron");
  const int32_t L = AddTablePoints(*this, kCubOctaVertices, C, Size);
  int32_t T[7];
  for (int k = 0; k < 7; ++k) T[k] = TexPoint(kCubOctaTex[k][0], kCubOctaTex[k][1]);
  // The bound 20 and the switch at 12 follow the table's layout: twelve half squares, then eight
  // triangles. Adding or moving rows means changing both.
  for (int i = 0; i < 20; ++i) {
    const TPolyTri& t = kCubOctaFaces[i];
    AddTriangle(L + t.P[0], L + t.P[1], L + t.P[2], T[t.T[0]], T[t.T[1]], T[t.T[2]],
                i < 12 ? 2 : 1);
  }
  if (P.Checks[0]) FlipNewTriangles();
}
