#pragma once

// Tool bars whose buttons are widgets of their own (named, with their own click handlers).

class QAbstractButton;
class QToolBar;
class QToolButton;

// Adds Button (a tool button or a check box) at the end of Bar. When Bar is too narrow for its
// buttons, the menu of its "››" button lists the buttons it hides, each with the button's caption,
// check mark and enabled state; choosing one clicks its button, so the entry runs what the button
// runs. A button that only opens a menu gives its entry that menu.
// (QToolBar::addWidget leaves such buttons out of that menu, so the "››" of a bar of them stays
// disabled and nothing is reachable.)
void AddToolBarButton(QToolBar* Bar, QAbstractButton* Button);

// The "››" button of Bar: shown while Bar hides some of its buttons. Null when the style gives
// the bar none.
QToolButton* ToolBarOverflowButton(const QToolBar* Bar);
