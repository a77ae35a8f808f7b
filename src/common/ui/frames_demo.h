#pragma once

// A developer window with one of each edit frame; every change notification is written to its
// log.

class QWidget;

void ShowFramesDemo(QWidget* parent);
