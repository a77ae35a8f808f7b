// Writes the seed corpora of mdl_reader_fuzz, md3_tags_fuzz and q3_cfg_fuzz: Quake I models
// with two skins, seam vertices and a frame group, foreign player MD3 files with two surfaces
// and tags, and a player animation configuration, built by the tests' byte writers.
// Usage: quake_fuzz_seeds <mdl folder> <md3 folder> <cfg folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/formats/quake_test_files.h"
#include "engine/binary_stream.h"
#include "seed_files.h"

using namespace quakefiles;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: quake_fuzz_seeds <mdl folder> <md3 folder> <cfg folder>\n", stderr);
    return 2;
  }
  TSeedFiles seeds;

  TMdlLayout mdl;
  mdl.Skins = 2;
  mdl.Entries = MdlFrames("stand", 3);
  mdl.Entries.push_back({true, {{"walk1"}, {"walk2"}}});
  seeds.Save(argv[1], MakeMdl(mdl), ".mdl");
  seeds.Save(argv[1], MakeMdl(TMdlLayout()), ".mdl");

  TMd3Layout md3;
  seeds.Save(argv[2], MakeMd3(md3), ".md3");
  md3.Frames = 2;
  md3.Tags = {"tag_head"};
  md3.Surfaces = {"h_head"};
  seeds.Save(argv[2], MakeMd3(md3), ".md3");

  const std::string cfg = PlayerCfg;
  seeds.Save(argv[3], std::vector<uint8_t>(cfg.begin(), cfg.end()), ".cfg");
  return 0;
}
