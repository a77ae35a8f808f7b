// The texture page's controller and what the main window forwards to it.

#include "app/ui/main_window.h"
#include "texture/tx_edit.h"

void TForm1::CreateTextureEditor() {
  TxEdit1 = std::make_unique<TTxEdit>(*Doc, *this);
}
