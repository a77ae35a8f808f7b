#pragma once

#include <QString>

class QWidget;
class QObject;
class TCommandRunner;
class TDisplayCopies;
class TDocument;
class TEditorHost;
class TFormStorage;
class IShellDialogs;
class TMainLoop;
class TMainScene;
class TScenarioPlayer;
struct TShellSettings;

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

  // ---- For the morph controller ----
  // The menu bar becomes "Stop" alone while a preview plays (Temp), or the main menu again.
  virtual void UseTempMainMenu(bool Temp) = 0;
  // The skinned actor of the skeleton page stops when it plays (one preview at a time).
  virtual void StopSkeletalPreview() = 0;
  // The display copies of the meshes; null without them.
  virtual TDisplayCopies* DisplayCopies() = 0;
  // The current mesh's point markers and the selected triangles' edges: hidden while the morph
  // page's animation mode is on (MorphMode), else as "Points visible" and the skeleton's
  // animation editor want them.
  virtual void ShowModelMarkers(bool MorphMode) = 0;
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
  // morph page and the bone lines.
  virtual void LockPagesForPreview(bool On, bool ForScenario) = 0;
  // The scenario page shows whether its actors play; once they are gone no end-frame event
  // reaches the player.
  virtual void ShowScenarioPlaying(bool On) = 0;
  // "Move camera" of the scenario page is on; the scenario player (null before its page is
  // made).
  virtual bool ScenarioMovesCamera() = 0;
  virtual const TScenarioPlayer* ScenarioPlayer() = 0;
};
