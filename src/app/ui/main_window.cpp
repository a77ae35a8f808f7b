#include "app/ui/main_window.h"

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Vexmo 3D"));
  resize(1024, 768);
}
