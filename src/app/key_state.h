#pragma once

#include <QPoint>
#include <Qt>
#include <functional>

// The state of the modifier keys and mouse buttons at the moment a command runs (not taken from
// the event that triggered it).
enum class TStateKey { Shift, Ctrl, Alt, LeftButton, RightButton, MiddleButton };

bool IsKeyDown(TStateKey Key);
Qt::KeyboardModifiers HeldModifiers();

// The mouse cursor's position on the screen at the moment it is asked for.
QPoint CursorScreenPos();

// A pointer of a test's own: while one lives, CursorScreenPos answers with what ReadCursor returns
// and IsKeyDown's mouse buttons with Held, instead of the window system's. ReadCursor runs at every
// read of the cursor, so a test can make the pointer move at any moment of a per-frame update.
class TPointerForTests {
 public:
  TPointerForTests(std::function<QPoint()> ReadCursor, Qt::MouseButtons Held);
  ~TPointerForTests();
  TPointerForTests(const TPointerForTests&) = delete;
  TPointerForTests& operator=(const TPointerForTests&) = delete;

  std::function<QPoint()> Read;
  Qt::MouseButtons Buttons;

 private:
  TPointerForTests* FOuter;
};
