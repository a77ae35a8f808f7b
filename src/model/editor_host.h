#pragma once

// What the editing commands ask of the user interface: messages, questions, input dialogs, the
// status bar, the keyboard's modifier keys, the camera and the page shown. The main window
// implements it once; tests use a fake. Every method has a "not available" default (a dialog
// that is not there is a cancelled one, a key that cannot be read is up), so a command run
// without a window changes the model and asks nothing.

#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "common/core_routines.h"
#include "common/keyboard_helpers.h"
#include "engine/vector_types.h"

struct TCloneInItselfParams;
struct TMorphDragTarget;
struct TPickedObject;
struct TPickRay;
struct TUndoMenuItem;
class TUndoPointOnce;
enum class TMouseButton : uint8_t;
enum class TSaveStep;

// What a Ctrl drag in a viewport does to what it picked.
enum class TViewportDrag { Move, Scale, Rotate, MoveRotate };

// The answer to a question with Yes, No and Cancel.
enum class TYesNoCancel : uint8_t { Yes, No, Cancel };

// The page of the left panel that is shown (the inner pages of "animation" apart).
enum class TEditorPage { Model, Material, Primitive, Skeleton, Morph, Scenario, Physics, Other };

class TEditorHost {
 public:
  virtual ~TEditorHost() = default;

  // ---- Messages and the status bar ----
  virtual void ShowMessage(const std::string& /*Text*/) {}
  // A failure or a refusal.
  virtual void ShowError(const std::string& Text) { ShowMessage(Text); }
  // A question with Yes and No; true for Yes.
  virtual bool ConfirmYesNo(const std::string& /*Text*/) { return true; }
  // A question with Yes, No and Cancel, where Cancel ends what asked it. Without a box of its
  // own: the Yes and No question's answer.
  virtual TYesNoCancel ConfirmYesNoCancel(const std::string& Text) {
    return ConfirmYesNo(Text) ? TYesNoCancel::Yes : TYesNoCancel::No;
  }
  // Status bar panel 0..3.
  virtual void StatusText(int /*Panel*/, const std::string& /*Text*/) {}
  // The same, painted at once: progress of a long run that does not return to the event loop.
  virtual void StatusTextNow(int Panel, const std::string& Text) { StatusText(Panel, Text); }
  virtual void Beep() {}
  virtual void AddToLog(const std::string& /*Text*/) {}

  // ---- Modifier keys held now ----
  virtual bool ShiftDown() const { return false; }
  virtual bool CtrlDown() const { return false; }
  virtual bool AltDown() const { return false; }

