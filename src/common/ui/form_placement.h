#pragma once

// Restoring and saving a window's size and place through the form storage, kept on the screen.

#include <QString>
#include <cstdint>

class QWidget;
class TFormStorage;

// Empty names, names the storage lacks, texts that are no integer and a stored -1 leave their
// property unchanged. Nothing happens without a form or a storage.
void RestoreFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                          const QString& TopName, const QString& WidthName,
                          const QString& HeightName, int32_t MinWidth, int32_t MinHeight);
// Writes the form's place and size into the entries the storage holds; creates none.
void SaveFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                       const QString& TopName, const QString& WidthName, const QString& HeightName);

// Routes the storage's read-error messages to the program's message box.
void InstallFormStorageMessages();
