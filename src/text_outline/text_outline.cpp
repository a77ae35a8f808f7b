#include "text_outline/text_outline.h"

#include <GL/glu.h>

#include <QPainterPath>
#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "common/model_text.h"
#include "primitives/vexmo_elements.h"

namespace {

// The size the outlines are made at: large enough that Qt's flattening of the curves gives
// smooth letters once scaled down to one unit.
constexpr int kOutlinePixelSize = 100;

struct TTessVertex {
  GLdouble Coords[3];
  int32_t Index = -1;
};

struct TTessState {
  TTextTriangles Out;
  // Stable addresses: the tessellator keeps pointers to both until the polygon ends.
  std::deque<TTessVertex> Vertices;
  int32_t Corner[3] = {0, 0, 0};
  int Filled = 0;
  bool Failed = false;

  int32_t IndexOf(TTessVertex* v) {
    if (v->Index < 0) {
      v->Index = static_cast<int32_t>(Out.Vertices.size());
      Out.Vertices.push_back({static_cast<float>(v->Coords[0]), static_cast<float>(v->Coords[1]),
                              static_cast<float>(v->Coords[2])});
    }
    return v->Index;
  }
};

void GLAPIENTRY OnBegin(GLenum, void* Data) {
  static_cast<TTessState*>(Data)->Filled = 0;
}

// With an edge-flag callback the tessellator hands out separate triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnVertex(void* Vertex, void* Data) {
  TTessState& S = *static_cast<TTessState*>(Data);
  S.Corner[S.Filled++] = S.IndexOf(static_cast<TTessVertex*>(Vertex));
  if (S.Filled < 3) return;
  S.Filled = 0;
  const TAffineVector& a = S.Out.Vertices[static_cast<size_t>(S.Corner[0])];
  const TAffineVector& b = S.Out.Vertices[static_cast<size_t>(S.Corner[1])];
  const TAffineVector& c = S.Out.Vertices[static_cast<size_t>(S.Corner[2])];
  const double Area =
      (double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(b[1]) - a[1]) * (double(c[0]) - a[0]);
  // The tessellator may close a contour with a sliver of three points in a row: no face.
  if (Area == 0) return;
  // Letters face the viewer looking down -Z, whichever way round their outline ran.
  if (Area < 0)
    S.Out.Indices.insert(S.Out.Indices.end(), {S.Corner[0], S.Corner[2], S.Corner[1]});
  else
    S.Out.Indices.insert(S.Out.Indices.end(), {S.Corner[0], S.Corner[1], S.Corner[2]});
}

void GLAPIENTRY OnCombine(GLdouble Coords[3], void* [4], GLfloat[4], void** Result, void* Data) {
  TTessState& S = *static_cast<TTessState*>(Data);
  TTessVertex& v = S.Vertices.emplace_back();
  v.Coords[0] = Coords[0];
  v.Coords[1] = Coords[1];
  v.Coords[2] = Coords[2];
  *Result = &v;
}

void GLAPIENTRY OnError(GLenum, void* Data) {
  static_cast<TTessState*>(Data)->Failed = true;
}

using TTessCallback = void(GLAPIENTRY*)();

struct TTessDeleter {
  void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

}  // namespace

TTextTriangles TextOutlineTriangles(const QString& Text, const QFont& Font, float Scale) {
  QFont Outline(Font);
  Outline.setPixelSize(kOutlinePixelSize);
  QPainterPath Path;
  Path.addText(0, 0, Outline, Text);
  const QList<QPolygonF> Polygons = Path.toSubpathPolygons();
  if (Polygons.isEmpty()) return {};

  // Centred both ways, y up, one em one unit (times Scale).
  const QPointF Centre = Path.boundingRect().center();
  const double k = static_cast<double>(Scale) / kOutlinePixelSize;

  const std::unique_ptr<GLUtesselator, TTessDeleter> Tess(gluNewTess());
  if (!Tess) return {};
  TTessState S;
  gluTessProperty(Tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessNormal(Tess.get(), 0, 0, 1);
  gluTessCallback(Tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<TTessCallback>(&OnBegin));
  gluTessCallback(Tess.get(), GLU_TESS_EDGE_FLAG_DATA,
                  reinterpret_cast<TTessCallback>(&OnEdgeFlag));
  gluTessCallback(Tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<TTessCallback>(&OnVertex));
  gluTessCallback(Tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<TTessCallback>(&OnCombine));
  gluTessCallback(Tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<TTessCallback>(&OnError));

  // Contours whose horizontal extents overlap are filled together (a letter and its holes, or
  // letters that touch); the others one group at a time, which keeps the tessellator's sweep
  // short and a long line linear.
  std::vector<std::pair<QRectF, qsizetype>> Order;
  for (qsizetype i = 0; i < Polygons.size(); ++i) Order.push_back({Polygons[i].boundingRect(), i});
  std::sort(Order.begin(), Order.end(),
            [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
  for (size_t First = 0; First < Order.size();) {
    size_t Last = First + 1;
    for (double Right = Order[First].first.right();
         Last < Order.size() && Order[Last].first.left() <= Right; ++Last)
      Right = std::max(Right, Order[Last].first.right());
    gluTessBeginPolygon(Tess.get(), &S);
    for (size_t j = First; j < Last; ++j) {
      const QPolygonF& Polygon = Polygons[Order[j].second];
      // A closed subpath repeats its first point at the end; the tessellator closes contours
      // itself.
      qsizetype n = Polygon.size();
      if (n > 1 && Polygon.first() == Polygon.last()) --n;
      if (n < 3) continue;
      gluTessBeginContour(Tess.get());
      for (qsizetype i = 0; i < n; ++i) {
        TTessVertex& v = S.Vertices.emplace_back();
        v.Coords[0] = (Polygon[i].x() - Centre.x()) * k;
        v.Coords[1] = (Centre.y() - Polygon[i].y()) * k;
        v.Coords[2] = 0;
        gluTessVertex(Tess.get(), v.Coords, &v);
      }
      gluTessEndContour(Tess.get());
    }
    gluTessEndPolygon(Tess.get());
    First = Last;
  }
  if (S.Failed) return {};
  return std::move(S.Out);
}

bool BuildSpaceText(TVexmoElements& Elements, const std::string& Text, int32_t Smooth,
                    const QFont& Font) {
  const int32_t s = SpaceTextSmooth(Smooth);
  return Elements.BuildSpaceTextMesh(
      TextOutlineTriangles(FromModel(Text), Font, 1.0f / static_cast<float>(s)), s);
}
