/*
 * Finds the one mesh point or texture point an editor may change, writes to it, and converts
 * between U/V and picker pixels. The Set functions change the model at once. The Edit functions
 * look the point up, stop if nothing would change, let TEditGesture add an undo point, write
 * through the Set function and mark the change. The undo point comes before the write so that it
 * holds the old values.
 */
#include "meshedit/point_editors.h"

#include <algorithm>

#include "common/core_routines.h"
#include "engine/vector_geometry.h"
#include "model/document.h"

namespace {

// The one selected point of the current mesh that the point editor may move, or -1.
int32_t EditablePoint(const TModelState& Model, const TPointMarkers& Markers, int32_t ItemIndex) {
  // ItemIndex only has to name a marker; the point to move is found by its selection, not by this
  // row.
  if (Model.MeshCur < 0 || static_cast<size_t>(Model.MeshCur) >= Model.MeshA1.size() ||
      !Markers.Installed() || ItemIndex < 0 || ItemIndex >= Markers.Positions->Count())
    return -1;
  const TMeshA& Mesh = Model.MeshA1[static_cast<size_t>(Model.MeshCur)];
  int32_t One = -1;
  for (size_t i = 0; i < Mesh.Points.size(); ++i) {
    if (!Mesh.Points[i].IsSelected()) continue;
    // With points 2 and 5 selected, One is 2 when 5 turns up, so the answer is -1.
    if (One >= 0) return -1;
    One = static_cast<int32_t>(i);
  }
  // With nothing selected One is still -1 and is returned as the refusal; a point without a marker
  // is refused too.
  return One < Markers.Positions->Count() ? One : -1;
}

// The texture point Item of the current mesh's current layer, or null.
TTexturPoint* EditableTexturePoint(TModelState& Model, int32_t Item) {
  if (Model.MeshCur < 0 || static_cast<size_t>(Model.MeshCur) >= Model.MeshA1.size() ||
      Model.TextureCur < 0 || Model.TextureCur > 1)
    return nullptr;
  TTexturPoints& Layer = Model.MeshA1[static_cast<size_t>(Model.MeshCur)]
                             .Textr1[static_cast<size_t>(Model.TextureCur)];
  if (Item < 0 || static_cast<size_t>(Item) >= Layer.size()) return nullptr;
  return &Layer[static_cast<size_t>(Item)];
}

}  // namespace

bool SetOneSelectedPoint(TModelState& Model, const TPointMarkers& Markers, int32_t ItemIndex,
                         const TAffineVector& Position) {
  const int32_t One = EditablePoint(Model, Markers, ItemIndex);
  if (One < 0) return false;
  (*Markers.Positions)[One] = Position;
  Model.MeshA1[static_cast<size_t>(Model.MeshCur)].Points[static_cast<size_t>(One)].SetPosition(
      Position);
  return true;
}

bool SetFocusedTexturePoint(TModelState& Model, int32_t Item, float U, float V) {
  TTexturPoint* Point = EditableTexturePoint(Model, Item);
  if (!Point) return false;
  Point->U = U;
  Point->V = V;
  return true;
}

void TEditGesture::BeforeChange(TDocument& Doc, const std::array<int32_t, 3>& Element) {
  // The history's state number moves with every undo point, undo and redo, and a save marks
  // the document clean: either ends the gesture, as does another element.
  const bool GoesOn = FActive && FElement == Element && Doc.Undo.StateId() == FState &&
                      Doc.Undo.UndoState() == 1 && Doc.CleanCount() == FCleanCount;
  if (!GoesOn) {
    Doc.Undo.AddUndoPoint(FCaption);
    FActive = true;
    FElement = Element;
    // Read after AddUndoPoint, which moves the state number; a value taken before it would not
    // match at the next edit, and the gesture would break up.
    FState = Doc.Undo.StateId();
    FCleanCount = Doc.CleanCount();
  }
}

bool EditOneSelectedPoint(TDocument& Doc, TEditGesture& Gesture, const TPointMarkers& Markers,
                          int32_t ItemIndex, const TAffineVector& Position) {
  const int32_t One = EditablePoint(Doc, Markers, ItemIndex);
  if (One < 0) return false;
  const TAffineVector Model =
      Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)].Points[static_cast<size_t>(One)].Position();
  // Both copies must match already: if only the marker differs, the edit goes on and rewrites
  // both.
  if (VectorEquals(Model, Position) && VectorEquals((*Markers.Positions)[One], Position))
    return true;
  Gesture.BeforeChange(Doc, {Doc.MeshCur, One, 0});
  SetOneSelectedPoint(Doc, Markers, ItemIndex, Position);
  Doc.Mark(TChange::Points);
  return true;
}

bool EditFocusedTexturePoint(TDocument& Doc, TEditGesture& Gesture, int32_t Item, float U,
                             float V) {
  const TTexturPoint* Point = EditableTexturePoint(Doc, Item);
  if (!Point) return false;
  if (Point->U == U && Point->V == V) return true;
  // The layer is part of the key, so the same item number in the other layer starts a new gesture.
  Gesture.BeforeChange(Doc, {Doc.MeshCur, Doc.TextureCur, Item});
  SetFocusedTexturePoint(Doc, Item, U, V);
  Doc.Mark(TChange::TexturePoints);
  return true;
}

QPoint TexturePickerMarkerPos(float U, float V, const QRect& Image, const QSize& Marker) {
  const float u = std::clamp(U, 0.0f, 1.0f), v = std::clamp(V, 0.0f, 1.0f);
  const int32_t W = Image.width(), H = Image.height();
  // A NaN passes the clamp unchanged; it is taken as 0.
  const long double uu = u == u ? u : 0.0f, vv = v == v ? v : 0.0f;
  // For a 200 x 100 picture at (10, 20), an 8 x 8 marker and U = V = 0.25: x = 50 + 10 - 4 = 56, y
  // = 20 - 4 - 25 + 100 = 91.
  return {RoundToInt(W * uu) + Image.left() - Marker.width() / 2,
          Image.top() - Marker.height() / 2 - RoundToInt(vv * H) + H};
}

void TexturePickerClick(QPoint Pos, const QRect& Image, const QSize& Marker, float& U, float& V,
                        QPoint& MarkerPos) {
  const int32_t W = Image.width(), H = Image.height();
  // W itself is allowed, so the right edge gives U = 1; max keeps the upper bound from falling
  // below 0, which std::clamp requires.
  const int32_t x = std::clamp(Pos.x(), 0, std::max(W, 0));
  const int32_t y = std::clamp(Pos.y(), 0, std::max(H, 0));
  MarkerPos = {x + Image.left() - Marker.width() / 2, y + Image.top() - Marker.height() / 2};
  // Without a width x is 0, so U becomes 0 / 10000 and the division by zero is avoided.
  const float w = W > 0 ? static_cast<float>(W) : 10000.0f;
  const float h = H > 0 ? static_cast<float>(H) : 10000.0f;
  U = static_cast<float>(x) / w;
  // Rows count downwards but V upwards: y = 75 of 100 gives V = 0.25.
  V = static_cast<float>(H - y) / h;
}
