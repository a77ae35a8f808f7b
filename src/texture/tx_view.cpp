// The texture view: the material on the plane and its grid, the selection rectangle and what the
// mouse does with it.

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/edit_frame_logic.h"
#include "engine/material_library.h"
#include "texture/tx_edit.h"

namespace {

// One shared stand-by object, so callers of Port() can use the result without a null test while no
// view is attached.
TTxViewPort& NoViewPort() {
  static TTxViewPort None;
  return None;
}

std::string LtWhText(const TPixelRect& R) {
  // Four 32-bit numbers take at most 11 characters each, 44 in all, plus 9 fixed ones and the
  // terminator, so 96 bytes cannot be exceeded.
  char Buf[96];
  std::snprintf(Buf, sizeof Buf, "LT:%d %d WH:%d %d", R.Left, R.Top, R.Width, R.Height);
  return Buf;
}

std::string CursorPosText(float X, float Y) {
  return " Cursor pos:" + FormatFixed(X, 3) + " " + FormatFixed(Y, 3);
}

// What the material image shows for a material: its texture's picture, or a grey square when
// there is no material, its texture is off or has no picture.
QImage MaterialPicture(const TGLLibMaterial* M) {
  if (M != nullptr && M->Texture.Enabled() && M->Texture.HasImage()) return M->Texture.Image;
  QImage Grey(NoTexturePictureSize, NoTexturePictureSize, QImage::Format_RGB888);
  Grey.fill(QColor(128, 128, 128));
  return Grey;
}

}  // namespace

TTxViewPort& TTxEdit::Port() const {
  return ViewPort != nullptr ? *ViewPort : NoViewPort();
}

// ---- Material on the plane ----

void TTxEdit::SetMaterialToImageAndPlane(const std::string& Name) {
  TGLMaterialLibrary& Lib = FDoc.GLMaterialLibrary;
  const TGLLibMaterial* M = Name.empty() ? nullptr : Lib.LibMaterialByName(Name);
  // Both stay -1 unless an enabled texture has a picture, and the grid choice below relies on
  // that.
  int32_t W = -1, H = -1;
  float A = 1;
  const bool Enabled = M != nullptr && M->Texture.Enabled();
  if (Enabled && M->Texture.HasImage()) {
    W = M->Texture.Image.width();
    H = M->Texture.Image.height();
    // Width over height, so 512 by 256 gives 2; a square picture or none leaves 1.
    if (W != H && W >= 1 && H >= 1) A = static_cast<float>(W) / static_cast<float>(H);
  } else if (Enabled) {
    Beep();
  }
  Port().ShowMaterialImage(MaterialPicture(M));
  // Points and rectangle lines are stretched by this value, so it has to be set before they are
  // drawn for the new material.
  TxView.Aspect = A;
  Port().ShowPlaneMaterial(M != nullptr ? M->Name : std::string(), A);
  TTextureGridLayout Grid;
  if (W < 1 || H < 1) {
    Grid.XMin = -A / 2;
    Grid.XMax = A / 2;
    TxView.TextureSize = {0, 0};
  } else {
    Grid = TextureGridLayout(W, H, A, TxView.GridX, TxView.GridY);
    TxView.TextureSize = {W, H};
  }
  // Sets the grid apart in depth from the points and rectangle lines, which are given z = 0.
  Grid.Offset[2] = 0.1f;
  Port().ShowGrid(Grid);
}

