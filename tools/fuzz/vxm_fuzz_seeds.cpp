// Writes the seed corpus of vxm_reader_fuzz: one native file per test fixture.
// Usage: vxm_fuzz_seeds <folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/vxmfile/vxm_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vxm_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  int n = 0;
  for (auto& [title, model] : vxmfixtures::Fixtures()) {
    TBinaryWriter w;
    std::string error;
    // Small pictures keep the seeds small; the reader sees the same layout.
    if (!model.Picture.isNull()) model.Picture = vxmfixtures::TestPicture(8, 8);
    if (!vxmfixtures::SaveModel(model, w, vxmfixtures::FullOptions(model.Skeleton), &error)) {
      std::fprintf(stderr, "%s: %s\n", title.c_str(), error.c_str());
      return 1;
    }
    w.SaveToFile(folder + "/seed" + std::to_string(n++) + ".vxm");
  }
  return 0;
}
