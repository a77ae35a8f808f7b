/*
 * Turns a pixel of the active viewport into a world-space ray and finds the surface point it
 * meets. A focus pick asks the view for the object under the pixel, then casts the ray through the
 * object's own function, through a triangle tree or through the fallback. The trees are built
 * lazily: a cast through the octrees first checks the stale flags and the holder's change counts,
 * so callers need no separate build step. The remaining helpers serve rectangle, click and radius
 * tests.
 */
#include "meshedit/viewport_picking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base_mesh.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "model/editor_host.h"

TPickRay PickRayOf(const TPickView& View, int32_t X, int32_t Y) {
  const float H = static_cast<float>(View.ViewerSize().Y);
  // Widget rows count down from the top and the view's conversions count up from the bottom, so in
  // a viewer 600 high row 10 becomes 590.
  const float Sx = static_cast<float>(X), Sy = H - static_cast<float>(Y);
  TPickRay Ray;
  if (View.ActiveViewport() == 0) {
    Ray.Start = View.CameraPosition();
    Ray.Vector = VectorNormalize(View.ScreenToVector(Sx, Sy));
  } else {
    // An axis view casts parallel rays from the near plane, so everything it shows is ahead.
    Ray.Start = View.ScreenToWorld(Sx, Sy, 0);
    Ray.Vector = VectorNormalize(View.CameraDirection());
  }
  return Ray;
}

TSelectionRect SelectionRectOf(TPoint Start, TPoint End, int32_t ViewerHeight) {
  const float H = static_cast<float>(ViewerHeight);
  TSelectionRect R;
  R.Left = static_cast<float>(std::min(Start.X, End.X));
  R.Right = static_cast<float>(std::max(Start.X, End.X));
  // Flipping the rows swaps the extremes: in a viewer 600 high, rows 100 and 300 give Bottom 300
  // and Top 500.
  R.Bottom = H - static_cast<float>(std::max(Start.Y, End.Y));
  R.Top = H - static_cast<float>(std::min(Start.Y, End.Y));
  return R;
}

bool IsClickGesture(TPoint Start, TPoint End) {
  // The differences are taken in 64 bits so that far apart coordinates cannot overflow.
  return std::llabs(int64_t{Start.X} - End.X) <= 2 && std::llabs(int64_t{Start.Y} - End.Y) <= 2;
}

float DistanceToHalfLine(const TAffineVector& P, const TAffineVector& Start,
                         const TAffineVector& Vector) {
  const TAffineVector D = VectorSubtract(P, Start);
  const float T = VectorDotProduct(D, Vector);
  // With Start at the origin and Vector (1, 0, 0), the point (3, 4, 0) has T = 3 and distance 4,
  // while (-3, 4, 0) lies behind and measures 5. The negated test also sends a NaN here.
  if (!(T > 0)) return VectorLength(D);
  return VectorLength(VectorSubtract(D, VectorScale(Vector, T)));
}

float PointPickRadius(float MinDistancePointSelection, bool HasTarget, float DistanceToTarget) {
  if (!HasTarget) return MinDistancePointSelection;
  // A target 12.2 away doubles the setting; one 6.1 away leaves it unchanged.
  return DistanceToTarget * MinDistancePointSelection / 6.1f;
}

// ---- Ray-cast trees ----

void TPickOctrees::TTree::Build(const TGLBaseMesh& Holder) {
  Source = &Holder;
  // Both counts are remembered so that Refresh can tell later whether the holder has changed since
  // this build.
  Stamp = Holder.StructureChangedCount();
  Geometry = Holder.GeometryChangedCount();
  Vertices.Clear();
  Indices.Clear();
  for (const auto& Object : Holder.MeshObjects) {
    TIntegerList Local = Object->ExtractTriangleIndices();
    // An incomplete last triangle is dropped (8 indices become 6), which keeps the triples of the
    // following objects aligned in the joint list.
    Local.SetCount(Local.Count() / 3 * 3);
    // All objects share one vertex list, so indices shift by the vertices already in it: after an
    // object of 4 vertices, index 2 of the next becomes 6.
    const int32_t Base = Vertices.Count();
    const int32_t N = Object->Vertices.Count();
    // An index outside its object must not reach another object's vertices.
    for (int32_t& I : Local) I = (I >= 0 && I < N) ? I + Base : -1;
    Vertices.Add(Object->Vertices);
    Indices.Add(Local);
  }
  Mesh.Build(Vertices, Indices);
}

bool TPickOctrees::TTree::Cast(const TAffineVector& Start, const TAffineVector& Vector,
                               bool TwoSided, THit& Hit) const {
  if (Source == nullptr) return false;
  TRayCastHit R;
  if (!Mesh.RayCast(Start, Vector, R, TwoSided)) return false;
  Hit.Point = R.Point;
  Hit.Distance = R.Distance;
  const int32_t T = R.TriangleIndex;
  // The normal stays zero when the triangle number falls outside the index list; the cast still
  // counts as a hit.
  Hit.Normal = {0, 0, 0};
  if (T >= 0 && 3 * T + 2 < Indices.Count()) {
    Hit.Normal = CalcPlaneNormal(Vertices[Indices[3 * T]], Vertices[Indices[3 * T + 1]],
                                 Vertices[Indices[3 * T + 2]]);
  }
  return true;
}

