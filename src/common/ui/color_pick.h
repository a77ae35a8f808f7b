#pragma once

// The one place where the edit frames ask the user for a colour. The main window lends its
// colour picker here for as long as it lives; without one nothing is picked.

#include <QColor>
#include <cstdint>
#include <functional>

class QWidget;

// The settings keep colours as Windows colour integers: red in the low byte.
inline QColor QColorOfWindows(int32_t C) {
  return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}
inline int32_t WindowsOfQColor(const QColor& C) {
  return C.red() | (C.green() << 8) | (C.blue() << 16);
}

// Starts with Color; true and the chosen colour in Color (alpha kept) when the user accepts.
bool PickColor(QWidget* Parent, QColor& Color);

// The main window and tests install their own; an empty function leaves no picker.
void SetPickColorHandler(std::function<bool(QWidget*, QColor&)> Handler);
