#pragma once

#include <QMainWindow>

// The main window. For now it carries the program's caption; the shell fills it in.
class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
};
