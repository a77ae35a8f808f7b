#pragma once

// Restoring and saving a window's size and place through the form storage, and keeping every
// window whole inside its screen's free area, frame and title bar included.
//
// A window's place is its frame's outer corner (where a window is moved to); its size is the
// inside (what it is resized to). The window system tells the frame's thickness only once it has
// framed a window: until then the frame of another window of the program (one window manager
// frames them alike), or the one seen last, stands for it.

#include <QByteArray>
#include <QString>
#include <cstdint>

class QWidget;
class TFormStorage;

// Empty names, names the storage lacks, texts that are no integer and a stored -1 leave their
// property unchanged; the result is brought inside the screen's free area in any case (a
// placement stored on a larger screen, or a designed one that does not fit). A window whose
// place is left to the window system keeps it so. Nothing happens without a form or a storage.
void RestoreFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                          const QString& TopName, const QString& WidthName,
                          const QString& HeightName, int32_t MinWidth, int32_t MinHeight);
// Writes the form's place (its frame's corner, as it is restored) and inside size into the
// entries the storage holds; creates none.
void SaveFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                       const QString& TopName, const QString& WidthName, const QString& HeightName);

// Shrinks a window (not a maximised or full-screen one) to the room the free area of its screen
// leaves it and its frame, and moves one that has a place of its own so that its frame lies
// inside.
void KeepFormOnScreen(QWidget* Form, int32_t MinWidth = 0, int32_t MinHeight = 0);

// From now on every window of the application that shows is kept whole inside its screen's free
// area: before the window system maps it, with the frame it is assumed to get (a dialog the
// window framework centres by a frame it guesses comes inside here), and again once the window
// system has framed it or it returns from the maximised state, with its own frame. A window closed
// and shown again opens with the frame's corner and the size it was closed with (where the user
// left it), unless the program has placed or sized it since. Installing it again does nothing.
void InstallWindowPlacementGuard();

// Restores a window from the window framework's saved geometry of it (its inside, the frame
// around it, whether it was maximised) and keeps it whole inside this screen's free area: a
// placement saved on a larger screen opens whole. The saved frame stands for the one the window
// system will draw, here and for the other windows, until one is framed. False when Saved is not
// such a geometry (the window is left as it was).
bool RestoreFormGeometry(QWidget* Form, const QByteArray& Saved, int32_t MinWidth,
                         int32_t MinHeight);

// Routes the storage's read-error messages to the program's message box.
void InstallFormStorageMessages();
