// The mesh editor's viewport picking: selecting points and triangles by click and rectangle,
// and flying the camera focus to the surface under the cursor.

#include <string>
#include <vector>

#include "common/edit_frame_logic.h"
#include "common/geometry_3d.h"
#include "engine/ray_cast.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "model/mesh_helpers.h"

namespace {

// Turns clicks and drags in the viewport into selections, and a pick into a camera flight.
// SelectByMouse chooses by selection mode and current page: modes 0 and 1 select points, a click
// through SelectOnePoint and a drag through SelectPoints, while higher modes pick a bone or
// triangles; the physics page takes over in either case. Modes 1 and 3 limit a drag to what is
// visible. Rectangle tests project positions to the screen, and ray tests use the octrees or the
// triangles themselves. The gesture must hold both its ends before SelectByMouse runs, and its
// Deselect flag turns selecting into clearing.
std::string RayStartsText(const TAffineVector& A, const TAffineVector& B) {
  const auto F = [](float V) { return FormatFixed(V, 2); };
  return "Ray1:" + F(A[0]) + " " + F(A[1]) + " " + F(A[2]) + "  Ray2:" + F(B[0]) + " " + F(B[1]) +
         " " + F(B[2]);
}

// Whether a point lies in front of the perspective camera; a point behind it would project
// mirrored into the view.
bool InFrontOfCamera(const TPickView& View, const TAffineVector& P) {
  if (View.Orthogonal()) return true;
  // The sign of the depth along the view direction decides. With the camera at the origin looking
  // along +Z, a point at Z = -5 gives -5 and fails; a point level with the camera gives 0 and
  // fails too.
  return VectorDotProduct(VectorSubtract(P, View.CameraPosition()), View.CameraDirection()) > 0;
}

// The visibility test: nothing of the current display lies between the near-plane point under
// P's projection and P, less the tolerance.
bool PointVisible(const TPickView& View, TPickOctrees* Octrees, const TAffineVector& P,
                  const TAffineVector& Screen) {
  // Without octrees there is nothing to test against, so every point counts as visible.
  if (Octrees == nullptr) return true;
  const TAffineVector S = View.ScreenToWorld(Screen[0], Screen[1], 0);
  const TAffineVector ToP = VectorSubtract(P, S);
  const float Length = VectorLength(ToP);
  // A point on the near plane has no direction to cast along, and the division by Length below
  // would fail. The negated comparison also catches a NaN length.
  if (!(Length > 0)) return true;
  TPickOctrees::THit Hit;
  if (!Octrees->CastCurrent(S, VectorScale(ToP, 1 / Length), Hit)) return true;
  // The ray normally meets the surface the point itself lies on, so the tolerance keeps rounding
  // from letting a point hide itself. With Length 10, a hit at 4 hides the point unless the
  // tolerance exceeds 6.
  return VectorDistance(Hit.Point, S) > Length - VisibilityTolerance;
}

// Whether a triangle shows its front to the active camera.
bool FacesCamera(const TPickView& View, const TAffineVector& A, const TAffineVector& B,
                 const TAffineVector& C) {
  const TAffineVector Normal = CalcPlaneNormal(A, B, C);
  // All view rays are parallel here, so one direction serves every triangle. Looking along -Z, a
  // normal of +Z gives -1 and faces the camera; an edge-on triangle gives 0 and still counts as
  // facing.
  if (View.Orthogonal()) return VectorDotProduct(Normal, View.CameraDirection()) <= 0;
  // In perspective the viewing direction differs from triangle to triangle, so it is taken from
  // the camera to the triangle's centre.
  const TAffineVector Centre = VectorScale(VectorAdd(VectorAdd(A, B), C), 1.0f / 3.0f);
  return VectorDotProduct(Normal, VectorSubtract(Centre, View.CameraPosition())) <= 0;
}

}  // namespace

