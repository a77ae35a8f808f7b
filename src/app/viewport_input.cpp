#include "app/viewport_input.h"

#include <Qt>
#include <algorithm>
#include <cstdlib>

#include "app/editing_modes.h"
#include "common/geometry_3d.h"
#include "engine/ray_cast.h"
#include "engine/vector_geometry.h"

namespace {

bool Has(TShiftState Shift, TShiftState Flag) {
  return (Shift & Flag) != 0;
}

constexpr TShiftState ButtonFlags = ssLeft | ssRight | ssMiddle;

}  // namespace

int32_t BlockMaskOf(bool BlockX, bool BlockY, bool BlockZ) {
  if (BlockX && BlockY) return BlockZ ? 7 : 4;
  if (BlockX) return BlockZ ? 5 : 1;
  if (BlockY) return BlockZ ? 6 : 2;
  return BlockZ ? 3 : 0;
}

std::string MouseConstraintsText(const TMouseConstraints& C) {
  static constexpr const char* Masks[8] = {"...", "x..", ".y.", "..z", "xy.", "x.z", ".yz", "xyz"};
  static constexpr const char* Axes[4] = {"x", "y", "z", "s"};
  const int32_t Mask = ClampInt(C.BlockMask, 0, 7);
  const int32_t Axis = ClampInt(C.RotateAxis, 0, 3);
  return std::string(Masks[Mask]) + (C.KeepGrid ? "g" : ".") + " | " + Axes[Axis];
}

bool TViewportInput::TextureView() const {
  return ActiveViewport() == 0 && Query(Services.TextureEditorMode);
}

// ---- Mouse down ----

void TViewportInput::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TViewportInputServices& S = Services;
  TViewportGesture& G = Gesture;
  if (G.OrbitResync) {
    G.OrbitResync = false;
    if (S.StoreOrbitReference) S.StoreOrbitReference();
  }
  G.OrbitArmed = true;
  if (S.SetOrbitArmed) S.SetOrbitArmed(true);
  G.DownButton = Button;
  G.DownShift = Shift;
  G.DownPos = {X, Y};
  G.MiddleDrag = false;
  G.MiddleStart = {-1, -1};
  // What a Ctrl press picks is picked again by every Ctrl press; no other press drags with it.
  G.CtrlDrag = false;
  G.PickedWorkPoint = false;
  G.PickedPreview = false;
  G.PickedCone = -1;
  G.BoneEditArmed = false;
  // A press starts a new drag: its undo point, grid remainder and texture copy are its own.
  if (S.BeginDrag) S.BeginDrag();

  if (S.ViewportsMouseDown) S.ViewportsMouseDown(X, Y);
  if (S.RenewActivity) S.RenewActivity();
  if (!HasViewer()) return;
  const bool TexView = TextureView();
  const bool Mesh = Query(S.IsMeshMesh);

  if (Button == mbMiddle && !TexView) {
    if (Has(Shift, ssShift)) {
      if (Mesh) {
        if (!SelectionModePoints(SelectionMode())) {
          if (S.TrigsSelection) S.TrigsSelection(0);
        } else if (S.SelectDeselectAllPoints) {
          S.SelectDeselectAllPoints();
        }
      }
      return;
    }
    if (!Has(Shift, ssCtrl)) {
      G.MiddleDrag = true;
      G.MiddleNotMoved = true;
      G.MiddleStart = {X, Y};
      G.MiddleShift = Shift;
      G.MiddleButton = Button;
    }
  }

  if (Query(S.InsertMode) && Mesh) {
    InsertModePress(Button, Shift, X, Y);
  } else if (Has(Shift, ssShift) && Mesh) {
    G.Selection.Deselect = Has(Shift, ssRight);
    G.SelectionMiddle = Has(Shift, ssMiddle);
    if (Has(Shift, ButtonFlags)) {
      G.SelectionRunning = true;
      G.Selection.Start = G.Selection.End = {X, Y};
      G.Selection.ViewerSize = S.View->ViewerSize();
      if (S.RepaintViewer) S.RepaintViewer();
    }
  } else if (Has(Shift, ssCtrl) && Mesh) {
    G.CtrlDrag = true;
    G.CtrlStart = G.CtrlEnd = {X, Y};
    if (!TexView) {
      const TPickedObject Picked = S.View->PickObject(X, Y);
      G.PickedPreview = Picked.Kind != TPickedKind::None && Picked.Slot == TDisplaySlot::Preview;
      if (Button == mbLeft) {
        G.PickedWorkPoint = Picked.Kind == TPickedKind::WorkPointMarker;
        G.PickedCone = Picked.Kind == TPickedKind::LightCone ? Picked.ConeIndex : -1;
      }
      if (Query(S.AnimationPageShown)) {
        G.BoneEditArmed = !G.PickedWorkPoint && !G.PickedPreview && G.PickedCone < 0 &&
                          Query(S.BoneEditAvailable);
      }
    }
  }

  if (TexView && Mesh) {
    if (Query(S.InsertMode) && ((Button == mbLeft && !Has(Shift, ssShift)) || Button == mbRight)) {
      if (S.DrawOnTextureMouseDown) S.DrawOnTextureMouseDown(Button, Shift, X, Y);
    } else if (Shift == ssLeft || Shift == ssMiddle) {
      int32_t EdgeX = 0, EdgeY = 0;
      if (S.TestCursorOnRect) S.TestCursorOnRect(X, Y, EdgeX, EdgeY);
      G.TexRectDrag = EdgeX == 1 || EdgeX == 2 || EdgeY == 1 || EdgeY == 2;
      G.TexRectMiddle = Button == mbMiddle;
    }
  }
}

