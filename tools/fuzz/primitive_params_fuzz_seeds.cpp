// Writes the seed corpus of primitive_params_fuzz: one parameter block per built-in primitive
// type with the type's default parameters, in the harness's layout (byte 0 the type, twelve
// integers, twelve floats each after a marker byte, twelve check bytes).
// Usage: primitive_params_fuzz_seeds <folder>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "primitives/primitive_params_table.h"
#include "seed_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: primitive_params_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  TSeedFiles seeds;
  const auto& rows = BuiltinViewComponents();
  for (int32_t type = 0; type < PrimitiveTypeCount; ++type) {
    const TViewComponents& row = rows[static_cast<size_t>(type)];
    std::vector<uint8_t> bytes{static_cast<uint8_t>(type)};
    const auto word = [&](uint32_t w) {
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(w >> (8 * k)));
    };
    for (int32_t i : row.IntDefaults) word(static_cast<uint32_t>(i));
    // The harness reads a float as a 16-bit fixed-point number with 5 fraction bits.
    for (float f : row.FloatDefaults) {
      bytes.push_back(0);
      const float scaled = std::clamp(std::round(f * 32.0f), -32768.0f, 32767.0f);
      word(static_cast<uint16_t>(static_cast<int16_t>(scaled)));
    }
    for (bool c : row.CheckDefaults) bytes.push_back(c ? 1 : 0);
    seeds.Save(argv[1], bytes, ".prm");
  }
  return 0;
}
