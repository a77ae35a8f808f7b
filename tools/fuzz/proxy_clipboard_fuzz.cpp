// Feeds arbitrary text to the proxy clipboard reader, pasting into a small list under an item the
// first byte picks. A refused paste must leave the list as it was; a paste must append exactly
// the items it reports, and every pasted item must write text that reads back to the same text
// once its values have passed through the text form. Any crash, hang, sanitizer report or
// allocation beyond the limits of the run (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "meshedit/proxy_clipboard.h"
#include "meshedit/proxy_tree_commands.h"

namespace {

TProxyItem ReadOne(const std::string& Text) {
  TProxyParsedTree parsed;
  const TProxyPasteResult r =
      ParseProxyTreeText(std::string(kProxyClipboardHeader) + "\r\n" + Text, parsed);
  if (!r.Ok || parsed.Items.size() != 1) std::abort();
  return parsed.Items.front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TProxyList list;
  list.Items.resize(2);
  list.Items[0].Name = "Door";
  list.Items[1].Name = "Knob";
  list.Items[1].ParentName = "Door";
  const int32_t target = static_cast<int32_t>(data[0] % 4) - 1;  // -1 .. 2, 2 outside the list
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const TProxyPasteResult r = ProxyTreeFromText(list, target, text);
  if (!r.Ok) {
    if (list.Items.size() != 2 || list.Items[0].Name != "Door" || list.Items[1].Name != "Knob")
      std::abort();
    return 0;
  }
  if (r.Appended < 1 || list.Items.size() != 2 + static_cast<std::size_t>(r.Appended)) std::abort();
  for (std::size_t i = 2; i < list.Items.size(); ++i) {
    const std::string once = ProxyItemToText(ReadOne(ProxyItemToText(list.Items[i])));
    if (ProxyItemToText(ReadOne(once)) != once) std::abort();
  }
  // The commands that follow a paste take any list the reader gives.
  RebuildProxyListInTreeOrder(list);
  if (BuildProxyTree(list).size() != list.Items.size() + 1) std::abort();
  return 0;
}
