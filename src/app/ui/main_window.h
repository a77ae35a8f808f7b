#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "app/editing_guards.h"
#include "app/main_loop.h"
#include "app/recent_files.h"
#include "app/run_log.h"
#include "app/shell_settings.h"
#include "app/ui/shell_dialogs.h"
#include "engine/vector_lists.h"
#include "engine/vector_types.h"
#include "meshedit/undo_commands.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QListView;
class QToolBar;
class TUndoA;
class TUndoTx;
class TMsEdit;
class TDisplayCopies;
class TFileDispatch;
class TGLMaterialLibrary;
struct TNativeSaveOptions;
struct TModelLists;
class TGLPointsInVis;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TFilesHistoryMenu;
class TForm2;
class TAFVEdit;
class TFFloatEdit;
class TTexturePointPicker;
class TFormSmooth;
class TGLLinesInVis;
class TMainScene;
class TGLSceneViewer;

// What the main window starts with: the program's arguments (without the program name) and the
// dialogs it asks its questions through (nullptr: message boxes).
struct TShellStart {
  QStringList Arguments;
  IShellDialogs* Dialogs = nullptr;
  // The arguments of the running application.
  static TShellStart FromApplication();
};

// The main window: the page control on the left, the viewport panel, menus and the status bar;
// it owns the clocks, the settings store, the run log and the recent-files list.
class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* Parent = nullptr, TShellStart Start = TShellStart::FromApplication());
  ~TForm1() override;

  // Components; the names are those the rest of the program uses.
  QSplitter* Splitter4 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;   // "model"
  QWidget* TabSheet2 = nullptr;   // "material"
  QWidget* TabSheet3 = nullptr;   // "primitive"
  QWidget* TabSheet4 = nullptr;   // "animation"
  QWidget* TabSheet17 = nullptr;  // "physics"
  QTabWidget* PageControl7 = nullptr;
  QWidget* TabSheet22 = nullptr;       // "skeleton"
  QWidget* TabSheet23 = nullptr;       // "morph"
  QWidget* TabSheet27 = nullptr;       // "scenario"
  QListView* CheckListBox2 = nullptr;  // meshes
  QListView* CheckListBox1 = nullptr;  // face groups
  QComboBox* ComboBox7 = nullptr;      // primitives
  QFrame* Panel30 = nullptr;           // the viewports' panel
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
  QAction* Showleftpanel1 = nullptr;
  QMenu* Developer1 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* TimerPrev = nullptr;
  QTimer* CadencerTimer = nullptr;  // drives the frame clock

  // State.
  TMainLoop Loop;  // the dirty flags are Loop.Flags
  TRunLog Log;
  TFormStorage FormStorage1;
  TShellSettings Settings;
  TCameraMotion CameraMotion;
  std::unique_ptr<TFilesHistory> FilesHistory;
  QString ProgramFolder;
  QString DialogsInitialFolder;
  QString OpenDialog1Filter;
  bool FirstShowPending = true;
  bool ExitConfirmed = false;
  TTypedKeys TypedKeys;
  uint8_t EditScope = esVisiblePoints;
  bool LeftPanelShown = true;
  bool PrimitiveScriptsAdded = false;

  // Services of other parts of the program, set as they exist.
  // Opens a file (name, add to the model, extra text, enter in the recent-files list).
  std::function<void(const QString&, bool, const QString&, bool)> OpenFile1;
  // The typed-word commands, by word.
  std::array<std::function<void()>, 6> TypedWordCommands;

  // The log's line and the undo history's log method.
  void WriteLog(const char* Text, int32_t Step = -1, int32_t SubStep = -1, int32_t SubStep2 = -1);
  void AddToLog(const std::string& Text) { Log.AddToLog(Text); }

  // Status bar panels 0 to 3.
  void SetStatusText(int Panel, const QString& Text);
  QString StatusText(int Panel) const;

  bool TestEnter(bool NeedMesh, bool NeedFaceGroup);
  bool isProxyMesh() const;
  bool isMeshMesh() const;
  void SetFormCaption(const QString& Text) { setWindowTitle(Text); }

  void PageControl1Change();
  void Showleftpanel1Click();
  void VisiblePoints1Click(QAction* Item);
  void BuildDeveloperMenu();
  void Exit1Click() { close(); }
  // A typed character (Esc is "\x1b") with the modifier keys held; true when it was swallowed.
  bool FormKeyPress(QChar Key, Qt::KeyboardModifiers Modifiers);
  void OpenFromHistory(const QString& FileName, const QString& Extra);
  // The file named by the first argument, made absolute against the folder current at launch;
  // empty when there is none.
  const QString& CommandLineFile() const { return CommandLineFile_; }

  // The start-up and shut-down handlers.
  void FormCreate();
  void FormShow();
  void FormDestroy();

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
  // Dialogs of the view commands; replaceable by tests. Grid axis and size: (axis, size).
  std::function<bool(int32_t&, int32_t&)> AskGridAxisAndSize;
  std::function<bool(const QString&, const QString&, TAffineVector&, float, float)> AskThreeValues;
  void Viewtexture1Click(QObject* Sender);
  void Viewlines1Click();
  void Notrianglesfaceculling1Click();
  void Refreshsynchronization1Click();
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

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildComponents();
  void BuildMenus();
  void BindClocks();
  void BindStoredProperties();
  void MainUpdate(double DeltaTime, double NewTime, bool& Changed);
  // The viewport part of the per-frame update.
  void ViewportsMainUpdate(double DeltaTime, bool& Changed);
  void CreateViewports();
  void BuildViewMenus();
  void ApplyViewSettings();
  void ViewerMouseDown(TGLSceneViewer& Sender, QMouseEvent& Event);
  void ViewerMouseMove(TGLSceneViewer& Sender, QMouseEvent& Event);
  void ViewerMouseUp(TGLSceneViewer& Sender, QMouseEvent& Event);
  void ViewerMouseWheel(TGLSceneViewer& Sender, QWheelEvent& Event);
  void OpenCommandLineFile();
  double MeasuredFrameRate();
  // Runs a handler so that no exception reaches the event loop; the message goes to the status bar.
  void Guarded(const std::function<void()>& Handler);

  // ---- Mesh editor wiring (main_window_meshedit.cpp) ----
 public:
  QListView* ListView1 = nullptr;   // points of the current mesh
  QListView* ListView2 = nullptr;   // triangles of the current face group
  QListView* ListView3 = nullptr;   // texture points of the current layer
  QToolBar* ToolBar6 = nullptr;     // mesh list commands
  QAction* ToolButton52 = nullptr;  // "Update"
  QAction* ToolButton53 = nullptr;  // "Insert ..."
  QAction* ToolButton54 = nullptr;  // "Delete"
  QAction* ToolButton55 = nullptr;  // "Rename ..."
  QAction* ToolButton56 = nullptr;  // "Move up"
  QAction* ToolButton57 = nullptr;  // "Move down"
  QAction* ToolButton16 = nullptr;  // "Clone"
  QAction* Undo1 = nullptr;
  QAction* Redo1 = nullptr;
  QAction* Createcustomundo1 = nullptr;
  QMenu* Model1 = nullptr;           // Edit > Model
  QAction* Allmeshtoone1 = nullptr;  // "Move all (visible) meshes to current"
  std::unique_ptr<TModelLists> MeshLists;
  std::unique_ptr<TUndoA> UndoA1;
  std::unique_ptr<TUndoTx> UndoTx1;
  std::unique_ptr<TMsEdit> MsEd1;
  std::unique_ptr<TDisplayCopies> DisplayCopies;
  TUndoRedoCommands UndoCommands;
  // The point markers' lists (positions and colours of the current mesh's points).
  TAffineVectorList PointPositions;
  TVectorList PointColors;
  // The scene object that draws them (absent without viewports).
  TGLPointsInVis* GLPoints01 = nullptr;
  std::string ModelFileName;
  // Segments (two nodes each) of the selected triangles' edges, drawn by the lines object.
  std::vector<TAffineVector> TriangleLineNodes;

  void UpdatePoints();
  void UpdateTriangles();
  void UpdateTextureCoord();
  void UpdateAll();
  void UpdatePointsColors();
  void ListView1Click2();
  void ListView3SetItemIndex();
  void CheckListBox1Click();
  void RequestRebuild(bool Current, bool Passive, bool Now);
  void UpdateTrianglesDraw();
  void UpdateAllMeshesAndChilds(int32_t Mesh, int32_t FaceGroup);
  void Undo1Click() { UndoCommands.Undo1Click(); }
  void Redo1Click() { UndoCommands.Redo1Click(); }
  void Createcustomundo1Click() { UndoCommands.Createcustomundo1Click(); }
  void ClearMeshAll();
  void CorrectTriangles(bool Report);
  void TestPointsMeshEqu();

 private:
  void BuildModelPage(QSplitter* Lists);
  void BuildMeshEditMenus();
  void InstallMeshEditorHooks();
  void CreateMeshEditor();

  // ---- File commands (main_window_file.cpp) ----
 public:
  QAction* New1 = nullptr;          // "New ( clear all )"
  QAction* Newdocument1 = nullptr;  // "New model"
  QAction* Open1 = nullptr;
  QAction* Addfromfile1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* Saveas1 = nullptr;
  QMenu* Saveoptions1 = nullptr;
  QAction* VXMmakebackup1 = nullptr;
  QAction* VXMSavetextures1 = nullptr;
  QAction* VXMSavenormals1 = nullptr;
  QAction* VXMSavesmoothgroups1 = nullptr;
  QAction* VXMSaveunusedmaterial1 = nullptr;
  QAction* VXMNormalizebonesweight1 = nullptr;
  QMenu* Options1 = nullptr;
  QAction* Showstatistic1 = nullptr;
  std::unique_ptr<TFileDispatch> Files;
  // The file names the open and save dialogs ask for; empty member: the real dialogs.
  std::function<QString(bool Adding)> AskOpenFileName;
  std::function<QString()> AskSaveFileName;

  void New1Click();
  void Newdocument1Click();
  void Open1Click();
  void Addfromfile1Click();
  void Save1Click();
  void Saveas1Click();
  // Opens or saves through the dispatch with the clocks stopped; true on success.
  bool OpenFileCommand(const QString& FileName, bool Add, const QString& Extra, bool AddToHistory);
  bool SaveToFile(const QString& FileName);
  void Showstatistic1Click();

 private:
  void BuildFileMenus();
  void InstallFileDispatch();
  void CreateFileCommands();
  TNativeSaveOptions CheckedSaveOptions() const;
  // The document's materials when there is no scene to hold them.
  std::unique_ptr<TGLMaterialLibrary> SpareMaterials_;

  // ---- Mesh editor: clone dialog, proxy copies, point editors, smoothing groups
  // (main_window_msgaps.cpp) ----
 public:
  TForm2* Form2 = nullptr;  // "Clone all faces"
  QTabWidget* PageControl2 = nullptr;
  QWidget* TabSheet5 = nullptr;        // the one selected point
  QWidget* TabSheet11 = nullptr;       // the focused texture point
  TAFVEdit* AFVEdit4 = nullptr;        // the point editor
  TFFloatEdit* FFloatEdit1 = nullptr;  // U
  TFFloatEdit* FFloatEdit2 = nullptr;  // V
  TTexturePointPicker* Panel16 = nullptr;
  QAction* ToolButton129 = nullptr;  // "Smoothing groups panel ..."
  QLabel* Label28 = nullptr;         // "mesh"
  QLabel* Label29 = nullptr;         // "face"
  // The lines object that draws TriangleLineNodes (absent without viewports).
  TGLLinesInVis* GLLinesTrigs = nullptr;
  TFormSmooth* FormSmooth = nullptr;

  // Gives the lines object the selected triangles' edges of TriangleLineNodes.
  void DrawTriangleLines();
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
  void BuildMsGapsWidgets(QSplitter* Lists);
  void InstallMsGaps();
  // The mesh library's and the controller's services of joint triangles and texture points.
  void InstallMeshLibraryServices();
  // At shut-down: stores the smoothing window's place, drops the mesh library's services.
  void FormDestroyMsGaps();
  bool FillingTxEdits_ = false;

  TShellStart Start_;
  TMessageBoxDialogs DefaultDialogs_;
  IShellDialogs* Dialogs_ = nullptr;
  std::array<QLabel*, 4> StatusPanels_{};
  QActionGroup* ScopeGroup_ = nullptr;
  std::unique_ptr<TFilesHistoryMenu> FilesHistoryMenu_;
  QString CommandLineFile_;
  bool Destroyed_ = false;
  int LeftPanelWidth_ = 380;
  uint32_t FramesCounted_ = 0;
  double FrameCountStart_ = 0;
};
