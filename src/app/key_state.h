#pragma once

#include <QPoint>
#include <Qt>

// The state of the modifier keys and mouse buttons at the moment a command runs (not taken from
// the event that triggered it).
enum class TStateKey { Shift, Ctrl, Alt, LeftButton, RightButton, MiddleButton };

bool IsKeyDown(TStateKey Key);
Qt::KeyboardModifiers HeldModifiers();

// The mouse cursor's position on the screen at the moment it is asked for.
QPoint CursorScreenPos();

// Where the pointer is and which of its buttons are down. The editor reads the window system's;
// whoever drives the editor otherwise (a recorded drag played back, a test) sets its own.
class TPointerState {
 public:
  virtual ~TPointerState() = default;
  virtual QPoint Cursor() = 0;
  virtual Qt::MouseButtons Buttons() = 0;
};
// The pointer CursorScreenPos and IsKeyDown read from now on (null: the window system's); returns
// the one read before.
TPointerState* UsePointerState(TPointerState* State);
