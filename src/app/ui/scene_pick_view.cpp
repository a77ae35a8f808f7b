/*
 * Answers the picking code's questions about the active viewport: its camera, the conversion
 * between screen and world, and the object under a pixel. The viewer is looked up anew for each
 * question, so a change of viewport takes effect at once. Without a viewer or camera the methods
 * return fixed values such as a zero point, which look like real answers; HasCamera tells the two
 * apart. For a picked object the result carries either a mesh or, for markers and light cones, a
 * ray test against a sphere.
 */
#include "app/ui/scene_pick_view.h"

#include <cmath>

#include "app/ui/main_scene.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"

namespace {

// Ray against a sphere of Radius round the local origin of an object; the hit and the normal in
// world space.
bool RaySphereInObject(const TGLBaseSceneObject& Object, float Radius, const TAffineVector& Start,
                       const TAffineVector& Vector, TAffineVector& Hit, TAffineVector& Normal) {
  // The ray is taken into the object's own space, where the sphere is round whatever the object's
  // scale. A matrix that cannot be inverted counts as a miss.
  const TMatrix M = Object.AbsoluteMatrix();
  TMatrix Inverse = M;
  if (!InvertMatrix(Inverse)) return false;
  const TAffineVector S = VectorTransform(Start, Inverse);
  const TAffineVector V = VectorRotate(Vector, Inverse);
  const float A = VectorDotProduct(V, V);
  // B is half the usual linear term, so the factors 2 and 4 of the quadratic formula drop out.
  // With S = (0, 0, 5), V = (0, 0, -1) and Radius 1: A = 1, B = -5, C = 24, D = 1, so T = 4 and
  // the local hit is (0, 0, 1).
  const float B = VectorDotProduct(S, V);
  const float C = VectorDotProduct(S, S) - Radius * Radius;
  const float D = B * B - A * C;
  // A zero direction gives A = 0, and a negative D means that the line passes the sphere. Written
  // as negations, the tests also turn away NaN.
  if (!(A > 0) || !(D >= 0)) return false;
  float T = (-B - std::sqrt(D)) / A;
  // A negative first root means the ray starts inside the sphere or beyond it. From the centre of
  // a unit sphere the roots are -1 and 1, and the second is the way out; if both are negative, the
  // sphere lies behind.
  if (T < 0) T = (-B + std::sqrt(D)) / A;
  if (T < 0) return false;
  const TAffineVector Local = VectorAdd(S, VectorScale(V, T));
  Hit = VectorTransform(Local, M);
  Normal = VectorNormalize(VectorRotate(Local, M));
  return true;
}

}  // namespace

TGLSceneViewer* TScenePickView::Active() const {
  return FScene.A4View ? FScene.A4View->ActiveViewer() : FScene.Viewer;
}

float TScenePickView::Ratio() const {
  const TGLSceneViewer* V = Active();
  return V != nullptr ? static_cast<float>(V->devicePixelRatioF()) : 1.0f;
}

// -1 stands for no viewer; a scene without A4View has the single viewport 0.
int32_t TScenePickView::ActiveViewport() const {
  if (Active() == nullptr) return -1;
  return FScene.A4View ? FScene.A4View->ActiveViewport : 0;
}

bool TScenePickView::HasCamera() const {
  const TGLSceneViewer* V = Active();
  return V != nullptr && V->Camera() != nullptr;
}

TPoint TScenePickView::ViewerSize() const {
  const TGLSceneViewer* V = Active();
  if (V == nullptr) return {0, 0};
  return {V->width(), V->height()};
}

TAffineVector TScenePickView::CameraPosition() const {
  return HasCamera() ? Active()->Camera()->AbsolutePosition() : TAffineVector{0, 0, 0};
}

// Target is written only when the result is true; otherwise the caller's value stays.
bool TScenePickView::CameraTarget(TAffineVector& Target) const {
  if (!HasCamera()) return false;
  const TGLBaseSceneObject* T = Active()->Camera()->TargetObject();
  if (T == nullptr) return false;
  Target = T->AbsolutePosition();
  return true;
}

TAffineVector TScenePickView::CameraDirection() const {
  return HasCamera() ? Active()->Camera()->ViewDirection() : TAffineVector{0, 0, -1};
}

bool TScenePickView::Orthogonal() const {
  return HasCamera() && Active()->Camera()->CameraStyle == csOrthogonal;
}

