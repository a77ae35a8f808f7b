#pragma once

// The one place where the edit frames ask the user for a colour. The system colour dialog
// serves until the program's own colour picker takes its place here.

#include <QColor>
#include <functional>

class QWidget;

// Starts with Color; true and the chosen colour in Color when the user accepts.
bool PickColor(QWidget* Parent, QColor& Color);

// Tests and the picker install their own; an empty function restores the system dialog.
void SetPickColorHandler(std::function<bool(QWidget*, QColor&)> Handler);
