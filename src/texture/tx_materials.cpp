// The materials list of the "material" page: refresh, select, create, clone, rename, delete.
// Face groups refer to materials by name, so renaming and deleting repair those names.

#include <algorithm>
#include <unordered_set>

#include "common/engine_mesh_conversion.h"
#include "common/string_toolkit.h"
#include "engine/ascii_text.h"
#include "model/document.h"
#include "texture/material_file_names.h"
#include "texture/tx_edit.h"

namespace {

// The fallback page for a TTxEdit without a page of its own. One static object serves all callers,
// so MaterialPage() can return a reference and the methods here need no null test.
TMaterialPageView& NullMaterialPage() {
  static TMaterialPageView Page;
  return Page;
}

// Negative or not-a-number colour components become 0.
void ClearBadComponents(TVector& C) {
  // The test is negated because each comparison with a NaN is false: V < 0 would let a NaN
  // through. There is no upper limit, so -0.5 becomes 0 while 1.5 stays 1.5.
  for (float& V : C)
    if (!(V >= 0)) V = 0;
}

}  // namespace

TMaterialPageView& TTxEdit::MaterialPage() const {
  return FMaterialPage ? *FMaterialPage : NullMaterialPage();
}

// The index is checked against the list on the page, not against the library, so true does not
// promise that the library has a material of that name.
bool TTxEdit::IsMaterialSelected() const {
  const int32_t Index = MaterialPage().MaterialItemIndex();
  return Index >= 0 && Index < static_cast<int32_t>(MaterialPage().MaterialItems().size());
}

// Goes from the list to the library by name, not by index. The result can therefore be null even
// with a valid selection, when the list is older than the library.
TGLLibMaterial* TTxEdit::SelectedMaterial() const {
  if (!IsMaterialSelected()) return nullptr;
  const std::vector<std::string> Items = MaterialPage().MaterialItems();
  return MatLib().LibMaterialByName(Items[static_cast<size_t>(MaterialPage().MaterialItemIndex())]);
}

// Fills the list in library order and restores the selection by name, since an index shifts when
// materials come or go. With A, B, C and C selected (index 2), deleting B gives A, C and index 1
// is set.
void TTxEdit::UpdateMaterials() {
  TMaterialPageView& Page = MaterialPage();
  std::string Remembered;
  const bool HadSelection = IsMaterialSelected();
  // Must be read before SetMaterialItems replaces the list; afterwards the old index may stand for
  // another name.
  if (HadSelection)
    Remembered = Page.MaterialItems()[static_cast<size_t>(Page.MaterialItemIndex())];
  std::vector<std::string> Names;
  Names.reserve(static_cast<size_t>(MatLib().Count()));
  for (const auto& M : MatLib().Materials()) Names.push_back(M->Name);
  Page.SetMaterialItems(Names);
  if (HadSelection) {
    const auto It = std::find(Names.begin(), Names.end(), Remembered);
    if (It != Names.end()) Page.SetMaterialItemIndex(static_cast<int32_t>(It - Names.begin()));
  }
  // The chosen material is gone (deleted, renamed, taken back by an undo): the editors must not
  // go on showing it.
  if (!IsMaterialSelected()) ShowSelectedMaterialSettings();
  if (Page.MaterialViewShown()) Host().ShowFaceGroupMaterialInTextureView();
}

void TTxEdit::SelectMaterialFromList() {
  TMaterialPageView& Page = MaterialPage();
  Host().ShowFaceGroupMaterialInTextureView();
  if (!IsMaterialSelected()) {
    ShowSelectedMaterialSettings();
    Beep();
    return;
  }
  const std::string Name = Page.MaterialItems()[static_cast<size_t>(Page.MaterialItemIndex())];
  if (Name.empty())
    Beep();
  else
    DrawMaterSelectedTexture(Name);
  // Cleans the colours in the library material itself, and before the editors are loaded, so that
  // they show the cleaned values.
  if (TGLLibMaterial* M = MatLib().LibMaterialByName(Name)) {
    TGLFaceProperties& F = M->FrontProperties;
    for (TVector* C : {&F.Ambient, &F.Diffuse, &F.Emission, &F.Specular}) ClearBadComponents(*C);
  }
  ShowSelectedMaterialSettings();
}

