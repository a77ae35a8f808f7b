#include "texture/texture_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include "engine/random_generator.h"

QImage MakeMissingTextureBitmap(const std::string& Text, bool WithText, bool UseSize, int32_t Width,
                                int32_t Height) {
  QImage B(UseSize ? Width : 128, UseSize ? Height : 128, QImage::Format_RGB32);
  if (B.isNull()) return B;
  B.fill(Qt::white);
  // A random Windows colour: red in the low byte.
  const auto C = static_cast<uint32_t>(Random(2147483647));
  QPainter P(&B);
  P.fillRect(B.rect(),
             QBrush(QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF), Qt::CrossPattern));
  if (WithText) {
    QFont F = P.font();
    F.setPointSize(8);
    P.setFont(F);
    const QString Line = QStringLiteral("Missed : ") + QString::fromStdString(Text);
    const QFontMetrics M(F);
    const QRect R(0, 0, M.horizontalAdvance(Line), M.height());
    const QRect At = R.translated((B.width() - R.width()) / 2, (B.height() - R.height()) / 2);
    P.fillRect(At, Qt::white);
    P.setPen(Qt::black);
    P.drawText(At, Qt::AlignLeft | Qt::AlignTop, Line);
  }
  return B;
}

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
