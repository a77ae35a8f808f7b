// stb_image's decoders, compiled once for the whole program and only for the formats it reads
// through them: Targa (every kind, which Qt's reader is not) and Photoshop (which Qt has no
// reader for). Files come from memory only; the size limit matches the texture readers'.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 32768
#include <stb/stb_image.h>
