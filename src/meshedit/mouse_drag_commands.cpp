// The controller's mouse drags: Ctrl + left moves, Ctrl + right rotates and Ctrl + middle scales
// the selected points of the current mesh, every point of the (visible) meshes, or the marked
// vertices of a morph frame, one mouse-move event at a time.

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/transform_targets.h"
#include "model/mesh_helpers.h"
#include "model/undo_history.h"

namespace {

enum class TDragKind { Move, Rotate, Scale };

// The guards of the three drags and the positions they act on; false when the event must do
// nothing (after a beep when the points display is out of step with the mesh).
bool CollectTargets(TMsEdit& E, TDragKind Kind, TTransformTargets& T) {
  T = TransformTargetsFor(E);
  const bool NeedMesh = Kind == TDragKind::Rotate || (Kind == TDragKind::Move && !T.Morph) ||
                        (Kind == TDragKind::Scale && !T.Morph && T.Scope == 0);
  if (NeedMesh && !E.Guard(true, true)) return false;
  if (!T.Morph && (Kind == TDragKind::Move || T.Scope == 0) && !PointsDisplayInStep(E)) {
    Beep();
    return false;
  }
  return CollectTransformTargets(E, Kind == TDragKind::Move, T);
}

// The drag's one undo point, just before its first change.
void DragUndoPoint(TMsEdit& E, bool& Done, const char* Caption) {
  if (Done) return;
  Done = true;
  E.Doc().Undo.AddUndoPoint(Caption);
}

TAffineVector DragPivot(const TMsEdit& E, const std::vector<TAffineVector>& Positions) {
  return TransformPivot(E, Positions, E.Doc().WorkPoint.RotateAround);
}

TAffineVector WorkPointOf(const TMsEdit& E) {
  return E.Doc().WorkPoint.Position;
}

// The refreshes after a drag event that changed something.
void DragRefresh(TMsEdit& E, const TTransformTargets& T, TDragKind Kind) {
  TDocument& D = E.Doc();
  if (T.Morph) {
    D.Mark(TChanges(TChange::UpdateMorphPoints) | TChange::RebuildCurrent);
    // Bone keys moved: the morph page shows them anew.
    if (Kind == TDragKind::Move) D.Mark(TChange::Morph);
    return;
  }
  TChanges C = TChanges(TChange::Points) | TChange::RepaintPointList | TChange::RedrawPoints |
               TChange::RebuildCurrent | TChange::RedrawTriangles;
  if (T.Scope == 1 || T.Scope == 2) C |= TChange::RebuildPassive;
  if (Kind == TDragKind::Rotate) C |= TChange::UpdateMorphPoints;
  D.Mark(C);
}

TAffineVector UnitAxis(int32_t Axis) {
  TAffineVector V{0, 0, 0};
  V[static_cast<size_t>(Axis)] = 1;
  return V;
}

// Texture points of a layer by their exact (U, V): the lookup of a texture point with
// tolerance 0, made once per recalculation instead of a walk over the layer per corner.
class TTxCoordLookup {
 public:
  explicit TTxCoordLookup(TMeshA& Mesh) : FMesh(Mesh) {}

  // The first texture point of the layer equal to (U, V), appended when there is none.
  int32_t FindOrAdd(int32_t Layer, float U, float V) {
    TTexturPoints& Points = FMesh.Textr1[static_cast<size_t>(Layer)];
    auto& Map = FMaps[static_cast<size_t>(Layer)];
    if (!FBuilt[static_cast<size_t>(Layer)]) {
      FBuilt[static_cast<size_t>(Layer)] = true;
      Map.reserve(Points.size());
      for (size_t I = 0; I < Points.size(); ++I)
        if (Comparable(Points[I].U, Points[I].V))
          Map.try_emplace(Key(Points[I].U, Points[I].V), static_cast<int32_t>(I));
    }
    const bool Findable = Comparable(U, V);
    if (Findable) {
      const auto Found = Map.find(Key(U, V));
      if (Found != Map.end()) return Found->second;
    }
    const int32_t Index = InsertTxCoord(FMesh, Layer, std::numeric_limits<int32_t>::max(), U, V);
    if (Findable && Index >= 0) Map.try_emplace(Key(U, V), Index);
    if (Index >= 0) ++Added;
    return Index;
  }

