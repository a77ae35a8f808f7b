#pragma once

// The X/Y/Z dialog with live preview: while it is open, the current values are written as vector
// text into the tool tip (the hint) of a host window found by its object name, and a timer of
// the dialog's own, owned by the host, calls the caller's event every 100 ms; the event reads the
// host's hint and previews the values. The dialog never undoes a preview: after a false result
// the caller restores what it showed.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

// The caller's preview event; Sender is the preview timer.
using TPreviewEvent = std::function<void(QObject* Sender)>;

// False at once, showing nothing, when no top-level window carries HostName. The host's hint is
// empty again, and the timer gone, when the call returns.
bool InputQueryXYZLive(const QString& Caption, const QString& Prompt, float& X, float& Y, float& Z,
                       const QString& HostName, TPreviewEvent Event, float MinX, float MaxX,
                       float MinY, float MaxY, float MinZ, float MaxZ, int32_t StepX, int32_t StepY,
                       int32_t StepZ);
