#include "app/key_state.h"

#include <QGuiApplication>

#include "common/keyboard_helpers.h"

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
      return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case TStateKey::RightButton:
      return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    case TStateKey::MiddleButton:
      return QGuiApplication::mouseButtons().testFlag(Qt::MiddleButton);
  }
  return false;
}
