#pragma once

// What the viewport input dispatch hands the picking commands of the mesh editor: the mouse
// button and the running selection gesture. The editors a pick can reach besides the model
// (morph frames, bones, physics objects, colliders) answer through the editor host.

#include <cstdint>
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
