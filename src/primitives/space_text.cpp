/*
 * Turns recorded text triangles into mesh geometry. Broken triples are dropped first, then the
 * bounding box centre decides which triangles are wound the other way and is the fixed point for
 * scaling the vertices. Only then are points and triangles appended, with smoothing bits chosen
 * from the scaled positions. The triangle list is edited in place, so the steps depend on their
 * order.
 */
#include "primitives/space_text.h"

#include <algorithm>
#include <utility>

#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "primitives/vexmo_elements.h"

int32_t SpaceTextSmooth(int32_t Smooth) {
  return std::clamp(Smooth, 1, 1000);
}

uint32_t SpaceTextSmoothingBits(const TAffineVector& P0, const TAffineVector& P1,
                                const TAffineVector& P2) {
  // A triangle without area has the zero normal.
  const float z = CalcPlaneNormal(P0, P1, P2)[2];
  // A normal of (0, 0, 1) gives 1, (0, 0, -1) gives 4, and steep sides or the zero normal give 2.
  if (z > 0.5f) return 1;
  if (z < -0.5f) return 4;
  return 2;
}

bool TVexmoElements::BuildSpaceTextMesh(TTextTriangles Recorded, int32_t Smooth) {
  std::vector<TAffineVector>& V = Recorded.Vertices;
  std::vector<int32_t>& I = Recorded.Indices;
  const size_t Count = V.size();
  // Whole triples of existing vertices only.
  I.resize(I.size() / 3 * 3);
  // After an erase t stays put, because the next triple has moved into its place.
  for (size_t t = 0; t < I.size();)
    if (std::all_of(I.begin() + static_cast<std::ptrdiff_t>(t),
                    I.begin() + static_cast<std::ptrdiff_t>(t + 3),
                    [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < Count; }))
      t += 3;
    else
      I.erase(I.begin() + static_cast<std::ptrdiff_t>(t),
              I.begin() + static_cast<std::ptrdiff_t>(t + 3));
  // An empty text adds nothing, so it takes no undo point either.
  if (I.empty()) return false;
  AddUndoPoint("Create Text");

  TAffineVector Min{}, Max{}, C{}, Size{};
  PointsBounds(V, Min, Max);
  CenterAndSize(Min, Max, C, Size);

  // Triangles below the centre plane, or across it, turn round; flat text keeps its order.
  for (size_t t = 0; t < I.size(); t += 3) {
    int32_t* c = &I[t];
    const auto Below = [&] {
      int n = 0;
      for (int k = 0; k < 3; ++k) n += V[static_cast<size_t>(c[k])][2] < C[2];
      return n;
    };
    const auto Above = [&] {
      int n = 0;
      for (int k = 0; k < 3; ++k) n += V[static_cast<size_t>(c[k])][2] > C[2];
      return n;
    };
    const int b = Below(), a = Above();
    // Either swap reverses the winding; they differ in which corner stays in place, and so keeps
    // its texture point. A mixed triangle with a corner exactly on the centre plane is left alone.
    if (b == 3 || (b == 1 && a == 2))
      std::swap(c[0], c[1]);
    else if (b == 2 && a == 1)
      std::swap(c[1], c[2]);
  }

  const double Factor = Smooth;
  // Distances from the centre grow by 1 + Smooth: with centre 2 and Smooth 1, a coordinate of 3
  // becomes 4.
  for (TAffineVector& v : V)
    for (size_t a = 0; a < 3; ++a) v[a] = static_cast<float>(v[a] + Factor * (v[a] - C[a]));

  const int32_t First = static_cast<int32_t>(Mesh->Points.size());
  for (const TAffineVector& v : V) AddPoint(v[0], v[1], v[2]);
  const int32_t T0 = TexPoint(0, 0), T1 = TexPoint(1, 0), T2 = TexPoint(1, 1);
  for (size_t t = 0; t < I.size(); t += 3)
    AddTriangle(
        First + I[t], First + I[t + 1], First + I[t + 2], T0, T1, T2,
        SpaceTextSmoothingBits(V[static_cast<size_t>(I[t])], V[static_cast<size_t>(I[t + 1])],
                               V[static_cast<size_t>(I[t + 2])]));
  return true;
}
