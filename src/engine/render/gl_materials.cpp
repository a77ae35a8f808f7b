#include "engine/render/gl_materials.h"

#include <map>
#include <vector>

#include "engine/render/gl_headers.h"
#include "engine/texture_image.h"

namespace {

struct TTextureEntry {
  GLuint Name = 0;
  qint64 ImageKey = 0;
  TGLTextureImageAlpha Alpha = tiaDefault;
  TGLTextureWrap Wrap = twBoth;
  TGLMinFilter MinFilter = miLinear;
  TGLMagFilter MagFilter = maLinear;
  float Brightness = 1;
  float Gamma = 1;
  // The size uploaded (smaller than the picture when it was scaled down to fit).
  int Width = 0;
  int Height = 0;
  uint64_t LastUsed = 0;
};

struct TTextureCache {
  // By share group, then by the texture object.
  std::map<uint64_t, std::map<const TGLTexture*, TTextureEntry>> Groups;
  uint64_t Frame = 0;
  bool HandlerAdded = false;
};

TTextureCache& Cache() {
  static TTextureCache* C = new TTextureCache;
  if (!C->HandlerAdded) {
    C->HandlerAdded = true;
    GLResources::AddGroupGoneHandler([](uint64_t Group) { Cache().Groups.erase(Group); });
  }
  return *C;
}

// Textures left unused this many renders are freed (their objects may have gone).
constexpr uint64_t TextureIdleFrames = 3000;

GLint MinFilterOf(TGLMinFilter F) {
  switch (F) {
    case miNearest:
      return GL_NEAREST;
    case miLinear:
      return GL_LINEAR;
    case miNearestMipmapNearest:
      return GL_NEAREST_MIPMAP_NEAREST;
    case miLinearMipmapNearest:
      return GL_LINEAR_MIPMAP_NEAREST;
    case miNearestMipmapLinear:
      return GL_NEAREST_MIPMAP_LINEAR;
    case miLinearMipmapLinear:
    default:
      return GL_LINEAR_MIPMAP_LINEAR;
  }
}

bool UsesMipmaps(TGLMinFilter F) {
  return F != miNearest && F != miLinear;
}

TTextureUploads TextureUploadTally;

void Upload(TTextureEntry& E, const TGLTexture& T) {
  ++TextureUploadTally.Whole;
  GLint MaxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &MaxSize);
  const QImage Image = PrepareTextureImage(T, MaxSize);
  glBindTexture(GL_TEXTURE_2D, E.Name);
  const bool RepeatS =
      T.TextureWrap == twBoth || T.TextureWrap == twHorizontal || T.TextureWrap == twSeparate;
  const bool RepeatT =
      T.TextureWrap == twBoth || T.TextureWrap == twVertical || T.TextureWrap == twSeparate;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, RepeatS ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, RepeatT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilterOf(T.MinFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  T.MagFilter == maNearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, UsesMipmaps(T.MinFilter) ? GL_TRUE : GL_FALSE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Image.width(), Image.height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, Image.constBits());
  E.Width = Image.width();
  E.Height = Image.height();
  E.ImageKey = T.Image.cacheKey();
  E.Alpha = T.ImageAlpha;
  E.Wrap = T.TextureWrap;
  E.MinFilter = T.MinFilter;
  E.MagFilter = T.MagFilter;
  E.Brightness = T.ImageBrightness;
  E.Gamma = T.ImageGamma;
}

bool Stale(const TTextureEntry& E, const TGLTexture& T) {
  return E.ImageKey != T.Image.cacheKey() || E.Alpha != T.ImageAlpha || E.Wrap != T.TextureWrap ||
         E.MinFilter != T.MinFilter || E.MagFilter != T.MagFilter ||
         E.Brightness != T.ImageBrightness || E.Gamma != T.ImageGamma;
}

// Only pixels recorded as changed in place since the upload (painting) are sent again. Level 0
// takes them; the smaller mipmap levels follow through GL_GENERATE_MIPMAP, which the upload set.
// The corner-colour alpha modes depend on a corner pixel, so they upload whole.
bool UploadDirtyPart(TTextureEntry& E, const TGLTexture& T) {
  if (E.Width != T.Image.width() || E.Height != T.Image.height() ||
      T.ImageAlpha == tiaTopLeftPointColorTransparent ||
      T.ImageAlpha == tiaBottomRightPointColorTransparent || E.Alpha != T.ImageAlpha ||
      E.Wrap != T.TextureWrap || E.MinFilter != T.MinFilter || E.MagFilter != T.MagFilter ||
      E.Brightness != T.ImageBrightness || E.Gamma != T.ImageGamma)
    return false;
  const QRect R = T.ChangedSince(E.ImageKey).intersected(T.Image.rect());
  if (R.isEmpty()) return false;
  const QImage Part = PrepareTextureImageRect(T, R);
  if (Part.isNull()) return false;
  glBindTexture(GL_TEXTURE_2D, E.Name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Texture rows are bottom-up.
  glTexSubImage2D(GL_TEXTURE_2D, 0, R.left(), E.Height - 1 - R.bottom(), R.width(), R.height(),
                  GL_RGBA, GL_UNSIGNED_BYTE, Part.constBits());
  E.ImageKey = T.Image.cacheKey();
  ++TextureUploadTally.Parts;
  TextureUploadTally.LastPart = R;
  return true;
}

void SetBlending(TBlendingMode Mode) {
  switch (Mode) {
    case bmTransparency:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0);
      break;
    case bmAdditive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0);
      break;
    case bmAlphaTest50:
      glDisable(GL_BLEND);
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GEQUAL, 0.5f);
      break;
    case bmAlphaTest100:
      glDisable(GL_BLEND);
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GEQUAL, 1.0f);
      break;
    case bmModulate:
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      glDisable(GL_ALPHA_TEST);
      break;
    case bmOpaque:
    case bmCustom:
    default:
      glDisable(GL_BLEND);
      glDisable(GL_ALPHA_TEST);
      break;
  }
}

