// Writes the seed corpora of bsp_reader_fuzz, dff_reader_fuzz, cir_reader_fuzz and
// ani_reader_fuzz from the tests' fixtures: maps with polygons, textures and entities, DFF
// clumps with frames, levels of detail, splits and masks, a CIR model and ANI animations with
// both header sizes.
// Usage: bsp_dff_cir_fuzz_seeds <bsp folder> <dff folder> <cir folder> <ani folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/formats/bsp_dff_cir_files.h"
#include "engine/binary_stream.h"
#include "seed_files.h"

using namespace gamefiles;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: bsp_dff_cir_fuzz_seeds <bsp> <dff> <cir> <ani folders>\n", stderr);
    return 2;
  }
  TSeedFiles seeds;

  TBspLayout map = BspPolygon(5, "{\n\"classname\" \"worldspawn\"\n}\n");
  map.Textures.push_back({"lava", 2, 2, {0, 255, 1, 2}});
  map.TexInfos.push_back({{0, 1, 0, 3}, {0, 0, 1, 4}, 1});
  map.Faces.push_back({0, 3, 1});
  map.Faces.push_back({0, 4, -1});
  seeds.Save(argv[1], MakeBsp(map), ".bsp");
  seeds.Save(argv[1], MakeBsp(BspPolygon(3)), ".bsp");

  TDffGeometryLayout quad = DffQuad({{"brick"}, {"glass", "mask"}});
  quad.Splits = {{0, {0, 1, 2}}, {1, {0, 2, 3}}};
  TDffGeometryLayout strip = DffQuad();
  strip.Strips = true;
  strip.StructStamp = 0x1003FFFF;
  strip.Splits = {{0, {0, 1, 3, 2}}};
  TDffFrameLayout root{"car"};
  root.Flags1 = 3;
  root.Flags2 = 2;
  seeds.Save(argv[2],
             MakeDff({{root, {"wheel_L0", 0}, {"door_L1", 0}, {"Col_x", 0}, {"arm", 0}},
                      {quad, strip},
                      {{0, 0}, {1, 1}, {4, 0}}}),
             ".dff");

  TCirLayout cir = CirTwoBones();
  cir.Tree.push_back({"hand", {0}});
  seeds.Save(argv[3], MakeCir(cir), ".cir");

  seeds.Save(argv[4], MakeAni({false, 20, {AniThreeKeys(0), AniThreeKeys(1)}}), ".ani");
  seeds.Save(argv[4], MakeAni({true, 5, {{0, {{0}}}}}), ".ani");
  return 0;
}
