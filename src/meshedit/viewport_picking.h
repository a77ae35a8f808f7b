#pragma once

// Picking in the active viewport: the view the picking works through (screen and world
// conversions of the active camera, the scene object under a pixel), the pick rays, the
// selection rectangle, the point pick radius and the visibility test, and the ray-cast trees of
// the display copies. The view is abstract so that the selection commands and the gesture
// dispatch run headless with a fake projection; the viewports implement it over their cameras.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "common/core_routines.h"
#include "engine/ray_cast.h"
#include "engine/vector_lists.h"
#include "engine/vector_types.h"

class TEditorHost;

class TGLBaseMesh;

// Which display copy a picked mesh display is.
enum class TDisplaySlot : uint8_t { Other, Current, Lower, Upper, Preview };

enum class TPickedKind : uint8_t {
  None,
  // A display copy of the model (current, passive or preview) or another displayed mesh.
  MeshDisplay,
  // A free form that is not a display copy.
  FreeForm,
  WorkPointMarker,
  LightCone,
  Actor,
  // Any other scene object (offered to the collider and physics editors).
  Other
};

// The scene object under a pixel.
struct TPickedObject {
  TPickedKind Kind = TPickedKind::None;
  // Mesh displays and free forms: the holder whose triangles rays are cast against.
  const TGLBaseMesh* Mesh = nullptr;
  TDisplaySlot Slot = TDisplaySlot::Other;
  // Light cones: the index among the cone holder's children.
  int32_t ConeIndex = -1;
  // The work-point marker, cones and actors: their own ray intersection (point and normal);
  // without one an object with a mesh is cast against its triangles.
  std::function<bool(const TAffineVector& Start, const TAffineVector& Vector, TAffineVector& Hit,
                     TAffineVector& Normal)>
      RayCast;
  // The object's absolute matrix: mesh triangles are in its own space.
  TMatrix Matrix = IdentityHmgMatrix;
  // Identity of the object, for the collider and physics editors.
  const void* Object = nullptr;
};

// The active viewport as the picking sees it. Screen rows count from the bottom, as the
// engine's conversions do; PickObject takes widget pixels (rows from the top).
class TPickView {
 public:
  virtual ~TPickView() = default;
  // 0 the perspective view, 1..3 the axis views; -1 when there is no active viewer.
  virtual int32_t ActiveViewport() const = 0;
  // The active viewer has a camera.
  virtual bool HasCamera() const = 0;
  // Size of the active viewer in pixels.
  virtual TPoint ViewerSize() const = 0;
  virtual TAffineVector CameraPosition() const = 0;
  // Position of the camera's target; false when the camera has none.
  virtual bool CameraTarget(TAffineVector& Target) const = 0;
  // The direction the active camera looks along (unit).
  virtual TAffineVector CameraDirection() const = 0;
  virtual bool Orthogonal() const = 0;
  virtual TAffineVector WorldToScreen(const TAffineVector& P) const = 0;
  // The world point of screen (X, Y) at depth 0 (near plane) .. 1 (far plane).
  virtual TAffineVector ScreenToWorld(float X, float Y, float Depth) const = 0;
  // The unit view direction through screen (X, Y).
  virtual TAffineVector ScreenToVector(float X, float Y) const = 0;
  // The world point under screen (X, Y) of an orthographic view.
  virtual TAffineVector OrthoScreenToWorld(float X, float Y) const = 0;
  virtual TPickedObject PickObject(int32_t X, int32_t Y) = 0;
};

// A pick ray: start and unit vector.
struct TPickRay {
  TAffineVector Start{0, 0, 0};
  TAffineVector Vector{0, 0, -1};
};

// The ray through window pixel (X, Y) of the active viewer (H its height): in the perspective view
// from the camera through the pixel, in an axis view from the world point under the pixel along
// the camera's direction.
TPickRay PickRayOf(const TPickView& View, int32_t X, int32_t Y);

// The selection rectangle between two window corners, in screen rows from the bottom of a
// viewer of height H; both edges belong to it.
struct TSelectionRect {
  float Left = 0, Right = 0, Bottom = 0, Top = 0;
  bool Contains(float X, float Y) const {
    return Left <= X && X <= Right && Bottom <= Y && Y <= Top;
  }
};
TSelectionRect SelectionRectOf(TPoint Start, TPoint End, int32_t ViewerHeight);

// A press and release at most 2 pixels apart in each direction is a click.
bool IsClickGesture(TPoint Start, TPoint End);

