#include "primitives/ui/script_editor_window.h"

// Until the editor window is built into the program there is none: "View selected script ..."
// then shows nothing and the bridge has no editor to tell.
std::unique_ptr<TScriptEditorWindow> MakeScriptEditorWindow(QWidget* /*Owner*/) {
  return nullptr;
}
