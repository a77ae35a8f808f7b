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
  virtual void ShowMessage(QWidget* Parent, const QString& Text) = 0;
};

// The real dialogs: modal message boxes.
class TMessageBoxDialogs final : public IShellDialogs {
 public:
  bool ConfirmYesNo(QWidget* Parent, const QString& Text) override;
  void ShowMessage(QWidget* Parent, const QString& Text) override;
};