void TTxEdit::ShowSelectedMaterialSettings() {
  TGLLibMaterial* M = SelectedMaterial();
  // The flag is false just while the page fills or clears its editors, so code that reads it can
  // tell this loading from a user's edit. A return between the two assignments would leave it
  // false.
  FMatEditorsActive = false;
  if (M)
    MaterialPage().LoadMaterialEditors(MatLib(), MaterialPage().MaterialItemIndex(), *M);
  else
    MaterialPage().ShowNoMaterial();
  FMatEditorsActive = true;
}

// Takes no undo point and does not call BeforeMaterialChange or AfterMaterialChange; the caller
// has to put those around it. The returned index counts on Add appending at the end.
int32_t TTxEdit::AddNamedMaterial(const std::string& Name) {
  MatLib().Add(Name);
  Mark(TChange::Materials);
  return MatLib().Count() - 1;
}

int32_t TTxEdit::AddMaterial() {
  std::string Name = UniqueMaterialName(&MatLib(), "material");
  // Cancel leaves before the undo point, so nothing is recorded or changed.
  if (!Host().InputQuery("Add a material", "Enter a name", Name)) return -1;
  AddUndoPoint("Add material");
  FDoc.BeforeMaterialChange();
  const int32_t Index = AddNamedMaterial(Name);
  FDoc.AfterMaterialChange();
  // The list must hold the new name before its index is set. The library index fits the list
  // because UpdateMaterials fills it in library order.
  UpdateMaterials();
  MaterialPage().SetMaterialItemIndex(Index);
  SelectMaterialFromList();
  Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
  return Index;
}

bool TTxEdit::CloneMaterial() {
  if (!IsMaterialSelected() || MatLib().Empty()) {
    Beep();
    return false;
  }
  // The list may be longer than the library: index 5 with 3 materials becomes 2. The Empty() test
  // above is needed here, as std::clamp with an upper bound of -1 below the lower bound 0 is
  // undefined.
  const int32_t From = std::clamp(MaterialPage().MaterialItemIndex(), 0, MatLib().Count() - 1);
  const TGLLibMaterial& Source = MatLib().Items(From);
  // Trailing digits go first, so a copy of "steel2" looks for a free name from "steel" and digits
  // do not pile up.
  const std::string Name = UniqueMaterialName(&MatLib(), StripTrailingDigits(Source.Name));
  // The copy gets its own bump shader with the source's settings, never the shared one.
  TGLLibMaterial Copy = KeptMaterial(Source);
  // The assignment to the added material below replaces all of it, name included. Without this
  // line the library would hold the source's name twice.
  Copy.Name = Name;
  // Made on the model, also from a material of a material library file: the model's own.
  Copy.FromLibraryFile = false;
  // A step of its own, so that an undo of an earlier command does not take the copy away.
  AddUndoPoint("Clone material");
  FDoc.BeforeMaterialChange();
  *MatLib().Add(Name) = std::move(Copy);
  FDoc.AfterMaterialChange();
  Mark(TChange::Materials);
  // The source stays selected, because its name is still in the list.
  UpdateMaterials();
  return true;
}

// Checks both material slots of each face group in all meshes, ignoring ASCII case, and tells
// whether a reference changed. Callers use the answer to decide on the FaceGroups mark. An empty
// NewName clears the references.
bool TTxEdit::RenameFaceGroupMaterials(const std::string& OldName, const std::string& NewName) {
  bool Any = false;
  for (TMeshA& Mesh : Model().MeshA1) {
    for (TFaceA& Face : Mesh.FaceG) {
      for (std::string* Ref : {&Face.Material, &Face.Material2}) {
        if (SameTextAscii(*Ref, OldName)) {
          *Ref = NewName;
          Any = true;
        }
      }
    }
  }
  return Any;
}

