#pragma once

#include <Qt>

// The state of the modifier keys and mouse buttons at the moment a command runs (not taken from
// the event that triggered it).
enum class TStateKey { Shift, Ctrl, Alt, LeftButton, RightButton, MiddleButton };

bool IsKeyDown(TStateKey Key);
Qt::KeyboardModifiers HeldModifiers();
