/*
 * Keeps earlier pictures of material textures and puts them back on request. FTxUndoPos marks the
 * next entry to undo, with -1 for none; adding a point moves it up and undoing moves it down
 * without removing the entry. Undo first saves the picture on show to the redo list, and redo
 * restores from there and raises the position again.
 */
#include "model/texture_undo.h"

#include <algorithm>

#include "common/core_routines.h"
#include "engine/material_library.h"

namespace {

// The material's picture as an undo entry holds it: null when the texture shows none.
QImage CurrentPicture(const TGLLibMaterial& Material) {
  const TGLTexture& t = Material.Texture;
  return t.Enabled() && t.HasImage() ? t.Image : QImage();
}

}  // namespace

void StoreTextureUndoItem(TUndoTxItem& Item, const std::string& MaterialName,
                          const QImage& Bitmap) {
  Item.MaterialName = MaterialName;
  Item.Valid = true;
  // QImage shares its pixels until either side is written, so the copy costs nothing now and
  // the editor's next change to the texture detaches it.
  Item.Bitmap = Bitmap;
}

void RestoreTextureUndoItem(TGLMaterialLibrary& Library, const TUndoTxItem& Item,
                            const std::string& MaterialName) {
  TGLLibMaterial* material = Library.LibMaterialByNameIgnoreCase(MaterialName);
  if (!material) {
    Beep();
    return;
  }
  material->Texture.SetEnabled(!Item.Bitmap.isNull());
  if (!Item.Bitmap.isNull()) material->Texture.Image = Item.Bitmap;
}

void FreeTextureUndoItem(TUndoTxItem& Item) {
  // Drops the picture and clears Valid, which is what makes UndoTexture refuse an aged entry.
  Item = TUndoTxItem{};
}

void TUndoTx::AddTextureUndoPoint(const std::string& MaterialName) {
  const TGLLibMaterial* material = FLibrary.LibMaterialByNameIgnoreCase(MaterialName);
  // Leaves before the redo list is touched, so a refused call loses no redo step.
  if (!material || !material->Texture.Enabled() || !material->Texture.HasImage()) return;

  const int32_t n = Count();
  if (FTxUndoPos < n - 1) {
    // Undone entries still lie above the position. The first of them is reused and the rest are
    // cut: with three entries and two undone, the position goes from 0 to 1 and two entries
    // remain.
    FTxUndoPos = std::max(FTxUndoPos + 1, 0);
    FItems.resize(static_cast<size_t>(FTxUndoPos) + 1);
  } else {
    FItems.emplace_back();
    FTxUndoPos = n;
  }
  StoreTextureUndoItem(FItems[static_cast<size_t>(FTxUndoPos)], MaterialName,
                       material->Texture.Image);
  FRedoItems.clear();

  // Ageing: entries more than the limit behind are emptied but keep their places.
  const int32_t limit = ClampInt(UndoTxMaxLength ? UndoTxMaxLength() : 5, 2, 10000);
  // Starts at the previous limit so that a lowered one catches up: at position 12, going from 10
  // to 5 empties entries 2 to 7 and keeps 8 to 12.
  for (int32_t i = std::max(0, FTxUndoPos - FCachedMaxLength); i <= FTxUndoPos - limit; ++i)
    FreeTextureUndoItem(FItems[static_cast<size_t>(i)]);
  FCachedMaxLength = limit;
  if (FTxUndoPos - limit > 0) FreeTextureUndoItem(FItems[static_cast<size_t>(FTxUndoPos - limit)]);
}

bool TUndoTx::UndoTexture(const std::string& MaterialName) {
  const int32_t n = Count();
  FTxUndoPos = ClampInt(FTxUndoPos, -1, n - 1);
  TGLLibMaterial* material = FLibrary.LibMaterialByNameIgnoreCase(MaterialName);
  if (n == 0 || FTxUndoPos < 0 || !FItems[static_cast<size_t>(FTxUndoPos)].Valid || !material ||
      FItems[static_cast<size_t>(FTxUndoPos)].MaterialName != MaterialName) {
    Beep();
    return false;
  }
  TUndoTxItem redo;
  // Has to be taken before the restore below replaces the picture.
  StoreTextureUndoItem(redo, MaterialName, CurrentPicture(*material));
  FRedoItems.push_back(std::move(redo));
  const TUndoTxItem& item = FItems[static_cast<size_t>(FTxUndoPos)];
  --FTxUndoPos;
  RestoreTextureUndoItem(FLibrary, item, MaterialName);
  return true;
}

bool TUndoTx::CanUndoTexture(const std::string& MaterialName) const {
  const int32_t Pos = ClampInt(FTxUndoPos, -1, Count() - 1);
  if (Pos < 0 || !FLibrary.LibMaterialByNameIgnoreCase(MaterialName)) return false;
  const TUndoTxItem& Item = FItems[static_cast<size_t>(Pos)];
  return Item.Valid && Item.MaterialName == MaterialName;
}

bool TUndoTx::CanRedoTexture(const std::string& MaterialName) const {
  return !FRedoItems.empty() && FLibrary.LibMaterialByNameIgnoreCase(MaterialName) &&
         FRedoItems.back().MaterialName == MaterialName;
}

bool TUndoTx::RedoTexture(const std::string& MaterialName) {
  if (FRedoItems.empty() || !FLibrary.LibMaterialByNameIgnoreCase(MaterialName) ||
      FRedoItems.back().MaterialName != MaterialName) {
    Beep();
    return false;
  }
  // The entry is used by reference, so it is removed only after the restore.
  RestoreTextureUndoItem(FLibrary, FRedoItems.back(), MaterialName);
  FRedoItems.pop_back();
  // The entry just taken back is again the next one to undo.
  ++FTxUndoPos;
  return true;
}

void TUndoTx::ClearTextureUndo() {
  // Swapping with an empty vector also gives up the storage, which clear() would keep.
  TUndoTxItems().swap(FItems);
  TUndoTxItems().swap(FRedoItems);
  FTxUndoPos = -1;
}
