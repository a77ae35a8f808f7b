/*
 * Carries out the menu commands that place, turn, save and paste the work point and that move the
 * camera focus. Each handler picks its action from the Tag it receives, gets input from the
 * document or the host, and leaves the geometry to the work point axis functions. Work point
 * changes go through SetWorkPointPosition and SetWorkPointRotation, which store the value and mark
 * the document changed. The dialogs also preview: LiveDialogMode, set before a dialog opens, tells
 * OnPointNewPos how to read the values typed so far.
 */
#include "app/work_point_commands.h"

#include <cmath>

#include "app/selection_extents.h"
#include "common/core_routines.h"
#include "common/vector_text_forms.h"
#include "engine/vector_geometry.h"
#include "model/work_point_state.h"

namespace {

// Bounds of the work point's dialogs.
constexpr float PositionLimit = 1000000;

}  // namespace

bool TWorkPointCommands::Focus(TAffineVector& P) {
  // The host reports the camera position and its focus together; only the focus is kept. A false
  // result means P must not be used.
  TAffineVector Camera;
  return FHost.CameraPositions(Camera, P);
}

void TWorkPointCommands::ShowFocus(const TAffineVector& P) {
  FHost.StatusText(2, FocusPosText(P));
}

void TWorkPointCommands::SetWorkPointPosition(const TAffineVector& P) {
  // Storing and marking belong together: a position written without the mark would not be reported
  // as a change.
  FDoc.WorkPoint.Position = P;
  FDoc.Mark(TChange::WorkPoint);
}

void TWorkPointCommands::SetWorkPointRotation(const TMatrix& R) {
  FDoc.WorkPoint.Rotation = R;
  FDoc.Mark(TChange::WorkPoint);
}

void TWorkPointCommands::PlaceWorkPoint(const TAffineVector& P) {
  SetWorkPointPosition(P);
  FHost.StatusText(2, UserPointPosText(FDoc.WorkPoint.Position));
}

void TWorkPointCommands::FocusOnWorkPoint() {
  SetFocus(FDoc.WorkPoint.Position);
  ShowFocus(FDoc.WorkPoint.Position);
}

TMatrix TWorkPointCommands::CurrentFrame() const {
  return MakeWorkPointFrame(FDoc.WorkPoint.Rotation, FDoc.WorkPoint.Position);
}

void TWorkPointCommands::TakeFrame(const TMatrix& Frame) {
  // Rotation and position are set separately because the stored rotation has no translation;
  // FrameRotation resets row 3.
  SetWorkPointRotation(FrameRotation(Frame));
  SetWorkPointPosition(FramePosition(Frame));
}

// ---- Placing the work point ----

void TWorkPointCommands::Setonselectedpointscenter1Click(int32_t Tag) {
  TAffineVector P;
  switch (Tag) {
    case 0:
    case 1:
    case 2:
    case 3: {
      // Odd tags measure triangle corners and even ones points; 2 and 3 restrict either to the
      // selection. Tag 3 thus centres on the selected triangles.
      const bool Triangles = Tag == 1 || Tag == 3;
      if (!FHost.TestEnter(true, Triangles)) return;
      const int32_t Cur = FDoc.MeshCur;
      // The index is checked again before it is used, so an absent current mesh ends the command
      // without a change.
      if (Cur < 0 || static_cast<size_t>(Cur) >= FDoc.MeshA1.size()) return;
      const TMeshA& Mesh = FDoc.MeshA1[static_cast<size_t>(Cur)];
      const bool OnlySelected = Tag >= 2;
      TAffineVector Min, Max;
      const bool Found = Triangles
                             ? ExtentsOfTriangleCorners(Mesh, FDoc.FaceCur, OnlySelected, Min, Max)
                             : ExtentsOfPoints(Mesh, OnlySelected, Min, Max);
      // With nothing to measure, such as an empty selection, the work point stays where it is.
      if (Found) PlaceWorkPoint(ExtentsCentre(Min, Max));
      return;
    }
    case 4:
      if (Focus(P)) PlaceWorkPoint(P);
      return;
    case 10:
      FocusOnWorkPoint();
      return;
    case 1001: {
      const TMatrix& M = Memory.MEM1;
      // The line runs through the MEM1 position along that frame's X axis, and the plane passes
      // through the work point with its own X axis as normal. The work point therefore slides
      // within its YZ plane to where the saved axis pierces it. Parallel axes leave it unmoved.
      if (LinePlaneIntersection(FramePosition(M), AffineVectorMake(M[0]), FDoc.WorkPoint.Position,
                                AffineVectorMake(FDoc.WorkPoint.Rotation[0]), P)) {
        PlaceWorkPoint(P);
      }
      return;
    }
    default:
      // An unknown tag is offered to the other editors first, and the beep sounds only when none
      // takes it.
      if (FHost.PlaceOtherEditorsTarget(Tag)) return;
      FHost.Beep();
  }
}

