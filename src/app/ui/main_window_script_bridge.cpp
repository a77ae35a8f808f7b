// The main window's script bridge: made at creation, freed at destruction, and the file
// dialogs scripts open through the host.

#include <QFileDialog>
#include <QStringList>

#include "app/data_paths.h"
#include "app/ui/main_window.h"
#include "common/model_text.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/primitive_page.h"

namespace {

// "Pascal files (*.pas)|*.pas|All files (*.*)|*.*" as Qt writes a filter list.
QString QtFilter(const std::string& Filter) {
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
                                     QtFilter(Filter), nullptr, QFileDialog::ReadOnly);
    if (name.isEmpty()) return false;
    Chosen = name.toStdString();
    return true;
  }
  bool ChooseSaveFile(const std::string& Folder, const std::string& FileName,
                      const std::string& Filter, std::string& Chosen) override {
    const QString name = QFileDialog::getSaveFileName(
        FParent, QStringLiteral("Save as"), FromModel(Folder + FileName), QtFilter(Filter));
    if (name.isEmpty()) return false;
    Chosen = name.toStdString();
    return true;
  }

 private:
  QWidget* FParent;
};

}  // namespace

void TForm1::CreateScriptBridge() {
  DWSPrim = std::make_unique<TDWSPrim>(this);
  DWSPrim->FileDialogs = std::make_unique<TMainWindowScriptDialogs>(this);
  DWSPrim->ScriptsFolder =
      PrepareScriptsFolder(UserDataFolder().toStdString(), PrimitiveScriptsFolder().toStdString());
  DWSPrim->ScratchMesh = &PrimScratchMesh;
  DWSPrim->ClearScratchMesh();
}

void TForm1::FreeScriptBridge() {
  // The page outlives the bridge: it runs no script once the bridge is gone.
  if (PrimitivePage) PrimitivePage->AttachScriptBridge(nullptr);
  DWSPrim.reset();
}
