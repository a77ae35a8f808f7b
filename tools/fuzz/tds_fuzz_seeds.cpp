// Writes the seed corpus of tds_reader_fuzz: 3DS files built by the tests' file builder and
// a model exported by the 3DS writer.
// Usage: tds_fuzz_seeds <folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/formats/tds_test_files.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "formats/tds_export.h"
#include "formats/tds_import.h"

using namespace tdsfiles;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tds_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  int n = 0;
  const auto save = [&](const std::vector<uint8_t>& bytes) {
    TBinaryWriter w;
    w.WriteBytes(bytes);
    w.SaveToFile(folder + "/seed" + std::to_string(n++) + ".3ds");
  };

  TObjSpec box = Cube("Box", {1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 0, 3});
  box.TexVertices.assign(8, {0.5f, 0.25f});
  box.Groups = {{"Red", {0, 1, 2, 3, 4, 5}}, {"Glass", {6, 7, 8, 9, 10, 11}}};
  const std::vector<TMatSpec> materials = {
      {.Name = "Red",
       .Diffuse = {1, 0, 0},
       .Shininess = 0.5f,
       .ShinStrength = 0.2f,
       .Texture = "red.bmp"},
      {.Name = "Glass", .Transparency = 0.5f, .Falloff = true, .OpacityMap = "mask.bmp"},
  };
  save(Make3ds(materials, {box, Cube("Plain")}));
  save(Make3ds({}, {Cube("Flat")}));

  // The writer's own layout, read back and written again.
  TGLMaterialLibrary lib;
  TGLFreeForm holder;
  holder.MaterialLibrary = &lib;
  {
    const std::vector<uint8_t> bytes = Make3ds(materials, {box});
    TBinaryReader r(bytes);
    TGL3DSVectorFile file(&holder);
    file.LoadFromStream(r);
  }
  TBinaryWriter w;
  if (!Save3dsToStream(w, &holder, "Red=red.bmp\r\n", true)) {
    std::fputs("tds_fuzz_seeds: nothing exported\n", stderr);
    return 1;
  }
  save(w.Data());
  return 0;
}
