// The material page's texture files: load a picture into the selected material, save one or
// all textures, load and save the material library, copy and paste through the clipboard.

#include <filesystem>

#include "engine/ascii_text.h"
#include "model/texture_undo.h"
#include "texture/material_file_names.h"
#include "texture/texture_files.h"
#include "texture/tx_edit.h"

namespace {

std::string WithoutFolder(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  return Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
}

// ".ext" lower case, or empty.
std::string ExtensionOf(const std::string& FileName) {
  const std::string Name = WithoutFolder(FileName);
  const size_t Dot = Name.find_last_of('.');
  return Dot == std::string::npos ? std::string() : LowerAsciiText(Name.substr(Dot));
}

// The dot is looked for after the last slash, so dots in folder names survive: "dir.v2/wood" with
// ".jpg" becomes "dir.v2/wood.jpg". Ext must bring its own dot.
std::string ChangeExtension(const std::string& FileName, const std::string& Ext) {
  const std::string Name = WithoutFolder(FileName);
  const size_t Dot = Name.find_last_of('.');
  const std::string Base = FileName.substr(0, FileName.size() - Name.size()) +
                           (Dot == std::string::npos ? Name : Name.substr(0, Dot));
  return Base + Ext;
}

// The error code overload does not throw for a failed lookup; such a file counts as not existing.
bool FileExists(const std::string& FileName) {
  std::error_code Ec;
  return std::filesystem::exists(std::filesystem::path(FileName), Ec);
}

}  // namespace

// Call this before the texture is altered. Without an undo object it does nothing.
void TTxEdit::TextureUndoPointFor(const std::string& MaterialName) {
  if (FUndoTx) FUndoTx->AddTextureUndoPoint(MaterialName);
}

// Ctrl is tested first, so Ctrl and Shift together save all textures rather than the library.
void TTxEdit::SaveTextures() {
  if (Host().CtrlDown()) return SaveAllTextures();
  if (Host().ShiftDown()) {
    std::string FileName;
    if (!MaterialPage().AskSaveLibrary(FileName)) return;
    std::string Error;
    if (!MaterialPage().SaveMaterialLibrary(FileName, Error)) MaterialPage().ShowMessage(Error);
    return;
  }
  SaveSelectedTexture();
}

// Proposes the file name remembered for the material, or its name with ".bmp", lets the user
// change it, and records the new file once the picture has been written.
void TTxEdit::SaveSelectedTexture() {
  TMaterialPageView& Page = MaterialPage();
  TGLLibMaterial* M = SelectedMaterial();
  if (!M || M->Name.empty() || !M->Texture.Enabled() || !M->Texture.HasImage()) {
    Beep();
    return;
  }
  const QImage Picture = M->Texture.Image;
  std::string FileName = FMatFileNames ? FMatFileNames->GetFileName(M->Name) : std::string();
  if (FileName.empty()) FileName = M->Name + ".bmp";
  std::string Filter = Page.SavePictureFilterExtension();
  // Brings the proposal in line with the page's filter before the dialog opens: "wood.tga" with
  // filter ".jpg" is offered as "wood.jpg".
  if (!Filter.empty() && !SameTextAscii(Filter, ExtensionOf(FileName)))
    FileName = ChangeExtension(FileName, Filter);
  if (!Page.AskSavePicture(FileName, Filter)) return;
  const std::string Ext = ExtensionOf(FileName);
  // Checked again because the name may have changed in the dialog. "wood.jpeg" under filter ".jpg"
  // also raises the question, and answering no keeps the name as it is.
  if (!Filter.empty() && !SameTextAscii(Filter, Ext)) {
    const std::string Name = WithoutFolder(FileName);
    if (Host().ConfirmYesNo("Extension of the file is '" + Ext + "' but selected extension is '" +
                            Filter + "'. Change file name from '" + Name + "' to '" +
                            ChangeExtension(Name, Filter) + "'?"))
      FileName = ChangeExtension(FileName, Filter);
  }
  std::string Error;
  // A failed write returns here, so the material keeps its earlier file record. Quality falls back
  // to 80 when no setting is attached.
  if (!SaveTextureBitmap(Picture, FileName, FJpegQuality ? *FJpegQuality : 80, Error)) {
    Page.ShowMessage(Error);
    return;
  }
  if (FMatFileNames)
    FMatFileNames->SetFilePath(M->Name, WithoutFolder(FileName), FullTexturePath(FileName));
  // The model's next save names this file for the picture instead of writing one of its own.
  M->Texture.SetPictureFile(FullTexturePath(FileName));
}

