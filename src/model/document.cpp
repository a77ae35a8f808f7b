#include "model/document.h"

#include <algorithm>
#include <exception>

#include "engine/picture_files.h"

namespace {

// The state the history's newest point holds, when the model is the one right after it;
// false otherwise.
bool StateBeforeNewest(const TUndoA& Undo, uint64_t& State) {
  const int32_t Pos = Undo.UndoPos();
  const TUndoItems& Items = Undo.UndoItems();
  if (Undo.UndoState() != 1 || Pos < 0 || Pos >= static_cast<int32_t>(Items.size()) ||
      !Items[static_cast<size_t>(Pos)].Valid)
    return false;
  State = Items[static_cast<size_t>(Pos)].StateId;
  return true;
}

}  // namespace

TDocument::TDocument(QObject* Parent) : QObject(Parent) {
  FContent[Undo.StateId()] = FCleanContent;
  Undo.StateRestored = [this](uint64_t From, uint64_t To) { MaterialStateRestored(From, To); };
}

TDocument::~TDocument() = default;

void TDocument::EmitChanges() {
  const TChanges changes = FPending;
  FPending = {};
  NoteNewState();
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

uint64_t TDocument::ContentOf(uint64_t State) const {
  const auto Found = FContent.find(State);
  // Content numbers count up from 0; an unknown state never meets one.
  return Found != FContent.end() ? Found->second : ~State;
}

void TDocument::NoteNewState() {
  const uint64_t State = Undo.StateId();
  if (FContent.count(State)) return;
  // A step that left all the model file keeps of the model as it was (a selection, a page's
  // choice, a material: the materials are measured by themselves) keeps the content of the
  // state it followed.
  uint64_t Before = 0;
  const bool Same =
      StateBeforeNewest(Undo, Before) && FContent.count(Before) && Undo.ChangedOnlySelections();
  FContent[State] = Same ? FContent[Before] : ++FNextContent;
}

void TDocument::SetClean() {
  const uint64_t State = Undo.StateId();
  if (!FContent.count(State)) FContent[State] = ++FNextContent;
  FCleanContent = FContent[State];
  ++FCleanCount;
  FModifiedOutsideHistory = false;
  FCleanMaterials = KeptMaterials(GLMaterialLibrary);
  FCleanMaterialsKept = true;
  if (FLastModified) {
    FLastModified = false;
    emit ModifiedChanged(false);
  }
}

bool TDocument::MaterialsChanged() const {
  const TGLMaterialLibrary& Library = GLMaterialLibrary;
  for (const std::string& Name :
       MaterialsTheModelFileKeeps(MeshA1, Library, SavesUnusedMaterials)) {
    const TGLLibMaterial* M = Library.LibMaterialByName(Name);
    const TGLLibMaterial* Clean = nullptr;
    for (size_t k = 0; !Clean && k < FCleanMaterials.size(); ++k)
      if (FCleanMaterials[k].Name == Name) Clean = &FCleanMaterials[k];
    if (M == nullptr && Clean == nullptr) continue;
    if (M == nullptr || Clean == nullptr || !SameSavedMaterial(*Clean, *M) ||
        Clean->Texture.Image.cacheKey() != M->Texture.Image.cacheKey())
      return true;
  }
  return false;
}

void TDocument::DiscardMaterialChanges() {
  // Before the first open, save or new document the library is what the program started with.
  if (!FCleanMaterialsKept) return;
  // The library keeps its materials, those added since among them: a material that was there
  // when the model was saved gets its settings and picture of then back; one added since whose
  // picture was changed gets its picture file's pixels again. A material loaded from a material
  // library file since is no work on the model, though it may bear the name of one of its
  // materials: it counts as one added since.
  for (const auto& M : GLMaterialLibrary.Materials()) {
    const TGLLibMaterial* Clean = nullptr;
    for (const TGLLibMaterial& C : FCleanMaterials)
      if (C.Name == M->Name && C.FromLibraryFile == M->FromLibraryFile) {
        Clean = &C;
        break;
      }
    if (Clean) {
      if (SameMaterialSettings(*Clean, *M) &&
          Clean->Texture.Image.cacheKey() == M->Texture.Image.cacheKey())
        continue;
      *M = KeptMaterial(*Clean);
      if (TGLSLBumpShader* Bump = M->BumpShader()) Bump->MaterialLibrary = &GLMaterialLibrary;
    } else {
      TGLTexture& T = M->Texture;
      if (T.PictureFile.empty() || T.HoldsFilePicture() || T.ShowsPlaceholder()) continue;
      try {
        uint64_t Hash = 0;
        const std::vector<int64_t> Id = TGLTexture::PictureFileIdOf(T.PictureFile);
        T.Image = LoadTexturePicture(T.PictureFile, &Hash);
        T.SetPictureFileRead(T.PictureFile, Hash, Id);
      } catch (const std::exception&) {
        // The file is gone or does not read: the picture stays as it is.
        continue;
      }
    }
    Mark(TChange::Materials);
  }
}

void TDocument::BeforeMaterialChange() {
  const uint64_t Now = Undo.StateId();
  if (!FMaterialSteps.empty() && FMaterialSteps.back().After == Now) return;
  uint64_t Before = 0;
  if (!StateBeforeNewest(Undo, Before)) return;
  // Steps whose states the history holds no more are of no use.
  const auto Held = [this, Now](uint64_t State) {
    if (State == Now) return true;
    for (const TUndoItem& Item : Undo.UndoItems())
      if (Item.Valid && Item.StateId == State) return true;
    return Undo.BeforeUndo().Valid && Undo.BeforeUndo().StateId == State;
  };
  std::erase_if(FMaterialSteps,
                [&](const TMaterialStep& S) { return !Held(S.Before) && !Held(S.After); });
  FMaterialSteps.push_back({Before, Now, KeptMaterials(GLMaterialLibrary), {}});
}

void TDocument::AfterMaterialChange() {
  if (FMaterialSteps.empty() || FMaterialSteps.back().After != Undo.StateId()) return;
  TMaterialStep& Step = FMaterialSteps.back();
  Step.AfterMaterials = KeptMaterials(GLMaterialLibrary);
  Step.Done = true;
  // Pictures are kept only where an undo or a redo brings a material back: the others keep
  // the pictures they have then.
  DropPicturesOfCounterparts(Step.BeforeMaterials, Step.AfterMaterials);
  DropPicturesOfCounterparts(Step.AfterMaterials, Step.BeforeMaterials);
}

void TDocument::MaterialStateRestored(uint64_t From, uint64_t To) {
  for (const TMaterialStep& Step : FMaterialSteps) {
    if (Step.After == From && Step.Before == To) {
      // A command that failed before its change was through goes back from where it stopped.
      ApplyMaterialStep(GLMaterialLibrary,
                        Step.Done ? Step.AfterMaterials : KeptMaterials(GLMaterialLibrary),
                        Step.BeforeMaterials);
    } else if (Step.Done && Step.Before == From && Step.After == To) {
      ApplyMaterialStep(GLMaterialLibrary, Step.BeforeMaterials, Step.AfterMaterials);
    } else {
      continue;
    }
    Mark(TChange::Materials);
    return;
  }
}
