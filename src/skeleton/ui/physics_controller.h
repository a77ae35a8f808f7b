#pragma once

// The physics page in the main window: the page and its editor on "physics", the preview under
// the scene's DCOde dummy, picking and camera focus on the preview, the highlight's time-out,
// Newton mode, and the page following loads and the model's meshes.

#include <QObject>
#include <memory>
#include <string>

#include "engine/vector_types.h"

class QAction;
class QTabWidget;
class QWidget;
class TPhysicsPage;
class TPhysicsPreviewObjects;
class TVXMPhysEdit;
class TWindowServices;
struct TPickedObject;
struct TPickRay;

class TPhysicsController : public QObject {
  Q_OBJECT
 public:
  // The page goes on TabSheet17, a page of Pages; VXMPhysicsNewton1 is the save options' check
  // item that chooses Newton mode (may be null).
  TPhysicsController(TWindowServices& Services, QTabWidget* Pages, QWidget* TabSheet17,
                     QAction* VXMPhysicsNewton1);
  ~TPhysicsController() override;

  TPhysicsPage* PhysicsPage = nullptr;  // on TabSheet17
  // Shared so that this header needs no definition of them.
  std::shared_ptr<TVXMPhysEdit> PhysEdit;
  std::shared_ptr<TPhysicsPreviewObjects> PhysicsPreview;
  void VXMPhysicsNewton1Click();
  // The preview shows with the page; the controls exist while the page shows and is enabled.
  void SetODEVisible();
  // The first show: Newton mode as the stored check item has it.
  void PhysicsFirstShow();
  // The highlight's time-out, every frame.
  void PhysicsMainUpdate();

  // What the editing commands ask of the physics page (the window's host forwards them).
  bool PhysicsPickEnabled() const;
  void SelectPhysicsObject(const TPickedObject& Object);
  bool PickPhysics(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit);
  void PhysicsLoaded(bool Read);
  void MeshNamesChanged(const std::string& MeshNames);
  void MeshRenamed(const std::string& OldName, const std::string& NewName);

 private:
  bool PageShown() const;
  TWindowServices& Services_;
  QTabWidget* Pages_;
  QWidget* TabSheet17_;
  QAction* VXMPhysicsNewton1_;
};
