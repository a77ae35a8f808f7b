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


  // ---- Texture image commands and painting ----


};
