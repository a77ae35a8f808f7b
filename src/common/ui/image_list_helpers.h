#pragma once

// Tool-button glyphs and image lists: a glyph of a plain colour, a glyph taken from an image
// list, an image list cut from a strip picture of 24 x 24 cells, a JPEG from the resources.

#include <QString>
#include <cstdint>

#include "common/bitmap_helpers.h"

class QAbstractButton;
class QLabel;

// The glyph's lower-left colour is transparent, as for every glyph.
void SetButtonColorGlyph(QAbstractButton* Button, TColorRef Color, int32_t Width, int32_t Height);
// False when Index is not an image of the list.
bool LoadButtonGlyph(QAbstractButton* Button, int32_t Index, const TImageList& ImageList);
// Fills the list from a strip picture (with Clear, emptied first). A missing file gives false; a
// size that is not a multiple of 24, or fewer cells than MinCount (when MinCount >= 0), beeps,
// shows a message and leaves the list as it was. A file that is no picture throws.
bool LoadImageStrip(TImageList& ImageList, const QString& FileName, bool Clear, int32_t MinCount);
// Decodes the resource ":/ResName" as a JPEG into the label's picture; false without a label.
// A missing or undecodable resource throws.
bool LoadJpegResource(QLabel* Image, const QString& ResName);
