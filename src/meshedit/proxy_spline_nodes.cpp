#include "meshedit/proxy_spline_nodes.h"

std::string ProxySplineNodeLine(const TProxySplineNode&, int32_t) {
  return {};
}
std::vector<std::string> ProxySplineNodeLines(const TProxyItem&) {
  return {};
}
const char* ProxyUpAxisName(int32_t) {
  return "+X";
}
TProxyNodePlan PlanProxyNodeCommand(const TProxyItem&, TProxyNodeCommand, int32_t) {
  return {};
}
int32_t RunProxyNodeCommand(TProxyItem&, TProxyNodeCommand, int32_t Selected) {
  return Selected;
}
TProxySplineSettings ProxySplineSettingsOf(const TProxyItem&) {
  return {};
}
TProxyNodeSettings ProxyNodeSettingsOf(const TProxySplineNode&) {
  return {};
}
void StoreProxySplineSettings(TProxyItem&, const TProxySplineSettings&) {}
void StoreProxyNodeSettings(TProxySplineNode&, const TProxyNodeSettings&) {}
std::vector<TProxyExchangeMesh> ProxyExchangeMeshes(const TMeshAs&) {
  return {};
}
std::string ProxyExchangeUndoCaption(TProxyPointExchange) {
  return {};
}
int32_t CountProxyPointExchange(const TMeshA&, const TProxyItem&, int32_t) {
  return 0;
}
int32_t ExchangeProxyPoints(TMeshA&, TProxyItem&, int32_t, TProxyPointExchange) {
  return 0;
}
