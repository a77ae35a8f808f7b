#pragma once

#include <QString>

class QWidget;

// The main window's confirmations and messages, behind an interface so that tests answer them
// without a modal box.
class IShellDialogs {
 public:
  virtual ~IShellDialogs() = default;
  // A question with Yes and No; true for Yes.
  virtual bool ConfirmYesNo(QWidget* Parent, const QString& Text) = 0;
  // Plain information.
  virtual void ShowMessage(QWidget* Parent, const QString& Text) = 0;
  // A failure or a refusal; the box shows the warning icon. By default shown as any message.
  virtual void ShowError(QWidget* Parent, const QString& Text) { ShowMessage(Parent, Text); }
};

// The real dialogs: modal message boxes.
class TMessageBoxDialogs final : public IShellDialogs {
 public:
  bool ConfirmYesNo(QWidget* Parent, const QString& Text) override;
  void ShowMessage(QWidget* Parent, const QString& Text) override;
  void ShowError(QWidget* Parent, const QString& Text) override;
};

// A message of the model's commands and readers: one that reports a failure (the program's
// failure texts begin with "Error") as an error, any other as information.
void ShowCommandMessage(IShellDialogs& Dialogs, QWidget* Parent, const QString& Text);
