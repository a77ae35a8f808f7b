// Writes the seed corpora of mdl_reader_fuzz, md3_tags_fuzz and q3_cfg_fuzz: Quake I models
// with two skins, seam vertices and a frame group, foreign player MD3 files with two surfaces
// and tags, and a player animation configuration, built by the tests' byte writers.
// Usage: quake_fuzz_seeds <mdl folder> <md3 folder> <cfg folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/formats/quake_test_files.h"
#include "engine/binary_stream.h"

using namespace quakefiles;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: quake_fuzz_seeds <mdl folder> <md3 folder> <cfg folder>\n", stderr);
    return 2;
  }
  int n = 0;
  const auto save = [&](const char* folder, const std::vector<uint8_t>& bytes, const char* ext) {
    QDir().mkpath(QString::fromLocal8Bit(folder));
    SaveBytesSafely(std::string(folder) + "/seed" + std::to_string(n++) + ext, bytes.data(),
                    static_cast<int64_t>(bytes.size()));
  };

  TMdlLayout mdl;
  mdl.Skins = 2;
  mdl.Entries = MdlFrames("stand", 3);
  mdl.Entries.push_back({true, {{"walk1"}, {"walk2"}}});
  save(argv[1], MakeMdl(mdl), ".mdl");
  save(argv[1], MakeMdl(TMdlLayout()), ".mdl");

  TMd3Layout md3;
  save(argv[2], MakeMd3(md3), ".md3");
  md3.Frames = 2;
  md3.Tags = {"tag_head"};
  md3.Surfaces = {"h_head"};
  save(argv[2], MakeMd3(md3), ".md3");

  const std::string cfg = PlayerCfg;
  save(argv[3], std::vector<uint8_t>(cfg.begin(), cfg.end()), ".cfg");
  return 0;
}
