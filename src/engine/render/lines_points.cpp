#include "engine/render/lines_points.h"

#include <algorithm>
#include <cmath>

#include "engine/cubic_spline.h"
#include "engine/render/gl_headers.h"
#include "engine/render/render_context.h"

void TGLLineBase::BeginLines(TGLRenderContextInfo& Rci) const {
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glLineWidth((LineWidth > 0 ? LineWidth : 1) * Rci.PixelScale);
  if (LinePattern != 0xFFFF) {
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(LineFactor < 1 ? 1 : (LineFactor > 256 ? 256 : LineFactor), LinePattern);
  } else {
    glDisable(GL_LINE_STIPPLE);
  }
  if (AntiAliased && !Rci.PickMode) {
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (!Rci.IgnoreMaterials) glColor4fv(LineColor.data());
}

void TGLLineBase::EndLines() const {
  glPopAttrib();
}

namespace {

// Points of a cubic spline through the nodes, Division pieces per interval.
void SplinePoints(const std::vector<TGLLinesNode>& Nodes, int32_t Division,
                  std::vector<TGLLinesNode>& Out) {
  const auto N = static_cast<int32_t>(Nodes.size());
  std::vector<float> X(Nodes.size()), Y(Nodes.size()), Z(Nodes.size());
  for (size_t I = 0; I < Nodes.size(); ++I) {
    X[I] = Nodes[I].Position[0];
    Y[I] = Nodes[I].Position[1];
    Z[I] = Nodes[I].Position[2];
  }
  const TCubicSpline S(X, Y, Z);
  const int32_t D = Division < 1 ? 1 : (Division > 1000 ? 1000 : Division);
  Out.clear();
  for (int32_t K = 0; K <= (N - 1) * D; ++K) {
    const float T = static_cast<float>(K) / static_cast<float>(D);
    const int32_t Node = K / D;
    const TVector& C0 = Nodes[static_cast<size_t>(Node)].Color;
    const TVector& C1 = Nodes[static_cast<size_t>(std::min(Node + 1, N - 1))].Color;
    const float F = T - static_cast<float>(Node);
    TVector C;
    for (size_t I = 0; I < 4; ++I) C[I] = C0[I] + (C1[I] - C0[I]) * F;
    Out.push_back({S.SplineAffineVector(T), C});
  }
}

void DrawNodeMarkers(const std::vector<TGLLinesNode>& Nodes, TLineNodesAspect Aspect, float Size,
                     bool Colors) {
  if (Aspect == lnaInvisible || Nodes.empty()) return;
  const float H = Size * 0.5f;
  glBegin(GL_LINES);
  for (const TGLLinesNode& N : Nodes) {
    const TAffineVector& P = N.Position;
    if (Aspect == lnaAxes) {
      static constexpr float AxisColor[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      for (size_t A = 0; A < 3; ++A) {
        if (Colors) glColor3fv(AxisColor[A]);
        TAffineVector E = P;
        E[A] += H;
        glVertex3fv(P.data());
        glVertex3fv(E.data());
      }
    } else {
      // A small box round the node.
      if (Colors) glColor4fv(N.Color.data());
      for (int Edge = 0; Edge < 12; ++Edge) {
        const int Axis = Edge / 4;
        const float S1 = (Edge & 1) ? H : -H, S2 = (Edge & 2) ? H : -H;
        TAffineVector A = P, B = P;
        const int O1 = (Axis + 1) % 3, O2 = (Axis + 2) % 3;
        A[static_cast<size_t>(Axis)] -= H;
        B[static_cast<size_t>(Axis)] += H;
        A[static_cast<size_t>(O1)] += S1;
        B[static_cast<size_t>(O1)] += S1;
        A[static_cast<size_t>(O2)] += S2;
        B[static_cast<size_t>(O2)] += S2;
        glVertex3fv(A.data());
        glVertex3fv(B.data());
      }
    }
  }
  glEnd();
}

}  // namespace

void TGLLines::BuildList(TGLRenderContextInfo& Rci) {
  if (Nodes.empty()) return;
  BeginLines(Rci);
  const bool NodeColors = (Options & loUseNodeColorForLines) != 0 && !Rci.IgnoreMaterials;
  const bool Spline = SplineMode == lsmCubicSpline && Nodes.size() >= 2;
  const std::vector<TGLLinesNode>* Draw = &Nodes;
  std::vector<TGLLinesNode> SplineNodes;
  if (Spline) {
    SplinePoints(Nodes, Division, SplineNodes);
    Draw = &SplineNodes;
  }
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(TGLLinesNode), Draw->front().Position.data());
  if (NodeColors) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, sizeof(TGLLinesNode), Draw->front().Color.data());
  }
  GLenum Mode = GL_LINE_STRIP;
  if (SplineMode == lsmSegments) Mode = GL_LINES;
  if (SplineMode == lsmLoop) Mode = GL_LINE_LOOP;
  GLsizei Count = static_cast<GLsizei>(Draw->size());
  if (Mode == GL_LINES) Count &= ~1;
  if (Count >= 2) glDrawArrays(Mode, 0, Count);
  glPopClientAttrib();
  DrawNodeMarkers(Nodes, NodesAspect, NodeSize, !Rci.IgnoreMaterials);
  EndLines();
}

