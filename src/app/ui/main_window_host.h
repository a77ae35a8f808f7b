/*
 * Puts the main window behind two host interfaces, so that the editing commands and the texture
 * images can question and drive the user interface through virtual calls. Control comes in through
 * those calls and reaches the form through one stored reference, the only data the class adds.
 * Answers go back as return values or through reference parameters, often with a bool beside them.
 * A few calls are forwarded in place and the rest are only declared here. Being nested in TForm1,
 * the class may use the form's private members. Because it is defined outside the form, code that
 * needs the complete type must include this header.
 */
#pragma once

#include "app/ui/main_window.h"
#include "model/editor_host.h"
#include "texture/tx_image_host.h"

// The window as the editing commands' host: what the document's commands, the editors and the
// texture images ask of the user interface. Each answer is the shell's own or comes from the
// controller of the page it concerns.
class TForm1::THost final : public TEditorHost, public TTxImageHost {
 public:
  // Only binds the reference and reads nothing from the window, so a host can be made while the
  // form is still being built. The window has to outlive the host.
  explicit THost(TForm1& Window) : Wnd(Window) {}

  // Text goes on unchanged, so messages from commands land in the same log that the window itself
  // holds.
  void AddToLog(const std::string& Text) override { Wnd.Log.AddToLog(Text); }

  // The two flags are neighbouring bools, so swapped arguments still compile. For example, (true,
  // false) names the mesh alone and (true, true) names both.
  bool TestEnter(bool NeedMesh, bool NeedFaceGroup) override;
  // The material the texture undo list restores: the texture editor's choice
  // (main_window_texture_editor.cpp).
  std::string PaintedMaterialName() const override;