  int32_t Added = 0;

 private:
  // A NaN equals nothing; -0 equals 0.
  static bool Comparable(float U, float V) { return U == U && V == V; }
  static uint64_t Key(float U, float V) {
    return static_cast<uint64_t>(std::bit_cast<uint32_t>(U + 0.0f)) << 32 |
           std::bit_cast<uint32_t>(V + 0.0f);
  }

  TMeshA& FMesh;
  std::array<std::unordered_map<uint64_t, int32_t>, 2> FMaps;
  std::array<bool, 2> FBuilt{false, false};
};

// One triangle corner: face group, triangle, corner 0..2.
struct TCornerRef {
  int32_t Group;
  int32_t Triangle;
  int32_t Corner;
};

// The corner takes texture coordinates that keep the texture where it was on the surface when
// its point goes to NewPosition: its barycentric weights in the triangle as it stands now
// applied to the triangle's texture coordinates, in each layer that has them. A triangle
// without weights (degenerate) keeps its indices.
void RecalcCornerTxCoords(TMeshA& Mesh, const TCornerRef& R, const TAffineVector& NewPosition,
                          TTxCoordLookup& Lookup) {
  TTrigA& T = Mesh.FaceG[static_cast<size_t>(R.Group)].FgTrig[static_cast<size_t>(R.Triangle)];
  if (!ValidPoint(Mesh, T.P0) || !ValidPoint(Mesh, T.P1) || !ValidPoint(Mesh, T.P2)) return;
  TAffineVector W;
  BarycentricCoordsSafe(Mesh.Points[static_cast<size_t>(T.P0)].Position(),
                        Mesh.Points[static_cast<size_t>(T.P1)].Position(),
                        Mesh.Points[static_cast<size_t>(T.P2)].Position(), NewPosition, W);
  if (IsNanSingle(W[0]) || IsNanSingle(W[1]) || IsNanSingle(W[2])) return;
  for (int32_t L = 0; L < TextureLayersUsed; ++L) {
    const TTexturPoints& Layer = Mesh.Textr1[static_cast<size_t>(L)];
    const int32_t N = static_cast<int32_t>(Layer.size());
    // The record is packed: its indices are read by value.
    const std::array<int32_t, 3> Ti{T.TexInd[L][0], T.TexInd[L][1], T.TexInd[L][2]};
    if (N == 0 || Ti[0] < 0 || Ti[0] >= N || Ti[1] < 0 || Ti[1] >= N || Ti[2] < 0 || Ti[2] >= N)
      continue;
    float U = 0, V = 0;
    for (size_t K = 0; K < 3; ++K) {
      const TTexturPoint& P = Layer[static_cast<size_t>(Ti[K])];
      U += W[K] * P.U;
      V += W[K] * P.V;
    }
    const int32_t Found = Lookup.FindOrAdd(L, U, V);
    if (Found >= 0) T.TexInd[L][R.Corner] = Found;
  }
}

// The corners of each of the given points, in face-group, triangle and corner order.
std::vector<std::vector<TCornerRef>> CornersOfPoints(const TMeshA& Mesh,
                                                     const std::vector<int32_t>& Points) {
  std::vector<int32_t> Slot(Mesh.Points.size(), -1);
  for (size_t K = 0; K < Points.size(); ++K)
    Slot[static_cast<size_t>(Points[K])] = static_cast<int32_t>(K);
  std::vector<std::vector<TCornerRef>> Corners(Points.size());
  for (size_t G = 0; G < Mesh.FaceG.size(); ++G) {
    const auto& Trigs = Mesh.FaceG[G].FgTrig;
    for (size_t I = 0; I < Trigs.size(); ++I)
      for (int C = 0; C < 3; ++C) {
        const int32_t P = Trigs[I].Corner(C);
        if (P >= 0 && static_cast<size_t>(P) < Slot.size() && Slot[static_cast<size_t>(P)] >= 0)
          Corners[static_cast<size_t>(Slot[static_cast<size_t>(P)])].push_back(
              {static_cast<int32_t>(G), static_cast<int32_t>(I), C});
      }
  }
  return Corners;
}

}  // namespace