TGLIndexedLines::~TGLIndexedLines() {
  for (const auto& [Group, G] : FGpu) {
    std::vector<uint32_t> Names;
    for (uint32_t Name : {G.Vertices.Buffer, G.Elements.Buffer})
      if (Name != 0) Names.push_back(Name);
    if (!Names.empty()) GLResources::DeleteBuffers(Group, Names);
  }
}

void TGLIndexedLines::StructureChanged() {
  ++FStructure;
  ++FPositionsStamp;
  ++FIndicesStamp;
  TGLBaseSceneObject::StructureChanged();
}

void TGLIndexedLines::PositionsChanged() {
  ++FPositionsStamp;
  TGLBaseSceneObject::StructureChanged();
}

void TGLIndexedLines::IndicesChanged() {
  ++FIndicesStamp;
  TGLBaseSceneObject::StructureChanged();
}

void TGLIndexedLines::Clear() {
  Positions.clear();
  Indices.clear();
  StructureChanged();
}

namespace {

// Writes NewCount items from Data into the buffer bound to Target: in place while the count
// stays, else (or with Anew) into storage of the new size.
void WriteHalf(GLenum Target, size_t& Count, size_t NewCount, size_t ItemBytes, const void* Data,
               bool Anew) {
  const auto Bytes = static_cast<GLsizeiptr>(NewCount * ItemBytes);
  if (Anew || Count != NewCount) {
    glBufferData(Target, Bytes, Data, GL_DYNAMIC_DRAW);
    Count = NewCount;
  } else if (Bytes > 0) {
    glBufferSubData(Target, 0, Bytes, Data);
  }
}

}  // namespace

const TGLIndexedLines::TGpuLines* TGLIndexedLines::Prepare() {
  const uint64_t Group = GLResources::CurrentGroup();
  if (Group == 0) return nullptr;
  for (auto It = FGpu.begin(); It != FGpu.end();)
    It = GLResources::GroupAlive(It->first) ? std::next(It) : FGpu.erase(It);
  TGpuLines& G = FGpu[Group];
  const bool Anew = G.Structure != FStructure;
  G.Structure = FStructure;
  if (G.Vertices.Buffer == 0) glGenBuffers(1, &G.Vertices.Buffer);
  if (G.Elements.Buffer == 0) glGenBuffers(1, &G.Elements.Buffer);
  glBindBuffer(GL_ARRAY_BUFFER, G.Vertices.Buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, G.Elements.Buffer);
  if (Anew || G.Vertices.Stamp != FPositionsStamp) {
    WriteHalf(GL_ARRAY_BUFFER, G.Vertices.Count, Positions.size(), sizeof(TAffineVector),
              Positions.data(), Anew);
    G.Vertices.Stamp = FPositionsStamp;
    ++FPositionWrites;
  }
  if (Anew || G.Elements.Stamp != FIndicesStamp) {
    WriteHalf(GL_ELEMENT_ARRAY_BUFFER, G.Elements.Count, Indices.size(), sizeof(uint32_t),
              Indices.data(), Anew);
    G.MaxIndex = Indices.empty() ? 0 : *std::max_element(Indices.begin(), Indices.end());
    G.Elements.Stamp = FIndicesStamp;
    ++FIndexWrites;
  }
  return &G;
}