void SetFace(GLenum Face, const TGLFaceProperties& P) {
  glMaterialfv(Face, GL_AMBIENT, P.Ambient.data());
  glMaterialfv(Face, GL_DIFFUSE, P.Diffuse.data());
  glMaterialfv(Face, GL_SPECULAR, P.Specular.data());
  glMaterialfv(Face, GL_EMISSION, P.Emission.data());
  glMaterialf(Face, GL_SHININESS, static_cast<float>(P.Shininess()));
}

bool HasTextureTransform(const TGLLibMaterial& M) {
  return M.TextureOffset != TAffineVector{0, 0, 0} || M.TextureScale != TAffineVector{1, 1, 1};
}

}  // namespace

int32_t TextureEnvMode(TGLTextureMode Mode) {
  switch (Mode) {
    case tmDecal:
      return GL_DECAL;
    case tmBlend:
      return GL_BLEND;
    case tmReplace:
      return GL_REPLACE;
    case tmAdd:
      return GL_ADD;
    case tmModulate:
    default:
      return GL_MODULATE;
  }
}

uint32_t BindTexture(const TGLTexture& Texture) {
  if (!Texture.HasImage()) return 0;
  const uint64_t Group = GLResources::CurrentGroup();
  if (Group == 0) return 0;
  TTextureCache& C = Cache();
  TTextureEntry& E = C.Groups[Group][&Texture];
  if (E.Name == 0) {
    glGenTextures(1, &E.Name);
    Upload(E, Texture);
  } else if (Stale(E, Texture)) {
    if (!UploadDirtyPart(E, Texture)) Upload(E, Texture);
  } else {
    glBindTexture(GL_TEXTURE_2D, E.Name);
  }
  E.LastUsed = C.Frame;
  return E.Name;
}

void AdvanceTextureCacheFrame() {
  TTextureCache& C = Cache();
  ++C.Frame;
  if (C.Frame % 256 != 0) return;
  const uint64_t Group = GLResources::CurrentGroup();
  auto G = C.Groups.find(Group);
  if (G == C.Groups.end()) return;
  std::vector<uint32_t> Names;
  for (auto It = G->second.begin(); It != G->second.end();) {
    if (C.Frame - It->second.LastUsed > TextureIdleFrames) {
      Names.push_back(It->second.Name);
      It = G->second.erase(It);
    } else {
      ++It;
    }
  }
  GLResources::DeleteTextures(Group, Names);
}

const TTextureUploads& TextureUploads() {
  return TextureUploadTally;
}

int32_t CachedTextureCount() {
  const uint64_t Group = GLResources::CurrentGroup();
  auto G = Cache().Groups.find(Group);
  return G == Cache().Groups.end() ? 0 : static_cast<int32_t>(G->second.size());
}

void ApplyMaterial(TGLRenderContextInfo& Rci, const TGLLibMaterial& M) {
  if (Rci.IgnoreMaterials) return;
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT |
               GL_POLYGON_BIT | GL_CURRENT_BIT);
  SetFace(GL_FRONT, M.FrontProperties);
  SetFace(GL_BACK, M.BackProperties);
  glColor4fv(M.FrontProperties.Diffuse.data());
  if ((M.MaterialOptions & moNoLighting) != 0) glDisable(GL_LIGHTING);
  SetBlending(M.BlendingMode);
  switch (M.FaceCulling) {
    case fcCull:
      glEnable(GL_CULL_FACE);
      break;
    case fcNoCull:
      glDisable(GL_CULL_FACE);
      break;
    case fcBufferDefault:
    default:
      if (Rci.BufferFaceCulling) {
        glEnable(GL_CULL_FACE);
      } else {
        glDisable(GL_CULL_FACE);
      }
      break;
  }
  glPolygonMode(GL_FRONT_AND_BACK, M.PolygonMode == pmLines
                                       ? GL_LINE
                                       : (M.PolygonMode == pmPoints ? GL_POINT : GL_FILL));
  if (M.Texture.Enabled() && BindTexture(M.Texture) != 0) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, TextureEnvMode(M.Texture.TextureMode));
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, M.Texture.EnvColor.data());
    if (HasTextureTransform(M)) {
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
      glTranslatef(M.TextureOffset[0], M.TextureOffset[1], M.TextureOffset[2]);
      glScalef(M.TextureScale[0], M.TextureScale[1], M.TextureScale[2]);
      glMatrixMode(GL_MODELVIEW);
    }
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

void UnApplyMaterial(TGLRenderContextInfo& Rci, const TGLLibMaterial& M) {
  if (Rci.IgnoreMaterials) return;
  if (M.Texture.Enabled() && M.Texture.HasImage() && HasTextureTransform(M)) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
  }
  glPopAttrib();
}
