// Feeds arbitrary bytes to the stand-alone codec, as a plug-in's exchange file. A file read
// whole is written and read again, which must give the same bytes. Any crash, hang, sanitizer
// report or allocation beyond the limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vxmfile/vexmo_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBinaryReader r(data, static_cast<int64_t>(size));
  TVexmoData d;
  if (!ReadVexmoData(r, d)) return 0;
  TBinaryWriter w;
  // A record read whole may still hold what the writer refuses (an index of a damaged list).
  if (!WriteVexmoData(w, d)) return 0;
  TBinaryReader again(w.Data());
  TVexmoData back;
  if (!ReadVexmoData(again, back)) std::abort();
  TBinaryWriter w2;
  if (!WriteVexmoData(w2, back) || w2.Data() != w.Data()) std::abort();
  return 0;
}
