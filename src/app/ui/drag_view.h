#pragma once

// The active viewer as the mouse drags of the mesh editor see it: its size, camera and grid
// step, and the engine's screen-to-world conversions of its scene buffer.

#include <cstdint>

#include "meshedit/mouse_drag.h"

class TGLSceneViewer;

// Viewport is 0 for the perspective view, 1..3 for the axis views. The conversions refer to the
// viewer, which must outlive the returned view (one mouse event). A null viewer gives a view
// without a viewer, which every drag ignores.
TDragView MakeDragView(TGLSceneViewer* Viewer, int32_t Viewport, float GridStep);
