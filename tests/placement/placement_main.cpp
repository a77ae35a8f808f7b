// The window-placement tests run on an X server of their own, 1366 x 768, with a window manager:
// the application object connects to it, and the program the tests start opens its windows there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSurfaceFormat>
#include <cstdio>
#include <memory>

#include "common/core_routines.h"
#include "engine/render/scene_viewer.h"
#include "formats/format_registry.h"
#include "private_display.h"

TPrivateDisplay* PlacementDisplay = nullptr;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // A server or window manager that did not come up (seen once on a loaded machine) is tried
  // again on a fresh server; what went wrong is told.
  std::unique_ptr<TPrivateDisplay> Display;
  for (int Attempt = 0; Attempt < 3 && !(Display && Display->Ready()); ++Attempt) {
    if (Display) std::fprintf(stderr, "%s\n", qPrintable(Display->Error));
    Display.reset();
    Display = std::make_unique<TPrivateDisplay>(kPlacementScreenWidth, kPlacementScreenHeight);
  }
  PlacementDisplay = Display.get();
  if (!Display->Ready()) {
    // Every test fails with the reason; the application object needs some platform to exist.
    qputenv("QT_QPA_PLATFORM", "offscreen");
  } else {
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
  }
  // Set up as the program's own start does.
  QSurfaceFormat::setDefaultFormat(ViewerSurfaceFormat());
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  int Result = 0;
  {
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexmo3D"));
    ForceDecimalPoint();
    RegisterVectorFileFormats();
    Result = RUN_ALL_TESTS();
  }
  Display.reset();
  return Result;
}
