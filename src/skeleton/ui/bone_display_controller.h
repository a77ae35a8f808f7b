#pragma once

#include <QObject>
#include <memory>

#include "app/bone_mouse_edit.h"
#include "common/core_routines.h"
#include "engine/vector_types.h"
#include "model/model_records_ext.h"

class QTabWidget;
class TAllEditPanel1;
class TGLCubeInVis;
class TGLLinesInVis;
class TGLPointsInVis;
class TWindowServices;
enum class TViewportDrag;

// Posing bones with the mouse and the bone display of the skeleton page: the yellow segments and
// joint points of the skeleton, the current bone's axes, picking a bone with a ray, the camera's
// jump to a bone, the Ctrl-drags that move, turn or two-bone-pose the current bone, and the
// "Rotate all" panel.
//
// The page's "bones" box, "animate" button and frame list are found by their object names, so
// that the page decides which controls it has; without them the bones are shown, the current
// frame is the one posed and the mode is the window's.
class TBoneDisplayController : public QObject {
 public:
  // MainPages and AnimationPages are the window's page control and the animation page's inner
  // one: the bone display follows their switches. Made after the skeleton page.
  TBoneDisplayController(TWindowServices& Services, QTabWidget* MainPages,
                         QTabWidget* AnimationPages);
  ~TBoneDisplayController() override;

  // The yellow segments from every bone to its parent and the joint points, the current bone's
  // axes, the bone check cube, and the auxiliary lines and points of the two-bone drag; null
  // without viewports.
  TGLLinesInVis* SkelBoneLines = nullptr;
  TGLPointsInVis* SkelJointPoints = nullptr;
  TGLLinesInVis* BoneAxisLines = nullptr;
  TGLCubeInVis* GLCube1 = nullptr;
  TGLLinesInVis* GLLines1 = nullptr;
  TGLPointsInVis* GLPoints1 = nullptr;
  TAllEditPanel1* AllEditPanel14 = nullptr;  // "Rotate all"
  std::unique_ptr<TBoneMouseEdit> BoneMouse;

  // What the window answers as the editing host.
  bool BoneEditAvailable() const;
  void DragBone(TViewportDrag Kind, TPoint From, TPoint To);
  bool SkeletonPickEnabled() const;
  void PickBone(const TAffineVector& Start, const TAffineVector& Vector, bool Select);
  // A press in a viewport: a new bone drag.
  void BoneDragPress();

  // The skeleton page's state as the bone drags read it.
  TBonePageState BonePageState() const;
  // The animation page shows the skeleton page and the skeleton is enabled.
  bool isSkelAnimEditorEnabled() const;
  // The same in "animate" mode.
  bool isSkelAnimEnabledAnimationEditor() const;
  // The pose the display copies give the meshes: in "animate" mode the skinning matrices of the
  // animation and the frame selected in the page's lists; false (the points as they are) in
  // every other state.
  bool SkeletonPose(TMatrixes& Bones) const;
  void UpdateSkelBonesVisible();
  // The bone lines and joint points of the bones as the page shows them.
  void DrawSkeletonBones();
  // The bone axes at the current bone in the current frame; false when it has no matrix.
  bool PlaceBoneAxisLines();
  // The bone axes at a bone's model-space matrix, keeping their size.
  void SetSkelLines(const TMatrix& M);
  void RotateSkelAll();
  // The camera target flies to the current bone's origin, the camera keeping its offset.
  void FlyCameraToCurrentBone();

 private:
  TWindowServices& Services_;
  TRotateSkelAll RotateSkelAll_;
};
