// The main window's primitive generator: one for the whole run, taking its undo points in the
// document's history and telling its refusals through the window.

#include "app/ui/main_window.h"

#include "primitives/vexmo_elements.h"

void TForm1::CreatePrimitiveGenerator() {
  PrimElements = std::make_unique<TVexmoElements>();
  PrimElements->Undo = &Doc->Undo;
  PrimElements->Host = this;
}
