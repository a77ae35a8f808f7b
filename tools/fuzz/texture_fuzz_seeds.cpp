// Writes the seed corpora of material_library_fuzz and texture_picture_fuzz: a material
// library of two materials (one with a picture and a bump shader), a small packed PCX, a packed
// SGI picture, a plain and a run-length coded Targa picture and a DXT1 and a plain DDS picture,
// each behind the harness's selector byte.
// Usage: texture_fuzz_seeds <library folder> <picture folder>

#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vxmfile/material_library_file.h"

namespace {

void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: texture_fuzz_seeds <library folder> <picture folder>\n", stderr);
    return 2;
  }
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(QString::fromLocal8Bit(argv[2]));
  TGLMaterialLibrary library;
  TGLLibMaterial* a = library.Add("stone");
  a->Texture.Disabled = false;
  a->Texture.Image = QImage(4, 4, QImage::Format_RGB32);
  a->Texture.Image.fill(qRgb(1, 2, 3));
  a->Shader = std::make_shared<TGLSLBumpShader>();
  library.Add("grass");
  Write(std::string(argv[1]) + "/seed0.mlb",
        WriteMaterialLibraryBytes(library, [](const std::string&) { return std::string(); }));

  // PCX (selector 0): 3 by 2, 8 bits, one plane, packed, 256-colour palette.
  std::vector<uint8_t> pcx(129, 0);
  pcx[1] = 0x0A, pcx[2] = 5, pcx[3] = 1, pcx[4] = 8, pcx[9] = 2, pcx[11] = 1, pcx[66] = 1,
  pcx[67] = 4;
  for (uint8_t v : {0xC3, 0x01, 0x00, 0x02, 0xC1, 0xC5, 0x02, 0x00, 0x0C}) pcx.push_back(v);
  for (int i = 0; i < 768; ++i) pcx.push_back(static_cast<uint8_t>(i));
  Write(std::string(argv[2]) + "/seed0.pic", pcx);
  // SGI (selector 1): 2 by 2 grey, packed.
  std::vector<uint8_t> sgi(513, 0);
  sgi[0] = 1, sgi[1] = 0x01, sgi[2] = 0xDA, sgi[3] = 1, sgi[4] = 1, sgi[6] = 3, sgi[8] = 2,
  sgi[10] = 2, sgi[12] = 1;
  for (uint8_t v :
       {0, 0, 2, 16, 0, 0, 2, 19, 0, 0, 0, 3, 0, 0, 0, 4, 0x02, 10, 0x00, 0x82, 20, 30, 0x00})
    sgi.push_back(v);
  Write(std::string(argv[2]) + "/seed1.pic", sgi);
  // Targa (selector 2): 2 by 2, 24 bits, bottom-up, plain and run-length coded.
  const std::vector<uint8_t> tgaHeader = {2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  std::vector<uint8_t> tga = tgaHeader;
  for (int i = 0; i < 12; ++i) tga.push_back(static_cast<uint8_t>(i * 20));
  Write(std::string(argv[2]) + "/seed2.pic", tga);
  std::vector<uint8_t> tgaRle = tgaHeader;
  tgaRle[3] = 10;
  for (uint8_t v : {0x81, 0, 0, 255, 0x01, 0, 255, 0, 255, 0, 0}) tgaRle.push_back(v);
  Write(std::string(argv[2]) + "/seed3.pic", tgaRle);
  // DDS (selector 3): a 4 by 4 DXT1 block and 1 by 1 plain 32-bit pixels.
  for (const bool plain : {false, true}) {
    std::vector<uint8_t> dds = {3, 'D', 'D', 'S', ' ', 124, 0, 0, 0, 7, 0x10, 0, 0};
    const uint8_t side = plain ? 1 : 4;
    for (uint8_t v : {side, uint8_t{0}, uint8_t{0}, uint8_t{0}}) dds.push_back(v);
    for (uint8_t v : {side, uint8_t{0}, uint8_t{0}, uint8_t{0}}) dds.push_back(v);
    dds.resize(1 + 76, 0);
    for (uint8_t v : {32, 0, 0, 0}) dds.push_back(v);
    for (uint8_t v :
         {static_cast<uint8_t>(plain ? 0x41 : 0x04), uint8_t{0}, uint8_t{0}, uint8_t{0}})
      dds.push_back(v);
    for (char c : std::string(plain ? "\0\0\0\0" : "DXT1", 4))
      dds.push_back(static_cast<uint8_t>(c));
    for (uint8_t v : {static_cast<uint8_t>(plain ? 32 : 0), uint8_t{0}, uint8_t{0}, uint8_t{0}})
      dds.push_back(v);
    for (uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u})
      for (int k = 0; k < 4; ++k) dds.push_back(static_cast<uint8_t>(plain ? mask >> (8 * k) : 0));
    dds.resize(1 + 128, 0);
    for (uint8_t v : {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x55, 0x55})
      dds.push_back(plain ? static_cast<uint8_t>(v ^ 0x5A) : v);
    Write(std::string(argv[2]) + (plain ? "/seed5.pic" : "/seed4.pic"), dds);
  }
  return 0;
}
