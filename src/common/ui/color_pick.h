#pragma once

// The one place where the edit frames ask the user for a colour. The main window lends its
// colour picker here for as long as it lives; without one nothing is picked.

#include <QColor>
#include <functional>

class QWidget;

// Starts with Color; true and the chosen colour in Color (alpha kept) when the user accepts.
bool PickColor(QWidget* Parent, QColor& Color);

// The main window and tests install their own; an empty function leaves no picker.
void SetPickColorHandler(std::function<bool(QWidget*, QColor&)> Handler);
