/*
 * Shows one perspective view or four views in a panel and turns mouse input into camera motion.
 * For axis views, input is stored as pending pan and zoom, which UpdateFrame spends bit by bit
 * while refitting the grid. The per-view arrays share one index: 0 is the perspective view, whose
 * viewer and camera are set from outside, and 1 to 3 are the axis views, whose viewers
 * ToggleFourViews makes. Grids, planes and HUD objects belong to a view through a Buffer pointer
 * into its viewer.
 */
#include "app/ui/viewport_manager.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QWidget>
#include <cmath>

#include "app/key_state.h"
#include "engine/picture_files.h"
#include "engine/vector_geometry.h"

namespace {

constexpr uint32_t ActivityWindowMs = 500;

QRect ToQRect(const TViewRect& R) {
  return QRect(R.Left, R.Top, R.Width > 0 ? R.Width : 1, R.Height > 0 ? R.Height : 1);
}

}  // namespace

TA4View::TA4View(TGLBaseSceneObject* GridsParentObject, TGLBaseSceneObject* HudParentObject,
                 QWidget* Control, const TActivityClock* Clock)
    : GridsParent(GridsParentObject),
      HudParent(HudParentObject),
      ParentControl(Control),
      Clock_(Clock) {
  if (ParentControl != nullptr) {
    Frame = new QFrame(ParentControl);
    Frame->setAutoFillBackground(true);
    QPalette P = Frame->palette();
    P.setColor(QPalette::Window, QColor(0, 0, 255));
    Frame->setPalette(P);
    Frame->hide();
    ParentControl->installEventFilter(this);
  }
  AxisLength = AxisLineLength;
  GridExtentFactor = 1;
  // The tables must be filled before CreateGrids, because PlaceGrids uses ViewAxis to decide where
  // each grid stands.
  for (int32_t I = 1; I <= 3; ++I) {
    const TAxisViewSetup S = AxisTable(I);
    ViewAxis[static_cast<size_t>(I)] = S.ViewAxis;
    UpAxis[static_cast<size_t>(I)] = S.UpAxis;
    UpSign[static_cast<size_t>(I)] = S.UpSign;
    GridStep[static_cast<size_t>(I)] = 1;
  }
  // Grids and axis lines are built only under an empty parent. Otherwise their pointers stay null,
  // which the methods using them check for.
  if (GridsParent != nullptr && GridsParent->Count() == 0) {
    CreateGrids();
    UpdateBackgroundPlanes();
  }
}

// Scene objects go first, since grids, planes, labels and pictures hold pointers into the viewers'
// buffers. Viewers[0] came from outside and is not deleted here; the frame is left to its Qt
// parent.
TA4View::~TA4View() {
  if (ParentControl != nullptr) ParentControl->removeEventFilter(this);
  if (HudParent != nullptr) HudParent->DeleteChildren();
  if (GridsParent != nullptr) GridsParent->DeleteChildren();
  Cameras = {};
  Grids = {};
  Labels = {};
  Pictures = {};
  Planes = {};
  AxisLines = nullptr;
  for (int32_t I = 3; I >= 1; --I) {
    delete Viewers[static_cast<size_t>(I)];
    Viewers[static_cast<size_t>(I)] = nullptr;
  }
}

// The viewers are laid out before the signal, so its receivers read the new geometry. Returning
// the base result lets the event go on to the control.
bool TA4View::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ParentControl && Event->type() == QEvent::Resize) {
    // The orientation pictures keep their corner.
    AxisPictureRefresh = true;
    if (FourViews) {
      Relayout();
    } else {
      FillParent(Viewers[0]);
    }
    emit ViewsResized();
  }
  return QObject::eventFilter(Watched, Event);
}

bool TA4View::ActivityRecent() const {
  return Clock_ == nullptr || Clock_->MsSinceActivity() < ActivityWindowMs;
}

void TA4View::FillParent(TGLSceneViewer* Viewer) {
  if (Viewer != nullptr && ParentControl != nullptr) {
    Viewer->setGeometry(ParentControl->rect());
  }
}

void TA4View::CreateGrids() {
  for (size_t I = 0; I < Grids.size(); ++I) {
    auto* G = GridsParent->AddNewChild<TMyXYZGrid>();
    G->LineColor = {0.55f, 0.55f, 0.55f, 1};
    G->LineWidth = 1;
    G->Visible = false;
    Grids[I] = G;
  }
  AxisLines = GridsParent->AddNewChild<TGLLinesInVis>();
  AxisLines->NodesAspect = lnaInvisible;
  AxisLines->Options = loUseNodeColorForLines;
  AxisLines->SplineMode = lsmSegments;
  AxisLines->Division = 1;
  AxisLines->LineWidth = 1;
  AxisLines->Visible = false;
  PlaceGrids();
  BuildAxisLines();
}