void TTxEdit::SetMaterialToImageAndPlaneFromCurFG(bool Reframe, bool Rect) {
  // Picks the material from one of three sources: the material list while that view is shown, else
  // the current face group's material for the current layer, else none. Rect decides about the
  // status report just in the second case; the first asks for it and the last does not. Reframe
  // redraws the unchanged rectangle because its lines depend on the aspect.
  if (TxViews().MaterialViewShown()) {
    const int32_t I = TxViews().MaterialListIndex();
    TGLMaterialLibrary& Lib = FDoc.GLMaterialLibrary;
    SetMaterialToImageAndPlane(I >= 0 && I < Lib.Count() ? Lib.Items(I).Name : std::string());
    if (Reframe) TxDrawRect(TxView.Ramka.Rect, true);
    return;
  }
  if (Guard(true, true) && FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)].MeshType == mtMesh) {
    const TFaceA& F = FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)]
                          .FaceG[static_cast<size_t>(FModel.FaceCur)];
    SetMaterialToImageAndPlane(FModel.TextureCur == 0 ? F.Material : F.Material2);
    if (Reframe) TxDrawRect(TxView.Ramka.Rect, Rect);
    return;
  }
  TxView.Aspect = 1;
  // No material here: the image must not keep the picture of a model or face group gone.
  Port().ShowMaterialImage(MaterialPicture(nullptr));
  Port().ShowPlaneMaterial(std::string(), 1);
  if (Reframe) TxDrawRect(TxView.Ramka.Rect, false);
}

void TTxEdit::ShowCurrentMaterialImage() {
  // The material texture undo restores is the one the view would show.
  const std::string Name = GetUndoMaterialName();
  Port().ShowMaterialImage(
      MaterialPicture(Name.empty() ? nullptr : FDoc.GLMaterialLibrary.LibMaterialByName(Name)));
}

// ---- The rectangle ----

TAffineVector TTxEdit::TxPointToPlanePos(float U, float V) const {
  // Takes plain texture coordinates, not centred ones. With aspect 2, (0.75, 0.25) becomes (1.5 -
  // 1, 0.25 - 0.5), that is (0.5, -0.25).
  const float A = TxView.Aspect;
  return {U * A - A * 0.5f, V - 0.5f, 0};
}

// Sorts the two screen points, so a drag in any direction gives the same rectangle. Screen rows
// grow downwards while the plane grows upwards, hence the subtraction from the height: at height
// 600, rows 100 and 500 become 500 and 100. The height is the one stored by TxViewShiftPress, so
// that press must come first.
TPlaneRect TTxEdit::CalcTxRamka(TPoint P1, TPoint P2) const {
  const auto L = static_cast<float>(std::min(P1.X, P2.X));
  const auto R = static_cast<float>(std::max(P1.X, P2.X));
  const auto T = static_cast<float>(std::min(P1.Y, P2.Y));
  const auto B = static_cast<float>(std::max(P1.Y, P2.Y));
  const auto H = static_cast<float>(TxView.ViewerSize.Y);
  const TAffineVector A = Port().ScreenToPlane(L, H - B);
  const TAffineVector C = Port().ScreenToPlane(R, H - T);
  return {A[0], A[1], C[0], C[1]};
}

void TTxEdit::TxSetRamkaOnSelection(TPoint P1, TPoint P2, bool Redraw) {
  const TPlaneRect P = CalcTxRamka(P1, P2);
  // Dividing x by the aspect leads from plane space back to centred texture space; y is the same
  // in both.
  const float A = TxView.Aspect;
  // Corner 1 is the left top, corner 2 the right bottom.
  TxView.Ramka.Rect = {P.X1 / A, P.Y2, P.X2 / A, P.Y1};
  TxView.Ramka.Recalc();
  if (Redraw) TxDrawRect(TxView.Ramka.Rect, true);
}