void TViewportInput::InsertModePress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TViewportInputServices& S = Services;
  TPickView& View = *S.View;
  const auto Undo = [&](const char* Caption) {
    if (S.AddUndoPoint) S.AddUndoPoint(Caption);
  };
  const TPickRay Ray = PickRayOf(View, X, Y);
  if (Shift == (ssShift | ssLeft)) {
    const TPickedObject Picked = View.PickObject(X, Y);
    TPickOctrees::THit Hit;
    bool OnMesh = false;
    if (Picked.Kind == TPickedKind::MeshDisplay && S.Octrees) {
      S.Octrees->PrepareDisplays();
      OnMesh = CastPickedMesh(*S.Octrees, Picked, Ray, Hit);
    }
    int32_t Added = -1;
    if (OnMesh) {
      Undo("Add point");
      if (S.InsertPoint) Added = S.InsertPoint(Hit.Point);
    } else if (View.ActiveViewport() != 0) {
      // On the plane through the origin across the axis view.
      TAffineVector P = Ray.Start;
      P[static_cast<size_t>(DominantAxis(View.CameraDirection()))] = 0;
      Undo("Add point");
      if (S.InsertPoint) Added = S.InsertPoint(P);
    }
    // Only a point that was added becomes the selected one.
    if (Added >= 0 && S.TestEnter && S.TestEnter(true, false) && S.TouchInsertedPoint)
      S.TouchInsertedPoint(Added);
    return;
  }
  const bool Border = Shift == (ssShift | ssCtrl | ssLeft) || Shift == (ssShift | ssCtrl | ssRight);
  const bool Inner = Shift == (ssShift | ssRight);
  if (!Border && !Inner) return;
  if (!S.TestEnter || !S.TestEnter(true, true) || !S.Octrees) return;
  const TPickedObject Picked = View.PickObject(X, Y);
  if (Picked.Kind != TPickedKind::MeshDisplay || Picked.Slot != TDisplaySlot::Current ||
      Picked.Mesh == nullptr)
    return;
  TPickOctrees::THit Hit;
  if (!CastPickedMesh(*S.Octrees, Picked, Ray, Hit)) return;
  const int32_t Triangle = TriangleUnderHit(Ray, Hit.Point);
  if (Triangle < 0) return;
  if (Border && S.Subdivide2Custom) {
    Undo("Subdivide border by mouse");
    S.Subdivide2Custom(Triangle, Button == mbRight, Hit.Point);
  } else if (!Border && S.Subdivide3Custom) {
    Undo("Subdivide triangle by mouse");
    S.Subdivide3Custom(Triangle, Hit.Point);
  }
}

