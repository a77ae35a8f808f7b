// The script bridge and the script editor window of the primitive page.

#include "primitives/ui/script_editor_controller.h"

#include <QFileDialog>
#include <QStringList>

#include "app/data_paths.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/window_services.h"
#include "common/form_storage_helpers.h"
#include "common/model_text.h"
#include "common/ui/form_placement.h"
#include "meshedit/command_runner.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/prim_form.h"

namespace {

// "Pascal files (*.pas)|*.pas|All files (*.*)|*.*" as Qt writes a filter list.
QString ScriptDialogQtFilter(const std::string& Filter) {
  const QStringList parts = FromModel(Filter).split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    entries << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

// Qt's file dialogs over the main window.
class TMainWindowScriptDialogs final : public TScriptFileDialogs {
 public:
  explicit TMainWindowScriptDialogs(QWidget* Parent) : FParent(Parent) {}
  bool ChooseOpenFile(const std::string& Folder, const std::string& FileName,
                      const std::string& Filter, std::string& Chosen) override {
    const QString name =
        QFileDialog::getOpenFileName(FParent, QStringLiteral("Open"), FromModel(Folder + FileName),
                                     ScriptDialogQtFilter(Filter), nullptr, QFileDialog::ReadOnly);
    if (name.isEmpty()) return false;
    Chosen = name.toStdString();
    return true;
  }
  bool ChooseSaveFile(const std::string& Folder, const std::string& FileName,
                      const std::string& Filter, std::string& Chosen) override {
    const QString name =
        QFileDialog::getSaveFileName(FParent, QStringLiteral("Save as"),
                                     FromModel(Folder + FileName), ScriptDialogQtFilter(Filter));
    if (name.isEmpty()) return false;
    Chosen = name.toStdString();
    return true;
  }

 private:
  QWidget* FParent;
};

}  // namespace

TScriptEditorController::TScriptEditorController(TWindowServices& Services) : Services_(Services) {}

TScriptEditorController::~TScriptEditorController() = default;

void TScriptEditorController::CreateScriptBridge(TMeshA& ScratchMesh) {
  DWSPrim = std::make_unique<TDWSPrim>(&Services_.Host());
  DWSPrim->FileDialogs = std::make_unique<TMainWindowScriptDialogs>(Services_.Window());
  DWSPrim->ScriptsFolder =
      PrepareScriptsFolder(UserDataFolder().toStdString(), PrimitiveScriptsFolder().toStdString());
  DWSPrim->ScratchMesh = &ScratchMesh;
  DWSPrim->ClearScratchMesh();
}

void TScriptEditorController::FreeScriptBridge() {
  DWSPrim.reset();
}

void TScriptEditorController::CreateScriptEditor() {
  if (PrimForm1 != nullptr) return;
  TFormStorage& FormStorage1 = Services_.Storage();
  PrimForm1 = new TPrimForm(Services_.Window(), &Services_.Dialogs());
  PrimForm1->SetStoredOutputPosition(
      ReadStoredInteger(FormStorage1, QStringLiteral("ScriptEdOtputPos"), 2, sbNone, 0, 0));
  RestoreFormPlacement(PrimForm1, &FormStorage1, QStringLiteral("PrimEdLeft"),
                       QStringLiteral("PrimEdTop"), QStringLiteral("PrimEdWidth"),
                       QStringLiteral("PrimEdHeight"), 50, 50);
  PrimForm1->SetStayOnTop(ReadStoredBoolean(FormStorage1, QStringLiteral("PrimEdOnTop"), false));
  if (DWSPrim) {
    DWSPrim->Editor = PrimForm1;
    // A script typed in the editor is saved among the scripts the page lists.
    PrimForm1->ScriptsFolder = DWSPrim->ScriptsFolder;
  }
  connect(PrimForm1, &TPrimForm::SaveAndRunRequested, this, [this] {
    Services_.Runner().Run([this] {
      if (PrimForm1 == nullptr || !DWSPrim) return;
      emit SaveAndRunRequested(PrimForm1->FileName());
    });
  });
  // A new script file: the type list takes the folder in again.
  connect(PrimForm1, &TPrimForm::ScriptListChanged, this, [this] { emit ScriptListChanged(); });
}

void TScriptEditorController::FreeScriptEditor() {
  if (PrimForm1 == nullptr) return;
  TFormStorage& FormStorage1 = Services_.Storage();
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

void TScriptEditorController::ShowScriptEditor(const QString& TypeName) {
  if (PrimForm1 == nullptr || !DWSPrim) return;
  // Until the page runs the chosen script (which offers it to the editor), showing the
  // editor offers the selected one.
  std::string FullName;
  if (DWSPrim->ResolveScriptFile(ToModel(TypeName), FullName) &&
      PrimForm1->FileName() != FullName) {
    PrimForm1->OfferScriptFile(FullName);
  }
  PrimForm1->show();
  PrimForm1->raise();
  PrimForm1->activateWindow();
}