// View V owns Grids[2 * (V - 1)] and the one after it, so view 2 has 2 and 3. Both stand across
// the view axis, one at -L and one at L. Their ranges go back to -20..20 with step 1, so
// UpdateGridStep has to run afterwards to fit them to the view again.
void TA4View::PlaceGrids() {
  const float L = AxisGridOffset(FrontGrid);
  static constexpr uint8_t PartBits[3] = {gpX, gpY, gpZ};
  for (int32_t V = 1; V <= 3; ++V) {
    const auto Axis = static_cast<size_t>(ViewAxis[static_cast<size_t>(V)]);
    for (int32_t K = 0; K < 2; ++K) {
      TMyXYZGrid* G = Grids[static_cast<size_t>(2 * (V - 1) + K)];
      if (G == nullptr) continue;
      G->Parts = 0;
      TGLSamplingScale* S[3] = {&G->XSamplingScale, &G->YSamplingScale, &G->ZSamplingScale};
      for (size_t A = 0; A < 3; ++A) {
        const bool Drawn = A != Axis;
        if (Drawn) G->Parts |= PartBits[A];
        *S[A] = {-20, 20, Drawn ? 1.0f : 0.0f, 0};
      }
      G->Position = {0, 0, 0};
      G->Position[Axis] = K == 0 ? -L : L;
    }
  }
}

void TA4View::BuildAxisLines() {
  if (AxisLines == nullptr) return;
  AxisLines->ClearNodes();
  for (const TColoredNode& N : AxisLineNodes(FrontGrid, AxisLength)) {
    AxisLines->AddNode(N.Position, N.Color);
  }
}

// Puts the camera on the positive side of its axis, looking back: ViewAxis 0 gives position
// (AxisCameraDistance, 0, 0) and direction (-1, 0, 0). Earlier pans, zooms and flips are lost.
void TA4View::SetupAxisCamera(int32_t V) {
  TGLCamera* C = Cameras[static_cast<size_t>(V)];
  if (C == nullptr) return;
  const auto Axis = static_cast<size_t>(ViewAxis[static_cast<size_t>(V)]);
  TAffineVector Dir{0, 0, 0}, Pos{0, 0, 0}, Up{0, 0, 0};
  Dir[Axis] = -1;
  Pos[Axis] = AxisCameraDistance;
  Up[static_cast<size_t>(UpAxis[static_cast<size_t>(V)])] =
      static_cast<float>(UpSign[static_cast<size_t>(V)]);
  C->Up = Up;
  C->SetDirection(Dir);
  C->SetUp(Up);
  C->Position = Pos;
  C->CameraStyle = csOrthogonal;
  C->SetTargetObject(nullptr);
  C->FocalLength = AxisCameraFocalLength;
  C->DepthOfView = AxisCameraDepthOfView;
  // Ties the view's two grids to its viewer, so CreateAxisViewer must store the viewer in Viewers
  // before it calls this method.
  if (TGLSceneViewer* Viewer = Viewers[static_cast<size_t>(V)]) {
    for (int32_t K = 0; K < 2; ++K) {
      if (TMyXYZGrid* G = Grids[static_cast<size_t>(2 * (V - 1) + K)]) G->Buffer = &Viewer->Buffer;
    }
  }
}

// Needs Viewers[0], whose handlers, sample count and buffer settings are taken over as they are
// now; handlers assigned to viewer 0 later do not carry over. An existing camera is reused.
TGLSceneViewer* TA4View::CreateAxisViewer(int32_t V) {
  TGLSceneViewer* V0 = Viewers[0];
  auto* Viewer = new TGLSceneViewer(ParentControl, V0->Samples());
  Viewer->Tag = V;
  Viewer->OnMouseDown = V0->OnMouseDown;
  Viewer->OnMouseMove = V0->OnMouseMove;
  Viewer->OnMouseUp = V0->OnMouseUp;
  Viewer->OnMouseWheel = V0->OnMouseWheel;
  Viewer->Buffer.CopySettings(V0->Buffer);
  Viewer->SetVSync(V0->Buffer.VSync);
  Viewer->Buffer.OnBeforeRender = V0->Buffer.OnBeforeRender;
  Viewer->Buffer.OnAfterRender = V0->Buffer.OnAfterRender;
  Viewers[static_cast<size_t>(V)] = Viewer;
  if (Cameras[static_cast<size_t>(V)] == nullptr && GridsParent != nullptr) {
    Cameras[static_cast<size_t>(V)] = GridsParent->AddNewChild<TGLCamera>();
  }
  SetupAxisCamera(V);
  Viewer->SetCamera(Cameras[static_cast<size_t>(V)]);
  return Viewer;
}

