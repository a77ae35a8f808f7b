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
#include <optional>
#include <string>

#include "model/document.h"
#include "model/editor_host.h"
#include "texture/tx_image_host.h"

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

 private:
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