// ---- The live dialogs ----

void TWorkPointCommands::Userpointsetposition1Click(int32_t Tag) {
  // Both values are saved before the dialog opens, because the preview overwrites the document
  // while it is still open.
  const TAffineVector StartPosition = FDoc.WorkPoint.Position;
  const TMatrix StartRotation = FDoc.WorkPoint.Rotation;
  const TMatrix R = OrthonormalizedAxes(FDoc.WorkPoint.Rotation);
  TAffineVector V;
  bool Ok = false;
  switch (Tag) {
    case 1:
      // Must be set before the dialog opens, since its values arrive through OnPointNewPos while
      // this call waits. Modes and tags do not match: tag 3 uses mode 2, and tag 2 uses mode 3.
      LiveDialogMode = 1;
      V = StartPosition;
      Ok = FHost.AskThreeValuesLive("Work point", "Enter a position", V, -PositionLimit,
                                    PositionLimit);
      // Cancel undoes the preview.
      SetWorkPointPosition(Ok ? V : StartPosition);
      break;
    case 3:
      LiveDialogMode = 2;
      // The world position is expressed along the work point's axes for editing and turned back
      // with the same R. R is orthonormalised, so the axes add no scale to the numbers shown.
      V = VectorTransform(StartPosition, MatrixInvert(R));
      Ok = FHost.AskThreeValuesLive("Work point in axis coord.", "Enter a position", V,
                                    -PositionLimit, PositionLimit);
      SetWorkPointPosition(Ok ? VectorTransform(V, R) : StartPosition);
      break;
    case 2:
      LiveDialogMode = 3;
      RotationDegrees(R, V);
      Ok = FHost.AskThreeValuesLive("Work point rotation", "Enter new rotation, \xC2\xB0", V, -180,
                                    180);
      // Cancel restores the saved matrix itself rather than rebuilding it from degrees, so no
      // rounding or wrapping gets in.
      SetWorkPointRotation(Ok ? DegreesToRotation(V, true) : StartRotation);
      break;
    default:
      return;
  }
  if (Ok && Tag != 2) FHost.StatusText(2, UserPointPosText(FDoc.WorkPoint.Position));
}

void TWorkPointCommands::ApplyLiveValues(int32_t Mode, const TAffineVector& Values) {
  switch (Mode) {
    case 1:
      // An unchanged value does not mark the document.
      if (Values != FDoc.WorkPoint.Position) SetWorkPointPosition(Values);
      break;
    case 2:
      // Values along the axes become a world position and then take the path of mode 1. The
      // rotation does not change in this mode, so each preview uses the same axes as the final
      // result.
      ApplyLiveValues(1, VectorTransform(Values, OrthonormalizedAxes(FDoc.WorkPoint.Rotation)));
      break;
    case 3:
      SetWorkPointRotation(DegreesToRotation(Values, true));
      break;
    default:
      break;
  }
}

void TWorkPointCommands::OnPointNewPos(const std::string& Values) {
  TAffineVector V{0, 0, 0};
  // Half-typed or non-finite input is ignored, and the last valid preview stays on view.
  if (!TryTextToVector(Values, V)) return;
  for (const float C : V) {
    if (!std::isfinite(C)) return;
  }
  ApplyLiveValues(LiveDialogMode, V);
  // The preview runs inside the dialog's command, whose changes reach the views only when it
  // ends: show the work point now.
  FDoc.EmitChanges();
}

// ---- Clipboard ----

void TWorkPointCommands::Copytoclipboard1Click(int32_t Tag) {
  TAffineVector V;
  switch (Tag) {
    case 1:
      FHost.WriteClipboardText(FormatVector(FDoc.WorkPoint.Position));
      break;
    case 2:
      if (Focus(V)) FHost.WriteClipboardText(FormatVector(V));
      break;
    case 3:
      // The result is not checked: a rotation without a decomposition is copied as three zeros.
      RotationDegrees(FDoc.WorkPoint.Rotation, V);
      FHost.WriteClipboardText(FormatVector(V));
      break;
    default:
      break;
  }
}

bool TWorkPointCommands::ReadVector(TAffineVector& V) {
  std::string Text;
  // The error starts as NoText and keeps that value when the host has no text to give. Every
  // failure beeps and explains itself in panel 3, so callers only need to skip their action.
  TClipboardVectorError Error = TClipboardVectorError::NoText;
  if (FHost.ReadClipboardText(Text)) Error = ParseClipboardVector(Text, V);
  if (Error == TClipboardVectorError::None) return true;
  FHost.Beep();
  FHost.StatusText(3, ClipboardVectorMessage(Error));
  return false;
}

