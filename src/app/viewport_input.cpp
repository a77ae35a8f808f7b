/*
 * Turns mouse, wheel and key events of the viewports into calls on the host, the view and the
 * document. MouseDown records in Gesture what was pressed and picked, MouseMove carries that drag
 * on in steps, and MouseUp finishes it and clears the drag flags. What a drag does depends on the
 * button, on Shift or Ctrl, on whether the texture view is shown and on what the press hit. Insert
 * mode takes over mesh presses to add points or split triangles. The keys mainly change the
 * movement constraints and the selection mode.
 */
#include "app/viewport_input.h"

#include <Qt>
#include <algorithm>
#include <cstdlib>

#include "app/editing_guards.h"
#include "app/editing_modes.h"
#include "common/geometry_3d.h"
#include "engine/checked_index.h"
#include "engine/ray_cast.h"
#include "engine/vector_geometry.h"
#include "model/undo_history.h"

namespace {

// True when at least one bit is shared, so with ButtonFlags it asks whether some mouse button is
// held.
bool Has(TShiftState Shift, TShiftState Flag) {
  return (Shift & Flag) != 0;
}

constexpr TShiftState ButtonFlags = ssLeft | ssRight | ssMiddle;

}  // namespace

// The result is an index into the Masks table of MouseConstraintsText, not a set of bits: 1 to 3
// block one axis, 4 to 6 two, and 7 all three. X and Z together give 5, shown as "x.z".
int32_t BlockMaskOf(bool BlockX, bool BlockY, bool BlockZ) {
  if (BlockX && BlockY) return BlockZ ? 7 : 4;
  if (BlockX) return BlockZ ? 5 : 1;
  if (BlockY) return BlockZ ? 6 : 2;
  return BlockZ ? 3 : 0;
}

std::string MouseConstraintsText(const TMouseConstraints& C) {
  static constexpr const char* Masks[8] = {"...", "x..", ".y.", "..z", "xy.", "x.z", ".yz", "xyz"};
  static constexpr const char* Axes[4] = {"x", "y", "z", "s"};
  // Both numbers index fixed tables, so they are clamped first. Mask 4 without the grid and with
  // axis 2 reads "xy.. | z".
  const int32_t Mask = ClampInt(C.BlockMask, 0, 7);
  const int32_t Axis = ClampInt(C.RotateAxis, 0, 3);
  return std::string(Masks[Mask]) + (C.KeepGrid ? "g" : ".") + " | " + Axes[Axis];
}

// The texture view counts only while viewport 0 is active; in the other viewports the mouse works
// on the 3D scene even if it is shown.
bool TViewportInput::TextureView() const {
  return ActiveViewport() == 0 && FHost.TextureViewShown();
}

bool TViewportInput::IsMeshMesh() const {
  return isMeshMesh(FDoc.MeshA1, FDoc.MeshCur);
}

void TViewportInput::TouchInsertedPoint(int32_t Point) {
  if (!FHost.TestEnter(true, false) || FDoc.MeshCur < 0 ||
      FDoc.MeshCur >= static_cast<int32_t>(FDoc.MeshA1.size()))
    return;
  TMeshA& Mesh = FDoc.MeshA1[static_cast<size_t>(FDoc.MeshCur)];
  // The index comes from the host's insertion and is checked against the mesh, then separately
  // against the marker colours, whose list may be shorter or absent.
  if (Point < 0 || static_cast<size_t>(Point) >= Mesh.Points.size()) return;
  Mesh.Points[static_cast<size_t>(Point)].Selected = 1;
  Mesh.Points[static_cast<size_t>(Point)].Bone = 0;
  if (Markers.Colors && Point < Markers.Colors->Count())
    (*Markers.Colors)[Point] = PointMarkerColors.Selected;
  FDoc.Mark(TChange::Selection | TChange::RedrawPoints);
}

// ---- Mouse down ----

