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

#include "engine/vector_types.h"

struct TCloneInItselfParams;
struct TMorphDragTarget;
struct TPickedObject;
struct TPickRay;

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
  // Status bar panel 0..3.
  virtual void StatusText(int /*Panel*/, const std::string& /*Text*/) {}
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
                                float& /*Value*/, float /*Min*/, float /*Max*/,
                                int32_t /*Step*/) {
    return false;
  }
  // Bounds -1000000..1000000 on each axis, step 1.
  virtual bool InputQueryThreeSingles(const std::string& /*Caption*/,
                                      const std::string& /*Prompt*/, TAffineVector& /*V*/) {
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
                                        const std::string& /*Label2*/,
                                        const std::string& /*Items*/, int32_t& /*Index*/,
                                        float& /*Value*/, float /*Min*/, float /*Max*/,
                                        int32_t /*Step*/) {
    return false;
  }
  virtual bool InputQueryListIndex(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                   const std::string& /*Items*/, int32_t& /*Index*/,
                                   int32_t /*Rows*/) {
    return false;
  }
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
  // Smooth camera flight: the target to Target, the camera to CameraPos.
  virtual void FlyCameraTo(const TAffineVector& /*Target*/, const TAffineVector& /*CameraPos*/) {}
  // True while the viewport shows the texture editor.
  virtual bool TextureViewShown() const { return false; }
  // The current mesh's display copy has the mesh's shape (point, layer-0 texture point, face
  // group and per-group triangle counts); false asks for a rebuild.
  virtual bool CurrentDisplayHasMeshShape() const { return false; }

  // ---- Pages ----
  virtual TEditorPage CurrentPage() const { return TEditorPage::Model; }

  // ---- What the mesh editor asks of the other pages and the work-object controls ----
  // The window's title after the document was emptied.
  virtual void ShowDocumentTitle(const std::string& /*Title*/) {}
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
  virtual int32_t ProxySelectedIndex() const { return 0; }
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
};

// A host that offers nothing: every question is cancelled, every key is up.
inline TEditorHost& NullEditorHost() {
  static TEditorHost Host;
  return Host;
}