  // ---- Input dialogs; true on OK. Items given as one text are lines ended by CR LF. ----
  virtual bool InputQuery(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                          std::string& /*Text*/) {
    return false;
  }
  virtual bool InputQueryRadio(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                               const std::vector<std::string>& /*Items*/, int32_t& /*Index*/) {
    return false;
  }
  virtual bool InputQuerySingle(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                float& /*Value*/, float /*Min*/, float /*Max*/, int32_t /*Step*/) {
    return false;
  }
  virtual bool InputQueryTwoSingles(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                    float& /*Value1*/, float& /*Value2*/, float /*Min*/,
                                    float /*Max*/, int32_t /*Step*/) {
    return false;
  }
  // Bounds -1000000..1000000 on each axis, step 1.
  virtual bool InputQueryThreeSingles(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                      TAffineVector& /*V*/) {
    return false;
  }
  virtual bool InputQueryTwoCombos(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                   const std::string& /*Label2*/, const std::string& /*Items1*/,
                                   const std::string& /*Items2*/, int32_t& /*Index1*/,
                                   int32_t& /*Index2*/) {
    return false;
  }
  virtual bool InputQueryTwoLists(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                  const std::string& /*Label2*/, const std::string& /*Items1*/,
                                  const std::string& /*Items2*/, int32_t& /*Index1*/,
                                  int32_t& /*Index2*/, int32_t /*Rows*/) {
    return false;
  }
  virtual bool InputQueryComboAndSingle(const std::string& /*Caption*/,
                                        const std::string& /*Label1*/,
                                        const std::string& /*Label2*/, const std::string& /*Items*/,
                                        int32_t& /*Index*/, float& /*Value*/, float /*Min*/,
                                        float /*Max*/, int32_t /*Step*/) {
    return false;
  }
  // Radio choices and a value; on OK a choice is made (Index not -1).
  virtual bool InputQueryRadioAndSingle(const std::string& /*Caption*/,
                                        const std::string& /*Prompt*/,
                                        const std::string& /*Label2*/, const std::string& /*Items*/,
                                        int32_t& /*Index*/, float& /*Value*/, float /*Min*/,
                                        float /*Max*/, int32_t /*Step*/) {
    return false;
  }
  virtual bool InputQueryListIndex(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                   const std::string& /*Items*/, int32_t& /*Index*/,
                                   int32_t /*Rows*/) {
    return false;
  }
  virtual bool InputQueryComboIndex(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                    const std::string& /*Items*/, int32_t& /*Index*/) {
    return false;
  }
  // A drop-down list and a check box.
  virtual bool InputQueryComboAndCheck(const std::string& /*Caption*/,
                                       const std::string& /*Prompt*/, const std::string& /*Items*/,
                                       const std::string& /*CheckCaption*/, int32_t& /*Index*/,
                                       bool& /*Checked*/) {
    return false;
  }
  virtual bool InputQueryThreeCombos(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                     const std::string& /*Label2*/, const std::string& /*Label3*/,
                                     const std::string& /*Items1*/, const std::string& /*Items2*/,
                                     const std::string& /*Items3*/, int32_t& /*Index1*/,
                                     int32_t& /*Index2*/, int32_t& /*Index3*/) {
    return false;
  }
  virtual bool InputQueryTwoCombosAndSingle(
      const std::string& /*Caption*/, const std::string& /*Prompt*/, const std::string& /*Label2*/,
      const std::string& /*Label3*/, const std::string& /*Items1*/, const std::string& /*Items2*/,
      int32_t& /*Index1*/, int32_t& /*Index2*/, float& /*Value*/, float /*Min*/, float /*Max*/,
      int32_t /*Step*/) {
    return false;
  }
  virtual bool InputQueryInteger(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                 int32_t& /*Value*/, int32_t /*Min*/, int32_t /*Max*/) {
    return false;
  }
  // A text shown read-only in a fixed-pitch memo of Rows lines (a report the user may copy).
  virtual void ShowTextReport(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                              const std::string& /*Text*/, int32_t /*Rows*/) {}
  // The "Clone all faces" dialog.
  virtual bool AskCloneInItself(TCloneInItselfParams& /*Params*/) { return false; }

  // ---- Views ----
  // Number of the active viewport (0 the perspective view).
  virtual int32_t ActiveViewport() const { return 0; }
  // The active viewport's camera and its target; false without a viewport.
  virtual bool CameraPositions(TAffineVector& /*Camera*/, TAffineVector& /*Target*/) {
    return false;
  }
  // The unit viewing direction through the centre of the active viewport; false without one.
  virtual bool ViewCentreDirection(TAffineVector& /*Direction*/) { return false; }
  // The active camera's viewing direction and up vector (unit vectors); false without one.
  virtual bool ActiveCameraAxes(TAffineVector& /*Direction*/, TAffineVector& /*Up*/) {
    return false;
  }
  // Smooth camera flight: the target to Target, the camera to CameraPos.
  virtual void FlyCameraTo(const TAffineVector& /*Target*/, const TAffineVector& /*CameraPos*/) {}
  // True while the viewport shows the texture editor.
  virtual bool TextureViewShown() const { return false; }
  // The shading setting "FlatShaded": one face normal per triangle.
  virtual bool FlatShaded() const { return false; }
  // The current mesh's display copy has the mesh's shape (point, layer-0 texture point, face
  // group and per-group triangle counts); false asks for a rebuild.
  virtual bool CurrentDisplayHasMeshShape() const { return false; }

  // ---- Pages ----
  virtual TEditorPage CurrentPage() const { return TEditorPage::Model; }