void TMsEdit::SelectByMouse(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  if (PickView == nullptr || PickView->ActiveViewport() < 0 || !PickView->HasCamera() ||
      SelectionGesture == nullptr)
    return;
  const TSelectionGesture& G = *SelectionGesture;
  const uint8_t Mode = SelectionMode != nullptr ? *SelectionMode : 0;
  // While the physics page edits, a click on its preview selects the record in every selection
  // mode, and nothing of the model.
  const auto PickPhysics = [&] {
    const TPickedObject Object = PickView->PickObject(X, Y);
    if (Object.Kind != TPickedKind::None) FHost->SelectPhysicsObject(Object);
  };
  if (Mode <= 1) {
    if (FHost->PhysicsPickEnabled()) {
      PickPhysics();
      return;
    }
    // On the morph page only a shown member's frame or a bone's path can be selected; a drag
    // over anything else takes no undo point.
    const bool MorphPicks =
        FHost->CurrentPage() != TEditorPage::Morph || FHost->MorphFrameSelected();
    // SelectOnePoint makes its own guard and morph frame checks, so a click goes straight to it. A
    // drag is checked here first because the undo point has to be taken before SelectPoints
    // changes any flag.
    if (IsClickGesture(G.Start, G.End)) {
      SelectOnePoint(G.Start, G.End);
    } else if (MorphPicks && Guard(true, true)) {
      AddUndoPoint("Select points by mouse");
      SelectPoints(G.Start, G.End, Mode == 1);
    }
    return;
  }
  const TPickRay Ray1 = PickRayOf(*PickView, G.Start.X, G.Start.Y);
  // The second ray only feeds the status text; SelectTriangles receives it but leaves it unused,
  // and the bone pick uses the first ray alone.
  const TPickRay Ray2 = PickRayOf(*PickView, G.End.X, G.End.Y);
  if (PickView->ActiveViewport() != 0) Status(3, RayStartsText(Ray1.Start, Ray2.Start));
  if (FHost->SkeletonPickEnabled()) {
    AddUndoPoint("Select bone");
    FHost->PickBone(Ray1.Start, Ray1.Vector, true);
    return;
  }
  if (FHost->PhysicsPickEnabled()) {
    PickPhysics();
    return;
  }
  // The morph page selects no triangles, so it takes no undo point for them either.
  if (FHost->CurrentPage() == TEditorPage::Morph || !Guard(true, true)) return;
  AddUndoPoint("Select triangles by mouse");
  SelectTriangles(G.Start, G.End, Ray1.Start, Ray1.Vector, Ray2.Start, Ray2.Vector, Mode == 3);
}

void TMsEdit::SelectOnePoint(TPoint Start, TPoint End) {
  if (!Guard(true, false) || PickView == nullptr || PickView->ActiveViewport() < 0 ||
      !PickView->HasCamera())
    return;
  // Integer division truncates towards zero, as the pixel of a click is taken.
  const TPickRay Ray = PickRayOf(*PickView, (Start.X + End.X) / 2, (Start.Y + End.Y) / 2);
  bool MeshHit = false;
  float D = 0;
  if (Octrees != nullptr) {
    TPickOctrees::THit Hit;
    if (Octrees->CastCurrent(Ray.Start, Ray.Vector, Hit, true)) {
      MeshHit = true;
      D = VectorDistance(Hit.Point, Ray.Start);
    }
  }
  const bool OnMorph = FHost->CurrentPage() == TEditorPage::Morph;
  std::vector<TAffineVector> MorphPositions;
  if (OnMorph) {
    // On the morph page the candidates are the positions the host supplies, and the markers are
    // not needed. On other pages the markers are the candidates, so without them there is nothing
    // to pick.
    if (!FHost->MorphFrameSelected()) return;
    if (!FHost->MorphPickPositions(MorphPositions)) return;
  } else if (!Markers.Installed()) {
    return;
  }
  const int32_t Count =
      OnMorph ? static_cast<int32_t>(MorphPositions.size()) : Markers.Positions->Count();

  TAffineVector Target;
  const bool HasTarget = PickView->CameraTarget(Target);
  const float R =
      PointPickRadius(MinDistancePointSelection, HasTarget,
                      HasTarget ? VectorDistance(PickView->CameraPosition(), Target) : 0);
  // The starting value is also a limit: a point this far or farther from the ray's start is never
  // chosen.
  float Best = 1000000;
  int32_t Index = -1;
  for (int32_t I = 0; I < Count; ++I) {
    const TAffineVector& P =
        OnMorph ? MorphPositions[static_cast<size_t>(I)] : (*Markers.Positions)[I];
    if (!(DistanceToHalfLine(P, Ray.Start, Ray.Vector) < R)) continue;
    const float Along = VectorDistance(P, Ray.Start);
    // Drops points behind the surface under the cursor, with the pick radius as slack. With the
    // surface at 50 and a radius of 2, a point at 51 stays a candidate and one at 52 does not.
    if (MeshHit && !(Along < D + R)) continue;
    // Among the points near the ray, the one closest to its start wins, not the one closest to the
    // ray. On a tie the lower index stays.
    if (Along < Best) {
      Best = Along;
      Index = I;
    }
  }
  if (Index < 0) return;
  const bool Deselect = SelectionGesture != nullptr && SelectionGesture->Deselect;
  if (OnMorph) {
    TMorphSel& Sel = FModel.MorphSel;
    // The flags must run parallel to the positions before Index is used on them; flags added by
    // the resize start unselected.
    if (Sel.size() != static_cast<size_t>(Count)) Sel.resize(static_cast<size_t>(Count), false);
    Sel[static_cast<size_t>(Index)] = !Deselect;
    Mark(TChange::UpdateMorphPoints);
  } else {
    if (Index < Markers.Colors->Count())
      (*Markers.Colors)[Index] = Deselect ? PointMarkerColors.Plain : PointMarkerColors.Selected;
    TMeshA& Mesh = CurMesh();
    if (ValidPoint(Mesh, Index))
      Mesh.Points[static_cast<size_t>(Index)].Selected = Deselect ? 0 : 1;
    Mark(TChange::RedrawPoints);
    Mark(TChange::RepaintPointList);
    Mark(TChange::Selection);
  }
  Status(2, "Point: " + std::to_string(Index));
}

