#pragma once

// The "Texture paths" window: the ordered list of texture folders with add, replace, delete,
// move up and down, a folder picker and the purge of folders that do not exist or repeat.
// Folders that do not exist show grey.

#include <QDialog>

#include "app/texture_paths.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TPathesEditor : public QDialog {
  Q_OBJECT
 public:
  TPathesEditor(QWidget* Parent, const QString& PathsText);

  // The folder the picker starts in when the edit names none.
  QString DefaultFolder;
  // The list joined into one text, each folder followed by ";": set when the window closes.
  QString ResultText() const { return JoinPaths(FList.Items); }
  // The folder picker (tests override it and need no modal window): start folder in, the
  // chosen folder out (empty when cancelled).
  virtual QString ChooseFolder(const QString& Start);

  QListWidget* ListBox1;
  QLineEdit* Edit1;
  QToolButton *SpeedButton1, *SpeedButton2;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Shows FList in the controls and enables the buttons.
  void ShowList();
  void ButtonsEnabling();
  void Button6Click();

  TTexturePathList FList;
  bool FFilling = false;
};