  // ---- What the mesh editor asks of the other pages and the work-object controls ----
  // The window's title for the document's file name (without folder; empty for none).
  virtual void ShowDocumentTitle(const std::string& /*FileName*/) {}
  // The names of the library's materials, in library order.
  virtual std::vector<std::string> MaterialNames() { return {}; }
  // The material a new face group gets: the library's first one, made when the library is
  // empty. Name stays as it is without a library.
  virtual void MaterialForNewFaceGroup(std::string& /*Name*/) {}
  // The texture view shows the current face group's material on its picture and plane.
  virtual void ShowFaceGroupMaterialInTextureView() {}
  // The physics editor gets the text of all mesh names (one per line) and drops links to
  // meshes that are gone; a renamed mesh keeps its links.
  virtual void MeshNamesChanged(const std::string& /*MeshNames*/) {}
  virtual void MeshRenamed(const std::string& /*OldName*/, const std::string& /*NewName*/) {}
  // The proxy editor's page: a proxy's source mesh was renamed, the proxy chosen there, which
  // of the mesh or the proxy panels is shown under the lists.
  virtual void ProxySourceRenamed(const std::string& /*OldName*/, const std::string& /*NewName*/) {}
  // -1: no proxy editor, or nothing chosen there.
  virtual int32_t ProxySelectedIndex() const { return -1; }
  virtual void ShowProxyPanel(int32_t /*Mesh*/) {}
  virtual void ShowMeshPanel() {}
  // The work object of moves, drags and steps: 0 visible points, 1 visible meshes, 2 all
  // meshes; and "Rotate around center of mass".
  virtual uint8_t CurrentEditScope() const { return 0; }
  virtual bool RotateAroundCenterOfMass() const { return false; }
  // The morph page: a frame is selected; the positions a pick chooses among (the frame's
  // vertices or the bone markers); the positions a drag or a step edits (with AllowBone also
  // the selected bone's keys). False when the page gives none.
  virtual bool MorphFrameSelected() const { return false; }
  virtual bool MorphPickPositions(std::vector<TAffineVector>& /*Positions*/) { return false; }
  virtual bool MorphDragTarget(bool /*AllowBone*/, TMorphDragTarget& /*Target*/) { return false; }
  // The animation page with the skeleton shown: the bone under a ray is picked.
  virtual bool SkeletonPickEnabled() const { return false; }
  virtual void PickBone(const TAffineVector& /*Start*/, const TAffineVector& /*Vector*/,
                        bool /*Select*/) {}
  // The physics page with physics editing on: the picked object is selected there.
  virtual bool PhysicsPickEnabled() const { return false; }
  virtual void SelectPhysicsObject(const TPickedObject& /*Object*/) {}
  // The physics preview's ray cast on a picked object (the camera focus, after the colliders):
  // true with the hit point.
  virtual bool PickPhysics(const TPickedObject& /*Object*/, const TPickRay& /*Ray*/,
                           TAffineVector& /*Hit*/) {
    return false;
  }
  // After a native load: the physics page takes the description (Read: the file held physics).
  virtual void PhysicsLoaded(bool /*Read*/) {}
  // The texture editor's coordinate commands on the current mesh, face group and layer, as the
  // step panels use them: each gets the first-step flag (false: it adds its own undo point and
  // sets the flag) and tells whether it changed anything. Index -1 moves the selected texture
  // points by Delta x Scale; 0 or 1 sets that coordinate.
  virtual bool MoveTexturePoints(QPoint /*Delta*/, float /*Scale*/, int32_t /*Index*/,
                                 bool& /*FirstStep*/) {
    return false;
  }
  virtual bool ScaleTexturePoints(QPoint /*Start*/, QPoint /*End*/, float /*Scale*/,
                                  bool& /*FirstStep*/) {
    return false;
  }
  virtual bool RotateTexturePoints(QPoint /*Start*/, QPoint /*End*/, float /*Scale*/,
                                   bool& /*FirstStep*/) {
    return false;
  }
  // The collider editor's pick of an object that is no mesh: true with the hit point.
  virtual bool PickCollider(const TPickedObject& /*Object*/, const TPickRay& /*Ray*/,
                            TAffineVector& /*Hit*/) {
    return false;
  }