void TMsEdit::MouseDragBegin(int32_t MouseDownY) {
  MouseDrag.MouseDownY = MouseDownY;
  MouseDrag.GridStarted = false;
  MouseDrag.GridRemainder = {0, 0, 0};
  MouseDrag.MoveRotateUndoDone = false;
  MouseDrag.ScaleUndoDone = false;
  // A copy left by a drag whose mouse-up never came must not be restored by a later one.
  DiscardMeshBeforeMove();
}

void TMsEdit::MouseDragEnd(bool RecalcTx) {
  RecalcMovedPointsTxCoords(RecalcTx);
  MouseDrag.MoveRotateUndoDone = false;
  MouseDrag.ScaleUndoDone = false;
  DiscardMeshBeforeMove();
}

void TMsEdit::StoreMeshBeforeMove(bool RecalcTx) {
  if (MouseDrag.BeforeMoveMesh >= 0 || !RecalcTx || !ValidMesh(FModel.MeshCur)) return;
  // Only the positions are read back; the rest of the mesh does not change during a drag.
  const std::vector<TPointA>& Points = CurMesh().Points;
  MouseDrag.BeforeMove.resize(Points.size());
  for (size_t I = 0; I < Points.size(); ++I) MouseDrag.BeforeMove[I] = Points[I].Position();
  MouseDrag.BeforeMoveMesh = FModel.MeshCur;
}

void TMsEdit::DiscardMeshBeforeMove() {
  MouseDrag.BeforeMove = {};
  MouseDrag.BeforeMoveMesh = -1;
}

int32_t TMsEdit::RecalcPointTxCoords(int32_t Index, const TAffineVector& NewPosition) {
  if (!Guard(true, true) || !ValidPoint(CurMesh(), Index)) return 0;
  TMeshA& Mesh = CurMesh();
  TTxCoordLookup Lookup(Mesh);
  for (const TCornerRef& R : CornersOfPoints(Mesh, {Index})[0])
    RecalcCornerTxCoords(Mesh, R, NewPosition, Lookup);
  if (Lookup.Added > 0) {
    UpdateTextureCoord();
    Mark(TChange::RepaintTexCoordList);
    Mark(TChange::RedrawTexPoints);
  }
  return Lookup.Added;
}

void TMsEdit::RecalcMovedPointsTxCoords(bool RecalcTx) {
  if (MouseDrag.BeforeMoveMesh < 0 || !RecalcTx || !Guard(true, false) ||
      FModel.MeshCur != MouseDrag.BeforeMoveMesh ||
      MouseDrag.BeforeMove.size() != CurMesh().Points.size()) {
    DiscardMeshBeforeMove();
    return;
  }
  TMeshA& Mesh = CurMesh();
  const std::vector<TAffineVector>& Before = MouseDrag.BeforeMove;
  // Every moved point goes back to where the drag found it; then, one by one, its corners are
  // mapped into the triangles as they stand and the point takes its new place. Texture points
  // are looked up or added once per corner here, not on every mouse event of the drag.
  std::vector<int32_t> Moved;
  std::vector<TAffineVector> Targets;
  for (size_t I = 0; I < Mesh.Points.size(); ++I) {
    TPointA& P = Mesh.Points[I];
    const TAffineVector Old = Before[I];
    if (!P.IsSelected() || P.Position() == Old) continue;
    Moved.push_back(static_cast<int32_t>(I));
    Targets.push_back(P.Position());
    P.SetPosition(Old);
  }
  DiscardMeshBeforeMove();
  if (Moved.empty()) return;
  TTxCoordLookup Lookup(Mesh);
  const std::vector<std::vector<TCornerRef>> Corners = CornersOfPoints(Mesh, Moved);
  for (size_t K = 0; K < Moved.size(); ++K) {
    for (const TCornerRef& R : Corners[K]) RecalcCornerTxCoords(Mesh, R, Targets[K], Lookup);
    Mesh.Points[static_cast<size_t>(Moved[K])].SetPosition(Targets[K]);
  }
  Mark(TChange::RepaintPointList);
  RequestRebuild(true, false);
  Mark(TChange::RedrawTriangles);
  if (Lookup.Added > 0) {
    UpdateTextureCoord();
    Mark(TChange::RepaintTexCoordList);
    Mark(TChange::RedrawTexPoints);
  }
}

