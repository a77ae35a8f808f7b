// The window's side of the physics page: the page and its editor on "physics", the preview
// under the scene's DCOde dummy, picking and camera focus on the preview, the highlight's
// time-out, Newton mode, and the page following loads and the model's meshes.

#include <QAction>
#include <QVBoxLayout>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "common/core_routines.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_graph.h"
#include "meshedit/viewport_picking.h"
#include "skeleton/phys_edit.h"
#include "skeleton/ui/physics_page.h"
#include "skeleton/ui/physics_preview_objects.h"

void TForm1::InstallPhysicsEditor() {
  PhysEdit = std::make_shared<TVXMPhysEdit>(*Doc, *this);
  PhysicsPage = new TPhysicsPage(*PhysEdit, *this, TabSheet17);
  auto* Layout = new QVBoxLayout(TabSheet17);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(PhysicsPage);
  // F2 reaches the tree through the window's key handler.
  PhysicsPage->RenameOnF2 = false;
  PhysicsPage->SetRunner(Runner.get());
  if (Scene3D) {
    auto* DCOde = Scene3D->GLScene1.Objects().AddNewChild<TGLDummyCube>();
    DCOde->Name = "DCOde";
    auto* DCODEObjects = DCOde->AddNewChild<TGLDummyCube>();
    DCODEObjects->Name = "DCODEObjects";
    auto* GLLines4 = DCOde->AddNewChild<TGLLines>();
    GLLines4->Name = "GLLines4";
    GLLines4->SplineMode = lsmSegments;
    GLLines4->NodesAspect = lnaInvisible;
    GLLines4->Division = 1;
    PhysicsPreview = std::make_shared<TPhysicsPreviewObjects>(*DCODEObjects, *GLLines4);
    PhysicsPage->SetPreview(PhysicsPreview.get());
    PhysEdit->ViewLines = Scene3D->WireFrame;
  }
  connect(PhysicsPage, &TPhysicsPage::EnabledClicked, this,
          [this] { Runner->Run([this] { SetODEVisible(); }); });
  SetODEVisible();
}

void TForm1::PhysicsFirstShow() {
  if (PhysEdit && VXMPhysicsNewton1) {
    PhysEdit->SetNewtonMode(VXMPhysicsNewton1->isChecked());
    if (PhysicsPage) PhysicsPage->RebuildPreview();
  }
}

void TForm1::VXMPhysicsNewton1Click() {
  if (!PhysEdit || !VXMPhysicsNewton1) return;
  if (!PhysEdit->SetNewtonMode(VXMPhysicsNewton1->isChecked())) return;
  if (PhysicsPage) PhysicsPage->RefreshFromModel();
}

void TForm1::SetODEVisible() {
  if (!PhysicsPage) return;
  const bool PageShown = PageControl1->currentWidget() == TabSheet17;
  const bool Visible = PageShown && !(TextureViewShown() && ActiveViewport() == 0);
  if (Visible != PhysicsPage->PreviewVisible()) PhysicsPage->SetVisible(Visible);
  const bool Active = PageShown && PhysicsPage->CheckBox4->isChecked();
  if (Active != PhysicsPage->Active()) PhysicsPage->SetActive(Active);
  if (PhysicsPreview && PhysicsPreview->Parent().Count() != PhysEdit->Bodies().Count()) {
    PhysicsPage->RebuildPreview();
    PhysicsPage->RedrawJointLines();
  }
  Loop.RenewActivity();
}

bool TForm1::PhysicsPickEnabled() const {
  return PhysicsPage && PhysicsPage->Active() && PageControl1->currentWidget() == TabSheet17;
}

void TForm1::SelectPhysicsObject(const TPickedObject& Object) {
  if (PhysicsPage)
    PhysicsPage->SelectPickedObject(static_cast<const TGLBaseSceneObject*>(Object.Object));
}

bool TForm1::PickPhysics(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit) {
  if (!PhysicsPreview || !PhysicsPage || !PhysicsPage->PreviewVisible()) return false;
  TAffineVector Normal;
  return PhysicsPreview->RayCast(static_cast<const TGLBaseSceneObject*>(Object.Object), Ray.Start,
                                 Ray.Vector, Hit, Normal);
}

void TForm1::PhysicsLoaded(bool Read) {
  if (!PhysEdit || !PhysicsPage) return;
  PhysEdit->ApplyNewtonAxes();
  if (Read && !PhysicsPage->CheckBox4->isChecked()) {
    PhysicsPage->CheckBox4->setChecked(true);
    SetODEVisible();
  }
  PhysicsPage->RefreshFromModel();
}

void TForm1::MeshNamesChanged(const std::string& /*MeshNames*/) {
  // The document holds the names and dropped the links already; the page shows them.
  if (PhysicsPage) PhysicsPage->RefreshFromModel();
}

void TForm1::MeshRenamed(const std::string& /*OldName*/, const std::string& /*NewName*/) {
  if (PhysicsPage) PhysicsPage->RefreshMeshLinks();
}

void TForm1::PhysicsMainUpdate() {
  if (PhysicsPage && PhysicsPage->CheckHighlight()) Loop.RenewActivity();
}
