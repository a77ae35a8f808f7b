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

#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/editor_host.h"
#include "texture/material_page_view.h"
#include "texture/tx_coord_routines.h"
#include "texture/tx_edit_views.h"
#include "texture/tx_image_host.h"
#include "texture/tx_view.h"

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
  // (tx_view.cpp, tx_rect.cpp, tx_drag.cpp, tx_select.cpp)
  // The view's widgets and scene objects (not owned); none: the view calls do nothing.
  TTxViewPort* ViewPort = nullptr;
  TTxViewState TxView;
  TTxViewPort& Port() const;

  // Shows a library material (none for an empty or unknown name) on the material image and the
  // plane, with the plane's aspect and the pixel grid.
  void SetMaterialToImageAndPlane(const std::string& Name);
  // The material of the current context: in material view the list's material, else the current
  // face group's material of the edited layer (a mesh, not a proxy), else none. Reframe redraws
  // the rectangle (Rect: with its pixel report).
  void SetMaterialToImageAndPlaneFromCurFG(bool Reframe, bool Rect);
  // Only the material image, for the material of the current context (grey without one), and
  // silently: it follows the model while the texture view is hidden.
  void ShowCurrentMaterialImage();
  TAffineVector TxPointToPlanePos(float U, float V) const;
  // The plane rectangle between two pixels (rows from the top), in the viewer height taken at
  // the press.
  TPlaneRect CalcTxRamka(TPoint P1, TPoint P2) const;
  void TxSetRamkaOnSelection(TPoint P1, TPoint P2, bool Redraw);
  // Lines, edits and, with Report, "LT:%d %d WH:%d %d" of the current face group's picture.
  void TxDrawRect(const TTxRect& Rect, bool Report);
  // The edits changed (throttled to one change per 50 ms).
  void RamkaEditsChanged();
  void TestCursorOnRect(int32_t X, int32_t Y, bool Keep);
  void DragTxRamka(int32_t X, int32_t Y);
  // A plain left or middle press: the hit codes under the pointer; on an edge it starts the
  // edge's drag (middle: the whole rectangle). True when a drag starts.
  bool TxViewEdgePress(int32_t X, int32_t Y, bool Middle);
  // A Shift press starts a gesture that sets the rectangle (middle) or selects (right: removes).
  void TxViewShiftPress(int32_t X, int32_t Y, bool Middle, bool Right);
  // A release ends the rectangle's drag and the Ctrl drags' first steps.
  void TxViewRelease();
  void TxViewMouseUp();
  bool GetTXPointFromScreenCoord(TPoint TexSize, TPoint& Pixel, float X, float Y,
                                 float Aspect) const;
  // "Reposit rect ...": Ctrl sets the centre, Shift the half size, else the "Type of rect" fit.
  void PlaceTxRamka();

  // Ctrl drags and the step panels. First is the drag's first-step flag: clear, the operation
  // adds its undo point and splits shared coordinates first. True when anything changed.
  bool MoveTxCoords(TPoint Delta, int32_t Mesh, float Factor, int32_t FaceGroup, int32_t Layer,
                    bool& First, int32_t Mode);
  bool RotateTxCoords(TPoint Previous, TPoint Current, bool& First, int32_t Layer,
                      int32_t FaceGroup, int32_t Mesh, float Factor);
  bool ScaleTxCoords(TPoint Previous, TPoint Current, bool& First, int32_t Layer, int32_t FaceGroup,
                     int32_t Mesh, float F);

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

  // Re-projection and lightmap packing of the selected triangles (tx_projection_commands.cpp).
  // "Reposit selected TxCoords ...": the methods of the dialog, each one undo step, the result
  // fitted into the rectangle in the edited layer.
  void ReprojectTexCoords();
  // "Pack as lightmap" on the current face group: every triangle takes part in the packing
  // (texture 1024, padding 3), the selected ones get the coordinates; the argument is unused.
  void LMTextureTriangles(int32_t Unused = 0);
  // The dialog's choices, kept for the run: the method, "Axis1" and "V-axis".
  int32_t ReprojectMethod = 0;
  int32_t ReprojectAxis1 = 0;
  int32_t ReprojectAxisV = 2;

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
  // The page's editors show the selected material's settings again (after an undo or a redo
  // changed them), without their change events; with no material chosen they show none and
  // take no input.
  void ShowSelectedMaterialSettings();
  int32_t AddMaterial();
  int32_t AddNamedMaterial(const std::string& Name);
  bool CloneMaterial();
  bool RenameMaterial(int32_t Index);
  bool DeleteMaterial(int32_t Index);
  bool DeleteTextureFromMaterial(int32_t Index);
  bool DeleteUnusedMaterials();
  void DeleteMaterialCommand();
  void DrawMaterSelectedTexture(const std::string& Name);
  // The preview shows the selected material's texture as it is now (after an import, a texture
  // undo or a paint stroke), or nothing when no material is selected; the status bar stays.
  void RefreshTexturePreview();

  void SaveTextures();
  bool LoadTextureForMaterial();
  bool CopyTextureToClipboard();
  bool PasteTextureFromClipboard();

 private:
  // Face-group references to OldName (ASCII case ignored) become NewName; true when any did.
  bool RenameFaceGroupMaterials(const std::string& OldName, const std::string& NewName);
  void ShowTexturePreviewOf(const TGLLibMaterial& Material);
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
  // The window's side of the image commands (tx_image_host.h); none until set.
  void SetImageHost(TTxImageHost& Host) { FImageHost = &Host; }
  TTxImageHost& ImageHost() const { return *FImageHost; }

  // The texture menu's items by their Tag 0..22 (see TextureMenuItems in ui/texture_menu.h):
  // 0 and 1 create a texture, 22 creates one and puts the logo on it, the others run image
  // command Tag - 2 on the selection rectangle, or with Shift held on the whole picture.
  void TextureMenuClick(int32_t Tag);
  // Gives the selected material a new placeholder texture (AskSize: of a size asked for).
  bool CreateTexture(bool Random, bool AskSize);
  // Image command 0..20 on the selected material's texture, on the rectangle when OnRect is
  // set. True when the texture changed; it then took one texture undo step first. The
  // picture's alpha channel is kept.
  bool TextureImageCommand(int32_t Command, bool OnRect);
  // The font of the "Text" command; its colour is always the primary colour.
  void ChooseTextFont();

  // The drawing colours (Windows colours: red in the low byte).
  TColorRef PrimaryColor = 0x000000;
  TColorRef SecondaryColor = 0xFFFFFF;

  // The image commands' dialog values, remembered for the run; a size of -1 is not yet set.
  struct TImageCommandValues {
    float BlurLevel = 1.1f;
    int32_t NoiseLevel = 64;
    bool NoiseMono = true;
    float SharpenLevel = 3;
    float GammaLevel = 2;
    int32_t BrushStyle = 0;
    std::string Text;
    int32_t EllipseBorder = 1;
    int32_t CornerWidth = 24, CornerHeight = 48, CornerBorder = 1;
    int32_t CellWidth = 16, CellHeight = 16;
    int32_t MixIndex = 0;
    int32_t InvertType = 0;
    int32_t NewWidth = -1, NewHeight = -1;
    int32_t CanvasWidth = -1, CanvasHeight = -1;
    int32_t CanvasHAlign = 0, CanvasVAlign = 0;
    int32_t CreateWidth = 64, CreateHeight = 128;
  };
  TImageCommandValues ImageValues;

  // The painting bar's values; the window writes them before every press and move.
  struct TPaintSettings {
    bool Brush = false;    // "Brush", else "Pen"
    int32_t Size = 20;     // pen width and brush diameter, 1..100
    int32_t Transp = 100;  // brush opacity in percent, 1..100
    int32_t Step = 2;      // pixels between brush stamps, 1..100
    double Power = 1;      // brush fall-off exponent, 0.01..10
  };
  TPaintSettings PaintSettings;
  // A press in the texture view in insert mode (Shift: modifier keys and buttons held): the left
  // button without Shift starts a stroke with one texture undo point, the right button picks
  // the primary colour from the texture.
  void DrawOnTextureMouseDown(TShiftState Shift, int32_t X, int32_t Y);
  // A move with the left button held continues the stroke.
  void DrawOnTextureMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  // The colour button: Ctrl swaps the colours, else the picker opens on the primary colour
  // (Shift: the secondary one).
  void PickDrawColors(TShiftState Shift);

 private:
  // The painted material when it exists with its texture switched on; else null.
  TGLLibMaterial* PaintMaterial(const std::string& Name);
  // Draws from the last painted pixel to P with the bar's tool and shows the change.
  void PaintSegment(TGLLibMaterial& Material, TPoint P, bool First);

  QImage FBrushBitmap;
  float FStrokeCarry = 0;
  std::string FPaintMaterialName;
  bool FPainted = false;
  // A press started a stroke on FPaintMaterialName's picture (painted in place).
  bool FStrokeOpen = false;
  TPoint FLastPaintPoint{0, 0};

  // The material the image commands work on: the image host's selection, when it names a
  // library material.
  TGLLibMaterial* ImageCommandMaterial(bool BeepWhenNone);
  // Stores the material's picture in the texture undo list, then gives the texture Picture.
  void ReplaceTexturePicture(TGLLibMaterial& Material, QImage Picture);
  // Command 17's re-mapping of the material's texture coordinates to the pixel rectangle.
  bool RepositTexCoordsToRect(const std::string& Material, int32_t W, int32_t H, const TRect& R);
  bool ResizePictureCommand(TGLLibMaterial& Material, const QImage& T);
  bool ResizeCanvasCommand(TGLLibMaterial& Material, const QImage& T);
  // The work of commands on the work picture B; false when a dialog was cancelled or refused.
  bool ImageCommandOnBitmap(int32_t Command, QImage& B);
  QFont& TextFont();

  TTxImageHost* FImageHost = &NullTxImageHost();
  // Made at the first use: a font needs the application object.
  std::optional<QFont> FTextFont;
};
