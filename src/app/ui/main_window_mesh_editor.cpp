// The window's side of the mesh editor: the deferred-update table's work, the texture and
// material pages' controllers over the model page's texture coordinates, and the markers that
// make way for the bones.

#include <QTabWidget>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_host.h"
#include "app/ui/mesh_editor_controller.h"
#include "app/ui/selection_modes_controller.h"
#include "app/ui/view_menu_controller.h"
#include "app/ui/view_settings_controller.h"
#include "app/ui/viewport_objects.h"
#include "meshedit/display_copies.h"
#include "meshedit/model_lists.h"
#include "morph/ui/morph_controller.h"
#include "skeleton/ui/bone_display_controller.h"
#include "skeleton/ui/skeleton_controller.h"
#include "texture/tx_edit.h"
#include "texture/tx_edit_views.h"
#include "texture/ui/material_page.h"
#include "texture/ui/material_page_controller.h"
#include "texture/ui/texture_editor_controller.h"
#include "texture/ui/texture_settings_controller.h"

namespace {

// The texture-coordinate list and the single-coordinate edits of the model page, for the
// texture editor.
class TWindowTxEditViews : public TTxEditViews {
 public:
  TWindowTxEditViews(TMeshEditorController& Editor, QTabWidget* Pages, QWidget* MaterialTab,
                     const std::unique_ptr<TMaterialPageController>& Material)
      : Editor_(Editor), Pages_(Pages), MaterialTab_(MaterialTab), Material_(Material) {}
  int32_t TxListItemIndex() const override {
    return Editor_.MeshLists ? Editor_.MeshLists->TexturePoints.ItemIndex() : -1;
  }
  void SetTxListItemIndex(int32_t Row) override {
    if (Editor_.MeshLists) Editor_.MeshLists->TexturePoints.SetItemIndex(Row);
  }
  int32_t TxListCount() const override {
    return Editor_.MeshLists ? Editor_.MeshLists->TexturePoints.Count() : 0;
  }
  void SetTxListCount(int32_t Rows) override {
    if (Editor_.MeshLists) Editor_.MeshLists->TexturePoints.SetCount(Rows);
  }
  void UpdateTextureCoord() override { Editor_.UpdateTextureCoord(); }
  void SetDataToOneTxEdit(int32_t Index) override { Editor_.SetDataToOneTxEdit(Index); }
  bool MaterialViewShown() const override {
    return Pages_ != nullptr && MaterialTab_ != nullptr && Pages_->currentWidget() == MaterialTab_;
  }
  int32_t MaterialListIndex() const override {
    return Material_ ? Material_->MaterialPage1->MaterialItemIndex() : -1;
  }

 private:
  TMeshEditorController& Editor_;
  QTabWidget* Pages_;
  QWidget* MaterialTab_;
  const std::unique_ptr<TMaterialPageController>& Material_;
};

}  // namespace

void TForm1::ServeDeferredRequest(TChange Request) {
  // Nothing is served before the mesh editor's displays exist.
  if (!MeshEditor_->DisplayCopies || MeshEditor_->ServeDeferredRequest(Request)) return;
  switch (Request) {
    case TChange::RedrawTexPoints:
      ViewMenu_->UpdateTxPointsDraw();
      return;
    case TChange::RedrawTexTriangles:
      ViewMenu_->UpdateTxTrigs();
      return;
    case TChange::SkelRebuild:
      if (Skeleton_) Skeleton_->ReBuildSkeleton();
      return;
    default:
      if (Morph_) Morph_->ServeMorphRequest(Request);
      return;
  }
}

void TForm1::CreateTextureEditor() {
  TextureEditor_ = std::make_unique<TTextureEditorController>(
      Services(), MeshEditor().ModelPage,
      std::make_unique<TWindowTxEditViews>(*MeshEditor_, PageControl1, TabSheet2, MaterialPage_));
  TTxEdit& E = *TextureEditor_->TxEdit1;
  TextureSettings_->SetTextureEditor(&E);
  MaterialPage_ = std::make_unique<TMaterialPageController>(Services(), TabSheet2, PageControl1, E,
                                                            ProgramFolder.toStdString());
  TextureEditor_->InstallTextureImageCommands(TabSheet2, *Host_);
  // The painting bar shows in the texture view in insert mode.
  if (TextureEditor_->InstallTexturePainting(Panel30,
                                             MaterialPage_->MaterialPage1->ToolBar5Texture) &&
      Scene3D)
    connect(Scene3D.get(), &TMainScene::ViewModeChanged, this,
            [this] { SelectionModes_->UpdatePaintingPanel(); });
}

TTxEdit* TForm1::TxEditor() const {
  return TextureEditor_ ? TextureEditor_->TxEdit1.get() : nullptr;
}

void TForm1::InstallEditingCommands() {
  if (!MeshEditor_->MsEd1) return;
  SelectionModes_->ConnectStepPages();
}

void TForm1::ShowMeshMarkers() {
  const bool MorphMode = Morph_ && Morph_->PageModeOn();
  const bool PointsOn = ViewSettings_->PointsVisible();
  const bool Bones = BoneDisplay_ && BoneDisplay_->isSkelAnimEditorEnabled();
  const bool Animate = BoneDisplay_ && BoneDisplay_->isSkelAnimEnabledAnimationEditor();
  if (MeshEditor().GLPoints01)
    MeshEditor().GLPoints01->Visible = PointsOn && !Animate && !MorphMode;
  if (MeshEditor().GLLinesTrigs) MeshEditor().GLLinesTrigs->Visible = !Bones && !MorphMode;
  EditorHost().RepaintActiveViewer();
}