void TA4View::UpdateViewPicture(int32_t V) {
  if (V < 1 || V > 3) return;
  TGLHUDSpriteVis* S = Pictures[static_cast<size_t>(V)];
  if (S == nullptr) return;
  S->Material.Texture.Image = DrawViewGizmoBitmap(static_cast<int32_t>(S->Width),
                                                  static_cast<int32_t>(S->Height), ViewLabel(V));
  S->Material.Texture.SetEnabled(true);
}

// Every view is marked pending before it is tried. One without a viewer or camera keeps its mark,
// and ToggleFourViews frames it when it appears.
void TA4View::FrameAxisViews(const TViewFraming& Framing) {
  Framing_ = Framing;
  for (int32_t V = 1; V <= 3; ++V) {
    FramePending_[static_cast<size_t>(V)] = true;
    FrameAxisView(V);
  }
}

void TA4View::FrameAxisView(int32_t V) {
  const auto I = static_cast<size_t>(V);
  TGLCamera* C = Cameras[I];
  const TGLSceneViewer* Viewer = Viewers[I];
  if (!Framing_ || C == nullptr || Viewer == nullptr) return;
  // The camera stays on its side of the view axis; it moves across the view onto the centre.
  for (size_t A = 0; A < 3; ++A) {
    if (static_cast<int32_t>(A) != ViewAxis[I]) C->Position[A] = Framing_->Centre[A];
  }
  C->FocalLength = OrthoFramingFocalLength(Framing_->Radius, C->NearPlaneBias, Viewer->width(),
                                           Viewer->height());
  // Motion still waiting is dropped, or UpdateFrame would carry the view off its new centre.
  PendingPanH[I] = PendingPanV[I] = PendingZoom[I] = 0;
  FramePending_[I] = false;
  UpdateGridStep(V);
}

// Once four views are on, the argument no longer matters: an active axis view is enlarged or
// restored, while an active perspective view brings back the single layout. Asking for one view
// when one is already shown does nothing. Axis viewers are hidden rather than deleted, so they can
// be reused.
void TA4View::ToggleFourViews(bool WantFour) {
  if (!WantFour && !FourViews) return;
  if (ParentControl == nullptr || Viewers[0] == nullptr) return;
  if (FourViews) {
    if (ActiveViewport != 0) {
      Maximised = !Maximised;
      Relayout();
    } else {
      for (int32_t V = 3; V >= 1; --V) {
        if (Viewers[static_cast<size_t>(V)] != nullptr) Viewers[static_cast<size_t>(V)]->hide();
      }
      FillParent(Viewers[0]);
      ActiveViewport = 0;
      FourViews = false;
      Maximised = false;
      SetGridsVisible(false);
    }
  } else {
    Rects = GetQuarterRects(ParentControl->width(), ParentControl->height());
    Viewers[0]->hide();
    for (int32_t V = 1; V <= 3; ++V) {
      const auto I = static_cast<size_t>(V);
      // CreateAxisViewer also sets up the camera, which the picture and label below read through
      // ViewLabel, so it has to come first.
      TGLSceneViewer* Viewer = Viewers[I] != nullptr ? Viewers[I] : CreateAxisViewer(V);
      if (Pictures[I] == nullptr && HudParent != nullptr) {
        auto* S = HudParent->AddNewChild<TGLHUDSpriteVis>();
        S->Buffer = &Viewer->Buffer;
        S->Width = 24;
        S->Height = 24;
        S->Position = {12, 12, 0};
        S->Material.MaterialOptions = moNoLighting;
        S->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
        S->Material.BlendingMode = bmTransparency;
        S->Material.Texture.TextureMode = tmReplace;
        S->Material.Texture.ImageAlpha = tiaTopLeftPointColorTransparent;
        S->Material.Texture.MinFilter = miNearest;
        S->Material.Texture.MagFilter = maNearest;
        Pictures[I] = S;
        UpdateViewPicture(V);
      }
      if (Labels[I] == nullptr && HudParent != nullptr) {
        auto* L = HudParent->AddNewChild<TGLHUDTextVis>();
        L->Buffer = &Viewer->Buffer;
        L->BitmapFont = HudFont;
        L->Position = {4.0f, 0, 0.1f};
        L->ModulateColor = {0, 0, 0, 1};
        L->Text = ViewLabel(V);
        L->Visible = false;
        Labels[I] = L;
      }
      Viewer->setGeometry(ToQRect(Rects[I]));
      Viewer->show();
      // Framing waits until after setGeometry because the zoom is computed from the viewer's width
      // and height.
      if (FramePending_[I]) FrameAxisView(V);
    }
    SetGridsVisible(true);
    Viewers[0]->setGeometry(ToQRect(Rects[0]));
    Viewers[0]->show();
    ActiveViewport = 0;
    FourViews = true;
    Maximised = false;
    SetGridsVisible(true);
    UpdateBackgroundPlanes();
  }
  PlaceFrame();
}

