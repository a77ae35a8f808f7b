#pragma once

// What the texture image commands ask of the main window beyond the editor host: the material
// whose texture they change, the selection rectangle in pixels, the texture undo list, the
// recorded texture file names, the dialogs with several integer fields and the font dialog.
// Every method has a "not available" default, so the commands run headless without a window.

#include <QFont>
#include <cstdint>
#include <string>

#include "common/bitmap_helpers.h"
#include "common/core_routines.h"

class TUndoTx;

class TTxImageHost {
 public:
  virtual ~TTxImageHost() = default;

  // The library index of the material the commands work on (the materials list's selection);
  // -1 for none.
  virtual int32_t TextureMaterialIndex() const { return -1; }
  // The selection rectangle of the texture view as pixels of a W x H picture (right and bottom
  // exclusive). Without a rectangle: the whole picture.
  virtual TRect TextureRectPixels(int32_t W, int32_t H) const { return {0, 0, W, H}; }
  // The texture undo list; null when there is none.
  virtual TUndoTx* TextureUndoList() const { return nullptr; }
  // The texture file recorded for a material; empty for none.
  virtual std::string RecordedTextureFileName(const std::string& /*Material*/) const { return {}; }
  // After a command changed a material's texture picture (and, with CoordsChanged, texture
  // coordinates of the model): the texture page shows it anew.
  virtual void TextureImageChanged(bool /*CoordsChanged*/) {}

  // ---- Dialogs; true on OK. Items given as one text are lines ended by CR LF. ----
  virtual bool AskTwoIntegers(const std::string& /*Caption*/, const std::string& /*Label1*/,
                              const std::string& /*Label2*/, int32_t& /*Value1*/,
                              int32_t& /*Value2*/, int32_t /*Min1*/, int32_t /*Max1*/,
                              int32_t /*Min2*/, int32_t /*Max2*/) {
    return false;
  }
  // Each value has the bounds Min..Max.
  virtual bool AskThreeIntegers(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                int32_t& /*Value1*/, int32_t& /*Value2*/, int32_t& /*Value3*/,
                                int32_t /*Min*/, int32_t /*Max*/) {
    return false;
  }
  virtual bool AskIntegerAndCheck(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                  const std::string& /*CheckCaption*/, int32_t& /*Value*/,
                                  bool& /*Checked*/, int32_t /*Min*/, int32_t /*Max*/) {
    return false;
  }
  // A text entry shown in the font.
  virtual bool AskFontText(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                           const QFont& /*Font*/, std::string& /*Text*/) {
    return false;
  }
  // Two lists (labels List1, List2) over two integer fields (labels Field1, Field2).
  virtual bool AskTwoCombosTwoIntegers(const std::string& /*Caption*/, const std::string& /*List1*/,
                                       const std::string& /*List2*/, const std::string& /*Field1*/,
                                       const std::string& /*Field2*/, const std::string& /*Items1*/,
                                       const std::string& /*Items2*/, int32_t& /*Index1*/,
                                       int32_t& /*Index2*/, int32_t& /*Value1*/,
                                       int32_t& /*Value2*/, int32_t /*Min*/, int32_t /*Max*/) {
    return false;
  }
  // The font dialog, starting from Font shown in Color; on OK Font takes the choice.
  virtual bool ChooseFont(QFont& /*Font*/, TColorRef /*Color*/) { return false; }

  // ---- Painting ----
  // The colour picker on Color; on OK Color takes the choice.
  virtual bool PickDrawColor(TColorRef& /*Color*/) { return false; }
  // The drawing colours changed: the colour button's glyph is drawn anew (Part 1 the primary
  // half, 2 the secondary half, 0 both).
  virtual void DrawColorsChanged(int32_t /*Part*/) {}
};

// The image host of a controller without a window.
inline TTxImageHost& NullTxImageHost() {
  static TTxImageHost Host;
  return Host;
}
