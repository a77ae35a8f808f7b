/*
 * Builds one scene graph that holds both the perspective model view and the flat texture view, and
 * keeps cameras, grid, markers, lights and orientation pictures in step. The constructor creates
 * the objects; commands then change shared state such as Flight, TextureEditorMode and
 * PictureRefresh, and UpdateViews turns that state into movement frame by frame. Zooming, framing
 * and the end of a flight pass through ChangeGridStep, which resizes the markers and, when the
 * step changes, the grid and light symbols. User input and light schemes come in through Queries_,
 * and results go back to the window as signals.
 */
#include "app/ui/main_scene.h"

#include <QWidget>
#include <cmath>

#include "app/work_point_axes.h"
#include "common/core_routines.h"
#include "common/ui/axis_lines.h"
#include "engine/vector_geometry.h"
#include "meshedit/proxy_marker.h"
#include "texture/ui/light_source_apply.h"

namespace {

// Qt reads the bytes as UTF-8, so the functions that build status texts must return UTF-8 or plain
// ASCII.
QString Text(const std::string& S) {
  return QString::fromStdString(S);
}

// Hands the same pointer back with its own type, so creating, naming and storing an object fit in
// one statement. The parent owns the object, not the caller.
template <class T>
T* NamedObject(T* Object, const char* Name) {
  Object->Name = Name;
  return Object;
}

// Red, green and blue segments of Length along X, Y and Z; hidden.
TGLLinesVis* AddAxisCross(TGLBaseSceneObject* Parent, float Length) {
  // The cross is bound to no viewer here. A caller that wants it in the main viewer only sets
  // Buffer afterwards, and one whose parent does the hiding sets Visible again.
  auto* Lines = Parent->AddNewChild<TGLLinesVis>();
  Lines->NodesAspect = lnaInvisible;
  Lines->SplineMode = lsmSegments;
  Lines->Options = loUseNodeColorForLines;
  MakeAxisLines(*Lines, Length);
  Lines->Visible = false;
  return Lines;
}

}  // namespace

void SetLibraryPolygonMode(TGLMaterialLibrary* Library, TPolygonMode Mode) {
  if (Library == nullptr) return;
  for (const auto& M : Library->Materials()) M->PolygonMode = Mode;
}

// BuildScene must come first: it creates A4View, to which SetQueries then gives the activity
// clock. Queries_ is still null while the scene is built, so nothing called from BuildScene may
// ask for the light schemes or open a dialog.
TMainScene::TMainScene(QWidget* Panel30, TGLMaterialLibrary& Materials,
                       std::unique_ptr<TSceneQueries> Queries)
    : Materials_(Materials) {
  BuildScene(Panel30);
  SetQueries(std::move(Queries));
}

// A null argument is replaced by the default object, so the other methods use Queries_ without a
// check. A4View gets a plain pointer to an object owned here; it has to be given again whenever
// the object is replaced, or it would point to the deleted one.
void TMainScene::SetQueries(std::unique_ptr<TSceneQueries> Queries) {
  Queries_ = Queries ? std::move(Queries) : std::make_unique<TSceneQueries>();
  if (A4View) A4View->SetActivityClock(Queries_.get());
}

TMainScene::~TMainScene() {
  // The manager frees the axis viewers and empties its parents while the scene still exists.
  A4View.reset();
  // The objects go while the viewer's context is current, so their GL buffers go with them;
  // then the viewer, which must not draw a scene that has gone.
  if (Viewer != nullptr) {
    Viewer->SetCamera(nullptr);
    Viewer->makeCurrent();
    GLScene1.Objects().DeleteChildren();
    Viewer->doneCurrent();
    delete Viewer;
    Viewer = nullptr;
  }
}

