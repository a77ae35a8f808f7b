// The main window's script editor: made at the first show with its stored placement, freed at
// destruction after storing it; "View selected script ..." shows it and "Save and run" has the
// primitive page run the saved script.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSignalBlocker>

#include "app/editing_guards.h"
#include "app/ui/main_window.h"
#include "common/form_storage_helpers.h"
#include "common/model_text.h"
#include "common/ui/form_placement.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/prim_form.h"
#include "primitives/ui/primitive_page.h"

void TForm1::CreateScriptEditor() {
  if (PrimForm1 != nullptr) return;
  PrimForm1 = new TPrimForm(this, Dialogs_);
  PrimForm1->SetStoredOutputPosition(
      ReadStoredInteger(FormStorage1, QStringLiteral("ScriptEdOtputPos"), 2, sbNone, 0, 0));
  RestoreFormPlacement(PrimForm1, &FormStorage1, QStringLiteral("PrimEdLeft"),
                       QStringLiteral("PrimEdTop"), QStringLiteral("PrimEdWidth"),
                       QStringLiteral("PrimEdHeight"), 50, 50);
  PrimForm1->SetStayOnTop(ReadStoredBoolean(FormStorage1, QStringLiteral("PrimEdOnTop"), false));
  if (DWSPrim) DWSPrim->Editor = PrimForm1;
  connect(PrimForm1, &TPrimForm::SaveAndRunRequested, this,
          [this] { Runner->Run([this] { RunEditedScript(); }); });
  // A new script file: the type list takes the folder in again.
  connect(PrimForm1, &TPrimForm::ScriptListChanged, this,
          [this] { PrimitiveScriptsAdded = false; });
}

void TForm1::FreeScriptEditor() {
  if (PrimForm1 == nullptr) return;
  FormStorage1.WriteStoredInteger(QStringLiteral("ScriptEdOtputPos"),
                                  PrimForm1->ScriptOutputPosition());
  // The placement is stored for the designed layout; the output position is applied anew.
  PrimForm1->RestoreDesignedLayout();
  SaveFormPlacement(PrimForm1, &FormStorage1, QStringLiteral("PrimEdLeft"),
                    QStringLiteral("PrimEdTop"), QStringLiteral("PrimEdWidth"),
                    QStringLiteral("PrimEdHeight"));
  FormStorage1.WriteStoredBoolean(QStringLiteral("PrimEdOnTop"), PrimForm1->StayOnTop());
  if (DWSPrim && DWSPrim->Editor == PrimForm1) DWSPrim->Editor = nullptr;
  PrimForm1->close();
  delete PrimForm1;
  PrimForm1 = nullptr;
}

void TForm1::Viewselectedscript1Click() {
  if (PrimitivePage == nullptr || !PrimitivePage->ScriptSelected()) {
    Dialogs_->ShowMessage(this, QStringLiteral("No scripts selected."));
    return;
  }
  if (PrimForm1 == nullptr || !DWSPrim) return;
  // Until the page runs the chosen script (which offers it to the editor), showing the
  // editor offers the selected one.
  std::string FullName;
  if (DWSPrim->ResolveScriptFile(ToModel(ComboBox7->currentText()), FullName) &&
      PrimForm1->FileName() != FullName) {
    PrimForm1->OfferScriptFile(FullName);
  }
  PrimForm1->show();
  PrimForm1->raise();
  PrimForm1->activateWindow();
}
