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
  if (FLastModified) {
    FLastModified = false;
    emit ModifiedChanged(false);
  }
}
