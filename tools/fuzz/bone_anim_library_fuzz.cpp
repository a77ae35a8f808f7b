// Feeds arbitrary bytes to the bone-animation library's reader ("animcoll.dat"). Whatever it
// kept, whole or cut short, is written and read again, which must give back every entry and,
// written once more, the same bytes. Any crash, hang, sanitizer report or allocation beyond the
// limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/binary_stream.h"
#include "skeleton/bone_anim_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBoneSkelAnims fund;
  TBinaryReader r(data, static_cast<int64_t>(size));
  LoadBoneAnimFund(r, fund);
  TBinaryWriter w;
  SaveBoneAnimFund(w, fund, nullptr);
  const std::vector<uint8_t> again = w.Take();
  TBoneSkelAnims second;
  TBinaryReader r2(again);
  if (!LoadBoneAnimFund(r2, second) || second.Items.size() != fund.Items.size()) std::abort();
  TBinaryWriter w2;
  SaveBoneAnimFund(w2, second, nullptr);
  if (w2.Take() != again) std::abort();
  return 0;
}
