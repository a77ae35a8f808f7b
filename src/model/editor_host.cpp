/*
 * Gives every caller the same do-nothing host, built on first call.
 */
#include "model/editor_host.h"

TEditorHost& NullEditorHost() {
  static TEditorHost Host;
  return Host;
}
