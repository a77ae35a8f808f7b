/*
 * Answers key, button and cursor questions from the state at the moment of the call. Buttons and
 * cursor come from a replaceable pointer source, but modifiers are read through QueryHeldModifiers
 * whatever source is set.
 */
#include "app/key_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <utility>

#include "common/keyboard_helpers.h"

namespace {

// Not owned: whoever installs a state through UsePointerState must put the earlier one back before
// destroying it.
TPointerState* Pointer = nullptr;

Qt::MouseButtons HeldButtons() {
  return Pointer ? Pointer->Buttons() : QGuiApplication::mouseButtons();
}

}  // namespace

Qt::KeyboardModifiers HeldModifiers() {
  return QueryHeldModifiers();
}

bool IsKeyDown(TStateKey Key) {
  switch (Key) {
    case TStateKey::Shift:
      return HeldModifiers().testFlag(Qt::ShiftModifier);
    case TStateKey::Ctrl:
      return HeldModifiers().testFlag(Qt::ControlModifier);
    case TStateKey::Alt:
      return HeldModifiers().testFlag(Qt::AltModifier);
    case TStateKey::LeftButton:
      return HeldButtons().testFlag(Qt::LeftButton);
    case TStateKey::RightButton:
      return HeldButtons().testFlag(Qt::RightButton);
    case TStateKey::MiddleButton:
      return HeldButtons().testFlag(Qt::MiddleButton);
  }
  return false;
}

QPoint CursorScreenPos() {
  return Pointer ? Pointer->Cursor() : QCursor::pos();
}

TPointerState* UsePointerState(TPointerState* State) {
  return std::exchange(Pointer, State);
}
