#pragma once

// The script side of the primitive page: the script bridge that runs primitive scripts (made at
// creation, freed at destruction, its file dialogs over the main window) and the script editor
// window (made at the first show with its stored placement, freed at destruction after storing
// it). The main window hands the bridge to the primitive page and passes the editor's "Save and
// run" on to it.

#include <QObject>
#include <QString>
#include <memory>
#include <string>

class TDWSPrim;
class TPrimForm;
class TWindowServices;
struct TMeshA;

class TScriptEditorController final : public QObject {
  Q_OBJECT
 public:
  explicit TScriptEditorController(TWindowServices& Services);
  ~TScriptEditorController() override;

  std::unique_ptr<TDWSPrim> DWSPrim;
  TPrimForm* PrimForm1 = nullptr;  // made at the first show

  // The bridge builds scripts' meshes into ScratchMesh.
  void CreateScriptBridge(TMeshA& ScratchMesh);
  void FreeScriptBridge();
  void CreateScriptEditor();
  // Stores its output position, placement and stay-on-top flag, then frees it.
  void FreeScriptEditor();
  // Shows the editor; it offers the script of the type list's item TypeName unless it holds it.
  void ShowScriptEditor(const QString& TypeName);

 signals:
  // "Save and run" of the editor, inside a command: File is the saved script's full name.
  void SaveAndRunRequested(const std::string& File);
  // A new script file: the type list should take the folder in again.
  void ScriptListChanged();

 private:
  TWindowServices& Services_;
};