void TViewportInput::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TViewportGesture& G = Gesture;
  // A pending resync is done once, before the orbit is armed for this press.
  if (G.OrbitResync) {
    G.OrbitResync = false;
    FHost.ResyncOrbit();
  }
  G.OrbitArmed = true;
  FHost.ArmOrbit(true);
  // The press's button, modifiers and position stay fixed for the whole gesture. MouseMove takes
  // its texture scaling zone and rotation factor from DownPos, and MouseUp decides about focusing
  // from DownButton and DownShift.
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
  FHost.BeginViewportDrag();

  FHost.ViewportPressed(X, Y);
  FHost.KeepFramesRunning();
  // The gesture has been reset by now, so even a press without a viewer leaves no picks from the
  // previous one behind.
  if (!HasViewer()) return;
  const bool TexView = TextureView();
  const bool Mesh = IsMeshMesh();

  if (Button == mbMiddle && !TexView) {
    // Shift with the middle button is a complete command in the 3D views. It returns even without
    // a mesh, so no pan or selection rectangle starts from it.
    if (Has(Shift, ssShift)) {
      if (Mesh) {
        if (!SelectionModePoints(SelectionMode())) {
          FHost.SelectAllTriangles(0);
        } else {
          FHost.ToggleAllPointsSelected();
        }
      }
      return;
    }
    if (!Has(Shift, ssCtrl)) {
      G.MiddleDrag = true;
      // Stays true until the drag pans. MouseUp takes a middle press that never panned as a click
      // that sets the focus.
      G.MiddleNotMoved = true;
      G.MiddleStart = {X, Y};
      G.MiddleShift = Shift;
      G.MiddleButton = Button;
    }
  }

  // Insert mode is tested first, so while it is on a mesh press starts neither a selection
  // rectangle nor a Ctrl drag.
  if (FHost.InsertModeOn() && Mesh) {
    InsertModePress(Button, Shift, X, Y);
  } else if (Has(Shift, ssShift) && Mesh) {
    G.Selection.Deselect = Has(Shift, ssRight);
    G.SelectionMiddle = Has(Shift, ssMiddle);
    if (Has(Shift, ButtonFlags)) {
      G.SelectionRunning = true;
      // Start and end begin at the same pixel, and MouseMove then moves only the end. The viewer's
      // size at the press is kept with them.
      G.Selection.Start = G.Selection.End = {X, Y};
      G.Selection.ViewerSize = View->ViewerSize();
      FHost.RepaintActiveViewer();
    }
  } else if (Has(Shift, ssCtrl) && Mesh) {
    G.CtrlDrag = true;
    G.CtrlStart = G.CtrlEnd = {X, Y};
    if (!TexView) {
      const TPickedObject Picked = View->PickObject(X, Y);
      // The preview is noted for every button, since it can be moved, rotated and scaled. The work
      // point and the light cones are noted only for the left button.
      G.PickedPreview = Picked.Kind != TPickedKind::None && Picked.Slot == TDisplaySlot::Preview;
      if (Button == mbLeft) {
        G.PickedWorkPoint = Picked.Kind == TPickedKind::WorkPointMarker;
        G.PickedCone = Picked.Kind == TPickedKind::LightCone ? Picked.ConeIndex : -1;
      }
      if (FHost.AnimationPageShown()) {
        // Bones can be dragged only if the press hit none of the things above, which have drags of
        // their own.
        G.BoneEditArmed =
            !G.PickedWorkPoint && !G.PickedPreview && G.PickedCone < 0 && FHost.BoneEditAvailable();
      }
    }
  } else if (Has(Shift, ssCtrl) && !TexView && FHost.AnimationPageShown() &&
             FHost.BoneEditAvailable()) {
    // A skeleton without meshes is posed too; only the bone drags follow this press.
    const TPickedObject Picked = View->PickObject(X, Y);
    G.BoneEditArmed = Picked.Kind != TPickedKind::WorkPointMarker &&
                      Picked.Kind != TPickedKind::LightCone &&
                      !(Picked.Kind != TPickedKind::None && Picked.Slot == TDisplaySlot::Preview);
    // Without bones to drag, CtrlDrag stays false and MouseMove ignores the gesture.
    G.CtrlDrag = G.BoneEditArmed;
    G.CtrlStart = G.CtrlEnd = {X, Y};
  }

  if (TexView && Mesh) {
    if (FHost.InsertModeOn() && ((Button == mbLeft && !Has(Shift, ssShift)) || Button == mbRight)) {
      // In insert mode the left button without Shift, or the right one, paints and does not grip
      // the texture rectangle.
      FHost.PaintOnTexturePress(Button, Shift, X, Y);
    } else if (Shift == ssLeft || Shift == ssMiddle) {
      int32_t EdgeX = 0, EdgeY = 0;
      FHost.TexRectEdgesAt(X, Y, EdgeX, EdgeY);
      // An edge value of 1 or 2 in either direction means the press gripped the rectangle.
      G.TexRectDrag = EdgeX == 1 || EdgeX == 2 || EdgeY == 1 || EdgeY == 2;
      G.TexRectMiddle = Button == mbMiddle;
    }
  }
}

