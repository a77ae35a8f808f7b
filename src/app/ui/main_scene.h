#pragma once

// The main window's scene and its view services: the perspective viewer and its camera and
// focus, the viewport manager, the main grid and its axis lines, the work point, the light
// sources lit by the selected light scheme with their cones and markers, the texture view's
// camera, and the commands that switch views, wire-frame display, grids and camera flights.

#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "app/camera_flight.h"
#include "app/grid_display.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "engine/render/light_source.h"
#include "model/model_records_ext.h"
#include "model/work_point_state.h"

class QWidget;

// What the scene asks the main window.
class TSceneQueries : public TActivityClock {
 public:
  // Always recent by default.
  uint32_t MsSinceActivity() const override { return 0; }
  // The three-value dialog (caption, prompt, values, minimum, maximum); true on OK. A dialog
  // that is not there is a cancelled one.
  virtual bool InputThree(const QString& /*Caption*/, const QString& /*Prompt*/,
                          TAffineVector& /*V*/, float /*Min*/, float /*Max*/) {
    return false;
  }
  // The light-scheme window's list in use and its selected index; nullptr without a window,
  // which leaves the lights as they are.
  virtual TLightOptAss* LightSchemes() { return nullptr; }
  virtual int32_t LightSchemeIndex() const { return 0; }
};

class TMainScene : public QObject {
  Q_OBJECT
 public:
  // Materials is the document's material library, which the scene draws with and which
  // outlives the scene. Without queries the views are always lively, there is no three-value
  // dialog and no light scheme.
  TMainScene(QWidget* Panel30, TGLMaterialLibrary& Materials,
             std::unique_ptr<TSceneQueries> Queries = nullptr);
  ~TMainScene() override;
  TMainScene(const TMainScene&) = delete;
  TMainScene& operator=(const TMainScene&) = delete;
  void SetQueries(std::unique_ptr<TSceneQueries> Queries);

  // ---- Scene objects ----
  // The folder browser's previews (the model's materials are the document's).
  TGLMaterialLibrary GLMaterialLibrary2;
  TGLScene GLScene1;
  TGLSceneViewer* Viewer = nullptr;
  TGLCamera* GLCamera1 = nullptr;
  TGLDummyCube* DCCameraTarget = nullptr;
  // The camera focus's axes ("Visible" of the camera-focus menu); hidden at start.
  TGLLinesVis* CameraTargetAxes = nullptr;
  // The lightmap gather's camera and its target, placed at each gathered texel.
  TGLCamera* GLCamera2 = nullptr;
  TGLDummyCube* DCCam2Target = nullptr;
  TGLDummyCube* DCLights = nullptr;
  std::array<TGLLightSource*, 8> Lights{};
  TGLDummyCube* DCModel = nullptr;
  TGLDummyCube* DCMActor = nullptr;
  TGLDummyCube* DCFolderViewer = nullptr;
  TGLDummyCube* DCWorkPoint = nullptr;
  TGLIcosahedronInVis* WorkPointMarker = nullptr;
  TGLLinesVis* WorkPointAxes = nullptr;
  // The document's work point, which dragging the marker moves.
  TWorkPointState* WorkPoint = nullptr;
  TGLDummyCube* DCProxyMarker = nullptr;
  TGLLinesVis* ProxyMarkerLines = nullptr;
  TGLPointsVis* ProxyPointMarker = nullptr;
  TMyXYZGrid* GLXYZGrid1 = nullptr;
  TGLLinesVis* GridAxisLines = nullptr;
  // The current bone's axes (made by the skeleton page's display), scaled with the grid axes.
  TGLLinesInVis* BoneAxisLines = nullptr;
  // The morph page's bone gizmo axes, scaled by the camera distance / 20.
  TGLLinesInVis* MorphTagAxes = nullptr;
  TGLDummyCube* DCLightCones = nullptr;
  std::array<TGLConeInVis*, 8> LightCones{};
  TGLLinesInVis* LightMarkerLines = nullptr;
  TGLLinesInVis* DebugLines = nullptr;
  // The primitive box: a unit cube's dashed edges under DCPrimitive, which takes the primitive
  // page's position, scale and turn; GLLines3 shows the edges a four-point fit found.
  TGLDummyCube* DCPrimitive = nullptr;
  TGLLinesInVis* PrimitiveBoxLines = nullptr;
  TGLLinesInVis* GLLines3 = nullptr;
  TGLDummyCube* TextureDC = nullptr;
  TGLCamera* GLCameraTx1 = nullptr;
  TGLDummyCube* DCCameraTargetTx = nullptr;
  TGLPlane* GLPlaneTx = nullptr;
  // The picture's repeats round GLPlaneTx, as far as the shown texture coordinates reach.
  TGLTextureTilesVis* TextureTiles = nullptr;
  TGLXYZGrid* GLXYZGridTx1 = nullptr;
  TGLPointsVis* TexturePointsTx = nullptr;
  TGLLinesVis* TextureTrigLines = nullptr;
  TGLLinesVis* LinesTxRamka1 = nullptr;
  TMyDirectOpenGL* GLDirectOpenGL1 = nullptr;
  // Draws the current display's picking tree; hidden until asked for.
  TMyDirectOpenGL* OctreeRenderer = nullptr;
  TGLDummyCube* DCGrids = nullptr;
  TGLDummyCube* DCOrtoPostRendering = nullptr;
  TGLHUDSpriteVis* GLHUDSpriteAxes = nullptr;
  TGLWindowsBitmapFont GLWindowsBitmapFont1;
  std::unique_ptr<TA4View> A4View;

