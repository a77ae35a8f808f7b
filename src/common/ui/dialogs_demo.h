#pragma once

// A developer window with one button per input dialog; each result is written to its log.

class QWidget;

void ShowDialogsDemo(QWidget* parent);
