#include "meshedit/proxy_clipboard.h"

std::string ProxyItemToText(const TProxyItem&) {
  return {};
}
std::string ProxyTreeToText(const TProxyList&, int32_t) {
  return {};
}
TProxyPasteResult ParseProxyTreeText(std::string_view, TProxyParsedTree& Parsed) {
  Parsed.Items.clear();
  return {};
}
TProxyPasteResult AppendProxyTree(TProxyList&, const TProxyParsedTree&, int32_t) {
  return {};
}
TProxyPasteResult ProxyTreeFromText(TProxyList&, int32_t, std::string_view) {
  return {};
}