  // ---- The application: guard, clipboard, camera focus, files, other editors ----
  // The guard every editing command asks first: a current mesh (and face group) is chosen in
  // the lists. Without lists nothing is chosen.
  virtual bool TestEnter(bool /*NeedMesh*/, bool /*NeedFaceGroup*/) { return false; }
  // The clipboard's text; false when it holds none.
  virtual bool ReadClipboardText(std::string& /*Text*/) { return false; }
  virtual void WriteClipboardText(const std::string& /*Text*/) {}
  // Moves the camera's target object (the camera focus) only.
  virtual void SetCameraFocus(const TAffineVector& /*Position*/) {}
  // Refits what depends on the camera's distance (the grid step) after the camera or its
  // target moved.
  virtual void RefitToCamera() {}
  // Lets the active axis view's camera go back to its start.
  virtual void ResetActiveView() {}
  // The centre of the current mesh as it is displayed; false without a display.
  virtual bool DisplayedMeshCentre(TAffineVector& /*Centre*/) { return false; }
  // The three-value dialog with a live preview (the values arrive while it is open as the work
  // point commands' OnPointNewPos); the values change only on OK.
  virtual bool AskThreeValuesLive(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                  TAffineVector& /*Values*/, float /*Min*/, float /*Max*/) {
    return false;
  }
  // The camera focus position dialog.
  virtual bool AskFocusPosition(TAffineVector& /*Position*/) { return false; }
  // Picks one line of a list given as lines ended by CR LF; Index -1 for none.
  virtual bool ChooseHistoryLine(const std::string& /*Lines*/, int32_t& /*Index*/) { return false; }
  // The mesh editor: the unit normal of the first three different selected points of the
  // current mesh, and the direction between the first two; each shows its own error message
  // and gives false.
  virtual bool SelectedPointsPlaneNormal(TAffineVector& /*Normal*/) { return false; }
  virtual bool SelectedPointsDirection(TAffineVector& /*Direction*/) { return false; }
  // The work point commands' targets that belong to other editors (the primitive box, bones,
  // morph edits); true when the tag was theirs.
  virtual bool PlaceOtherEditorsTarget(int32_t /*Tag*/) { return false; }
  // The material file written beside an OBJ file: FileName comes as the OBJ file's name with
  // ".mtl"; the dialog may change it; false cancels the save.
  virtual bool ChooseMaterialFileName(std::string& /*FileName*/) { return true; }
  // Whether the user already allowed FileName, a material file that exists, to be replaced (the
  // material file's dialog asked, and was answered Yes); asks nothing.
  virtual bool MaterialFileReplaceAllowed(const std::string& /*FileName*/) { return false; }
  // A save would write over FileName, a file that is not its own (the material file of another
  // model's OBJ file, say): whether the user lets it, asked before anything is written. With
  // nobody to ask, no: the save takes a free name instead.
  virtual bool ConfirmReplaceFile(const std::string& /*FileName*/) { return false; }
  // A save waits for What (another save of its file or folder, another program holding the
  // record of saved files), Seconds so far; called about every 50 ms. False gives up: the save is
  // refused. Without a window it waits up to 20 s.
  virtual bool KeepWaitingForSave(const std::string& /*What*/, double Seconds) {
    return Seconds < 20;
  }
  // The save's wait ended.
  virtual void SaveWaitEnded() {}
  // A save came to Step (common/model_save.h); nothing is done here. A test's host holds the
  // save there or changes a file right then.
  virtual void SaveStep(TSaveStep /*Step*/) {}
  // The animation configuration of a Quake III model, chosen in the open dialog (filter
  // "*.cfg", no name proposed); false when none was chosen.
  virtual bool ChooseAnimationConfigFile(std::string& /*FileName*/) { return false; }
  // Brings the whole model into the views (after an open or an add).
  virtual void FrameWholeModel() {}
  // A file was opened or saved: the recent-files list takes it.
  virtual void RememberRecentFile(const std::string& /*FileName*/, const std::string& /*Extra*/) {}
  // A long operation (a file read) runs: the frame clocks stop and then restart.
  virtual void BeginLongOperation() {}
  virtual void EndLongOperation() {}
  // The skeleton check box; Default (whether the model has bones) without one.
  virtual bool SkeletonEnabled(bool Default) const { return Default; }
  // An open turns the skeleton check box on (a skeletal model) or off (a morph model).
  virtual void SetSkeletonEnabled(bool /*On*/) {}
  // The Edit menu's Undo and Redo items.
  virtual void ShowUndoMenu(const TUndoMenuItem& /*Undo*/, const TUndoMenuItem& /*Redo*/) {}
  // A snapshot has taken the model from state From to state To (see TUndoA::StateId): what is
  // kept beside the history for that step (the materials a plug-in import replaced) goes back
  // too.
  virtual void UndoStateRestored(uint64_t /*From*/, uint64_t /*To*/) {}
  // The skeleton page: the data of the bone tree's selected node (-1 for none) and the
  // selected state of every row of its frame list (empty without a list).
  virtual int32_t SelectedBoneData() const { return -1; }
  virtual std::vector<bool> FrameListSelection() const { return {}; }
  // Texture painting (texture view and insert mode in the first viewport) and the material its
  // undo steps apply to.
  virtual bool TexturePaintingMode() const { return false; }
  virtual std::string PaintedMaterialName() const { return {}; }
  // The other editors' pages after an undo or redo step: the skeleton page takes the restored
  // bone, animation and frame; with the skeleton on the bone axes are placed again (true when
  // placed); the morph, scenario and primitive pages and the proxy-or-mesh panel are shown anew.
  virtual void ApplySkeletonState() {}
  virtual bool PlaceBoneAxes() { return false; }
  virtual void RefreshEditorPage(TEditorPage /*Page*/) {}
  virtual void ShowPanelOfCurrentMesh() {}
  // The morph page: its shown mesh, animation and frame (false when none is chosen), whether
  // the morph animation mode is on while another page is shown, "Show static meshes"; the
  // animation editor's skeleton pose (false when off); the proxy editor's selected item.
  virtual bool MorphShownFrame(int32_t& /*Mesh*/, int32_t& /*Anim*/, int32_t& /*Frame*/) const {
    return false;
  }
  virtual bool MorphModeMismatch() const { return false; }
  virtual bool ShowStaticMeshes() const { return false; }
  virtual bool SkeletonPose(std::vector<TMatrix>& /*BoneMatrices*/) const { return false; }

