/*
 * Turns a pending step into new positions, either for 3D targets or for texture coordinates. A 3D
 * step first collects its targets with their old positions, then passes each through a function
 * that gives the new position, and stores those that differ. Texture steps are encoded as integer
 * offsets and handed to the editor host. All of them share one clock check at the start and record
 * the time at the end, so steps that follow too closely are dropped. The pending values belong to
 * the caller and are zeroed here once used, under conditions that differ by operation.
 */
#include "meshedit/step_transforms.h"

#include <cmath>
#include <exception>

#include "common/core_routines.h"
#include "common/geometry_3d.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "meshedit/transform_targets.h"
#include "model/undo_history.h"

namespace {

// The order is that of the rows in StepCaption's table, which is indexed by the enumerator's
// value.
enum class TStepKind { Move, Scale, Rotate };

// Scope picks the column: 0 points, 1 selected meshes, 2 the model. A larger scope falls back to
// column 0 to stay inside the table.
const char* StepCaption(TStepKind Kind, uint8_t Scope) {
  static const char* const Captions[3][3] = {
      {"Move all selected points", "Move selected meshes", "Move model"},
      {"Scale selected points", "Scale selected meshes", "Scale model"},
      {"Rotate all selected points", "Rotate selected meshes", "Rotate all meshes"}};
  return Captions[static_cast<int>(Kind)][Scope <= 2 ? Scope : 0];
}

// The work-axes frame: the lines' matrix without translation and scale, and its inverse.
struct TAxesFrame {
  // M turns a vector from the work axes into world axes and Mi does the reverse. Both start as
  // identity, so a default frame changes nothing.
  TMatrix M = IdentityHmgMatrix;
  TMatrix Mi = IdentityHmgMatrix;
};

// The work point's axes as its lines show them.
TAxesFrame AxesFrame(const TMatrix& Lines) {
  TAxesFrame F;
  F.M = Lines;
  NormalizeMatrix(F.M);
  F.Mi = F.M;
  // Degenerate axes (two parallel rows) give no frame: the world axes stand in.
  if (!InvertMatrix(F.Mi)) F.M = IdentityHmgMatrix;
  return F;
}

// Limit is compared with the squared length, so 0.000081 stands for a length of 0.009.
bool SquaredAbove(const TAffineVector& V, float Limit) {
  return VectorNorm(V) > Limit;
}

void ZeroPending(TAffineVector& Pending) {
  Pending = {0, 0, 0};
}

}  // namespace

// The limits lie just under 10, 1 and 0.1, so a step that float rounding left slightly short still
// gets its own factor. A step of -1 gives 1 / 1.0905077, about 0.917, which undoes a step of 1.
float TStepTransforms::ScaleStepFactor(float Step) {
  if (Step == 0) {
    Beep();
    return 1;
  }
  const float S = std::fabs(Step);
  const float F = S > 9.999f   ? 1.4142135f
                  : S > 0.999f ? 1.0905077f
                  : S > 0.099f ? 1.0218972f
                               : 1.0054299f;
  return Step < 0 ? 1.0f / F : F;
}

// AnyStepTaken lets the first step through, since LastStepTime holds no real time until then. A
// dropped step doesn't restart the wait.
bool TStepTransforms::TooSoon() {
  const uint32_t Now = FTime->TickCount();
  return AnyStepTaken && TicksBetween(LastStepTime, Now) < 50;
}

// Called at the end of a step, so the pause is counted from when the work finished, however long
// it took.
void TStepTransforms::StepDone() {
  LastStepTime = FTime->TickCount();
  AnyStepTaken = true;
}

// Runs for a step that moved nothing as well: the time is still recorded, but the points are
// marked as changed only when Changed is true.
void TStepTransforms::StepFinished(uint8_t Scope, bool Morph, bool Changed) {
  if (Changed) {
    // Whole meshes changed: the other meshes' display copies too. The points display is drawn
    // from a copy that only a redraw refreshes.
    TChanges C = TChanges(TChange::Points) | TChange::RedrawPoints | TChange::RebuildCurrent;
    if (Scope != 0) C |= TChange::RebuildPassive;
    Ed.Doc().Mark(C);
  }
  if (Morph) Ed.Doc().Mark(TChange::UpdateMorphPoints);
  StepDone();
}