  void ShowMessage(const std::string& Text) override;
  void ShowError(const std::string& Text) override;
  bool ConfirmYesNo(const std::string& Text) override;
  // Has three outcomes where ConfirmYesNo has two. Callers must keep "cancel" apart from "no" and
  // not reduce the answer to a bool.
  TYesNoCancel ConfirmYesNoCancel(const std::string& Text) override;
  void StatusText(int Panel, const std::string& Text) override;
  void StatusTextNow(int Panel, const std::string& Text) override;
  void Beep() override;
  int32_t ActiveViewport() const override;
  // The order is camera, then target. Both have the same type, so the compiler does not notice a
  // swap.
  bool CameraPositions(TAffineVector& Camera, TAffineVector& Target) override;
  // The order is the reverse of CameraPositions: a view read as CameraPositions(C, T) is handed
  // back as FlyCameraTo(T, C).
  void FlyCameraTo(const TAffineVector& Target, const TAffineVector& CameraPos) override;
  bool TextureViewShown() const override;
  // Reads the window's setting at each call and keeps no copy, so a changed setting shows in the
  // next answer.
  bool FlatShaded() const override { return Wnd.Settings.FlatShaded; }
  TEditorPage CurrentPage() const override;
  // The bool carries success separately from the text, since an empty string alone could not tell
  // a failure from an empty text.
  bool ReadClipboardText(std::string& Text) override;
  void WriteClipboardText(const std::string& Text) override;
  void SetCameraFocus(const TAffineVector& Position) override;
  void RefitToCamera() override;
  bool SelectedPointsPlaneNormal(TAffineVector& Normal) override;
  bool SelectedPointsDirection(TAffineVector& Direction) override;
  void ResetActiveView() override;
  bool DisplayedMeshCentre(TAffineVector& Centre) override;
  // One Min and Max pair serves all three components, so a caller that needs a different range per
  // axis has to check the values itself.
  bool AskThreeValuesLive(const std::string& Caption, const std::string& Prompt,
                          TAffineVector& Values, float Min, float Max) override;
  bool AskFocusPosition(TAffineVector& Position) override;
  bool ChooseHistoryLine(const std::string& Lines, int32_t& Index) override;
  bool ChooseMaterialFileName(std::string& FileName) override;
  bool MaterialFileReplaceAllowed(const std::string& FileName) override;
  bool ConfirmReplaceFile(const std::string& FileName) override;
  bool KeepWaitingForSave(const std::string& What, double Seconds) override;
  // Carries neither a name nor a result. The save is named only in KeepWaitingForSave, so this
  // call cannot say which one ended or how.
  void SaveWaitEnded() override;
  bool ChooseAnimationConfigFile(std::string& FileName) override;
  void FrameWholeModel() override;
  void ShowDocumentTitle(const std::string& FileName) override;
  void RememberRecentFile(const std::string& FileName, const std::string& Extra) override;
  // Begin and end are two plain calls, not a scoped object. An early return or an exception
  // between them skips EndLongOperation unless the caller provides for it.
  void BeginLongOperation() override;
  void EndLongOperation() override;
  void ShowUndoMenu(const TUndoMenuItem& Undo, const TUndoMenuItem& Redo) override;
  // Both values are unsigned, so compare them and do not subtract to find the direction: from 5 to
  // 3, To - From wraps to 18446744073709551614 and not to -2.
  void UndoStateRestored(uint64_t From, uint64_t To) override;
  void ShowPanelOfCurrentMesh() override;
  bool InsertModeOn() const override;
  uint8_t CurrentSelectionMode() const override;
  bool AnimationPageShown() const override;
  bool ViewerHasFocus() const override;
  void ViewportPressed(int32_t X, int32_t Y) override;
  void OrbitAxisView(TShiftState Shift, int32_t X, int32_t Y) override;
  void StepAxisViewZoom(int32_t Delta) override;
  void ViewportReleased() override;
  void ArmOrbit(bool Armed) override;
  void ResyncOrbit() override;
  void ZoomCamera(float Steps) override;
  void StopCameraFollow() override;
  void PanCamera(const TAffineVector& Offset) override;
  void RepaintActiveViewer() override;
  void KeepFramesRunning() override;
  void SelectByGesture(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void FocusOnPickedPoint(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void ToggleAllPointsSelected() override;
  void SelectAllTriangles(int32_t Mode) override;
  // Two neighbouring bools again: (true, false) and (false, true) both compile but ask for
  // different things.
  void SetSelectionMode(bool Points, bool All) override;
  void BeginViewportDrag() override;
  void EndViewportDrag() override;
  // DragBone and DragPrimitive take the same Kind, From and To, so a new TViewportDrag value has
  // to be considered in all three.
  void DragSelection(TViewportDrag Kind, TPoint From, TPoint To) override;
  void DragWorkPoint(TPoint From, TPoint To, bool Preview) override;
  // Cone is a signed index. TForm1::LightConeDragged, which also takes one, refreshes the
  // light-scheme window only when that window is visible, this light is the selected one and the
  // index is from 0 to LightsPerScheme - 1.
  void DragLightCone(TPoint From, TPoint To, int32_t Cone) override;
  void RecalcDraggedTexCoords() override;
  // Undo belongs to the caller and is passed by reference, as in the two subdivide calls below, so
  // one object can serve several calls of a gesture. A fresh object for each call would lose what
  // the earlier one recorded.
  int32_t InsertPointAt(const TAffineVector& Position, TUndoPointOnce& Undo) override;
  bool SubdivideBorderAt(int32_t Triangle, bool RightButton, const TAffineVector& Hit,
                         TUndoPointOnce& Undo) override;
  bool SubdivideTriangleAt(int32_t Triangle, const TAffineVector& Hit,
                           TUndoPointOnce& Undo) override;
  // Runs the window's own handler, so anything added to Undo1Click also takes effect for an undo
  // asked for through the host. Redo works the same way with Redo1Click.
  void Undo() override { Wnd.Undo1Click(); }
  void Redo() override { Wnd.Redo1Click(); }
  bool RenameFocusedListItem() override;
  void ToggleLinesView() override;
  // The texture view's rectangle, Shift gestures and Ctrl drags, and the step panels' texture
  // steps (main_window_texture_editor.cpp).
  void TexRectEdgesAt(int32_t X, int32_t Y, int32_t& EdgeX, int32_t& EdgeY) override;
  void DragTexRect(TShiftState Shift, int32_t X, int32_t Y) override;
  void TexViewGestureEnd(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // The view input gives pixels (the view scale is 1).
  bool MoveTexCoordsBy(float DX, float DY) override;
  void ScaleTexCoordsByMouse(TPoint From, TPoint To, int32_t Zone) override;
  void RotateTexCoordsByMouse(TPoint From, TPoint To, float Factor) override;
  // FirstStep is the caller's variable, and the scale and rotate calls below take one too. It has
  // to live as long as the gesture, not be created anew for each mouse move.
  bool MoveTexturePoints(QPoint Delta, float Scale, int32_t Index, bool& FirstStep) override;
  bool ScaleTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep) override;
  bool RotateTexturePoints(QPoint Start, QPoint End, float Scale, bool& FirstStep) override;
  void ShowFaceGroupMaterialInTextureView() override;
  void CheckModelAgainstLists() override;
  void ShowMouseConstraints() override;
  int32_t TextureMaterialIndex() const override;
  // The rectangle is returned by value for the W and H passed in, so ask again after the size
  // changes.
  TRect TextureRectPixels(int32_t W, int32_t H) const override;
  // The const covers the host only: the list behind the pointer can still be changed by the
  // caller.
  TUndoTx* TextureUndoList() const override;
  bool PickDrawColor(TColorRef& Color) override;
  void DrawColorsChanged(int32_t Part) override;
  void PaintOnTexturePress(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void PaintOnTextureMove(TShiftState Shift, int32_t X, int32_t Y) override;
  bool TexturePaintingMode() const override;
  std::string RecordedTextureFileName(const std::string& Material) const override;
  void TextureImageChanged(bool CoordsChanged) override;
  // Each integer has its own limits here, while AskThreeIntegers applies one pair to all of its
  // values.
  bool AskTwoIntegers(const std::string& Caption, const std::string& Label1,
                      const std::string& Label2, int32_t& Value1, int32_t& Value2, int32_t Min1,
                      int32_t Max1, int32_t Min2, int32_t Max2) override;
  bool AskThreeIntegers(const std::string& Caption, const std::string& Prompt, int32_t& Value1,
                        int32_t& Value2, int32_t& Value3, int32_t Min, int32_t Max) override;
  bool AskIntegerAndCheck(const std::string& Caption, const std::string& Prompt,
                          const std::string& CheckCaption, int32_t& Value, bool& Checked,
                          int32_t Min, int32_t Max) override;
  bool AskFontText(const std::string& Caption, const std::string& Prompt, const QFont& Font,
                   std::string& Text) override;
  // Four results share one bool, and the single Min and Max pair covers both integers. The two
  // indices have no limits in the call.
  bool AskTwoCombosTwoIntegers(const std::string& Caption, const std::string& List1,
                               const std::string& List2, const std::string& Field1,
                               const std::string& Field2, const std::string& Items1,
                               const std::string& Items2, int32_t& Index1, int32_t& Index2,
                               int32_t& Value1, int32_t& Value2, int32_t Min, int32_t Max) override;
  bool ChooseFont(QFont& Font, TColorRef Color) override;
  int32_t ProxySelectedIndex() const override;
  void ShowProxyPanel(int32_t Mesh) override;
  void ShowMeshPanel() override;
  void ProxySourceRenamed(const std::string& OldName, const std::string& NewName) override;
  bool ShiftDown() const override;
  bool CtrlDown() const override;
  bool AltDown() const override;
  bool InputQuery(const std::string& Caption, const std::string& Prompt,
                  std::string& Text) override;
  // Takes its items as a vector, while the other list, combo and radio dialogs below take each
  // list as one string.
  bool InputQueryRadio(const std::string& Caption, const std::string& Prompt,
                       const std::vector<std::string>& Items, int32_t& Index) override;
  // Step is an integer although Value is a float. Passing 0.5 converts to 0, so a fractional step
  // cannot be expressed.
  bool InputQuerySingle(const std::string& Caption, const std::string& Prompt, float& Value,
                        float Min, float Max, int32_t Step) override;
  bool InputQueryTwoSingles(const std::string& Caption, const std::string& Prompt, float& Value1,
                            float& Value2, float Min, float Max, int32_t Step) override;
  // No limits are passed, unlike the one- and two-value forms above, so a caller that needs a
  // range must check V afterwards.
  bool InputQueryThreeSingles(const std::string& Caption, const std::string& Prompt,
                              TAffineVector& V) override;
  bool InputQueryTwoCombos(const std::string& Caption, const std::string& Prompt,
                           const std::string& Label2, const std::string& Items1,
                           const std::string& Items2, int32_t& Index1, int32_t& Index2) override;
  bool InputQueryTwoLists(const std::string& Caption, const std::string& Prompt,
                          const std::string& Label2, const std::string& Items1,
                          const std::string& Items2, int32_t& Index1, int32_t& Index2,
                          int32_t Rows) override;
  bool InputQueryComboAndSingle(const std::string& Caption, const std::string& Label1,
                                const std::string& Label2, const std::string& Items, int32_t& Index,
                                float& Value, float Min, float Max, int32_t Step) override;
  bool InputQueryRadioAndSingle(const std::string& Caption, const std::string& Prompt,
                                const std::string& Label2, const std::string& Items, int32_t& Index,
                                float& Value, float Min, float Max, int32_t Step) override;
  bool InputQueryListIndex(const std::string& Caption, const std::string& Prompt,
                           const std::string& Items, int32_t& Index, int32_t Rows) override;
  bool InputQueryComboIndex(const std::string& Caption, const std::string& Prompt,
                            const std::string& Items, int32_t& Index) override;
  bool InputQueryComboAndCheck(const std::string& Caption, const std::string& Prompt,
                               const std::string& Items, const std::string& CheckCaption,
                               int32_t& Index, bool& Checked) override;
  bool InputQueryThreeCombos(const std::string& Caption, const std::string& Prompt,
                             const std::string& Label2, const std::string& Label3,
                             const std::string& Items1, const std::string& Items2,
                             const std::string& Items3, int32_t& Index1, int32_t& Index2,
                             int32_t& Index3) override;
  bool InputQueryTwoCombosAndSingle(const std::string& Caption, const std::string& Prompt,
                                    const std::string& Label2, const std::string& Label3,
                                    const std::string& Items1, const std::string& Items2,
                                    int32_t& Index1, int32_t& Index2, float& Value, float Min,
                                    float Max, int32_t Step) override;
  bool InputQueryInteger(const std::string& Caption, const std::string& Prompt, int32_t& Value,
                         int32_t Min, int32_t Max) override;
  void ShowTextReport(const std::string& Caption, const std::string& Prompt,
                      const std::string& Text, int32_t Rows) override;
  bool AskCloneInItself(TCloneInItselfParams& Params) override;
  bool ViewCentreDirection(TAffineVector& Direction) override;
  bool ActiveCameraAxes(TAffineVector& Direction, TAffineVector& Up) override;
  bool CurrentDisplayHasMeshShape() const override;
  // The mesh editor's section.
  std::vector<std::string> MaterialNames() override;
  // Name is changed in place and nothing is returned, so the caller gets no separate sign of
  // failure.
  void MaterialForNewFaceGroup(std::string& Name) override;
  uint8_t CurrentEditScope() const override;
  bool RotateAroundCenterOfMass() const override;
  bool PlaceOtherEditorsTarget(int32_t Tag) override;
  bool AnimationPlays() const override;
  // An open turns "enabled" on for a skeletal model and off for a morph model.
  void SetSkeletonEnabled(bool On) override;
  int32_t SelectedBoneData() const override;
  // Returns a fresh vector<bool>, whose elements are proxies. Keep the vector in a variable, or
  // convert the element to bool, because an auto taken from an element of the temporary would
  // dangle.
  std::vector<bool> FrameListSelection() const override;
  void ApplySkeletonState() override;
  bool PlaceBoneAxes() override;
  // What the bone display answers for the editing host.
  bool BoneEditAvailable() const override;
  void DragBone(TViewportDrag Kind, TPoint From, TPoint To) override;
  bool SkeletonPickEnabled() const override;
  void PickBone(const TAffineVector& Start, const TAffineVector& Vector, bool Select) override;
  // The pose the display copies give the meshes while the skeleton page animates.
  bool SkeletonPose(std::vector<TMatrix>& BoneMatrices) const override;
  // The primitive box's gestures go to the page's controller.
  void DragPrimitive(TViewportDrag Kind, TPoint From, TPoint To) override;
  bool MorphFrameSelected() const override;
  bool MorphPickPositions(std::vector<TAffineVector>& Positions) override;
  bool MorphDragTarget(bool AllowBone, TMorphDragTarget& Target) override;
  // Mesh, Anim and Frame together name one frame, so use them as a set and only after checking the
  // result.
  bool MorphShownFrame(int32_t& Mesh, int32_t& Anim, int32_t& Frame) const override;
  bool MorphModeMismatch() const override;
  bool ShowStaticMeshes() const override;
  void RefreshEditorPage(TEditorPage Page) override;
  // The physics page's answers to the editing commands, from its controller.
  bool PhysicsPickEnabled() const override;
  void SelectPhysicsObject(const TPickedObject& Object) override;
  // PickCollider has exactly the same parameters and result, so calling one in place of the other
  // compiles without a warning.
  bool PickPhysics(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit) override;
  void PhysicsLoaded(bool Read) override;
  void MeshNamesChanged(const std::string& MeshNames) override;
  // The old name comes first, as in ProxySourceRenamed. Both are plain strings, so a reversed call
  // would compile.
  void MeshRenamed(const std::string& OldName, const std::string& NewName) override;
  bool PickCollider(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit) override;

 private:
  // Being a reference, it cannot be pointed at another window, and it makes the host impossible to
  // assign. A const method can still change the window through it, so const on the answers above
  // is no promise that the form stays untouched.
  TForm1& Wnd;
};