void TPickOctrees::Refresh(TTree& Tree, const TGLBaseMesh* Holder, bool Stale) {
  if (Holder == nullptr) {
    // An empty tree has no Source, so later casts at it report no hit.
    Tree = TTree{};
    return;
  }
  // A holder that changed since the last build counts as stale whatever the flags say.
  if (Stale || Tree.Source != Holder || Tree.Stamp != Holder->StructureChangedCount() ||
      Tree.Geometry != Holder->GeometryChangedCount()) {
    Tree.Build(*Holder);
  }
}

void TPickOctrees::PrepareCurrent() {
  Refresh(FCurrent, Current, CurrentStale != nullptr && *CurrentStale);
  if (CurrentStale != nullptr) *CurrentStale = false;
}

void TPickOctrees::PrepareDisplays() {
  PrepareCurrent();
  // One flag covers three trees, so it is read once before them and cleared only after all three
  // were refreshed.
  const bool Stale = PassiveStale != nullptr && *PassiveStale;
  Refresh(FLower, Lower, Stale);
  Refresh(FUpper, Upper, Stale);
  Refresh(FPreview, Preview, Stale);
  if (PassiveStale != nullptr) *PassiveStale = false;
}

bool TPickOctrees::CastCurrent(const TAffineVector& Start, const TAffineVector& Vector, THit& Hit,
                               bool TwoSided) {
  PrepareCurrent();
  return FCurrent.Cast(Start, Vector, TwoSided || !Culling(), Hit);
}

bool TPickOctrees::Cast(const TGLBaseMesh& Mesh, const TAffineVector& Start,
                        const TAffineVector& Vector, THit& Hit) {
  TTree* Tree = nullptr;
  if (&Mesh == Current) {
    PrepareCurrent();
    Tree = &FCurrent;
  } else if (&Mesh == Lower || &Mesh == Upper || &Mesh == Preview) {
    PrepareDisplays();
    Tree = &Mesh == Lower ? &FLower : &Mesh == Upper ? &FUpper : &FPreview;
  } else {
    // A holder seen for the first time gets an empty tree whose null Source forces a build. Trees
    // are keyed by address, so call ForgetOthers when such holders are destroyed.
    Tree = &FOthers[&Mesh];
    Refresh(*Tree, &Mesh, false);
  }
  return Tree->Cast(Start, Vector, !Culling(), Hit);
}

bool CastPickedMesh(TPickOctrees& Octrees, const TPickedObject& Object, const TPickRay& Ray,
                    TPickOctrees::THit& Hit) {
  if (Object.Mesh == nullptr) return false;
  if (Object.Matrix == IdentityHmgMatrix)
    return Octrees.Cast(*Object.Mesh, Ray.Start, Ray.Vector, Hit);
  TMatrix Inverse = Object.Matrix;
  // A matrix without an inverse, such as one with a zero scale, counts as a miss.
  if (!InvertMatrix(Inverse)) return false;
  const TAffineVector Start = VectorTransform(Ray.Start, Inverse);
  // Scaling changes the vector's length, so it is made unit again for the cast.
  const TAffineVector Vector = VectorNormalize(VectorRotate(Ray.Vector, Inverse));
  if (!Octrees.Cast(*Object.Mesh, Start, Vector, Hit)) return false;
  Hit.Point = VectorTransform(Hit.Point, Object.Matrix);
  Hit.Normal = VectorNormalize(VectorRotate(Hit.Normal, Object.Matrix));
  // The tree measured in the object's own units: under a scale of 2 a hit 10 away comes back as 5,
  // so the distance is taken again in world space.
  Hit.Distance = VectorDistance(Hit.Point, Ray.Start);
  return true;
}

TFocusPick PickFocusPoint(
    TPickView& View, TPickOctrees& Octrees, int32_t X, int32_t Y,
    const std::function<bool(const TPickedObject&, const TPickRay&, TAffineVector&)>& Fallback) {
  TFocusPick Result;
  Result.Object = View.PickObject(X, Y);
  if (Result.Object.Kind == TPickedKind::None) return Result;
  Result.Picked = true;
  Result.Ray = PickRayOf(View, X, Y);
  const TPickRay& R = Result.Ray;
  const TPickedObject& O = Result.Object;
  if (O.Kind == TPickedKind::Other) {
    // A fallback supplies only a point, so this path returns with HasNormal still false.
    if (Fallback && Fallback(O, R, Result.Point)) Result.Hit = true;
    return Result;
  }
  // The object's own cast takes precedence over its triangles and works with the world-space ray
  // as it is.
  if (O.RayCast) {
    Result.Hit = O.RayCast(R.Start, R.Vector, Result.Point, Result.Normal);
  } else if (O.Mesh != nullptr) {
    if (O.Kind == TPickedKind::MeshDisplay) Octrees.PrepareDisplays();
    TPickOctrees::THit Hit;
    if (CastPickedMesh(Octrees, O, R, Hit)) {
      Result.Hit = true;
      Result.Point = Hit.Point;
      Result.Normal = Hit.Normal;
    }
  }
  Result.HasNormal = Result.Hit;
  return Result;
}

TFocusPick PickFocusPoint(TPickView& View, TPickOctrees& Octrees, int32_t X, int32_t Y,
                          TEditorHost& Host) {
  return PickFocusPoint(
      View, Octrees, X, Y,
      [&Host](const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit) {
        // The physics editor is asked only when the collider editor reports no hit.
        return Host.PickCollider(Object, Ray, Hit) || Host.PickPhysics(Object, Ray, Hit);
      });
}