// Writes the picture of each material that has one, switched-off textures included, into one
// folder and one format. A refused replacement or a failed write skips that material and the loop
// goes on.
void TTxEdit::SaveAllTextures() {
  TMaterialPageView& Page = MaterialPage();
  std::string Folder = FSaveAllFolder;
  if (Folder.empty()) Folder = FProgramFolder;
  if (!Page.ChooseFolder(Folder)) return;
  // Choice is the line index in the list below, 0 for .bmp and 1 for .jpg; other values end the
  // call before the folder and choice are remembered.
  int32_t Choice = FSaveAllExtension;
  if (!Host().InputQueryComboIndex("Select extension", "Select files extension",
                                   "BitMap files (*.bmp)\r\nJPEG files (*.jpg)\r\n", Choice) ||
      Choice < 0 || Choice > 1)
    return;
  // The folder is remembered as chosen. The local copy then loses its trailing slashes, because a
  // "/" is added when each path is built; a lone "/" is kept.
  FSaveAllFolder = Folder;
  FSaveAllExtension = Choice;
  while (Folder.size() > 1 && (Folder.back() == '/' || Folder.back() == '\\')) Folder.pop_back();
  const std::string Ext = Choice == 0 ? ".bmp" : ".jpg";
  for (const auto& M : MatLib().Materials()) {
    if (!M->Texture.HasImage()) continue;
    // Names become file names that stay inside the folder.
    const std::string Name = SafeTextureFileName(M->Name) + Ext;
    const std::string Path = Folder + "/" + Name;
    // Two material names that yield the same file name also end up here: the second finds the file
    // just written for the first and asks before replacing it.
    if (FileExists(Path) && !Host().ConfirmYesNo("File '" + Path + "' already exists. Replace it?"))
      continue;
    std::string Error;
    if (SaveTextureBitmap(M->Texture.Image, Path, FJpegQuality ? *FJpegQuality : 80, Error)) {
      if (FMatFileNames) FMatFileNames->SetFilePath(M->Name, Name, FullTexturePath(Path));
      M->Texture.SetPictureFile(FullTexturePath(Path));
    } else {
      Page.ShowMessage(Error);
    }
  }
}