// Shift with left adds a point, Shift with right splits the triangle under the cursor, and Shift
// with Ctrl and either button splits a border. The modifiers are compared exactly, so an
// additional button or key makes the press do nothing.
void TViewportInput::InsertModePress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TPickView& Viewer = *View;
  const TPickRay Ray = PickRayOf(Viewer, X, Y);
  if (Shift == (ssShift | ssLeft)) {
    const TPickedObject Picked = Viewer.PickObject(X, Y);
    TPickOctrees::THit Hit;
    bool OnMesh = false;
    if (Picked.Kind == TPickedKind::MeshDisplay && Octrees) {
      // The displays are prepared before the ray is cast, since the exact hit is looked up in the
      // octrees.
      Octrees->PrepareDisplays();
      OnMesh = CastPickedMesh(*Octrees, Picked, Ray, Hit);
    }
    int32_t Added = -1;
    if (OnMesh) {
      TUndoPointOnce Undo(&FDoc.Undo, "Add point");
      Added = FHost.InsertPointAt(Hit.Point, Undo);
    } else if (Viewer.ActiveViewport() != 0) {
      // On the plane through the origin across the axis view.
      TAffineVector P = Ray.Start;
      // Clearing the coordinate along the view moves the ray's start onto that plane. Looking
      // along Z, (3, 2, 50) becomes (3, 2, 0). In viewport 0 a press beside the mesh adds nothing.
      P[static_cast<size_t>(DominantAxis(Viewer.CameraDirection()))] = 0;
      TUndoPointOnce Undo(&FDoc.Undo, "Add point");
      Added = FHost.InsertPointAt(P, Undo);
    }
    // Only a point that was added becomes the selected one.
    if (Added >= 0) TouchInsertedPoint(Added);
    return;
  }
  const bool Border = Shift == (ssShift | ssCtrl | ssLeft) || Shift == (ssShift | ssCtrl | ssRight);
  const bool Inner = Shift == (ssShift | ssRight);
  if (!Border && !Inner) return;
  if (!FHost.TestEnter(true, true) || !Octrees) return;
  const TPickedObject Picked = Viewer.PickObject(X, Y);
  // Only the current mesh can be split; a hit on another display is ignored.
  if (Picked.Kind != TPickedKind::MeshDisplay || Picked.Slot != TDisplaySlot::Current ||
      Picked.Mesh == nullptr)
    return;
  TPickOctrees::THit Hit;
  if (!CastPickedMesh(*Octrees, Picked, Ray, Hit)) return;
  // The cast gives a point in space, while the host needs a triangle index, so the triangle is
  // searched for again in the current face group.
  const int32_t Triangle = TriangleUnderHit(Ray, Hit.Point);
  if (Triangle < 0) return;
  if (Border) {
    TUndoPointOnce Undo(&FDoc.Undo, "Subdivide border by mouse");
    FHost.SubdivideBorderAt(Triangle, Button == mbRight, Hit.Point, Undo);
  } else {
    TUndoPointOnce Undo(&FDoc.Undo, "Subdivide triangle by mouse");
    FHost.SubdivideTriangleAt(Triangle, Hit.Point, Undo);
  }
}