  // ---- View state ----
  TFlightState Flight;
  float SmoothCamera = 10;
  int32_t GridScale = 10;
  float UserPointSize = 1;
  float LigthSourceSize = 1;
  int32_t AxisPicPos = 8;
  bool ShowLigthSources = true;
  bool LightingOn = true;
  bool CameraUpY = true;
  bool TextureEditorMode = false;
  bool WireFrame = false;
  bool TextureGrid = true;
  bool FaceCulling = false;
  bool PictureRefresh = true;
  // The start of the running point drag.
  TAffineVector DragStart{0, 0, 0};
  bool DragStartStored = false;

  // ---- Camera, work point and lights ----
  void FlyCameraTo(const TAffineVector& TargetPoint, const TAffineVector& CameraPoint);
  void FlyTargetTo(const TAffineVector& TargetPoint);
  // Every viewport shows the sphere whole: the camera focus moves onto its centre, the
  // perspective camera to the distance that fits it, the axis views onto it.
  void FrameModel(const TViewFraming& Framing);
  // One frame of the flight; true in the frame in which it ends.
  bool MoveCameraTargetSmoothly(double DeltaTime);
  void SetCameraDepthForScale(TGLCamera& Camera, float Distance);
  // Moves the work point (or, with Preview, the primitive box) by a Ctrl drag from Start to End
  // (widget pixels).
  void MoveWorkPointByMouse(QPoint Start, QPoint End, bool BlockX, bool BlockY, bool BlockZ,
                            bool Snap, bool Preview, bool OwnAxes, const TMatrix& WorkMatrix);
  void MoveLigthConeWithMouse(QPoint Start, QPoint End, int32_t LightIndex, bool OwnAxes,
                              bool BlockX, bool BlockY, bool BlockZ, bool Snap,
                              const TMatrix& WorkMatrix);
  void Setcameraposition1Click();
  // Status panel 2: "Focus pos: ..." and "Work point pos: ...".
  void TypeFocusPosInfoInStatus(const TAffineVector& P);
  void TypeUserPointPosInfoInStatus(const TAffineVector& P);
  bool DrawAxesGizmoSprite(TGLHUDSprite* Sprite, TGLSceneViewer* SpriteViewer, const TMatrix& M);
  static bool PlaceHUDSprite(TGLHUDSprite* Sprite, const QWidget* Control, int32_t Anchor,
                             bool CentreExactly, float OffsetX, float OffsetY);
  static QImage RenderViewerToBitmap(const TGLSceneViewer* SourceViewer, float Scale);

