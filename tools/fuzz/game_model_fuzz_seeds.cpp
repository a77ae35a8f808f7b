// Writes the seed corpora of dcx_reader_fuzz and fourds_reader_fuzz: DCX files with DXT1 and
// DXT5 textures, several heads and strips, and 4DS scenes with every kind of block and the
// material rows of one, two and three texture names, built by the tests' byte writers.
// Usage: game_model_fuzz_seeds <dcx folder> <4ds folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/formats/game_model_test_files.h"
#include "engine/binary_stream.h"
#include "seed_files.h"

using namespace gamefiles;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: game_model_fuzz_seeds <dcx folder> <4ds folder>\n", stderr);
    return 2;
  }
  TSeedFiles seeds;

  TDcxHead quad;
  quad.Vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
  quad.Words = DcxGroup(0, {{0, 1, 2, 3}, {3, 2, 1}});
  for (uint16_t w : DcxGroup(1, {{0, 1, 2}})) quad.Words.push_back(w);
  TDcxHead wide = quad;
  wide.Type = 7;
  TDcxFile dcx;
  dcx.Version = 2;
  dcx.Bones = {"root", "arm"};
  dcx.Textures = {{"skin.dds", 4, 4, 1, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0}},
                  {"skin.dds", 4, 4, 5, std::vector<uint8_t>(16, 0x37)}};
  dcx.Meshes = {{"Body", {quad, wide}}, {"Head", {quad, quad}}};
  seeds.Save(argv[1], MakeDcx(dcx), ".dcx");
  dcx.Version = 4;
  dcx.Bones = {"root"};
  dcx.Meshes.resize(1);
  dcx.VersionBytes = 84;
  seeds.Save(argv[1], MakeDcx(dcx), ".dcx");

  std::vector<T4dsMaterial> materials(3);
  materials[1].Flags = 0x01800400;
  materials[1].Names = {"WALL.BMP"};
  materials[2].Flags = 0x0101AC04;
  materials[2].Names = {"base.bmp", "env.bmp"};
  materials[2].HasEnvRatio = true;
  materials[2].Animated = true;
  const std::vector<std::array<float, 3>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  T4dsPlacement turned;
  turned.Position = {1, 2, 3};
  turned.Rotation = {0.7071f, 0, 0.7071f, 0};
  seeds.Save(
      argv[2],
      MakeFourDs(materials,
                 {FourDsDummy({}, 0),
                  FourDsVisual(turned, 1, {FourDsTriangleLod(2), FourDsTriangleLod(3)}),
                  FourDsVisual({}, 2, {}, 2), FourDsSector({}, 0, square, {{0, 1, 2}}, {square}),
                  FourDsTarget({}, 1, {2, 3}), FourDsOccluder({}, 4)}),
      ".4ds");
  return 0;
}
