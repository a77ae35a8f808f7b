// Writes the seed corpora of lwo_reader_fuzz, b3d_reader_fuzz and vrml_reader_fuzz: LightWave
// objects and Blitz 3D models built by the tests' byte writers, and VRML 1.0 texts using every
// node the reader knows.
// Usage: formats2_fuzz_seeds <lwo folder> <b3d folder> <wrl folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/formats/formats2_test_files.h"
#include "engine/binary_stream.h"
#include "seed_files.h"

using namespace formats2files;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: formats2_fuzz_seeds <lwo folder> <b3d folder> <wrl folder>\n", stderr);
    return 2;
  }
  TSeedFiles seeds;

  const std::vector<std::array<float, 3>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Besides a quad and a triangle, the layer has a polygon of only two points, which encloses no
  // area.
  TLwoLayer layer{"Layer", square, {{{0, 1, 2, 3}, 1}, {{0, 1}, 0}, {{1, 2, 3}, 1}}};
  layer.UV = {{2, {0.5f, 0.25f}}};
  // An L-shaped outline whose inward corner is point 3, at (1, 1), so a plain fan from an
  // arbitrary corner need not stay inside it. The second polygon walks the same outline with point
  // 1 doubled, point 3 tripled and point 0 repeated at the end; without the repeats it is 0 to 5
  // again.
  TLwoLayer concave{"L",
                    {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                    {{{0, 1, 2, 3, 4, 5}}, {{0, 1, 1, 2, 3, 3, 3, 4, 5, 0}}}};
  TBytes sman;
  sman.F4(1);
  TBytes colour;
  colour.Vec(1, 0.5f, 0);
  // B carries only SIDE itself and names A as its source surface, while A's own source is empty.
  const std::vector<TLwoSurface> surfaces = {{"A", "", {{"SMAN", sman}, {"COLR", colour}}},
                                             {"B", "A", {{"SIDE", BE().U2(3)}}}};
  seeds.Save(argv[1], MakeLwo({"A", "B"}, surfaces, {layer, concave}), ".lwo");
  // A tag with no surface of that name, and a layer given no points or polygons.
  seeds.Save(argv[1], MakeLwo({"S"}, {}, {{"Empty"}}), ".lwo");

  // The leading 2 is the number of texture slots per brush, so the record must end in two texture
  // indices: 0 picks skin.png, the only texture, and -1 leaves the second slot empty.
  TBytes brushes = LE();
  brushes.I4(2).Str("Skin").F4(1).F4(1).F4(1).F4(0.5f).F4(0.2f).I4(0).I4(0).I4(0).I4(-1);
  TBytes textures = LE();
  textures.Str("skin.png").I4(2).I4(0).F4(0).F4(0).F4(1).F4(1).F4(0);
  // The rotation (0.7, 0, 0.7, 0) has a length of about 0.99, so the reader also meets a
  // quaternion that is not exactly of unit length.
  TBytes inner = B3dNodeFields("Inner", {1, 2, 3}, {1, 1, 1}, {0.7f, 0, 0.7f, 0});
  inner.Raw(
      B3dMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, {0, 1, 2}}}, {{0, 0}, {1, 0}, {0, 1}}).B);
  // Nodes are built from the inside out: the inner one must already hold its mesh when it is
  // wrapped as a chunk and appended to the outer one's fields.
  TBytes outer = B3dNodeFields("Lamp_ENT_1", {5, 0, 0}, {2, 2, 2});
  outer.Raw(B3dChunk("NODE", inner).B);
  seeds.Save(
      argv[2],
      B3dFile({B3dChunk("TEXS", textures), B3dChunk("BRUS", brushes), B3dChunk("NODE", outer)}),
      ".b3d");

  // The three index lists run in parallel, with -1 between faces of 6, 9 and 3 corners, so a
  // change to one list needs the same change in the others. The 9-corner face repeats points of
  // the L shape, and textureCoordIndex ends without a closing -1. "USE red" differs in case from
  // "DEF Red", and the Unknown node holds nested brackets and braces.
  const std::string wrl =
      "#VRML V1.0 ascii\n"
      "Separator {\n"
      "  ShapeHints { creaseAngle 1.2 }\n"
      "  DEF Red Material { diffuseColor 1 0 0 shininess 0.5 transparency 0.25 }\n"
      "  Transform { translation 1 2 3 rotation 0 0 1 1.57 scaleFactor 2 2 2 center 1 0 0 }\n"
      "  Coordinate3 { point [ 0 0 0, 2 0 0, 2 1 0, 1 1 0, 1 2 0, 0 2 0 ] }\n"
      "  Normal { vector [ 0 0 1 ] }\n"
      "  TextureCoordinate2 { point [ 0 0, 1 1 ] }\n"
      "  IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, 5, -1, 0, 1, 1, 2, 3, 3, 4, 5, 0, -1,\n"
      "    0, 1, 3, -1 ] normalIndex [ 0 0 0 0 0 0 -1 0 0 0 0 0 0 0 0 0 -1 0 0 0 -1 ]\n"
      "    textureCoordIndex [ 0 1 0 1 0 1 -1 0 1 1 0 1 1 0 1 0 -1 0 1 0 ] }\n"
      "  Group { USE red Switch { Material { } Unknown { a [ 1 ] { } } } }\n"
      "}\n";
  // Copies the characters alone, without a terminating zero, so the text ends exactly where the
  // file does.
  seeds.Save(argv[3], std::vector<uint8_t>(wrl.begin(), wrl.end()), ".wrl");
  return 0;
}