int32_t TViewportInput::TriangleUnderHit(const TPickRay& Ray, const TAffineVector& Hit) const {
  if (!Services.TriangleCount || !Services.TriangleCorners) return -1;
  const int32_t N = Services.TriangleCount();
  for (int32_t I = 0; I < N; ++I) {
    TAffineVector A, B, C;
    if (!Services.TriangleCorners(I, A, B, C)) continue;
    float T, U, V;
    if (!RayTriangleIntersect(Ray.Start, Ray.Vector, A, B, C, true, T, U, V)) continue;
    if (VectorDistance(VectorAdd(Ray.Start, VectorScale(Ray.Vector, T)), Hit) <= 0.001f) return I;
  }
  return -1;
}

// ---- Mouse move ----

void TViewportInput::PanByMiddleDrag(int32_t X, int32_t Y) {
  TPickView& View = *Services.View;
  TAffineVector Target;
  if (!View.CameraTarget(Target)) return;
  const TAffineVector C = View.CameraPosition();
  const float D = VectorDistance(C, Target);
  const float H = static_cast<float>(View.ViewerSize().Y);
  const TPoint& S = Gesture.MiddleStart;
  const TAffineVector Now = VectorAdd(
      C, VectorScale(View.ScreenToVector(static_cast<float>(X), H - static_cast<float>(Y)), D));
  const TAffineVector Before = VectorAdd(
      C, VectorScale(View.ScreenToVector(static_cast<float>(S.X), H - static_cast<float>(S.Y)), D));
  // The scene follows the cursor: the goals move against the cursor's motion.
  if (Services.PanFlightGoals) Services.PanFlightGoals(VectorSubtract(Before, Now));
}

