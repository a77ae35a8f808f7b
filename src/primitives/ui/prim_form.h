#pragma once

// TPrimForm, the script editor window: a Pascal-coloured editor for primitive scripts with a
// message list (a double click goes to the message's line), an output pane that sits right,
// at the bottom or in its own tab, find and replace bars, and the file commands. "Save and
// run" saves the script and asks the primitive page to run it (SaveAndRunRequested).
//
// The script bridge fills it through TScriptEditorLink: after each run it offers the run
// script ("Load script '…' ?"), and lists the run's messages; scripts write the output pane.
// Closing the window only hides it.

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <string>

#include "app/ui/shell_dialogs.h"
#include "primitives/script_bridge.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QsciLexerPascal;
class QsciScintilla;
struct TScriptEditorText;

// Where the output pane sits (the tags of the "Script output position" items).
enum class TScriptOutputPosition : int32_t { SingleTab = 1, Right = 2, Bottom = 3 };

class TPrimForm : public QMainWindow, public TScriptEditorLink {
  Q_OBJECT
 public:
  // Owner: the main window (the editor stays above it). Dialogs answers the questions and
  // the save dialog; null: message boxes and Qt's file dialog.
  explicit TPrimForm(QWidget* Owner, IShellDialogs* Dialogs = nullptr);
  ~TPrimForm() override;

  // The bridge's program is there (code proposals would ask it).
  bool Engine = false;
  // The script the bridge last read: its full name and text.
  std::string LastRunFile;
  std::string LastRunText;
  // Where a script typed without a file is saved first (ends with a separator; empty: the
  // current folder).
  std::string ScriptsFolder;

  // TScriptEditorLink.
  void SetEngineAvailable(bool Available) override { Engine = Available; }
  std::string FileName() const override { return FFileName; }
  void SetLastRun(const std::string& File, const std::string& Text) override;
  void ShowLoadQuestion(const std::string& Text) override;
  void SetMessages(const std::string& Text) override;
  void SetOutputText(const std::string& Text) override;
  std::string OutputText() const override;

  // Takes a script over into the editor (full name and text), as "yes" does for the run one.
  void TakeOverScript(const std::string& FullName, const std::string& Text);
  // Reads FullName and takes it over; false (editor unchanged) when it does not read.
  bool OpenScriptFile(const std::string& FullName);
  // Reads FullName and offers it as the bridge offers a run script (the question panel, unless
  // the editor holds it); false (nothing changed) when it does not read.
  bool OfferScriptFile(const std::string& FullName);
  // The editor's text as the file would hold it.
  std::string EditorText() const;

  // The output position as stored: the pending stored one until the first show applied it.
  int32_t ScriptOutputPosition() const;
  // The stored position, applied once the window is shown the first time (out of 1..3: 2).
  void SetStoredOutputPosition(int32_t Position);
  // Puts the window back to its designed layout (output right), as it is saved at shut-down.
  void RestoreDesignedLayout();
  bool StayOnTop() const;
  void SetStayOnTop(bool Value);

  // Handlers.
  void NewScript1Click();
  void SaveAndRun1Click();
  void SaveAs1Click();
  void Save1Click();
  void Backup1Click();
  // Cut (0), Copy (1), Paste (2), Delete (3), Select All (4).
  void EditCommandClick(int32_t Tag);
  // Find (0) or Replace (1).
  void Find1Click(int32_t Tag);
  // The output position items' tags (TScriptOutputPosition).
  void OutputPositionClick(int32_t Tag);
  void FindNextClick(bool Forward);
  void ReplaceNextClick(bool Forward);
  void ListBox1DblClick();
  // "yes" (1) or "no" (2).
  void QuestionButtonClick(int32_t Tag);
  void Timer1Timer();

  // Controls.
  QFrame* Panel1;  // the question panel
  QLabel* Label1;
  QPushButton* Button1;   // "yes"
  QPushButton* Button2;   // "no"
  QSplitter* Splitter1;   // right output panel's splitter (editor column | right panel)
  QFrame* Panel2;         // right output panel
  QPlainTextEdit* Memo1;  // the output memo
  QTabWidget* PageControl1;
  QWidget* TabSheet1;  // "Current script"
  QWidget* TabSheet2;  // "Script output"
  QsciScintilla* SynEdit1;
  QsciLexerPascal* SynPasSyn1;
  QFrame* ReplaceBar;
  QLineEdit* ReplaceFindEdit;
  QLineEdit* ReplaceToEdit;
  QCheckBox* ReplaceIgnoreCase;
  QFrame* FindBar;
  QLineEdit* FindEdit;
  QCheckBox* FindIgnoreCase;
  QSplitter* Splitter2;   // editor area | bottom output panel | message list
  QFrame* Panel3;         // bottom output panel
  QListWidget* ListBox1;  // the message list
  QLabel* StatusPanel0;
  QLabel* StatusPanel1;
  QTimer* Timer1;
  QAction* NewScript1;
  QAction* SaveAndRun1;
  QAction* SaveAs1;
  QAction* Save1;
  QAction* Backup1;
  QAction* StayOnTop1;
  QAction* Right1;
  QAction* Bottom1;
  QAction* SingleTab1;
  QAction* SaveAndRun2;  // the top-level item

 signals:
  // "Save and run", "Save as ..." and "New script" saved FileName: run it on the page.
  void SaveAndRunRequested(const QString& FileName);
  // A new script file was written: the page lists the scripts folder again.
  void ScriptListChanged();

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  std::string FFileName;
  bool FEditorFirstShow = true;
  TScriptOutputPosition FPosition = TScriptOutputPosition::Right;
  TScriptOutputPosition FStoredPosition = TScriptOutputPosition::Right;
  TMessageBoxDialogs FDefaultDialogs;
  IShellDialogs* FDialogs;
  // The scripts' output as they wrote it (the memo shows it).
  std::string FOutputText;
  // The output panes' sizes, kept while they are hidden.
  int32_t FRightWidth = 161;
  int32_t FBottomHeight = 161;

  void BuildMenus();
  QFrame* BuildSearchBar(bool Replace);
  void SetFileName(const std::string& FullName);
  // Writes the editor's text to FullName; false (message shown) when that failed.
  bool WriteScript(const std::string& FullName);
  // The save dialog from Folder with Proposed; until a ".pas" name or cancel. Empty: cancelled.
  std::string AskScriptFileName(const std::string& Folder, const std::string& Proposed);
  // Where the save dialog opens for a script without a file: the scripts folder, else the run
  // script's folder.
  std::string UnnamedScriptFolder() const;
  // Asks a name for the script without a file (the next free "NewScript" name proposed), writes
  // it there and makes it the script's file. False when cancelled or not written.
  bool SaveUnnamedScript();
  // Writes the editor's text to its file (one asked for when it has none, as above); false when
  // cancelled or not written.
  bool SaveCurrentScript();
  // The editor holds text that its file does not (or text typed without a file).
  bool HoldsUnsavedText() const;
  TScriptEditorText EditorState() const;
  bool FindAndSelect(const QString& Text, bool IgnoreCase, bool Forward);
  void ShowCurrentScriptTab();
  void HideSearchBars();
  void ShowCaretPosition();
  // Adds Delta to the window's size (a pane came or went), keeping the editor's size.
  void GrowWindow(int32_t Width, int32_t Height);
};
