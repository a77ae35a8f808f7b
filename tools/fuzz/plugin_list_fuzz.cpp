// Feeds arbitrary text to the reader of "pluglist.ini". The list read is written and read
// again, which must give the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vxmfile/plugin_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TPlugMenuItems items =
      ParsePluginList(std::string(reinterpret_cast<const char*>(data), size));
  const std::string text = PluginListText(items);
  const TPlugMenuItems again = ParsePluginList(text);
  if (PluginListText(again) != text) std::abort();
  return 0;
}