  // ---- Grid and lights display ----
  void ChangeGridStep();
  // Scales the work point's marker and axes and the proxy marker by the camera distance and the
  // work-point size.
  void ScaleMarkers();
  void DrawGridAxis(float Size);
  void DrawLightSourcesLines(float Size);
  void LigthOptionsChanged();
  // The light-scheme window's list in use (nullptr without the window) and its selection.
  TLightOptAss* CurrentSchemes();
  int32_t CurrentSchemeIndex();
  int32_t GetGridAxis() const;
  void SetGridAxis(int32_t Axis);
  void SetGridVisible(bool Visible);
  void SetGridAxisVisible(bool Visible);
  // The proxy marker at Matrix's position and rotation (its scale goes to the point only), its
  // red point at Point of the item's space; shown only with AxisShown, or hidden.
  void ShowProxyMarker(const TMatrix& Matrix, const TAffineVector& Point, bool Hide,
                       bool AxisShown);
  void SetGridPosition(const TAffineVector& P);
  void SetCameraUpY(bool UpY);
  // Forgets the stored drag start (a new Ctrl press starts a new drag).
  void ResetPointDrag() { DragStartStored = false; }

  // ---- View modes ----
  void SetViewMode(bool Value);
  // F5: the texture grid in the texture view, else the wire-frame display (WithShift also
  // rebuilds the displays of the other meshes).
  void Viewlines1Click(bool WithShift);
  void ToggleFourViews(bool WantFour);
  // Every viewer's anti-aliasing; viewers are made again for another sample count, so Viewer
  // may change.
  void SetAntiAliasing(TGLAntiAliasing Mode);

  // ---- Per-frame work (the viewport part of the main window's per-frame update) ----
  // Orbit step from the pending turn, zoom step, the viewport manager, the flight and the
  // orientation pictures; true when something moved.
  bool UpdateViews(double DeltaTime, float MoveX, float MoveY, bool Turn, float ZoomFactor,
                   bool Zoom);
  // Places and redraws the orientation pictures (when the refresh flag is set).
  void PlaceOrientationPictures();

  // Hides a tree's per-viewport objects from the main viewer (or shows them everywhere).
  void BindInVisTree(TGLBaseSceneObject* Root, const TGLSceneBuffer* Buffer);
  // Rebuild requests of every mesh below a holder (after a material change).
  static void MeshesStructureChanged(TGLBaseSceneObject* Root);

 private:
  TAffineVector DraggedPoint(const TGLSceneViewer& Active, QPoint Start, QPoint End, bool OwnAxes,
                             bool BlockX, bool BlockY, bool BlockZ, bool Snap,
                             const TMatrix& WorkMatrix) const;

 private:
  void BuildScene(QWidget* Panel30);
  void ShowFocusPosition();
  // The camera was placed by a command: the views show the new place at once, not at the next
  // mouse move, and the frames run on for the per-frame pictures.
  void ShowCameraPlaced();

  // The document's material library (not owned).
  TGLMaterialLibrary& Materials_;
  std::unique_ptr<TSceneQueries> Queries_;

 signals:
  // Text for a status bar panel (0..3).
  void StatusTextRequested(int Panel, const QString& Text);
  // The views changed at once: the user is active.
  void ActivityRenewed();
  // The view mode changed, for the objects of other editors (true: texture view).
  void ViewModeChanged(bool TextureView);
  // The wire-frame display changed, for other editors' previews.
  void WireFrameChanged(bool WireFrame);
  // The primitive box was dragged to Position.
  void PrimitiveBoxDragged(const TAffineVector& Position);
};

// Sets the polygon mode of every material of a library.
void SetLibraryPolygonMode(TGLMaterialLibrary* Library, TPolygonMode Mode);