  // ---- Viewport gestures (the viewports' mouse and key dispatch) ----
  // The window's editing state: insert mode, the selection mode (0..3, see editing_modes.h),
  // the "animation" page shown, a bone to edit, the main viewer focused, an animation playing.
  virtual bool InsertModeOn() const { return false; }
  virtual uint8_t CurrentSelectionMode() const { return 0; }
  virtual bool AnimationPageShown() const { return false; }
  virtual bool BoneEditAvailable() const { return false; }
  virtual bool ViewerHasFocus() const { return false; }
  virtual bool AnimationPlays() const { return false; }
  // The viewport manager: a press makes the pressed viewer active; a move orbits an axis view;
  // the wheel steps an axis view's zoom; a release ends its pan drag.
  virtual void ViewportPressed(int32_t /*X*/, int32_t /*Y*/) {}
  virtual void OrbitAxisView(TShiftState /*Shift*/, int32_t /*X*/, int32_t /*Y*/) {}
  virtual void StepAxisViewZoom(int32_t /*Delta*/) {}
  virtual void ViewportReleased() {}
  // The perspective view's orbit follows the mouse while armed; Resync takes the cursor as its
  // new reference point.
  virtual void ArmOrbit(bool /*Armed*/) {}
  virtual void ResyncOrbit() {}
  // Adds to the zoom the next frames apply; stops the camera following a target flight.
  virtual void ZoomCamera(float /*Steps*/) {}
  virtual void StopCameraFollow() {}
  // Moves both goals of the camera flight (target and camera) by Offset.
  virtual void PanCamera(const TAffineVector& /*Offset*/) {}
  virtual void RepaintActiveViewer() {}
  // Keeps the frames coming for a while (the user is active).
  virtual void KeepFramesRunning() {}
  // The mesh editor's mouse selection: a Shift rectangle, the focus on a picked point, all
  // points selected or none, all triangles (Mode as the selection tool), the selection mode.
  virtual void SelectByGesture(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/,
                               int32_t /*Y*/) {}
  virtual void FocusOnPickedPoint(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/,
                                  int32_t /*Y*/) {}
  virtual void ToggleAllPointsSelected() {}
  virtual void SelectAllTriangles(int32_t /*Mode*/) {}
  virtual void SetSelectionMode(bool /*Points*/, bool /*All*/) {}
  // A press begins a drag and a release ends it (undo point, grid remainder, texture copy).
  virtual void BeginViewportDrag() {}
  virtual void EndViewportDrag() {}
  // Ctrl drags of the selected points, the work point (or the primitive preview), a light
  // cone, a skeleton bone and the primitive box; the mouse page's constraints apply.
  virtual void DragSelection(TViewportDrag /*Kind*/, TPoint /*From*/, TPoint /*To*/) {}
  virtual void DragWorkPoint(TPoint /*From*/, TPoint /*To*/, bool /*Preview*/) {}
  virtual void DragLightCone(TPoint /*From*/, TPoint /*To*/, int32_t /*Cone*/) {}
  virtual void DragBone(TViewportDrag /*Kind*/, TPoint /*From*/, TPoint /*To*/) {}
  virtual void DragPrimitive(TViewportDrag /*Kind*/, TPoint /*From*/, TPoint /*To*/) {}
  // After a release: the texture coordinates of the points a drag moved ("tx").
  virtual void RecalcDraggedTexCoords() {}
  // Insert mode: appends a point to the current mesh (its index, -1 when none was added);
  // subdivides a triangle of the current face group at a hit (its border, or inside it; true
  // when it was subdivided). Each calls Undo.BeforeChange() right before it changes the model.
  virtual int32_t InsertPointAt(const TAffineVector& /*Position*/, TUndoPointOnce& /*Undo*/) {
    return -1;
  }
  virtual bool SubdivideBorderAt(int32_t /*Triangle*/, bool /*RightButton*/,
                                 const TAffineVector& /*Hit*/, TUndoPointOnce& /*Undo*/) {
    return false;
  }
  virtual bool SubdivideTriangleAt(int32_t /*Triangle*/, const TAffineVector& /*Hit*/,
                                   TUndoPointOnce& /*Undo*/) {
    return false;
  }
  // The texture editor's view: the edges of its rectangle under a pixel (1 or 2 on an edge),
  // the rectangle's drag, the end of a Shift gesture, painting, world units per pixel, and the
  // Ctrl drags of the selected texture coordinates (a move is true when any moved).
  virtual void TexRectEdgesAt(int32_t /*X*/, int32_t /*Y*/, int32_t& /*EdgeX*/,
                              int32_t& /*EdgeY*/) {}
  virtual void DragTexRect(TShiftState /*Shift*/, int32_t /*X*/, int32_t /*Y*/) {}
  virtual void TexViewGestureEnd(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/,
                                 int32_t /*Y*/) {}
  virtual void PaintOnTexturePress(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/,
                                   int32_t /*Y*/) {}
  virtual void PaintOnTextureMove(TShiftState /*Shift*/, int32_t /*X*/, int32_t /*Y*/) {}
  virtual float TextureViewScale() const { return 1.0f; }
  virtual bool MoveTexCoordsBy(float /*DX*/, float /*DY*/) { return false; }
  virtual void ScaleTexCoordsByMouse(TPoint /*From*/, TPoint /*To*/, int32_t /*Zone*/) {}
  virtual void RotateTexCoordsByMouse(TPoint /*From*/, TPoint /*To*/, float /*Factor*/) {}
  // Keys: Undo and Redo (Edit menu), rename the focused list's item (false when no list has
  // the focus), the lines view, the model-against-lists checks, the mouse page shows the
  // constraints anew.
  virtual void Undo() {}
  virtual void Redo() {}
  virtual bool RenameFocusedListItem() { return false; }
  virtual void ToggleLinesView() {}
  virtual void CheckModelAgainstLists() {}
  virtual void ShowMouseConstraints() {}
};

// The host of a command run without a window: every method answers "not available".
TEditorHost& NullEditorHost();
