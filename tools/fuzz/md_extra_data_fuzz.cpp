// Feeds arbitrary text to the parsers of the MD2 and MD3 blocks a user may edit in the model's
// info text. Every block they give must have come from a block line of the text, and an MD3
// block must keep its file name in upper case and its header name in lower case. Any crash,
// hang, sanitizer report or allocation beyond the limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ascii_text.h"
#include "morph/md2_export.h"
#include "morph/md3_export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TMD2SaveDatas md2;
  ParseMD2ExtraData(text, md2);
  TSkinBlocks md3;
  ParseMD3ExtraData(md3, text);
  // Each block needs its own start line of at least 30 characters.
  if ((md2.size() + md3.size()) * 30 > size) std::abort();
  for (const TSkinBlock& block : md3)
    if (block.FileName != UpperAsciiText(block.FileName) ||
        block.HeaderFileName != LowerAsciiText(block.HeaderFileName))
      std::abort();
  return 0;
}
