// The main window as the editing commands' user interface (TEditorHost): what a command asks of
// the user goes through these methods, never through the window's own handlers.

#include <QString>

#include "app/ui/main_window.h"
#include "common/core_routines.h"

namespace {

QString FromHost(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

}  // namespace

// ---- Messages, the status bar and the beep ----

void TForm1::ShowMessage(const std::string& Text) {
  ShowCommandMessage(*Dialogs_, this, FromHost(Text));
}

void TForm1::ShowError(const std::string& Text) {
  Dialogs_->ShowError(this, FromHost(Text));
}

void TForm1::StatusText(int Panel, const std::string& Text) {
  SetStatusText(Panel, FromHost(Text));
}

void TForm1::Beep() {
  ::Beep();
}