// With Shift it loads a whole library, otherwise one picture into the selected material.
// Cancelling or a picture that cannot be read returns false before the material is touched.
bool TTxEdit::LoadTextureForMaterial() {
  TMaterialPageView& Page = MaterialPage();
  if (Host().ShiftDown()) {
    std::string FileName;
    if (!Page.AskOpenLibrary(FileName)) return false;
    std::string Error;
    if (!Page.LoadMaterialLibrary(FileName, Error)) {
      Page.ShowMessage(Error);
      return false;
    }
    // The old index counted into the list as it was before the load, so the selection is cleared.
    Page.SetMaterialItemIndex(-1);
    Mark(TChange::Materials);
  } else {
    if (!IsMaterialSelected() || MatLib().Empty()) return false;
    // The Empty test above keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    const int32_t Index = std::clamp(Page.MaterialItemIndex(), 0, MatLib().Count() - 1);
    TGLLibMaterial& Target = MatLib().Items(Index);
    std::string FileName;
    if (!Page.AskOpenPicture(FileName)) return false;
    QImage Picture;
    uint64_t Hash = 0;
    // Taken before the file is read, so a file changed in the meantime does not get a newer id
    // paired with older pixels.
    const std::vector<int64_t> Id = TGLTexture::PictureFileIdOf(FullTexturePath(FileName));
    try {
      // Decoded into a local first, so an exception leaves the material with its present picture.
      Picture = LoadTexturePicture(FileName, &Hash);
    } catch (const ETextureFileError& E) {
      Page.ShowMessage(E.what());
      return false;
    }
    // The picture it replaces can be had back.
    TextureUndoPointFor(Target.Name);
    Target.Texture.Disabled = false;
    Target.Texture.TextureMode = tmModulate;
    Target.Texture.Image = std::move(Picture);
    Target.Texture.SetPictureFileRead(FullTexturePath(FileName), Hash, Id);
    if (FMatFileNames)
      FMatFileNames->SetFilePath(Target.Name, WithoutFolder(FileName), FullTexturePath(FileName));
    if (IsMaterialSelected()) DrawMaterSelectedTexture(Target.Name);
    Page.SetMaterialItemIndex(Index);
    Mark(TChange::Materials);
  }
  // Both ways of loading end in the same refresh: the material list, the models that show the
  // materials, the texture view, then the selected material.
  UpdateMaterials();
  Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
  Host().ShowFaceGroupMaterialInTextureView();
  SelectMaterialFromList();
  return true;
}

// False means no named material is selected. With one selected the result is true even if its
// texture is off or has no picture, and the clipboard is then left alone.
bool TTxEdit::CopyTextureToClipboard() {
  if (!IsMaterialSelected() ||
      MaterialPage()
          .MaterialItems()[static_cast<size_t>(MaterialPage().MaterialItemIndex())]
          .empty()) {
    Beep();
    return false;
  }
  const TGLLibMaterial* M = SelectedMaterial();
  if (M && M->Texture.Enabled() && M->Texture.HasImage())
    MaterialPage().SetClipboardImage(M->Texture.Image);
  return true;
}

// Refuses an unnamed selection, an empty clipboard and an oversized bitmap before anything
// changes; the last two also explain themselves in the status line.
bool TTxEdit::PasteTextureFromClipboard() {
  TMaterialPageView& Page = MaterialPage();
  if (!IsMaterialSelected() ||
      Page.MaterialItems()[static_cast<size_t>(Page.MaterialItemIndex())].empty()) {
    Beep();
    return false;
  }
  const std::string Name = Page.MaterialItems()[static_cast<size_t>(Page.MaterialItemIndex())];
  QImage Picture;
  if (!Page.ClipboardImage(Picture) || Picture.isNull() || Picture.width() < 1 ||
      Picture.height() < 1) {
    Beep();
    Status(3, "Error ! No bitmap in clipboard.");
    return false;
  }
  // The product is formed in 64 bits, since 65536 by 65536 would already overflow a 32-bit int.
  if (int64_t{Picture.width()} * Picture.height() > MaxTexturePixels ||
      Picture.width() > MaxTextureSide || Picture.height() > MaxTextureSide) {
    Beep();
    Status(3, "Error ! The bitmap in clipboard is too large.");
    return false;
  }
  TGLLibMaterial* M = MatLib().LibMaterialByName(Name);
  // The picture goes into a material that already holds an image; for others this block is passed
  // over and just the refresh below runs. The undo point has to precede the writes.
  if (M && M->Texture.HasImage()) {
    TextureUndoPointFor(Name);
    M->Texture.Disabled = false;
    M->Texture.TextureMode = tmModulate;
    M->Texture.Image = Picture.convertToFormat(QImage::Format_ARGB32);
    Mark(TChange::Materials);
  }
  DrawMaterSelectedTexture(Name);
  UpdateMaterials();
  Mark(TChanges(TChange::RebuildCurrent) | TChange::RebuildPassive);
  Host().ShowFaceGroupMaterialInTextureView();
  SelectMaterialFromList();
  return true;
}