// Returns the first triangle that the ray meets within 0.001 of Hit, or -1. Where several
// triangles share the spot, the lowest index wins. The distance test drops triangles the same ray
// crosses further in front or behind.
int32_t TViewportInput::TriangleUnderHit(const TPickRay& Ray, const TAffineVector& Hit) const {
  // The current face group's triangles at the point markers' positions (where the points are
  // drawn while they are dragged).
  if (Markers.Positions == nullptr || !ValidIndex(FDoc.MeshA1, FDoc.MeshCur) ||
      !ValidIndex(FDoc.MeshA1[static_cast<size_t>(FDoc.MeshCur)].FaceG, FDoc.FaceCur))
    return -1;
  const TAffineVectorList& Positions = *Markers.Positions;
  const auto& Triangles = FDoc.MeshA1[static_cast<size_t>(FDoc.MeshCur)]
                              .FaceG[static_cast<size_t>(FDoc.FaceCur)]
                              .FgTrig;
  const int32_t N = static_cast<int32_t>(Triangles.size());
  const int32_t Count = Positions.Count();
  for (int32_t I = 0; I < N; ++I) {
    const TTrigA& T3 = Triangles[static_cast<size_t>(I)];
    // Triangles that refer to points outside the marker list are skipped, as there is no position
    // to test them at.
    if (T3.P0 < 0 || T3.P1 < 0 || T3.P2 < 0 || T3.P0 >= Count || T3.P1 >= Count || T3.P2 >= Count)
      continue;
    const TAffineVector A = Positions[T3.P0], B = Positions[T3.P1], C = Positions[T3.P2];
    float T, U, V;
    if (!RayTriangleIntersect(Ray.Start, Ray.Vector, A, B, C, true, T, U, V)) continue;
    if (VectorDistance(VectorAdd(Ray.Start, VectorScale(Ray.Vector, T)), Hit) <= 0.001f) return I;
  }
  return -1;
}

// ---- Mouse move ----

void TViewportInput::PanByMiddleDrag(int32_t X, int32_t Y) {
  TPickView& Viewer = *View;
  TAffineVector Target;
  if (!Viewer.CameraTarget(Target)) return;
  const TAffineVector C = Viewer.CameraPosition();
  const float D = VectorDistance(C, Target);
  const float H = static_cast<float>(Viewer.ViewerSize().Y);
  const TPoint& S = Gesture.MiddleStart;
  // The old and the new cursor position are both taken along their view vectors by D, the distance
  // from camera to target, so the pan grows with that distance. Y is turned round with H - Y
  // because ScreenToVector counts from the bottom: in a viewer 600 high, 100 becomes 500.
  const TAffineVector Now = VectorAdd(
      C, VectorScale(Viewer.ScreenToVector(static_cast<float>(X), H - static_cast<float>(Y)), D));
  const TAffineVector Before = VectorAdd(
      C,
      VectorScale(Viewer.ScreenToVector(static_cast<float>(S.X), H - static_cast<float>(S.Y)), D));
  // The scene follows the cursor: the goals move against the cursor's motion.
  FHost.PanCamera(VectorSubtract(Before, Now));
}