// Applies the present mode without changing it. When enlarged, only the active viewer is shown and
// Rects keeps its old values; otherwise the quarters are computed afresh from the control's size.
void TA4View::Relayout() {
  if (!FourViews || ParentControl == nullptr) return;
  if (Maximised) {
    if (Frame != nullptr) Frame->hide();
    for (int32_t V = 0; V < 4; ++V) {
      TGLSceneViewer* Viewer = Viewers[static_cast<size_t>(V)];
      if (Viewer == nullptr) continue;
      if (V == ActiveViewport) {
        FillParent(Viewer);
        Viewer->show();
      } else {
        Viewer->hide();
      }
    }
    return;
  }
  Rects = GetQuarterRects(ParentControl->width(), ParentControl->height());
  for (int32_t V = 0; V < 4; ++V) {
    if (TGLSceneViewer* Viewer = Viewers[static_cast<size_t>(V)]) {
      Viewer->setGeometry(ToQRect(Rects[static_cast<size_t>(V)]));
      Viewer->show();
    }
  }
  PlaceFrame();
  if (Frame != nullptr) Frame->show();
}

// The frame is one pixel larger on each side and lies below the viewers, so just its edge shows. A
// viewer at (100, 50) of 200 x 150 gets a frame at (99, 49) of 202 x 152.
void TA4View::PlaceFrame() {
  if (Frame == nullptr) return;
  const TGLSceneViewer* Viewer = ActiveViewer();
  if (!FourViews || Maximised || Viewer == nullptr) {
    Frame->hide();
    return;
  }
  const QRect R = Viewer->geometry();
  Frame->setGeometry(R.left() - 1, R.top() - 1, R.width() + 2, R.height() + 2);
  Frame->lower();
  Frame->show();
}

TGLSceneViewer* TA4View::ActiveViewer() const {
  if (ActiveViewport < 0 || ActiveViewport > 3) return nullptr;
  return Viewers[static_cast<size_t>(ActiveViewport)];
}

int32_t TA4View::IndexOfViewer(const TGLSceneViewer* Viewer) const {
  for (int32_t I = 0; I < 4; ++I) {
    if (Viewer != nullptr && Viewers[static_cast<size_t>(I)] == Viewer) return I;
  }
  return -1;
}

// The result is 0 without a camera or viewer, which makes PanActiveViewTo jump instead of glide.
float TA4View::PanScale(int32_t V) const {
  const TGLCamera* C = Cameras[static_cast<size_t>(V)];
  const TGLSceneViewer* Viewer = Viewers[static_cast<size_t>(V)];
  if (C == nullptr || Viewer == nullptr) return 0;
  return AxisPanScale(C->NearPlaneBias, Viewer->width(), Viewer->height(), C->FocalLength);
}

