#pragma once

// The texture undo list: copies of texture images taken before the texture editor changes a
// material's texture in place (painting, fills, filters, resizing, a new texture). It is
// independent of the model undo history and holds images only.
//
// Entries keep the image as it was, pixel format and alpha included. Undo steps back one entry
// at a time for the material shown; each undo keeps the image it replaces on a redo list, which
// a new entry empties. The main window clears the list on New and Open, since its entries name
// the materials of the model that was shown.

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TGLMaterialLibrary;

struct TUndoTxItem {
  // The material whose texture was saved.
  std::string MaterialName;
  // The saved picture; a null image stands for a texture without picture (switched off).
  QImage Bitmap;
  bool Valid = false;
};
using TUndoTxItems = std::vector<TUndoTxItem>;

class TUndoTx {
 public:
  // Works on the document's material library, which outlives the list.
  explicit TUndoTx(TGLMaterialLibrary& MaterialLibrary) : FLibrary(MaterialLibrary) {}

  // The "UndoTxMaxLength" setting; 5 when not installed.
  std::function<int32_t()> UndoTxMaxLength;

  // Stores the material's current texture image as a new entry; nothing when the material is
  // unknown, its texture is switched off or has no picture.
  void AddTextureUndoPoint(const std::string& MaterialName);
  // Restores the newest not yet restored entry when it belongs to that material; otherwise a
  // beep. True when restored.
  bool UndoTexture(const std::string& MaterialName);
  // Takes back the last undo of that material; a beep when there is none or it belongs to
  // another material. True when restored.
  bool RedoTexture(const std::string& MaterialName);
  bool CanRedo() const { return !FRedoItems.empty(); }
  // Whether UndoTexture / RedoTexture of that material would restore a picture (what the Edit
  // menu's two commands offer while painting).
  bool CanUndoTexture(const std::string& MaterialName) const;
  bool CanRedoTexture(const std::string& MaterialName) const;
  // Empties the list and the redo list (New, Open).
  void ClearTextureUndo();

  const TUndoTxItems& TxUndoItems() const { return FItems; }
  int32_t TxUndoPos() const { return FTxUndoPos; }

 private:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

  TGLMaterialLibrary& FLibrary;
  TUndoTxItems FItems;
  TUndoTxItems FRedoItems;
  int32_t FTxUndoPos = -1;
  // The length limit as of the previous point; 0 before the first.
  int32_t FCachedMaxLength = 0;
};

// Fills the entry: name, Valid and a copy of the picture (null for none).
void StoreTextureUndoItem(TUndoTxItem& Item, const std::string& MaterialName, const QImage& Bitmap);
// Puts the entry's picture back into the material's texture (switched on), or switches the
// texture off when the entry holds none; a beep when the library has no such material.
void RestoreTextureUndoItem(TGLMaterialLibrary& Library, const TUndoTxItem& Item,
                            const std::string& MaterialName);
void FreeTextureUndoItem(TUndoTxItem& Item);