bool TWorkPointCommands::Direction(int32_t Tag, TAffineVector& V) {
  bool Got = false;
  switch (Tag) {
    case 4:
    case 5:
    case 15:
      Got = FHost.SelectedPointsPlaneNormal(V);
      break;
    case 12:
    case 14:
    case 17:
      Got = FHost.SelectedPointsDirection(V);
      break;
    default:
      // Reached by tags 9, 10 and 16, which use the normal stored with the work point instead of
      // the selected points.
      V = FDoc.WorkPoint.FocusNormal;
      Got = true;
      break;
  }
  if (!Got) return false;
  // Points in a line, or a degenerate pick, give no direction; the axes must not collapse to it.
  V = VectorNormalize(V);
  // After normalising, the length is about 1 for a real direction and stays near 0 for a zero
  // vector, so 0.5 separates the two clearly.
  if (VectorLength(V) > 0.5f) return true;
  FHost.Beep();
  return false;
}

void TWorkPointCommands::Pastefromclipboard1Click(int32_t Tag) {
  TAffineVector V;
  TMatrix Frame;
  switch (Tag) {
    case 1:
      if (ReadVector(V)) PlaceWorkPoint(V);
      break;
    case 2:
      if (ReadVector(V)) FHost.SetCameraFocus(V);
      break;
    case 3:
      // Pasted angles are not wrapped, unlike those from the dialog.
      if (ReadVector(V)) SetWorkPointRotation(DegreesToRotation(V, false));
      break;
    case 4:
    case 9:
    case 12:
    case 5:
    case 10:
    case 14:
    case 15:
    case 16:
    case 17: {
      if (!Direction(Tag, V)) return;
      // Three sources serve each axis: plane normal, stored normal and point direction. Tags 4, 9
      // and 12 align X, 5, 10 and 14 align Y, and 15, 16 and 17 align Z.
      const int32_t Axis = (Tag == 4 || Tag == 9 || Tag == 12)    ? 0
                           : (Tag == 5 || Tag == 10 || Tag == 14) ? 1
                                                                  : 2;
      SetWorkPointRotation(AlignAxis(FDoc.WorkPoint.Rotation, Axis, V));
      break;
    }
    case 6:
    case 7:
    case 8:
      // Tags 6, 7 and 8 become axes 0, 1 and 2.
      SetWorkPointRotation(QuarterTurn(FDoc.WorkPoint.Rotation, Tag - 6));
      break;
    case 11:
      SetWorkPointRotation(IdentityHmgMatrix);
      break;
    case 100:
      Memory.AddToHistory(CurrentFrame());
      break;
    case 101:
      TakeFrame(Memory.MEM1);
      break;
    case 102: {
      // The current frame must be copied before TakeFrame overwrites it, or the swap would put
      // MEM1 back into itself. The history is not touched.
      const TMatrix Taken = CurrentFrame();
      TakeFrame(Memory.MEM1);
      Memory.MEM1 = Taken;
      break;
    }
    case 103: {
      // Duplicates go before the text is built, so the chosen line is looked up in the same list
      // the user saw. They stay removed even if the choice is cancelled.
      Memory.RemoveDuplicates();
      int32_t Line = -1;
      if (!FHost.ChooseHistoryLine(Memory.HistoryText(), Line)) {
        return;
      }
      if (Memory.EntryOfLine(Line, Frame)) TakeFrame(Frame);
      break;
    }
    default:
      break;
  }
}

// ---- Camera focus ----

void TWorkPointCommands::CameraFocusSet1Click() {
  const bool MainView = FHost.ActiveViewport() == 0;
  TAffineVector P;
  // Focus runs last and only in the main view, and it also fills P, which the dialog then offers
  // as its starting value.
  if (!MainView || FHost.TextureViewShown() || !Focus(P)) {
    FHost.Beep();
    return;
  }
  if (!FHost.AskFocusPosition(P)) return;
  SetFocus(P);
  ShowFocus(P);
}

void TWorkPointCommands::Camerafocusresetposition1Click() {
  const int32_t Active = FHost.ActiveViewport();
  // The axis views 1 to 3 reset their own view and leave the focus alone; otherwise the focus
  // returns to the origin.
  if (Active >= 1 && Active <= 3) {
    FHost.ResetActiveView();
    return;
  }
  const TAffineVector Origin{0, 0, 0};
  SetFocus(Origin);
  if (!FHost.TextureViewShown()) ShowFocus(Origin);
}

void TWorkPointCommands::Onmeshcenter1Click() {
  if (!FHost.TestEnter(true, false)) return;
  TAffineVector C;
  // Without a centre the focus and status text stay as they are, with no beep.
  if (!FHost.DisplayedMeshCentre(C)) return;
  SetFocus(C);
  ShowFocus(C);
}