void TMsEdit::SelectPoints(TPoint Start, TPoint End, bool OnlyVisible) {
  if (!Guard(true, true) || PickView == nullptr || PickView->ActiveViewport() < 0 ||
      !PickView->HasCamera())
    return;
  const bool OnMorph = FHost->CurrentPage() == TEditorPage::Morph;
  std::vector<TAffineVector> Positions;
  TMeshA& Mesh = CurMesh();
  if (OnMorph) {
    if (!FHost->MorphFrameSelected()) return;
    if (!FHost->MorphPickPositions(Positions)) return;
    if (FModel.MorphSel.size() != Positions.size()) FModel.MorphSel.resize(Positions.size(), false);
  } else {
    Positions.reserve(Mesh.Points.size());
    for (const TPointA& P : Mesh.Points) Positions.push_back(P.Position());
  }
  // The height stored with the gesture is preferred, so it belongs to the same drag as the two
  // corners; the current view's height is the fallback.
  const int32_t H =
      SelectionGesture != nullptr ? SelectionGesture->ViewerSize.Y : PickView->ViewerSize().Y;
  const TSelectionRect Rect = SelectionRectOf(Start, End, H);
  const bool Deselect = SelectionGesture != nullptr && SelectionGesture->Deselect;
  // Done once ahead of the loop, since PointVisible casts into the current octrees for each point
  // inside the rectangle.
  if (OnlyVisible && Octrees != nullptr) Octrees->PrepareCurrent();
  for (size_t I = 0; I < Positions.size(); ++I) {
    const TAffineVector& P = Positions[I];
    const TAffineVector S = PickView->WorldToScreen(P);
    // Points outside the rectangle keep their state, so successive drags add up. These tests come
    // before the visibility test to spare a ray cast for points already ruled out.
    if (!Rect.Contains(S[0], S[1]) || !InFrontOfCamera(*PickView, P)) continue;
    if (OnlyVisible && !PointVisible(*PickView, Octrees, P, S)) continue;
    if (OnMorph) {
      FModel.MorphSel[I] = !Deselect;
      continue;
    }
    const auto Row = static_cast<int32_t>(I);
    if (Markers.Installed() && Row < Markers.Colors->Count())
      (*Markers.Colors)[Row] = Deselect ? PointMarkerColors.Plain : PointMarkerColors.Selected;
    Mesh.Points[I].Selected = Deselect ? 0 : 1;
  }
  if (OnMorph) {
    Mark(TChange::UpdateMorphPoints);
    return;
  }
  Mark(TChange::RedrawPoints);
  UpdatePoints();
  Mark(TChange::Selection);
}