void TGLIndexedLines::BuildList(TGLRenderContextInfo& Rci) {
  const TGpuLines* G = Prepare();
  const bool Drawable = G != nullptr && G->Elements.Count >= 2 &&
                        static_cast<size_t>(G->MaxIndex) < G->Vertices.Count;
  if (Drawable) {
    BeginLines(Rci);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glDrawElements(GL_LINES, static_cast<GLsizei>(G->Elements.Count & ~size_t{1}), GL_UNSIGNED_INT,
                   nullptr);
    glPopClientAttrib();
    EndLines();
  }
  if (G != nullptr) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
}

TGLPoints::~TGLPoints() {
  for (const auto& [Group, G] : FGpu)
    if (G.Buffer != 0) GLResources::DeleteBuffers(Group, {G.Buffer});
}

void TGLPoints::DrawFrom(const TAffineVectorList* OwnerPositions, const TVectorList* OwnerColors) {
  FPositions = OwnerPositions;
  FColors = OwnerColors;
  StructureChanged();
}

void TGLPoints::StructureChanged() {
  ++FStructure;
  TGLBaseSceneObject::StructureChanged();
}

void TGLPoints::PositionsChanged() {
  ++FPositionsStamp;
  TGLBaseSceneObject::StructureChanged();
}

void TGLPoints::ColorsChanged() {
  ++FColorsStamp;
  TGLBaseSceneObject::StructureChanged();
}

const TGLPoints::TGpuPoints* TGLPoints::Prepare() {
  const uint64_t Group = GLResources::CurrentGroup();
  if (Group == 0) return nullptr;
  for (auto It = FGpu.begin(); It != FGpu.end();)
    It = GLResources::GroupAlive(It->first) ? std::next(It) : FGpu.erase(It);
  TGpuPoints& G = FGpu[Group];
  const TAffineVectorList& Points = DrawnPositions();
  const TVectorList& PointColors = DrawnColors();
  const int32_t Count = Points.Count();
  const bool PerPoint = PointColors.Count() >= Count;
  const auto PositionBytes = static_cast<GLsizeiptr>(Count) * 3 * sizeof(float);
  const auto ColorBytes = PerPoint ? static_cast<GLsizeiptr>(Count) * 4 * sizeof(float) : 0;
  if (G.Buffer == 0 || G.Structure != FStructure || G.Count != Count ||
      G.PerPointColors != PerPoint) {
    if (G.Buffer == 0) glGenBuffers(1, &G.Buffer);
    glBindBuffer(GL_ARRAY_BUFFER, G.Buffer);
    glBufferData(GL_ARRAY_BUFFER, PositionBytes + ColorBytes, nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, PositionBytes, Points.List());
    if (PerPoint) glBufferSubData(GL_ARRAY_BUFFER, PositionBytes, ColorBytes, PointColors.List());
    G.Count = Count;
    G.PerPointColors = PerPoint;
    G.Structure = FStructure;
    G.PositionsStamp = FPositionsStamp;
    G.ColorsStamp = FColorsStamp;
    ++FUploadCount;
    return &G;
  }
  glBindBuffer(GL_ARRAY_BUFFER, G.Buffer);
  if (G.PositionsStamp != FPositionsStamp) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, PositionBytes, Points.List());
    G.PositionsStamp = FPositionsStamp;
    ++FRefillCount;
  }
  if (G.ColorsStamp != FColorsStamp) {
    if (PerPoint) glBufferSubData(GL_ARRAY_BUFFER, PositionBytes, ColorBytes, PointColors.List());
    G.ColorsStamp = FColorsStamp;
    ++FRefillCount;
  }
  return &G;
}

