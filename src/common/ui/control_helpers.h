#pragma once

// Helpers for controls: the combo box's change handler that the program can silence while it
// sets the text itself, the tree-node ancestry test, restarting a timer, the calculator edit's
// wheel step and the program's message box.

#include <QString>
#include <cstdint>
#include <functional>

#include "common/keyboard_helpers.h"

class QAction;
class QComboBox;
class QMenu;
class QObject;
class QTimer;
class QTreeWidgetItem;
class QWidget;

// A combo box's change handler: called with the box after its text changed.
using TComboChangeHandler = std::function<void(QComboBox* Sender)>;

// Installs Handler as the box's change handler (an empty handler silences the box).
void SetComboBoxOnChange(QComboBox* Box, TComboChangeHandler Handler);
TComboChangeHandler ComboBoxOnChange(QComboBox* Box);

// Saves the box's handler on the program-wide stack and installs Handler. Without a box only an
// empty entry is pushed. Pushes nest; each is matched by one pop on the same box.
void PushComboBoxOnChange(QComboBox* Box, TComboChangeHandler Handler);
// Restores the box's handler from the newest entry and drops that entry. On an empty stack the
// box keeps its handler and a message is shown.
void PopComboBoxOnChange(QComboBox* Box);
// Entries on the stack (for tests and checks).
size_t ComboBoxOnChangeDepth();

// True when Ancestor is the parent, grandparent, ... of Node; a node is not its own descendant.
bool IsTreeNodeDescendant(const QTreeWidgetItem* Node, const QTreeWidgetItem* Ancestor);

// Starts the timer's full interval again; nothing without a timer.
void RestartTimer(QTimer* Timer);

// A check item appended to Menu, named Name, checked as Checked.
QAction* AddCheckItem(QMenu* Menu, const char* Name, const char* Caption, bool Checked);

// Steps a calculator edit by one wheel event: nothing within MinDelay ms of the last applied
// step (any edit), nothing when Sender is not a calculator edit; otherwise the value moves by
// Step (negative unless Direction > 1) times the calculator-edit wheel factor of Shift.
void CalcEditWheelStep(QObject* Sender, TShiftState Shift, int32_t Direction, float Step,
                       uint32_t MinDelay);

// A field that turns its value with the mouse wheel (a spin box, a calculator edit, a combo
// box) does so only while it has the focus: a wheel over it otherwise goes on to what holds it,
// so that a page scrolled under a resting mouse scrolls on instead of changing the values that
// pass under the mouse. A click or Tab gives it the focus; the wheel alone does not.
void TakeWheelOnlyWithFocus(QWidget* Field);

// Names a widget (its objectName, by which tests and stored layouts find it) and gives it back.
template <class T>
T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(QLatin1String(Name));
  return Widget;
}

// Keeps Window above the window that Opener lies in while both are shown: the window system
// stacks a window over the one it belongs to, also over one that stays on top. Nothing without
// an opener or when the opener's window is not shown.
void KeepAboveOpener(QWidget& Window, const QWidget* Opener);

// The least width at which a title bar shows Window's title whole: the title in the bold
// application font, as title bars draw it, and room for the bar's icon and three buttons.
int32_t TitleBarWidth(const QWidget& Window);
// Keeps a window whose size the program sets (a fixed size, or its layout's) at least as wide as
// its title bar needs, so that the window system does not cut the title.
void FitWindowToTitle(QWidget& Window);

// The program's plain message box. Tests install a handler that records the text instead of
// opening a modal window; an empty handler restores the box.
void ShowMessage(const QString& Text);
// The same for a failure or a refusal: the box shows the warning icon.
void ShowErrorMessage(const QString& Text);
void SetShowMessageHandler(std::function<void(const QString&)> Handler);
