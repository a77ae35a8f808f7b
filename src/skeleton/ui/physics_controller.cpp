/*
 * Ties the physics page, its editor and the preview objects to the main window. The constructor
 * makes the editor first, then the page that works on it, and with a scene also the preview that
 * the page draws into. SetODEVisible is the central step: it compares what the tabs, the texture
 * view and the Enabled box ask for with the page's present state and applies the differences.
 * Loads, mesh changes and Newton mode reach the page as refreshes from the editor, and picks in a
 * viewport go through the preview.
 */
#include "skeleton/ui/physics_controller.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/main_loop.h"
#include "app/ui/main_scene.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_graph.h"
#include "meshedit/command_runner.h"
#include "meshedit/viewport_picking.h"
#include "model/editor_host.h"
#include "skeleton/phys_edit.h"
#include "skeleton/ui/physics_page.h"
#include "skeleton/ui/physics_preview_objects.h"

TPhysicsController::TPhysicsController(TWindowServices& Services, QTabWidget* Pages,
                                       QWidget* TabSheet17, QAction* VXMPhysicsNewton1)
    : Services_(Services),
      Pages_(Pages),
      TabSheet17_(TabSheet17),
      VXMPhysicsNewton1_(VXMPhysicsNewton1) {
  PhysEdit = std::make_shared<TVXMPhysEdit>(Services_.Document(), Services_.Host());
  PhysicsPage = new TPhysicsPage(*PhysEdit, Services_.Host(), TabSheet17);
  auto* Layout = new QVBoxLayout(TabSheet17);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(PhysicsPage);
  // F2 reaches the tree through the window's key handler.
  PhysicsPage->RenameOnF2 = false;
  PhysicsPage->SetRunner(&Services_.Runner());
  // Without a scene PhysicsPreview stays null and the page skips its drawing steps; editing still
  // works.
  if (TMainScene* Scene = Services_.Scene()) {
    auto* DCOde = Scene->GLScene1.Objects().AddNewChild<TGLDummyCube>();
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
    // Set before SetODEVisible below, which may build the preview, because the build reads
    // ViewLines.
    PhysEdit->ViewLines = Scene->WireFrame;
  }
  connect(PhysicsPage, &TPhysicsPage::EnabledClicked, this,
          [this] { Services_.Runner().Run([this] { SetODEVisible(); }); });
  SetODEVisible();
}

TPhysicsController::~TPhysicsController() = default;

bool TPhysicsController::PageShown() const {
  return Pages_->currentWidget() == TabSheet17_;
}

// Rebuilds the preview whether or not the mode changed, because this is the first time it is to be
// seen. The click handler below stops when SetNewtonMode returns false.
void TPhysicsController::PhysicsFirstShow() {
  if (PhysEdit && VXMPhysicsNewton1_) {
    PhysEdit->SetNewtonMode(VXMPhysicsNewton1_->isChecked());
    if (PhysicsPage) PhysicsPage->RebuildPreview();
  }
}

void TPhysicsController::VXMPhysicsNewton1Click() {
  if (!PhysEdit || !VXMPhysicsNewton1_) return;
  if (!PhysEdit->SetNewtonMode(VXMPhysicsNewton1_->isChecked())) return;
  if (PhysicsPage) PhysicsPage->RefreshFromModel();
}

// Works out two separate states: the preview shows with the page, while the controls also need the
// Enabled box. SetVisible and SetActive are called only on a difference, so a repeated call
// doesn't rebuild the controls.
void TPhysicsController::SetODEVisible() {
  if (!PhysicsPage) return;
  TEditorHost& Host = Services_.Host();
  const bool Shown = PageShown();
  // The preview also hides while the texture view is shown and viewport 0 is the active one.
  const bool Visible = Shown && !(Host.TextureViewShown() && Host.ActiveViewport() == 0);
  if (Visible != PhysicsPage->PreviewVisible()) PhysicsPage->SetVisible(Visible);
  const bool Active = Shown && PhysicsPage->CheckBox4->isChecked();
  if (Active != PhysicsPage->Active()) PhysicsPage->SetActive(Active);
  // Catches bodies that came or went without the page's doing. Only the counts are compared, so an
  // edit that keeps the number of bodies must refresh the preview itself.
  if (PhysicsPreview && PhysicsPreview->Parent().Count() != PhysEdit->Bodies().Count()) {
    PhysicsPage->RebuildPreview();
    PhysicsPage->RedrawJointLines();
  }
  Services_.Loop().RenewActivity();
}

// Picking needs both conditions: the page can still be active for a moment after its tab was left,
// until SetODEVisible runs.
bool TPhysicsController::PhysicsPickEnabled() const {
  return PhysicsPage && PhysicsPage->Active() && PageShown();
}

void TPhysicsController::SelectPhysicsObject(const TPickedObject& Object) {
  if (PhysicsPage)
    PhysicsPage->SelectPickedObject(static_cast<const TGLBaseSceneObject*>(Object.Object));
}

bool TPhysicsController::PickPhysics(const TPickedObject& Object, const TPickRay& Ray,
                                     TAffineVector& Hit) {
  if (!PhysicsPreview || !PhysicsPage || !PhysicsPage->PreviewVisible()) return false;
  // RayCast also yields the surface normal, which the caller has no use for.
  TAffineVector Normal;
  return PhysicsPreview->RayCast(static_cast<const TGLBaseSceneObject*>(Object.Object), Ray.Start,
                                 Ray.Vector, Hit, Normal);
}

void TPhysicsController::PhysicsLoaded(bool Read) {
  if (!PhysEdit || !PhysicsPage) return;
  PhysEdit->ApplyNewtonAxes();
  if (Read && !PhysicsPage->CheckBox4->isChecked()) {
    // setChecked doesn't emit clicked, so the page's EnabledClicked isn't raised and the controls
    // must be brought up by the call that follows.
    PhysicsPage->CheckBox4->setChecked(true);
    SetODEVisible();
  }
  // Comes last so that controls just built and controls that were already there both show the
  // loaded records.
  PhysicsPage->RefreshFromModel();
}

void TPhysicsController::MeshNamesChanged(const std::string& /*MeshNames*/) {
  // The document holds the names and dropped the links already; the page shows them.
  if (PhysicsPage) PhysicsPage->RefreshFromModel();
}

void TPhysicsController::MeshRenamed(const std::string& /*OldName*/,
                                     const std::string& /*NewName*/) {
  // A rename touches only the texts of the mesh links, so the tree, the preview and the joints are
  // left alone.
  if (PhysicsPage) PhysicsPage->RefreshMeshLinks();
}

void TPhysicsController::PhysicsMainUpdate() {
  // CheckHighlight is true on the tick that ends the highlight; the loop is then kept awake so
  // that the plain colors get drawn.
  if (PhysicsPage && PhysicsPage->CheckHighlight()) Services_.Loop().RenewActivity();
}
