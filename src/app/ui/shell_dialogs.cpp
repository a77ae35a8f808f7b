#include "app/ui/shell_dialogs.h"

#include <QApplication>
#include <QMessageBox>

bool TMessageBoxDialogs::ConfirmYesNo(QWidget* Parent, const QString& Text) {
  return QMessageBox::question(Parent, QApplication::applicationDisplayName(), Text,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void TMessageBoxDialogs::ShowMessage(QWidget* Parent, const QString& Text) {
  QMessageBox::information(Parent, QApplication::applicationDisplayName(), Text);
}

void TMessageBoxDialogs::ShowError(QWidget* Parent, const QString& Text) {
  QMessageBox::warning(Parent, QApplication::applicationDisplayName(), Text);
}

void ShowCommandMessage(IShellDialogs& Dialogs, QWidget* Parent, const QString& Text) {
  if (Text.startsWith(QLatin1String("Error"), Qt::CaseInsensitive)) {
    Dialogs.ShowError(Parent, Text);
  } else {
    Dialogs.ShowMessage(Parent, Text);
  }
}
