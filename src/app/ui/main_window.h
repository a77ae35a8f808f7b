#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "app/bone_mouse_edit.h"
#include "app/editing_guards.h"
#include "app/main_loop.h"
#include "app/recent_files.h"
#include "app/run_log.h"
#include "app/shell_settings.h"
#include "app/ui/shell_dialogs.h"
#include "engine/vector_lists.h"
#include "engine/vector_types.h"
#include "meshedit/command_runner.h"
#include "meshedit/selected_edge_lines.h"
#include "meshedit/undo_commands.h"
#include "model/document.h"
#include "model/editor_host.h"

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QToolBar;
class TUndoA;
class TMsEdit;
class TTxEdit;
class TEditGesture;
class TDisplayCopies;
struct TModelLists;
class TGLPointsInVis;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class TFilesHistoryMenu;
class TForm2;
class TFormSmooth;
class TGLIndexedLinesInVis;
class TMainScene;
class TModelPage;
class TWindowServices;
class TTxImageHost;

// What the main window starts with: the program's arguments (without the program name) and the
// dialogs it asks its questions through (nullptr: message boxes).
struct TShellStart {
  QStringList Arguments;
  IShellDialogs* Dialogs = nullptr;
  // The arguments of the running application.
  static TShellStart FromApplication();
};

