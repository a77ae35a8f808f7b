// Writes the seed corpus of bone_anim_library_fuzz: bone-animation libraries ("animcoll.dat")
// written by the library's own writer: empty, one entry, and entries of several tracks and
// frames with and without bone names and texts.
// Usage: bone_anim_library_fuzz_seeds <folder>

#include <cstdio>
#include <string>

#include "engine/binary_stream.h"
#include "seed_files.h"
#include "skeleton/bone_anim_library.h"

namespace {

TBoneSkelAnim Entry(const std::string& Model, const std::string& Bone, int Tracks, int Frames) {
  TBoneSkelAnim e;
  e.ModelName = Model;
  e.AnimName = "walk";
  e.BoneName = Bone;
  e.Info = Bone.empty() ? "" : "info of " + Model;
  for (int t = 0; t < Tracks; ++t) {
    TFramesSkelPos track;
    for (int f = 0; f < Frames; ++f)
      track.Items.push_back({{static_cast<float>(f), static_cast<float>(t), -0.5f},
                             {0, 0.1f * static_cast<float>(t), 0.01f * static_cast<float>(f)}});
    e.Tracks.push_back(track);
  }
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bone_anim_library_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  TSeedFiles seeds;
  const TBoneSkelAnims libraries[] = {
      {},
      {{Entry("m", "hip", 1, 1)}},
      {{Entry("man.smd", "hip", 3, 4), Entry("man.smd", "", 1, 0), Entry("dog", "tail", 2, 7)}}};
  for (TBoneSkelAnims library : libraries) {
    TBinaryWriter w;
    SaveBoneAnimFund(w, library, nullptr);
    seeds.Save(argv[1], w.Take(), ".dat");
  }
  return 0;
}
