// Feeds arbitrary bytes to the MTL reader as a material file and sets a material from every
// block it names. Texture images are supplied by the library's hook, so no file is touched.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/material_library.h"
#include "formats/obj_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMTLFile mtl;
  mtl.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  mtl.PrepareLines();
  TGLMaterialLibrary library;
  library.OnTextureNeeded = [](TGLMaterialLibrary&, std::string&, QImage& image) {
    image = QImage(1, 1, QImage::Format_RGB32);
  };
  const std::vector<std::string> lines = mtl.Lines;
  for (const std::string& line : lines) {
    if (line.compare(0, 7, "NEWMTL ") != 0) continue;
    TGLLibMaterial* m = library.Add(line.substr(7));
    SetMaterialFromMtl(mtl, *m, library);
  }
  return 0;
}
