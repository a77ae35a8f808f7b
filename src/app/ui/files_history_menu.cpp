#include "app/ui/files_history_menu.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

TFilesHistoryMenu::TFilesHistoryMenu(TFilesHistory& History, QMenu* Menu, QObject* Parent)
    : QObject(Parent), History_(History), Menu_(Menu) {
  connect(&History_, &TFilesHistory::MenuChanged, this, &TFilesHistoryMenu::Rebuild);
}

void TFilesHistoryMenu::Rebuild() {
  if (!Menu_) return;
  // The clicked item may be the one being replaced: old items go once the click is done.
  const QList<QAction*> Old = Menu_->actions();
  for (QAction* Item : Old) {
    Menu_->removeAction(Item);
    Item->deleteLater();
  }
  for (const TFilesHistory::TMenuEntry& Entry : History_.MenuEntries()) {
    QAction* Item = Menu_->addAction(Entry.Caption);
    Item->setToolTip(Entry.Hint);
    Item->setStatusTip(Entry.Hint);
    const QString Hint = Entry.Hint;
    connect(Item, &QAction::triggered, this, [this, Hint] {
      // Run after the menu has closed, so that rebuilding it and opening a file happen outside
      // the menu's own event handling.
      QTimer::singleShot(0, this, [this, Hint] { History_.ItemClick(Hint); });
    });
  }
  Menu_->setToolTipsVisible(true);
}
