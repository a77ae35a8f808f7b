#pragma once

// The key and wheel stepping the tool windows share: which of their number edits has the
// focus, and how many steps a key or a wheel turn asks of it.

#include <QWidget>
#include <array>
#include <cstddef>

// The first focused edit's index; Edits.size() for none.
template <class TEdit, std::size_t N>
std::size_t FocusedEditIndex(const std::array<TEdit*, N>& Edits) {
  for (std::size_t I = 0; I < N; ++I) {
    if (Edits[I]->hasFocus()) return I;
  }
  return N;
}

// Page Up 10, Page Down -10, Up 1, Down -1; without a key (0) the wheel's sign; else 0.
inline double KeyOrWheelSteps(int Key, int Wheel) {
  switch (Key) {
    case 0:
      return Wheel > 0 ? 1 : (Wheel < 0 ? -1 : 0);
    case Qt::Key_PageUp:
      return 10;
    case Qt::Key_PageDown:
      return -10;
    case Qt::Key_Up:
      return 1;
    case Qt::Key_Down:
      return -1;
    default:
      return 0;
  }
}
