#pragma once

#include <QString>

class QWidget;
class TCommandRunner;
class TDocument;
class TEditorHost;
class TFormStorage;
class IShellDialogs;
class TMainLoop;
class TMainScene;
struct TShellSettings;
class TViewportInput;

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

  // ---- For the texture editor controller ----
  // The viewers' mouse input: the gesture under way and the "Mouse" page's locks; null until
  // the viewports take input.
  virtual const TViewportInput* MouseInput() = 0;
  // The texture view's points and the selected triangles' edges drawn anew (only marked stale
  // while the view is hidden).
  virtual void RedrawTexturePoints() = 0;
};
