/*
 * Compares item, control and the host's undo state with the last run to decide whether a change
 * needs an undo point.
 */
#include "meshedit/proxy_edit_undo.h"

#include "meshedit/proxy_edit_host.h"

void TProxyEditUndo::BeforeChange(TProxyEditHost& Host, int32_t Item, TProxyControl Control,
                                  const std::string& Caption) {
  if (FValid && FItem == Item && FControl == Control && FUndoState == Host.ProxyUndoState()) return;
  Host.ProxyAddUndo(Caption);
  FValid = true;
  FItem = Item;
  FControl = Control;
  // Read after adding, because the new point itself changes the number.
  FUndoState = Host.ProxyUndoState();
}
