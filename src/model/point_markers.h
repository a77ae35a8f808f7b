#pragma once

// The point markers: the display object that draws the current mesh's points keeps one position
// and one RGBA colour per point. The mesh library and the undo history read and write the two
// lists through this view, so they run without a display; the main window points it at its
// points object. A null list means "no markers".

#include "engine/vector_lists.h"
#include "engine/vector_types.h"

struct TPointMarkers {
  TAffineVectorList* Positions = nullptr;
  TVectorList* Colors = nullptr;

  bool Installed() const { return Positions != nullptr && Colors != nullptr; }
};

// Marker colours of selected and plain points; the main window's colour settings change them.
struct TPointMarkerColors {
  TVector Selected{1, 0, 0, 1};
  TVector Plain{1, 1, 1, 1};
};
inline TPointMarkerColors PointMarkerColors;