// Asks for redraws first, then moves the active axis view by part of its pending pan and zoom.
// Without recent activity it returns at once and pending motion waits. The perspective view has no
// pending motion, as MouseMove and MouseWheel move it directly.
void TA4View::UpdateFrame(bool SuppressRedraw, double DeltaTime) {
  // A negative, infinite or NaN time counts as 0, which keeps it out of RedrawTime_ and the camera
  // position.
  if (!std::isfinite(DeltaTime) || DeltaTime < 0) DeltaTime = 0;
  if (!ActivityRecent()) return;
  if (!FourViews) {
    if (!SuppressRedraw && Viewers[0] != nullptr) Viewers[0]->update();
    return;
  }
  // When more than 1.0 has built up, the active viewer alone is redrawn, even with SuppressRedraw
  // set. In other frames all existing viewers are redrawn unless that is suppressed.
  RedrawTime_ += DeltaTime;
  if (RedrawTime_ > 1.0) {
    RedrawTime_ = 0;
    if (TGLSceneViewer* A = ActiveViewer()) A->update();
  } else if (!SuppressRedraw) {
    for (TGLSceneViewer* V : Viewers) {
      if (V != nullptr) V->update();
    }
  }

  const int32_t Act = ActiveViewport;
  if (Act < 1 || Act > 3) return;
  const auto I = static_cast<size_t>(Act);
  bool Acted = false;
  // Drag input.
  const QPoint Cursor = CursorScreenPos();
  float DeltaX = 0, DeltaY = 0;
  const bool Keys =
      IsKeyDown(TStateKey::Shift) || IsKeyDown(TStateKey::Ctrl) || IsKeyDown(TStateKey::Alt);
  const bool Button = IsKeyDown(TStateKey::LeftButton) || IsKeyDown(TStateKey::RightButton);
  // The difference is old position minus new, so moving 5 pixels right gives -5: the camera goes
  // the other way and the scene follows the cursor. Releasing the buttons or holding Shift, Ctrl
  // or Alt ends the drag, and it takes another MouseDown to start one.
  if (!Keys && Button && Dragging[I]) {
    DeltaX = static_cast<float>(LastCursor[I].x() - Cursor.x());
    DeltaY = static_cast<float>(LastCursor[I].y() - Cursor.y());
  } else {
    Dragging[I] = false;
  }
  const bool Drag = Dragging[I];

  // Pan.
  TGLCamera* C = Cameras[I];
  if ((DeltaX != 0 || DeltaY != 0 || PendingPanH[I] != 0 || PendingPanV[I] != 0) && C != nullptr) {
    PendingPanH[I] += DeltaX;
    PendingPanV[I] += DeltaY;
    auto Step = [&](float Pending) {
      // Taking a share of what is left gives a slowing glide. With SmoothCamera 10 and DeltaTime
      // 0.016, a pending 10 yields 1.6 and leaves 8.4. With DeltaTime 0.2 the raw 20 is cut to 10,
      // so it cannot overshoot.
      const float S = static_cast<float>(Pending * DeltaTime * SmoothCamera);
      return std::fabs(S) > std::fabs(Pending) ? Pending : S;
    };
    // The glide is over once both remainders are at most 0.01. Panning is set only by a frame that
    // moved, so the grid is refitted once per pan and not in every idle frame.
    if (std::fabs(PendingPanH[I]) <= 0.01f && std::fabs(PendingPanV[I]) <= 0.01f) {
      if (Panning) {
        Panning = false;
        GridRefitRequested = true;
      }
    } else {
      const float StepH = Step(PendingPanH[I]), StepV = Step(PendingPanV[I]);
      const float Scale = PanScale(Act);
      const int32_t H = HorizontalAxis(ViewAxis[I], UpAxis[I]);
      const int32_t Vv = UpAxis[I];
      // The signs of Right and Up turn screen directions into world ones, so dragging keeps its
      // sense after the view or its up vector is flipped.
      const TAffineVector Dir = C->AbsoluteDirection();
      const TAffineVector Up = C->AbsoluteUp();
      const TAffineVector Right = VectorCrossProduct(Dir, Up);
      C->Position[static_cast<size_t>(H)] +=
          static_cast<float>(SignOf(Right[static_cast<size_t>(H)])) * StepH * 0.7f * Scale;
      C->Position[static_cast<size_t>(Vv)] -=
          static_cast<float>(SignOf(Up[static_cast<size_t>(Vv)])) * StepV * 0.6f * Scale;
      PendingPanH[I] -= StepH;
      PendingPanV[I] -= StepV;
      emit StatusTextRequested(
          2,
          QStringLiteral("Camera pos hor/vert: %1 %2")
              .arg(QString::fromStdString(PrintfFixed(C->Position[static_cast<size_t>(H)], 2)))
              .arg(QString::fromStdString(PrintfFixed(C->Position[static_cast<size_t>(Vv)], 2))));
      Panning = true;
      Acted = true;
    }
  }
  // Zoom.
  LastCursor[I] = Cursor;
  if (std::fabs(PendingZoom[I]) > 0.01f && C != nullptr) {
    float S = static_cast<float>(PendingZoom[I] * DeltaTime * SmoothCamera);
    if (std::fabs(S) > std::fabs(PendingZoom[I])) S = PendingZoom[I];
    C->FocalLength = ZoomedFocalLength(C->FocalLength, S);
    PendingZoom[I] -= S;
    UpdateGridStep(Act);
    emit StatusTextRequested(2, QStringLiteral("Grid step:") +
                                    QString::fromStdString(FormatFloatDigits(GridStep[I], 4)));
    Acted = true;
  }
  // Served after pan and zoom, so the grid fits the camera's final position for this frame; the
  // pan branch may have just set the flag.
  if (GridRefitRequested) {
    GridRefitRequested = false;
    UpdateGridStep(Act);
    Acted = true;
  }
  // Reporting motion as activity lets a glide outlast the 500 ms window, provided the receiver
  // renews the clock.
  if (Drag || Acted) emit ActivityRenewed();
}