void TGLPoints::BuildList(TGLRenderContextInfo& Rci) {
  if (DrawnPositions().Empty()) return;
  const TGpuPoints* G = Prepare();
  if (G == nullptr) return;
  glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
               GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glPointSize((Size > 0 ? Size : 1) * Rci.PixelScale);
  const bool Smooth = Style == psRound || Style == psSmooth || Style == psSmoothAdditive;
  if (Smooth && !Rci.PickMode) {
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, Style == psSmoothAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  } else if (Style == psSquareAdditive && !Rci.PickMode) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  }
  if (NoZWrite) glDepthMask(GL_FALSE);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  if (!Rci.IgnoreMaterials) {
    if (G->PerPointColors) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FLOAT, 0,
                     reinterpret_cast<const void*>(static_cast<intptr_t>(G->Count) * 3 *
                                                   static_cast<intptr_t>(sizeof(float))));
    } else if (!DrawnColors().Empty()) {
      glColor4fv(DrawnColors()[0].data());
    } else {
      glColor4f(1, 1, 1, 1);
    }
  }
  glDrawArrays(GL_POINTS, 0, G->Count);
  glPopClientAttrib();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glPopAttrib();
}

TGLXYZGrid::TGLXYZGrid() {
  LineWidth = 1;
  XSamplingScale = {-1, 1, 0.1f, 0};
  YSamplingScale = {-1, 1, 0.1f, 0};
  ZSamplingScale = {-1, 1, 0.1f, 0};
}

namespace {

// The sample values of one axis; the origin alone when the axis is not sampled.
bool Samples(const TGLSamplingScale& S, bool Enabled, std::vector<float>& Out, int64_t Limit) {
  Out.clear();
  if (!Enabled || !(S.Step > 0) || !std::isfinite(S.Step) || !std::isfinite(S.Min) ||
      !std::isfinite(S.Max)) {
    Out.push_back(S.Origin);
    return true;
  }
  const double Eps = S.Step * 1e-4;
  const double First = std::ceil((S.Min - S.Origin - Eps) / S.Step);
  const double Last = std::floor((S.Max - S.Origin + Eps) / S.Step);
  if (!(Last - First < static_cast<double>(Limit))) return false;
  for (double K = First; K <= Last; K += 1) {
    Out.push_back(static_cast<float>(S.Origin + K * S.Step));
  }
  return true;
}

}  // namespace

int32_t GridStepMultiple(float StepPixels, float MinPixels) {
  if (!(StepPixels > 0) || !(MinPixels > 0) || !std::isfinite(StepPixels)) return 1;
  int32_t Multiple = 1;
  // Bounded: a step of a millionth of a pixel still ends after some twenty doublings.
  while (StepPixels * static_cast<float>(Multiple) < MinPixels && Multiple < (1 << 30))
    Multiple *= 2;
  return Multiple;
}

std::vector<TAffineVector> TGLXYZGrid::GridSegments() const {
  return SegmentsOf({XSamplingScale, YSamplingScale, ZSamplingScale}, Parts);
}

