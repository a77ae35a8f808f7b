/*
 * Shows a square picture with a grid and a cross-shaped marker, and reports where the user presses
 * or drags on it. Both labels send their mouse events through one event filter, which converts the
 * position to picture pixels and emits Picked. The pictures are drawn once, in the constructor.
 */
#include "meshedit/ui/texture_point_picker.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int PictureSize = 128;
constexpr int MarkerSize = 9;

QPixmap UnitSquarePicture() {
  QPixmap Picture(PictureSize, PictureSize);
  Picture.fill(Qt::white);
  QPainter P(&Picture);
  P.setPen(QColor(0xC0, 0xC0, 0xC0));
  for (int k = 1; k < 4; ++k) {
    const int At = k * PictureSize / 4;
    P.drawLine(At, 0, At, PictureSize - 1);
    P.drawLine(0, At, PictureSize - 1, At);
  }
  P.setPen(Qt::black);
  // An outline drawn with a one-pixel pen covers one pixel more than the given size, so 127
  // reaches the last row and column.
  P.drawRect(0, 0, PictureSize - 1, PictureSize - 1);
  return Picture;
}

QPixmap MarkerPicture() {
  QPixmap Marker(MarkerSize, MarkerSize);
  Marker.fill(Qt::transparent);
  QPainter P(&Marker);
  P.setPen(QPen(Qt::red, 1));
  P.drawLine(MarkerSize / 2, 0, MarkerSize / 2, MarkerSize - 1);
  P.drawLine(0, MarkerSize / 2, MarkerSize - 1, MarkerSize / 2);
  P.drawRect(MarkerSize / 2 - 2, MarkerSize / 2 - 2, 4, 4);
  return Marker;
}

}  // namespace

TTexturePointPicker::TTexturePointPicker(QWidget* Parent) : QFrame(Parent) {
  setObjectName(QStringLiteral("Panel16"));
  setFrameShape(QFrame::StyledPanel);
  setFixedSize(PictureSize + 16, PictureSize + 16);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(UnitSquarePicture());
  Image1->setGeometry(8, 8, PictureSize, PictureSize);
  Label8 = new QLabel(this);
  Label8->setObjectName(QStringLiteral("Label8"));
  Label8->setPixmap(MarkerPicture());
  // Centres the marker on the picture's lower left corner: its top left is at (4, 132), so its
  // middle pixel is at (8, 136).
  Label8->setGeometry(8 - MarkerSize / 2, 8 + PictureSize - MarkerSize / 2, MarkerSize, MarkerSize);
  Label8->raise();
  Image1->installEventFilter(this);
  Label8->installEventFilter(this);
}

bool TTexturePointPicker::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type T = Event->type();
  if ((Watched == Image1 || Watched == Label8) &&
      (T == QEvent::MouseButtonPress || T == QEvent::MouseMove)) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    const bool Press = T == QEvent::MouseButtonPress;
    // A drag counts only while the left button alone is held.
    if (Press || Mouse->buttons() == Qt::LeftButton) {
      QPoint At = Mouse->position().toPoint();
      // On the marker: marker position plus offset, less the picture's position.
      if (Watched == Label8) At += Label8->pos() - Image1->pos();
      // A press of any mouse button gets here. The point is not clamped, so a drag that leaves the
      // picture gives coordinates below 0 or above 127. A press on the middle (4, 4) of the marker
      // at its starting place gives (0, 128).
      emit Picked(At);
      return true;
    }
  }
  return QFrame::eventFilter(Watched, Event);
}
