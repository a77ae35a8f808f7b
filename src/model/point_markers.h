#pragma once

// The point markers: the display object that draws the current mesh's points keeps one position
// and one RGBA colour per point. The mesh library and the undo history read and write the two
// lists through this view, so they run without a display; the main window points it at its
// points object. A null list means "no markers".

#include <cstddef>
#include <vector>

#include "engine/vector_lists.h"
#include "engine/vector_types.h"
#include "model/model_records.h"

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

// The markers' colours from the points' selection: one colour per marker position, the selected
// colour for a selected point.
inline void ColorMarkersBySelection(const TPointMarkers& Markers,
                                    const std::vector<TPointA>& Points) {
  if (!Markers.Installed()) return;
  TVectorList& Colors = *Markers.Colors;
  Colors.SetCount(Markers.Positions->Count());
  for (int32_t i = 0; i < Colors.Count() && static_cast<size_t>(i) < Points.size(); ++i)
    Colors[i] = Points[static_cast<size_t>(i)].IsSelected() ? PointMarkerColors.Selected
                                                            : PointMarkerColors.Plain;
}