// Draws from the Rect passed in and leaves the stored one alone. The first corner is repeated as
// the fifth point to close the outline, and the edit fields get left, top, right, bottom whatever
// the corner order.
void TTxEdit::TxDrawRect(const TTxRect& Rect, bool Report) {
  const float A = TxView.Aspect;
  Port().ShowRectLines(
      {TAffineVector{Rect.U1 * A, Rect.V1, 0}, TAffineVector{Rect.U2 * A, Rect.V1, 0},
       TAffineVector{Rect.U2 * A, Rect.V2, 0}, TAffineVector{Rect.U1 * A, Rect.V2, 0},
       TAffineVector{Rect.U1 * A, Rect.V1, 0}});
  Port().ShowRectEdits(std::min(Rect.U1, Rect.U2), std::max(Rect.V1, Rect.V2),
                       std::max(Rect.U1, Rect.U2), std::min(Rect.V1, Rect.V2));
  // The pixel size can be reported just when the current face group's material has an enabled
  // picture to measure against; otherwise the status line keeps its text.
  if (!Report || !Guard(true, true)) return;
  const TMeshA& Mesh = FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)];
  if (Mesh.MeshType != mtMesh) return;
  const TFaceA& F = Mesh.FaceG[static_cast<size_t>(FModel.FaceCur)];
  const std::string& Name = FModel.TextureCur == 0 ? F.Material : F.Material2;
  if (Name.empty()) return;
  const TGLLibMaterial* M = FDoc.GLMaterialLibrary.LibMaterialByName(Name);
  if (M == nullptr || !M->Texture.Enabled() || !M->Texture.HasImage()) return;
  Status(2, LtWhText(RamkaPixelRect(Rect, M->Texture.Image.width(), M->Texture.Image.height())));
}

void TTxEdit::RamkaEditsChanged() {
  const uint32_t Now = Port().TickCount();
  // Unsigned subtraction survives the counter wrapping: from 0xFFFFFFF0 to 0x10 is 32 ticks, still
  // under 50. EditsApplied lets the first change through, when there is no earlier tick to compare
  // with.
  if (TxView.EditsApplied && Now - TxView.LastEditsTick < 50) return;
  float L, T, R, B;
  if (!Port().ReadRectEdits(L, T, R, B)) return;
  // Bottom and top trade places here: corner 1 becomes the lower left, while a rectangle drawn
  // with the mouse has it at the upper left.
  TxView.Ramka.Rect = {L, B, R, T};
  TxView.Ramka.Recalc();
  TxDrawRect(TxView.Ramka.Rect, true);
  // Read after drawing, because TxDrawRect writes the edit fields itself; changes reported shortly
  // after that are dropped by the test above.
  TxView.LastEditsTick = Port().TickCount();
  TxView.EditsApplied = true;
}

// Keep true leaves the stored edge codes alone, so a running drag holds on to the edge it grabbed
// even when the pointer strays off it. Keep false stores fresh codes for the next press.
void TTxEdit::TestCursorOnRect(int32_t X, int32_t Y, bool Keep) {
  TTxViewPort& V = Port();
  if (!V.RamkaEnabled()) {
    if (!Keep) TxView.RamkaEdgeX = TxView.RamkaEdgeY = 0;
  } else {
    const TPoint Size = V.ViewerSize();
    const TAffineVector P = V.ScreenToPlane(static_cast<float>(X), static_cast<float>(Size.Y - Y));
    const TTxCamera Cam = V.Camera();
    // The reach shrinks as the viewer or focal length grows: 600 pixels at focal length 1 give
    // 0.005 plane units. The max keeps a viewer without size from dividing by zero.
    const float TolX = 3.0f / static_cast<float>(std::max(Size.X, 1)) / Cam.FocalLength;
    const float TolY = 3.0f / static_cast<float>(std::max(Size.Y, 1)) / Cam.FocalLength;
    const TTxRect& R = TxView.Ramka.Rect;
    const float A = TxView.Aspect;
    const int32_t HX = RamkaEdgeCode(P[0], R.U1 * A, R.U2 * A, TolX);
    const int32_t VY = RamkaEdgeCode(P[1], R.V1, R.V2, TolY);
    const TTxCursor C = RamkaCursor(HX, VY, R);
    // While Keep is set, Default is not applied, so the sizing cursor stays when the pointer
    // leaves the edge.
    if (C != TTxCursor::Default || !Keep) V.SetCursor(C);
    Status(2, CursorPosText(P[0], P[1]));
    if (!Keep) {
      TxView.RamkaEdgeX = HX;
      TxView.RamkaEdgeY = VY;
    }
  }
  if (TxView.RamkaMoveAll && V.Cursor() != TTxCursor::Default && V.Cursor() != TTxCursor::SizeAll)
    V.SetCursor(TTxCursor::SizeAll);
}

