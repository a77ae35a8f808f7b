#pragma once

#include <QString>
#include <string>
#include <vector>

#include "engine/vector_types.h"

class QWidget;
class TCommandRunner;
class TDocument;
class TEditorHost;
class TFileDispatch;
class TFormStorage;
class TGLCubeInVis;
class TMsEdit;
class IShellDialogs;
class TMainLoop;
class TMainScene;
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

  // ---- For the skeleton controller ----
  // The menu bar while a preview plays (only "Stop") or the whole menu bar again.
  virtual void ShowPlayMenuBar(bool Playing) = 0;
  // While the morph preview plays its play command answers "Play": true when it did.
  virtual bool PassPlayToMorphPreview() = 0;
  // The editing pages' tabs (model, material, primitive, physics) shown or hidden.
  virtual void ShowEditingPages(bool Shown) = 0;
  // The mesh editor's point markers and triangle-edge lines make way for the bones.
  virtual void ShowMeshMarkersForSkeleton() = 0;
  // The bone display: the axes at a bone's model-space matrix; the bone lines and joints as
  // the page shows them; the check cube (null without viewports).
  virtual void ShowBoneAxes(const TMatrix& M) = 0;
  virtual void DrawSkeletonBones() = 0;
  virtual TGLCubeInVis* BoneCheckCube() = 0;
  // A bone was added, renamed or deleted: the pages that list the bones follow.
  virtual void SkeletonBonesChanged() = 0;
  // The mesh editor (null before it is made) and the shading of the selected points' markers
  // until the selection is drawn again.
  virtual TMsEdit* MeshEditor() = 0;
  virtual void ShadeSelectedPoints(const std::vector<TVector>& Colours) = 0;
  // The model's file name, the same string for the window's lifetime.
  virtual const std::string& ModelFileName() = 0;
  // The file dispatch (null before it is made) and the folder the file dialogs open in.
  virtual TFileDispatch* FileDispatch() = 0;
  virtual QString& DialogsFolder() = 0;
};