// The buffer converts in device pixels; the gestures count widget pixels.
TAffineVector TScenePickView::WorldToScreen(const TAffineVector& P) const {
  if (!HasCamera()) return {0, 0, 0};
  const TAffineVector S = Active()->Buffer.WorldToScreen(P);
  // Only X and Y are pixels, so the depth passes unscaled. At a ratio of 2 the device position 300
  // becomes 150, and ScreenToWorld multiplies it back to 300.
  const float R = Ratio();
  return {S[0] / R, S[1] / R, S[2]};
}

TAffineVector TScenePickView::ScreenToWorld(float X, float Y, float Depth) const {
  if (!HasCamera()) return {0, 0, 0};
  const float R = Ratio();
  return Active()->Buffer.ScreenToWorld(X * R, Y * R, Depth);
}

TAffineVector TScenePickView::ScreenToVector(float X, float Y) const {
  if (!HasCamera()) return {0, 0, -1};
  const float R = Ratio();
  return Active()->Buffer.ScreenToVector(X * R, Y * R);
}

TAffineVector TScenePickView::OrthoScreenToWorld(float X, float Y) const {
  if (!HasCamera()) return {0, 0, 0};
  const float R = Ratio();
  return Active()->Buffer.OrthoScreenToWorld(X * R, Y * R);
}

// The first cast that fits decides the kind, so a class derived from another one tested here has
// to come before it. With nothing under the pixel the result keeps its default values.
TPickedObject TScenePickView::PickObject(int32_t X, int32_t Y) {
  TPickedObject Result;
  TGLSceneViewer* V = Active();
  if (V == nullptr) return Result;
  TGLBaseSceneObject* O = V->GetPickedObject(X, Y);
  if (O == nullptr) return Result;
  Result.Object = O;
  Result.Matrix = O->AbsoluteMatrix();
  if (auto* Display = dynamic_cast<TGLFreeFormInVis*>(O)) {
    Result.Kind = TPickedKind::MeshDisplay;
    const TGLBaseMesh* Mesh = Display;
    Result.Mesh = Mesh;
    if (FCopies != nullptr) {
      // The tests do not exclude each other and the last match wins: a mesh held in several places
      // is reported as Upper before Lower before Current, and as Preview before them all.
      if (Mesh == FCopies->Current) Result.Slot = TDisplaySlot::Current;
      if (Mesh == FCopies->Lower) Result.Slot = TDisplaySlot::Lower;
      if (Mesh == FCopies->Upper) Result.Slot = TDisplaySlot::Upper;
    }
    if (Preview != nullptr && Mesh == Preview) Result.Slot = TDisplaySlot::Preview;
  } else if (auto* Form = dynamic_cast<TGLSceneFreeForm*>(O)) {
    Result.Kind = TPickedKind::FreeForm;
    Result.Mesh = static_cast<const TGLBaseMesh*>(Form);
  } else if (auto* Marker = dynamic_cast<TGLIcosahedronInVis*>(O)) {
    Result.Kind = TPickedKind::WorkPointMarker;
    // The icosahedron's corners lie on the unit sphere.
    Result.RayCast = [Marker](const TAffineVector& S, const TAffineVector& D, TAffineVector& Hit,
                              TAffineVector& Normal) {
      return RaySphereInObject(*Marker, 1, S, D, Hit, Normal);
    };
  } else if (auto* Cone = dynamic_cast<TGLConeInVis*>(O)) {
    Result.Kind = TPickedKind::LightCone;
    if (FScene.DCLightCones != nullptr) {
      for (int32_t I = 0; I < FScene.DCLightCones->Count(); ++I)
        if (FScene.DCLightCones->Children(I) == Cone) Result.ConeIndex = I;
    }
    // The cone is picked as a sphere round its local origin. The radius reaches the bottom rim
    // from a point halfway up the axis: BottomRadius 3 and Height 8 give the root of 9 + 16, which
    // is 5.
    const float Radius =
        std::sqrt(Cone->BottomRadius * Cone->BottomRadius + Cone->Height * Cone->Height / 4);
    // The ray test keeps a pointer to the cone, so the result may be used only while the cone
    // exists; the radius is fixed at the moment of the pick.
    Result.RayCast = [Cone, Radius](const TAffineVector& S, const TAffineVector& D,
                                    TAffineVector& Hit, TAffineVector& Normal) {
      return RaySphereInObject(*Cone, Radius, S, D, Hit, Normal);
    };
  } else if (auto* Actor = dynamic_cast<TGLSceneActor*>(O)) {
    Result.Kind = TPickedKind::Actor;
    Result.Mesh = static_cast<const TGLBaseMesh*>(Actor);
  } else {
    Result.Kind = TPickedKind::Other;
  }
  return Result;
}
