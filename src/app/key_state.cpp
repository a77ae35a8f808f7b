#include "app/key_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <utility>

#include "common/keyboard_helpers.h"

namespace {

TPointerForTests* TestPointer = nullptr;

Qt::MouseButtons HeldButtons() {
  return TestPointer ? TestPointer->Buttons : QGuiApplication::mouseButtons();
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
  return TestPointer ? TestPointer->Read() : QCursor::pos();
}

TPointerForTests::TPointerForTests(std::function<QPoint()> ReadCursor, Qt::MouseButtons Held)
    : Read(std::move(ReadCursor)), Buttons(Held), FOuter(TestPointer) {
  TestPointer = this;
}

TPointerForTests::~TPointerForTests() {
  TestPointer = FOuter;
}
