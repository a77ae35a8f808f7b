#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"

class QObject;
class QWidget;
class IDisplaySettings;
class TCommandRunner;
class TDisplayCopies;
class TGLBaseSceneObject;
class TMsEdit;
class TTxEdit;
struct TMouseConstraints;
class TDocument;
class TEditorHost;
class TFileDispatch;
class TGLBaseSceneObject;
class TRayCastMesh;
class TFormStorage;
class TGLCubeInVis;
class TMsEdit;
class IShellDialogs;
class TMainLoop;
class TMainScene;
class TMorphPreview;
class TScenarioPlayer;
struct TShellSettings;
class TGLActorInVis;
class TSkelListA;
class TSkeletonPage;
class TViewportInput;
struct TDragView;
struct TMouseConstraints;

// What the main window lends the controllers of its pages and areas: the document and its
// command runner, the editing host, the clocks, the stored settings, the dialogs, the scene, and
// the few services of the shell itself. A controller holds a reference to it and never includes
// the main window's header; another controller's state reaches it through the document's change
// signal or through the host.
class TWindowServices {
 public:
  virtual ~TWindowServices() = default;

  // The main window: the parent of a controller's windows and dialogs.
  virtual QWidget* Window() = 0;
  virtual TDocument& Document() = 0;
  virtual TCommandRunner& Runner() = 0;
  virtual TEditorHost& Host() = 0;
  virtual TMainLoop& Loop() = 0;
  virtual TShellSettings& Settings() = 0;
  // The settings file ("vexmo3d.ini") and the placement of stored windows.
  virtual TFormStorage& Storage() = 0;
  virtual IShellDialogs& Dialogs() = 0;
  // The scene and its viewers; null without viewports.
  virtual TMainScene* Scene() = 0;

  // Status bar panel 0 to 3.
  virtual void SetStatusText(int Panel, const QString& Text) = 0;
  // Draws every shown viewport at once, not on the next frame.
  virtual void DrawViewportsNow() = 0;
  // Back to the model view when the texture view is shown.
  virtual void LeaveTextureView() = 0;
  // The display copies of the meshes rebuilt: the current one, the passive ones, now or at the
  // next tick.
  virtual void RequestRebuild(bool Current, bool Passive, bool Now) = 0;

  // ---- For the plug-ins controller ----
  // The file commands' dispatch; null until the window made it.
  virtual TFileDispatch* FileDispatch() = 0;

  // ---- For the folders controller ----
  // The camera target flies to Point, the camera keeping its offset.
  virtual void FocusCameraOnPoint(const TAffineVector& Point) = 0;
  // Opens FileName as the menu's open does (Add: into the model), noting it in the recent files;
  // false when it failed.
  virtual bool OpenModelFile(const QString& FileName, bool Add) = 0;

  // ---- For the recorder controller ----
  // The picking tree of the current mesh display; null without one.
  virtual const TRayCastMesh* CurrentPickTree() = 0;
  // The current mesh display, in whose space its picking tree is; null without one.
  virtual const TGLBaseSceneObject* CurrentDisplayObject() = 0;

  // ---- For the light schemes controller ----
  // The display copies of the meshes; null before the mesh editor made them.
  virtual TDisplayCopies* DisplayCopies() = 0;
  // The mesh editor's helpers in the scene (null without viewports): the edges of the selected
  // triangles and the point markers.
  struct TMeshEditorMarkers {
    TGLBaseSceneObject* TriangleEdges = nullptr;
    TGLBaseSceneObject* Points = nullptr;
  };
  virtual TMeshEditorMarkers MeshEditorMarkers() = 0;
  // The View menu's "Grid visible" is checked.
  virtual bool GridVisibleChecked() = 0;
  // Empties the debug lines the normals and the lightmap rays share.
  virtual void HideNormalLines() = 0;

  // ---- For the scenario controller ----
  // The morph preview's actors, the scenario's stage (null before the morph page is made).
  virtual TMorphPreview* MorphPreview() = 0;
  // Makes the preview's actors and locks the window (with ForScenario the scenario page too);
  // nothing when they exist.
  virtual void CreateMorphActors(bool ForScenario) = 0;
  // Frees the actors now and takes their lock off.
  virtual void FreeMorphActors() = 0;
  // Frees the actors at the next tick of the deferred-update timer (from an end-frame event).
  virtual void RequestMorphActorsFree() = 0;

  // ---- For the bone display and colliders controllers ----
  // The skeleton page (null before it is made) and the bone list over the document.
  virtual TSkeletonPage* SkeletonPage() = 0;
  virtual TSkelListA& SkelList() = 0;
  // "animate" rather than "create" is the skeleton page's mode.
  virtual bool SkeletonAnimateMode() = 0;
  // The skinned actor that plays bone animations; null without viewports.
  virtual TGLActorInVis* SkeletalActor() = 0;
  // The active viewport as the mouse drags see it.
  virtual TDragView ActiveDragView() = 0;
  // The "Mouse" page's drag constraints; null before the viewport input is made.
  virtual const TMouseConstraints* MouseConstraints() = 0;

  // ---- For the primitive page controller ----
  // The mesh editor and the texture editor; null before the first show.
  virtual TMsEdit* MeshEditor() = 0;
  virtual TTxEdit* TextureEditor() = 0;
  // "Camera's up Z" of the view menu is checked: new shapes stand on the Y axis.
  virtual bool CameraUpZ() = 0;
  // The window's own point markers and lines in the scene, which a photograph of the model
  // leaves out.
  virtual std::vector<TGLBaseSceneObject*> ScreenHelperObjects() = 0;
  // The page control's change handling runs again for the page shown.
  virtual void RefreshShownPage() = 0;

