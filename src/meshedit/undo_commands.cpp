#include "meshedit/undo_commands.h"

#include "model/texture_undo.h"
#include "model/undo_history.h"

namespace {

void Call(const std::function<void()>& F) {
  if (F) F();
}

}  // namespace

void TUndoRedoCommands::Createcustomundo1Click() {
  if (Undo) Undo->AddUndoPoint("Custom undo");
}

void TUndoRedoCommands::OnSkelUndoAdd(const std::string& Caption) {
  if (Undo) Undo->AddUndoPoint(Caption);
}

void TUndoRedoCommands::Step(bool Redo) {
  const TUndoRedoServices& S = Services;
  if (S.TexturePaintingMode && S.TexturePaintingMode()) {
    // The texture images have a redo list of their own: Redo takes an undo back.
    if (UndoTx && S.UndoMaterialName) {
      const std::string Name = S.UndoMaterialName();
      if (Redo)
        UndoTx->RedoTexture(Name);
      else
        UndoTx->UndoTexture(Name);
    }
    Call(S.UpdateMaterials);
    return;
  }
  if (Undo) {
    if (Redo)
      Undo->RedoStep();
    else
      Undo->UndoStep();
  }
  // Even a refused step refreshes: the views show the model as it is.
  if (S.UpdateMeshes) S.UpdateMeshes(false);
  Call(S.UpdatePoints);
  Call(S.UpdatePointsColors);
  Call(S.UpdateMaterials);
  Call(S.UpdateTextureCoord);
  Call(S.UpdateGroups);
  Call(S.BuildFreeForm);
  Call(S.BuildFreeFormPassive);
  Call(S.ApplySkeletonState);
  const TUndoPage Page = S.ShownPage ? S.ShownPage() : TUndoPage::Other;
  const bool OnAnimation =
      Page == TUndoPage::Skeleton || Page == TUndoPage::Morph || Page == TUndoPage::Scenario;
  if ((Redo ? OnAnimation : Page == TUndoPage::Skeleton) && S.PlaceBoneAxes && S.PlaceBoneAxes())
    Call(S.RequestRebuildAll);
  if (Redo) Call(S.SwitchProxyOrMeshPanel);
  if (Page == TUndoPage::Morph) Call(S.RefreshMorphPage);
  if (Page == TUndoPage::Scenario) Call(S.RefreshScenarioPage);
  if (!Redo) {
    if (Page == TUndoPage::Primitive) Call(S.RefreshPrimitivePreview);
    Call(S.SwitchProxyOrMeshPanel);
  }
}
