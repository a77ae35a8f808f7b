#include "meshedit/point_editors.h"

#include <algorithm>

#include "common/core_routines.h"

bool SetOneSelectedPoint(TModelState& Model, const TPointMarkers& Markers, int32_t ItemIndex,
                         const TAffineVector& Position) {
  if (Model.MeshCur < 0 || static_cast<size_t>(Model.MeshCur) >= Model.MeshA1.size() ||
      !Markers.Installed() || ItemIndex < 0 || ItemIndex >= Markers.Positions->Count())
    return false;
  TMeshA& Mesh = Model.MeshA1[static_cast<size_t>(Model.MeshCur)];
  int32_t One = -1;
  for (size_t i = 0; i < Mesh.Points.size(); ++i) {
    if (!Mesh.Points[i].IsSelected()) continue;
    if (One >= 0) return false;
    One = static_cast<int32_t>(i);
  }
  if (One < 0 || One >= Markers.Positions->Count()) return false;
  (*Markers.Positions)[One] = Position;
  Mesh.Points[static_cast<size_t>(One)].SetPosition(Position);
  return true;
}

bool SetFocusedTexturePoint(TModelState& Model, int32_t Item, float U, float V) {
  if (Model.MeshCur < 0 || static_cast<size_t>(Model.MeshCur) >= Model.MeshA1.size() ||
      Model.TextureCur < 0 || Model.TextureCur > 1)
    return false;
  TTexturPoints& Layer = Model.MeshA1[static_cast<size_t>(Model.MeshCur)]
                             .Textr1[static_cast<size_t>(Model.TextureCur)];
  if (Item < 0 || static_cast<size_t>(Item) >= Layer.size()) return false;
  Layer[static_cast<size_t>(Item)].U = U;
  Layer[static_cast<size_t>(Item)].V = V;
  return true;
}

QPoint TexturePickerMarkerPos(float U, float V, const QRect& Image, const QSize& Marker) {
  const float u = std::clamp(U, 0.0f, 1.0f), v = std::clamp(V, 0.0f, 1.0f);
  const int32_t W = Image.width(), H = Image.height();
  // A NaN passes the clamp unchanged; it is taken as 0.
  const long double uu = u == u ? u : 0.0f, vv = v == v ? v : 0.0f;
  return {RoundToInt(W * uu) + Image.left() - Marker.width() / 2,
          Image.top() - Marker.height() / 2 - RoundToInt(vv * H) + H};
}

void TexturePickerClick(QPoint Pos, const QRect& Image, const QSize& Marker, float& U, float& V,
                        QPoint& MarkerPos) {
  const int32_t W = Image.width(), H = Image.height();
  const int32_t x = std::clamp(Pos.x(), 0, std::max(W, 0));
  const int32_t y = std::clamp(Pos.y(), 0, std::max(H, 0));
  MarkerPos = {x + Image.left() - Marker.width() / 2, y + Image.top() - Marker.height() / 2};
  const float w = W > 0 ? static_cast<float>(W) : 10000.0f;
  const float h = H > 0 ? static_cast<float>(H) : 10000.0f;
  U = static_cast<float>(x) / w;
  V = static_cast<float>(H - y) / h;
}
