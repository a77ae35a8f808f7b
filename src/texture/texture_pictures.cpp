#include "texture/texture_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include "engine/random_generator.h"

QImage MakeVexmoLogo() {
  // A blue ground fading to white and a bold "V" of two slanted bars with a light edge; drawn
  // with shapes only, so it needs no fonts.
  QImage L(256, 128, QImage::Format_RGB32);
  QPainter P(&L);
  P.setRenderHint(QPainter::Antialiasing);
  QLinearGradient Ground(0, 0, 0, 128);
  Ground.setColorAt(0, QColor(32, 64, 160));
  Ground.setColorAt(1, QColor(224, 236, 255));
  P.fillRect(L.rect(), Ground);
  QPainterPath V;
  V.moveTo(88, 16);
  V.lineTo(114, 16);
  V.lineTo(128, 84);
  V.lineTo(142, 16);
  V.lineTo(168, 16);
  V.lineTo(140, 112);
  V.lineTo(116, 112);
  V.closeSubpath();
  P.setPen(QPen(QColor(255, 255, 255), 3));
  P.setBrush(QColor(240, 128, 16));
  P.drawPath(V);
  P.setPen(QPen(QColor(255, 255, 255, 160), 2));
  P.drawLine(24, 100, 76, 100);
  P.drawLine(180, 100, 232, 100);
  return L;
}
