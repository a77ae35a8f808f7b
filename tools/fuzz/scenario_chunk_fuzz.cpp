// Feeds arbitrary bytes to the scenario chunk body's reader: the first byte is the scenario
// count of the chunk header, the rest is the body. A body that reads fails nothing else: what
// was read is written and read again, which must give the same bytes; a body refused must leave
// the scenarios as they were. Any crash, hang, sanitizer report or allocation beyond the limits
// of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vxmfile/scenario_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t count = data[0];
  TBinaryReader r(data + 1, static_cast<int64_t>(size - 1));
  TSceneBs scenarios(1);
  scenarios[0].Name = "kept";
  TChunkMessages messages;
  if (!ReadScenariosChunk(r, scenarios, count, &messages)) {
    if (scenarios.size() != 1 || scenarios[0].Name != "kept" || messages.empty()) std::abort();
    return 0;
  }
  if (static_cast<int32_t>(scenarios.size()) != count) std::abort();
  TBinaryWriter w;
  if (WriteScenariosChunk(w, scenarios) != count) std::abort();
  TBinaryReader again(w.Data());
  TSceneBs back;
  if (!ReadScenariosChunk(again, back, count, &messages) || !again.Eof()) std::abort();
  TBinaryWriter w2;
  WriteScenariosChunk(w2, back);
  if (w2.Data() != w.Data()) std::abort();
  return 0;
}