// Creates the objects and leaves them owned by GLScene1, so the pointers kept in the members are
// only references. The order of creation matters where objects draw over each other, and objects
// named as a target or parent must exist before they are used.
void TMainScene::BuildScene(QWidget* Panel30) {
  Viewer = new TGLSceneViewer(Panel30);
  Viewer->setObjectName(QStringLiteral("Viewer"));
  if (Panel30 != nullptr) Viewer->setGeometry(Panel30->rect());
  TGLDummyCube& Root = GLScene1.Objects();

  DCLights = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCLights");
  for (size_t I = 0; I < Lights.size(); ++I) {
    Lights[I] = DCLights->AddNewChild<TGLLightSource>();
    // The lights stay off until LigthOptionsChanged copies a scheme into them.
    Lights[I]->Shining = false;
  }
  DCCameraTarget = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCCameraTarget");
  CameraTargetAxes = AddAxisCross(DCCameraTarget, 1);
  CameraTargetAxes->LinePattern = 0xCCCC;
  GLCamera1 = NamedObject(Root.AddNewChild<TGLCamera>(), "GLCamera1");
  GLCamera1->SetPosition(6, 4, 8);
  GLCamera1->SetTargetObject(DCCameraTarget);
  GLCamera1->Up = {0, 1, 0};
  DCCam2Target = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCCam2Target");
  GLCamera2 = NamedObject(Root.AddNewChild<TGLCamera>(), "GLCamera2");
  GLCamera2->SetTargetObject(DCCam2Target);

  DCModel = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCModel");
  DCMActor = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCMActor");
  DCFolderViewer = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCFolderViewer");

  DCWorkPoint = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCWorkPoint");
  // What hangs under this cube is shrunk to a fifth. The axes of length 5 made below thus reach 5
  // x 0.2 = 1 unit, as far as the focus's axes of length 1.
  DCWorkPoint->SetScale(0.2f);
  WorkPointMarker = DCWorkPoint->AddNewChild<TGLIcosahedronInVis>();
  WorkPointMarker->OnlyFirst = true;
  WorkPointMarker->Buffer = &Viewer->Buffer;
  WorkPointMarker->Material.FrontProperties.Diffuse = {1, 0.5f, 0, 1};
  WorkPointMarker->Visible = false;
  WorkPointAxes = AddAxisCross(DCWorkPoint, 5);
  WorkPointAxes->Buffer = &Viewer->Buffer;
  // The proxy marker sits in the model's space, where the proxy copies hang.
  DCProxyMarker = NamedObject(DCModel->AddNewChild<TGLDummyCube>(), "DCProxyMarker");
  DCProxyMarker->Visible = false;
  ProxyMarkerLines = AddAxisCross(DCProxyMarker, 1);
  ProxyMarkerLines->Buffer = &Viewer->Buffer;
  ProxyMarkerLines->LineWidth = 2;
  // The lines stay switched on because their parent DCProxyMarker does the hiding; ShowProxyMarker
  // changes only the parent's flag.
  ProxyMarkerLines->Visible = true;
  ProxyPointMarker = NamedObject(DCProxyMarker->AddNewChild<TGLPointsVis>(), "ProxyPointMarker");
  ProxyPointMarker->Buffer = &Viewer->Buffer;
  ProxyPointMarker->Size = 5;
  ProxyPointMarker->NoZWrite = true;

  GLXYZGrid1 = NamedObject(Root.AddNewChild<TMyXYZGrid>(), "GLXYZGrid1");
  GLXYZGrid1->Buffer = &Viewer->Buffer;
  GLXYZGrid1->LineColor = {0.45f, 0.45f, 0.5f, 1};
  GLXYZGrid1->LineWidth = 1;
  SetGridAxis(1);
  GridAxisLines = NamedObject(Root.AddNewChild<TGLLinesVis>(), "GridAxisLines");
  GridAxisLines->Buffer = &Viewer->Buffer;
  GridAxisLines->LineWidth = 3;
  GridAxisLines->NodesAspect = lnaInvisible;
  GridAxisLines->SplineMode = lsmSegments;
  GridAxisLines->Options = loUseNodeColorForLines;
  // A length of 50 fits DrawGridAxis, which scales by Size x 0.01: the lines then reach half of
  // Size from their origin.
  MakeAxisLines(*GridAxisLines, 50);

  DCLightCones = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCLightCones");
  for (size_t I = 0; I < LightCones.size(); ++I) {
    TGLConeInVis* C = DCLightCones->AddNewChild<TGLConeInVis>();
    C->Stacks = 1;
    C->Slices = 8;
    // The cones have no size until DrawLightSourcesLines places and scales them from the scheme.
    C->SetScale(0);
    // Without lighting the cones keep their yellow whatever the scene's own lights do.
    C->Material.MaterialOptions = moNoLighting;
    C->Material.FrontProperties.Diffuse = {1, 1, 0.3f, 1};
    C->Visible = false;
    LightCones[I] = C;
  }
  LightMarkerLines = NamedObject(Root.AddNewChild<TGLLinesInVis>(), "LightMarkerLines");
  LightMarkerLines->LineWidth = 1;
  LightMarkerLines->NodesAspect = lnaInvisible;
  LightMarkerLines->SplineMode = lsmSegments;
  LightMarkerLines->Options = loUseNodeColorForLines;
  DebugLines = NamedObject(Root.AddNewChild<TGLLinesInVis>(), "DebugLines");
  DebugLines->NodesAspect = lnaInvisible;
  DebugLines->SplineMode = lsmSegments;
  DebugLines->LineWidth = 1;
  DCPrimitive = NamedObject(DCModel->AddNewChild<TGLDummyCube>(), "DCPrimitive");
  DCPrimitive->Visible = false;
  PrimitiveBoxLines = NamedObject(DCPrimitive->AddNewChild<TGLLinesInVis>(), "PrimitiveBoxLines");
  PrimitiveBoxLines->NodesAspect = lnaInvisible;
  PrimitiveBoxLines->SplineMode = lsmSegments;
  PrimitiveBoxLines->LineWidth = 1;
  // Coloured per axis; drawn when the primitive page first shows the box.
  PrimitiveBoxLines->Options = loUseNodeColorForLines;
  GLLines3 = NamedObject(DCModel->AddNewChild<TGLLinesInVis>(), "GLLines3");
  GLLines3->NodesAspect = lnaInvisible;
  GLLines3->SplineMode = lsmSegments;
  GLLines3->LineWidth = 2;
  GLLines3->LineColor = {0, 1, 1, 1};

  TextureDC = NamedObject(Root.AddNewChild<TGLDummyCube>(), "TextureDC");
  TextureDC->Visible = false;
  // The texture plane is centred on the origin: U and V from 0 to 1 span -0.5..0.5.
  GLPlaneTx = TextureDC->AddNewChild<TGLPlane>();
  GLPlaneTx->Material.MaterialOptions = moNoLighting;
  GLPlaneTx->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
  GLPlaneTx->Material.FaceCulling = fcNoCull;
  TextureTiles = NamedObject(TextureDC->AddNewChild<TGLTextureTilesVis>(), "TextureTiles");
  TextureTiles->Buffer = &Viewer->Buffer;
  // The texture view is stacked along Z under a camera at Z = 10 looking at the origin: tiles at
  // -0.001, plane at 0, grid at 0.001, edges and selection rectangle at 0.002, points at 0.003.
  // The small gaps keep the layers from fighting for the same depth.
  TextureTiles->Position = {0, 0, -0.001f};
  TextureTiles->Visible = false;
  GLXYZGridTx1 = TextureDC->AddNewChild<TGLXYZGrid>();
  GLXYZGridTx1->Parts = gpX | gpY;
  // One unit in steps of 0.125 gives 8 cells across; the Y scale below gives 4 cells in steps of
  // 0.25.
  GLXYZGridTx1->XSamplingScale = {-0.5f, 0.5f, 0.125f, 0};
  GLXYZGridTx1->YSamplingScale = {-0.5f, 0.5f, 0.25f, 0};
  GLXYZGridTx1->ZSamplingScale = {0, 0, 0, 0};
  GLXYZGridTx1->LineColor = {0.5f, 1, 1, 1};
  GLXYZGridTx1->LineWidth = 1;
  GLXYZGridTx1->Position = {0, 0, 0.001f};
  // Its cells count texels: a large texture seen whole would be covered by its lines.
  GLXYZGridTx1->MinLineSpacing = 6;
  // The texture coordinates of the selection and its triangles' edges, in the main viewer.
  TexturePointsTx = NamedObject(TextureDC->AddNewChild<TGLPointsVis>(), "TexturePointsTx");
  TexturePointsTx->Buffer = &Viewer->Buffer;
  TexturePointsTx->Size = 5;
  TexturePointsTx->Position = {0, 0, 0.003f};
  TextureTrigLines = NamedObject(TextureDC->AddNewChild<TGLLinesVis>(), "TextureTrigLines");
  TextureTrigLines->Buffer = &Viewer->Buffer;
  TextureTrigLines->NodesAspect = lnaInvisible;
  TextureTrigLines->SplineMode = lsmSegments;
  TextureTrigLines->LineWidth = 1;
  TextureTrigLines->Position = {0, 0, 0.002f};
  // The selection rectangle, shown while "Visible" is checked.
  LinesTxRamka1 = NamedObject(TextureDC->AddNewChild<TGLLinesVis>(), "LinesTxRamka1");
  LinesTxRamka1->Buffer = &Viewer->Buffer;
  LinesTxRamka1->NodesAspect = lnaInvisible;
  LinesTxRamka1->LineWidth = 2;
  LinesTxRamka1->LineColor = {1, 1, 0, 1};
  LinesTxRamka1->Position = {0, 0, 0.002f};
  LinesTxRamka1->Visible = false;
  DCCameraTargetTx = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCCameraTargetTx");
  GLCameraTx1 = NamedObject(Root.AddNewChild<TGLCamera>(), "GLCameraTx1");
  GLCameraTx1->CameraStyle = csOrthogonal;
  GLCameraTx1->SetPosition(0, 0, 10);
  GLCameraTx1->SetTargetObject(DCCameraTargetTx);
  GLCameraTx1->Up = {0, 1, 0};
  // Plane space: the plane is the aspect wide and 1 high round the origin; the camera shows
  // 100 x 0.01 / 0.5 = 2 units across the viewer's larger side.
  GLCameraTx1->FocalLength = 0.5f;
  GLCameraTx1->NearPlaneBias = 0.01f;
  GLCameraTx1->DepthOfView = 7000;

  DCGrids = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCGrids");
  GLDirectOpenGL1 = NamedObject(Root.AddNewChild<TMyDirectOpenGL>(), "GLDirectOpenGL1");
  GLDirectOpenGL1->Buffer = &Viewer->Buffer;
  OctreeRenderer = NamedObject(Root.AddNewChild<TMyDirectOpenGL>(), "OctreeRenderer");
  OctreeRenderer->Buffer = &Viewer->Buffer;
  OctreeRenderer->Visible = false;
  // The HUD objects come last, over everything.
  DCOrtoPostRendering = NamedObject(Root.AddNewChild<TGLDummyCube>(), "DCOrtoPostRendering");
  GLHUDSpriteAxes = NamedObject(Root.AddNewChild<TGLHUDSpriteVis>(), "GLHUDSpriteAxes");
  GLHUDSpriteAxes->Buffer = &Viewer->Buffer;
  GLHUDSpriteAxes->Visible = false;
  GLHUDSpriteAxes->Width = 60;
  GLHUDSpriteAxes->Height = 60;
  GLHUDSpriteAxes->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
  GLHUDSpriteAxes->Material.BlendingMode = bmTransparency;
  GLHUDSpriteAxes->Material.Texture.TextureMode = tmReplace;
  GLHUDSpriteAxes->Material.Texture.ImageAlpha = tiaTopLeftPointColorTransparent;

  Viewer->SetCamera(GLCamera1);
  // The depth range depends on the distance to the target, so it is set once position and target
  // are known: from (6, 4, 8) to the origin that is the root of 116, about 10.8.
  SetCameraDepthForScale(*GLCamera1, GLCamera1->DistanceToTarget());

  // The manager needs DCGrids and DCOrtoPostRendering as parents for its own objects, so it is
  // made after them. Slot 0 of its arrays is the perspective viewer made here; slots 1 to 3 are
  // the axis views.
  A4View = std::make_unique<TA4View>(DCGrids, DCOrtoPostRendering, Panel30);
  A4View->Viewers[0] = Viewer;
  A4View->Cameras[0] = GLCamera1;
  if (A4View->AxisLines != nullptr) A4View->AxisLines->Buffer = &Viewer->Buffer;
  A4View->SetHudFont(&GLWindowsBitmapFont1);
  connect(A4View.get(), &TA4View::StatusTextRequested, this, &TMainScene::StatusTextRequested);
  connect(A4View.get(), &TA4View::ActivityRenewed, this, &TMainScene::ActivityRenewed);
  // The pictures take their corners before the viewers draw at the new size: the per-frame
  // update may not come before that drawing (the clocks idle, or stop while the window manager
  // has the focus), and nothing would draw them again afterwards.
  connect(A4View.get(), &TA4View::ViewsResized, this, &TMainScene::PlaceOrientationPictures);
}