bool TTxEdit::RenameMaterial(int32_t Index) {
  TMaterialPageView& Page = MaterialPage();
  const std::vector<std::string> Items = Page.MaterialItems();
  if (Index < 0 || Index >= static_cast<int32_t>(Items.size())) return false;
  const std::string OldName = Items[static_cast<size_t>(Index)];
  TGLLibMaterial* M = MatLib().LibMaterialByName(OldName);
  if (!M) return false;
  // Declared outside the loop, so a name that is already taken comes back in the next dialog for
  // editing. Cancel or an unchanged name ends the command with nothing touched.
  std::string NewName = OldName;
  do {
    if (!Host().InputQuery("Material name", "Enter a new name", NewName)) return false;
    if (NewName == OldName) return false;
  } while (MatLib().LibMaterialByName(NewName));
  AddUndoPoint("Rename material");
  FDoc.BeforeMaterialChange();
  M->Name = NewName;
  FDoc.AfterMaterialChange();
  // File names are recorded under the material's name, so the record has to move along with it.
  if (FMatFileNames) FMatFileNames->Rename(OldName, NewName);
  // The face groups that name it are changed only when there are any.
  Mark(RenameFaceGroupMaterials(OldName, NewName)
           ? TChanges(TChange::Materials) | TChange::FaceGroups
           : TChanges(TChange::Materials));
  UpdateMaterials();
  // UpdateMaterials looked for the old name and could not restore the selection, so the renamed
  // material is selected here by its new name.
  const std::vector<std::string> Now = Page.MaterialItems();
  const auto It = std::find(Now.begin(), Now.end(), NewName);
  if (It != Now.end())
    Page.SetMaterialItemIndex(static_cast<int32_t>(It - Now.begin()));
  else if (Page.MaterialItemIndex() < 0 && !Now.empty())
    Page.SetMaterialItemIndex(0);
  return true;
}

bool TTxEdit::DeleteMaterial(int32_t Index) {
  const std::vector<std::string> Items = MaterialPage().MaterialItems();
  if (Index < 0 || Index >= static_cast<int32_t>(Items.size())) {
    Beep();
    return false;
  }
  const std::string Name = Items[static_cast<size_t>(Index)];
  // Index counts in the page's list, At in the library. If the library no longer has the name,
  // nothing is deleted and the list is just refreshed.
  const int32_t At = MatLib().IndexOfName(Name);
  if (At >= 0) {
    AddUndoPoint("Delete material");
    FDoc.BeforeMaterialChange();
    MatLib().Delete(At);
    FDoc.AfterMaterialChange();
    Mark(RenameFaceGroupMaterials(Name, std::string())
             ? TChanges(TChange::Materials) | TChange::FaceGroups
             : TChanges(TChange::Materials));
  }
  UpdateMaterials();
  Host().ShowFaceGroupMaterialInTextureView();
  return true;
}

bool TTxEdit::DeleteTextureFromMaterial(int32_t Index) {
  const std::vector<std::string> Items = MaterialPage().MaterialItems();
  if (Index < 0 || Index >= static_cast<int32_t>(Items.size())) {
    Beep();
    return false;
  }
  TGLLibMaterial* M = MatLib().LibMaterialByName(Items[static_cast<size_t>(Index)]);
  if (!M) return false;
  // Must come before the picture is replaced, so that the undo can keep the old one.
  TextureUndoPointFor(M->Name);
  // One white pixel takes the picture's place instead of a null image. The fill is needed because
  // QImage leaves new pixels uninitialized.
  M->Texture.Image = QImage(1, 1, QImage::Format_RGB32);
  M->Texture.Image.fill(Qt::white);
  M->Texture.Disabled = true;
  if (FMatFileNames) FMatFileNames->Delete(M->Name);
  Mark(TChange::Materials);
  return true;
}

