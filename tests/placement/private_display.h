#pragma once

// An X server of our own (Xvfb) with a window manager (openbox) on it, and what the window system
// says of a window: where its frame lies on the screen. The window manager frames the windows as
// a desktop does, so a title bar that ends above the screen shows here; the shared display of the
// other widget tests has no window manager and must keep none.

#include <sys/types.h>

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

class TPrivateDisplay {
 public:
  // Starts the server with one screen of the given size, then the window manager, and waits
  // (bounded) until the manager has taken the screen. Error says why when it did not.
  TPrivateDisplay(int Width, int Height);
  ~TPrivateDisplay();
  TPrivateDisplay(const TPrivateDisplay&) = delete;
  TPrivateDisplay& operator=(const TPrivateDisplay&) = delete;

  bool Ready() const { return Error.isEmpty(); }
  QString Error;
  // ":N", for DISPLAY.
  QString Name;

 private:
  pid_t Server = -1, Manager = -1;
  QString ConfigHome;
};

// Runs a program to its end (at most TimeoutMs) with the process's environment and returns what
// it wrote on its output; empty when it could not run or failed.
QString RunTool(const QString& Program, const QStringList& Arguments, int TimeoutMs = 5000);

// A window as the window system shows it.
struct TShownWindow {
  // The window manager has drawn its frame (and said how thick it is).
  bool Framed = false;
  bool Maximized = false;
  // The frame's outer rectangle (the window itself while it has none).
  QRect Frame;
};
// Nothing while the window is not mapped and viewable, or unknown.
std::optional<TShownWindow> QueryWindow(unsigned long Id);
// The part of the screen the window manager leaves to windows (its work area).
QRect WorkArea();

// The display the window-placement tests run on, made by their main: a small laptop screen,
// about as large as the program's designed main window.
constexpr int kPlacementScreenWidth = 1366;
constexpr int kPlacementScreenHeight = 768;
extern TPrivateDisplay* PlacementDisplay;