// The result may be null, and the index is not checked against the list, so a caller tests both
// before it takes a scheme.
TLightOptAss* TMainScene::CurrentSchemes() {
  return Queries_->LightSchemes();
}

int32_t TMainScene::CurrentSchemeIndex() {
  return Queries_->LightSchemeIndex();
}

// ---- Camera, work point and lights ----

void TMainScene::FlyCameraTo(const TAffineVector& TargetPoint, const TAffineVector& CameraPoint) {
  // Viewports 1 to 3 are axis views, which pan to the target; CameraPoint has no use there. Only
  // the perspective view starts a flight, which MoveCameraTargetSmoothly carries on frame by
  // frame.
  if (A4View && A4View->ActiveViewport >= 1 && A4View->ActiveViewport <= 3) {
    A4View->PanActiveViewTo(TargetPoint);
    return;
  }
  FlyTargetTo(TargetPoint);
  Flight.CameraStartDistance = VectorDistance(GLCamera1->AbsolutePosition(), CameraPoint);
  Flight.CameraGoal = CameraPoint;
  Flight.CameraFollows = true;
}

void TMainScene::FrameModel(const TViewFraming& Framing) {
  // A flight still running would carry the camera away again.
  Flight = TFlightState();
  // The old focus is read before DCCameraTarget moves, because FramedCameraPosition works from the
  // camera's place relative to it. The depth range and the grid step follow last, since both read
  // the new distance between camera and focus.
  const TAffineVector OldTarget = DCCameraTarget->AbsolutePosition();
  const float Distance = PerspectiveFramingDistance(Framing.Radius, GLCamera1->FocalLength,
                                                    Viewer->width(), Viewer->height());
  DCCameraTarget->SetAbsolutePosition(Framing.Centre);
  GLCamera1->SetAbsolutePosition(
      FramedCameraPosition(GLCamera1->AbsolutePosition(), OldTarget, Framing.Centre, Distance));
  SetCameraDepthForScale(*GLCamera1, GLCamera1->DistanceToTarget());
  if (A4View) A4View->FrameAxisViews(Framing);
  ChangeGridStep();
  ShowCameraPlaced();
}

