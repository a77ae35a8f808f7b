#include "meshedit/proxy_tree_commands.h"

std::vector<TProxyTreeNode> BuildProxyTree(const TProxyList&) {
  return {TProxyTreeNode{}};
}
std::string ProxyRebuildStatusText(const TProxyRebuildReport&) {
  return {};
}
TProxyRebuildReport RebuildProxyListInTreeOrder(TProxyList&) {
  return {};
}
TProxyItem NewProxyItem(const TProxyList&) {
  return {};
}
bool CanCloneProxyItem(const TProxyList&, int32_t) {
  return false;
}
int32_t CloneProxyItem(TProxyList&, int32_t, TProxyCloneMode) {
  return -1;
}
bool CanDeleteProxySubtree(const TProxyList&, int32_t) {
  return false;
}
bool DeleteProxySubtree(TProxyList&, int32_t) {
  return false;
}
bool CanMoveProxyItemUp(const TProxyList&, int32_t) {
  return false;
}
bool CanMoveProxyItemDown(const TProxyList&, int32_t) {
  return false;
}
int32_t MoveProxyItemUp(TProxyList&, int32_t) {
  return -1;
}
int32_t MoveProxyItemDown(TProxyList&, int32_t) {
  return -1;
}
TProxyDropCheck CheckProxyDrop(const TProxyList&, int32_t, int32_t) {
  return TProxyDropCheck::NoItem;
}
int32_t DropProxyItem(TProxyList&, int32_t, int32_t) {
  return -1;
}
TProxyRenameCheck CheckProxyRename(const TProxyList&, int32_t, std::string_view) {
  return TProxyRenameCheck::NoItem;
}
bool RenameProxyItem(TProxyList&, int32_t, std::string_view) {
  return false;
}
