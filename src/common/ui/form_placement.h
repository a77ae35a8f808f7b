#pragma once

// Restoring and saving a window's size and place through the form storage, and keeping a window
// whole inside its screen's free area (frame included).

#include <QString>
#include <cstdint>

class QWidget;
class TFormStorage;

// Empty names, names the storage lacks, texts that are no integer and a stored -1 leave their
// property unchanged; the result is brought inside the screen's free area in any case (a
// placement stored on a larger screen, or a designed one that does not fit). Nothing happens
// without a form or a storage.
void RestoreFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                          const QString& TopName, const QString& WidthName,
                          const QString& HeightName, int32_t MinWidth, int32_t MinHeight);
// Writes the form's place (its frame's corner, as it is restored) and inside size into the
// entries the storage holds; creates none.
void SaveFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                       const QString& TopName, const QString& WidthName, const QString& HeightName);

// Moves and shrinks a window (not a maximised or full-screen one) so that its frame lies inside
// the free area of the screen it is on. Before the window system has framed it, the frame of
// another shown window (or a title bar's allowance) stands for its own; the first show checks
// again with the real frame.
void KeepFormOnScreen(QWidget* Form, int32_t MinWidth = 0, int32_t MinHeight = 0);

// Routes the storage's read-error messages to the program's message box.
void InstallFormStorageMessages();
