#pragma once

// A texture's picture as it is uploaded: 32-bit RGBA, rows bottom-up (texture coordinate
// (0, 0) at the picture's lower left corner), with the alpha channel the texture's image-alpha
// mode asks for, brightness and gamma applied.

#include <QImage>

#include "engine/material_library.h"

// Null when the texture has no picture. Pictures larger than MaxSize on a side are scaled
// down to fit (MaxSize <= 0: no limit).
QImage PrepareTextureImage(const TGLTexture& Texture, int MaxSize = 0);

// The part Rect of the picture (rows from the top) prepared the same way, for an upload into a
// texture of the picture's own size: its rows are bottom-up. Null when Rect misses the picture.
QImage PrepareTextureImageRect(const TGLTexture& Texture, const QRect& Rect);