void TMsEdit::MovePointsByMouse(const TDragView& View, QPoint Start, QPoint End,
                                const TMouseDragOptions& O) {
  if (!View.HasViewer) return;
  TTransformTargets T;
  if (!CollectTargets(*this, TDragKind::Move, T)) return;
  if (T.Items.empty()) {
    Status(2, "Error! Nothing to move");
    Beep();
    return;
  }
  const TAffineVector Motion = DragScreenMotion(View, Start, End);
  const TBendWeights Bend = MakeBendWeights(O.Bend, O.BendPower, WorkPointOf(*this),
                                            WithoutLocked(Motion, O), T.Positions());
  if (!T.Morph && T.Scope == 0) StoreMeshBeforeMove(O.RecalcTx);

  TAffineVector Step = Motion;
  bool GridTaken = false;
  bool Changed = false;
  for (const TTransformItem& Item : T.Items) {
    TAffineVector P = Item.P;
    if (Bend.Active) {
      const TAffineVector D = VectorScale(Motion, Bend.Weight(P));
      P = O.UseAxisFrame ? VectorAdd(P, D) : AddUnlocked(P, D, O);
    } else {
      if (O.KeepGrid && !GridTaken) {
        if (!MouseDrag.GridStarted) {
          MouseDrag.GridStarted = true;
          MouseDrag.GridRemainder = {0, 0, 0};
        }
        Step = TakeGridSteps(MouseDrag.GridRemainder, Motion, 0.1f * View.GridStep);
        GridTaken = true;
      }
      P = O.UseAxisFrame ? VectorAdd(P, Step) : AddUnlocked(P, Step, O);
    }
    if (O.UseAxisFrame) P = ApplyFrameLocks(Item.P, P, O.AxisFrame, O);
    if (P == Item.P) continue;
    DragUndoPoint(*this, MouseDrag.MoveRotateUndoDone, "Move points by mouse");
    StoreTransformTarget(*this, T, Item, P);
    Changed = true;
  }
  if (Changed) DragRefresh(*this, T, TDragKind::Move);
}

void TMsEdit::RotateByMouse(const TDragView& View, QPoint Start, QPoint End,
                            const TMouseDragOptions& O) {
  if (!View.HasViewer || !View.HasCamera || Start.x() == End.x()) return;
  TTransformTargets T;
  if (!CollectTargets(*this, TDragKind::Rotate, T)) return;
  if (T.Items.empty()) {
    Beep();
    return;
  }
  const std::vector<TAffineVector> Positions = T.Positions();
  const TAffineVector Pivot = DragPivot(*this, Positions);
  const float Angle =
      MouseRotateAngle(View, Start, End, RotateSpeedFactor(MouseDrag.MouseDownY, View.Height));

  // About a world axis (0..2), or about the vector U.
  int32_t Axis = -1;
  TAffineVector U{0, 0, 0};
  const int32_t Chosen = O.RotX ? 0 : O.RotY ? 1 : O.RotZ ? 2 : -1;
  if (View.AxisView()) {
    Axis = View.Viewport - 1;
  } else if (Chosen >= 0 && !O.UseAxisFrame) {
    Axis = Chosen;
  } else if (Chosen >= 0) {
    U = VectorNormalize(AffineVectorMake(O.AxisFrame[static_cast<size_t>(Chosen)]));
  } else {
    U = VectorNormalize(VectorSubtract(View.CameraPosition, View.TargetPosition));
  }
  const TAffineVector BendDirection =
      Axis >= 0 ? UnitAxis(Axis) : DragScreenMotion(View, Start, End);
  const TBendWeights Bend =
      MakeBendWeights(O.Bend, O.BendPower, WorkPointOf(*this), BendDirection, Positions);
  if (!T.Morph && T.Scope == 0) StoreMeshBeforeMove(O.RecalcTx);

  // No angle, or no axis to turn about (the camera on its target): nothing turns.
  if (Angle == 0 || !std::isfinite(Angle) || (Axis < 0 && VectorIsNull(U))) {
    Beep();
    return;
  }
  bool Changed = false;
  for (const TTransformItem& Item : T.Items) {
    const float A = Angle * Bend.Weight(Item.P);
    const TAffineVector V = VectorSubtract(Item.P, Pivot);
    const TAffineVector R = Axis >= 0 ? RotateAboutAxis(V, Axis, A) : RotateAboutVector(V, U, A);
    const TAffineVector P = VectorAdd(Pivot, R);
    if (P == Item.P) continue;
    DragUndoPoint(*this, MouseDrag.MoveRotateUndoDone,
                  T.Scope == 1 ? "Rotate selected meshes by mouse" : "Rotate points by mouse");
    StoreTransformTarget(*this, T, Item, P);
    Changed = true;
  }
  if (Changed)
    DragRefresh(*this, T, TDragKind::Rotate);
  else
    Beep();
}

