#pragma once

#include <QMainWindow>
#include <QPointer>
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
#include "engine/vector_types.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class TTxEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class TFilesHistoryMenu;
class TMainScene;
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
  QWidget* TabSheet22 = nullptr;  // "skeleton"
  QWidget* TabSheet23 = nullptr;  // "morph"
  QWidget* TabSheet27 = nullptr;  // "scenario"
  QFrame* Panel30 = nullptr;      // the viewports' panel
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

  // ---- Viewports (main_window_viewports.cpp) ----
  // The scene, the viewers and the viewport manager; made by FormCreate.
  std::unique_ptr<TMainScene> Scene3D;
  // Vertical sync of every viewer and of the window's surface that shows their pictures.
  void SetViewersVSync(bool On);
  // Draws every shown viewport at once, not on the next frame.
  void DrawViewportsNow();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  // "Exit anyway ?", led by what is lost when the model has unsaved changes.
  QString ExitQuestion() const;
  // The first show makes the window's surface with the vertical sync of the settings.
  void setVisible(bool Visible) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildComponents();
  // The window where the settings left it (once its pages are laid out), in the screen's free
  // area: no larger than it, and placed inside it.
  void FitToScreen();
  void BuildMenus();
  void BindClocks();
  void BindStoredProperties();
  void MainUpdate(double DeltaTime, double NewTime, bool& Changed);
  // The viewport part of the per-frame update; Cursor is the frame's one reading of the cursor.
  void ViewportsMainUpdate(double DeltaTime, QPoint Cursor, bool& Changed);
  void CreateViewports();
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
  // The texture editor; null before the first show.
  TTxEdit* TxEditor() const;
  // Undo and Redo of the Edit menu; the primitive page's values follow the restored model.
  void Undo1Click();
  void Redo1Click();
  // The camera target flies to Point, the camera keeping its offset.
  void FocusCameraOnPoint(const TAffineVector& Point);
  // The mesh editor's point markers and triangle-edge lines: both hidden in the morph page's
  // mode; else the markers show with "Points visible" outside the skeleton's "animate" mode,
  // the edges while the skeleton is off.
  void ShowMeshMarkers();
  // The morph preview's actors exist (the morph page's edits are locked).
  bool MorphPreviewPlays() const;
  QAction* Stop1 = nullptr;  // TempMainMenu1's only item
  QMenu* Plugins1 = nullptr;

 private:
  // The face groups' checks through the mesh editor, the step pages' switch.
  void InstallEditingCommands();
  // The texture page's and the material page's controllers, with the model page's texture
  // coordinate list and edits for the texture editor.
  void CreateTextureEditor();
  // TempMainMenu1: the menu bar while an actor plays, "Stop" alone; UseTempMainMenu switches
  // between it and MainMenu1.
  void BuildTempMainMenu();
  void UseTempMainMenu(bool Temp);
  QList<QAction*> MainMenu1_;
  // The script bridge made at creation and handed to the primitive page; taken from the page
  // and freed at destruction.
  void CreateScriptBridge();
  void FreeScriptBridge();
  TShellStart Start_;
  TMessageBoxDialogs DefaultDialogs_;
  IShellDialogs* Dialogs_ = nullptr;
  std::array<QLabel*, 4> StatusPanels_{};
  QActionGroup* ScopeGroup_ = nullptr;
  std::unique_ptr<TFilesHistoryMenu> FilesHistoryMenu_;
  QString CommandLineFile_;
  bool Destroyed_ = false;
  // The key press last offered to a widget of this window, its time and that widget: the next
  // offer of the same press to a parent of it is the press on its way up.
  struct TKeyOnItsWay {
    const QEvent* Event = nullptr;
    quint64 Time = 0;
    QPointer<QWidget> At;
  };
  TKeyOnItsWay KeyOnItsWay_;
  int LeftPanelWidth_ = 380;
  // The window's place as the settings hold it, applied when the window is complete.
  QByteArray StoredPlacement_;
  uint32_t FramesCounted_ = 0;
  double FrameCountStart_ = 0;

  // ---- The controllers of the pages and window areas (each in its own header), in the order
  // of their members: made by BuildComponents, BuildMenus, FormCreate and FormShow, and freed
  // from the last. The morph and scenario controllers come with the first show. ----
 public:
  // clang-format off
  class TWindowColourPicker& ColourPicker() { return *ColourPicker_; }
  class TViewportInputController& ViewportInput() { return *ViewportInput_; }
  class TMiscWindowsController& MiscWindows() { return *MiscWindows_; }
  class TViewMenuController& ViewMenu() { return *ViewMenu_; }
  class TTextureEditorController& TextureEditor() { return *TextureEditor_; }
  class TMaterialPageController& MaterialPage() { return *MaterialPage_; }
  class TMeshEditorController& MeshEditor() { return *MeshEditor_; }
  class TSelectionModesController& SelectionModes() { return *SelectionModes_; }
  class TFileCommandsController& FileCommands() { return *FileCommands_; }
  class TModelCommandsController& ModelCommands() { return *ModelCommands_; }
  class TDragController& Drag() { return *Drag_; }
  class TWorkPointController& WorkPoint() { return *WorkPoint_; }
  class TTextureSettingsController& TextureSettings() { return *TextureSettings_; }
  class TProxyEditorController& ProxyEditor() { return *ProxyEditor_; }
  class TOptionsController& Options() { return *Options_; }
  class TViewSettingsController& ViewSettings() { return *ViewSettings_; }
  class TSkeletonController& Skeleton();
  class TScreenshotsController& Screenshots() { return *Screenshots_; }
  class TLightSchemesController& LightSchemes() { return *LightSchemes_; }
  class TScriptEditorController& ScriptEditor() { return *ScriptEditor_; }
  class TBoneDisplayController& BoneDisplay();
  class TMorphController& Morph();
  class TPhysicsController& Physics() { return *Physics_; }
  class TCollidersController& Colliders();
  class TScenarioController& Scenario() { return *Scenario_; }
  class TPluginsController& Plugins() { return *Plugins_; }
  class TRecorderController& Recorder() { return *Recorder_; }
  class TFoldersController& Folders() { return *Folders_; }
  class TPrimitivePageController& Primitives() { return *Primitives_; }
  // clang-format on

 private:
  std::unique_ptr<TWindowColourPicker> ColourPicker_;
  std::unique_ptr<TViewportInputController> ViewportInput_;
  std::unique_ptr<TMiscWindowsController> MiscWindows_;
  std::unique_ptr<TViewMenuController> ViewMenu_;
  std::unique_ptr<TTextureEditorController> TextureEditor_;
  std::unique_ptr<TMaterialPageController> MaterialPage_;
  std::unique_ptr<TMeshEditorController> MeshEditor_;
  std::unique_ptr<TSelectionModesController> SelectionModes_;
  std::unique_ptr<TFileCommandsController> FileCommands_;
  std::unique_ptr<TModelCommandsController> ModelCommands_;
  std::unique_ptr<TDragController> Drag_;
  std::unique_ptr<TWorkPointController> WorkPoint_;
  std::unique_ptr<TTextureSettingsController> TextureSettings_;
  std::unique_ptr<TProxyEditorController> ProxyEditor_;
  std::unique_ptr<TOptionsController> Options_;
  std::unique_ptr<TViewSettingsController> ViewSettings_;
  std::unique_ptr<TSkeletonController> Skeleton_;
  std::unique_ptr<TScreenshotsController> Screenshots_;
  std::unique_ptr<TLightSchemesController> LightSchemes_;
  std::unique_ptr<TScriptEditorController> ScriptEditor_;
  std::unique_ptr<TBoneDisplayController> BoneDisplay_;
  std::unique_ptr<TMorphController> Morph_;
  std::unique_ptr<TPhysicsController> Physics_;
  std::unique_ptr<TCollidersController> Colliders_;
  std::unique_ptr<TScenarioController> Scenario_;
  std::unique_ptr<TPluginsController> Plugins_;
  std::unique_ptr<TRecorderController> Recorder_;
  std::unique_ptr<TFoldersController> Folders_;
  std::unique_ptr<TPrimitivePageController> Primitives_;
};
