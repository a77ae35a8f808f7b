#pragma once

// The mouse drags and the move, scale and rotate panels: the page "all" with the three step
// panels and the pivot options, the operations MoveAll, ScaleAll and RotateAll, and the calls the
// viewport dispatch makes at mouse-down, mouse-move and mouse-up of a Ctrl-drag.

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <memory>

#include "engine/vector_types.h"
#include "meshedit/mouse_drag.h"

class QAction;
class QMenu;
class TAllEditPanel1;
class TModelPage;
class TStepPanelsPage;
class TStepTransforms;
class TWindowServices;

class TDragController : public QObject {
  Q_OBJECT
 public:
  // The panels go under the model page's point lists; Model1 (Edit > Model) gets "Rotate around
  // center of mass" (none without it).
  TDragController(TWindowServices& Services, TModelPage& ModelPage, QMenu* Model1);
  ~TDragController() override;

  TStepPanelsPage* TabSheet6 = nullptr;  // "all": the move, scale and rotate panels
  TAllEditPanel1* AllEditPanel11 = nullptr;
  TAllEditPanel1* AllEditPanel12 = nullptr;
  TAllEditPanel1* AllEditPanel13 = nullptr;
  QAction* Rotatearoundcenterofmass1 = nullptr;
  std::shared_ptr<TStepTransforms> StepTransforms;

  // At the first show, when the mesh editor exists: the step transforms over it.
  void CreateDragServices();
  void MoveAll(int32_t Index, float Value);
  void ScaleAll(TAffineVector& Pending, int32_t& Axis, bool Repeat, bool PivotAtWorkPoint,
                bool WorkAxes);
  void RotateAll(bool PivotAtWorkPoint, bool WorkAxes);
  void SetVisibleAllEditEdits(bool Visible);
  // The pages "Points" and "Texture coord" were shown: the panels act in 3D or on texture
  // coordinates.
  void TabSheet9Show();
  void TabSheet10Show();

  // The viewport dispatch's side of a Ctrl-drag: mouse-down, one call per mouse-move event with
  // the previous and the current position, mouse-up. The options are the "Mouse" page's
  // constraints with the work point's axes.
  enum class TMouseDragKind { Move, Rotate, Scale };
  TDragView ActiveDragView() const;
  TMouseDragOptions CurrentDragOptions() const;
  void MouseDragDown(QPoint Position);
  void MouseDragStep(TMouseDragKind Kind, QPoint Start, QPoint End);
  void MouseDragUp();

 private:
  TWindowServices& Services_;
  TModelPage& ModelPage_;
};
