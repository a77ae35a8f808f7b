#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/vector_types.h"
#include "model/editor_host.h"

class QObject;
class QUrl;
class QWidget;
class TColorDialogAdv;

// The main window's confirmations and messages, behind an interface so that tests answer them
// without a modal box.
class IShellDialogs {
 public:
  virtual ~IShellDialogs() = default;
  // A question with Yes and No; true for Yes.
  virtual bool ConfirmYesNo(QWidget* Parent, const QString& Text) = 0;
  // A question with Yes, No and Cancel (Esc answers Cancel). By default the Yes and No
  // question's answer.
  virtual TYesNoCancel ConfirmYesNoCancel(QWidget* Parent, const QString& Text) {
    return ConfirmYesNo(Parent, Text) ? TYesNoCancel::Yes : TYesNoCancel::No;
  }
  // Plain information.
  virtual void ShowMessage(QWidget* Parent, const QString& Text) = 0;
  // A failure or a refusal; the box shows the warning icon. By default shown as any message.
  virtual void ShowError(QWidget* Parent, const QString& Text) { ShowMessage(Parent, Text); }

  // The input dialogs of the window's commands. By default the real modal dialogs; true (or a
  // name) on OK, false (or empty) on Cancel.
  // The grid's plane (0 "X Y", 1 "X Z", 2 "Y Z") and size.
  virtual bool AskGridAxisAndSize(QWidget* Parent, int32_t& Axis, int32_t& Size);
  // Three values X, Y, Z, each within Min..Max.
  virtual bool AskThreeValues(QWidget* Parent, const QString& Caption, const QString& Prompt,
                              TAffineVector& Values, float Min, float Max);
  // The native file's info text.
  virtual bool AskInfoText(QWidget* Parent, std::string& Text);
  // The file to open or, with Adding, to add to the model; Filter in the dialog's form.
  virtual QString AskOpenFileName(QWidget* Parent, bool Adding, const QString& Folder,
                                  const QString& Filter);
  // Several files to read animations from; empty when cancelled.
  virtual QStringList AskOpenFileNames(QWidget* Parent, const QString& Folder,
                                       const QString& Filter);
  // The file to save to, starting at Proposed; the dialog opens on the filter entry Selected
  // (the first when it is empty or not listed), and Selected receives the chosen entry (left
  // empty when there is none to reconcile the name with).
  virtual QString AskSaveFileName(QWidget* Parent, const QString& Proposed, const QString& Filter,
                                  QString& Selected);
  // The material file of an OBJ save, given the proposed name.
  virtual QString AskMaterialFileName(QWidget* Parent, const QString& Proposed,
                                      const QString& Filter);
  // The work point's values with a live preview: Preview runs for the dialog's timer, the
  // dialog is placed for the window named HostName.
  virtual bool AskWorkPointLive(QWidget* Parent, const QString& Caption, const QString& Prompt,
                                TAffineVector& Values, float Min, float Max,
                                const QString& HostName,
                                const std::function<void(QObject*)>& Preview);
  virtual bool AskCameraFocusPosition(QWidget* Parent, TAffineVector& Position);
  virtual bool AskWorkPointSize(QWidget* Parent, float& Size);
  // A line of the work point's history (Lines: one per line); Index: the chosen line.
  virtual bool AskHistoryLine(QWidget* Parent, const std::string& Lines, int32_t& Index);
  // The colour picker, its Color written by the caller: Execute by default.
  virtual bool AskColour(TColorDialogAdv& Dialog);
  // A warning question with its own caption; true for Yes.
  virtual bool ConfirmWarning(QWidget* Parent, const QString& Caption, const QString& Text);
  // The picture dialog; true when its action button (ActionCaption) closed it.
  virtual bool ShowPicture(const QString& Caption, const QString& Prompt, const QImage& Picture,
                           const std::string& ActionCaption);
  // A local page or a web address, shown by the program the desktop opens it with; false when
  // none took it. By default the desktop's services.
  virtual bool OpenUrl(const QUrl& Url);
};

// The real dialogs: modal message boxes.
class TMessageBoxDialogs final : public IShellDialogs {
 public:
  bool ConfirmYesNo(QWidget* Parent, const QString& Text) override;
  TYesNoCancel ConfirmYesNoCancel(QWidget* Parent, const QString& Text) override;
  void ShowMessage(QWidget* Parent, const QString& Text) override;
  void ShowError(QWidget* Parent, const QString& Text) override;
};

// A message of the model's commands and readers: one that reports a failure (the program's
// failure texts begin with "Error") as an error, any other as information.
void ShowCommandMessage(IShellDialogs& Dialogs, QWidget* Parent, const QString& Text);