void TMainScene::ShowCameraPlaced() {
  emit ActivityRenewed();
  Viewer->update();
}

// Only records the goal and the distance at the start; nothing moves until the next UpdateViews.
// Without a target object on the camera no flight begins.
void TMainScene::FlyTargetTo(const TAffineVector& TargetPoint) {
  const TGLBaseSceneObject* T = GLCamera1->TargetObject();
  if (T == nullptr) return;
  Flight.TargetStartDistance = VectorDistance(T->AbsolutePosition(), TargetPoint);
  Flight.TargetGoal = TargetPoint;
  Flight.TargetFlight = true;
}

// Runs one step of the free function of the same name on copies of the two positions and writes
// them back only if a flight was under way. Without that test, a frame with no flight would
// needlessly set the positions again.
bool TMainScene::MoveCameraTargetSmoothly(double DeltaTime) {
  TGLBaseSceneObject* T = GLCamera1->TargetObject();
  TAffineVector Camera = GLCamera1->AbsolutePosition();
  TAffineVector Target = T != nullptr ? T->AbsolutePosition() : TAffineVector{0, 0, 0};
  // Read before the call, which works on Flight itself: the last step must still reach the camera
  // even if the flag has been cleared by then.
  const bool Flying = Flight.TargetFlight;
  const bool Ended = ::MoveCameraTargetSmoothly(Camera, T != nullptr ? &Target : nullptr, Flight,
                                                SmoothCamera, DeltaTime);
  if (Flying) {
    GLCamera1->SetAbsolutePosition(Camera);
    if (T != nullptr) T->SetAbsolutePosition(Target);
  }
  return Ended;
}

// CameraDepthForDistance writes its results straight into the camera's NearPlaneBias and
// DepthOfView. Call it after the camera or target has moved, with the new distance.
void TMainScene::SetCameraDepthForScale(TGLCamera& Camera, float Distance) {
  CameraDepthForDistance(Distance, Camera.NearPlaneBias, Camera.DepthOfView);
}

// Where a mouse drag from Start to End takes the point that stood at DragStart: in the plane of
// an axis view, or at the point's distance from the camera in the perspective view.
TAffineVector TMainScene::DraggedPoint(const TGLSceneViewer& Active, QPoint Start, QPoint End,
                                       bool OwnAxes, bool BlockX, bool BlockY, bool BlockZ,
                                       bool Snap, const TMatrix& WorkMatrix) const {
  const int32_t Act = A4View ? A4View->ActiveViewport : 0;
  const TGLSceneBuffer& B = Active.Buffer;
  // Widget pixels count down from the top, while the buffer's functions count up from the bottom.
  // In a viewer 600 high, a mouse at y = 100 is passed on as 500.
  const float H = static_cast<float>(Active.height());
  TAffineVector P0, P1;
  if (Act >= 1 && Act <= 3) {
    P0 = B.OrthoScreenToWorld(static_cast<float>(Start.x()), H - static_cast<float>(Start.y()));
    P1 = B.OrthoScreenToWorld(static_cast<float>(End.x()), H - static_cast<float>(End.y()));
  } else {
    const TAffineVector Eye = B.Camera != nullptr ? B.Camera->AbsolutePosition() : TAffineVector{};
    // Both ends of the drag are taken at the same distance from the eye, that of the point when
    // the drag began. The point therefore keeps pace with the mouse whether it is near or far.
    const float Dist = VectorDistance(Eye, DragStart);
    P0 = VectorAdd(Eye, VectorScale(B.ScreenToVector(static_cast<float>(Start.x()),
                                                     H - static_cast<float>(Start.y())),
                                    Dist));
    P1 = VectorAdd(Eye, VectorScale(B.ScreenToVector(static_cast<float>(End.x()),
                                                     H - static_cast<float>(End.y())),
                                    Dist));
  }
  TPointDragInput In;
  In.Start = DragStart;
  // The movement is that of the whole drag, from Start to End, and is applied to the stored
  // DragStart, not to the point's present place.
  In.Delta = VectorSubtract(P1, P0);
  In.Blocked = {BlockX, BlockY, BlockZ};
  In.ActiveViewport = Act;
  In.OwnAxes = OwnAxes;
  In.Snap = Snap;
  In.HasManager = A4View != nullptr;
  // Outside the axis views there is no step of a view's own grid to pass, so 0 stands in.
  In.GridStep = A4View && Act >= 1 && Act <= 3 ? A4View->GridStep[static_cast<size_t>(Act)] : 0;
  In.WorkMatrix = WorkMatrix;
  return DragPointTo(In);
}

// The first real movement stores where the point stood, and later calls measure from there. Start
// must therefore stay the position of the mouse press throughout a drag, and ResetPointDrag must
// be called before the next one; otherwise the new drag would jump back to the old starting place.
void TMainScene::MoveWorkPointByMouse(QPoint Start, QPoint End, bool BlockX, bool BlockY,
                                      bool BlockZ, bool Snap, bool Preview, bool OwnAxes,
                                      const TMatrix& WorkMatrix) {
  TGLSceneViewer* Active = A4View ? A4View->ActiveViewer() : Viewer;
  // A press without movement leaves before anything is stored, so a simple click neither moves the
  // point nor begins a drag.
  if (Active == nullptr || Start == End) return;
  if (!DragStartStored) {
    DragStart = Preview ? DCPrimitive->Position : DCWorkPoint->Position;
    DragStartStored = true;
  }
  const TAffineVector P =
      DraggedPoint(*Active, Start, End, OwnAxes, BlockX, BlockY, BlockZ, Snap, WorkMatrix);
  if (Preview) {
    // The primitive page's position editor follows, and with it the box and its preview.
    DCPrimitive->Position = P;
    emit PrimitiveBoxDragged(P);
    emit StatusTextRequested(2, Text(PositionText("Primitive pos : ", P)));
    return;
  }
  DCWorkPoint->Position = P;
  // The scene's marker moves even when no document work point is attached.
  if (WorkPoint) WorkPoint->Position = P;
  emit StatusTextRequested(2, Text(PositionText("WorkPoint pos : ", P)));
}