void TTxEdit::DragTxRamka(int32_t X, int32_t Y) {
  if (!TxView.RamkaDragging) {
    TestCursorOnRect(X, Y, TxView.RamkaMoveAll);
    return;
  }
  TestCursorOnRect(X, Y, true);
  const TPoint Size = Port().ViewerSize();
  const TTxCamera Cam = Port().Camera();
  // Plane units per pixel, based on the longer viewer side. With a bias of 1, 800 by 600 pixels
  // and focal length 100 it is 0.00125, so 10 pixels move an edge by 0.0125.
  const float K =
      Cam.NearPlaneBias * 100 / static_cast<float>(std::max({Size.X, Size.Y, 1})) / Cam.FocalLength;
  // Both are old position minus new. Moving right makes DX negative, so subtracting it raises U;
  // moving up makes DY positive, so adding it raises V.
  const auto DX = static_cast<float>(TxView.Mouse.X - X);
  const auto DY = static_cast<float>(TxView.Mouse.Y - Y);
  const float A = TxView.Aspect;
  TTxRect& R = TxView.Ramka.Rect;
  if (TxView.RamkaMoveAll) {
    R.U1 -= K * DX / A;
    R.U2 -= K * DX / A;
    R.V1 += K * DY;
    R.V2 += K * DY;
  } else {
    // The codes come from the press. A corner has one on each axis and moves both ways, while 0 or
    // 3 leaves that axis where it is.
    if (TxView.RamkaEdgeX == 1) R.U1 -= K * DX / A;
    if (TxView.RamkaEdgeX == 2) R.U2 -= K * DX / A;
    if (TxView.RamkaEdgeY == 1) R.V1 += K * DY;
    if (TxView.RamkaEdgeY == 2) R.V2 += K * DY;
  }
  TxDrawRect(R, true);
}

// ---- The mouse ----

bool TTxEdit::TxViewEdgePress(int32_t X, int32_t Y, bool Middle) {
  // Keep is false so that the codes belong to this very point; with the rectangle disabled they
  // become 0 and no drag starts.
  TestCursorOnRect(X, Y, false);
  const auto OnEdge = [](int32_t Code) { return Code == 1 || Code == 2; };
  TxView.RamkaDragging = OnEdge(TxView.RamkaEdgeX) || OnEdge(TxView.RamkaEdgeY);
  TxView.RamkaMoveAll = Middle;
  // A drag steps from the press, whatever the last move reported.
  TxView.Mouse = {X, Y};
  return TxView.RamkaDragging;
}

void TTxEdit::TxViewShiftPress(int32_t X, int32_t Y, bool Middle, bool Right) {
  TxView.RamkaMode = Middle;
  TxView.SelectRemoveMode = Right;
  // Both positions start equal, so a release without any movement is taken as a click.
  TxView.MouseDownPos = TxView.MousePos = {X, Y};
  TxView.ViewerSize = Port().ViewerSize();
}

// RamkaMode and SelectRemoveMode are left standing, so TxViewMouseUp can still read them after
// this call.
void TTxEdit::TxViewRelease() {
  TxView.RamkaDragging = false;
  TxView.RamkaMoveAll = false;
  TxView.MoveRotateFirstStep = false;
  TxView.ScaleFirstStep = false;
}