// The morph page wins over the texture page flag, so steps there take the 3D path to the morph
// vertices.
bool TStepTransforms::TextureMode() const {
  return TexturePage && Ed.Host().CurrentPage() != TEditorPage::Morph;
}

namespace {

// The targets of a 3D step; false (after a beep where the rules ask for one) when the step
// must not run.
bool StepTargets(TMsEdit& E, TTransformTargets& T) {
  // Only steps on selected points need the guard and the display checks. Their positions are read
  // from the points display by index, so the display, the list and the mesh must agree in count;
  // -1 means there is no display to compare.
  T = TransformTargetsFor(E);
  if (!T.Morph && T.Scope == 0) {
    const int32_t Shown = E.Markers.Installed() ? E.Markers.Positions->Count() : -1;
    if (!E.Guard(true, false) || !PointsDisplayInStep(E) ||
        (E.Lists && Shown >= 0 && E.Lists->Points.Count() != Shown)) {
      Beep();
      return false;
    }
  }
  return CollectTransformTargets(E, false, T);
}

// Stores the new positions, adding the step's undo point before the first change; true when
// anything changed.
template <typename TNewPosition>
bool ApplyStep(TMsEdit& E, const TTransformTargets& T, TStepKind Kind, TNewPosition NewPosition) {
  // The undo point waits for the first position that really differs, so a step without effect adds
  // none. Items holds copies of the old positions, so storing one target can't influence the next.
  bool Changed = false;
  for (const TTransformItem& Item : T.Items) {
    const TAffineVector P = NewPosition(Item.P);
    if (P == Item.P) continue;
    if (!Changed) E.Doc().Undo.AddUndoPoint(StepCaption(Kind, T.Scope));
    Changed = true;
    StoreTransformTarget(E, T, Item, P);
  }
  return Changed;
}

void ReportException(TMsEdit& E, const char* Message) {
  Beep();
  E.Host().ShowMessage(Message);
}

}  // namespace

// A negative Index adds an offset to each target, while 0..2 overwrites one coordinate and leaves
// Pending alone.
void TStepTransforms::MoveAll(int32_t Index, float Value, TAffineVector& Pending, bool WorkAxes) {
  if (TooSoon()) return;
  try {
    if (TextureMode()) {
      MoveTexture(Index, Value, Pending);
      return;
    }
    TTransformTargets T;
    if (!StepTargets(Ed, T)) return;
    const TAxesFrame F = WorkAxes ? AxesFrame(Ed.Doc().WorkPoint.Rotation) : TAxesFrame{};
    bool Changed;
    if (Index < 0) {
      // The offset is a direction, so it is only rotated; the work point's position plays no part.
      const TAffineVector D = WorkAxes ? VectorRotate(Pending, F.M) : Pending;
      Changed = ApplyStep(Ed, T, TStepKind::Move,
                          [&D](const TAffineVector& P) { return VectorAdd(P, D); });
    } else {
      const size_t K = static_cast<size_t>(Index > 2 ? 2 : Index);
      const TAffineVector O = Ed.Doc().WorkPoint.Position;
      Changed = ApplyStep(Ed, T, TStepKind::Move, [&](const TAffineVector& P) {
        if (!WorkAxes) {
          TAffineVector R = P;
          R[K] = Value;
          return R;
        }
        // The value counts from the work point along its axis. With unrotated axes, work point (1,
        // 0, 0) and point (5, 2, 0), V is (4, 2, 0); setting X to 0 gives (0, 2, 0) and, moved
        // back, (1, 2, 0).
        TAffineVector V = VectorRotate(VectorSubtract(P, O), F.Mi);
        V[K] = Value;
        return VectorAdd(VectorRotate(V, F.M), O);
      });
    }
    // A step of 0.009 or shorter stays in Pending, so the next call can apply it again.
    if (Index < 0 && SquaredAbove(Pending, 0.000081f)) ZeroPending(Pending);
    Ed.Doc().Mark(TChange::RebuildCurrent);
    StepFinished(T.Scope, T.Morph, Changed);
  } catch (const std::exception&) {
    ReportException(Ed, "Error. Exception on move 1.");
  }
}