void TViewportInput::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TViewportInputServices& S = Services;
  TViewportGesture& G = Gesture;
  if (!Has(Shift, ssMiddle)) G.MiddleDrag = false;
  if (G.MiddleDrag && G.MiddleStart.X >= 0 && G.MiddleStart.Y >= 0 &&
      (std::abs(X - G.MiddleStart.X) > 2 || std::abs(Y - G.MiddleStart.Y) > 2) &&
      ActiveViewport() == 0) {
    PanByMiddleDrag(X, Y);
    G.MiddleStart = {X, Y};
    G.MiddleNotMoved = false;
  }
  if (Has(Shift, ButtonFlags) && S.RenewActivity) S.RenewActivity();
  if (!HasViewer()) return;
  const bool TexView = TextureView();
  const bool Mesh = Query(S.IsMeshMesh);

  if (TexView && Mesh) {
    if (S.DragTxRamka) S.DragTxRamka(Shift, X, Y);
    if (Query(S.InsertMode) && Has(Shift, ssLeft) && !Has(Shift, ssShift) && !G.Painting &&
        S.DrawOnTextureMouseMove) {
      G.Painting = true;
      S.DrawOnTextureMouseMove(Shift, X, Y);
      G.Painting = false;
    }
  } else if (ActiveViewport() >= 1 && ActiveViewport() <= 3 && S.ViewportsMouseMove) {
    S.ViewportsMouseMove(Shift, X, Y);
  }
  G.LastMouse = {X, Y};

  const bool SelectState = Has(Shift, ssShift) && (Has(Shift, ssLeft) || Has(Shift, ssRight) ||
                                                   (Has(Shift, ssMiddle) && TexView));
  if (SelectState) {
    if (G.SelectionRunning) {
      G.Selection.End = {X, Y};
      if (S.RepaintViewer) S.RepaintViewer();
    }
  } else {
    // Letting Shift go cancels the rectangle.
    G.SelectionRunning = false;
  }

  const TPoint Now{X, Y};
  const bool Ctrl = Has(Shift, ssCtrl);
  const bool SkeletonPage = Query(S.AnimationPageShown) && Query(S.SkeletonPageShown);
  // The press picked something else than the selected points.
  bool PointsDrag = true;
  if (Query(S.AnimationPageShown) && G.BoneEditArmed && !TexView && G.CtrlDrag && Ctrl) {
    if (Has(Shift, ssRight)) {
      if (S.EdRotateActorBone) S.EdRotateActorBone(G.CtrlStart, Now);
    } else if (Has(Shift, ssLeft)) {
      if (S.EdMoveActorBone) S.EdMoveActorBone(G.CtrlStart, Now);
    } else if (Has(Shift, ssMiddle)) {
      if (S.EdMoveRotateActorBone) S.EdMoveRotateActorBone(G.CtrlStart, Now);
    }
    G.CtrlStart = G.CtrlEnd = Now;
    PointsDrag = false;
  }
  if (Ctrl && (Has(Shift, ssMiddle) || Has(Shift, ssRight)) && G.PickedPreview && !TexView &&
      G.CtrlDrag) {
    if (Has(Shift, ssMiddle)) {
      if (S.EdScalePrimitive) S.EdScalePrimitive(G.CtrlStart, Now);
    } else if (S.EdRotatePrimitive) {
      S.EdRotatePrimitive(G.CtrlStart, Now);
    }
    G.CtrlStart = G.CtrlEnd = Now;
    PointsDrag = false;
  }
  if (!Ctrl || !G.CtrlDrag) return;

  const int32_t H = S.View->ViewerSize().Y;
  if (Has(Shift, ssLeft)) {
    G.CtrlEnd = Now;
    if (TexView) {
      if (Mesh && S.TestEnter && S.TestEnter(true, true) && S.MoveTxCoords) {
        const float Scale = S.TextureViewScale ? S.TextureViewScale() : 1.0f;
        S.MoveTxCoords(static_cast<float>(X - G.CtrlStart.X) * Scale,
                       static_cast<float>(G.CtrlStart.Y - Y) * Scale);
      }
      G.CtrlStart = G.CtrlEnd;
    } else if (G.PickedCone >= 0) {
      // The cone and the work point are placed from the drag's start, not stepped.
      if (S.MoveLigthConeWithMouse)
        S.MoveLigthConeWithMouse(G.CtrlStart, Now, G.PickedCone, Constraints);
    } else if (G.PickedWorkPoint || G.PickedPreview) {
      if (S.MoveWorkPointByMouse)
        S.MoveWorkPointByMouse(G.CtrlStart, Now, G.PickedPreview, Constraints);
    } else if (PointsDrag && !SkeletonPage) {
      if (S.MovePointsByMouse) S.MovePointsByMouse(G.CtrlStart, Now, Constraints);
      G.CtrlStart = G.CtrlEnd;
    }
  }
  if (Has(Shift, ssMiddle)) {
    G.CtrlEnd = Now;
    if (TexView) {
      if (Mesh && S.TestEnter && S.TestEnter(true, true) && S.ScaleTxCoords) {
        const int32_t Zone =
            ClampInt(RoundToInt(static_cast<double>(G.DownPos.Y) / std::max(H, 4) * 4), 0, 4);
        S.ScaleTxCoords(G.CtrlStart, Now, Zone);
      }
    } else if (PointsDrag && !SkeletonPage && S.ScaleByMouse) {
      S.ScaleByMouse(G.CtrlStart, Now, Constraints);
    }
    G.CtrlStart = G.CtrlEnd;
  }
  if (Has(Shift, ssRight)) {
    G.CtrlEnd = Now;
    if (TexView) {
      if (Mesh && S.RotateTxCoords) {
        const float Factor =
            (1 - static_cast<float>(G.DownPos.Y) / static_cast<float>(std::max(H, 1))) * 0.01f;
        S.RotateTxCoords(G.CtrlStart, Now, Factor);
      }
    } else if (PointsDrag && !SkeletonPage && S.RotateByMouse) {
      S.RotateByMouse(G.CtrlStart, Now, Constraints);
    }
    G.CtrlStart = G.CtrlEnd;
  }
}

