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
#include <memory>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/editor_host.h"
#include "texture/tx_coord_routines.h"
#include "texture/tx_edit_views.h"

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
  // (tx_coord_commands.cpp) Every command works on the edited layer TextureCur of the current
  // mesh and face group.
  // The texture-page widgets the commands read and set; null: none.
  std::unique_ptr<TTxEditViews> Views;
  // The last join distance and snap mode (0 all axes, 1 X, 2 Y) entered.
  double JoinDistance = 0.003;
  int32_t SnapMode = 0;

  // Selection by a rectangle of the texture view's plane (Aspect: the plane's width). Modes 0
  // add, 1 remove, 2 replace; 3 and 4 add and remove with the undo point of their own.
  bool SelectTxPointsInRect(const TTxPlaneRect& Rect, int32_t Mode, float Aspect);
  void SelectDeselectTxCoords(bool AllFlag);
  void InvertTxCoordSelection();
  int32_t CloneTextureCoordinate(int32_t Index, bool Refresh);
  // With Shift the layers change places.
  void CloneSelectedTxCoords();
  bool SwapTextureLayers();
  void DeleteTextureCoord(int32_t Index, bool Refresh, int32_t Layer);
  void DeleteSelectedTxCoords();
  void DeleteUnusedTxCoords();
  void CombineNearestTxCoords();
  void SnapTxCoords();
  void AddOneTxCoordIfNeedIt();
  void AddOneTxCoordIfNeedItShort();
  int32_t FindTexturePoints(int32_t Layer, float U, float V, float Tolerance);
  int32_t FindOrAddTexturePoints(bool Refresh, int32_t Layer, float U, float V, float Tolerance);
  // The edited layer becomes Layer (0 or 1).
  void SwitchTextureLayer(int32_t Layer);

  // The coordinate list: its rows, current row and the single-coordinate edits from the model.
  void SyncTxCoordListSelection();
  void SyncTxCoordListFocus();

  // The material whose texture the texture undo list restores: in material view the list's
  // material (empty without one), else the current face group's material of the edited layer,
  // else empty.
  std::string GetUndoMaterialName();

  // Bump shaders made for materials; an empty slot holds none.
  TGLSLBumpShaderArr FBumpShaders;
  int32_t FreeBumpShaderSlot();
  // With more than Limit slots, frees the shaders no material of the library uses and drops
  // the empty slots at the end; true when any was freed.
  bool ReleaseUnusedBumpShaders(int32_t Limit);
  // The slot of the material's bump shader, made when the material has none in a slot.
  int32_t BumpGetOrCreateBumpShader(TGLLibMaterial& Material);
  bool CopyBumpShader(TGLLibMaterial* Target, const TGLLibMaterial* Source);

 private:
  TTxEditViews& TxViews();
  TMeshA& CurTxMesh() { return FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)]; }
  // The edited layer of the current mesh; false (and a beep) when the mesh is a proxy or the
  // layer is neither 0 nor 1.
  bool TxLayerOk();
  TTexturPoints& TxLayer() { return CurTxMesh().Textr1[static_cast<size_t>(FModel.TextureCur)]; }
  void UpdateTextureCoord();
  void TrianglesChanged();

 public:


  // ---- Materials, material options, texture files and clipboard ----


  // ---- Texture image commands and painting ----


};
