// Writes the seed corpus of written_files_fuzz: files of the record of written files by the
// record's own writer: empty, one picture of one model, files of several models and states (one
// of them left behind by a save that did not end, with the model file as it was then), and a
// file with a second block appended, as a later save appends its notes, and a file whose entry
// notes a user's file an exchange took out.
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
  const TFileStamp Painted{661, 1797435082308729603, 2049, 1311007, 1797435082308729603};
  const TFileStamp Again{702, 1797435100896729603, 2049, 1311012, 0};
  using TEntry = TWrittenFiles::TEntry;
  const std::vector<std::vector<TEntry>> Records = {
      {},
      {{"box_wood.png", {"/home/u/box.vxm"}, false, {Painted}}},
      {{"box_wood_2.png", {"/home/u/box.vxm", "/home/u/box[001].vxm"}, false, {Painted}},
       {"box-new.mtl",
        {"/home/u/box.obj"},
        false,
        {Painted, Again},
        true,
        {4096, 1797435000000000000},
        false,
        {}},
       {"ogre_skin.png", {"/home/u/ogre.obj", "/home/u/ogre.3ds"}, false, {}},
       {"box_old.png", {"/home/u/box.vxm"}, false, {Again}, false, {kModelUnknown, 0}, true, {}},
       {"shared.png", {}, true, {Again}}},
      {{"tex.png", {"/home/u/a.obj"}, false, {Again}, true, {4096, 1797435000000000000}, false,
        {Painted}}}};
  TSeedFiles Seeds;
  for (const auto& Record : Records) Seeds.Save(argv[1], WrittenFilesRecordBytes(Record), ".dat");
  // A record and a later block: the picture's entry replaced, another removed.
  std::vector<uint8_t> Appended = WrittenFilesRecordBytes(Records[2]);
  const std::vector<uint8_t> Block = WrittenFilesBlockBytes(
      {{"box_wood_2.png", {"/home/u/box.vxm"}, false, {Again}}, {"ogre_skin.png", {}, false, {}}});
  Appended.insert(Appended.end(), Block.begin(), Block.end());
  Seeds.Save(argv[1], Appended, ".dat");
  return 0;
}
