#include "meshedit/undo_commands.h"

#include "model/document.h"
#include "model/editor_host.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"

void TUndoRedoCommands::Createcustomundo1Click() {
  FDoc.Undo.AddUndoPoint("Custom undo");
}

void TUndoRedoCommands::OnSkelUndoAdd(const std::string& Caption) {
  FDoc.Undo.AddUndoPoint(Caption);
}

void TUndoRedoCommands::Step(bool Redo) {
  if (FHost.TexturePaintingMode()) {
    // The texture images have a redo list of their own: Redo takes an undo back.
    if (UndoTx) {
      const std::string Name = FHost.PaintedMaterialName();
      if (Redo)
        UndoTx->RedoTexture(Name);
      else
        UndoTx->UndoTexture(Name);
    }
    FDoc.Mark(TChange::Materials);
    // The two commands name the next picture step.
    FHost.ShowUndoMenu(FDoc.Undo.Undo1(), FDoc.Undo.Redo1());
    return;
  }
  if (Redo)
    FDoc.Undo.RedoStep();
  else
    FDoc.Undo.UndoStep();
  // Even a refused step refreshes: the views show the model as it is. Every list and both
  // display builds follow the restored model.
  FDoc.Mark(ModelChangeBits | TChange::Selection | TChange::RebuildAll | TChange::RepaintPointList |
            TChange::RepaintTriangleList | TChange::RepaintTexCoordList | TChange::RedrawPoints |
            TChange::RedrawTriangles);
  FHost.ApplySkeletonState();
  const TEditorPage Page = FHost.CurrentPage();
  const bool OnAnimation =
      Page == TEditorPage::Skeleton || Page == TEditorPage::Morph || Page == TEditorPage::Scenario;
  // The bone axes are placed again (with a full rebuild) after a redo on any animation page,
  // after an undo on the skeleton page only.
  // (The whole rebuild is asked for above.)
  if (Redo ? OnAnimation : Page == TEditorPage::Skeleton) FHost.PlaceBoneAxes();
  if (Redo) FHost.ShowPanelOfCurrentMesh();
  if (Page == TEditorPage::Morph || Page == TEditorPage::Scenario) FHost.RefreshEditorPage(Page);
  if (!Redo) {
    if (Page == TEditorPage::Primitive) FHost.RefreshEditorPage(Page);
    FHost.ShowPanelOfCurrentMesh();
  }
}