// Scales along the axes of one frame: each target is taken into it, stretched about a centre given
// in the same frame, and turned back.
void TStepTransforms::ScaleAll(TAffineVector& Pending, int32_t& Axis, bool Repeat,
                               bool PivotAtWorkPoint, bool WorkAxes) {
  if (TooSoon()) return;
  try {
    if (TextureMode()) {
      ScaleTexture(Pending, Axis, Repeat);
      return;
    }
    if (Axis < 0 || Axis > 3) return;
    TAffineVector Factors = Pending;
    if (!Repeat) {
      // Only the axes in use are converted, because ScaleStepFactor beeps for the zeros of unused
      // ones.
      for (int32_t K = 0; K < 3; ++K)
        if (Axis == 3 || Axis == K)
          Factors[static_cast<size_t>(K)] = ScaleStepFactor(Factors[static_cast<size_t>(K)]);
    }
    TTransformTargets T;
    if (!StepTargets(Ed, T)) return;
    // A single target would be its own centre and couldn't move, so two are needed unless the work
    // point is the pivot.
    if (T.Items.size() < (PivotAtWorkPoint ? 1u : 2u)) {
      Beep();
      return;
    }
    const TAxesFrame F = WorkAxes ? AxesFrame(Ed.Doc().WorkPoint.Rotation) : TAxesFrame{};
    // Rotates without subtracting the work point. That is enough because the centre goes through
    // the same rotation and only differences from it are scaled.
    const auto InFrame = [&](const TAffineVector& P) {
      return WorkAxes ? VectorRotate(P, F.Mi) : P;
    };
    TAffineVector Centre;
    if (PivotAtWorkPoint) {
      Centre = InFrame(Ed.Doc().WorkPoint.Position);
    } else {
      // The box is measured in the frame, so its middle fits the work axes; a world box could have
      // another middle.
      std::vector<TAffineVector> Local;
      Local.reserve(T.Items.size());
      for (const TTransformItem& I : T.Items) Local.push_back(InFrame(I.P));
      TAffineVector Min{0, 0, 0}, Max{0, 0, 0};
      PointsBounds(Local, Min, Max);
      MidPoint(Min, Max, Centre);
    }
    const bool Changed = ApplyStep(Ed, T, TStepKind::Scale, [&](const TAffineVector& P) {
      TAffineVector Q = InFrame(P);
      // Coordinate 6 with centre 2 and factor 1.5 becomes 4 * 1.5 + 2 = 8.
      for (size_t K = 0; K < 3; ++K)
        if (Axis == 3 || static_cast<size_t>(Axis) == K)
          Q[K] = (Q[K] - Centre[K]) * Factors[K] + Centre[K];
      return WorkAxes ? VectorRotate(Q, F.M) : Q;
    });
    // Clearing both the step and the axis makes a repeated call return early until a new step is
    // set.
    ZeroPending(Pending);
    Axis = -1;
    Ed.Doc().Mark(TChanges(TChange::RedrawPoints) | TChange::RebuildCurrent);
    StepFinished(T.Scope, T.Morph, Changed);
  } catch (const std::exception&) {
    ReportException(Ed, "Error. Exception on scale1.");
  }
}

// Rotates each target's offset from one pivot, computed once from the old positions. Fewer than
// two targets are refused for either pivot.
void TStepTransforms::RotateAll(TAffineVector& Pending, bool PivotAtWorkPoint, bool WorkAxes) {
  if (TooSoon()) return;
  try {
    if (TextureMode()) {
      RotateTexture(Pending);
      return;
    }
    const TAffineVector Angles = VectorScale(Pending, DegToRad);
    TTransformTargets T;
    if (!StepTargets(Ed, T)) return;
    if (T.Items.size() < 2) {
      Beep();
      return;
    }
    const TAffineVector Centre = TransformPivot(Ed, T.Positions(), PivotAtWorkPoint);
    const TAxesFrame F = WorkAxes ? AxesFrame(Ed.Doc().WorkPoint.Rotation) : TAxesFrame{};
    const bool Changed = ApplyStep(Ed, T, TStepKind::Rotate, [&](const TAffineVector& P) {
      TAffineVector R = VectorSubtract(P, Centre);
      if (WorkAxes) R = VectorRotate(R, F.Mi);
      // The turns are applied one after another in the order X, Y, Z; another order would give
      // another result when more than one angle is set.
      for (int32_t K = 0; K < 3; ++K)
        if (Angles[static_cast<size_t>(K)] != 0)
          R = RotateAboutAxis(R, K, Angles[static_cast<size_t>(K)]);
      if (WorkAxes) R = VectorRotate(R, F.M);
      return VectorAdd(R, Centre);
    });
    if (SquaredAbove(Pending, 0.00000081f)) ZeroPending(Pending);
    StepFinished(T.Scope, T.Morph, Changed);
  } catch (const std::exception&) {
    ReportException(Ed, "Error. Exception on rotate1.");
  }
}

