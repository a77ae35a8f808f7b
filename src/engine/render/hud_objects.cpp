#include "engine/render/hud_objects.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "engine/render/gl_headers.h"
#include "engine/render/gl_materials.h"

TGLBitmapFont::TGLBitmapFont() {
  Font.setPixelSize(13);
}

QImage TGLBitmapFont::RenderText(const std::string& Text) const {
  const QString S = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  const QFontMetrics M(Font);
  const QStringList Lines = S.split(QLatin1Char('\n'));
  int W = 1;
  for (const QString& L : Lines) W = std::max(W, M.horizontalAdvance(L));
  const int H = std::max(1, M.height() * static_cast<int>(Lines.size()));
  QImage Image(W, H, QImage::Format_RGBA8888);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setFont(Font);
  P.setPen(Qt::white);
  for (int I = 0; I < Lines.size(); ++I) P.drawText(0, M.ascent() + I * M.height(), Lines[I]);
  P.end();
  return Image;
}

void BeginHUD(const TGLRenderContextInfo& Rci) {
  glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  // A tile of a larger picture shows its part of the screen-space objects too.
  glLoadMatrixf(&Rci.TileMatrix[0][0]);
  glOrtho(0, Rci.ViewportWidth > 0 ? Rci.ViewportWidth : 1,
          Rci.ViewportHeight > 0 ? Rci.ViewportHeight : 1, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void EndHUD() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

TGLHUDSprite::TGLHUDSprite() {
  Material.MaterialOptions = moNoLighting;
}

namespace {

void DrawQuad(float X, float Y, float W, float H, float Degrees) {
  glTranslatef(X, Y, 0);
  if (Degrees != 0) glRotatef(-Degrees, 0, 0, 1);
  const float Hw = W / 2, Hh = H / 2;
  // Texture rows are stored bottom-up, screen y runs down.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(-Hw, -Hh);
  glTexCoord2f(0, 0);
  glVertex2f(-Hw, Hh);
  glTexCoord2f(1, 0);
  glVertex2f(Hw, Hh);
  glTexCoord2f(1, 1);
  glVertex2f(Hw, -Hh);
  glEnd();
}

}  // namespace

void TGLHUDSprite::BuildList(TGLRenderContextInfo& Rci) {
  if (Rci.PickMode) return;
  BeginHUD(Rci);
  DrawQuad(Position[0], Position[1], Width * Scale[0], Height * Scale[1], Rotation);
  EndHUD();
}

void TGLHUDText::BuildList(TGLRenderContextInfo& Rci) {
  if (Rci.PickMode || BitmapFont == nullptr || Text.empty()) return;
  if (FRenderedWith != BitmapFont || FRenderedText != Text || FRenderedFont != BitmapFont->Font ||
      !FTexture.HasImage()) {
    FTexture.Image = BitmapFont->RenderText(Text);
    FTexture.SetEnabled(true);
    FTexture.TextureMode = tmModulate;
    FTexture.MinFilter = miNearest;
    FTexture.MagFilter = maNearest;
    FTexture.TextureWrap = twNone;
    FRenderedText = Text;
    FRenderedFont = BitmapFont->Font;
    FRenderedWith = BitmapFont;
  }
  const float W = static_cast<float>(FTexture.Image.width());
  const float H = static_cast<float>(FTexture.Image.height());
  float X = Position[0], Y = Position[1];
  if (Alignment == taCenter) X -= W / 2;
  if (Alignment == taRightJustify) X -= W;
  if (Layout == tlCenter) Y -= H / 2;
  if (Layout == tlBottom) Y -= H;
  BeginHUD(Rci);
  glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT);
  if (BindTexture(FTexture) != 0) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(ModulateColor.data());
    // Whole pixels keep the glyphs sharp.
    DrawQuad(std::round(X) + W / 2, std::round(Y) + H / 2, W, H, 0);
  }
  glPopAttrib();
  EndHUD();
}
