/*
 * Collects the positions an edit works on and writes the results back to where they came from.
 * TransformTargetsFor fixes the page and scope, CollectTransformTargets fills the items from them,
 * and StoreTransformTarget uses the same choice to find the destination. Items carry indices, so
 * no points may be added or removed between collecting and storing.
 */
#include "meshedit/transform_targets.h"

#include "common/geometry_3d.h"
#include "meshedit/mesh_edit.h"
#include "model/mesh_bounds.h"

std::vector<TAffineVector> TTransformTargets::Positions() const {
  std::vector<TAffineVector> R;
  R.reserve(Items.size());
  for (const TTransformItem& I : Items) R.push_back(I.P);
  return R;
}

// Leaves Items empty; CollectTransformTargets has to follow before they are used.
TTransformTargets TransformTargetsFor(const TMsEdit& E) {
  TTransformTargets T;
  T.Morph = E.Host().CurrentPage() == TEditorPage::Morph;
  T.Scope = E.EditScope();
  return T;
}

bool PointsDisplayInStep(const TMsEdit& E) {
  if (!E.Markers.Installed()) return true;
  const TModelState& M = E.Model();
  return M.MeshCur >= 0 && static_cast<size_t>(M.MeshCur) < M.MeshA1.size() &&
         E.Markers.Positions->Count() ==
             static_cast<int32_t>(M.MeshA1[static_cast<size_t>(M.MeshCur)].Points.size());
}

// True means the edit is allowed, not that there are targets: with nothing selected Items stays
// empty.
bool CollectTransformTargets(TMsEdit& E, bool AllowBone, TTransformTargets& T) {
  TModelState& M = E.Model();
  T.Items.clear();
  if (T.Morph) {
    if (T.Scope != 0 || !E.Host().MorphFrameSelected() ||
        !E.Host().MorphDragTarget(AllowBone, T.MorphTarget))
      return false;
    const std::vector<TAffineVector>& P = T.MorphTarget.Positions;
    // Stops at the shorter of the two lists, so vertices without a selection mark are left out.
    for (size_t I = 0; I < P.size() && I < M.MorphSel.size(); ++I)
      if (M.MorphSel[I]) T.Items.push_back({-1, static_cast<int32_t>(I), P[I]});
    return true;
  }
  if (T.Scope == 0) {
    if (M.MeshCur < 0 || static_cast<size_t>(M.MeshCur) >= M.MeshA1.size()) return false;
    const TMeshA& Mesh = M.MeshA1[static_cast<size_t>(M.MeshCur)];
    // The points display carries the positions being edited.
    const TAffineVectorList* Shown = E.Markers.Positions;
    for (size_t I = 0; I < Mesh.Points.size(); ++I) {
      if (!Mesh.Points[I].IsSelected()) continue;
      const int32_t Index = static_cast<int32_t>(I);
      // Falls back to the mesh's own point where the display is absent or shorter.
      T.Items.push_back(
          {M.MeshCur, Index,
           Shown && Index < Shown->Count() ? (*Shown)[Index] : Mesh.Points[I].Position()});
    }
    return true;
  }
  for (size_t Mi = 0; Mi < M.MeshA1.size(); ++Mi) {
    const TMeshA& Mesh = M.MeshA1[Mi];
    // Scope 1 skips hidden meshes; a higher scope takes them too.
    if (T.Scope == 1 && !Mesh.Visible) continue;
    for (size_t I = 0; I < Mesh.Points.size(); ++I)
      T.Items.push_back(
          {static_cast<int32_t>(Mi), static_cast<int32_t>(I), Mesh.Points[I].Position()});
  }
  return true;
}

TAffineVector TransformPivot(const TMsEdit& E, const std::vector<TAffineVector>& Positions,
                             bool AtWorkPoint) {
  if (AtWorkPoint) return E.Doc().WorkPoint.Position;
  TAffineVector C{0, 0, 0};
  // When no average can be formed, the box below gives the pivot instead.
  if (E.Host().RotateAroundCenterOfMass() && AverageOfVectors(Positions, C)) return C;
  TAffineVector Min{0, 0, 0}, Max{0, 0, 0};
  PointsBounds(Positions, Min, Max);
  MidPoint(Min, Max, C);
  return C;
}

void StoreTransformTarget(TMsEdit& E, const TTransformTargets& T, const TTransformItem& Item,
                          const TAffineVector& P) {
  if (T.Morph) {
    if (T.MorphTarget.Store) T.MorphTarget.Store(Item.Index, P);
    return;
  }
  TModelState& M = E.Model();
  M.MeshA1[static_cast<size_t>(Item.Mesh)].Points[static_cast<size_t>(Item.Index)].SetPosition(P);
  // The display copy must follow the mesh, because the next collection reads selected points from
  // it and would otherwise start from the old position.
  if (Item.Mesh == M.MeshCur && E.Markers.Positions && Item.Index < E.Markers.Positions->Count())
    (*E.Markers.Positions)[Item.Index] = P;
}
