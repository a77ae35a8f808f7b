#pragma once

// The text primitive's glyphs: a line of text in a font, as flat triangles in the plane z = 0,
// centred on the origin, one em about one unit high. Qt gives the glyph outlines, GLU's
// tessellator fills them (odd winding, so a letter's holes stay open). No GL context is
// needed: this runs headless wherever a QGuiApplication can load fonts.

#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <utility>

#include "primitives/primitive_create.h"
#include "primitives/space_text.h"

class TVexmoElements;

// The triangles of Text in Font's family and style (its size does not matter), scaled by
// Scale about the origin. Every triangle faces +Z (triangles without area are left out). Empty
// for an empty text or one without outlines (blanks), and when the tessellator reports an
// error.
TTextTriangles TextOutlineTriangles(const QString& Text, const QFont& Font, float Scale);

// The text primitive into the generator's target face group: the glyphs recorded at scale
// 1 / Smooth (Smooth held in 1..1000), then BuildSpaceTextMesh. False when nothing was added.
bool BuildSpaceText(TVexmoElements& Elements, const std::string& Text, int32_t Smooth,
                    const QFont& Font);

// "Create" of the text primitive: BuildSpaceText of one line in one font.
class TSpaceTextBuilder : public TPrimScratchBuilder {
 public:
  TSpaceTextBuilder(std::string Text, int32_t Smooth, QFont Font)
      : FText(std::move(Text)), FSmooth(Smooth), FFont(std::move(Font)) {}
  bool Build(TVexmoElements& Elements) override {
    return BuildSpaceText(Elements, FText, FSmooth, FFont);
  }

 private:
  std::string FText;
  int32_t FSmooth;
  QFont FFont;
};
