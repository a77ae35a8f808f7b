#pragma once

#include <QObject>
#include <memory>

#include "engine/vector_types.h"

class QString;
class QTabWidget;
class QWidget;
class TCollEdit;
class TColliderPage;
class TColliderPreview;
class TWindowServices;
struct TPickedObject;
struct TPickRay;

// The "colliders" tab beside the skeleton tab's bones and animations: the collider editor's
// commands behind the page's tool buttons, showing and freeing the page with the animation page
// and the skeleton, the per-frame placement of the preview solids on the bones (also while the
// actor plays), picking a solid in a viewport and the camera's move to a collider.
class TCollidersController : public QObject {
 public:
  // SkeletonTab holds the skeleton page; it gets two tabs of its own, the bones and animations
  // and the colliders. MainPages and AnimationPages are the window's page control and the
  // animation page's inner one: the page shows and hides with them. Made after the skeleton page.
  TCollidersController(TWindowServices& Services, QWidget* SkeletonTab, QTabWidget* MainPages,
                       QTabWidget* AnimationPages);
  ~TCollidersController() override;

  std::unique_ptr<TCollEdit> CollEdit1;
  // Null without viewports.
  std::unique_ptr<TColliderPreview> ColliderPreview;
  TColliderPage* ColliderPage = nullptr;
  QTabWidget* PageControl8 = nullptr;  // "skeleton" and "colliders" in the skeleton tab

  // What the window answers as the editing host.
  bool PickCollider(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit);
  void SetCollidersVisible(bool Rebuild);
  void FocusCameraOnCollider(const TAffineVector& Point);
  // After an open: the lists, the bone names and, with colliders read, "Enabled".
  void CollidersAfterOpen();
  // After a bone was added, renamed or deleted.
  void ColliderBonesChanged();
  // The frame clock's tick: the preview solids placed on the bones of the shown pose.
  void CollidersMainUpdate(bool& Changed);
  // The rename key: renames the list or collider of the page's focused view; false when neither
  // view has the focus.
  bool RenameFocusedItem();

 private:
  void ColliderToolClicked(const QString& Name);

  TWindowServices& Services_;
};