  // ---- For the skeleton controller ----
  // The menu bar while a preview plays (only "Stop") or the whole menu bar again.
  virtual void ShowPlayMenuBar(bool Playing) = 0;
  // While the morph preview plays its play command answers "Play": true when it did.
  virtual bool PassPlayToMorphPreview() = 0;
  // The editing pages' tabs (model, material, primitive, physics) shown or hidden.
  virtual void ShowEditingPages(bool Shown) = 0;
  // The mesh editor's point markers and triangle-edge lines shown as the morph page's mode, the
  // skeleton and "Points visible" want them (TForm1::ShowMeshMarkers).
  virtual void ShowMeshMarkers() = 0;
  // The bone display: the axes at a bone's model-space matrix; the bone lines and joints as
  // the page shows them; the check cube (null without viewports).
  virtual void ShowBoneAxes(const TMatrix& M) = 0;
  virtual void DrawSkeletonBones() = 0;
  virtual TGLCubeInVis* BoneCheckCube() = 0;
  // A bone was added, renamed or deleted: the pages that list the bones follow.
  virtual void SkeletonBonesChanged() = 0;
  // The shading of the selected points' markers until the selection is drawn again.
  virtual void ShadeSelectedPoints(const std::vector<TVector>& Colours) = 0;
  // The model's file name, the same string for the window's lifetime.
  virtual const std::string& ModelFileName() = 0;
  // The folder the file dialogs open in.
  virtual QString& DialogsFolder() = 0;

  // ---- For the texture editor controller ----
  // The viewers' mouse input: the gesture under way and the "Mouse" page's locks; null until
  // the viewports take input.
  virtual const TViewportInput* MouseInput() = 0;
  // The texture view's points and the selected triangles' edges drawn anew (only marked stale
  // while the view is hidden).
  virtual void RedrawTexturePoints() = 0;

  // ---- For the morph controller ----
  // The skinned actor of the skeleton page stops when it plays (one preview at a time).
  virtual void StopSkeletalPreview() = 0;
  // The move, scale and rotate panels (null without them): the morph page borrows them while
  // it is shown.
  virtual QWidget* StepPanels() = 0;
  // The step panels' edit fields: shown on the morph page, elsewhere unless the panels act on
  // texture coordinates.
  virtual void ShowStepPanelEdits(bool MorphMode) = 0;
  // The work point menus' command of a menu item (its data is the command's tag).
  virtual void RunWorkPointCommand(QObject* Item) = 0;
  // While a preview plays (On) the editing pages are hidden: the model, material, primitive and
  // physics pages, the skeleton page and the scenario page, or, for a scenario's actors, the
  // skeleton page, the morph page and the bone lines.
  virtual void LockPagesForPreview(bool On, bool ForScenario) = 0;
  // The scenario page shows whether its actors play; once they are gone no end-frame event
  // reaches the player.
  virtual void ShowScenarioPlaying(bool On) = 0;
  // "Move camera" of the scenario page is on; the scenario player (null before its page is
  // made).
  virtual bool ScenarioMovesCamera() = 0;
  virtual const TScenarioPlayer* ScenarioPlayer() = 0;

  // ---- For the file commands controller ----
  // The pages that show the model's collections (the morph page, with the saved selection), the
  // scenario page and the colliders follow an opened file (Added: added into the model). (The
  // material page follows the document's ModelAnew change by itself.)
  virtual void PagesFollowOpen(bool Added) = 0;
  // The same after a new model; ClearAll ("New ( clear all )") also resets the skeleton page,
  // the morph and scenario lists and the physics page.
  virtual void PagesFollowNew(bool ClearAll) = 0;

  // ---- For the drag controller ----
  // A change of the points waits for the deferred-update tick that redraws them.
  virtual bool PointsRedrawPending() = 0;

  // ---- For the view settings controller ----
  // The skeleton's bones are being posed ("animate" mode of the shown skeleton page): the
  // model's point markers stay hidden.
  virtual bool BonesPosed() = 0;

  // ---- For the options controller ----
  // The display settings' apply routines (the view settings commands' own).
  virtual IDisplaySettings& DisplaySettings() = 0;
  // The View menu's "Grid visible" (AxisItem: "Grid show axis") shows Checked.
  virtual void SetGridItemChecked(bool AxisItem, bool Checked) = 0;
  // The texture view's grid drawn as the settings give it.
  virtual void ApplyTextureGrid() = 0;
  // The transform target of the Edit menu (0 visible points, 1 visible meshes, 2 model) chosen.
  virtual void ChooseEditScope(int32_t Index) = 0;
  // The work point's marker drawn at the settings' size.
  virtual void UpdateUserPointSize() = 0;
  // The colliders' editor draws them with Level (0 opaque to 1) of transparency.
  virtual void SetCollidersTransparency(float Level) = 0;

  // ---- For the View menu controller ----
  // Vertical sync of every viewer and of the window's surface that shows their pictures.
  virtual void SetViewersVSync(bool On) = 0;
  // The physics page's preview follows a switch of the view: hidden in the main viewer's
  // texture view.
  virtual void PhysicsFollowView() = 0;
  // The physics page's preview drawn as lines (WireFrame) or solid, as the model is.
  virtual void PhysicsFollowLines(bool WireFrame) = 0;
  // The primitive page's preview made again after its delay (new shapes follow the camera's up
  // axis).
  virtual void RestartPrimitivePreview() = 0;
};
