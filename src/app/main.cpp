#include <QApplication>

#include "app/ui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vexmo3D"));
  TForm1 form;
  form.show();
  return QApplication::exec();
}
