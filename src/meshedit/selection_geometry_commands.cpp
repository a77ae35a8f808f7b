// Directions taken from the selected points of a mesh.
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"

namespace {

// A position as a hash key; -0 and 0 are the same place.
struct TPlace {
  float X, Y, Z;
  bool operator==(const TPlace& O) const { return X == O.X && Y == O.Y && Z == O.Z; }
};

struct TPlaceHash {
  size_t operator()(const TPlace& P) const {
    const auto Bits = [](float F) {
      if (F == 0) F = 0;
      return static_cast<size_t>(std::bit_cast<uint32_t>(F));
    };
    return Bits(P.X) * 73856093u ^ Bits(P.Y) * 19349663u ^ Bits(P.Z) * 83492791u;
  }
};

// The first Count selected points in index order whose position no earlier point of the mesh,
// selected or not, has.
std::vector<TAffineVector> FirstDifferentSelectedPoints(const TMeshA& Mesh, size_t Count) {
  std::vector<TAffineVector> Taken;
  std::unordered_set<TPlace, TPlaceHash> Seen;
  for (const TPointA& P : Mesh.Points) {
    const TPlace Key{P.X, P.Y, P.Z};
    // A point with a NaN coordinate equals no other.
    const bool Comparable = !std::isnan(P.X) && !std::isnan(P.Y) && !std::isnan(P.Z);
    if (P.IsSelected() && !(Comparable && Seen.contains(Key))) {
      Taken.push_back(P.Position());
      if (Taken.size() == Count) break;
    }
    if (Comparable) Seen.insert(Key);
  }
  return Taken;
}

}  // namespace

bool TMsEdit::GetSelectedPointsPlaneNormal(int32_t MeshIndex, TAffineVector& Normal,
                                           bool ShowErrors) {
  const auto Error = [&](const char* Text) {
    if (ShowErrors && Side.ShowMessage) Side.ShowMessage(Text);
    return false;
  };
  if (!ValidMesh(MeshIndex)) return Error("Error. Mesh is not selected.");
  const std::vector<TAffineVector> P =
      FirstDifferentSelectedPoints(FModel.MeshA1[static_cast<size_t>(MeshIndex)], 3);
  if (P.size() < 3) return Error("Error. Select 3 or more different points and try again.");
  const TAffineVector A = VectorNormalize(VectorSubtract(P[0], P[2]));
  TAffineVector B = VectorNormalize(VectorSubtract(P[1], P[2]));
  B = VectorNormalize(VectorSubtract(B, VectorScale(A, VectorDotProduct(A, B))));
  Normal = VectorNormalize(VectorCrossProduct(A, B));
  return true;
}

bool TMsEdit::GetSelectedPointsDirection(int32_t MeshIndex, TAffineVector& Direction,
                                         bool ShowErrors) {
  const auto Error = [&](const char* Text) {
    if (ShowErrors && Side.ShowMessage) Side.ShowMessage(Text);
    return false;
  };
  if (!ValidMesh(MeshIndex)) return Error("Error. Mesh is not selected.");
  const std::vector<TAffineVector> P =
      FirstDifferentSelectedPoints(FModel.MeshA1[static_cast<size_t>(MeshIndex)], 2);
  if (P.size() < 2) return Error("Error. Select 2 or more different points and try again.");
  Direction = VectorNormalize(VectorSubtract(P[0], P[1]));
  return true;
}