// Works on a copy of Pending, so a Value given for U or V is not left in the caller's step. Index
// 2 is refused because texture coordinates have no third component.
void TStepTransforms::MoveTexture(int32_t Index, float Value, TAffineVector& Pending) {
  TAffineVector Step = Pending;
  if (Index == 2) {
    Beep();
    return;
  }
  if (Index == 0 || Index == 1) Step[static_cast<size_t>(Index)] = Value;
  if (VectorLength(Step) < 0.000001f) return;
  if (!Ed.Guard(true, false) || (Step[0] == 0 && Step[1] == 0)) {
    Beep();
    return;
  }
  if (Ed.Guard(true, true)) {
    // Every panel step is a first step of the texture editor: it adds its own undo point.
    TxMoveRotateFirstStep = false;
    // The host takes integers and a unit: a step of 0.25 is sent as 25000 with the unit 0.00001.
    Ed.Host().MoveTexturePoints(
        QPoint(RoundToInt(100000.0L * Step[0]), RoundToInt(100000.0L * Step[1])), 0.00001f,
        Index < 0 ? -1 : Index, TxMoveRotateFirstStep);
    TxMoveRotateFirstStep = true;
  }
  if (SquaredAbove(Pending, 0.000081f)) ZeroPending(Pending);
  Ed.Doc().Mark(TChanges(TChange::RepaintTexCoordList) | TChange::RedrawTexPoints |
                TChange::RedrawTexTriangles);
  StepDone();
}

// Axis comes by value, so the caller's axis stays set here, unlike after a 3D scale; only Pending
// is cleared.
void TStepTransforms::ScaleTexture(TAffineVector& Pending, int32_t Axis, bool Repeat) {
  if (Axis == 2) {
    Beep();
    return;
  }
  if (Axis < 0 || Axis > 3) return;
  if (Ed.Guard(true, true)) {
    const TAffineVector S = Pending;
    const auto F = [Repeat](float V) { return Repeat ? V : ScaleStepFactor(V); };
    // The axis that isn't scaled gets the factor 1, without a call that could beep for its zero
    // step.
    const float Fu = Axis == 1 ? 1.0f : F(S[0]);
    const float Fv = Axis == 0 ? 1.0f : F(S[1]);
    TxScaleFirstStep = false;
    Ed.Host().ScaleTexturePoints(QPoint(0, 0),
                                 QPoint(RoundToInt(10000.0L * Fu), RoundToInt(10000.0L * Fv)),
                                 -0.0001f, TxScaleFirstStep);
    TxScaleFirstStep = true;
    ZeroPending(Pending);
    Ed.Doc().Mark(TChanges(TChange::RepaintTexCoordList) | TChange::RedrawTexPoints);
  }
  StepDone();
}

// Only the third component turns texture coordinates. A step with just the first two is refused
// with a beep, while one of nearly no length is ignored silently.
void TStepTransforms::RotateTexture(TAffineVector& Pending) {
  if (VectorLength(Pending) < 0.00001f) return;
  if (!Ed.Guard(true, false) || Pending[2] == 0) {
    Beep();
    return;
  }
  if (Ed.Guard(true, true)) {
    TxMoveRotateFirstStep = false;
    Ed.Host().RotateTexturePoints(
        QPoint(0, 0),
        QPoint(-RoundToInt(static_cast<long double>(Pending[2]) * 10000 * DegToRad), 0), 0.0001f,
        TxMoveRotateFirstStep);
    TxMoveRotateFirstStep = true;
    ZeroPending(Pending);
    Ed.Doc().Mark(TChanges(TChange::RepaintTexCoordList) | TChange::RedrawTexPoints);
  }
  StepDone();
}
