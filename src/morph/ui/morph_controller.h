#pragma once

// The morph page on the animation page and its preview: the page's trees and lists over the
// morph commands, the page mode that follows the pages shown, the frame views (the points of the
// shown frame or a bone's path, the bone gizmo, the frame collider), the bone, collider and
// vertex edits, and the preview actors that "Play" makes, with the lock they bring.

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "meshedit/point_editors.h"
#include "model/change_mask.h"
#include "morph/morph_commands.h"
#include "morph/morph_frame_views.h"
#include "morph/morph_views.h"

class QAction;
class QSplitter;
class QTabWidget;
class QWidget;
class TCommandRunner;
class TGLCubeInVis;
class TGLLinesInVis;
class TGLPointsInVis;
class TGLSphereInVis;
class TMainScene;
class TMorphGizmo;
class TMorphPage;
class TMorphPreview;
class TWindowServices;
struct TMorphColl;
struct TMorphDragTarget;

class TMorphController : public QObject {
 public:
  // Makes the page on Container (the animation page's "morph" tab) and the preview. Pages is the
  // left panel's page control, AnimationPages the animation page's own; PointsVisible the Edit
  // menu's "Points visible" (may be null).
  TMorphController(TWindowServices& Services, QWidget* Container, QTabWidget* Pages,
                   QTabWidget* AnimationPages, QAction* PointsVisible);
  ~TMorphController() override;
  TMorphController(const TMorphController&) = delete;
  TMorphController& operator=(const TMorphController&) = delete;

  // ---- The page ----
  TMorphPage* MorphPage = nullptr;  // on the container
  // The main page shows "animation" and its inner page "morph".
  bool IsMorphTabActive() const;
  // The page mode is on (the frame views are shown in place of the model's markers).
  bool PageModeOn() const { return PageMode; }
  // The page mode follows the pages shown: the frame views, the gizmo and the collider, the
  // model's point markers and the shared step panels.
  void SetMorphAnimationMode();
  // The page's lists refilled with the saved selection (after an open, undo, redo).
  bool RefreshMorphPanel();
  // Empties the page's lists and trees (a new model replaces the current one).
  void ClearMorphViews();
  void ListBox3Click();
  // The morph rows of the deferred-update table; false for another row.
  bool ServeMorphRequest(TChange Request);
  // F2 on one of the page's trees or lists; false when none has the focus.
  bool RenameFocusedMorphItem();
  // The camera focus into the bone position edit (the work point menu's tag 304).
  bool PlaceMorphBoneOnFocus();
  // What the host tells the mouse and the displays of the page.
  bool MorphFrameSelected() const;
  bool MorphPickPositions(std::vector<TAffineVector>& Positions);
  bool MorphDragTarget(bool AllowBone, TMorphDragTarget& Target);
  bool MorphShownFrame(int32_t& Mesh, int32_t& Anim, int32_t& Frame) const;
  bool MorphModeMismatch() const;
  // "Show static meshes" is checked.
  bool ShowStaticMeshes() const;

  // ---- The preview: Play, Stop all, the lock (the actors: MorphPreview, below) ----
  // Creates the preview actors (one per collection) and locks the window; nothing when they
  // exist. The scenario playback creates them with ForScenario, which locks its page too.
  void CreateMorphActors(bool ForScenario);
  // Frees the actors and takes the lock they brought off; nothing when there are none.
  void FreeMorphActors();
  // Asks the deferred-update timer to free the actors on its next tick (from an end-frame event).
  void RequestMorphActorsFree();
  // The page's Play, Stop all, and the live part of a mode or interval change.
  void Button9Click();
  void Button10Click();
  void ComboBox4Change(bool FromMode);
  // The per-frame step of the actors: play, tags, the camera while a scenario moves it.
  void MorphUpdateBoneAnims(double DeltaTime, bool& Changed);
  // The preview actors exist (the page's edits are locked).
  bool MorphPreviewPlays() const;

 private:
  void InstallMorphPage();
  void InstallMorphPreview();
  void LockForMorphPreview(bool ForScenario);
  // The page's handlers: a collection, an animation, a frame or a node of the meshes-and-bones
  // tree chosen; the views (points, gizmo, collider) shown anew.
  void TreeView2Change();
  void ListView5SelectItem();
  void TreeView3Change();
  void RefreshMorphViews();
  void ShowMorphBoneMatrixView();
  void ShowMorphFrameColliderView();
  bool MorphColliderVisible() const;
  void PlaceMorphCollider(const TMorphColl& K);
  // The bone, collider and vertex edits of the tabs, one undo point per run of edits.
  void ApplyMorphBoneEditsFromPage();
  void ApplyMorphColliderFromPage();
  void ApplyMorphVertexFromPage();
  TMainScene* Scene3D() const;

  TWindowServices& S_;
  QWidget* TabSheet23;
  QTabWidget* PageControl1;
  QTabWidget* PageControl7;
  QAction* Pointsvisible1;
  TDocument* Doc;
  TCommandRunner* Runner;

  // The page's trees and lists over the morph commands.
  TMorphTreeModel ColTree, MeshBoneTree;
  TMorphListModel AnimList, FrameList{QStringLiteral("Frames")};
  TMorphViews Views;
  TMorphCommands Commands;
  // The page is the one shown (its views, gizmo and collider are on).
  bool PageMode = false;
  // One undo point per run of edits of the same thing.
  TEditGesture BoneGesture{"Edit morph bone"};
  TEditGesture ColliderGesture{"Edit morph collider"};
  TEditGesture VertexGesture{"Edit morph vertex"};
  // An edit of the tabs runs: the changes it makes do not write the tabs' fields back.
  bool Applying = false;
  // The vertex the vertex edit shows (a new one starts a new gesture).
  int32_t EditedVertex = -1;
  // What the points object shows, for the mouse's picks and drags.
  TMorphPointsView Shown;
  TMorphViewSel ShownSel;
  // Display objects (absent without viewports).
  TGLPointsInVis* Points = nullptr;
  TMorphGizmo* Gizmo = nullptr;
  TGLLinesInVis* GizmoAxes = nullptr;
  TGLSphereInVis* Sphere = nullptr;
  TGLCubeInVis* Box = nullptr;
  // Where the step panels live while the page is not shown.
  QSplitter* PanelsHome = nullptr;
  int PanelsHomeIndex = -1;
  // The visibilities of the current-mesh display and the second display of the other meshes
  // before the actors were made.
  bool MorphSavedCurrentVisible_ = true;
  bool MorphSavedUpperVisible_ = true;

 public:
  // The preview actors (made with the page; freed before the page's models).
  std::shared_ptr<TMorphPreview> MorphPreview;
};
