#pragma once

// Decoding of DXT1, DXT3 and DXT5 compressed pictures (4 x 4 pixel blocks of 8 and 16 bytes,
// rows of blocks from the top), as game model files and DDS pictures carry their textures.

#include <QImage>
#include <cstdint>
#include <span>

enum class TDxtKind { Dxt1, Dxt3, Dxt5 };

// Bytes of a width x height picture in blocks; -1 when a side is not positive.
int64_t DxtDataSize(TDxtKind kind, int32_t width, int32_t height);

// The picture as 32-bit pixels; a null image when a side is not positive or data holds fewer
// bytes than the picture needs. A DXT1 picture is opaque (RGB32) unless one of its blocks uses
// the transparent colour, then it carries alpha (ARGB32) like every DXT3 and DXT5 picture.
QImage DecodeDxt(TDxtKind kind, std::span<const uint8_t> data, int32_t width, int32_t height);
