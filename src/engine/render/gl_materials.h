#pragma once

// Drawing with the material library's materials: colours, lighting switch, blending, face
// culling, polygon mode and the texture, whose picture is uploaded once per change of the
// picture or of its settings and kept per group of sharing contexts.

#include <QRect>
#include <cstdint>

#include "engine/material_library.h"
#include "engine/render/render_context.h"

// Sets the GL state for the material (saving what it changes); UnApplyMaterial restores it.
// Nothing happens while the pass ignores materials.
void ApplyMaterial(TGLRenderContextInfo& Rci, const TGLLibMaterial& Material);
void UnApplyMaterial(TGLRenderContextInfo& Rci, const TGLLibMaterial& Material);

// Binds the texture's picture on the active texture unit, uploading it when needed; 0 (and
// nothing bound) when the texture has no picture.
uint32_t BindTexture(const TGLTexture& Texture);
// The GL environment mode of a texture mode.
int32_t TextureEnvMode(TGLTextureMode Mode);

// Counts renders, so that textures not used for a long time are let go.
void AdvanceTextureCacheFrame();
// Number of textures held for the current context group (for tests).
int32_t CachedTextureCount();
// Texture uploads of the run (for tests): whole pictures, parts changed in place, and the
// rectangle of the picture (rows from the top) the last part covered.
struct TTextureUploads {
  int64_t Whole = 0;
  int64_t Parts = 0;
  QRect LastPart;
};
const TTextureUploads& TextureUploads();
