// Writes the seed corpus of written_files_fuzz: records of written files by the record's own
// writer: empty, one picture of one model, and files of several models and states, one of them
// left behind by a save that did not end (with the model file as it was then).
// Usage: written_files_fuzz_seeds <folder>

#include <cstdio>
#include <vector>

#include "common/written_files.h"
#include "seed_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: written_files_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  const TFileStamp Painted{661, 1797435082308729603, std::string(32, '\x5a')};
  const TFileStamp Again{702, 1797435100896729603, std::string(32, '\xa5')};
  const std::vector<std::vector<TWrittenFiles::TEntry>> Records = {
      {},
      {{"/home/u/box_wood.png", {"/home/u/box.vxm"}, {Painted}, false}},
      {{"/home/u/box_wood_2.png", {"/home/u/box.vxm", "/home/u/box[001].vxm"}, {Painted}, false},
       {"/home/u/box-new.mtl",
        {"/home/u/box.obj"},
        {Painted, Again},
        true,
        {4096, 1797435000000000000}},
       {"/home/u/ogre_skin.png", {"/home/u/ogre.obj", "/home/u/ogre.3ds"}, {}, false},
       {"/home/u/box_old.png", {"/home/u/box.vxm"}, {Again}, false, {kModelUnknown, 0}, true}}};
  TSeedFiles Seeds;
  for (const auto& Record : Records) Seeds.Save(argv[1], WrittenFilesRecordBytes(Record), ".dat");
  return 0;
}