// ActiveViewport must change before PlaceFrame, which reads it. Two start points are kept: viewer
// coordinates for the orbit in MouseMove and the screen position for the drag in UpdateFrame.
void TA4View::MouseDown(TGLSceneViewer* Viewer, int32_t X, int32_t Y) {
  const int32_t V = IndexOfViewer(Viewer);
  if (V < 0) return;
  ActiveViewport = V;
  Viewer->setFocus();
  PlaceFrame();
  LastOrbitPoint[static_cast<size_t>(V)] = QPoint(X, Y);
  LastCursor[static_cast<size_t>(V)] = CursorScreenPos();
  Dragging[static_cast<size_t>(V)] = true;
}

void TA4View::MouseMove(TGLSceneViewer* Viewer, Qt::MouseButtons Buttons,
                        Qt::KeyboardModifiers Modifiers, int32_t X, int32_t Y) {
  if (Viewer == nullptr || Viewer != Viewers[0]) return;
  const bool OnlyLeft =
      Buttons == Qt::LeftButton &&
      (Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
  TGLCamera* C = Cameras[0];
  if (OnlyLeft && C != nullptr) {
    float Factor = 1;
    // Orbiting slows near the target. At distance 1 the factor is 0.5, so 10 pixels pass 10 * 0.5
    // * 0.5 = 2.5; from distance 2 on it stays 1.
    if (C->TargetObject() != nullptr) Factor = std::clamp(C->DistanceToTarget() / 2, 0.02f, 1.0f);
    C->MoveAroundTarget(static_cast<float>(LastOrbitPoint[0].y() - Y) * 0.5f * Factor,
                        static_cast<float>(LastOrbitPoint[0].x() - X) * 0.5f * Factor);
  }
  LastOrbitPoint[0] = QPoint(X, Y);
}

// A WheelDelta of 240 counts as 2 steps. An axis view adds 2 to its pending zoom, or 0.2 with
// Shift, for UpdateFrame to spend; the perspective camera reacts at once. Nothing happens unless
// the active viewer has focus.
void TA4View::MouseWheel(int32_t WheelDelta) {
  TGLSceneViewer* Viewer = ActiveViewer();
  if (Viewer == nullptr || !Viewer->hasFocus()) return;
  const float S = static_cast<float>(WheelDelta) / 120.0f;
  if (ActiveViewport == 0) {
    if (TGLCamera* C = Cameras[0]) C->AdjustDistanceToTarget(std::pow(1.03f, S));
    return;
  }
  PendingZoom[static_cast<size_t>(ActiveViewport)] += IsKeyDown(TStateKey::Shift) ? S * 0.1f : S;
}

// Changes just the two coordinates across the view. Shift jumps to P at once; otherwise
// PanPendingToPoint fills the pending pan and UpdateFrame does the gliding.
void TA4View::PanActiveViewTo(const TAffineVector& P) {
  const int32_t Act = ActiveViewport;
  if (Act < 1 || Act > 3) return;
  const auto I = static_cast<size_t>(Act);
  TGLCamera* C = Cameras[I];
  if (C == nullptr) return;
  const int32_t H = HorizontalAxis(ViewAxis[I], UpAxis[I]);
  const int32_t V = UpAxis[I];
  const float Scale = PanScale(Act);
  if (IsKeyDown(TStateKey::Shift) || !(Scale > 0)) {
    C->Position[static_cast<size_t>(H)] = P[static_cast<size_t>(H)];
    C->Position[static_cast<size_t>(V)] = P[static_cast<size_t>(V)];
  } else {
    const TAffineVector Dir = C->AbsoluteDirection();
    const TAffineVector Up = C->AbsoluteUp();
    PanPendingToPoint(C->Position, P, H, V, VectorCrossProduct(Dir, Up), Up, Scale, PendingPanH[I],
                      PendingPanV[I]);
  }
  GridRefitRequested = true;
}

// Moves the camera to the other side and turns it round. Components beyond 9999 in size change
// sign and smaller ones stay: 12000 becomes -12000, while a pan offset of 350 is kept. The planes
// are placed afterwards, from the new direction.
void TA4View::FlipActiveView() {
  const int32_t Act = ActiveViewport;
  if (Act >= 1 && Act <= 3) {
    if (TGLCamera* C = Cameras[static_cast<size_t>(Act)]) {
      for (float& X : C->Position) {
        if (std::fabs(X) > 9999) X = -X;
      }
      C->SetDirection(VectorNegate(C->Direction));
      if (TGLHUDTextVis* L = Labels[static_cast<size_t>(Act)]) L->Text = ViewLabel(Act);
    }
  }
  UpdateBackgroundPlanes();
  AxisPictureRefresh = true;
}

// Reversing Up under an unchanged direction rotates the view by half a turn, so left and right
// swap as well as top and bottom.
void TA4View::FlipActiveUp() {
  const int32_t Act = ActiveViewport;
  if (Act < 1 || Act > 3) return;
  TGLCamera* C = Cameras[static_cast<size_t>(Act)];
  if (C == nullptr) return;
  C->SetUp(VectorNegate(C->Up));
  if (TGLHUDTextVis* L = Labels[static_cast<size_t>(Act)]) L->Text = ViewLabel(Act);
  AxisPictureRefresh = true;
}

// Brings the view back to the origin and the starting zoom. The coordinate along the view axis is
// kept, X for view 1, so a flipped camera stays on its side.
void TA4View::ResetActiveView() {
  const int32_t Act = ActiveViewport;
  if (Act < 1 || Act > 3) return;
  TGLCamera* C = Cameras[static_cast<size_t>(Act)];
  if (C == nullptr || Viewers[static_cast<size_t>(Act)] == nullptr) return;
  if (Act == 1) C->Position[1] = C->Position[2] = 0;
  if (Act == 2) C->Position[0] = C->Position[2] = 0;
  if (Act == 3) C->Position[0] = C->Position[1] = 0;
  C->FocalLength = AxisCameraFocalLength;
  UpdateGridStep(Act);
}

// The order matters: all table entries first, then the grids and cameras that read them, then the
// planes, which read the camera directions. Existing axis cameras return to their starting
// position, zoom and orientation.
void TA4View::ApplyAxisTable() {
  for (int32_t V = 1; V <= 3; ++V) {
    const TAxisViewSetup S = AxisTable(V);
    ViewAxis[static_cast<size_t>(V)] = S.ViewAxis;
    UpAxis[static_cast<size_t>(V)] = S.UpAxis;
    UpSign[static_cast<size_t>(V)] = S.UpSign;
  }
  PlaceGrids();
  for (int32_t V = 1; V <= 3; ++V) {
    if (Cameras[static_cast<size_t>(V)] == nullptr) continue;
    SetupAxisCamera(V);
    if (TGLHUDTextVis* L = Labels[static_cast<size_t>(V)]) L->Text = ViewLabel(V);
  }
  UpdateBackgroundPlanes();
}

void TA4View::SetGridsVisible(bool Visible) {
  for (TMyXYZGrid* G : Grids) {
    if (G != nullptr) G->Visible = Visible;
  }
  if (AxisLines != nullptr) AxisLines->Visible = Visible;
}

void TA4View::SetLighting(bool On) {
  for (TGLSceneViewer* V : Viewers) {
    if (V != nullptr) {
      V->Buffer.Lighting = On;
      V->update();
    }
  }
}

void TA4View::SetBackgroundColor(const TVector& Color) {
  for (TGLSceneViewer* V : Viewers) {
    if (V != nullptr) {
      V->Buffer.BackgroundColor = Color;
      V->update();
    }
  }
}

void TA4View::SetAntiAliasing(TGLAntiAliasing Mode) {
  const int32_t Samples = AntiAliasingSamples(Mode);
  for (TGLSceneViewer*& V : Viewers) {
    if (V == nullptr) continue;
    V->Buffer.AntiAliasing = Mode;
    if (V->Samples() != Samples) {
      // The surface keeps its sample count: a new viewer takes over buffer, camera and scene.
      TGLSceneViewer* Old = V;
      // V is a reference to the array element, so this puts the new viewer into Viewers itself.
      // deleteLater waits for the event loop, so a call made from one of the old viewer's handlers
      // can still finish.
      V = Old->Recreate(Samples);
      Old->deleteLater();
    }
    V->update();
  }
  PlaceFrame();
}

void TA4View::SetVSync(bool On) {
  for (TGLSceneViewer* V : Viewers) {
    if (V != nullptr) V->SetVSync(On ? vsmSync : vsmNoSync);
  }
}

// Planes can be made before four views exist; they are placed only once their view has both camera
// and viewer. Axis lines and grids are rebuilt at the end.
void TA4View::UpdateBackgroundPlanes() {
  for (int32_t V = 1; V <= 3; ++V) {
    const auto I = static_cast<size_t>(V);
    if (Planes[I] == nullptr) {
      if (GridsParent == nullptr) continue;
      Planes[I] = GridsParent->AddNewChild<TGLPlaneVis>();
      Planes[I]->Material.MaterialOptions = moNoLighting;
      Planes[I]->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
      Planes[I]->Material.Texture.TextureMode = tmReplace;
    }
    TGLPlaneVis* P = Planes[I];
    TAxisPictureOptions::TView& O = PictureOptions.Views[I];
    // Only a successful load clears the request. A missing or undecodable file switches the
    // texture off, which hides the plane below, and the next call tries again.
    if (O.ReloadRequested) {
      const QString Name = QString::fromStdString(O.FileName);
      QImage Picture;
      if (!Name.isEmpty() && QFileInfo(Name).isFile()) {
        // The texture files' decoding: Targa, PCX, DDS and SGI pictures serve here too.
        try {
          Picture = LoadTexturePicture(O.FileName);
        } catch (const EStreamError&) {
        }
      }
      if (!Picture.isNull()) {
        P->Material.Texture.Image = Picture;
        P->Material.Texture.SetEnabled(true);
        O.ReloadRequested = false;
      } else {
        P->Material.Texture.SetEnabled(false);
      }
    }
    if (Viewers[I] != nullptr) P->Buffer = &Viewers[I]->Buffer;
    const QImage& Img = P->Material.Texture.Image;
    // An 800 x 400 picture gives 2; an empty one has height 0 and gets 1, avoiding the division.
    const float Aspect = Img.height() == 0
                             ? 1.0f
                             : static_cast<float>(Img.width()) / static_cast<float>(Img.height());
    P->Visible = O.Show && P->Material.Texture.Enabled() && P->Material.Texture.HasImage();
    if (const TGLCamera* C = Cameras[I]; C != nullptr && Viewers[I] != nullptr) {
      const TBackgroundPlacement B = PlaceBackgroundPlane(
          C->AbsoluteDirection(), PictureOptions.Offsets, O.Width, O.Height, Aspect, O.Corner);
      P->Position = B.Position;
      P->Up = B.Up;
      P->SetDirection(B.Direction);
      P->SetUp(B.Up);
      P->Scale = {B.ScaleX, B.ScaleY, 1};
    }
  }
  BuildAxisLines();
  // PlaceGrids resets the ranges, so the fitting has to follow it; index 0 is turned away by
  // UpdateGridStep.
  PlaceGrids();
  for (int32_t V = 0; V < 4; ++V) UpdateGridStep(V);
}

TVector TA4View::GetActiveCameraDirection() const {
  if (ActiveViewport < 0 || ActiveViewport > 3) return {0, 1, 0, 0};
  const TGLCamera* C = Cameras[static_cast<size_t>(ActiveViewport)];
  if (C == nullptr || ActiveViewer() == nullptr) return {0, 1, 0, 0};
  return VectorMake(C->ViewDirection(), 0);
}

// Read from the camera's present directions, so label text has to be set again after a flip or
// reset.
std::string TA4View::ViewLabel(int32_t V) const {
  if (V < 0 || V > 3) return "-Z-Z";
  const TGLCamera* C = Cameras[static_cast<size_t>(V)];
  if (C == nullptr) return "-X-X";
  return ViewLabelFor(C->ViewDirection(), C->ViewUp());
}

void TA4View::SetHudFont(TGLBitmapFont* Font) {
  HudFont = Font;
  for (TGLHUDTextVis* L : Labels) {
    if (L != nullptr) L->BitmapFont = Font;
  }
}

// Projects two opposite corners of the view back into the world through a temporary buffer, so the
// fit uses the viewer's present size even before it has drawn at that size. When no fit is found,
// the earlier ranges and GridStep stay.
void TA4View::UpdateGridStep(int32_t V) {
  if (V < 1 || V > 3) return;
  const auto I = static_cast<size_t>(V);
  const TGLSceneViewer* Viewer = Viewers[I];
  if (Viewer == nullptr || Cameras[I] == nullptr) return;
  TGLSceneBuffer Probe;
  Probe.Camera = Cameras[I];
  Probe.SetSize(Viewer->width(), Viewer->height());
  const TAffineVector A = Probe.ScreenToWorld(0, 0, 0.5f);
  const TAffineVector B = Probe.ScreenToWorld(static_cast<float>(Viewer->width()),
                                              static_cast<float>(Viewer->height()), 0.5f);
  const TAxisGridFit Fit = FitAxisGrid(A, B, GridExtentFactor);
  if (!Fit.Found) return;
  static constexpr uint8_t PartBits[3] = {gpX, gpY, gpZ};
  for (int32_t K = 0; K < 2; ++K) {
    TMyXYZGrid* G = Grids[static_cast<size_t>(2 * (V - 1) + K)];
    if (G == nullptr) continue;
    TGLSamplingScale* S[3] = {&G->XSamplingScale, &G->YSamplingScale, &G->ZSamplingScale};
    for (size_t Axis = 0; Axis < 3; ++Axis) {
      // The view axis is not in Parts and keeps step 0. The other two share one extent: centre 5
      // with extent 30 runs from -25 to 35.
      if ((G->Parts & PartBits[Axis]) == 0) continue;
      const float E = std::fabs(Fit.Extent);
      *S[Axis] = {Fit.Centre[Axis] - E, Fit.Centre[Axis] + E, Fit.Step, 0};
    }
  }
  GridStep[I] = Fit.Step;
}
