#pragma once

// A window's place as the window framework saves it (its saved-geometry form), made by hand: the
// frame and the inside as another screen had them.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QRect>

namespace fixtures {

inline QByteArray SavedWindowGeometry(const QRect& Frame, const QRect& Inside, bool Maximized,
                                      int ScreenWidth) {
  QByteArray Bytes;
  QDataStream Out(&Bytes, QIODevice::WriteOnly);
  Out.setVersion(QDataStream::Qt_4_0);
  // Form 3.0: frame, normal inside, screen, maximised, full screen, screen width, inside.
  Out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << Frame << Inside << qint32(0)
      << quint8(Maximized) << quint8(0) << qint32(ScreenWidth) << Inside;
  return Bytes;
}

}  // namespace fixtures
