#pragma once

// The main window's file commands: File > New, Open, Add, Save, Save as and the native save
// options, and Options > Show statistic and Show material-texture names. The work is done by the
// headless file dispatch; this side runs the dialogs, stops the clocks and refreshes the lists.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class QAction;
class QMenu;
class QProgressDialog;
class TFileDispatch;
class TKeptClocks;
class TUndoTx;
class TWindowServices;
struct TNativeSaveOptions;

class TFileCommandsController : public QObject {
  Q_OBJECT
 public:
  // File1 gets its items before Before (the recent files' menu; its end without it), Options1
  // "Show statistic" and "Show material-texture names". The save options' checks are stored
  // properties of the settings store.
  TFileCommandsController(TWindowServices& Services, QMenu* File1, QAction* Before,
                          QMenu* Options1);
  ~TFileCommandsController() override;

  QAction* New1 = nullptr;          // "New ( clear all )"
  QAction* Newdocument1 = nullptr;  // "New model"
  QAction* Open1 = nullptr;
  QAction* Addfromfile1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* Saveas1 = nullptr;
  QMenu* Saveoptions1 = nullptr;
  QAction* VXMmakebackup1 = nullptr;
  QAction* VXMSavetextures1 = nullptr;
  QAction* VXMSavenormals1 = nullptr;
  QAction* VXMSavesmoothgroups1 = nullptr;
  QAction* VXMSaveunusedmaterial1 = nullptr;
  QAction* VXMNormalizebonesweight1 = nullptr;
  // "VXM Physics Newton", the last check of the save options; the physics page answers it.
  QAction* VXMPhysicsNewton1 = nullptr;
  QAction* Showstatistic1 = nullptr;
  QAction* Showmaterialtexturenames1 = nullptr;
  // "Add many animations from file ...", beside "Add from file"; the skeleton page answers it.
  QAction* Addanimations1 = nullptr;
  std::unique_ptr<TFileDispatch> Files;
  // The save dialog's file type (from 1), the one chosen last; a stored property.
  int32_t SaveDialog1FilterIndex = 1;
  // The open dialog's filter, in the "Description|masks|..." form.
  QString OpenDialog1Filter;

  // Makes the dispatch over the document; it names the model in ModelFileName.
  void InstallFileDispatch(std::string& ModelFileName);
  // At the first show, when the editors exist: hands them and the texture undo list to the
  // dispatch and starts the new document.
  void CreateFileCommands(TUndoTx* TextureUndo);

  void New1Click();
  void Newdocument1Click();
  void Open1Click();
  void Addfromfile1Click();
  void Save1Click();
  void Saveas1Click();
  // Opens or saves through the dispatch with the clocks stopped; true on success.
  bool OpenFileCommand(const QString& FileName, bool Add, const QString& Extra, bool AddToHistory);
  bool SaveToFile(const QString& FileName);
  void Showstatistic1Click();
  void Showmaterialtexturenames1Click();
  TNativeSaveOptions CheckedSaveOptions() const;

  // What the dispatch asks of the window: the OBJ save's material file, whether a file that is
  // not the save's own may be replaced, a Quake III animation configuration, and the clocks
  // stopped for the time of a read.
  bool ChooseMaterialFileName(std::string& FileName);
  bool MaterialFileReplaceAllowed(const std::string& FileName) const;
  bool ConfirmReplaceFile(const std::string& FileName);
  // A save waits for another (of its file or folder): after a moment a window says so and lets
  // the user cancel; the editor's windows keep drawing meanwhile.
  bool KeepWaitingForSave(const std::string& What, double Seconds);
  void SaveWaitEnded();
  bool ChooseAnimationConfigFile(std::string& FileName);
  void BeginLongOperation();
  void EndLongOperation();

 private:
  void OpenFromDialog(bool Add);

  TWindowServices& Services_;
  // The frame clock's and Timer1's state before a long operation stopped them.
  std::pair<bool, bool> LongOperationClocks_{false, false};
  // The existing file last chosen in the material file's dialog, whose replacing the dialog
  // confirmed.
  std::string ConfirmedMaterialFile_;
  // The window that tells of a save's wait, while it waits.
  std::unique_ptr<QProgressDialog> SaveWait_;
  // The clocks as they were before a save's wait stopped them.
  std::unique_ptr<TKeptClocks> SaveWaitClocks_;
};