// The main window: the page control on the left, the viewport panel, menus and the status bar;
// it owns the clocks, the settings store, the run log and the recent-files list, and composes the
// pages' controllers. The editing commands reach it through its host (THost, main_window_host.h).
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* Parent = nullptr, TShellStart Start = TShellStart::FromApplication());
  ~TForm1() override;

  // Components; the names are those the rest of the program uses.
  QSplitter* Splitter4 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet2 = nullptr;   // "material"
  QWidget* TabSheet3 = nullptr;   // "primitive"
  QWidget* TabSheet4 = nullptr;   // "animation"
  QWidget* TabSheet17 = nullptr;  // "physics"
  QTabWidget* PageControl7 = nullptr;
  QWidget* TabSheet22 = nullptr;   // "skeleton"
  QWidget* TabSheet23 = nullptr;   // "morph"
  QWidget* TabSheet27 = nullptr;   // "scenario"
  QFrame* Panel30 = nullptr;       // the viewports' panel
  QStatusBar* StatusBar1 = nullptr;
  QMenu* File1 = nullptr;
  QMenu* FilesHistory1 = nullptr;  // "Reopen"
  QAction* Exit1 = nullptr;
  QMenu* Edit1 = nullptr;
  QMenu* Workobject1 = nullptr;
  QAction* VisiblePoints1 = nullptr;
  QAction* Visiblemeshes1 = nullptr;
  QAction* Model2 = nullptr;
  QMenu* View1 = nullptr;
  QMenu* Options1 = nullptr;
  QAction* Showleftpanel1 = nullptr;
  QMenu* Developer1 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* TimerPrev = nullptr;
  QTimer* CadencerTimer = nullptr;  // drives the frame clock

  // The open document: the model, its materials, the work point and the undo history. Declared
  // before the scene, the editors and the dispatch, so it outlives them: their displays draw
  // with its material library.
  std::unique_ptr<TDocument> Doc;
  // Runs every button and menu command and every clock tick on the document.
  std::unique_ptr<TCommandRunner> Runner;

  // State.
  TMainLoop Loop;  // serves the document's change masks
  TRunLog Log;
  TFormStorage FormStorage1;
  TShellSettings Settings;
  TCameraMotion CameraMotion;
  std::unique_ptr<TFilesHistory> FilesHistory;
  QString ProgramFolder;
  QString DialogsInitialFolder;
  bool FirstShowPending = true;
  bool ExitConfirmed = false;
  TTypedKeys TypedKeys;
  uint8_t EditScope = esVisiblePoints;
  bool LeftPanelShown = true;

  // Services of other parts of the program, set as they exist.

  // The log's line and the undo history's log method.
  void WriteLog(const char* Text, int32_t Step = -1, int32_t SubStep = -1, int32_t SubStep2 = -1);

  // Status bar panels 0 to 3.
  void SetStatusText(int Panel, const QString& Text);
  QString StatusText(int Panel) const;
  // The lists and displays follow what a command recorded on the document.
  void FollowDocumentChanges(TChanges Changes);
  bool isProxyMesh() const;
  bool isMeshMesh() const;
  // True while a change of the points waits for the deferred-update tick that redraws them.
  bool PointsRedrawPending() const;
  // The caption ("name - Vexmo 3D"); a "*" after the name shows unsaved changes.
  void SetFormCaption(const QString& Text);
  // The caption as the title bar shows it.
  QString ShownCaption() const;

  void PageControl1Change();
  void Showleftpanel1Click();
  void VisiblePoints1Click(QAction* Item);
  void BuildDeveloperMenu();
  void Exit1Click() { close(); }
  // A typed character (Esc is "\x1b") with the modifier keys held; true when it was swallowed.
  bool FormKeyPress(QChar Key, Qt::KeyboardModifiers Modifiers);
  void OpenFromHistory(const QString& FileName, const QString& Extra);

  // The start-up and shut-down handlers.
  void FormCreate();
  void FormShow();
  void FormDestroy();

  // ---- Colour picker (app/ui/window_colour_picker.h) ----
  std::unique_ptr<class TWindowColourPicker> ColourPicker_;
  TWindowColourPicker& ColourPicker() { return *ColourPicker_; }

  // ---- Viewports (main_window_viewports.cpp) ----
  // The scene, the viewers and the viewport manager; made by FormCreate.
  std::unique_ptr<TMainScene> Scene3D;
  QToolBar* ViewToolBar = nullptr;
  QAction* Viewtexture1 = nullptr;
  QAction* Viewlines1 = nullptr;
  QAction* extureGridVisible1 = nullptr;
  QAction* Notrianglesfaceculling1 = nullptr;
  QAction* Refreshsynchronization1 = nullptr;
  QAction* Gridvisible1 = nullptr;
  QAction* Gridaxisandsize1 = nullptr;
  QAction* Gridposition1 = nullptr;
  QAction* Gridshowaxis1 = nullptr;
  QAction* ShowLigthSources1 = nullptr;
  QAction* CamerasupZ1 = nullptr;
  QAction* Lighting1 = nullptr;
  QAction* Setcameraposition1 = nullptr;
  QToolButton* ToolButton76 = nullptr;   // texture view
  QToolButton* ToolButton124 = nullptr;  // one or four viewers
  QToolButton* ToolButton125 = nullptr;  // flip the axis view
  QToolButton* ToolButton126 = nullptr;  // turn the axis view upside down
  void Viewtexture1Click(QObject* Sender);
  // Back to the model view when the texture view is shown (as the switch does).
  void LeaveTextureView();
  void Viewlines1Click();
  void Notrianglesfaceculling1Click();
  void Refreshsynchronization1Click();
  // Vertical sync of every viewer and of the window's surface that shows their pictures.
  void SetViewersVSync(bool On);
  void ToolButton124Click();
  void ToolButton125Click();
  void ToolButton126Click();
  void Gridvisible1Click();
  void Gridaxisandsize1Click();
  void Gridposition1Click();
  void Gridshowaxis1Click();
  void ShowLigthSources1Click();
  void CamerasupZ1Click();
  void Lighting1Click();
  void Setcameraposition1Click();
  bool TestFaceCur();
  // The current mesh's smooth normals as lines ("snorm"); "hnorm" empties them again.
  void ShowNormalsAsLine();
  void HideNormalLines();
  // The texture view's points and the edges of the selected triangles in the edited layer.
  // While the texture view is hidden they are only marked stale and built when it is shown.
  void UpdateTxPointsDraw();
  void UpdateTxTrigs();
  // Draws every shown viewport at once, not on the next frame.
  void DrawViewportsNow();

  // ---- Viewport input (app/ui/viewport_input_controller.h) ----
  std::unique_ptr<class TViewportInputController> ViewportInput_;
  TViewportInputController& ViewportInput() { return *ViewportInput_; }

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  // The first show makes the window's surface with the vertical sync of the settings.
  void setVisible(bool Visible) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildComponents();
  // The model page: made with the window, its lists over MeshLists.
  void BuildModelPage();
  TModelPage* ModelPage = nullptr;  // "model"
  // The window in the screen's free area: no larger than it, and placed inside it.
  void FitToScreen();
  void BuildMenus();
  void BindClocks();
  void BindStoredProperties();
  void MainUpdate(double DeltaTime, double NewTime, bool& Changed);
  // The viewport part of the per-frame update.
  void ViewportsMainUpdate(double DeltaTime, bool& Changed);
  void CreateViewports();
  void BuildViewMenus();
  void ApplyViewSettings();
  void OpenCommandLineFile();
  double MeasuredFrameRate();
  // The work of one row of the deferred-update table (a request bit of DeferredOrder).
  void ServeDeferredRequest(TChange Request);
  // What the clocks ask of this window (TLoopWindow).
  class TClocksWindow;
  std::unique_ptr<TClocksWindow> ClocksWindow_;
  // What the window lends its controllers (main_window_services.cpp); made first.
  class TServices;
  std::unique_ptr<TServices> Services_;

 public:
  TWindowServices& Services();
  // The window as the host of the editing commands and the texture images (main_window_host.h).
  TEditorHost& EditorHost() const;
  TTxImageHost& TxImageHost() const;

 private:
  class THost;
  std::unique_ptr<THost> Host_;

 public:
 private:

  // ---- Mesh editor wiring and the model page (main_window_mesh_editor.cpp) ----
 public:
  QAction* Undo1 = nullptr;
  QAction* Redo1 = nullptr;
  QAction* Createcustomundo1 = nullptr;
  QMenu* Model1 = nullptr;           // Edit > Model
  QAction* Allmeshtoone1 = nullptr;  // "Move all (visible) meshes to current"
  std::unique_ptr<TModelLists> MeshLists;
  TUndoA* UndoA1 = nullptr;  // the document's history
  // The texture page's controller (texture/ui/texture_editor_controller.h): the texture editor
  // TxEdit1 and its undo list UndoTx1, the texture view, the texture menu and painting; made at
  // the first show before the mesh editor.
  std::unique_ptr<class TTextureEditorController> TextureEditor_;
  TTextureEditorController& TextureEditor() { return *TextureEditor_; }
  // The texture editor; null before the first show.
  TTxEdit* TxEditor() const;
  // The "material" page's controller (texture/ui/material_page_controller.h), made with the
  // texture page's.
  std::unique_ptr<class TMaterialPageController> MaterialPage_;
  TMaterialPageController& MaterialPage() { return *MaterialPage_; }
  std::unique_ptr<TMsEdit> MsEd1;
  std::unique_ptr<TDisplayCopies> DisplayCopies;
  std::unique_ptr<TUndoRedoCommands> UndoCommands;
  // The point markers' lists (positions and colours of the current mesh's points).
  TAffineVectorList PointPositions;
  TVectorList PointColors;
  // The scene object that draws them, straight from the two lists (absent without viewports).
  TGLPointsInVis* GLPoints01 = nullptr;
  // Tells the markers' object which of the two lists changed since it was last told.
  void MarkersChanged();
  // What the markers' object was last told the lists held: their lengths and fingerprints.
  struct TMarkersTold {
    int32_t Positions = -1, Colors = -1;
    uint64_t PositionBytes = 0, ColorBytes = 0;
  } MarkersTold_;
  std::string ModelFileName;

  void UpdatePoints();
  void UpdateTriangles();
  void UpdateTextureCoord();
  void UpdatePointsColors();
  void ListView1Click2();
  void ListView3SetItemIndex();
  void CheckListBox1Click();
  void RequestRebuild(bool Current, bool Passive, bool Now);
  void UpdateTrianglesDraw();
  void UpdateAllMeshesAndChilds(int32_t Mesh, int32_t FaceGroup);
  // The primitive page's values follow the restored model.
  void Undo1Click();
  void Redo1Click();
  void Createcustomundo1Click() { UndoCommands->Createcustomundo1Click(); }
  void ClearMeshAll();
  void CorrectTriangles(bool Report);
  void TestPointsMeshEqu();
  // The status tick's look at the current mesh against its point markers and triangles list:
  // a difference beeps; a triangles list left with rows of an emptied face group is emptied.
  void CheckListCounts();

 private:
  void BuildMeshEditMenus();
  void InstallMeshEditorHooks();
  void CreateMeshEditor();
  // The face groups' checks through the mesh editor, the step pages' switch.
  void InstallEditingCommands();
  // The texture page's and the material page's controllers, with the model page's texture
  // coordinate list and edits for the texture editor.
  void CreateTextureEditor();

 public:

 private:
  // The views outside the model page's lists that follow a change of the document.
  void FollowMeshChanges(TChanges Changes);

  // ---- Selection and insert modes, the info editor (app/ui/selection_modes_controller.h) ----
 public:
  class TSelectionModesController& SelectionModes() { return *SelectionModes_; }

 private:
  // Made with the menus, before the light schemes and the folders, which put their buttons on
  // its tool bar.
  std::unique_ptr<TSelectionModesController> SelectionModes_;

  // ---- File commands (app/ui/file_commands_controller.h) ----
 public:
  // Made with the menus; its dispatch by FormCreate, its first document at the first show.
  class TFileCommandsController& FileCommands() { return *FileCommands_; }

 private:
  std::unique_ptr<TFileCommandsController> FileCommands_;

  // ---- Edit > Model's and Edit > Triangles' commands, the insert mode's triangle splits
  // (meshedit/ui/model_commands_controller.h) ----
 public:
  class TModelCommandsController& ModelCommands() { return *ModelCommands_; }

 private:
  // Made with the mesh editor's menus.
  std::unique_ptr<TModelCommandsController> ModelCommands_;

  // ---- Mouse drags and step panels (app/ui/drag_controller.h) ----
 public:
  // Made with the menus; its step transforms at the first show.
  class TDragController& Drag() { return *Drag_; }

 private:
  std::unique_ptr<TDragController> Drag_;

  // ---- Work point and camera focus (app/ui/work_point_controller.h) ----
 public:
  // Made with the menus.
  class TWorkPointController& WorkPoint() { return *WorkPoint_; }

 private:
  std::unique_ptr<TWorkPointController> WorkPoint_;
  // ---- Mesh editor: clone dialog, proxy copies, the mesh library's services, the point
  // editors' handlers, smoothing groups (main_window_mesh_services.cpp) ----
 public:
  TForm2* Form2 = nullptr;  // "Clone all faces"
  // The edges of the selected triangles over the current mesh's point positions (absent
  // without viewports); UpdateTrianglesDraw fills it.
  TGLIndexedLinesInVis* GLLinesTrigs = nullptr;
  TSelectedEdgeLines SelectedEdgeLines_;
  TFormSmooth* FormSmooth = nullptr;

  void Frame31Edit1Change();
  // Shows the display position of point Item of the current mesh in the point editor.
  void ShowPointInEditor(int32_t Item);
  void SetDataToOneTxEdit(int32_t Index);
  // Shows the U/V edits and the picker for one selected texture point, hides them for more.
  void UpdateOneTxEditVisibility();
  void FFloatEdit1EditF1Change();
  void Image1MouseDown(QPoint Position);
  void ToolButton129Click();
  void TestSmoothGroups(std::array<int32_t, 32>& Counts, bool OnlySelected, bool AllFaceGroups);
  void SmoothClick1(int32_t Group, int32_t Mode);
  void AutoSmoothClick1(float Angle);

 private:
  void InstallMsGaps();
  // At shut-down: stores the smoothing window's place.
  void FormDestroyMsGaps();
  // One undo point per editing gesture of the point and texture-point editors.
  std::unique_ptr<TEditGesture> PointGesture_;
  std::unique_ptr<TEditGesture> TexturePointGesture_;

 private:
  TShellStart Start_;
  TMessageBoxDialogs DefaultDialogs_;
  // The texture view's points and lines wait for the view to be shown.
  bool TextureViewStale_ = false;
  IShellDialogs* Dialogs_ = nullptr;
  std::array<QLabel*, 4> StatusPanels_{};
  QActionGroup* ScopeGroup_ = nullptr;
  std::unique_ptr<TFilesHistoryMenu> FilesHistoryMenu_;
  QString CommandLineFile_;
  bool Destroyed_ = false;
  int LeftPanelWidth_ = 380;
  uint32_t FramesCounted_ = 0;
  double FrameCountStart_ = 0;

  // ---- The texture grid and JPEG settings (texture/ui/texture_settings_controller.h) ----
 public:
  // Options > "Texture editor points" and File > "Save options" > "Jpeg quality range ...".
  std::unique_ptr<class TTextureSettingsController> TextureSettings_;
  TTextureSettingsController& TextureSettings() { return *TextureSettings_; }

  // ---- The proxy editor (app/ui/proxy_editor_controller.h) ----
 public:
  class TProxyEditorController& ProxyEditor() { return *ProxyEditor_; }
  // The camera target flies to Point, the camera keeping its offset.
  void FocusCameraOnPoint(const TAffineVector& Point);

 private:
  // Made with the model page; its editor at the first show.
  std::unique_ptr<TProxyEditorController> ProxyEditor_;

  // ---- Texture paths, About box, drop-down hover, status hints (misc_windows_controller.h) ----
 public:
  std::unique_ptr<class TMiscWindowsController> MiscWindows_;
  TMiscWindowsController& MiscWindows() { return *MiscWindows_; }

 public:
  // ---- Options window (app/ui/options_controller.h) ----
  class TOptionsController& Options() { return *Options_; }

 private:
  // Made with the menus; FormDestroy stores and frees its window.
  std::unique_ptr<TOptionsController> Options_;

  // ---- View settings, display colours and sizes (app/ui/view_settings_controller.h) ----
 public:
  class TViewSettingsController& ViewSettings() { return *ViewSettings_; }

 private:
  // Made with the menus.
  std::unique_ptr<TViewSettingsController> ViewSettings_;

  // ---- The skeleton page, its editor and the skeletal actor (TSkeletonController) ----
 public:
  // The page's controller; made in FormCreate.
  class TSkeletonController& Skeleton();
  QAction* Stop1 = nullptr;  // TempMainMenu1's only item
  // The mesh editor's point markers and triangle-edge lines make way for the bones: the markers
  // show outside "animate" mode (with "Points visible"), the edges while the skeleton is off.
  void ShowMeshMarkersForSkeleton();

 private:
  std::unique_ptr<TSkeletonController> Skeleton_;
  // TempMainMenu1: the menu bar while an actor plays, "Stop" alone.
  void BuildTempMainMenu();
  // The menu bar becomes TempMainMenu1 ("Stop") or MainMenu1 again.
  void UseTempMainMenu(bool Temp);
  QList<QAction*> MainMenu1_;

  // ---- Screenshots and the model picture (app/ui/screenshots_controller.h) ----
 public:
  class TScreenshotsController& Screenshots() { return *Screenshots_; }

 private:
  // Made with the menus.
  std::unique_ptr<TScreenshotsController> Screenshots_;

  // ---- Light schemes and the lightmap generator (texture/ui/light_schemes_controller.h) ----
 public:
  class TLightSchemesController& LightSchemes() { return *LightSchemes_; }

 private:
  // Made with the menus; FormDestroy stores and frees its windows.
  std::unique_ptr<TLightSchemesController> LightSchemes_;

  // ---- The script bridge and the script editor window (TScriptEditorController) ----
 public:
  class TScriptEditorController& ScriptEditor() { return *ScriptEditor_; }

 private:
  std::unique_ptr<TScriptEditorController> ScriptEditor_;
  // The bridge and the editor made at creation and handed to the primitive page; the bridge
  // taken from the page and freed at destruction.
  void CreateScriptBridge();
  void FreeScriptBridge();

  // ---- Bone posing by mouse and the bone display (skeleton/ui/bone_display_controller.h) ----
 public:
  class TBoneDisplayController& BoneDisplay();

 private:
  std::unique_ptr<TBoneDisplayController> BoneDisplay_;

  // ---- The primitive page (TPrimitivePageController, declared last) ----
 public:

  // ---- The morph page, its frame views and its preview (morph/ui/morph_controller.h) ----
  // Made at the first show (absent without the animation page's "morph" tab).
  class TMorphController& Morph();
  // The preview actors exist (the morph page's edits are locked).
  bool MorphPreviewPlays() const;

 private:
  std::unique_ptr<TMorphController> Morph_;

  // ---- The physics page, its preview and picking (skeleton/ui/physics_controller.h) ----
 public:
  class TPhysicsController& Physics() { return *Physics_; }

 private:
  // Made by FormCreate.
  std::unique_ptr<TPhysicsController> Physics_;

 public:
  // ---- The colliders tab of the skeleton page (skeleton/ui/colliders_controller.h) ----
 public:
  class TCollidersController& Colliders();

 private:
  std::unique_ptr<TCollidersController> Colliders_;

 public:
  // ---- The scenario page and its playback (morph/ui/scenario_controller.h) ----
  // Made at the first show, on TabSheet27.
  // (The elaborated name declares the class here, outside the big list of declarations.)
  class TScenarioController& Scenario() { return *Scenario_; }

 private:
  std::unique_ptr<TScenarioController> Scenario_;

 public:
  // ---- The Plugins menu and the plug-in exchange (vxmfile/ui/plugins_controller.h) ----
  QMenu* Plugins1 = nullptr;
  class TPluginsController& Plugins() { return *Plugins_; }

 private:
  // Fills the menu from "pluglist.ini" (hidden until a plug-in is listed); made by FormCreate.
  std::unique_ptr<TPluginsController> Plugins_;

 public:

  // ---- The viewport recorder and the picking-tree display (app/ui/recorder_controller.h) ----
  class TRecorderController& Recorder() { return *Recorder_; }

 private:
  // Made with the menus; FormDestroy stores and frees the recorder's window.
  std::unique_ptr<TRecorderController> Recorder_;

 public:
  // ---- Folder browser and help (app/ui/folders_controller.h) ----
  class TFoldersController& Folders() { return *Folders_; }

 private:
  // Made with the menus; FormDestroy stores and frees the browser.
  std::unique_ptr<TFoldersController> Folders_;

 public:
  // ---- The primitive page, its generator, presets, scripted types, text, impostor and cut
  // (TPrimitivePageController); last, so it goes first ----
  class TPrimitivePageController& Primitives() { return *Primitives_; }

 private:
  std::unique_ptr<TPrimitivePageController> Primitives_;
};