// Finishes what TxViewShiftPress began. In rectangle mode a click toggles the coordinate selection
// and a drag sets the rectangle; otherwise the points under the area are added or removed.
void TTxEdit::TxViewMouseUp() {
  const TPoint Down = TxView.MouseDownPos, Up = TxView.MousePos;
  const bool Click = IsTxViewClick(Down, Up);
  if (TxView.RamkaMode) {
    if (Click) {
      if (!TxViews().MaterialViewShown()) SelectDeselectTxCoords(false);
    } else {
      TxSetRamkaOnSelection(Down, Up, true);
      Port().CheckRamkaVisible();
    }
    return;
  }
  // A click is widened by 4 pixels each way, so a press at (100, 50) searches from (96, 46) to
  // (104, 54) and need not hit a point exactly.
  const TPlaneRect R = Click ? CalcTxRamka({Down.X - 4, Down.Y - 4}, {Down.X + 4, Down.Y + 4})
                             : CalcTxRamka(Down, Up);
  SelectTxPointsInRect(R, TxView.SelectRemoveMode ? 4 : 3, TxView.Aspect);
  Mark(TChanges(TChange::RepaintTexCoordList) | TChange::RedrawTexPoints |
       TChange::RedrawTexTriangles | TChange::RebuildCurrent);
}

// X and Y are screen coordinates with Y counted from the top, flipped here using the viewer's
// present height.
bool TTxEdit::GetTXPointFromScreenCoord(TPoint TexSize, TPoint& Pixel, float X, float Y,
                                        float Aspect) const {
  const TPoint Size = Port().ViewerSize();
  const TAffineVector P = Port().ScreenToPlane(X, static_cast<float>(Size.Y) - Y);
  return TexturePixelOfPlanePoint(P[0], P[1], TexSize, Aspect, Pixel);
}

// Ctrl asks for a position, Shift for a scale, and neither key for what to fit the rectangle to.
// Cancelling any of the questions leaves the rectangle as it is.
void TTxEdit::PlaceTxRamka() {
  TTxRamka& Rk = TxView.Ramka;
  TTxRect& R = Rk.Rect;
  if (FHost->CtrlDown()) {
    float PX = (R.U1 + R.U2) / 2, PY = (R.V1 + R.V2) / 2;
    if (!FHost->InputQueryTwoSingles("Set position", "Enter a new position", PX, PY, -1000000,
                                     1000000, 1))
      return;
    // Signed half extents keep the size. They also exchange the corners: U from -0.5 to 0.5 moved
    // to 0.25 is stored as U1 = 0.75 and U2 = -0.25.
    const float HX = (R.U2 - R.U1) / 2, HY = (R.V2 - R.V1) / 2;
    R = {PX + HX, PY + HY, PX - HX, PY - HY};
    Rk.Recalc();
  } else if (FHost->ShiftDown()) {
    // The values asked for are half extents with the sign reversed, so the whole texture offers
    // -0.5. Entering 0.25 makes the rectangle 0.5 wide around Centre.
    float QX = -(R.U2 - R.U1) / 2, QY = -(R.V2 - R.V1) / 2;
    if (!FHost->InputQueryTwoSingles("Set scale", "Enter a new scale", QX, QY, -1000000, 1000000,
                                     1))
      return;
    const float CX = Rk.Centre[0], CY = Rk.Centre[1];
    R = {CX - QX, CY - QY, CX + QX, CY + QY};
    Rk.Recalc();
  } else {
    // Edited as a copy, so a cancelled question does not alter the choice offered next time.
    int32_t Choice = TxView.RectTypeChoice;
    if (!FHost->InputQueryRadio("Type of rect", "Set rect on ( default 1 )",
                                {"Whole texture", "Selected triangles", "Selected points"}, Choice))
      return;
    TxView.RectTypeChoice = Choice;
    if (Choice == 0) {
      MakeDefaultTxRect(Rk);
    } else if ((Choice == 1 || Choice == 2) && Guard(true, true)) {
      // Choices 1 and 2 become fit modes 0 and 1. When nothing is found the rectangle stays, and
      // the beep tells the user.
      if (!FitTxRectToSelection(Choice - 1, FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)],
                                FModel.FaceCur, FModel.TextureCur, Rk))
        Beep();
    }
  }
  TxDrawRect(R, true);
}
