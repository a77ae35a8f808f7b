#include "model/document.h"

TDocument::TDocument(QObject* Parent) : QObject(Parent) {}

TDocument::~TDocument() = default;

void TDocument::EmitChanges() {
  const TChanges changes = FPending;
  FPending = {};
  if (changes) emit Changed(changes);
  const bool modified = IsModified();
  if (modified != FLastModified) {
    FLastModified = modified;
    emit ModifiedChanged(modified);
  }
}

void TDocument::Reset() {
  ResetModelState(*this);
  FPending |= TChange::Meshes | TChange::Skeleton | TChange::Morph | TChange::Selection |
              TChange::RebuildAll;
}

void TDocument::SetClean() {
  FCleanState = Undo.StateId();
  FModifiedOutsideHistory = false;
  FCleanPictures.clear();
  for (const auto& M : GLMaterialLibrary.Materials())
    FCleanPictures.push_back({M->Name, M->Texture.Image.cacheKey()});
  if (FLastModified) {
    FLastModified = false;
    emit ModifiedChanged(false);
  }
}

bool TDocument::PicturesChanged() const {
  const auto& Materials = GLMaterialLibrary.Materials();
  for (size_t i = 0; i < Materials.size(); ++i) {
    const TGLLibMaterial& M = *Materials[i];
    // The library keeps its order; a material added or deleted since shifts the rest.
    const TCleanPicture* Clean = i < FCleanPictures.size() && FCleanPictures[i].Material == M.Name
                                     ? &FCleanPictures[i]
                                     : nullptr;
    for (size_t k = 0; !Clean && k < FCleanPictures.size(); ++k)
      if (FCleanPictures[k].Material == M.Name) Clean = &FCleanPictures[k];
    // A material added since counts with its picture only.
    if (Clean ? Clean->Key != M.Texture.Image.cacheKey() : M.Texture.HasImage()) return true;
  }
  return false;
}