// Drags a light of the selected scheme. The scheme's own record is changed in place, so the new
// position is kept in the light-scheme list and not just in the display. The drag start is shared
// with MoveWorkPointByMouse, so ResetPointDrag is needed between the two as well.
void TMainScene::MoveLigthConeWithMouse(QPoint Start, QPoint End, int32_t LightIndex, bool OwnAxes,
                                        bool BlockX, bool BlockY, bool BlockZ, bool Snap,
                                        const TMatrix& WorkMatrix) {
  TGLSceneViewer* Active = A4View ? A4View->ActiveViewer() : Viewer;
  // The index selects one of a scheme's 8 lights, so 0 to 7 are accepted and other values do
  // nothing.
  if (Active == nullptr || Start == End || LightIndex < 0 || LightIndex > 7) return;
  TLightOptAss* List = CurrentSchemes();
  const int32_t Index = CurrentSchemeIndex();
  if (List == nullptr) return;
  if (Index < 0 || Index >= static_cast<int32_t>(List->size())) {
    Beep();
    return;
  }
  TLightOptA& Light = (*List)[static_cast<size_t>(Index)].Lights[static_cast<size_t>(LightIndex)];
  if (!DragStartStored) {
    DragStart = Light.Position;
    DragStartStored = true;
  }
  const TAffineVector P =
      DraggedPoint(*Active, Start, End, OwnAxes, BlockX, BlockY, BlockZ, Snap, WorkMatrix);
  // Written before LigthOptionsChanged, which reads the scheme again to set the light sources and
  // draw their symbols.
  Light.Position = P;
  LigthOptionsChanged();
  DrawLightSourcesLines(4 * GLCamera1->DistanceToTarget());
  emit StatusTextRequested(2, Text(PositionText("LigthSrc pos: ", P)));
}

// Works only for the perspective camera: with an axis view active or the texture view open it
// beeps and changes nothing.
void TMainScene::Setcameraposition1Click() {
  if ((A4View && A4View->ActiveViewport != 0) || TextureEditorMode) {
    Beep();
    return;
  }
  TAffineVector P = GLCamera1->AbsolutePosition();
  // P goes in as the present position, which the dialog can offer for editing, and comes back as
  // the entered one. On cancel the camera stays where it is.
  if (!Queries_->InputThree(QStringLiteral("Camera position"),
                            QStringLiteral("Enter a new position"), P, -1000000, 1000000)) {
    return;
  }
  GLCamera1->SetAbsolutePosition(P);
  ChangeGridStep();
  // Comes after ChangeGridStep because both may write to status panel 2; this way the focus
  // position is the text that remains.
  ShowFocusPosition();
  ShowCameraPlaced();
}

void TMainScene::ShowFocusPosition() {
  if (const TGLBaseSceneObject* T = GLCamera1->TargetObject(); T != nullptr) {
    TypeFocusPosInfoInStatus(T->AbsolutePosition());
  }
}

void TMainScene::TypeFocusPosInfoInStatus(const TAffineVector& P) {
  emit StatusTextRequested(2, Text(FocusPosText(P)));
}

void TMainScene::TypeUserPointPosInfoInStatus(const TAffineVector& P) {
  emit StatusTextRequested(2, Text(UserPointPosText(P)));
}

// Draws the small axes picture by projecting the target point and a point slightly along each axis
// of M, and using the differences on the screen as the directions to draw. False means that there
// was no sprite, viewer, camera or target, and the old picture stays.
bool TMainScene::DrawAxesGizmoSprite(TGLHUDSprite* Sprite, TGLSceneViewer* SpriteViewer,
                                     const TMatrix& M) {
  if (Sprite == nullptr || SpriteViewer == nullptr || SpriteViewer->Camera() == nullptr) {
    return false;
  }
  const TGLBaseSceneObject* Target = SpriteViewer->Camera()->TargetObject();
  if (Target == nullptr) return false;
  const int32_t A = RoundToInt(Sprite->Width);
  // A separate buffer with the viewer's camera and present size does the projecting, so the
  // viewer's own buffer is left untouched.
  TGLSceneBuffer Probe;
  Probe.Camera = SpriteViewer->Camera();
  Probe.SetSize(SpriteViewer->width(), SpriteViewer->height());
  const TAffineVector T = Target->AbsolutePosition();
  const TAffineVector S0 = Probe.WorldToScreen(T);
  std::array<std::array<float, 2>, 3> V{};
  for (size_t K = 0; K < 3; ++K) {
    // The step is tiny so that the far end stays close to the target and perspective hardly bends
    // the direction. Rows 0 to 2 of M are the X, Y and Z axes; row 3, the position, is not needed.
    const TAffineVector Axis = VectorScale(AffineVectorMake(M[K]), 0.001f);
    const TAffineVector S = Probe.WorldToScreen(VectorAdd(T, Axis));
    V[K] = {S[0] - S0[0], S[1] - S0[1]};
  }
  const QImage Image = DrawAxesGizmoImage(A, V);
  TGLTexture& Tex = Sprite->Material.Texture;
  // An unchanged picture keeps its uploaded texture.
  if (Tex.Image != Image) Tex.Image = Image;
  Tex.SetEnabled(true);
  Sprite->Material.BlendingMode = bmTransparency;
  Tex.TextureMode = tmReplace;
  Tex.ImageAlpha = tiaTopLeftPointColorTransparent;
  return true;
}

// Centres the sprite at the given anchor of the control. When HudSpriteCentre gives no place for
// the anchor, the sprite keeps its old position and the result is false, which callers use to hide
// it.
bool TMainScene::PlaceHUDSprite(TGLHUDSprite* Sprite, const QWidget* Control, int32_t Anchor,
                                bool CentreExactly, float OffsetX, float OffsetY) {
  if (Sprite == nullptr || Control == nullptr) return false;
  float X = 0, Y = 0;
  if (!HudSpriteCentre(Anchor, CentreExactly, Sprite->Width, Sprite->Height,
                       static_cast<float>(Control->width()), static_cast<float>(Control->height()),
                       OffsetX, OffsetY, X, Y)) {
    return false;
  }
  Sprite->Position[0] = X;
  Sprite->Position[1] = Y;
  return true;
}