void TMsEdit::ScaleByMouse(const TDragView& View, QPoint Start, QPoint End,
                           const TMouseDragOptions& O) {
  if (!View.HasViewer) return;
  const bool AxisView = View.AxisView();
  if (AxisView ? Start == End : Start.x() == End.x()) return;
  // The axis an axis view looks along cannot be scaled there.
  const int32_t ViewAxis = AxisView ? View.Viewport - 1 : -1;
  bool AnyFree = false;
  for (int32_t C = 0; C < 3; ++C)
    if (C != ViewAxis && !O.Locked(C)) AnyFree = true;
  if (!AnyFree) {
    Beep();
    return;
  }
  TTransformTargets T;
  if (!CollectTargets(*this, TDragKind::Scale, T) || T.Items.empty()) return;
  const std::vector<TAffineVector> Positions = T.Positions();
  const TAffineVector Pivot = DragPivot(*this, Positions);
  const float Factor = ScaleSpeedFactor(ScaleSpeedLevel(MouseDrag.MouseDownY, View.Height));

  TAffineVector BendDirection;
  if (AxisView) {
    BendDirection = UnitAxis(ViewAxis);
  } else {
    const int32_t Locks = (O.LockX ? 1 : 0) + (O.LockY ? 1 : 0) + (O.LockZ ? 1 : 0);
    BendDirection = Locks == 1 ? UnitAxis(O.LockX   ? 0
                                          : O.LockY ? 1
                                                    : 2)
                               : WithoutLocked(DragScreenMotion(View, Start, End), O);
  }
  const TBendWeights Bend =
      MakeBendWeights(O.Bend, O.BendPower, WorkPointOf(*this), BendDirection, Positions);
  if (!T.Morph && T.Scope == 0) StoreMeshBeforeMove(O.RecalcTx);

  const double Dx = static_cast<double>(End.x() - Start.x());
  const double Dy = static_cast<double>(Start.y() - End.y());
  const auto Scaled = [&Pivot](TAffineVector& P, size_t C, double S) {
    P[C] = static_cast<float>(Pivot[C] + (P[C] - Pivot[C]) * S);
  };
  bool Changed = false;
  for (const TTransformItem& Item : T.Items) {
    const double W = Bend.Weight(Item.P);
    TAffineVector P = Item.P;
    if (AxisView) {
      const double H = std::pow(static_cast<double>(Factor), Dx * W);
      const double V = std::pow(static_cast<double>(Factor), Dy * W);
      // Horizontal and vertical screen axes of the three views.
      static constexpr int32_t Across[3][2] = {{1, 2}, {0, 2}, {1, 0}};
      const int32_t Hc = Across[ViewAxis][0], Vc = Across[ViewAxis][1];
      if (!O.Locked(Hc)) Scaled(P, static_cast<size_t>(Hc), H);
      if (!O.Locked(Vc)) Scaled(P, static_cast<size_t>(Vc), V);
    } else {
      const double S = std::pow(static_cast<double>(Factor), Dx * W);
      if (O.UseAxisFrame) {
        for (size_t C = 0; C < 3; ++C) Scaled(P, C, S);
        P = ApplyFrameLocks(Item.P, P, O.AxisFrame, O);
      } else {
        for (int32_t C = 0; C < 3; ++C)
          if (!O.Locked(C)) Scaled(P, static_cast<size_t>(C), S);
      }
    }
    if (P == Item.P) continue;
    DragUndoPoint(*this, MouseDrag.ScaleUndoDone,
                  T.Scope == 1 ? "Scale selected meshes by mouse" : "Scale points by mouse");
    StoreTransformTarget(*this, T, Item, P);
    Changed = true;
  }
  if (Changed) DragRefresh(*this, T, TDragKind::Scale);
}
