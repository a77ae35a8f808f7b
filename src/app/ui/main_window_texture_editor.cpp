// The texture page's controller and what the main window forwards to it.

#include "app/ui/main_window.h"
#include "app/ui/model_page.h"
#include "meshedit/model_lists.h"
#include "texture/tx_edit.h"

namespace {

// The texture-coordinate list and the single-coordinate edits of the model page, for the
// texture editor.
class TWindowTxEditViews : public TTxEditViews {
 public:
  explicit TWindowTxEditViews(TForm1& Window) : W(Window) {}
  int32_t TxListItemIndex() const override {
    return W.MeshLists ? W.MeshLists->TexturePoints.ItemIndex() : -1;
  }
  void SetTxListItemIndex(int32_t Row) override {
    if (W.MeshLists) W.MeshLists->TexturePoints.SetItemIndex(Row);
  }
  int32_t TxListCount() const override {
    return W.MeshLists ? W.MeshLists->TexturePoints.Count() : 0;
  }
  void SetTxListCount(int32_t Rows) override {
    if (W.MeshLists) W.MeshLists->TexturePoints.SetCount(Rows);
  }
  void UpdateTextureCoord() override { W.UpdateTextureCoord(); }
  void SetDataToOneTxEdit(int32_t Index) override { W.SetDataToOneTxEdit(Index); }
  // The material page and its list come with the materials of the texture page; until then
  // the texture undo follows the face group's material.

 private:
  TForm1& W;
};

}  // namespace

void TForm1::CreateTextureEditor() {
  TxEdit1 = std::make_unique<TTxEdit>(*Doc, *this);
  InstallTextureCoordHooks();
}

void TForm1::InstallTextureCoordHooks() {
  TxEdit1->Views = std::make_unique<TWindowTxEditViews>(*this);
  if (ModelPage) ModelPage->SetTextureEditor(TxEdit1.get());
}

std::string TForm1::PaintedMaterialName() const {
  return TxEdit1 ? TxEdit1->GetUndoMaterialName() : std::string();
}
