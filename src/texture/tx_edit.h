#pragma once

// The texture page's controller: texture-coordinate editing in the texture view (selection
// rectangle, mouse, drags, the coordinate commands and list), the materials list and the
// material editors, the texture image commands, painting and the texture files of the
// materials. One instance lives from the main window's first show to shut-down.
//
// The controller owns no model data: it works on the document (meshes, current mesh, face
// group and edited layer, the material library, the undo histories) and asks the user
// interface only through the editor host. Like the mesh editor, a command runs guard, undo
// point (before its first change), change in place, and records what it changed with Mark.

#include <cstdint>
#include <string>

#include "model/document.h"
#include "model/editor_host.h"
#include "texture/material_page_view.h"

class TMatFileNames;
class TUndoTx;

class TTxEdit {
 public:
  explicit TTxEdit(TDocument& Doc, TEditorHost& Host = NullEditorHost())
      : FDoc(Doc), FModel(Doc), FHost(&Host) {}

  TEditorHost& Host() const { return *FHost; }
  void SetHost(TEditorHost& Host) { FHost = &Host; }
  TDocument& Doc() const { return FDoc; }
  TModelState& Model() const { return FModel; }

 private:
  TDocument& FDoc;
  TModelState& FModel;
  TEditorHost* FHost;

 public:
  // ---- Shared helpers (tx_edit.cpp) ----
  // The guard of every command: the host's TestEnter, then the current mesh (and face group)
  // must exist in the model.
  bool Guard(bool NeedMesh, bool NeedFaceGroup);
  void AddUndoPoint(const std::string& Caption) { FDoc.Undo.AddUndoPoint(Caption); }
  void Mark(TChanges Changes) { FDoc.Mark(Changes); }
  void Beep() { FHost->Beep(); }
  void Status(int Panel, const std::string& Text) { FHost->StatusText(Panel, Text); }

  // ---- Texture view: material on the plane, display, rectangle, mouse, drags ----


  // ---- Texture-coordinate commands, list view and bump shaders ----


  // ---- Materials, material options, texture files and clipboard ----
  // (tx_materials.cpp, tx_texture_files.cpp). The wiring is set once by the main window.
  void SetMaterialPage(TMaterialPageView* Page) { FMaterialPage = Page; }
  void SetMatFileNames(TMatFileNames* Names) { FMatFileNames = Names; }
  void SetTextureUndo(TUndoTx* UndoTx) { FUndoTx = UndoTx; }
  void SetJpegQuality(const int32_t* Quality) { FJpegQuality = Quality; }
  void SetProgramFolder(const std::string& Folder) { FProgramFolder = Folder; }
  TMaterialPageView& MaterialPage() const;
  TGLMaterialLibrary& MatLib() const { return FDoc.GLMaterialLibrary; }
  // Lets the colour editors and the options frame write into the material; cleared while
  // they are loaded from it.
  bool MatEditorsActive() const { return FMatEditorsActive; }

  bool IsMaterialSelected() const;
  // The library material named by the list's selected item; null when none.
  TGLLibMaterial* SelectedMaterial() const;
  void UpdateMaterials();
  void SelectMaterialFromList();
  int32_t AddMaterial();
  int32_t AddNamedMaterial(const std::string& Name);
  bool CloneMaterial();
  bool RenameMaterial(int32_t Index);
  bool DeleteMaterial(int32_t Index);
  bool DeleteTextureFromMaterial(int32_t Index);
  bool DeleteUnusedMaterials();
  void DeleteMaterialCommand();
  void DrawMaterSelectedTexture(const std::string& Name);

  void SaveTextures();
  bool LoadTextureForMaterial();
  bool CopyTextureToClipboard();
  bool PasteTextureFromClipboard();

 private:
  // Face-group references to OldName (ASCII case ignored) become NewName; true when any did.
  bool RenameFaceGroupMaterials(const std::string& OldName, const std::string& NewName);
  void SaveAllTextures();
  void SaveSelectedTexture();
  // A texture-undo point for the material's picture before it is replaced.
  void TextureUndoPointFor(const std::string& MaterialName);

  TMaterialPageView* FMaterialPage = nullptr;
  TMatFileNames* FMatFileNames = nullptr;
  TUndoTx* FUndoTx = nullptr;
  const int32_t* FJpegQuality = nullptr;
  std::string FProgramFolder;
  bool FMatEditorsActive = true;
  std::string FSaveAllFolder;
  int32_t FSaveAllExtension = 0;

 public:

  // ---- Texture image commands and painting ----


};