void TMsEdit::SelectTriangles(TPoint Start, TPoint End, const TAffineVector& RayStart1,
                              const TAffineVector& RayVector1, const TAffineVector&,
                              const TAffineVector&, bool OnlyVisible) {
  if (!Guard(true, true) || PickView == nullptr || PickView->ActiveViewport() < 0) return;
  if (FHost->CurrentPage() == TEditorPage::Morph) return;
  TMeshA& Mesh = CurMesh();
  auto& Trigs = Mesh.FaceG[static_cast<size_t>(FModel.FaceCur)].FgTrig;
  // The markers carry the positions being edited; a corner they lack comes from the mesh.
  const auto Position = [&](int32_t P) -> TAffineVector {
    if (Markers.Positions && P >= 0 && P < Markers.Positions->Count())
      return (*Markers.Positions)[P];
    if (ValidPoint(Mesh, P)) return Mesh.Points[static_cast<size_t>(P)].Position();
    return {0, 0, 0};
  };
  const int32_t H =
      SelectionGesture != nullptr ? SelectionGesture->ViewerSize.Y : PickView->ViewerSize().Y;
  const TSelectionRect Rect = SelectionRectOf(Start, End, H);
  const uint8_t Value = SelectionGesture != nullptr && SelectionGesture->Deselect ? 0 : 1;
  const auto Inside = [&](const TAffineVector& P, TAffineVector& Screen) {
    Screen = PickView->WorldToScreen(P);
    return Rect.Contains(Screen[0], Screen[1]) && InFrontOfCamera(*PickView, P);
  };
  const auto Crossed = [&](const TAffineVector& A, const TAffineVector& B, const TAffineVector& C,
                           TAffineVector& At) {
    float T, U, V;
    // T below zero means the crossing lies behind the ray's start. At is set only when the result
    // is true.
    if (!RayTriangleIntersect(RayStart1, RayVector1, A, B, C, true, T, U, V) || T < 0) return false;
    At = VectorAdd(RayStart1, VectorScale(RayVector1, T));
    return true;
  };
  TAffineVector Screen, At;
  if (OnlyVisible) {
    if (Octrees != nullptr) Octrees->PrepareCurrent();
    for (TTrigA& T : Trigs) {
      const TAffineVector A = Position(T.P0), B = Position(T.P1), C = Position(T.P2);
      if (!FacesCamera(*PickView, A, B, C)) continue;
      TAffineVector Centre;
      TriangleCentroid(A, B, C, Centre);
      if (Inside(Centre, Screen) && PointVisible(*PickView, Octrees, Centre, Screen))
        T.Selected = Value;
    }
    // The rectangle pass needs a triangle's centre inside, which a small rectangle or a click can
    // miss. This pass adds the triangle under the gesture's start.
    TPickOctrees::THit Hit;
    if (Octrees != nullptr && Octrees->CastCurrent(RayStart1, RayVector1, Hit)) {
      for (size_t I = 0; I < Trigs.size(); ++I) {
        TTrigA& T = Trigs[I];
        const TAffineVector A = Position(T.P0), B = Position(T.P1), C = Position(T.P2);
        if (!FacesCamera(*PickView, A, B, C) || !Crossed(A, B, C, At)) continue;
        // Only a triangle crossed at the nearest hit is taken: with the hit at distance 9, one
        // crossed at 10 lies behind it and is passed over. The loop stops at the first match, so
        // on a shared edge the lower index wins.
        if (!(VectorDistance(At, Hit.Point) <= 0.001f)) continue;
        T.Selected = Value;
        Status(2, "Triangle: " + std::to_string(I));
        break;
      }
    }
  } else {
    for (TTrigA& T : Trigs) {
      TAffineVector Centre;
      TriangleCentroid(Position(T.P0), Position(T.P1), Position(T.P2), Centre);
      if (Inside(Centre, Screen)) T.Selected = Value;
    }
    // Here depth does not matter and the loop does not stop, so every triangle the ray crosses is
    // set, and the status line ends on the highest index.
    for (size_t I = 0; I < Trigs.size(); ++I) {
      TTrigA& T = Trigs[I];
      if (!Crossed(Position(T.P0), Position(T.P1), Position(T.P2), At)) continue;
      T.Selected = Value;
      Status(2, "Triangle: " + std::to_string(I));
    }
  }
  UpdateTriangles();
  Mark(TChange::RedrawTriangles);
}

void TMsEdit::SetFocusOnPickedPoint(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  // Runs before the checks, so it happens even when no point is picked.
  DiscardMeshBeforeMove();
  if (PickView == nullptr || PickView->ActiveViewport() != 0 || Octrees == nullptr) return;
  const TFocusPick Pick = PickFocusPoint(*PickView, *Octrees, X, Y, *FHost);
  if (!Pick.Picked) return;
  if (!Pick.Hit) {
    if (Pick.Object.Kind != TPickedKind::Other) Beep();
    return;
  }
  const TAffineVector C = PickView->CameraPosition();
  TAffineVector T;
  // Without a target the picked point stands in for it, the shift becomes zero and the camera
  // stays in place. Otherwise, with the camera at (0, 0, 10), the target at the origin and a pick
  // at (3, 0, 0), the camera flies to (3, 0, 10).
  if (!PickView->CameraTarget(T)) T = Pick.Point;
  // The camera keeps its offset to the target.
  FHost->FlyCameraTo(Pick.Point, VectorAdd(C, VectorSubtract(Pick.Point, T)));
}
