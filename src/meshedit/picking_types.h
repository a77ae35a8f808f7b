#pragma once

// What the viewport input dispatch hands the picking commands of the mesh editor: the mouse
// button, the running selection gesture, and the services of the editors that a pick can reach
// besides the model (morph frames, bones, physics objects, colliders).

#include <cstdint>
#include <functional>
#include <vector>

#include "common/core_routines.h"
#include "common/keyboard_helpers.h"
#include "engine/vector_types.h"
#include "meshedit/viewport_picking.h"

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// The selection gesture as the dispatch recorded it: the press position, the running corner,
// the viewer's size when it began and whether the right button started it (deselect).
struct TSelectionGesture {
  TPoint Start{0, 0};
  TPoint End{0, 0};
  TPoint ViewerSize{0, 0};
  bool Deselect = false;
};

// Services of the pages a pick can reach; an empty member is "not available".
struct TPickingServices {
  // The morph page has a selected frame.
  std::function<bool()> IsMorphFrameSelected;
  // The positions the morph page picks among (the frame's vertices or the bone markers); false
  // when the selected node gives none.
  std::function<bool(std::vector<TAffineVector>& Positions)> MorphPickPositions;
  std::function<void()> UpdatePointEditor;
  // The animation page is shown with the skeleton enabled; the bone under a ray is picked.
  std::function<bool()> SkeletonPickEnabled;
  std::function<void(const TAffineVector& Start, const TAffineVector& Vector, bool Select)>
      PickBone;
  // The physics page is shown with physics editing enabled; the object is selected.
  std::function<bool()> PhysicsPickEnabled;
  std::function<void(const TPickedObject& Object)> SelectPickedPhysicsObject;
  // The collider editor's pick of an object that is no mesh: true with the hit point.
  std::function<bool(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit)>
      PickCollider;
  // Discards the copy of the current mesh kept for recalculating texture coordinates after a
  // drag (a focus click ends any drag).
  std::function<void()> DiscardMeshBeforeMove;
  // Set when the morph page's vertex selection changed, and when the point markers' colours
  // changed.
  bool* NeedUpdateMorphPoints = nullptr;
  bool* NeedRedrawPoints = nullptr;
};
