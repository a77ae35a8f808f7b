#pragma once

#include "app/ui/main_window.h"
#include "app/ui/window_services.h"

// The window's side of what it lends its controllers. Only the window's own files include this.
class TForm1::TServices final : public TWindowServices {
 public:
  explicit TServices(TForm1& Form) : Form_(Form) {}

  QWidget* Window() override;
  TDocument& Document() override;
  TCommandRunner& Runner() override;
  TEditorHost& Host() override;
  TMainLoop& Loop() override;
  TShellSettings& Settings() override;
  TFormStorage& Storage() override;
  IShellDialogs& Dialogs() override;
  TMainScene* Scene() override;

  void SetStatusText(int Panel, const QString& Text) override;
  void DrawViewportsNow() override;
  void LeaveTextureView() override;
  void RequestRebuild(bool Current, bool Passive, bool Now) override;

  // ---- For the plug-ins controller ----
  TFileDispatch* FileDispatch() override;

  // ---- For the folders controller ----
  void FocusCameraOnPoint(const TAffineVector& Point) override;
  bool OpenModelFile(const QString& FileName, bool Add) override;

  // ---- For the recorder controller ----
  const TRayCastMesh* CurrentPickTree() override;
  const TGLBaseSceneObject* CurrentDisplayObject() override;

  // ---- For the light schemes controller ----
  TDisplayCopies* DisplayCopies() override;
  TMeshEditorMarkers MeshEditorMarkers() override;
  bool GridVisibleChecked() override;
  void HideNormalLines() override;

  // ---- For the scenario controller ----
  TMorphPreview* MorphPreview() override;
  void CreateMorphActors(bool ForScenario) override;
  void FreeMorphActors() override;
  void RequestMorphActorsFree() override;

  // ---- For the bone display and colliders controllers ----
  TSkeletonPage* SkeletonPage() override;
  TSkelListA& SkelList() override;
  bool SkeletonAnimateMode() override;
  TGLActorInVis* SkeletalActor() override;
  TDragView ActiveDragView() override;
  const TMouseConstraints* MouseConstraints() override;

  // ---- For the primitive page controller ----
  TMsEdit* MeshEditor() override;
  TTxEdit* TextureEditor() override;
  bool CameraUpZ() override;
  std::vector<TGLBaseSceneObject*> ScreenHelperObjects() override;
  void RefreshShownPage() override;

  // ---- For the skeleton controller ----
  void ShowPlayMenuBar(bool Playing) override;
  bool PassPlayToMorphPreview() override;
  void ShowEditingPages(bool Shown) override;
  void ShowMeshMarkers() override;
  void ShowBoneAxes(const TMatrix& M) override;
  void DrawSkeletonBones() override;
  TGLCubeInVis* BoneCheckCube() override;
  void SkeletonBonesChanged() override;
  void ShadeSelectedPoints(const std::vector<TVector>& Colours) override;
  const std::string& ModelFileName() override;
  QString& DialogsFolder() override;


  // ---- For the texture editor controller ----
  const TViewportInput* MouseInput() override;
  void RedrawTexturePoints() override;

  // ---- For the morph controller ----
  void StopSkeletalPreview() override;
  QWidget* StepPanels() override;
  void ShowStepPanelEdits(bool MorphMode) override;
  void RunWorkPointCommand(QObject* Item) override;
  void LockPagesForPreview(bool On, bool ForScenario) override;
  void ShowScenarioPlaying(bool On) override;
  bool ScenarioMovesCamera() override;
  const TScenarioPlayer* ScenarioPlayer() override;

  // ---- For the file commands controller ----
  void PagesFollowOpen(bool Added) override;
  void PagesFollowNew(bool ClearAll) override;

  // ---- For the drag controller ----
  bool PointsRedrawPending() override;

  // ---- For the view settings controller ----
  bool BonesPosed() override;

  // ---- For the options controller ----
  IDisplaySettings& DisplaySettings() override;
  void SetGridItemChecked(bool AxisItem, bool Checked) override;
  void ApplyTextureGrid() override;
  void ChooseEditScope(int32_t Index) override;
  void UpdateUserPointSize() override;
  void SetCollidersTransparency(float Level) override;

  // ---- For the View menu controller ----
  void SetViewersVSync(bool On) override;
  void PhysicsFollowView() override;
  void PhysicsFollowLines(bool WireFrame) override;
  void RestartPrimitivePreview() override;

 private:
  TForm1& Form_;
};
