#pragma once

#include <QObject>
#include <QPointer>

#include "app/recent_files.h"

class QMenu;

// Shows a recent-files list as the numbered items of a submenu.
class TFilesHistoryMenu : public QObject {
  Q_OBJECT
 public:
  TFilesHistoryMenu(TFilesHistory& History, QMenu* Menu, QObject* Parent = nullptr);
  // Rebuilds the submenu from the list.
  void Rebuild();

 private:
  TFilesHistory& History_;
  QPointer<QMenu> Menu_;
};