// ---- Mouse up ----

void TViewportInput::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TViewportInputServices& S = Services;
  TViewportGesture& G = Gesture;
  G.OrbitArmed = false;
  if (S.SetOrbitArmed) S.SetOrbitArmed(false);
  if (S.ViewportsMouseUp) S.ViewportsMouseUp();
  G.TexRectDrag = false;
  G.TexRectMiddle = false;
  G.CtrlDrag = false;
  if (HasViewer() && S.View->HasCamera()) {
    if (G.SelectionRunning) {
      FinishSelection(Button, Shift, X, Y);
    } else {
      if (S.RecalcMovedPointsTxCoords) S.RecalcMovedPointsTxCoords(Button, Shift, X, Y);
      if (G.DownButton == mbMiddle && !Has(G.DownShift, ssCtrl) && G.MiddleNotMoved)
        SetFocus3DViewer(X, Y);
    }
  }
  G.SelectionRunning = false;
  G.MiddleDrag = false;
  G.MiddleNotMoved = false;
  // Whatever ended the gesture, the drag is over (its undo flag and texture copy go).
  if (S.EndDrag) S.EndDrag();
}

void TViewportInput::FinishSelection(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TViewportInputServices& S = Services;
  TViewportGesture& G = Gesture;
  G.SelectionRunning = false;
  if (TextureView() && Query(S.IsMeshMesh)) {
    if (S.TxViewMouseUp) S.TxViewMouseUp(Button, Shift, X, Y);
    return;
  }
  if (Query(S.InsertMode)) return;
  // A Shift gesture made with the middle button held and let go where it was pressed flies the
  // focus to the picked point instead of selecting.
  const TPoint Start = G.Selection.Start;
  if (!TextureView() && Has(Shift, ssShift) && !Has(Shift, ssCtrl) && G.SelectionMiddle &&
      std::abs(X - Start.X) <= 1 && std::abs(Y - Start.Y) <= 1) {
    if (S.SetFocusOnPickedPoint) S.SetFocusOnPickedPoint(mbMiddle, G.DownShift, Start.X, Start.Y);
    return;
  }
  if (S.SelectByMouse) S.SelectByMouse(Button, Shift, X, Y);
}

// ---- Focus, wheel and keys ----

void TViewportInput::SetFocus3DViewer(int32_t X, int32_t Y) {
  TViewportInputServices& S = Services;
  if (S.View == nullptr || S.View->ActiveViewport() != 0 || S.Octrees == nullptr) return;
  const TFocusPick Pick = PickFocusPoint(*S.View, *S.Octrees, X, Y, S.PickOtherObject);
  if (!Pick.Picked) return;
  if (!Pick.Hit) {
    Beep();
    return;
  }
  const TAffineVector C = S.View->CameraPosition();
  TAffineVector T;
  if (!S.View->CameraTarget(T)) T = Pick.Point;
  if (S.FlyCameraTo) S.FlyCameraTo(Pick.Point, VectorAdd(C, VectorSubtract(Pick.Point, T)));
  if (Pick.HasNormal && S.StoreFocusNormal) S.StoreFocusNormal(Pick.Normal);
}

