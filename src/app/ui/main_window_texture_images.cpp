// The window's side of the texture image commands: the texture menu on the material page and
// the dialogs, selection and refresh the commands ask for.

#include <QFontDialog>
#include <QLayout>
#include <QVBoxLayout>

#include "app/file_dispatch.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "common/model_text.h"
#include "common/ui/input_dialogs.h"
#include "texture/material_file_names.h"
#include "texture/tx_edit.h"
#include "texture/tx_rect.h"
#include "texture/ui/texture_menu.h"

void TForm1::InstallTextureImageCommands() {
  TxEdit1->SetImageHost(*this);
  TextureMenuPanel = new TTextureMenuPanel(TabSheet2);
  connect(TextureMenuPanel, &TTextureMenuPanel::TextureMenuClicked, this,
          [this](int32_t Tag) { Runner->Run([this, Tag] { TxEdit1->TextureMenuClick(Tag); }); });
  connect(TextureMenuPanel, &TTextureMenuPanel::FontClicked, this,
          [this] { TxEdit1->ChooseTextFont(); });
  // The material page's own layout takes the panel; a page without one gets a column.
  if (QLayout* L = TabSheet2->layout()) {
    L->addWidget(TextureMenuPanel);
  } else {
    auto* Column = new QVBoxLayout(TabSheet2);
    Column->setContentsMargins(2, 2, 2, 2);
    Column->addWidget(TextureMenuPanel);
    Column->addStretch();
  }
}

int32_t TForm1::TextureMaterialIndex() const {
  // The material selected in the material page's list; without one, the material shown on the
  // texture view's plane, else the current face group's material of the edited layer.
  const TGLMaterialLibrary& Lib = Doc->GLMaterialLibrary;
  // The material chosen in the material page's list comes first.
  if (TxEdit1 && TxEdit1->SelectedMaterial() != nullptr)
    return Lib.IndexOfName(TxEdit1->SelectedMaterial()->Name);
  if (Scene3D && Scene3D->GLPlaneTx) {
    const std::string& Shown = Scene3D->GLPlaneTx->Material.LibMaterialName;
    if (!Shown.empty() && Lib.IndexOfName(Shown) >= 0) return Lib.IndexOfName(Shown);
  }
  const int32_t M = Doc->MeshCur, F = Doc->FaceCur;
  if (M < 0 || static_cast<size_t>(M) >= Doc->MeshA1.size()) return -1;
  const TMeshA& Mesh = Doc->MeshA1[static_cast<size_t>(M)];
  if (F < 0 || static_cast<size_t>(F) >= Mesh.FaceG.size()) return -1;
  const TFaceA& Group = Mesh.FaceG[static_cast<size_t>(F)];
  return Lib.IndexOfName(Doc->TextureCur == 0 ? Group.Material : Group.Material2);
}

TRect TForm1::TextureRectPixels(int32_t W, int32_t H) const {
  // The selection rectangle of the texture view, in the picture's pixels.
  if (!TxEdit1) return {0, 0, W, H};
  const TPixelRect P = RamkaPixelRect(TxEdit1->TxView.Ramka.Rect, W, H);
  return {P.Left, P.Top, P.Left + P.Width, P.Top + P.Height};
}

std::string TForm1::RecordedTextureFileName(const std::string& Material) const {
  return Files && Files->TextureNames ? Files->TextureNames->GetFileName(Material) : std::string();
}

void TForm1::TextureImageChanged(bool CoordsChanged) {
  // The textures are uploaded again (the picture is another) and the texture view redrawn.
  TChanges C =
      TChanges(TChange::Materials) | TChange::RedrawTexPoints | TChange::RedrawTexTriangles;
  if (CoordsChanged) C |= TChanges(TChange::TexturePoints) | TChange::RepaintTexCoordList;
  Doc->Mark(C);
  // The material page's preview shows the new picture too.
  if (TxEdit1 && TxEdit1->SelectedMaterial() != nullptr)
    TxEdit1->DrawMaterSelectedTexture(TxEdit1->SelectedMaterial()->Name);
}

bool TForm1::AskTwoIntegers(const std::string& Caption, const std::string& Label1,
                            const std::string& Label2, int32_t& Value1, int32_t& Value2,
                            int32_t Min1, int32_t Max1, int32_t Min2, int32_t Max2) {
  return ::InputQueryTwoIntegers(FromModel(Caption), FromModel(Label1), FromModel(Label2), Value1,
                                 Value2, Min1, Max1, Min2, Max2, 1, true);
}

bool TForm1::AskThreeIntegers(const std::string& Caption, const std::string& Prompt,
                              int32_t& Value1, int32_t& Value2, int32_t& Value3, int32_t Min,
                              int32_t Max) {
  return ::InputQueryThreeIntegers(FromModel(Caption), FromModel(Prompt), Value1, Value2, Value3,
                                   Min, Max, Min, Max, Min, Max, 1, 1, 1, true);
}

bool TForm1::AskIntegerAndCheck(const std::string& Caption, const std::string& Prompt,
                                const std::string& CheckCaption, int32_t& Value, bool& Checked,
                                int32_t Min, int32_t Max) {
  return ::InputQueryIntegerAndCheck(FromModel(Caption), FromModel(Prompt), FromModel(CheckCaption),
                                     Value, Checked, Min, Max, 1, true);
}

bool TForm1::AskFontText(const std::string& Caption, const std::string& Prompt, const QFont& Font,
                         std::string& Text) {
  return ::InputQueryFontText(FromModel(Caption), FromModel(Prompt), Font, Text);
}

bool TForm1::AskTwoCombosTwoIntegers(const std::string& Caption, const std::string& List1,
                                     const std::string& List2, const std::string& Field1,
                                     const std::string& Field2, const std::string& Items1,
                                     const std::string& Items2, int32_t& Index1, int32_t& Index2,
                                     int32_t& Value1, int32_t& Value2, int32_t Min, int32_t Max) {
  return ::InputQueryTwoCombosTwoIntegers(
      FromModel(Caption), FromModel(List1), FromModel(List2), FromModel(Field1), FromModel(Field2),
      Items1, Items2, Index1, Index2, Value1, Value2, Min, Max, Min, Max, 1, 1, true);
}

bool TForm1::ChooseFont(QFont& Font, TColorRef /*Color*/) {
  bool Ok = false;
  const QFont Chosen = QFontDialog::getFont(&Ok, Font, this, QStringLiteral("Select font ..."));
  if (Ok) Font = Chosen;
  return Ok;
}
