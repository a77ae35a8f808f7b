/*
 * Lets scene objects appear in some viewers and not in others. Each DoRender passes the buffer
 * being drawn and a buffer stored in the object to VisRuleDraws or InVisRuleDraws, and calls its
 * base class only if the rule agrees. A refusal also skips the children, since the base call is
 * what would render them. Several classes change OpenGL state around that call as well, and they
 * test the rule first so that an early return leaves nothing to restore.
 */
#include "app/ui/viewport_objects.h"

#include "engine/render/gl_headers.h"

void TMyXYZGrid::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (VisRuleDraws(Rci.Buffer, Buffer)) TGLXYZGrid::DoRender(Rci, RenderSelf, RenderChildren);
}

void TMyDirectOpenGL::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (VisRuleDraws(Rci.Buffer, Buffer)) TGLDirectOpenGL::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLLinesVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (VisRuleDraws(Rci.Buffer, Buffer)) TGLLines::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLPointsVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (VisRuleDraws(Rci.Buffer, Buffer)) TGLPoints::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLActorInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (InVisRuleDraws(Rci.Buffer, Buffer)) TGLSceneActor::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLFreeFormInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (InVisRuleDraws(Rci.Buffer, Buffer))
    TGLSceneFreeForm::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLDummyCubeInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (InVisRuleDraws(Rci.Buffer, Buffer)) TGLDummyCube::DoRender(Rci, RenderSelf, RenderChildren);
}

// The viewport manager points Buffer at one axis viewer's buffer, which is how each label is tied
// to its own view.
void TGLHUDTextVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (VisRuleDraws(Rci.Buffer, Buffer)) TGLHUDText::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLHUDSpriteVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (VisRuleDraws(Rci.Buffer, Buffer)) TGLHUDSprite::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLConeInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (InVisRuleDraws(Rci.Buffer, Buffer)) TGLCone::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLSphereInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (InVisRuleDraws(Rci.Buffer, Buffer)) TGLSphere::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLCubeInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (InVisRuleDraws(Rci.Buffer, Buffer)) TGLCube::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLLinesInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (!InVisRuleDraws(Rci.Buffer, Buffer)) return;
  if (!NoDepth) {
    TGLLines::DoRender(Rci, RenderSelf, RenderChildren);
    return;
  }
  // The present depth test setting is read from OpenGL before it is switched off, so the last line
  // can put back what was there, on or off.
  const bool DepthWas = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  Rci.DepthRequest = false;
  Rci.GLStates.Reset();
  Rci.GLStates.SetDepthTest(false);
  TGLLines::DoRender(Rci, RenderSelf, RenderChildren);
  Rci.DepthRequest = true;
  Rci.GLStates.SetDepthTest(DepthWas);
}

void TGLIndexedLinesInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf,
                                    bool RenderChildren) {
  if (InVisRuleDraws(Rci.Buffer, Buffer))
    TGLIndexedLines::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLPlaneVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (!VisRuleDraws(Rci.Buffer, Buffer)) return;
  // Saves the enable flags, so switching lighting off for this plane does not carry over to
  // objects drawn after it.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  TGLPlane::DoRender(Rci, RenderSelf, RenderChildren);
  glPopAttrib();
}

void TGLTextureTilesVis::BuildList(TGLRenderContextInfo&) {
  if (Bands.empty()) return;
  // Each band holds two opposite corners as U0, V0, U1, V1. A vertex is its texture coordinate
  // less 0.5, so band 0, 0, 1, 1 covers -0.5 to 0.5, and band 1, 0, 2, 1 lies directly to its
  // right with U running from 1 to 2.
  const auto Quads = [this](bool Textured, float Z) {
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    for (const std::array<float, 4>& B : Bands) {
      const float Us[4] = {B[0], B[2], B[2], B[0]}, Vs[4] = {B[1], B[1], B[3], B[3]};
      for (int I = 0; I < 4; ++I) {
        if (Textured) glTexCoord2f(Us[I], Vs[I]);
        glVertex3f(Us[I] - 0.5f, Vs[I] - 0.5f, Z);
      }
    }
    glEnd();
  };
  Quads(true, 0);
  // A translucent black a hair in front of the repeats.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  // With this blending a Shade of 0.3 leaves 70 percent of the picture's brightness. The small Z
  // offset in the second pass keeps the two layers from fighting over the same depth. Enables,
  // blend function and colour all come back with glPopAttrib.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, Shade);
  Quads(false, 0.0005f);
  glPopAttrib();
}

void TGLTextureTilesVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (!VisRuleDraws(Rci.Buffer, Buffer)) return;
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  TGLSceneObject::DoRender(Rci, RenderSelf, RenderChildren);
  glPopAttrib();
}

void TGLPointsInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  if (!InVisRuleDraws(Rci.Buffer, Buffer)) return;
  if (!NoDepth) {
    TGLPoints::DoRender(Rci, RenderSelf, RenderChildren);
    return;
  }
  // The direct OpenGL calls here bypass Rci.GLStates, so Reset is called after the depth test is
  // disabled and again after the old flags return.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_DEPTH_TEST);
  Rci.GLStates.Reset();
  TGLPoints::DoRender(Rci, RenderSelf, RenderChildren);
  glPopAttrib();
  Rci.GLStates.Reset();
}

void TGLIcosahedronInVis::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf,
                                   bool RenderChildren) {
  // OnlyFirst selects both the rule and the buffer: the Vis rule with Buffer, or the InVis rule
  // with Buffer2.
  const bool Draws =
      OnlyFirst ? VisRuleDraws(Rci.Buffer, Buffer) : InVisRuleDraws(Rci.Buffer, Buffer2);
  if (Draws) TGLIcosahedron::DoRender(Rci, RenderSelf, RenderChildren);
}