void TViewportInput::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TViewportGesture& G = Gesture;
  // Once the middle button is up the pan is over, even if its release was not seen here.
  if (!Has(Shift, ssMiddle)) G.MiddleDrag = false;
  if (G.MiddleDrag && G.MiddleStart.X >= 0 && G.MiddleStart.Y >= 0 &&
      (std::abs(X - G.MiddleStart.X) > 2 || std::abs(Y - G.MiddleStart.Y) > 2) &&
      ActiveViewport() == 0) {
    PanByMiddleDrag(X, Y);
    // Each pan starts from the last panned position. Moves of up to 2 pixels are left to add up,
    // so a slow drag still pans once it passes the limit.
    G.MiddleStart = {X, Y};
    G.MiddleNotMoved = false;
  }
  if (Has(Shift, ButtonFlags)) FHost.KeepFramesRunning();
  if (!HasViewer()) return;
  const bool TexView = TextureView();
  const bool Mesh = IsMeshMesh();

  if (TexView && Mesh) {
    FHost.DragTexRect(Shift, X, Y);
    // Painting keeps a nested MouseMove call from painting again while a stroke step is still
    // under way.
    if (FHost.InsertModeOn() && Has(Shift, ssLeft) && !Has(Shift, ssShift) && !G.Painting) {
      G.Painting = true;
      FHost.PaintOnTextureMove(Shift, X, Y);
      G.Painting = false;
    }
  } else if (ActiveViewport() >= 1 && ActiveViewport() <= 3) {
    FHost.OrbitAxisView(Shift, X, Y);
  }
  G.LastMouse = {X, Y};

  // The middle button keeps a rectangle going only in the texture view.
  const bool SelectState = Has(Shift, ssShift) && (Has(Shift, ssLeft) || Has(Shift, ssRight) ||
                                                   (Has(Shift, ssMiddle) && TexView));
  if (SelectState) {
    if (G.SelectionRunning) {
      G.Selection.End = {X, Y};
      FHost.RepaintActiveViewer();
    }
  } else {
    // Letting Shift go cancels the rectangle.
    G.SelectionRunning = false;
  }

  const TPoint Now{X, Y};
  const bool Ctrl = Has(Shift, ssCtrl);
  const bool SkeletonPage =
      FHost.AnimationPageShown() && FHost.CurrentPage() == TEditorPage::Skeleton;
  // The press picked something else than the selected points.
  bool PointsDrag = true;
  if (FHost.AnimationPageShown() && G.BoneEditArmed && !TexView && G.CtrlDrag && Ctrl) {
    if (Has(Shift, ssRight)) {
      FHost.DragBone(TViewportDrag::Rotate, G.CtrlStart, Now);
    } else if (Has(Shift, ssLeft)) {
      FHost.DragBone(TViewportDrag::Move, G.CtrlStart, Now);
    } else if (Has(Shift, ssMiddle)) {
      FHost.DragBone(TViewportDrag::MoveRotate, G.CtrlStart, Now);
    }
    // Moving the start along makes each event pass on only the newest step of the drag.
    G.CtrlStart = G.CtrlEnd = Now;
    PointsDrag = false;
  }
  // With the left button the preview is moved further down, through DragWorkPoint.
  if (Ctrl && (Has(Shift, ssMiddle) || Has(Shift, ssRight)) && G.PickedPreview && !TexView &&
      G.CtrlDrag) {
    if (Has(Shift, ssMiddle)) {
      FHost.DragPrimitive(TViewportDrag::Scale, G.CtrlStart, Now);
    } else {
      FHost.DragPrimitive(TViewportDrag::Rotate, G.CtrlStart, Now);
    }
    G.CtrlStart = G.CtrlEnd = Now;
    PointsDrag = false;
  }
  // Everything below needs Ctrl to be held now and also to have started the drag at the press.
  if (!Ctrl || !G.CtrlDrag) return;

  const int32_t H = View->ViewerSize().Y;
  if (Has(Shift, ssLeft)) {
    G.CtrlEnd = Now;
    if (TexView) {
      if (Mesh && FHost.TestEnter(true, true)) {
        const float Scale = FHost.TextureViewScale();
        // Screen Y grows downwards, so its difference is taken the other way round. At a scale of
        // 0.01, a move from (100, 200) to (110, 190) shifts both coordinates by about 0.1.
        FHost.MoveTexCoordsBy(static_cast<float>(X - G.CtrlStart.X) * Scale,
                              static_cast<float>(G.CtrlStart.Y - Y) * Scale);
      }
      // The start moves on even when TestEnter refuses the edit, so the refused distance is not
      // made up later in one jump.
      G.CtrlStart = G.CtrlEnd;
    } else if (G.PickedCone >= 0) {
      // The cone and the work point are placed from the drag's start, not stepped.
      FHost.DragLightCone(G.CtrlStart, Now, G.PickedCone);
    } else if (G.PickedWorkPoint || G.PickedPreview) {
      FHost.DragWorkPoint(G.CtrlStart, Now, G.PickedPreview);
    } else if (PointsDrag && !SkeletonPage) {
      FHost.DragSelection(TViewportDrag::Move, G.CtrlStart, Now);
      G.CtrlStart = G.CtrlEnd;
    }
  }
  if (Has(Shift, ssMiddle)) {
    G.CtrlEnd = Now;
    if (TexView) {
      if (Mesh && FHost.TestEnter(true, true)) {
        // The zone runs from 0 at the top to 4 at the bottom and follows the press, so it does not
        // change during the drag. A press at Y 100 in a view 400 high gives zone 1. The lower
        // bound of 4 keeps the divisor above zero.
        const int32_t Zone =
            ClampInt(RoundToInt(static_cast<double>(G.DownPos.Y) / std::max(H, 4) * 4), 0, 4);
        FHost.ScaleTexCoordsByMouse(G.CtrlStart, Now, Zone);
      }
    } else if (PointsDrag && !SkeletonPage) {
      FHost.DragSelection(TViewportDrag::Scale, G.CtrlStart, Now);
    }
    G.CtrlStart = G.CtrlEnd;
  }
  if (Has(Shift, ssRight)) {
    G.CtrlEnd = Now;
    if (TexView) {
      if (Mesh) {
        // The rotation is strongest for presses near the top and falls to 0 at the bottom edge:
        // pressed at Y 100 of 400, the factor is 0.0075.
        const float Factor =
            (1 - static_cast<float>(G.DownPos.Y) / static_cast<float>(std::max(H, 1))) * 0.01f;
        FHost.RotateTexCoordsByMouse(G.CtrlStart, Now, Factor);
      }
    } else if (PointsDrag && !SkeletonPage) {
      FHost.DragSelection(TViewportDrag::Rotate, G.CtrlStart, Now);
    }
    G.CtrlStart = G.CtrlEnd;
  }
}