void TViewportInput::MouseWheel(TShiftState Shift, int32_t Delta) {
  TViewportInputServices& S = Services;
  if (!HasViewer()) return;
  float Steps = static_cast<float>(Delta) / 120.0f;
  if (Has(Shift, ssShift)) Steps *= 0.1f;
  if (TextureView()) {
    if (Query(S.ViewerHasFocus) && S.AddZoom) S.AddZoom(Steps);
  } else if (ActiveViewport() >= 1 && ActiveViewport() <= 3) {
    if (S.ViewportsMouseWheel) S.ViewportsMouseWheel(Delta);
  } else if (Query(S.ViewerHasFocus)) {
    if (S.AddZoom) S.AddZoom(Steps);
    if (S.StopTargetFollow) S.StopTargetFollow();
  }
  if (S.RenewActivity) S.RenewActivity();
}

void TViewportInput::ToggleConstraint(bool& Flag) {
  Flag = !Flag;
}

void TViewportInput::UpdateMoveRotStatusBarText() {
  Constraints.BlockMask = BlockMaskOf(Constraints.BlockX, Constraints.BlockY, Constraints.BlockZ);
  if (Services.StatusText) Services.StatusText(1, MouseConstraintsText(Constraints));
  if (Services.ConstraintsChanged) Services.ConstraintsChanged(Constraints);
}

void TViewportInput::KeyUp(int32_t Key, TShiftState Shift) {
  TViewportInputServices& S = Services;
  const TShiftState Keys = Shift & (ssShift | ssCtrl | ssAlt);
  const bool Painting = Query(S.TextureEditorMode) && Query(S.InsertMode) && ActiveViewport() == 0;
  switch (Key) {
    case Qt::Key_Z:
    case Qt::Key_Y: {
      // The menu's shortcuts cannot reach a disabled item; painting undoes through them anyway.
      // Redo answers Ctrl+Y and Ctrl+Shift+Z too, as the menu item does.
      const bool Redo = Key == Qt::Key_Z ? Keys == (ssCtrl | ssAlt) || Keys == (ssCtrl | ssShift)
                                         : Keys == ssCtrl;
      if (Key == Qt::Key_Z && Keys == ssCtrl && Painting && !Query(S.UndoEnabled)) {
        if (S.Undo1Click) S.Undo1Click();
      } else if (Redo && Painting && !Query(S.RedoEnabled)) {
        if (S.Redo1Click) S.Redo1Click();
      }
      return;
    }
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_Exclam:
    case Qt::Key_At:
    case Qt::Key_NumberSign:
    case Qt::Key_Dollar: {
      // Shift turns the digit keys into their shifted characters.
      int32_t N = 0;
      switch (Key) {
        case Qt::Key_1:
        case Qt::Key_Exclam:
          N = 1;
          break;
        case Qt::Key_2:
        case Qt::Key_At:
          N = 2;
          break;
        case Qt::Key_3:
        case Qt::Key_NumberSign:
          N = 3;
          break;
        default:
          N = 4;
          break;
      }
      TMouseConstraints& C = Constraints;
      if (Has(Keys, ssShift)) {
        C.RotateAxis = N - 1;
      } else if (Has(Keys, ssCtrl)) {
        bool* Flags[4] = {&C.BlockX, &C.BlockY, &C.BlockZ, &C.KeepGrid};
        ToggleConstraint(*Flags[N - 1]);
      }
      UpdateMoveRotStatusBarText();
      return;
    }
    case Qt::Key_F1: {
      const uint8_t Mode = SelectionMode();
      if (S.ChangeSelectionMode)
        S.ChangeSelectionMode(!SelectionModePoints(Mode), SelectionModeAll(Mode));
      return;
    }
    case Qt::Key_F2: {
      if (S.RenameFocusedItem && S.RenameFocusedItem()) return;
      const uint8_t Mode = SelectionMode();
      if (S.ChangeSelectionMode)
        S.ChangeSelectionMode(SelectionModePoints(Mode), !SelectionModeAll(Mode));
      return;
    }
    case Qt::Key_F5:
      if ((Keys == ssShift || Query(S.AnimationPlays)) && S.Viewlines1Click) S.Viewlines1Click();
      return;
    case Qt::Key_F12:
      if (Keys == ssShift && S.CheckModel) S.CheckModel();
      return;
    default:
      return;
  }
}
