#pragma once

// The script editor window as the main window drives it: made once at the first show, shown by
// "View selected script ...", its layout kept between runs, and its "Save and run" reported
// back so that the primitive page runs the saved script at once. The bridge talks to the same
// object through TScriptEditorLink (message list, last-run script, question panel).

#include <functional>
#include <memory>

#include "primitives/script_bridge.h"

class QWidget;
class TFormStorage;

class TScriptEditorWindow : public TScriptEditorLink {
 public:
  // Shows the window and brings it to the front.
  virtual void ShowEditor() = 0;
  virtual QWidget* Window() = 0;
  // The stored placement ("PrimEdLeft", "PrimEdTop", "PrimEdWidth", "PrimEdHeight"), the
  // stay-on-top flag ("PrimEdOnTop") and the output position ("ScriptEdOtputPos").
  virtual void RestoreLayout(TFormStorage& Storage) = 0;
  virtual void SaveLayout(TFormStorage& Storage) = 0;

  // Called after "Save and run", "Save as ..." and "New script".
  std::function<void()> OnSaveAndRun;
  // Called after the editor saved a new file, so that the type list is listed again.
  std::function<void()> OnScriptsChanged;
};

// Made by the editor window's own source with Owner as its parent window; null while the
// program is built without one.
std::unique_ptr<TScriptEditorWindow> MakeScriptEditorWindow(QWidget* Owner);
