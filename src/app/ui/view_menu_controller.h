#pragma once

// The View menu's items after "Show left panel" and the view tool bar: the texture view switch,
// lines or solid, face culling, lighting, the grid, the light sources, the camera's up axis, one
// or four viewers. The texture view's points and lines, which wait while the view is hidden, and
// the current mesh's normals drawn as lines ("snorm", "hnorm") are kept here too.

#include <QObject>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TWindowServices;

class TViewMenuController : public QObject {
  Q_OBJECT
 public:
  // View1 gets the items at its end; ViewToolBar is made here and the shell adds it to the
  // window.
  TViewMenuController(TWindowServices& Services, QMenu* View1);
  ~TViewMenuController() override;

  QToolBar* ViewToolBar = nullptr;
  QAction* Viewtexture1 = nullptr;
  QAction* Viewlines1 = nullptr;
  QAction* extureGridVisible1 = nullptr;  // shared with Options > "Texture editor points"
  QAction* Notrianglesfaceculling1 = nullptr;
  QAction* Refreshsynchronization1 = nullptr;  // hidden; read at start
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

  // Sender: Viewtexture1 (its own check) or ToolButton76 (inverts it); others are ignored.
  void Viewtexture1Click(QObject* Sender);
  // Back to the model view when the texture view is shown (as the switch does).
  void LeaveTextureView();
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
  // The current mesh's smooth normals as lines ("snorm"); "hnorm" empties them again.
  void ShowNormalsAsLine();
  void HideNormalLines();
  // The texture view's points and the edges of the selected triangles in the edited layer.
  // While the texture view is hidden they are only marked stale and built when it is shown.
  void UpdateTxPointsDraw();
  void UpdateTxTrigs();
  // The scene switched between the model and the texture view: a shown texture view builds
  // what went stale while it was hidden.
  void TextureViewSwitched(bool TextureView);

 private:
  TWindowServices& Services_;
  // The texture view's points and lines wait for the view to be shown.
  bool TextureViewStale_ = false;
};
