/*
 * Computes the work point's rotations and frames, remembers saved frames and turns clipboard text
 * into a vector or an error message. A matrix holds the axes in rows 0 to 2, and a frame adds the
 * position in row 3. AlignAxis and RotationDegrees pass their input through OrthonormalizedAxes
 * first, so they accept a rotation that is scaled or slightly skewed. In TWorkPointMemory the
 * history runs oldest to newest while its text runs the other way, and EntryOfLine converts
 * between the two orders.
 */
#include "app/work_point_axes.h"

#include <cmath>
#include <numbers>

#include "common/edit_frame_logic.h"
#include "common/geometry_3d.h"
#include "common/vector_text_forms.h"
#include "engine/vector_geometry.h"

TMatrix DegreesToRotation(const TAffineVector& Degrees, bool Wrap) {
  TAffineVector Radians;
  for (size_t I = 0; I < 3; ++I) {
    // The product is formed in double and rounded once to float. With Wrap, 270 degrees becomes
    // -90.
    Radians[I] = static_cast<float>(static_cast<double>(Degrees[I]) * RadiansPerDegree);
    if (Wrap) Radians[I] = WrapAngle(Radians[I]);
  }
  TMatrix M;
  AnglesToMatrix(Radians, M);
  return M;
}

TMatrix OrthonormalizedAxes(const TMatrix& M) {
  TMatrix R = M;
  NormalizeMatrix(R);
  return R;
}

bool RotationDegrees(const TMatrix& M, TAffineVector& Degrees) {
  TTransformations T;
  // Decomposing the orthonormalised copy keeps scale and skew out of the angles. A caller that
  // ignores the result still gets defined values, since failure sets all three to 0.
  if (!MatrixDecompose(OrthonormalizedAxes(M), T)) {
    Degrees = {0, 0, 0};
    return false;
  }
  const int Angles[3] = {ttRotateX, ttRotateY, ttRotateZ};
  for (size_t I = 0; I < 3; ++I) {
    Degrees[I] = static_cast<float>(static_cast<double>(T[Angles[I]]) * DegreesPerRadian);
  }
  return true;
}

namespace {

TAffineVector Row(const TMatrix& M, size_t I) {
  return AffineVectorMake(M[I]);
}

// The part of A across the unit direction V.
TAffineVector Across(const TAffineVector& A, const TAffineVector& V) {
  return VectorSubtract(A, VectorScale(V, VectorDotProduct(A, V)));
}

// A candidate second axis serves when it is of unit length and neither along V nor against it.
bool Usable(const TAffineVector& W, const TAffineVector& V) {
  // The part that Across leaves of a unit vector is as long as the sine of its angle to V, so only
  // an axis within about 0.08 degrees of perpendicular passes. One at 45 degrees leaves 0.707 and
  // is refused.
  return VectorLength(W) >= 0.999999f && VectorLength(VectorAdd(V, W)) >= 1e-7f &&
         VectorLength(VectorSubtract(V, W)) >= 1e-7f;
}

}  // namespace

TMatrix AlignAxis(const TMatrix& M, int32_t Axis, const TAffineVector& V) {
  TMatrix R = OrthonormalizedAxes(M);
  const TAffineVector X0 = Row(R, 0), Y0 = Row(R, 1), Z0 = Row(R, 2);
  TAffineVector W;
  switch (Axis) {
    case 0:
      W = Across(Y0, V);
      // The double product is the part of the old X across V. It vanishes only when X already lies
      // along V, and then Y is perpendicular and was accepted above.
      if (!Usable(W, V)) W = VectorCrossProduct(VectorCrossProduct(V, X0), V);
      R[0] = VectorMake(V, 0);
      R[1] = VectorMake(W, 0);
      break;
    case 1:
      W = Across(X0, V);
      // This order of factors gives the old Y's part across V, negated. Turning the identity's Y
      // to (1, 0, 0) makes X (0, -1, 0) and leaves Z at (0, 0, 1), a plain quarter turn.
      if (!Usable(W, V)) W = VectorCrossProduct(VectorCrossProduct(Y0, V), V);
      R[0] = VectorMake(W, 0);
      R[1] = VectorMake(V, 0);
      break;
    case 2:
      W = Across(X0, V);
      if (!Usable(W, V)) W = VectorCrossProduct(VectorNormalize(VectorCrossProduct(Z0, V)), V);
      R[0] = VectorMake(VectorNormalize(W), 0);
      R[2] = VectorMake(VectorNormalize(V), 0);
      // The final orthonormalisation rebuilds row 2 as row 0 x row 1, and with this row 1 that is
      // -V. For the identity and V = (0, 0, 1) the rows end as X, -Y and -Z.
      R[1] = VectorMake(VectorNormalize(VectorCrossProduct(Row(R, 0), Row(R, 2))), 0);
      break;
    default:
      return R;
  }
  return OrthonormalizedAxes(R);
}

TMatrix QuarterTurn(const TMatrix& M, int32_t Axis) {
  // The row functions read M and write R, so no row is read after it has changed. Any other axis
  // returns M as it came, and four turns about one axis give the start again.
  TMatrix R = M;
  if (Axis == 0) RotateMatrixRowsX(M, R);
  if (Axis == 1) RotateMatrixRowsY(M, R);
  if (Axis == 2) RotateMatrixRowsZ(M, R);
  return R;
}

