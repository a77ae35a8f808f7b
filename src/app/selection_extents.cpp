#include "app/selection_extents.h"

namespace {

void StartExtents(TAffineVector& Min, TAffineVector& Max) {
  Min = {1e10f, 1e10f, 1e10f};
  Max = {-1e10f, -1e10f, -1e10f};
}

void Include(const TPointA& P, TAffineVector& Min, TAffineVector& Max) {
  const TAffineVector V = P.Position();
  for (size_t I = 0; I < 3; ++I) {
    if (V[I] > Max[I]) Max[I] = V[I];
    if (V[I] < Min[I]) Min[I] = V[I];
  }
}

}  // namespace

bool ExtentsOfPoints(const TMeshA& Mesh, bool OnlySelected, TAffineVector& Min,
                     TAffineVector& Max) {
  StartExtents(Min, Max);
  bool Any = false;
  for (const TPointA& P : Mesh.Points) {
    if (OnlySelected && !P.IsSelected()) continue;
    Include(P, Min, Max);
    Any = true;
  }
  return Any;
}

bool ExtentsOfTriangleCorners(const TMeshA& Mesh, int32_t FaceGroup, bool OnlySelected,
                              TAffineVector& Min, TAffineVector& Max) {
  StartExtents(Min, Max);
  if (FaceGroup < 0 || static_cast<size_t>(FaceGroup) >= Mesh.FaceG.size()) return false;
  const size_t Count = Mesh.Points.size();
  bool Any = false;
  for (const TTrigA& T : Mesh.FaceG[static_cast<size_t>(FaceGroup)].FgTrig) {
    if (OnlySelected && !T.IsSelected()) continue;
    for (int C = 0; C < 3; ++C) {
      const int32_t I = T.Corner(C);
      if (I < 0 || static_cast<size_t>(I) >= Count) continue;
      Include(Mesh.Points[static_cast<size_t>(I)], Min, Max);
      Any = true;
    }
  }
  return Any;
}

TAffineVector ExtentsCentre(const TAffineVector& Min, const TAffineVector& Max) {
  return {(Min[0] + Max[0]) * 0.5f, (Min[1] + Max[1]) * 0.5f, (Min[2] + Max[2]) * 0.5f};
}