// ---- Mouse up ----

void TViewportInput::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TViewportGesture& G = Gesture;
  G.OrbitArmed = false;
  FHost.ArmOrbit(false);
  FHost.ViewportReleased();
  G.TexRectDrag = false;
  G.TexRectMiddle = false;
  G.CtrlDrag = false;
  if (HasViewer() && View->HasCamera()) {
    if (G.SelectionRunning) {
      FinishSelection(Button, Shift, X, Y);
    } else {
      FHost.RecalcDraggedTexCoords();
      // The modifiers of the press count here, not those at the release, so letting go of a key
      // first makes no difference.
      if (G.DownButton == mbMiddle && !Has(G.DownShift, ssCtrl) && G.MiddleNotMoved)
        SetFocus3DViewer(X, Y);
    }
  }
  G.SelectionRunning = false;
  G.MiddleDrag = false;
  G.MiddleNotMoved = false;
  // Whatever ended the gesture, the drag is over (its undo flag and texture copy go).
  FHost.EndViewportDrag();
}

void TViewportInput::FinishSelection(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TViewportGesture& G = Gesture;
  // The rectangle is marked as ended before the host acts on it. The texture view then comes
  // first, insert mode drops the gesture, and only what is left focuses or selects.
  G.SelectionRunning = false;
  if (TextureView() && IsMeshMesh()) {
    FHost.TexViewGestureEnd(Button, Shift, X, Y);
    return;
  }
  if (FHost.InsertModeOn()) return;
  // A Shift gesture made with the middle button held and let go where it was pressed flies the
  // focus to the picked point instead of selecting.
  const TPoint Start = G.Selection.Start;
  // One pixel of jitter still counts as the same place: from (200, 100), a release at (201, 99)
  // focuses, while one at (202, 100) selects.
  if (!TextureView() && Has(Shift, ssShift) && !Has(Shift, ssCtrl) && G.SelectionMiddle &&
      std::abs(X - Start.X) <= 1 && std::abs(Y - Start.Y) <= 1) {
    FHost.FocusOnPickedPoint(mbMiddle, G.DownShift, Start.X, Start.Y);
    return;
  }
  FHost.SelectByGesture(Button, Shift, X, Y);
}

// ---- Focus, wheel and keys ----

void TViewportInput::SetFocus3DViewer(int32_t X, int32_t Y) {
  if (View == nullptr || View->ActiveViewport() != 0 || Octrees == nullptr) return;
  const TFocusPick Pick = PickFocusPoint(*View, *Octrees, X, Y, FHost);
  if (!Pick.Picked) return;
  // Something was picked but the ray found no surface point, which is answered with a beep; a
  // press on nothing is passed over silently.
  if (!Pick.Hit) {
    FHost.Beep();
    return;
  }
  const TAffineVector C = View->CameraPosition();
  TAffineVector T;
  // Without a target the picked point stands in for it, so the offset below is zero and the camera
  // stays where it is.
  if (!View->CameraTarget(T)) T = Pick.Point;
  // The camera moves by the same offset as its target, which keeps viewing direction and distance.
  // With the camera at (0, 0, 10), the target at the origin and (2, 0, 0) picked, it flies to (2,
  // 0, 10).
  FHost.FlyCameraTo(Pick.Point, VectorAdd(C, VectorSubtract(Pick.Point, T)));
  // The surface normal at the focus, for the work point's axes.
  if (Pick.HasNormal) FDoc.WorkPoint.FocusNormal = Pick.Normal;
}