bool TTxEdit::DeleteUnusedMaterials() {
  // Used names compare without regard to ASCII case.
  std::unordered_set<std::string> Used;
  // True just for the first insertion of a name, so Listed gets "Wood" once even if another group
  // says "wood".
  auto Use = [&](const std::string& Name) { return Used.insert(LowerAsciiText(Name)).second; };
  std::vector<std::string> Listed;
  for (const TMeshA& Mesh : Model().MeshA1)
    for (const TFaceA& Face : Mesh.FaceG)
      for (const std::string* Ref : {&Face.Material, &Face.Material2})
        if (Use(*Ref)) Listed.push_back(*Ref);
  // A used material's second texture is used too, and so are its bump shader's normal and
  // specular maps: the model writer saves them with it.
  for (const std::string& Name : Listed) {
    // Runs over Listed, not Used, so it goes one level deep: the second texture of a material that
    // is itself reached as a second texture is not followed.
    const TGLLibMaterial* M = MatLib().LibMaterialByNameIgnoreCase(Name);
    if (!M) continue;
    Use(M->Texture2Name);
    if (const TGLSLBumpShader* Bump = M->BumpShader()) {
      Use(Bump->NormalTextureName);
      Use(Bump->SpecularTextureName);
    }
  }
  bool Deleted = false;
  // Goes backwards, because a deletion shifts the indexes behind it and those are already done.
  for (int32_t i = MatLib().Count() - 1; i >= 0; --i) {
    // The library is never emptied here: with A, B, C all unused, C and B go, then the count is 1
    // at index 0 and A stays.
    if (i == 0 && MatLib().Count() < 2) break;
    if (Used.count(LowerAsciiText(MatLib().Items(i).Name))) continue;
    // The undo point and the opening call wait for the first real deletion; the closing call below
    // depends on the same flag, so the two stay paired.
    if (!Deleted) {
      AddUndoPoint("Delete unused materials");
      FDoc.BeforeMaterialChange();
    }
    MatLib().Delete(i);
    Deleted = true;
  }
  if (Deleted) {
    FDoc.AfterMaterialChange();
    Mark(TChange::Materials);
    Host().ShowFaceGroupMaterialInTextureView();
  }
  return Deleted;
}

// Ctrl deletes the unused materials, Shift just the texture of the selected one, no key the
// material itself; Ctrl wins if both are held. A list with fewer than two entries is refused for
// all three.
void TTxEdit::DeleteMaterialCommand() {
  if (MaterialPage().MaterialItems().size() < 2) {
    Beep();
    return;
  }
  if (Host().CtrlDown()) {
    if (DeleteUnusedMaterials())
      UpdateMaterials();
    else
      Beep();
    return;
  }
  if (Host().ShiftDown())
    DeleteTextureFromMaterial(MaterialPage().MaterialItemIndex());
  else
    DeleteMaterial(MaterialPage().MaterialItemIndex());
  Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
  UpdateMaterials();
}

void TTxEdit::DrawMaterSelectedTexture(const std::string& Name) {
  const TGLLibMaterial* M = MatLib().LibMaterialByName(Name);
  if (!M) return;
  const QImage& Picture = M->Texture.Image;
  const int W = Picture.isNull() ? 0 : Picture.width();
  const int H = Picture.isNull() ? 0 : Picture.height();
  const std::string File = FMatFileNames ? FMatFileNames->GetFileName(Name) : std::string();
  Status(3, "Texture: " + (File.empty() ? std::string() : ": " + File) +
                " Width: " + std::to_string(W) + " Height: " + std::to_string(H));
  ShowTexturePreviewOf(*M);
}

// Without a picture the caption is empty instead of showing a size of 0.
void TTxEdit::ShowTexturePreviewOf(const TGLLibMaterial& Material) {
  const QImage& Picture = Material.Texture.Image;
  const int W = Picture.isNull() ? 0 : Picture.width();
  const int H = Picture.isNull() ? 0 : Picture.height();
  MaterialPage().ShowTexturePreview(
      Picture, Material.Texture.Enabled(),
      W > 0 && H > 0 ? "Texture  Width: " + std::to_string(W) + "  Height: " + std::to_string(H)
                     : std::string());
}

// With no material selected, the page gets a null picture, so the preview of an earlier one does
// not remain.
void TTxEdit::RefreshTexturePreview() {
  if (const TGLLibMaterial* M = SelectedMaterial())
    ShowTexturePreviewOf(*M);
  else
    MaterialPage().ShowTexturePreview(QImage(), false, std::string());
}
