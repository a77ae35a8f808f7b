#pragma once

// The single-point and single-texture-point editors of the model page: the vector editor that
// moves the one selected point, and the U/V edits and picture picker that move the focused
// texture point. The widgets only show and forward; the changes to the model are here.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <string>

#include "engine/vector_types.h"
#include "model/model_state.h"
#include "model/point_markers.h"

class TDocument;

// Writes Position into the one selected point of the current mesh: its marker and its model
// point. ItemIndex is the points list's current row and must name a marker. False, with nothing
// changed, without a current mesh or such a row, or unless exactly one point is selected (the
// caller beeps).
bool SetOneSelectedPoint(TModelState& Model, const TPointMarkers& Markers, int32_t ItemIndex,
                         const TAffineVector& Position);

// Gives texture point Item of the current mesh's current layer U and V. False when Item is no
// texture point of that layer.
bool SetFocusedTexturePoint(TModelState& Model, int32_t Item, float U, float V);

// One undo point per editing gesture of an editor: the edits of one element that follow each
// other with nothing in between that moves the undo history (another undo point, an undo, a
// redo) or saves the model share the point added before the first of them, so that one Undo
// takes the whole gesture back.
class TEditGesture {
 public:
  explicit TEditGesture(std::string UndoCaption) : FCaption(std::move(UndoCaption)) {}
  // Right before a change of the element: adds the undo point unless the gesture goes on.
  void BeforeChange(TDocument& Doc, const std::array<int32_t, 3>& Element);
  // The editor lost the focus: its next edit starts a new gesture.
  void End() { FActive = false; }
  const std::string& Caption() const { return FCaption; }

 private:
  std::string FCaption;
  bool FActive = false;
  std::array<int32_t, 3> FElement{};
  uint64_t FState = 0;
  uint64_t FCleanCount = 0;
};

// Undo captions of the two editors' gestures.
inline constexpr const char* PointEditorUndoCaption = "Edit point position";
inline constexpr const char* TexturePointEditorUndoCaption = "Edit texture point";

// The point editor's edit as a change of the document: SetOneSelectedPoint with an undo point
// per gesture and the change marked (points). False, with nothing changed, when
// SetOneSelectedPoint refuses; an edit to the position the point has already changes nothing.
bool EditOneSelectedPoint(TDocument& Doc, TEditGesture& Gesture, const TPointMarkers& Markers,
                          int32_t ItemIndex, const TAffineVector& Position);
// The texture-point editor's edit (the U and V edits, the picker) as a change of the document:
// SetFocusedTexturePoint with an undo point per gesture and the change marked (texture
// points). Same refusals; the values the point has already change nothing.
bool EditFocusedTexturePoint(TDocument& Doc, TEditGesture& Gesture, int32_t Item, float U, float V);

// Top-left corner of the marker Label that shows (U, V) over the picture Image: the unit
// square's (0, 0) is the picture's bottom-left corner; U and V are clamped to 0..1.
QPoint TexturePickerMarkerPos(float U, float V, const QRect& Image, const QSize& Marker);

// A click at Pos (picture coordinates) in the picker: the position is clamped into the picture
// and gives U (left to right) and V (bottom to top) in 0..1, and the marker's top-left corner
// centred on it. A picture of no width or height counts as 10000 pixels that way.
void TexturePickerClick(QPoint Pos, const QRect& Image, const QSize& Marker, float& U, float& V,
                        QPoint& MarkerPos);