// Distance of P from the half-line Start + t Vector (t >= 0, Vector of unit length); points
// behind the start measure to the start.
float DistanceToHalfLine(const TAffineVector& P, const TAffineVector& Start,
                         const TAffineVector& Vector);

// The pick radius of a single point: the setting, or with a camera target the setting scaled by
// the camera's distance to it over 6.1.
float PointPickRadius(float MinDistancePointSelection, bool HasTarget, float DistanceToTarget);

// A point counts as visible when nothing lies between the near plane and it, less 0.01.
inline constexpr float VisibilityTolerance = 0.01f;

// Ray-cast trees of displayed meshes, rebuilt only when their display changed. Holders of the
// display copies are named; any other holder gets a tree of its own, kept by its address.
class TPickOctrees {
 public:
  const TGLBaseMesh* Current = nullptr;
  const TGLBaseMesh* Lower = nullptr;
  const TGLBaseMesh* Upper = nullptr;
  const TGLBaseMesh* Preview = nullptr;
  // Set when the displays are rebuilt; cleared here once the trees are rebuilt.
  bool* CurrentStale = nullptr;
  bool* PassiveStale = nullptr;
  // The "Triangles face culling" option, read at every cast: while it is on, casts see only
  // triangles that face the ray. Null: off.
  const bool* FaceCulling = nullptr;

  struct THit {
    TAffineVector Point{0, 0, 0};
    TAffineVector Normal{0, 0, 0};
    float Distance = 0;
  };

  // Rebuilds the current display's tree when it is stale.
  void PrepareCurrent();
  // The current display's tree, rebuilt first when stale; null without a current display.
  const TRayCastMesh* CurrentTree() {
    PrepareCurrent();
    return Current != nullptr ? &FCurrent.Mesh : nullptr;
  }
  // Rebuilds the trees of the current, passive and preview displays when stale.
  void PrepareDisplays();
  // Nearest hit on the current display; TwoSided ignores the face-culling option.
  bool CastCurrent(const TAffineVector& Start, const TAffineVector& Vector, THit& Hit,
                   bool TwoSided = false);
  // Nearest hit on any holder (a display copy's own tree, or one kept for that holder and
  // rebuilt whenever the holder changed).
  bool Cast(const TGLBaseMesh& Mesh, const TAffineVector& Start, const TAffineVector& Vector,
            THit& Hit);
  // Forgets the trees of other holders (they may be gone).
  void ForgetOthers() { FOthers.clear(); }

 private:
  struct TTree {
    const TGLBaseMesh* Source = nullptr;
    uint64_t Stamp = ~uint64_t{0};
    uint64_t Geometry = ~uint64_t{0};
    TAffineVectorList Vertices;
    TIntegerList Indices;
    TRayCastMesh Mesh;
    void Build(const TGLBaseMesh& Holder);
    bool Cast(const TAffineVector& Start, const TAffineVector& Vector, bool TwoSided,
              THit& Hit) const;
  };
  void Refresh(TTree& Tree, const TGLBaseMesh* Holder, bool Stale);
  bool Culling() const { return FaceCulling != nullptr && *FaceCulling; }

  TTree FCurrent, FLower, FUpper, FPreview;
  std::map<const TGLBaseMesh*, TTree> FOthers;
};

// Casts a ray at a picked mesh display or free form (in the object's own space); the hit comes
// back in world space.
bool CastPickedMesh(TPickOctrees& Octrees, const TPickedObject& Object, const TPickRay& Ray,
                    TPickOctrees::THit& Hit);

// What a focus pick found: the surface point under a pixel and the normal there.
struct TFocusPick {
  bool Picked = false;  // an object was under the pixel
  bool Hit = false;     // the ray met it
  // The normal is meaningful (mesh displays, free forms, marker, cones and actors).
  bool HasNormal = false;
  TAffineVector Point{0, 0, 0};
  TAffineVector Normal{0, 0, 0};
  TPickedObject Object;
  TPickRay Ray;
};

// Casts the pick ray of pixel (X, Y) at the scene object under it: objects with a cast of their
// own (marker, cones) through it, display copies, other meshes and actors through the trees of
// their triangles. Other objects are offered to Fallback (the collider and physics editors),
// which reports a hit.
TFocusPick PickFocusPoint(TPickView& View, TPickOctrees& Octrees, int32_t X, int32_t Y,
                          const std::function<bool(const TPickedObject&, const TPickRay&,
                                                   TAffineVector&)>& Fallback = {});
// The same with the host's collider editor as the fallback: the pick every focus click makes.
TFocusPick PickFocusPoint(TPickView& View, TPickOctrees& Octrees, int32_t X, int32_t Y,
                          TEditorHost& Host);
