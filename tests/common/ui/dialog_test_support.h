#pragma once

// Drives a modal dialog from inside its own event loop: the action runs once the dialog is the
// active modal widget and must close it (a key click on OK/Cancel or Esc). A dialog still open
// after a few seconds is rejected, so a broken test fails instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

template <typename TDialog = QDialog>
void WhenDialogOpens(std::function<void(TDialog&)> Action) {
  QTimer::singleShot(0, [Action] {
    auto* D = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    if (!D) return;
    QPointer<TDialog> Guard(D);
    Action(*D);
    QTimer::singleShot(5000, [Guard] {
      if (Guard && Guard->isVisible()) Guard->reject();
    });
  });
}

inline void ClickOk(QWidget& D) {
  QTest::keyClick(&D, Qt::Key_Return);
}
inline void PressEsc(QWidget& D) {
  QTest::keyClick(&D, Qt::Key_Escape);
}
