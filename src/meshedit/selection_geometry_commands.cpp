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

// The first Count different selected points of the mesh into P; false, with the message when
// ShowErrors, when there is no such mesh or too few points.
bool SelectedPointsOfMesh(const TModelState& Model, int32_t MeshIndex, size_t Count,
                          const char* TooFew, bool ShowErrors, TEditorHost& Host,
                          std::vector<TAffineVector>& P) {
  const char* Error = nullptr;
  if (MeshIndex < 0 || static_cast<size_t>(MeshIndex) >= Model.MeshA1.size()) {
    Error = "Error. Mesh is not selected.";
  } else {
    P = FirstDifferentSelectedPoints(Model.MeshA1[static_cast<size_t>(MeshIndex)], Count);
    if (P.size() < Count) Error = TooFew;
  }
  if (Error == nullptr) return true;
  if (ShowErrors) Host.ShowMessage(Error);
  return false;
}

}  // namespace

bool TMsEdit::GetSelectedPointsPlaneNormal(int32_t MeshIndex, TAffineVector& Normal,
                                           bool ShowErrors) {
  std::vector<TAffineVector> P;
  if (!SelectedPointsOfMesh(FModel, MeshIndex, 3,
                            "Error. Select 3 or more different points and try again.", ShowErrors,
                            *FHost, P)) {
    return false;
  }
  const TAffineVector A = VectorNormalize(VectorSubtract(P[0], P[2]));
  TAffineVector B = VectorNormalize(VectorSubtract(P[1], P[2]));
  B = VectorNormalize(VectorSubtract(B, VectorScale(A, VectorDotProduct(A, B))));
  Normal = VectorNormalize(VectorCrossProduct(A, B));
  return true;
}

bool TMsEdit::GetSelectedPointsDirection(int32_t MeshIndex, TAffineVector& Direction,
                                         bool ShowErrors) {
  std::vector<TAffineVector> P;
  if (!SelectedPointsOfMesh(FModel, MeshIndex, 2,
                            "Error. Select 2 or more different points and try again.", ShowErrors,
                            *FHost, P)) {
    return false;
  }
  Direction = VectorNormalize(VectorSubtract(P[0], P[1]));
  return true;
}
