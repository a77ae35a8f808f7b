// Writes the seed corpora of vexmo_data_fuzz (the exchange record of every kind of content,
// and each chunk kind alone) and plugin_list_fuzz (a plug-in list).
// Usage: vexmo_fuzz_seeds <vexmo folder> <plugin list folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/vxmfile/vexmo_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vexmo_fuzz_seeds <vexmo folder> <plugin list folder>\n", stderr);
    return 2;
  }
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(QString::fromLocal8Bit(argv[2]));
  const std::string vexmo = argv[1];
  TVexmoData full = vexmofixtures::FullRecord();
  full.ScreenShot.Data.resize(16);
  bool* flags[] = {&full.isINF1, &full.isPHS1, &full.isMAL1,         &full.isSKL1, &full.isANS1,
                   &full.isCLL1, &full.isMSL1, &full.isPXL1,         &full.isMAN1, &full.isMMD1,
                   &full.isLGS1, &full.isIMG1, &full.isUnknownBlocks};
  TBinaryWriter w;
  WriteVexmoData(w, full);
  w.SaveToFile(vexmo + "/seed_all.vxm");
  for (size_t i = 0; i < std::size(flags); ++i) {
    TVexmoData one = full;
    bool* oneFlags[] = {&one.isINF1, &one.isPHS1, &one.isMAL1,         &one.isSKL1, &one.isANS1,
                        &one.isCLL1, &one.isMSL1, &one.isPXL1,         &one.isMAN1, &one.isMMD1,
                        &one.isLGS1, &one.isIMG1, &one.isUnknownBlocks};
    for (size_t k = 0; k < std::size(oneFlags); ++k) *oneFlags[k] = k == i;
    TBinaryWriter s;
    WriteVexmoData(s, one);
    s.SaveToFile(vexmo + "/seed" + std::to_string(i) + ".vxm");
  }
  SavePluginList(std::string(argv[2]) + "/seed.ini",
                 {{"true", "/bin/true", 16496, false}, {"true (1)", "/bin/true", 0, false}});
  return 0;
}