QImage TMainScene::RenderViewerToBitmap(const TGLSceneViewer* SourceViewer, float Scale) {
  if (SourceViewer == nullptr) return {};
  return SourceViewer->RenderToImage(Scale);
}

// ---- Grid and lights ----

void TMainScene::ScaleMarkers() {
  const float D = GLCamera1->TargetObject() != nullptr ? GLCamera1->DistanceToTarget() : 1.0f;
  const float MarkerScale = D * UserPointSize / 40;
  WorkPointMarker->SetScale(MarkerScale);
  WorkPointAxes->SetScale(MarkerScale);
  ProxyMarkerLines->SetScale(MarkerScale);
  // The focus's axes reach as far as the work point's (which sit under its 0.2 cube).
  CameraTargetAxes->SetScale(MarkerScale);
  if (MorphTagAxes) MorphTagAxes->SetScale(D / 20);
}

void TMainScene::ChangeGridStep() {
  const TGLBaseSceneObject* Target = GLCamera1->TargetObject();
  const float D = Target != nullptr ? GLCamera1->DistanceToTarget() : 1.0f;
  // Done before the test for a changed step: the markers follow small changes of distance at which
  // the grid stays as it is.
  ScaleMarkers();
  const TGridStepFigures G =
      ComputeGridStep(D, GridScale, GetGridAxis(),
                      Target != nullptr ? Target->AbsolutePosition() : TAffineVector{0, 0, 0});
  if (!G.Changed) return;
  if (!G.StatusText.empty()) emit StatusTextRequested(2, Text(G.StatusText));
  if (A4View) A4View->SetMainGridStep(G.Step);
  // The grid spans HalfSize to both sides of the centre: centre 10 and half size 50 give lines
  // from -40 to 60. The fourth value is left at 0.
  GLXYZGrid1->XSamplingScale = {G.Centre[0] - G.HalfSize, G.Centre[0] + G.HalfSize, G.Step, 0};
  GLXYZGrid1->YSamplingScale = {G.Centre[1] - G.HalfSize, G.Centre[1] + G.HalfSize, G.Step, 0};
  GLXYZGrid1->ZSamplingScale = {G.Centre[2] - G.HalfSize, G.Centre[2] + G.HalfSize, G.Step, 0};
  DrawGridAxis(G.L);
  DrawLightSourcesLines(G.L);
}

void TMainScene::DrawGridAxis(float Size) {
  // For Size 200 the scale is 2, so the axis lines of length 50 reach 100 units. The bone axes get
  // three quarters of that scale.
  GridAxisLines->SetScale(Size * 0.01f);
  if (BoneAxisLines) BoneAxisLines->SetScale(Size * 0.0075f);
}

// Draws the light symbols again from the selected scheme. The old lines are cleared first, so
// switching the symbols off, or having no scheme, leaves no lines behind. A missing list is passed
// over in silence, while an index outside the list beeps.
void TMainScene::DrawLightSourcesLines(float Size) {
  LightMarkerLines->ClearNodes();
  if (!ShowLigthSources) {
    for (TGLConeInVis* C : LightCones) C->Visible = false;
    return;
  }
  // A Size of 140, which callers reach at a camera distance of 35 (4 x 35), gives cones of scale 1
  // when LigthSourceSize is 1.
  const float ConeScale = Size / 140 * LigthSourceSize;
  TLightOptAss* List = CurrentSchemes();
  const int32_t Index = CurrentSchemeIndex();
  if (List == nullptr) return;
  if (Index < 0 || Index >= static_cast<int32_t>(List->size())) {
    Beep();
    return;
  }
  const TLightOptAs& Scheme = (*List)[static_cast<size_t>(Index)];
  std::vector<TColoredNode> Nodes;
  for (size_t I = 0; I < 8; ++I) {
    const TLightOptA& L = Scheme.Lights[I];
    if (L.Shining != 0) AddLightMarker(Nodes, L, Size);
    TGLConeInVis* C = LightCones[I];
    C->Visible = L.Shining != 0;
    C->Position = L.Position;
    C->SetScale(ConeScale);
    // The cone's direction is the opposite of the light's: a spot aimed at (0, -1, 0) gets a cone
    // with direction (0, 1, 0).
    C->SetDirection(VectorNegate(TAffineVector(L.SpotDirection)));
  }
  for (const TColoredNode& N : Nodes) LightMarkerLines->AddNode(N.Position, N.Color);
}

// Copies the selected scheme into the scene's eight light sources. Call it after a scheme's values
// or the selection have changed, because the light sources hold their own settings and do not look
// at the scheme when drawing.
void TMainScene::LigthOptionsChanged() {
  TLightOptAss* List = CurrentSchemes();
  const int32_t Index = CurrentSchemeIndex();
  if (List == nullptr) return;
  if (Index < 0 || Index >= static_cast<int32_t>(List->size())) {
    Beep();
    return;
  }
  const TLightOptAs& Scheme = (*List)[static_cast<size_t>(Index)];
  for (size_t I = 0; I < 8; ++I) {
    if (Lights[I] != nullptr) SetDataToLigthSource(*Lights[I], Scheme.Lights[I]);
  }
  DrawLightSourcesLines(4 * GLCamera1->DistanceToTarget());
}

// The axis is worked out from the grid's visible parts and not stored apart, so the two cannot
// disagree. SetGridAxis goes the other way.
int32_t TMainScene::GetGridAxis() const {
  const uint8_t P = GLXYZGrid1->Parts;
  return GridAxisFromParts((P & gpX) != 0, (P & gpY) != 0, (P & gpZ) != 0);
}

void TMainScene::SetGridAxis(int32_t Axis) {
  bool X, Y, Z;
  GridPartsFromAxis(Axis, X, Y, Z);
  GLXYZGrid1->Parts = static_cast<uint8_t>((X ? gpX : 0) | (Y ? gpY : 0) | (Z ? gpZ : 0));
}

void TMainScene::SetGridVisible(bool Visible) {
  GLXYZGrid1->Visible = Visible;
  // The axis views' grids are switched along with the main one only while four views are shown.
  if (A4View && A4View->FourViews) A4View->SetGridsVisible(Visible);
}

