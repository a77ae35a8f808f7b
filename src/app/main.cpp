#include <QApplication>
#include <QSurfaceFormat>

#include "app/ui/main_window.h"
#include "common/core_routines.h"
#include "engine/render/scene_viewer.h"
#include "formats/format_registry.h"

int main(int argc, char** argv) {
  // The viewers share one set of GL buffers and textures; both must be set before any window.
  QSurfaceFormat::setDefaultFormat(ViewerSurfaceFormat());
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vexmo3D"));
  // The application object takes the user's locale; numbers as text keep the point.
  ForceDecimalPoint();
  SetBeepHandler([] { QApplication::beep(); });
  RegisterVectorFileFormats();
  int Result = 0;
  {
    TForm1 Form1;
    Form1.show();
    Result = QApplication::exec();
  }
  SetBeepHandler(nullptr);
  return Result;
}