std::vector<TAffineVector> TGLXYZGrid::SegmentsOf(const std::array<TGLSamplingScale, 3>& Scales,
                                                  uint8_t Parts) {
  std::vector<TAffineVector> Out;
  std::vector<float> V[3];
  const TGLSamplingScale* S[3] = {&Scales[0], &Scales[1], &Scales[2]};
  const uint8_t Bits[3] = {gpX, gpY, gpZ};
  for (size_t A = 0; A < 3; ++A) {
    if (!Samples(*S[A], (Parts & Bits[A]) != 0, V[A], MaxGridLines)) return {};
  }
  int64_t Total = 0;
  for (size_t A = 0; A < 3; ++A) {
    if ((Parts & Bits[A]) == 0) continue;
    Total +=
        static_cast<int64_t>(V[(A + 1) % 3].size()) * static_cast<int64_t>(V[(A + 2) % 3].size());
  }
  if (Total > MaxGridLines) return {};
  Out.reserve(static_cast<size_t>(Total) * 2);
  for (size_t A = 0; A < 3; ++A) {
    if ((Parts & Bits[A]) == 0) continue;
    const size_t B = (A + 1) % 3, C = (A + 2) % 3;
    for (float Vb : V[B]) {
      for (float Vc : V[C]) {
        TAffineVector P0, P1;
        P0[A] = S[A]->Min;
        P1[A] = S[A]->Max;
        P0[B] = P1[B] = Vb;
        P0[C] = P1[C] = Vc;
        Out.push_back(P0);
        Out.push_back(P1);
      }
    }
  }
  return Out;
}

namespace {

// Where an object-space point lands in the viewport, in pixels; false behind the eye.
bool ToPixels(const float* ModelView, const float* Projection, const TAffineVector& P, float Width,
              float Height, float& X, float& Y) {
  float Eye[4], Clip[4];
  for (int R = 0; R < 4; ++R)
    Eye[R] =
        ModelView[R] * P[0] + ModelView[4 + R] * P[1] + ModelView[8 + R] * P[2] + ModelView[12 + R];
  for (int R = 0; R < 4; ++R)
    Clip[R] = Projection[R] * Eye[0] + Projection[4 + R] * Eye[1] + Projection[8 + R] * Eye[2] +
              Projection[12 + R] * Eye[3];
  if (!(Clip[3] > 0)) return false;
  X = Clip[0] / Clip[3] * Width / 2;
  Y = Clip[1] / Clip[3] * Height / 2;
  return true;
}

}  // namespace

void TGLXYZGrid::BuildList(TGLRenderContextInfo& Rci) {
  std::array<TGLSamplingScale, 3> Scales{XSamplingScale, YSamplingScale, ZSamplingScale};
  if (MinLineSpacing > 0 && Rci.ViewportWidth > 0 && Rci.ViewportHeight > 0) {
    float ModelView[16], Projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, ModelView);
    glGetFloatv(GL_PROJECTION_MATRIX, Projection);
    const auto W = static_cast<float>(Rci.ViewportWidth);
    const auto H = static_cast<float>(Rci.ViewportHeight);
    for (size_t A = 0; A < 3; ++A) {
      TGLSamplingScale& S = Scales[A];
      if (!(S.Step > 0)) continue;
      TAffineVector P0{0, 0, 0};
      P0[A] = S.Origin;
      TAffineVector P1 = P0;
      P1[A] += S.Step;
      float X0, Y0, X1, Y1;
      if (!ToPixels(ModelView, Projection, P0, W, H, X0, Y0) ||
          !ToPixels(ModelView, Projection, P1, W, H, X1, Y1))
        continue;
      S.Step *= static_cast<float>(GridStepMultiple(std::hypot(X1 - X0, Y1 - Y0), MinLineSpacing));
    }
  }
  if (!FSegmentsMade || FSegmentParts != Parts || !(FSegmentScales == Scales)) {
    FSegments = SegmentsOf(Scales, Parts);
    FSegmentScales = Scales;
    FSegmentParts = Parts;
    FSegmentsMade = true;
  }
  const std::vector<TAffineVector>& Segments = FSegments;
  if (Segments.empty()) return;
  BeginLines(Rci);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, Segments.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(Segments.size()));
  glPopClientAttrib();
  EndLines();
}