// The marker takes position and rotation from the matrix, while the scale goes to the point's
// object alone. The axis lines thus keep the size that ScaleMarkers gave them however large the
// item is, and Point can still be given in the item's own units.
void TMainScene::ShowProxyMarker(const TMatrix& Matrix, const TAffineVector& Point, bool Hide,
                                 bool AxisShown) {
  if (DCProxyMarker == nullptr || ProxyPointMarker == nullptr) return;
  if (Hide) {
    DCProxyMarker->Visible = false;
    DCProxyMarker->StructureChanged();
    return;
  }
  // With AxisShown false the marker is hidden, point included, but its place is still brought up
  // to date below.
  DCProxyMarker->Visible = AxisShown;
  TAffineVector Scales{};
  const TMatrix M = ProxyMarkerMatrix(Matrix, Scales);
  // Rows of the matrix: 3 is the position, 2 the direction (Z) and 1 the up vector (Y).
  DCProxyMarker->Position = {M[3][0], M[3][1], M[3][2]};
  DCProxyMarker->Direction = {M[2][0], M[2][1], M[2][2]};
  DCProxyMarker->Up = {M[1][0], M[1][1], M[1][2]};
  ProxyPointMarker->Scale = Scales;
  ProxyPointMarker->Positions.Clear();
  ProxyPointMarker->Positions.Add(Point);
  ProxyPointMarker->Colors.Clear();
  ProxyPointMarker->Colors.Add({1, 0, 0, 1});
  ProxyPointMarker->StructureChanged();
  DCProxyMarker->StructureChanged();
}

void TMainScene::SetGridAxisVisible(bool Visible) {
  GridAxisLines->Visible = Visible && !TextureEditorMode;
  if (A4View && A4View->AxisLines != nullptr)
    A4View->AxisLines->Visible = Visible && A4View->FourViews;
}

// Grid and axis lines are separate objects under the root, so both have to be moved to stay
// together.
void TMainScene::SetGridPosition(const TAffineVector& P) {
  GLXYZGrid1->Position = P;
  GridAxisLines->Position = P;
}

void TMainScene::SetCameraUpY(bool UpY) {
  CameraUpY = UpY;
  if (!TextureEditorMode) {
    GLCamera1->Up = UpY ? TAffineVector{0, 1, 0} : TAffineVector{0, 0, 1};
  }
  if (A4View) A4View->ApplyAxisTable();
}

// ---- View modes ----

void TMainScene::BindInVisTree(TGLBaseSceneObject* Root, const TGLSceneBuffer* Buffer) {
  if (Root == nullptr) return;
  for (int32_t I = 0; I < Root->Count(); ++I) {
    TGLBaseSceneObject* C = Root->Children(I);
    if (auto* F = dynamic_cast<TGLFreeFormInVis*>(C)) F->Buffer = Buffer;
    if (auto* A = dynamic_cast<TGLActorInVis*>(C)) A->Buffer = Buffer;
    if (auto* L = dynamic_cast<TGLLinesInVis*>(C)) L->Buffer = Buffer;
    if (auto* E = dynamic_cast<TGLIndexedLinesInVis*>(C)) E->Buffer = Buffer;
    if (auto* P = dynamic_cast<TGLPointsInVis*>(C)) P->Buffer = Buffer;
    if (auto* D = dynamic_cast<TGLDummyCubeInVis*>(C)) D->Buffer = Buffer;
    if (auto* S = dynamic_cast<TGLSphereInVis*>(C)) S->Buffer = Buffer;
    if (auto* K = dynamic_cast<TGLCubeInVis*>(C)) K->Buffer = Buffer;
    if (auto* N = dynamic_cast<TGLConeInVis*>(C)) N->Buffer = Buffer;
    BindInVisTree(C, Buffer);
  }
}

// Goes through the whole tree, because meshes may hang under other objects or under other meshes.
void TMainScene::MeshesStructureChanged(TGLBaseSceneObject* Root) {
  if (Root == nullptr) return;
  for (int32_t I = 0; I < Root->Count(); ++I) {
    TGLBaseSceneObject* C = Root->Children(I);
    if (dynamic_cast<TGLSceneFreeForm*>(C) != nullptr ||
        dynamic_cast<TGLSceneActor*>(C) != nullptr) {
      C->StructureChanged();
    }
    MeshesStructureChanged(C);
  }
}

// Switches the main viewer between model and texture view by changing its camera and what it
// shows. The objects stay in the scene, so the axis views can go on showing the model meanwhile.
void TMainScene::SetViewMode(bool Value) {
  if (Value == TextureEditorMode) return;
  TextureEditorMode = Value;
  // A flight moves the model camera, so it is ended here and does not run on unseen behind the
  // texture view.
  Flight.TargetFlight = false;
  Flight.CameraFollows = false;
  const TGLSceneBuffer* Main = &Viewer->Buffer;
  // The two groups read Buffer in opposite ways. For the first it names the viewer that must not
  // show the object, and null means shown everywhere. For the group under OnlyMain it names the
  // one viewer that does show it, so null takes it out of the main view.
  const TGLSceneBuffer* HiddenFromMain = Value ? Main : nullptr;
  BindInVisTree(DCModel, HiddenFromMain);
  BindInVisTree(DCMActor, HiddenFromMain);
  BindInVisTree(DCFolderViewer, HiddenFromMain);
  LightMarkerLines->Buffer = HiddenFromMain;
  DebugLines->Buffer = HiddenFromMain;
  for (TGLConeInVis* C : LightCones) C->Buffer = HiddenFromMain;
  const TGLSceneBuffer* OnlyMain = Value ? nullptr : Main;
  WorkPointMarker->Buffer = OnlyMain;
  WorkPointAxes->Buffer = OnlyMain;
  ProxyMarkerLines->Buffer = OnlyMain;
  ProxyPointMarker->Buffer = OnlyMain;
  GLXYZGrid1->Buffer = OnlyMain;
  GridAxisLines->Visible = !Value;
  TextureDC->Visible = Value;
  if (Value) {
    GLCameraTx1->Up = {0, 1, 0};
    Viewer->SetCamera(GLCameraTx1);
    // The texture must appear in its own colours, so lighting is off here; on the way back
    // LightingOn restores the user's choice.
    Viewer->Buffer.Lighting = false;
  } else {
    Viewer->SetCamera(GLCamera1);
    Viewer->Buffer.Lighting = LightingOn;
    Viewer->unsetCursor();
  }
  // The manager keeps its own list of cameras, and slot 0 must match the camera the main viewer
  // has just been given.
  if (A4View) A4View->Cameras[0] = Value ? GLCameraTx1 : GLCamera1;
  emit ViewModeChanged(Value);
  // With AxisPicPos 9 the axes picture stays hidden in the model view too.
  GLHUDSpriteAxes->Visible = !Value && AxisPicPos != 9;
  Viewer->update();
}

