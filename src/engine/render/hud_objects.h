#pragma once

// Objects drawn over the picture in viewer pixels (origin top left, y down): sprites showing a
// material's texture and texts in a bitmap font. Their Position's X and Y are pixels: the
// sprite's centre, the text's anchor.

#include <QFont>
#include <QImage>
#include <string>

#include "engine/render/scene_graph.h"

// A font for HUD texts; texts are drawn white on transparent and tinted when drawn.
class TGLBitmapFont {
 public:
  TGLBitmapFont();
  virtual ~TGLBitmapFont() = default;
  QFont Font;
  // The text's picture, at least 1 x 1 pixels.
  QImage RenderText(const std::string& Text) const;
};

// The system font as a bitmap font.
class TGLWindowsBitmapFont : public TGLBitmapFont {};

class TGLHUDSprite : public TGLSceneObject {
 public:
  TGLHUDSprite();
  float Width = 16;
  float Height = 16;
  // Degrees, counter-clockwise on screen.
  float Rotation = 0;
  void BuildList(TGLRenderContextInfo& Rci) override;
};

enum TGLTextAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TGLTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

class TGLHUDText : public TGLBaseSceneObject {
 public:
  std::string Text;
  TGLBitmapFont* BitmapFont = nullptr;  // not owned; null draws nothing
  TVector ModulateColor{1, 1, 1, 1};
  TGLTextAlignment Alignment = taLeftJustify;
  TGLTextLayout Layout = tlTop;
  void BuildList(TGLRenderContextInfo& Rci) override;

 private:
  TGLTexture FTexture;
  std::string FRenderedText;
  QFont FRenderedFont;
  const TGLBitmapFont* FRenderedWith = nullptr;
};

// Sets an orthographic projection of the viewer's pixels (y down) with depth testing and
// lighting off; EndHUD restores the matrices and states.
void BeginHUD(const TGLRenderContextInfo& Rci);
void EndHUD();
