// Feeds arbitrary text to the presets' clipboard reader, pasting into a list of two after the
// item the first byte picks. A refused paste must leave the list as it was; a paste must insert
// exactly the presets it reports, under names no other preset has, and every pasted preset
// must write text that reads back to the same text once its values have passed through the
// text form. Any crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "primitives/primitive_presets.h"

namespace {

// The text form without its name line: reading renames.
std::string Body(const TPrimOptions& P) {
  const std::string text = PresetToText(P);
  return text.substr(text.find('\n') + 1);
}

TPrimOptions ReadOne(const std::string& Text) {
  TPrimPresets list;
  int32_t inserted = 0;
  if (!PresetsFromText(Text, list, -1, &inserted) || inserted != 1 || list.size() != 1)
    std::abort();
  return list.front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TPrimPresets list(2);
  list[0].Name = "Box1";
  list[1].Name = "Wheel";
  const int32_t after = static_cast<int32_t>(data[0] % 5) - 2;  // -2 .. 2, -2 outside
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  int32_t inserted = 0;
  if (!PresetsFromText(text, list, after, &inserted)) {
    if (list.size() != 2 || list[0].Name != "Box1" || list[1].Name != "Wheel") std::abort();
    return 0;
  }
  if (list.size() != 2 + static_cast<std::size_t>(inserted)) std::abort();
  std::set<std::string> names;
  for (const TPrimOptions& p : list) {
    if (!names.insert(p.Name).second || p.Name.size() > kPresetNameMax ||
        p.Primitive.size() > kPresetTypeNameMax)
      std::abort();
  }
  // After the last item (InsertAfter = count) the presets go to the end.
  const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(after + 1), 2);
  for (std::size_t i = first; i < first + static_cast<std::size_t>(inserted); ++i) {
    const TPrimOptions once = ReadOne(PresetToText(list[i]));
    if (Body(ReadOne(PresetToText(once))) != Body(once)) std::abort();
  }
  return 0;
}