bool LinePlaneIntersection(const TAffineVector& Start, const TAffineVector& Direction,
                           const TAffineVector& PlanePoint, const TAffineVector& Normal,
                           TAffineVector& Hit) {
  const float D = VectorDotProduct(Direction, Normal);
  if (D == 0 || !std::isfinite(D)) return false;
  // Neither vector needs unit length, and T may be negative, since this is a line and not a ray.
  // From the origin along (2, 0, 0) to a plane at x = 6, T is 3 and Hit is (6, 0, 0). A nearly
  // parallel line whose T overflows is refused below, with Hit unchanged.
  const float T = VectorDotProduct(VectorSubtract(PlanePoint, Start), Normal) / D;
  if (!std::isfinite(T)) return false;
  Hit = VectorAdd(Start, VectorScale(Direction, T));
  return true;
}

TMatrix MakeWorkPointFrame(const TMatrix& Rotation, const TAffineVector& Position) {
  TMatrix F = Rotation;
  F[3] = VectorMake(Position, 1);
  return F;
}

TMatrix FrameRotation(const TMatrix& Frame) {
  TMatrix R = Frame;
  R[3] = {0, 0, 0, 1};
  return R;
}

TAffineVector FramePosition(const TMatrix& Frame) {
  return Row(Frame, 3);
}

void TWorkPointMemory::AddToHistory(const TMatrix& Frame) {
  MEM1 = Frame;
  History.push_back(Frame);
}

void TWorkPointMemory::RemoveDuplicates() {
  std::vector<TMatrix> Kept;
  Kept.reserve(History.size());
  for (size_t I = 0; I < History.size(); ++I) {
    bool Later = false;
    // An entry is dropped when an equal one follows, so A, B, A becomes B, A and the newest use
    // keeps its place. Frames that differ only by rounding both stay.
    for (size_t J = I + 1; J < History.size() && !Later; ++J) Later = History[I] == History[J];
    if (!Later) Kept.push_back(History[I]);
  }
  History = std::move(Kept);
}

std::string TWorkPointMemory::HistoryText() const {
  std::string Text;
  // The test comes before the decrement, so the unsigned index stops at 0 without wrapping and an
  // empty history gives empty text.
  for (size_t I = History.size(); I-- > 0;) {
    const TMatrix& F = History[I];
    Text += "x:" + FormatFixed(F[3][0], 5) + " y:" + FormatFixed(F[3][1], 5) +
            " z:" + FormatFixed(F[3][2], 5) + "  ";
    TTransformations T;
    if (MatrixDecompose(F, T)) {
      const char* const Degree = "\xC2\xB0";
      Text += "Axis: " + FormatFixed(T[ttRotateX] * DegreesPerRadian, 3) + Degree + ", " +
              FormatFixed(T[ttRotateY] * DegreesPerRadian, 3) + Degree + ", " +
              FormatFixed(T[ttRotateZ] * DegreesPerRadian, 3) + Degree;
    }
    // The line end is written even without axis text, because EntryOfLine relies on one line per
    // entry.
    Text += "\r\n";
  }
  return Text;
}

bool TWorkPointMemory::EntryOfLine(int32_t Line, TMatrix& Frame) const {
  if (Line < 0 || static_cast<size_t>(Line) >= History.size()) return false;
  Frame = History[History.size() - 1 - static_cast<size_t>(Line)];
  return true;
}

TClipboardVectorError ParseClipboardVector(std::string_view Text, TAffineVector& V) {
  TAffineVector R{0, 0, 0};
  if (!ReadClipboardVector(Text, R)) {
    // The reader only reports failure, so the cause is worked out afterwards from the length
    // limits, which must match the reader's.
    return Text.size() < 7 || Text.size() > 70 ? TClipboardVectorError::Length
                                               : TClipboardVectorError::NotVector;
  }
  for (const float C : R) {
    if (!std::isfinite(C)) return TClipboardVectorError::NotFinite;
  }
  V = R;
  return TClipboardVectorError::None;
}

std::string ClipboardVectorMessage(TClipboardVectorError Error) {
  switch (Error) {
    case TClipboardVectorError::None:
      return {};
    case TClipboardVectorError::NoText:
      return "The clipboard holds no text.";
    case TClipboardVectorError::Length:
      return "The clipboard text is not a vector: it must be 7 to 70 characters, as (x; y; z).";
    case TClipboardVectorError::NotVector:
      return "The clipboard text is not a vector of three numbers, as (x; y; z).";
    case TClipboardVectorError::NotFinite:
      return "The clipboard vector holds a number out of range.";
  }
  // Reached only by a value outside the enumeration. Without a default case, compilers can warn
  // when a new error has no text.
  return {};
}

namespace {

std::string PosText(const char* Prefix, const TAffineVector& P) {
  return Prefix + FormatFixed(P[0], 2) + " " + FormatFixed(P[1], 2) + " " + FormatFixed(P[2], 2);
}

}  // namespace

std::string UserPointPosText(const TAffineVector& P) {
  return PosText("Work point pos: ", P);
}

std::string FocusPosText(const TAffineVector& P) {
  return PosText("Focus pos: ", P);
}