void TViewportInput::MouseWheel(TShiftState Shift, int32_t Delta) {
  if (!HasViewer()) return;
  // A delta of 120 is one step, and Shift makes it ten times finer: 240 with Shift gives 0.2.
  float Steps = static_cast<float>(Delta) / 120.0f;
  if (Has(Shift, ssShift)) Steps *= 0.1f;
  if (TextureView()) {
    if (FHost.ViewerHasFocus()) FHost.ZoomCamera(Steps);
  } else if (ActiveViewport() >= 1 && ActiveViewport() <= 3) {
    // The axis views take the raw delta, so Shift has no effect here, and they need no keyboard
    // focus.
    FHost.StepAxisViewZoom(Delta);
  } else if (FHost.ViewerHasFocus()) {
    FHost.ZoomCamera(Steps);
    FHost.StopCameraFollow();
  }
  FHost.KeepFramesRunning();
}

void TViewportInput::ToggleConstraint(bool& Flag) {
  Flag = !Flag;
}

void TViewportInput::UpdateMoveRotStatusBarText() {
  // BlockMask is derived from the three flags, so a change to them has to pass through here before
  // the text is right.
  Constraints.BlockMask = BlockMaskOf(Constraints.BlockX, Constraints.BlockY, Constraints.BlockZ);
  FHost.StatusText(1, MouseConstraintsText(Constraints));
  FHost.ShowMouseConstraints();
}

void TViewportInput::KeyUp(int32_t Key, TShiftState Shift) {
  // Held mouse buttons are removed, so the exact comparisons below see only the modifier keys.
  const TShiftState Keys = Shift & (ssShift | ssCtrl | ssAlt);
  const bool Painting = FHost.TextureViewShown() && FHost.InsertModeOn() && ActiveViewport() == 0;
  switch (Key) {
    case Qt::Key_Z:
    case Qt::Key_Y: {
      // The menu's shortcuts cannot reach a disabled item; painting undoes through them anyway.
      // Redo answers Ctrl+Y and Ctrl+Shift+Z too, as the menu item does.
      const bool Redo = Key == Qt::Key_Z ? Keys == (ssCtrl | ssAlt) || Keys == (ssCtrl | ssShift)
                                         : Keys == ssCtrl;
      // Undo is called here only while the menu item is disabled. With an enabled item its own
      // shortcut does the work, and one key press would otherwise undo twice.
      if (Key == Qt::Key_Z && Keys == ssCtrl && Painting && !FDoc.Undo.Undo1().Enabled) {
        FHost.Undo();
      } else if (Redo && Painting && !FDoc.Undo.Redo1().Enabled) {
        FHost.Redo();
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
      // Shift is tested before Ctrl and wins if both are held. It picks the rotation axis, where 4
      // gives index 3, shown as "s". A digit without either key only refreshes the display.
      if (Has(Keys, ssShift)) {
        C.RotateAxis = N - 1;
      } else if (Has(Keys, ssCtrl)) {
        // The order matches the digits: Ctrl with 1, 2 or 3 toggles the block on X, Y or Z, and
        // with 4 the grid.
        bool* Flags[4] = {&C.BlockX, &C.BlockY, &C.BlockZ, &C.KeepGrid};
        ToggleConstraint(*Flags[N - 1]);
      }
      UpdateMoveRotStatusBarText();
      return;
    }
    case Qt::Key_F1: {
      const uint8_t Mode = SelectionMode();
      // F1 flips between points and triangles and keeps the other half of the mode; F2 below does
      // the reverse, unless a focused list item takes the key for renaming.
      FHost.SetSelectionMode(!SelectionModePoints(Mode), SelectionModeAll(Mode));
      return;
    }
    case Qt::Key_F2: {
      if (FHost.RenameFocusedListItem()) return;
      const uint8_t Mode = SelectionMode();
      FHost.SetSelectionMode(SelectionModePoints(Mode), !SelectionModeAll(Mode));
      return;
    }
    case Qt::Key_F5:
      // While an animation plays F5 works with or without Shift; otherwise Shift alone must be
      // held.
      if (Keys == ssShift || FHost.AnimationPlays()) FHost.ToggleLinesView();
      return;
    case Qt::Key_F12:
      if (Keys == ssShift) FHost.CheckModelAgainstLists();
      return;
    default:
      return;
  }
}