void TMainScene::Viewlines1Click(bool WithShift) {
  if (A4View && A4View->ActiveViewport == 0 && TextureEditorMode) {
    TextureGrid = !TextureGrid;
    GLXYZGridTx1->Visible = TextureGrid;
    const TGLSamplingScale& X = GLXYZGridTx1->XSamplingScale;
    const TGLSamplingScale& Y = GLXYZGridTx1->YSamplingScale;
    emit StatusTextRequested(
        2, Text("Grid:" + PrintfFixed(X.Max - X.Min, 2) + " " + PrintfFixed(X.Step, 4) + " | " +
                PrintfFixed(Y.Max - Y.Min, 2) + " " + PrintfFixed(Y.Step, 4)));
    return;
  }
  WireFrame = !WireFrame;
  const TPolygonMode Mode = WireFrame ? pmLines : pmFill;
  SetLibraryPolygonMode(&Materials_, Mode);
  SetLibraryPolygonMode(&GLMaterialLibrary2, Mode);
  // Meshes take their polygon mode from their materials at every draw; their own materials
  // (used by groups without a library material) follow too. No buffer is rebuilt.
  std::function<void(TGLBaseSceneObject*)> Own = [&](TGLBaseSceneObject* Root) {
    for (int32_t I = 0; I < Root->Count(); ++I) {
      TGLBaseSceneObject* C = Root->Children(I);
      if (auto* F = dynamic_cast<TGLSceneFreeForm*>(C)) F->Material.PolygonMode = Mode;
      if (auto* A = dynamic_cast<TGLSceneActor*>(C)) A->Material.PolygonMode = Mode;
      Own(C);
    }
  };
  Own(DCModel);
  Own(DCFolderViewer);
  (void)WithShift;
  emit WireFrameChanged(WireFrame);
  Viewer->update();
}

void TMainScene::ToggleFourViews(bool WantFour) {
  if (!A4View) return;
  A4View->ToggleFourViews(WantFour);
  emit ActivityRenewed();
  // The viewers change size with the layout, so the pictures must find their corners again;
  // UpdateViews sees the flag and does it.
  PictureRefresh = true;
}

// ---- Per-frame work ----

bool TMainScene::UpdateViews(double DeltaTime, float MoveX, float MoveY, bool Turn,
                             float ZoomFactor, bool Zoom) {
  bool Changed = false;
  if (Turn && !TextureEditorMode) {
    // The factors are degrees per unit of mouse movement: MoveY 10 tilts the camera by 2 degrees
    // and MoveX 10 turns it by 3. A running flight is ended, since it would pull the camera off
    // the user's course.
    GLCamera1->MoveAroundTarget(0.2f * MoveY, 0.3f * MoveX);
    Flight.TargetFlight = false;
    Flight.CameraFollows = false;
    Changed = true;
  }
  if (Zoom) {
    if (TextureEditorMode) {
      // A zoom factor above 1 shows more: 0.5 / 2 = 0.25, which doubles the visible width from 2
      // to 4 units. The limits keep the focal length above zero however long the user zooms.
      GLCameraTx1->FocalLength =
          std::clamp(GLCameraTx1->FocalLength / ZoomFactor, 0.00005f, 10000.0f);
    } else {
      GLCamera1->AdjustDistanceToTarget(ZoomFactor);
      SetCameraDepthForScale(*GLCamera1, GLCamera1->DistanceToTarget());
      ChangeGridStep();
    }
    Changed = true;
  }
  if (A4View) A4View->UpdateFrame(false, DeltaTime);
  // True only in the frame that ends the flight, so the grid step and the focus text are brought
  // up to date once on arrival and not during the flight.
  if (MoveCameraTargetSmoothly(DeltaTime)) {
    ChangeGridStep();
    ShowFocusPosition();
    Changed = true;
  }
  // While a flight is still going, each frame counts as a change.
  if (Flight.TargetFlight || Flight.CameraFollows) Changed = true;
  // The picture shows the axes of the proxy marker if that is visible, otherwise those of the work
  // point, and the world's axes when neither is shown.
  const TMatrix M = DCProxyMarker->Visible   ? DCProxyMarker->AbsoluteMatrix()
                    : WorkPointAxes->Visible ? WorkPointAxes->AbsoluteMatrix()
                                             : IdentityHmgMatrix;
  DrawAxesGizmoSprite(GLHUDSpriteAxes, Viewer, M);
  if (PictureRefresh || (A4View && A4View->AxisPictureRefresh)) PlaceOrientationPictures();
  return Changed;
}

// Also connected to the manager's ViewsResized signal, so it can run outside the per-frame update.
// Both refresh flags are cleared here, which keeps the next frame from doing the same work again.
void TMainScene::PlaceOrientationPictures() {
  PictureRefresh = false;
  const bool Shown = PlaceHUDSprite(GLHUDSpriteAxes, Viewer, AxisPicPos, true, 4, 4);
  // The main picture belongs to the model view, so a valid place alone is not enough to show it.
  GLHUDSpriteAxes->Visible = Shown && !TextureEditorMode;
  Viewer->update();
  if (!A4View) return;
  A4View->AxisPictureRefresh = false;
  for (int32_t V = 1; V <= 3; ++V) {
    TGLSceneViewer* AxisViewer = A4View->Viewers[static_cast<size_t>(V)];
    TGLHUDSpriteVis* Picture = A4View->Pictures[static_cast<size_t>(V)];
    // An axis view may lack a viewer or a picture; the others are still handled.
    if (AxisViewer == nullptr || Picture == nullptr) continue;
    Picture->Visible = PlaceHUDSprite(Picture, AxisViewer, AxisPicPos, true, 4, 4);
    A4View->UpdateViewPicture(V);
    AxisViewer->update();
  }
}

// Without a manager nothing changes. Afterwards slot 0 is read back, because the manager may have
// put another viewer there.
void TMainScene::SetAntiAliasing(TGLAntiAliasing Mode) {
  if (!A4View) return;
  A4View->SetAntiAliasing(Mode);
  Viewer = A4View->Viewers[0];
}
